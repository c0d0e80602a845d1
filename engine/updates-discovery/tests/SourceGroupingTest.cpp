/*
 * Checks three ways of dividing a list of updates into groups: by source class, by download size
 * and by release date. Source and date grouping return ready sections with a title and items,
 * while size grouping fills a map that the caller owns. In all three the items of a group keep the
 * order of the input list. Date grouping depends on the current time, so it is given a manual
 * clock.
 */
#include "platform/Clock.h"
#include "engine/updates-discovery/UpdateSourceGrouping.h"

#include "engine/apps-list/TimeAgoAnalyzer.h"
#include "engine/updates-core/ApplicationUpdate.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Only name, type and size vary; path and bundle ID are built from the name, so the name is enough
// to recognise an item later.
UpdaterItemPtr item(const QString &name, UpdaterItemType type, quint64 size = 0)
{
    return ApplicationUpdate::make({.path = QStringLiteral("/Applications/") + name + QStringLiteral(".app"),
                                    .bundleID = QStringLiteral("com.example.") + name,
                                    .type = type,
                                    .currentVersion = QStringLiteral("1"),
                                    .updateVersion = QStringLiteral("2"),
                                    .updateSize = size});
}

// Keeps the last path component, so "/Applications/mas.app" is compared as "mas.app".
QStringList paths(const std::vector<UpdaterItemPtr> &items)
{
    QStringList out;
    for (const auto &i : items)
        out.append(i->path().section(QLatin1Char('/'), -1));
    return out;
}

TEST(SourceGroupingTest, SectionsFollowTheSourceClassOrderAndKeepListOrder)
{
    // The sources are mixed on purpose: "mas" and "ios" are apart in the input but share the first
    // section, and the sparkle item comes first yet lands in the second. The TestFlight item is in
    // neither.
    const auto sections = groupUpdatesBySource({item(QStringLiteral("s"), UpdaterItemType::sparkle),
                                                item(QStringLiteral("tf"), UpdaterItemType::testFlight),
                                                item(QStringLiteral("mas"), UpdaterItemType::appStore),
                                                item(QStringLiteral("brew"), UpdaterItemType::homebrew),
                                                item(QStringLiteral("ios"), UpdaterItemType::iOS),
                                                item(QStringLiteral("e"), UpdaterItemType::electron)});
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0]->title(), QStringLiteral("Updates from the App Store"));
    EXPECT_EQ(paths(sections[0]->items()), (QStringList{QStringLiteral("mas.app"), QStringLiteral("ios.app")}));
    EXPECT_TRUE(sections[0]->selectable());
    EXPECT_EQ(sections[1]->title(), QStringLiteral("Updates from developer sites"));
    EXPECT_EQ(paths(sections[1]->items()),
              (QStringList{QStringLiteral("s.app"), QStringLiteral("brew.app"), QStringLiteral("e.app")}));

    // With nothing but a TestFlight item there is no section at all, not an empty one.
    EXPECT_TRUE(groupUpdatesBySource({item(QStringLiteral("tf"), UpdaterItemType::testFlight)}).empty());
    EXPECT_EQ(updateSourceTypeTitle(UpdateSourceType::manualyInternet), QStringLiteral("Manually updates from developer sites"));
}

TEST(SourceGroupingTest, SizeClassesAtTheirBoundaries)
{
    struct Row { quint64 size; SortBySizeRange range; };
    // Every lower bound belongs to its class and every upper bound to the next: 99'999 is still
    // under 100 KB, while 100'000 already counts as under 1 MB.
    const Row rows[] = {
        {0, SortBySizeRange::less100KB},         {99'999, SortBySizeRange::less100KB},
        {100'000, SortBySizeRange::less1MB},     {999'999, SortBySizeRange::less1MB},
        {1'000'000, SortBySizeRange::less10MB},  {99'999'999, SortBySizeRange::less100MB},
        {100'000'000, SortBySizeRange::less1GB}, {999'999'999, SortBySizeRange::less1GB},
        {1'000'000'000, SortBySizeRange::more1GB},
    };
    for (const Row &row : rows) {
        // A fresh map for each row, so a size of 1 proves that the item went into a single class.
        std::map<SortBySizeRange, std::vector<UpdaterItemPtr>> buckets;
        // The units are decimal. With 1024 as the first unit the 100 KB bound would be 102'400,
        // and the row for 100'000 would fall one class lower.
        bucketUpdatesBySize({item(QStringLiteral("a"), UpdaterItemType::sparkle, row.size)}, 1000, 1'000'000, buckets);
        ASSERT_EQ(buckets.size(), 1u);
        EXPECT_EQ(buckets.begin()->first, row.range) << row.size;
    }

    // Items are appended to what the caller passed, in list order; a unit of 0 takes nothing.
    std::map<SortBySizeRange, std::vector<UpdaterItemPtr>> buckets{{SortBySizeRange::less100KB, {item(QStringLiteral("old"), UpdaterItemType::sparkle)}}};
    bucketUpdatesBySize({item(QStringLiteral("x"), UpdaterItemType::sparkle, 5), item(QStringLiteral("y"), UpdaterItemType::sparkle, 6)},
                        1000, 1'000'000, buckets);
    // The item already in the bucket stays in front; the call adds to the map and does not clear
    // it.
    EXPECT_EQ(paths(buckets[SortBySizeRange::less100KB]),
              (QStringList{QStringLiteral("old.app"), QStringLiteral("x.app"), QStringLiteral("y.app")}));
    std::map<SortBySizeRange, std::vector<UpdaterItemPtr>> zero;
    // With both units 0 the bounds are 0 as well, and a size of 0 is not below 0, so the item
    // falls through to the last class.
    bucketUpdatesBySize({item(QStringLiteral("z"), UpdaterItemType::sparkle, 0)}, 0, 0, zero);
    EXPECT_EQ(zero.begin()->first, SortBySizeRange::more1GB);
    EXPECT_EQ(sortBySizeRangeTitle(SortBySizeRange::less1MB), QStringLiteral("From 100 KB to 1 MB"));
}

// Like `item`, but with a date in place of type and size; `std::nullopt` makes an update without
// one.
UpdaterItemPtr dated(const QString &name, std::optional<QDateTime> date)
{
    return ApplicationUpdate::make({.path = QStringLiteral("/Applications/") + name + QStringLiteral(".app"),
                                    .bundleID = QStringLiteral("com.example.") + name,
                                    .type = UpdaterItemType::sparkle,
                                    .currentVersion = QStringLiteral("1"),
                                    .updateVersion = QStringLiteral("2"),
                                    .updateDate = std::move(date)});
}

TEST(SourceGroupingTest, DateSectionsWalkTheTimeAgoPeriods)
{
    // Seen on 18 November 2026 at 10:30 UTC (the test's local zone is whatever the machine has:
    // the dates lie well inside their periods either way).
    const QDateTime now(QDate(2026, 11, 18), QTime(10, 30), Qt::UTC);
    // Fixes the present, so "Today" and the month sections do not depend on the day the test runs.
    const auto clock = std::make_shared<platform::ManualClock>(now);
    // Seven updates, deliberately not in date order. They make five sections, since "undated"
    // joins "now" and "ancient" joins "old".
    const auto sections = groupUpdatesByDate({dated(QStringLiteral("old"), QDateTime(QDate(2001, 6, 1), QTime(12, 0), Qt::UTC)),
                                              dated(QStringLiteral("undated"), std::nullopt),
                                              dated(QStringLiteral("march"), QDateTime(QDate(2026, 3, 15), QTime(12, 0), Qt::UTC)),
                                              dated(QStringLiteral("week"), now.addDays(-4)),
                                              dated(QStringLiteral("y2020"), QDateTime(QDate(2020, 6, 1), QTime(12, 0), Qt::UTC)),
                                              dated(QStringLiteral("now"), now.addSecs(-60)),
                                              dated(QStringLiteral("ancient"), QDateTime(QDate(1990, 6, 1), QTime(12, 0), Qt::UTC))},
                                             clock);
    QStringList titles;
    for (const auto &section : sections) {
        titles.append(section->title());
        EXPECT_TRUE(section->selectable());
    }
    // Entry 4 is October and each further entry goes one month back, so March is seven later, at
    // 11. Taking the title from the analyzer with the same clock keeps the month's wording out of
    // this test.
    const QString march = TimeAgoAnalyzer(clock).sectionList().at(4 + 7).second; // October … March
    // Sections run from newest to oldest whatever the input order, and periods without updates
    // leave no gap or empty section. The year 2020 has a section of its own, while 2001 and 1990
    // share the last one.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Today"), QStringLiteral("Previous 7 Days"), march,
                                   QStringLiteral("2020"), QStringLiteral("Over a Year Ago")}));
    // Must stop the test on a mismatch, because the lines below index up to 4.
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(paths(sections[0]->items()), (QStringList{QStringLiteral("undated.app"), QStringLiteral("now.app")}))
        << "an undated update counts as released now; list order is kept";
    // List order again, not a sort by date within the section.
    EXPECT_EQ(paths(sections[4]->items()), (QStringList{QStringLiteral("old.app"), QStringLiteral("ancient.app")}));
    // No updates give no sections, so a caller need not filter out empty ones.
    EXPECT_TRUE(groupUpdatesByDate({}, clock).empty());
}

} // namespace
} // namespace purgo
