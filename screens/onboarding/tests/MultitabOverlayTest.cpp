// The multi-page overlay: the dots strip and where a click lands, the keys, the close button,
// "next" on the last page, Escape, showing again where the user left, a resize, and a tour
// without pages.
#include "screens/onboarding/MultitabOverlay.h"
#include "screens/onboarding/tests/OnboardingTestSupport.h"

#include "engine/texts/UIAccessibilityID.h"
#include "platform/Bundle.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo {
namespace {

/// A page that cuts out one rectangle of its own, so each page's picture differs.
class NumberedPage final : public OverlayVC
{
public:
    explicit NumberedPage(int number) : m_number(number) {}
    // Counts layouts, so a test can tell that a resize reached the page.
    int resets = 0;

protected:
    void resetOverlayKeyFrames() override
    {
        OverlayVC::resetOverlayKeyFrames();
        ++resets;
        // Bottom-up; the holes start at x 40, 160 and 280 for pages 0, 1 and 2, and being 80 wide
        // they don't overlap.
        setRect(QRectF(40 + 120 * m_number, 200, 80, 60), QStringLiteral("page"));
    }

private:
    int m_number;
};

// Counts how often the overlay reports that it closed. Tests declare it after the tour, so it is
// destroyed first and they detach it with `setDelegate(nullptr)` before leaving the scope.
class RecordingDelegate final : public OverlayVCDelegate
{
public:
    void overlayVCWillBeShown(OverlayVC &) override {}
    void overlayVCWasClosed(OverlayVC &) override { ++closed; }
    int closed = 0;
};

// Builds pages numbered from 0; a count of 0 gives the empty list for the tour without pages.
std::vector<std::unique_ptr<OverlayVC>> pages(int count)
{
    std::vector<std::unique_ptr<OverlayVC>> list;
    for (int i = 0; i < count; ++i)
        list.push_back(std::make_unique<NumberedPage>(i));
    return list;
}

class MultitabOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
        // The expected strip positions and click points below are worked out for this size of 800
        // × 500.
        window.resize(800, 500);
        window.setStyleSheet(QStringLiteral("background: #F4F6FA;"));
        window.show();
    }
    void TearDown() override
    {
        // Events the test left queued run while the bundle path is still set.
        test::spin(10);
        platform::Bundle::setMainBundlePath(QString());
    }

    /// The page whose view is on screen, or −1.
    static int shownPage(MultitabOverlayVC &tour)
    {
        const QList<OverlayVC *> list = tour.subControllers();
        int shown = -1;
        for (int i = 0; i < list.size(); ++i) {
            // A page counts as shown when its view is a child of the tour's view, whatever its
            // visibility. With two such pages the check fails and the later index is answered.
            if (list[i]->view()->parentWidget() == tour.view()) {
                EXPECT_EQ(shown, -1) << "one page at a time";
                shown = i;
            }
        }
        return shown;
    }
    static void key(MultitabOverlayVC &tour, Qt::Key key)
    {
        // The page on screen has the focus; with its key handling off the key reaches the container.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : tour.view();
        QTest::keyClick(target, key);
    }
    /// A click at `point` in the dots control's bottom-up coordinates.
    static void click(MultitabOverlayVC &tour, QPointF point)
    {
        DotsSwitcherControl *dots = tour.multitabView()->dotsSwitcher();
        // Qt's mouse positions run top-down, so y is flipped: 16 in a control 500 high becomes
        // 484.
        QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(int(point.x()), int(dots->height() - point.y())));
    }

    QWidget window;
};

TEST(DotsSwitcherLayoutTest, TheStripIsCentredAndClicksPickTheNearestDot)
{
    // Three dots of 12, two gaps of 8 and margins of 10 at both sides make 36 + 16 + 20 = 72,
    // centred at (800 − 72) / 2 = 364. The height is 10 + 12 + 10 = 32, and the dots start at 374
    // and follow every 20.
    const auto layout = DotsSwitcherControl::layoutFor(800, 3, {10, 10, 10, 10}, {12, 12}, 8);
    EXPECT_EQ(layout.progressRect, QRectF(364, 0, 72, 32));
    ASSERT_EQ(layout.dots.size(), 3);
    EXPECT_EQ(layout.dots[0], QRectF(374, 10, 12, 12));
    EXPECT_EQ(layout.dots[1], QRectF(394, 10, 12, 12));
    EXPECT_EQ(layout.dots[2], QRectF(414, 10, 12, 12));
    // (801 − 72) / 2 is 364.5, and the half is dropped.
    EXPECT_EQ(DotsSwitcherControl::layoutFor(801, 3, {10, 10, 10, 10}, {12, 12}, 8).progressRect.x(), 364)
        << "rounded down";
    EXPECT_TRUE(DotsSwitcherControl::layoutFor(800, 0, {10, 10, 10, 10}, {12, 12}, 8).dots.isEmpty());

    struct Row
    {
        double x;
        int index;
    };
    // The border between two dots is the middle of their gap: the first ends at 386 and the second
    // starts at 394, so 390 already belongs to the second, as 410 does to the third. In the
    // margins, 365 and 435 go to the outer dots.
    const Row rows[] = {{389, 0}, {390, 1}, {365, 0}, {435, 2}, {370, 0}, {409, 1}, {410, 2}};
    for (const Row &row : rows)
        EXPECT_EQ(DotsSwitcherControl::dotIndexAt(row.x, 364, 10, 3), row.index) << "x " << row.x;
}

TEST_F(MultitabOverlayTest, KeysMoveThroughThePagesAndTheLastOneCloses)
{
    struct Row
    {
        const char *what;
        std::vector<Qt::Key> keys;
        int page;      // the page on screen afterwards; −1: closed
    };
    // Every row starts on page 0 of three, so two forward keys reach page 2 and a third one
    // closes.
    const Row rows[] = {
        {"left on the first page does nothing", {Qt::Key_Left}, 0},
        {"Return, Space and the right arrow go on", {Qt::Key_Return, Qt::Key_Space}, 2},
        {"Enter counts as Return", {Qt::Key_Enter}, 1},
        {"left goes back", {Qt::Key_Right, Qt::Key_Left}, 0},
        {"Return on the last page closes", {Qt::Key_Return, Qt::Key_Return, Qt::Key_Return}, -1},
        {"Space on the last page closes", {Qt::Key_Space, Qt::Key_Space, Qt::Key_Space}, -1},
        {"the right arrow on the last page closes", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, -1},
        {"Escape closes from a middle page", {Qt::Key_Right, Qt::Key_Escape}, -1},
        {"other keys do nothing", {Qt::Key_A, Qt::Key_Tab}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A tour remembers its page after closing, so each row needs a new one to start from the
        // first page.
        MultitabOverlayVC tour(pages(3));
        RecordingDelegate delegate;
        tour.setDelegate(&delegate);
        tour.showOverlayOnView(&window);
        ASSERT_EQ(shownPage(tour), 0);
        for (Qt::Key k : row.keys)
            key(tour, k);
        if (row.page < 0) {
            // Closing takes the tour's view out of the window, so a missing parent is the sign of
            // a closed tour.
            EXPECT_FALSE(tour.view()->parentWidget()) << "the whole overlay went";
            EXPECT_EQ(delegate.closed, 1) << "the delegate hears it once";
        } else {
            EXPECT_EQ(tour.view()->parentWidget(), &window);
            EXPECT_EQ(shownPage(tour), row.page);
            EXPECT_EQ(tour.selectedIndex(), row.page);
            EXPECT_EQ(delegate.closed, 0);
        }
        tour.setDelegate(nullptr);
    }
}

TEST_F(MultitabOverlayTest, HeldKeysDoNothingAndThePagesKeyHandlingIsOff)
{
    MultitabOverlayVC tour(pages(3));
    // Checked before the tour is shown: the switch is already off once the container has taken the
    // pages. A page that handled keys itself would keep them from the container.
    for (OverlayVC *page : tour.subControllers())
        EXPECT_FALSE(page->view()->shouldKeyEventsBeHandled());
    tour.showOverlayOnView(&window);
    // The last argument marks the event as an auto-repeat. `QTest::keyClick` sends a fresh press,
    // so the event is built by hand and sent straight to the tour's view.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(tour.view(), &repeated);
    EXPECT_EQ(tour.selectedIndex(), 0);
}

TEST_F(MultitabOverlayTest, ClicksPickADotOrGoOnAndTheCloseButtonCloses)
{
    MultitabOverlayVC tour(pages(3));
    RecordingDelegate delegate;
    tour.setDelegate(&delegate);
    tour.showOverlayOnView(&window);
    DotsSwitcherControl *dots = tour.multitabView()->dotsSwitcher();
    // The control covers the whole overlay, which is why a click far from the strip still reaches
    // it. The click points below rely on both sizes, so the test stops here if they differ.
    ASSERT_EQ(dots->size(), QSize(800, 500));
    ASSERT_EQ(dots->progressRect(), QRectF(364, 0, 72, 32));

    click(tour, {435, 16});
    EXPECT_EQ(shownPage(tour), 2) << "the last dot";
    click(tour, {389, 16});
    EXPECT_EQ(shownPage(tour), 0);
    click(tour, {390, 16});
    EXPECT_EQ(shownPage(tour), 1);
    click(tour, {390, 16});
    EXPECT_EQ(shownPage(tour), 1) << "the same dot again changes nothing";
    // y 200 is above the strip, which is 32 high, so x no longer picks a dot and the click goes
    // one page on from page 1.
    click(tour, {400, 200});
    EXPECT_EQ(shownPage(tour), 2) << "above the strip: the next page";
    // This point is given to Qt directly and is therefore top-down, unlike those passed to
    // `click`.
    QTest::mouseClick(dots, Qt::RightButton, {}, QPoint(400, 300));
    EXPECT_EQ(shownPage(tour), 2) << "secondary clicks do nothing";
    EXPECT_EQ(delegate.closed, 0);
    click(tour, {100, 300});
    EXPECT_FALSE(tour.view()->parentWidget()) << "a click past the last page closes";
    EXPECT_EQ(delegate.closed, 1);

    // The tour was closed from page 2, and closing leaves the selected index alone.
    tour.showOverlayOnView(&window);
    EXPECT_EQ(shownPage(tour), 2) << "shown again on the page where it was left";
    ButtonWithTrackingArea *close = tour.multitabView()->dotsSwitcher()->closeButton();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->objectName(), UIAccessibilityID::buttonCloseOverlay());
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    EXPECT_FALSE(tour.view()->parentWidget());
    EXPECT_EQ(delegate.closed, 2);

    // Called while the tour is closed; it takes effect on the next showing.
    tour.resetToFirstPage();
    tour.showOverlayOnView(&window);
    EXPECT_EQ(shownPage(tour), 0) << "after resetToFirstPage";
    tour.setDelegate(nullptr);
    tour.removeOverlayViewFromSuperview();
}

TEST_F(MultitabOverlayTest, AResizeRecentresTheStripAndKeepsTheCloseButtonInItsCorner)
{
    MultitabOverlayVC tour(pages(3));
    tour.showOverlayOnView(&window, false);
    tour.showSelectedPage();
    DotsSwitcherControl *dots = tour.multitabView()->dotsSwitcher();
    ButtonWithTrackingArea *close = dots->closeButton();
    ASSERT_TRUE(close);
    // QRect's `right()` is the last pixel inside, x + width − 1, hence the extra − 1. As a lambda
    // it reads the geometry afresh, so it serves before and after the resize.
    const auto cornerGap = [&] { return QPoint(dots->width() - close->geometry().right() - 1, close->y()); };
    EXPECT_EQ(cornerGap(), QPoint(10, 10));
    ASSERT_TRUE(dots->hintLabel());
    EXPECT_EQ(dots->hintLabel()->x(), 10);
    EXPECT_EQ(dots->height() - dots->hintLabel()->geometry().bottom() - 1, 10);
    // The strip starts at x 364; a label from x 10 that also keeps 10 clear of the strip has 364 −
    // 20 = 344 left.
    EXPECT_LE(dots->hintLabel()->width(), 344);
    // This agrees with the limit above: half the strip, 36, and two gaps of 10 make 56, and half
    // the width less that is 400 − 56 = 344.
    EXPECT_EQ(dots->labelWidthConstraint()->constant(), -56);
    test::saveArtefact(window.grab().toImage(), QStringLiteral("onboarding-multitab-three-pages"));

    window.resize(1000, 600);
    // Lets the resize work its way through the overlay and its page before the geometry is read.
    test::spin();
    EXPECT_EQ(dots->size(), QSize(1000, 600));
    // (1000 − 72) / 2 = 464: the strip keeps its size and only moves.
    EXPECT_EQ(dots->progressRect(), QRectF(464, 0, 72, 32));
    EXPECT_EQ(cornerGap(), QPoint(10, 10));
    // The cast holds because `pages` puts nothing but NumberedPage objects into the list.
    auto *page = static_cast<NumberedPage *>(tour.subControllers()[0]);
    // One layout for the showing and one for the resize; a lower bound, since further passes do no
    // harm.
    EXPECT_GE(page->resets, 2) << "the page laid out again";
    EXPECT_EQ(page->view()->size(), QSize(1000, 600));
    tour.removeOverlayViewFromSuperview();
}

TEST_F(MultitabOverlayTest, WithoutPagesNextOnlyEndsAndLeftDoesNothing)
{
    MultitabOverlayVC tour(pages(0));
    RecordingDelegate delegate;
    tour.setDelegate(&delegate);
    tour.showOverlayOnView(&window);
    DotsSwitcherControl *dots = tour.multitabView()->dotsSwitcher();
    EXPECT_FALSE(dots->progressRect()) << "no strip to show";
    key(tour, Qt::Key_Left);
    EXPECT_EQ(tour.view()->parentWidget(), &window);
    EXPECT_EQ(dots->selectedIndex, 0);
    // With pages this point would lie inside the strip and pick a dot; without them there is none
    // to pick, and the click counts as "next" past the end.
    click(tour, {400, 16});
    EXPECT_FALSE(tour.view()->parentWidget()) << "a click asks for the end";
    EXPECT_EQ(delegate.closed, 1);

    tour.showOverlayOnView(&window);
    key(tour, Qt::Key_Return);
    EXPECT_FALSE(tour.view()->parentWidget());
    EXPECT_EQ(delegate.closed, 2);
    tour.setDelegate(nullptr);
}

// The host owns the tour and destroys it inside the tour's own closing call, while the key or
// click that caused it is still being delivered. Code that runs after the delegate call must
// therefore not touch the tour, the dots or the close button. All three ways of closing are tried,
// since each starts from a different event handler.
TEST_F(MultitabOverlayTest, AHostThatDropsTheTourWhenItClosesEndsCleanly)
{
    /// Lets the tour go as soon as it hears it closed.
    class DroppingDelegate final : public OverlayVCDelegate
    {
    public:
        std::unique_ptr<MultitabOverlayVC> tour;
        void overlayVCWillBeShown(OverlayVC &) override {}
        void overlayVCWasClosed(OverlayVC &) override { tour.reset(); }
    };
    for (const char *how : {"Escape", "the close button", "a click past the last page"}) {
        SCOPED_TRACE(how);
        DroppingDelegate host;
        // With a single page the first page is also the last, so one click anywhere off the strip
        // is enough to close.
        host.tour = std::make_unique<MultitabOverlayVC>(pages(1));
        host.tour->setDelegate(&host);
        host.tour->showOverlayOnView(&window);
        // Valid only until the tour closes; nothing below uses it after the key or click.
        DotsSwitcherControl *dots = host.tour->multitabView()->dotsSwitcher();
        if (QLatin1String(how) == QLatin1String("Escape"))
            key(*host.tour, Qt::Key_Escape);
        else if (QLatin1String(how) == QLatin1String("the close button"))
            QTest::mouseClick(dots->closeButton(), Qt::LeftButton, {}, dots->closeButton()->rect().center());
        else
            QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(100, 100));
        EXPECT_FALSE(host.tour);
        // Turns the loop after the tour is gone, so that anything still queued for it would run
        // within this test.
        test::spin();
    }
}

TEST_F(MultitabOverlayTest, TheCloseNotificationClosesTheTour)
{
    MultitabOverlayVC tour(pages(2));
    RecordingDelegate delegate;
    tour.setDelegate(&delegate);
    tour.showOverlayOnView(&window);
    OverlayVC::postCloseOverlayNotification();
    // Makes the check independent of whether the notification arrives at once or through the event
    // loop.
    test::spin();
    EXPECT_FALSE(tour.view()->parentWidget());
    EXPECT_EQ(delegate.closed, 1);
    tour.setDelegate(nullptr);
}

} // namespace
} // namespace purgo
