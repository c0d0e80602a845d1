/*
 * Moves the real pointer over small test views and checks the mouse-over state they report through
 * their hook. The two counting classes log the state at each hook call, so the tests can tell
 * repeated assignments from changes. Pointer moves and resizes take effect as events are
 * processed, which is why most checks follow a call to processEvents.
 */
#include "toolkit/ui-kit/views/TrackingAreaViews.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtWidgets/QScrollArea>

using namespace purgo;
using namespace purgo::test;

namespace {

// Reads the state inside the hook, so the log also shows that the new value is stored before the
// hook runs.
class CountingTrackingView final : public NSViewWithTrackingArea
{
public:
    using NSViewWithTrackingArea::NSViewWithTrackingArea;
    QList<bool> calls;

protected:
    void mouseOverStateDidChange() override { calls << isMouseOver(); }
};

// The same log for the table cell variant, whose state has its own getter.
class CountingTrackingCell final : public PGTableCellViewWithTrackingArea
{
public:
    using PGTableCellViewWithTrackingArea::PGTableCellViewWithTrackingArea;
    QList<bool> calls;

protected:
    void mouseOverStateDidChange() override { calls << isMouseOverCell(); }
};

} // namespace

TEST(TrackingAreaViews, OneAreaFollowsTheBoundsAndEveryAssignmentCallsTheHook)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto *view = new CountingTrackingView(&window);
    view->setGeometry(10, 10, 100, 40);
    auto *cell = new CountingTrackingCell(&window);
    cell->setGeometry(10, 100, 100, 40);
    // Parks the pointer clear of both views before the window shows, so that neither starts with
    // the mouse over it.
    QCursor::setPos(window.mapToGlobal(QPoint(280, 180)));
    ASSERT_TRUE(showAndActivate(&window));
    // 35 is 0x23, or 1 + 2 + 32: enter and exit, moves, and active in the key window only.
    EXPECT_EQ(view->trackingArea()->options(), 35u);

    view->resize(120, 50);
    cell->resize(130, 30);
    processEvents();
    // A resize must replace the old area and not add a second one, or crossings would be reported
    // twice.
    ASSERT_EQ(view->trackingAreas().size(), 1);
    EXPECT_EQ(view->trackingAreas().first()->rect(), QRectF(0, 0, 120, 50));
    ASSERT_EQ(cell->trackingAreas().size(), 1);
    EXPECT_EQ(cell->trackingAreas().first()->rect(), QRectF(0, 0, 130, 30));

    QCursor::setPos(cell->mapToGlobal(QPoint(5, 5)));
    processEvents();
    QCursor::setPos(window.mapToGlobal(QPoint(280, 180)));
    processEvents();
    EXPECT_EQ(cell->calls, QList<bool>({true, false}));

    QCursor::setPos(view->mapToGlobal(QPoint(5, 5)));
    processEvents();
    // Drops the entry made on entering, which leaves just the effect of the one-point move.
    view->calls.clear();
    QCursor::setPos(view->mapToGlobal(QPoint(6, 6)));
    processEvents();
    EXPECT_EQ(view->calls, QList<bool>({true})) << "a move assigns again, unchanged";

    // No events are processed between the resize and the reuse, so prepareForReuse itself has to
    // bring the area up to date.
    cell->resize(60, 20);
    cell->prepareForReuse();
    EXPECT_EQ(cell->trackingAreas().size(), 1);
    EXPECT_EQ(cell->trackingArea()->rect(), QRectF(0, 0, 60, 20)) << "a reused cell tracks its new bounds";
}

TEST(TrackingAreaViews, AViewHiddenByItsScrollAreaIsNotMouseOver)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 300);
    auto *scroll = new QScrollArea(&window);
    scroll->setGeometry(0, 100, 200, 100);
    // Made without a parent because setWidget hands it to the scroll area.
    auto *content = new QWidget;
    content->resize(180, 400);
    scroll->setWidget(content);
    auto *view = new CountingTrackingView(content);
    view->setGeometry(0, 60, 150, 80); // its lower half lies below the scroll area
    QCursor::setPos(window.mapToGlobal(QPoint(280, 280)));
    ASSERT_TRUE(showAndActivate(&window));
    // Content y is 60 + 10 = 70, inside the 100 points on show.
    QCursor::setPos(view->mapToGlobal(QPoint(10, 10)));
    processEvents();
    ASSERT_TRUE(view->isMouseOver());
    // Content y is 60 + 70 = 130: within the view's own bounds but cut off by the scroll area, so
    // bounds alone must not decide.
    QCursor::setPos(view->mapToGlobal(QPoint(10, 70)));
    processEvents();
    EXPECT_FALSE(view->isMouseOver());
    // An explicit refresh has to agree with the result of the pointer move.
    view->refreshMouseOverState();
    EXPECT_FALSE(view->isMouseOver());
}

TEST(TrackingAreaViews, ACellMadeByItsFormStartsOutsideWithOneAreaOverItsBounds)
{
    // Forms make the cell at its size: the area covers it, enter and exit, moves, key window only.
    QWidget form;
    form.resize(300, 100);
    auto *cell = new CountingTrackingCell(&form);
    // The form is never shown and no events run, so these checks see the state left by
    // construction alone.
    EXPECT_FALSE(cell->isMouseOverCell());
    EXPECT_TRUE(cell->calls.isEmpty()) << "nothing assigned yet";
    ASSERT_EQ(cell->trackingAreas().size(), 1);
    EXPECT_EQ(cell->trackingArea(), cell->trackingAreas().first());
    EXPECT_EQ(cell->trackingArea()->options(), 0x23u);
    EXPECT_EQ(cell->trackingArea()->rect(), QRectF(QPointF(0, 0), QSizeF(cell->size())));
    EXPECT_TRUE(cell->trackingArea()->userInfo().isEmpty());
}
