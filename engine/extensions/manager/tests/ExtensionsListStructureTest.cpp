/*
 * Checks which groups the list shows, when it asks for the search to be cleared, how it stops and
 * resumes listening around a rescan, and which path is revealed for an item. Setting a search
 * rebuilds at once, while adding or removing an item queues a rebuild that runs in
 * processEvents(). Tests therefore process events before they look at the effect of a group
 * change, and clear the recorded answers to separate one step from the next.
 */
#include "engine/extensions/manager/ExtensionsListStructure.h"

#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/model/tests/ExtModelFixture.h"
#include "engine/extensions/scanners/StartupItems.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace purgo::extensions {
namespace {

// Keeps the answers in order, one per rebuild, so a test can tell the first rebuild after a change
// from later ones.
class RecordingDelegate final : public ExtensionsListStructureDelegate
{
public:
    void categoriesListStructureDidChangeWithShouldClearSearch(bool clear) override { answers.push_back(clear); }
    std::vector<bool> answers;
};

class ExtensionsListStructureTest : public test::ExtModelFixture
{
protected:
    void SetUp() override
    {
        test::ExtModelFixture::SetUp();
        m_manager = ExtManager::make();
        // The container is looked up through the fixture at each rebuild, so the list works on
        // this test's manager and not on the shared one.
        m_structure = ExtensionsListStructure::make([this] { return m_manager->groups(); });
        // The delegate is set after make() has done its first rebuild, so that one isn't recorded.
        // The structure holds it weakly; the fixture's member keeps it alive.
        m_structure->setDelegate(m_delegate);
    }

    GenericExtGroupPtr group(ExtGroupType type) const { return m_manager->groups()->findGroupWithType(type, true); }
    GenericExtItemPtr add(ExtGroupType type, const QString &name)
    {
        auto made = item(group(type), name);
        group(type)->addItem(made);
        return made;
    }
    std::vector<ExtGroupType> listed() const
    {
        std::vector<ExtGroupType> out;
        m_structure->enumerateGroupsWithBlock([&out](const GenericExtGroupPtr &g) { out.push_back(g->type()); });
        return out;
    }

    ExtManagerPtr m_manager;
    std::shared_ptr<ExtensionsListStructure> m_structure;
    std::shared_ptr<RecordingDelegate> m_delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ExtensionsListStructureTest, ListsTheSixExtensionGroupsAndFollowsTheSearch)
{
    add(ExtGroupWidgets, QStringLiteral("Clock"));
    add(ExtGroupScreenSavers, QStringLiteral("Clouds"));
    add(ExtGroupInternetPlugins, QStringLiteral("Flash"));
    // An empty search lists groups without items too: nothing was added to types 4, 5 and 6, yet
    // they appear.
    m_structure->setSearchQuery(QString());
    EXPECT_EQ(listed(), (std::vector<ExtGroupType>{6, 4, 3, 5, 1, 2})) << "never the startup programs";

    m_structure->setSearchQuery(QStringLiteral("clo"));
    // "clo" matches Clouds in group 3 and Clock in group 2. The groups keep their order from the
    // full list, so the widgets come second, at index 1.
    EXPECT_EQ(listed(), (std::vector<ExtGroupType>{3, 2}));
    EXPECT_EQ(m_structure->indexOfExtGroup(group(ExtGroupWidgets)), 1);
    EXPECT_EQ(m_structure->indexOfExtGroup(group(ExtGroupInternetPlugins)), -1);
    EXPECT_EQ(m_structure->indexOfExtGroup(nullptr), -1);
    EXPECT_EQ(m_structure->extGroupAtIndex(-1), nullptr);
    // Two groups are listed, so index 2 is the first one past the end.
    EXPECT_EQ(m_structure->extGroupAtIndex(2), nullptr);
    EXPECT_EQ(m_structure->extGroupAtIndex(0), group(ExtGroupScreenSavers));
}

TEST_F(ExtensionsListStructureTest, ClearsASearchOnlyWhenItStoppedMatchingWithoutBeingChanged)
{
    const auto clock = add(ExtGroupWidgets, QStringLiteral("Clock"));
    m_structure->setSearchQuery(QStringLiteral("clo"));
    ASSERT_EQ(m_structure->count(), 1);

    // Typing a search that matches nothing: no clearing.
    m_structure->setSearchQuery(QStringLiteral("zzz"));
    EXPECT_EQ(m_structure->count(), 0);
    EXPECT_FALSE(m_delegate->answers.back());
    // Brings the count back to 1 with "clo" as the current text, the starting point the next step
    // needs.
    m_structure->setSearchQuery(QStringLiteral("clo"));

    // The last matching item goes while the search stays: clear it.
    m_delegate->answers.clear();
    group(ExtGroupWidgets)->removeItem(clock);
    QCoreApplication::processEvents();
    ASSERT_FALSE(m_delegate->answers.empty());
    // The first answer is checked and not the last, because a later rebuild would compare 0 with 0
    // and answer false.
    EXPECT_TRUE(m_delegate->answers.front()) << "the first rebuild after the change asks to clear";
    EXPECT_EQ(m_structure->count(), 0);
}

TEST_F(ExtensionsListStructureTest, DetachedAfterTheRescanPreparationUntilTheSearchIsSetAgain)
{
    add(ExtGroupWidgets, QStringLiteral("Clock"));
    m_structure->setSearchQuery(QString());
    // Runs the rebuilds still queued by the steps above; otherwise they would record answers after
    // the clearing and spoil the check.
    QCoreApplication::processEvents();
    m_delegate->answers.clear();

    platform::NotificationCenter::defaultCenter().post(AppNotification::PrepareForRescanNotificationName());
    // The list no longer listens to the group, so this item must not cause a rebuild.
    add(ExtGroupWidgets, QStringLiteral("Calendar"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_delegate->answers.empty());

    m_structure->setSearchQuery(QString());
    // Setting the search has itself told the delegate, so that answer is dropped; what comes next
    // can only stem from the new item.
    m_delegate->answers.clear();
    add(ExtGroupWidgets, QStringLiteral("Notes"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_delegate->answers.empty());
}

// A scan adds items on a pool thread while the list is rebuilt on the main thread with the search
// set again (as each change of a listed group makes it), and goes on reading its group's filter
// as it adds; that group is not listed while nothing in it matches.
TEST_F(ExtensionsListStructureTest, AScanAddingItemsWhileTheListRebuildsFiltersEveryItem)
{
    add(ExtGroupWidgets, QStringLiteral("Clock"));
    m_structure->setSearchQuery(QStringLiteral("clo"));
    std::vector<GenericExtItemPtr> found;
    // 200 items that don't match come first and the one match last, so the group stays out of the
    // list until the scan's end.
    for (int i = 1; i <= 200; ++i)
        found.push_back(item(group(ExtGroupScreenSavers), QStringLiteral("Notes %1").arg(i)));
    found.push_back(item(group(ExtGroupScreenSavers), QStringLiteral("Clouds")));

    std::atomic<bool> done{false};
    std::thread scan([&] {
        for (const auto &made : found)
            group(ExtGroupScreenSavers)->addItem(made);
        done = true;
    });
    // Each turn gives the groups a new filter while the other thread is adding items that are
    // checked against one.
    while (!done) {
        m_structure->setSearchQuery(QStringLiteral("clo"));
        QCoreApplication::processEvents();
    }
    scan.join();
    // Rebuilds once more after the thread has ended, so the result doesn't hang on how the last
    // turn and the last item fell together.
    m_structure->setSearchQuery(QStringLiteral("clo"));
    EXPECT_EQ(listed(), (std::vector<ExtGroupType>{ExtGroupScreenSavers, ExtGroupWidgets}));
    EXPECT_EQ(group(ExtGroupScreenSavers)->filteredItemsCount(), 1) << "only Clouds matches";
    // Of the 201 items added, the 200 that don't match are still held by the group; the filter
    // hides them without dropping them.
    EXPECT_EQ(group(ExtGroupScreenSavers)->countOfItems(), 201);
}

TEST_F(ExtensionsListStructureTest, PathFinderRevealsTheApplicationOrItsLoginItem)
{
    const QString app = m_root + QStringLiteral("/Applications/Sync.app");
    const QString helper = app + QStringLiteral("/Contents/Library/LoginItems/SyncHelper.app");
    purgo::test::writeFile(helper + QStringLiteral("/Contents/Info.plist"), "<plist/>");
    auto sandboxed = std::make_shared<LoginItemExtItem>(group(ExtGroupStartupItems));
    sandboxed->initSandboxed(true, app, helper, false);
    EXPECT_EQ(ExtensionItemPathFinder::pathForExtensionItem(*sandboxed, false), app);
    EXPECT_EQ(ExtensionItemPathFinder::pathForExtensionItem(*sandboxed, true), helper);

    auto session = std::make_shared<LoginItemExtItem>(group(ExtGroupStartupItems));
    session->initNonSandboxed(true, QStringLiteral("Notes"));
    // This login item is known by name alone, so it takes the general branch and has no path to
    // give.
    EXPECT_EQ(ExtensionItemPathFinder::pathForExtensionItem(*session, false), std::nullopt);

    const auto plain = add(ExtGroupWidgets, QStringLiteral("Clock"));
    // The flag matters for sandboxed login items alone; a plain item gives its executable path
    // either way.
    EXPECT_EQ(ExtensionItemPathFinder::pathForExtensionItem(*plain, true), plain->executablePath());

    // A browser extension reveals its first file; one inside an application, the application.
    const QString archive = m_root + QStringLiteral("/Firefox/extensions/clip@example.org.xpi");
    purgo::test::writeFile(archive, "zip");
    const auto addon = BrowserPluginExtItem::makeItem<FirefoxPluginExtItem>(group(ExtGroupBrowserPlugins), QString(),
                                                                            QStringLiteral("clip@example.org"), std::nullopt,
                                                                            QStringLiteral("Clip"));
    // The archive becomes the add-on's first file, which is the path the next check expects to be
    // revealed.
    ASSERT_TRUE(addon->addDepItem(DepFileItem::make(FileItem::createTreeForPath(archive, 0, nullptr), 3)));
    EXPECT_EQ(ExtensionItemPathFinder::pathForExtensionItem(*addon, true), archive);
    const auto inside = BrowserPluginExtItem::makeItem<SafariAppPluginExtItem>(
        group(ExtGroupBrowserPlugins), app + QStringLiteral("/Contents/PlugIns/Clip.appex"), app, QString(), QStringLiteral("Clip"));
    // Even with the flag set the application is revealed and not the extension inside it, since
    // the browser branch doesn't look at the flag.
    EXPECT_EQ(ExtensionItemPathFinder::pathForExtensionItem(*inside, true), app);
}

} // namespace
} // namespace purgo::extensions
