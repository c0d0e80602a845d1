/*
 * Turns design text styles into tag attributes of a markup bridge and holds the settings that all
 * bridges share. The setters forward to the bridge's own registry; the `apply` overloads and
 * `makeGenerator` resolve the font first, since the kern depends on whether a system font stood
 * in, and then set font, colour and kern through those setters. The registry adds the tracking
 * correction to the kern, so `effectiveKern` runs a style through a scratch bridge and reads the
 * sum back. `textAttributes` and `buttonStyle` build on that value.
 */
#include "toolkit/cocoa/figma-styles/FigmaStyles.h"

#include <QtCore/QMutex>

#include <atomic>

namespace purgo::TQFigmaStyles {

namespace {

// `mutex` guards `defaultTag` and `tracking`; `interpolation` is atomic and is read and written
// without the lock.
struct PackageSettings
{
    QMutex mutex;
    QString defaultTag;
    std::optional<SystemFontTrackingTable> tracking;
    std::atomic<bool> interpolation{true};
};

// A function-local static is built on first use, in a thread-safe way, so the settings are ready
// even for code that runs during static initialisation.
PackageSettings &packageSettings()
{
    static PackageSettings settings;
    return settings;
}

} // namespace

// ---- class-level settings ---------------------------------------------------------------------

QString MarkupStyleBridge::DefaultTag()
{
    PackageSettings &s = packageSettings();
    QMutexLocker lock(&s.mutex);
    return s.defaultTag;
}

void MarkupStyleBridge::setDefaultTag(const QString &tag)
{
    PackageSettings &s = packageSettings();
    QMutexLocker lock(&s.mutex);
    s.defaultTag = tag;
}

bool MarkupStyleBridge::useSystemFontInterpolation()
{
    return packageSettings().interpolation.load();
}

void MarkupStyleBridge::setUseSystemFontInterpolation(bool use)
{
    packageSettings().interpolation.store(use);
}

SystemFontTrackingTable MarkupStyleBridge::systemFontTracking()
{
    PackageSettings &s = packageSettings();
    QMutexLocker lock(&s.mutex);
    // Filled on first read unless a table was set before. The result is copied out while the lock
    // is still held, so a caller keeps its own table when another one is set later.
    if (!s.tracking)
        s.tracking = defaultSystemFontTracking();
    return *s.tracking;
}

void MarkupStyleBridge::setSystemFontTracking(const SystemFontTrackingTable &table)
{
    PackageSettings &s = packageSettings();
    QMutexLocker lock(&s.mutex);
    s.tracking = table;
}

// ---- setters ----------------------------------------------------------------------------------

void MarkupStyleBridge::setFont(const QFont &font, const QString &forTag)
{
    // The tracking table and the interpolation switch are read at this call; changing them later
    // leaves tags that already have a font as they are until their font is set again.
    m_registry.setAttribute(forTag, TextAttribute::font, font);
    m_registry.correctSystemFont(forTag, font, systemFontTracking(), useSystemFontInterpolation());
}

void MarkupStyleBridge::setForegroundColor(const QColor &colour, const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::foregroundColor, colour);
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
    // Starts from a fresh paragraph style, so a line height or break mode set earlier for the tag
    // is replaced by the defaults, not kept.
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
    m_registry.mergeAttributes(forTag, {{TextAttribute::cursor, int(cursor)}});
}

void MarkupStyleBridge::setKern(float kern, const QString &forTag)
{
    // May come before or after `setFont`: the registry keeps the request and the tracking
    // correction apart and adds them whenever either changes.
    m_registry.setKern(forTag, kern);
}

void MarkupStyleBridge::setUnderlineStyle(int style, const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::underlineStyle, style);
}

void MarkupStyleBridge::setShadow(const Shadow &shadow, const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::shadow, QVariant::fromValue(shadow));
}

void MarkupStyleBridge::setBaselineOffset(float offset, const QString &forTag)
{
    m_registry.setAttribute(forTag, TextAttribute::baselineOffset, double(offset));
}

// ---- design text styles ----------------------------------------------------------------------

float resolvedKern(const FigmaTextStyle &style, std::optional<float> kern, std::optional<float> correction,
                   bool usesSystemFont)
{
    // Presence decides, not value: a given kern of 0 is returned as 0, with neither design kern
    // nor correction applied.
    if (kern)
        return *kern;
    const float design = style.textStyleData().kern.value_or(0.0f);
    // A given correction replaces the table value, even when it is 0, which lets calibration
    // measure a style independently of its current tables. With a design kern of 0.2 and a
    // correction of 1.0 the result is −0.8.
    if (correction)
        return design - *correction;
    return design - (usesSystemFont ? style.kern() : style.alternateKern());
}

ParagraphStyle makeParagraphStyle(TextAlignment alignment, std::optional<double> lineHeight,
                                  LineBreakMode lineBreakMode)
{
    ParagraphStyle style;
    style.alignment = alignment;
    // Equal minimum and maximum pin the line height; without a given height both keep the defaults
    // of `ParagraphStyle`.
    if (lineHeight) {
        style.minimumLineHeight = *lineHeight;
        style.maximumLineHeight = *lineHeight;
    }
    style.lineBreakMode = lineBreakMode;
    return style;
}

// Leaves the tag's paragraph style alone, and with a null `color` its foreground colour too, so
// both can be set separately before or after.
void MarkupStyleBridge::apply(const FigmaTextStyle &textStyle, const FigmaColor *color, const QString &forTag)
{
    const TextStyleData::ResolvedFont font = textStyle.textStyleData().makeFont();
    setFont(font.font, forTag);
    setKern(resolvedKern(textStyle, std::nullopt, std::nullopt, font.usesSystemFont), forTag);
    if (color)
        setForegroundColor(color->color().resolved(), forTag);
}

MarkupStyleBridge &MarkupStyleBridge::apply(const FigmaTextStyle &textStyle, const FigmaColor &color,
                                            TextAlignment alignment, LineBreakMode lineBreakMode,
                                            std::optional<float> kern, const QString &forTag)
{
    const TextStyleData data = textStyle.textStyleData();
    setParagraphStyle(makeParagraphStyle(alignment, data.lineHeight, lineBreakMode), forTag);
    const TextStyleData::ResolvedFont font = data.makeFont();
    setFont(font.font, forTag);
    // The dynamic colour is resolved now and the tag stores the plain `QColor`; a later change of
    // appearance does not reach it without another `apply`.
    setForegroundColor(color.color().resolved(), forTag);
    setKern(resolvedKern(textStyle, kern, std::nullopt, font.usesSystemFont), forTag);
    return *this;
}

MarkupStyleBridge &MarkupStyleBridge::applyLink(const QUrl &url, const QString &forTag)
{
    setLink(url, forTag);
    return *this;
}

// Does by hand what `apply` does, because `apply` takes neither a line height nor a kern
// correction. When both are given, `kern` wins over `kernCorrection`.
MarkupStyleBridgePtr TextStyleApplierGenerator::makeGenerator(const FigmaColor &color, TextAlignment alignment,
                                                              LineBreakMode lineBreakMode, std::optional<float> kern,
                                                              std::optional<double> lineHeight,
                                                              std::optional<float> kernCorrection,
                                                              const FigmaTextStyle &textStyle)
{
    auto bridge = std::make_shared<MarkupStyleBridge>();
    // Read once, so that all four attributes land on the same tag even if the class-level default
    // changes meanwhile.
    const QString tag = MarkupStyleBridge::DefaultTag();
    const TextStyleData data = textStyle.textStyleData();
    bridge->setParagraphStyle(makeParagraphStyle(alignment, lineHeight ? lineHeight : data.lineHeight, lineBreakMode),
                              tag);
    const TextStyleData::ResolvedFont font = data.makeFont();
    bridge->setFont(font.font, tag);
    bridge->setForegroundColor(color.color().resolved(), tag);
    bridge->setKern(resolvedKern(textStyle, kern, kernCorrection, font.usesSystemFont), tag);
    return bridge;
}

// Goes through a real bridge so that the result includes the tracking correction, not just the
// table value. For a system font at 13 points with the default tracking table, no design kern and
// a `kern` table value of 1.0, it is −1.0 + 0.08 = −0.92. The result follows the class-level
// settings and the font resolved at the time of the call; the dummy colour has no influence on it.
float FigmaTextStyle::effectiveKern() const
{
    MarkupStyleBridge scratch;
    const QString tag = MarkupStyleBridge::DefaultTag();
    const DummyColor dummy;
    scratch.apply(*this, &dummy, tag);
    return scratch.kern(tag);
}

QVariantMap FigmaTextStyle::textAttributes() const
{
    const TextStyleData data = textStyleData();
    QVariantMap attributes{{TextAttribute::font, data.makeFont().font}};
    // The design kern only decides whether the attribute is present; the value stored is the
    // corrected one. A design kern of 0 still counts as present.
    if (data.kern)
        attributes.insert(TextAttribute::kern, double(effectiveKern()));
    return attributes;
}

// Unlike `textAttributes`, sets the kern even when the style's data has none, so the table
// correction reaches the button in that case as well.
CustomButtonStylePtr FigmaTextStyle::buttonStyle() const
{
    auto style = std::make_shared<CustomButtonStyle>();
    CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::font(textStyleData().makeFont().font),
                                 CustomButtonStyleDefaultModifier::kern(effectiveKern())})
        ->apply(*style);
    return style;
}

} // namespace purgo::TQFigmaStyles
