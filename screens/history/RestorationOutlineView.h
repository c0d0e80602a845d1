#pragma once

#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "engine/history/model/HRViewModels.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QMenu>

#include <memory>
#include <optional>

class QContextMenuEvent;

/// The history's outline and the context menus of its rows.
///
///     class FileCell : public QWidget, public MenuConfigurableCellView {
///         std::unique_ptr<QMenu> menu() override { return makeHistoryContextMenu(m_performer->menu()); }
///     };
namespace purgo {

/// A history cell that can give its row's context menu (the file rows' cells do; the session
/// rows' cells do not).
class MenuConfigurableCellView
{
public:
    virtual ~MenuConfigurableCellView() = default;
    /// A new menu for the row (the caller owns it), or null when the row offers none.
    [[nodiscard]] virtual std::unique_ptr<QMenu> menu() = 0;
};

/// A menu holding the one entry a performer describes: its title, the action name as the entry's
/// object name, no shortcut, always enabled; choosing it runs the performer's action. Null for
/// no entry.
[[nodiscard]] std::unique_ptr<QMenu> makeHistoryContextMenu(const std::optional<HRContextMenuItem> &entry);

/// The history's outline: a right click asks the row's cell for the menu, and no row draws a
/// disclosure triangle.
class RestorationOutlineView final : public EventHandleOutlineView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestorationOutlineView)

public:
    explicit RestorationOutlineView(QWidget *parent = nullptr);
    ~RestorationOutlineView() override;

    /// The outline's own menu, shown where no row's cell answers for the click (not owned; none
    /// by default).
    [[nodiscard]] QMenu *menu() const { return m_menu; }
    void setMenu(QMenu *menu) { m_menu = menu; }

    /// The menu for a click at `position` (outline coordinates): when a row is there and its
    /// column-0 cell exists and answers as a `MenuConfigurableCellView`, the cell's menu, which
    /// may be none; otherwise the outline's own menu. A cell's menu stays owned by the outline
    /// until the next request.
    [[nodiscard]] QMenu *menuForEvent(const QPoint &position);
    /// The zero rectangle for every row: the history's rows draw no disclosure triangles.
    [[nodiscard]] QRectF frameOfOutlineCellAtRow(int row) const;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    [[nodiscard]] MenuConfigurableCellView *menuCellAt(const QPoint &position);

    QPointer<QMenu> m_menu;
    std::unique_ptr<QMenu> m_cellMenu; // the menu of the last request that a cell gave
};

} // namespace purgo
