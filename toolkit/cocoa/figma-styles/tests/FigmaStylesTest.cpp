/*
 * Checks how fonts, kerns, colours and paragraph settings given to a MarkupStyleBridge reach its
 * registry and the text it converts, and how text styles feed the same bridge through a generator
 * or by being applied to a tag. An empty tag addresses the whole text, any other tag its own
 * spans. The kern of a tag is the kern that was set plus a correction looked up by system font
 * size. The interpolation switch, the tracking table and the default tag are static, so a test
 * that changes one puts it back as soon as its bridge is built and before it checks results.
 */
#include "toolkit/cocoa/figma-styles/FigmaStyles.h"
#include "toolkit/cocoa/figma-styles/tests/FigmaStylesTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using namespace purgo;
using namespace purgo::TQFigmaStyles;
using namespace purgo::test;

namespace {

const QString B = QStringLiteral("b");

QFont system(double size)
{
    return systemFont(size, SystemFontWeight::Regular);
}

// Goes through the stored attribute, not bridge.kern(). A missing attribute also reads as 0,
// because an invalid QVariant converts to 0.0, so absence has to be tested with contains().
double kernAttribute(const MarkupStyleBridge &bridge, const QString &tag)
{
    return bridge.registry().attributesFor(tag).value(TextAttribute::kern).toDouble();
}

} // namespace

TEST(PackageMarkupBridge, SystemFontSizesCorrectTheKernOfTheirTag)
{
    struct Row
    {
        const char *name;
        double size;
        std::optional<float> interpolation; // none: no entry
    };
    // Sizes are matched exactly, with nothing computed between neighbours: 13 and 14 have entries,
    // 13.5 has none. The 12-point row separates an entry of 0 from no entry at all.
    const Row rows[] = {
        {"12 points: an entry of 0", 12, 0.0f},   {"13 points", 13, 0.08f},  {"14 points", 14, 0.15f},
        {"6 points, the smallest", 6, -0.24f},    {"54 points", 54, -0.32f}, {"56 points", 56, -0.30f},
        {"76 points, the largest", 76, -0.07f},   {"55 points", 55, std::nullopt},
        {"13.5 points", 13.5, std::nullopt},      {"5 points", 5, std::nullopt},
        {"77 points", 77, std::nullopt},          {"74 points", 74, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        MarkupStyleBridge bridge;
        // The kern is set before the font, so setting the font must also correct a kern that is
        // already there: at 13 points 0.3 becomes 0.38.
        bridge.setKern(0.3f, B);
        bridge.setFont(system(row.size), B);
        ASSERT_EQ(bridge.registry().interpolations().contains(B), row.interpolation.has_value());
        if (row.interpolation) {
            EXPECT_FLOAT_EQ(bridge.registry().interpolations().value(B), *row.interpolation);
        }
        EXPECT_FLOAT_EQ(bridge.kern(B), 0.3f + row.interpolation.value_or(0.0f));
        // The sum is rounded as a float and only then widened. Adding in double would give
        // slightly different digits and could miss the tight double comparison.
        EXPECT_DOUBLE_EQ(kernAttribute(bridge, B), double(0.3f + row.interpolation.value_or(0.0f)));
    }
    // The rows above touch only a few sizes; the count notices entries added to or lost from the
    // rest of the table.
    EXPECT_EQ(defaultSystemFontTracking().size(), 59);
}

TEST(PackageMarkupBridge, CorrectionNeedsTheSwitchAndTheSystemFont)
{
    MarkupStyleBridge bridge;
    bridge.setFont(system(17), B);
    // No kern was set, so it counts as 0 and the result is the bare entry for 17 points.
    EXPECT_FLOAT_EQ(bridge.kern(B), 0.43f);
    QFont named(QStringLiteral("Fake"));
    // 13 is a listed size with an entry of 0.08, so a lookup by size alone would replace 0.43
    // here. The entry survives because the font is not the system font.
    named.setPointSizeF(13);
    bridge.setFont(named, B);
    EXPECT_FLOAT_EQ(bridge.kern(B), 0.43f) << "an entry stays until another listed size replaces it";
    bridge.setKern(0.5f, B);
    EXPECT_FLOAT_EQ(bridge.kern(B), 0.93f);

    MarkupStyleBridge::setUseSystemFontInterpolation(false);
    MarkupStyleBridge off;
    off.setFont(system(13), B);
    off.setKern(0.5f, B);
    MarkupStyleBridge::setUseSystemFontInterpolation(true);
    // The switch is already on again at this point. It counts when the font and kern are set, so
    // the bridge filled while it was off keeps no entry and its plain 0.5.
    EXPECT_TRUE(off.registry().interpolations().isEmpty());
    EXPECT_DOUBLE_EQ(kernAttribute(off, B), 0.5);

    MarkupStyleBridge untouched;
    untouched.setFont(system(55), B);
    // 55 points has no entry and no kern was given, so setting the font alone must not write a
    // kern attribute, not even one of 0.
    EXPECT_FALSE(untouched.registry().attributesFor(B).contains(TextAttribute::kern));

    // The table can be replaced as a whole.
    MarkupStyleBridge::setSystemFontTracking({{55.0, 0.5f}});
    MarkupStyleBridge replaced;
    replaced.setFont(system(55), B);
    replaced.setFont(system(13), QStringLiteral("i"));
    MarkupStyleBridge::setSystemFontTracking(defaultSystemFontTracking());
    // The correction is the tracking value with its sign turned: 0.5 in the table gives 0 − 0.5.
    // Putting the default table back does not touch entries already in the registry.
    EXPECT_FLOAT_EQ(replaced.kern(B), -0.5f);
    // 13 points has an entry in the default table but not in the one that was active when this
    // font was set.
    EXPECT_FLOAT_EQ(replaced.kern(QStringLiteral("i")), 0.0f);
}

TEST(PackageMarkupBridge, EmptyTagStylesTheWholeTextAndTagsOnlyTheirSpans)
{
    MarkupStyleBridge bridge;
    bridge.setForegroundColor(Qt::gray, QString());
    bridge.setForegroundColor(Qt::red, B);
    bridge.setUnderlineStyle(underlineStyleSingle, B);
    bridge.setCursor(Qt::IBeamCursor, B);
    // The second cursor for the same tag replaces the first; the converted text must show the
    // pointing hand.
    bridge.setCursor(Qt::PointingHandCursor, B);
    bridge.setBaselineOffset(2, QString());
    bridge.setShadow(Shadow{}, B);
    bridge.setBackgroundColor(Qt::yellow, B);
    bridge.setLink(QUrl(QStringLiteral("https://example.com")), QStringLiteral("a"));
    bridge.setDefaultParagraphStyleWithAlignment(TextAlignment::center, QString());

    EXPECT_EQ(bridge.registry().defaultStyle().attributes.value(TextAttribute::foregroundColor).value<QColor>(),
              QColor(Qt::gray));
    EXPECT_EQ(bridge.registry().styles().value(B).name, B);
    // Positions in the result are x = 0, y = 1, z = 2, the line break = 3 and w = 4; the tags
    // themselves take up none.
    const AttributedString text = bridge.convertString(QStringLiteral("x<b>y</b><a>z</a><br>w"));
    ASSERT_EQ(text.string, QStringLiteral("xyz\nw"));
    EXPECT_EQ(attributeAt(text, 0, TextAttribute::foregroundColor).value<QColor>(), QColor(Qt::gray));
    EXPECT_EQ(attributeAt(text, 1, TextAttribute::foregroundColor).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(attributeAt(text, 1, TextAttribute::cursor).toInt(), int(Qt::PointingHandCursor));
    EXPECT_EQ(attributeAt(text, 1, TextAttribute::underlineStyle).toInt(), underlineStyleSingle);
    EXPECT_TRUE(attributeAt(text, 1, TextAttribute::shadow).isValid());
    EXPECT_EQ(attributeAt(text, 2, TextAttribute::link).toUrl(), QUrl(QStringLiteral("https://example.com")));
    EXPECT_FALSE(attributeAt(text, 0, TextAttribute::link).isValid());
    // Runs over the line break at 3 too, since whole-text attributes must leave no gap between or
    // inside the tagged spans.
    for (qsizetype i = 0; i < text.string.size(); ++i) {
        EXPECT_DOUBLE_EQ(attributeAt(text, i, TextAttribute::baselineOffset).toDouble(), 2.0) << i;
        EXPECT_EQ(paragraphStyleAt(text, i)->alignment, TextAlignment::center) << i;
    }
    EXPECT_EQ(MarkupStyleBridge::prepareString(QStringLiteral("a<b&c")), QStringLiteral("a&lt;b&amp;c"));
    EXPECT_EQ(bridge.prepare(QStringLiteral("&")), QStringLiteral("&amp;"));
    EXPECT_EQ(bridge.attributedString(QStringLiteral("x<br>y")).string, QStringLiteral("x\ny"));
}

TEST(PackageTextStyles, ResolvedKernBranches)
{
    // The two corrections differ, so each expected value shows which one was subtracted.
    TestTextStyle withKern(QStringLiteral("SF Pro Text"), 13, 0.4f);
    withKern.systemCorrection = 0.1f;
    withKern.faceCorrection = 0.3f;
    TestTextStyle without(QStringLiteral("SF Pro Text"), 13, std::nullopt);
    without.systemCorrection = 0.1f;
    without.faceCorrection = 0.3f;
    struct Row
    {
        const char *name;
        // A reference, so both styles must outlive the rows.
        const TestTextStyle &style;
        std::optional<float> kern;
        std::optional<float> correction;
        bool system;
        float expected;
    };
    // A given kern is used as it is: the 0.2 beside it is ignored and the result stays 1.0.
    // Otherwise a given correction comes before both tables, and the flag chooses between those.
    const Row rows[] = {
        {"a given kern wins", withKern, 1.0f, 0.2f, true, 1.0f},
        {"a given correction", withKern, std::nullopt, 0.25f, true, 0.4f - 0.25f},
        {"the system table", withKern, std::nullopt, std::nullopt, true, 0.4f - 0.1f},
        {"the face table", withKern, std::nullopt, std::nullopt, false, 0.4f - 0.3f},
        {"no design kern counts 0", without, std::nullopt, std::nullopt, false, -0.3f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(resolvedKern(row.style, row.kern, row.correction, row.system), row.expected);
    }
}

TEST(PackageTextStyles, AttributesGeneratorsAndButtonStyles)
{
    // With system fonts forced, the style subtracts its system correction and its 13-point font
    // also gets the bridge's size correction.
    ForcedSystemFonts forced;
    TestTextStyle style(QStringLiteral("SF Pro Text"), 13, 0.4f, 18);
    style.systemCorrection = 0.1f;
    // 13-point system font: kern 0.4 − 0.1, corrected by +0.08.
    EXPECT_FLOAT_EQ(style.effectiveKern(), 0.4f - 0.1f + 0.08f);
    const QVariantMap attributes = style.textAttributes();
    EXPECT_EQ(attributes.value(TextAttribute::font).value<QFont>().pointSizeF(), 13);
    EXPECT_DOUBLE_EQ(attributes.value(TextAttribute::kern).toDouble(), double(style.effectiveKern()));
    const TestTextStyle plain(QStringLiteral("SF Pro Text"), 15, std::nullopt);
    // Without a design kern the kern key is left out altogether, not stored as 0.
    EXPECT_EQ(plain.textAttributes().keys(), QStringList{TextAttribute::font});

    const CustomButtonStylePtr buttonStyle = style.buttonStyle();
    EXPECT_EQ(buttonStyle->font->pointSizeF(), 13);
    EXPECT_FLOAT_EQ(*buttonStyle->kern, style.effectiveKern());
    EXPECT_EQ(buttonStyle->textColor, DynamicColor(QColor(Qt::black))) << "otherwise a default style";

    struct Row
    {
        const char *name;
        std::optional<double> lineHeight;
        std::optional<float> kern;
        std::optional<float> correction;
        double expectedLineHeight;
        float expectedKern;
    };
    // The size correction of 0.08 is added even to a given kern, so 1.0 becomes 1.08. A given
    // correction of 0 is not the same as none: it yields 0.4 + 0.08, where none would subtract 0.1
    // first.
    const Row rows[] = {
        {"the style's line height and table", std::nullopt, std::nullopt, std::nullopt, 18, 0.4f - 0.1f + 0.08f},
        {"a given line height and kern", 30, 1.0f, std::nullopt, 30, 1.0f + 0.08f},
        {"a given correction", std::nullopt, std::nullopt, 0.0f, 18, 0.4f + 0.08f},
    };
    const FixedColor red{QColor(Qt::red)};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const MarkupStyleBridgePtr bridge = TextStyleApplierGenerator::makeGenerator(
            red, TextAlignment::right, LineBreakMode::byTruncatingTail, row.kern, row.lineHeight, row.correction, style);
        const QVariantMap whole = bridge->registry().defaultStyle().attributes;
        const auto paragraph = whole.value(TextAttribute::paragraphStyle).value<ParagraphStyle>();
        EXPECT_EQ(paragraph.alignment, TextAlignment::right);
        EXPECT_EQ(paragraph.lineBreakMode, LineBreakMode::byTruncatingTail);
        // Equal minimum and maximum pin every line to one height.
        EXPECT_EQ(paragraph.minimumLineHeight, row.expectedLineHeight);
        EXPECT_EQ(paragraph.maximumLineHeight, row.expectedLineHeight);
        EXPECT_EQ(whole.value(TextAttribute::foregroundColor).value<QColor>(), QColor(Qt::red));
        EXPECT_FLOAT_EQ(float(whole.value(TextAttribute::kern).toDouble()), row.expectedKern);
    }

    // Applying to a tag: the receiver comes back; without a colour none is set.
    MarkupStyleBridge bridge;
    EXPECT_EQ(&bridge.apply(style, red, TextAlignment::left, LineBreakMode::byWordWrapping, std::nullopt, B), &bridge);
    EXPECT_EQ(&bridge.applyLink(QUrl(QStringLiteral("https://example.com")), B), &bridge);
    EXPECT_TRUE(bridge.registry().attributesFor(B).contains(TextAttribute::link));
    // This shorter call passes no colour and no alignment, so the tag must get neither a colour
    // nor a paragraph style.
    bridge.apply(style, nullptr, QStringLiteral("i"));
    EXPECT_FALSE(bridge.registry().attributesFor(QStringLiteral("i")).contains(TextAttribute::foregroundColor));
    EXPECT_FALSE(bridge.registry().attributesFor(QStringLiteral("i")).contains(TextAttribute::paragraphStyle));
}

TEST(PackageTextStyles, TheDefaultTagDecidesWhereWholeStylesGo)
{
    ForcedSystemFonts forced;
    const TestTextStyle style(QStringLiteral("SF Pro Text"), 13, 0.0f);
    // The default tag is read while the generator is made. It is reset before the conversion, yet
    // the style stays bound to "all" and the whole-text style stays empty.
    MarkupStyleBridge::setDefaultTag(QStringLiteral("all"));
    const MarkupStyleBridgePtr bridge = TextStyleApplierGenerator::makeGenerator(
        FixedColor(QColor(Qt::red)), TextAlignment::left, LineBreakMode::byWordWrapping, std::nullopt, std::nullopt,
        std::nullopt, style);
    MarkupStyleBridge::setDefaultTag(QString());
    EXPECT_TRUE(bridge->registry().defaultStyle().attributes.isEmpty());
    const AttributedString text = bridge->convertString(QStringLiteral("<all>x</all>y"));
    EXPECT_EQ(attributeAt(text, 0, TextAttribute::foregroundColor).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(attributeAt(text, 1, TextAttribute::foregroundColor).isValid());
}
