#pragma once

#include "screens/shell-menu/MainMenuInterfaces.h"
#include "screens/shell-menu/MainMenuValidation.h"
#include "engine/kb/store/KnowledgeBaseUpdater.h"
#include "platform/NotificationCenter.h"
#include "engine/removal-review/RemoveRequests.h"

#include <QtCore/QHash>
#include <QtCore/QHashFunctions>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QAction>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace purgo {

class WindowController;

/// Entries as hash keys.
[[nodiscard]] inline size_t qHash(MainMenuEntry entry, size_t seed = 0) noexcept
{
    return ::qHash(int(entry), seed);
}

namespace main_window {
class WindowController;
} // namespace main_window

/// The program's main menu: the application menu, File, Edit, View, Select, Window and Help,
/// one set of QMenu and QAction objects that every window's menu bar shows. Each menu validates
/// its entries when it is about to show (`validateMainMenuEntry` over one snapshot of the
/// state), and each action validates its entry again when triggered and does nothing while it
/// is disabled. Command-A selects in the list while the main window is key and its search field
/// idle, and text everywhere else. Entries revealed by Option (Create Report, Update
/// Applications Data, the test mode's search) and by Option and Command (Show News
/// Automatically) show only while those keys are held as a menu opens.
///
///     MainMenuDelegate menu(delegate);
///     menu.attachTo(mainWindow);
///
/// GUI thread.
class MainMenuDelegate final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainMenuDelegate)

public:
    /// What the menu reaches outside the main window; empty members take the program's.
    struct Environment
    {
        // Read by the validation.
        std::function<bool()> alertsWereShown;
        std::function<bool()> isPreferencesOpen;
        std::function<bool()> isHomeFolderAccessibleCached;
        std::function<bool()> isHomeFolderAccessibleFresh;
        std::function<bool()> isExpertMode;
        std::function<bool()> isPossibleToChangeMode;
        std::function<bool()> areAllUpdatesSelected;
        std::function<bool()> removalHasExtensions;
        std::function<bool()> removalHasUpdates;
        std::function<bool()> isSubdomainsSearchEnabled;
        std::function<bool()> isNeedShowNewsAutomatically;
        /// The promotion's test mode.
        std::function<bool()> isTestMode;
        /// The modifier keys held now.
        std::function<Qt::KeyboardModifiers()> keyboardModifiers;

        // The actions.
        /// The About window, made with its contact-us block (the support dialog).
        std::function<std::unique_ptr<WindowController>()> makeAboutWindow;
        /// Shows a window centred over the main window.
        std::function<void(WindowController &controller)> showCentred;
        std::function<void(qint64 tab)> showPreferences;
        std::function<void()> hideApplication;
        std::function<void()> closeOverlay;
        std::function<void()> postFindInActiveView;
        std::function<void()> showToolsWindow;
        /// The history without a main window controller, over `window`.
        std::function<void(QWidget *window)> showRemovalHistoryIn;
        std::function<void(bool on)> setExpertMode;
        std::function<void()> selectAllUpdates;
        std::function<bool(const QUrl &url)> openURL;
        /// The product's main help page; none when it cannot be built.
        std::function<std::optional<QUrl>()> helpURL;
        std::function<void()> createReport;
        std::function<void()> showSupportDialog;
        std::function<void()> showNewsDialog;
        std::function<void(bool on)> setSubdomainsSearchEnabled;
        std::function<void(bool need)> setNeedShowNewsAutomatically;
        /// The forced update of the rule base; the completion comes on the main thread.
        std::function<void(KnowledgeBaseUpdater::Completion completion)> updateApplicationsData;
        /// Runs a modal alert and answers its response (1000 for the first button).
        std::function<qint64(const QString &title, const QString &message, const QStringList &buttons)> runAlert;
        /// Whether a newer version of the suite is published, asked off the main thread.
        std::function<bool()> hasNewerVersion;
        /// The e-mail share's subject and body.
        std::function<std::pair<QString, QString>()> emailTexts;
        /// Whether the system's Twitter and Facebook sharing services exist (they do not here).
        std::function<bool()> hasTwitterService;
        std::function<bool()> hasFacebookService;
        /// Sets up the self-update wrapper's entry and its proxy block.
        std::function<void(QAction *checkForUpdates)> registerCheckForUpdates;
        /// Whether the self-updater can check at all; when not, Check for Updates says so.
        std::function<bool()> canCheckForUpdates;
        /// Gives the URL handler the requested update check.
        std::function<void(std::function<void()> check)> setPerformUpgradeIfExists;
        /// Configures the promotion's test mode and adds its hidden shortcuts to `help`.
        std::function<void(QMenu &help)> addTestModeShortcuts;

        [[nodiscard]] static Environment program();
    };

    /// `appDelegate` is not owned and must outlive the menu.
    explicit MainMenuDelegate(MainMenuAppDelegate &appDelegate, Environment environment = {});
    ~MainMenuDelegate() override;

    /// Gives `window` a menu bar over the shared menus (once per window).
    void attachTo(QWidget *window);
    /// From now on the main window gets the menu bar as it shows. The program's other windows
    /// (the request window, the preferences and the policy windows) draw no bar of their own but
    /// answer the menus' key equivalents; sheets, dialogs and pop-ups are left alone.
    void attachToProgramWindows();
    /// Lets `window` answer the key equivalents of the shared menus without a bar (once per window).
    void attachKeyEquivalentsTo(QWidget *window);
    [[nodiscard]] QMenuBar *menuBarOf(QWidget *window) const;

    [[nodiscard]] QAction *action(MainMenuEntry entry) const { return m_actions.value(entry); }
    [[nodiscard]] QAction *checkForUpdatesAction() const { return m_checkForUpdates; }
    [[nodiscard]] QAction *editSelectAllAction() const { return m_editSelectAll; }
    /// The application, File, Edit, View, Select, Window and Help menus, in this order.
    [[nodiscard]] const std::vector<QMenu *> &menus() const { return m_menus; }
    /// The About window once made.
    [[nodiscard]] WindowController *aboutWindow() const { return m_about.get(); }

    /// The snapshot the validation reads now.
    [[nodiscard]] MainMenuState readState() const;
    /// Validates every entry of `menu` over one snapshot and shows or hides the revealed entries.
    void validateMenu(QMenu *menu);
    /// Validates every entry over one snapshot.
    void validateAll();
    /// Validates one entry over a fresh snapshot; its enabled state.
    bool validateEntry(MainMenuEntry entry);
    /// Performs `entry`'s action when its validation allows it.
    void perform(MainMenuEntry entry);

    /// Moves Command-A between Select, Select Application and Edit, Select All.
    void updateCmdAShortcut();
    /// Whether the widget with the keyboard focus is a field of text (Ctrl+A selects its text).
    [[nodiscard]] static bool focusIsATextField();

    /// The mail link of a message with an empty or given address: "mailto:<address>?SUBJECT=<s>&BODY=<b>",
    /// each part percent-encoded as UTF-8 with every reserved character escaped.
    [[nodiscard]] static QUrl mailLink(const QString &address, const QString &subject, const QString &body);
    /// The requested update check (the URL handler's upgrade block): asks for a newer version
    /// on a queue of its own and, when there is one, triggers Check for Updates on the main thread.
    void checkForUpgrade();

    /// The remove-mode manager's switch became possible or impossible: Expert Mode follows.
    void appsRemoveModeManagerEnabledStateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void attachToProgramWindow(QObject *object);
    QMenu *addMenu(QMenu *parent, const QString &title, const char *objectName);
    QAction *addEntry(QMenu *menu, MainMenuEntry entry, const QString &title, bool checkable = false);
    void apply(MainMenuEntry entry, const MainMenuEntryLook &look);
    void showUpdateApplicationsDataResult(KnowledgeBaseUpdateResult result);
    [[nodiscard]] MainMenuWindow *mainWindow() const { return m_appDelegate.mainMenuWindow(); }
    [[nodiscard]] bool isMainWindowKey() const;
    [[nodiscard]] bool isFastRemoveWindowKey() const;

    MainMenuAppDelegate &m_appDelegate;
    Environment m_environment;
    std::vector<QMenu *> m_menus;              // Owned.
    std::vector<QPointer<QMenu>> m_submenus;   // Owned by their menus.
    QHash<MainMenuEntry, QAction *> m_actions;
    std::unique_ptr<WindowController> m_about;
    std::shared_ptr<AppsRemoveModeManagerListener> m_modeRelay;
    QPointer<QAction> m_checkForUpdates;
    QPointer<QAction> m_editSelectAll;
    QPointer<QMenu> m_viewMenu;
    QPointer<QMenu> m_helpMenu;
    QHash<QWidget *, QPointer<QMenuBar>> m_bars;
    QSet<QWidget *> m_keyWindows;
    std::vector<platform::ObserverToken> m_tokens;
    bool m_windowMiniaturized = false;
    bool m_isSearchBarActive = false;
    bool m_watchingWindows = false;
};

} // namespace purgo
