// The extensions manager's wiring: the scan's extension steps, the removal engine's, the
// history's and the applications model's views, and the support report's groups all reach the
// one shared manager.
#include "programs/purgo/wiring/ExtensionsWiring.h"
#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/browsers/ChromiumExtensions.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/model/BrowserPluginsExtGroup.h"
#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtItem.h"
#include "engine/history/model/HRStartupItems.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/removal-engine/PreOperationsCloseAlertManager.h"

#include <gtest/gtest.h>
#include <algorithm>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace purgo {
namespace {

/// Puts back every hook the wiring set.
void resetWiring()
{
    // These settings are process-wide, so whatever one test leaves in place is seen by the next
    // test in the same binary. Each test therefore calls this as its last step.
    V8Cleaner::setShared(nullptr);
    extensions::ExtModelServices::setBrowserScannerFactory({});
    extensions::ExtManager::setSafariAppExtensionAdder({});
    ShellResetHooks::set({});
    PreOperationsCloseAlertManager::setBrowserExtensionsAlertFactory({});
    ExtManagerProtocol::setShared(nullptr);
    ::purgo::ExtManager::setShared(nullptr);
    ::purgo::ExtManagerUpdatableCover::setShared(nullptr);
    HRStartupItems::setExtManager(nullptr);
    DependencyModelServices::setStartupProgramsChangeHandler({});
    platform::UserDefaults::setStandardSuiteName(QString());
    // Undoes SystemRoot::set(), whose paths lie in a temporary directory that is deleted when the
    // calling test returns.
    platform::SystemRoot::reset();
}

// Checks identity first and behaviour second: the shared pointers must name one object, then hooks
// are called and their effect is read back. The blocks work on the same manager, so the startup
// flag, the sort order and the Clock item are put back along the way.
TEST(ExtensionsWiring, EveryHookReachesTheSharedManager)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.path() + QStringLiteral("/Users/ann");
    ASSERT_TRUE(QDir().mkpath(home));
    // The root and the settings suite are set before the wiring runs, so that the manager works on
    // the temporary tree and on a suite of the test's own.
    platform::SystemRoot::set(dir.path(), home);
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.extensions-wiring-test"));

    AppsListManager::Environment environment;
    installExtensionsManager(environment);
    const auto manager = extensions::ExtManager::sharedManager();
    // These compare pointers, so a second manager with equal content would fail.
    EXPECT_EQ(ExtManagerProtocol::shared(), manager);
    EXPECT_EQ(::purgo::ExtManager::shared(), manager);
    EXPECT_EQ(::purgo::ExtManagerUpdatableCover::shared(), extensions::ExtManagerUpdatableCover::shared());
    // An assertion rather than an expectation, because the next line dereferences the pointer.
    ASSERT_NE(HRStartupItems::extManager(), nullptr);
    EXPECT_NE(HRStartupItems::extManager()->findGroupWithType(HRStartupItems::StartupProgramsGroupType, true), nullptr);

    // An empty hook cannot be called, so all three are asserted first. Two are called below;
    // refreshExtensionGroups is checked for presence only.
    ASSERT_TRUE(environment.prepareExtensionsForFutureRefresh && environment.refreshExtensionGroups && environment.searchExtensions);
    // Gives the manager a path to forget. Without it the list could be empty already, and the
    // check after the hook would prove nothing.
    manager->setProcessedSafariExtensionPaths({QStringLiteral("/x.appex")});
    environment.prepareExtensionsForFutureRefresh();
    EXPECT_TRUE(manager->processedSafariExtensionPaths().isEmpty());
    bool searched = false;
    // The flag is read straight after the call with no event loop in between, so the completion
    // has to run before searchExtensions returns.
    environment.searchExtensions([&searched] { searched = true; });
    EXPECT_TRUE(searched);

    // The removal of an application's login item marks the startup programs as changed.
    DependencyModelServices::setStartupProgramsWasChanged(true);
    // The flag was set through DependencyModelServices and is read from the cover, so this holds
    // only if the wired handler carried it across.
    EXPECT_TRUE(extensions::ExtManagerUpdatableCover::shared()->startupProgramsWasChanged());
    extensions::ExtManagerUpdatableCover::shared()->setStartupProgramsWasChanged(false);

    // The settings reset puts every group back to its default order.
    const auto widgets = manager->groups()->findGroupWithType(extensions::ExtGroupWidgets, true);
    const auto defaultSort = widgets->sortType();
    // Picks a size order that differs from the default whatever the default is: ascending becomes
    // descending, and anything else becomes ascending.
    widgets->setSortType(defaultSort == extensions::ExtSortSizeAscending ? extensions::ExtSortSizeDescending
                                                                        : extensions::ExtSortSizeAscending);
    // If setSortType() had no effect, the reset below would seem to work without doing anything.
    ASSERT_NE(widgets->sortType(), defaultSort);
    ASSERT_TRUE(ShellResetHooks::current().resetExtensionGroupsSortKinds && ShellResetHooks::current().clearExtensionSkipList);
    ShellResetHooks::current().resetExtensionGroupsSortKinds();
    EXPECT_EQ(widgets->sortType(), defaultSort);

    // The support report lists every item with the properties the skip rules compare.
    QTemporaryDir files;
    const QString clockPath = files.filePath(QStringLiteral("Clock.wdgt"));
    // The widget is a directory, as bundles are on macOS. It stays empty, which is why the name
    // and the identifier are set by hand below.
    ASSERT_TRUE(QDir().mkpath(clockPath));
    const auto clock = std::make_shared<extensions::GenericExtItem>(widgets);
    clock->initWithContentPath(true, clockPath);
    clock->setName(QStringLiteral("Clock"));
    clock->setBundleID(QStringLiteral("com.example.clock"));
    widgets->addItem(clock);
    const auto groups = extensionReportGroups();
    // Seven groups with type 0 first and type 6 last; the order of those between is not checked,
    // so the widgets group is looked up by type.
    ASSERT_EQ(groups.size(), 7);
    EXPECT_EQ(groups.first().type, 0);
    EXPECT_EQ(groups.last().type, 6);
    const auto reported = std::find_if(groups.begin(), groups.end(), [](const ReportExtensionGroup &g) {
        return g.type == extensions::ExtGroupWidgets;
    });
    ASSERT_NE(reported, groups.end());
    ASSERT_EQ(reported->items.size(), 1);
    // One line for each property, indented by two spaces, with two spaces after the colon and a
    // newline after the last line too. The comparison is exact, so a change in spacing or order
    // fails here.
    EXPECT_EQ(reported->items.first().skipParametersText,
              QStringLiteral("  name:  Clock\n  bundleID:  com.example.clock\n  path:  ") + clockPath + QLatin1Char('\n'));
    // The item must not stay in the shared group, since its directory is deleted with `files`.
    widgets->removeItem(clock);

    resetWiring();
}

// Creates missing parent folders and treats a short write as a failure. ASSERT_TRUE returns only
// from this helper, which is why it must be void: the test is marked as failed, but the caller
// carries on. The data is flushed when `file` is destroyed, so it can be read once the call
// returns.
void writeWhole(const QString &path, const QByteArray &data)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
}

TEST(ExtensionsWiring, TheBrowserGroupScansTheHomesBrowsersAndTakesSafariExtensionsOfApplications)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.path() + QStringLiteral("/Users/ann");
    platform::SystemRoot::set(dir.path(), home);
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.extensions-wiring-test"));
    const QString firefox = home + QStringLiteral("/Library/Application Support/Firefox");
    // The profile path is relative to the Firefox folder, so the two files written next go under
    // Profiles/main.
    writeWhole(firefox + QStringLiteral("/profiles.ini"), "[Profile0]\nPath=Profiles/main\n");
    writeWhole(firefox + QStringLiteral("/Profiles/main/addons.json"),
               R"({"addons":[{"id":"reader@example.org","name":"Night Reader","version":"2.0"}]})");
    // The package is named after the add-on's id. Its content is no real archive, so the name
    // "Night Reader" can only come from addons.json.
    writeWhole(firefox + QStringLiteral("/Profiles/main/extensions/reader@example.org.xpi"), "zip");
    const QString opera = home + QStringLiteral("/Library/Application Support/com.operasoftware.Opera");
    // Chromium's layout: a folder named by the 32-letter extension identifier, then one for the
    // version, which holds the manifest.
    writeWhole(opera + QStringLiteral("/Extensions/aaaabbbbccccddddeeeeffffgggghhhh/1.0_0/manifest.json"), R"({"name":"Opera Notes"})");

    AppsListManager::Environment environment;
    installExtensionsManager(environment);
    EXPECT_NE(std::dynamic_pointer_cast<extensions::ChromiumPreferencesCleaner>(V8Cleaner::shared()), nullptr);
    const auto manager = extensions::ExtManager::sharedManager();
    const auto group = std::dynamic_pointer_cast<extensions::BrowserPluginsExtGroup>(
        manager->groups()->findGroupWithType(extensions::ExtGroupBrowserPlugins, true));
    ASSERT_NE(group, nullptr);
    group->clearContent(); // a scanner of the wired factory
    bool done = false;
    group->refreshWithCompletion([&done] { done = true; });
    // The completion may arrive through the event loop, so the wait keeps processing events and
    // ends as soon as the flag is set, or fails after 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 20000));
    QStringList names;
    for (const auto &item : group->allItems())
        names.append(item->name());
    // Sorting makes the check independent of the order in which the browsers are scanned; an extra
    // or duplicate item still fails it.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Night Reader"), QStringLiteral("Opera Notes")}));

    // A Safari extension the separation engine finds inside an application joins the group.
    const QString app = dir.path() + QStringLiteral("/Applications/Clipper.app");
    // The extension point identifier in this property list is what marks the plug-in as a Safari
    // extension.
    writeWhole(app + QStringLiteral("/Contents/PlugIns/Clip.appex/Contents/Info.plist"),
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleDisplayName</key><string>Clipper Web</string>"
               "<key>NSExtension</key><dict><key>NSExtensionPointIdentifier</key><string>com.apple.Safari.extension</string></dict>"
               "</dict></plist>");
    manager->findSafariExtensionsForAppPath(app);
    // The call above takes no completion, so the group is polled: the two browser items plus this
    // one make three.
    ASSERT_TRUE(QTest::qWaitFor([&group] { return group->allItems().size() == 3; }, 5000));

    resetWiring();
}

} // namespace
} // namespace purgo
