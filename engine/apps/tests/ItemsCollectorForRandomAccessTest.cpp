#include "engine/apps/ItemsCollectorForRandomAccess.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace purgo {
namespace {

QString item(int i)
{
    return QStringLiteral("item%1").arg(i);
}

TEST(ItemsCollectorForRandomAccessTest, EmptyOneAndTwoMembers)
{
    ItemsCollectorForRandomAccess<QString> pool(20);
    EXPECT_FALSE(pool.randomItem());
    EXPECT_EQ(pool.count(), 0);
    EXPECT_TRUE(pool.allItems().empty());

    // One member comes back at once, because the pool ran dry.
    pool.insert(item(1));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pool.randomItem(), item(1));
    EXPECT_EQ(pool.count(), 1);

    // Two members alternate.
    pool.insert(item(2));
    const QString first = *pool.randomItem();
    const QString second = *pool.randomItem();
    EXPECT_NE(first, second);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pool.randomItem(), i % 2 ? second : first);
}

TEST(ItemsCollectorForRandomAccessTest, AReturnedMemberIsHeldBackForTheNextPicks)
{
    ItemsCollectorForRandomAccess<QString> pool(20);
    for (int i = 0; i < 40; ++i)
        pool.insert(item(i));
    std::vector<QString> picks;
    for (int i = 0; i < 400; ++i) {
        const QString pick = *pool.randomItem();
        // Never one of the last 20 picks.
        const auto from = picks.size() > 20 ? picks.end() - 20 : picks.begin();
        ASSERT_EQ(std::find(from, picks.end(), pick), picks.end()) << "pick " << i;
        picks.push_back(pick);
        // The member just returned is not listed; the count holds the held-back ones too.
        const std::vector<QString> all = pool.allItems();
        EXPECT_EQ(std::find(all.begin(), all.end(), pick), all.end());
        EXPECT_EQ(pool.count(), 40);
    }
    // Every member came up.
    EXPECT_EQ(std::set<QString>(picks.begin(), picks.end()).size(), 40u);
}

TEST(ItemsCollectorForRandomAccessTest, InsertAndRemoveOfHeldBackMembers)
{
    ItemsCollectorForRandomAccess<QString> pool(20);
    pool.insert(item(1));
    pool.insert(item(2));
    pool.insert(item(3));
    const QString held = *pool.randomItem();

    // Inserting a held-back member puts it into the pool too: counted twice until picked again.
    pool.insert(held);
    EXPECT_EQ(pool.count(), 4);
    EXPECT_EQ(pool.allItems().size(), 3u);

    // Removing it takes it out of both: it never returns.
    pool.remove(held);
    EXPECT_EQ(pool.count(), 2);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(pool.randomItem(), held);

    pool.removeAll();
    EXPECT_EQ(pool.count(), 0);
    EXPECT_FALSE(pool.randomItem());
}

TEST(ItemsCollectorForRandomAccessTest, ManyThreadsKeepTheCount)
{
    ItemsCollectorForRandomAccess<QString> pool(20);
    for (int i = 0; i < 50; ++i)
        pool.insert(item(i));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 2000; ++i) {
                (void)pool.randomItem();
                if (i % 100 == 0) {
                    pool.insert(item(100 + t));
                    pool.remove(item(100 + t));
                }
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(pool.count(), 50);
    EXPECT_FALSE(pool.allItems().empty());
}

} // namespace
} // namespace purgo
