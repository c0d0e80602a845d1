/*
 * Checks the lists that hold an application's dependency items: which group an item lands in, what
 * happens when one listed path lies inside another, how sizes, counts and remove states follow,
 * and how a saved selection is put back. An item passes through the list into a group, and on the
 * way the list may refuse it, split it or demote items already there, depending on the paths it
 * holds. Part of this work waits for the main queue, so several tests drain it before they look at
 * levels or change a selection. Many of them finish by comparing the list's totals with those of
 * its groups.
 */
#include "engine/leftovers-engine/AppDependenciesList.h"

#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace purgo;
using namespace purgo::test;

namespace {


// Groups are made and removed from by name, while the tests think in type numbers.
QString groupName(std::int32_t type)
{
    return AppDependencyGroup::GetGroupNameByType(type);
}

// Sorted, so a comparison does not depend on the order within the group. A null group gives an
// empty list, so a group that has disappeared can be compared like any other.
QStringList itemPaths(const AppDependencyGroupPtr &group)
{
    QStringList paths;
    if (group) {
        for (const AppDependencyItemPtr &item : group->buildCopyOfItemsArray())
            paths.append(item->getPath());
    }
    paths.sort();
    return paths;
}

// Gives the tests one installed entry and its list, made anew for each test.
class ListTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        m_entry = FakeEntry::make(QStringLiteral("com.example.app"));
        m_list = m_entry->getDependencies();
    }

    // Held for the whole test, since a list whose entry has gone refuses to change its selection.
    FakeEntryPtr m_entry;
    std::shared_ptr<AppDependenciesList> m_list;
};

// A minimal application list that the selection memory can walk through and search; it goes
// through `entries` in their order.
class FakeAppsList final : public AppsListContents
{
public:
    void iterateAllItemsWithAction(const std::function<void(const AppsContainerPtr &)> &action) const override
    {
        for (const FakeEntryPtr &entry : entries)
            action(entry);
    }
    AppsContainerPtr getAppWithIdentifier(const DomainIdentifierPtr &identifier) const override
    {
        for (const FakeEntryPtr &entry : entries) {
            // Asked through isSame and not by pointer, so an identifier object other than the
            // entry's own can still find it.
            if (entry->domainIdentifier()->isSame(identifier))
                return entry;
        }
        return nullptr;
    }
    std::vector<FakeEntryPtr> entries;
};

} // namespace

// Names and type numbers are translated both ways. Whatever the table lacks has type -1, and a
// group of such a name is not needed to run but may be selected as service files.
TEST(DependencyGroupNamesTest, TypesNamesAndKinds)
{
    struct Row
    {
        QString name;
        std::int32_t type;
        bool neededToRun;
        bool serviceFiles;
    };
    // The two flags do not exclude each other: Executables are needed to run and are no service
    // files, Caches are the reverse, and Plugins are both.
    const Row rows[] = {
        {QStringLiteral("Executables"), 0, true, false},
        {QStringLiteral("Preference Panes"), 1, true, true},
        {QStringLiteral("Kernel Extensions"), 2, true, true},
        {QStringLiteral("Application Support"), 3, true, true},
        {QStringLiteral("Plugins"), 4, true, true},
        {QStringLiteral("Shared"), 5, false, true},
        {QStringLiteral("Caches"), 8, false, true},
        {QStringLiteral("Crash Reports"), 13, false, true},
        {QStringLiteral("Login Items"), 14, true, true},
        {QStringLiteral("Dock Icon"), 15, true, true},
        {QStringLiteral("Aliases"), 16, true, true},
        {QStringLiteral("Broken Alias"), 17, true, true},
        {QStringLiteral("Uncertain Ownership"), 18, true, false},
        {QStringLiteral("Group not defined"), -1, false, true},
        {QStringLiteral("unknown group"), -1, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(AppDependencyGroupName::GetTypeByName(row.name), row.type);
        // Two of the names share type -1, so the number cannot lead back to the name and only the
        // listed types are checked in reverse.
        if (row.type >= 0) {
            EXPECT_EQ(AppDependencyGroupName::GetNameByType(row.type), row.name);
        }
        EXPECT_EQ(AppDependencyGroup::IsGroupNeedForExecution(row.name), row.neededToRun);
        EXPECT_EQ(AppDependencyGroup::canSelectForRemoveServiceFiles(row.name), row.serviceFiles);
    }
    // One past 18, the highest type among the rows.
    EXPECT_EQ(AppDependencyGroupName::GetNameByType(19), QStringLiteral("Group not defined"));
    EXPECT_EQ(AppDependencyGroupName::GetTypeByName(QString()), -1);
    EXPECT_EQ(AppDependencyGroupName::GetBinariesGroupName(), QStringLiteral("Executables"));
    // A group made without a name calls itself "unknown group", whereas an unknown number is named
    // "Group not defined". Both names lead to type -1.
    const AppDependencyGroupPtr unnamed = AppDependencyGroup::make(QString());
    EXPECT_EQ(unnamed->getName(), QStringLiteral("unknown group"));
    EXPECT_EQ(unnamed->getType(), -1);
    EXPECT_TRUE(AppDependencyGroup::make(QStringLiteral("Kernel Extensions"))->isContainsAppInfos());
    EXPECT_FALSE(AppDependencyGroup::make(QStringLiteral("Plugins"))->isContainsAppInfos());
    EXPECT_EQ(AppDependencyGroup::localizedNameWithName(QStringLiteral("Caches")), QStringLiteral("Caches"));
}

// A path takes one place in a group, whichever item object carries it. Repeats change neither the
// count nor the size, and the group reports them by returning false.
TEST_F(ListTest, OneEntryPerPath)
{
    const QString prefs = file(QStringLiteral("prefs.plist"));
    const AppDependencyItemPtr first = item(prefs, kPreferences, 10);
    m_list->addDependencyItem(first);
    const AppDependencyGroupPtr group = m_list->getGroupWithType(kPreferences);
    ASSERT_TRUE(group);
    EXPECT_FALSE(group->addDependencyItem(first)) << "the same item";
    EXPECT_FALSE(group->addDependencyItem(AppDependencyItem::make(depItem(prefs, kPreferences)))) << "another item of the path";
    m_list->addDependencyItem(first);
    EXPECT_EQ(group->getCountOfItems(), 1);
    EXPECT_EQ(m_list->getTotalSize(), 10);
    EXPECT_EQ(group->getItemWithIndex(0), first);
    // An index outside the range, on either side, gives null.
    EXPECT_FALSE(group->getItemWithIndex(1));
    EXPECT_FALSE(group->getItemWithIndex(-1));
    // With no item given, the search goes by the path alone.
    EXPECT_EQ(group->searchDependencyItemByItem(nullptr, prefs), first);
    // Four attempts to add the path lead to a single notice.
    EXPECT_EQ(m_entry->container->events, QStringList{QStringLiteral("added %1 to Preferences").arg(prefs)});
    expectSumsMatchGroups(*m_list);
}

// Holds nest: two of them need two releases before any notice goes out. Items and sums change at
// once all the same. Three additions to two groups end in two notices, and the one for Preferences
// names the second file because it came last.
TEST_F(ListTest, HeldNoticesOfAddedItemsComeOncePerGroupWhenTheLastHoldIsReleased)
{
    const QString first = file(QStringLiteral("first.plist"));
    const QString cache = folder(QStringLiteral("Caches/com.example.held"));
    const QString second = file(QStringLiteral("second.plist"));
    // A reference and not a copy, so the checks below see events as they arrive.
    const QStringList &events = m_entry->container->events;
    m_list->holdItemAddedNotices();
    m_list->holdItemAddedNotices();
    m_list->addDependencyItem(item(first, kPreferences, 1), kPreferences);
    m_list->addDependencyItem(item(cache, kCaches, 2), kCaches);
    m_list->addDependencyItem(item(second, kPreferences, 3), kPreferences);
    EXPECT_TRUE(events.isEmpty()) << events.join(QLatin1Char('\n')).toStdString();
    m_list->releaseItemAddedNotices();
    EXPECT_TRUE(events.isEmpty()) << "the outer hold still holds";
    EXPECT_EQ(m_list->getTotalSize(), 6) << "only the notices wait, not the items";
    m_list->releaseItemAddedNotices();
    // The groups in the order they first gained an item, each with its last item.
    EXPECT_EQ(events, (QStringList{QStringLiteral("added %1 to Preferences").arg(second), QStringLiteral("added %1 to Caches").arg(cache)}));

    // Released, every addition is heard at once; a release without a hold holds nothing.
    m_list->releaseItemAddedNotices();
    const QString third = file(QStringLiteral("third.plist"));
    m_list->addDependencyItem(item(third, kPreferences, 4), kPreferences);
    EXPECT_EQ(events.size(), 3);
    EXPECT_EQ(events.value(2), QStringLiteral("added %1 to Preferences").arg(third));
}

// An item without a path must not be taken for a parent of every other path, or the items listed
// after it would seem to lie inside it and lose their own level.
TEST_F(ListTest, AnItemWithoutAPathHidesNothing)
{
    // An item without a file has no place among the listed paths.
    const AppDependencyItemPtr pathless = AppDependencyItem::make(nullptr);
    m_list->addDependencyItem(pathless, kExecutables);
    const AppDependencyItemPtr prefs = item(file(QStringLiteral("prefs.plist")), kPreferences);
    m_list->addDependencyItem(prefs, kPreferences);
    const AppDependencyItemPtr cache = item(folder(QStringLiteral("Caches/app")), kCaches);
    m_list->addDependencyItem(cache, kCaches);
    EXPECT_EQ(m_list->getTotalCountOfDependencies(), 3);
    EXPECT_TRUE(pathless->isHighLevelItem());
    EXPECT_TRUE(prefs->isHighLevelItem());
    // No listed path lies above this one, and the item without a path must not turn up as if it
    // did.
    EXPECT_FALSE(m_list->prefixTree()->terminatorPrefixForPath(path(QStringLiteral("other.plist"))));
}

// A path inside a listed folder is not listed again, unless it goes to the executables. There it
// is held as a lower-level item: it counts as an item, while its size stays with the folder.
TEST_F(ListTest, FilesInsideAListedFolder)
{
    const QString cache = folder(QStringLiteral("Caches/com.example.app"));
    const QString inner = file(QStringLiteral("Caches/com.example.app/inner.db"));
    m_list->addDependencyItem(item(cache, kCaches, 100), kCaches);

    // The inner file's node records why it is not listed.
    const RootTreeNodePtr root = RootTreeNode::make(nullptr, std::make_shared<BundleTreeRules>());
    const BundleTreeNodePtr domain =
        BundleTreeNode::GetTreeWithDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.example.app")), root, true);
    const DepFileItemPtr innerFile = depItem(inner, kPreferences);
    innerFile->addToBundleTreeNode(domain, SeparatorType::ExplicitDomain);
    const AppDependencyItemPtr innerItem = AppDependencyItemGenerator::GetInstance()->createWithDepItem(innerFile);
    // With a known size of 7, counting the inner file by mistake would show as 107 instead of 100.
    innerItem->getFileItemData()->onSizeCalculated(7);

    m_list->addDependencyItem(innerItem, kPreferences);
    EXPECT_FALSE(m_list->getGroupWithType(kPreferences)) << "no group is left behind";
    EXPECT_EQ(domain->reportMarks(),
              QStringList{QStringLiteral("file at path %1 was removed due to parent folder: %2").arg(inner, cache)});

    m_list->addDependencyItem(innerItem, kExecutables);
    EXPECT_EQ(itemPaths(m_list->getGroupWithType(kExecutables)), QStringList{inner}) << "executables are listed";
    EXPECT_FALSE(innerItem->isHighLevelItem());
    EXPECT_EQ(m_list->getTotalSize(), 100) << "but not counted";
    // Two items but one size: unlike the sum, the count includes the executable.
    EXPECT_EQ(m_list->getTotalCountOfDependencies(), 2);
    expectSumsMatchGroups(*m_list);
}

// Here the package arrives after the items inside it. An executable stays in its group but drops
// to the lower level, while the item of another group is taken out altogether, and its emptied
// group goes with it.
TEST_F(ListTest, APackageTakesInTheItemsListedBelowIt)
{
    const QString package = bundle(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"));
    const QString executable = file(QStringLiteral("Tool.app/Contents/MacOS/tool"));
    const QString info = package + QStringLiteral("/Contents/Info.plist");
    const AppDependencyItemPtr executableItem = item(executable, kExecutables, 100);
    const AppDependencyItemPtr infoItem = item(info, kPreferences, 10);
    m_list->addDependencyItem(executableItem, kExecutables);
    m_list->addDependencyItem(infoItem, kPreferences);
    drainMainQueue();
    EXPECT_EQ(m_list->getTotalSize(), 110);
    const std::int64_t filesBefore = m_list->getCountOfFiles();

    m_list->addDependencyItem(item(package, kSupport, 1000), kSupport);
    drainMainQueue();
    EXPECT_EQ(itemPaths(m_list->getGroupWithType(kExecutables)), QStringList{executable});
    EXPECT_EQ(itemPaths(m_list->getGroupWithType(kSupport)), QStringList{package});
    EXPECT_FALSE(m_list->getGroupWithType(kPreferences)) << "an item of another group inside leaves its group";
    EXPECT_FALSE(executableItem->isHighLevelItem());
    // Before, 100 and 10 made 110. Now the 10 has left with its item and the 100 is no longer
    // added, so the package's 1000 stands alone.
    EXPECT_EQ(m_list->getTotalSize(), 1000) << "the executable is counted in its package";
    EXPECT_EQ(m_list->getCountOfFiles(), filesBefore - 1) << "the information file left; a level change keeps the counts";
    expectSumsMatchGroups(*m_list);
}

// An ordinary folder is not a unit as a package is. When something inside it is already listed,
// its contents are listed in its place. Here App is opened, and so is Data, because listed.db lies
// in it; other.db and config.json join listed.db and neither folder is listed.
TEST_F(ListTest, APlainFolderIsSplitAroundListedPaths)
{
    const QString listed = file(QStringLiteral("Support/App/Data/listed.db"));
    const QString other = file(QStringLiteral("Support/App/Data/other.db"));
    const QString config = file(QStringLiteral("Support/App/config.json"));
    // Must not turn up in the result: the split leaves this file out.
    file(QStringLiteral("Support/App/.DS_Store"));
    m_list->addDependencyItem(item(listed, kSupport), kSupport);

    m_list->addDependencyItem(item(path(QStringLiteral("Support/App")), kSupport), kSupport);
    EXPECT_EQ(itemPaths(m_list->getGroupWithType(kSupport)), (QStringList{listed, other, config})) << "sorted by code point";
    EXPECT_FALSE(AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(config)) << "entries of a split are not cached";
}

// The outcome must not depend on the order of arrival. A folder held for certain takes in the
// application's own folder, while a folder of uncertain ownership is split so that the
// application's part stays in the certain group.
TEST_F(ListTest, AnItemBelowAListedFolderIsKeptOnceWhicheverCameFirst)
{
    // A maker's folder and an application's own folder inside it, listed in either order with
    // the main queue run in between as a scan does; the folder either in a group of the entry's
    // for certain or of uncertain ownership. Another entry lists the application's folder too.
    constexpr std::int32_t kUncertain = 18;
    struct Row
    {
        const char *name;
        std::int32_t folderGroup;
        bool folderFirst;
    };
    const Row rows[] = {
        {"certain folder after", kSupport, false},
        {"certain folder before", kSupport, true},
        {"uncertain folder after", kUncertain, false},
        {"uncertain folder before", kUncertain, true},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString maker = folder(QStringLiteral("Support/Maker%1").arg(++n));
        const QString mine = maker + QStringLiteral("/Mine2024.3");
        const QString mineData = file(QStringLiteral("Support/Maker%1/Mine2024.3/data").arg(n));
        // A neighbour inside the maker's folder, so that a split leaves something for the folder's
        // own group.
        const QString otherData = file(QStringLiteral("Support/Maker%1/Other/data").arg(n));
        const FakeEntryPtr entry = FakeEntry::make(QStringLiteral("com.example.first%1").arg(n));
        const FakeEntryPtr second = FakeEntry::make(QStringLiteral("com.example.second%1").arg(n));
        const std::shared_ptr<AppDependenciesList> list = entry->getDependencies();
        const AppDependencyItemPtr mineItem = item(mine, kSupport, 5);
        second->getDependencies()->addDependencyItem(mineItem, kSupport);
        drainMainQueue();
        const AppDependencyItemPtr makerItem = item(maker, row.folderGroup, 9);
        // The note is put on the folder before it is listed, because a split has to hand it on to
        // the parts; it is read back from Other below.
        makerItem->getDepFileItem()->ownershipNote = QStringLiteral("also used by Other");
        const auto addFolder = [&] { list->addDependencyItem(makerItem, row.folderGroup); drainMainQueue(); };
        const auto addMine = [&] { list->addDependencyItem(mineItem, kSupport); drainMainQueue(); };
        if (row.folderFirst) {
            addFolder();
            addMine();
        } else {
            addMine();
            addFolder();
        }
        // The listed items of a group that take in a file (the item itself or a folder above).
        const auto cover = [&](std::int32_t group, const QString &at) {
            int count = 0;
            if (const AppDependencyGroupPtr listed = list->getGroupWithType(group)) {
                for (const AppDependencyItemPtr &held : listed->buildCopyOfItemsArray()) {
                    // Lower-level items are skipped, since the folder above them already accounts
                    // for their files. The slash in the prefix keeps a sibling whose name merely
                    // begins the same way from counting as a parent.
                    if (held->isHighLevelItem() && (at == held->getPath() || at.startsWith(held->getPath() + QLatin1Char('/'))))
                        ++count;
                }
            }
            return count;
        };
        // With a certain folder, one item in the kSupport group takes in both files. With an
        // uncertain one, the application's file is covered there and the neighbour's file in group
        // 18, so neither is covered twice.
        const bool certain = row.folderGroup != kUncertain;
        EXPECT_EQ(cover(kSupport, mineData), 1) << "the application's own files are listed once, for certain";
        EXPECT_EQ(cover(kUncertain, mineData), 0);
        EXPECT_EQ(cover(kSupport, otherData), certain ? 1 : 0);
        EXPECT_EQ(cover(kUncertain, otherData), certain ? 0 : 1);
        if (!certain) {
            EXPECT_EQ(itemPaths(list->getGroupWithType(kSupport)), QStringList{mine});
            const AppDependencyGroupPtr uncertain = list->getGroupWithType(kUncertain);
            ASSERT_TRUE(uncertain);
            EXPECT_EQ(itemPaths(uncertain), QStringList{maker + QStringLiteral("/Other")}) << "the folder is split around it";
            EXPECT_EQ(uncertain->getItemWithIndex(0)->getDepFileItem()->ownershipNote, QStringLiteral("also used by Other"));
            // Only the application's folder with its size of 5 enters the totals; what is left in
            // the uncertain group is held but not counted.
            EXPECT_EQ(list->getTotalCountOfDependencies(), 1);
            EXPECT_EQ(list->getTotalSize(), 5);
        }
        EXPECT_EQ(itemPaths(second->getDependencies()->getGroupWithType(kSupport)), QStringList{mine}) << "another entry's list keeps it";
        expectSumsMatchGroups(*list);
    }
}

// Ordered names follow the type numbers and not the order of adding: Preferences came first and is
// named last. A group is gone as soon as its last item is removed, whether by item or by path.
TEST_F(ListTest, GroupsDisappearWithTheirLastItemAndListInTypeOrder)
{
    const AppDependencyItemPtr prefs = item(file(QStringLiteral("a.plist")), kPreferences);
    const AppDependencyItemPtr cache = item(file(QStringLiteral("b.cache")), kCaches);
    const AppDependencyItemPtr exe = item(file(QStringLiteral("c")), kExecutables);
    const AppDependencyItemPtr odd = item(file(QStringLiteral("d")), kLogs);
    m_list->addDependencyItem(prefs);
    m_list->addDependencyItem(cache);
    m_list->addDependencyItem(exe);
    // The name given here overrides the group that the item's own type would lead to. Custom has
    // no type in the table, so it counts as a group but is missing from the ordered names.
    m_list->addDependencyItem(odd, QStringLiteral("Custom"));
    EXPECT_EQ(m_list->buildOrderedNamesOfGroups(),
              (QStringList{QStringLiteral("Executables"), QStringLiteral("Caches"), QStringLiteral("Preferences")}));
    EXPECT_EQ(m_list->getCountOfGroups(), 4);

    m_list->removeItem(cache, groupName(kCaches));
    EXPECT_FALSE(m_list->getGroupWithType(kCaches));
    EXPECT_EQ(m_list->buildOrderedNamesOfGroups(), (QStringList{QStringLiteral("Executables"), QStringLiteral("Preferences")}));
    EXPECT_EQ(m_list->getCountOfGroups(), 3);
    EXPECT_TRUE(m_list->hasServiceFiles());
    m_list->removeItemWithPath(prefs->getPath(), groupName(kPreferences));
    m_list->removeItem(odd, QStringLiteral("Custom"));
    // Executables alone are no service files, so the answer turns once the last other group has
    // gone.
    EXPECT_FALSE(m_list->hasServiceFiles());
    EXPECT_EQ(m_list->getFastNamesOfGroups(), QStringList{QStringLiteral("Executables")});
    expectSumsMatchGroups(*m_list);
}

// The remove state is 0 with nothing selected, -1 with some items and 1 with all of them. With a
// single group, the list and the group must agree. The sizes are 10, 20 and 30, so each row has
// its own sum to check.
TEST_F(ListTest, RemoveStatesOfGroupAndList)
{
    std::vector<AppDependencyItemPtr> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(item(file(QStringLiteral("log%1").arg(i)), kLogs, 10 * (i + 1)));
        m_list->addDependencyItem(items.back());
    }
    drainMainQueue();
    const AppDependencyGroupPtr group = m_list->getGroupWithType(kLogs);
    struct Row
    {
        std::vector<bool> selected;
        int state;
        std::uint64_t size;
    };
    // The last row follows one in which everything is selected, so the sum also has to shrink,
    // from 60 to 10, when items are cleared.
    const Row rows[] = {{{false, false, false}, 0, 0}, {{false, true, false}, -1, 20}, {{true, true, true}, 1, 60}, {{true, false, false}, -1, 10}};
    for (const Row &row : rows) {
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i]->setSelection(row.selected[i]);
        EXPECT_EQ(group->getRemoveState(), row.state);
        EXPECT_EQ(m_list->getRemoveState(), row.state);
        EXPECT_EQ(m_list->getSizeOfDependenciesInRemoveList(), row.size);
        EXPECT_EQ(group->hasUnselectedItem(), row.state != 1);
    }
    EXPECT_GT(m_entry->container->removeListChanges, 0);
    EXPECT_GT(m_selectionNotices, 0);
}

// The selection belongs to the path as far as the list is concerned: two item objects of one path
// in different groups follow each other, whichever of them is changed.
TEST_F(ListTest, TwoItemsOfOnePathShareTheirSelection)
{
    const QString shared = file(QStringLiteral("shared.log"));
    // Made directly, because the generator would return one object for both groups and there would
    // be nothing to keep in step.
    const AppDependencyItemPtr inCaches = AppDependencyItem::make(depItem(shared, kCaches));
    const AppDependencyItemPtr inLogs = AppDependencyItem::make(depItem(shared, kLogs));
    m_list->addDependencyItem(inCaches);
    // The same path in a second group: list it there directly, as a group split would.
    m_list->getOrCreateGroupWithName(groupName(kLogs))->addDependencyItem(inLogs);
    drainMainQueue();
    inCaches->setSelection(true);
    EXPECT_TRUE(inLogs->isSelectedForRemove());
    inLogs->setSelection(false);
    EXPECT_FALSE(inCaches->isSelectedForRemove());
}

// The lock is applied by the list and the group, which ignore a selection while the container
// forbids changes. Code that calls an item directly passes it by.
TEST_F(ListTest, SelectionIsLockedWhileTheApplicationsAreScanned)
{
    const AppDependencyItemPtr prefs = item(file(QStringLiteral("locked.plist")), kPreferences);
    m_list->addDependencyItem(prefs);
    drainMainQueue();
    m_entry->container->canChangeSelection = false;
    m_list->setSelection(true);
    m_list->getGroupWithType(kPreferences)->setSelection(true);
    EXPECT_FALSE(prefs->isSelectedForRemove());
    prefs->setSelection(true);
    EXPECT_TRUE(prefs->isSelectedForRemove()) << "an item itself never refuses";

    m_entry->container->canChangeSelection = true;
    // Unlocked again, the list's call gets through and clears what was selected on the item
    // itself.
    m_list->setSelection(false);
    EXPECT_FALSE(prefs->isSelectedForRemove());

    // A list whose entry has gone refuses too.
    const std::shared_ptr<FakeContainer> orphan = FakeContainer::make(nullptr);
    orphan->dependenciesList()->addDependencyItem(prefs);
    EXPECT_FALSE(orphan->dependenciesList()->isCanChangeSelection());
}

// An item of unknown size adds nothing to the sums, and adding it starts the size calculation
// unless a scan is running. When the size arrives, the list's sums follow without any further call
// on the list.
TEST_F(ListTest, SumsFollowSizesAndTheSizeCalculationStartsOutsideScans)
{
    const AppDependencyItemPtr unsized = item(folder(QStringLiteral("Caches/big")), kCaches);
    m_list->addDependencyItem(unsized);
    EXPECT_EQ(m_sizeCalculationStarts, 1);
    EXPECT_FALSE(m_list->isAllDependenciesCalculated());
    EXPECT_EQ(m_list->getTotalSize(), 0);
    drainMainQueue();
    // Selected before its size is known, so the late size has to reach the sum of the selection as
    // well as the total.
    unsized->setSelection(true);
    EXPECT_EQ(m_list->getSizeOfDependenciesInRemoveList(), 0u);

    unsized->getFileItemData()->onSizeCalculated(4096);
    EXPECT_EQ(m_list->getTotalSize(), 4096);
    EXPECT_EQ(m_list->getCountOfFolders(), 1);
    EXPECT_EQ(m_list->getSizeOfDependenciesInRemoveList(), 4096u);
    EXPECT_TRUE(m_list->isAllDependenciesCalculated());
    expectSumsMatchGroups(*m_list);

    m_scanning = true;
    m_list->addDependencyItem(item(folder(QStringLiteral("Caches/other")), kCaches));
    EXPECT_EQ(m_sizeCalculationStarts, 1) << "no calculation while scanning";
    EXPECT_FALSE(m_list->isAllDependenciesCalculated());

    // Taking out a selected item must lower both sums by its 4096. The folder that remains has no
    // size yet, so both come to zero.
    m_list->removeItem(unsized, groupName(kCaches));
    EXPECT_EQ(m_list->getSizeOfDependenciesInRemoveList(), 0u);
    EXPECT_EQ(m_list->getTotalSize(), 0);
    expectSumsMatchGroups(*m_list);
}

// Two lists hold the same item object, and each counts it once. Registering the second owner must
// not make the first list add the size again and arrive at 600.
TEST_F(ListTest, AFileListedForASecondApplicationIsCountedOnceInEach)
{
    const AppDependencyItemPtr shared = item(file(QStringLiteral("shared.plist")), kPreferences, 300);
    m_list->addDependencyItem(shared);
    drainMainQueue();
    const FakeEntryPtr other = FakeEntry::make(QStringLiteral("com.example.other"));
    other->getDependencies()->addDependencyItem(shared);
    drainMainQueue();
    EXPECT_EQ(m_list->getTotalSize(), 300);
    EXPECT_EQ(other->getDependencies()->getTotalSize(), 300);
    expectSumsMatchGroups(*m_list);
}

// The memory keeps selected paths under the identifier of their entry and applies them only to
// items that this entry still lists. An entry with nothing selected leaves no record.
TEST_F(ListTest, SelectionMemoryRestoresWhatIsStillListed)
{
    const FakeEntryPtr other = FakeEntry::make(QStringLiteral("com.example.other"));
    const AppDependencyItemPtr kept = item(file(QStringLiteral("kept.plist")), kPreferences);
    const AppDependencyItemPtr dropped = item(file(QStringLiteral("dropped.plist")), kPreferences);
    const AppDependencyItemPtr unselected = item(file(QStringLiteral("unselected.plist")), kPreferences);
    m_list->addDependencyItem(kept);
    m_list->addDependencyItem(dropped);
    other->getDependencies()->addDependencyItem(unselected);
    drainMainQueue();
    kept->setSelection(true);
    dropped->setSelection(true);

    auto apps = std::make_shared<FakeAppsList>();
    apps->entries = {m_entry, other};
    SelectionMemory memory;
    memory.saveSelectionOfList(apps);
    EXPECT_EQ(memory.selection().value(QStringLiteral("bi:com.example.app")), (QSet<QString>{kept->getPath(), dropped->getPath()}));
    EXPECT_FALSE(memory.selection().contains(QStringLiteral("bi:com.example.other")));

    // Cleared by hand first, so that a selection seen after applying can only have come from the
    // memory.
    kept->setSelection(false);
    dropped->setSelection(false);
    m_list->removeItem(dropped, groupName(kPreferences));
    memory.applySelectionToList(apps);
    EXPECT_TRUE(kept->isSelectedForRemove());
    EXPECT_FALSE(dropped->isSelectedForRemove()) << "no longer in the entry's list";
    EXPECT_FALSE(unselected->isSelectedForRemove());
    // Neither a missing identifier nor a missing path adds an entry, so the memory still knows of
    // just one.
    memory.saveSelectionInDomainIdentifier(nullptr, kept->getPath());
    memory.saveSelectionInDomainIdentifier(m_entry->domainIdentifier(), QString());
    EXPECT_EQ(memory.selection().size(), 1);
}
