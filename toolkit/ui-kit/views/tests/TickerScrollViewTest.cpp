/*
 * Drives the scrolling text view by hand and checks where the text stands after a known number of
 * ticks. Overflow is set by measuring the text in a running animation and then narrowing the view,
 * so the expected offsets do not depend on font metrics. The other tests cover starts that must
 * not lead to scrolling, wheel events, the text attributes, and drawing at rest and in motion.
 */
#include "toolkit/ui-kit/views/TickerScrollView.h"

#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

using namespace purgo;

namespace ticker_test {

const QString longPath = QStringLiteral("/Users/someone/Library/Application Support/Example/Caches/state.plist");

// A ticker whose text is `extra` points wider than the view.
void sizeToOverflow(TKTickerScrollView &ticker, double extra)
{
    // The full text width can be read only once an animation has laid the label out, so a run at
    // 100 points serves as the measurement and is stopped before the final resize.
    ticker.resize(100, 18);
    ticker.startAnimationWithText(longPath);
    const double full = ticker.textLabelFrame().width();
    ticker.stopAnimation();
    // The cast drops any fraction of the measured width, which keeps the view a whole number of
    // points wide.
    ticker.resize(int(full - extra), 18);
}

TEST(TickerScrollViewTest, PingPongsBetweenMinusTwoAndTheOverflowPlusTwo)
{
    TKTickerScrollView ticker;
    ticker.show();
    sizeToOverflow(ticker, 40);
    ticker.setStringValue(longPath);
    ticker.startAnimationWithText(longPath);
    ASSERT_TRUE(ticker.isScrolling());
    QList<double> offsets{ticker.currentX()}; // after the first tick, which runs at once
    // The count starts at 2 because starting already ran tick 1. No events are processed in the
    // loop, so a timer cannot slip in extra steps.
    for (int tick = 2; tick <= 90; ++tick) {
        ticker.tick();
        offsets.append(ticker.currentX());
    }
    // Each tick moves one point: tick 1 gives 40 - 1 = 39, and tick 42 gives 40 - 42 = -2, stored
    // at index 41.
    EXPECT_EQ(offsets.first(), 39.0);
    EXPECT_EQ(offsets[41], -2.0) << "tick 42";
    EXPECT_EQ(offsets[42], -1.0) << "turned";
    EXPECT_EQ(*std::max_element(offsets.begin(), offsets.end()), 42.0);
    // From -2 at tick 42 the climb to 40 + 2 = 42 takes 44 ticks, so the peak falls on tick 86,
    // index 85. Ninety ticks leave room for the turn after it.
    const qsizetype top = offsets.indexOf(42.0);
    EXPECT_EQ(offsets[top + 1], 41.0) << "turned again at 42";

    ticker.resize(ticker.width() + 10, 18);
    EXPECT_FALSE(ticker.isScrolling()) << "a resize returns to rest";
    EXPECT_EQ(ticker.currentX(), 0.0);
    EXPECT_EQ(ticker.textLabelFrame(), QRectF(ticker.rect()));
}

TEST(TickerScrollViewTest, ShortTextsNeverScrollAndLeavingEarlyCancelsTheStart)
{
    TKTickerScrollView ticker;
    ticker.resize(400, 18);
    ticker.setStringValue(QStringLiteral("/Applications"));
    ticker.mouseEntered();
    EXPECT_TRUE(ticker.isWaitingToStart());
    // Waiting to start does not promise scrolling: the text fits in 400 points, so the start
    // leaves the label filling the view.
    ticker.startAnimationWithText(ticker.stringValue());
    EXPECT_FALSE(ticker.isScrolling());
    EXPECT_EQ(ticker.textLabelFrame(), QRectF(ticker.rect()));

    sizeToOverflow(ticker, 30);
    ticker.mouseEntered();
    ticker.mouseExited();
    EXPECT_FALSE(ticker.isWaitingToStart());
    // Lets time pass after the early exit, so that a start still pending would show up as
    // scrolling.
    test::processEvents(600);
    EXPECT_FALSE(ticker.isScrolling());

    // Wheel events pass through to the list behind.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Accepted beforehand, so the false below has to come from the delivery.
    wheel.accept();
    QCoreApplication::sendEvent(&ticker, &wheel);
    EXPECT_FALSE(wheel.isAccepted());
}

TEST(TickerScrollViewTest, AttributesColourAndTheBreakModeAtRest)
{
    TKTickerScrollView ticker;
    ticker.resize(120, 18);
    ticker.setStringValue(longPath);
    const QVariantMap before = ticker.attributes();
    // No colour means leave the attributes as they are, not reset them.
    ticker.setTextColor(std::nullopt);
    EXPECT_EQ(ticker.attributes(), before);
    ticker.setTextColor(QColor(Qt::red));
    EXPECT_EQ(ticker.attributes().value(TextAttribute::foregroundColor).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(ticker.attributes().value(TextAttribute::font), before.value(TextAttribute::font));
    EXPECT_EQ(ticker.shownText().runs.first().attributes.value(TextAttribute::paragraphStyle).value<ParagraphStyle>().lineBreakMode,
              LineBreakMode::byTruncatingHead);

    // Changing a copy of the full map replaces the paragraph style alone and keeps font and
    // colour.
    QVariantMap tail = ticker.attributes();
    ParagraphStyle paragraph;
    paragraph.lineBreakMode = LineBreakMode::byTruncatingTail;
    tail.insert(TextAttribute::paragraphStyle, QVariant::fromValue(paragraph));
    ticker.setAttributes(tail);
    EXPECT_EQ(ticker.lineBreakMode(), LineBreakMode::byTruncatingTail);

    // Grabs: at rest (cut at the head) and while scrolling.
    TKTickerScrollView shown;
    shown.resize(220, 18);
    shown.setStringValue(longPath);
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    QImage rest(shown.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is filled before anything is drawn or compared.
    rest.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&rest);
        shown.drawRect(painter, QRectF(shown.rect()));
    }
    EXPECT_TRUE(rest.save(folder + QStringLiteral("/ticker-rest.png")));
    shown.startAnimationWithText(longPath);
    for (int i = 0; i < 30; ++i)
        shown.tick();
    QImage scrolling(shown.size(), QImage::Format_ARGB32_Premultiplied);
    scrolling.fill(Qt::white);
    {
        QPainter painter(&scrolling);
        shown.drawRect(painter, QRectF(shown.rect()));
    }
    EXPECT_TRUE(scrolling.save(folder + QStringLiteral("/ticker-scrolling.png")));
    // Both images have the same size and background, so a difference can come only from what was
    // drawn.
    EXPECT_NE(rest, scrolling);
}

} // namespace ticker_test
