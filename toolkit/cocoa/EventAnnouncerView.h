#pragma once

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/TrackingArea.h"
#include "toolkit/cocoa/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtGui/QCursor>

#include <optional>

namespace purgo {

class TQEventAnnouncerView;

/// Receives what a `TQEventAnnouncerView` announces. Every call is optional: the defaults do
/// nothing, so a delegate overrides only what it wants to hear.
class TQEventAnnouncerViewDelegate
{
public:
    virtual ~TQEventAnnouncerViewDelegate() = default;
    virtual void isPressedChanged(TQEventAnnouncerView *view) { static_cast<void>(view); }
    virtual void isHoveredChanged(TQEventAnnouncerView *view) { static_cast<void>(view); }
    virtual void isInKeyWindowChanged(TQEventAnnouncerView *view) { static_cast<void>(view); }
    /// A click was released over the visible part of the view.
    virtual void shouldSelect(TQEventAnnouncerView *view) { static_cast<void>(view); }
};

/// A coloured view that turns pointer and window events into three announced states (pressed,
/// hovered, in the key window) and one event (`shouldSelect`, a click released over the view).
/// Every set of a state announces it, also when the value stays the same.
///
/// - Hover comes from one tracking area over the bounds, active also in an inactive window (0x81,
///   with moves 0x83 while `trackMouseMovedEvents`). The area exists only once tracking is
///   enabled: after `awakeFromNib`, or when `trackMouseMovedEvents` is set on a view made in code.
///   Geometry changes (of the view or of the views around it, as a scroll) rebuild an existing
///   area and re-test the hover against the visible part.
/// - A press sets `isPressed`; its release over the visible part asks `shouldSelect`, and a
///   hovered view released outside stops being hovered. A press whose window is hidden or goes
///   away ends without `shouldSelect`.
/// - While in a window the view watches that window's key state and size; the own window
///   resigning key drops the hover before `isInKeyWindow` is announced.
/// - `hoveredCusor` (spelled so), when set, is the widget's cursor while hovered and the arrow
///   otherwise; without it the view never touches the cursor.
///
/// The delegate must be a QObject; it is held weakly.
class TQEventAnnouncerView : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQEventAnnouncerView)

public:
    static constexpr quint32 trackingOptions =
        TrackingAreaOption::mouseEnteredAndExited | TrackingAreaOption::activeAlways; // 0x81

    /// A view made in code: tracking is enabled, but no area exists yet.
    explicit TQEventAnnouncerView(QWidget *parent = nullptr);
    /// A view as a form makes it (tracking enabled only by `awakeFromNib`).
    struct FromForm
    {
    };
    TQEventAnnouncerView(FromForm, QWidget *parent = nullptr);
    ~TQEventAnnouncerView() override;

    [[nodiscard]] TQEventAnnouncerViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TQEventAnnouncerViewDelegate *delegate) { m_delegate.set(delegate); }

    [[nodiscard]] bool isPressed() const { return m_isPressed; }
    void setIsPressed(bool pressed);
    [[nodiscard]] bool isInKeyWindow() const { return m_isInKeyWindow; }
    void setIsInKeyWindow(bool inKeyWindow);
    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    void setIsHovered(bool hovered);
    [[nodiscard]] const std::optional<QCursor> &hoveredCusor() const { return m_hoveredCusor; }
    void setHoveredCusor(const std::optional<QCursor> &cursor) { m_hoveredCusor = cursor; }
    [[nodiscard]] bool trackMouseMovedEvents() const { return m_trackMouseMovedEvents; }
    void setTrackMouseMovedEvents(bool track);
    [[nodiscard]] bool isObservingWindow() const { return m_isObservingWindow; }
    [[nodiscard]] const TrackingAreaPtr &trackingArea() const { return m_trackingArea; }
    [[nodiscard]] bool isTrackingEnable() const { return m_isTrackingEnable; }

    void awakeFromNib() override;
    void viewDidMoveToWindow() override;
    /// Rebuilds an existing tracking area over the bounds, then re-tests the hover.
    void updateTrackingAreas();

    void mouseEntered();
    void mouseExited();
    void mouseMoved();
    /// Ends a press: announced, then `shouldSelect` when released over the visible part, then a
    /// hovered view that the pointer left stops being hovered. Nothing unless pressed.
    void handleMouseRelease();

    void userWindowDidBecomeKey();
    void userWindowDidResignKey(QWidget *window);
    void windowDidResize();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildTrackingArea();
    void stopObservingWindow();
    /// Ends a press without a release (its window went away).
    void cancelPress();
    [[nodiscard]] bool windowIsKey() const;

    WeakDelegate<TQEventAnnouncerViewDelegate> m_delegate;
    bool m_isPressed = false;
    bool m_isInKeyWindow = false;
    bool m_isHovered = false;
    std::optional<QCursor> m_hoveredCusor;
    bool m_trackMouseMovedEvents = false;
    bool m_isObservingWindow = false;
    TrackingAreaPtr m_trackingArea;
    bool m_isTrackingEnable = false;
    TrackingAreaTracker *m_tracker = nullptr; // child of the view
    QPointer<QWidget> m_observedWindow;
};

} // namespace purgo
