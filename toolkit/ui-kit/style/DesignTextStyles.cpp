/*
 * Turns a FigmaTextStyle into what controls and text layout need: a button style, a map of text
 * attributes, a paragraph style or a monospaced font. The button style and the attributes get font
 * and kern from one helper, so both show the same values. The paragraph functions meet in
 * mutableParagraph().
 */
#include "toolkit/ui-kit/style/DesignTextStyles.h"

#include "toolkit/ui-kit/style/MarkupStyleBridge.h"

namespace purgo {

float resolvedKern(std::optional<float> kern, std::optional<float> correction, bool usesSystemFont,
                   FigmaTextStyle style)
{
    return TQFigmaStyles::resolvedKern(AppFigmaTextStyle(style), kern, correction, usesSystemFont);
}

namespace {

// Font and kern of a style as the bridge draws them under the default tag: the style's own kern
// passed as the given kern, plus the system-font correction.
std::pair<QFont, float> buttonFontAndKern(FigmaTextStyle style)
{
    const TextStyleData data = textStyleData(style);
    const TextStyleData::ResolvedFont font = data.makeFont();
    // This bridge lives only for the call. The kern is read back from it instead of being taken
    // straight from resolvedKern(), so the result is what the bridge holds for that tag; setting
    // and reading must therefore use the same tag.
    MarkupStyleBridge scratch;
    const QString tag = MarkupStyleBridge::DefaultTag();
    scratch.setFont(font.font, tag);
    scratch.setKern(resolvedKern(data.kern, std::nullopt, font.usesSystemFont, style), tag);
    scratch.setForegroundColor(color(FigmaColor::text_1).resolved(), tag);
    return {font.font, scratch.kernValue(tag)};
}

} // namespace

CustomButtonStyleModifierPtr makeFigmaButtonStyle(FigmaTextStyle style)
{
    const auto [font, kern] = buttonFontAndKern(style);
    // The kern is passed on even when the style defines none, unlike in textAttributes().
    return CustomButtonStyle::modifier(
        {CustomButtonStyleDefaultModifier::font(font), CustomButtonStyleDefaultModifier::kern(kern)});
}

QVariantMap textAttributes(FigmaTextStyle style)
{
    const auto [font, kern] = buttonFontAndKern(style);
    QVariantMap attributes{{TextAttribute::font, font}};
    // The test looks at the style's own kern, not at the computed number: a style without one
    // yields a map with the font alone. The value is stored as a double, so readers of the
    // QVariant find that type and not a float.
    if (textStyleData(style).kern)
        attributes.insert(TextAttribute::kern, double(kern));
    return attributes;
}

ParagraphStyle mutableParagraph(TextAlignment alignment, std::optional<double> lineHeight, LineBreakMode lineBreakMode)
{
    ParagraphStyle paragraph = TQFigmaStyles::makeParagraphStyle(alignment, lineHeight, lineBreakMode);
    // Set after makeParagraphStyle() so that it overrides whatever that call chose. Text too wide
    // for its line is then truncated without its letters being squeezed together first.
    paragraph.allowsDefaultTighteningForTruncation = false;
    return paragraph;
}

ParagraphStyle mutableParagraphWithStyle(FigmaTextStyle style, TextAlignment alignment, LineBreakMode lineBreakMode)
{
    // The line height comes from the style and may be absent, in which case the empty optional is
    // passed on. To use another height, call mutableParagraph() directly.
    return mutableParagraph(alignment, textStyleData(style).lineHeight, lineBreakMode);
}

QFont monospacedFontFor(FigmaTextStyle style)
{
    // Returns the font only; a caller that also wants the style's kern has to get it separately.
    return textStyleData(style).makeMonospacedFont();
}

} // namespace purgo
