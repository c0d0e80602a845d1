#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/Shadow.h"

#include <QtCore/QRectF>
#include <QtGui/QImage>

#include <functional>

class QPainter;

/// Small additions to images, screens, drawing and geometry that the kit's screens share.
namespace purgo {

class Button;
class MacOSVersion;

/// Whether the button's state is on (1); setting it sets on or off, only when the state differs,
/// so a mixed state gives way to either.
[[nodiscard]] bool checkBoxTicked(const Button &button);
void setCheckBoxTicked(Button &button, bool ticked);

/// Whether `image` is a template image (drawn in the colour of its surroundings): its text
/// "template" is "1" (images named "…Template" in the resources are loaded so).
[[nodiscard]] bool isTemplateImage(const QImage &image);
/// Marks `image` as a template image (or not).
void setTemplateImage(QImage &image, bool isTemplate);

/// A template image tinted in `colour` (resolved under the drawing appearance now): a new image of
/// the same size in which every visible pixel takes the colour and keeps its opacity. Any other
/// image is returned as it is (the same image data).
[[nodiscard]] QImage tintedWith(const QImage &image, const DynamicColor &colour);

/// Draws `image` tinted in `colour` into `rect`, resolving the colour at each call; the drawing
/// of an image whose colour follows the appearance of every draw.
using ImageDrawing = std::function<void(QPainter &painter, const QRectF &rect)>;
[[nodiscard]] ImageDrawing flexibleImageWith(const QImage &image, const DynamicColor &colour);

/// Executable-architecture constants of bundles.
namespace ExecutableArchitecture {
inline constexpr qint64 i386 = 7;
inline constexpr qint64 ppc = 18;
inline constexpr qint64 x86_64 = 16777223;
inline constexpr qint64 arm64 = 16777228;
inline constexpr qint64 ppc64 = 16777234;
} // namespace ExecutableArchitecture

/// The name of an executable-architecture constant: "x86_64", "arm64" (on system 11 and later,
/// "unknown" before), "i386", "ppc", "ppc64", else "unknown".
[[nodiscard]] QString architectureName(qint64 architecture, const MacOSVersion &system);
/// The architecture constant of this build's executable (0 for one without a constant).
[[nodiscard]] qint64 currentExecutableArchitecture();
/// The name of this program's architecture, as the support e-mail's system line shows it.
[[nodiscard]] QString executableArchitectureDescription();

/// True without a screen scale; otherwise whether it is above 1.
[[nodiscard]] bool isRetinaDisplay(std::optional<double> backingScaleFactor);

/// Saves `painter`'s state, runs `drawing`, restores the state.
void performWithSavedState(QPainter &painter, const std::function<void()> &drawing);

/// `rect` (bottom-up, as the platform's rectangles) with x + left, y + bottom, width − left −
/// right, height − top − bottom; not clamped. For a rectangle in Qt's coordinates (y down) use
/// `insetByInTopDown`, which adds `top` to y.
[[nodiscard]] QRectF insetBy(const QRectF &rect, const EdgeInsets &insets);
[[nodiscard]] QRectF insetByInTopDown(const QRectF &rect, const EdgeInsets &insets);

/// The process-wide clear shadow (a shadow whose colour is transparent); replaceable.
[[nodiscard]] Shadow &clearShadow();

} // namespace purgo
