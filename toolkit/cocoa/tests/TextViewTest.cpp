/*
 * Exercises a text view that shows a hand over links, passes link clicks to a handler and wraps
 * its text to a given width. The fixture puts one line of text with a link in a window. Its tests
 * turn a character index into a point in the view, send the pointer there and read back the
 * selectable flag and the cursor. That flag follows the pointer and decides whether a click
 * reaches the handler, so a move has to come before a click. The other tests build views of their
 * own and check selection ranges, height and drawing.
 */
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/TextView.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace purgo;
using namespace purgo::test;

namespace {

// "Visit our site now": "site" (10…13) is a link.
AttributedString linkText()
{
    AttributedString text{QStringLiteral("Visit our site now"), {}};
    addAttribute(text, TextAttribute::link, QUrl(QStringLiteral("https://example.com/site")), 10, 4);
    return text;
}

// Each test gets a fresh window and view. The window owns the view as its parent, so the raw
// pointer needs no delete and stays valid as long as the window does.
class TextViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setGeometry(200, 200, 400, 120);
        view = new TQTextView(&window);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        view->setDefaultFont(font);
        view->setTextContainerInset(QSizeF(8, 6));
        view->setGeometry(0, 0, 400, 60);
        view->setAttributedString(linkText());
    }

    // A point in view coordinates over character `index`.
    QPointF over(qsizetype index) const
    {
        // The glyph rectangle is relative to the laid out text, so the container origin and the
        // line padding are added to reach view coordinates. The centre keeps the point clear of
        // the neighbouring glyphs.
        return view->textLayout().glyphRect(index).center() + view->textContainerOrigin()
               + QPointF(view->lineFragmentPadding(), 0);
    }

    // Puts the real pointer and a move event at the same spot, so code that asks QCursor and code
    // that reads the event agree. sendEvent delivers at once: the view has handled the move when
    // this returns.
    void moveTo(const QPointF &inView)
    {
        QCursor::setPos(view->mapToGlobal(inView.toPoint()));
        QMouseEvent move(QEvent::MouseMove, inView, view->mapToGlobal(inView), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(view, &move);
    }

    QWidget window;
    TQTextView *view = nullptr;
};

} // namespace

TEST(TextViewSelection, ProposedRangesCollapseToAnInsertionPoint)
{
    for (SelectionGranularity g :
         {SelectionGranularity::byCharacter, SelectionGranularity::byWord, SelectionGranularity::byParagraph}) {
        // The start is kept and the length dropped, whatever the granularity: {10, 5} becomes {10,
        // 0}.
        EXPECT_EQ(TQTextView::selectionRangeForProposedRange({10, 5}, g), (TextRange{10, 0}));
        EXPECT_EQ(TQTextView::selectionRangeForProposedRange({0, 0}, g), (TextRange{0, 0}));
    }
    TQTextView view;
    EXPECT_FALSE(view.acceptsFirstResponder());
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
}

TEST_F(TextViewFixture, OnlyGlyphsOfLinkCharactersAreOverALink)
{
    const QRectF used = view->textLayout().usedRect();
    struct Row
    {
        const char *name;
        QPointF point;
        bool over;
    };
    // The last three rows each miss the text in another way: (3, 3) lies within the 8 by 6 inset,
    // y = 55 is under the single line yet inside the view's height of 60, and the last keeps the
    // link's height but lies beyond the text.
    const Row rows[] = {
        {"on the link", over(11), true},
        {"first link character", over(10), true},
        {"plain text before", over(4), false},
        {"plain text after", over(16), false},
        {"in the inset", QPointF(3, 3), false},
        {"below the text", QPointF(over(11).x(), 55), false},
        {"past the end of the line", QPointF(used.right() + 60, over(11).y()), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(view->isPointOverLink(row.point), row.over);
    }

    // A link that ends its line: the empty space after it is not over it.
    AttributedString endsWithLink{QStringLiteral("Go here"), {}};
    addAttribute(endsWithLink, TextAttribute::link, QStringLiteral("x-app://here"), 3, 4);
    view->setAttributedString(endsWithLink);
    EXPECT_TRUE(view->isPointOverLink(over(5)));
    // Character 6 ends both the link and the text, so no glyph lies 40 pixels to its right. A
    // lookup of the nearest character alone would still answer with the link.
    EXPECT_FALSE(view->isPointOverLink(over(6) + QPointF(40, 0)));
}

TEST_F(TextViewFixture, PointerMovesSwitchSelectableAndTheCursor)
{
    ASSERT_TRUE(showAndActivate(&window));
    moveTo(over(11));
    EXPECT_TRUE(view->isSelectable());
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);

    moveTo(over(2));
    EXPECT_FALSE(view->isSelectable());
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);

    moveTo(over(13) + QPointF(0, 0));
    EXPECT_TRUE(view->isSelectable());
}

TEST(TextViewWithoutWindow, IgnoresMovesAndRefreshes)
{
    TQTextView view;
    view.resize(300, 40);
    view.setAttributedString(linkText());
    // This pair matches neither outcome of a handled move: a link would bring the hand, and plain
    // text would clear the selectable flag. Either one would fail the checks below.
    view.setSelectable(true);
    view.setCursor(Qt::IBeamCursor);
    QCursor::setPos(QPoint(5, 5));
    view.updateCursorForMouseLocation();
    view.refreshAfterBecomingKey();
    EXPECT_TRUE(view.isSelectable());
    EXPECT_EQ(view.cursor().shape(), Qt::IBeamCursor);
}

TEST_F(TextViewFixture, BecomingKeyRestoresTheHandOnlyOverALink)
{
    QWidget other;
    other.setGeometry(700, 500, 100, 100);

    // Resting on the link: the hand comes back after activation, without a move.
    ASSERT_TRUE(showAndActivate(&window));
    QCursor::setPos(view->mapToGlobal(over(11).toPoint()));
    // Set the off-link state by hand, so that a hand cursor seen later must have been set anew.
    view->setSelectable(false);
    view->setCursor(Qt::ArrowCursor);
    // The other window takes the activation first, because activating a window that is already
    // active would bring no change to react to.
    ASSERT_TRUE(showAndActivate(&other));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(waitFor([&] { return view->cursor().shape() == Qt::PointingHandCursor; }));
    EXPECT_TRUE(view->isSelectable());

    // Resting elsewhere: the refresh leaves the cursor as it was.
    QCursor::setPos(view->mapToGlobal(over(2).toPoint()));
    // A move over plain text would set the arrow and clear the selectable flag. Starting from
    // other values shows that the refresh, unlike a move, touches neither.
    view->setCursor(Qt::IBeamCursor);
    view->setSelectable(true);
    view->refreshAfterBecomingKey();
    EXPECT_EQ(view->cursor().shape(), Qt::IBeamCursor);
    EXPECT_TRUE(view->isSelectable());
}

TEST_F(TextViewFixture, ClickingALinkHandsItToTheHandler)
{
    ASSERT_TRUE(showAndActivate(&window));
    QList<std::pair<QVariant, qsizetype>> clicked;
    view->setLinkHandler([&](const QVariant &link, qsizetype index) {
        clicked.append({link, index});
        return true;
    });

    // Over plain text the view is not selectable: nothing happens.
    moveTo(over(3));
    QTest::mouseClick(view, Qt::LeftButton, {}, over(3).toPoint());
    EXPECT_TRUE(clicked.isEmpty());

    // The move makes the view selectable, which the click depends on. The index handed over counts
    // from the start of the whole text: 12, not 2 within the link.
    moveTo(over(12));
    QTest::mouseClick(view, Qt::LeftButton, {}, over(12).toPoint());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first().first.toUrl(), QUrl(QStringLiteral("https://example.com/site")));
    EXPECT_EQ(clicked.first().second, 12);
}

TEST(TextViewSize, HeightFollowsTheWidth)
{
    TQTextView view;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    view.setDefaultFont(font);
    view.setTextContainerInset(QSizeF(4, 4));
    view.setString(QStringLiteral("A longer hint text that wraps onto several lines when the view is narrow."));
    EXPECT_GT(view.heightForWidth(120), view.heightForWidth(800));
    // The lower bound is 22: one line of 14 pixel text plus the inset of 4 above and 4 below.
    EXPECT_GE(view.heightForWidth(800), 14 + 8);
}

TEST(UnsmoothableTextView, DrawsItsTextWithoutGreys)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    // Draws the view straight into a white image, without showing it, and counts the distinct grey
    // values. qGray folds coloured edge pixels into the same scale.
    auto levels = [&](TQTextView &view) {
        view.setDefaultFont(font);
        view.setString(QStringLiteral("Agy Wg"));
        view.resize(140, 30);
        QImage image(140, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.drawRect(painter, QRectF(view.rect()));
        painter.end();
        QSet<int> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                seen.insert(qGray(image.pixel(x, y)));
        return seen.size();
    };
    TQTextView smooth;
    NSUnsmoothableTextView sharp;
    EXPECT_GT(levels(smooth), 5);
    // Without smoothing only the ground and the text colour remain, hence exactly 2. Smoothed
    // edges blend the two into further levels.
    EXPECT_EQ(levels(sharp), 2);
}
