/*
 * Checks styled text from attributes to pixels. Runs of attributes are first flattened into
 * character formats, then laid out for a width, where 0 means no limit, and finally painted.
 * Geometry is read from the layout itself, painted text from a recording device, and colours or
 * smoothing from images. Expected positions are mostly derived from a plain layout measured in the
 * same test, so they don't hang on the exact metrics of the font.
 */
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/ColourAttribute.h"
#include "toolkit/cocoa/Shadow.h"

#include "tests/common/RecordingPaintDevice.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QPainter>

using namespace purgo;
using namespace purgo::test;

namespace {

// A size in pixels keeps the metrics independent of the screen's resolution, which a size in
// points would not.
QFont testFont(int pixels = 14)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return font;
}

// A run is written as start, length and a map of attributes, so {0, 8, ...} covers the first eight
// characters.
AttributedString styled(const QString &text, QList<AttributedString::Run> runs = {})
{
    return AttributedString{text, std::move(runs)};
}

// Attribute values travel as QVariant, so the style is wrapped here and can be handed straight to
// addAttribute.
QVariant paragraph(TextAlignment alignment, LineBreakMode mode = LineBreakMode::byWordWrapping, double minLine = 0,
                   double lineSpacing = 0)
{
    ParagraphStyle style;
    style.alignment = alignment;
    style.lineBreakMode = mode;
    style.minimumLineHeight = minLine;
    style.lineSpacing = lineSpacing;
    return QVariant::fromValue(style);
}

// Number of distinct alpha levels of the dark pixels of `image` (white background).
int greyLevels(const QImage &image)
{
    // The background counts as a level too: text drawn without smoothing gives 2, and each shade
    // along a smoothed edge adds one more.
    QSet<int> levels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            levels.insert(qGray(image.pixel(x, y)));
    }
    return int(levels.size());
}

} // namespace

TEST(StyledTextConversion, AttributesBecomeCharacterFormats)
{
    QFont bold = testFont(20);
    bold.setBold(true);
    AttributedString text = styled(QStringLiteral("plain bold link"));
    // The last two arguments are start and length. "plain" begins at 0, "bold" at 6 and "link" at
    // 11, with the spaces at 5 and 10.
    addAttribute(text, TextAttribute::font, bold, 6, 4);
    addAttribute(text, TextAttribute::kern, 1.5, 6, 4);
    addAttribute(text, TextAttribute::foregroundColor, QColor(Qt::red), 6, 9);
    addAttribute(text, TextAttribute::link, QUrl(QStringLiteral("https://example.com/a")), 11, 4);
    addAttribute(text, TextAttribute::underlineStyle, int(underlineStyleSingle), 11, 4);
    addAttribute(text, TextAttribute::strikethroughStyle, int(underlineStyleSingle), 0, 2);

    // The font and colour passed here are the fallback for characters whose runs set none, hence
    // 14 pixels and black in the first two ranges.
    const QList<QTextLayout::FormatRange> ranges = formatRanges(text, testFont(), Qt::black);
    struct Expected
    {
        int start;
        int length;
        int pixelSize;
        double letterSpacing;
        QColor colour;
        bool underline;
        bool strike;
        QString href;
    };
    // A range ends wherever some attribute starts or stops, here at 2, 6, 10 and 11, which cuts
    // the 15 characters into five ranges. The space at 10 gets one of its own: it is still red,
    // but neither bold nor part of the link.
    const QList<Expected> expected{
        {0, 2, 14, 0, Qt::black, false, true, {}},
        {2, 4, 14, 0, Qt::black, false, false, {}},
        {6, 4, 20, 1.5, Qt::red, false, false, {}},
        {10, 1, 14, 0, Qt::red, false, false, {}},
        {11, 4, 14, 0, Qt::red, true, false, QStringLiteral("https://example.com/a")},
    };
    // Stops the test on a mismatch, because the loop indexes both lists by the same position.
    ASSERT_EQ(ranges.size(), expected.size());
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        SCOPED_TRACE(i);
        const QTextLayout::FormatRange &r = ranges.at(i);
        const Expected &e = expected.at(i);
        EXPECT_EQ(r.start, e.start);
        EXPECT_EQ(r.length, e.length);
        EXPECT_EQ(r.format.font().pixelSize(), e.pixelSize);
        EXPECT_EQ(r.format.font().letterSpacing(), e.letterSpacing);
        // The type matters where there is a spacing: QFont starts out with percentage spacing,
        // under which 1.5 would mean something quite different from a distance.
        if (e.letterSpacing != 0) {
            EXPECT_EQ(r.format.font().letterSpacingType(), QFont::AbsoluteSpacing);
        }
        EXPECT_EQ(r.format.foreground().color(), e.colour);
        EXPECT_EQ(r.format.fontUnderline(), e.underline);
        EXPECT_EQ(r.format.fontStrikeOut(), e.strike);
        EXPECT_EQ(r.format.isAnchor(), !e.href.isEmpty());
        EXPECT_EQ(r.format.anchorHref(), e.href);
    }
}

TEST(StyledTextConversion, BaselineOffsetRaisesItsCharacters)
{
    AttributedString text = styled(QStringLiteral("ab"));
    // The offset covers "b" alone, which forces the two letters into separate text records that
    // can be compared.
    addAttribute(text, TextAttribute::baselineOffset, 6.0, 1, 1);
    StyledTextLayout layout(text, testFont(20));
    layout.layout(0);
    RecordingPaintDevice device(QSize(100, 60));
    {
        QPainter painter(&device);
        // Starting at 20 leaves room above the line for the raised letter.
        layout.draw(painter, QPointF(0, 20));
    }
    const QList<PaintRecord> runs = device.records(PaintRecord::Kind::Text);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].text, QStringLiteral("a"));
    // Painter coordinates grow downwards, so the raised letter has the smaller top and the
    // difference comes out positive.
    EXPECT_NEAR(runs[0].rect().top() - runs[1].rect().top(), 6.0, 1.0) << "b sits 6 points higher";
}

TEST(StyledTextConversion, LaterRunsWinAndUnsmoothedFontsCarryTheFlag)
{
    AttributedString text = styled(QStringLiteral("abc"));
    // Without a start and length the attribute covers the whole text. The blue run added next
    // overlaps it at index 1 and wins there because it comes later in the list.
    addAttribute(text, TextAttribute::foregroundColor, QColor(Qt::red));
    addAttribute(text, TextAttribute::foregroundColor, QColor(Qt::blue), 1, 1);
    EXPECT_EQ(attributeAt(text, 0, TextAttribute::foregroundColor).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(attributeAt(text, 1, TextAttribute::foregroundColor).value<QColor>(), QColor(Qt::blue));
    // Index 3 is one past the last character; the answer is an invalid variant, not the last
    // character's value.
    EXPECT_FALSE(attributeAt(text, 3, TextAttribute::foregroundColor).isValid());

    // The final argument asks for unsmoothed fonts. The blue letter splits the red run in two,
    // giving three ranges, and the flag has to be on each of them, since every range carries a
    // complete font.
    const auto ranges = formatRanges(text, testFont(), Qt::black, true);
    ASSERT_EQ(ranges.size(), 3);
    EXPECT_EQ(ranges.at(1).format.foreground().color(), QColor(Qt::blue));
    for (const auto &r : ranges)
        EXPECT_TRUE(r.format.font().styleStrategy() & QFont::NoAntialias);
}

TEST(StyledTextLayout, ParagraphsAlignAndStackWithTheirOwnStyles)
{
    AttributedString text = styled(QStringLiteral("left\ncentre\nright"));
    // The line breaks at 4 and 11 stay outside the three styled ranges, so each paragraph must
    // take its style from its own characters.
    addAttribute(text, TextAttribute::paragraphStyle, paragraph(TextAlignment::left), 0, 4);
    addAttribute(text, TextAttribute::paragraphStyle, paragraph(TextAlignment::center), 5, 6);
    addAttribute(text, TextAttribute::paragraphStyle, paragraph(TextAlignment::right), 12, 5);
    StyledTextLayout layout(text, testFont());
    layout.layout(300);
    EXPECT_EQ(layout.lineCount(), 3);

    const QRectF left = layout.glyphRect(0);
    // value(0) yields an empty rectangle when the list is empty, so a missing line fails the
    // comparisons below without an access out of range.
    const QRectF centre = layout.rectsForRange(5, 6).value(0);
    const QRectF right = layout.rectsForRange(12, 5).value(0);
    EXPECT_NEAR(left.x(), 0, 0.01);
    EXPECT_NEAR(centre.center().x(), 150, 1.0);
    EXPECT_NEAR(right.right(), 300, 0.01);
    EXPECT_LT(left.y(), centre.y());
    EXPECT_LT(centre.y(), right.y());
    EXPECT_NEAR(layout.usedRect().right(), 300, 1.0);
}

TEST(StyledTextLayout, LineHeightsAndSpacing)
{
    const AttributedString plain = styled(QStringLiteral("one two three four five six"));
    StyledTextLayout natural(plain, testFont());
    // A width of 60 forces the text to wrap; the checks on spacing need several lines to mean
    // anything.
    natural.layout(60);
    ASSERT_GT(natural.lineCount(), 2);
    const double naturalHeight = natural.size().height() / natural.lineCount();

    AttributedString tall = plain;
    addAttribute(tall, TextAttribute::paragraphStyle, paragraph(TextAlignment::left, LineBreakMode::byWordWrapping, 40, 3));
    StyledTextLayout spaced(tall, testFont());
    spaced.layout(60);
    // The style changes vertical measures only, so the line breaks must stay the same. The height
    // formula below relies on that.
    ASSERT_EQ(spaced.lineCount(), natural.lineCount());
    // Spacing goes between lines and not after the last: four lines would give 4 * 40 + 3 * 3 =
    // 169.
    EXPECT_NEAR(spaced.size().height(), 40 * spaced.lineCount() + 3 * (spaced.lineCount() - 1), 0.01);
    // Glyphs sit at the bottom of a line box taller than their own height.
    EXPECT_NEAR(spaced.glyphRect(0).y(), 40 - naturalHeight, 0.5);
}

// A maximum line height below the font's own never moves a line above its box: the first line's
// top stays inside the text and no line runs into the one above.
TEST(StyledTextLayout, AMaximumBelowTheFontsHeightKeepsTheNaturalHeight)
{
    const AttributedString plain = styled(QStringLiteral("one two three four five six"));
    StyledTextLayout natural(plain, testFont());
    natural.layout(60);
    ASSERT_GT(natural.lineCount(), 2);
    const double naturalHeight = natural.size().height() / natural.lineCount();

    // One cap lies far below the natural height and one just below it, so both a gross and a
    // slight overlap of lines would show.
    for (const double maximum : {naturalHeight / 2, naturalHeight - 1})
    {
        SCOPED_TRACE(maximum);
        AttributedString capped = plain;
        ParagraphStyle style;
        style.maximumLineHeight = maximum;
        addAttribute(capped, TextAttribute::paragraphStyle, QVariant::fromValue(style));
        StyledTextLayout layout(capped, testFont());
        layout.layout(60);
        ASSERT_EQ(layout.lineCount(), natural.lineCount());
        EXPECT_NEAR(layout.size().height(), natural.size().height(), 0.01);
        EXPECT_GE(layout.glyphRect(0).y(), -0.01);
        EXPECT_NEAR(layout.glyphRect(0).y(), natural.glyphRect(0).y(), 0.01);
    }
    // A maximum above the font's height still caps a taller minimum.
    AttributedString capped = plain;
    ParagraphStyle style;
    style.minimumLineHeight = 40;
    style.maximumLineHeight = naturalHeight + 4;
    addAttribute(capped, TextAttribute::paragraphStyle, QVariant::fromValue(style));
    StyledTextLayout layout(capped, testFont());
    layout.layout(60);
    // When minimum and maximum conflict, the maximum wins as long as it is not below the natural
    // height. With a natural height of 16 each line would be 20 high, not 40.
    EXPECT_NEAR(layout.size().height(), (naturalHeight + 4) * layout.lineCount(), 0.5);
}

TEST(StyledTextLayout, TruncationKeepsTheEndsTheModeAsksFor)
{
    struct Row
    {
        const char *name;
        LineBreakMode mode;
        bool startsWithEllipsis;
        bool endsWithEllipsis;
    };
    const Row rows[] = {
        {"tail", LineBreakMode::byTruncatingTail, false, true},
        {"head", LineBreakMode::byTruncatingHead, true, false},
        {"middle", LineBreakMode::byTruncatingMiddle, false, false},
    };
    // These 36 characters have no space to break at and are far wider than the 120 allowed.
    const QString long_ = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AttributedString text = styled(long_);
        addAttribute(text, TextAttribute::paragraphStyle, paragraph(TextAlignment::left, row.mode));
        StyledTextLayout layout(text, testFont());
        layout.layout(120);
        EXPECT_EQ(layout.lineCount(), 1);
        EXPECT_LE(layout.usedRect().width(), 120.0);
        // The lower bound catches a cut that throws away more text than it has to.
        EXPECT_GT(layout.usedRect().width(), 80.0) << "as much text as fits";

        RecordingPaintDevice device(QSize(200, 40));
        {
            QPainter painter(&device);
            layout.draw(painter, QPointF(0, 0));
        }
        // The ellipsis may be painted apart from the letters, so the pieces are joined in the
        // order they were drawn before the ends are looked at.
        QString drawn;
        for (const PaintRecord &r : device.records(PaintRecord::Kind::Text))
            drawn += r.text;
        EXPECT_TRUE(drawn.contains(QChar(0x2026)));
        EXPECT_EQ(drawn.startsWith(QChar(0x2026)), row.startsWithEllipsis);
        EXPECT_EQ(drawn.endsWith(QChar(0x2026)), row.endsWithEllipsis);
        if (row.mode == LineBreakMode::byTruncatingMiddle) {
            EXPECT_TRUE(drawn.startsWith(QLatin1Char('a')));
            EXPECT_TRUE(drawn.endsWith(QLatin1Char('9')));
        }
    }

    // Text that fits is left alone, and without a width limit nothing is cut.
    AttributedString shortText = styled(QStringLiteral("abc"));
    addAttribute(shortText, TextAttribute::paragraphStyle, paragraph(TextAlignment::left, LineBreakMode::byTruncatingTail));
    StyledTextLayout fits(shortText, testFont());
    fits.layout(120);
    EXPECT_EQ(fits.rectsForRange(0, 3).size(), 1);
}

TEST(StyledTextLayout, HitTestsFindTheCharacterUnderAPoint)
{
    StyledTextLayout layout(styled(QStringLiteral("hello world")), testFont());
    layout.layout(0);
    const QRectF w = layout.glyphRect(6); // 'w'
    // An invalid rectangle would still have a centre, and the hit tests below would then probe a
    // meaningless point.
    ASSERT_TRUE(w.isValid());
    EXPECT_EQ(layout.characterIndexForPoint(w.center()), 6);
    EXPECT_EQ(layout.characterIndexForPoint(layout.glyphRect(0).center()), 0);
    // Past the end of the line: the text's length; above the text: the first line.
    EXPECT_EQ(layout.characterIndexForPoint(QPointF(layout.usedRect().right() + 20, w.center().y())), 11);
    EXPECT_EQ(layout.characterIndexForPoint(QPointF(w.center().x(), -30)), 6);

    StyledTextLayout empty(styled(QString()), testFont());
    empty.layout(100);
    // With no characters there is no index to give, not even 0; callers must check the optional
    // before using it.
    EXPECT_FALSE(empty.characterIndexForPoint(QPointF(1, 1)).has_value());
}

TEST(FontSmoothing, DisabledBlockDrawsTextWithoutGreysAndRestoresThePainter)
{
    // One layout serves both images. The smoothing must therefore be decided while drawing and
    // can't be baked into the layout.
    StyledTextLayout layout(styled(QStringLiteral("Aggy Wg")), testFont(18));
    layout.layout(0);

    QImage smooth(120, 30, QImage::Format_RGB32);
    smooth.fill(Qt::white);
    {
        QPainter painter(&smooth);
        layout.draw(painter, QPointF(2, 2));
    }
    QImage sharp(120, 30, QImage::Format_RGB32);
    sharp.fill(Qt::white);
    {
        QPainter painter(&sharp);
        const QFont before = painter.font();
        painter.setPen(Qt::green);
        painter.setClipRect(QRect(0, 0, 120, 30));
        bool inside = false;
        drawWithDisabledFontSmoothing(painter, [&] {
            // The flag holds only while the block runs, so it is sampled here and checked again
            // after the call.
            inside = isFontSmoothingDisabled(painter);
            // Pen and clipping are changed on purpose: the caller's green pen and clip must be
            // back once the block returns.
            painter.setPen(Qt::blue);
            painter.setClipping(false);
            layout.draw(painter, QPointF(2, 2));
        });
        EXPECT_TRUE(inside);
        EXPECT_FALSE(isFontSmoothingDisabled(painter));
        EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
        EXPECT_TRUE(painter.hasClipping());
        EXPECT_EQ(painter.font(), before);
    }
    EXPECT_GT(greyLevels(smooth), 5);
    EXPECT_EQ(greyLevels(sharp), 2) << "only the text colour and the background";
}

TEST(StyledTextLayout, IndentsPlaceLinesInsideTheBoxWidth)
{
    enum class Edge { left, right, centre };
    struct Row
    {
        const char *name;
        double head;
        double tail;
        TextAlignment alignment;
        Edge edge;
        double expected; // where that edge of the glyphs lies in a box 200 wide
    };
    // A tail indent of 0 or less counts back from the box's right edge, 200 - 20 = 180, while a
    // positive one is measured from the left edge. The centred row lies between 40 and 180, so its
    // middle is (40 + 180) / 2 = 110.
    const Row rows[] = {
        {"head indent", 10, 0, TextAlignment::left, Edge::left, 10},
        {"tail from the trailing edge", 0, -20, TextAlignment::right, Edge::right, 180},
        {"tail from the leading edge", 0, 150, TextAlignment::right, Edge::right, 150},
        {"centred between both indents", 40, -20, TextAlignment::center, Edge::centre, 110},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ParagraphStyle style;
        style.alignment = row.alignment;
        // The text fits on one line, which takes the first-line indent. Both indents get the same
        // value so that the rows describe a single left edge.
        style.firstLineHeadIndent = row.head;
        style.headIndent = row.head;
        style.tailIndent = row.tail;
        StyledTextLayout layout(styled(QStringLiteral("Indented"), {{0, 8, {{TextAttribute::paragraphStyle,
                                                                            QVariant::fromValue(style)}}}}),
                                testFont());
        layout.layout(200);
        const QRectF used = layout.usedRect();
        const double edge = row.edge == Edge::left ? used.left() : row.edge == Edge::right ? used.right() : used.center().x();
        EXPECT_NEAR(edge, row.expected, 1.0);
    }
    // Without a width limit the indents are left out: the natural size.
    ParagraphStyle indented;
    indented.headIndent = indented.firstLineHeadIndent = 30;
    StyledTextLayout plain(styled(QStringLiteral("Indented")), testFont());
    StyledTextLayout withIndent(
        styled(QStringLiteral("Indented"), {{0, 8, {{TextAttribute::paragraphStyle, QVariant::fromValue(indented)}}}}),
        testFont());
    plain.layout(0);
    withIndent.layout(0);
    EXPECT_EQ(withIndent.size(), plain.size());
}

TEST(StyledTextLayout, ShadowsDrawABlurredCopyUnderTheirCharactersOnly)
{
    // "AB" with a red shadow 10 points below the "A" only.
    const Shadow shadow{QColor(Qt::red), QPointF(0, 10), 2};
    // The second run overlaps the first but sets another attribute, so the "A" ends up with both
    // the shadow and the black colour.
    const AttributedString text = styled(QStringLiteral("AB"), {{0, 1, {{TextAttribute::shadow, QVariant::fromValue(shadow)}}},
                                                                 {0, 2, {{TextAttribute::foregroundColor, QColor(Qt::black)}}}});
    StyledTextLayout layout(text, testFont(20));
    layout.layout(0);
    QImage canvas(80, 60, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        layout.draw(painter, QPointF(0, 0));
    }
    const QRectF a = layout.glyphRect(0);
    const QRectF b = layout.glyphRect(1);
    // Red minus green is 0 for white, black and every grey between them, so glyphs and their
    // smoothed edges don't count and what remains is the shadow's tint.
    auto reddest = [&](const QRectF &area) {
        int best = 0;
        for (int y = int(area.top()); y < int(area.bottom()); ++y) {
            for (int x = int(area.left()); x < int(area.right()); ++x) {
                const QColor c = canvas.pixelColor(x, y);
                best = std::max(best, c.red() - c.green());
            }
        }
        return best;
    };
    // Below the glyph boxes (the shadow lies 10 points lower than the glyphs).
    EXPECT_GT(reddest(QRectF(a.left(), a.bottom(), a.width(), 10)), 40);
    // The probe starts at the middle of the "B" and 4 points below its box, away from the "A",
    // whose blurred shadow may spread a little sideways.
    EXPECT_EQ(reddest(QRectF(b.center().x(), b.bottom() + 4, b.width() / 2, 6)), 0);
}

// A text styled with a palette colour before a switch of appearance draws in the new
// appearance's colour, also from a layout made before the switch; a plain colour stays a QColor.
TEST(StyledTextLayout, DynamicColoursFollowTheAppearanceTheyDrawIn)
{
    const DynamicColor ink(QColor(0x40, 0x5D, 0x7A), QColor(0xD0, 0xDC, 0xE8));
    // A colour made from one value has nothing to switch between, so it is stored as a plain
    // QColor that any reader of the attribute understands.
    const QVariant plain = colourAttribute(DynamicColor(QColor(0x11, 0x22, 0x33)));
    EXPECT_EQ(plain.metaType(), QMetaType::fromType<QColor>());
    const QVariant dynamic = colourAttribute(ink);
    ASSERT_EQ(dynamic.metaType(), QMetaType::fromType<DynamicColor>());

    // The upright strokes are there to give some pixels full coverage; the exact colour comparison
    // below would fail if smoothing blended all of them with the ground.
    StyledTextLayout layout(styled(QStringLiteral("IIII"), {{0, 4, {{TextAttribute::foregroundColor, dynamic}}}}), testFont(20));
    // Sets the appearance, paints on a matching ground and returns the pixel furthest from it in
    // lightness: the lightest on dark, the darkest on light. With no text drawn it returns the
    // ground itself.
    const auto darkestOrLightest = [&](bool dark) {
        AppAppearance::setCurrent(dark ? Appearance::Dark : Appearance::Light);
        QImage image(80, 30, QImage::Format_RGB32);
        const QColor ground = dark ? QColor(0x1C, 0x1F, 0x24) : QColor(Qt::white);
        image.fill(ground);
        QPainter painter(&image);
        layout.draw(painter, QPointF(2, 2));
        painter.end();
        QColor extreme = ground;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (dark ? pixel.lightness() > extreme.lightness() : pixel.lightness() < extreme.lightness())
                    extreme = pixel;
            }
        return extreme;
    };
    // Going back to light after dark shows that the one layout keeps no colour from an earlier
    // draw.
    const struct
    {
        const char *name;
        bool dark;
        QColor expected;
    } rows[] = {{"light", false, ink.light()}, {"then dark", true, ink.dark()}, {"light again", false, ink.light()}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(darkestOrLightest(row.dark), row.expected);
        // Must follow the drawing check, whose helper sets the appearance. The variant holds a
        // DynamicColor, and its conversion to QColor picks the colour at the moment of the call.
        EXPECT_EQ(dynamic.value<QColor>(), row.expected) << "a reader asking for a QColor gets the appearance's";
    }
    // Clears the appearance set by the helper, which is static and would otherwise stay in force
    // for later tests.
    AppAppearance::setCurrent(std::nullopt);
}
