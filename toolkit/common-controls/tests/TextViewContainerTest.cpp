// The text containers: the size calculator, the wrapping rule and its layout width, selection,
// link clicks, the link underlines and the decorative container's forwarding. Grabs of the
// containers go to <build>/artefacts/text-containers.png.

#include "toolkit/common-controls/DecorativeTextViewContainer.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "toolkit/common-controls/UnderlinedTextViewContainer.h"
#include "toolkit/common-controls/tests/TextTestSupport.h"

#include "toolkit/cocoa/Unsmoothable.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace purgo {
namespace {

using test::textWithBreakMode;

// The measuring and wrapping tests below share this text and rely on its length: laid out whole it
// must be wider than 200, and wrapped at 200 it must fill at least three lines. Shortening it
// breaks those checks.
const QString longText = QStringLiteral("The quick brown fox jumps over the lazy dog, then over the fence, "
                                        "and over the hill behind the old barn near the river.");

TEST(TextSizeCalculatorTest, SingleLineWidthIsRoundedUpAndWrappingAddsLines)
{
    // One calculator serves the whole test on purpose, so the repeated measurement near the end
    // would show anything left over from the texts measured in between.
    TQTextViewContainerSizeCalculator calculator;
    const AttributedString text{QStringLiteral("Select all"), {}};
    const QSizeF oneLine = calculator.sizeOfText(text, TQTextViewContainerSizeCalculator::greatestWidth, 0);
    // A width equals its own ceiling only when it is a whole number, so this checks the rounding
    // without knowing the font's real advance.
    EXPECT_EQ(oneLine.width(), std::ceil(oneLine.width()));
    EXPECT_GT(oneLine.width(), 20);

    const QSizeF inset = calculator.sizeOfText(text, TQTextViewContainerSizeCalculator::greatestWidth, 3);
    // The inset counts once above and once below the text, so an inset of 3 adds 3 + 3 = 6 to the
    // height.
    EXPECT_EQ(inset.height(), oneLine.height() + 6);

    const AttributedString wrapping = textWithBreakMode(longText, LineBreakMode::byWordWrapping);
    const QSizeF wide = calculator.sizeOfText(wrapping, TQTextViewContainerSizeCalculator::greatestWidth, 0);
    const QSizeF narrow = calculator.sizeOfText(wrapping, 200, 0);
    EXPECT_LE(narrow.width(), 200);
    // Nothing wraps at the greatest width, so the wide height is that of one line, and the narrow
    // one must be at least three times as high.
    EXPECT_GE(narrow.height(), 3 * wide.height());
    // The same calculator measures again from scratch.
    EXPECT_EQ(calculator.sizeOfText(text, TQTextViewContainerSizeCalculator::greatestWidth, 0), oneLine);
    // Empty text has no height at all, not the height of one blank line.
    EXPECT_EQ(calculator.sizeOfText(AttributedString(), 200, 0).height(), 0);
}

// The calculator's own line measuring must agree with the layout the text views draw with.
TEST(TextSizeCalculatorTest, AgreesWithTheDrawnLayout)
{
    struct Row
    {
        const char *name;
        AttributedString text;
    };
    // Puts one paragraph style over the whole string. The style comes in by value, so the named
    // styles below stay as they were set.
    const auto styled = [](ParagraphStyle style, const QString &string) {
        AttributedString text{string, {}};
        addAttribute(text, TextAttribute::paragraphStyle, QVariant::fromValue(style));
        return text;
    };
    // The first line and the lines after it start at different places, 12 and 4, so a measurement
    // that used a single indent for all lines would disagree with the layout.
    ParagraphStyle indented;
    indented.firstLineHeadIndent = 12;
    indented.headIndent = 4;
    indented.tailIndent = -10;
    ParagraphStyle spaced;
    spaced.lineSpacing = 3;
    spaced.paragraphSpacing = 6;
    spaced.minimumLineHeight = 22;
    ParagraphStyle centred;
    centred.alignment = TextAlignment::center;
    // A design line height below the font's own: the drawn lines keep their natural height.
    ParagraphStyle capped;
    capped.maximumLineHeight = 6;
    AttributedString mixedFonts{longText, {}};
    QFont bold;
    bold.setBold(true);
    bold.setPixelSize(17);
    // The last two arguments are a start and a length: 4 and 15 cover "quick brown fox". The
    // larger bold run therefore makes part of the text wider and taller than the rest.
    addAttribute(mixedFonts, TextAttribute::font, bold, 4, 15);
    addAttribute(mixedFonts, TextAttribute::link, QUrl(QStringLiteral("https://example.org")), 30, 10);
    const QList<Row> rows{
        {"plain", AttributedString{longText, {}}},
        {"word wrapping", textWithBreakMode(longText, LineBreakMode::byWordWrapping)},
        {"character wrapping", textWithBreakMode(longText, LineBreakMode::byCharWrapping)},
        {"indents", styled(indented, longText)},
        {"spacing and line height", styled(spaced, longText)},
        {"centred", styled(centred, longText)},
        {"maximum below the font's height", styled(capped, longText)},
        {"fonts and a link", mixedFonts},
        {"short", AttributedString{QStringLiteral("OK"), {}}},
        {"two paragraphs", AttributedString{longText + QStringLiteral("\nSecond paragraph."), {}}},
    };
    TQTextViewContainerSizeCalculator calculator;
    for (const Row &row : rows) {
        // At 200 the long rows have to break into lines. A width of 0 sets no limit, so each
        // paragraph stays on one line.
        for (const double width : {200.0, 0.0}) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << width);
            StyledTextLayout layout(row.text);
            layout.layout(width);
            const QSizeF measured = calculator.measure(row.text, width);
            // The measured width is compared with the right edge of the used rectangle, not with
            // its width, so space to the left of the text counts too. A rectangle that starts at
            // 25 and is 150 wide counts as 175.
            EXPECT_NEAR(measured.width(), layout.usedRect().right(), 1.0);
            EXPECT_NEAR(measured.height(), layout.size().height(), 0.5);
        }
    }
    // A truncated line counts at most the line's width and keeps one line's height.
    const AttributedString truncating = textWithBreakMode(longText, LineBreakMode::byTruncatingTail);
    StyledTextLayout oneLine(truncating);
    oneLine.layout(200);
    EXPECT_LE(calculator.measure(truncating, 200).width(), 200);
    // Together with the check above, this holds the width between the drawn line's right edge,
    // less 1, and the 200 on offer. An exact match is not required, since the truncated text can
    // end short of the limit.
    EXPECT_GE(calculator.measure(truncating, 200).width(), oneLine.usedRect().right() - 1);
    EXPECT_NEAR(calculator.measure(truncating, 200).height(), oneLine.size().height(), 0.5);
}

TEST(TextViewContainerTest, WrappingRuleByFirstParagraphStyle)
{
    struct Row
    {
        const char *name;
        AttributedString text;
        bool wraps;
    };
    // Only the two wrapping modes turn the rule on, and the mode must come from a paragraph style
    // on the text itself. The empty row asks for word wrapping but has no character to carry the
    // style, so it counts as not wrapping.
    const QList<Row> rows{
        {"word wrapping", textWithBreakMode(longText, LineBreakMode::byWordWrapping), true},
        {"character wrapping", textWithBreakMode(longText, LineBreakMode::byCharWrapping), true},
        {"truncating tail", textWithBreakMode(longText, LineBreakMode::byTruncatingTail), false},
        {"clipping", textWithBreakMode(longText, LineBreakMode::byClipping), false},
        {"no paragraph style", AttributedString{longText, {}}, false},
        {"empty", textWithBreakMode(QString(), LineBreakMode::byWordWrapping), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own container, so the rule found for one text cannot carry over to the
        // next.
        TQTextViewContainer container;
        container.awakeFromNib();
        container.setText(row.text);
        EXPECT_EQ(container.usePreferredMaxLayoutWidth(), row.wraps);
    }
}

TEST(TextViewContainerTest, WrappedHeightAfterLayoutAtWidth)
{
    TQTextViewContainer container;
    // The size is set first because layoutView takes the wrapping width from the container's
    // current width.
    container.resize(200, 40);
    container.awakeFromNib();
    container.setText(textWithBreakMode(longText, LineBreakMode::byWordWrapping));
    // No layout has run yet, so there is no preferred width and the text reports its full length
    // on one line, even though it is set to wrap.
    const QSizeF singleLine = container.intrinsicContentSize();
    EXPECT_GT(singleLine.width(), 200);

    // The count is read after setText, so that only the invalidations made by layoutView enter the
    // comparison.
    const int before = container.intrinsicSizeInvalidations();
    container.layoutView();
    // This has to be an assertion that stops the test, because the next line dereferences the
    // optional.
    ASSERT_TRUE(container.preferredMaxLayoutWidth());
    EXPECT_EQ(*container.preferredMaxLayoutWidth(), 200);
    EXPECT_EQ(container.intrinsicSizeInvalidations(), before + 1);
    const QSizeF wrapped = container.intrinsicContentSize();
    EXPECT_LE(wrapped.width(), 200);
    EXPECT_GT(wrapped.height(), singleLine.height());
    EXPECT_EQ(wrapped, container.sizeForWidth(200));

    // The same width again does not invalidate; a text change forgets the width.
    container.layoutView();
    // The width is still 200, so the count stays at before + 1. Only a change of the preferred
    // width may invalidate the intrinsic size here, not each layout pass.
    EXPECT_EQ(container.intrinsicSizeInvalidations(), before + 1);
    EXPECT_EQ(container.textViewWidth()->constant(), 200);
    // The constraint constants follow the container's own size, 200 by 40, and not the height the
    // wrapped text asks for.
    EXPECT_EQ(container.textViewHeight()->constant(), 40);
    container.textDidChange();
    EXPECT_FALSE(container.preferredMaxLayoutWidth());

    // Truncating text always reports its full single-line width.
    container.setText(textWithBreakMode(longText, LineBreakMode::byTruncatingTail));
    container.layoutView();
    EXPECT_FALSE(container.preferredMaxLayoutWidth());
    // The string and font are the same as at the start, so the one-line size measured there for
    // the wrapping text must come back for the truncating one.
    EXPECT_EQ(container.intrinsicContentSize(), singleLine);
}

// Keeps each link it is handed and returns a settable answer, which the container passes back as
// the result of clickedOnLink.
class RecordingDelegate final : public TQTextViewContainerDelegate
{
public:
    bool onTQTextViewContainer(TQTextViewContainer &, const QVariant &link) override
    {
        links.append(link);
        return answer;
    }
    QVariantList links;
    bool answer = true;
};

TEST(TextViewContainerTest, SelectionLinksAndMenu)
{
    TQTextViewContainer container;
    container.awakeFromNib();
    const QList<TextRange> drag{TextRange{3, 7}};
    EXPECT_EQ(container.willChangeSelection({}, drag), drag);
    container.disableTextSelection();
    const QList<TextRange> none{TextRange{0, 0}};
    // With selection off, a proposed range is replaced by one empty range at 0. The result is not
    // an empty list.
    EXPECT_EQ(container.willChangeSelection({}, drag), none);

    const QVariant link(QUrl(QStringLiteral("https://example.org/help")));
    EXPECT_FALSE(container.clickedOnLink(link, 2)); // no delegate: left to the text view
    // This is the only shared owner of the delegate. The container's weak hold does not keep it
    // alive, which the reset below depends on.
    auto delegate = std::make_shared<RecordingDelegate>();
    container.setDelegate(delegate);
    EXPECT_TRUE(container.clickedOnLink(link, 2)); // still reaches the delegate with selection off
    delegate->answer = false;
    EXPECT_FALSE(container.clickedOnLink(link, 2));
    // Two of the clicks so far had a delegate; the one before setDelegate was not recorded. The
    // list must be read before the reset, which destroys the delegate.
    EXPECT_EQ(delegate->links.size(), 2);
    delegate.reset(); // held weakly
    EXPECT_FALSE(container.clickedOnLink(link, 2));
    EXPECT_EQ(container.menuForEvent(nullptr, 0), nullptr);
    EXPECT_EQ(container.textView()->contextMenuPolicy(), Qt::NoContextMenu);
}

// Counts the changes of dynamic properties on the object it is installed on. Qt sends this event
// when such a property is added, changed or removed.
class PropertyWrites final : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange)
            ++count;
        // Returning false lets the event go on to the watched object, so that watching does not
        // change its behaviour.
        return false;
    }
};

TEST(TextViewContainerTest, LinkAttributesLiveOnTheTextViewAndToolTipsForwardOnChange)
{
    TQTextViewContainer plain;
    EXPECT_EQ(plain.linkTextAttributes(), TQTextViewContainer::defaultLinkTextAttributes());
    TQUnsmoothableTextViewContainer unsmoothed;
    // The container swaps in its own kind of text view at this call, so the view must be fetched
    // after it.
    unsmoothed.awakeFromNib();
    EXPECT_NE(qobject_cast<NSUnsmoothableTextView *>(unsmoothed.textView()), nullptr);
    // The replacement does not get the default link look.
    EXPECT_TRUE(unsmoothed.linkTextAttributes().isEmpty());

    PropertyWrites writes;
    plain.textView()->installEventFilter(&writes);
    plain.setDisplaysLinkToolTips(true);
    // Tool tips are on from the start, so setting true changes nothing and writes no property. The
    // switch to false is the first real change and makes exactly one write.
    EXPECT_EQ(writes.count, 0);
    plain.setDisplaysLinkToolTips(false);
    EXPECT_EQ(writes.count, 1);

    // Links take the link attributes in what the text view shows.
    AttributedString text{QStringLiteral("Read more"), {}};
    addAttribute(text, TextAttribute::link, QUrl(QStringLiteral("https://example.org")), 5, 4);
    plain.awakeFromNib();
    plain.setText(text);
    // Position 6 lies inside the link, which covers 5 to 8, and position 1 checked below lies in
    // "Read", outside it.
    const QVariant colour = attributeAt(plain.textView()->attributedString(), 6, TextAttribute::foregroundColor);
    EXPECT_EQ(colour.value<QColor>(), QColor(Qt::blue));
    EXPECT_FALSE(attributeAt(plain.textView()->attributedString(), 1, TextAttribute::foregroundColor).isValid());
    // The link colour is added only to what the text view shows. The container must still return
    // the text exactly as it was given.
    EXPECT_EQ(plain.text(), text);
}

// The ranges are a start and a length: 4 and 5 cover "terms", 14 and 7 cover "privacy". A change
// to the wording must move these numbers, and also the range the underline test looks up in the
// layout.
AttributedString twoLinks()
{
    AttributedString text{QStringLiteral("See terms and privacy here"), {}};
    addAttribute(text, TextAttribute::link, QUrl(QStringLiteral("https://example.org/terms")), 4, 5);
    addAttribute(text, TextAttribute::link, QUrl(QStringLiteral("https://example.org/privacy")), 14, 7);
    return text;
}

TEST(UnderlinedTextViewContainerTest, OneLinePerLinkFragment)
{
    TQUnderlinedTextViewContainer container;
    EXPECT_EQ(container.strokeColor(), QColor(Qt::transparent));
    EXPECT_EQ(container.lineYOffset(), 2.0);
    EXPECT_EQ(container.strokeWidth(), 1.0);
    // At 400 wide both links stand on one line, which the comparison of their heights and
    // left-to-right order needs.
    container.resize(400, 40);
    container.awakeFromNib();
    ASSERT_EQ(container.textView(), container.underlinedTextView());
    container.setStrokeColor(Qt::red);
    container.setStrokeWidth(2.0);
    EXPECT_EQ(container.underlinedTextView()->strokeColor(), QColor(Qt::red));
    EXPECT_EQ(container.underlinedTextView()->strokeWidth(), 2.0);

    container.setText(AttributedString{QStringLiteral("No links at all"), {}});
    container.layoutView();
    EXPECT_TRUE(container.underlinedTextView()->linkUnderlines().isEmpty());

    container.setText(twoLinks());
    // The lines are read straight after setText, with no layoutView between, so the new text must
    // already be laid out in the view.
    const QList<QLineF> lines = container.underlinedTextView()->linkUnderlines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].y1(), lines[1].y1());
    EXPECT_LT(lines[0].x2(), lines[1].x1());
    const StyledTextLayout &layout = container.underlinedTextView()->textLayout();
    const QRectF terms = layout.rectsForRange(4, 5).constFirst();
    EXPECT_NEAR(lines[0].length(), terms.width(), 0.01);
    // The line sits at the glyphs' bottom less the offset plus the stroke width.
    const double origin = container.underlinedTextView()->textContainerOrigin().y();
    // The layout's rectangles start at the text container's origin while the underlines are in the
    // view's coordinates, hence the added origin. The offset of 2 and the stroke of 2 cancel out:
    // with the origin at 0 and the glyphs' bottom at 16, the line is at 16 - 2 + 2 = 16.
    EXPECT_NEAR(lines[0].y1(), origin + terms.bottom() - 2.0 + 2.0, 0.01);

    // A wrapped link gets one line under each of its fragments.
    AttributedString wrapped{QStringLiteral("Read the long linked sentence that wraps over two lines here"), {}};
    // Start 5 and length 50 run from "the" to the end of "lines", leaving "Read" and "here"
    // unlinked.
    addAttribute(wrapped, TextAttribute::link, QUrl(QStringLiteral("https://example.org")), 5, 50);
    ParagraphStyle style;
    // Text without a paragraph style does not count as wrapping, so even a default style has to be
    // set for the container to break this text at its width.
    addAttribute(wrapped, TextAttribute::paragraphStyle, QVariant::fromValue(style));
    container.show();
    container.resize(150, 120);
    container.setText(wrapped);
    container.layoutView();
    // The number of fragments depends on the font, so only the lower bound of two is fixed.
    EXPECT_GE(container.underlinedTextView()->linkUnderlines().size(), 2);
}

// Stands in for a real decorative view: it is a text view and also carries the decorative
// interface, and it only records what the container forwards. Of a tag style it keeps the tag's
// name alone.
class FakeDecorativeTextView final : public TQTextView, public TQDecorativeTextViewInterface
{
public:
    void setTagStyle(const TQDecorativeTextViewTagStyle &, const QString &tag) override { tags.append(tag); }
    void setCustomTextContainerInset(double width, double height) override { inset = QSizeF(width, height); }
    void updateText() override { ++updates; }
    QStringList tags;
    QSizeF inset;
    int updates = 0;
};

TEST(DecorativeTextViewContainerTest, ForwardsToTheDecorativeViewAndUpdatesOnEveryLayout)
{
    auto *view = new FakeDecorativeTextView;
    TQDecorativeTextViewContainer container(view);
    container.setTagStyle({}, QStringLiteral("b"));
    container.setCustomTextContainerInset(4, 2);
    container.awakeFromNib();
    EXPECT_EQ(container.textView(), view);
    EXPECT_EQ(view->tags, QStringList{QStringLiteral("b")});
    EXPECT_EQ(view->inset, QSizeF(4, 2));
    // Updates made before this point, if any, are left out of the count.
    const int before = view->updates;
    container.layoutView();
    container.layoutView();
    // Each layout pass updates the text, even the second one at an unchanged size.
    EXPECT_EQ(view->updates, before + 2);

    // Without a decorative view the operations do nothing.
    TQDecorativeTextViewContainer plain(static_cast<TQTextView *>(nullptr));
    plain.awakeFromNib();
    plain.setTagStyle({}, QStringLiteral("b"));
    plain.layoutView();
    // The cast gives null both for a view of another type and for no view, so the check holds
    // either way.
    EXPECT_EQ(dynamic_cast<FakeDecorativeTextView *>(plain.textView()), nullptr);
}

TEST(DecorativeTextViewContainerTest, HostsTheDecorativeTextViewByDefault)
{
    TQDecorativeTextViewContainer container;
    container.awakeFromNib();
    auto *view = qobject_cast<TQDecorativeTextView *>(container.textView());
    // The test must stop here if the cast fails, since the view is dereferenced below.
    ASSERT_TRUE(view);
    TQDecorativeTextViewTagStyle arrow;
    arrow.leftMargin = 4.5;
    arrow.rightMargin = 3.5;
    container.setTagStyle(arrow, QStringLiteral("ar"));
    container.setCustomTextContainerInset(3, 1);
    container.setText(AttributedString{QStringLiteral("Settings «ar»->«/ar» Privacy"), {}});
    // The tag style and the inset are set before the update, which turns the marked part of the
    // text into one styled range and takes the markers out of the shown string.
    container.updateText();
    EXPECT_EQ(view->customTextContainerInset(), QSizeF(3, 1));
    ASSERT_EQ(view->styledRanges().size(), 1);
    EXPECT_EQ(view->styledRanges().first().tagName, QStringLiteral("ar"));
    EXPECT_FALSE(view->attributedString().string.contains(QStringLiteral("«ar»")));
}

TEST(TextContainersGrabTest, WritesTheContainers)
{
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    QImage image(QSize(460, 260), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    int y = 10;
    // Draws one container into its own image and copies that to the sheet at the running height y,
    // which then moves on by the height plus a gap of 10. Heights of 60, 30 and 30 place the parts
    // at 10, 80 and 120, within the sheet's 260.
    const auto grab = [&](TQTextViewContainer &container, int height) {
        container.resize(440, height);
        container.awakeFromNib();
        container.show();
        container.layoutView();
        QImage part(container.size(), QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::white);
        QPainter p(&part);
        container.drawRect(p, QRectF(container.rect()));
        // The text view is painted after the container, so the text lies over the container's
        // background.
        container.textView()->drawRect(p, QRectF(container.rect()));
        p.end();
        painter.drawImage(10, y, part);
        y += height + 10;
    };
    TQTextViewContainer plain;
    plain.setBgColor(QColor(0xEE, 0xF4, 0xFF));
    plain.setText(textWithBreakMode(longText, LineBreakMode::byWordWrapping));
    grab(plain, 60);
    TQUnsmoothableTextViewContainer unsmoothed;
    unsmoothed.setText(twoLinks());
    grab(unsmoothed, 30);
    TQUnderlinedTextViewContainer underlined;
    underlined.setStrokeColor(QColor(0x20, 0x80, 0x20));
    underlined.setText(twoLinks());
    grab(underlined, 30);
    // Painting on the image must be finished before it is saved and its pixels are read.
    painter.end();
    ASSERT_TRUE(image.save(folder + QStringLiteral("/text-containers.png")));
    // The underlined container drew its green line.
    bool green = false;
    // The columns scanned are those the parts cover, 10 up to 10 + 440. The colour must match
    // exactly, so a pixel blended with the white ground does not count, and no other container
    // here is given this green.
    for (int x = 10; x < 450 && !green; ++x) {
        for (int yy = 0; yy < image.height() && !green; ++yy)
            green = image.pixelColor(x, yy) == QColor(0x20, 0x80, 0x20);
    }
    EXPECT_TRUE(green);
}

} // namespace
} // namespace purgo
