// The application's activation as an in-process notification: installed once, it posts one
// "NSApplicationDidBecomeActiveNotification" each time the application becomes active.

#include "platform/desktop/ApplicationActivation.h"

#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QTest>

namespace purgo::platform {
namespace {

TEST(ApplicationActivationTest, ActivationPostsOneNoticeAndInstallingTwiceChangesNothing)
{
    int notices = 0;
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("NSApplicationDidBecomeActiveNotification"), {}, [&notices](const Notification &) { ++notices; });

    ASSERT_TRUE(ApplicationActivation::install());
    ASSERT_TRUE(ApplicationActivation::install()); // the second call joins nothing more
    EXPECT_TRUE(ApplicationActivation::isInstalled());
    // The offscreen application becomes active with its first window and stays so: the test
    // needs a process of its own (as CTest gives every test).
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        GTEST_SKIP() << "the offscreen platform never makes an application inactive again, and an earlier "
                        "test of this process activated it: run in a process of its own (as CTest does)";

    QWindow window;
    window.resize(80, 60);
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    QTest::qWait(20);
    EXPECT_EQ(notices, 1);

    // Other states post nothing.
    window.hide();
    window.destroy();
    QTest::qWait(20);
    EXPECT_EQ(notices, 1);
}

} // namespace
} // namespace purgo::platform
