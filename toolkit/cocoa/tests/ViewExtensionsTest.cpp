/*
 * Checks the view helpers on real widgets: embedding by constraints, autoresizing, border strokes,
 * pointer tests, hairline widths, window dragging and event blocking. A test builds a container or
 * window, calls a helper, and compares the resulting geometry, constraint list, paint record or
 * event effect with literal numbers. Containers live on the stack and own the subviews made with
 * new, so a view is deleted by hand only after it has been taken out of its parent. Several tests
 * loop over a table and build fresh widgets per row, so that one row cannot influence the next.
 * Pointer, drag and click tests show and activate their window before they send input.
 */
#include "toolkit/cocoa/DraggableViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/RecordingPaintDevice.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

using namespace purgo;
using namespace purgo::test;

namespace {

// Plain copy of the four values that differ between constraints, so that whole lists compare with
// == and in order. The two items and the relation are left out because describe() checks them
// itself.
struct ConstraintView
{
    LayoutAttribute attribute;
    LayoutAttribute otherAttribute;
    double multiplier;
    double constant;
    bool operator==(const ConstraintView &) const = default;
};

// Uses EXPECT and not ASSERT: the fatal macros need a function returning void, and this way a
// mismatch is reported while the complete list still goes back to the caller.
QList<ConstraintView> describe(const QList<LayoutConstraintPtr> &constraints, const QWidget *item, const QWidget *other)
{
    QList<ConstraintView> result;
    for (const LayoutConstraintPtr &c : constraints) {
        EXPECT_EQ(c->firstItem(), item);
        EXPECT_EQ(c->secondItem(), other);
        EXPECT_EQ(c->relation(), LayoutRelation::equal);
        EXPECT_TRUE(c->isActive());
        result.append({c->firstAttribute(), c->secondAttribute(), c->multiplier(), c->constant()});
    }
    return result;
}

} // namespace

// The container is still hidden for the first checks, so the constraints must take effect inside
// addToContainer() and not at a later layout pass.
TEST(ViewEmbedding, AddToContainerFillsTheContainerWithFourConstraints)
{
    QWidget container;
    container.resize(300, 200);
    auto *view = new QWidget;
    // No number here equals the expected frame, so a view that was left alone would fail the
    // geometry check.
    view->setGeometry(7, 9, 40, 10);
    addToContainer(view, &container);

    EXPECT_EQ(view->parentWidget(), &container);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 300, 200));
    EXPECT_FALSE(translatesAutoresizingMaskIntoConstraints(view));
    // QList compares element by element, so the order height, width, left, top is part of the
    // expectation. Constraints made in another order fail even if the frame is right.
    const QList<ConstraintView> expected{
        {LayoutAttribute::height, LayoutAttribute::height, 1.0, 0.0},
        {LayoutAttribute::width, LayoutAttribute::width, 1.0, 0.0},
        {LayoutAttribute::left, LayoutAttribute::left, 1.0, 0.0},
        {LayoutAttribute::top, LayoutAttribute::top, 1.0, 0.0},
    };
    EXPECT_EQ(describe(LayoutConstraint::constraints(&container), view, &container), expected);

    // The constraints hold on: the view follows the container.
    container.show();
    // The container is visible by now, so resize() delivers its resize event at once. A hidden
    // widget would hold the event back until it is shown.
    container.resize(500, 120);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 500, 120));
}

// The attributes passed in act as a filter, not as a sequence: they decide which of the four
// constraints are made, and the function decides the order.
TEST(ViewEmbedding, FillingSubviewConsidersOnlyHeightWidthLeftAndTop)
{
    struct Row
    {
        const char *name;
        QList<LayoutAttribute> attributes;
        QList<LayoutAttribute> made;
    };
    // In the second row top, left, trailing and width are asked for. Height is missing from the
    // set, trailing is not one of the four, and the rest comes out as width, left, top.
    const Row rows[] = {
        {"leading alone makes nothing", {LayoutAttribute::leading}, {}},
        {"order is height, width, left, top",
         {LayoutAttribute::top, LayoutAttribute::left, LayoutAttribute::trailing, LayoutAttribute::width},
         {LayoutAttribute::width, LayoutAttribute::left, LayoutAttribute::top}},
        {"empty set", {}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget container;
        container.resize(120, 80);
        auto *view = new QWidget;
        // Created before the call, so that the child list can show where the new view lands: Qt
        // keeps children in stacking order, with the last one on top.
        auto *other = new QWidget(&container);
        addFillingSubview(&container, view, row.attributes);
        // Holds for the rows without a single constraint too, so the frame is set to the
        // container's bounds independently of the attributes.
        EXPECT_EQ(view->geometry(), QRect(0, 0, 120, 80));
        const QList<QWidget *> subviews = container.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        EXPECT_EQ(subviews, (QList<QWidget *>{other, view})) << "added on top";
        QList<LayoutAttribute> made;
        for (const LayoutConstraintPtr &c : LayoutConstraint::constraints(&container))
            made.append(c->firstAttribute());
        EXPECT_EQ(made, row.made);
    }
}

// An inset is used as the constant of its edge constraint with its sign kept. Shrinking at the
// right or bottom therefore takes a negative number.
TEST(ViewEmbedding, InsetsAreAddedUnchangedOnAllFourSides)
{
    QWidget container;
    container.resize(200, 100);
    container.show();
    auto *inside = new QWidget;
    // The order is top, left, bottom, right. Left 6 and top 5 give the origin; the right edge is
    // 200 − 8 = 192 and the bottom edge 100 − 7 = 93, so the size is 186 × 88.
    addFillingSubview(&container, inside, EdgeInsets{5, 6, -7, -8});
    EXPECT_EQ(inside->geometry(), QRect(6, 5, 200 - 6 - 8, 100 - 5 - 7));

    // Positive right and bottom insets put those edges outside the container.
    auto *outside = new QWidget;
    // The left edge is at 10 and the right edge at 200 + 10 = 210, so the width stays 200 and the
    // view is merely shifted. The same happens vertically, with edges at 10 and 110.
    addFillingSubview(&container, outside, EdgeInsets{10, 10, 10, 10});
    EXPECT_EQ(outside->geometry(), QRect(10, 10, 200, 100));
    QList<ConstraintView> made;
    // Asks by view and not by container, because the container also carries the constraints of the
    // view added before.
    for (const LayoutConstraintPtr &c : LayoutConstraint::constraintsAffecting(outside))
        made.append({c->firstAttribute(), c->secondAttribute(), c->multiplier(), c->constant()});
    const QList<ConstraintView> expected{
        {LayoutAttribute::leading, LayoutAttribute::leading, 1.0, 10},
        {LayoutAttribute::trailing, LayoutAttribute::trailing, 1.0, 10},
        {LayoutAttribute::top, LayoutAttribute::top, 1.0, 10},
        {LayoutAttribute::bottom, LayoutAttribute::bottom, 1.0, 10},
    };
    EXPECT_EQ(made, expected);

    // An empty optional gives the same frame as zero insets.
    auto *plain = new QWidget;
    addFillingSubview(&container, plain, std::optional<EdgeInsets>());
    EXPECT_EQ(plain->geometry(), QRect(0, 0, 200, 100));
}

// Position comes from leading and top, size from width and height. The order differs from the one
// addToContainer() makes, so the two lists cannot be swapped for each other.
TEST(ViewEmbedding, PinnedSubviewKeepsItsFrameUntilLaidOutByItsConstraints)
{
    QWidget container;
    container.resize(90, 60);
    container.show();
    auto *view = new QWidget;
    addPinnedSubview(&container, view);
    QList<LayoutAttribute> made;
    for (const LayoutConstraintPtr &c : LayoutConstraint::constraints(&container))
        made.append(c->firstAttribute());
    EXPECT_EQ(made, (QList<LayoutAttribute>{LayoutAttribute::leading, LayoutAttribute::top, LayoutAttribute::width,
                                            LayoutAttribute::height}));
    EXPECT_EQ(view->geometry(), QRect(0, 0, 90, 60));
}

// The constraints are stored with the container and not with the view, so taking the view out has
// to clean up the container's list. A leftover entry would still name a widget that may be
// deleted.
TEST(ViewEmbedding, RemovingAViewDropsTheConstraintsThatNameIt)
{
    QWidget container;
    container.resize(50, 50);
    auto *view = new QWidget;
    addToContainer(view, &container);
    removeFromSuperview(view);
    EXPECT_EQ(view->parentWidget(), nullptr);
    EXPECT_TRUE(LayoutConstraint::constraints(&container).isEmpty());
    // The view has no parent any more, so the container's destructor will not delete it.
    delete view;
}

// Solves pairs of rules on one axis and checks that whatever the rules leave open keeps its
// starting value.
TEST(LayoutConstraints, SolveEdgesSizesAndCentresAgainstTheSuperview)
{
    struct Row
    {
        const char *name;
        QList<std::tuple<LayoutAttribute, LayoutAttribute, double, double>> rules; // attr, other attr, m, c
        QRect expected;
    };
    // x 3, y 4, width 30 and height 20 reappear in the expected frames wherever no rule touches
    // them.
    const QRect start(3, 4, 30, 20);
    // Against 200 × 100: right and width gives a width of 0.5 · 200 = 100 and x = 200 − 100 = 100.
    // Centred gives x = (200 − 30) / 2 = 85 and y = (100 − 20) / 2 = 40. Bottom alone puts the
    // edge at 95 and keeps the height, so y = 75. Top and bottom together span 2 to 98, so the
    // height becomes 96.
    const Row rows[] = {
        {"left and right", {{LayoutAttribute::left, LayoutAttribute::left, 1, 10}, {LayoutAttribute::right, LayoutAttribute::right, 1, -10}}, QRect(10, 4, 180, 20)},
        {"right and width", {{LayoutAttribute::trailing, LayoutAttribute::trailing, 1, 0}, {LayoutAttribute::width, LayoutAttribute::width, 0.5, 0}}, QRect(100, 4, 100, 20)},
        {"centred", {{LayoutAttribute::centerX, LayoutAttribute::centerX, 1, 0}, {LayoutAttribute::centerY, LayoutAttribute::centerY, 1, 0}}, QRect(85, 40, 30, 20)},
        {"bottom keeps the height", {{LayoutAttribute::bottom, LayoutAttribute::bottom, 1, -5}}, QRect(3, 75, 30, 20)},
        {"top and bottom", {{LayoutAttribute::top, LayoutAttribute::top, 1, 2}, {LayoutAttribute::bottom, LayoutAttribute::bottom, 1, -2}}, QRect(3, 2, 30, 96)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget container;
        container.resize(200, 100);
        auto *view = new QWidget(&container);
        view->setGeometry(start);
        QList<LayoutConstraintPtr> constraints;
        for (const auto &[attribute, other, m, c] : row.rules)
            constraints.append(LayoutConstraint::make(view, attribute, LayoutRelation::equal, &container, other, m, c));
        // The rules go in as one list, and the frame is read right after it although the container
        // was never shown.
        LayoutConstraint::activate(constraints);
        EXPECT_EQ(view->geometry(), row.expected);
    }
}

// Follows constraints without a second item through their life: activation, a change of the
// constant, and deactivation.
TEST(LayoutConstraints, SizeRulesInequalitiesAndConstantChanges)
{
    QWidget container;
    container.resize(200, 100);
    container.show();
    auto *view = new QWidget(&container);
    view->setGeometry(0, 0, 10, 10);
    // With no second item and notAnAttribute there is nothing to multiply, so the constant 24 is
    // the height itself.
    auto height = LayoutConstraint::make(view, LayoutAttribute::height, LayoutRelation::equal, nullptr,
                                         LayoutAttribute::notAnAttribute, 1.0, 24);
    // The starting width 10 breaks the minimum, so the view grows just to the bound of 40 and no
    // further.
    auto minWidth = LayoutConstraint::make(view, LayoutAttribute::width, LayoutRelation::greaterThanOrEqual, nullptr,
                                           LayoutAttribute::notAnAttribute, 1.0, 40);
    LayoutConstraint::activate({height, minWidth});
    // A constraint that names only the view is kept with the view itself, unlike the embedding
    // constraints, which are kept with the container.
    EXPECT_EQ(LayoutConstraint::constraints(view), (QList<LayoutConstraintPtr>{height, minWidth}));
    EXPECT_EQ(view->size(), QSize(40, 24));

    // A new constant on an active constraint lays the view out again at once; no further
    // activation is needed.
    height->setConstant(30);
    EXPECT_EQ(view->height(), 30);

    // Deactivating takes this constraint out of the list and leaves its neighbour in force.
    height->setActive(false);
    EXPECT_FALSE(height->isActive());
    EXPECT_EQ(LayoutConstraint::constraints(view), QList<LayoutConstraintPtr>{minWidth});
}

TEST(LayoutConstraints, AContainerEdgeConstraintPlacesItsSubview)
{
    // container.leading = view.leading − 12 places the view at 12.
    QWidget container;
    container.resize(100, 100);
    auto *view = new QWidget(&container);
    view->setGeometry(0, 0, 20, 20);
    // The container is the first item here, so the rule must be solved for its second item: 0 = 1
    // · x − 12 gives x = 12.
    LayoutConstraint::activate({LayoutConstraint::make(&container, LayoutAttribute::leading, LayoutRelation::equal, view,
                                                       LayoutAttribute::leading, 1.0, -12)});
    EXPECT_EQ(view->x(), 12);
}

// The superview grows by 100 across and 50 down. A sizable view takes the growth itself: 30 + 100
// = 130 and 40 + 50 = 90. One flexible margin takes all of it: x = 10 + 100 = 110, or y = 20 + 50
// = 70. Two flexible margins share by size: the left one gets 100 · 10 / 70 ≈ 14, so x = 24.
// maxYMargin is the space above the view, because Cocoa counts y upwards.
TEST(Autoresizing, MasksShareTheSizeChangeAmongFlexibleParts)
{
    struct Row
    {
        const char *name;
        unsigned mask;
        QRect expected;
    };
    // A 100 × 100 superview grows to 200 × 150; the view starts at (10, 20, 30, 40).
    const Row rows[] = {
        {"fixed", 0, QRect(10, 20, 30, 40)},
        {"width and height sizable", AutoresizingMask::widthSizable | AutoresizingMask::heightSizable,
         QRect(10, 20, 130, 90)},
        {"left margin flexible", AutoresizingMask::minXMargin, QRect(110, 20, 30, 40)},
        {"top margin flexible", AutoresizingMask::maxYMargin, QRect(10, 70, 30, 40)},
        {"both horizontal margins, by their sizes 10 and 60", AutoresizingMask::minXMargin | AutoresizingMask::maxXMargin,
         QRect(24, 20, 30, 40)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget superview;
        superview.resize(100, 100);
        // Shown before the resize, so that the resize event arrives at once and the frame can be
        // read straight afterwards.
        superview.show();
        auto *view = new QWidget(&superview);
        view->setGeometry(10, 20, 30, 40);
        setAutoresizingMask(view, row.mask);
        superview.resize(200, 150);
        EXPECT_EQ(view->geometry(), row.expected);
    }
}

// A stroke lies half on each side of its path, so the path is inset by half the line width to keep
// the ink inside. Width 2 in 100 × 50 gives a path at 1, 1 of 98 × 48; width 1 gives 0.5, 0.5 and
// 99 × 49.
TEST(ViewDrawing, BorderIsStrokedInsideTheBounds)
{
    struct Row
    {
        const char *name;
        double width;
        double radius;
        QRectF expected;
        bool rounded;
    };
    const Row rows[] = {
        {"width 2 in 100 × 50", 2, 0, QRectF(1, 1, 98, 48), false},
        {"width 1 rounded", 1, 6, QRectF(0.5, 0.5, 99, 49), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingPaintDevice device(QSize(100, 50));
        {
            // The inner block ends the painter before the records are read.
            QPainter painter(&device);
            // The bounds origin is not added.
            drawBorderWithWidth(painter, QRectF(40, 40, 100, 50), row.width, Qt::red, row.radius);
        }
        // Fatal, because first() on an empty list is invalid.
        ASSERT_EQ(device.records().size(), 1);
        const PaintRecord &stroke = device.records().first();
        EXPECT_EQ(stroke.kind, PaintRecord::Kind::Stroke);
        EXPECT_TRUE(nearlyEqual(stroke.rect(), row.expected)) << stroke.rect().x() << "," << stroke.rect().width();
        EXPECT_EQ(stroke.lineWidth(), row.width);
        EXPECT_EQ(stroke.colour(), QColor(Qt::red));
        // A plain rectangle is four lines; a rounded one has curves.
        bool curves = false;
        for (int i = 0; i < stroke.path.elementCount(); ++i)
            curves = curves || stroke.path.elementAt(i).type == QPainterPath::CurveToElement;
        EXPECT_EQ(curves, row.rounded);
    }
}

// The view covers x from 0 up to but not including 50, and y from 0 up to but not including 20, so
// (49, 19) counts and (50, 5) does not.
TEST(PointerTests, OverBoundsNeedsAWindowAndUsesHalfOpenEdges)
{
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    auto *view = new QWidget(&window);
    view->setGeometry(10, 10, 50, 20);

    // Window point (20, 20) is (10, 10) in the view and well inside it, so only the missing window
    // can make the answer false.
    QCursor::setPos(window.mapToGlobal(QPoint(20, 20)));
    EXPECT_FALSE(isMouseOverViewBounds(view)) << "a view whose window was never shown has no window";

    ASSERT_TRUE(showAndActivate(&window));
    struct Row
    {
        const char *name;
        QPoint inView;
        bool over;
    };
    const Row rows[] = {
        {"inside", QPoint(5, 5), true},     {"origin", QPoint(0, 0), true},
        {"right edge", QPoint(50, 5), false}, {"bottom edge", QPoint(5, 20), false},
        {"last pixel", QPoint(49, 19), true}, {"outside", QPoint(-1, 5), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QCursor::setPos(view->mapToGlobal(row.inView));
        EXPECT_EQ(isMouseOverViewBounds(view), row.over);
    }
}

// The content is 400 high in a scroll area of 100. The cell starts at 300, so its own bounds
// contain the pointer although the pointer is far below the scroll area.
TEST(PointerTests, VisiblePartInsideAScrollViewNeedsThePointerOverTheScrollView)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 300);
    auto *scroll = new QScrollArea(&window);
    scroll->setGeometry(0, 0, 200, 100);
    auto *content = new QWidget;
    content->resize(200, 400);
    scroll->setWidget(content);
    auto *cell = new QWidget(content);
    cell->setGeometry(0, 300, 150, 40); // scrolled out of sight
    ASSERT_TRUE(showAndActivate(&window));

    QCursor::setPos(cell->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(isMouseOverViewBounds(cell));
    EXPECT_FALSE(isMouseOverVisiblePart(cell));

    auto *visible = new QWidget(content);
    visible->setGeometry(0, 0, 150, 40);
    // A child added to a parent that is already visible stays hidden until it is shown itself.
    visible->show();
    QCursor::setPos(visible->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(isMouseOverVisiblePart(visible));

    // Outside any scroll view only the bounds count.
    auto *plain = new QWidget(&window);
    plain->setGeometry(0, 200, 50, 50);
    plain->show();
    QCursor::setPos(plain->mapToGlobal(QPoint(1, 1)));
    EXPECT_TRUE(isMouseOverVisiblePart(plain));
}

// At scale 1 a width of 0.5 would be half a pixel and is raised to 1; at scale 2 it is already one
// pixel. Widths 2 and 0 pass through. Without a screen the answers are those of a high-resolution
// one.
TEST(HairlineRule, HalfAPointIsOneDevicePixel)
{
    struct Row
    {
        const char *name;
        std::optional<double> scale; // none: no screen at all
        double width;
        double expected;
        bool retina;
    };
    const Row rows[] = {
        {"scale 2", 2.0, 0.5, 0.5, true},     {"scale 1", 1.0, 0.5, 1.0, false},
        {"no screen", std::nullopt, 0.5, 0.5, true}, {"other widths stay", 1.0, 2.0, 2.0, false},
        {"zero stays", 2.0, 0.0, 0.0, true},
    };
    QWidget view;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Lives for one pass of the loop, so each row sees its own screen list. The empty list is
        // the case without a screen.
        ScopedScreens screens(row.scale ? QList<ScreenInfo>{screenWithScale(*row.scale)} : QList<ScreenInfo>{});
        EXPECT_EQ(hairlineWidth(&view, row.width), row.expected);
        EXPECT_EQ(isOnRetinaScreen(&view), row.retina);
    }
}

// The inner panel covers the right half and the button sits at the lower left, so (10, 10) of the
// outer view is bare background.
TEST(WindowDragging, BackgroundsThatAllowItMoveTheWindow)
{
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 300, 200);
    auto *outer = new NSViewWindowDraggable(&window);
    outer->setGeometry(0, 0, 300, 200);
    auto *inner = new NSViewWindowNotDraggable(outer);
    inner->setGeometry(150, 0, 150, 200);
    auto *button = new QPushButton(QStringLiteral("x"), outer);
    button->setGeometry(0, 150, 40, 30);
    WindowBackgroundMover::install(&window);
    ASSERT_TRUE(showAndActivate(&window));

    // Returns how far the window moved, measured from its position before the press, so earlier
    // drags do not matter. The move event is built by hand: it reports no changed button but the
    // left one as held, as in a real drag.
    auto drag = [&](QWidget *target, QPoint local) {
        const QPoint start = window.pos();
        QTest::mousePress(target, Qt::LeftButton, {}, local);
        QMouseEvent move(QEvent::MouseMove, QPointF(local + QPoint(30, 20)),
                         QPointF(target->mapToGlobal(local) + QPoint(30, 20)), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &move);
        QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(30, 20));
        return window.pos() - start;
    };
    EXPECT_EQ(drag(inner, QPoint(10, 10)), QPoint(0, 0)) << "inner panels do not drag";
    EXPECT_EQ(drag(button, QPoint(5, 5)), QPoint(0, 0)) << "controls take their own presses";
    EXPECT_EQ(drag(outer, QPoint(10, 10)), QPoint(30, 20));

    EXPECT_TRUE(canMouseDownMoveWindow(outer));
    EXPECT_FALSE(canMouseDownMoveWindow(inner));
    QWidget plain;
    EXPECT_FALSE(canMouseDownMoveWindow(&plain)) << "no opinion anywhere: no move";
}

// The shield fills the window above the button, and the same click is sent with and without it.
TEST(EventBlocking, NotEventTransparentViewSwallowsClicksAndKeys)
{
    QWidget window;
    window.resize(200, 100);
    auto *button = new QPushButton(QStringLiteral("press"), &window);
    button->setGeometry(10, 10, 80, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto *shield = new NotEventTransparentView;
    addToContainer(shield, &window);
    ASSERT_TRUE(showAndActivate(&window));

    // Sent to the native window and not to the button, so that Qt itself picks the topmost widget
    // at (20, 20). A click sent to the button directly would bypass the shield.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 0);

    shield->setFocus();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Both the return value and the accepted flag matter: an ignored key event would travel on to
    // the parent widget.
    EXPECT_TRUE(QCoreApplication::sendEvent(shield, &space));
    EXPECT_TRUE(space.isAccepted());
    EXPECT_EQ(clicks, 0);

    // The identical click now gets through, which shows that the shield alone had stopped it. The
    // shield has no parent from here on, so the test deletes it.
    removeFromSuperview(shield);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1);
    delete shield;
}
