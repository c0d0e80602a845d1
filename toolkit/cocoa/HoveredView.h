#pragma once

#include "toolkit/cocoa/Event.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/TrackingArea.h"
#include "toolkit/cocoa/View.h"

#include <functional>

namespace purgo {

/// A view that draws nothing and tells its owner whether the pointer rests over it
/// (`onHoveredValueChanged`, called after every change of `isHovered`).
///
/// - Entering and leaving come from one tracking area over the bounds, active in the key window
///   (0x21). A view made in code gets its first area when `setIsTrackingEnable` is called; a form
///   installs it with `awakeFromNib`. Geometry changes rebuild an existing area and re-test.
/// - While hovered, a monitor of the application's mouse moves re-tests the visible part (the
///   pointer over the bounds and over an enclosing scroll area), so a view scrolled away from
///   under a still pointer stops being hovered at the next move. Not hovered: no monitor.
/// - The window resigning key ends the hover. Re-tests outside the monitor (showing, hiding with
///   `resetHoverOnHiding`, geometry changes) also need the window to be key.
/// - A destroyed view removes its monitor.
class NSHoveredView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NSHoveredView)

public:
    using State = HoverCustomButton::State;
    static constexpr quint32 trackingOptions =
        TrackingAreaOption::mouseEnteredAndExited | TrackingAreaOption::activeInKeyWindow; // 0x21

    explicit NSHoveredView(QWidget *parent = nullptr);
    ~NSHoveredView() override;

    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    [[nodiscard]] const std::function<void(bool)> &onHoveredValueChanged() const { return m_onHoveredValueChanged; }
    void setOnHoveredValueChanged(std::function<void(bool)> callback) { m_onHoveredValueChanged = std::move(callback); }
    [[nodiscard]] bool resetHoverOnHiding() const { return m_resetHoverOnHiding; }
    void setResetHoverOnHiding(bool reset) { m_resetHoverOnHiding = reset; }
    [[nodiscard]] bool isTrackingEnable() const { return m_isTrackingEnable; }
    /// Replaces the tracking area (none when false); the hover state stays. Runs on every call.
    void setIsTrackingEnable(bool enable);
    [[nodiscard]] const TrackingAreaPtr &trackingArea() const { return m_trackingArea; }
    /// Whether the mouse-move monitor is installed.
    [[nodiscard]] bool hasEventsMonitor() const { return m_eventsMonitor != nullptr; }

    void awakeFromNib() override;
    void updateTrackingAreas();
    void mouseEntered();
    void mouseExited();
    /// Re-tests: the pointer over the visible part of a view in the key window.
    void refreshHoverState();
    void userWindowDidResignKey(QWidget *window);
    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;

private:
    void setIsHovered(bool hovered);
    void replaceTrackingArea();
    void removeEventsMonitor();

    std::function<void(bool)> m_onHoveredValueChanged;
    LocalEventMonitor::Token m_eventsMonitor;
    bool m_isHovered = false;
    bool m_resetHoverOnHiding = false;
    TrackingAreaPtr m_trackingArea;
    bool m_isTrackingEnable = true;
    TrackingAreaTracker *m_tracker = nullptr; // child of the view
};

} // namespace purgo
