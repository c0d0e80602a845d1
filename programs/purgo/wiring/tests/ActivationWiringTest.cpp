// Start-up wiring of the activation notice: after wiring, activating the application offscreen
// posts exactly one "NSApplicationDidBecomeActiveNotification", also when wired twice.

#include "programs/purgo/wiring/ActivationWiring.h"

#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

namespace purgo {
namespace {

TEST(ActivationWiringTest, ActivatingTheApplicationPostsOneNotice)
{
    int notices = 0;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("NSApplicationDidBecomeActiveNotification"), {},
        [&notices](const platform::Notification &) { ++notices; });
    wireApplicationActivation();
    wireApplicationActivation();
    // The offscreen application becomes active with its first window and stays so: the test
    // needs a process of its own (as CTest gives every test).
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        GTEST_SKIP() << "the offscreen platform never makes an application inactive again, and an earlier "
                        "test of this process activated it: run in a process of its own (as CTest does)";

    QWidget window;
    window.resize(120, 80);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    QTest::qWait(20);
    EXPECT_EQ(notices, 1);
}

} // namespace
} // namespace purgo
