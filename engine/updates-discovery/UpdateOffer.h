#pragma once

#include "engine/updates-core/UpdaterTypes.h"

#include <QtCore/QList>
#include <QtCore/QUrl>

#include <optional>

namespace purgo {

/// How an update was found, as far as it decides whether the program may install it.
struct UpdateOfferSource
{
    /// Every document that named the version, the file or its digest: each address asked for,
    /// and where the answer came from after redirects.
    QList<QUrl> documents;
    /// The file the download installer fetches (for an appcast, its enclosure resolved against
    /// the feed's address), when the offer names one.
    std::optional<QUrl> download;
    /// The appcast installer checks the archive with a key the installed application ships, so
    /// whoever answered the feed could not have chosen it.
    bool verifiedByApplicationKey = false;
    bool informational = false;         ///< a release note that names nothing to install
    bool onlyForOtherProcessor = false; ///< every file is for Apple silicon alone, this Mac is an Intel one
    /// What the documents state about the processor the offered build needs (architecture keys,
    /// hardware requirements, file names), read by `ProcessorRule` with the download's address.
    QStringList processors;
    /// False when the program never installs such an update (the application's own updater or
    /// an installer package does): no refusal then, and the update is not one it can install.
    bool programInstalls = true;
};

/// Whether an update of `type` found as `source` says may be installed, and else why not. The
/// one rule every reader's offer goes through: a release note names nothing to install; a build
/// for the other processor (by `ProcessorRule`, from what the documents state and the download's
/// address) does not run here; and whoever answered a plain-http request (see
/// `isAuthenticatedUpdateAddress`) chose what it says. So an offer whose download is not
/// authenticated is refused, and so is one whose documents were not, unless what they name is
/// checked by something they cannot choose: the App Store and Homebrew fetch and check what
/// they install on their own, and the appcast installer verifies the archive with the
/// application's key when it ships one.
[[nodiscard]] std::optional<UpdateInstallRefusal> installRefusal(UpdaterItemType type, const UpdateOfferSource &source);

} // namespace purgo
