/*
 * Builds the program's menus once, shares them among its windows and runs the command behind each
 * entry. An entry is an action kept under its MainMenuEntry: readState gathers one MainMenuState,
 * validateMainMenuEntry turns it into a look, and apply writes that look to the action. perform
 * repeats this for its entry and then sends the command to the main window, the app delegate or a
 * function of the Environment. Empty Environment members are filled before build, which already
 * calls some of them. An event filter, notifications and focus changes keep shortcuts current
 * between menu openings.
 */
#include "screens/shell-menu/MainMenuDelegate.h"

#include "screens/main-window-controls/Overlay.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window-navigation/LeftMenuController.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/WindowController.h"
#include "engine/shell-core/DiskAccessRestoreManager.h"
#include "foundation/links/PGLink.h"
#include "screens/shell-ui/SupportDialogFactory.h"
#include "engine/texts/AppsListLocalizable.h"
#include "engine/texts/KnowledgeBaseUpdateDialogLocalizable.h"
#include "engine/texts/MainMenuLocalizable.h"
#include "engine/texts/UIAccessibilityID.h"
#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "toolkit/ui-kit/views/KeyWindows.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Window.h"
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"
#include "toolkit/common-controls/windows/PreferencesWindow.h"
#include "screens/history/HRRestorationManager.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/leftovers-engine/SubdomainsSearcher.h"
#include "engine/leftovers-separation/SupportReport.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "foundation/selfupdate/SparkleManager.h"
#include "screens/permissions/PGInitialAlertsManager.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/Workspace.h"
#include "screens/preferences/TQPreferencesPresenter.h"
#include "engine/promotion/PromoDefaults.h"
#include "engine/promotion/PromoManager.h"
#include "engine/promotion/PromoModeManager.h"
#include "engine/promotion/SharingMessages.h"
#include "screens/promotion/AboutFactory.h"
#include "screens/promotion/PromoTestModeUi.h"
#include "screens/promotion/PromoWindows.h"
#include "engine/removal-review/TrashManager.h"
#include "engine/updates-discovery/UpdatesManager.h"
#include "engine/updates-discovery/readers/SparkleUpdateReader.h"
#include "engine/main-window-core/OpenURLHandler.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QEvent>
#include <QtCore/QLoggingCategory>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcMainMenu, "purgo.shell.menu")

/// A title that holds a name or a translated text: "&" shows as itself, not as a mnemonic.
QString menuTitle(const QString &text)
{
    // For example, "R&D" becomes "R&&D", which Qt draws as "R&D". The copy is needed because
    // replace changes the string it is called on.
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString appName()
{
    // The full name goes into the About, Hide, Quit and Help titles, with the short name when
    // there is no full one. The application menu itself takes the short name directly.
    return PromoManager::getAppName().value_or(PromoManager::getAppShortName());
}

/// The menu's view of the program's main window controller.
class WindowControllerSide final : public MainMenuWindow
{
public:
    explicit WindowControllerSide(main_window::WindowController *controller) : m_controller(controller) {}

    QWidget *window() const override { return m_controller ? m_controller->window() : nullptr; }
    bool hasViewController() const override { return m_controller && m_controller->getApplicationsVC(); }

    // Fills only the part of the state that the main window knows; MainMenuDelegate::readState
    // adds the rest afterwards. The controller flag is set before the screen is looked up, so a
    // controller that has no screen yet is still reported.
    void readState(MainMenuState &state) const override
    {
        state.hasMainWindowController = m_controller != nullptr;
        const ApplicationsVC *screen = screenOrNull();
        state.hasViewController = screen != nullptr;
        // Without a screen the remaining fields keep the defaults of MainMenuState.
        if (!screen)
            return;
        state.reviewPanelOpen = screen->selectedFilesVC() != nullptr;
        state.reviewPanelVisible = screen->isRemoveSelectedFilesViewVisible();
        state.screen = int(screen->screenState());
        state.isScanning = screen->isScanning();
        state.hasSheet = tq_hasAnySheet(m_controller->window());
        state.openWithShown = m_controller->isOpenWithVisible();
        state.filterState = screen->appsListVC()->filterState();
        const ApplicationsVC::MenuItemState selectAll = screen->validateSelectAllMenuItem();
        state.selectAll = {selectAll.enabled, selectAll.hidden, selectAll.title};
        const ApplicationsVC::MenuItemState serviceFiles = screen->validateSelectAllServiceFilesMenuItem();
        state.selectAllServiceFiles = {serviceFiles.enabled, serviceFiles.hidden, serviceFiles.title};
        state.listAllSelected = screen->appsListVC()->isAllSelected();
        state.listAllDeselected = screen->appsListVC()->isAllDeselected();
        // The numbers are the actions that perform later passes to performAppMenuAction: 0 reveals
        // in Finder, 1 shows the info. Both places must use the same ones, or an entry would be
        // enabled for the wrong command.
        state.canRevealInFinder = m_controller->canPerformAppMenuAction(0, nullptr);
        state.canGetInfo = m_controller->canPerformAppMenuAction(1, nullptr);
    }

    // The forwards that use m_controller directly expect it to be alive. Those that go through
    // screenOrNull do nothing when the controller or its screen is gone.
    void tryToQuitApplicationFromMenu() override { m_controller->tryToQuitApplication(true); }
    void refreshPressed() override { m_controller->refreshPressed(); }
    void uninstallApplicationPressed() override { m_controller->uninstallApplicationPressed(); }
    void resetApplicationPressed() override { m_controller->resetApplicationPressed(); }
    void performAppMenuAction(qint64 action) override { m_controller->performAppMenuAction(action); }
    void deselectAll() override
    {
        if (ApplicationsVC *screen = screenOrNull())
            screen->performAppMenuAction(ApplicationsVC::deselectAllAction);
    }
    void showScreen(int screen) override { m_controller->showScreen(screen); }
    void showDefaultApplications() override { m_controller->showDefaultApplications(); }
    // 1 means the selected applications and 2 the incompatible ones; 0 and any other number show
    // them all. perform passes the same numbers.
    void setFilterState(int filter) override
    {
        if (filter == 1)
            m_controller->selectedApplicationsPressed();
        else if (filter == 2)
            m_controller->incompatibleApplicationsPressed();
        else
            m_controller->allApplicationsPressed();
    }
    void showRemovalHistory() override { m_controller->showRemovalHistory(); }
    void collapseAllGroups() override
    {
        if (ApplicationsVC *screen = screenOrNull())
            screen->appsListVC()->collapseAllGroups();
    }
    void expandAllGroups() override
    {
        if (ApplicationsVC *screen = screenOrNull())
            screen->appsListVC()->expandAllGroups();
    }
    // What is selected depends on the screen: the extensions pane and the updater list handle it
    // themselves, and on the other screens the files of the active application are selected
    // through the controller. A pane or list that does not exist yet makes the command do nothing.
    void selectAll() override
    {
        ApplicationsVC *screen = screenOrNull();
        if (!screen)
            return;
        if (screen->screenState() == ScreenStateExtensions) {
            if (ExtensionsPane *pane = screen->extensionsPane())
                pane->doSelectAll();
        } else if (screen->screenState() == ScreenStateUpdater) {
            if (UpdaterListColumn *list = screen->updaterList())
                list->selectFocusedItem();
        } else {
            m_controller->selectAllFilesForActiveApplication();
        }
    }
    void resetSelectedApplication() override { m_controller->resetSelectedApplication(); }
    void selectAllRemains() override { m_controller->selectAllRemains(); }
    void closeButtonPressed() override { m_controller->closeButtonPressed(); }
    void minimizerButtonHandler() override { m_controller->minimizerButtonHandler(); }
    void fullScreenAction() override { m_controller->fullScreenAction(); }
    void showHowToUseAppOverlay() override
    {
        if (ApplicationsVC *screen = screenOrNull())
            screen->showHowToUseAppOverlay();
    }

private:
    // Returns a plain pointer that does not keep the screen alive, so use it within the call and
    // do not store it.
    [[nodiscard]] ApplicationsVC *screenOrNull() const { return m_controller ? m_controller->getApplicationsVC().get() : nullptr; }

    // Qt clears this when the controller is destroyed; window() then returns null and readState
    // reports no controller.
    QPointer<main_window::WindowController> m_controller;
};

/// Tells the menu of the remove-mode manager's changes; the manager holds it weakly.
class ModeRelay final : public AppsRemoveModeManagerListener
{
public:
    explicit ModeRelay(MainMenuDelegate *menu) : m_menu(menu) {}
    // A change of the mode itself needs no action here, because readState asks for the mode at
    // each validation.
    void appsRemoveModeManagerModeChanged(AppsRemoveModeManager &) override {}
    void appsRemoveModeManagerEnabledStateChanged(AppsRemoveModeManager &) override
    {
        if (m_menu)
            m_menu->appsRemoveModeManagerEnabledStateChanged();
    }

private:
    QPointer<MainMenuDelegate> m_menu;
};

/// The screen of the Select menu's fourth entry that selects updates.
constexpr int kUpdatesScreen = 4;

} // namespace

// A null controller gives a null result and not an empty adapter, so callers can test the pointer
// to learn whether there is a main window.
std::unique_ptr<MainMenuWindow> MainMenuWindow::of(main_window::WindowController *controller)
{
    if (!controller)
        return nullptr;
    return std::make_unique<WindowControllerSide>(controller);
}

// Environment -----------------------------------------------------------------------------------

MainMenuDelegate::Environment MainMenuDelegate::Environment::program()
{
    // Nothing is looked up while this is built: each function finds its manager at the time it is
    // called. The Environment can therefore be made before those managers exist, and it holds on
    // to none of them.
    Environment environment;
    environment.alertsWereShown = [] { return PGInitialAlertsManager::alertsWereShown(); };
    environment.isPreferencesOpen = [] {
        // Two preferences windows can exist, the presenter's and PreferencesWC, and either one
        // being visible counts as open. isCreated is asked first, so isVisible is reached only for
        // a window that has been made.
        const TQPreferencesWC *preferences = TQPreferencesPresenter::shared().preferencesWC();
        const bool presented = preferences && preferences->window() && preferences->window()->isVisible();
        return presented || (PreferencesWC::isCreated() && PreferencesWC::isVisible());
    };
    environment.isHomeFolderAccessibleCached = [] { return DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue(); };
    environment.isHomeFolderAccessibleFresh = [] { return DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleNotCachedValue(); };
    environment.isExpertMode = [] { return AppsRemoveModeManager::shared()->isExpertModeTurnOn(); };
    environment.isPossibleToChangeMode = [] { return AppsRemoveModeManager::shared()->isPosibleToChangeMode(); };
    // Without an updates manager the answer is no, both here and for the removal's updates below.
    environment.areAllUpdatesSelected = [] {
        const auto updates = UpdatesManager::shared();
        return updates && updates->isAllSelected();
    };
    environment.removalHasExtensions = [] { return TrashManager::sharedInstance()->extensions().count > 0; };
    environment.removalHasUpdates = [] {
        const auto updates = UpdatesManager::shared();
        return updates && !updates->selectedApps().empty();
    };
    environment.isSubdomainsSearchEnabled = [] { return SubdomainsSearcher::shared()->enabled(); };
    environment.isNeedShowNewsAutomatically = [] { return PromoDefaults().isNeedShowNewsAutomatically(); };
    environment.isTestMode = [] { return PromoModeManager::shared()->isTestMode(); };
    // Asks for the keys held at this moment. The modifiers of the last event would not do, because
    // the help menu reveals entries by what is held while it opens.
    environment.keyboardModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };

    environment.makeAboutWindow = []() -> std::unique_ptr<WindowController> {
        return AboutFactory::generateAboutWithContactUsBlock([] { TQSupportDialogFactory::shared().showSupportDialog(); });
    };
    environment.showCentred = [](WindowController &controller) { showWindowInTheCenterOfTheMainWindow(controller, qApp); };
    environment.showPreferences = [](qint64 tab) { TQPreferencesPresenter::shared().showPreferences(tab); };
    // Hides the visible top-level windows one by one, apart from tool tips.
    environment.hideApplication = [] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowType() != Qt::ToolTip)
                window->hide();
        }
    };
    environment.closeOverlay = [] { OverlayVC::postCloseOverlayNotification(); };
    environment.postFindInActiveView = [] { AppNotification::CreateFindInActiveViewNotification(); };
    environment.showToolsWindow = [] {
        if (const auto &tools = KovalaDialogWC::sharedController())
            tools->pleaseShowWindowAutomatically();
    };
    environment.showRemovalHistoryIn = [](QWidget *window) { HRRestorationManager::shared().present(window, nullptr); };
    environment.setExpertMode = [](bool on) { AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(on); };
    environment.selectAllUpdates = [] {
        if (const auto updates = UpdatesManager::shared())
            updates->selectAll();
    };
    environment.openURL = [](const QUrl &url) { return platform::Workspace::openURL(url); };
    environment.helpURL = [] { return ObjcLinkManager::urlForLinkType(qint64(PGLink::helpMainPage)); };
    environment.createReport = [] { SupportReport().saveReport(); };
    environment.showSupportDialog = [] {
        if (QWidget *active = QApplication::activeWindow())
            active->activateWindow();
        TQSupportDialogFactory::shared().showSupportDialog();
    };
    environment.showNewsDialog = [] {
        if (const auto news = PromoManager::GetInstance()->newsManager())
            news->showWindowAutomatically();
    };
    environment.setSubdomainsSearchEnabled = [](bool on) { SubdomainsSearcher::shared()->setEnabled(on); };
    environment.setNeedShowNewsAutomatically = [](bool need) { PromoDefaults().setIsNeedShowNewsAutomatically(need); };
    // When there is no knowledge base or no updater the completion is called at once with failed,
    // so the user still gets an answer through showUpdateApplicationsDataResult. Otherwise the
    // updater takes the completion over and calls it when it is done.
    environment.updateApplicationsData = [](KnowledgeBaseUpdater::Completion completion) {
        const auto knowledgeBase = KnowledgeBase::sharedInstance();
        if (!knowledgeBase || !knowledgeBase->updater()) {
            completion(KnowledgeBaseUpdateResult::failed);
            return;
        }
        knowledgeBase->updater()->forceUpdateByUserWithCompletion(std::move(completion));
    };
    // Runs a modal alert and returns its raw response. Buttons are added in list order, so the
    // first title in the list gives the first-button response, which
    // showUpdateApplicationsDataResult compares with 1000.
    environment.runAlert = [](const QString &title, const QString &message, const QStringList &buttons) -> qint64 {
        const SystemAlertPtr alert = SystemAlert::make();
        alert->setMessageText(title);
        alert->setInformativeText(message);
        for (const QString &button : buttons)
            alert->addButtonWithTitle(button);
        ColoredAlert::applyDarkColorCustomizationIfNeeded(*alert);
        return qint64(alert->runModal());
    };
    // checkForUpgrade calls this on its own queue and not on the main thread, so whatever replaces
    // it must not touch widgets.
    environment.hasNewerVersion = [] { return SelfSparkleUpdateReader::hasUpdateIgnoreErrors(); };
    // The subject comes first and the body second; perform unpacks the pair in that order.
    environment.emailTexts = [] {
        return std::pair{SharingMessages::messageWithMessageType(SharingMessagesType::emailSubject, PromoManager::productType()),
                         SharingMessages::messageWithMessageType(SharingMessagesType::emailBody, PromoManager::productType())};
    };
    // No system sharing services for Twitter and Facebook exist on this desktop.
    environment.hasTwitterService = [] { return false; };
    environment.hasFacebookService = [] { return false; };
    // Hands the action to the update manager. The block given to it opens an e-mail about the
    // failed check.
    environment.registerCheckForUpdates = [](QAction *checkForUpdates) {
        SparkleManager &sparkle = SparkleManager::shared();
        sparkle.registerCheckForUpdate(checkForUpdates);
        sparkle.setProxyCheckFoUpdatesBlock(
            [] { PromoManager::GetInstance()->createEmailOfType(QStringLiteral("Check for Updates issue"), QString(), false); });
    };
    environment.canCheckForUpdates = [] { return SparkleManager::shared().canCheckForUpdates(); };
    environment.setPerformUpgradeIfExists = [](std::function<void()> check) {
        OpenURLHandler::shared()->setPerformUpgradeIfExists(std::move(check));
    };
    environment.addTestModeShortcuts = [](QMenu &help) {
        const auto mode = PromoModeManager::shared();
        // The configuration is run before the shortcuts are added with the same mode object.
        mode->config();
        PromoTestModeUi::addShortcutsTo(help, mode);
    };
    return environment;
}

// MainMenuDelegate ------------------------------------------------------------------------------

MainMenuDelegate::MainMenuDelegate(MainMenuAppDelegate &appDelegate, Environment environment)
    : m_appDelegate(appDelegate)
    , m_environment(std::move(environment))
{
    // Members left empty take the program's.
    const Environment program = Environment::program();
    // An empty std::function tests as false and would throw when called. A new Environment member
    // therefore needs its own fill line below, or its first use fails whenever the caller left it
    // out.
    const auto fill = [](auto &member, const auto &fallback) {
        if (!member)
            member = fallback;
    };
    fill(m_environment.alertsWereShown, program.alertsWereShown);
    fill(m_environment.isPreferencesOpen, program.isPreferencesOpen);
    fill(m_environment.isHomeFolderAccessibleCached, program.isHomeFolderAccessibleCached);
    fill(m_environment.isHomeFolderAccessibleFresh, program.isHomeFolderAccessibleFresh);
    fill(m_environment.isExpertMode, program.isExpertMode);
    fill(m_environment.isPossibleToChangeMode, program.isPossibleToChangeMode);
    fill(m_environment.areAllUpdatesSelected, program.areAllUpdatesSelected);
    fill(m_environment.removalHasExtensions, program.removalHasExtensions);
    fill(m_environment.removalHasUpdates, program.removalHasUpdates);
    fill(m_environment.isSubdomainsSearchEnabled, program.isSubdomainsSearchEnabled);
    fill(m_environment.isNeedShowNewsAutomatically, program.isNeedShowNewsAutomatically);
    fill(m_environment.isTestMode, program.isTestMode);
    fill(m_environment.keyboardModifiers, program.keyboardModifiers);
    fill(m_environment.makeAboutWindow, program.makeAboutWindow);
    fill(m_environment.showCentred, program.showCentred);
    fill(m_environment.showPreferences, program.showPreferences);
    fill(m_environment.hideApplication, program.hideApplication);
    fill(m_environment.closeOverlay, program.closeOverlay);
    fill(m_environment.postFindInActiveView, program.postFindInActiveView);
    fill(m_environment.showToolsWindow, program.showToolsWindow);
    fill(m_environment.showRemovalHistoryIn, program.showRemovalHistoryIn);
    fill(m_environment.setExpertMode, program.setExpertMode);
    fill(m_environment.selectAllUpdates, program.selectAllUpdates);
    fill(m_environment.openURL, program.openURL);
    fill(m_environment.helpURL, program.helpURL);
    fill(m_environment.createReport, program.createReport);
    fill(m_environment.showSupportDialog, program.showSupportDialog);
    fill(m_environment.showNewsDialog, program.showNewsDialog);
    fill(m_environment.setSubdomainsSearchEnabled, program.setSubdomainsSearchEnabled);
    fill(m_environment.setNeedShowNewsAutomatically, program.setNeedShowNewsAutomatically);
    fill(m_environment.updateApplicationsData, program.updateApplicationsData);
    fill(m_environment.runAlert, program.runAlert);
    fill(m_environment.hasNewerVersion, program.hasNewerVersion);
    fill(m_environment.emailTexts, program.emailTexts);
    fill(m_environment.hasTwitterService, program.hasTwitterService);
    fill(m_environment.hasFacebookService, program.hasFacebookService);
    fill(m_environment.registerCheckForUpdates, program.registerCheckForUpdates);
    fill(m_environment.canCheckForUpdates, program.canCheckForUpdates);
    fill(m_environment.setPerformUpgradeIfExists, program.setPerformUpgradeIfExists);
    fill(m_environment.addTestModeShortcuts, program.addTestModeShortcuts);
    build();
}

// The event filter goes first, so that no event reaches a half-destroyed menu. The bars go before
// the menus they display.
MainMenuDelegate::~MainMenuDelegate()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // Deleting a bar leaves the map as it is, since entries are removed only when a window is
    // destroyed, so the loop stays valid. A bar that went with its window is a null pointer here,
    // which delete accepts.
    for (const auto &[window, bar] : m_bars.asKeyValueRange())
        delete bar.data();
    // Only top-level menus are deleted here. Submenus belong to their parent menu and go with it.
    for (QMenu *menu : m_menus)
        delete menu;
}

// Makes a top-level menu when parent is null, which the destructor deletes, or a submenu that its
// parent owns. In both cases the entries are validated just before the menu appears, so a title or
// tick is never older than the opening.
QMenu *MainMenuDelegate::addMenu(QMenu *parent, const QString &title, const char *objectName)
{
    QMenu *created = parent ? parent->addMenu(menuTitle(title)) : new QMenu(menuTitle(title));
    created->setObjectName(QString::fromLatin1(objectName));
    if (parent)
        m_submenus.emplace_back(created);
    else
        m_menus.push_back(created);
    connect(created, &QMenu::aboutToShow, this, [this, created] { validateMenu(created); });
    return created;
}

// Makes the action for one entry and files it under its enum value, which is how validation and
// perform find it. The menu owns the action. Triggering it by mouse or by key ends in perform with
// the same entry, so a command is written in one place only.
QAction *MainMenuDelegate::addEntry(QMenu *menu, MainMenuEntry entry, const QString &title, bool checkable)
{
    QAction *action = menu->addAction(menuTitle(title));
    // With this context the key works in whichever of the program's windows is active, not just in
    // the one that holds the menu.
    action->setShortcutContext(Qt::ApplicationShortcut);
    action->setCheckable(checkable);
    m_actions.insert(entry, action);
    connect(action, &QAction::triggered, this, [this, entry] { perform(entry); });
    return action;
}

// Runs once, from the constructor. The menus are made first, in the order in which attachTo puts
// them on a bar; the hooks, observers and event filter follow, because they reach for actions that
// have to exist by then.
void MainMenuDelegate::build()
{
    const QString name = appName();
    const auto menu = [this](const QString &title, const char *objectName) { return addMenu(nullptr, title, objectName); };
    const auto shortcut = [](QAction *action, const QKeySequence &keys) { action->setShortcut(keys); };

    // The application menu.
    QMenu *application = menu(PromoManager::getAppShortName(), "applicationMenu");
    setSafeAccessibilityIdentifier(application->menuAction(), UIAccessibilityID::menuItemApp());
    QAction *about = addEntry(application, MainMenuEntry::about, MainMenuLocalizable::aboutApp(name));
    setSafeAccessibilityIdentifier(about, UIAccessibilityID::menuItemAboutApp());
    application->addSeparator();
    shortcut(addEntry(application, MainMenuEntry::preferences, texts::settingsWording(&MainMenuLocalizable::preferences, &MainMenuLocalizable::settings)),
             QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // This action is added directly and not through addEntry, so it is not in m_actions: the
    // validation passes leave it alone and its trigger does not go through perform.
    m_checkForUpdates = application->addAction(menuTitle(MainMenuLocalizable::checkForUpdates()));
    m_checkForUpdates->setObjectName(QStringLiteral("checkForUpdatesMenuItem"));
    application->addSeparator();
    QMenu *share = addMenu(application, MainMenuLocalizable::share(), "shareMenu");
    addEntry(share, MainMenuEntry::shareTwitter, QStringLiteral("Twitter"));
    addEntry(share, MainMenuEntry::shareFacebook, QStringLiteral("Facebook"));
    addEntry(share, MainMenuEntry::shareEmail, QStringLiteral("Email"));
    application->addSeparator();
    shortcut(addEntry(application, MainMenuEntry::hide, MainMenuLocalizable::hideApp(name)), QKeySequence(Qt::CTRL | Qt::Key_H));
    application->addSeparator();
    shortcut(addEntry(application, MainMenuEntry::quit, MainMenuLocalizable::quitApp(name)), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // File.
    QMenu *file = menu(MainMenuLocalizable::file(), "fileMenu");
    shortcut(addEntry(file, MainMenuEntry::refresh, MainMenuLocalizable::rescan()), QKeySequence(Qt::CTRL | Qt::Key_R));
    shortcut(addEntry(file, MainMenuEntry::uninstallApplication, MainMenuLocalizable::uninstallApplication()),
             QKeySequence(Qt::CTRL | Qt::Key_O));
    addEntry(file, MainMenuEntry::resetApplication, MainMenuLocalizable::resetApplication());
    file->addSeparator();
    shortcut(addEntry(file, MainMenuEntry::revealInFinder, MainMenuLocalizable::revealInFinder()),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    shortcut(addEntry(file, MainMenuEntry::getInfo, MainMenuLocalizable::getInfo()), QKeySequence(Qt::CTRL | Qt::Key_I));

    // Edit: the text commands go to the widget with the focus.
    QMenu *edit = menu(MainMenuLocalizable::edit(), "editMenu");
    // Makes an Edit entry that calls a slot by name on whichever widget has the focus, so one
    // entry serves every kind of text field. The lambda keeps the pointer and not a copy, so slot
    // has to be a string literal or live as long as the action.
    const auto textCommand = [this, edit](const QString &title, const char *slot, const QKeySequence &keys) {
        QAction *action = edit->addAction(menuTitle(title));
        action->setShortcut(keys);
        // The narrow context keeps these keys from being claimed for the whole application.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Marks the action as a text command; validateMenu reads the slot name back to decide
        // whether the focused widget can carry it out.
        action->setProperty("purgoTextCommand", QByteArray(slot));
        connect(action, &QAction::triggered, this, [slot] {
            QWidget *focus = QApplication::focusWidget();
            if (!focus)
                return;
            if (qstrcmp(slot, "delete") == 0) {
                // Text widgets have no slot for it: the Delete key does it.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                // sendEvent delivers at once and does not take the event over, which is why it can
                // live on the stack.
                QCoreApplication::sendEvent(focus, &press);
                return;
            }
            // Calls the slot through the widget's meta-object. A widget without such a slot is
            // left unchanged.
            QMetaObject::invokeMethod(focus, slot);
        });
        return action;
    };
    textCommand(MainMenuLocalizable::editCut(), "cut", QKeySequence::Cut);
    textCommand(MainMenuLocalizable::editCopy(), "copy", QKeySequence::Copy);
    textCommand(MainMenuLocalizable::editPaste(), "paste", QKeySequence::Paste);
    textCommand(MainMenuLocalizable::editPasteAndMatchStyle(), "paste", QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_V));
    textCommand(MainMenuLocalizable::editDelete(), "delete", QKeySequence());
    m_editSelectAll = textCommand(MainMenuLocalizable::editSelectAll(), "selectAll", QKeySequence());
    // Unlike the other text commands this one takes turns with the Select menu's entry in holding
    // Ctrl+A, so it needs the same wide context. updateCmdAShortcut gives it the key.
    m_editSelectAll->setShortcutContext(Qt::ApplicationShortcut);
    edit->addSeparator();
    QMenu *find = addMenu(edit, MainMenuLocalizable::editFind(), "findMenu");
    shortcut(addEntry(find, MainMenuEntry::find, MainMenuLocalizable::editFindFind()), QKeySequence(Qt::CTRL | Qt::Key_F));

    // View.
    QMenu *view = menu(MainMenuLocalizable::view(), "viewMenu");
    m_viewMenu = view;
    shortcut(addEntry(view, MainMenuEntry::showApplications, MainMenuLocalizable::applications(), true), QKeySequence(Qt::CTRL | Qt::Key_1));
    shortcut(addEntry(view, MainMenuEntry::showLeftovers, MainMenuLocalizable::remains(), true), QKeySequence(Qt::CTRL | Qt::Key_2));
    shortcut(addEntry(view, MainMenuEntry::showExtensions, MainMenuLocalizable::extensions(), true), QKeySequence(Qt::CTRL | Qt::Key_3));
    shortcut(addEntry(view, MainMenuEntry::showStartupItems, MainMenuLocalizable::startupItems(), true), QKeySequence(Qt::CTRL | Qt::Key_4));
    shortcut(addEntry(view, MainMenuEntry::showUpdater, MainMenuLocalizable::updaterMenuItemTitle(), true), QKeySequence(Qt::CTRL | Qt::Key_5));
    shortcut(addEntry(view, MainMenuEntry::showDefaultApp, MainMenuLocalizable::defaultApplications(), true), QKeySequence(Qt::CTRL | Qt::Key_6));
    addEntry(view, MainMenuEntry::showLeftMenuAdvertisementSection, leftMenuItemTitle(LeftMenuItemAdvertisement), true);
    view->addSeparator();
    addEntry(view, MainMenuEntry::allApplications, MainMenuLocalizable::allApplications(), true);
    addEntry(view, MainMenuEntry::incompatibleApplications, MainMenuLocalizable::incompatibleApplications(), true);
    addEntry(view, MainMenuEntry::selectedApplications, MainMenuLocalizable::selectedApplications(), true);
    view->addSeparator();
    addEntry(view, MainMenuEntry::expertMode, AppsListLocalizable::expertModeTitle(), true);
    addEntry(view, MainMenuEntry::collapseAllGroups, AppsListLocalizable::collapseAllGroupsTitle());
    addEntry(view, MainMenuEntry::expandAllGroups, AppsListLocalizable::expandAllGroupsTitle());
    view->addSeparator();
    shortcut(addEntry(view, MainMenuEntry::showRemovalHistory, MainMenuLocalizable::removalHistory()), QKeySequence(Qt::CTRL | Qt::Key_Y));
    addEntry(view, MainMenuEntry::showMacCleanupTools, MainMenuLocalizable::helpDesk());

    // Select.
    QMenu *select = menu(MainMenuLocalizable::select(), "selectMenu");
    // No shortcut is given here: updateCmdAShortcut, called near the end of build, decides whether
    // this entry or the Edit one holds Ctrl+A.
    addEntry(select, MainMenuEntry::selectAll, MainMenuLocalizable::selectApplicationMenuItemTitle());
    addEntry(select, MainMenuEntry::resetApplications, MainMenuLocalizable::selectAllServiceFilesMenuItemTitle());
    shortcut(addEntry(select, MainMenuEntry::deselectAll, MainMenuLocalizable::deselectAll()), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    addEntry(select, MainMenuEntry::selectAllRemains, MainMenuLocalizable::selectAllRemains());

    // Window.
    QMenu *window = menu(MainMenuLocalizable::window(), "windowMenu");
    shortcut(addEntry(window, MainMenuEntry::close, MainMenuLocalizable::close()), QKeySequence(Qt::CTRL | Qt::Key_W));
    shortcut(addEntry(window, MainMenuEntry::minimize, MainMenuLocalizable::minimize()), QKeySequence(Qt::CTRL | Qt::Key_M));
    shortcut(addEntry(window, MainMenuEntry::fullScreen, MainMenuLocalizable::enterFullScreen()), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F));

    // Help.
    QMenu *help = menu(MainMenuLocalizable::help(), "helpMenu");
    m_helpMenu = help;
    addEntry(help, MainMenuEntry::help, MainMenuLocalizable::helpApp(name));
    help->addSeparator();
    addEntry(help, MainMenuEntry::createReport, MainMenuLocalizable::createReport());
    addEntry(help, MainMenuEntry::contactUs, MainMenuLocalizable::contactUs());
    addEntry(help, MainMenuEntry::updateApplicationsData, MainMenuLocalizable::updateApplicationsData());
    addEntry(help, MainMenuEntry::searchSubApps, QStringLiteral("Search Sub Apps"), true);
    help->addSeparator();
    addEntry(help, MainMenuEntry::news, MainMenuLocalizable::news());
    addEntry(help, MainMenuEntry::showNewsAutomatically, MainMenuLocalizable::showNewsAutomatically(), true);
    help->addSeparator();
    addEntry(help, MainMenuEntry::howToUseThisFeature, MainMenuLocalizable::howToUseThisFeature());
    // The revealed entries show only while their keys are held (decided as the menu opens).
    for (const MainMenuEntry revealed : {MainMenuEntry::createReport, MainMenuEntry::updateApplicationsData,
                                         MainMenuEntry::searchSubApps, MainMenuEntry::showNewsAutomatically})
        m_actions.value(revealed)->setVisible(false);

    // The self-update wrapper, the URL handler's upgrade check, the sharing entries, the test mode.
    m_environment.registerCheckForUpdates(m_checkForUpdates);
    const QPointer<MainMenuDelegate> self(this);
    // Without an update framework the check is not silent: the user hears that it cannot be made.
    connect(m_checkForUpdates, &QAction::triggered, this, [self] {
        // Asked at each trigger and not once in build, so the alert appears only while a check
        // really cannot be made.
        if (self && !self->m_environment.canCheckForUpdates())
            static_cast<void>(self->m_environment.runAlert(MainMenuLocalizable::checkForUpdatesNotAvailableTitle(),
                                                            MainMenuLocalizable::checkForUpdatesNotAvailableMessage(),
                                                            {KnowledgeBaseUpdateDialogLocalizable::okButtonTitle()}));
    });
    // The URL handler is shared and can outlive this menu, so the block holds a guarded pointer
    // and does nothing once the menu is gone.
    m_environment.setPerformUpgradeIfExists([self] {
        if (self)
            self->checkForUpgrade();
    });
    m_actions.value(MainMenuEntry::shareTwitter)->setVisible(m_environment.hasTwitterService());
    m_actions.value(MainMenuEntry::shareFacebook)->setVisible(m_environment.hasFacebookService());
    // Gives the entry its tick before the first validation; perform keeps it in step when the
    // setting is switched.
    m_actions.value(MainMenuEntry::showNewsAutomatically)->setChecked(m_environment.isNeedShowNewsAutomatically());
    m_environment.addTestModeShortcuts(*help);
    // Outside the test mode the entry is removed altogether. take drops it from m_actions in the
    // same step, so no dangling pointer stays there, and later lookups return null. That is why
    // apply and validateMenu test the action before using it.
    if (!m_environment.isTestMode()) {
        delete m_actions.take(MainMenuEntry::searchSubApps);
    }

    // What changes the menu's offer.
    auto &center = platform::NotificationCenter::defaultCenter();
    // The minimised state is followed through notifications and kept in a flag, which readState
    // copies into the state of each validation.
    m_tokens.push_back(center.addObserver(QStringLiteral("windowDidMiniaturizeNotification"), QVariant(),
                                          [this](const platform::Notification &) { m_windowMiniaturized = true; }));
    m_tokens.push_back(center.addObserver(QStringLiteral("windowDidDeminiaturizeNotification"), QVariant(),
                                          [this](const platform::Notification &) { m_windowMiniaturized = false; }));
    m_tokens.push_back(center.addObserver(QStringLiteral("NSApplicationDidBecomeActiveNotification"), QVariant(),
                                          [this](const platform::Notification &) { updateCmdAShortcut(); }));
    // The search bar's state is one of the three things that decide who gets Ctrl+A, so the key is
    // placed anew each time the state changes.
    m_tokens.push_back(center.addObserver(AppNotification::SearchBarBecameActiveNotificationName(), QVariant(),
                                          [this](const platform::Notification &) {
                                              m_isSearchBarActive = true;
                                              updateCmdAShortcut();
                                          }));
    m_tokens.push_back(center.addObserver(AppNotification::SearchBarBecameNotActiveNotificationName(), QVariant(),
                                          [this](const platform::Notification &) {
                                              m_isSearchBarActive = false;
                                              updateCmdAShortcut();
                                          }));
    // Two signals are needed: one tells of a change of the active window, the other of focus
    // moving between widgets of the same window. Either can change the owner of Ctrl+A. The casts
    // skip the connections when the application object is of a plainer kind.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::focusWindowChanged, this, [this] { updateCmdAShortcut(); });
    if (auto *widgets = qobject_cast<QApplication *>(QCoreApplication::instance()))
        connect(widgets, &QApplication::focusChanged, this, [this] { updateCmdAShortcut(); });
    const auto relay = std::make_shared<ModeRelay>(this);
    // The manager's hold on the relay is weak, so this member is what keeps it alive after build
    // returns.
    m_modeRelay = relay;
    AppsRemoveModeManager::shared()->addListener(relay);
    // Places Ctrl+A for the first time; until here neither of the two actions has it.
    updateCmdAShortcut();
    // Installed on the application object, the filter sees the events of all widgets, which is how
    // new windows and key presses are noticed.
    if (qApp)
        qApp->installEventFilter(this);
}

// Puts a menu bar on a window. The bars share the same menus and actions, so one validation serves
// them all. A null window, or one that already has a bar, is left as it is.
void MainMenuDelegate::attachTo(QWidget *window)
{
    if (!window || m_bars.contains(window))
        return;
    auto *bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("mainMenuBar"));
    bar->setAutoFillBackground(true);
    for (QMenu *menu : m_menus)
        bar->addMenu(menu);
    // A layout makes room for the bar above its contents. Without one the bar is laid across the
    // top by hand, in the window's width at this moment.
    if (QLayout *layout = window->layout())
        layout->setMenuBar(bar);
    else
        bar->setGeometry(0, 0, window->width(), bar->sizeHint().height());
    m_bars.insert(window, bar);
    // By the time destroyed arrives the window is only a QObject, so the pointer serves as a key
    // and is not used to reach the window.
    connect(window, &QObject::destroyed, this, [this, window] { m_bars.remove(window); });
}

// Handles the windows that are already visible and then leaves the later ones to the Show event in
// eventFilter. The flag makes a second call do nothing and is also what switches that part of the
// filter on.
void MainMenuDelegate::attachToProgramWindows()
{
    if (m_watchingWindows)
        return;
    m_watchingWindows = true;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            attachToProgramWindow(window);
    }
}

// Decides what a shown object gets: the main window a bar, another suitable window just the keys.
// The event filter passes in every object that is shown, so the tests let through only a
// parentless, non-modal toolkit Window of the plain window type that has a layout; dialogs,
// sheets, pop-ups and child widgets are turned away.
void MainMenuDelegate::attachToProgramWindow(QObject *object)
{
    auto *window = qobject_cast<Window *>(object);
    if (!window || !window->isWindow() || window->windowType() != Qt::Window || window->windowModality() != Qt::NonModal
        || window->parentWidget() || !window->layout())
        return;
    const MainMenuWindow *main = mainWindow();
    if (main && main->window() == window)
        attachTo(window);
    else
        attachKeyEquivalentsTo(window);
}

// Lets the menu keys work in a window without showing a bar there. Submenus are walked as well,
// and entries without a shortcut are skipped since they would have no effect. A window that has a
// bar already gets the keys through it. Adding an action to a widget does not pass ownership, so
// the menus keep theirs.
void MainMenuDelegate::attachKeyEquivalentsTo(QWidget *window)
{
    if (!window || m_keyWindows.contains(window) || m_bars.contains(window))
        return;
    // Each entry's shortcut works in the window it was added to, as it does through a bar.
    std::function<void(QMenu *)> addEntries = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (QMenu *submenu = action->menu())
                addEntries(submenu);
            else if (!action->isSeparator() && !action->shortcuts().isEmpty())
                window->addAction(action);
        }
    };
    for (QMenu *menu : m_menus)
        addEntries(menu);
    m_keyWindows.insert(window);
    connect(window, &QObject::destroyed, this, [this, window] { m_keyWindows.remove(window); });
}

// Only looks on: it returns false for each event, so nothing is swallowed and the watched objects
// behave as they would without it.
bool MainMenuDelegate::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (m_watchingWindows)
            attachToProgramWindow(watched);
        break;
    case QEvent::ShortcutOverride: {
        // A key equivalent may be about to trigger an entry: validate them all first, so that
        // an entry disabled at the last pass can fire again (and a stale one cannot).
        const auto *key = static_cast<QKeyEvent *>(event);
        // The shortcuts that build gives to entries all contain Ctrl, so plain typing does not set
        // off a validation of every entry.
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            validateAll();
        break;
    }
    default:
        break;
    }
    return false;
}

// Reads the state once and applies it to all entries, so they are judged on the same facts. apply
// does not add or remove actions, which keeps the iterator valid.
void MainMenuDelegate::validateAll()
{
    const MainMenuState state = readState();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        apply(it.key(), validateMainMenuEntry(it.key(), state));
}

QMenuBar *MainMenuDelegate::menuBarOf(QWidget *window) const
{
    return m_bars.value(window);
}

// Needs a main window controller, its window, and that window being active. Callers in perform
// rely on a true result to mean that the main window pointer is not null.
bool MainMenuDelegate::isMainWindowKey() const
{
    MainMenuWindow *main = mainWindow();
    QWidget *active = QApplication::activeWindow();
    return main && main->window() && active == main->window();
}

// The null test matters: without it, no request window and no active window would compare as
// equal.
bool MainMenuDelegate::isFastRemoveWindowKey() const
{
    QWidget *request = m_appDelegate.fastRemoveWindow();
    return request && QApplication::activeWindow() == request;
}

// Collects what the validation rules need into one plain value. It runs for each menu opening,
// each command and each Ctrl or Meta key press, so anything added here is run that often.
MainMenuState MainMenuDelegate::readState() const
{
    MainMenuState state;
    state.alertsWereShown = m_environment.alertsWereShown();
    state.preferencesOpen = m_environment.isPreferencesOpen();
    // Without a main window this part is skipped and its fields keep their defaults.
    if (MainMenuWindow *main = mainWindow())
        main->readState(state);
    state.expertMode = m_environment.isExpertMode();
    state.possibleToChangeMode = m_environment.isPossibleToChangeMode();
    state.windowMiniaturized = m_windowMiniaturized;
    state.mainWindowKey = isMainWindowKey();
    state.requestWindowExists = m_appDelegate.fastRemoveWindow() != nullptr;
    state.requestWindowKey = isFastRemoveWindowKey();
    state.keyWindowFullScreen = hasFullScreenMask(QApplication::activeWindow());
    state.homeFolderAccessibleCached = m_environment.isHomeFolderAccessibleCached();
    state.homeFolderAccessibleFresh = m_environment.isHomeFolderAccessibleFresh();
    state.updatesAllSelected = m_environment.areAllUpdatesSelected();
    state.removalHasExtensions = m_environment.removalHasExtensions();
    state.removalHasUpdates = m_environment.removalHasUpdates();
    state.subdomainsSearchEnabled = m_environment.isSubdomainsSearchEnabled();
    state.showNewsAutomatically = m_environment.isNeedShowNewsAutomatically();
    return state;
}

// Writes a look to the action. The enabled state is always set; hidden, checked and title are
// optional, and when one has no value the action keeps what it had. Entries that were removed,
// such as the sub-application search outside the test mode, have no action and are passed over.
void MainMenuDelegate::apply(MainMenuEntry entry, const MainMenuEntryLook &look)
{
    QAction *action = m_actions.value(entry);
    if (!action)
        return;
    action->setEnabled(look.enabled);
    if (look.hidden)
        action->setVisible(!*look.hidden);
    if (look.checked && action->isCheckable())
        action->setChecked(*look.checked);
    if (look.title)
        action->setText(menuTitle(*look.title));
}

// Called as a menu is about to open, so it refreshes only what the user is going to see. It works
// in three steps: entries from the state, the help menu's hidden entries from the held keys, and
// text commands from the focused widget.
void MainMenuDelegate::validateMenu(QMenu *menu)
{
    const MainMenuState state = readState();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        // One pass per menu: the entries of this menu.
        if (it.value() && it.value()->associatedObjects().contains(menu))
            apply(it.key(), validateMainMenuEntry(it.key(), state));
    }
    if (menu == m_helpMenu) {
        // The revealed entries, from the keys held now.
        const Qt::KeyboardModifiers keys = m_environment.keyboardModifiers();
        const bool option = keys.testFlag(Qt::AltModifier);
        for (const MainMenuEntry revealed : {MainMenuEntry::createReport, MainMenuEntry::updateApplicationsData, MainMenuEntry::searchSubApps}) {
            if (QAction *action = m_actions.value(revealed))
                action->setVisible(option);
        }
        if (QAction *action = m_actions.value(MainMenuEntry::showNewsAutomatically))
            action->setVisible(option && keys.testFlag(Qt::ControlModifier));
    }
    // The text commands are validated by the widget with the focus.
    QWidget *focus = QApplication::focusWidget();
    for (QAction *action : menu->actions()) {
        const QByteArray slot = action->property("purgoTextCommand").toByteArray();
        if (slot.isEmpty())
            continue;
        // Delete works where cutting does.
        const QByteArray method = (slot == "delete" ? QByteArray("cut") : slot) + "()";
        action->setEnabled(focus && focus->metaObject()->indexOfMethod(method.constData()) >= 0);
    }
}

// Refreshes a single entry and tells whether it may run. perform uses it as its gate.
bool MainMenuDelegate::validateEntry(MainMenuEntry entry)
{
    const MainMenuEntryLook look = validateMainMenuEntry(entry, readState());
    apply(entry, look);
    return look.enabled;
}

// A spin box is tested by itself because Qt gives the focus to the box and not to the line edit
// inside it.
bool MainMenuDelegate::focusIsATextField()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus)
           || qobject_cast<const QAbstractSpinBox *>(focus);
}

// Moves Ctrl+A between the Select menu's entry and the Edit menu's text command. The list gets it
// only when a main draggable window is active, the search bar is not, and no text field has the
// focus. With the caret in a QLineEdit, for instance, listTakesIt is false and the Edit command
// holds the key.
void MainMenuDelegate::updateCmdAShortcut()
{
    QAction *select = m_actions.value(MainMenuEntry::selectAll);
    if (!select || !m_editSelectAll)
        return;
    // A text field with the focus keeps Ctrl+A for its own text, whether or not its search bar
    // has said yet that it is active (it says so a turn of the loop later).
    const bool listTakesIt =
        qobject_cast<MainDraggableWindow *>(QApplication::activeWindow()) && !m_isSearchBarActive && !focusIsATextField();
    // The key is cleared on one action before it is set on the other. If both held it at once Qt
    // would call the shortcut ambiguous and trigger neither.
    const QKeySequence commandA(Qt::CTRL | Qt::Key_A);
    (listTakesIt ? m_editSelectAll.data() : select)->setShortcut(QKeySequence());
    (listTakesIt ? select : m_editSelectAll.data())->setShortcut(commandA);
}

// The relay calls this when the manager reports a change, so an entry that is already on screen
// follows without its menu being opened again. Screen 0 is the applications screen.
void MainMenuDelegate::appsRemoveModeManagerEnabledStateChanged()
{
    // Expert Mode may change only on the applications screen with no review panel open.
    if (QAction *expert = m_actions.value(MainMenuEntry::expertMode)) {
        MainMenuState state = readState();
        expert->setEnabled(state.screen == 0 && state.possibleToChangeMode && !state.reviewPanelOpen);
    }
}

// The one place where entries turn into commands. It is reached from the actions' triggers and
// also directly, as when a rescan follows a data update, so it validates first: a key may arrive
// without its menu having opened. Qt has toggled a checkable entry before triggered is sent, and
// where the look carries a tick, this validation puts it back to the state just read.
void MainMenuDelegate::perform(MainMenuEntry entry)
{
    if (!validateEntry(entry))
        return;
    MainMenuWindow *main = mainWindow();
    // Closes an open overlay before a command for the main window, and does that even when there
    // is no main window. Commands that need other handling without a main window do not use it.
    const auto onMain = [this, main](auto &&command) {
        m_environment.closeOverlay();
        if (main)
            command(*main);
    };
    switch (entry) {
    case MainMenuEntry::about:
        // Made on the first command and kept; brought forward while it shows, else made anew.
        if (m_about && m_about->window() && m_about->window()->isVisible()) {
            m_about->window()->raise();
            m_about->window()->activateWindow();
            break;
        }
        // Assigning lets go of the controller kept from an earlier command, whose window is no
        // longer visible at this point.
        m_about = m_environment.makeAboutWindow();
        if (m_about)
            m_environment.showCentred(*m_about);
        break;
    case MainMenuEntry::preferences:
        m_environment.showPreferences(0);
        break;
    case MainMenuEntry::hide:
        m_environment.hideApplication();
        break;
    case MainMenuEntry::quit:
        // The main window is asked first, as it may have reasons to delay quitting. Failing that,
        // an open request window has to agree to close, and the program ends only in its block.
        // With neither, it ends at once.
        if (main) {
            main->tryToQuitApplicationFromMenu();
        } else if (m_appDelegate.fastRemoveWindow()) {
            const QPointer<MainMenuDelegate> self(this);
            // The block may run much later, after the user has answered, so it checks that the
            // menu still exists.
            m_appDelegate.closeFastRemoveWindowWithOkBlock([self] {
                if (self)
                    self->m_appDelegate.terminateApplication();
            });
        } else {
            m_appDelegate.terminateApplication();
        }
        break;
    case MainMenuEntry::refresh:
        onMain([](MainMenuWindow &window) { window.refreshPressed(); });
        break;
    case MainMenuEntry::uninstallApplication:
        onMain([](MainMenuWindow &window) { window.uninstallApplicationPressed(); });
        break;
    case MainMenuEntry::resetApplication:
        onMain([](MainMenuWindow &window) { window.resetApplicationPressed(); });
        break;
    case MainMenuEntry::revealInFinder:
        onMain([](MainMenuWindow &window) { window.performAppMenuAction(0); });
        break;
    case MainMenuEntry::getInfo:
        onMain([](MainMenuWindow &window) { window.performAppMenuAction(1); });
        break;
    case MainMenuEntry::find:
        m_environment.postFindInActiveView();
        break;
    case MainMenuEntry::showApplications:
    case MainMenuEntry::showLeftovers:
    case MainMenuEntry::showExtensions:
    case MainMenuEntry::showStartupItems:
    case MainMenuEntry::showUpdater:
    case MainMenuEntry::showLeftMenuAdvertisementSection: {
        // These entries differ only in the screen number, which screenOfEntry supplies; an entry
        // without a number does nothing.
        if (const std::optional<int> screen = screenOfEntry(entry))
            onMain([screen = *screen](MainMenuWindow &window) { window.showScreen(screen); });
        break;
    }
    case MainMenuEntry::showDefaultApp:
        onMain([](MainMenuWindow &window) { window.showDefaultApplications(); });
        break;
    case MainMenuEntry::allApplications:
        onMain([](MainMenuWindow &window) { window.setFilterState(0); });
        break;
    case MainMenuEntry::selectedApplications:
        onMain([](MainMenuWindow &window) { window.setFilterState(1); });
        break;
    case MainMenuEntry::incompatibleApplications:
        onMain([](MainMenuWindow &window) { window.setFilterState(2); });
        break;
    case MainMenuEntry::showMacCleanupTools:
        m_environment.showToolsWindow();
        break;
    case MainMenuEntry::showRemovalHistory:
        m_environment.closeOverlay();
        // The history also works without a main window. It is then shown on the active window, or
        // else on the request window, and if there is neither nothing happens.
        if (main) {
            main->showRemovalHistory();
        } else if (QWidget *window = QApplication::activeWindow() ? QApplication::activeWindow() : m_appDelegate.fastRemoveWindow()) {
            m_environment.showRemovalHistoryIn(window);
        }
        break;
    case MainMenuEntry::expertMode:
        // The new value comes from the manager and not from the tick, which Qt has already
        // toggled.
        m_environment.setExpertMode(!m_environment.isExpertMode());
        break;
    case MainMenuEntry::collapseAllGroups:
        if (main)
            main->collapseAllGroups();
        break;
    case MainMenuEntry::expandAllGroups:
        if (main)
            main->expandAllGroups();
        break;
    case MainMenuEntry::selectAll:
        onMain([](MainMenuWindow &window) { window.selectAll(); });
        break;
    case MainMenuEntry::resetApplications:
        onMain([](MainMenuWindow &window) { window.resetSelectedApplication(); });
        break;
    case MainMenuEntry::deselectAll:
        onMain([](MainMenuWindow &window) { window.deselectAll(); });
        break;
    case MainMenuEntry::selectAllRemains: {
        m_environment.closeOverlay();
        // Only the main window's part of the state is read, because the screen is all that is
        // needed. On the updates screen the command goes to the updates manager, elsewhere to the
        // main window.
        MainMenuState state;
        if (main)
            main->readState(state);
        if (state.screen == kUpdatesScreen)
            m_environment.selectAllUpdates();
        else if (main)
            main->selectAllRemains();
        break;
    }
    case MainMenuEntry::close:
        // The key window decides: the main window and the request window have their own ways to
        // close, and any other active window is closed as it is. isMainWindowKey is true only if a
        // main window exists, so main needs no test of its own in this case or in the two below.
        if (isMainWindowKey())
            main->closeButtonPressed();
        else if (isFastRemoveWindowKey())
            m_appDelegate.closeFastRemoveWindowWithOkBlock({});
        else if (QWidget *active = QApplication::activeWindow())
            active->close();
        break;
    case MainMenuEntry::minimize:
        // Unlike closing, this has no general branch: for a window that is neither of the two the
        // command does nothing, and full screen below works the same way.
        if (isMainWindowKey())
            main->minimizerButtonHandler();
        else if (isFastRemoveWindowKey())
            m_appDelegate.minimizeFastRemoveWindow();
        break;
    case MainMenuEntry::fullScreen:
        if (isMainWindowKey())
            main->fullScreenAction();
        else if (isFastRemoveWindowKey())
            m_appDelegate.toggleFastRemoveWindowFullScreen();
        break;
    case MainMenuEntry::help:
        // With no help address there is nothing to open and the command ends quietly.
        if (const std::optional<QUrl> url = m_environment.helpURL())
            m_environment.openURL(*url);
        break;
    case MainMenuEntry::createReport:
        m_environment.createReport();
        break;
    case MainMenuEntry::contactUs:
        m_environment.showSupportDialog();
        break;
    case MainMenuEntry::updateApplicationsData: {
        const QPointer<MainMenuDelegate> self(this);
        // The update can finish after the menu is gone, so the result is shown only if the guarded
        // pointer still holds.
        m_environment.updateApplicationsData([self](KnowledgeBaseUpdateResult result) {
            if (self)
                self->showUpdateApplicationsDataResult(result);
        });
        break;
    }
    case MainMenuEntry::searchSubApps:
        // Switched from the stored setting, in the same way as Expert Mode above.
        m_environment.setSubdomainsSearchEnabled(!m_environment.isSubdomainsSearchEnabled());
        break;
    case MainMenuEntry::news:
        m_environment.showNewsDialog();
        break;
    case MainMenuEntry::showNewsAutomatically: {
        const bool need = !m_environment.isNeedShowNewsAutomatically();
        m_environment.setNeedShowNewsAutomatically(need);
        // The validation at the top ran before the setting changed, so the tick is set again here.
        m_actions.value(entry)->setChecked(need);
        break;
    }
    case MainMenuEntry::howToUseThisFeature:
        if (main)
            main->showHowToUseAppOverlay();
        break;
    case MainMenuEntry::shareTwitter:
    case MainMenuEntry::shareFacebook:
        // No such sharing service here: the entries are hidden.
        qCInfo(lcMainMenu) << "no sharing service for" << m_actions.value(entry)->text();
        break;
    case MainMenuEntry::shareEmail: {
        const auto [subject, body] = m_environment.emailTexts();
        // The address is left out on purpose of the link's form: it then reads
        // "mailto:?SUBJECT=...&BODY=..." and the user fills in the recipient.
        m_environment.openURL(mailLink(QString(), subject, body));
        break;
    }
    }
}

// Tells the user how a data update ended. Only a successful one offers a choice; the failed case
// leaves the switch and shares the last alert with any value that has no case of its own.
void MainMenuDelegate::showUpdateApplicationsDataResult(KnowledgeBaseUpdateResult result)
{
    using Texts = KnowledgeBaseUpdateDialogLocalizable;
    switch (result) {
    case KnowledgeBaseUpdateResult::updated:
        // 1000 is the response of an alert's first button, and Rescan is first in the list. Cancel
        // gives another number and ends here. The rescan goes through perform, so it is validated
        // like the menu entry and does nothing if refreshing is not possible then.
        if (m_environment.runAlert(Texts::updatedTitle(), Texts::updatedMessage(), {Texts::rescanButtonTitle(), Texts::cancelButtonTitle()})
            == 1000)
            perform(MainMenuEntry::refresh);
        return;
    case KnowledgeBaseUpdateResult::upToDate:
        static_cast<void>(m_environment.runAlert(Texts::upToDateTitle(), Texts::upToDateMessage(), {Texts::okButtonTitle()}));
        return;
    case KnowledgeBaseUpdateResult::failed:
        break;
    }
    static_cast<void>(m_environment.runAlert(Texts::cantUpdateTitle(), Texts::cantUpdateMessage(), {Texts::okButtonTitle()}));
}

QUrl MainMenuDelegate::mailLink(const QString &address, const QString &subject, const QString &body)
{
    // All three pieces go in with a single arg call, which replaces the markers in one pass. With
    // chained calls, a percent sequence inside an encoded piece could be taken for a place marker.
    const QString link = QStringLiteral("mailto:%1?%2&%3")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(address)),
                                  QStringLiteral("SUBJECT=") + PromoManager::encodedString(subject),
                                  QStringLiteral("BODY=") + PromoManager::encodedString(body));
    // Strict mode does not repair the text, so a link that is not properly encoded gives an
    // invalid URL and not a changed one.
    return QUrl(link, QUrl::StrictMode);
}

// Looks for a newer version in the background and, if there is one, triggers the same action as
// the user would. When there is none, nothing is shown. The URL handler reaches it through the
// block set in build.
void MainMenuDelegate::checkForUpgrade()
{
    // One static queue serves all calls, so checks asked for in quick succession run one after
    // another.
    static const platform::SerialQueue queue(QStringLiteral("MainMenuDelegate.upgradeCheck"));
    const QPointer<MainMenuDelegate> self(this);
    // The function is copied so that the background work does not reach into this object, which
    // may be destroyed in the meantime.
    const std::function<bool()> hasNewerVersion = m_environment.hasNewerVersion;
    queue.async([self, hasNewerVersion] {
        if (!hasNewerVersion())
            return;
        // Actions belong to the main thread, so the trigger is sent back there, and the menu and
        // its action are tested only once it arrives.
        platform::onMain([self] {
            if (self && self->m_checkForUpdates)
                self->m_checkForUpdates->trigger();
        });
    });
}

} // namespace purgo
