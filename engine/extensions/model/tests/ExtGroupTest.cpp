/*
 * Checks that an extension group's running figures (total, selected, newest and waiting counts)
 * match its items after additions, removals, skipping, hiding, filtering and sorting. The fixture
 * replaces the skip sources with a tree and a name that the tests control. Most tests walk a group
 * through one state after another, so their lines depend on the order above them. The last two
 * change a group from several threads, join them, and then compare its figures with a fresh count
 * over its items, because timing decides which items end up selected.
 */
#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtItem.h"
#include "engine/extensions/model/tests/ExtModelFixture.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace purgo::extensions {
namespace {

/// Counts the change announcements of a group.
struct Recorder final : GenericExtGroupListener
{
    int will = 0;
    int did = 0;
    int enableChanges = 0;
    void onGroupWillChange(GenericExtGroup &) override { ++will; }
    void onGroupDidChange(GenericExtGroup &) override { ++did; }
    void onGroupMemberEnableStateChanged(GenericExtGroup &) override { ++enableChanges; }
};

/// The fixture's tree with scripted skip sources: a skip tree and one knowledge-base rule by name.
class ExtGroupTest : public test::ExtModelFixture
{
protected:
    void SetUp() override
    {
        test::ExtModelFixture::SetUp();
        // Both closures read the members when they are called, so a test can alter the name or the
        // tree after SetUp.
        ExtModelServices::setKnowledgeBaseSkipTest([this](const KBExtensionsSkipListItemParameters &item) {
            return item.kbextName() == std::optional<QString>(kbSkippedName);
        });
        ExtModelServices::setSkipTreeSource([this] { return tree; });
    }

    QString kbSkippedName = QStringLiteral("kb-skipped");
    std::shared_ptr<UserBundleFilePathPrefixTree> tree = std::make_shared<UserBundleFilePathPrefixTree>();
};

TEST_F(ExtGroupTest, SkipDecisionTable)
{
    auto group = GenericExtGroup::create(ExtGroupInternetPlugins, std::nullopt);
    auto recorder = std::make_shared<Recorder>();
    group->addListener(recorder);

    // Each size is double the last, so a wrong total points to the item that slipped in: 30 would
    // mean that the user-skipped one was counted.
    auto shown = item(group, QStringLiteral("shown"), 10);
    auto user = item(group, QStringLiteral("user"), 20);
    ExtModelServices::userSkipList()->addExtItem(user);
    auto kb = item(group, kbSkippedName, 40);
    const QString folder = m_dir.filePath(QStringLiteral("items/skipped-folder"));
    tree->addPath(folder);
    group->clearContent(); // picks up the tree
    auto inTree = item(group, QStringLiteral("skipped-folder/inner"), 80);
    auto removed = std::make_shared<GenericExtItem>(group);
    removed->initWithContentPath(true, m_dir.filePath(QStringLiteral("items/missing")));

    // The setup above may already have announced changes; only the additions below are to be
    // counted.
    recorder->will = recorder->did = 0;
    for (const auto &i : {user, kb, inTree, removed})
        group->addItem(i);
    EXPECT_EQ(recorder->did, 0) << "skipped items announce nothing";
    group->addItem(shown);
    // Adding the same item again must neither list it twice, nor count its 10 bytes again, nor
    // announce a second change.
    group->addItem(shown);

    EXPECT_EQ(group->allItems(), std::vector<GenericExtItemPtr>{shown});
    EXPECT_EQ(group->totalSize(), 10);
    const auto skipped = group->skippedItems();
    // Four items were refused and three are kept as skipped, which leaves the missing file in
    // neither list.
    EXPECT_EQ(skipped.size(), 3u);
    EXPECT_EQ(group->userSkippedItems(), std::vector<GenericExtItemPtr>{user});
    EXPECT_EQ(recorder->did, 1);
}

TEST_F(ExtGroupTest, TotalsFollowEachChange)
{
    auto group = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
    auto a = item(group, QStringLiteral("a"), 100);
    group->addItem(a);
    EXPECT_EQ(group->totalSize(), 100);
    EXPECT_TRUE(group->totalSizeCalculated());

    const auto dep1 = depFile(QStringLiteral("dep1"));
    ASSERT_TRUE(a->addDepItem(dep1));
    ASSERT_TRUE(deliverSize(dep1->getPath(), 20));
    EXPECT_EQ(group->totalSize(), 120);
    const auto dep2 = depFile(QStringLiteral("dep2"));
    ASSERT_TRUE(a->addDepItem(dep2));
    EXPECT_EQ(a->totalSize(), 120);
    EXPECT_FALSE(a->totalSizeCalculated());
    // An item with an unmeasured part drops out of the group's total entirely, here from 120 to 0,
    // and is counted as waiting instead, although the item itself still reports the 120 known so
    // far. The 30 of the second file then brings the group to 150.
    EXPECT_EQ(group->totalSize(), 0);
    EXPECT_EQ(group->countOfItemsThatNeedCalculateSize(), 1);
    ASSERT_TRUE(deliverSize(dep2->getPath(), 30));
    EXPECT_EQ(group->totalSize(), 150);
    EXPECT_TRUE(group->totalSizeCalculated());
    const auto own = DepFileItem::make(FileItem::createTreeForPath(*a->pathToDelete(), nullptr), 0);
    EXPECT_FALSE(a->addDepItem(own)) << "its own file is not its own dependency";

    a->applySelectionState(true);
    EXPECT_EQ(group->selectedSize(), 150);
    EXPECT_EQ(group->selectedItems().size(), 1u);
    a->setIsNewest(true);
    group->setHidden(false);
    EXPECT_EQ(group->countOfNewestItems(), 1);
    // Removal has to take the item out of each figure it was counted in, and it also clears the
    // selection.
    group->removeItem(a);
    EXPECT_EQ(group->totalSize(), 0);
    EXPECT_EQ(group->selectedSize(), 0);
    EXPECT_EQ(group->countOfNewestItems(), 0);
    EXPECT_FALSE(a->isSelected());
}

// A new group starts hidden. The newest mark stays on the item meanwhile; only the group's count
// is held at 0, and showing the group brings it to 1. Selection is different: hiding clears it on
// the item.
TEST_F(ExtGroupTest, HiddenGroupReportsNoNewestAndDeselects)
{
    auto group = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
    auto a = item(group, QStringLiteral("a"));
    a->setIsNewest(true);
    group->addItem(a);
    EXPECT_TRUE(group->isHidden());
    EXPECT_EQ(group->countOfNewestItems(), 0);
    group->setHidden(false);
    EXPECT_EQ(group->countOfNewestItems(), 1);
    a->applySelectionState(true);
    group->setHidden(true);
    EXPECT_FALSE(a->isSelected());
}

TEST_F(ExtGroupTest, FiltersAndSelection)
{
    auto group = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
    auto zoom = item(group, QStringLiteral("Zoom"));
    auto dock = item(group, QStringLiteral("Dock"));
    group->addItem(zoom);
    group->addItem(dock);
    EXPECT_TRUE(group->filteredItems().empty()) << "without a query nothing is filtered in";
    EXPECT_EQ(group->filteredItemsCount(), 0);

    auto query = std::make_shared<ExtensionDefaultFilterCondition>();
    // An empty text is a real condition that lets every item through, unlike having no condition,
    // which lets none through. Several tests below set it to see all their items.
    query->setSearchQuery(QString());
    group->setSearchQuery(query);
    EXPECT_EQ(group->filteredItems().size(), 2u);
    EXPECT_EQ(group->filteredItemsCount(), 2);

    auto zoomQuery = std::make_shared<ExtensionDefaultFilterCondition>();
    zoomQuery->setSearchQuery(QStringLiteral("ZO"));
    group->setSearchQuery(zoomQuery);
    group->selectAll();
    EXPECT_TRUE(zoom->isSelected());
    EXPECT_FALSE(dock->isSelected());
    // Selected directly, past the filter: the item is selected, but the group does not count it
    // while it fails the condition.
    dock->applySelectionState(true);
    EXPECT_EQ(group->countOfSelectedItems(), 1) << "only selected items that match count";
}

TEST(ExtFilterTest, StartupProgramConditionTable)
{
    StartupPrrogramFilterCondition condition;
    int calls = 0;
    condition.setStateChanged([&](const ExtensionsFilterCondition &) { ++calls; });
    EXPECT_TRUE(condition.isEmpty());
    condition.setStateFilter(StartupProgramStateFilter::active);
    EXPECT_FALSE(condition.isEmpty());
    EXPECT_EQ(calls, 1);
    condition.setSearchQuery(QStringLiteral("zoom"));
    condition.setSearchQuery(QStringLiteral("zoom"));
    // One call comes from the state filter and two from the text, the second with an unchanged
    // value.
    EXPECT_EQ(calls, 3) << "every set calls the closure";

    auto group = GenericExtGroup::create(ExtGroupStartupItems, std::nullopt);
    struct Row
    {
        StartupProgramStateFilter state;
        QString text, name;
        bool enabled, conforms;
    };
    // The rows try state and text apart and together: the first fails on state though the text
    // matches, the third fails on text though the state matches.
    const Row rows[] = {
        {StartupProgramStateFilter::disabled, "zoom", "Zoom", true, false},
        {StartupProgramStateFilter::disabled, "zoom", "Zoom", false, true},
        {StartupProgramStateFilter::disabled, "zoom", "Dropbox", false, false},
        {StartupProgramStateFilter::all, "", "Dropbox", false, true},
        {StartupProgramStateFilter::all, "", "Zoom", true, true},
        {StartupProgramStateFilter::active, "", "Zoom", false, false},
    };
    for (const Row &row : rows) {
        StartupPrrogramFilterCondition c;
        c.setStateFilter(row.state);
        c.setSearchQuery(row.text);
        GenericExtItem item(group);
        item.setName(row.name);
        item.setIsEnabled(row.enabled);
        EXPECT_EQ(c.conform(item), row.conforms) << row.name.toStdString() << " " << row.text.toStdString();
    }
    StartupPrrogramFilterCondition a, b;
    a.setSearchQuery(QStringLiteral("x"));
    b.setSearchQuery(QStringLiteral("x"));
    b.setStateChanged([](const ExtensionsFilterCondition &) {});
    EXPECT_TRUE(a == b);
}

TEST_F(ExtGroupTest, SortTable)
{
    auto group = GenericExtGroup::create(ExtGroupStartupItems, std::nullopt);
    auto query = std::make_shared<ExtensionDefaultFilterCondition>();
    query->setSearchQuery(QString());
    group->setSearchQuery(query);
    auto b = item(group, QStringLiteral("b"), 10);
    auto a = item(group, QStringLiteral("a"), 30);
    auto c = item(group, QStringLiteral("c"), 30);
    for (const auto &i : {b, a, c})
        group->addItem(i);
    auto names = [&](ExtGroupSortType sort) {
        QStringList out;
        const auto sorted = *group->sortedItemsUsingSort(sort);
        for (const auto &i : sorted)
            out << i->name();
        return out.join(QLatin1Char(','));
    };
    // a and c tie at 30 and stay in name order in both directions; plainly reversing the
    // descending list would give b,c,a.
    EXPECT_EQ(names(ExtSortSizeDescending), "a,c,b");
    EXPECT_EQ(names(ExtSortSizeAscending), "b,a,c");
    EXPECT_EQ(names(ExtSortNameDescending), "c,b,a");
    c->applySelectionState(true);
    EXPECT_EQ(names(ExtSortSelectedFirst), "c,a,b");
    // A system item goes last by kind, and c's selection no longer matters.
    b->setIsSystem(true);
    EXPECT_EQ(names(ExtSortKind), "a,c,b");
    // Numbers outside the known sorts give nothing rather than a default order.
    EXPECT_FALSE(group->sortedItemsUsingSort(8).has_value());
    EXPECT_FALSE(group->sortedItemsUsingSort(-1).has_value());
}

TEST_F(ExtGroupTest, NamesByValueAndStateKeys)
{
    auto group = GenericExtGroup::create(ExtGroupStartupItems, std::nullopt);
    auto query = std::make_shared<ExtensionDefaultFilterCondition>();
    query->setSearchQuery(QString());
    group->setSearchQuery(query);
    // Plain character order would put "Tool 10" first, since 1 sorts before 2; by value, 2 comes
    // before 10.
    auto ten = item(group, QStringLiteral("Tool 10"));
    auto two = item(group, QStringLiteral("tool 2"));
    // Three items share the name Same, so that only their state can order them. Their paths
    // differ, and the name is set afterwards.
    auto offSame = item(group, QStringLiteral("Same"), 10, false);
    auto sameFixed = item(group, QStringLiteral("same/x"), 10, true);
    sameFixed->setName(QStringLiteral("Same"));
    sameFixed->setCanBeDisabled(false);
    auto sameSwitchable = item(group, QStringLiteral("same2"), 10, true);
    sameSwitchable->setName(QStringLiteral("Same"));
    for (const auto &i : {ten, two, offSame, sameFixed, sameSwitchable})
        group->addItem(i);
    const auto byName = *group->sortedItemsUsingSort(ExtSortNameAscending);
    EXPECT_EQ(std::find(byName.begin(), byName.end(), two) < std::find(byName.begin(), byName.end(), ten), true);
    const auto byState = *group->sortedItemsUsingSort(ExtSortState);
    // Among equal names the item that can be switched precedes the fixed one; the disabled one
    // goes behind even the two tools.
    EXPECT_EQ(byState[0], sameSwitchable);
    EXPECT_EQ(byState[1], sameFixed);
    EXPECT_EQ(byState.back(), offSame);

    auto installs = GenericExtGroup::create(ExtGroupInstallations, std::nullopt);
    EXPECT_FALSE(installs->sortedItemsUsingSort(ExtSortKind).has_value()) << "installation files have no kind";
}

TEST_F(ExtGroupTest, StoredSortTypes)
{
    auto startup = GenericExtGroup::create(ExtGroupStartupItems, std::nullopt);
    auto plugins = GenericExtGroup::create(ExtGroupInternetPlugins, std::nullopt);
    auto installs = GenericExtGroup::create(ExtGroupInstallations, std::nullopt);
    EXPECT_EQ(startup->sortType(), 2);
    EXPECT_EQ(plugins->sortType(), 6);
    EXPECT_EQ(installs->sortType(), 0);

    // The plug-in group does not take the state sort, and a refused sort must not reach the
    // defaults.
    plugins->setSortType(ExtSortState);
    EXPECT_FALSE(platform::UserDefaults::standard()->contains(QStringLiteral("sort_internet_plugins")));
    plugins->setSortType(ExtSortNewest);
    EXPECT_EQ(plugins->sortType(), 6) << "newest needs newest items";
    // The value equals the default but is stored all the same, which is what makes the reset below
    // announce a change for this group.
    startup->setSortType(ExtSortState);
    EXPECT_EQ(platform::UserDefaults::standard()->value(QStringLiteral("sort_startup_items")).toInt(), 2);
    plugins->setSortType(ExtSortNameAscending);
    EXPECT_EQ(plugins->sortType(), 3);
    // The widgets group is created after this, so it meets the unusable value when it reads its
    // stored sort.
    platform::UserDefaults::standard()->set(QStringLiteral("sort_widgets"), QStringLiteral("three"));
    EXPECT_EQ(GenericExtGroup::create(ExtGroupWidgets, std::nullopt)->sortType(), 6) << "a text gives the default";

    auto recStartup = std::make_shared<Recorder>();
    auto recInstalls = std::make_shared<Recorder>();
    startup->addListener(recStartup);
    installs->addListener(recInstalls);
    for (const auto &g : {startup, plugins, installs})
        g->resetSortType();
    EXPECT_EQ(recStartup->did, 1);
    EXPECT_EQ(recInstalls->did, 0) << "a group without a stored value is left alone";
    EXPECT_EQ(plugins->sortType(), 6);
    EXPECT_EQ(startup->sortType(), 2);
}

TEST_F(ExtGroupTest, UpdateSkippedItemAfterTheTreeChanged)
{
    auto group = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
    const QString folder = m_dir.filePath(QStringLiteral("items/sub"));
    tree->addPath(folder);
    group->clearContent();
    auto inner = item(group, QStringLiteral("sub/w"), 7);
    group->addItem(inner);
    EXPECT_EQ(group->countOfItems(), 0);

    tree->removePath(folder);
    // The group is handed the changed tree first; updateSkippedItem() then decides anew and moves
    // the item in, its 7 bytes included.
    group->setSkipTree(tree);
    group->updateSkippedItem(inner);
    EXPECT_EQ(group->allItems(), std::vector<GenericExtItemPtr>{inner});
    EXPECT_EQ(group->totalSize(), 7);

    ExtModelServices::userSkipList()->addExtItem(inner);
    // The same call works the other way: an item that is now on the user's list leaves the shown
    // items for the skipped ones.
    group->updateSkippedItem(inner);
    EXPECT_EQ(group->countOfItems(), 0);
    EXPECT_EQ(group->userSkippedItems(), std::vector<GenericExtItemPtr>{inner});
}

TEST_F(ExtGroupTest, RemovedItemsLeaveOnRequestOnce)
{
    auto group = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
    auto a = item(group, QStringLiteral("a"), 5);
    group->addItem(a);
    // The notice has no effect while the file still exists.
    a->notifyListenersThatItemRemoved();
    EXPECT_EQ(group->countOfItems(), 1) << "an existing item is never reported removed";
    ASSERT_TRUE(QFile::remove(*a->pathToDelete()));
    // The file is gone, but without the request flag the check does nothing.
    group->checkRemovedItems();
    EXPECT_EQ(group->countOfItems(), 1) << "only on request";
    group->setNeedCheckRemovedItems(true);
    group->checkRemovedItems();
    EXPECT_EQ(group->countOfItems(), 0);
    EXPECT_EQ(group->totalSize(), 0);
    EXPECT_EQ(a->extGroup(), nullptr);
}

TEST_F(ExtGroupTest, ConcurrentAdditionsKeepTotalsEqualToARecount)
{
    auto group = GenericExtGroup::create(ExtGroupStartupItems, std::nullopt);
    auto query = std::make_shared<ExtensionDefaultFilterCondition>();
    query->setSearchQuery(QString());
    group->setSearchQuery(query);
    // All the items share one real file, so that none is taken for a missing one.
    const QString path = m_dir.filePath(QStringLiteral("items/shared"));
    purgo::test::writeFile(path, "x");
    constexpr int perThread = 1500;
    auto add = [&](int base) {
        for (int i = 0; i < perThread; ++i) {
            auto made = std::make_shared<GenericExtItem>(group);
            // The bases 0, 100000 and 200000 lie further apart than the 1500 additions of a
            // thread, so no name repeats.
            made->setName(QStringLiteral("item %1").arg(base + i));
            made->setExecutablePath(path);
            // Sizes run from 0 to 6 and every third item is newest, which makes 500 newest items a
            // thread and 1500 in all.
            made->setItemSize(i % 7);
            made->setIsNewest(i % 3 == 0);
            group->addItem(made);
        }
    };
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            auto items = group->allItems();
            // Flips the first item's selection while the writers add, so the selected size changes
            // from two sides at once.
            if (!items.empty())
                items.front()->applySelectionState(!items.front()->isSelected());
            (void)group->sortedItemsUsingSort(ExtSortState);
            (void)group->countOfEnabledItems();
        }
    });
    std::thread t1(add, 0), t2(add, 100000), t3(add, 200000);
    t1.join();
    t2.join();
    t3.join();
    // The reader is stopped and joined before the count, since a late flip would change the
    // selected size between the two sums.
    done = true;
    reader.join();

    qint64 total = 0, selected = 0, newest = 0;
    for (const auto &i : group->allItems()) {
        total += i->totalSize();
        selected += i->isSelected() ? i->totalSize() : 0;
        newest += i->isNewest() ? 1 : 0;
    }
    EXPECT_EQ(group->countOfItems(), 3 * perThread);
    EXPECT_EQ(group->totalSize(), total);
    EXPECT_EQ(group->selectedSize(), selected);
    group->setHidden(false);
    EXPECT_EQ(group->countOfNewestItems(), newest);
}

} // namespace
} // namespace purgo::extensions

namespace purgo::extensions {
namespace {

/// An item standing for a file that need not exist.
class PresentItem final : public GenericExtItem
{
public:
    using GenericExtItem::GenericExtItem;
    // A group refuses items whose file is missing, and the test below uses paths such as
    // "/items/17" that it never creates.
    [[nodiscard]] bool isRemoved() const override { return false; }
};

class ExtGroupThreadsTest : public test::ExtModelFixture
{
};

TEST_F(ExtGroupThreadsTest, ScanRefreshAndMainThreadKeepTheTotalsExact)
{
    auto group = GenericExtGroup::create(ExtGroupStartupItems, std::nullopt);
    auto query = std::make_shared<ExtensionDefaultFilterCondition>();
    query->setSearchQuery(QString());
    group->setSearchQuery(query);
    constexpr int count = 5000;
    std::vector<GenericExtItemPtr> items;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<PresentItem>(group);
        item->setName(QStringLiteral("Item %1").arg(i));
        item->setExecutablePath(QStringLiteral("/items/%1").arg(i));
        // Odd items stay unmeasured, so 2500 of the 5000 start out waiting and the main loop can
        // measure some of them while the scan runs.
        if (i % 2 == 0)
            item->setItemSize(i);
        items.push_back(std::move(item));
    }
    std::atomic<bool> scanning{true};
    // The startup scan's queue adds every item.
    std::thread scan([&] {
        for (const auto &item : items)
            group->addItem(item);
        // Cleared after the last addition, because the refresh loop ends on it and has to overlap
        // the whole scan.
        scanning = false;
    });
    // The state-refresh queue flips switches of what it finds.
    std::thread refresh([&] {
        int round = 0;
        while (scanning.load())
            for (const auto &item : group->allItems())
                item->setIsEnabled(++round % 3 == 0);
    });
    // The main thread reads copies, sorts, selects and measures.
    int step = 0;
    // At least 50 rounds, so that the loop does real work even when the scan ends first.
    while (scanning.load() || step < 50) {
        const auto visible = group->allItems();
        if (!visible.empty()) {
            const auto &item = visible[std::size_t(step) % visible.size()];
            item->applySelectionState(step % 2 == 0);
            // A known size is kept; only waiting items get the 7 bytes, which moves them from the
            // waiting count into the total.
            if (!item->fileSizeCalculated())
                item->setItemSize(7);
        }
        for (const ExtGroupSortType sort : {ExtSortSizeDescending, ExtSortState, ExtSortNameAscending})
            ASSERT_TRUE(group->sortedItemsUsingSort(sort));
        ++step;
    }
    scan.join();
    refresh.join();

    ASSERT_EQ(group->countOfItems(), count);
    qint64 total = 0, selected = 0, waiting = 0, selectedCount = 0;
    for (const auto &item : group->allItems()) {
        // The recount follows the group's rule: an unmeasured item adds to the waiting count and
        // to no size, yet it still counts as selected when it is.
        if (item->totalSizeCalculated())
            total += item->totalSize();
        else
            ++waiting;
        if (item->isSelected()) {
            ++selectedCount;
            if (item->totalSizeCalculated())
                selected += item->totalSize();
        }
    }
    EXPECT_EQ(group->totalSize(), total);
    EXPECT_EQ(group->countOfItemsThatNeedCalculateSize(), waiting);
    EXPECT_EQ(group->selectedSize(), selected);
    EXPECT_EQ(group->countOfSelectedItems(), selectedCount);
    EXPECT_EQ(qint64(group->filteredItems().size()), count);
}

} // namespace
} // namespace purgo::extensions
