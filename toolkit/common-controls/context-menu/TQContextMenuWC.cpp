/*
 * Builds, sizes, places and closes the window of one context menu, whose table rows are the
 * model's visible items. The controller's constructor loads a form made in code, which creates the
 * window, background, scroll view and table and ties them with edge constraints. The host sets
 * model, colours and insets, then calls presentMenu, which fills the table, fixes the size,
 * positions the window and shows it in front of a separate shadow window. Choosing a row runs its
 * action and then closes the menu; the parent window losing activation to a foreign window closes
 * it too.
 */
#include "toolkit/common-controls/context-menu/TQContextMenuWC.h"

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/cocoa/WindowPlacement.h"

#include <QtCore/QMetaObject>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace purgo {

// ---------------------------------------------------------------------------------------------
// The model

QList<TQContextMenuDisplayItemPtr> TQContextMenuModel::visibleItems() const
{
    // Table row numbers index this filtered list, not `items`: with items A, hidden B and C, row 1
    // is C. It is rebuilt on each call, so after a change to `isHidden` the table has to be
    // reloaded before its row numbers match again.
    QList<TQContextMenuDisplayItemPtr> visible;
    for (const TQContextMenuDisplayItemPtr &item : items) {
        if (item && !item->isHidden)
            visible.append(item);
    }
    return visible;
}

// Goes through hidden items as well, so an item that is shown again later does not come back
// selected. It can be const because it changes the configurations the items point to, not the
// list.
void TQContextMenuModel::deselectAllItems() const
{
    for (const TQContextMenuDisplayItemPtr &item : items) {
        if (item && item->cellConfiguration)
            item->cellConfiguration->setIsSelected(false);
    }
}

// ---------------------------------------------------------------------------------------------
// The window, the scroll view

namespace {

/// Marks the menu's windows (the menu and its shadow), which never take the keys.
const char *const menuWindowProperty = "purgo.contextMenuWindow";

} // namespace

TQContextMenuWindow::TQContextMenuWindow() : Window({}, WindowStyleMask::borderless)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The event filter reads this mark to tell the menu's own windows from foreign ones when the
    // parent loses activation.
    setProperty(menuWindowProperty, true);
}

void TQContextMenuWindow::makeNonActivating()
{
    // Clears the old window type bits before setting Qt::Tool, since the types share bits and
    // would otherwise mix. Changing the flags hides a visible widget in Qt, so this belongs before
    // the first show; awakeFromNib calls it while the form loads.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool | Qt::FramelessWindowHint
                   | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

TQMenuScrollView::TQMenuScrollView(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    // Both the scroll area and the widget inside its viewport must be transparent, or they would
    // cover the background view's colour and rounded corners.
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
}

void TQMenuScrollView::awakeFromNib()
{
    m_layer = std::make_unique<NoClippingLayer>();
}

void TQMenuScrollView::wheelEvent(QWheelEvent *event)
{
    event->accept(); // the menu never scrolls
}

namespace {

/// The window behind the menu that draws its soft shadow: window managers give frameless
/// windows none. Its frame is the menu's inset by 2 points; it reaches `shadowSpread` further on
/// every side to paint the shadow there.
class TQContextMenuShadowWindow final : public QWidget
{
public:
    // Input passes through this window, so a click on the painted shadow reaches whatever lies
    // behind it. It carries the same mark as the menu, so its activation would not close the menu
    // either.
    TQContextMenuShadowWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint
                               | Qt::WindowTransparentForInput)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setProperty(menuWindowProperty, true);
    }

    QColor fill;
    double cornerRadius = 0.0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double spread = TQContextMenuWC::shadowSpread;
        // Takes the spread off the widget's rectangle again, which gives back the frame that
        // configureShadowWindow started from.
        const QRectF body = QRectF(rect()).adjusted(spread, spread, -spread, -spread);
        // Rings of falling opacity, a little lower than the body, make the soft edge.
        const int rings = int(spread);
        // Each ring is a whole filled shape, drawn from the outermost inwards, so the faint layers
        // add up towards the body. The division is in integers: with 10 rings the divisor is 51,
        // ring 1 gets 360 / 51 = 7 and ring 10 gets 36 / 51 = 0, which max lifts to 1 so that the
        // outer edge still shows.
        for (int i = rings; i >= 1; --i) {
            QPainterPath ring;
            ring.addRoundedRect(body.adjusted(-i, -i + 3, i, i + 3), cornerRadius + i, cornerRadius + i);
            painter.fillPath(ring, QColor(0, 0, 0, std::max(1, 36 * (rings - i + 1) / (rings * rings / 2 + 1))));
        }
        QPainterPath shape;
        shape.addRoundedRect(body, cornerRadius, cornerRadius);
        painter.fillPath(shape, fill);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The form

struct TQContextMenuForm
{
    // Registers the builder under a fixed name; later controllers find it there and return early.
    // The builder itself runs for each controller that loads the form, and refuses an owner of
    // another type.
    static void registerOnce()
    {
        const QString name = QStringLiteral("TQContextMenuWC");
        if (NibRegistry::hasNib(name))
            return;
        NibRegistry::registerNib(name, [](QObject *owner) {
            auto *controller = qobject_cast<TQContextMenuWC *>(owner);
            if (!controller)
                return false;
            auto *window = new TQContextMenuWindow;
            auto *background = new ColoredView;
            window->setContentView(background);
            auto *scroll = new TQMenuScrollView(background);
            auto *table = new TQContextMenuTableView;
            table->setNumberOfColumns(1);
            scroll->setWidget(table);
            setTranslatesAutoresizingMaskIntoConstraints(scroll, false);
            using A = LayoutAttribute;
            // The constraints come back in the order of the attributes listed here, and the
            // assignments by index below rely on it; change both together.
            const QList<LayoutConstraintPtr> edges =
                activateEqualConstraints(scroll, {A::leading, A::trailing, A::top, A::bottom}, background);
            controller->m_window = window;
            controller->m_backgroundView = background;
            controller->m_scrollView = scroll;
            controller->m_tableView = table;
            controller->m_menuLeadingConstraint = edges[0];
            controller->m_menuTrailingConstraint = edges[1];
            controller->m_menuTopConstraint = edges[2];
            controller->m_menuBottomConstraint = edges[3];
            scroll->awakeFromNib();
            // Has to follow the assignments above, because the controller's awakeFromNib uses
            // `m_window` without a null check.
            controller->awakeFromNib();
            return true;
        });
    }
};

// ---------------------------------------------------------------------------------------------
// TQContextMenuWC

QSizeF TQContextMenuWC::menuSize(const QList<TQContextMenuDisplayItemPtr> &visibleItems, double minWindowSize,
                                 std::optional<double> maxWindowWidth, double borderWidth, double topInset,
                                 double bottomInset)
{
    // Width is the widest preferred width, raised to the minimum and then cut to the maximum, so
    // the maximum wins if the two conflict: widest 180, minimum 200, maximum 150 gives 150. Height
    // sums the rows and adds the border twice plus both insets: rows of 22 and 22, border 1,
    // insets 5 and 4 give 44 + 2 + 9 = 55. Without rows, only the minimum width, border and insets
    // remain.
    double width = 0;
    double height = 0;
    for (const TQContextMenuDisplayItemPtr &item : visibleItems) {
        if (item->cellConfiguration)
            width = std::max(width, item->cellConfiguration->preferredWidth());
        height += item->rowHeight();
    }
    width = std::max(width, minWindowSize);
    if (maxWindowWidth)
        width = std::min(width, *maxWindowWidth);
    return {width, height + 2 * borderWidth + topInset + bottomInset};
}

// Returns the bottom-left corner in bottom-up coordinates. A menu reaching the screen's right edge
// is moved to end 10 points before it: point 1300, width 200 and right edge 1440 overshoot by 60,
// so x drops by 70 to 1230 and the menu ends at 1430. The lower limit of 10 is applied last, so it
// wins for a menu too wide to meet both.
QPointF TQContextMenuWC::menuOrigin(const QPointF &point, const QSizeF &size, double currentFrameWidth,
                                    bool alignsRightEdge, bool centersOnPoint, bool opensUpward, const QRectF &screen)
{
    double offset = 0;
    if (centersOnPoint)
        offset = size.width() * 0.5;
    else if (alignsRightEdge)
        offset = currentFrameWidth;
    double x = point.x() - offset;
    const double screenRight = screen.x() + screen.width();
    if (screenRight <= x + size.width())
        x -= (x + size.width()) - screenRight + 10;
    if (x <= 10)
        x = 10;
    // Opening upward puts the bottom edge on the point; otherwise the top edge is there, so the
    // origin lies one menu height lower.
    const double y = opensUpward ? point.y() : point.y() - size.height();
    return {x, y};
}

TQContextMenuWC::TQContextMenuWC()
{
    TQContextMenuForm::registerOnce();
    NibRegistry::loadNib(QStringLiteral("TQContextMenuWC"), this);
    scheduleConstraintUpdate(); // the window was loaded
}

TQContextMenuWC::~TQContextMenuWC()
{
    if (m_parentWindow)
        m_parentWindow->removeEventFilter(this);
    // The table lives on until the deferred deletion below, so it must first let go of its pointer
    // to this controller.
    if (m_tableView)
        m_tableView->setDelegate(nullptr);
    // Later: a row's action may drop the menu from inside the table's own click.
    for (QWidget *window : {static_cast<QWidget *>(m_childWindow.data()), static_cast<QWidget *>(m_window.data())}) {
        if (window) {
            window->hide();
            window->deleteLater();
        }
    }
}

void TQContextMenuWC::awakeFromNib()
{
    TQContextMenuWindow *window = m_window;
    disableTitledFor10_14(window);
    window->setMovableByWindowBackground(false);
    window->setBackgroundColor(QColor(Qt::transparent));
    // Translucent here, so that the rounded corners show what lies behind them.
    window->setOpaque(false);
    window->setTitlebarAppearsTransparent(true);
    window->setHasShadow(false);
    window->makeNonActivating();
}

void TQContextMenuWC::setModel(const TQContextMenuModel &model)
{
    // This does not reload the table; new rows appear at the next reloadData, which presentMenu
    // performs.
    m_model = model;
    registerCells();
}

void TQContextMenuWC::registerCells()
{
    // Hidden items are skipped, so this runs again before each reload in case one has become
    // visible. Items that share a nib name must share the cell identifier too, because only the
    // first one's identifier is entered.
    for (const TQContextMenuDisplayItemPtr &item : m_model.visibleItems()) {
        const TQCellNibPtr nib = item->cellNib();
        if (!nib || m_registeredNibs.contains(item->cellNibName()))
            continue;
        m_registeredCells.insert(item->cellIdentifier(), nib);
        m_registeredNibs.append(item->cellNibName());
    }
}

void TQContextMenuWC::setMenuTopInset(double inset)
{
    m_menuTopInset = inset;
    scheduleConstraintUpdate();
}

void TQContextMenuWC::setMenuBottomInset(double inset)
{
    m_menuBottomInset = inset;
    scheduleConstraintUpdate();
}

void TQContextMenuWC::setBorderWidth(double width)
{
    m_borderWidth = width;
    scheduleConstraintUpdate();
}

void TQContextMenuWC::scheduleConstraintUpdate()
{
    // Several setters called in a row lead to one queued update, which reads the final values when
    // the event loop gets to it.
    if (m_constraintUpdatePending)
        return;
    m_constraintUpdatePending = true;
    QMetaObject::invokeMethod(this, &TQContextMenuWC::updateConstraints, Qt::QueuedConnection);
}

void TQContextMenuWC::updateConstraints()
{
    m_constraintUpdatePending = false;
    if (!m_window)
        return;
    // Trailing and bottom constants are negative because those edges move inwards against the
    // axis. With border 1 and insets 5 and 4, top is 6 and bottom is -5, together the 11 points
    // that menuSize adds to the rows.
    if (const auto c = menuLeadingConstraint())
        c->setConstant(m_borderWidth);
    if (const auto c = menuTrailingConstraint())
        c->setConstant(-m_borderWidth);
    if (const auto c = menuTopConstraint())
        c->setConstant(m_borderWidth + m_menuTopInset);
    if (const auto c = menuBottomConstraint())
        c->setConstant(-(m_borderWidth + m_menuBottomInset));
}

QRectF TQContextMenuWC::frame() const
{
    return m_window ? toBottomUp(QRectF(m_window->geometry())) : QRectF();
}

QRectF TQContextMenuWC::shadowFrame() const
{
    return frame().adjusted(shadowInset, shadowInset, -shadowInset, -shadowInset);
}

void TQContextMenuWC::presentMenu(bool alignsRightEdge, bool centersOnPoint, bool opensUpward, const QPointF &point)
{
    if (!m_window || !m_tableView || !m_backgroundView) {
        qCritical("The context menu's form lacks its window, table or background.");
        return;
    }
    // Appearance.
    m_tableView->setDelegate(this);
    // The unique connection keeps a second presentMenu from running a row's action twice per
    // click.
    connect(m_tableView, &TableView::selectionDidChange, this, &TQContextMenuWC::tableViewSelectionDidChange,
            Qt::UniqueConnection);
    registerCells();
    m_backgroundView->setBackgroundColor(backgroundColor);
    m_backgroundView->setBorderWidth(m_borderWidth);
    m_backgroundView->setCornerRadius(cornerRadius);
    m_backgroundView->setBorderColor(borderColor);
    if (m_parentWindow)
        m_parentWindow->installEventFilter(this);
    m_tableView->reloadData();

    // Size: the window cannot be resized.
    const QList<TQContextMenuDisplayItemPtr> visible = m_model.visibleItems();
    const QSizeF size = menuSize(visible, minWindowSize, maxWindowWidth, m_borderWidth, m_menuTopInset, m_menuBottomInset);
    m_window->setFixedSize(size.toSize());
    // Called directly because the queued update may still be waiting, and the insets must be in
    // place before the window shows. If the queued call arrives later, it just sets the constants
    // again.
    updateConstraints();

    // Position, on the main screen.
    const std::optional<ScreenInfo> screen = Screens::activeScreen();
    // Without a screen, a huge rectangle stands in, so that the right edge does not push the menu
    // aside.
    const QRectF screenFrame = screen ? toBottomUp(QRectF(screen->frame)) : QRectF(0, 0, 1e6, 1e6);
    const QPointF origin = menuOrigin(point, size, size.width(), alignsRightEdge, centersOnPoint, opensUpward, screenFrame);
    m_window->move(fromBottomUp(QRectF(origin, size)).topLeft().toPoint());

    // The shadow window behind, then the menu.
    if (!m_childWindow)
        m_childWindow = new TQContextMenuShadowWindow;
    // Must come after the move, since the shadow's frame is derived from the menu window's current
    // geometry.
    configureShadowWindow();
    m_childWindow->show();
    m_window->show();
    m_window->raise();
}

void TQContextMenuWC::configureShadowWindow()
{
    auto *shadow = static_cast<TQContextMenuShadowWindow *>(m_childWindow.data());
    shadow->cornerRadius = cornerRadius;
    shadow->fill = appropriateAppearance_cgColor(backgroundColor);
    const QRectF inner = fromBottomUp(shadowFrame());
    shadow->setGeometry(inner.adjusted(-shadowSpread, -shadowSpread, shadowSpread, shadowSpread).toRect());
    shadow->update();
}

void TQContextMenuWC::close()
{
    if (m_closed)
        return;
    // Set before the delegate is told, so a close called from menuDidClose returns at once.
    // Neither this method nor presentMenu resets it, so a controller serves one opening.
    m_closed = true;
    if (m_parentWindow)
        m_parentWindow->removeEventFilter(this);
    // The window is about to close.
    const QPointer<TQContextMenuWC> guard(this);
    // The delegate may destroy this controller here; the guard then stops the code from touching
    // its members, and the destructor has already hidden the windows.
    if (TQContextMenuWCDelegate *d = delegate())
        d->menuDidClose();
    if (!guard)
        return;
    if (m_childWindow)
        m_childWindow->hide();
    if (m_window)
        m_window->hide();
}

bool TQContextMenuWC::eventFilter(QObject *watched, QEvent *event)
{
    // The check is queued because the newly active window is not settled while the deactivation is
    // being delivered. No active window, as when the user switches to another application, closes
    // the menu; if the parent is active again by then, the menu stays. The event itself goes on to
    // the parent.
    if (watched == m_parentWindow && event->type() == QEvent::WindowDeactivate) {
        // A menu window never takes the keys: where the window system activated one anyway,
        // the parent gets them back and the menu stays.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QWidget *active = QApplication::activeWindow();
                if (active && active->property(menuWindowProperty).toBool()) {
                    if (m_parentWindow)
                        m_parentWindow->activateWindow();
                    return;
                }
                if (!active || active != m_parentWindow)
                    close();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

TQContextMenuDisplayItemPtr TQContextMenuWC::visibleItem(int row) const
{
    const QList<TQContextMenuDisplayItemPtr> visible = m_model.visibleItems();
    return row >= 0 && row < visible.size() ? visible[row] : nullptr;
}

void TQContextMenuWC::tableViewSelectionDidChange(int row)
{
    // A negative row means the selection was cleared, which must not close the menu.
    if (row < 0)
        return;
    m_model.deselectAllItems();
    registerCells();
    const QPointer<TQContextMenuWC> guard(this);
    if (const TQContextMenuDisplayItemPtr item = visibleItem(row)) {
        if (item->cellConfiguration)
            item->cellConfiguration->setIsSelected(true);
        m_tableView->reloadData();
        // In the alternative state, a row without an alternative action falls back to its normal
        // one. The action may destroy this controller, hence the guard before close. A row with no
        // action at all still closes the menu.
        if (m_isInAlternativeState && item->alternativeAction)
            item->alternativeAction();
        else if (item->action)
            item->action();
    }
    if (guard)
        close();
}

int TQContextMenuWC::numberOfRows(const TableView &) const
{
    return int(m_model.visibleItems().size());
}

QWidget *TQContextMenuWC::viewForCell(TableView &table, int column, int row)
{
    static_cast<void>(column);
    const TQContextMenuDisplayItemPtr item = visibleItem(row);
    if (!item)
        return nullptr;
    // Tries a cell the table can reuse, then a new one from the registered nib. Either is
    // configured on each call, so reused cells pick up the current item and wording state. A cell
    // that cannot be configured gives way to an empty view.
    QWidget *cell = table.makeViewWithIdentifier(item->cellIdentifier());
    if (!cell) {
        if (const TQCellNibPtr nib = m_registeredCells.value(item->cellIdentifier())) {
            cell = nib->instantiate();
            if (cell)
                cell->setObjectName(item->cellIdentifier());
        }
    }
    if (auto *configurable = dynamic_cast<TQConfigurableTableCell *>(cell)) {
        configurable->configureCell(*item, m_isInAlternativeState);
        return cell;
    }
    delete cell;
    return new TableCellView;
}

double TQContextMenuWC::heightOfRow(const TableView &, int row) const
{
    const TQContextMenuDisplayItemPtr item = visibleItem(row);
    // The same rowHeight feeds menuSize, which is what makes the rows fit the window without
    // scrolling.
    return item ? item->rowHeight() : 0.0;
}

bool TQContextMenuWC::shouldSelectRow(const TableView &, int row) const
{
    const TQContextMenuDisplayItemPtr item = visibleItem(row);
    // This is where `isEnabled` takes effect: actions run from the selection change, and that
    // handler does not check the flag itself.
    return item && item->isEnabled;
}

TableRowView *TQContextMenuWC::rowViewForRow(TableView &, int row)
{
    const TQContextMenuDisplayItemPtr item = visibleItem(row);
    if (!item)
        return nullptr;
    TableRowView *view = item->makeRowView();
    if (view)
        view->setObjectName(item->rowViewIdentifier());
    return view;
}

} // namespace purgo
