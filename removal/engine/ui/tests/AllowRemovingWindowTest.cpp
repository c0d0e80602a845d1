#include "removal/engine/ui/AllowRemovingWindow.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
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
        EXPECT_GE(sinceClose.elapsed(), AllowRemovingWindow::changeVisibilityDelayMs - 10);
    });
    QWidget other;
    other.show();
    AllowRemovingWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(window.isActiveWindow());
    EXPECT_TRUE(AllowRemovingWindow::canBecomeKeyWindow());
    EXPECT_TRUE(AllowRemovingWindow::canBecomeMainWindow());

    sinceClose.start();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(window.isVisible()) << "closed at once";
    EXPECT_TRUE(told.isEmpty()) << "the controller is told 0.1 s later";
    QDeadlineTimer deadline(5000);
    while (told.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(told, QList<bool>{false});
    AllowRemovingWindow::setVisibilityHandler({});
}

} // namespace
} // namespace purgo
