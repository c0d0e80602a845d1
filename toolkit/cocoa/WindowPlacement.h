#pragma once

#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/WindowController.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

/// Placing windows on screens and over each other, and bringing a controller's window forward.
///
/// Positions given as numbers follow the platform's convention: origins relative to the bottom
/// left of a screen's visible frame, y growing upwards. They are turned into Qt's top-down
/// coordinates once, here (`toBottomUp` / `fromBottomUp`, about the primary screen's height).
/// Window positions are whole points: computed origins are rounded to the nearest point.
namespace purgo {

/// Where a window goes on a screen.
struct TQWindowPosition
{
    enum class Kind { custom, center };

    Kind kind = Kind::center;
    /// For `custom`: the frame origin relative to the visible frame's origin (bottom-up).
    QPointF origin;

    [[nodiscard]] static TQWindowPosition custom(const QPointF &origin) { return {Kind::custom, origin}; }
    [[nodiscard]] static TQWindowPosition center() { return {Kind::center, {}}; }
};

/// A Qt rectangle (top-down) in the platform's bottom-up global coordinates, and back.
[[nodiscard]] QRectF toBottomUp(const QRectF &qtRect);
[[nodiscard]] QRectF fromBottomUp(const QRectF &bottomUpRect);

/// Moves `window` to `position` on `screen` (none: the main screen, else the first screen; no
/// screen at all: it stays). A visible window already on that screen stays where it is.
void applyPosition(QWidget *window, const TQWindowPosition &position, const std::optional<ScreenInfo> &onScreen);
void tqPositionCenterOnScreen(QWidget *window, const std::optional<ScreenInfo> &screen);
void tqPositionCenterOnActiveScreen(QWidget *window);
void tqPositionCustomToX(QWidget *window, double x, double y, const std::optional<ScreenInfo> &onScreen);
/// … on the active screen.
void tqPositionCustomToX(QWidget *window, double x, double y);

/// Shows the controller's window and centres it over `ofTheWindow`.
void showWindowInTheCenter(WindowController &controller, QObject *sender, QWidget *ofTheWindow);
/// Centres the controller's window over `other` (frames in global coordinates).
void placeInTheCenterOfTheWindow(WindowController &controller, QWidget *other);
/// An open window is made key, brought to the front and moved to the active space (the handler
/// is not called); a closed one is shown, then `handler` runs.
void tqPresentWithAlreadyOpenedHandler(WindowController &controller, const std::function<void()> &handler);
void tqPresent(WindowController &controller);
void tqPositionWindowCenterOnScreen(WindowController &controller, const std::optional<ScreenInfo> &screen);
void tqPositionWindowCenterOnActiveScreen(WindowController &controller);
void tqPositionWindowCustomToX(WindowController &controller, double x, double y, const std::optional<ScreenInfo> &onScreen);
void tqPositionWindowCustomToX(WindowController &controller, double x, double y);

} // namespace purgo
