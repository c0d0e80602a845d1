/*
 * Builds the window that offers removals and updates for review, and decides what happens when it
 * closes. Each show… call collects its items into a fresh request object, and present() either
 * shows that request or queues it behind the one on screen. Showing a request means building a new
 * review panel from m_removeData, so that member must be set before the panel is replaced. Closing
 * runs through one decision method that shows the next queued request, returns to the main window
 * or quits. The window class only forwards its events through callbacks, which are wired the first
 * time the window is shown. The controller must be owned by a shared_ptr, because panels and
 * closing use shared_from_this().
 */
#include "screens/shell-windows/RemoveFromNotificationWC.h"

#include "screens/details-review/SelectedFilesVC.h"
#include "screens/main-window/WindowButtonImages.h"
#include "screens/shell-ui/RequestWindowHost.h"
#include "screens/shell-windows/CloseAlertForRemoveFromNotificationWC.h"
#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/KeyWindows.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/removal-review/RemoveFromNotification.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/removal-review/ReviewDataSources.h"
#include "engine/updates-core/UpdaterTypes.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

/// The strip above the panel that holds the title buttons.
constexpr int kTitleStripHeight = 40;
/// Titled, closable, miniaturisable, full-size content view; the window adds resizable itself.
constexpr quint64 kStyleMask = WindowStyleMask::titled | WindowStyleMask::closable | WindowStyleMask::miniaturizable
                               | WindowStyleMask::fullSizeContentView;

/// The window's rounded content: the panel sits below the strip of the title buttons; the
/// corners outside the rounding are cleared last, over the panel too.
class RequestContentView final : public View
{
public:
    using View::View;

    // Only the rounded shape is filled. The window is translucent, so whatever is left unpainted
    // stays see-through.
    void drawRect(QPainter &painter, const QRectF &) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The panel's own ground in each appearance, so the strip joins it.
        painter.setBrush(DynamicColor(QColor(0xF5F9FD), QColor(0x1B2025)).resolved());
        painter.drawPath(roundedPath());
    }
    [[nodiscard]] std::optional<bool> mouseDownCanMoveWindow() const override { return true; }

    // Shared by the background and CornerMask, so the filled and the cleared areas meet on the
    // same curve. In full screen the radius is 0, the path is the plain rectangle and the mask has
    // nothing to clear.
    [[nodiscard]] QPainterPath roundedPath() const
    {
        QPainterPath path;
        const double radius = window() && window()->isFullScreen() ? 0.0 : CommonComponentsDrawer::mainWindowCornerRadius;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        return path;
    }
};

/// Clears what lies outside the content's rounded corners, above every other child.
class CornerMask final : public QWidget
{
public:
    explicit CornerMask(RequestContentView *content) : QWidget(content), m_content(content)
    {
        // The mask covers the whole content and lies above the panel, so without this attribute it
        // would take the clicks meant for the panel.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keeps Qt from filling the mask's background, which would hide the panel beneath it.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        // The full rectangle minus the rounded path leaves just the four corner pieces. The
        // coordinates agree because layoutContent() gives the mask the same rectangle as the
        // content.
        outside.addRect(QRectF(rect()));
        // Clear mode sets the covered pixels to full transparency. In the default mode, painting
        // with a transparent colour would change nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(outside.subtracted(m_content->roundedPath()), Qt::transparent);
    }

private:
    RequestContentView *m_content; // Parent.
};

} // namespace

RemoveFromNotificationWindow::RemoveFromNotificationWindow() : DraggableWindow(QRect(), kStyleMask, nullptr, kStyleMask)
{
    // Gives the window an alpha channel; the pixels that CornerMask clears need it to show what is
    // behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setOpaque(false);
    setObjectName(QStringLiteral("RemoveFromNotificationWindow"));
}

void RemoveFromNotificationWindow::flagsChanged(QKeyEvent *event)
{
    DraggableWindow::flagsChanged(event);
    if (onFlags)
        onFlags();
}

void RemoveFromNotificationWindow::closeEvent(QCloseEvent *event)
{
    // Only a close that comes from the window system is spontaneous. The close() call in
    // closeAndForget() is not, so it falls through to the base class and really closes. Without
    // this test that call would be sent back to the controller and the window would never close.
    if (event->spontaneous() && onCloseRequested) {
        event->ignore();
        onCloseRequested();
        return;
    }
    DraggableWindow::closeEvent(event);
}

void RemoveFromNotificationWindow::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is masked out, so Escape counts with or without it, while Shift+Escape or
    // any other combination goes on to the base class.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && onEscape) {
        event->accept();
        onEscape();
        return;
    }
    DraggableWindow::keyPressEvent(event);
}

void RemoveFromNotificationWindow::resizeEvent(QResizeEvent *event)
{
    // The base class handles the new size first, so the callback lays out against the updated
    // window. Until awakeFromNib() sets the callback, resizing does nothing more, which is why the
    // constructor calls layoutContent() itself.
    DraggableWindow::resizeEvent(event);
    if (onResized)
        onResized();
}

bool RemoveFromNotificationWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ScreenChangeInternal && onBackingChanged) {
        onBackingChanged();
    } else if (event->type() == QEvent::WindowStateChange && onFullScreenChanged) {
        // This event also arrives for minimising and maximising, so the old full-screen flag is
        // compared with the present one. Minimising a normal window gives false before and false
        // after, and the callback is not run.
        const bool was = static_cast<QWindowStateChangeEvent *>(event)->oldState().testFlag(Qt::WindowFullScreen);
        if (was != isFullScreen())
            onFullScreenChanged();
    }
    return DraggableWindow::event(event);
}

// ---- creation ---------------------------------------------------------------------------------

std::shared_ptr<RemoveFromNotificationWC> RemoveFromNotificationWC::createWithisOpenedFromHelper(bool isOpenedFromHelper,
                                                                                                RequestWindowHost &host,
                                                                                                Environment environment)
{
    // The panel is not made here: replaceRemoveDialogVC() needs shared_from_this(), which works
    // only once make_shared has returned, so that step waits for the first makeKeyAndShow().
    auto controller = std::make_shared<RemoveFromNotificationWC>(Private{}, isOpenedFromHelper, host, std::move(environment));
    controller->windowDidLoad();
    return controller;
}

RemoveFromNotificationWC::RemoveFromNotificationWC(Private, bool isOpenedFromHelper, RequestWindowHost &host,
                                                   Environment environment)
    : m_host(host), m_env(std::move(environment)), m_isOpenedFromHelper(isOpenedFromHelper),
      m_removeData(std::make_shared<RemoveFromNotificationInfoData>(isOpenedFromHelper))
{
    // Calling an empty std::function throws, so a default is put in place once and
    // replaceRemoveDialogVC() can call makePanel without a test.
    if (!m_env.makePanel)
        m_env.makePanel = [](QWidget *parent) { return new SelectedFilesVC(parent); };
    m_window = new RemoveFromNotificationWindow;
    setWindow(m_window);
    m_window->setWindowTitle(QApplication::applicationName());
    auto *content = new RequestContentView;
    m_window->setContentView(content);
    m_selectedViewContainer = new QWidget(content);
    m_selectedViewContainer->setObjectName(QStringLiteral("selectedViewContainer"));
    auto *layout = new QVBoxLayout(m_selectedViewContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created after the panel's container and before the title buttons, since later siblings stack
    // higher: panel, then mask, then buttons. layoutContent() restores the same order.
    m_cornerMask = new CornerMask(content);
    setUpButtons();
    m_window->setMinimumSize(minimumWidth, minimumHeight);
    m_window->resize(initialWidth, initialHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window in the area left free by docks and menu bars. With a free area of
        // 1920 by 1040 at the origin, center() is (959, 519) and the window's corner lands at
        // (579, 219). Without a primary screen the position is left to the platform.
        m_window->move(area.center() - QPoint(initialWidth / 2, initialHeight / 2));
    }
    layoutContent();
}

RemoveFromNotificationWC::~RemoveFromNotificationWC() = default;

void RemoveFromNotificationWC::setUpButtons()
{
    const WindowTitleButtons buttons = WindowTitleButtons::makeIn(m_window->contentView());
    m_quitButton = buttons.close;
    m_minimizeButton = buttons.minimize;
    m_fullScreenButton = buttons.fullScreen;
    // `this` is also the context object, so Qt drops these connections when the controller is
    // destroyed and the lambdas never run on a dead one.
    QObject::connect(m_quitButton, &Button::activated, this, [this] { quitButtonHandler(); });
    QObject::connect(m_minimizeButton, &Button::activated, this, [this] { minimizerButtonHandler(); });
    QObject::connect(m_fullScreenButton, &Button::activated, this, [this] { fullScreenButtonHandler(); });
}

void RemoveFromNotificationWC::windowDidLoad()
{
    disableTitledFor10_14(m_window);
    // Made ahead of time because the closing code uses m_pCloseAlertWC without a null check.
    m_pCloseAlertWC = CloseAlertForRemoveFromNotificationWC::create();
    m_window->setStyleMask(m_window->styleMask() | WindowStyleMask::resizable);
    m_window->setTitlebarAppearsTransparent(true);
    m_window->setTitleVisibility(WindowTitleVisibility::hidden);
    setControllButtonsImages();
}

void RemoveFromNotificationWC::awakeFromNib()
{
    // The callbacks are wired and the first panel is made just once. Later showings call
    // replaceRemoveDialogVC() directly from makeKeyAndShow().
    if (!m_awakeFromNibInitially)
        return;
    m_awakeFromNibInitially = false;
    replaceRemoveDialogVC();
    // Every window event reaches the controller only while it lives.
    const QPointer<RemoveFromNotificationWC> self(this);
    m_window->onBackingChanged = [self] {
        if (!self)
            return;
        self->m_window->update();
        self->m_window->setHasShadow(false);
        self->m_window->setHasShadow(true);
    };
    m_window->onFullScreenChanged = [self] {
        if (!self)
            return;
        self->setControllButtonsImages();
        self->m_fullScreenButton->setImage(namedImage(WindowButtonImages::forState(false, false, false, {}).fullScreen));
        self->layoutContent();
    };
    m_window->onResized = [self] {
        if (!self)
            return;
        self->layoutContent();
        self->m_fullScreenButton->setImage(namedImage(WindowButtonImages::forState(false, false, false, {}).fullScreen));
    };
    m_window->onFlags = [self] {
        if (self)
            self->setControllButtonsImages();
    };
    // A close from the window system goes straight to the closing decision, without the panel's
    // hide animation.
    m_window->onCloseRequested = [self] {
        if (self)
            self->closeWindow();
    };
    // Escape takes the red button's way instead: the panel is asked to hide with its animation
    // first.
    m_window->onEscape = [self] {
        if (self)
            self->quitButtonHandler();
    };
}

void RemoveFromNotificationWC::layoutContent()
{
    QWidget *content = m_window ? m_window->contentView() : nullptr;
    if (!content)
        return;
    // With a content height of 600 the panel gets 560, starting at y = 40. The lower bound of 0
    // keeps the height from going negative when the content is shorter than the strip.
    m_selectedViewContainer->setGeometry(0, kTitleStripHeight, content->width(), std::max(content->height() - kTitleStripHeight, 0));
    if (m_cornerMask) {
        m_cornerMask->setGeometry(content->rect());
        // The mask must rise above the panel to clear its corners, and the buttons must be raised
        // after it, so the call below has to stay last.
        m_cornerMask->raise();
    }
    makeControllButtonsForemost();
}

// ---- requests ---------------------------------------------------------------------------------

std::shared_ptr<RemoveFromNotificationInfoData> RemoveFromNotificationWC::newRequest(std::optional<bool> isOpenedFromHelper) const
{
    return std::make_shared<RemoveFromNotificationInfoData>(isOpenedFromHelper.value_or(m_isOpenedFromHelper));
}

void RemoveFromNotificationWC::showRemoveWindowWithPaths(const QList<PathForRemovePtr> &paths, std::optional<bool> isOpenedFromHelper)
{
    const auto data = newRequest(isOpenedFromHelper);
    const auto manager = AppsListManager::sharedManager();
    const QList<AppsListPtr> lists{manager->getList(), manager->getLeftovers()};
    QList<AppsContainerPtr> apps;
    for (const PathForRemovePtr &path : paths) {
        if (!path)
            continue;
        // The path itself is offered whether or not it is an application; a path that yields no
        // item is passed over, but may still bring dock tiles and related files below.
        if (const FastRemoveItemPtr item = FastRemoveItem::makeWithPathForRemove(path))
            data->itemsCollector()->addToRemoveItem(item);
        if (!ApplicationDirectoryUtils::isApplicationAtPath(path->path()))
            continue;
        // A bundle brings its tiles in the Dock, whether or not a scan ever saw it.
        data->itemsCollector()->addDockTilesOfApplication(path->path());
        // A bundle brings the files of its application, from the list and from the remains.
        const DomainIdentifierPtr identifier = DomainIdentifierBuilder::shared()->findIdentifierForBundleAt(path->path());
        // Without an identifier no related files can be looked up, so only the bundle and its Dock
        // tiles stay in the request.
        if (!identifier)
            continue;
        for (const AppsListPtr &list : lists) {
            const AppsContainerPtr app = list ? list->getAppWithIdentifier(identifier) : nullptr;
            // Two paths may lead to the same application, and this check keeps its files from
            // being collected twice. It compares pointers, so separate containers for one
            // identifier, one from the list and one from the remains, are both kept.
            if (app && !apps.contains(app))
                apps.append(app);
        }
    }
    fillFromAppItems(data, apps);
    present(data);
}

void RemoveFromNotificationWC::showRemoveWindowWithAppItems(const QList<AppsContainerPtr> &items, std::optional<bool> isOpenedFromHelper)
{
    const auto data = newRequest(isOpenedFromHelper);
    fillFromAppItems(data, items);
    present(data);
}

void RemoveFromNotificationWC::fillFromAppItems(const std::shared_ptr<RemoveFromNotificationInfoData> &data,
                                                const QList<AppsContainerPtr> &items) const
{
    // Walks application, group, item. A null application, a missing dependency list or a name
    // without a group is skipped, so the request may end up with nothing added.
    for (const AppsContainerPtr &app : items) {
        const auto dependencies = app ? app->getDependencies() : nullptr;
        if (!dependencies)
            continue;
        for (const QString &name : dependencies->getFastNamesOfGroups()) {
            const AppDependencyGroupPtr group = dependencies->getGroupWithName(name);
            if (!group)
                continue;
            for (std::int64_t index = 0; index < group->getCountOfItems(); ++index) {
                const AppDependencyItemPtr item = group->getItemWithIndex(index);
                // Items the user has already removed are left out. The group's name goes along
                // with each item that is kept.
                if (item && !item->checkIsRemovedByUser())
                    data->itemsCollector()->addToRemoveItem(FastRemoveItem::makeWithDependencyItem(item, name));
            }
        }
    }
}

void RemoveFromNotificationWC::showUpdateWindowWithItems(const QList<UpdaterItemPtr> &items, std::optional<bool> isOpenedFromHelper)
{
    // Returns before a request is made, so an empty update list neither opens the window nor joins
    // the queue.
    if (items.isEmpty())
        return;
    const auto data = newRequest(isOpenedFromHelper);
    for (const UpdaterItemPtr &item : items)
        data->itemsCollector()->addToUpdateItem(item);
    present(data);
}

void RemoveFromNotificationWC::present(std::shared_ptr<RemoveFromNotificationInfoData> data)
{
    // The request on screen is not replaced unseen: the new one waits for it to close.
    if (m_window->isVisible()) {
        // Requests wait in order of arrival. If B and C come while A is shown, the queue is B, C;
        // closing A shows B, and closing B shows C.
        m_waiting.push_back(std::move(data));
        return;
    }
    m_removeData = std::move(data);
    makeKeyAndShow();
}

bool RemoveFromNotificationWC::showNextWaitingRequest()
{
    if (m_waiting.empty())
        return false;
    // The current request is switched before the window is refreshed, because the new panel is
    // built from m_removeData. While the window is still visible, makeKeyAndShow() only swaps the
    // panel, so the window does not close and reopen between requests.
    m_removeData = m_waiting.front();
    m_waiting.pop_front();
    makeKeyAndShow();
    return true;
}

void RemoveFromNotificationWC::makeKeyAndShow()
{
    if (m_window->isVisible()) {
        replaceRemoveDialogVC();
        m_window->makeKeyAndOrderFront();
        return;
    }
    // awakeFromNib() builds the panel itself, so each showing takes exactly one of these two
    // branches and makes one panel.
    if (m_awakeFromNibInitially)
        awakeFromNib();
    else
        replaceRemoveDialogVC();
    m_window->show();
    // Laid out again now that the window is shown and its content has its actual size.
    layoutContent();
    // Brought to the front ignoring other applications.
    m_window->makeKeyAndOrderFront();
    m_window->raise();
    m_window->activateWindow();
}

void RemoveFromNotificationWC::replaceRemoveDialogVC()
{
    // The old panel leaves the container at once but is destroyed later by the event loop. If a
    // call from that panel led here, through processCloseActionWithCompletion() and a waiting
    // request, it is not deleted while its own code is still running.
    if (m_removeDialogVC) {
        m_removeDialogVC->hide();
        m_removeDialogVC->setParent(nullptr);
        m_removeDialogVC->deleteLater();
    }
    SelectedFilesVC *panel = m_env.makePanel(m_selectedViewContainer);
    m_removeDialogVC = panel;
    // A factory may return null. The container then stays empty, and closeWithOkBlock() closes the
    // window directly.
    if (!panel)
        return;
    // shared_from_this() throws if no shared_ptr owns the controller, so a panel can only be made
    // for one that came from the factory method.
    panel->setPresenterController(shared_from_this());
    panel->configWithData(std::make_shared<SelectedFilesFromNotifDataManager>(m_removeData));
    m_selectedViewContainer->layout()->addWidget(panel);
    panel->setGeometry(m_selectedViewContainer->rect());
    panel->show();
    makeControllButtonsForemost();
}

// ---- closing ----------------------------------------------------------------------------------

void RemoveFromNotificationWC::closeWithOkBlock(std::function<void()> okBlock)
{
    // Without a panel there is no animation to wait for: the window's closing is decided first and
    // okBlock runs afterwards.
    if (!m_removeDialogVC) {
        closeWindow();
        if (okBlock)
            okBlock();
        return;
    }
    // With a panel, this method does not close the window itself. The panel's report only settles
    // whether okBlock runs: a report of false drops it.
    m_removeDialogVC->hideAnimationWithCompletion([okBlock = std::move(okBlock)](bool closed) {
        if (closed && okBlock)
            okBlock();
    });
}

void RemoveFromNotificationWC::processCloseActionWithCompletion(std::function<void()> completion, bool mainButtonAction)
{
    const auto self = shared_from_this(); // the host may forget the controller meanwhile
    // mainButtonAction becomes `select`, so only a close by the panel's main button asks for a
    // matching screen. The completion runs after the closing decision, even when that has shown
    // another request.
    closeWindowAndMakeMainAppActiveWithSelectingApproprieteTab(mainButtonAction);
    if (completion)
        completion();
}

void RemoveFromNotificationWC::closeWindowAndMakeMainAppActiveWithSelectingApproprieteTab(bool select)
{
    // closeAndForget() makes the host give up its reference. This local one keeps the object alive
    // until the method returns.
    const auto self = shared_from_this();
    // The cases are tried in order. With the main window open, the program goes back to it.
    // Otherwise a helper request quits or opens the main window according to `select`, and a
    // monitor request first asks its question unless that is switched off. In each case a waiting
    // request takes the place of closing or quitting.
    if (m_host.isMainWindowOpened()) {
        tq_endSheet(m_window);
        if (showNextWaitingRequest())
            return;
        m_host.makeMainWindowActive();
        closeAndForget(select);
        return;
    }
    if (m_removeData->isActionFromHelper()) {
        if (!select) {
            quitUnlessRequestWaits();
            return;
        }
        // The main window is created before the request window closes, and also when a waiting
        // request then keeps the request window open.
        m_host.createWindowController();
        if (!showNextWaitingRequest())
            closeAndForget(true);
        return;
    }
    // From the Trash monitor.
    if (!ShellDefaults::dontShowAlertForRemoveFromNotification()) {
        // The answer arrives later, when the controller may be gone. A weak pointer avoids keeping
        // it alive just for the sheet, and locking it holds the controller through the rest of the
        // handler.
        const std::weak_ptr<RemoveFromNotificationWC> weak = weak_from_this();
        m_pCloseAlertWC->showForWindow(m_window, [weak](ModalResponse answer) {
            const auto controller = weak.lock();
            if (!controller)
                return;
            // Only 1, the answer for Yes, opens the main window; any other answer quits or shows
            // the next request. `select` plays no part once the question is asked.
            if (answer != 1) {
                controller->quitUnlessRequestWaits();
                return;
            }
            controller->m_host.createWindowController();
            if (!controller->showNextWaitingRequest())
                controller->closeAndForget(false);
        });
        return;
    }
    if (!select) {
        quitUnlessRequestWaits();
        return;
    }
    m_host.createWindowController();
    // A monitor request passes false here even when `select` was true, so the main window opens
    // without a particular screen being asked for.
    if (!showNextWaitingRequest())
        closeAndForget(false);
}

void RemoveFromNotificationWC::closeAndForget(bool select)
{
    m_window->close();
    if (select) {
        // One update in the request is enough to choose the updates screen, even if it holds
        // removals too; with none, the applications screen is chosen.
        if (m_removeData->itemsCollector()->itemsToUpdate().isEmpty())
            m_host.showAplications();
        else
            m_host.showUpdates();
    }
    // The host may drop its reference to the controller here. Both callers hold a shared_ptr of
    // their own across this call, and a new caller must do the same.
    m_host.closeFastRemoveCtrl();
}

void RemoveFromNotificationWC::quitUnlessRequestWaits()
{
    // Quitting would lose the queued requests, so the program ends only when none is left.
    if (!showNextWaitingRequest())
        m_host.terminate();
}

bool RemoveFromNotificationWC::isFirstResponderAndHasSelectedItem() const
{
    return m_removeDialogVC && m_removeDialogVC->hasSelectedAppAndFirstResponder();
}

// ---- title buttons ----------------------------------------------------------------------------

void RemoveFromNotificationWC::setControllButtonsImages()
{
    if (!m_quitButton)
        return;
    // The Option key is read from the keyboard state at this moment, so the method can be called
    // after any change, not just from a key event.
    const bool alt = Screens::currentModifiers().testFlag(Qt::AltModifier);
    const bool fullScreen = m_window->isFullScreen();
    const WindowButtonImages normal = WindowButtonImages::forState(false, alt, fullScreen, {});
    const WindowButtonImages hovered = WindowButtonImages::forState(true, alt, fullScreen, {});
    // Stores both images and shows the one that fits the pointer now, so an Option press while a
    // button is hovered changes its picture at once. The name is kept as a property beside the
    // image.
    const auto apply = [](ButtonWithTrackingArea *button, const QString &main, const QString &over) {
        button->setMainImage(namedImage(main));
        button->setHoveredImage(namedImage(over));
        button->setImage(namedImage(button->isHovered() ? over : main));
        button->setProperty("imageName", button->isHovered() ? over : main);
    };
    apply(m_quitButton, normal.close, hovered.close);
    apply(m_minimizeButton, normal.minimize, hovered.minimize);
    apply(m_fullScreenButton, normal.fullScreen, hovered.fullScreen);
    m_fullScreenButton->setProperty("hoveredImageName", hovered.fullScreen);
    // Hover tracking goes with the enabled state, so a minimise button that is switched off does
    // not react to the pointer either.
    m_minimizeButton->setTrackingEnabled(normal.minimizeEnabled);
    m_minimizeButton->setEnabled(normal.minimizeEnabled);
    m_fullScreenButton->setEnabled(true);
    m_fullScreenButton->setTrackingEnabled(true);
}

void RemoveFromNotificationWC::makeControllButtonsForemost()
{
    for (ButtonWithTrackingArea *button : {m_quitButton.data(), m_minimizeButton.data(), m_fullScreenButton.data()}) {
        if (button)
            button->raise();
    }
}

void RemoveFromNotificationWC::minimizerButtonHandler()
{
    // The active window may be another one than this, so that one is minimised; the request window
    // is the fallback when no window of the program is active.
    QWidget *key = QApplication::activeWindow();
    (key ? key : m_window.data())->showMinimized();
    m_minimizeButton->setImage(namedImage(WindowButtonImages::forState(false, false, false, {}).minimize));
}

void RemoveFromNotificationWC::fullScreenButtonHandler()
{
    // The hover state is cleared first so that the refresh at the end picks the normal image
    // rather than the hovered one.
    m_fullScreenButton->setIsHovered(false);
    const bool alt = Screens::currentModifiers().testFlag(Qt::AltModifier);
    // The Option key and the present full-screen state together decide between zooming and
    // switching full screen. The state is read before either call changes it.
    if (WindowButtonImages::fullScreenButtonZooms(alt, m_window->isFullScreen()))
        m_window->zoom();
    else
        m_window->toggleFullScreen();
    setControllButtonsImages();
}

} // namespace purgo
