// The history wiring: after it, the history service opens the history window over a window.
#include "app/shell/wiring/HistoryWiring.h"
#include "history/ui/HRRestorationPresenter.h"

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

namespace purgo {
namespace {

TEST(HistoryWiring, TheHistoryServiceOpensTheHistoryWindow)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    // The factory is static and shared by the whole test program, so it is cleared first;
    // otherwise wiring done by an earlier test could produce a presenter here.
    HRRestorationManager::setPresenterFactory(nullptr);
    HRRestorationManager::shared().present(&window, nullptr);
    EXPECT_EQ(HRRestorationManager::shared().presenter(), nullptr);

    // The calls before and after are the same, so a presenter that appears now can come from
    // nothing but this wiring.
    wireHistory();
    HRRestorationManager::shared().present(&window, nullptr);
    const auto presenter = std::dynamic_pointer_cast<HRRestorationPresenterImpl>(HRRestorationManager::shared().presenter());
    ASSERT_NE(presenter, nullptr);
    QWidget *history = presenter->restorationWindowController()->window();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    presenter->restorationWindowController()->closeButtonPressed();
    EXPECT_FALSE(history->isVisible());
    // Leaves the process unwired again for the tests that run after this one.
    HRRestorationManager::setPresenterFactory(nullptr);
}

} // namespace
} // namespace purgo
