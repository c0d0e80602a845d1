/*
 * Checks three small shared types: when a category selection counts as empty, how sections flatten
 * into one list of rows, and when the shared services call their makers. The services test counts
 * calls to the makers, which shows what is built at once and what waits for a first read.
 */
#include "engine/files/SelectionRecords.h"
#include "engine/files/SharedServices.h"

#include <variant>
#include <gtest/gtest.h>

namespace purgo {
// Stand-ins for the promotion subsystem's types, complete only inside this test.
class RateManager
{
public:
    // Takes the running number of the maker's call, so a second manager would differ from the
    // first.
    int id = 0;
};
class TQAnalyticsCenter
{
};
} // namespace purgo

using namespace purgo;

namespace {

TEST(CategorySelectionInfoTest, EmptyOnlyWithoutCountAndSize)
{
    CategorySelectionInfo info;
    EXPECT_TRUE(info.isEmpty());
    EXPECT_FALSE(info.isApplications);
    EXPECT_FALSE(info.isUpdates);
    info.size = 10;
    EXPECT_FALSE(info.isEmpty()) << "a count of 0 with a size is not empty";
    // Starting again from a fresh value makes the count the one field that is set.
    info = CategorySelectionInfo{};
    info.count = 1;
    EXPECT_FALSE(info.isEmpty());
}

TEST(ItemsSectionTest, FlattensNonEmptySectionsWithTheirNames)
{
    using Section = ItemsSection<int>;
    Section a(QStringLiteral("A"));
    a.add(1);
    a.add(2);
    Section b(QStringLiteral("B"));
    Section unnamed;
    unnamed.add(3);

    // Names and items share one list, hence the variant. Section a gives "A", 1 and 2, b drops
    // out, and the unnamed one gives 3.
    std::vector<std::variant<QString, int>> rows;
    Section::addItemsFromSections(Section::filterNotEmptySections({a, b, unnamed}), rows);
    EXPECT_EQ(rows, (std::vector<std::variant<QString, int>>{QStringLiteral("A"), 1, 2, 3}))
        << "an empty section adds nothing, one without a name only its items";
}

TEST(SharedServicesTest, RateIsMadeOnceAndCanBeReplaced)
{
    int made = 0;
    int analyticsMade = 0;
    SharedServices services(
        [&] {
            auto manager = std::make_shared<RateManager>();
            manager->id = ++made;
            return manager;
        },
        [&] {
            ++analyticsMade;
            return std::make_shared<TQAnalyticsCenter>();
        });
    EXPECT_EQ(analyticsMade, 1) << "the analytics centre comes with the instance";
    EXPECT_EQ(made, 0) << "the rate manager waits for its first read";
    const auto first = services.rate();
    // Compares pointers: the second read must return the same object without another call to the
    // maker.
    EXPECT_EQ(services.rate(), first);
    EXPECT_EQ(made, 1);

    auto other = std::make_shared<RateManager>();
    services.setRate(other);
    EXPECT_EQ(services.rate(), other);
    EXPECT_EQ(services.analyticsService(), services.analyticsService());
    EXPECT_TRUE(services.analyticsService());

    // Without makers both stay empty.
    SharedServices empty({}, {});
    EXPECT_FALSE(empty.rate());
    EXPECT_FALSE(empty.analyticsService());
    EXPECT_EQ(&SharedServices::shared(), &SharedServices::shared());
}

} // namespace
