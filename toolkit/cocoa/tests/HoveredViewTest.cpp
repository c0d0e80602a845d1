/*
 * Checks a hover-tracking view against the real cursor and real windows: which changes it reports,
 * how long its event monitor lives, and what ends a hover. Most tests build a scene with an active
 * window and the pointer parked off the view, then either call the enter and exit handlers
 * directly or move the cursor and process events. Reported values gather in the scene's list and
 * are compared in order. The cursor, the active window and the monitor count are shared beyond a
 * single view, so tests set up or measure them before they act.
 */
#include "toolkit/cocoa/HoveredView.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace purgo;
using namespace purgo::test;

namespace {

/// A key window with a hovered view at (20, 20, 100, 40), the pointer away from it.
struct HoveredScene
{
    HoveredScene()
    {
        window.setGeometry(100, 100, 300, 200);
        view = new NSHoveredView(&window);
        view->setGeometry(20, 20, 100, 40);
        view->awakeFromNib();
        view->setOnHoveredValueChanged([this](bool hovered) { calls << hovered; });
        // Parked before the window is shown, so that showing it starts no hover: (250, 150) lies
        // outside the view, which covers x 20 to 119 and y 20 to 59.
        QCursor::setPos(window.mapToGlobal(QPoint(250, 150)));
        showAndActivate(&window);
        processEvents();
    }
    // Takes view coordinates, which may lie outside the view: (200, 150) becomes (220, 170) in the
    // window. Events are processed here so that callers can assert at once.
    void pointerTo(QPoint inView)
    {
        QCursor::setPos(view->mapToGlobal(inView));
        processEvents();
    }

    // Declared before the window: closing the window on destruction deactivates it, and the
    // view reports that last change into `calls`.
    QList<bool> calls;
    QWidget window;
    NSHoveredView *view = nullptr;
};

} // namespace

TEST(NSHoveredView, ChangesAloneAreReportedAndTheMonitorLivesWhileHovered)
{
    HoveredScene scene;
    EXPECT_EQ(scene.view->trackingArea()->options(), 0x21u);
    const int monitors = LocalEventMonitor::monitorCount();
    scene.view->mouseEntered();
    // A second enter while already hovered must add neither a report nor a second monitor.
    scene.view->mouseEntered();
    EXPECT_EQ(scene.calls, QList<bool>({true}));
    EXPECT_TRUE(scene.view->hasEventsMonitor());
    EXPECT_EQ(LocalEventMonitor::monitorCount(), monitors + 1);
    scene.view->mouseExited();
    EXPECT_EQ(scene.calls, QList<bool>({true, false}));
    EXPECT_FALSE(scene.view->hasEventsMonitor());
    EXPECT_EQ(LocalEventMonitor::monitorCount(), monitors);

    scene.calls.clear();
    scene.pointerTo(QPoint(10, 10));
    scene.pointerTo(QPoint(200, 150));
    EXPECT_EQ(scene.calls, QList<bool>({true, false})) << "through the tracking area and the move monitor";
}

TEST(NSHoveredView, HidingWithResetReTestsThePointerNotTheVisibility)
{
    HoveredScene scene;
    scene.view->setResetHoverOnHiding(true);
    scene.pointerTo(QPoint(10, 10));
    ASSERT_TRUE(scene.view->isHovered());
    // The pointer still rests where the view was, so testing its position gives true although the
    // view is now hidden.
    scene.view->hide();
    EXPECT_TRUE(scene.view->isHovered());
}

TEST(NSHoveredView, AMoveAfterScrollingOutOfSightEndsTheHover)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 300);
    auto *scroll = new QScrollArea(&window);
    scroll->setGeometry(0, 100, 200, 100);
    auto *content = new QWidget;
    content->resize(180, 400);
    scroll->setWidget(content);
    auto *view = new NSHoveredView(content);
    view->setGeometry(0, 60, 150, 30);
    view->awakeFromNib();
    QCursor::setPos(window.mapToGlobal(QPoint(250, 250)));
    ASSERT_TRUE(showAndActivate(&window));
    // Scrolled so that the view's top lies above the scroll area, inside the window.
    scroll->verticalScrollBar()->setValue(80);
    processEvents();
    view->mouseEntered();
    ASSERT_TRUE(view->isHovered());
    // Scrolled by 80, the view at content y 60 starts 20 above the viewport, so its point (10, 5)
    // lies 15 above the viewport's edge: within the view's bounds but clipped from sight.
    QCursor::setPos(view->mapToGlobal(QPoint(10, 5)));
    EXPECT_TRUE(isMouseOverViewBounds(view));
    EXPECT_FALSE(isMouseOverVisiblePart(view));
    processEvents();
    EXPECT_FALSE(view->isHovered()) << "the move re-tested the visible part";
}

TEST(NSHoveredView, OutsideTheKeyWindowRefreshesGiveFalseAndResigningKeyEndsTheHover)
{
    HoveredScene scene;
    scene.pointerTo(QPoint(10, 10));
    ASSERT_TRUE(scene.view->isHovered());
    QWidget other;
    other.setGeometry(600, 500, 40, 40);
    // The pointer stays over the view, so the hover has to end through the loss of key status, not
    // through a move.
    ASSERT_TRUE(showAndActivate(&other));
    processEvents();
    EXPECT_FALSE(scene.view->isHovered()) << "the window resigned key";
    scene.view->refreshHoverState();
    EXPECT_FALSE(scene.view->isHovered()) << "not in the key window";
}

TEST(NSHoveredView, TrackingSwitchReplacesTheAreaAndKeepsTheState)
{
    NSHoveredView made;
    EXPECT_EQ(made.trackingArea(), nullptr) << "made in code: no area until asked";
    HoveredScene scene;
    scene.view->mouseEntered();
    const TrackingAreaPtr first = scene.view->trackingArea();
    scene.view->setIsTrackingEnable(false);
    EXPECT_EQ(scene.view->trackingArea(), nullptr);
    EXPECT_TRUE(scene.view->isHovered());
    // Resized while tracking is off, so the new area must take the current 60 by 20 size and not
    // the earlier 100 by 40.
    scene.view->resize(60, 20);
    scene.view->setIsTrackingEnable(true);
    ASSERT_NE(scene.view->trackingArea(), nullptr);
    EXPECT_NE(scene.view->trackingArea(), first);
    EXPECT_EQ(scene.view->trackingArea()->rect(), QRectF(0, 0, 60, 20));
    EXPECT_EQ(QList<NSHoveredView::State>({NSHoveredView::State::normal, NSHoveredView::State::hovered,
                                           NSHoveredView::State::disabled}),
              HoverCustomButton::allStates());
}

TEST(NSHoveredView, ADestroyedViewRemovesItsMonitor)
{
    const int before = LocalEventMonitor::monitorCount();
    {
        HoveredScene scene;
        // The scene ends while still hovered and without an exit call, so the count has to drop
        // through its destruction.
        scene.view->mouseEntered();
        EXPECT_EQ(LocalEventMonitor::monitorCount(), before + 1);
    }
    EXPECT_EQ(LocalEventMonitor::monitorCount(), before);
}
