#pragma once

// Contrast of the texts in a rendered picture, as a reader sees it (WCAG 2 contrast ratio).
//
//     const QImage picture = window->grab().toImage();
//     const auto poor = lowContrastTexts(window, picture, 4.5);
//     EXPECT_TRUE(poor.isEmpty()) << describe(poor).toStdString();

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>
#include <optional>

class QWidget;

namespace purgo::test {

/// WCAG 2 relative luminance of an sRGB colour (alpha ignored), 0 (black) … 1 (white).
[[nodiscard]] double relativeLuminance(const QColor &colour);
/// WCAG 2 contrast ratio of two colours, 1 … 21, the same whichever comes first.
[[nodiscard]] double contrastRatio(const QColor &a, const QColor &b);

/// What a text's rectangle shows: the colour most of it has (the ground), the pixel that stands
/// out most against it (the core of a glyph: anti-aliased edges lie between the two) and their
/// contrast ratio.
struct MeasuredContrast
{
    QColor background;
    QColor text;
    double ratio = 1.0;
};
/// Measures `rect` of `picture` (clipped to the picture); none for an empty rectangle. Pixels
/// are taken opaque: a picture should be grabbed from a window that paints its ground.
[[nodiscard]] std::optional<MeasuredContrast> measureContrast(const QImage &picture, const QRect &rect);

/// A text shown by a widget, with the widget's rectangle in the picture's coordinates.
struct ShownText
{
    const QWidget *widget = nullptr;
    QString text;
    QRect rect;
};
/// The text a widget shows itself (not its children's); empty when it shows none.
using TextOf = std::function<QString(const QWidget *)>;
/// The text of Qt's own widgets: labels with text, buttons, line edits (their text, else their
/// placeholder), combo boxes; empty for any other widget.
[[nodiscard]] QString standardTextOf(const QWidget *widget);

/// Every text shown under `root` (itself included) that a reader can see: the widget and its
/// parents visible, enabled (WCAG exempts inactive controls, so disabled texts are left out),
/// not fully transparent, inside `root`. `textOf` names what each widget shows; widgets for
/// which `exempt` answers true (decorative illustrations) are left out with their children.
[[nodiscard]] QList<ShownText> shownTexts(const QWidget *root, const TextOf &textOf = standardTextOf,
                                          const std::function<bool(const QWidget *)> &exempt = {});

/// A text under the required contrast, with what was measured.
struct PoorContrast
{
    ShownText shown;
    MeasuredContrast measured;
};
/// The texts of `texts` whose rectangle in `picture` measures under `minimum`. A rectangle 20 to
/// 48 pixels high is measured without a sixth of its height on each side, so the corners around
/// a button's rounded face do not count as letters.
[[nodiscard]] QList<PoorContrast> poorContrasts(const QImage &picture, const QList<ShownText> &texts, double minimum);
/// The same for every shown text under `root`, `picture` being `root`'s grab.
[[nodiscard]] QList<PoorContrast> lowContrastTexts(const QWidget *root, const QImage &picture, double minimum,
                                                   const TextOf &textOf = standardTextOf,
                                                   const std::function<bool(const QWidget *)> &exempt = {});
/// One line per text: its widget's class and object name, the text, both colours and the ratio.
[[nodiscard]] QString describe(const QList<PoorContrast> &poor);

} // namespace purgo::test
