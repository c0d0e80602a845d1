/*
 * Checks the manager over a temporary folder tree: its groups and folders, the removal list, the
 * search for Safari app extensions, and the cover that drops items whose files are gone. Each test
 * gets a new manager, fills its groups by hand or writes bundles to disk, then reads the result
 * from the manager or the groups. Work that ends on the main queue shows up after processEvents(),
 * and the cover's own queue has to be drained before that.
 */
#include "engine/extensions/manager/ExtManager.h"

#include "engine/extensions/model/BrowserPluginsExtGroup.h"
#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/tests/ExtModelFixture.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace purgo::extensions {
namespace {

class ExtManagerTest : public test::ExtModelFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because the manager takes its folders from the system root that is
        // current when it is made.
        test::ExtModelFixture::SetUp();
        m_manager = ExtManager::make();
    }
    void TearDown() override
    {
        // The adder is static and a test's adder captures a local by reference, so it must be gone
        // before another test can call it.
        ExtManager::setSafariAppExtensionAdder({});
        m_manager.reset();
        test::ExtModelFixture::TearDown();
    }

    // Hidden groups are included, so a group is found even while a search leaves it out of the
    // list.
    GenericExtGroupPtr group(ExtGroupType type) const { return m_manager->groups()->findGroupWithType(type, true); }

    GenericExtItemPtr addItem(ExtGroupType type, const QString &name, bool selected)
    {
        auto made = item(group(type), name);
        group(type)->addItem(made);
        made->applySelectionState(selected);
        return made;
    }

    // The container's call settles which groups are listed; the loop then hands the same condition
    // to each group, hidden ones included, for filtering its items.
    void showAll(const QString &query = QString())
    {
        auto condition = std::make_shared<ExtensionDefaultFilterCondition>();
        condition->setSearchQuery(query);
        m_manager->groups()->applySearchQuery(condition);
        for (const auto &g : m_manager->groups()->allGroupsIncludeHidden())
            g->setSearchQuery(condition);
    }

    /// An application with app extensions: `points` maps a bundle name to its extension point
    /// (empty: no Info.plist).
    QString makeApp(const QString &name, const QList<std::pair<QString, QString>> &points)
    {
        const QString app = m_root + QStringLiteral("/Applications/") + name + QStringLiteral(".app");
        for (const auto &[bundle, point] : points) {
            const QString info = app + QStringLiteral("/Contents/PlugIns/") + bundle + QStringLiteral("/Contents/Info.plist");
            QVariantMap plist{{QStringLiteral("CFBundleDisplayName"), bundle}};
            // With an empty point the NSExtension entry is left out, while the Info.plist is still
            // written with its display name.
            if (!point.isEmpty())
                plist.insert(QStringLiteral("NSExtension"),
                             QVariantMap{{QStringLiteral("NSExtensionPointIdentifier"), point}});
            purgo::test::writeFile(info, platform::PropertyList::write(plist, platform::PropertyList::Format::Xml).value());
        }
        return app;
    }

    ExtManagerPtr m_manager;
};

TEST_F(ExtManagerTest, SevenGroupsInOrderWithTheHomeFolders)
{
    std::vector<ExtGroupType> types;
    for (const auto &g : m_manager->groups()->allGroupsIncludeHidden())
        types.push_back(g->type());
    // This is the unfiltered order. The list made by applySearchQuery() has an order of its own,
    // so the two can't be swapped in a test.
    EXPECT_EQ(types, (std::vector<ExtGroupType>{0, 1, 2, 3, 4, 5, 6}));
    const QString library = m_home + QStringLiteral("/Library/");
    EXPECT_EQ(group(1)->contentPath(), library + QStringLiteral("Internet Plug-Ins"));
    EXPECT_EQ(group(2)->contentPath(), library + QStringLiteral("Widgets"));
    EXPECT_EQ(group(3)->contentPath(), library + QStringLiteral("Screen Savers"));
    EXPECT_EQ(group(5)->contentPath(), library + QStringLiteral("PreferencePanes"));
    EXPECT_EQ(m_manager->launchAgentsHomeDir(), library + QStringLiteral("LaunchAgents"));
    // The login items folder is the Applications folder of the root, not a folder below the home's
    // Library like the others here.
    EXPECT_EQ(m_manager->loginItemsHomeDir(), m_root + QStringLiteral("/Applications"));
    EXPECT_EQ(m_manager->installationsHomeDir(), m_home);
    EXPECT_NE(std::dynamic_pointer_cast<BrowserPluginsExtGroup>(group(4)), nullptr);
    // 7 and -1 lie just outside the valid types 0 to 6 and must give no group.
    EXPECT_EQ(m_manager->createGroupWithType(7), nullptr);
    EXPECT_EQ(m_manager->createGroupWithType(-1), nullptr);

    // The applications model and the history see the same groups.
    EXPECT_EQ(m_manager->allGroupsIncludeHidden().size(), 7);
    EXPECT_NE(m_manager->findGroupWithType(0, true), nullptr);
    EXPECT_EQ(m_manager->findGroupWithType(9, true), nullptr);
}

TEST_F(ExtManagerTest, RemoveListTakesListedGroupsOnlyButAllTheirSelectedItems)
{
    const auto clock = addItem(ExtGroupWidgets, QStringLiteral("Clock"), true);
    const auto weather = addItem(ExtGroupWidgets, QStringLiteral("Weather"), true);
    const auto flash = addItem(ExtGroupInternetPlugins, QStringLiteral("Flash"), true);
    addItem(ExtGroupInternetPlugins, QStringLiteral("Java"), false);

    showAll();
    // Clock, Weather and Flash are selected, which makes 3; Java is not, and adds only to the 4
    // extensions counted below.
    EXPECT_EQ(m_manager->buildRemoveList().size(), 3);
    EXPECT_EQ(m_manager->countOfSelectedItems(), 3);
    EXPECT_EQ(m_manager->countOfExtensions(), 4);

    // "clo" lists only the widgets; "Weather", hidden inside that group, still goes.
    showAll(QStringLiteral("clo"));
    const auto list = m_manager->buildRemoveList();
    EXPECT_EQ(list.size(), 2);
    EXPECT_TRUE(list.contains(clock));
    EXPECT_TRUE(list.contains(weather));
    EXPECT_FALSE(list.contains(flash));
    // The count follows the listed groups as the list does, so Flash, selected in a hidden group,
    // adds nothing.
    EXPECT_EQ(m_manager->countOfSelectedItems(), group(ExtGroupWidgets)->countOfSelectedItems());

    // The applications model's view: the listed group with its items and their group.
    const auto listed = m_manager->extGroups();
    ASSERT_EQ(listed.size(), 1);
    ASSERT_EQ(listed.first()->allItems().size(), 2);
    // Pointers are compared: the item must lead back to the same view object that the manager
    // listed.
    EXPECT_EQ(listed.first()->allItems().first()->extGroup(), listed.first());
}

TEST_F(ExtManagerTest, SafariAppExtensionsOncePerScanAndAgainAfterPreparation)
{
    QStringList added;
    ExtManager::setSafariAppExtensionAdder([&added](const GenericExtGroupPtr &g, const QString &extension, const QString &) {
        EXPECT_EQ(g->type(), ExtGroupBrowserPlugins);
        added.append(QFileInfo(extension).fileName());
    });
    // Web and Content are the two to be accepted. Widget has another extension point, Upper has
    // its suffix in capitals, and Bare has no point. Near shows that a point merely starting with
    // "com.apple.Safari" isn't enough.
    const QString app = makeApp(QStringLiteral("Reader"),
                                {{QStringLiteral("Web.appex"), QStringLiteral("com.apple.Safari.web-extension")},
                                 {QStringLiteral("Content.appex"), QStringLiteral("com.apple.Safari.content-blocker")},
                                 {QStringLiteral("Widget.appex"), QStringLiteral("com.apple.widgetkit-extension")},
                                 {QStringLiteral("Upper.APPEX"), QStringLiteral("com.apple.Safari.web-extension")},
                                 {QStringLiteral("Bare.appex"), QString()},
                                 {QStringLiteral("Near.appex"), QStringLiteral("com.apple.SafariX")}});
    // A bundle that is no property list at all.
    purgo::test::writeFile(app + QStringLiteral("/Contents/PlugIns/Broken.appex/Contents/Info.plist"), "not a plist");

    m_manager->findSafariExtensionsForAppPath(app);
    // The second pass finds the paths already examined and must add nothing; the third names an
    // application that doesn't exist.
    m_manager->findSafariExtensionsForAppPath(app);
    m_manager->findSafariExtensionsForAppPath(m_root + QStringLiteral("/Applications/Missing.app"));
    // Extensions are handed to the group on the main queue, so the adder has run only once the
    // events are processed.
    QCoreApplication::processEvents();
    // Sorted so that the check doesn't depend on the order in which the folder is read.
    added.sort();
    EXPECT_EQ(added, (QStringList{QStringLiteral("Content.appex"), QStringLiteral("Web.appex")}));
    // Seven bundles were made, and Upper.APPEX is passed over for its suffix, which leaves 6.
    // Rejected and unreadable bundles count as examined too.
    EXPECT_EQ(m_manager->processedSafariExtensionPaths().size(), 6) << "every .appex is examined once";

    m_manager->prepareForFutureRefresh();
    EXPECT_TRUE(m_manager->processedSafariExtensionPaths().isEmpty());
    m_manager->findSafariExtensionsForAppPath(app);
    QCoreApplication::processEvents();
    // The preparation forgot the examined paths, so the same two extensions are added again: 2 + 2
    // = 4.
    EXPECT_EQ(added.size(), 4);
}

TEST_F(ExtManagerTest, CoverDropsRemovedItemsOfTheShownGroups)
{
    const auto cover = ExtManagerUpdatableCover::make([this] { return m_manager; });
    const auto gone = addItem(ExtGroupWidgets, QStringLiteral("Gone"), false);
    const auto kept = addItem(ExtGroupWidgets, QStringLiteral("Kept"), false);
    const auto other = addItem(ExtGroupScreenSavers, QStringLiteral("Saver"), false);
    // The files go while the items stay in their groups, which is the state a removal check has to
    // find.
    ASSERT_TRUE(QFile::remove(*gone->pathToDelete()));
    ASSERT_TRUE(QFile::remove(*other->pathToDelete()));

    // Nothing is shown and nothing changed: no update.
    cover->onRemovedPaths({});
    // Two waits are needed: the first drains the cover's serial queue, the second runs what that
    // work left for the main queue.
    cover->waitForUpdates();
    QCoreApplication::processEvents();
    EXPECT_EQ(group(ExtGroupWidgets)->countOfItems(), 2);
    EXPECT_FALSE(group(ExtGroupWidgets)->needCheckRemovedItems());

    cover->setExtensionsTabGroup(group(ExtGroupWidgets));
    cover->onRemovedPaths({*gone->pathToDelete()});
    cover->waitForUpdates();
    QCoreApplication::processEvents();
    EXPECT_EQ(group(ExtGroupWidgets)->countOfItems(), 1);
    EXPECT_TRUE(group(ExtGroupWidgets)->hasItem(kept));
    // The other group keeps the mark and acts on it when a screen shows it.
    EXPECT_TRUE(group(ExtGroupScreenSavers)->needCheckRemovedItems());
    EXPECT_EQ(group(ExtGroupScreenSavers)->countOfItems(), 1);
    // Showing another group is enough to run its pending check; no further removal notice is sent.
    cover->setStartupProgramsTabGroup(group(ExtGroupScreenSavers));
    QCoreApplication::processEvents();
    EXPECT_EQ(group(ExtGroupScreenSavers)->countOfItems(), 0);

    // A changed startup program alone asks for an update; the flag is then cleared. The
    // activation notice starts one too.
    const auto alone = ExtManagerUpdatableCover::make([this] { return m_manager; });
    // This cover shows no group, so the flag is its one reason to update.
    alone->setStartupProgramsWasChanged(true);
    platform::NotificationCenter::defaultCenter().post(ExtManagerUpdatableCover::becomeActiveNotification);
    alone->waitForUpdates();
    EXPECT_FALSE(alone->startupProgramsWasChanged());
    // The installations group is shown nowhere, so its mark stays set for a later check.
    EXPECT_TRUE(group(ExtGroupInstallations)->needCheckRemovedItems());
}

} // namespace
} // namespace purgo::extensions
