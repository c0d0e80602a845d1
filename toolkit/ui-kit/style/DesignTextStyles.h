#pragma once

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/figma-styles/FigmaStyles.h"

#include "foundation/base/TextAttributes.h"

#include <QtGui/QFont>

#include <optional>

/// The application's design text styles applied: the kern rule, paragraph styles, the font,
/// attributes and button look of a style. Bridges made from styles are in MarkupStyleBridge.h.
namespace purgo {

/// An application text style seen as the style package's text style (the calibration tool and
/// the package's generators take it).
class AppFigmaTextStyle final : public TQFigmaStyles::FigmaTextStyle
{
public:
    explicit AppFigmaTextStyle(purgo::FigmaTextStyle style) : m_style(style) {}
    [[nodiscard]] TextStyleData textStyleData() const override { return purgo::textStyleData(m_style); }
    [[nodiscard]] float kern() const override { return purgo::kern(m_style); }
    [[nodiscard]] float alternateKern() const override { return purgo::alternateKern(m_style); }
    [[nodiscard]] QString styleName() const override { return purgo::styleName(m_style); }

private:
    purgo::FigmaTextStyle m_style;
};

/// `kern` when given; else the style's design kern (0 when absent) minus `correction` when
/// given, else minus its system-font (`usesSystemFont`) or named-face table value.
[[nodiscard]] float resolvedKern(std::optional<float> kern, std::optional<float> correction, bool usesSystemFont,
                                 FigmaTextStyle style);

/// The button look of a style: its font, then its kern as a bridge draws it (the style's own
/// kern plus the system-font correction).
[[nodiscard]] CustomButtonStyleModifierPtr makeFigmaButtonStyle(FigmaTextStyle style);
/// The font of a style and, when the style has a kern, that kern as `makeFigmaButtonStyle` reads it.
[[nodiscard]] QVariantMap textAttributes(FigmaTextStyle style);

/// The default paragraph style with the alignment, no tightening for truncation, the line height
/// (when given) as both minimum and maximum, and the line-break mode.
[[nodiscard]] ParagraphStyle mutableParagraph(TextAlignment alignment, std::optional<double> lineHeight,
                                              LineBreakMode lineBreakMode);
/// The same with the style's own line height.
[[nodiscard]] ParagraphStyle mutableParagraphWithStyle(FigmaTextStyle style, TextAlignment alignment,
                                                       LineBreakMode lineBreakMode);
/// The monospaced system font of the style's size and weight.
[[nodiscard]] QFont monospacedFontFor(FigmaTextStyle style);

} // namespace purgo
