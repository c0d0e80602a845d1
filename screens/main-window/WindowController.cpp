/*
 * Runs the main window: its frame, its own title buttons, its sheets and the way the program
 * quits. The window class turns Qt events into callbacks that the controller fills in, while
 * application notifications and a relay object bring in requests from other parts. Most commands
 * are then passed to the applications screen, or to the Open With window while that is visible.
 * The review panel of selected files is the state that matters most: while it is visible, scans
 * are refused and closing the window closes the panel instead. Callbacks that can arrive late hold
 * guarded pointers, because the controller, a window or the panel may be gone by then.
 */
#include "screens/main-window/WindowController.h"

#include "screens/details-review/SelectedFilesVC.h"
#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "engine/main-window-core/DragAndDropManager.h"
#include "screens/main-window-list/AppsListVC.h"
#include "engine/shell-core/ShellSettings.h"
#include "engine/texts/DialogsLocalizable.h"
#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "toolkit/ui-kit/alerts/StandardAlertBuilder.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "screens/history/HRRestorationManager.h"
#include "engine/kb/domains/SkipListManager.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "platform/KeyCodes.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "platform/animation/Animation.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/ToolsOffer.h"
#include "foundation/links/PGLink.h"
#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/apps-list/AppsListManager.h"
#include "toolkit/cocoa/Screens.h"
#include "foundation/preferences/ShellDefaults.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <utility>
#include <QtCore/QVariantAnimation>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtGui/QWindow>

namespace purgo {

namespace {

/// Hears, for the window controller, the list manager (may a scan start), the Open With window
/// and the history window; they hold it weakly or share it, the controller keeps it.
class WindowRelay final : public AppsListManagerDelegate,
                          public OpenWithWindowControllerListener,
                          public HRFileRestorationWindowControllerListener
{
public:
    explicit WindowRelay(main_window::WindowController *controller) : m_controller(controller) {}

    // With the controller gone no review panel can be in the way, so the scan is allowed.
    bool isPossibleToStartScanForAppsListManager(AppsListManager &) override
    {
        return !m_controller || m_controller->isPossibleToStartScan();
    }
    void appsListManagerOnScanFinished(AppsListManager &) override {}
    void onTryToSelectAppWithBundleID(const QString &bundleIdentifier) override
    {
        if (m_controller)
            m_controller->onTryToSelectAppWithBundleID(bundleIdentifier);
    }
    void onOpenWithWindowClosed() override
    {
        if (m_controller)
            m_controller->onOpenWithWindowClosed();
    }
    void fileRestorationWindowWantsToBeClosed(QWidget *, const HRResultsPoolPtr &result) override
    {
        // A null result counts as "no changes", and the controller then asks nothing and scans
        // nothing.
        if (m_controller)
            m_controller->fileRestorationWindowWantsToBeClosed(result && result->hasChanges());
    }

private:
    // Clears itself when the controller is destroyed, which is why each forwarding method tests it
    // first: a holder that shares the relay can outlive the controller.
    QPointer<main_window::WindowController> m_controller;
};

} // namespace

// MainDraggableWindow ---------------------------------------------------------------------------

MainDraggableWindow::MainDraggableWindow(QWidget *parent)
    : DraggableWindow(QRect(), mainStyleMask, parent, mainStyleMask)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setOpaque(false);
    setObjectName(QStringLiteral("uaid:MainWindow"));
}

void MainDraggableWindow::flagsChanged(QKeyEvent *event)
{
    DraggableWindow::flagsChanged(event);
    if (onFlagsChanged)
        onFlagsChanged(event->modifiers());
}

void MainDraggableWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape ends here: it goes to the cancel callback and reaches neither onKeyDown nor the base
    // class, even when no callback is set.
    if (event->key() == Qt::Key_Escape) {
        if (onCancelOperation)
            onCancelOperation();
        return;
    }
    // Screens compare presses with the virtual key codes of the keys' positions (Return is 36);
    // the native code of a key here is the window system's own and means nothing to them.
    if (onKeyDown && event->key() != Qt::Key_Alt) {
        // A key without a virtual key code is not reported to the screens, but it still goes on to
        // the base class below, as Option does.
        if (const std::optional<int> code = platform::macKeyCode(event->key(), event->modifiers()))
            onKeyDown(*code);
    }
    DraggableWindow::keyPressEvent(event);
}

void MainDraggableWindow::closeEvent(QCloseEvent *event)
{
    // The callback may refuse the close; an ignored close event leaves the window open. Without a
    // callback the window closes as usual.
    if (shouldClose && !shouldClose()) {
        event->ignore();
        return;
    }
    DraggableWindow::closeEvent(event);
}

bool MainDraggableWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ScreenChangeInternal) {
        // The backing properties changed: redisplay and redraw the shadow.
        update();
        setHasShadow(false);
        setHasShadow(true);
    } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        if (onFrameChanged)
            onFrameChanged();
    } else if (event->type() == QEvent::WindowStateChange) {
        // The main menu follows the window into and out of the Dock.
        const bool wasMinimized = static_cast<QWindowStateChangeEvent *>(event)->oldState().testFlag(Qt::WindowMinimized);
        // Going to full screen or maximised also changes the window state. Comparing the old and
        // new minimised flags keeps those changes from posting a Dock notification.
        if (isMinimized() != wasMinimized)
            platform::NotificationCenter::defaultCenter().post(isMinimized() ? QStringLiteral("windowDidMiniaturizeNotification")
                                                                             : QStringLiteral("windowDidDeminiaturizeNotification"));
    }
    return DraggableWindow::event(event);
}

// WindowController ------------------------------------------------------------------------------

namespace main_window {

// Centres a size in a screen area, then subtracts centringOffset from y, so a positive offset
// lifts the window above the middle. For an area of 1920 x 1080 at (0, 0) and a size of 900 x 600,
// x is (1920 - 900) / 2 = 510 and y is 240 - centringOffset.
QRect WindowController::centredFrame(const QRect &screen, const QSize &size)
{
    const int x = screen.x() + (screen.width() - size.width()) / 2;
    const int y = screen.y() + (screen.height() - size.height()) / 2 - centringOffset;
    return {QPoint(x, y), size};
}

// The order of the steps matters. The frame is chosen before the content goes in, the buttons need
// the content view as their parent, and frame saving is switched on last, so that the moves and
// resizes made here do not overwrite the frame the user left. terminate and rescan start with
// working defaults and can be replaced, since the methods below call them through these members.
WindowController::WindowController(std::shared_ptr<ApplicationsVC> screen)
    : terminate([] { QApplication::quit(); }), rescan([] { AppsListManager::sharedManager()->rescan(); }),
      m_window(new MainDraggableWindow)
{
    setWindow(m_window);
    m_window->setWindowTitle(QApplication::applicationName());
    m_window->setTitlebarAppearsTransparent(true);
    m_window->setTitleVisibility(WindowTitleVisibility::hidden);

    setSizeLimits();
    // The frame the user left it in; the first time, or when that frame fits no screen any more,
    // centred at the minimum size.
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    if (const std::optional<QRect> saved = savedFrame(screens)) {
        m_window->setGeometry(*saved);
        // The window system may move a new window into its screen: the frame is given again
        // once the window shows.
        m_frameToRestore = saved;
    } else {
        // Falls back step by step: the window's screen, the main screen, then an empty ScreenInfo,
        // whose frame is taken as 1920 x 1080 when it is not valid.
        const auto info = Screens::screenOfWindow(m_window).value_or(Screens::mainScreen().value_or(ScreenInfo{}));
        const QRect area = info.visibleFrame.isValid() ? info.visibleFrame : QRect(0, 0, 1920, 1080);
        m_window->setGeometry(centredFrame(area, QSize(minimumWidth, minimumHeight)));
    }

    m_applicationsVC = screen ? std::move(screen) : ApplicationsVC::make();
    m_window->setContentView(m_applicationsVC->view());
    m_applicationsVC->view()->show();
    setUpButtons();

    // A side window that closes with the keyboard hands it back to this window.
    qApp->installEventFilter(this);

    auto &center = platform::NotificationCenter::defaultCenter();
    // The cross-promotion's "Offer1" (link 21, choice 1) comes up once a scan has finished.
    m_offer = std::make_unique<ToolsOffer>(QStringLiteral("Offer1"), int(PGLink::customSettingsFile), 1,
                                           [guarded = QPointer<MainDraggableWindow>(m_window)]() -> QWidget * { return guarded; });
    // The zero timer shows the offer from the event loop, after the notification has been
    // delivered, and with this as its context it is dropped if the controller goes first.
    m_tokens.push_back(center.addObserver(AppNotification::ScanFinishedNotificationName(), QVariant(),
                                          [this](const platform::Notification &) {
                                              QTimer::singleShot(0, this, [this] { m_offer->present(); });
                                          }));
    m_tokens.push_back(center.addObserver(AppNotification::MakeWindowControlButtonsForemostNotificationName(), QVariant(),
                                          [this](const platform::Notification &) { makeControllButtonsForemost(); }));
    // Goes through refreshPressed() rather than straight to rescan, so a request that arrives
    // while the review panel is visible is ignored.
    m_tokens.push_back(center.addObserver(AppNotification::StartRescanNotificationName(), QVariant(),
                                          [this](const platform::Notification &) { refreshPressed(); }));
    m_tokens.push_back(center.addObserver(AppNotification::CantDeleteApplicationNotificationName(), QVariant(),
                                          [this](const platform::Notification &notification) {
                                              const auto path = AppNotification::GetPathFromCantDeleteApplicationNotification(notification);
                                              // A notification without a path gives nothing to
                                              // name in the alert, so none is shown.
                                              if (path)
                                                  m_applicationsVC->alertsController().showAlertCanntDoUninstall(
                                                      AppNotification::getUninstallFromCantDeleteApplicationNotification(notification), *path);
                                          }));
    m_tokens.push_back(center.addObserver(AppNotification::ShowGrantAccessToControlAppErrorNotificationName(), QVariant(),
                                          [this](const platform::Notification &notification) {
                                              const auto error = AppNotification::GetErrorFromGrantAccessToControlAppErrorNotification(notification);
                                              if (!error)
                                                  return;
                                              // The automation error as an alert sheet on the window.
                                              const SystemAlertPtr alert = SystemAlert::alertWithMessageText(
                                                  error->message(), std::nullopt, std::nullopt, std::nullopt, QString());
                                              ColoredAlert::applyDarkColorCustomizationIfNeeded(*alert);
                                              alert->beginSheetModalForWindow(m_window, [](ModalResponse) {});
                                          }));
    m_tokens.push_back(center.addObserver(AppNotification::FindInActiveViewNotificationName(), QVariant(),
                                          [this](const platform::Notification &) { makeSearchFieldActive(); }));
    // Pressing or releasing Option changes what the green button does outside full screen, so its
    // images are chosen again at once, even with the pointer resting on it.
    m_window->onFlagsChanged = [this](Qt::KeyboardModifiers) { setControllButtonsImages(); };
    m_window->onCancelOperation = [] { platform::NotificationCenter::defaultCenter().post(QStringLiteral("EscPressed")); };
    m_window->onKeyDown = [](int code) { AppNotification::CreateKeyPressedNotificationWithCode(quint16(code)); };
    // Without the review panel the window may close. With it, the close is refused and the panel
    // is asked to go instead; the false argument means the program does not quit after that. A
    // later close, with the panel gone, goes through.
    m_window->shouldClose = [this] {
        if (!m_applicationsVC->isRemoveSelectedFilesViewVisible())
            return true;
        tryToQuitApplication(false);
        return false;
    };

    // A scan waits for no review panel; the list manager asks the window.
    const auto relay = std::make_shared<WindowRelay>(this);
    // WindowRelay is local to this file, so m_relay keeps it under another type and the uses below
    // cast it back with static_pointer_cast. That cast checks nothing: m_relay must hold no other
    // kind of object.
    m_relay = relay;
    AppsListManager::sharedManager()->setDelegate(relay);
    m_alertBuilder = StandardAlertBuilder::make();
    m_alertBuilder->setWindow(m_window);

    ShellDefaults::setIsFirstWindowLoading(false);
    // Never smaller than the minimum.
    if (m_window->width() < minimumWidth || m_window->height() < minimumHeight)
        m_window->resize(std::max(m_window->width(), minimumWidth), std::max(m_window->height(), minimumHeight));
    setControllButtonsImages();
    makeControllButtonsForemost();
    // From here on moves and resizes are stored. Both the flag and the callback are needed, and
    // the destructor takes both back.
    m_savesFrame = true;
    m_window->onFrameChanged = [this] { saveFrame(); };
}

// Reads the frame written by saveFrame(), four whole numbers such as "100 80 900 600" for x, y,
// width and height. A missing key gives an empty string and so no parts. A wrong number of parts
// or a part that is no number also gives nullopt, and the constructor then centres the window.
std::optional<QRect> WindowController::savedFrame(const QList<QRect> &screens)
{
    const QStringList parts = platform::UserDefaults::standard()->value(frameDefaultsKey).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // The size is brought into the allowed range, so a frame stored under other limits still fits;
    // the position is taken as it is and tested next.
    const QRect frame(values[0], values[1], std::clamp(values[2], minimumWidth, maximumWidth),
                      std::clamp(values[3], minimumHeight, maximumHeight));
    // A frame whose top strip (where it is dragged from) lies on no screen is not used.
    const QRect grip(frame.x(), frame.y(), frame.width(), 40);
    // One screen must show at least 80 x 20 pixels of the 40 pixel high strip. On a 1920 x 1080
    // screen at (0, 0), a frame at x = 1860 shows at most 60 pixels of width and is dropped. One
    // at y = 1065 shows 15 pixels of height and is dropped too.
    const bool reachable = std::any_of(screens.cbegin(), screens.cend(), [&grip](const QRect &screen) {
        const QRect common = screen.intersected(grip);
        return common.width() >= 80 && common.height() >= 20;
    });
    return reachable ? std::optional<QRect>(frame) : std::nullopt;
}

void WindowController::saveFrame()
{
    // A minimised, full-screen or maximised window does not have the frame the user gave it, so
    // the last ordinary frame stays stored.
    if (!m_savesFrame || !m_window || m_window->isMinimized() || m_window->isFullScreen() || m_window->isMaximized())
        return;
    // The steps of a running reset are not stored; resetFrame() saves once when the animation has
    // finished.
    if (m_resetAnimation && m_resetAnimation->state() == QAbstractAnimation::Running)
        return;
    const QRect frame = m_window->geometry();
    platform::UserDefaults::standard()->set(
        frameDefaultsKey, QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
}

// Takes things down so that nothing calls back into a half-destroyed controller: first the event
// filter and frame saving, then the notification observers, and after them the windows. The
// applications screen goes before the main window that holds its view. A panel or window already
// deleted elsewhere reads as null here, and deleting null does nothing.
WindowController::~WindowController()
{
    // No event of the windows going away below reaches a controller that is half gone.
    if (qApp)
        qApp->removeEventFilter(this);
    m_savesFrame = false;
    if (m_window)
        m_window->onFrameChanged = {};
    m_tokens.clear();
    delete m_panel.data();
    m_openWith.reset();
    m_applicationsVC.reset();
    delete m_window.data();
}

void WindowController::setSizeLimits()
{
    m_window->setMinimumSize(minimumWidth, minimumHeight);
    m_window->setMaximumSize(maximumWidth, maximumHeight);
}

// Needs the content view in place, because the buttons become its children. They come without
// images; the constructor sets those afterwards.
void WindowController::setUpButtons()
{
    const WindowTitleButtons buttons = WindowTitleButtons::makeIn(m_window->contentView());
    m_quitButton = buttons.close;
    m_minimizeButton = buttons.minimize;
    m_fullScreenButton = buttons.fullScreen;
    QObject::connect(m_quitButton, &Button::activated, this, [this] { closeButtonPressed(); });
    QObject::connect(m_minimizeButton, &Button::activated, this, [this] { minimizerButtonHandler(); });
    QObject::connect(m_fullScreenButton, &Button::activated, this, [this] { zoomButtonHandler(); });
}

WindowButtonImages WindowController::currentImages(bool hovered) const
{
    // Option is read at the moment of the call, not remembered, so the images must be asked for
    // again whenever it changes.
    const bool alt = Screens::currentModifiers().testFlag(Qt::AltModifier);
    return WindowButtonImages::forState(hovered, alt, m_window->isFullScreen());
}

// Gives each button its normal and hovered image for the present state of Option and full screen.
// For example, with Option held outside full screen the green button's hovered image is
// "main_window_btn_green_select", and on release it becomes "main_window_btn_green_select-1".
void WindowController::setControllButtonsImages()
{
    if (!m_quitButton)
        return;
    const WindowButtonImages normal = currentImages(false);
    const WindowButtonImages hovered = currentImages(true);
    const auto apply = [](ButtonWithTrackingArea *button, const QString &main, const QString &over) {
        button->setMainImage(namedImage(main));
        button->setHoveredImage(namedImage(over));
        // The image on show is replaced as well, by the one that fits the pointer now. Otherwise a
        // button under a resting pointer would keep its old picture.
        button->setImage(namedImage(button->isHovered() ? over : main));
    };
    apply(m_quitButton, normal.close, hovered.close);
    apply(m_minimizeButton, normal.minimize, hovered.minimize);
    apply(m_fullScreenButton, normal.fullScreen, hovered.fullScreen);
    // In full screen the minimise button neither tracks the pointer nor takes a press.
    m_minimizeButton->setTrackingEnabled(normal.minimizeEnabled);
    m_minimizeButton->setEnabled(normal.minimizeEnabled);
}

void WindowController::makeControllButtonsForemost()
{
    // The buttons share the content view with the screen's own widgets, and one raised or added
    // later would cover them. Whoever does that posts the "foremost" notification to get here
    // again.
    for (ButtonWithTrackingArea *button : {m_quitButton.data(), m_minimizeButton.data(), m_fullScreenButton.data()}) {
        if (button)
            button->raise();
    }
}

void WindowController::showWindow()
{
    m_window->show();
    // The exchange empties the member, so the stored frame is applied on the first show and a
    // later show leaves the window where the user has moved it.
    if (const std::optional<QRect> frame = std::exchange(m_frameToRestore, std::nullopt))
        m_window->setGeometry(*frame);
    m_window->makeKeyAndOrderFront();
    makeControllButtonsForemost();
    m_applicationsVC->viewDidAppear();
}

void WindowController::showScreen(int state)
{
    // The number is cast without a check, so the caller must pass a value of ScreenState.
    m_applicationsVC->showScreen(ScreenState(state), true);
}

// Opens the Open With window as a sheet on the main window. Nothing happens if it is already
// visible or if no window can be had. Its controller is kept in m_openWith until
// onOpenWithWindowClosed() drops it, so the next opening gets a new one.
void WindowController::showDefaultApplications()
{
    if (isOpenWithVisible())
        return;
    if (!m_openWith)
        m_openWith = ScreenControllerFactory::shared().openWithWindow(
            std::static_pointer_cast<WindowRelay>(m_relay));
    QWidget *sheet = m_openWith ? m_openWith->window() : nullptr;
    if (!sheet)
        return;
    // The sheet's end may be reported after the controller is gone, hence the guarded pointer in
    // place of this.
    const QPointer<WindowController> self(this);
    tq_beginSheet(m_window, sheet, [self] {
        if (self)
            self->onOpenWithWindowClosed();
    });
}

bool WindowController::isOpenWithVisible() const
{
    QWidget *sheet = m_openWith ? m_openWith->window() : nullptr;
    // A controller that is kept while its window is hidden counts as not visible, so menu actions
    // and search go to the applications screen.
    return sheet && sheet->isVisible();
}

void WindowController::onTryToSelectAppWithBundleID(const QString &bundleIdentifier)
{
    m_applicationsVC->tryToSelectAppWithBundleID(bundleIdentifier);
}

void WindowController::onOpenWithWindowClosed()
{
    // Both the relay and the sheet's completion lead here; a second reset of an empty pointer does
    // nothing.
    m_openWith.reset();
}

void WindowController::showRemovalHistory()
{
    if (m_window)
        HRRestorationManager::shared().present(m_window, std::static_pointer_cast<WindowRelay>(m_relay));
}

void WindowController::fileRestorationWindowWantsToBeClosed(bool hasChanges)
{
    // Nothing came back from the history, so the list is still right and the user is not asked.
    if (!hasChanges || !m_window)
        return;
    const QPointer<WindowController> self(this);
    // Whatever the answer (or with the question turned off), the list is scanned again once it
    // is given, so that what came back shows.
    m_alertBuilder->displayRescanQuestionAlertAfterFilesRestorationWithWindow(m_window, [self](bool) {
        if (!self)
            return;
        // refreshPressed() refuses to scan while the review panel is visible, so the panel is
        // hidden first and the scan starts from its completion. If the panel stays after all, the
        // same check skips the scan.
        SelectedFilesVC *panel = self->m_applicationsVC->selectedFilesVC();
        if (!panel) {
            self->refreshPressed();
            return;
        }
        panel->hideAnimationWithCompletion([self](bool) {
            if (self)
                self->refreshPressed();
        });
    });
}

bool WindowController::canPerformAppMenuAction(qint64 action, QAction *menuItem)
{
    // The answer must come from the window that performAppMenuAction() would use, so both methods
    // choose by the same test.
    if (isOpenWithVisible())
        return m_openWith->canPerformAppMenuAction(action, menuItem);
    return m_applicationsVC->canPerformAppMenuAction(action, menuItem);
}

void WindowController::performAppMenuAction(qint64 action)
{
    if (isOpenWithVisible())
        m_openWith->performAppMenuAction(action);
    else
        m_applicationsVC->performAppMenuAction(action);
}

void WindowController::makeSearchFieldActive()
{
    if (isOpenWithVisible())
        m_openWith->makeSearchFieldActive();
    else
        m_applicationsVC->makeSearchFieldActive();
}

// Lets the user pick application bundles and hands them to the drag and drop manager, to be
// uninstalled or reset. Exactly one of the two flags must be set; both or neither does nothing, as
// does a call while an earlier panel is still open.
void WindowController::openApplicationDialogAndSelectApplications(bool uninstall, bool reset)
{
    if (uninstall == reset || m_panel)
        return;
    QFileDialog *panel = nullptr;
    // A factory set through setApplicationPanelFactory() supplies the panel in place of the
    // built-in one, and may return null, which ends the call.
    if (const ApplicationPanelFactory &factory = applicationPanelFactory()) {
        panel = factory(m_window);
    } else {
        panel = new QFileDialog(m_window);
        // Qt's own dialog is needed because the selection mode is changed on its item views below;
        // a native dialog has no such child widgets to change.
        panel->setOption(QFileDialog::DontUseNativeDialog);
        // Bundles are folders: the panel chooses folders, several at once.
        panel->setFileMode(QFileDialog::Directory);
        // QFileDialog::Directory by itself selects one folder. Extended selection in the views is
        // what allows several.
        for (auto *view : panel->findChildren<QAbstractItemView *>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    if (!panel)
        return;
    m_panel = panel;
    panel->setWindowTitle(DialogsLocalizable::appUninstallDialogTitle());
    panel->setLabelText(QFileDialog::Accept, DialogsLocalizable::appUninstallDialogPromt());
    panel->setDirectory(platform::SystemRoot::resolve(QStringLiteral("/Applications")));
    panel->setWindowModality(Qt::WindowModal);
    // Comes for a cancelled panel too, so the clean-up stands before the test of the result:
    // m_panel is cleared to let the next call open a panel.
    QObject::connect(panel, &QFileDialog::finished, this, [this, panel, uninstall](int result) {
        m_panel = nullptr;
        // Deletion waits for the event loop, since this runs inside the panel's own signal and
        // selectedFiles() is still read below.
        panel->deleteLater();
        if (result != QDialog::Accepted)
            return;
        QStringList bundles;
        // Chosen folders that are not applications are left out without a message. If none is
        // left, the manager gets an empty list.
        for (const QString &path : panel->selectedFiles()) {
            if (ApplicationDirectoryUtils::isApplicationAtPath(path))
                bundles.append(path);
        }
        const auto manager = DragAndDropManager::shared();
        if (!manager)
            return;
        if (uninstall)
            manager->uninstallPaths(bundles);
        else
            manager->resetPaths(bundles, false);
    });
    panel->open();
}

namespace {

// One factory for the whole process, built on first use and empty until set. An empty one means
// the built-in panel.
WindowController::ApplicationPanelFactory &panelFactory()
{
    static WindowController::ApplicationPanelFactory factory;
    return factory;
}

} // namespace

const WindowController::ApplicationPanelFactory &WindowController::applicationPanelFactory()
{
    return panelFactory();
}

void WindowController::setApplicationPanelFactory(ApplicationPanelFactory factory)
{
    // Takes effect the next time a panel is opened; passing an empty function brings the built-in
    // panel back.
    panelFactory() = std::move(factory);
}

void WindowController::allApplicationsPressed()
{
    // The list filter is a plain number: 0 here, 1 and 2 in the two methods that follow.
    m_applicationsVC->appsListVC()->setFilterState(0);
}

void WindowController::selectedApplicationsPressed()
{
    m_applicationsVC->appsListVC()->setFilterState(1);
}

void WindowController::incompatibleApplicationsPressed()
{
    m_applicationsVC->appsListVC()->setFilterState(2);
}

void WindowController::selectAllRemains()
{
    // Outside the remains screen the command does nothing, so it cannot select every application
    // in another list.
    if (m_applicationsVC->screenState() == ScreenStateRemains)
        m_applicationsVC->appsListVC()->selectAllApplications();
}

void WindowController::selectAllFilesForActiveApplication()
{
    m_applicationsVC->appsListVC()->performSelectAllForTheActiveApplication();
}

void WindowController::resetSelectedApplication()
{
    if (m_applicationsVC->appsListVC()->isAppsExists())
        m_applicationsVC->appsListVC()->resetSelectedApplication();
}

bool WindowController::isPossibleToStartScan() const
{
    // A missing applications screen, as during destruction, has no panel to protect and does not
    // hold up a scan.
    return !m_applicationsVC || !m_applicationsVC->isRemoveSelectedFilesViewVisible();
}

void WindowController::refreshPressed()
{
    // The same rule as isPossibleToStartScan(), applied here to the Refresh command and the rescan
    // notification before the replaceable rescan function runs.
    if (m_applicationsVC->isRemoveSelectedFilesViewVisible())
        return;
    if (rescan)
        rescan();
}

void WindowController::minimizerButtonHandler()
{
    m_window->showMinimized();
    // A minimised window may not hear the pointer leave, so the normal image is put back by hand;
    // otherwise the button could still look hovered when the window returns.
    m_minimizeButton->setImage(namedImage(QStringLiteral("main_window_btn_yellow")));
}

void WindowController::zoomButtonHandler()
{
    const bool alt = Screens::currentModifiers().testFlag(Qt::AltModifier);
    // Uses the same test as the hovered image, so the button does what its picture shows. Option
    // outside full screen switches between maximised and normal; any other press enters or leaves
    // full screen.
    if (WindowButtonImages::fullScreenButtonZooms(alt, m_window->isFullScreen()))
        m_window->isMaximized() ? m_window->showNormal() : m_window->showMaximized();
    else
        fullScreenAction();
}

void WindowController::fullScreenAction()
{
    m_window->isFullScreen() ? m_window->showNormal() : m_window->showFullScreen();
    // The hovered name and the minimise button depend on full screen, so the images are set after
    // the switch. The green button then gets its normal image by hand, because the window has
    // moved away under the pointer.
    setControllButtonsImages();
    m_fullScreenButton->setImage(namedImage(QStringLiteral("main_window_btn_green")));
}

// Without a review panel the program quits at once, whatever the argument. With one, the panel is
// asked to close first, and the quit follows if it did close and fromMenu is true. With false just
// the panel goes, which is what the window's close callback relies on.
void WindowController::tryToQuitApplication(bool fromMenu)
{
    SelectedFilesVC *panel = m_applicationsVC->selectedFilesVC();
    if (!panel) {
        terminate();
        return;
    }
    const QPointer<WindowController> self(this);
    panel->hideAnimationWithCompletion([self, fromMenu](bool closed) {
        if (self && fromMenu && closed)
            self->terminate();
    });
}

// Installed on the application, so it sees the events of every widget. It watches for hidden
// top-level windows and passes each event on; swallowing one here would take it from its receiver.
bool WindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide)
        if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow())
            sideWindowHidden(window);
    return QObject::eventFilter(watched, event);
}

void WindowController::sideWindowHidden(QWidget *window)
{
    // Popups and tool tips come and go without taking the window's place, so they must not bring
    // it to the front.
    if (!m_window || window == m_window || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
        return;
    QWindow *handle = window->windowHandle();
    QWindow *focus = QGuiApplication::focusWindow();
    // Only a window that had the keyboard matters: a window system may hand it on, but without a
    // window manager nothing does, and the main window's keys would go nowhere.
    if (focus && focus != handle)
        return;
    // The decision waits one turn of the event loop, when the window system has had its chance to
    // move the focus. The hidden window may be deleted in that time, so it is held by a guarded
    // pointer.
    QTimer::singleShot(0, this, [this, hidden = QPointer<QWidget>(window)] {
        QWindow *now = QGuiApplication::focusWindow();
        // Unless another window took it meanwhile, or no window closed: a widget that was a window
        // a moment and went into another one, or a window shown again at once (its style changed).
        if ((now && now->isVisible()) || !hidden || !hidden->isWindow() || hidden->isVisible() || !m_window
            || !m_window->isVisible() || m_window->isMinimized())
            return;
        m_window->makeKeyAndOrderFront();
    });
}

// Quits the program, closing the review panel first and, unlike tryToQuitApplication(), trying
// again when the panel would not close yet. The attempts go on every QuitRetryMs until the panel
// has closed or is found working.
void WindowController::quitClosingThePanel()
{
    SelectedFilesVC *panel = m_applicationsVC->selectedFilesVC();
    if (!panel) {
        terminate();
        return;
    }
    const QPointer<WindowController> self(this);
    // The panel has its own guard, since it can be deleted while the controller lives on; with it
    // gone no further attempt is planned.
    const QPointer<SelectedFilesVC> guard(panel);
    panel->hideAnimationWithCompletion([self, guard](bool closed) {
        if (!self)
            return;
        if (closed) {
            self->terminate();
            return;
        }
        // A panel still moving in closes once it stands; one whose removal the user chose to
        // keep running stays, and so does the program.
        if (guard && !guard->isWorking())
            QTimer::singleShot(QuitRetryMs, self, [self] {
                // Each attempt starts from the top and looks the panel up again, so if it has gone
                // by then the program quits directly.
                if (self)
                    self->quitClosingThePanel();
            });
    });
}

void WindowController::resetFrame()
{
    if (!m_window)
        return;
    const QRect from = m_window->geometry();
    // The top left corner stays and the size shrinks to the minimum: a window at (300, 200) ends
    // at (300, 200).
    const QRect to(from.topLeft(), QSize(minimumWidth, minimumHeight));
    // Two animations at once would both set the geometry, so the running one is stopped before a
    // new one replaces it.
    if (m_resetAnimation)
        m_resetAnimation->stop();
    m_resetAnimation = new QVariantAnimation(this);
    m_resetAnimation->setDuration(frameResetDurationMs);
    m_resetAnimation->setStartValue(from);
    m_resetAnimation->setEndValue(to);
    const QPointer<MainDraggableWindow> window = m_window;
    QObject::connect(m_resetAnimation, &QVariantAnimation::valueChanged, this, [window](const QVariant &value) {
        if (window)
            window->setGeometry(value.toRect());
    });
    // By the time this signal comes the animation no longer counts as running, so saveFrame()
    // accepts the final frame that it refused at each step.
    QObject::connect(m_resetAnimation, &QVariantAnimation::finished, this, [this] { saveFrame(); });
    // The animation deletes itself when it stops, whether it reaches the end or a new reset cuts
    // it short.
    m_resetAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace main_window

} // namespace purgo
