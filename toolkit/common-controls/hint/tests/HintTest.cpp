// The hint: its bubble's outline, where it is placed (flipped, slid, turned or centred at the
// window's edges, the shift limit), one showing per target, the user's click removing it 0.2 s
// later with the close action, destruction without it, the window's resize and the target's
// scrolling, and pictures of hints in the four directions.
#include "toolkit/common-controls/hint/TQHint.h"

#include "toolkit/cocoa/tests/AnimationTestSupport.h"
#include "platform/Clock.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using D = TQHintArrowDirection;

// The loop runs its body before it looks at the time, so even a wait of 0 ms delivers what is
// pending. The events are pumped again until the whole time has passed, so whatever one event
// posts or starts is handled within the same call.
void spin(int ms = 20)
{
    QElapsedTimer timer;
    timer.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    while (timer.elapsed() < ms);
}

/// The points the outline's lines go through (its arcs left out), rounded to 1/100.
QList<QPointF> cornersOf(const QPainterPath &path)
{
    // A curve is stored as one curve element and two data elements, which are all skipped. An arc
    // added to a path is joined by a line to its first point, so where an arc begins is kept and
    // where it ends is not. The rounding lets coordinates that come out of trigonometry be
    // compared with whole numbers.
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || e.isLineTo())
            points.append(QPointF(std::round(e.x * 100) / 100, std::round(e.y * 100) / 100));
    }
    return points;
}

TEST(HintOutlineTest, TheBubbleAndItsArrow)
{
    struct Row
    {
        const char *what;
        QSizeF size;
        TQHintContentView::Shape shape;
        double inset;
        // These points must be among the corners, in whatever order; further corners do not fail a
        // row, and `bounds` is what catches an outline that reaches too far.
        QList<QPointF> contains;  // bottom-up
        QRectF bounds;
    };
    TQHintContentView::Shape top;
    top.arrowDirection = D::top;
    top.arrowWidth = 20;
    top.arrowHeight = 10;
    // On a side arrow the two sizes trade roles: 10 is how far it stands out, so the body starts
    // at x 10, and 20 is its base. With the shift of 30 the tip goes from the middle, y 50, to y
    // 80 and the base runs from 70 to 90.
    TQHintContentView::Shape left;
    left.arrowDirection = D::left;
    left.arrowWidth = 10;
    left.arrowHeight = 20;
    left.arrowShift = 30;
    TQHintContentView::Shape custom;
    custom.arrowDirection = D::bottom;
    custom.cornerRadius = 8;
    custom.customCornersRadius.insert(TQHintCorner::topLeft, 20);
    const Row rows[] = {
        {"an arrow on top in 200 × 100: body to y 90, base 90…110, tip at (100, 100)", {200, 100}, top, 0,
         {{110, 90}, {100, 100}, {90, 90}, {200, 90}, {0, 90}, {0, 0}, {200, 0}}, {0, 0, 200, 100}},
        {"the stroke 1 point inside, its tip 1 point in and 1 nearer the origin", {200, 100}, top, 1,
         {{109, 89}, {99, 99}, {89, 89}, {199, 89}, {1, 1}}, {1, 1, 198, 98}},
        {"a shift of 30 on the left moves the tip 30 up", {200, 100}, left, 0,
         {{10, 90}, {0, 80}, {10, 70}}, {0, 0, 200, 100}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QPainterPath path = TQHintContentView::outline(row.size, row.shape, row.inset);
        const QList<QPointF> corners = cornersOf(path);
        for (const QPointF &p : row.contains)
            EXPECT_TRUE(corners.contains(p)) << p.x() << ", " << p.y();
        EXPECT_EQ(path.boundingRect(), row.bounds);
    }

    // One custom corner: the top left is rounded by 20, the others keep 8.
    const QPainterPath rounded = TQHintContentView::outline({200, 100}, custom, 0);
    // The outline runs counter-clockwise, so the top-right arc begins on the right side at y 100 -
    // 8 = 92, the top-left arc on the top side at x 20, and the bottom-left arc on the left side
    // at y 8. The arrow has no size here and takes no room from the body.
    const QList<QPointF> corners = cornersOf(rounded);
    EXPECT_TRUE(corners.contains(QPointF(20, 100))) << "where the top-left arc of 20 begins";
    EXPECT_TRUE(corners.contains(QPointF(200, 100 - 8))) << "the top right keeps 8";
    EXPECT_TRUE(corners.contains(QPointF(0, 0 + 8))) << "the bottom left keeps 8";
    // The top-left arc has its centre at (20, 80); this point lies about 25.5 from it, more than
    // the radius of 20.
    EXPECT_FALSE(rounded.contains(QPointF(2, 98))) << "outside the rounded top-left corner";
    // The point is (197, 97), about 7.1 from the centre (192, 92) of an arc of 8 and so inside.
    // Were the custom 20 used here too, the centre would be (180, 80) and the point, 24 away,
    // would fall outside.
    EXPECT_TRUE(rounded.contains(QPointF(197, 97 - 8 + 8))) << "inside near the top right";

    // A rounded tip stays inside the sharp one.
    TQHintContentView::Shape roundTip = top;
    roundTip.arrowCornerRadius = 3;
    const QPainterPath tip = TQHintContentView::outline({200, 100}, roundTip, 0);
    EXPECT_LT(tip.boundingRect().height(), 100);
    EXPECT_FALSE(cornersOf(tip).contains(QPointF(100, 100)));
}

TEST(HintOutlineTest, DefaultsDrawNothingVisible)
{
    TQHintContentView view;
    view.resize(100, 60);
    // A new image holds undefined pixels, so it is cleared before anything is read from it.
    // `drawRect` is called directly, which keeps the widget's own background and style out of the
    // result.
    QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        view.drawRect(painter, QRectF(0, 0, 100, 60));
    }
    for (int y = 0; y < 60; y += 5)
        for (int x = 0; x < 100; x += 5)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
}

TEST(HintPlacementTest, EdgesFlipSlideTurnOrCentreTheBubble)
{
    struct Row
    {
        const char *what;
        QSizeF window;
        QPointF point;
        D direction;
        double shift;
        D placed;
        // The shift makes up for a moved bubble: the middle of the arrow's side plus the shift is
        // where the tip is, so a bubble slid 30 to the left has a shift of +30 and still shows the
        // same point.
        double placedShift;
        // The frame takes in the arrow: a content of 100 × 40 becomes 100 × 48 with the arrow on
        // top or 116 × 40 with it at the side. When the arrow turns from the side to the top its
        // 16 goes into the height, giving 100 × 56.
        QRectF frame; // bottom-up
        bool swapped;
        bool centred;
    };
    // A 100 × 40 content with an arrow 16 wide and 8 high.
    const QSizeF content(100, 40);
    // A shift is limited to half the side less half the arrow's base. On top that is 50 - 8 = 42,
    // which is what -500 becomes; with the sizes swapped it is 50 - 4 = 46, and on the left side
    // 20 - 4 = 16. The limit wins over the 10 points of distance from the edge. In the turned row,
    // x 10 would need a shift of -65; it stops at -46, so the frame begins at -9, and its middle
    // 41 - 46 gives the point's x of -5.
    const Row rows[] = {
        {"inside: as asked, the tip on the point", {800, 600}, {400, 300}, D::top, 0, D::top, 0, {350, 252, 100, 48}, false, false},
        {"the right edge with the arrow on the left flips it to the right", {800, 600}, {760, 300}, D::left, 0, D::right, 0,
         {760 - 116, 300 - 20, 116, 40}, false, false},
        {"the right edge with the arrow on top slides it 10 points inside", {800, 600}, {770, 300}, D::top, 0, D::top, 30,
         {800 - 10 - 100, 252, 100, 48}, false, false},
        {"top and left crossed with the arrow on the left: it turns to the top and slides", {800, 600}, {-5, 590}, D::left, 0,
         D::top, -46, {-9, 534, 100, 56}, true, false},
        {"only the top crossed with the arrow on the left: it slides down along the left side", {800, 600}, {10, 590}, D::left, 0,
         D::left, 16, {10, 590 - 20 - 16, 116, 40}, false, false},
        // Centred on the point (75, 45 + 40 / 2), the turned arrow making the bubble 16 high more.
        {"a window too small: centred with the arrow on top", {150, 90}, {140, 45}, D::left, 0, D::top, 0,
         {25, 9, 100, 56}, true, true},
        {"a shift beyond half the bubble is cut, keeping its sign", {800, 600}, {400, 300}, D::top, -500, D::top, -42,
         {350 + 42, 252, 100, 48}, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const TQHintPlacement placed = TQHintPlacement::place(row.window, row.point, content, row.direction, row.shift, 0, 0, 16, 8);
        EXPECT_EQ(placed.direction, row.placed);
        EXPECT_EQ(placed.centred, row.centred);
        // The sizes go in as 16 and 8; since they differ, finding them the other way round proves
        // the swap, and rows that keep the arrow's axis must not show it.
        EXPECT_EQ(placed.arrowWidth == 8 && placed.arrowHeight == 16, row.swapped) << "the arrow's sizes swapped";
        if (row.frame.isEmpty())
            continue;
        EXPECT_DOUBLE_EQ(placed.arrowShift, row.placedShift);
        EXPECT_EQ(placed.frame, row.frame);
    }
}

TEST(HintPlacementTest, CollisionSidesInOrder)
{
    const QRectF window(0, 0, 800, 600);
    EXPECT_EQ(TQHintPlacement::collisionSides(window, QRectF(-1, 10, 50, 50)), QList<CollisionSide>{CollisionSide::left});
    // In bottom-up coordinates the top is the larger y: 590 + 50 = 640 passes 600, and 790 + 50 =
    // 840 passes 800. The lists are compared with their order, which is top, bottom, left, right.
    EXPECT_EQ(TQHintPlacement::collisionSides(window, QRectF(790, 590, 50, 50)),
              (QList<CollisionSide>{CollisionSide::top, CollisionSide::right}));
    EXPECT_EQ(TQHintPlacement::collisionSides(window, QRectF(-10, -10, 900, 700)),
              (QList<CollisionSide>{CollisionSide::top, CollisionSide::bottom, CollisionSide::left, CollisionSide::right}));
    EXPECT_TRUE(TQHintPlacement::collisionSides(window, QRectF(0, 0, 800, 600)).isEmpty()) << "touching is inside";
    // A bubble larger than the window crosses three or four sides; the window is then too small
    // for it, so it is centred.
    const TQHintPlacement huge = TQHintPlacement::place({100, 100}, {50, 50}, {300, 300}, D::left, 12, 5, 5, 16, 8);
    EXPECT_TRUE(huge.centred);
    EXPECT_EQ(huge.direction, D::top);
}

/// A 600 × 400 window with a target button and a scrolled list holding a second target.
class HintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        window.setStyleSheet(QStringLiteral("background: #F4F6FA;"));
        target->setGeometry(250, 180, 100, 40);
        target->setStyleSheet(QStringLiteral("background: #2F7CF6;"));
        scroll->setGeometry(20, 20, 160, 120);
        // The scroll area takes ownership of `inner`, and `scrolled` goes with it. A height of 600
        // in an area 120 high leaves enough range to scroll `scrolled` fully out of sight.
        auto *inner = new QWidget;
        inner->resize(140, 600);
        scrolled = new QWidget(inner);
        scrolled->setGeometry(20, 40, 80, 30);
        scroll->setWidget(inner);
        window.show();
        window.activateWindow();
        spin();
    }
    void TearDown() override
    {
        // This also runs after a test that stopped at a failed ASSERT, so a manual clock set by
        // one test is not carried into the next.
        platform::Clock::setDefaultClock(nullptr);
        spin();
    }
    static QLabel *label(const QString &text)
    {
        auto *made = new QLabel(text);
        made->setMargin(10);
        // The window's style sheet names no selector and therefore reaches its descendants. The
        // label needs a background of its own, or the window's colour would cover the bubble's
        // fill.
        made->setStyleSheet(QStringLiteral("color: #2F3A48; background: transparent;"));
        return made;
    }
    static void style(TQHint &hint)
    {
        hint.setFillColor(QColor(Qt::white));
        hint.setStrokeColor(QColor(0xDC, 0xE3, 0xEC));
        hint.setBorderWidth(1);
        hint.setCornerRadius(8);
        hint.setArrowCornerRadius(2);
    }

    // The window is declared first because the members below are created as its children, and
    // members are initialised in the order of declaration. Hints are locals of the tests and so go
    // before it.
    QWidget window;
    QWidget *target = new QWidget(&window);
    QScrollArea *scroll = new QScrollArea(&window);
    QWidget *scrolled = nullptr;
};

TEST_F(HintTest, OneShowingPerTargetAndAClickRemovesItLaterWithTheCloseAction)
{
    // Time on this clock moves only through `advance`, so the delay can be checked to the
    // millisecond. It is installed before the hint is made.
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(clock);
    TQHint hint(TQHintVC::defaultHidingEvents, label(QStringLiteral("Choose")), false, 8, 16);
    style(hint);
    int closed = 0;
    hint.setActionOnClose([&closed] { ++closed; });
    // The point is given in the target's own coordinates, bottom-up: in a target of 100 × 40, (50,
    // 0) is the middle of its bottom edge and (50, 40) the middle of its top edge.
    hint.showHint(&window, target, D::top, std::nullopt, QPointF(50, 0), 0, 0, 0, 0);
    clock->advance(0);
    spin();
    QWidget *bubble = hint.vc()->view();
    // Having the window as parent is how these tests tell that a bubble is showing; one that was
    // taken away has no parent.
    ASSERT_EQ(bubble->parentWidget(), &window);
    // The tip on the target's bottom middle: the target's bottom is 220 down, so the bubble
    // (arrow on top) starts there.
    EXPECT_EQ(bubble->y(), 220);
    EXPECT_EQ(bubble->x() + bubble->width() / 2, 300);
    const QRect first = bubble->geometry();

    // This asks for another side and another point, which would put the bubble above the target,
    // so an unchanged geometry can only mean that the call had no effect.
    hint.showHint(&window, target, D::bottom, std::nullopt, QPointF(50, 40), 0, 0, 0, 0);
    clock->advance(0);
    spin();
    EXPECT_EQ(bubble->geometry(), first) << "a second showing for the same target is ignored";

    // Through the window, as the user's click arrives.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, target->geometry().topLeft() + QPoint(5, 5));
    spin();
    EXPECT_EQ(bubble->parentWidget(), &window) << "not at once";
    // 199 ms and then 1 ms enclose the delay from both sides: a removal that came early or late by
    // a millisecond would fail one of the checks.
    clock->advance(199);
    spin();
    EXPECT_EQ(bubble->parentWidget(), &window);
    clock->advance(1);
    spin();
    EXPECT_EQ(bubble->parentWidget(), nullptr) << "0.2 s after the click";
    EXPECT_EQ(closed, 1);
    clock->cancelAllTimers();
}

TEST_F(HintTest, DestructionRemovesItWithoutTheCloseAction)
{
    // The counter and the guarded pointer are declared outside the block because they are read
    // after the hint is gone, and the close action holds a reference to the counter.
    int closed = 0;
    QPointer<QWidget> bubble;
    {
        TQHint hint(TQHintVC::defaultHidingEvents, label(QStringLiteral("Gone")), false, 8, 16);
        hint.setActionOnClose([&closed] { ++closed; });
        hint.showHint(&window, target, D::left, std::nullopt, QPointF(100, 20), 0, 0, 0, 0);
        spin();
        bubble = hint.vc()->view();
        ASSERT_EQ(bubble->parentWidget(), &window);
    }
    EXPECT_TRUE(!bubble || !bubble->parentWidget()) << "taken away";
    // A deferred delete posted outside a running event loop is not delivered by `processEvents`;
    // it has to be asked for by its type. The pointer turns null only once the object is really
    // destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(bubble) << "and deleted";
    EXPECT_EQ(closed, 0);
}

TEST_F(HintTest, TheBubbleFollowsTheWindowAndGoesWhenItsTargetScrollsAway)
{
    TQHint hint(0, label(QStringLiteral("Follows")), true, 8, 16);
    style(hint);
    int closed = 0;
    hint.setActionOnClose([&closed] { ++closed; });
    // The target keeps its distance from the right edge.
    target->move(600 - 150, 180);
    hint.showHint(&window, target, D::right, std::nullopt, QPointF(0, 20), 0, 0, 0, 0);
    spin();
    QWidget *bubble = hint.vc()->view();
    ASSERT_EQ(bubble->parentWidget(), &window);
    // `QRect::right()` is the last column inside the rectangle, left + width - 1, hence the 1
    // added to get the edge.
    EXPECT_EQ(bubble->geometry().right() + 1, 450) << "the arrow's tip on the target's left edge";
    window.resize(700, 400);
    // The target moves along with the window's edge, from 450 to 550, before events are pumped.
    // The bubble has to end at the target's new place; one placed from the old position would end
    // at 450.
    target->move(700 - 150, 180);
    spin();
    EXPECT_EQ(bubble->geometry().right() + 1, 550) << "placed again after the resize";

    TQHint inList(0, label(QStringLiteral("In the list")), false, 8, 16);
    inList.setActionOnClose([&closed] { ++closed; });
    inList.showHint(&window, scrolled, D::left, std::nullopt, QPointF(80, 15), 0, 0, 0, 0);
    spin();
    QWidget *listBubble = inList.vc()->view();
    ASSERT_EQ(listBubble->parentWidget(), &window);
    EXPECT_EQ(inList.vc()->parentScrollView(), scroll);
    const int before = listBubble->y();
    // The target lies at y 40 to 70 in the list. Scrolled by 20 it is still in the viewport, at 20
    // to 50; scrolled by 300 it lies at -260 to -230, wholly above it.
    scroll->verticalScrollBar()->setValue(20);
    spin();
    EXPECT_EQ(listBubble->y(), before - 20) << "it moves with the target";
    scroll->verticalScrollBar()->setValue(300);
    spin();
    EXPECT_EQ(listBubble->parentWidget(), nullptr) << "scrolled out of sight";
    EXPECT_EQ(inList.vc()->parentScrollView(), nullptr);
    // Both hints count into `closed`, so 1 also tells that the first hint, whose target did not
    // scroll, has not closed.
    EXPECT_EQ(closed, 1);
}

TEST_F(HintTest, ItFadesInAndOutAndGoesWhenTheWindowStopsBeingKey)
{
    // Animations advance only by `step`, in milliseconds. A fade of 0.3 s is therefore half over
    // after 150, and 150 + 200 = 350 is past its end.
    test::SteppedAnimationDriver driver;
    TQHint hint(0, label(QStringLiteral("Fades")), false, 8, 16);
    int closed = 0;
    hint.setActionOnClose([&closed] { ++closed; });
    hint.showHint(&window, target, D::top, 0.3, QPointF(50, 0), 0, 0, 0, 0);
    spin();
    auto *look = qobject_cast<TQHintEffect *>(hint.vc()->view()->graphicsEffect());
    ASSERT_TRUE(look);
    EXPECT_EQ(look->opacity(), 0) << "placed invisible, then fading in";
    driver.step(150);
    EXPECT_GT(look->opacity(), 0);
    EXPECT_LT(look->opacity(), 1);
    driver.step(200);
    EXPECT_EQ(look->opacity(), 1);

    hint.closeHint();
    // Closing lets go of the target at once, while the view stays in the window until the fade has
    // ended; the close action has run by then, once.
    EXPECT_EQ(hint.vc()->relativeView(), nullptr);
    EXPECT_EQ(hint.vc()->view()->parentWidget(), &window) << "still fading out";
    driver.step(350);
    spin();
    EXPECT_EQ(hint.vc()->view()->parentWidget(), nullptr);
    EXPECT_EQ(closed, 1);

    // Shown again, it goes at once when its window stops being key.
    hint.showHint(&window, target, D::top, std::nullopt, QPointF(50, 0), 0, 0, 0, 0);
    spin();
    ASSERT_EQ(hint.vc()->view()->parentWidget(), &window);
    // The event is made and sent by hand, so the test does not depend on a window system that
    // really moves the activation.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &deactivate);
    spin();
    EXPECT_EQ(hint.vc()->view()->parentWidget(), nullptr);
    EXPECT_EQ(closed, 2);
}

TEST_F(HintTest, HintsInTheFourDirectionsPictured)
{
    window.resize(760, 420);
    auto *a = new QWidget(&window);
    auto *b = new QWidget(&window);
    auto *c = new QWidget(&window);
    auto *d = new QWidget(&window);
    for (auto [w, g] : {std::pair{a, QRect(120, 60, 120, 36)}, std::pair{b, QRect(320, 300, 120, 36)},
                        std::pair{c, QRect(680, 150, 60, 36)}, std::pair{d, QRect(40, 240, 60, 36)}}) {
        w->setGeometry(g);
        w->setStyleSheet(QStringLiteral("background: #2F7CF6;"));
        // A child added to a window that is already visible stays hidden until it is shown.
        w->show();
    }
    target->hide();
    scroll->hide();
    // A hint takes its bubble away when it is destroyed, so all four are kept alive until the
    // picture has been taken.
    std::vector<std::unique_ptr<TQHint>> hints;
    const auto show = [&](QWidget *at, D direction, QPointF point, const QString &text) {
        auto hint = std::make_unique<TQHint>(0, label(text), false, 8, 16);
        style(*hint);
        hint->showHint(&window, at, direction, std::nullopt, point, 0, 0, 0, 0);
        hints.push_back(std::move(hint));
    };
    show(a, D::top, {60, 0}, QStringLiteral("Arrow on top"));
    show(b, D::bottom, {60, 36}, QStringLiteral("Arrow at the bottom"));
    show(c, D::left, {0, 18}, QStringLiteral("Flipped to the right"));      // would leave the window
    show(d, D::top, {10, 0}, QStringLiteral("Slid to stay inside the window")); // near the left edge
    spin(50);
    // The third tip is at x 680 of 760, which leaves 80 pixels to its right, too few for the arrow
    // and the text.
    EXPECT_EQ(hints[2]->vc()->hintContentView()->arrowDirection, D::right) << "flipped";
    EXPECT_NE(hints[3]->vc()->hintContentView()->arrowShift, 0) << "slid";
    // The fourth tip is at x 40 + 10 = 50; a bubble centred there and wider than 80 would come
    // nearer than 10 to the left edge, so it is moved right and its arrow shifted back.
    EXPECT_GE(hints[3]->vc()->view()->x(), 10);
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    // Saving an image does not create missing folders; `mkpath` does, and it also succeeds when
    // the folder exists.
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/common-controls-hints.png")));
}

} // namespace
} // namespace purgo
