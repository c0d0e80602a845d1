#pragma once

#include "packages/cocoa/Unsmoothable.h"
#include "packages/cocoa/View.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <functional>
#include <memory>

namespace purgo {

class TableView;

/// A view shown in one cell of a table. Cells are made per row and column by the table's
/// delegate and kept until the table reloads.
class TableCellView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableCellView)

public:
    explicit TableCellView(QWidget *parent = nullptr) : View(parent) {}
    /// Called before a cell is handed out again for another row.
    virtual void prepareForReuse() {}

    [[nodiscard]] BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    /// Set by the row the cell sits in whenever the row's selection changes: `emphasized` while
    /// the row is selected, else `normal`.
    virtual void setBackgroundStyle(BackgroundStyle style) { m_backgroundStyle = style; }

private:
    BackgroundStyle m_backgroundStyle = BackgroundStyle::normal;
};

/// The view behind one row; it holds the row's cells.
class TableRowView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableRowView)

public:
    explicit TableRowView(QWidget *parent = nullptr) : View(parent) {}

    [[nodiscard]] bool isGroupRowStyle() const { return m_groupRowStyle; }
    void setGroupRowStyle(bool group) { m_groupRowStyle = group; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    /// Also gives the row's cells their background style.
    void setSelected(bool selected);

    /// Draws the selection of a selected row; the plain row draws none.
    virtual void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect);
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    bool m_groupRowStyle = false;
    bool m_selected = false;
};

/// What a table shows: the row count, the cell view of each row and column, row heights and group
/// rows.
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    [[nodiscard]] virtual int numberOfRows(const TableView &table) const = 0;
    /// A new cell view for (column, row); the table takes it.
    [[nodiscard]] virtual QWidget *viewForCell(TableView &table, int column, int row) = 0;
    [[nodiscard]] virtual double heightOfRow(const TableView &table, int row) const;
    [[nodiscard]] virtual bool isGroupRow(const TableView &table, int row) const;
    /// Whether a click may select `row`; −1 asks whether a click outside the rows may clear the
    /// selection. Yes unless answered otherwise; `selectRow` itself does not ask.
    [[nodiscard]] virtual bool shouldSelectRow(const TableView &table, int row) const;
    /// A new row view for `row` (the table takes it); null: a plain `TableRowView`.
    [[nodiscard]] virtual TableRowView *rowViewForRow(TableView &table, int row);
};

/// A view-based table: rows stacked from the top, each a `TableRowView` with one cell view per
/// column, made when first needed (visible or asked for). Put it in a scroll area
/// (`QScrollArea::setWidget`); its height is that of all its rows. A click on a row selects
/// it; a click outside every row clears the selection. Geometry is in the table's coordinates.
class TableView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableView)

public:
    /// The first row and the count of a run of rows.
    struct RowRange
    {
        int location = 0;
        int length = 0;
        friend bool operator==(const RowRange &, const RowRange &) = default;
    };

    explicit TableView(QWidget *parent = nullptr);
    ~TableView() override;

    /// The delegate (not owned).
    void setDelegate(TableViewDelegate *delegate);
    [[nodiscard]] TableViewDelegate *delegate() const { return m_delegate; }
    [[nodiscard]] int numberOfColumns() const { return m_columns; }
    void setNumberOfColumns(int columns);
    [[nodiscard]] double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    [[nodiscard]] bool floatsGroupRows() const { return m_floatsGroupRows; }
    void setFloatsGroupRows(bool floats) { m_floatsGroupRows = floats; }

    /// Drops every row and cell view and asks the delegate again.
    void reloadData();
    [[nodiscard]] int numberOfRows() const;

    [[nodiscard]] QRectF rectOfRow(int row) const;
    /// The row at `point`, or −1.
    [[nodiscard]] int rowAtPoint(const QPointF &point) const;
    [[nodiscard]] RowRange rowsInRect(const QRectF &rect) const;
    /// The part of the table its scroll area shows (the whole table outside a scroll area).
    [[nodiscard]] QRectF visibleRect() const;
    /// Scrolls so that `point` is at the top left of what the scroll area shows.
    void scrollPoint(const QPointF &point);

    /// The cell view of (column, row); made when `makeIfNecessary`, else null when not made yet.
    [[nodiscard]] QWidget *viewAtColumn(int column, int row, bool makeIfNecessary);
    [[nodiscard]] TableRowView *rowViewAtRow(int row, bool makeIfNecessary);

    [[nodiscard]] int selectedRow() const { return m_selectedRow; }
    /// Selects `row` (−1: nothing).
    void selectRow(int row);

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void selectionDidChange(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void updateHeight();
    void makeVisibleRows();
    void layoutRow(int row);

    TableViewDelegate *m_delegate = nullptr; // Not owned.
    int m_columns = 1;
    double m_rowHeight = 24.0;
    bool m_floatsGroupRows = false;
    int m_selectedRow = -1;
    QHash<int, QPointer<TableRowView>> m_rows;
};

} // namespace purgo
