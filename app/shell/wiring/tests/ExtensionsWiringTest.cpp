// The extensions manager's wiring: the scan's extension steps, the removal engine's, the
// history's and the applications model's views, and the support report's groups all reach the
// one shared manager.
#include "app/shell/wiring/ExtensionsWiring.h"
#include "extensions/manager/ExtManager.h"
#include "history/model/HRStartupItems.h"
#include "leftovers/engine/DependencyModelServices.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "preferences/ShellDefaults.h"
#include "removal/engine/PreOperationsCloseAlertManager.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace purgo {
namespace {

TEST(ExtensionsWiring, EveryHookReachesTheSharedManager)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.path() + QStringLiteral("/Users/ann");
    ASSERT_TRUE(QDir().mkpath(home));
    platform::SystemRoot::set(dir.path(), home);
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.extensions-wiring-test"));

    AppsListManager::Environment environment;
    installExtensionsManager(environment);
    const auto manager = extensions::ExtManager::sharedManager();
    EXPECT_EQ(ExtManagerProtocol::shared(), manager);
    EXPECT_EQ(::purgo::ExtManager::shared(), manager);
    EXPECT_EQ(::purgo::ExtManagerUpdatableCover::shared(), extensions::ExtManagerUpdatableCover::shared());
    ASSERT_NE(HRStartupItems::extManager(), nullptr);
    EXPECT_NE(HRStartupItems::extManager()->findGroupWithType(HRStartupItems::StartupProgramsGroupType, true), nullptr);

    ASSERT_TRUE(environment.prepareExtensionsForFutureRefresh && environment.refreshExtensionGroups && environment.searchExtensions);
    manager->setProcessedSafariExtensionPaths({QStringLiteral("/x.appex")});
    environment.prepareExtensionsForFutureRefresh();
    EXPECT_TRUE(manager->processedSafariExtensionPaths().isEmpty());
    bool searched = false;
    environment.searchExtensions([&searched] { searched = true; });
    EXPECT_TRUE(searched);

    // The removal of an application's login item marks the startup programs as changed.
    DependencyModelServices::setStartupProgramsWasChanged(true);
    EXPECT_TRUE(extensions::ExtManagerUpdatableCover::shared()->startupProgramsWasChanged());
    extensions::ExtManagerUpdatableCover::shared()->setStartupProgramsWasChanged(false);

    // The settings reset puts every group back to its default order.
    const auto widgets = manager->groups()->findGroupWithType(extensions::ExtGroupWidgets, true);
    const auto defaultSort = widgets->sortType();
    widgets->setSortType(defaultSort == extensions::ExtSortSizeAscending ? extensions::ExtSortSizeDescending
                                                                        : extensions::ExtSortSizeAscending);
    ASSERT_NE(widgets->sortType(), defaultSort);
    ASSERT_TRUE(ShellResetHooks::current().resetExtensionGroupsSortKinds && ShellResetHooks::current().clearExtensionSkipList);
    ShellResetHooks::current().resetExtensionGroupsSortKinds();
    EXPECT_EQ(widgets->sortType(), defaultSort);

    const auto groups = extensionReportGroups();
    ASSERT_EQ(groups.size(), 7);
    EXPECT_EQ(groups.first().type, 0);
    EXPECT_EQ(groups.last().type, 6);

    ShellResetHooks::set({});
    PreOperationsCloseAlertManager::setBrowserExtensionsAlertFactory({});
    ExtManagerProtocol::setShared(nullptr);
    ::purgo::ExtManager::setShared(nullptr);
    ::purgo::ExtManagerUpdatableCover::setShared(nullptr);
    HRStartupItems::setExtManager(nullptr);
    DependencyModelServices::setStartupProgramsChangeHandler({});
    platform::UserDefaults::setStandardSuiteName(QString());
    platform::SystemRoot::reset();
}

} // namespace
} // namespace purgo
