/*
 * Checks that ChangedBundleIds keys its pairs by the new identifier and that pairs recorded from
 * several threads at once are all kept.
 */
#include "engine/files/ChangedBundleIds.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace purgo;

TEST(ChangedBundleIdsTest, OneKeyPerNewIdentifier)
{
    ChangedBundleIds ids;
    EXPECT_TRUE(ids.arrayChangedBundleIds().isEmpty());

    ids.addWithOld(QStringLiteral("A1B2C3D4E5.com.x"), QStringLiteral("com.x"));
    ids.addWithOld(QStringLiteral("group.com.x"), QStringLiteral("com.x"));
    ids.addWithOld(QStringLiteral("group.com.x"), QStringLiteral("com.y"));

    // Three pairs name two new identifiers, hence two keys; they are sorted so that the comparison
    // does not depend on the order returned.
    QStringList keys = ids.arrayChangedBundleIds();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("com.x"), QStringLiteral("com.y")}));
    EXPECT_EQ(ids.oldIdFor(QStringLiteral("com.x")), QStringLiteral("group.com.x")) << "the later pair wins";
}

TEST(ChangedBundleIdsTest, ConcurrentRecordingLosesNoPair)
{
    ChangedBundleIds ids;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < 500; ++i)
                ids.addWithOld(QStringLiteral("old"), QStringLiteral("new.%1.%2").arg(t).arg(i));
        });
    }
    for (auto &thread : threads)
        thread.join();
    // The threads write distinct new identifiers, new.0.0 to new.7.499, so no pair replaces
    // another and 4000 remain.
    EXPECT_EQ(ids.arrayChangedBundleIds().size(), 8 * 500);
}
