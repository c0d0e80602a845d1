#include "toolkit/cocoa/EventAnnouncerView.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollArea>

using namespace purgo;
using namespace purgo::test;

namespace {

/// Writes down every announcement with the state it announced.
class RecordingDelegate final : public QObject, public TQEventAnnouncerViewDelegate
{
public:
    void isPressedChanged(TQEventAnnouncerView *view) override
    {
        log << QStringLiteral("pressed=%1").arg(view->isPressed());
    }
    void isHoveredChanged(TQEventAnnouncerView *view) override
    {
        log << QStringLiteral("hovered=%1").arg(view->isHovered());
    }
    void isInKeyWindowChanged(TQEventAnnouncerView *view) override
    {
        log << QStringLiteral("key=%1").arg(view->isInKeyWindow());
    }
    void shouldSelect(TQEventAnnouncerView *) override { log << QStringLiteral("select"); }

    QStringList log;
};

/// Hears only `shouldSelect`.
class SelectOnlyDelegate final : public QObject, public TQEventAnnouncerViewDelegate
{
public:
    void shouldSelect(TQEventAnnouncerView *) override { ++selects; }
    int selects = 0;
};

void sendMouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

/// A window with an announcer at (20, 20, 100, 40), shown and key, the pointer away from it.
struct Scene
{
    Scene()
    {
        window.setGeometry(100, 100, 300, 200);
        view = new TQEventAnnouncerView(TQEventAnnouncerView::FromForm{}, &window);
        view->setGeometry(20, 20, 100, 40);
        view->awakeFromNib();
        QCursor::setPos(window.mapToGlobal(QPoint(250, 150)));
        showAndActivate(&window);
        processEvents();
        view->setDelegate(&delegate);
    }
    void pointerTo(QPoint inView)
    {
        QCursor::setPos(view->mapToGlobal(inView));
        processEvents();
    }

    QWidget window;
    TQEventAnnouncerView *view = nullptr;
    RecordingDelegate delegate;
};

} // namespace

TEST(TQEventAnnouncerView, ClickSequencesAnnounceInOrder)
{
    struct Row
    {
        const char *name;
        QPoint releaseAt; // in the view
        QStringList expected;
    };
    const Row rows[] = {
        {"released over the view", QPoint(10, 10), {"pressed=1", "pressed=0", "select"}},
        {"dragged out and released outside", QPoint(200, 100), {"pressed=1", "pressed=0", "hovered=0"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene;
        scene.pointerTo(QPoint(10, 10));
        ASSERT_TRUE(scene.view->isHovered());
        scene.delegate.log.clear();
        sendMouse(scene.view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
        QCursor::setPos(scene.view->mapToGlobal(row.releaseAt));
        sendMouse(scene.view, QEvent::MouseMove, row.releaseAt, Qt::LeftButton);
        sendMouse(scene.view, QEvent::MouseButtonRelease, row.releaseAt, Qt::NoButton);
        EXPECT_EQ(scene.delegate.log, row.expected);
        EXPECT_FALSE(scene.view->isPressed());
    }
}

TEST(TQEventAnnouncerView, HoverFollowsThePointerAndMovesReannounceOnlyWhenTracked)
{
    Scene scene;
    EXPECT_EQ(scene.view->trackingArea()->options(), 0x81u);
    scene.pointerTo(QPoint(10, 10));
    scene.pointerTo(QPoint(30, 10));
    EXPECT_EQ(scene.delegate.log, QStringList({"hovered=1"})) << "a move without move tracking says nothing";
    scene.pointerTo(QPoint(200, 100));
    EXPECT_EQ(scene.delegate.log, QStringList({"hovered=1", "hovered=0"}));

    scene.view->setTrackMouseMovedEvents(true);
    EXPECT_EQ(scene.view->trackingArea()->options(), 0x83u);
    scene.pointerTo(QPoint(10, 10));
    scene.delegate.log.clear();
    scene.pointerTo(QPoint(30, 10));
    scene.pointerTo(QPoint(31, 11));
    EXPECT_EQ(scene.delegate.log, QStringList({"hovered=1", "hovered=1"}))
        << "every move re-announces, also unchanged";
}

TEST(TQEventAnnouncerView, AViewMadeInCodeHasNoTrackingAreaUntilAsked)
{
    QWidget window;
    auto *view = new TQEventAnnouncerView(&window);
    EXPECT_TRUE(view->isTrackingEnable());
    EXPECT_EQ(view->trackingArea(), nullptr);
    view->setTrackMouseMovedEvents(false);
    ASSERT_NE(view->trackingArea(), nullptr);
    EXPECT_EQ(view->trackingArea()->options(), 0x81u);

    TQEventAnnouncerView fromForm(TQEventAnnouncerView::FromForm{});
    EXPECT_FALSE(fromForm.isTrackingEnable());
    fromForm.setTrackMouseMovedEvents(true);
    EXPECT_EQ(fromForm.trackingArea(), nullptr) << "tracking is not enabled before awakeFromNib";
}

TEST(TQEventAnnouncerView, AViewScrolledOutOfSightIsNotHovered)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 300);
    auto *scroll = new QScrollArea(&window);
    scroll->setGeometry(0, 0, 200, 100);
    auto *content = new QWidget;
    content->resize(200, 400);
    scroll->setWidget(content);
    auto *view = new TQEventAnnouncerView(TQEventAnnouncerView::FromForm{}, content);
    view->setGeometry(0, 80, 150, 60); // half of it below the scroll area's edge
    view->awakeFromNib();
    QCursor::setPos(window.mapToGlobal(QPoint(250, 250)));
    ASSERT_TRUE(showAndActivate(&window));
    RecordingDelegate delegate;
    view->setDelegate(&delegate);

    QCursor::setPos(view->mapToGlobal(QPoint(10, 40))); // inside the view, outside the scroll area
    view->windowDidResize();
    EXPECT_FALSE(view->isHovered());
    QCursor::setPos(view->mapToGlobal(QPoint(10, 5)));
    view->windowDidResize();
    EXPECT_TRUE(view->isHovered());
}

TEST(TQEventAnnouncerView, CursorIsTouchedOnlyWithAHoveredCursor)
{
    Scene scene;
    scene.view->setCursor(Qt::IBeamCursor);
    scene.pointerTo(QPoint(10, 10));
    scene.pointerTo(QPoint(200, 100));
    EXPECT_EQ(scene.view->cursor().shape(), Qt::IBeamCursor) << "no hovered cursor: untouched";

    scene.view->setHoveredCusor(QCursor(Qt::PointingHandCursor));
    scene.pointerTo(QPoint(10, 10));
    EXPECT_EQ(scene.view->cursor().shape(), Qt::PointingHandCursor);
    scene.pointerTo(QPoint(200, 100));
    EXPECT_EQ(scene.view->cursor().shape(), Qt::ArrowCursor);
}

TEST(TQEventAnnouncerView, ResigningKeyDropsTheHoverBeforeTheKeyStateIsAnnounced)
{
    Scene scene;
    EXPECT_TRUE(scene.view->isObservingWindow());
    EXPECT_TRUE(scene.view->isInKeyWindow());
    scene.pointerTo(QPoint(10, 10));
    scene.delegate.log.clear();
    QWidget other;
    other.setGeometry(600, 400, 50, 50);
    ASSERT_TRUE(showAndActivate(&other));
    processEvents();
    EXPECT_EQ(scene.delegate.log, QStringList({"hovered=0", "key=0"}));
    scene.delegate.log.clear();
    ASSERT_TRUE(showAndActivate(&scene.window));
    processEvents();
    EXPECT_TRUE(scene.delegate.log.contains(QStringLiteral("key=1")));
    EXPECT_TRUE(scene.view->isInKeyWindow());
}

TEST(TQEventAnnouncerView, APressEndsWithoutSelectionWhenItsWindowGoesAway)
{
    Scene scene;
    scene.pointerTo(QPoint(10, 10));
    sendMouse(scene.view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    scene.delegate.log.clear();
    scene.window.hide();
    processEvents();
    EXPECT_FALSE(scene.view->isPressed());
    EXPECT_TRUE(scene.delegate.log.contains(QStringLiteral("pressed=0")));
    EXPECT_FALSE(scene.delegate.log.contains(QStringLiteral("select")));
}

TEST(TQEventAnnouncerView, ADelegateHearsOnlyWhatItImplementsAndOnlyWhileItLives)
{
    Scene scene;
    SelectOnlyDelegate selectOnly;
    scene.view->setDelegate(&selectOnly);
    scene.pointerTo(QPoint(10, 10));
    sendMouse(scene.view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    sendMouse(scene.view, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    EXPECT_EQ(selectOnly.selects, 1);

    {
        auto gone = std::make_unique<RecordingDelegate>();
        scene.view->setDelegate(gone.get());
    }
    EXPECT_EQ(scene.view->delegate(), nullptr);
    sendMouse(scene.view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    sendMouse(scene.view, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    EXPECT_FALSE(scene.view->isPressed());
}

TEST(TQEventAnnouncerView, LeavingTheWindowStopsObservingIt)
{
    Scene scene;
    ASSERT_TRUE(scene.view->isObservingWindow());
    scene.view->setParent(nullptr);
    EXPECT_FALSE(scene.view->isObservingWindow());
    EXPECT_FALSE(scene.view->isInKeyWindow());
    EXPECT_EQ(scene.delegate.log.last(), QStringLiteral("key=0"));
    delete scene.view;
}
