/*
 * Exercises a set of seven extension groups as a whole: how they are ordered and filtered, how a
 * refresh ends when folder access is denied, and how newest items are counted. The fixture builds
 * the set, tests fill single groups through a helper, and the assertions then query the set.
 * Groups stay hidden until a search condition is applied, so the helper looks them up with the
 * flag that includes hidden ones.
 */
#include "engine/apps-list/NewestItemsCounter.h"
#include "engine/extensions/model/ExtGroups.h"
#include "engine/extensions/model/tests/ExtModelFixture.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "platform/Clock.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::extensions {
namespace {

class ExtGroupsTest : public test::ExtModelFixture
{
protected:
    void SetUp() override
    {
        test::ExtModelFixture::SetUp();
        std::vector<GenericExtGroupPtr> groups;
        for (ExtGroupType type = 0; type <= 6; ++type)
            groups.push_back(GenericExtGroup::create(type, std::nullopt));
        m_groups = ExtGroups::make(groups);
    }

    GenericExtItemPtr add(ExtGroupType type, const QString &name, bool newest = false)
    {
        // Passing true matters: without a filter the same lookup with false returns null, and the
        // next lines would dereference it.
        const auto group = m_groups->findGroupWithType(type, true);
        auto made = item(group, name);
        // The flag is set before the item joins, so the group already sees its final state on
        // adding.
        made->setIsNewest(newest);
        group->addItem(made);
        return made;
    }

    static std::vector<ExtGroupType> types(const std::vector<GenericExtGroupPtr> &groups)
    {
        std::vector<ExtGroupType> out;
        for (const auto &g : groups)
            out.push_back(g->type());
        return out;
    }

    static void drainMain() { QCoreApplication::processEvents(); }

    ExtGroupsPtr m_groups;
};

TEST_F(ExtGroupsTest, OrdersAndFilters)
{
    EXPECT_EQ(m_groups->count(), 0) << "without a filter no group is listed";
    EXPECT_EQ(m_groups->findGroupWithType(ExtGroupWidgets, false), nullptr);
    EXPECT_NE(m_groups->findGroupWithType(ExtGroupWidgets, true), nullptr);
    EXPECT_EQ(m_groups->allVisibleGroups().size(), 7u);
    EXPECT_EQ(types(m_groups->allGroupsOrderedForUpdateDependecies()), (std::vector<ExtGroupType>{5, 1, 0, 2, 3, 4, 6}));

    add(ExtGroupWidgets, QStringLiteral("Clock"));
    auto empty = std::make_shared<ExtensionDefaultFilterCondition>();
    empty->setSearchQuery(QString());
    // An empty query still lists all seven groups, although only the widgets group holds an item;
    // the display order differs from the dependency update order checked above.
    m_groups->setSearchQuery(empty);
    EXPECT_EQ(types(m_groups->items()), (std::vector<ExtGroupType>{0, 6, 4, 3, 5, 1, 2}));
    // The index equal to the count is one past the end and must give null.
    EXPECT_EQ(m_groups->groupAtIndex(m_groups->count()), nullptr);

    auto clock = std::make_shared<ExtensionDefaultFilterCondition>();
    clock->setSearchQuery(QStringLiteral("clo"));
    // "clo" matches "Clock" regardless of case, so only the widgets group, type 2, remains.
    EXPECT_EQ(types(m_groups->applySearchQuery(clock)), std::vector<ExtGroupType>{2});
}

TEST_F(ExtGroupsTest, SequentialRefreshWithoutFolderAccessCompletesEmpty)
{
    add(ExtGroupWidgets, QStringLiteral("Clock"));
    ExtModelServices::setUserFolderAccessTest([] { return false; });
    bool done = false;
    m_groups->refreshGroupsWithCompletion([&] { done = true; });
    // No events are processed in between, so the completion must have run before the call
    // returned.
    EXPECT_TRUE(done);
    for (const auto &group : m_groups->allGroupsIncludeHidden()) {
        EXPECT_EQ(group->countOfItems(), 0);
        EXPECT_FALSE(group->isScanning());
    }
    // An empty completion must be accepted too.
    m_groups->refreshGroupsWithCompletion({});
}

TEST_F(ExtGroupsTest, NewestCounts)
{
    add(ExtGroupWidgets, QStringLiteral("a"), true);
    add(ExtGroupScreenSavers, QStringLiteral("b"), true);
    add(ExtGroupScreenSavers, QStringLiteral("c"));
    drainMain();
    EXPECT_EQ(m_groups->countOfNewestItems(), 2);

    m_groups->processAllItemsAsNew();
    EXPECT_EQ(m_groups->countOfNewestItems(), 3);
    m_groups->resetCountOfNewestItems();
    EXPECT_EQ(m_groups->countOfNewestItems(), 0);
    // The flags outlive the reset: the count goes 2, 3 with everything as new, 0, then 2 again
    // from "a" and "b".
    m_groups->processNewestItems();
    EXPECT_EQ(m_groups->countOfNewestItems(), 2);
    EXPECT_EQ(m_groups->findGroupWithType(ExtGroupWidgets, true)->sortType(), ExtSortNewest);
    EXPECT_EQ(m_groups->findGroupWithType(ExtGroupPreferencePanes, true)->sortType(), ExtSortKind);

    m_groups->findGroupWithType(ExtGroupWidgets, true)->markAsSeen();
    drainMain();
    // Marking the widgets as seen removes "a", which leaves only "b".
    EXPECT_EQ(m_groups->countOfNewestItems(), 1);

    // Once the extensions manager is wired, every extension it counts is new.
    ExtModelServices::setCountOfExtensionsSource([] { return qint64(42); });
    m_groups->processAllItemsAsNew();
    EXPECT_EQ(m_groups->countOfNewestItems(), 42);
}

} // namespace
} // namespace purgo::extensions
