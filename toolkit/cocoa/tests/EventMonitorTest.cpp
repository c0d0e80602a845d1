#include "toolkit/cocoa/Event.h"
#include "toolkit/cocoa/EventHandler.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace purgo;
using namespace purgo::test;

namespace {

/// Writes down the types it sees; swallows key presses when told.
class MonitorListener final : public QObject, public TQEventHandlerListener
{
public:
    [[nodiscard]] std::optional<Event> handleEvent(const Event &event) override
    {
        types << event.type;
        if (swallowKeys && event.type == EventType::keyDown)
            return std::nullopt;
        return event;
    }
    QList<int> types;
    bool swallowKeys = false;
};

/// A window with a focused line edit, shown and key.
struct MonitorScene
{
    MonitorScene()
    {
        window.setGeometry(100, 100, 200, 80);
        auto *layout = new QVBoxLayout(&window);
        edit = new QLineEdit;
        layout->addWidget(edit);
        showAndActivate(&window);
        edit->setFocus();
        processEvents();
    }
    QWindow *handle() { return window.windowHandle(); }

    QWidget window;
    QLineEdit *edit = nullptr;
};

} // namespace

TEST(Event, QtEventsBecomePlatformEvents)
{
    struct Row
    {
        const char *name;
        std::function<std::optional<Event>()> make;
        int type;
        int keyCode;
        quint64 flags;
        int clicks;
        bool singleClick;
    };
    const auto mouse = [](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                          Qt::KeyboardModifiers modifiers = {}) {
        return [=] {
            return Event::fromQt(QMouseEvent(type, QPointF(4, 5), QPointF(4, 5), button, buttons, modifiers));
        };
    };
    const auto key = [](QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = {}) {
        return [=] { return Event::fromQt(QKeyEvent(type, qtKey, modifiers)); };
    };
    const Row rows[] = {
        {"left press", mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton), 1, -1, 0, 1, true},
        {"double click", mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton), 1, -1, 0, 2, false},
        {"left release", mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {}), 2, -1, 0, 1, true},
        {"right press", mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton), 3, -1, 0, 1, true},
        {"middle press", mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton), 25, -1, 0, 1, true},
        {"move", mouse(QEvent::MouseMove, Qt::NoButton, {}), 5, -1, 0, 0, false},
        {"left drag with shift", mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier), 6, -1,
         EventModifierFlag::shift, 0, false},
        {"key down", key(QEvent::KeyPress, Qt::Key_Return), 10, 36, 0, 0, true},
        {"key up", key(QEvent::KeyRelease, Qt::Key_Space), 11, 49, 0, 0, true},
        {"command-option letter", key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier), 10, -1,
         EventModifierFlag::command | EventModifierFlag::option, 0, true},
        {"shift pressed alone changes the flags", key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier), 12, -1,
         EventModifierFlag::shift, 0, true},
        {"control (meta) released", key(QEvent::KeyRelease, Qt::Key_Meta), 12, -1, 0, 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<Event> event = row.make();
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->type, row.type);
        EXPECT_EQ(event->keyCode, row.keyCode);
        EXPECT_EQ(event->modifierFlags, row.flags);
        EXPECT_EQ(event->clickCount, row.clicks);
        EXPECT_EQ(event->isSingleClick(), row.singleClick);
    }
    EXPECT_FALSE(Event::fromQt(QEvent(QEvent::Show)).has_value());
    EXPECT_EQ(eventMaskFor(EventType::leftMouseDown) | eventMaskFor(EventType::keyDown)
                  | eventMaskFor(EventType::flagsChanged),
              5122u);
}

TEST(TQEventHandlerImpl, Mask5122SeesLeftPressKeyDownAndModifierChangesOnly)
{
    MonitorScene scene;
    MonitorListener listener;
    TQEventHandlerImpl handler(5122);
    handler.setListener(&listener);
    EXPECT_FALSE(handler.isActive());
    handler.start();
    EXPECT_TRUE(handler.isActive());

    QWindow *window = scene.handle();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseMove(window, QPoint(30, 30));
    QTest::keyClick(window, Qt::Key_X);
    QTest::keyPress(window, Qt::Key_Shift);
    QTest::keyRelease(window, Qt::Key_Shift);
    processEvents();
    EXPECT_EQ(listener.types, QList<int>({1, 10, 12, 12})) << "each event once, and no release, right click or move";
    EXPECT_EQ(scene.edit->text(), QStringLiteral("x")) << "a returned event goes on";

    listener.types.clear();
    listener.swallowKeys = true;
    QTest::keyClick(window, Qt::Key_Y);
    processEvents();
    EXPECT_EQ(scene.edit->text(), QStringLiteral("x")) << "a swallowed key never reaches the focus widget";

    MonitorListener second;
    handler.setListener(&second);
    const int monitors = LocalEventMonitor::monitorCount();
    QTest::keyClick(window, Qt::Key_Z);
    EXPECT_EQ(second.types, QList<int>({10}));
    EXPECT_EQ(LocalEventMonitor::monitorCount(), monitors) << "redirected without a new monitor";
    handler.start();
    EXPECT_EQ(LocalEventMonitor::monitorCount(), monitors) << "start while active does nothing";

    handler.stop();
    EXPECT_FALSE(handler.isActive());
    handler.stop();
    EXPECT_FALSE(handler.isActive());
    EXPECT_EQ(LocalEventMonitor::monitorCount(), monitors - 1);
    QTest::keyClick(window, Qt::Key_W);
    EXPECT_EQ(second.types, QList<int>({10}));
}

TEST(TQEventHandlerImpl, WithoutAListenerEventsPassAndDestructionStops)
{
    MonitorScene scene;
    const int before = LocalEventMonitor::monitorCount();
    {
        TQEventHandlerImpl handler(eventMaskFor(EventType::keyDown));
        handler.start();
        EXPECT_EQ(LocalEventMonitor::monitorCount(), before + 1);
        QTest::keyClick(scene.handle(), Qt::Key_Q);
        EXPECT_EQ(scene.edit->text(), QStringLiteral("q"));
    }
    EXPECT_EQ(LocalEventMonitor::monitorCount(), before);
}

TEST(LocalEventMonitor, TheCurrentEventLastsForTheLoopPassThatDeliversIt)
{
    MonitorScene scene;
    (void)LocalEventMonitor::currentEvent(); // starts the tracking
    processEvents();
    EXPECT_FALSE(LocalEventMonitor::currentEvent());

    std::optional<int> seenInside;
    QObject::connect(scene.edit, &QLineEdit::textEdited, scene.edit, [&] {
        const std::optional<Event> current = LocalEventMonitor::currentEvent();
        seenInside = current ? std::optional<int>(current->type) : std::nullopt;
    });
    QTest::keyClick(scene.handle(), Qt::Key_A);
    EXPECT_EQ(seenInside, std::optional<int>(EventType::keyDown));
    processEvents();
    EXPECT_FALSE(LocalEventMonitor::currentEvent());
}
