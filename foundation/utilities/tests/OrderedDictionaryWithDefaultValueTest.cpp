// The ordered table with a default value: order and duplicates kept in the lists, the last pair
// winning the lookup, and both ways of choosing the default.
#include "foundation/utilities/OrderedDictionaryWithDefaultValue.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QString>

namespace purgo {
namespace {

using Titles = OrderedDictionaryWithDefaultValue<int, QString>;

// A table of two distinct keys shows where the default comes from when a lookup misses.
TEST(OrderedDictionaryWithDefaultValueTest, UseLastAnswersMissingKeysWithTheLastPairsValue)
{
    // The carried "Z" is passed over because there is a last pair: its value "B" becomes the
    // default, so key 7 answers "B" although it is in neither list.
    const Titles titles({{1, QStringLiteral("A")}, {2, QStringLiteral("B")}},
                        Titles::Default::useLast(QStringLiteral("Z")));
    EXPECT_EQ(titles[2], QStringLiteral("B"));
    EXPECT_EQ(titles[7], QStringLiteral("B"));
    EXPECT_EQ(titles[1], QStringLiteral("A"));
    EXPECT_EQ(titles.allKeys(), (QList<int>{1, 2}));
    EXPECT_EQ(titles.allValues(), (QList<QString>{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(titles.defaultValue(), QStringLiteral("B"));
}

TEST(OrderedDictionaryWithDefaultValueTest, EmptyPairListFallsBackToTheCarriedValue)
{
    // With no pairs there is no last value to take, so the carried "Z" becomes the default and
    // answers for 0 and -3 alike.
    const Titles titles({}, Titles::Default::useLast(QStringLiteral("Z")));
    EXPECT_EQ(titles[0], QStringLiteral("Z"));
    EXPECT_EQ(titles[-3], QStringLiteral("Z"));
    EXPECT_TRUE(titles.allKeys().isEmpty());
    EXPECT_TRUE(titles.allValues().isEmpty());
    EXPECT_TRUE(titles.dict().isEmpty());
}

TEST(OrderedDictionaryWithDefaultValueTest, DuplicateKeysStayInTheListsAndTheLastWinsTheLookup)
{
    // Both pairs share key 1. The lists keep two entries in the order given, while the dictionary
    // keeps one, holding the later "C".
    const Titles titles({{1, QStringLiteral("A")}, {1, QStringLiteral("C")}},
                        Titles::Default::value(QStringLiteral("Z")));
    EXPECT_EQ(titles.allKeys(), (QList<int>{1, 1}));
    EXPECT_EQ(titles.allValues(), (QList<QString>{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(titles[1], QStringLiteral("C"));
    EXPECT_EQ(titles[2], QStringLiteral("Z"));
    EXPECT_EQ(titles.dict().size(), 1);
    EXPECT_EQ(titles.defaultValue(), QStringLiteral("Z"));
}

TEST(OrderedDictionaryWithDefaultValueTest, CopiesAreIndependentValuesWithTextKeys)
{
    using Order = OrderedDictionaryWithDefaultValue<QString, int>;
    const Order original({{QStringLiteral("b"), 2}, {QStringLiteral("a"), 1}}, Order::Default::value(-1));
    Order copy = original;
    // Assignment replaces pairs and default together: the copy now answers 3 for "b", the value of
    // its own last pair, while the original still answers -1 for "c".
    copy = Order({{QStringLiteral("c"), 3}}, Order::Default::useLast(0));
    EXPECT_EQ(original.allKeys(), (QList<QString>{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(original[QStringLiteral("c")], -1);
    EXPECT_EQ(copy[QStringLiteral("b")], 3);
}

} // namespace
} // namespace purgo
