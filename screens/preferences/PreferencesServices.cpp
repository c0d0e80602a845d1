/*
 * Supplies the functions through which the preferences screens reach managers, windows, dialogs
 * and system checks. One set serves the whole process: it is built from programDefaults() on first
 * use, read through current() and replaced through set(). A replacement may be partial, since
 * set() fills its empty members with the defaults before storing it. The default functions look up
 * their managers when called, so building the set does not touch them.
 */
#include "screens/preferences/PreferencesServices.h"

#include "screens/preferences/PreferencesControls.h"

#include "engine/details-core/AIFileInsightRequest.h"
#include "engine/shell-core/LoginItemsRegisterCenter.h"
#include "engine/shell-core/MonitorTrashFolderSwitch.h"
#include "engine/shell-core/ShellSettings.h"
#include "engine/shell-core/UserNotificationsManager.h"
#include "foundation/links/PGLink.h"
#include "screens/shell-ui/HelperLaunchManager.h"
#include "screens/shell-ui/MoveToApplicationsManager.h"
#include "screens/shell-ui/ShellMainWindow.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/Bundle.h"
#include "platform/SystemLanguageModel.h"
#include "engine/updates-discovery/UpdatesManager.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QWidget>

namespace purgo {

namespace {

// Being a local static, the set is built at the first call and not at program start. Only that
// first construction is guarded by the language, so set() must not run while another thread reads.
PreferencesServices &storage()
{
    static PreferencesServices services = PreferencesServices::programDefaults();
    return services;
}

QString bundleDisplayName()
{
    const auto bundle = platform::Bundle::mainBundle();
    if (!bundle)
        return {};
    // The display name wins over the plain bundle name; a missing or empty entry moves on to the
    // next key. With no bundle or no usable entry the result is empty, and appName then falls back
    // to its fixed text.
    for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
        const QString name = bundle->objectForInfoDictionaryKey(QString::fromLatin1(key)).toString();
        if (!name.isEmpty())
            return name;
    }
    return {};
}

} // namespace

// The lambdas capture nothing, so each call sees the current state of the managers and a copied
// set has no lifetime ties.
PreferencesServices PreferencesServices::programDefaults()
{
    PreferencesServices s;
    s.isAppInApplicationsFolder = [] { return LoginItemsRegisterCenter::isAppInApplicationsFolder(); };
    s.appName = [] {
        const QString name = bundleDisplayName();
        return name.isEmpty() ? QStringLiteral("Purgo & Rudivavevor") : name;
    };
    s.monitorTrashFolderIsActive = [] { return MonitorTrashFolderSwitch::monitorTrashFolderIsActive(); };
    s.isMonitorActivated = [] { return MonitorTrashActivatorController::shared().isActivated(); };
    s.setMonitorActivated = [](bool on, QWidget *window, bool showApplicationsAlert,
                               MonitorTrashActivatorController::Completion completion) {
        MonitorTrashActivatorController::shared().setActivated(on, window, showApplicationsAlert, std::move(completion));
    };
    s.changeHelperState = [](bool on, QWidget *window) {
        HelperLaunchManager::shared().changeHelperState(on, false, true, window);
    };
    s.removeAllRegisteredNotifications = [] {
        // Without a notifications manager there is nothing to remove, and the call does nothing.
        if (const auto &manager = UserNotificationsManager::shared())
            manager->removeAllRegisteredNotifications();
    };
    s.resetMoveOfferDontShowState = [] { MoveToApplicationsManager::resetDontShowState(); };
    s.systemIsAtLeast = [](const QString &version) { return MacOSVersion().isMacOSHasVersion(version, false, true); };
    s.isAppleIntelligenceSupported = [] { return AIFileInsightRequest::isAppleIntelligenceSupported(); };
    s.isSystemLanguageModelAvailable = [] {
        const auto model = platform::SystemLanguageModel::defaultModel();
        // A missing model counts as unavailable.
        return model && model->isAvailable();
    };
    s.showIntelligenceHelp = [](QWidget *) { qInfo() << "The intelligence features are switched off in the system"; };
    s.anonymousDataTermsURL = [] { return ObjcLinkManager::urlForLinkType(static_cast<qint64>(PGLink::consentModeHelp)); };
    // exec() blocks the caller until the dialog closes, while events keep being handled, so the
    // calling view's state may have changed by the time the paths come back.
    s.runOpenPanel = [](const PreferencesOpenPanelRequest &request) {
        QFileDialog dialog;
        dialog.setWindowTitle(request.title);
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
        // allowsMultipleSelection matters only when files may be chosen; a folder request uses
        // Directory mode, which yields a single folder.
        if (!request.canChooseFiles)
            dialog.setFileMode(QFileDialog::Directory);
        else
            dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        // Cancelling gives an empty list, which callers have to check before taking the first
        // path.
        if (dialog.exec() != QDialog::Accepted)
            return QStringList{};
        return dialog.selectedFiles();
    };
    // The alert must not be null, as it is used without a check. The completion is handed on to it
    // and receives the user's response.
    s.presentSheet = [](const std::shared_ptr<SystemAlert> &alert, QWidget *window, SheetCompletion completion) {
        alert->beginSheetModalForWindow(window, std::move(completion));
    };
    s.revealInFinder = [](const QString &path) { revealPathInFinder(path); };
    s.mainWindow = [] { return ShellMainWindow::window(); };
    // The return type is spelled out because the two returns have different types, which a lambda
    // cannot deduce. Without a primary screen the result is empty; otherwise it is the area left
    // over by the menu bar and Dock.
    s.mainScreenVisibleFrame = []() -> std::optional<QRect> {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return screen->availableGeometry();
        return std::nullopt;
    };
    s.isOnMainScreen = [](QWidget *window) {
        const QWindow *handle = window ? window->windowHandle() : nullptr;
        // Only a window known to be on another screen gives false. A null window, one without a
        // native handle yet and one without a screen all count as being on the main screen.
        return !handle || !handle->screen() || handle->screen() == QGuiApplication::primaryScreen();
    };
    s.skipListManager = [] { return ShellSettings::skipListManager(); };
    s.skipLeftoversManager = [] { return ShellSettings::skipLeftoversManager(); };
    s.extManager = [] { return extensions::ExtManager::sharedManager(); };
    s.updatesSkipList = []() -> std::shared_ptr<UpdatesSkipList> {
        const auto manager = UpdatesManager::shared();
        // Without an updates manager the list is null, so callers have to test it.
        return manager ? manager->updaterSkipList() : nullptr;
    };
    s.appsListManager = [] { return AppsListManager::sharedManager(); };
    s.removeCachedDependencyItemsUnder = [](const QString &path) {
        for (const auto &item : AppDependencyItemGenerator::GetInstance()->cachedItemsWithPathPrefix(path))
            item->removeFromModel();
    };
    return s;
}

// The reference points at the stored set itself, so after set() it shows the new functions. Fetch
// it anew for each use instead of keeping a member's address.
const PreferencesServices &PreferencesServices::current()
{
    return storage();
}

// Gaps are filled from the program defaults, not from the set stored before. If one call supplies
// only runOpenPanel and the next only presentSheet, runOpenPanel is back to its default after the
// second; an empty set restores all the defaults.
void PreferencesServices::set(PreferencesServices services)
{
    const PreferencesServices d = programDefaults();
    // Generic because the members have different function types; a member that already holds a
    // function is left alone.
    auto fill = [](auto &member, const auto &fallback) {
        if (!member)
            member = fallback;
    };
    // Each member needs its own line here. One left out would stay empty in a partial set and fail
    // when a screen calls it.
    fill(services.isAppInApplicationsFolder, d.isAppInApplicationsFolder);
    fill(services.appName, d.appName);
    fill(services.monitorTrashFolderIsActive, d.monitorTrashFolderIsActive);
    fill(services.isMonitorActivated, d.isMonitorActivated);
    fill(services.setMonitorActivated, d.setMonitorActivated);
    fill(services.changeHelperState, d.changeHelperState);
    fill(services.removeAllRegisteredNotifications, d.removeAllRegisteredNotifications);
    fill(services.resetMoveOfferDontShowState, d.resetMoveOfferDontShowState);
    fill(services.systemIsAtLeast, d.systemIsAtLeast);
    fill(services.isAppleIntelligenceSupported, d.isAppleIntelligenceSupported);
    fill(services.isSystemLanguageModelAvailable, d.isSystemLanguageModelAvailable);
    fill(services.showIntelligenceHelp, d.showIntelligenceHelp);
    fill(services.anonymousDataTermsURL, d.anonymousDataTermsURL);
    fill(services.runOpenPanel, d.runOpenPanel);
    fill(services.presentSheet, d.presentSheet);
    fill(services.revealInFinder, d.revealInFinder);
    fill(services.mainWindow, d.mainWindow);
    fill(services.mainScreenVisibleFrame, d.mainScreenVisibleFrame);
    fill(services.isOnMainScreen, d.isOnMainScreen);
    fill(services.skipListManager, d.skipListManager);
    fill(services.skipLeftoversManager, d.skipLeftoversManager);
    fill(services.extManager, d.extManager);
    fill(services.updatesSkipList, d.updatesSkipList);
    fill(services.appsListManager, d.appsListManager);
    fill(services.removeCachedDependencyItemsUnder, d.removeCachedDependencyItemsUnder);
    // Stored last, so current() does not hand out a set that is still being filled.
    storage() = std::move(services);
}

} // namespace purgo
