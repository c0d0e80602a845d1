/*
 * Composes the application's particular alerts: each method picks the texts, gets an alert from
 * the shared AlertsController, attaches its blocks and shows it. The blocks must be attached
 * before the user can act, and titles before show(), which loads the window. Wording depends on
 * the system version, and addresses go through one opener; both can be replaced by setters. Link
 * blocks capture a copy of the opener instead of this object, so they do not depend on its
 * lifetime.
 */
#include "screens/shell-alerts/AppWindowAlertsController.h"

#include "foundation/links/PGLink.h"
#include "engine/texts/AlertsLocalizable.h"
#include "engine/texts/DialogsLocalizable.h"
#include "engine/texts/SystemAlertRequestWarningAlertsLocalizable.h"
#include "engine/texts/TextTable.h"
#include "engine/history/model/HRStringsLocalizable.h"
#include "foundation/base/DisplayNameCacher.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/desktop/Workspace.h"

namespace purgo {

namespace {

constexpr qint32 appWindowAlertLayout = 2;
constexpr qint64 finderPermissionHowToLink = 3;
constexpr qint64 fullDiskAccessHelpLink = 0;

/// The main bundle's "CFBundleName".
QString applicationName()
{
    // A missing bundle, or an entry that is not a string, gives an empty name.
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    const QVariant name = main ? main->objectForInfoDictionaryKey(QStringLiteral("CFBundleName")) : QVariant();
    return name.typeId() == QMetaType::QString ? name.toString() : QString();
}

} // namespace

AppWindowAlertsController::AppWindowAlertsController() : m_controller(AlertsController::make()) {}

void AppWindowAlertsController::setControllerDataSource(const std::shared_ptr<AppWindowAlertsControllerDataSource> &dataSource)
{
    // Kept twice, here under its own type and in the controller under the base type; the two must
    // change together. Neither keeps the source alive, and once it is gone show() returns false.
    m_controllerDataSource = dataSource;
    m_controller->setDataSource(std::weak_ptr<AlertsControllerDataSource>(dataSource));
}

const MacOSVersion &AppWindowAlertsController::systemVersion() const
{
    // The reference points into m_version when one is set, so do not hold it across
    // setSystemVersion().
    return m_version ? *m_version : MacOSVersion::GetInstance();
}

bool AppWindowAlertsController::usesSettingsWording() const
{
    return texts::usesSettingsWording(systemVersion());
}

// Static, with the opener as a parameter, so that a button block can call it without this object.
// The opener's result is dropped: a failed opening is not reported to the user.
void AppWindowAlertsController::openUrl(const UrlOpener &opener, const QUrl &url)
{
    if (opener)
        (void)opener(url);
    else
        (void)platform::Workspace::openURL(url);
}

void AppWindowAlertsController::openProductLink(const UrlOpener &opener, qint64 rawValue)
{
    // A link type without an address does nothing when clicked.
    if (const std::optional<QUrl> url = ObjcLinkManager::urlForLinkType(rawValue))
        openUrl(opener, *url);
}

QString AppWindowAlertsController::uninstallInstruction(const QString &name) const
{
    return usesSettingsWording()
               ? DialogsLocalizable::appUninstallResultDialogText_ifYouWantToUninstallItselfInstructionLPSettingsAppWithName(name)
               : DialogsLocalizable::appUninstallResultDialogText_ifYouWantToUninstallItselfInstructionAppWithName(name);
}

void AppWindowAlertsController::showAccessToFinderAlert(AccessToFinderAlertPurpuse purpose)
{
    // Two purposes map to two sets of texts: removeApp to uninstall, the other to showInFinder.
    const FinderAccessAlertCase alertCase = purpose == AccessToFinderAlertPurpuse::removeApp
                                                ? FinderAccessAlertCase::uninstall
                                                : FinderAccessAlertCase::showInFinder;
    const FinderAccessAlertTexts texts = AlertsLocalizable::finderAccessAlertTexts(alertCase, usesSettingsWording());
    // initialFirstButton is replaced by firstButton below, before the window loads, so the user
    // sees the latter. No block is attached for the second button or Escape, so both simply close
    // the alert.
    const std::shared_ptr<AlertWindow> alert =
        m_controller->alert(texts.title, texts.message, texts.initialFirstButton, texts.secondButton, appWindowAlertLayout);
    if (!alert)
        return;
    // Worked out now and captured as a plain bool, so the block needs no access to the version
    // object later.
    const bool openTwice = systemVersion().isMacOSHasVersion(QStringLiteral("15"), false, true);
    // A copy: an opener set afterwards does not affect an alert already made.
    const UrlOpener opener = m_opener;
    alert->setFirstButtonTitle(texts.firstButton, [opener, openTwice] {
        const QUrl pane(automationPaneAddress);
        openUrl(opener, pane);
        // The settings application may not show the pane on the first request from macOS 15 on.
        if (openTwice)
            (void)platform::DispatchQueue::main().asyncAfter(500, [opener, pane] { openUrl(opener, pane); });
    });
    if (purpose == AccessToFinderAlertPurpuse::searchFilesInFinder) {
        // Following this link leaves the alert up, so the user can read the help and still choose
        // a button.
        alert->setInfoButtonTitle(SystemAlertRequestWarningAlertsLocalizable::errorAlertReadMoreButtonTitle(),
                                  [opener] { openProductLink(opener, finderPermissionHowToLink); });
    }
    (void)m_controller->show(alert);
}

void AppWindowAlertsController::showGroupContainsMainBundleAlertWithFolderName(const QString &folderName, Action completion)
{
    const QString name = applicationName();
    // Two paragraphs, parted by a blank line: what the folder holds, then how to uninstall the
    // application.
    const QString message = DialogsLocalizable::selectedGroupHasMainBundleWithFolderName(folderName, name)
                            + QStringLiteral("\n\n") + uninstallInstruction(name);
    const std::shared_ptr<AlertWindow> alert = m_controller->alert(
        DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertTitle(), message,
        DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertDefaultButtonTitle(), std::nullopt,
        appWindowAlertLayout);
    if (!alert)
        return;
    // Copied, not moved, because Escape below needs the block too; completion then runs whichever
    // of the two closes the alert.
    alert->setFirstButtonAction(completion);
    alert->setEscAction(completion);
    (void)m_controller->show(alert);
}

// The identifiers choose the message, either that the application cannot remove itself or that the
// system requires the one at the path; uninstall chooses the title only. For example, with
// uninstall false and equal identifiers, the title speaks of resetting while the message still
// gives the uninstall instruction.
void AppWindowAlertsController::showAlertCanntDoUninstall(bool uninstall, const QString &appAtPath)
{
    const QString displayName = tq_displayNameAtPath(appAtPath);
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    const QString ownIdentifier = main ? main->bundleIdentifier() : QString();
    const QString pathIdentifier = platform::Bundle(appAtPath).bundleIdentifier();
    // Two missing identifiers count as equal.
    const QString message =
        ownIdentifier == pathIdentifier
            ? DialogsLocalizable::appUninstallResultDialogTextCantUninstallOurselfAppWithName(displayName)
                  + QStringLiteral("\n\n") + uninstallInstruction(displayName)
            : DialogsLocalizable::appUninstallResultDialogTextThatOSXRequiredAppWithName(displayName);
    const QString title = uninstall ? DialogsLocalizable::appUninstallResultDialogTitleAboutCantUninstall()
                                    : DialogsLocalizable::appUninstallResultDialogTitleAboutCantReset();
    const std::shared_ptr<AlertWindow> alert =
        m_controller->alert(title, message, DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertDefaultButtonTitle(),
                            std::nullopt, appWindowAlertLayout);
    // No blocks are attached: the button and Escape only close the alert.
    if (alert)
        (void)m_controller->show(alert);
}

void AppWindowAlertsController::showGroupContainsSkipOrSystemFilesAlertWithFolderName(const QString &folderName,
                                                                                      Action showInFinderBlock,
                                                                                      Action confirmAction)
{
    const std::shared_ptr<AlertWindow> alert = m_controller->alert(
        DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertTitle(),
        DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertMessageWithFolderName(folderName),
        DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertDefaultButtonTitle(),
        DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertAlternateButtonTitle(), appWindowAlertLayout);
    if (!alert)
        return;
    // Escape confirms here just as OK does, so the block is copied for both; showInFinderBlock has
    // a single use and can be moved.
    alert->setFirstButtonAction(confirmAction);
    alert->setEscAction(confirmAction);
    alert->setSecondButtonAction(std::move(showInFinderBlock));
    // The order matters, as setWidth() does nothing until show() has loaded the window. Going from
    // 460 to 550 widens the text from 348 to 438; the height stays 155, as there is no check box.
    if (m_controller->show(alert))
        alert->setWidth(550);
}

void AppWindowAlertsController::showFullDiskAccessToCheckRecoverabilityAlert(const QString &messageArgument,
                                                                            Action grantAccessBlock)
{
    const std::shared_ptr<AlertWindow> alert = m_controller->alert(
        HRStringsLocalizable::needFullDiskAccessToCheckRecoverabilityAlert_title(),
        HRStringsLocalizable::needFullDiskAccessToCheckRecoverabilityAlert_descriptionWith(messageArgument),
        HRStringsLocalizable::needFullDiskAccessToCheckRecoverabilityAlert_grantAccessButton(),
        HRStringsLocalizable::cancelButtonTitleAlert(), appWindowAlertLayout);
    if (!alert)
        return;
    // Only the first button grants access; the second button and Escape have no block and just
    // close the alert.
    alert->setFirstButtonAction(std::move(grantAccessBlock));
    alert->setInfoButtonTitle(HRStringsLocalizable::needFullDiskAccessToCheckRecoverabilityAlert_readMoreButton(),
                              [opener = m_opener] { openProductLink(opener, fullDiskAccessHelpLink); });
    (void)m_controller->show(alert);
}

} // namespace purgo
