/*
 * Turns a set of style values into attributed titles. Modifiers write single fields of a
 * CustomButtonStyle, applyToGenerators copies the finished style into a normal and an alternate
 * generator, and a generator builds a string from whatever attributes it was given. A later
 * modifier overwrites an earlier one for the same field, so their order matters. Changing the
 * style alone does not alter the generators; applyToGenerators has to run again before the next
 * title is made.
 */
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/StyledText.h"

namespace purgo {

// ---- the empty generator ----------------------------------------------------------------------

AttributedString EmptyCustomButtonAttributedStringGenerator::attributedString(const QString &text) const
{
    // Only attributes that were set go into the map, which leaves the others to the defaults of
    // whoever draws the text.
    QVariantMap attributes;
    if (m_font)
        attributes.insert(TextAttribute::font, *m_font);
    // The colour is resolved here, so the string holds the one for the appearance in force when it
    // was made.
    if (m_foregroundColor)
        attributes.insert(TextAttribute::foregroundColor, m_foregroundColor->resolved());
    // The two offsets add up, and a missing one counts as 0: 1.5 and -0.5 give 1.0. With neither
    // set, the attribute is left out.
    if (m_baselineOffset || m_initialBaseLineOffset)
        attributes.insert(TextAttribute::baselineOffset,
                          double(m_baselineOffset.value_or(0.0f) + m_initialBaseLineOffset.value_or(0.0f)));
    if (m_underlineStyle)
        attributes.insert(TextAttribute::underlineStyle, *m_underlineStyle);
    if (m_paragraphStyle)
        attributes.insert(TextAttribute::paragraphStyle, QVariant::fromValue(*m_paragraphStyle));
    if (m_kern)
        attributes.insert(TextAttribute::kern, double(*m_kern));
    if (m_shadow)
        attributes.insert(TextAttribute::shadow, QVariant::fromValue(*m_shadow));
    // One run covers the whole text. Empty text, or a generator with no attributes set, gives a
    // string without runs.
    AttributedString result{text, {}};
    if (!attributes.isEmpty() && !text.isEmpty())
        result.runs.append({0, text.size(), attributes});
    return result;
}

// ---- the style --------------------------------------------------------------------------------

void CustomButtonStyle::applyToGenerators(CustomButtonAttributedStringGenerator &normal,
                                          CustomButtonAttributedStringGenerator &alternate)
{
    // Rebuilt from defaults on each call, so this style's paragraphStyle is an output: values
    // written to it directly are lost here.
    paragraphStyle = ParagraphStyle{};
    paragraphStyle.alignment = alignment;
    paragraphStyle.headIndent = headIndent;
    // The first line has an indent of its own, so it gets the same value to line up with the lines
    // after it.
    paragraphStyle.firstLineHeadIndent = headIndent;
    // The style keeps the tail indent as a positive inset, which calculateContentSize adds to the
    // width. The paragraph takes it negated, as Cocoa measures a negative tail indent back from
    // the trailing margin: an inset of 6 becomes -6.
    paragraphStyle.tailIndent = -tailIndent;
    paragraphStyle.lineBreakMode = lineBreakMode;
    paragraphStyle.tighteningFactorForTruncation = tighteningFactorForTruncation;
    paragraphStyle.allowsDefaultTighteningForTruncation = allowsDefaultTighteningForTruncation;
    // Without a font in the style, both generators keep the one they already have. The same holds
    // for kern below.
    if (font) {
        normal.setFont(font);
        alternate.setFont(font);
    }
    normal.setForegroundColor(textColor);
    // The alternate title falls back to the normal colour, and further down to the normal shadow,
    // so a style that sets only the normal values gives both titles the same look.
    alternate.setForegroundColor(alternateTextColor.value_or(textColor));
    for (CustomButtonAttributedStringGenerator *generator : {&normal, &alternate}) {
        generator->setBaselineOffset(fontBaselineOffset);
        generator->setInitialBaseLineOffset(initialBaseLineOffset);
        generator->setUnderlineStyle(underlineStyle);
        generator->setParagraphStyle(paragraphStyle);
        if (kern)
            generator->setKern(kern);
    }
    normal.setShadow(shadow);
    alternate.setShadow(alternateShadow ? alternateShadow : shadow);
}

// Wraps the cases into one modifier and keeps their order, which decides the result when two of
// them write the same field.
CustomButtonStyleModifierPtr CustomButtonStyle::modifier(const QList<CustomButtonStyleDefaultModifier> &cases)
{
    QList<CustomButtonStyleModifierPtr> modifiers;
    modifiers.reserve(cases.size());
    for (const CustomButtonStyleDefaultModifier &c : cases)
        modifiers.append(sharedModifier(c));
    return sharedModifier(CompoundCustomButtonStyleModifier(std::move(modifiers)));
}

// ---- modifiers --------------------------------------------------------------------------------

void CompoundCustomButtonStyleModifier::apply(CustomButtonStyle &style) const
{
    // Applied from first to last: textMargin(8, 6) followed by customHeadIndent(4) leaves a head
    // indent of 4 and a tail indent of 6. Null entries are skipped.
    for (const CustomButtonStyleModifierPtr &modifier : m_modifiers) {
        if (modifier)
            modifier->apply(style);
    }
}

using StyleDefaultModifierCase = CustomButtonStyleDefaultModifier;

// This factory and those below pair a case with the payload type that apply reads back for it.
// Float and double are different payload types, so a factory's parameter type must match the
// std::get in its case.
StyleDefaultModifierCase StyleDefaultModifierCase::font(const QFont &font)
{
    return {Case::font, font};
}
StyleDefaultModifierCase StyleDefaultModifierCase::kern(float kern)
{
    return {Case::kern, kern};
}
StyleDefaultModifierCase StyleDefaultModifierCase::baseLineOffset(float offset)
{
    return {Case::baseLineOffset, offset};
}
StyleDefaultModifierCase StyleDefaultModifierCase::initialBaseLineOffset(float offset)
{
    return {Case::initialBaseLineOffset, offset};
}
StyleDefaultModifierCase StyleDefaultModifierCase::lineBreakMode(LineBreakMode mode)
{
    return {Case::lineBreakMode, mode};
}
StyleDefaultModifierCase StyleDefaultModifierCase::textColor(const DynamicColor &colour)
{
    return {Case::textColor, colour};
}
StyleDefaultModifierCase StyleDefaultModifierCase::alternateTextColor(const DynamicColor &colour)
{
    return {Case::alternateTextColor, colour};
}
StyleDefaultModifierCase StyleDefaultModifierCase::alphaValueForDisabledState(double alpha)
{
    return {Case::alphaValueForDisabledState, alpha};
}
// Sets both indents at once, where customHeadIndent and customTailIndent each leave the other side
// as it was.
StyleDefaultModifierCase StyleDefaultModifierCase::textMargin(double head, double tail)
{
    return {Case::textMargin, std::pair(head, tail)};
}
StyleDefaultModifierCase StyleDefaultModifierCase::customHeadIndent(double indent)
{
    return {Case::customHeadIndent, indent};
}
StyleDefaultModifierCase StyleDefaultModifierCase::customTailIndent(double indent)
{
    return {Case::customTailIndent, indent};
}
StyleDefaultModifierCase StyleDefaultModifierCase::tighteningFactorForTruncation(float factor)
{
    return {Case::tighteningFactorForTruncation, factor};
}
StyleDefaultModifierCase StyleDefaultModifierCase::customImage(const QImage &image)
{
    return {Case::customImage, image};
}
StyleDefaultModifierCase StyleDefaultModifierCase::customAlternateImage(const QImage &image)
{
    return {Case::customAlternateImage, image};
}
StyleDefaultModifierCase StyleDefaultModifierCase::shadow(const Shadow &shadow)
{
    return {Case::shadow, shadow};
}
StyleDefaultModifierCase StyleDefaultModifierCase::alternateShadow(const Shadow &shadow)
{
    return {Case::alternateShadow, shadow};
}
StyleDefaultModifierCase StyleDefaultModifierCase::underlineStyle(int style)
{
    return {Case::underlineStyle, style};
}

void StyleDefaultModifierCase::apply(CustomButtonStyle &style) const
{
    // std::get throws std::bad_variant_access when the payload holds another type, so a new case
    // needs the same type here and in its factory. There is no default label, which lets compilers
    // warn about an enumerator left out.
    switch (m_case) {
    case Case::font:
        style.font = std::get<QFont>(m_payload);
        return;
    case Case::kern:
        style.kern = std::get<float>(m_payload);
        return;
    case Case::baseLineOffset:
        style.fontBaselineOffset = std::get<float>(m_payload);
        return;
    case Case::initialBaseLineOffset:
        style.initialBaseLineOffset = std::get<float>(m_payload);
        return;
    case Case::lineBreakMode:
        style.lineBreakMode = std::get<LineBreakMode>(m_payload);
        return;
    case Case::textColor:
        style.textColor = std::get<DynamicColor>(m_payload);
        return;
    case Case::alternateTextColor:
        style.alternateTextColor = std::get<DynamicColor>(m_payload);
        return;
    case Case::alphaValueForDisabledState:
        style.alphaValueForDisabledState = std::get<double>(m_payload);
        return;
    case Case::textMargin: {
        const auto [head, tail] = std::get<std::pair<double, double>>(m_payload);
        style.headIndent = head;
        style.tailIndent = tail;
        return;
    }
    case Case::customHeadIndent:
        style.headIndent = std::get<double>(m_payload);
        return;
    case Case::customTailIndent:
        style.tailIndent = std::get<double>(m_payload);
        return;
    case Case::tighteningFactorForTruncation:
        style.tighteningFactorForTruncation = std::get<float>(m_payload);
        return;
    case Case::customImage:
        style.image = std::get<QImage>(m_payload);
        return;
    case Case::customAlternateImage:
        style.alternateImage = std::get<QImage>(m_payload);
        return;
    case Case::shadow:
        style.shadow = std::get<Shadow>(m_payload);
        return;
    case Case::alternateShadow:
        style.alternateShadow = std::get<Shadow>(m_payload);
        return;
    case Case::underlineStyle:
        style.underlineStyle = std::get<int>(m_payload);
        return;
    }
}

// The flag records that an image was given, even a null one. Passing an empty QImage therefore
// clears the style's image, while never calling this leaves it alone.
void CustomButtonImageModifier::setImage(const QImage &image)
{
    m_image = image;
    m_imageWasChanged = true;
}

void CustomButtonImageModifier::setAlternateImage(const QImage &image)
{
    m_alternateImage = image;
    m_alternateImageWasChanged = true;
}

// The two images are independent: a modifier given only an alternate image keeps the style's
// normal one. Only the style changes here; CustomButtonImageModifier::applyTo also refreshes the
// button.
void CustomButtonImageModifier::apply(CustomButtonStyle &style) const
{
    if (m_imageWasChanged)
        style.image = m_image;
    if (m_alternateImageWasChanged)
        style.alternateImage = m_alternateImage;
}

} // namespace purgo
