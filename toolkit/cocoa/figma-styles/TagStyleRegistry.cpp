/*
 * Keeps the attributes of each tag and derives its kern from two separately stored parts, the
 * requested kern and the system font's tracking correction. `setKern` and `correctSystemFont` each
 * store their part and then call `applyKern`, which writes the sum as an ordinary attribute
 * through `setAttribute`. `convert` hands the collected styles and the whole-text style to the
 * tagged-text reader.
 */
#include "toolkit/cocoa/figma-styles/TagStyleRegistry.h"

#include "toolkit/cocoa/FontsManager.h"

#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

namespace purgo {

const SystemFontTrackingTable &defaultSystemFontTracking()
{
    static const SystemFontTrackingTable table = [] {
        // Sizes 6…54 in order, then 56, 58, …, 72 and 76.
        static const float wholeSizes[] = {
            0.24f,  0.23f,  0.21f,  0.17f,  0.12f,  0.06f,  0.00f,  -0.08f, -0.15f, -0.23f, // 6…15
            -0.31f, -0.43f, -0.44f, -0.45f, -0.45f, -0.36f, -0.26f, -0.10f, 0.07f,  0.15f,  // 16…25
            0.22f,  0.29f,  0.38f,  0.40f,  0.40f,  0.39f,  0.41f,  0.40f,  0.40f,  0.38f,  // 26…35
            0.37f,  0.36f,  0.37f,  0.38f,  0.37f,  0.36f,  0.37f,  0.38f,  0.37f,  0.35f,  // 36…45
            0.36f,  0.37f,  0.35f,  0.33f,  0.34f,  0.35f,  0.31f,  0.33f,  0.32f,          // 46…54
        };
        SystemFontTrackingTable t;
        // The size follows from the position in the array, so adding or removing a value shifts
        // the size of all the values after it.
        int size = 6;
        for (float value : wholeSizes)
            t.insert(double(size++), value);
        const std::pair<int, float> larger[] = {{56, 0.30f}, {58, 0.28f}, {60, 0.26f}, {62, 0.24f}, {64, 0.22f},
                                                {66, 0.19f}, {68, 0.17f}, {70, 0.14f}, {72, 0.14f}, {76, 0.07f}};
        for (const auto &[s, value] : larger)
            t.insert(double(s), value);
        return t;
    }();
    return table;
}

void TagStyleRegistry::setAttribute(const QString &tag, const QString &key, const QVariant &value)
{
    // The empty tag is written twice: to the whole-text style here and, below, to its own entry in
    // `m_styles`. Both must be kept in step, since `convert` passes both on.
    if (tag.isEmpty())
        m_defaultStyle = m_defaultStyle.withAttribute(key, value);
    const TagStyle current = m_styles.value(tag, TagStyle{tag, {}});
    m_styles.insert(tag, current.withAttribute(key, value));
}

void TagStyleRegistry::mergeAttributes(const QString &tag, const QVariantMap &attributes)
{
    if (tag.isEmpty())
        m_defaultStyle = m_defaultStyle.merged(attributes);
    const TagStyle current = m_styles.value(tag, TagStyle{tag, {}});
    m_styles.insert(tag, current.merged(attributes));
}

void TagStyleRegistry::setKern(const QString &tag, float kern)
{
    // The request is stored without the correction; storing the sum would add the correction again
    // at each later `applyKern`.
    m_kernValues.insert(tag, kern);
    applyKern(tag);
}

float TagStyleRegistry::kernValue(const QString &tag) const
{
    return m_kernValues.value(tag, 0.0f) + m_interpolations.value(tag, 0.0f);
}

void TagStyleRegistry::applyKern(const QString &tag)
{
    setAttribute(tag, TextAttribute::kern, double(kernValue(tag)));
}

void TagStyleRegistry::correctSystemFont(const QString &tag, const QFont &font, const SystemFontTrackingTable &table,
                                         bool enabled)
{
    if (!enabled || !isSystemFont(font))
        return;
    // The match is exact: 13 is found in the default table, 13.5 is not. A font sized in pixels
    // reports a point size of −1 and finds nothing there either.
    const auto entry = table.constFind(font.pointSizeF());
    if (entry == table.cend())
        return;
    // Replaces the earlier correction rather than adding to it. With a requested kern of 0.5 and
    // the default table, 13 points gives 0.5 + 0.08 = 0.58; a later change to 20 points gives 0.5
    // + 0.45 = 0.95.
    m_interpolations.insert(tag, -entry.value());
    applyKern(tag);
}

QVariantMap TagStyleRegistry::attributesFor(const QString &tag) const
{
    if (tag.isEmpty())
        return m_defaultStyle.attributes;
    return m_styles.value(tag).attributes;
}

AttributedString TagStyleRegistry::convert(const QString &text) const
{
    return convertTaggedText(text, m_styles, lineBreakTransformer(), m_defaultStyle);
}

TagStyleRegistry TagStyleRegistry::stylesOnly() const
{
    // The copied styles still carry their last kern attribute, but `kernValue` starts from 0 in
    // the copy, so a `setKern` there overwrites that attribute without the old tracking
    // correction.
    TagStyleRegistry copy;
    copy.m_defaultStyle = m_defaultStyle;
    copy.m_styles = m_styles;
    return copy;
}

} // namespace purgo
