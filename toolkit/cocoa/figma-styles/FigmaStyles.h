#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/FontsManager.h"
#include "toolkit/cocoa/Shadow.h"
#include "toolkit/cocoa/figma-styles/TagStyleRegistry.h"
#include "toolkit/cocoa/figma-styles/TextStyleApplier.h"

#include "foundation/base/TextAttributes.h"

#include <QtCore/QUrl>
#include <QtGui/QFont>

#include <memory>
#include <optional>

/// The style package: design colours and text styles as protocols, and its markup bridge, a
/// registry of tag styles that turns tagged texts into styled texts and applies whole design text
/// styles to a tag (font, letter spacing, colour, paragraph).
///
/// Letter spacing of a text style: its design kern minus a correction (the style's `kern` table
/// value when a system font stands in, `alternateKern` when the named face was found), plus, for
/// the system font at a listed size, the negated tracking of the tracking table.
namespace purgo::TQFigmaStyles {

/// A named design colour.
class FigmaColor
{
public:
    virtual ~FigmaColor() = default;
    [[nodiscard]] virtual DynamicColor color() const = 0;
};

/// A colour needed only to measure or compute: clear.
class DummyColor final : public FigmaColor
{
public:
    [[nodiscard]] DynamicColor color() const override { return QColor(Qt::transparent); }
};

/// A named design text style with its two letter-spacing corrections.
class FigmaTextStyle
{
public:
    virtual ~FigmaTextStyle() = default;
    [[nodiscard]] virtual TextStyleData textStyleData() const = 0;
    /// The correction when the style is set in a system font.
    [[nodiscard]] virtual float kern() const = 0;
    /// The correction when it is set in the named installed face.
    [[nodiscard]] virtual float alternateKern() const = 0;
    /// The style's name as written in generated code.
    [[nodiscard]] virtual QString styleName() const = 0;

    /// The font of the style and, when its data has a kern, the kern a bridge gives it.
    [[nodiscard]] QVariantMap textAttributes() const;
    /// A default button style with the style's font and effective kern.
    [[nodiscard]] CustomButtonStylePtr buttonStyle() const;
    /// The kern the style gets under the default tag of a fresh bridge (correction included).
    [[nodiscard]] float effectiveKern() const;
};

/// The spacing of a style: `kern` when given; otherwise the design kern (0 when absent) minus
/// `correction` when given, else minus the table value that `usesSystemFont` selects.
[[nodiscard]] float resolvedKern(const FigmaTextStyle &style, std::optional<float> kern,
                                 std::optional<float> correction, bool usesSystemFont);

/// The default paragraph style with `alignment`, `lineBreakMode` and, when given, the line height
/// as both minimum and maximum.
[[nodiscard]] ParagraphStyle makeParagraphStyle(TextAlignment alignment, std::optional<double> lineHeight,
                                                LineBreakMode lineBreakMode);

/// Applies design text styles to a tag; each operation answers the bridge itself.
class MutableTextStyleApplier
{
public:
    virtual ~MutableTextStyleApplier() = default;
    virtual AttributedStringGenerator &apply(const FigmaTextStyle &textStyle, const FigmaColor &color,
                                             TextAlignment alignment, LineBreakMode lineBreakMode,
                                             std::optional<float> kern, const QString &forTag) = 0;
    virtual AttributedStringGenerator &applyLink(const QUrl &url, const QString &forTag) = 0;
};

/// The package's registry of tag styles. Not shared between threads; the class-level settings
/// are set at start-up on the GUI thread.
///
///     TQFigmaStyles::MarkupStyleBridge bridge;
///     bridge.setFont(font, TQFigmaStyles::MarkupStyleBridge::DefaultTag());
///     bridge.setForegroundColor(Qt::red, QStringLiteral("b"));
///     bridge.convertString(QStringLiteral("Remove <b>") + bridge.prepare(name) + QStringLiteral("</b>?"));
class MarkupStyleBridge final : public TextStyleApplier,
                                public AttributedStringGenerator,
                                public MutableTextStyleApplier
{
public:
    /// The tag of whole-text styles; "" unless changed.
    [[nodiscard]] static QString DefaultTag();
    static void setDefaultTag(const QString &tag);
    /// Whether a system font at a listed size corrects the tag's kern; on unless changed.
    [[nodiscard]] static bool useSystemFontInterpolation();
    static void setUseSystemFontInterpolation(bool use);
    /// The tracking table (the default one unless replaced as a whole).
    [[nodiscard]] static SystemFontTrackingTable systemFontTracking();
    static void setSystemFontTracking(const SystemFontTrackingTable &table);

    void setFont(const QFont &font, const QString &forTag);
    void setForegroundColor(const QColor &colour, const QString &forTag);
    void setBackgroundColor(const QColor &colour, const QString &forTag);
    void setParagraphStyle(const ParagraphStyle &style, const QString &forTag);
    void setDefaultParagraphStyleWithAlignment(TextAlignment alignment, const QString &forTag);
    void setLink(const QUrl &url, const QString &forTag);
    void setCursor(Qt::CursorShape cursor, const QString &forTag);
    /// The requested kern; the tag is drawn with it plus its system-font correction.
    void setKern(float kern, const QString &forTag);
    void setUnderlineStyle(int style, const QString &forTag);
    void setShadow(const Shadow &shadow, const QString &forTag);
    void setBaselineOffset(float offset, const QString &forTag);
    /// The kern the tag receives.
    [[nodiscard]] float kern(const QString &forTag) const { return m_registry.kernValue(forTag); }

    /// Font (with its correction), the style's kern without explicit values, and the colour when
    /// given.
    void apply(const FigmaTextStyle &textStyle, const FigmaColor *color, const QString &forTag);
    MarkupStyleBridge &apply(const FigmaTextStyle &textStyle, const FigmaColor &color, TextAlignment alignment,
                             LineBreakMode lineBreakMode, std::optional<float> kern, const QString &forTag) override;
    MarkupStyleBridge &applyLink(const QUrl &url, const QString &forTag) override;

    [[nodiscard]] AttributedString convertString(const QString &text) const override { return m_registry.convert(text); }
    [[nodiscard]] static QString prepareString(const QString &text) { return purgo::prepareString(text); }
    [[nodiscard]] AttributedString attributedString(const QString &text) const override { return convertString(text); }
    [[nodiscard]] QString prepare(const QString &text) const override { return prepareString(text); }

    [[nodiscard]] const TagStyleRegistry &registry() const { return m_registry; }

private:
    TagStyleRegistry m_registry;
};
using MarkupStyleBridgePtr = std::shared_ptr<MarkupStyleBridge>;

/// Makes ready bridges for one text style.
class TextStyleApplierGenerator final
{
public:
    /// A bridge whose default tag carries the paragraph (the given line height, else the
    /// style's), the style's font, the colour and the resolved kern (the given kern, else the
    /// design kern minus the given correction or the table value).
    [[nodiscard]] static MarkupStyleBridgePtr makeGenerator(const FigmaColor &color, TextAlignment alignment,
                                                            LineBreakMode lineBreakMode, std::optional<float> kern,
                                                            std::optional<double> lineHeight,
                                                            std::optional<float> kernCorrection,
                                                            const FigmaTextStyle &textStyle);
};

} // namespace purgo::TQFigmaStyles
