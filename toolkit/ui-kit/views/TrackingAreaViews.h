#pragma once

#include "toolkit/cocoa/TableView.h"
#include "toolkit/cocoa/TrackingArea.h"
#include "toolkit/cocoa/View.h"

/// Views with one tracking area over their bounds (enter and exit, moves, in the key window: 35)
/// that set a flag from the pointer and call `mouseOverStateDidChange` after every assignment of
/// it, also an unchanged one. Each tracking update (geometry changes, a reuse) replaces the area
/// with one over the current bounds.
namespace purgo {

/// A table cell; its flag is `isMouseOverCell` (true on entering, false on leaving).
class PGTableCellViewWithTrackingArea : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PGTableCellViewWithTrackingArea)

public:
    static constexpr quint32 trackingOptions = TrackingAreaOption::mouseEnteredAndExited
        | TrackingAreaOption::mouseMoved | TrackingAreaOption::activeInKeyWindow;

    explicit PGTableCellViewWithTrackingArea(QWidget *parent = nullptr);

    [[nodiscard]] bool isMouseOverCell() const { return m_isMouseOverCell; }
    void setIsMouseOverCell(bool over);
    [[nodiscard]] const TrackingAreaPtr &trackingArea() const { return m_trackingArea; }
    /// The areas installed on the cell (one).
    [[nodiscard]] const QList<TrackingAreaPtr> &trackingAreas() const { return m_tracker->trackingAreas(); }

    void prepareForReuse() override;
    void updateTrackingAreas();
    void recreateTrackingArea();
    virtual void mouseEntered();
    virtual void mouseExited();

protected:
    virtual void mouseOverStateDidChange() {}

private:
    bool m_isMouseOverCell = false;
    TrackingAreaPtr m_trackingArea;
    TrackingAreaTracker *m_tracker; // child of the view
};

/// A plain view; its flag is `isMouseOver`, also re-tested against the visible part on every move.
class NSViewWithTrackingArea : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NSViewWithTrackingArea)

public:
    static constexpr quint32 trackingOptions = PGTableCellViewWithTrackingArea::trackingOptions;

    explicit NSViewWithTrackingArea(QWidget *parent = nullptr);

    [[nodiscard]] bool isMouseOver() const { return m_isMouseOver; }
    void setIsMouseOver(bool over);
    [[nodiscard]] const TrackingAreaPtr &trackingArea() const { return m_trackingArea; }
    [[nodiscard]] const QList<TrackingAreaPtr> &trackingAreas() const { return m_tracker->trackingAreas(); }

    void awakeFromNib() override;
    void updateTrackingAreas();
    void recreateTrackingArea();
    /// The flag = the pointer over the visible part.
    void refreshMouseOverState();
    virtual void mouseEntered();
    virtual void mouseExited();
    virtual void mouseMoved();

protected:
    virtual void mouseOverStateDidChange() {}

private:
    bool m_isMouseOver = false;
    TrackingAreaPtr m_trackingArea;
    TrackingAreaTracker *m_tracker; // child of the view
};

} // namespace purgo
