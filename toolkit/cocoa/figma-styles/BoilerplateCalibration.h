#pragma once

#include "toolkit/cocoa/figma-styles/FigmaStyles.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QTextStream;

namespace purgo::TQFigmaStyles {

/// Measures the letter-spacing corrections of a list of text styles again: for each style, the
/// correction for which the boilerplate sentence set in the style is exactly as wide as the design
/// says (`boilerplateWidth`), found by bisection between −5 and +5 (a larger correction narrows
/// the text). One pass with system fonts (the `kern` table) and one with the named faces (the
/// `alternateKern` table); a pass prints its whole table as source lines ("case .title_1: return
/// -2.0473") when any value moved by more than 0.001, and nothing otherwise. A style that falls
/// back to the system font in the named-face pass never counts as moved. A developer tool.
class FigmaTextStyleBoilerplateString final
{
public:
    using Styles = QList<std::shared_ptr<const FigmaTextStyle>>;
    /// The width of the sentence in a style with a correction; empty: `measureWidth`.
    using Measure = std::function<double(const FigmaTextStyle &, float correction)>;

    /// Both passes, printed to `out`; the fonts manager's `forceSystem` is put back afterwards.
    static void generate(const Styles &styles, QTextStream &out, const Measure &measure = {});
    /// One pass: the lines it prints (none when nothing moved).
    [[nodiscard]] static QStringList runPass(const Styles &styles, bool forceSystem, const Measure &measure = {});
    /// The correction of one style under the current `forceSystem`.
    [[nodiscard]] static float calibrate(const FigmaTextStyle &textStyle, const Measure &measure = {});
    /// The drawn width of the boilerplate sentence through a bridge made for the style with the
    /// correction (white, left-aligned, truncating at the tail, the style's own line height).
    [[nodiscard]] static double measureWidth(const FigmaTextStyle &textStyle, float correction);
};

} // namespace purgo::TQFigmaStyles
