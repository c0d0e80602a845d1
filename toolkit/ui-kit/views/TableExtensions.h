#pragma once

#include "toolkit/cocoa/TableView.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <functional>
#include <optional>

/// Table helpers of the application's older view layer: a cell that keeps a hover area in step,
/// a table whose empty space keeps the selection, and walks over the visible cells of column 0.
namespace purgo {

/// An enter or exit event made up for a view: type 8 (entered) or 9 (exited), at the pointer's
/// screen location, no modifiers, time 0, in the view's window.
struct MouseCrossingEvent
{
    int type = 0;
    QPointF locationInScreen;
    quint64 modifierFlags = 0;
    double timestamp = 0;
    qint64 windowNumber = 0;
    int eventNumber = 0;
    int trackingNumber = 0;
};

/// A cell view with a hover area over its bounds (enter and exit, pointer moves, in the key window
/// only) that it rebuilds when its size changes and when it is reused. Each rebuild reports the
/// hover state at once with a made-up enter or exit event; leaving the window reports an exit.
class TableCellViewWithTracking : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableCellViewWithTracking)

public:
    static constexpr int trackingOptions = 0x01 | 0x02 | 0x20;

    explicit TableCellViewWithTracking(QWidget *parent = nullptr);

    virtual void mouseEntered(const MouseCrossingEvent &event);
    virtual void mouseExited(const MouseCrossingEvent &event);

    /// Makes the hover area over the bounds and reports whether the pointer is over the cell.
    void createTrackingArea();
    void updateTrackingAreas();
    [[nodiscard]] QRect trackingRect() const { return m_trackingRect; }
    [[nodiscard]] MouseCrossingEvent createEventWithType(int type) const;

    void prepareForReuse() override;
    void viewDidMoveToWindow() override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void report(bool entered);

    QRect m_trackingRect;
    std::optional<bool> m_reportedInside; // what the last report said
};

/// A table on which a click outside every row does nothing, so the selection stays.
class TableviewNoEmptySelection : public TableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableviewNoEmptySelection)

public:
    explicit TableviewNoEmptySelection(QWidget *parent = nullptr) : TableView(parent) {}

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

/// Scrolls so that `row`'s top is at the top of what the table shows; below a floating group
/// row when the table floats them.
void scrollToMakeRowVisibleAtTop(TableView &table, qint64 row);
/// The rectangle (window coordinates) around the check boxes (tag 201) of the fully visible
/// rows, widened by 50 points; the zero rectangle when there are none.
[[nodiscard]] QRectF checkboxesRect(TableView &table);
/// The column-0 cells of the visible rows that lie wholly inside the scroll area, in row order.
[[nodiscard]] QList<QWidget *> visibleCellsArray(TableView &table);
/// Calls `block` with every row's column-0 cell (made when needed), whether it is fully visible,
/// and a stop flag; stops when the block sets it.
void iterateCells(TableView &table, const std::function<void(QWidget *cell, bool fullyVisible, bool *stop)> &block);

/// The tag that marks a check box in a cell (`setProperty("tag", 201)`).
inline constexpr int CheckboxTag = 201;

} // namespace purgo
