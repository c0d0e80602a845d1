/*
 * Checks two keyed containers that build a value the first time a key is asked for. The plain
 * collector calls its factory for a missing key and returns a reference to the stored value, while
 * a separate lookup returns a pointer and never builds. The specified collector hands out one
 * shared set per key, so additions made through one handle show in the next lookup.
 */
#include "foundation/collectors/Collectors.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QString>

#include <gtest/gtest.h>

#include <memory>

using namespace purgo;

TEST(CollectorTest, BuildsAMissingValueOnceAndLookupNeverCreates)
{
    int built = 0;
    Collector<QString, int> collector([&] {
        ++built;
        return 7;
    });

    EXPECT_EQ(collector.existingValueForKey(QStringLiteral("a")), nullptr);
    EXPECT_TRUE(collector.isEmpty()) << "a plain lookup must not store anything";

    // The factory gives 7 and the reference lets the stored value be raised to 8. A copy would
    // leave 7 for the next line.
    collector.valueForKey(QStringLiteral("a")) += 1;
    EXPECT_EQ(collector.valueForKey(QStringLiteral("a")), 8);
    EXPECT_EQ(built, 1);
    ASSERT_NE(collector.existingValueForKey(QStringLiteral("a")), nullptr);

    collector.valueForKey(QStringLiteral("b"));
    int pairs = 0;
    collector.forEach([&](const QString &, int) { ++pairs; });
    EXPECT_EQ(pairs, 2);

    collector.removeValueForKey(QStringLiteral("a"));
    EXPECT_EQ(collector.existingValueForKey(QStringLiteral("a")), nullptr);
    collector.removeAll();
    EXPECT_TRUE(collector.isEmpty());
    collector.valueForKey(QStringLiteral("a"));
    // Built for "a", for "b", and for "a" again after removal.
    EXPECT_EQ(built, 3) << "a removed key is built again";
}

TEST(CollectorTest, SpecifiedCollectorSharesOneSetPerKey)
{
    struct Item
    {
        int n;
    };
    SpecifiedCollector<QString, std::shared_ptr<const Item>> collector;
    auto first = collector.valueForKey(QStringLiteral("x"));
    auto other = collector.valueForKey(QStringLiteral("y"));
    EXPECT_NE(first, other) << "each key gets its own set";
    EXPECT_TRUE(first->allElements().empty()) << "an empty set lists no element (not nothing)";
    EXPECT_FALSE(first->anyElement().has_value());

    const auto item = std::make_shared<const Item>(Item{1});
    first->add(item);
    first->add(item);
    // Elements are told apart by pointer, not by content: the repeated item counts once and this
    // one separately, giving 2.
    first->add(std::make_shared<const Item>(Item{1})); // equal value, other object
    EXPECT_EQ(collector.valueForKey(QStringLiteral("x"))->count(), 2u);
    EXPECT_EQ(collector.valueForKey(QStringLiteral("x"))->anyElement().value(), item);
    EXPECT_TRUE(other->allElements().empty());
}
