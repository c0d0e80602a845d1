/*
 * Opens a context menu in a window of its own and ties it to the application while it is open.
 * Each opening closes the previous menu, lets the delegate validate the items, builds a new window
 * controller and then covers the other visible top-level windows with click-blocking views. Mouse
 * presses and keys go through handleEvent, while mouse moves go through updateSubMenu, which opens
 * and closes nested presenters. The callback menuDidClose clears the state flags, stops what is no
 * longer needed and queues the removal of the blockers.
 */
#include "toolkit/common-controls/context-menu/TQContextMenuPresenter.h"

#include "toolkit/cocoa/HoverableViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/WindowPlacement.h"
#include "toolkit/common-controls/LinkButton.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace purgo {

namespace {

/// The pointer in bottom-up screen coordinates.
QPointF mouseLocation()
{
    return toBottomUp(QRectF(Screens::mouseLocation(), QSizeF(0, 0))).topLeft();
}

/// Contains, edges included, as the platform's point-in-rectangle test (the zero rectangle holds
/// nothing).
bool holds(const QRectF &rect, const QPointF &point)
{
    // The first test also rejects a width or height of zero or less, so a default QRectF used as
    // an ignored area matches no point.
    return !rect.isEmpty() && rect.contains(point);
}

// Searches depth first in menu order and stops at the first enabled action with the key sequence.
// An action that opens a menu is only searched, not triggered, and a disabled match doesn't end
// the search.
bool triggerFirst(const QList<QAction *> &actions, const QKeySequence &sequence)
{
    for (QAction *action : actions) {
        if (!action || action->isSeparator())
            continue;
        if (QMenu *menu = action->menu()) {
            if (triggerFirst(menu->actions(), sequence))
                return true;
            continue;
        }
        if (action->isEnabled() && action->shortcuts().contains(sequence)) {
            action->trigger();
            return true;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TQClicksBlockingView

TQClicksBlockingView::TQClicksBlockingView(QWidget *parent) : QWidget(parent)
{
    // The widget paints no background, so the window it covers stays visible.
    setAttribute(Qt::WA_NoSystemBackground);
}

bool TQClicksBlockingView::pointerInIgnoreArea() const
{
    return holds(ignoreArea, mouseLocation());
}

QWidget *TQClicksBlockingView::widgetBelow(const QPointF &position)
{
    QWidget *container = parentWidget();
    if (!container)
        return nullptr;
    // childAt skips widgets that are transparent for the mouse. Without this the blocker, which
    // lies on top, would find itself. The attribute is reset at once, or the blocker would stop
    // catching clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget *below = container->childAt(mapToParent(position).toPoint());
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return below ? below : container;
}

// Sends a copy of the event with the position converted to the target's own coordinates. A null
// target means that the click is blocked, and nothing is sent.
void TQClicksBlockingView::forward(QMouseEvent *event, QWidget *to)
{
    if (!to)
        return;
    const QPointF local = to->mapFromGlobal(event->globalPosition());
    QMouseEvent copy(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(), event->buttons(),
                     event->modifiers());
    QApplication::sendEvent(to, &copy);
}

void TQClicksBlockingView::mousePressEvent(QMouseEvent *event)
{
    // An accepted event doesn't travel on to the parent widget, which is what blocks the click.
    event->accept();
    // Inside the ignored area the click is not blocked: it goes on to what lies underneath.
    m_pressTarget = pointerInIgnoreArea() ? widgetBelow(event->position()) : nullptr;
    forward(event, m_pressTarget);
}

void TQClicksBlockingView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The release goes to the widget that got the press, wherever the pointer is by now, so that
    // the target sees a matching pair.
    forward(event, m_pressTarget);
    m_pressTarget = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TQContextMenuPresenterImpl

TQContextMenuPresenterImpl::TQContextMenuPresenterImpl()
{
    m_eventsHandler.setListener(this);
    updateEventMonitoring();
}

TQContextMenuPresenterImpl::~TQContextMenuPresenterImpl()
{
    m_eventsHandler.stop();
    if (m_monitor)
        LocalEventMonitor::removeMonitor(m_monitor);
    // The menu must not call back into a presenter that is being destroyed.
    if (m_contextMenu)
        m_contextMenu->setDelegate(nullptr);
    // The blockers are children of other windows, so they would outlive the presenter. Where a
    // window has already taken its blocker with it, the pointer is null and the delete does
    // nothing.
    for (const QPointer<QWidget> &blocker : std::as_const(m_clickBlockingViews))
        delete blocker.data();
}

QWidget *TQContextMenuPresenterImpl::parentWindow() const
{
    return m_ownerView ? m_ownerView->window() : nullptr;
}

bool TQContextMenuPresenterImpl::isMenuVisible() const
{
    return m_contextMenu && m_contextMenu->window() && m_contextMenu->window()->isVisible();
}

QWidget *TQContextMenuPresenterImpl::menuWindow() const
{
    return m_contextMenu ? m_contextMenu->window() : nullptr;
}

QList<QWidget *> TQContextMenuPresenterImpl::clickBlockingViews() const
{
    QList<QWidget *> views;
    for (const QPointer<QWidget> &view : m_clickBlockingViews) {
        if (view)
            views.append(view);
    }
    return views;
}

void TQContextMenuPresenterImpl::setItems(const QList<TQContextMenuDisplayItemPtr> &items)
{
    m_model.items = items;
    updateEventMonitoring();
}

void TQContextMenuPresenterImpl::appendItem(const TQContextMenuDisplayItemPtr &item)
{
    m_model.items.append(item);
    updateEventMonitoring();
}

void TQContextMenuPresenterImpl::removeAllItems()
{
    m_model.items.clear();
    updateEventMonitoring();
}

// Keeps the events handler running just while some item, hidden or not, has a shortcut or the menu
// is open. Call it after each change of the items or of m_contextMenuIsActive; repeated calls are
// harmless because it compares with the handler's current state.
void TQContextMenuPresenterImpl::updateEventMonitoring()
{
    bool hasShortcut = false;
    for (const TQContextMenuDisplayItemPtr &item : std::as_const(m_model.items))
        hasShortcut = hasShortcut || (item && item->shortcut);
    const bool needed = hasShortcut || m_contextMenuIsActive;
    if (!m_eventsHandler.isActive() && needed)
        m_eventsHandler.start();
    else if (m_eventsHandler.isActive() && !needed)
        m_eventsHandler.stop();
}

void TQContextMenuPresenterImpl::showMenu(QWidget *view, bool alignsRightEdge, bool opensUpward, const QPointF &point)
{
    open(view, alignsRightEdge, false, opensUpward, point);
}

void TQContextMenuPresenterImpl::showMenuCentered(QWidget *view, bool opensUpward, const QPointF &point)
{
    open(view, false, true, opensUpward, point);
}

void TQContextMenuPresenterImpl::open(QWidget *view, bool alignsRightEdge, bool centersOnPoint, bool opensUpward,
                                      const QPointF &point)
{
    // The view of the first opening stays the owner while it lives.
    if (!m_ownerView)
        m_ownerView = view;
    if (m_contextMenu) {
        // The old menu closes before the flags are set below. Its closing callback clears them, so
        // the other order would leave the new menu marked as inactive.
        m_contextMenu->close();
        m_contextMenu.reset();
    }
    // Validation comes before the model is handed to the menu, so changes the delegate makes to
    // the items count for this opening.
    if (TQContextMenuItemValidation *validation = delegate()) {
        for (const TQContextMenuDisplayItemPtr &item : std::as_const(m_model.items)) {
            if (item)
                validation->validateItem(*item);
        }
    }
    m_contextMenuIsActive = true;
    m_observeMouseEvents = true;
    updateMouseMoveMonitor();

    m_contextMenu = std::make_unique<TQContextMenuWC>();
    TQContextMenuWC &menu = *m_contextMenu;
    menu.backgroundColor = m_backgroundColor;
    menu.borderColor = m_borderColor;
    menu.setBorderWidth(m_borderWidth);
    menu.cornerRadius = m_cornerRadius;
    menu.minWindowSize = m_minWindowSize;
    menu.maxWindowWidth = m_maxWindowWidth;
    menu.setParentWindow(parentWindow());
    menu.setMenuTopInset(m_menuTopInset);
    menu.setMenuBottomInset(m_menuBottomInset);
    menu.setModel(m_model);
    menu.setDelegate(this);

    // The active flag is set by now, so the handler starts even when no item has a shortcut. It is
    // needed to notice clicks outside the menu.
    updateEventMonitoring();
    menu.presentMenu(alignsRightEdge, centersOnPoint, opensUpward, point);
    // The blockers come after the menu is presented, because its window and shadow must be known
    // to be left uncovered.
    installClickBlockers();
}

void TQContextMenuPresenterImpl::closeMenu()
{
    if (!m_contextMenu)
        return;
    m_contextMenu->close();
    m_contextMenu.reset();
}

// Returning the event passes it on; returning nothing consumes it. Shortcuts are matched only
// while the owner's window is the active one.
std::optional<Event> TQContextMenuPresenterImpl::handleEvent(const Event &event)
{
    QWidget *owner = m_ownerView;
    if (!owner || !owner->window())
        return event;
    if (m_contextMenu && m_contextMenu->window() && event.type == EventType::leftMouseDown) {
        const QPointF pointer = mouseLocation();
        // A press in the ignored area doesn't close the menu. For a sub-menu that area is the
        // parent's row, so pressing that row leaves the sub-menu open.
        if (!holds(m_contextMenu->frame(), pointer) && !holds(m_ignoreArea, pointer) && m_contextMenuIsActive) {
            m_contextMenu->close();
            m_contextMenu.reset();
        }
        return event; // it then meets the click blockers
    }
    if (event.type == EventType::leftMouseDown)
        return event;
    if (QApplication::activeWindow() != owner->window())
        return event;

    // Drops the bits outside the mask, so 0x20102 becomes 0x20000. The comparison below is exact:
    // with caps lock on, a shortcut without that bit doesn't match.
    const quint64 flags = event.modifierFlags & TQContextMenuShortcutConfig::deviceIndependentFlagsMask;
    const QList<TQContextMenuDisplayItemPtr> visible = m_model.visibleItems();
    // The first visible item with the shortcut wins. The index is also the table row, as both
    // count visible items only.
    for (int i = 0; i < visible.size(); ++i) {
        const TQContextMenuDisplayItemPtr &item = visible[i];
        if (!item->shortcut || item->shortcut->modifierFlags != flags || item->shortcut->keyCode != event.keyCode)
            continue;
        // The main menu's key equivalents win.
        if (performMainMenuKeyEquivalent(owner->window(), event))
            return std::nullopt;
        // With the menu closed the item is marked and its action runs directly. With the menu open
        // the row is selected in the table instead.
        if (!m_contextMenuIsActive) {
            m_model.deselectAllItems();
            if (item->cellConfiguration)
                item->cellConfiguration->setIsSelected(true);
            if (item->action)
                item->action();
        } else if (m_contextMenu && m_contextMenu->tableView()) {
            m_contextMenu->tableView()->selectRow(i);
        }
        return std::nullopt;
    }

    if (m_contextMenu) {
        const bool alternative = (event.modifierFlags & shiftFlag) != 0;
        // The table is reloaded only when the state of Shift changes, not on each key event.
        if (alternative != m_contextMenu->isInAlternativeState()) {
            m_contextMenu->setIsInAlternativeState(alternative);
            if (m_contextMenu->tableView())
                m_contextMenu->tableView()->reloadData();
        }
    }
    return event;
}

bool TQContextMenuPresenterImpl::performMainMenuKeyEquivalent(QWidget *window, const Event &event)
{
    QMenuBar *bar = window ? window->findChild<QMenuBar *>() : nullptr;
    // Only a key press counts, so releasing the key doesn't trigger the action again. Without a
    // menu bar the item's own shortcut goes ahead.
    if (!bar || event.type != EventType::keyDown)
        return false;
    return triggerFirst(bar->actions(), QKeySequence(event.keyCombination));
}

void TQContextMenuPresenterImpl::closeVisibleSubMenu()
{
    if (m_visibleSubMenu) {
        m_visibleSubMenu->closeMenu();
        m_visibleSubMenu.reset();
    }
}

bool TQContextMenuPresenterImpl::updateSubMenu(const Event &event)
{
    if (!m_contextMenu)
        return false;
    TableView *table = m_contextMenu->tableView();
    const std::optional<int> row = table ? rowUnderMouse(*table, event) : std::nullopt;
    // Off the rows nothing is closed, so the pointer can leave the menu on its way to the
    // sub-menu.
    if (!row)
        return true;
    const QList<TQContextMenuDisplayItemPtr> visible = m_model.visibleItems();
    // The items may have changed since the menu opened, so a row beyond the list counts as having
    // no item.
    const TQContextMenuDisplayItemPtr item = *row < visible.size() ? visible[*row] : nullptr;
    QWidget *menu = m_contextMenu->window();
    QWindow *menuHandle = menu ? menu->windowHandle() : nullptr;
    // Moves over another window, such as the sub-menu's, leave the open sub-menu alone.
    if (event.window.data() != menuHandle)
        return false;
    if (item && item->hasSubMenu && item->subMenu) {
        const std::shared_ptr<TQContextMenuPresenter> sub = item->subMenu;
        // Moving within the same row must not close and reopen its sub-menu.
        if (m_visibleSubMenu == sub)
            return true;
        closeVisibleSubMenu();
        if (!m_ownerView)
            return false;
        if (!menu)
            return true;
        const QRectF rowRect = table->rectOfRow(*row);
        const QPointF topLeft = table->mapToGlobal(rowRect.topLeft());
        const QRectF r = toBottomUp(QRectF(topLeft, rowRect.size()));
        double width = m_minWindowSize;
        if (QWidget *subWindow = sub->menuWindow())
            width = subWindow->width();
        const bool left = item->cellConfiguration && item->cellConfiguration->subMenuDirection() == TQContextSubMenuDirection::left;
        // For a row at x 400, 200 wide, the sub-menu starts at 605 on the right; with a width of
        // 150 it starts at 248 on the left.
        const double x = left ? r.x() - width - 2.0 : r.x() + r.width() + 5.0;
        // In bottom-up coordinates this is the row's top edge: 500 + 24 gives 524.
        const double y = r.y() + r.height();
        // The area has to be set before showMenu, because each blocker copies it when it is
        // installed.
        sub->setIgnoreArea(r);
        sub->showMenu(m_ownerView, false, false, QPointF(x, y));
        m_visibleSubMenu = sub;
        return true;
    }
    closeVisibleSubMenu();
    return false;
}

void TQContextMenuPresenterImpl::updateMouseMoveMonitor()
{
    // The old monitor goes first, so that at most one is installed however often this is called.
    if (m_monitor) {
        LocalEventMonitor::removeMonitor(m_monitor);
        m_monitor.reset();
    }
    if (!m_observeMouseEvents)
        return;
    // The monitor's function may be called after the presenter is gone, so it holds a guarded
    // pointer. It only observes, and returns each event unchanged.
    const QPointer<TQContextMenuPresenterImpl> guard(this);
    m_monitor = LocalEventMonitor::addLocalMonitorForEvents(mouseMovedMask, [guard](const Event &event) -> std::optional<Event> {
        if (guard)
            static_cast<void>(guard->updateSubMenu(event));
        return event;
    });
}

void TQContextMenuPresenterImpl::menuDidClose()
{
    // Both flags are cleared first, as the two updates below read them to decide what to stop.
    m_contextMenuIsActive = false;
    m_observeMouseEvents = false;
    updateMouseMoveMonitor();
    updateEventMonitoring();
    closeVisibleSubMenu();
    // The blockers go on the next turn, after the click that closed the menu met them. Those of
    // this opening only: a menu opened meanwhile keeps its own.
    const QList<QPointer<QWidget>> blockers = std::exchange(m_clickBlockingViews, {});
    // The application object is the context, so the removal runs even if the presenter is
    // destroyed first. The guarded pointers turn null for blockers that went with their windows.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [blockers] {
            for (const QPointer<QWidget> &blocker : blockers)
                delete blocker.data();
        },
        Qt::QueuedConnection);
}

void TQContextMenuPresenterImpl::installClickBlockers()
{
    QWidget *menu = menuWindow();
    QWidget *shadow = m_contextMenu ? m_contextMenu->childWindow() : nullptr;
    QWidget *ownerWindow = parentWindow();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window || window == menu || window == shadow || !window->isVisible())
            continue;
        auto *blocker = new TQClicksBlockingView;
        // Only the owner's window lets clicks through in the ignored area; the other windows are
        // blocked completely.
        blocker->ignoreArea = window == ownerWindow ? m_ignoreArea : QRectF();
        addSubviewPinning(window, blocker, {LayoutAttribute::left, LayoutAttribute::top, LayoutAttribute::width,
                                            LayoutAttribute::height});
        // A child added to a window that is already visible stays hidden until it is shown.
        blocker->show();
        m_clickBlockingViews.append(blocker);
    }
}

} // namespace purgo
