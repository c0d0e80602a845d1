#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/Qt>

#include <functional>
#include <optional>

class QWidget;

namespace purgo {

/// One display as the views see it. Rectangles are in Qt's global coordinates (origin at the top
/// left of the primary screen, y down); `visibleFrame` leaves out panels and docks.
struct ScreenInfo
{
    QString name;
    QRect frame;
    QRect visibleFrame;
    double backingScaleFactor = 1.0;

    friend bool operator==(const ScreenInfo &, const ScreenInfo &) = default;
};

/// The displays, the pointer and the keyboard modifiers, read from Qt. Tests replace the screen
/// list (to get a scale of 2, or no screen at all) and the modifier state; the pointer is
/// `QCursor::pos()`, which tests set with `QCursor::setPos`. GUI thread only.
class Screens final
{
public:
    /// Every screen, the primary one first.
    [[nodiscard]] static QList<ScreenInfo> screens();
    /// The screen a window lies on: the one holding the centre of its frame, else the one it
    /// overlaps most; none when it lies on no screen (or there is none).
    [[nodiscard]] static std::optional<ScreenInfo> screenOfWindow(const QWidget *window);
    /// The screen of the key (active) window; none without a key window.
    [[nodiscard]] static std::optional<ScreenInfo> mainScreen();
    /// The screen windows are placed on: the main screen, else the first screen, else none.
    [[nodiscard]] static std::optional<ScreenInfo> activeScreen();
    /// The primary screen's height: the line about which bottom-up (AppKit) coordinates flip.
    [[nodiscard]] static int primaryScreenHeight();

    /// The pointer in global coordinates.
    [[nodiscard]] static QPointF mouseLocation();
    /// The modifier keys held at the current event.
    [[nodiscard]] static Qt::KeyboardModifiers currentModifiers();

    /// Replaces the screen list (tests); none goes back to Qt's screens.
    static void setScreensForTesting(std::optional<QList<ScreenInfo>> screens);
    /// Replaces the modifier state (tests); an empty function goes back to Qt's.
    static void setModifiersForTesting(std::function<Qt::KeyboardModifiers()> modifiers);
};

} // namespace purgo
