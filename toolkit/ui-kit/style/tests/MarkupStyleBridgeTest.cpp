/*
 * Checks how styles set on a bridge for a tag become text attributes, read back either from the
 * tag's attribute map or at an index of the converted string. A style set under the null tag
 * covers the whole text, and a tag's own style lies on top of it. Fonts and kerns meet in one
 * attribute, because some system font sizes add a correction to the kern. The predefined bridges
 * are shared instances made on first read, so changes made to them last beyond the test that makes
 * them.
 */
#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/style/MarkupStyleBridgePredefined.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace purgo;

namespace {

const QString B = QStringLiteral("b");

// A font that can receive the kern correction, if its size is in the tracking table.
QFont system(double size)
{
    return systemFont(size, SystemFontWeight::Regular);
}

// A font chosen by family name, which gets no correction even at a listed size.
QFont named(double size)
{
    QFont font(QStringLiteral("Fake"));
    font.setPointSizeF(size);
    return font;
}

// Keeps a missing kern apart from a kern of 0: a system font of 12 points writes 0.0, while one of
// 55 points writes no attribute at all.
std::optional<double> kernAttribute(const MarkupStyleBridge &bridge, const QString &tag)
{
    const QVariant kern = bridge.attributesFor(tag).value(TextAttribute::kern);
    return kern.isValid() ? std::optional(kern.toDouble()) : std::nullopt;
}

// Without a colour at that index the result is an invalid QColor, which equals none of the
// expected ones.
QColor colourAt(const AttributedString &text, qsizetype index)
{
    return attributeAt(text, index, TextAttribute::foregroundColor).value<QColor>();
}

} // namespace

TEST(MarkupStyleBridge, EscapedValuesShowAsTheyWereInTheirTagsStyle)
{
    MarkupStyleBridge bridge;
    bridge.setForegroundColor(Qt::gray, MarkupStyleBridge::DefaultTag());
    bridge.setForegroundColor(Qt::red, B);
    // The two added values cover both escaped characters and text that already looks escaped.
    // "&lt;b>" becomes "&amp;lt;b>" and must come back as "&lt;b>", not be decoded twice into a
    // tag.
    for (const QString &value : test::hostileNames() + QStringList{QStringLiteral("a<b&c"), QStringLiteral("&lt;b>")}) {
        SCOPED_TRACE(value.toStdString());
        const AttributedString text = bridge.convertString(QStringLiteral("Remove <b>")
                                                           + MarkupStyleBridge::prepareString(value)
                                                           + QStringLiteral("</b> now"));
        // Stops on a mismatch, since the indices used below are only right for exactly this text.
        ASSERT_EQ(text.string, QStringLiteral("Remove ") + value + QStringLiteral(" now"));
        // "Remove " has 7 characters, so the value starts at index 7. Every character of it is
        // checked, because a piece taken for markup would lose the red.
        for (qsizetype i = 0; i < value.size(); ++i)
            EXPECT_EQ(colourAt(text, 7 + i), QColor(Qt::red)) << i;
        EXPECT_EQ(colourAt(text, 0), QColor(Qt::gray));
        EXPECT_EQ(colourAt(text, text.string.size() - 1), QColor(Qt::gray));
    }
    EXPECT_EQ(MarkupStyleBridge::prepareString(QStringLiteral("a<b&c")), QStringLiteral("a&lt;b&amp;c"));
    // A lone ">" needs no escape and stays as it is.
    EXPECT_EQ(bridge.prepare(QStringLiteral(">")), QStringLiteral(">"));

    // A break tag turns into a newline, while a tag without a style only disappears from the text.
    const AttributedString lines = bridge.convertString(QStringLiteral("first<br>second <u>plain</u>"));
    EXPECT_EQ(lines.string, QStringLiteral("first\nsecond plain"));
    EXPECT_EQ(colourAt(lines, lines.string.size() - 1), QColor(Qt::gray)) << "an unknown tag: default style only";
    EXPECT_EQ(bridge.attributedString(QStringLiteral("x<br>y")).string, QStringLiteral("x\ny"));
}

TEST(MarkupStyleBridge, AttributesForTagsAndTheWholeText)
{
    MarkupStyleBridge bridge;
    // The null string is the key of the whole text, so this font goes into the default style and
    // not to a tag.
    bridge.setFont(named(12), QString());
    bridge.setUnderlineStyle(underlineStyleSingle, B);
    bridge.setStrikethrough(B);
    bridge.setBaselineOffset(1.5f, B);
    bridge.setBackgroundColor(Qt::yellow, B);
    bridge.setShadow(Shadow{}, B);
    bridge.setLink(QUrl(QStringLiteral("https://example.com")), QStringLiteral("a"));
    bridge.setCursor(Qt::IBeamCursor, QStringLiteral("a"));
    // A second call for the same attribute replaces the first value; the check below expects only
    // the pointing hand.
    bridge.setCursor(Qt::PointingHandCursor, QStringLiteral("a"));
    bridge.setDefaultParagraphStyleWithAlignment(TextAlignment::right, B);

    // A tag that was never styled gives an empty map, not the default attributes. Those join only
    // when text is converted.
    EXPECT_TRUE(bridge.attributesFor(QStringLiteral("never")).isEmpty());
    // Only the font was set for the whole text, so nothing set for a tag may appear here.
    EXPECT_EQ(bridge.attributesFor(QString()).keys(), QStringList{TextAttribute::font});
    EXPECT_EQ(bridge.attributesFor(std::nullopt), bridge.defaultAttributes());
    EXPECT_EQ(bridge.defaultAttributes(), bridge.defaultStyle().attributes);
    const QVariantMap b = bridge.attributesFor(B);
    // No line style is passed for the strikethrough, and it must read back as a single line.
    EXPECT_EQ(b.value(TextAttribute::strikethroughStyle).toInt(), underlineStyleSingle);
    EXPECT_EQ(b.value(TextAttribute::underlineStyle).toInt(), underlineStyleSingle);
    EXPECT_DOUBLE_EQ(b.value(TextAttribute::baselineOffset).toDouble(), 1.5);
    EXPECT_EQ(b.value(TextAttribute::paragraphStyle).value<ParagraphStyle>().alignment, TextAlignment::right);
    EXPECT_TRUE(b.contains(TextAttribute::shadow));
    EXPECT_EQ(bridge.attributesFor(QStringLiteral("a")).value(TextAttribute::cursor).toInt(), int(Qt::PointingHandCursor));

    // Converts to "xy": index 0 lies outside the bold tag and index 1 inside it.
    const AttributedString text = bridge.convertString(QStringLiteral("x<b>y</b>"));
    EXPECT_TRUE(attributeAt(text, 0, TextAttribute::font).isValid());
    EXPECT_TRUE(attributeAt(text, 1, TextAttribute::font).isValid()) << "the whole-text font covers the tag too";
    EXPECT_FALSE(attributeAt(text, 0, TextAttribute::underlineStyle).isValid());
    EXPECT_TRUE(attributeAt(text, 1, TextAttribute::underlineStyle).isValid());
}

// The kern attribute is the tag's own kern plus the correction for its system font size, whichever
// was set first. Each row runs its steps on a new bridge, then checks the stored correction and
// the resulting attribute.
TEST(MarkupStyleBridge, SystemFontCorrectionOfTheKern)
{
    struct Row
    {
        const char *name;
        std::function<void(MarkupStyleBridge &)> steps;
        // Correction stored for the tag; nullopt means there must be no entry, which differs from
        // an entry of 0.
        std::optional<float> interpolation;
        std::optional<double> kern; // the tag's kern attribute
    };
    // The expected kerns are added as floats and then widened, because the attribute is compared
    // exactly: double(0.08f) is not the same number as 0.08.
    const Row rows[] = {
        {"13 points, no kern", [](MarkupStyleBridge &m) { m.setFont(system(13), B); }, 0.08f, double(0.08f)},
        {"kern then 13 points",
         [](MarkupStyleBridge &m) {
             // The kern is set while no correction exists, so setting the font must add 0.08 to it
             // afterwards and give 0.58.
             m.setKern(0.5f, B);
             m.setFont(system(13), B);
         },
         0.08f, double(0.5f + 0.08f)},
        {"13 points then kern",
         [](MarkupStyleBridge &m) {
             m.setFont(system(13), B);
             m.setKern(0.5f, B);
         },
         0.08f, double(0.5f + 0.08f)},
        {"12 points: an entry of 0", [](MarkupStyleBridge &m) { m.setFont(system(12), B); }, 0.0f, 0.0},
        {"55 points: no entry, no kern", [](MarkupStyleBridge &m) { m.setFont(system(55), B); }, std::nullopt,
         std::nullopt},
        {"a named font: no kern", [](MarkupStyleBridge &m) { m.setFont(named(13), B); }, std::nullopt, std::nullopt},
        {"17 points then a named font keeps 0.43",
         [](MarkupStyleBridge &m) {
             m.setFont(system(17), B);
             // A font without a correction does not remove the entry left by the earlier one, so
             // 0.43 stays in both the table and the attribute.
             m.setFont(named(17), B);
         },
         0.43f, double(0.43f)},
        {"another listed size replaces the entry",
         [](MarkupStyleBridge &m) {
             m.setFont(system(17), B);
             // The new correction takes the place of the old one: the kern is 0.15, not 0.43 +
             // 0.15 = 0.58.
             m.setFont(system(14), B);
         },
         0.15f, double(0.15f)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        MarkupStyleBridge bridge;
        row.steps(bridge);
        ASSERT_EQ(bridge.interpolations().contains(B), row.interpolation.has_value());
        if (row.interpolation) {
            EXPECT_FLOAT_EQ(bridge.interpolations().value(B), *row.interpolation);
        }
        // Two empty optionals are equal, so rows without a kern require the attribute to be
        // absent.
        EXPECT_EQ(kernAttribute(bridge, B), row.kern);
    }

    // The switch is static and affects every bridge, so it goes back on right after the setters,
    // before any check. The reads below must still find kerns without a correction.
    MarkupStyleBridge::setUseSystemFontInterpolation(false);
    MarkupStyleBridge off;
    off.setFont(system(13), B);
    off.setKern(0.5f, B);
    off.setFont(system(14), QStringLiteral("i"));
    MarkupStyleBridge::setUseSystemFontInterpolation(true);
    EXPECT_EQ(kernAttribute(off, B), double(0.5f));
    EXPECT_EQ(kernAttribute(off, QStringLiteral("i")), std::nullopt);
    EXPECT_TRUE(off.interpolations().isEmpty());

    // The table: 59 sizes, the ones left out and fractions have none.
    const SystemFontTrackingTable &table = MarkupStyleBridge::systemFontTrackingTable();
    EXPECT_EQ(table.size(), 59);
    // The numbers agree with the count above: 6 to 76 are 71 sizes, and leaving out the twelve
    // from 55 to 75 listed here gives 59. 5 and 77 lie just outside, and 13.5 shows that nothing
    // is worked out between neighbours.
    for (double size : {55.0, 57.0, 59.0, 61.0, 63.0, 65.0, 67.0, 69.0, 71.0, 73.0, 74.0, 75.0, 5.0, 77.0, 13.5})
        EXPECT_FALSE(table.contains(size)) << size;
    EXPECT_FLOAT_EQ(table.value(19), -0.45f);
    EXPECT_FLOAT_EQ(table.value(32), 0.41f);
}

TEST(MarkupStyleBridge, CopiesKeepStylesButNotKernTables)
{
    MarkupStyleBridge bridge;
    bridge.setFont(system(13), B);
    bridge.setKern(0.2f, B);
    bridge.setForegroundColor(Qt::red, QString());
    const MarkupStyleBridgePtr copy = bridge.copy();
    EXPECT_EQ(copy->defaultStyle(), bridge.defaultStyle());
    EXPECT_EQ(copy->styles(), bridge.styles());
    // The copy takes over the styles with their finished kern attribute, but not the kern and the
    // correction it was added up from.
    EXPECT_TRUE(copy->kernValues().isEmpty());
    EXPECT_TRUE(copy->interpolations().isEmpty());
    EXPECT_EQ(kernAttribute(*copy, B), double(0.2f + 0.08f)) << "the attribute itself is part of the style";
    EXPECT_FLOAT_EQ(copy->kernValue(B), 0.0f);
    // Applying the kern works it out again from the copy's empty tables, so the attribute drops
    // from 0.28 to 0 but stays present.
    copy->applyKern(B);
    EXPECT_EQ(kernAttribute(*copy, B), 0.0);
}

TEST(PredefinedMarkupStyles, SharedInstancesMadeOnFirstRead)
{
    const MarkupStyleBridgePtr first = MarkupStyleBridgePredefined::welcomeScreenLabelUnderTitleStyle();
    // Changes the shared instance itself, so the next read must show the new tag.
    first->setForegroundColor(Qt::green, QStringLiteral("i"));
    const MarkupStyleBridgePtr second = MarkupStyleBridgePredefined::welcomeScreenLabelUnderTitleStyle();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(second->styles().contains(QStringLiteral("i")));

    auto replacement = std::make_shared<MarkupStyleBridge>();
    MarkupStyleBridgePredefined::setSupportedDocumentTypesNameStyle(replacement);
    EXPECT_EQ(MarkupStyleBridgePredefined::supportedDocumentTypesNameStyle(), replacement);
    // A replacement is handed out as it is, without the predefined styles being filled in.
    EXPECT_TRUE(MarkupStyleBridgePredefined::supportedDocumentTypesNameStyle()->styles().isEmpty());

    EXPECT_FALSE(MarkupStyleBridgePredefined::defaultParagraph().allowsDefaultTighteningForTruncation);

    // Readers racing on a first read get one instance.
    MarkupStyleBridgePtr a;
    MarkupStyleBridgePtr b;
    // Each thread writes its own variable, and both are read only after the joins, so the threads
    // compete only inside the getter. It is a first read as long as nothing earlier in the process
    // asked for this style; the table test below also reads it.
    std::thread t1([&] { a = MarkupStyleBridgePredefined::welcomeScreenClickConfirmStyle(); });
    std::thread t2([&] { b = MarkupStyleBridgePredefined::welcomeScreenClickConfirmStyle(); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
}

TEST(PredefinedMarkupStyles, EachBridgeHasItsTableRow)
{
    using Name = FontsFactory::FontName;
    // Expected attributes of one predefined bridge. An empty optional is a requirement too: the
    // attribute must be missing.
    struct Row
    {
        const char *name;
        std::function<MarkupStyleBridgePtr()> bridge;
        TextAlignment alignment;
        LineBreakMode lineBreakMode;
        std::optional<QColor> colour;
        QFont font;
        std::optional<QColor> boldColour;
        std::optional<QFont> boldFont;
    };
    const Row rows[] = {
        {"bottom bar", &MarkupStyleBridgePredefined::bottomBarStatusLabel, TextAlignment::right,
         LineBreakMode::byTruncatingTail, AppColors::commonTextColor(), FontsFactory::fontWithName(Name::helveticaNeueLight, 18),
         QColor(0x2A, 0x59, 0x8B), FontsFactory::fontWithName(Name::helveticaNeueMedium, 18)},
        {"grant access", &MarkupStyleBridgePredefined::grandAccessMarkupStyleBridge, TextAlignment::center,
         LineBreakMode::byTruncatingTail, AppColors::welcomeTextColor(), FontsFactory::fontWithName(Name::helveticaNeue, 18),
         std::nullopt, FontsFactory::fontWithName(Name::helveticaNeueMedium, 18)},
        {"remind me later", &MarkupStyleBridgePredefined::rateDialogRemindMeLaterBridge, TextAlignment::center,
         LineBreakMode::byTruncatingTail, QColor(0x4d, 0x5a, 0xb8), systemFont(16, SystemFontWeight::Regular),
         std::nullopt, std::nullopt},
        {"click confirm", &MarkupStyleBridgePredefined::welcomeScreenClickConfirmStyle, TextAlignment::center,
         LineBreakMode::byWordWrapping, std::nullopt, FontsFactory::fontWithName(Name::helveticaNeue, 14), std::nullopt,
         FontsFactory::fontWithName(Name::helveticaNeueMedium, 14)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const MarkupStyleBridgePtr bridge = row.bridge();
        const QVariantMap whole = bridge->defaultAttributes();
        const auto paragraph = whole.value(TextAttribute::paragraphStyle).value<ParagraphStyle>();
        EXPECT_EQ(paragraph.alignment, row.alignment);
        EXPECT_EQ(paragraph.lineBreakMode, row.lineBreakMode);
        EXPECT_FALSE(paragraph.allowsDefaultTighteningForTruncation);
        EXPECT_EQ(whole.contains(TextAttribute::foregroundColor), row.colour.has_value());
        if (row.colour) {
            // Compares 8-bit channels, so it does not matter how each QColor was built.
            EXPECT_EQ(whole.value(TextAttribute::foregroundColor).value<QColor>().rgba(), row.colour->rgba());
        }
        EXPECT_EQ(whole.value(TextAttribute::font).value<QFont>(), row.font);
        // Holds only what the bold tag sets itself. Where the colour is missing, bold text keeps
        // the colour of the whole text.
        const QVariantMap bold = bridge->attributesFor(B);
        EXPECT_EQ(bold.contains(TextAttribute::foregroundColor), row.boldColour.has_value());
        if (row.boldColour) {
            EXPECT_EQ(bold.value(TextAttribute::foregroundColor).value<QColor>().rgba(), row.boldColour->rgba());
        }
        EXPECT_EQ(bold.contains(TextAttribute::font), row.boldFont.has_value());
        if (row.boldFont) {
            EXPECT_EQ(bold.value(TextAttribute::font).value<QFont>(), *row.boldFont);
        }
    }
}
