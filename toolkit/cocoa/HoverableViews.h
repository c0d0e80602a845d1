#pragma once

#include "toolkit/cocoa/Event.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/cocoa/TrackingArea.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <optional>

/// Table cells and rows that follow the pointer, a table that never scrolls, and helpers to find
/// the row under a click and to make cell views from their interface files.
namespace purgo {

/// The hover of a cell or row: a tracking area over the visible part, active in the key window
/// (0x221), made at the first tracking update and kept; each tracking update (geometry changes of
/// the view or of the views around it, such as a scroll) re-tests the visible part. Every set of
/// `isHovered` asks for a redraw; the drawing is the subclass's.
class HoverTracking final
{
public:
    static constexpr quint32 trackingOptions = TrackingAreaOption::mouseEnteredAndExited
        | TrackingAreaOption::activeInKeyWindow | TrackingAreaOption::inVisibleRect; // 545

    /// `setHovered` stores the state and asks for the redraw.
    HoverTracking(QWidget *view, std::function<void(bool)> setHovered);

    void updateTrackingAreas();
    [[nodiscard]] const TrackingAreaPtr &hoverTrackingArea() const { return m_area; }

private:
    QWidget *m_view; // the owner
    std::function<void(bool)> m_setHovered;
    TrackingAreaTracker *m_tracker; // child of the view
    TrackingAreaPtr m_area;
};

/// A table cell that knows whether the pointer is over its visible part.
class HoverableCellView : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HoverableCellView)

public:
    explicit HoverableCellView(QWidget *parent = nullptr);

    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    /// Stores the state and asks for a redraw, also for an unchanged value.
    void setIsHovered(bool hovered);
    [[nodiscard]] const TrackingAreaPtr &hoverTrackingArea() const { return m_hover.hoverTrackingArea(); }
    void updateTrackingAreas() { m_hover.updateTrackingAreas(); }

private:
    bool m_isHovered = false;
    HoverTracking m_hover;
};

/// A table row that knows whether the pointer is over its visible part.
class HoverableTableRowView : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HoverableTableRowView)

public:
    explicit HoverableTableRowView(QWidget *parent = nullptr);

    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    void setIsHovered(bool hovered);
    [[nodiscard]] const TrackingAreaPtr &hoverTrackingArea() const { return m_hover.hoverTrackingArea(); }
    void updateTrackingAreas() { m_hover.updateTrackingAreas(); }

private:
    bool m_isHovered = false;
    HoverTracking m_hover;
};

/// A table cell with a switchable tracking area over its bounds (enter and exit in the key window,
/// 33; with moves 35) that calls `hoveredStateDidChange` whenever its hover state changes. The
/// state is the visible-part rule, re-tested at each event and at each rebuild (a tracking update,
/// a reuse, either switch being set). Switched off, it hears nothing and keeps its state.
class TableCellViewWithTrackingArea : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableCellViewWithTrackingArea)

public:
    /// Made as its interface file makes it: the area is built at once.
    explicit TableCellViewWithTrackingArea(QWidget *parent = nullptr);

    [[nodiscard]] bool isTrackingEnable() const { return m_isTrackingEnable; }
    virtual void setIsTrackingEnable(bool enable);
    [[nodiscard]] bool trackMouseMovedEvents() const { return m_trackMouseMovedEvents; }
    virtual void setTrackMouseMovedEvents(bool track);
    [[nodiscard]] virtual bool isHovered() const { return m_isHovered; }
    /// The installed area, or null.
    [[nodiscard]] TrackingAreaPtr installedTrackingArea() const;

    void awakeFromNib() override;
    void prepareForReuse() override;
    void updateTrackingAreas();
    virtual void rebuildTrackingArea();
    virtual void mouseEntered();
    virtual void mouseExited();
    virtual void mouseMoved();

protected:
    /// Called with the new value after the hover state changed; empty here.
    virtual void hoveredStateDidChange(bool hovered) { static_cast<void>(hovered); }

private:
    void recompute();

    bool m_isTrackingEnable = true;
    bool m_trackMouseMovedEvents = false;
    TrackingAreaPtr m_trackingArea;
    bool m_isHovered = false;
    TrackingAreaTracker *m_tracker; // child of the view
};

/// A table that takes scroll-wheel events and does nothing with them, so neither it nor a scroll
/// area around it scrolls.
class NotScrollableTableView : public TableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotScrollableTableView)

public:
    explicit NotScrollableTableView(QWidget *parent = nullptr) : TableView(parent) {}

protected:
    void wheelEvent(QWheelEvent *event) override;
};

/// The column at `point` of a table (its columns share its width equally), or −1.
[[nodiscard]] int columnAtPoint(const TableView &table, const QPointF &point);
/// The row under a mouse event's location in its window; none outside every row.
[[nodiscard]] std::optional<int> rowUnderMouse(const TableView &table, const Event &event);
[[nodiscard]] std::optional<int> columnUnderMouse(const TableView &table, const Event &event);

/// The owner an interface file of a cell view is loaded for: its builder makes the cell view and
/// hands it over with `setTopLevelView`; `owner` is the object the file was loaded for (the table).
class NibCellOwner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NibCellOwner)

public:
    explicit NibCellOwner(QObject *owner) : m_owner(owner) {}
    [[nodiscard]] QObject *owner() const { return m_owner; }
    void setTopLevelView(QWidget *view) { m_view = view; }
    [[nodiscard]] QWidget *topLevelView() const { return m_view; }

private:
    QPointer<QObject> m_owner;
    QPointer<QWidget> m_view;
};

/// The identifier of a view type: its class name without namespaces ("purgo::AppCell" → "AppCell").
[[nodiscard]] QString cellIdentifier(const QMetaObject &type);

/// Registers for each type the interface file of the same name (as `NibRegistry` knows it); a type
/// without one clears its identifier's registration.
void registerNibs(TableView &table, const QList<const QMetaObject *> &types);
/// The identifiers registered on `table`.
[[nodiscard]] QStringList registeredNibIdentifiers(const TableView &table);
/// A view made from the interface file registered for `type`; null when none is registered or the
/// file makes a view of another type. The caller owns the view.
[[nodiscard]] QWidget *makeRegisteredView(TableView &table, const QMetaObject &type);

template<typename T>
[[nodiscard]] T *makeRegisteredView(TableView &table)
{
    return qobject_cast<T *>(makeRegisteredView(table, T::staticMetaObject));
}

/// `makeRegisteredView`, else a new view of the type (made in code, without a parent) whose
/// identifier (`objectName`) is the type's identifier.
template<typename T>
[[nodiscard]] T *makeReusableView(TableView &table)
{
    if (T *view = makeRegisteredView<T>(table))
        return view;
    auto *view = new T();
    view->setObjectName(cellIdentifier(T::staticMetaObject));
    return view;
}

} // namespace purgo
