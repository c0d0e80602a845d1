#include "programs/purgo/delegate/AppDelegate.h"

#include "screens/details/QuickLookController.h"
#include "screens/selection-info/SelectionCounters.h"
#include "engine/main-window-core/DragAndDropManager.h"
#include "engine/main-window-core/OpenURLHandler.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/WindowController.h"
#include "engine/shell-core/AppMonitorManager.h"
#include "engine/shell-core/DiskAccessRestoreManager.h"
#include "engine/shell-core/StartScanningInLaunchedAppManager.h"
#include "engine/shell-core/UserNotificationsManager.h"
#include "programs/purgo/delegate/AppTerminate.h"
#include "programs/purgo/delegate/CocoaServicesActionHandler.h"
#include "programs/purgo/delegate/RequestWindow.h"
#include "screens/shell-ui/MonitorTrashActivatorController.h"
#include "programs/purgo/wiring/MainWindowWiring.h"
#include "engine/texts/DialogsLocalizable.h"
#include "engine/texts/SystemAlertRequestWarningAlertsLocalizable.h"
#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/extensions/startup/EnableItemManagerImp.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/WindowRelations.h"
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"
#include "screens/permissions/PGInitialAlertsManager.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "toolkit/quicklook/PreviewPanel.h"
#include "foundation/preferences/AppRemoteSettings.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/promotion/PromoManager.h"
#include "engine/promotion/ServerCommunicationImpl.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"
#include "foundation/utilities/AppNotification.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/LaunchedVersionsStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcDelegate, "purgo.shell.delegate")

AppDelegate *g_shared = nullptr;

/// The notice of the Trash monitor: the path of an application it saw go to the Trash.
const QString kAppMovedToTrashNotification = QStringLiteral("com.quillory.UserDidMoveApplicationToTrashEvent");
/// The recommendation window's request to switch the monitor on.
const QString kActivateWatcherNotification = QStringLiteral("WatcherOfferWC:ActivateWatcher");
/// The name of the earlier edition's folder, and the same name with a zero-width non-joiner
/// between "Uninstal" and "ler".
const QString kPreviousEditionFolder = QStringLiteral("Purgo & Rudivavevor");

/// The executable of a process, every link resolved; empty when unknown.
QString executableOfProcess(qint64 pid)
{
    return pid > 0 ? QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() : QString();
}

/// True when no component of `path` from `home` down is a symbolic link (the home itself
/// included) and the path exists as a real folder.
bool isRealFolderBelow(const QString &home, const QString &path)
{
    QString current = QDir::cleanPath(home);
    const QString relative = QDir(current).relativeFilePath(path);
    if (relative.startsWith(QLatin1String("..")))
        return false;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    struct stat status = {};
    if (::lstat(QFile::encodeName(current).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        if (::lstat(QFile::encodeName(current).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            return false;
    }
    return true;
}

/// A start-up alerts manager, held while its window shows. The manager owns the window's
/// completion (through its presenter or its pending request), so the completion holds this
/// holder rather than the manager: the manager, its presenter and its window go when the window
/// is answered (`release`), or when the program quits with the window still open.
using KeptAlerts = std::shared_ptr<std::shared_ptr<PGInitialAlertsManager>>;

KeptAlerts keepWhileShown(std::shared_ptr<PGInitialAlertsManager> alerts)
{
    auto kept = std::make_shared<std::shared_ptr<PGInitialAlertsManager>>(std::move(alerts));
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QObject::connect(
            application, &QCoreApplication::aboutToQuit, application,
            [weak = std::weak_ptr(kept)] {
                if (const KeptAlerts held = weak.lock())
                    held->reset();
            },
            Qt::SingleShotConnection);
    }
    return kept;
}

/// Takes the manager out of its holder; it goes when the caller's copy does, after the answer
/// was handed on.
std::shared_ptr<PGInitialAlertsManager> release(const KeptAlerts &kept)
{
    return std::exchange(*kept, nullptr);
}

} // namespace

// The program's environment -----------------------------------------------------------------------

AppDelegate::Environment AppDelegate::Environment::program()
{
    Environment environment;
    environment.migrateSettings = [] {
        AnalyticsDefaults::migrateToNewAnalyticsUD();
        AppRemoteSettings::migrateToNewAppRemoteSettingsUD();
    };
    environment.disablePreviousVersionMonitor = [](const QString &identifier) {
        const platform::UserDefaultsPtr suite = platform::UserDefaults::suite(identifier);
        suite->set(ShellDefaults::monitorTrashFolderKey, false);
        static_cast<void>(suite->synchronize());
        if (const auto manager = extensions::EnableItemManagerImp::sharedManager())
            manager->disableSandboxedLoginItemWithBundleID(identifier + QStringLiteral("-Helper"), [](auto &&...) {});
    };
    environment.createSelectionManager = [] { static_cast<void>(SelectionManager::shared()); };
    environment.compatibilityGate = &AppTerminate::terminateWWDCUpdateYearToBeUpgraded;
    environment.restoreAccessToFolders = [] { DiskAccessRestoreManager::GetInstance().restoreAccessToFolders(); };
    environment.sendCrashReports = [] { ServerCommunicationImpl::shared()->sendCrashReports(); };

    environment.isUserAcceptedPrivacyPolicy = &ShellDefaults::isUserAcceptedPrivacyPolicy;
    environment.setUserAcceptedPrivacyPolicy = &ShellDefaults::setUserAcceptedPrivacyPolicy;
    environment.showPrivacyPolicy = [](std::function<void(bool)> completion) {
        auto alerts = std::make_shared<PGInitialAlertsManager>();
        const KeptAlerts kept = keepWhileShown(alerts);
        alerts->showPrivacyPolicyWindowWithCompletion([kept, completion = std::move(completion)](bool accepted) {
            const auto answered = release(kept);
            completion(accepted);
        });
    };
    environment.showDiskAccessInstruction = [](std::function<void()> completion) {
        auto alerts = std::make_shared<PGInitialAlertsManager>();
        const KeptAlerts kept = keepWhileShown(alerts);
        alerts->showDiskAccessInstructionWindowWithCompletion([kept, completion = std::move(completion)] {
            const auto answered = release(kept);
            completion();
        });
    };
    environment.setNeedToShowWarningAlert = [] { PGInitialAlertsManager::setNeedToShowWarningAlert(true); };
    environment.bringStartUpAlertForward = [] {
        // Before the alerts are over they are the program's only windows.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->isWindow() && !(window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup))
                WindowRelations::orderFrontAndMakeKey(window);
    };
    environment.initDownloaders = [] { PromoManager::GetInstance()->initDownloaders(); };

    environment.makeServicesHandler = [](const std::shared_ptr<DragAndDropManager> &dragAndDrop) {
        auto handler = std::make_unique<CocoaServicesActionHandler>(CocoaServicesActionHandler::Environment::program(dragAndDrop));
        handler->applicationDidFinishLaunching();
        return handler;
    };
    environment.observeTrashedApplications =
        [](std::function<void(const QString &, qint64, qint64)> handler) -> std::shared_ptr<void> {
        auto &center = platform::DistributedNotificationCenter::defaultCenter();
        auto token = center.addObserver(kAppMovedToTrashNotification,
                                        [handler = std::move(handler)](const QString &, const QString &object, const QVariantMap &,
                                                                       const platform::NotificationSender &sender) {
                                            handler(object, sender.uid, sender.pid);
                                        });
        if (!token) {
            qCInfo(lcDelegate) << "the monitor's notices cannot be heard:" << token.error().message();
            return nullptr;
        }
        return std::make_shared<platform::ObserverToken>(std::move(*token));
    };
    environment.urlHandlerDidFinishLaunching = [](std::function<bool()> openDefaultApps, std::function<bool(ScreenState)> openScreen) {
        const std::shared_ptr<OpenURLHandler> handler = OpenURLHandler::shared();
        handler->onAppDidFinishLaunching();
        handler->setOpenDefaultApps(std::move(openDefaultApps));
        handler->setOpenScreenStateBlock(std::move(openScreen));
    };

    environment.handleOpenWithURLs = [](const QStringList &urls) { OpenURLHandler::shared()->handleOpenWithURLs(urls); };
    environment.recordLaunch = [] { LaunchedVersionsStore::shared().onAppDidFinishLaunching(); };
    environment.startUserNotifications = [] {
        UserNotificationsManager::shared()->initNotificationsWithShowAdviceToCleanNotification(
            PreferencesModel::shared()->showAdviceToCleanObjc().value());
    };
    environment.homeFolder = [] { return platform::SystemRoot::home(); };
    environment.createAppleScriptController = [] { static_cast<void>(AppleScriptsManager2::shared()); };
    environment.createPromotionAndRuleBase = [] {
        static_cast<void>(PromoManager::GetInstance());
        static_cast<void>(KnowledgeBase::sharedInstance());
    };
    environment.createMainWindow = [](std::function<void()> accepted) { return purgo::createMainWindow(std::move(accepted)); };
    environment.announceLaunch = [] {
        StartScanningInLaunchedAppManager &manager = StartScanningInLaunchedAppManager::shared();
        manager.setStartScaningBlock([] {});
        manager.appWithTypeDidFinishLaunching(2);
    };

    environment.isApplicationAtPath = &ApplicationDirectoryUtils::isApplicationAtPath;
    environment.uninstallPaths = [](const std::shared_ptr<DragAndDropManager> &manager, const QStringList &bundles) {
        manager->uninstallPaths(bundles);
    };
    environment.loadWatcherMessage = [](const QString &path) -> std::optional<WatcherMessage> {
        WatcherMessage message;
        if (!message.loadFromPath(path))
            return std::nullopt;
        return message;
    };
    environment.acceptedMonitorPrograms = [] {
        return QStringList{platform::Bundle::mainBundle()->bundlePath()
                           + QStringLiteral("/Contents/Library/LoginItems/PurgoMonitor.app/Contents/MacOS/PurgoMonitor")};
    };
    environment.forgetRemovedItemsOfApplication = [](const QString &path) {
        const DomainIdentifierPtr identifier = DomainIdentifierBuilder::shared()->findIdentifierForBundleAt(path);
        const AppsListPtr list = AppsListManager::sharedManager()->getList();
        const AppsContainerPtr application = identifier && list ? list->getAppWithIdentifier(identifier) : nullptr;
        if (application && application->dependenciesContainer())
            application->dependenciesContainer()->removeAllItemsRemovedByUser();
    };
    environment.activateWatcher = [](QWidget *window) {
        MonitorTrashActivatorController::shared().setActivated(true, window, false, [](auto &&...) {});
    };
    environment.makeFastRemoveWindow = [](bool fromHelper, RequestWindowHost &host) -> std::unique_ptr<FastRemoveWindow> {
        return std::make_unique<RequestWindow>(fromHelper, host);
    };
    environment.terminate = [] { QCoreApplication::quit(); };
    return environment;
}

// AppDelegate ---------------------------------------------------------------------------------

AppDelegate::AppDelegate(Environment environment)
    : m_environment(std::move(environment))
{
    // Members left empty take the program's.
    Environment program = Environment::program();
    const auto fill = [](auto &member, auto &fallback) {
        if (!member)
            member = std::move(fallback);
    };
    fill(m_environment.migrateSettings, program.migrateSettings);
    fill(m_environment.disablePreviousVersionMonitor, program.disablePreviousVersionMonitor);
    fill(m_environment.createSelectionManager, program.createSelectionManager);
    fill(m_environment.compatibilityGate, program.compatibilityGate);
    fill(m_environment.restoreAccessToFolders, program.restoreAccessToFolders);
    fill(m_environment.sendCrashReports, program.sendCrashReports);
    fill(m_environment.isUserAcceptedPrivacyPolicy, program.isUserAcceptedPrivacyPolicy);
    fill(m_environment.setUserAcceptedPrivacyPolicy, program.setUserAcceptedPrivacyPolicy);
    fill(m_environment.showPrivacyPolicy, program.showPrivacyPolicy);
    fill(m_environment.showDiskAccessInstruction, program.showDiskAccessInstruction);
    fill(m_environment.setNeedToShowWarningAlert, program.setNeedToShowWarningAlert);
    fill(m_environment.initDownloaders, program.initDownloaders);
    fill(m_environment.bringStartUpAlertForward, program.bringStartUpAlertForward);
    fill(m_environment.makeServicesHandler, program.makeServicesHandler);
    fill(m_environment.observeTrashedApplications, program.observeTrashedApplications);
    fill(m_environment.urlHandlerDidFinishLaunching, program.urlHandlerDidFinishLaunching);
    fill(m_environment.handleOpenWithURLs, program.handleOpenWithURLs);
    fill(m_environment.recordLaunch, program.recordLaunch);
    fill(m_environment.startUserNotifications, program.startUserNotifications);
    fill(m_environment.homeFolder, program.homeFolder);
    fill(m_environment.createAppleScriptController, program.createAppleScriptController);
    fill(m_environment.createPromotionAndRuleBase, program.createPromotionAndRuleBase);
    fill(m_environment.createMainWindow, program.createMainWindow);
    fill(m_environment.announceLaunch, program.announceLaunch);
    fill(m_environment.isApplicationAtPath, program.isApplicationAtPath);
    fill(m_environment.uninstallPaths, program.uninstallPaths);
    fill(m_environment.loadWatcherMessage, program.loadWatcherMessage);
    fill(m_environment.acceptedMonitorPrograms, program.acceptedMonitorPrograms);
    fill(m_environment.forgetRemovedItemsOfApplication, program.forgetRemovedItemsOfApplication);
    fill(m_environment.activateWatcher, program.activateWatcher);
    fill(m_environment.makeFastRemoveWindow, program.makeFastRemoveWindow);
    fill(m_environment.terminate, program.terminate);

    // Construction: the drag-and-drop manager that takes application paths to uninstall or reset.
    m_dragAndDropManager = DragAndDropManager::make();
    DragAndDropManager::setShared(m_dragAndDropManager);
    g_shared = this;
}

AppDelegate::~AppDelegate()
{
    m_trashedAppsObservation.reset();
    m_tokens.clear();
    if (g_shared == this)
        g_shared = nullptr;
    m_fastRemoveWC.reset();
    m_menuWindow.reset();
    m_windowController.reset();
    if (DragAndDropManager::shared() == m_dragAndDropManager)
        DragAndDropManager::setShared(nullptr);
}

AppDelegate *AppDelegate::shared()
{
    return g_shared;
}

// Launching -----------------------------------------------------------------------------------

void AppDelegate::applicationWillFinishLaunching()
{
    m_environment.migrateSettings();
    disablePreviousVersionsMonitors();
    m_environment.createSelectionManager();
    m_environment.compatibilityGate(QStringLiteral("2026"), QStringLiteral("17.0.0"), true);
    m_environment.restoreAccessToFolders();
    m_environment.sendCrashReports();
}

void AppDelegate::disablePreviousVersionsMonitors()
{
    for (const QString &identifier : previousVersionIdentifiers)
        m_environment.disablePreviousVersionMonitor(identifier);
}

void AppDelegate::applicationDidFinishLaunching()
{
    const QPointer<AppDelegate> self(this);
    showInitialPopupsIfNeeded([self] {
        if (self)
            self->loadApplicationDependences();
    });
    m_services = m_environment.makeServicesHandler(m_dragAndDropManager);
    m_trashedAppsObservation = m_environment.observeTrashedApplications([self](const QString &object, qint64 uid, qint64 pid) {
        if (self)
            self->userDidMoveApplicationToTrashEvent(object, uid, pid);
    });
    m_environment.urlHandlerDidFinishLaunching(
        [self] {
            if (self && self->m_windowController)
                self->m_windowController->showDefaultApplications();
            return true;
        },
        [self](ScreenState screen) {
            if (self && self->m_windowController && self->m_windowController->getApplicationsVC())
                self->m_windowController->getApplicationsVC()->showScreen(screen, true);
            return true;
        });
}

void AppDelegate::showInitialPopupsIfNeeded(std::function<void()> completion)
{
    if (m_environment.isUserAcceptedPrivacyPolicy()) {
        m_environment.initDownloaders();
        completion();
        return;
    }
    m_startUpAlertsShowing = true;
    // The alerts' windows close before what follows them shows (a request window comes a turn
    // later): their closing is not the program's last window closing.
    const bool quitsOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const QPointer<AppDelegate> self(this);
    m_environment.showPrivacyPolicy([self, quitsOnLastWindow, completion = std::move(completion)](bool accepted) mutable {
        if (!self)
            return;
        if (!accepted) {
            // Nothing handed over meanwhile is taken.
            self->m_heldUntilStartUpAlertsAreOver.clear();
            self->m_environment.terminate();
            return;
        }
        self->m_environment.setUserAcceptedPrivacyPolicy(true);
        self->m_environment.initDownloaders();
        self->m_environment.showDiskAccessInstruction([self, quitsOnLastWindow, completion = std::move(completion)] {
            if (!self)
                return;
            self->m_environment.setNeedToShowWarningAlert();
            self->m_startUpAlertsShowing = false;
            // What came meanwhile is taken first, as documents handed to a start are.
            for (const std::function<void()> &step : std::exchange(self->m_heldUntilStartUpAlertsAreOver, {}))
                step();
            completion();
            // After the windows those steps post.
            platform::onMain([quitsOnLastWindow] { QGuiApplication::setQuitOnLastWindowClosed(quitsOnLastWindow); });
        });
    });
}

bool AppDelegate::startUpAlertsAreOver() const
{
    return !m_startUpAlertsShowing && m_environment.isUserAcceptedPrivacyPolicy();
}

bool AppDelegate::holdUntilStartUpAlertsAreOver(std::function<void()> step)
{
    if (startUpAlertsAreOver())
        return false;
    if (step)
        m_heldUntilStartUpAlertsAreOver.push_back(std::move(step));
    m_environment.bringStartUpAlertForward();
    return true;
}

void AppDelegate::loadApplicationDependences()
{
    m_environment.recordLaunch();
    m_environment.startUserNotifications();
    fixPreviousBadDecisions(m_environment.homeFolder());
    m_environment.createAppleScriptController();
    m_environment.createPromotionAndRuleBase();
    if (m_needCreateWindowController)
        createWindowController();

    auto &center = platform::NotificationCenter::defaultCenter();
    const QPointer<AppDelegate> self(this);
    m_tokens.push_back(center.addObserver(AppNotification::RemoveAppsInTrashNotificationName(), QVariant(),
                                          [self](const platform::Notification &notification) {
                                              if (!self)
                                                  return;
                                              const QVariant items = notification.userInfo.value(QStringLiteral("AppItemsInTrash"));
                                              self->removeAppItem(items.value<QList<AppsContainerPtr>>());
                                          }));
    m_tokens.push_back(center.addObserver(kActivateWatcherNotification, QVariant(), [self](const platform::Notification &) {
        if (self && self->m_windowController)
            self->m_environment.activateWatcher(self->m_windowController->window());
    }));
    platform::onMain([self] {
        if (self)
            self->tellOtherApplicationsThatAppStarted();
    });
}

void AppDelegate::tellOtherApplicationsThatAppStarted()
{
    m_environment.announceLaunch();
}

void AppDelegate::fixPreviousBadDecisions(const QString &home)
{
    if (home.isEmpty())
        return;
    const QString support = QDir(home).filePath(previousEditionSupportFolder);
    // The name with the joiner first, then the plain one; nothing is followed through a link.
    QString withJoiner = kPreviousEditionFolder;
    withJoiner.insert(withJoiner.indexOf(QStringLiteral("Rudivavevor")) + int(qstrlen("Rudivav")), QChar(0x200C));
    for (const QString &name : {withJoiner, kPreviousEditionFolder}) {
        const QString folder = support + QLatin1Char('/') + name;
        if (!isRealFolderBelow(home, folder))
            continue;
        if (!QDir(folder).removeRecursively())
            qCInfo(lcDelegate) << "could not remove all of" << folder;
    }
}

// The main window -------------------------------------------------------------------------------

void AppDelegate::createWindowController()
{
    // A reminder's click, a review's close: the main window waits for the start-up alerts.
    if (holdUntilStartUpAlertsAreOver({}))
        return;
    if (m_windowController) {
        // The window exists but may have been closed: it comes back.
        if (m_windowController->window() && !m_windowController->window()->isVisible())
            m_windowController->showWindow();
        return;
    }
    const QPointer<AppDelegate> self(this);
    m_windowController = m_environment.createMainWindow([self] {
        if (self)
            self->outsideRequestsAccepted();
    });
    m_menuWindow = MainMenuWindow::of(m_windowController.get());
    if (!m_windowController)
        return;
    m_windowController->showWindow();
    if (QWidget *window = m_windowController->window()) {
        // Displayed at once, and its shadow drawn for the fresh window.
        window->repaint();
        if (auto *frame = qobject_cast<Window *>(window)) {
            frame->setHasShadow(false);
            frame->setHasShadow(true);
        }
    }
}

bool AppDelegate::isMainWindowOpened() const
{
    return m_windowController && m_windowController->window() && m_windowController->window()->isVisible();
}

void AppDelegate::makeMainWindowActive()
{
    if (holdUntilStartUpAlertsAreOver({}))
        return;
    QWidget *window = m_windowController ? m_windowController->window() : nullptr;
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void AppDelegate::showAplications()
{
    if (m_windowController)
        m_windowController->showApplications();
}

void AppDelegate::showUpdates()
{
    if (m_windowController)
        m_windowController->showUpdaterTab();
}

void AppDelegate::applicationDidBecomeActive()
{
    if (holdUntilStartUpAlertsAreOver({}))
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isWindow() && window->windowType() != Qt::ToolTip)
            return;
    }
    makeMainWindowActive();
}

QWidget *AppDelegate::delegateWindow() const
{
    return m_windowController ? m_windowController->window() : nullptr;
}

void AppDelegate::terminate()
{
    m_environment.terminate();
}

void AppDelegate::outsideRequestsAccepted()
{
    m_outsideRequestsAccepted = true;
    const QStringList bundles = std::exchange(m_pendingBundles, {});
    if (!bundles.isEmpty())
        m_environment.uninstallPaths(m_dragAndDropManager, bundles);
}

void AppDelegate::uninstallPaths(const QStringList &bundles)
{
    // Until the main window takes outside requests they wait, instead of being dropped.
    if (!m_outsideRequestsAccepted) {
        m_pendingBundles += bundles;
        return;
    }
    m_environment.uninstallPaths(m_dragAndDropManager, bundles);
}

// Documents -----------------------------------------------------------------------------------

bool AppDelegate::openFile(const QString &path)
{
    processOpenPaths({path});
    return true;
}

void AppDelegate::openFiles(const QStringList &paths)
{
    processOpenPaths(paths);
}

void AppDelegate::openURLs(const QStringList &urls)
{
    const QPointer<AppDelegate> self(this);
    if (holdUntilStartUpAlertsAreOver([self, urls] {
            if (self)
                self->openURLs(urls);
        }))
        return;
    QStringList paths;
    for (const QString &url : urls)
        paths.append(QUrl(url).path());
    m_environment.handleOpenWithURLs(urls);
    processOpenPaths(paths);
}

void AppDelegate::processOpenPaths(const QStringList &paths)
{
    const QPointer<AppDelegate> self(this);
    if (holdUntilStartUpAlertsAreOver([self, paths] {
            if (self)
                self->processOpenPaths(paths);
        }))
        return;
    AppMonitorManager::shared().setIsLaunchedFromMonitor(true);
    QStringList applications;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        if (m_environment.isApplicationAtPath(path))
            applications.append(path);
        else
            processWatcherMessageWithPath(path);
    }
    if (!applications.isEmpty()) {
        m_needCreateWindowController = true;
        uninstallPaths(applications);
    }
}

void AppDelegate::processWatcherMessageWithPath(const QString &path)
{
    const QPointer<AppDelegate> self(this);
    if (holdUntilStartUpAlertsAreOver([self, path] {
            if (self)
                self->processWatcherMessageWithPath(path);
        }))
        return;
    m_needCreateWindowController = false;
    if (const std::optional<WatcherMessage> message = m_environment.loadWatcherMessage(path)) {
        if (!message->getPathsForRemove().isEmpty())
            removePaths(message->getPathsForRemove(), message->isLoadedDataSentFromHelper());
        if (!message->getItemsToUpdate().isEmpty())
            updateItems(message->getItemsToUpdate());
    }
    platform::onMain([self] {
        // After the request windows of this file: without one, the main window.
        if (self && !self->m_fastRemoveWC)
            self->createWindowController();
    });
}

FastRemoveWindow *AppDelegate::fastRemoveWindowFor(bool fromHelper)
{
    if (!m_fastRemoveWC && m_environment.makeFastRemoveWindow)
        m_fastRemoveWC = m_environment.makeFastRemoveWindow(fromHelper, *this);
    if (!m_fastRemoveWC)
        qCWarning(lcDelegate) << "no request window can be made; the request is dropped";
    return m_fastRemoveWC.get();
}

void AppDelegate::removePaths(const QList<PathForRemovePtr> &paths, bool fromHelper)
{
    const QPointer<AppDelegate> self(this);
    platform::onMain([self, paths, fromHelper] {
        if (!self || paths.isEmpty())
            return;
        if (FastRemoveWindow *window = self->fastRemoveWindowFor(fromHelper))
            window->showRemoveWindowWithPaths(paths, fromHelper);
    });
}

void AppDelegate::updateItems(const QList<UpdaterItemPtr> &items)
{
    const QPointer<AppDelegate> self(this);
    platform::onMain([self, items] {
        if (!self || items.isEmpty())
            return;
        if (FastRemoveWindow *window = self->fastRemoveWindowFor(true))
            window->showUpdateWindowWithItems(items, true);
    });
}

void AppDelegate::removeAppItem(const QList<AppsContainerPtr> &items)
{
    const QPointer<AppDelegate> self(this);
    platform::onMain([self, items] {
        if (!self || items.isEmpty())
            return;
        if (FastRemoveWindow *window = self->fastRemoveWindowFor(false))
            window->showRemoveWindowWithAppItems(items, false);
    });
}

void AppDelegate::closeFastRemoveCtrl()
{
    // The window calls this from its own close; it goes once the call is over.
    if (FastRemoveWindow *window = m_fastRemoveWC.release()) {
        platform::onMain([window] { delete window; });
    }
}

QWidget *AppDelegate::fastRemoveWindow() const
{
    return m_fastRemoveWC ? m_fastRemoveWC->window() : nullptr;
}

void AppDelegate::closeFastRemoveWindowWithOkBlock(std::function<void()> okBlock)
{
    if (m_fastRemoveWC)
        m_fastRemoveWC->closeWithOkBlock(std::move(okBlock));
}

void AppDelegate::minimizeFastRemoveWindow()
{
    if (m_fastRemoveWC)
        m_fastRemoveWC->minimizerButtonHandler();
}

void AppDelegate::toggleFastRemoveWindowFullScreen()
{
    if (m_fastRemoveWC)
        m_fastRemoveWC->fullScreenButtonHandler();
}

// The Trash monitor -----------------------------------------------------------------------------

void AppDelegate::userDidMoveApplicationToTrashEvent(const QString &object, qint64 senderUid, qint64 senderPid)
{
    // Only our own user's monitor, the one inside the running bundle, is heard.
    const QString sender = executableOfProcess(senderPid);
    bool accepted = senderUid == qint64(::getuid()) && !sender.isEmpty();
    if (accepted) {
        accepted = false;
        for (const QString &program : m_environment.acceptedMonitorPrograms()) {
            if (QFileInfo(program).canonicalFilePath() == sender)
                accepted = true;
        }
    }
    if (!accepted) {
        qCWarning(lcDelegate) << "ignoring a Trash notice from process" << senderPid << "of user" << senderUid
                              << "(not this user's Trash monitor)";
        return;
    }
    if (object.isEmpty() || !m_environment.isApplicationAtPath(object))
        return;
    m_environment.forgetRemovedItemsOfApplication(object);
}

// The Finder notice -----------------------------------------------------------------------------

void AppDelegate::showConfirmationFinderAlert(QWidget *window, bool aboutApplications, std::function<void(bool)> completion)
{
    if (!window || ShellDefaults::dontShowConfirmationFinderAlert()) {
        completion(true);
        return;
    }
    const SystemAlertPtr alert = ColoredAlert::ColoredAlertWithMessageText(
        aboutApplications ? DialogsLocalizable::finderAlertAboutApplicationsTitle() : DialogsLocalizable::finderAlertAboutItemsTitle(),
        DialogsLocalizable::finderAlertConfirmButtonTitle(), DialogsLocalizable::finderAlertCancelButtonTitle(),
        aboutApplications ? DialogsLocalizable::finderAlertAboutApplicationsText() : DialogsLocalizable::finderAlertAboutItemsText());
    // The check box that suppresses the notice comes from the second time on.
    if (ShellDefaults::wasConfirmationFinderAlertShown()) {
        alert->setShowsSuppressionButton(true);
        alert->suppressionButton()->setText(SystemAlertRequestWarningAlertsLocalizable::warningAlertSuppressionCheckboxTitle());
    }
    alert->beginSheetModalForWindow(window, [alert, completion = std::move(completion)](ModalResponse response) {
        ShellDefaults::setWasConfirmationFinderAlertShown(true);
        if (alert->showsSuppressionButton() && alert->suppressionButton()->isChecked())
            ShellDefaults::setDontShowConfirmationFinderAlert(true);
        completion(response == ModalResponse(1));
    });
}

// The preview panel -----------------------------------------------------------------------------

void AppDelegate::beginPreviewPanelControl(platform::PreviewPanel &panel)
{
    QuickLookController &controller = QuickLookController::sharedQuickLookController();
    controller.beginPreviewPanelControl(panel);
    panel.setDelegate(&controller);
    panel.setDataSource(&controller);
}

void AppDelegate::endPreviewPanelControl(platform::PreviewPanel &panel)
{
    QuickLookController &controller = QuickLookController::sharedQuickLookController();
    controller.endPreviewPanelControl(panel);
    if (panel.delegate() == &controller)
        panel.setDelegate(nullptr);
    if (panel.dataSource() == &controller)
        panel.setDataSource(nullptr);
}

} // namespace purgo
