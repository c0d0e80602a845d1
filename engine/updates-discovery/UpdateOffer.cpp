/*
 * Decides whether a found update may be installed, as a chain of checks in which the first failing
 * one names the refusal. Release notes and builds for another processor are refused for every item
 * type. Only then does the kind of installer decide how much the addresses behind the offer
 * matter.
 */
#include "engine/updates-discovery/UpdateOffer.h"

#include "engine/updates-core/ProcessorRule.h"
#include "engine/updates-core/UpdatePerformer.h"
#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <algorithm>

namespace purgo {

std::optional<UpdateInstallRefusal> installRefusal(UpdaterItemType type, const UpdateOfferSource &source)
{
    if (source.informational)
        return UpdateInstallRefusal::informationalOnly;
    // A copy, because the download's decoded path joins the documents' statements: a file name
    // alone can reveal the processor a build is for.
    QStringList processors = source.processors;
    if (source.download)
        processors.append(source.download->path(QUrl::FullyDecoded));
    if (source.onlyForOtherProcessor || !ProcessorRule::runsHere(processors))
        return UpdateInstallRefusal::otherProcessor;
    // An empty document list counts as authenticated, and one unauthenticated address among
    // several is enough to make this false.
    const bool documentsAuthenticated = std::all_of(source.documents.cbegin(), source.documents.cend(), isAuthenticatedUpdateAddress);
    const bool downloadAuthenticated = !source.download || isAuthenticatedUpdateAddress(*source.download);
    switch (UpdatePerformerFactory::performerKind(type)) {
    case UpdatePerformerKind::appStore:
    case UpdatePerformerKind::homebrew:
        return std::nullopt;
    case UpdatePerformerKind::sparkle:
        // The application's key makes up for unauthenticated documents but not for an
        // unauthenticated download, which is refused either way.
        if (!downloadAuthenticated || (!documentsAuthenticated && !source.verifiedByApplicationKey))
            return UpdateInstallRefusal::insecureOffer;
        return std::nullopt;
    case UpdatePerformerKind::custom:
        if (!downloadAuthenticated || !documentsAuthenticated)
            return UpdateInstallRefusal::insecureOffer;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace purgo
