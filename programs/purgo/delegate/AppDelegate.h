#pragma once

#include "engine/shell-core/WatcherMessage.h"
#include "programs/purgo/delegate/FastRemoveWindow.h"
#include "programs/purgo/wiring/ApplicationDelegateSide.h"
#include "engine/apps/protocols/ScreenState.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class CocoaServicesActionHandler;
class DragAndDropManager;

namespace main_window {
class WindowController;
} // namespace main_window

/// The application delegate of `Purgo`: runs the start-up sequence, owns the main window
/// controller and the removal-request window, turns the documents handed to the program
/// (application bundles, watcher message files, the program's URLs) into removal and update
/// requests, hears the Trash monitor, shows the Finder notice and controls the preview panel.
///
/// Before launching finishes: the settings migrate, the previous major version's monitor is
/// switched off, the selection manager is made, the compatibility gate is asked, folder access
/// is restored and pending crash reports go. When launching has finished: the start-up alerts
/// (the privacy policy, whose refusal ends the program, then the full-disk-access guide), and
/// after them the rule base, the main window and the launch announcement; then the Services
/// handler, the monitor's notice and the URL handler's blocks.
///
/// Until the policy is accepted and the alerts are over, nothing else opens or runs: documents
/// and URLs handed to the program (a companion's request, a second start's) wait and are taken
/// after them, in order; a request for the main window or to bring it forward brings the alert
/// forward instead.
///
///     AppDelegate delegate;
///     delegate.applicationWillFinishLaunching();
///     delegate.openFiles(documents);
///     delegate.applicationDidFinishLaunching();
///
/// GUI thread.
class AppDelegate final : public QObject, public ApplicationDelegateSide
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDelegate)

public:
    /// Everything the delegate does outside itself; empty members take the program's (tests
    /// script them and record the order of the calls).
    struct Environment
    {
        // Before launching finishes.
        std::function<void()> migrateSettings;
        /// Stores NO under "KEY_monitorTrashFolder" in the suite of `identifier` and switches off
        /// the login item `identifier` + "-Helper".
        std::function<void(const QString &identifier)> disablePreviousVersionMonitor;
        std::function<void()> createSelectionManager;
        std::function<void(const QString &year, const QString &minUnsupportedVersion, bool allowControlPlusOption)> compatibilityGate;
        std::function<void()> restoreAccessToFolders;
        std::function<void()> sendCrashReports;

        // The start-up alerts.
        std::function<bool()> isUserAcceptedPrivacyPolicy;
        std::function<void(bool accepted)> setUserAcceptedPrivacyPolicy;
        std::function<void(std::function<void(bool accepted)> completion)> showPrivacyPolicy;
        std::function<void(std::function<void()> completion)> showDiskAccessInstruction;
        std::function<void()> setNeedToShowWarningAlert;
        std::function<void()> initDownloaders;
        /// Brings the start-up alert that shows to the front with the keyboard.
        std::function<void()> bringStartUpAlertForward;

        // When launching has finished.
        std::function<std::unique_ptr<CocoaServicesActionHandler>(const std::shared_ptr<DragAndDropManager> &)> makeServicesHandler;
        /// Calls `handler` with the object and the sender of every "com.quillory.UserDidMoveApplicationToTrashEvent".
        std::function<std::shared_ptr<void>(std::function<void(const QString &object, qint64 senderUid, qint64 senderPid)> handler)>
            observeTrashedApplications;
        /// The URL handler's launch and its blocks.
        std::function<void(std::function<bool()> openDefaultApps, std::function<bool(ScreenState)> openScreen)> urlHandlerDidFinishLaunching;
        /// The URL handler serves the program's URL commands.
        std::function<void(const QStringList &urls)> handleOpenWithURLs;

        // Loading after the alerts.
        std::function<void()> recordLaunch;
        std::function<void()> startUserNotifications;
        /// The home folder whose leftovers of an earlier edition go.
        std::function<QString()> homeFolder;
        std::function<void()> createAppleScriptController;
        std::function<void()> createPromotionAndRuleBase;
        /// Makes the main window; `outsideRequestsAccepted` runs once it takes outside requests.
        std::function<std::unique_ptr<main_window::WindowController>(std::function<void()> outsideRequestsAccepted)> createMainWindow;
        std::function<void()> announceLaunch;

        // Documents and requests.
        std::function<bool(const QString &path)> isApplicationAtPath;
        /// Selects application bundles for removal (the drag-and-drop manager's `uninstallPaths`).
        std::function<void(const std::shared_ptr<DragAndDropManager> &manager, const QStringList &bundles)> uninstallPaths;
        /// The message of a watcher message file; none when it does not load.
        std::function<std::optional<WatcherMessage>(const QString &path)> loadWatcherMessage;
        FastRemoveWindowFactory makeFastRemoveWindow;
        /// The Trash monitor, as a program whose notices are taken: the executables of this user's
        /// processes that may send them.
        std::function<QStringList()> acceptedMonitorPrograms;
        /// Drops the items the user removed from the files of the application at `path`.
        std::function<void(const QString &path)> forgetRemovedItemsOfApplication;
        /// Switches the Trash monitor on for `window` without the applications alert.
        std::function<void(QWidget *window)> activateWatcher;
        /// Ends the program.
        std::function<void()> terminate;

        [[nodiscard]] static Environment program();
    };

    /// The bundle identifiers of earlier major versions whose monitor is switched off.
    static inline const QStringList previousVersionIdentifiers = {QStringLiteral("com.quillory.Purgo")};
    /// The folder of an earlier sandboxed edition, below the home folder.
    static inline const QString previousEditionSupportFolder =
        QStringLiteral("Library/Containers/com.quillory.Purgo/Data/Library/Application Support");

    explicit AppDelegate(Environment environment = {});
    ~AppDelegate() override;

    /// The one delegate of the process, null before it is made and after it is gone.
    [[nodiscard]] static AppDelegate *shared();

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    /// No window shows: the main window comes back.
    void applicationDidBecomeActive();
    void applicationWillTerminate() {}

    // Documents opened with the program.
    bool openFile(const QString &path);
    void openFiles(const QStringList &paths);
    /// The URLs as written (their hosts are read exactly): the URL handler serves them, then
    /// their paths go the way of opened files.
    void openURLs(const QStringList &urls);
    void processOpenPaths(const QStringList &paths);
    void processWatcherMessageWithPath(const QString &path);
    void removePaths(const QList<PathForRemovePtr> &paths, bool fromHelper);
    void updateItems(const QList<UpdaterItemPtr> &items);
    void removeAppItem(const QList<AppsContainerPtr> &items);

    /// The start-up alerts, then `completion` (never after the policy was declined).
    void showInitialPopupsIfNeeded(std::function<void()> completion);
    /// Whether the start-up alerts are over (at once when the policy was accepted before).
    [[nodiscard]] bool startUpAlertsAreOver() const;
    /// Deletes the folders of an earlier sandboxed edition below `home`; nothing through a link.
    static void fixPreviousBadDecisions(const QString &home);

    [[nodiscard]] main_window::WindowController *getMainWindowCtrl() const { return m_windowController.get(); }
    [[nodiscard]] FastRemoveWindow *getFastRemoveCtrl() const { return m_fastRemoveWC.get(); }
    [[nodiscard]] bool needCreateWindowController() const { return m_needCreateWindowController; }
    [[nodiscard]] const std::shared_ptr<DragAndDropManager> &dragAndDropManager() const { return m_dragAndDropManager; }
    [[nodiscard]] CocoaServicesActionHandler *cocoaServicesActionHandler() const { return m_services.get(); }

    /// The monitor's notice that an application went to the Trash, with its sender.
    void userDidMoveApplicationToTrashEvent(const QString &object, qint64 senderUid, qint64 senderPid);

    // RequestWindowHost
    [[nodiscard]] bool isMainWindowOpened() const override;
    void makeMainWindowActive() override;
    void createWindowController() override;
    void showAplications() override;
    void showUpdates() override;
    void closeFastRemoveCtrl() override;
    void terminate() override;

    // MainMenuAppDelegate
    [[nodiscard]] MainMenuWindow *mainMenuWindow() override { return m_menuWindow.get(); }
    [[nodiscard]] QWidget *fastRemoveWindow() const override;
    void closeFastRemoveWindowWithOkBlock(std::function<void()> okBlock) override;
    void minimizeFastRemoveWindow() override;
    void toggleFastRemoveWindowFullScreen() override;
    void terminateApplication() override { terminate(); }

    // ApplicationDelegateSide
    [[nodiscard]] QWidget *delegateWindow() const override;
    void showConfirmationFinderAlert(QWidget *window, bool aboutApplications, std::function<void(bool confirmed)> completion) override;
    [[nodiscard]] bool acceptsPreviewPanelControl(platform::PreviewPanel &) override { return true; }
    void beginPreviewPanelControl(platform::PreviewPanel &panel) override;
    void endPreviewPanelControl(platform::PreviewPanel &panel);

private:
    void loadApplicationDependences();
    void disablePreviousVersionsMonitors();
    void tellOtherApplicationsThatAppStarted();
    void outsideRequestsAccepted();
    void uninstallPaths(const QStringList &bundles);
    FastRemoveWindow *fastRemoveWindowFor(bool fromHelper);
    /// Keeps `step` for when the start-up alerts are over, and brings the alert forward; false
    /// (and `step` left) when they are over.
    bool holdUntilStartUpAlertsAreOver(std::function<void()> step);

    Environment m_environment;
    std::unique_ptr<main_window::WindowController> m_windowController;
    std::unique_ptr<MainMenuWindow> m_menuWindow;
    std::unique_ptr<FastRemoveWindow> m_fastRemoveWC;
    bool m_needCreateWindowController = true;
    std::shared_ptr<DragAndDropManager> m_dragAndDropManager;
    std::unique_ptr<CocoaServicesActionHandler> m_services;
    std::shared_ptr<void> m_trashedAppsObservation;
    std::vector<platform::ObserverToken> m_tokens;
    /// Bundles handed over before the main window takes outside requests.
    QStringList m_pendingBundles;
    /// The start-up alerts of a first start are showing.
    bool m_startUpAlertsShowing = false;
    /// What was handed to the program while they showed, in order.
    std::vector<std::function<void()>> m_heldUntilStartUpAlertsAreOver;
    bool m_outsideRequestsAccepted = false;
};

} // namespace purgo
