/*
 * Turns a stored update failure into what the user reads and can click. A table maps error kinds
 * to a title reference, a text, a next step and a link action, and build assembles these into a
 * hint record whose click runs that action. The update row uses the same table through
 * linkActionFor and performLinkAction, and takes its reason from reasonFor. Link actions reach the
 * desktop through one process-wide set of replaceable functions, held without a lock. A builder
 * must be owned by a shared pointer before build is called.
 */
#include "screens/extensions/UnremovedInfo.h"
#include "screens/updates/NotUpdatedApplicationInfoBuilder.h"

#include "engine/texts/UpdaterErrorLocalizable.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "platform/LaunchServices.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcNotUpdated, "purgo.updates.notupdated")

NotUpdatedLinkWorkspace &linkWorkspace()
{
    // Built on first use and shared by all link actions. Callers get a reference, so
    // setLinkWorkspace changes it in place and the next action sees the new functions.
    static NotUpdatedLinkWorkspace installed;
    return installed;
}

bool launch(const QUrl &bundleUrl)
{
    // A replacement takes over completely, and its result is returned without a log line. Both
    // callers drop the result, so for the default path the message below is the one trace of a
    // failed start.
    if (const auto &replaced = linkWorkspace().launchApplication)
        return replaced(bundleUrl);
    const platform::Result<qint64> launched = platform::Workspace::launchApplication(bundleUrl);
    if (!launched)
        qCInfo(lcNotUpdated) << "not launched:" << bundleUrl.toLocalFile() << launched.error().toString();
    return launched.ok();
}

bool open(const QUrl &url)
{
    if (const auto &replaced = linkWorkspace().openURL)
        return replaced(url);
    return platform::Workspace::openURL(url);
}

void launchAppStore()
{
    const auto &replaced = linkWorkspace().applicationURLsForBundleIdentifier;
    const QString identifier = NotUpdatedApplicationInfoBuilder::appStoreBundleIdentifier;
    // Only the lookup is chosen here. The start goes through launch, which makes its own choice,
    // so a test can replace one and keep the default of the other.
    const QList<QUrl> found = replaced ? replaced(identifier)
                                       : platform::LaunchServices::applicationURLsForBundleIdentifier(identifier);
    if (found.isEmpty()) {
        qCInfo(lcNotUpdated) << "no App Store application to launch";
        return;
    }
    (void)launch(found.first());
}

// The placeholder value of the link run: the click action never reads it.
QUrl linkPlaceholder()
{
    return QUrl::fromLocalFile(QStringLiteral("/"));
}

} // namespace

// Text, step and link depend on the kind alone, which linkActionFor relies on. A row whose step is
// none also has the link none, and every other row has both, so a shown step has an action behind
// it. Keep the two together when adding a kind.
NotUpdatedApplicationInfoBuilder::Explanation NotUpdatedApplicationInfoBuilder::explanationFor(const UpdaterError &error)
{
    using Kind = UpdaterError::Kind;
    using Text = Explanation::Text;
    using Step = Explanation::NextStep;
    using Link = NotUpdatedLinkAction;
    const QString reference = error.errorCodeText();
    switch (error.kind()) {
    case Kind::CIDownloadFailed:
    case Kind::CIUpdateError:
    case Kind::CIUnarhiveError:
    case Kind::CIFailedInstallHelper:
    case Kind::updateError:
        // For example, CIDownloadFailed gives a title with its code, the error's own message as
        // text, and a step whose link starts the application.
        return {reference, Text::errorDescription, Step::runAndUpdate, Link::launchApplication};
    case Kind::updateNotFound:
        return {reference, Text::errorDescription, Step::launchLink, Link::launchApplication};
    case Kind::appStoreUpdateError:
        return {reference, Text::errorDescription, Step::storeToUpdate, Link::appStorePage};
    case Kind::purchaseFailed:
    case Kind::downloadFailed:
    case Kind::undefinedError:
    case Kind::noDownloads:
    case Kind::cantContinueUpdate:
        return {reference, Text::empty, Step::storeToUpdate, Link::appStorePage};
    case Kind::caskUpgradeScriptFailed:
    case Kind::brewInstallationFailed:
    case Kind::CINoDownloadURL:
    case Kind::CIUnsupportedUpdateFileType:
    case Kind::failedToReasCaskInformation:
    case Kind::didNotFindBrewExecutable:
        return {reference, Text::empty, Step::runAndUpdate, Link::launchApplication};
    case Kind::oldMacOSVersion:
        return {std::nullopt, Text::empty, Step::none, Link::none};
    case Kind::applicationNoLongerExist:
        return {std::nullopt, Text::alreadyDeleted, Step::none, Link::none};
    case Kind::notSignedIn:
        return {std::nullopt, Text::signInToStore, Step::launchStoreLink, Link::launchAppStore};
    case Kind::cancelled:
        return {std::nullopt, Text::canceled, Step::none, Link::none};
    }
    // Reached only by a value outside the enumeration, since every case returns. Without a default
    // label the compiler can warn about an unlisted kind.
    return {};
}

QString NotUpdatedApplicationInfoBuilder::reasonFor(const UpdaterError &error)
{
    using Kind = UpdaterError::Kind;
    using T = UpdaterErrorLocalizable;
    // The error's own words first: each message of its chain once, in order.
    QStringList messages;
    // Walks from the error down through its underlying errors; with no error the loop does not
    // run. Messages are trimmed before they are compared: a chain of "Copy failed" and "Disk full
    // " with "Disk full" in errors() gives "Copy failed: Disk full".
    for (const platform::Error *cause = error.error() ? &*error.error() : nullptr; cause; cause = cause->underlying()) {
        const QString message = cause->message().trimmed();
        if (!message.isEmpty() && !messages.contains(message))
            messages.append(message);
    }
    for (const QString &message : error.errors())
        if (!message.trimmed().isEmpty() && !messages.contains(message.trimmed()))
            messages.append(message.trimmed());
    // A single message that is not blank is enough to skip the sentences for the kinds below.
    if (!messages.isEmpty())
        return messages.join(QStringLiteral(": "));
    switch (error.kind()) {
    case Kind::CIDownloadFailed:
        return T::reasonDownloadFailed();
    case Kind::CIUpdateError:
    case Kind::updateError:
        return T::reasonInstallationFailed();
    case Kind::CIUnarhiveError:
        return T::reasonUnpackingFailed();
    case Kind::CIFailedInstallHelper:
        return T::reasonHelperFailed();
    case Kind::updateNotFound:
        return T::reasonNotFound();
    case Kind::appStoreUpdateError:
    case Kind::downloadFailed:
        return T::reasonStoreFailed();
    case Kind::purchaseFailed:
        return T::reasonPurchaseFailed();
    case Kind::caskUpgradeScriptFailed:
    case Kind::brewInstallationFailed:
        return T::reasonHomebrewFailed();
    case Kind::CINoDownloadURL:
        return T::reasonNoDownloadAddress();
    case Kind::CIUnsupportedUpdateFileType:
        return T::reasonUnsupportedFile();
    case Kind::oldMacOSVersion:
        return T::reasonOldSystem();
    case Kind::applicationNoLongerExist:
        return T::reasonGone();
    case Kind::undefinedError:
        return T::reasonUnknown();
    case Kind::notSignedIn:
        return T::reasonNotSignedIn();
    case Kind::noDownloads:
        return T::reasonNoDownloads();
    case Kind::cancelled:
        return T::reasonCancelled();
    case Kind::cantContinueUpdate:
        return T::reasonCannotContinue();
    case Kind::failedToReasCaskInformation:
        return T::reasonCaskUnreadable();
    case Kind::didNotFindBrewExecutable:
        return T::reasonNoHomebrew();
    }
    return T::reasonUnknown();
}

NotUpdatedLinkAction NotUpdatedApplicationInfoBuilder::linkActionFor(UpdaterError::Kind kind)
{
    // Builds an error that carries only the kind and reads its table row, so the row's button and
    // the hint agree on the action for a kind.
    return explanationFor(UpdaterError(kind)).link;
}

bool NotUpdatedApplicationInfoBuilder::performLinkAction(NotUpdatedLinkAction action, const UpdaterItem &update)
{
    switch (action) {
    case NotUpdatedLinkAction::none:
        return false;
    case NotUpdatedLinkAction::launchApplication:
        (void)launch(QUrl::fromLocalFile(update.path()));
        // True means the action was tried: a failed launch is still reported as handled.
        return true;
    case NotUpdatedLinkAction::appStorePage:
        // A missing or invalid address falls back to starting the App Store. The result of open is
        // dropped, so that fallback does not follow a page that fails to open.
        if (const std::optional<QUrl> page = update.trackViewUrl(); page && page->isValid()) {
            (void)open(*page);
            return true;
        }
        launchAppStore();
        return true;
    case NotUpdatedLinkAction::launchAppStore:
        launchAppStore();
        return true;
    }
    return false;
}

void NotUpdatedApplicationInfoBuilder::setLinkWorkspace(NotUpdatedLinkWorkspace workspace)
{
    // Replaces the whole set, so a member left empty returns to its default even if an earlier
    // call had filled it.
    linkWorkspace() = std::move(workspace);
}

std::shared_ptr<NotUpdatedApplicationInfoBuilder> NotUpdatedApplicationInfoBuilder::make(std::shared_ptr<UpdateAppDisplayItem> item,
                                                                                         QWidget *window)
{
    // build calls shared_from_this, which throws std::bad_weak_ptr when no shared pointer owns the
    // object.
    return std::make_shared<NotUpdatedApplicationInfoBuilder>(std::move(item), window);
}

NotUpdatedApplicationInfoBuilder::NotUpdatedApplicationInfoBuilder(std::shared_ptr<UpdateAppDisplayItem> item, QWidget *window)
    : m_item(std::move(item)), m_window(window)
{
}

std::shared_ptr<UnremovedInfoImpl> NotUpdatedApplicationInfoBuilder::build()
{
    const UpdaterItemPtr update = m_item ? m_item->updateItem() : nullptr;
    const std::optional<platform::Error> stored = m_item ? m_item->snapshot().removeError : std::nullopt;
    // The record is already complete with the plain title, an empty subtitle and the narrow width.
    // The stored error goes in even when it is not an UpdaterError, and the path is empty without
    // an update.
    auto info = std::make_shared<UnremovedInfoImpl>(update ? update->path() : QString(), stored);
    info->setHintWindowWidth(plainWidth);
    info->setTitle(UpdaterErrorLocalizable::applicationWasNotUpdated());
    info->setAttributedSubtitle(AttributedString{});

    const std::optional<UpdaterError> error = stored ? UpdaterError::fromError(*stored) : std::nullopt;
    // Past this point both exist, which the name below and the click handler at the end depend on.
    if (!error || !update)
        return info;

    // The name and the error's description are text, never markup.
    const QString name = MarkupStyleBridge::prepareString(update->name());
    const Explanation explanation = explanationFor(*error);
    if (explanation.reference) {
        info->setHintWindowWidth(referencedWidth);
        info->setTitle(UpdaterErrorLocalizable::applicationCoudntBeUpdated() + QStringLiteral(" #")
                       + *explanation.reference);
    }

    QString text;
    switch (explanation.text) {
    case Explanation::Text::empty:
        break;
    case Explanation::Text::errorDescription:
        // Takes just the top message, unlike reasonFor, which joins the chain. Without an inner
        // error the text stays empty.
        if (error->error())
            text = MarkupStyleBridge::prepareString(error->error()->message());
        break;
    case Explanation::Text::alreadyDeleted:
        text = UpdaterErrorLocalizable::applicationHasBeenAlreadyDeletedDescriptionWithAppName(name);
        break;
    case Explanation::Text::signInToStore:
        text = UpdaterErrorLocalizable::toDownloadAppYouNeedToLogIntoAppStoreWithAppName(name);
        break;
    case Explanation::Text::canceled:
        text = UpdaterErrorLocalizable::updateInstallationWasCanceled();
        break;
    }

    MarkupStyleBridge bridge;
    bridge.objcApplyWithFigmaStyle(FigmaTextStyle::popups_subtitle101, FigmaColor::text_10, TextAlignment::center,
                                   LineBreakMode::byWordWrapping, MarkupStyleBridge::DefaultTag());
    // linkTag is the shared key: these calls give its run a style, an address and a paragraph, and
    // the launchLink and launchStoreLink steps pass the same tag into their sentences.
    bridge.objcApplyWithFigmaStyle(FigmaTextStyle::body_302, FigmaColor::link_state, linkTag);
    bridge.setLink(linkPlaceholder(), linkTag);
    bridge.setParagraphStyle(mutableParagraph(TextAlignment::center, 27.0, LineBreakMode::byWordWrapping), linkTag);
    info->setAttributedSubtitle(bridge.convertString(text));

    QString nextStep;
    switch (explanation.nextStep) {
    case Explanation::NextStep::none:
        // Leaves without a suggestion, link attributes or click handler; the kinds that come here
        // have the action none too.
        return info;
    case Explanation::NextStep::runAndUpdate:
        nextStep = UpdaterErrorLocalizable::proposeOpenAppAndCallUpdateWithAppName(name);
        break;
    case Explanation::NextStep::launchLink:
        nextStep = UpdaterErrorLocalizable::proposeOpenAppWithAppName(name, linkTag);
        break;
    case Explanation::NextStep::storeToUpdate:
        nextStep = UpdaterErrorLocalizable::proposeOpenAppStoreToUpdateWithAppName(name);
        break;
    case Explanation::NextStep::launchStoreLink:
        nextStep = UpdaterErrorLocalizable::proposeOpenAppStoreWithTag(linkTag);
        break;
    }
    info->setSuggestionAttibutedString(bridge.convertString(nextStep));

    QVariantMap linkAttributes = textAttributes(FigmaTextStyle::popups_subtitle101);
    linkAttributes.insert(TextAttribute::foregroundColor, purgo::color(FigmaColor::link_state).resolved());
    linkAttributes.insert(TextAttribute::cursor, int(Qt::PointingHandCursor));
    info->setLinkAttributes(linkAttributes);

    // The record keeps the builder and the error (with its payload) until it goes.
    const NotUpdatedLinkAction action = explanation.link;
    // The action is fixed when the record is built, so a later change of the item's error does not
    // alter this link, and the clicked address is ignored.
    info->setSuggestionClick([self = shared_from_this(), kept = *error, action, update](const QUrl &) {
        Q_UNUSED(kept);
        return performLinkAction(action, *update);
    });
    return info;
}

} // namespace purgo
