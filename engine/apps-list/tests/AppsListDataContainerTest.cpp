/*
 * Checks AppsListDataContainer through its public calls, from an empty container up to one that
 * two threads use together. Two helpers feed the tests: one builds an item from a bundle
 * identifier, the other reads the dictionary key back from an entry, so key and identifier agree.
 * Groups come from ListTestGroup, whose membership changes do not go through the container. Each
 * test makes its own container, so no state passes from one test to the next.
 */
#include "engine/apps-list/AppsListDataContainer.h"

#include "engine/apps-list/tests/AppsListTestItems.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace purgo {
namespace {

using test::ListTestGroup;

BaseAppItemPtr app(const QString &bundleId)
{
    return BaseAppItem::make(DomainBundleIdentifier::make(bundleId));
}

// The entry and its domain identifier are dereferenced without a check, so pass neither a null
// entry nor one without an identifier.
QString keyOf(const AppsContainerPtr &entry)
{
    return entry->domainIdentifier()->uniqueIdentifier();
}

TEST(AppsListDataContainerTest, FreshContainerIsEmpty)
{
    AppsListDataContainer container;
    EXPECT_EQ(container.count(), 0);
    EXPECT_EQ(container.potentialRandomAppsCount(), 0);
    EXPECT_FALSE(container.randomApp());
    EXPECT_TRUE(container.getAppsWithSorter(nullptr, 2).isEmpty());
    EXPECT_FALSE(container.findAppWithIdentifier(nullptr, true));
    container.removeObjectForKey(QStringLiteral("absent")); // harmless
    EXPECT_EQ(container.count(), 0);
}

TEST(AppsListDataContainerTest, ReplacingAKeyKeepsOneEntry)
{
    AppsListDataContainer container;
    const auto first = app(QStringLiteral("com.acme.a"));
    // A second object with the same identifier as the first; the pointer comparison below tells
    // which of the two the container holds.
    const auto second = app(QStringLiteral("com.acme.a"));
    container.setObject(first, keyOf(first));
    container.setObject(second, keyOf(first));
    EXPECT_EQ(container.count(), 1);
    EXPECT_EQ(container.potentialRandomAppsCount(), 1) << "the key is in the random pool once";
    EXPECT_EQ(container.objectForKey(keyOf(first)), second);
    // One entry: every random pick is that entry.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(container.randomApp(), second);
}

TEST(AppsListDataContainerTest, RootsAreCachedUntilTheContentChanges)
{
    AppsListDataContainer container;
    const auto group = ListTestGroup::make(QStringLiteral("acme"));
    const auto a = app(QStringLiteral("com.acme.a"));
    const auto b = app(QStringLiteral("com.acme.b"));
    group->add(a);
    group->add(b);
    // The list type is spelled out because group and items have different pointer types, which a
    // plain braced list could not deduce.
    for (const AppsContainerPtr &entry : std::initializer_list<AppsContainerPtr>{group, a, b})
        container.setObject(entry, keyOf(entry));
    EXPECT_EQ(container.count(), 3);
    // All three entries are stored, but a and b have the group as parent, so the group is the
    // single root. The copy is kept because isSharedWith compares the data block: a rebuilt list
    // with equal content would fail that check.
    const QList<AppsContainerPtr> roots = container.getAppsWithSorter(nullptr, 2);
    EXPECT_EQ(roots, QList<AppsContainerPtr>{group});
    // The same answer until something changes, whatever the sort type.
    EXPECT_TRUE(container.getAppsWithSorter(nullptr, 5).isSharedWith(roots));

    const auto c = app(QStringLiteral("com.acme.c"));
    container.setObject(c, keyOf(c));
    EXPECT_TRUE(container.getAppsWithSorter(nullptr, 7).contains(c));
    EXPECT_EQ(container.getAllAppsWithSorter(nullptr, 0).size(), 2);

    // A parent change does not touch the dictionary: the owner clears the cache.
    group->remove(b);
    // Still the cached answer, group and c. After clearCache the item b, now without a parent,
    // counts as a root too, which makes three.
    EXPECT_EQ(container.getAppsWithSorter(nullptr, 2).size(), 2);
    container.clearCache();
    EXPECT_EQ(container.getAppsWithSorter(nullptr, 2).size(), 3);
}

TEST(AppsListDataContainerTest, DeepSearchFindsMembersOnlyGroupsKnow)
{
    AppsListDataContainer container;
    const auto group = ListTestGroup::make(QStringLiteral("acme"));
    const auto member = app(QStringLiteral("com.acme.member"));
    group->add(member);
    container.setObject(group, keyOf(group));
    // The member was added to the group but never stored under a key of its own, so the shallow
    // search misses it and the deep one finds it through the group.
    EXPECT_FALSE(container.findAppWithIdentifier(member->domainIdentifier(), false));
    EXPECT_EQ(container.findAppWithIdentifier(member->domainIdentifier(), true), member);
    EXPECT_EQ(container.findAppWithIdentifier(group->domainIdentifier(), false), group);
}

TEST(AppsListDataContainerTest, WalksStopAndMayCallBack)
{
    AppsListDataContainer container;
    for (int i = 0; i < 5; ++i) {
        const auto entry = app(QStringLiteral("com.acme.%1").arg(i));
        container.setObject(entry, keyOf(entry));
    }
    int calls = 0;
    container.iterateItemsWithAction([&](const AppsContainerPtr &, bool *stop) {
        ++calls;
        *stop = true;
    });
    EXPECT_EQ(calls, 1);
    // The walk works on a copy: the callback may change the container.
    calls = 0;
    // Each call removes the entry it was given; the walk must still reach all five.
    container.iterateItemsWithAction([&](const AppsContainerPtr &entry, bool *) {
        ++calls;
        container.removeObjectForKey(keyOf(entry));
    });
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(container.count(), 0);
    container.removeAll();
    EXPECT_EQ(container.potentialRandomAppsCount(), 0);
}

TEST(AppsListDataContainerTest, ScanningThreadsAndTheMainThreadShareIt)
{
    AppsListDataContainer container;
    std::atomic<bool> done{false};
    // The reader keeps asking for the roots and a random entry while the main thread writes. A
    // failed ASSERT leaves just this lambda, so the thread still ends and can be joined.
    std::thread reader([&] {
        while (!done) {
            for (const AppsContainerPtr &root : container.getAppsWithSorter(nullptr, 2))
                ASSERT_TRUE(root);
            (void)container.randomApp();
        }
    });
    std::vector<BaseAppItemPtr> entries;
    for (int i = 0; i < 400; ++i)
        entries.push_back(app(QStringLiteral("com.acme.%1").arg(i)));
    // Each round stores all 400 entries and removes the first 200, so every round ends with the
    // last 200 and the caches are invalidated over and over.
    for (int round = 0; round < 5; ++round) {
        for (const auto &entry : entries)
            container.setObject(entry, keyOf(entry));
        for (int i = 0; i < 200; ++i)
            container.removeObjectForKey(keyOf(entries[std::size_t(i)]));
    }
    // Set before the join, or the reader would loop forever. The counts are read after it, when
    // one thread is left.
    done = true;
    reader.join();
    EXPECT_EQ(container.count(), 200);
    EXPECT_EQ(container.getAppsWithSorter(nullptr, 2).size(), 200);
    EXPECT_EQ(container.potentialRandomAppsCount(), 200);
}

} // namespace
} // namespace purgo
