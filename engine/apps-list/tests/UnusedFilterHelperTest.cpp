#include "engine/apps-list/UnusedFilterHelper.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace purgo {
namespace {

class RecordingButton final : public UnusedFilterPopupButton
{
public:
    void removeAllItems() override { titles.clear(); }
    void addItemWithTitle(const QString &title) override { titles.append(title); }
    QStringList titles{QStringLiteral("stale item")};
};

TEST(UnusedFilterHelperTest, FillsNineChoicesInOrder)
{
    RecordingButton button;
    UnusedFilterHelper().fillPopupButton(button);
    EXPECT_EQ(button.titles, (QStringList{QStringLiteral("whole time"), QStringLiteral("more than 1 day"),
                                          QStringLiteral("more than 1 week"), QStringLiteral("more than 2 weeks"),
                                          QStringLiteral("more than 1 month"), QStringLiteral("more than 3 months"),
                                          QStringLiteral("more than 6 months"), QStringLiteral("more than 1 year"),
                                          QStringLiteral("more than 2 years")}));
}

TEST(UnusedFilterHelperTest, IntervalsAndIndexesBothWays)
{
    const UnusedFilterHelper helper;
    struct Row
    {
        std::int64_t index;
        std::uint64_t seconds;
    };
    // A month is 31 days and a year 372 days.
    const Row rows[] = {{1, 86400}, {2, 604800}, {3, 1209600}, {4, 2678400},
                        {5, 8035200}, {6, 16070400}, {7, 32140800}, {8, 64281600}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(helper.intervalForIndex(row.index), row.seconds);
        EXPECT_EQ(helper.indexForInterval(row.seconds), row.index);
    }
    // The stored default selects three months.
    EXPECT_EQ(helper.indexForInterval(8035200), 5);
    // Anything else is "whole time".
    for (const std::uint64_t other : {std::uint64_t(0), std::uint64_t(90 * 86400), std::uint64_t(2592000), std::uint64_t(1)})
        EXPECT_EQ(helper.indexForInterval(other), 0) << other;
    for (const std::int64_t index : {std::int64_t(0), std::int64_t(9), std::int64_t(-1), std::int64_t(1000)})
        EXPECT_EQ(helper.intervalForIndex(index), 0u) << index;
}

} // namespace
} // namespace purgo
