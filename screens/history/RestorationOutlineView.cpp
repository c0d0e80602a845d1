/*
 * Turns a right click in the history outline into a popup menu. The row under the click is looked
 * up, its column-0 cell is asked for a menu, and the outline's own menu stands in only where no
 * such cell answers. A cell's menu is kept in the outline, because it must outlive the handler
 * that pops it up.
 */
#include "screens/history/RestorationOutlineView.h"

#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QMenu>

namespace purgo {

std::unique_ptr<QMenu> makeHistoryContextMenu(const std::optional<HRContextMenuItem> &entry)
{
    if (!entry)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    QAction *action = menu->addAction(entry->title);
    action->setObjectName(entry->actionName);
    action->setEnabled(true);
    action->setShortcut(QKeySequence());
    // Copied out of the entry so that the connection holds the callable itself; `entry` is only a
    // reference and may be gone when the user chooses.
    const std::function<void()> run = entry->action;
    QObject::connect(action, &QAction::triggered, action, [run] {
        if (run)
            run();
    });
    return menu;
}

RestorationOutlineView::RestorationOutlineView(QWidget *parent) : EventHandleOutlineView(parent) {}

RestorationOutlineView::~RestorationOutlineView() = default;

MenuConfigurableCellView *RestorationOutlineView::menuCellAt(const QPoint &position)
{
    const int row = rowAtPoint(QPointF(position));
    if (row < 0)
        return nullptr;
    // Only a cell that exists already: a click cannot land on a row that has none.
    return dynamic_cast<MenuConfigurableCellView *>(viewAtColumn(0, row, false));
}

QMenu *RestorationOutlineView::menuForEvent(const QPoint &position)
{
    if (MenuConfigurableCellView *cell = menuCellAt(position)) {
        m_cellMenu = cell->menu();
        return m_cellMenu.get();
    }
    return m_menu;
}

QRectF RestorationOutlineView::frameOfOutlineCellAtRow(int) const
{
    return {};
}

void RestorationOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    // Asked separately, since a null menu alone cannot tell a row that offers none from a click
    // outside the rows.
    const bool rowAnswers = menuCellAt(event->pos()) != nullptr;
    QMenu *menu = menuForEvent(event->pos());
    if (!menu) {
        // A row that offers no menu shows none; elsewhere the parent may offer its own.
        if (rowAnswers)
            event->accept();
        else
            event->ignore();
        return;
    }
    event->accept();
    // popup() returns while the menu is still open, so a local owner here would destroy it at
    // once.
    menu->popup(event->globalPos());
}

} // namespace purgo
