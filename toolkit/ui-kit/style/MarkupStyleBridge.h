#pragma once

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/cocoa/Shadow.h"
#include "toolkit/cocoa/figma-styles/TagStyleRegistry.h"
#include "toolkit/cocoa/figma-styles/TextStyleApplier.h"

#include "foundation/base/TextAttributes.h"

#include <QtCore/QUrl>
#include <QtGui/QFont>

#include <memory>
#include <optional>

namespace purgo {

class MarkupStyleBridge;

/// Applies a design text style or a link to a tag; each operation answers the bridge itself.
class MutableTextStyleApplier
{
public:
    virtual ~MutableTextStyleApplier() = default;
    virtual MutableTextStyleApplier &applyFigmaStyle(const QString &tag, FigmaTextStyle style, FigmaColor color,
                                                     TextAlignment alignment, LineBreakMode lineBreakMode,
                                                     std::optional<float> kern) = 0;
    virtual MutableTextStyleApplier &applyLink(const QUrl &url, const QString &tag) = 0;
};

/// The application's markup bridge: every label, button title and text view of the main
/// application gets its styled text from one. A caller registers attributes per tag (and, under
/// `DefaultTag`, for the whole text), then converts localised texts whose tags enclose the parts
/// to style; values put into such a text are escaped with `prepareString` first.
///
/// The system font's letter spacing is corrected by size: a tag that gets the system font at a
/// size of the tracking table is drawn with its requested kern plus the negated table value
/// (13 points: +0.08).
///
/// Not shared between threads; the class-level settings are set at start-up on the GUI thread.
///
///     auto bridge = MarkupStyleBridge::attributedString(FigmaColor::text_1, TextAlignment::left,
///                                                       LineBreakMode::byTruncatingTail, std::nullopt,
///                                                       std::nullopt, FigmaTextStyle::body_301);
///     label->setAttributedString(bridge->convertString(text));
class MarkupStyleBridge final : public TextStyleApplier, public AttributedStringGenerator, public MutableTextStyleApplier
{
public:
    /// The tag of whole-text attributes: "" unless changed.
    [[nodiscard]] static QString DefaultTag();
    static void setDefaultTag(const QString &tag);
    /// On unless changed; the start-up switches it on again before launching finishes.
    [[nodiscard]] static bool useSystemFontInterpolation();
    static void setUseSystemFontInterpolation(bool use);
    /// The constant tracking table of the system font.
    [[nodiscard]] static const SystemFontTrackingTable &systemFontTrackingTable();
    /// "&" → "&amp;", then "<" → "&lt;".
    [[nodiscard]] static QString prepareString(const QString &text) { return purgo::prepareString(text); }

    void setFont(const QFont &font, const QString &forTag);
    void setForegroundColor(const QColor &colour, const QString &forTag);
    /// A colour with a variant per appearance: the texts follow a later switch of appearance.
    void setForegroundColor(const DynamicColor &colour, const QString &forTag);
    void setBackgroundColor(const QColor &colour, const QString &forTag);
    void setParagraphStyle(const ParagraphStyle &style, const QString &forTag);
    void setDefaultParagraphStyleWithAlignment(TextAlignment alignment, const QString &forTag);
    void setLink(const QUrl &url, const QString &forTag);
    void setCursor(Qt::CursorShape cursor, const QString &forTag);
    void setShadow(const Shadow &shadow, const QString &forTag);
    /// The requested kern; the tag is drawn with it plus its system-font correction.
    void setKern(float kern, const QString &forTag);
    void setBaselineOffset(float offset, const QString &forTag);
    void setUnderlineStyle(int style, const QString &forTag);
    /// A single-line strikethrough.
    void setStrikethrough(const QString &forTag);
    /// The kern the tag receives: requested plus correction.
    [[nodiscard]] float kernValue(const QString &forTag) const { return m_registry.kernValue(forTag); }
    /// Sets the tag's kern attribute to `kernValue` again.
    void applyKern(const QString &forTag) { m_registry.applyKern(forTag); }

    [[nodiscard]] AttributedString convertString(const QString &text) const override { return m_registry.convert(text); }
    [[nodiscard]] AttributedString attributedString(const QString &text) const override { return convertString(text); }
    [[nodiscard]] QString prepare(const QString &text) const override { return prepareString(text); }
    /// The attributes of a tag (none: `DefaultTag`); the empty tag gives the whole-text style's.
    [[nodiscard]] QVariantMap attributesFor(const std::optional<QString> &tag) const;
    [[nodiscard]] QVariantMap defaultAttributes() const { return attributesFor(std::nullopt); }
    /// A bridge with the same styles and no kern entries.
    [[nodiscard]] std::shared_ptr<MarkupStyleBridge> copy() const;

    [[nodiscard]] const TagStyle &defaultStyle() const { return m_registry.defaultStyle(); }
    [[nodiscard]] const QHash<QString, TagStyle> &styles() const { return m_registry.styles(); }
    [[nodiscard]] const QHash<QString, float> &kernValues() const { return m_registry.kernValues(); }
    [[nodiscard]] const QHash<QString, float> &interpolations() const { return m_registry.interpolations(); }

    // ---- design text styles
    /// Font, the style's own kern (exactly, when it has one) and the palette colour; no paragraph.
    void objcApplyWithFigmaStyle(FigmaTextStyle style, FigmaColor color, const QString &forTag);
    /// Paragraph (the style's line height), font, colour and the style's kern minus its table
    /// value.
    void objcApplyWithFigmaStyle(FigmaTextStyle style, FigmaColor color, TextAlignment alignment,
                                 LineBreakMode lineBreakMode, const QString &forTag);
    MarkupStyleBridge &applyFigmaStyle(const QString &tag, FigmaTextStyle style, FigmaColor color,
                                       TextAlignment alignment, LineBreakMode lineBreakMode,
                                       std::optional<float> kern) override;
    MarkupStyleBridge &applyLink(const QUrl &url, const QString &tag) override;

    /// A bridge whose default tag carries the paragraph (the given line height, else the style's),
    /// the style's font, the palette colour and the resolved kern (the given one, else the table's).
    [[nodiscard]] static std::shared_ptr<MarkupStyleBridge> attributedString(FigmaColor color, TextAlignment alignment,
                                                                             LineBreakMode lineBreakMode,
                                                                             std::optional<float> kern,
                                                                             std::optional<double> lineHeight,
                                                                             FigmaTextStyle style);
    /// The same with a colour of choice and a kern correction of choice; it sets no link.
    [[nodiscard]] static std::shared_ptr<MarkupStyleBridge>
    attributedStringWithLink(const DynamicColor &color, TextAlignment alignment, LineBreakMode lineBreakMode,
                             std::optional<float> kern, std::optional<double> lineHeight,
                             std::optional<float> kernCorrection, FigmaTextStyle style);
    /// A bridge with a paragraph, font, colour and (only when given) kern under the default tag.
    [[nodiscard]] static std::shared_ptr<MarkupStyleBridge> makeStyle(const QColor &color, const QFont &font,
                                                                      std::optional<float> kern,
                                                                      std::optional<double> lineHeight,
                                                                      TextAlignment alignment,
                                                                      LineBreakMode lineBreakMode);

private:
    TagStyleRegistry m_registry;
};
using MarkupStyleBridgePtr = std::shared_ptr<MarkupStyleBridge>;

} // namespace purgo
