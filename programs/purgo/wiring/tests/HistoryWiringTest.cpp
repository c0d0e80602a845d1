// The history wiring: after it, the history service opens the history window over a window.
#include "programs/purgo/wiring/HistoryWiring.h"

#include "screens/history/HRFileRestorationWindowController.h"
#include "engine/history/restore/HRCustomActionPerformers.h"
#include "screens/history/HRRestorationPresenter.h"

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

namespace purgo {
namespace {

// Makes the same present() call before and after wireHistory(), so the presenter that appears the
// second time can only come from the wiring.
TEST(HistoryWiring, TheHistoryServiceOpensTheHistoryWindow)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    // Clears the process-wide factory first, so the result does not depend on which tests ran
    // earlier.
    HRRestorationManager::setPresenterFactory(nullptr);
    HRRestorationManager::shared().present(&window, nullptr);
    EXPECT_EQ(HRRestorationManager::shared().presenter(), nullptr);

    wireHistory();
    HRRestorationManager::shared().present(&window, nullptr);
    const auto presenter = std::dynamic_pointer_cast<HRRestorationPresenterImpl>(HRRestorationManager::shared().presenter());
    ASSERT_NE(presenter, nullptr);
    QWidget *history = presenter->restorationWindowController()->window();
    ASSERT_NE(history, nullptr);
    // Visibility is read without running the event loop, so present() has to show the window
    // before it returns.
    EXPECT_TRUE(history->isVisible());
    presenter->restorationWindowController()->closeButtonPressed();
    // The pointer is used again after closing, so the close button has to hide the window at once
    // and must not delete it there.
    EXPECT_FALSE(history->isVisible());
    HRRestorationManager::setPresenterFactory(nullptr);
}

} // namespace
} // namespace purgo

namespace purgo {
namespace {

TEST(HistoryWiring, DetachedStartupItemsAreTheExtensionModels)
{
    // Starts without a factory, so the one found below was set by wireHistory().
    StartupItemFactory::setShared(nullptr);
    wireHistory();
    const auto factory = StartupItemFactory::shared();
    ASSERT_NE(factory, nullptr);
    const auto group = factory->makeDetachedGroup();
    ASSERT_NE(group, nullptr);
    const auto item = factory->makeNonSandboxedLoginItem(group, true, QStringLiteral("Sync Helper.app"));
    ASSERT_NE(item, nullptr);
    // The displayed name drops the ".app" suffix, while the login item name keeps the string as it
    // was given: "Sync Helper" against "Sync Helper.app".
    EXPECT_EQ(item->name(), QStringLiteral("Sync Helper"));
    EXPECT_EQ(item->nonSandboxedLoginItemName(), QStringLiteral("Sync Helper.app"));
    EXPECT_EQ(item->extItemKind(), GenericExtItemInterface::Kind::loginItem);
    EXPECT_TRUE(item->isEnabled());
    // The test creates no file at this path, yet isRemoved() below must stay false.
    item->setExecutablePath(QStringLiteral("/Applications/Sync Helper.app"));
    item->setSandboxedLoginItem(false);
    EXPECT_EQ(item->executablePath(), QStringLiteral("/Applications/Sync Helper.app"));
    // Read through the const interface, so the check covers what a caller holding only that type
    // gets.
    EXPECT_FALSE(static_cast<const GenericExtItemInterface &>(*item).isSandboxedLoginItem());
    EXPECT_FALSE(item->isRemoved()) << "a session login item is never removed by its file";
    StartupItemFactory::setShared(nullptr);
}

} // namespace
} // namespace purgo
