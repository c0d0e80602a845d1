#pragma once

#include "toolkit/cocoa/BackgroundStyle.h"
#include "toolkit/cocoa/View.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <vector>

namespace purgo {

class TableView;

/// A view shown in one cell of a table. Cells are made per row and column by the table's
/// delegate while their row is on screen; a cell the delegate took from
/// `TableView::makeViewWithIdentifier` goes back to the table's reuse queue when its row leaves
/// the screen, every other cell goes with its row.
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
    /// A cell view for (column, row), configured for that row: a new one, or one taken from
    /// `TableView::makeViewWithIdentifier`; the table takes it.
    [[nodiscard]] virtual QWidget *viewForCell(TableView &table, int column, int row) = 0;
    [[nodiscard]] virtual double heightOfRow(const TableView &table, int row) const;
    [[nodiscard]] virtual bool isGroupRow(const TableView &table, int row) const;
    /// Whether a click may select `row`; −1 asks whether a click outside the rows may clear the
    /// selection. Yes unless answered otherwise; `selectRow` itself does not ask.
    [[nodiscard]] virtual bool shouldSelectRow(const TableView &table, int row) const;
    /// A new row view for `row` (the table takes it); null: a plain `TableRowView`.
    [[nodiscard]] virtual TableRowView *rowViewForRow(TableView &table, int row);
    /// What `row` shows, by identity, so that its row view may stay across `reloadData`: a row
    /// made during a reload whose object (not null) a row showed before takes that row's view,
    /// moved to its new place, when `canReuseRowView` agrees. Null unless answered otherwise:
    /// each reload makes new row views.
    [[nodiscard]] virtual const void *identityOfRow(const TableView &table, int row) const;
    /// Whether `view`, which showed the object of `row` before the reload, may go on as the view
    /// of `row`: only when `rowViewForRow` would make a view of the same kind (an object's address
    /// may come back for another object). No unless answered otherwise.
    [[nodiscard]] virtual bool canReuseRowView(const TableView &table, const TableRowView &view, int row) const;
};

/// A view-based table: rows stacked from the top, each a `TableRowView` with one cell view per
/// column, made when needed (visible or asked for). Put it in a scroll area
/// (`QScrollArea::setWidget`); its height is that of all its rows. Only the rows on screen and a
/// few beside them keep their views: whenever the table scrolls, resizes or reloads, the views of
/// the other rows go (cells with an identifier the delegate asked for into the reuse queue, see
/// `makeViewWithIdentifier`), so a view asked for outside the screen lives until then. A reload
/// asks the delegate again for every row it makes; a row view may stay for the object it showed
/// (`TableViewDelegate::identityOfRow`), and a cell the delegate hands back to the row view it
/// already sits in stays there. Row heights are read once and kept until `reloadData`,
/// `noteHeightOfRowsChanged` or a change of width. A click on a row selects it; a click outside
/// every row clears the selection. Geometry is in the table's coordinates.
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

    /// Lets go of every row and cell view and asks the delegate again for the rows it makes. The
    /// views of rows whose object comes back (`TableViewDelegate::identityOfRow` and
    /// `canReuseRowView`) stay for that object's row, and their cells wait in the reuse queue for
    /// the delegate to take them back; every other view goes as when it leaves the screen.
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
    /// A cell view with the object name `identifier` that left the screen with its row (or,
    /// during a reload, one still in a row view waiting for its object), ready for the delegate
    /// to configure for another row (`TableCellView::prepareForReuse` already called); null when
    /// none waits, and the delegate makes a new one with that object name. The cell that left
    /// last comes first, those in rows likely to show their objects again last. From the first
    /// call on, cells named `identifier` go to the queue instead of away.
    [[nodiscard]] QWidget *makeViewWithIdentifier(const QString &identifier);
    /// The same, taking first a waiting view that `preferred` accepts (the one that showed the
    /// same content last, which then has least to change), else any.
    [[nodiscard]] QWidget *makeViewWithIdentifier(const QString &identifier, const std::function<bool(const QWidget &)> &preferred);
    /// Reads the row heights from the delegate again and lays the rows out anew.
    void noteHeightOfRowsChanged();
    /// How many rows beside those on screen keep their views.
    static constexpr int KeptRowsBeside = 4;

    [[nodiscard]] int selectedRow() const { return m_selectedRow; }
    /// Selects `row` (−1: nothing).
    void selectRow(int row);

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void selectionDidChange(int row);
    /// A double click with the left button on `row`.
    void rowDoubleClicked(int row);

protected:
    /// The delegate goes without a reload: for a view that is being destroyed, whose rows must
    /// not be rebuilt (a new child widget then would meet half-destroyed parents).
    void forgetDelegate() { m_delegate = nullptr; }
    /// Lets go of every row's views at once, so that the next `reloadData` keeps none: for
    /// another delegate or data source, which may name the same objects and yet make other views.
    void letGoOfRowViews();
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// The views of a row: the row view, its cell per column (null where the delegate gave
    /// none) and the object it shows.
    struct Row
    {
        QPointer<TableRowView> view;
        QList<QPointer<QWidget>> cells;
        const void *identity = nullptr;
    };

    void updateHeight();
    /// Watches the viewport the table stands in (its parent), whose growing shows more rows.
    void watchViewport();
    /// Makes the rows on screen and lets go of those away from it.
    void makeVisibleRows();
    void layoutRow(int row);
    /// Lets go of the views of `rows`: their cells into the reuse queue where it takes them.
    void dropRows(const QList<int> &rows);
    /// Lets go of a row's views: the cells still in it into the reuse queue where it takes them
    /// (a queue holding at most `queueLimit`), the rest with the row view.
    void dropRow(const Row &row, qsizetype queueLimit);
    /// Puts `cell` (out of its row) on the shelf at the back of its queue, or deletes it when its
    /// identifier has no queue.
    void shelveCell(QWidget *cell, qsizetype queueLimit);
    /// The hidden parent of the queued cells.
    void makeReuseShelf();
    /// How many cells a queue holds at most: no more than there were rows with views.
    [[nodiscard]] qsizetype queueLimit() const;
    /// Top of each row and, last, the height of all rows; read from the delegate when stale.
    const std::vector<double> &rowOffsets() const;
    void invalidateRowOffsets() { m_offsetsValid = false; }

    TableViewDelegate *m_delegate = nullptr; // Not owned.
    int m_columns = 1;
    double m_rowHeight = 24.0;
    bool m_floatsGroupRows = false;
    int m_selectedRow = -1;
    QHash<int, Row> m_rows;
    /// During a reload, the rows from before it that may come back, by the object they showed.
    QHash<const void *, Row> m_waiting;
    /// During a reload, the views of waiting rows whose objects are likely to be shown again.
    QSet<const QWidget *> m_rowViewsComingBack;
    QHash<QString, QList<QPointer<QWidget>>> m_reuseQueue;
    QWidget *m_reuseShelf = nullptr; // the queued cells' parent, never shown
    QPointer<QWidget> m_watchedViewport;
    mutable std::vector<double> m_offsets;
    mutable bool m_offsetsValid = false;
};

} // namespace purgo
