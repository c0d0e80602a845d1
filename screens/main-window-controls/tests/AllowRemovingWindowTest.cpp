/*
 * Checks that an AllowRemovingWindow hides as soon as another window becomes active, while the
 * handler set on the class hears of it only after changeVisibilityDelayMs. The second test follows
 * the same path through AppGroupHelpWC, whose bubble has to become active before losing that state
 * can close it. In both, a second plain widget serves as the window that takes over.
 */
#include "screens/main-window-controls/AllowRemovingWindow.h"

#include "screens/main-window-controls/AppGroupHelpWC.h"
#include "platform/Bundle.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace purgo {
namespace {

TEST(AllowRemovingWindow, ClosesWhenItStopsBeingActiveAndTellsTheControllerLater)
{
    QList<bool> told;
    QElapsedTimer sinceClose;
    AllowRemovingWindow::setVisibilityHandler([&](bool visible) {
        told.append(visible);
        // The 10 ms of slack let a timer that fires slightly early pass.
        EXPECT_GE(sinceClose.elapsed(), AllowRemovingWindow::changeVisibilityDelayMs - 10);
    });
    QWidget other;
    other.show();
    AllowRemovingWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(window.isActiveWindow());
    EXPECT_TRUE(window.canBecomeKeyWindow());
    EXPECT_TRUE(window.canBecomeMainWindow());

    sinceClose.start();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(window.isVisible()) << "closed at once";
    EXPECT_TRUE(told.isEmpty()) << "the controller is told 0.1 s later";
    QDeadlineTimer deadline(5000);
    while (told.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(told, QList<bool>{false});
    // The handler belongs to the class and captures locals of this test by reference, so it must
    // be gone before they are.
    AllowRemovingWindow::setVisibilityHandler({});
}

TEST(AllowRemovingWindow, TheHelpBubbleIsKeyInItAndClosesWhenAnotherWindowBecomesKey)
{
    platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app"));
    // A scope guard also restores the path when an ASSERT below returns early.
    const auto restore = qScopeGuard([] { platform::Bundle::setMainBundlePath({}); });
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    AppGroupHelpWC bubble;
    bubble.showControllerAtPosition(QPoint(600, 500), QStringLiteral("Why this file stays"));
    auto *window = qobject_cast<AllowRemovingWindow *>(bubble.helpWindow());
    ASSERT_NE(window, nullptr) << "the bubble is shown in another kind of window";
    ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << "the bubble does not take the keyboard, so it never closes by itself";
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace purgo
