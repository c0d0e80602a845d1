#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/BackgroundStyle.h"
#include "toolkit/cocoa/Shadow.h"

#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtCore/QList>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

/// The look of a `CustomButton` as data: the title generators the button builds its titles with,
/// the style that writes itself into them, and the modifiers that change a style.
///
///     auto look = CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(Qt::white),
///                                              CustomButtonStyleDefaultModifier::textMargin(10, 10)});
///     button.applyStyleModifier(*look);
namespace purgo {

class CustomButton;

/// A title generator of a `CustomButton`: an `AttributedStringGenerator` whose attributes the
/// button's style sets. Unset properties add no attribute.
class CustomButtonAttributedStringGenerator : public AttributedStringGenerator
{
public:
    [[nodiscard]] virtual std::optional<QFont> font() const = 0;
    virtual void setFont(const std::optional<QFont> &font) = 0;
    [[nodiscard]] virtual std::optional<DynamicColor> foregroundColor() const = 0;
    virtual void setForegroundColor(const std::optional<DynamicColor> &colour) = 0;
    [[nodiscard]] virtual std::optional<float> baselineOffset() const = 0;
    virtual void setBaselineOffset(std::optional<float> offset) = 0;
    [[nodiscard]] virtual std::optional<float> initialBaseLineOffset() const = 0;
    virtual void setInitialBaseLineOffset(std::optional<float> offset) = 0;
    /// An `UnderlineStyle` value.
    [[nodiscard]] virtual std::optional<int> underlineStyle() const = 0;
    virtual void setUnderlineStyle(std::optional<int> style) = 0;
    [[nodiscard]] virtual std::optional<ParagraphStyle> paragraphStyle() const = 0;
    virtual void setParagraphStyle(const std::optional<ParagraphStyle> &style) = 0;
    [[nodiscard]] virtual std::optional<float> kern() const = 0;
    virtual void setKern(std::optional<float> kern) = 0;
    [[nodiscard]] virtual std::optional<Shadow> shadow() const = 0;
    virtual void setShadow(const std::optional<Shadow> &shadow) = 0;
};
using CustomButtonAttributedStringGeneratorPtr = std::shared_ptr<CustomButtonAttributedStringGenerator>;

/// The generator every `CustomButton` starts with: one field per property, all unset at first.
/// `attributedString` gives the whole text the attributes that are set (the baseline offset is
/// the sum of the two offsets, an unset one counting 0, present when either is set); `prepare`
/// returns the text unchanged. Colours resolve against the current appearance when a title is
/// made.
class EmptyCustomButtonAttributedStringGenerator final : public CustomButtonAttributedStringGenerator
{
public:
    [[nodiscard]] AttributedString attributedString(const QString &text) const override;
    [[nodiscard]] QString prepare(const QString &text) const override { return text; }

    [[nodiscard]] std::optional<QFont> font() const override { return m_font; }
    void setFont(const std::optional<QFont> &font) override { m_font = font; }
    [[nodiscard]] std::optional<DynamicColor> foregroundColor() const override { return m_foregroundColor; }
    void setForegroundColor(const std::optional<DynamicColor> &colour) override { m_foregroundColor = colour; }
    [[nodiscard]] std::optional<float> baselineOffset() const override { return m_baselineOffset; }
    void setBaselineOffset(std::optional<float> offset) override { m_baselineOffset = offset; }
    [[nodiscard]] std::optional<float> initialBaseLineOffset() const override { return m_initialBaseLineOffset; }
    void setInitialBaseLineOffset(std::optional<float> offset) override { m_initialBaseLineOffset = offset; }
    [[nodiscard]] std::optional<int> underlineStyle() const override { return m_underlineStyle; }
    void setUnderlineStyle(std::optional<int> style) override { m_underlineStyle = style; }
    [[nodiscard]] std::optional<ParagraphStyle> paragraphStyle() const override { return m_paragraphStyle; }
    void setParagraphStyle(const std::optional<ParagraphStyle> &style) override { m_paragraphStyle = style; }
    [[nodiscard]] std::optional<float> kern() const override { return m_kern; }
    void setKern(std::optional<float> kern) override { m_kern = kern; }
    [[nodiscard]] std::optional<Shadow> shadow() const override { return m_shadow; }
    void setShadow(const std::optional<Shadow> &shadow) override { m_shadow = shadow; }

private:
    std::optional<QFont> m_font;
    std::optional<DynamicColor> m_foregroundColor;
    std::optional<float> m_baselineOffset;
    std::optional<float> m_initialBaseLineOffset;
    std::optional<int> m_underlineStyle;
    std::optional<ParagraphStyle> m_paragraphStyle;
    std::optional<float> m_kern;
    std::optional<Shadow> m_shadow;
};

class CustomButtonStyleDefaultModifier;
class CustomButtonStyleModifier;
using CustomButtonStyleModifierPtr = std::shared_ptr<const CustomButtonStyleModifier>;

/// The complete look of one `CustomButton`; each button owns one and modifiers change it in
/// place. A null image is no image. `horizontalContentSizeIncrease` and the indents widen the
/// button's intrinsic size.
class CustomButtonStyle final
{
public:
    std::optional<QFont> font;
    DynamicColor textColor = QColor(Qt::black);
    /// None: `textColor`.
    std::optional<DynamicColor> alternateTextColor;
    float fontBaselineOffset = 0.0f;
    float initialBaseLineOffset = 0.0f;
    double horizontalContentSizeIncrease = 0.0;
    std::optional<double> minContentWidth;
    double headIndent = 0.0;
    double tailIndent = 0.0;
    TextAlignment alignment = TextAlignment::natural;
    LineBreakMode lineBreakMode = LineBreakMode::byClipping;
    bool allowsDefaultTighteningForTruncation = false;
    float tighteningFactorForTruncation = 1.0f;
    double alphaValueForDisabledState = 0.5;
    QImage image;
    QImage alternateImage;
    BackgroundStyle backgroundStyle = BackgroundStyle::normal;
    int underlineStyle = underlineStyleNone;
    std::optional<float> kern;
    std::optional<Shadow> shadow;
    /// None: `shadow`.
    std::optional<Shadow> alternateShadow;
    /// Rebuilt from the fields above on every `applyToGenerators`.
    ParagraphStyle paragraphStyle;

    /// Writes the style into the two title generators (the normal and the pressed title): the
    /// paragraph style rebuilt from the defaults with the alignment, indents (the tail indent
    /// negated: measured from the trailing edge), line breaking and tightening; the font and the
    /// kern only when set; colours, offsets, underline and shadows always.
    void applyToGenerators(CustomButtonAttributedStringGenerator &normal,
                           CustomButtonAttributedStringGenerator &alternate);

    /// The compound of `cases`, applied in list order.
    [[nodiscard]] static CustomButtonStyleModifierPtr modifier(const QList<CustomButtonStyleDefaultModifier> &cases);
};
using CustomButtonStylePtr = std::shared_ptr<CustomButtonStyle>;

/// Something that changes a style in place.
class CustomButtonStyleModifier
{
public:
    virtual ~CustomButtonStyleModifier() = default;
    virtual void apply(CustomButtonStyle &style) const = 0;
};

/// An ordered list of modifiers, applied first to last (a later one wins on the same field).
class CompoundCustomButtonStyleModifier final : public CustomButtonStyleModifier
{
public:
    explicit CompoundCustomButtonStyleModifier(QList<CustomButtonStyleModifierPtr> modifiers = {})
        : m_modifiers(std::move(modifiers))
    {
    }
    [[nodiscard]] const QList<CustomButtonStyleModifierPtr> &modifiers() const { return m_modifiers; }
    void apply(CustomButtonStyle &style) const override;

private:
    const QList<CustomButtonStyleModifierPtr> m_modifiers;
};

/// One field of the style set to one value. No case touches the alignment, the tightening flag,
/// the size increase, the minimum width, the background style or the paragraph style, and no
/// case clears a font, kern, alternate colour or shadow once set.
class CustomButtonStyleDefaultModifier final : public CustomButtonStyleModifier
{
public:
    enum class Case {
        font,
        kern,
        baseLineOffset,
        initialBaseLineOffset,
        lineBreakMode,
        textColor,
        alternateTextColor,
        alphaValueForDisabledState,
        textMargin,
        customHeadIndent,
        customTailIndent,
        tighteningFactorForTruncation,
        customImage,
        customAlternateImage,
        shadow,
        alternateShadow,
        underlineStyle,
    };

    [[nodiscard]] static CustomButtonStyleDefaultModifier font(const QFont &font);
    [[nodiscard]] static CustomButtonStyleDefaultModifier kern(float kern);
    [[nodiscard]] static CustomButtonStyleDefaultModifier baseLineOffset(float offset);
    [[nodiscard]] static CustomButtonStyleDefaultModifier initialBaseLineOffset(float offset);
    [[nodiscard]] static CustomButtonStyleDefaultModifier lineBreakMode(LineBreakMode mode);
    [[nodiscard]] static CustomButtonStyleDefaultModifier textColor(const DynamicColor &colour);
    [[nodiscard]] static CustomButtonStyleDefaultModifier alternateTextColor(const DynamicColor &colour);
    [[nodiscard]] static CustomButtonStyleDefaultModifier alphaValueForDisabledState(double alpha);
    [[nodiscard]] static CustomButtonStyleDefaultModifier textMargin(double head, double tail);
    [[nodiscard]] static CustomButtonStyleDefaultModifier customHeadIndent(double indent);
    [[nodiscard]] static CustomButtonStyleDefaultModifier customTailIndent(double indent);
    [[nodiscard]] static CustomButtonStyleDefaultModifier tighteningFactorForTruncation(float factor);
    /// A null image removes the style's image.
    [[nodiscard]] static CustomButtonStyleDefaultModifier customImage(const QImage &image);
    [[nodiscard]] static CustomButtonStyleDefaultModifier customAlternateImage(const QImage &image);
    [[nodiscard]] static CustomButtonStyleDefaultModifier shadow(const Shadow &shadow);
    [[nodiscard]] static CustomButtonStyleDefaultModifier alternateShadow(const Shadow &shadow);
    [[nodiscard]] static CustomButtonStyleDefaultModifier underlineStyle(int style);

    [[nodiscard]] Case kind() const { return m_case; }
    void apply(CustomButtonStyle &style) const override;

private:
    using Payload = std::variant<QFont, float, double, LineBreakMode, DynamicColor, std::pair<double, double>, QImage,
                                 Shadow, int>;
    CustomButtonStyleDefaultModifier(Case kind, Payload payload) : m_case(kind), m_payload(std::move(payload)) {}

    Case m_case;
    Payload m_payload;
};

/// A modifier of the images only: each image replaces the style's once it was set (also to
/// none); one never set leaves the style's alone.
class CustomButtonImageModifier final : public CustomButtonStyleModifier
{
public:
    [[nodiscard]] bool imageWasChanged() const { return m_imageWasChanged; }
    [[nodiscard]] bool alternateImageWasChanged() const { return m_alternateImageWasChanged; }
    [[nodiscard]] const QImage &image() const { return m_image; }
    void setImage(const QImage &image);
    [[nodiscard]] const QImage &alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage &image);

    void apply(CustomButtonStyle &style) const override;
    /// What `button.applyStyleModifier(*this)` does.
    void applyTo(CustomButton &button) const;

private:
    bool m_imageWasChanged = false;
    bool m_alternateImageWasChanged = false;
    QImage m_image;
    QImage m_alternateImage;
};

/// A shared modifier made from a value.
template<typename Modifier>
[[nodiscard]] CustomButtonStyleModifierPtr sharedModifier(Modifier modifier)
{
    return std::make_shared<const Modifier>(std::move(modifier));
}

} // namespace purgo
