/*
 * Collects text attributes per tag in a registry and turns design styles into such attributes.
 * Simple setters each write one attribute; the style methods resolve a design style into font,
 * colour, kern and sometimes paragraph, and pass these through the same setters. The static
 * factories build a new bridge and fill its default tag. The default tag and the interpolation
 * switch are shared by all bridges, and are read when a call needs them.
 */
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"

#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/cocoa/ColourAttribute.h"

#include <QtCore/QMutex>

#include <atomic>

namespace purgo {

namespace {

struct BridgeSettings
{
    // Guards defaultTag only; the interpolation flag is atomic and is read without the lock.
    QMutex mutex;
    QString defaultTag;
    std::atomic<bool> interpolation{true};
};

BridgeSettings &bridgeSettings()
{
    static BridgeSettings settings;
    return settings;
}

} // namespace

QString MarkupStyleBridge::DefaultTag()
{
    BridgeSettings &s = bridgeSettings();
    QMutexLocker lock(&s.mutex);
    // The returned copy is made while the lock is still held, so a concurrent setDefaultTag cannot
    // disturb it.
    return s.defaultTag;
}

void MarkupStyleBridge::setDefaultTag(const QString &tag)
{
    BridgeSettings &s = bridgeSettings();
    QMutexLocker lock(&s.mutex);
    // Changes no existing bridge: attributes already registered under the former tag stay there,
    // while attributesFor without a tag looks under the new one from now on.
    s.defaultTag = tag;
}

bool MarkupStyleBridge::useSystemFontInterpolation()
{
    return bridgeSettings().interpolation.load();
}

void MarkupStyleBridge::setUseSystemFontInterpolation(bool use)
{
    bridgeSettings().interpolation.store(use);
}

const SystemFontTrackingTable &MarkupStyleBridge::systemFontTrackingTable()
{
    return defaultSystemFontTracking();
}

void MarkupStyleBridge::setFont(const QFont &font, const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::font, font);
    // The spacing correction depends on the font, so it is renewed with every font set here; a
    // font stored as a bare attribute would miss it. With the correction on, a 13-point system
    // font and a requested kern of 0.2 give 0.28. The switch is read now, so changing it later
    // does not reach this tag until its font is set again.
    m_registry.correctSystemFont(forTag, font, systemFontTrackingTable(), useSystemFontInterpolation());
}

void MarkupStyleBridge::setForegroundColor(const QColor &colour, const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::foregroundColor, colour);
}

void MarkupStyleBridge::setForegroundColor(const DynamicColor &colour, const QString &forTag)
{
    // Uses the same attribute key as the plain colour overload, but stores a wrapped value that
    // keeps the appearance variants.
    m_registry.setAttribute(forTag, TextAttribute::foregroundColor, colourAttribute(colour));
}

void MarkupStyleBridge::setBackgroundColor(const QColor &colour, const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::backgroundColor, colour);
}

void MarkupStyleBridge::setParagraphStyle(const ParagraphStyle &style, const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::paragraphStyle, QVariant::fromValue(style));
}

void MarkupStyleBridge::setDefaultParagraphStyleWithAlignment(TextAlignment alignment, const QString &forTag)
{
    // Starts from a fresh style, so a line height or break mode set earlier for the tag is not
    // carried into the new paragraph.
    ParagraphStyle style;
    style.alignment = alignment;
    setParagraphStyle(style, forTag);
}

void MarkupStyleBridge::setLink(const QUrl &url, const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::link, url);
}

void MarkupStyleBridge::setCursor(Qt::CursorShape cursor, const QString &forTag)
{
    // Stored as a plain int, so whoever reads the attribute has to cast it back to
    // Qt::CursorShape.
    m_registry.mergeAttributes(forTag, {{TextAttribute::cursor, int(cursor)}});
}

void MarkupStyleBridge::setShadow(const Shadow &shadow, const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::shadow, QVariant::fromValue(shadow));
}

void MarkupStyleBridge::setKern(float kern, const QString &forTag)
{
    // Goes through the registry's kern entry, not setAttribute, because the requested kern must
    // stay separate from the font's correction for the two to be added.
    m_registry.setKern(forTag, kern);
}

void MarkupStyleBridge::setBaselineOffset(float offset, const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::baselineOffset, double(offset));
}

void MarkupStyleBridge::setUnderlineStyle(int style, const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::underlineStyle, style);
}

void MarkupStyleBridge::setStrikethrough(const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::strikethroughStyle, int(underlineStyleSingle));
}

QVariantMap MarkupStyleBridge::attributesFor(const std::optional<QString> &tag) const
{
    // Only an absent tag falls back to the default; an empty string is a tag of its own and is
    // looked up as given.
    return m_registry.attributesFor(tag.value_or(DefaultTag()));
}

MarkupStyleBridgePtr MarkupStyleBridge::copy() const
{
    auto bridge = std::make_shared<MarkupStyleBridge>();
    bridge->m_registry = m_registry.stylesOnly();
    return bridge;
}

// ---- design text styles ----------------------------------------------------------------------

void MarkupStyleBridge::objcApplyWithFigmaStyle(FigmaTextStyle style, FigmaColor color, const QString &forTag)
{
    const TextStyleData data = textStyleData(style);
    const TextStyleData::ResolvedFont font = data.makeFont();
    setFont(font.font, forTag);
    // Passes the style's own kern as the requested one, whereas the overload with a paragraph
    // passes none and leaves the choice to resolvedKern. The paragraph already set for the tag is
    // left alone here.
    setKern(resolvedKern(data.kern, std::nullopt, font.usesSystemFont, style), forTag);
    setForegroundColor(purgo::color(color), forTag);
}

void MarkupStyleBridge::objcApplyWithFigmaStyle(FigmaTextStyle style, FigmaColor color, TextAlignment alignment,
                                                LineBreakMode lineBreakMode, const QString &forTag)
{
    const TextStyleData data = textStyleData(style);
    setParagraphStyle(mutableParagraph(alignment, data.lineHeight, lineBreakMode), forTag);
    // Resolved once, so the font that is set and the usesSystemFont flag that steers the kern
    // describe the same choice.
    const TextStyleData::ResolvedFont font = data.makeFont();
    setFont(font.font, forTag);
    setForegroundColor(purgo::color(color), forTag);
    setKern(resolvedKern(std::nullopt, std::nullopt, font.usesSystemFont, style), forTag);
}

MarkupStyleBridge &MarkupStyleBridge::applyFigmaStyle(const QString &tag, FigmaTextStyle style, FigmaColor color,
                                                      TextAlignment alignment, LineBreakMode lineBreakMode,
                                                      std::optional<float> kern)
{
    const TextStyleData data = textStyleData(style);
    setParagraphStyle(mutableParagraph(alignment, data.lineHeight, lineBreakMode), tag);
    const TextStyleData::ResolvedFont font = data.makeFont();
    setFont(font.font, tag);
    setForegroundColor(purgo::color(color), tag);
    // A missing kern is passed on as missing, not as 0, so resolvedKern can tell "not given" from
    // "no extra spacing".
    setKern(resolvedKern(kern, std::nullopt, font.usesSystemFont, style), tag);
    return *this;
}

MarkupStyleBridge &MarkupStyleBridge::applyLink(const QUrl &url, const QString &tag)
{
    setLink(url, tag);
    return *this;
}

namespace {

MarkupStyleBridgePtr styledBridge(const DynamicColor &colour, TextAlignment alignment, LineBreakMode lineBreakMode,
                                  std::optional<float> kern, std::optional<double> lineHeight,
                                  std::optional<float> kernCorrection, FigmaTextStyle style)
{
    const TextStyleData data = textStyleData(style);
    const TextStyleData::ResolvedFont font = data.makeFont();
    const float resolved = resolvedKern(kern, kernCorrection, font.usesSystemFont, style);
    auto bridge = std::make_shared<MarkupStyleBridge>();
    // Read once, so all four attributes land under the same tag even if the default changes
    // meanwhile.
    const QString tag = MarkupStyleBridge::DefaultTag();
    // Tests whether a height was given, not its value: a given 20 replaces the style's height, and
    // so would a given 0.
    bridge->setParagraphStyle(mutableParagraph(alignment, lineHeight ? lineHeight : data.lineHeight, lineBreakMode), tag);
    bridge->setFont(font.font, tag);
    bridge->setForegroundColor(colour, tag);
    bridge->setKern(resolved, tag);
    return bridge;
}

} // namespace

MarkupStyleBridgePtr MarkupStyleBridge::attributedString(FigmaColor color, TextAlignment alignment,
                                                         LineBreakMode lineBreakMode, std::optional<float> kern,
                                                         std::optional<double> lineHeight, FigmaTextStyle style)
{
    // The qualifier is needed because the parameter hides the function of the same name.
    return styledBridge(purgo::color(color), alignment, lineBreakMode, kern, lineHeight, std::nullopt, style);
}

MarkupStyleBridgePtr MarkupStyleBridge::attributedStringWithLink(const DynamicColor &color, TextAlignment alignment,
                                                                 LineBreakMode lineBreakMode, std::optional<float> kern,
                                                                 std::optional<double> lineHeight,
                                                                 std::optional<float> kernCorrection,
                                                                 FigmaTextStyle style)
{
    return styledBridge(color, alignment, lineBreakMode, kern, lineHeight, kernCorrection, style);
}

MarkupStyleBridgePtr MarkupStyleBridge::makeStyle(const QColor &color, const QFont &font, std::optional<float> kern,
                                                  std::optional<double> lineHeight, TextAlignment alignment,
                                                  LineBreakMode lineBreakMode)
{
    auto bridge = std::make_shared<MarkupStyleBridge>();
    const QString tag = DefaultTag();
    bridge->setParagraphStyle(mutableParagraph(alignment, lineHeight, lineBreakMode), tag);
    bridge->setFont(font, tag);
    // A plain QColor selects the fixed-colour overload, so this text keeps its colour when the
    // appearance changes.
    bridge->setForegroundColor(color, tag);
    // Without a kern no request is registered, but setFont above has already passed the font on
    // for its spacing correction. A given 0 is registered like any other value.
    if (kern)
        bridge->setKern(*kern, tag);
    return bridge;
}

} // namespace purgo
