/*
 * Checks a text view that takes tags such as «key»…«/key» out of its text and styles what they
 * enclosed. A test registers a style per tag, sets the tagged text and calls applyTagStyles, then
 * reads the shown text, the styled ranges, the layout or a painted image. The first pass keeps the
 * tagged text, and later passes start from that copy. Ranges count characters of the shown text,
 * after tags have gone and spacers, attachments or line feeds have come in. Layout rectangles need
 * the container's origin and padding added to become view coordinates.
 */
#include "toolkit/cocoa/DecorativeTextView.h"
#include "toolkit/cocoa/StyledText.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

using namespace purgo;

namespace decorative_text_view_test {

using StyledRange = TQDecorativeTextView::StyledRange;

// A pixel size, not a point size, keeps the metrics independent of the screen's resolution.
QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    return font;
}

// Without margins, image or line rule a style adds no characters, so the shown text is the tagged
// text with the matched tags cut out.
TQDecorativeTextViewTagStyle plainStyle()
{
    return TQDecorativeTextViewTagStyle{};
}

// The text as the view shows it now, which is not the kept tagged text once a pass has run.
QString visible(const TQDecorativeTextView &view)
{
    return view.attributedString().string;
}

// One row is one test, named by its first field. A tag that occurs in the text but not in the list
// is ordinary text and must stay.
struct TagRow
{
    const char *name;
    QString text;
    QStringList tags; // each registered with a plain style
    QString expectedText;
    QList<StyledRange> expectedRanges; // after the whole pass (ascending)
};

class DecorativeTextViewTags : public ::testing::TestWithParam<TagRow>
{};

TEST_P(DecorativeTextViewTags, RemovesRegisteredTagsAndRemembersTheSpans)
{
    const TagRow &row = GetParam();
    TQDecorativeTextView view;
    view.setDefaultFont(testFont());
    view.resize(600, 80);
    for (const QString &tag : row.tags)
        view.setStyle(plainStyle(), tag);
    view.setAttributedString({row.text, {}});
    view.applyTagStyles();
    EXPECT_EQ(visible(view), row.expectedText);
    EXPECT_EQ(view.styledRanges(), row.expectedRanges);

    // A second pass starts again from the tagged text and gives the same result.
    view.applyTagStyles();
    EXPECT_EQ(visible(view), row.expectedText);
    EXPECT_EQ(view.styledRanges(), row.expectedRanges);
    // For the empty row this holds whether the view kept an empty text or nothing at all, since
    // the fallback is empty too.
    EXPECT_EQ(view.cachedStringWithTags().value_or(AttributedString{}).string, row.text);
}

// Shared by the table and the tests after it, so that tag names in texts, styles and expected
// ranges agree.
const QString key = QStringLiteral("key");
const QString a = QStringLiteral("a");
const QString b = QStringLiteral("b");

// Ranges are counted after the whole pass. In NestedSpanIsDropped the outer span keeps the inner
// tags as text, so "x «b»y«/b» z" is 12 long and the later w sits at 13. An empty span still
// leaves a range of length 0. A tag name that is no valid pattern is skipped without stopping the
// tags after it.
INSTANTIATE_TEST_SUITE_P(
    Rows, DecorativeTextViewTags,
    ::testing::Values(
        TagRow{"OneSpan", QStringLiteral("Press «key»Return«/key» to go on"), {key},
               QStringLiteral("Press Return to go on"), {{key, {6, 6}}}},
        TagRow{"TwoSpansOfOneTag", QStringLiteral("«a»xy«/a» and «a»z«/a»"), {a}, QStringLiteral("xy and z"),
               {{a, {0, 2}}, {a, {7, 1}}}},
        TagRow{"TwoTags", QStringLiteral("«a»one«/a» «b»two«/b»"), {a, b}, QStringLiteral("one two"),
               {{a, {0, 3}}, {b, {4, 3}}}},
        TagRow{"UnregisteredTagStays", QStringLiteral("«zz»q«/zz» «a»r«/a»"), {a},
               QStringLiteral("«zz»q«/zz» r"), {{a, {11, 1}}}},
        TagRow{"LineBreakInsideIsNoSpan", QStringLiteral("«a»x\ny«/a»"), {a}, QStringLiteral("«a»x\ny«/a»"), {}},
        TagRow{"OpeningWithoutClosing", QStringLiteral("«a»open end"), {a}, QStringLiteral("«a»open end"), {}},
        TagRow{"EmptySpan", QStringLiteral("x«a»«/a»y"), {a}, QStringLiteral("xy"), {{a, {1, 0}}}},
        TagRow{"InvalidPatternNameIsIgnored", QStringLiteral("«(»x«/(» «a»y«/a»"), {QStringLiteral("("), a},
               QStringLiteral("«(»x«/(» y"), {{a, {9, 1}}}},
        // Nested and overlapping spans: the later one is dropped and keeps its tags; nothing reads
        // outside the text.
        TagRow{"NestedSpanIsDropped", QStringLiteral("«a»x «b»y«/b» z«/a» «b»w«/b»"), {a, b},
               QStringLiteral("x «b»y«/b» z w"), {{a, {0, 12}}, {b, {13, 1}}}},
        TagRow{"OverlappingSpanIsDropped", QStringLiteral("«a»x «b»y«/a» z«/b»"), {a, b},
               QStringLiteral("x «b»y z«/b»"), {{a, {0, 6}}}},
        TagRow{"EmptyText", QString(), {a}, QString(), {}}),
    [](const ::testing::TestParamInfo<TagRow> &info) { return std::string(info.param.name); });

TEST(DecorativeTextView, SpansAreFoundLatestFirstAndSortedAfterTheLineRule)
{
    TQDecorativeTextView view;
    view.resize(600, 80);
    view.setStyle(plainStyle(), a);
    view.setAttributedString({QStringLiteral("«a»xy«/a» and «a»z«/a»"), {}});
    // Latest first, so that cutting the tags of one span does not shift the positions of spans
    // still to be handled. The applied passes above report their ranges in ascending order
    // instead.
    const QList<TQDecorativeTextView::TaggedSpan> spans = view.findTaggedSpans({a}, true);
    ASSERT_EQ(spans.size(), 2);
    // Two ways of counting meet here. In the tagged text the second opening tag starts at 14: 9
    // characters for the first span with its tags and 5 for " and ". In the stripped text its
    // content starts at 7: 2 for "xy" and the same 5.
    EXPECT_EQ(spans[0].contentRange, (TextRange{7, 1}));
    EXPECT_EQ(spans[1].contentRange, (TextRange{0, 2}));
    // Searched-text ranges of the tags.
    EXPECT_EQ(spans[0].openingTagRange, (TextRange{14, 3}));
    EXPECT_EQ(spans[0].closingTagRange, (TextRange{18, 4}));
    // The search has also removed the tags from the view's text; no call to applyTagStyles was
    // needed.
    EXPECT_EQ(visible(view), QStringLiteral("xy and z"));
}

TEST(DecorativeTextView, MarginsAreNoBreakSpacesOutsideTheTags)
{
    struct Row
    {
        const char *name;
        double left;
        double right;
        QString expectedText;
        TextRange expectedRange;
    };
    const QChar nbsp(0x00A0);
    // Only a margin above zero adds a spacer; 0 and -1 add none. The styled range leaves the
    // spacers out: with both margins the text starts with one, so "ab" is at 1 and still 2 long.
    const QList<Row> rows{
        {"both", 4, 4, QString(nbsp) + QStringLiteral("ab") + nbsp + QStringLiteral(" c"), {1, 2}},
        {"right only", 0, 4, QStringLiteral("ab") + nbsp + QStringLiteral(" c"), {0, 2}},
        {"left only", 4, -1, QString(nbsp) + QStringLiteral("ab c"), {1, 2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TQDecorativeTextView view;
        view.resize(600, 80);
        TQDecorativeTextViewTagStyle style;
        style.leftMargin = row.left;
        style.rightMargin = row.right;
        view.setStyle(style, a);
        view.setAttributedString({QStringLiteral("«a»ab«/a» c"), {}});
        view.applyTagStyles();
        EXPECT_EQ(visible(view), row.expectedText);
        ASSERT_EQ(view.styledRanges().size(), 1);
        EXPECT_EQ(view.styledRanges().first().contentRange, row.expectedRange);
        // The spacer's letter spacing is the margin.
        const qsizetype spacer = row.expectedText.indexOf(nbsp);
        if (spacer >= 0) {
            EXPECT_DOUBLE_EQ(attributeAt(view.attributedString(), spacer, TextAttribute::kern).toDouble(),
                             row.left > 0 ? row.left : row.right);
        }
    }
}

TEST(DecorativeTextView, SeveralSpansKeepTheirOrderTheTextsRunsAndTheirOwnSpacers)
{
    // Adjacent spans of two tags with margins of their own, an image span, and runs of the text
    // that cross the tags.
    const QChar nbsp(0x00A0);
    const QString text = QStringLiteral("«a»x«/a»«b»y«/b» «i»img«/i» z");
    AttributedString tagged{text, {}};
    // Red runs from the start up to, but not including, the y, so it crosses both tags of the
    // first span and the opening tag of the second. Blue covers the z alone, and the underline,
    // given no range, covers the whole text.
    addAttribute(tagged, TextAttribute::foregroundColor, QColor(Qt::red), 0, text.indexOf(QLatin1Char('y')));
    addAttribute(tagged, TextAttribute::foregroundColor, QColor(Qt::blue), text.indexOf(QLatin1Char('z')), 1);
    addAttribute(tagged, TextAttribute::underlineStyle, 1);

    TQDecorativeTextView view;
    view.setDefaultFont(testFont());
    view.resize(600, 80);
    // Four different margins make a spacer from the wrong side or the wrong style show up as a
    // wrong number.
    TQDecorativeTextViewTagStyle left2right3;
    left2right3.leftMargin = 2;
    left2right3.rightMargin = 3;
    TQDecorativeTextViewTagStyle left5right7;
    left5right7.leftMargin = 5;
    left5right7.rightMargin = 7;
    TQDecorativeTextViewTagStyle picture;
    picture.image = QImage(12, 6, QImage::Format_ARGB32_Premultiplied);
    picture.image.fill(Qt::green);
    view.setStyle(left2right3, a);
    view.setStyle(left5right7, b);
    view.setStyle(picture, QStringLiteral("i"));
    view.setAttributedString(tagged);
    view.applyTagStyles();

    // Positions: spacer 0, x 1, spacers 2 and 3, y 4, spacer 5, space 6, attachment 7, space 8, z
    // 9. The two spacers in the middle are the right margin of the first span and the left margin
    // of the second; they are not merged.
    const QString expected = QString(nbsp) + QLatin1Char('x') + nbsp + nbsp + QLatin1Char('y') + nbsp
                             + QLatin1Char(' ') + QChar(0xFFFC) + QStringLiteral(" z");
    ASSERT_EQ(visible(view), expected);
    EXPECT_EQ(view.styledRanges(), (QList<StyledRange>{{a, {1, 1}}, {b, {4, 1}}, {QStringLiteral("i"), {7, 1}}}));
    const AttributedString &shown = view.attributedString();
    // One expected character. A kern above zero marks a character the pass put in, so it also
    // decides whether the underline is expected.
    struct At
    {
        qsizetype index;
        double kern; // 0: none (a character of the text)
        QColor colour; // invalid: none
    };
    // The spacers and the attachment carry none of the text's runs.
    for (const At &at : {At{0, 2, QColor()}, At{1, 0, QColor(Qt::red)}, At{2, 3, QColor()},
                         At{3, 5, QColor()}, At{4, 0, QColor()}, At{5, 7, QColor()}, At{6, 0, QColor()},
                         At{7, 12, QColor()}, At{9, 0, QColor(Qt::blue)}}) {
        SCOPED_TRACE(at.index);
        // An absent attribute comes back as an invalid value. Read as a colour, that is an invalid
        // colour, which equals the default QColor in the rows.
        const QVariant kern = attributeAt(shown, at.index, TextAttribute::kern);
        if (at.kern > 0)
            EXPECT_DOUBLE_EQ(kern.toDouble(), at.kern);
        else
            EXPECT_FALSE(kern.isValid());
        EXPECT_EQ(attributeAt(shown, at.index, TextAttribute::foregroundColor).value<QColor>(), at.colour);
        EXPECT_EQ(attributeAt(shown, at.index, TextAttribute::underlineStyle).isValid(), at.kern == 0);
    }
    // The image itself travels as an attribute of the attachment character, and its width of 12 is
    // that character's kern above.
    EXPECT_EQ(attributeAt(shown, 7, TQDecorativeTextView::attachmentAttribute()).value<QImage>(), picture.image);
}

TEST(DecorativeTextView, ImageSpanBecomesOneAttachmentCharacterAsWideAsTheImage)
{
    TQDecorativeTextView view;
    view.setDefaultFont(testFont());
    view.resize(600, 80);
    // The image is 20 wide and the text between the tags is two characters, so the width found
    // below can only come from the image.
    QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    TQDecorativeTextViewTagStyle style;
    style.image = image;
    view.setStyle(style, QStringLiteral("ar"));
    view.setAttributedString({QStringLiteral("A «ar»->«/ar» B"), {}});
    view.applyTagStyles();
    EXPECT_EQ(visible(view), QStringLiteral("A ") + QChar(0xFFFC) + QStringLiteral(" B"));
    ASSERT_EQ(view.styledRanges().size(), 1);
    EXPECT_EQ(view.styledRanges().first().contentRange, (TextRange{2, 1}));
    EXPECT_NEAR(view.textLayout().glyphRect(2).width(), 20.0, 0.6);

    QImage out(view.size(), QImage::Format_ARGB32_Premultiplied);
    // White everywhere first, so a red pixel can only have been painted by the attachment.
    out.fill(Qt::white);
    QPainter painter(&out);
    view.drawRect(painter, QRectF(QPointF(), view.size()));
    painter.end();
    // The layout knows nothing of the view around it. Its rectangles move by the container's
    // origin and, horizontally, by the line padding to match what drawRect paints.
    const QRectF glyph = view.textLayout().glyphRect(2).translated(view.textContainerOrigin()
                                                                   + QPointF(view.lineFragmentPadding(), 0));
    const auto line = view.textLayout().linePosition(2);
    ASSERT_TRUE(line);
    // The image stands on the baseline and is 10 high, so 5 above the baseline is its middle.
    const QPoint inImage(int(glyph.center().x()), int(view.textContainerOrigin().y() + line->baseline - 5));
    EXPECT_EQ(out.pixelColor(inImage), QColor(Qt::red));
}

TEST(DecorativeTextView, SpanThatWouldBreakStartsOnANewLine)
{
    TQDecorativeTextView view;
    view.setDefaultFont(testFont());
    TQDecorativeTextViewTagStyle keep;
    keep.hasLineBreakIntegrity = true;
    view.setStyle(keep, key);
    view.setStyle(plainStyle(), a);
    const QString tagged = QStringLiteral("Open the settings and «key»Privacy and Security«/key» «a»then«/a»");
    const QString plain = QStringLiteral("Open the settings and Privacy and Security then");
    // A width at which "Privacy and Security" would wrap after "Privacy".
    const QFontMetricsF metrics(testFont());
    // Wide enough for "Privacy and" but not for "Security". The 4 extra pixels absorb the fraction
    // lost when the view's width is cut to an integer.
    const double width = metrics.horizontalAdvance(QStringLiteral("Open the settings and Privacy and")) + 4;
    view.resize(int(width + 2 * view.lineFragmentPadding()), 200);
    {
        // Lays out the untagged text at the same width to prove that the span would wrap. "Privacy
        // and Security" starts at 22 and is 20 long, so its last character is at 22 + 19. If a
        // font change made it fit, the rest of the test would show nothing.
        StyledTextLayout check(AttributedString{plain, {}}, testFont());
        check.layout(width);
        ASSERT_NE(check.linePosition(22)->line, check.linePosition(22 + 19)->line) << "fixture must wrap";
    }
    view.setAttributedString({tagged, {}});
    view.applyTagStyles();

    // The line feed goes in after the space at 21, which stays. It takes position 22, so the span
    // starts at 23, and the later span moves along too, from 43 to 44.
    EXPECT_EQ(visible(view), QStringLiteral("Open the settings and \nPrivacy and Security then"));
    const QList<StyledRange> expected{{key, {23, 20}}, {a, {44, 4}}};
    EXPECT_EQ(view.styledRanges(), expected);
    const StyledTextLayout &layout = view.textLayout();
    // First and last character of the span, now on one line.
    EXPECT_EQ(layout.linePosition(23)->line, layout.linePosition(42)->line);
    EXPECT_EQ(visible(view).mid(44, 4), QStringLiteral("then"));

    // With a left margin the line feed goes before the spacer, so the spacer moves along.
    TQDecorativeTextView spaced;
    spaced.setDefaultFont(testFont());
    keep.leftMargin = 3;
    spaced.setStyle(keep, key);
    spaced.resize(view.size());
    spaced.setAttributedString({tagged, {}});
    spaced.applyTagStyles();
    EXPECT_TRUE(visible(spaced).contains(QStringLiteral("and \n") + QChar(0x00A0) + QStringLiteral("Privacy")))
        << visible(spaced).toStdString();
}

TEST(DecorativeTextView, DecorationFollowsTheEnclosingRectangleInsetsAndBorder)
{
    TQDecorativeTextView view;
    view.setDefaultFont(testFont());
    view.resize(400, 60);
    struct Row
    {
        const char *name;
        QMarginsF inset; // left, top, right, bottom
        double border;
    };
    const QList<Row> rows{{"border 1, no insets", {0, 0, 0, 0}, 1.0},
                          {"negative insets enlarge", {-4, -2, -4, -2}, 0.0},
                          {"positive insets shrink", {2, 1, 3, 1}, 2.0}};
    // The view is reused, so each row registers its style under the same tag and replaces the one
    // before.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRectF drawn;
        TQDecorativeTextViewTagStyle style;
        style.cornerRadius = 4;
        style.borderWidth = row.border;
        style.borderColor = DynamicColor(Qt::black);
        style.backgroundInset = row.inset;
        // Receives the finished path in place of a painted result. It writes to a variable of this
        // loop pass, so this style may be drawn with only until the pass ends.
        style.customDraw = [&](QPainter &, const QPainterPath &path) { drawn = path.boundingRect(); };
        view.setStyle(style, key);
        view.setAttributedString({QStringLiteral("Press «key»Return«/key»"), {}});
        view.applyTagStyles();
        // Only gives the painter something to draw on; its pixels are never read.
        QImage out(view.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&out);
        view.drawRect(painter, QRectF(QPointF(), view.size()));
        painter.end();

        // "Return" is characters 6 to 11 of the shown "Press Return".
        const QRectF enclosing = view.textLayout().rectsForRange(6, 6).first();
        const QFontMetricsF metrics(testFont());
        const double baseline = view.textLayout().linePosition(6)->baseline;
        // Hides the tag name of the same letter for the rest of the loop.
        const double b = row.border;
        // A border is drawn centred on its path, so the path lies half a border inside on each
        // side. In the last row the left edge moves in by 2 + 1 and the width shrinks by 2 + 3 +
        // 2. Negative insets work the other way: the second row is 8 wider.
        EXPECT_NEAR(drawn.x(), enclosing.x() + view.lineFragmentPadding() + row.inset.left() + b / 2, 0.01);
        EXPECT_NEAR(drawn.y(), baseline - metrics.ascent() + row.inset.bottom() + b / 2 + 4.0, 0.01);
        EXPECT_NEAR(drawn.width(), enclosing.width() - row.inset.left() - row.inset.right() - b, 0.01);
        // The height comes from the font's ascent and descent, not from the height of the line's
        // rectangle.
        EXPECT_NEAR(drawn.height(), metrics.ascent() + metrics.descent() - row.inset.top() - row.inset.bottom() - b,
                    0.01);
    }
}

TEST(DecorativeTextView, TextSetAfterTheFirstPassIsReplacedByTheKeptTaggedText)
{
    TQDecorativeTextView view;
    view.resize(300, 60);
    view.setStyle(plainStyle(), a);
    view.setAttributedString({QStringLiteral("«a»first«/a»"), {}});
    view.applyTagStyles();
    // This text is lost at the next pass, which goes back to the tagged text kept by the first
    // one.
    view.setAttributedString({QStringLiteral("«a»second«/a»"), {}});
    view.applyTagStyles();
    EXPECT_EQ(visible(view), QStringLiteral("first"));

    // New styles take effect at the next pass, not before.
    TQDecorativeTextViewTagStyle margin;
    // The right margin adds a character, so a style applied too early would show in the text
    // straight away.
    margin.rightMargin = 5;
    view.setStyle(margin, a);
    EXPECT_EQ(visible(view), QStringLiteral("first"));
    view.applyTagStyles();
    EXPECT_EQ(visible(view), QStringLiteral("first") + QChar(0x00A0));

    // A fresh text system starts empty.
    view.configureTextSystem();
    // Both the text and what the passes had added are gone.
    EXPECT_EQ(visible(view), QString());
    EXPECT_DOUBLE_EQ(view.textContainerInset().height(), 4.0);
}

TEST(DecorativeTextView, GrabsOfTheStepTextInBothAppearances)
{
    TQDecorativeTextView view;
    view.setDefaultFont(testFont());
    view.resize(460, 70);
    view.setCustomTextContainerInset(QSizeF(4, 6));
    QFont bold = testFont();
    bold.setBold(true);
    TQDecorativeTextViewTagStyle k1;
    k1.backgroundColor = DynamicColor(QColor(0xE4, 0xEC, 0xFA), QColor(0x2A, 0x3A, 0x5A));
    k1.cornerRadius = 4;
    k1.backgroundInset = QMarginsF(-3, 0, -3, 0);
    k1.leftMargin = 3;
    k1.rightMargin = 3;
    k1.hasLineBreakIntegrity = true;
    // A copy, so it shares the corner radius, insets, margins and line rule. Dropping the fill and
    // adding a border turns it into an outline.
    TQDecorativeTextViewTagStyle k2 = k1;
    k2.backgroundColor.reset();
    k2.borderColor = DynamicColor(QColor(0x3B, 0x6F, 0xD8), QColor(0x8F, 0xB4, 0xFF));
    k2.borderWidth = 1;
    QImage arrow(10, 8, QImage::Format_ARGB32_Premultiplied);
    arrow.fill(Qt::transparent);
    {
        QPainter p(&arrow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x80, 0x80, 0x80));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(1, 1), QPointF(9, 4), QPointF(1, 7)}));
    }
    TQDecorativeTextViewTagStyle ar;
    ar.image = arrow;
    view.setStyle(k1, QStringLiteral("k1"));
    view.setStyle(k2, QStringLiteral("k2"));
    view.setStyle(ar, QStringLiteral("ar"));
    view.setAttributedString({QStringLiteral("1. «k1»Open«/k1» «k2»System Settings«/k2» «ar»->«/ar» «k2»Privacy & "
                                             "Security«/k2» «ar»->«/ar» «k2»Full Disk Access«/k2»"),
                              {}});
    view.applyTagStyles();
    // Holds only if each tag in the text was registered and matched, the repeated ones included.
    EXPECT_FALSE(visible(view).contains(QStringLiteral("«")));

    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    // Creates missing parent folders and also succeeds when the folder is already there.
    QDir().mkpath(folder);
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        // The pass is not run again for the second appearance: the styles hold both colours, and
        // the right one is picked while drawing.
        AppAppearance::setCurrent(appearance);
        QImage out(view.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(appearance == Appearance::Dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white));
        QPainter painter(&out);
        // The plain text colour is a single colour, unlike those in the styles, so it is set for
        // each appearance by hand.
        view.setDefaultTextColor(appearance == Appearance::Dark ? QColor(Qt::white) : QColor(Qt::black));
        view.drawRect(painter, QRectF(QPointF(), view.size()));
        painter.end();
        // Process-wide, so it is put back as soon as the painting is done.
        AppAppearance::setCurrent(std::nullopt);
        const bool dark = appearance == Appearance::Dark;
        EXPECT_TRUE(out.save(folder + (dark ? QStringLiteral("/decorative-text-dark.png")
                                            : QStringLiteral("/decorative-text-light.png"))));
        // The background of "Open" shows the fill of its appearance just left of the word.
        const QRectF open = view.textLayout().rectsForRange(view.styledRanges().first().contentRange.location, 4).first();
        // The fill reaches 3 pixels past the word on the left because of the negative inset. One
        // pixel left of the first letter, at half height, is therefore fill with no glyph over it.
        const QPointF inside = open.topLeft() + QPointF(view.lineFragmentPadding() - 1, 0) + view.textContainerOrigin()
                               + QPointF(0, open.height() / 2);
        EXPECT_EQ(out.pixelColor(inside.toPoint()), dark ? QColor(0x2A, 0x3A, 0x5A) : QColor(0xE4, 0xEC, 0xFA));
    }
}

} // namespace decorative_text_view_test
