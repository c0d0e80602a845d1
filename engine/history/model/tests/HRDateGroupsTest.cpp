// Days and the sessions list: sessions around midnight in two time zones, the order and IDs of
// the groups, stable order for equal dates, and the sort type kept in the user defaults.
#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/history/model/HRDateGroups.h"
#include "platform/UserDefaults.h"

namespace purgo {
namespace {

// Makes a view model of a session without items, with the given date and ID. The ID is what the
// tests recognise a session by once it has been grouped.
HRRemovalLogSessionViewModelPtr sessionAt(const QDateTime &date, qint64 id)
{
    auto session = std::make_shared<HRRemovalLogSessionImpl>(date, QUrl::fromLocalFile(QStringLiteral("/l/%1.log").arg(id)),
                                                             QList<HRLogItemPtr>{}, id, true);
    // The view model holds its session weakly: keep the sessions alive for the test's run.
    static QList<HRRemovalLogSessionPtr> keep;
    // The list is static and is not emptied, so sessions stay alive across the tests, and a view
    // model can be used for as long as a test holds it.
    keep << session;
    return HRRemovalLogViewModelFactoryImpl().makeSessionViewModel(session);
}

/// Ids of each group's sessions.
QList<QList<qint64>> idsOf(const QList<HRRemovalLogGroupViewModelPtr> &groups)
{
    QList<QList<qint64>> ids;
    for (const auto &group : groups) {
        QList<qint64> inGroup;
        // A session without an ID would show up as -1, which is in none of the expected lists.
        for (const auto &session : group->sessions())
            inGroup << session->uniqueID().value_or(-1);
        ids << inGroup;
    }
    return ids;
}

// Each row gives two local times, which are turned into UTC and grouped, so the day has to be
// worked out from the system's time zone again.
TEST(HRDateGroupComposerTest, MidnightSplitsDaysOfTheSystemsTimeZone)
{
    struct Row
    {
        const char *zone;
        QTime first; // local time on 2025-03-14
        // Days added to 2025-03-14 before the local time is applied; 1 puts the moment on the
        // 15th.
        int firstDayOffset;
        QTime second;
        int secondDayOffset;
        int groups;
    };
    const Row rows[] = {
        {"Europe/Berlin", QTime(23, 59), 0, QTime(0, 1), 1, 2},
        {"Europe/Berlin", QTime(0, 1), 0, QTime(23, 59), 0, 1},
        {"America/New_York", QTime(23, 59), 0, QTime(0, 1), 1, 2},
        {"America/New_York", QTime(0, 1), 0, QTime(23, 59), 0, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " " + row.first.toString().toStdString());
        // Has to be in place before the local times are built and until the groups are composed,
        // as both depend on it.
        test::ScopedTimeZone zone(row.zone);
        // Grouping by the UTC date would fail here. In Berlin, 23:59 on the 14th and 00:01 on the
        // 15th are 22:59 and 23:01 UTC on the same day, yet two groups are expected. 00:01 and
        // 23:59 on the 14th fall on two UTC days but make one group.
        const QDateTime a = QDateTime(QDate(2025, 3, 14).addDays(row.firstDayOffset), row.first, Qt::LocalTime).toUTC();
        const QDateTime b = QDateTime(QDate(2025, 3, 14).addDays(row.secondDayOffset), row.second, Qt::LocalTime).toUTC();
        const auto groups = HRDateGroupComposer().composeGroups({sessionAt(a, 0), sessionAt(b, 1)});
        // Stops this test before first() is called on a list that might be empty.
        ASSERT_EQ(groups.size(), row.groups);
        // The newest first; a group's date is its newest session's.
        EXPECT_EQ(groups.first()->date(), std::max(a, b));
        EXPECT_EQ(groups.first()->groupID(), 0);
    }

    // The same two moments fall on one day in one zone and on two in another.
    const QDateTime late = QDateTime(QDate(2025, 3, 14), QTime(22, 30), Qt::UTC);
    const QDateTime later = QDateTime(QDate(2025, 3, 14), QTime(23, 30), Qt::UTC);
    {
        test::ScopedTimeZone zone("Europe/Berlin"); // 23:30 and 00:30
        EXPECT_EQ(HRDateGroupComposer().composeGroups({sessionAt(late, 0), sessionAt(later, 1)}).size(), 2);
    }
    {
        test::ScopedTimeZone zone("America/New_York"); // 18:30 and 19:30
        EXPECT_EQ(HRDateGroupComposer().composeGroups({sessionAt(late, 0), sessionAt(later, 1)}).size(), 1);
    }
}

// The sessions are given out of order, with one of the previous day among them, so neither the
// order of the days nor that inside a day can come from the input.
TEST(HRDateGroupComposerTest, GroupsAreNewestDayFirstWithIDsInOrderAndStableInside)
{
    test::ScopedTimeZone zone("Europe/Berlin");
    const QDateTime day = QDateTime(QDate(2025, 3, 14), QTime(12, 0), Qt::LocalTime);
    const auto groups = HRDateGroupComposer().composeGroups({sessionAt(day.addSecs(-3600), 0), sessionAt(day.addDays(-1), 1),
                                                             sessionAt(day, 2), sessionAt(day.addSecs(3600), 3),
                                                             sessionAt(day, 4)});
    ASSERT_EQ(groups.size(), 2);
    // The first group runs 13:00, 12:00, 12:00, 11:00. Sessions 2 and 4 have the same date and
    // keep the order they were given in; an unstable sort could swap them.
    EXPECT_EQ(idsOf(groups), (QList<QList<qint64>>{{3, 2, 4, 0}, {1}}));
    EXPECT_EQ(groups[0]->groupID(), 0);
    EXPECT_EQ(groups[1]->groupID(), 1);
    EXPECT_EQ(groups[0]->date(), day.addSecs(3600));
    // Each session carries the ID of the group it was put in, not just the group itself.
    EXPECT_EQ(groups[0]->sessions().first()->groupID(), 0);
    EXPECT_EQ(groups[1]->sessions().first()->groupID(), 1);
    EXPECT_TRUE(HRDateGroupComposer().composeGroups({}).isEmpty());
}

// Gives the defaults a suite name of their own, so that the sort type stored by these tests stays
// apart from the one in regular use.
class HRLogsListProxyTest : public test::LogFixture
{
protected:
    void SetUp() override
    {
        test::LogFixture::SetUp();
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.history-test"));
    }
    void TearDown() override
    {
        platform::UserDefaults::setStandardSuiteName(QString());
        test::LogFixture::TearDown();
    }
    // Asked for anew on each call, so that it is the suite chosen in SetUp() that is used.
    static platform::UserDefaultsPtr defaults() { return platform::UserDefaults::standard(); }
};

TEST_F(HRLogsListProxyTest, TheStoredSortTypeIsReadAndWritten)
{
    struct Row
    {
        const char *name;
        std::optional<qint64> stored;
        HRLogsListProxySortType expected;
    };
    // Only 1 selects the path. A missing value and a number outside the known ones, such as 7,
    // both fall back to the date.
    const Row rows[] = {
        {"nothing stored", std::nullopt, HRLogsListProxySortType::date},
        {"0", 0, HRLogsListProxySortType::date},
        {"1", 1, HRLogsListProxySortType::path},
        {"7", 7, HRLogsListProxySortType::date},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one store, so a row without a value has to remove the key, or it would
        // read what was stored before it.
        if (row.stored)
            defaults()->set(HRLogsListProxyImpl::SortTypeKey, *row.stored);
        else
            defaults()->remove(HRLogsListProxyImpl::SortTypeKey);
        // A new proxy for each row, so that the value is read from the store and not remembered
        // from an earlier one.
        EXPECT_EQ(HRLogsListProxyImpl({}).sortType(), row.expected);
    }

    defaults()->remove(HRLogsListProxyImpl::SortTypeKey);
    const QList<HRRemovalLogSessionViewModelPtr> items{sessionAt(test::fixedMoment(), 1), sessionAt(test::fixedMoment(5), 0)};
    HRLogsListProxyImpl proxy(items);
    proxy.setSortType(HRLogsListProxySortType::path);
    EXPECT_EQ(proxy.sortType(), HRLogsListProxySortType::path);
    // The setter writes at once, which is how a proxy created afterwards, as on the next line,
    // starts with the same type.
    EXPECT_EQ(defaults()->value(HRLogsListProxyImpl::SortTypeKey).toLongLong(), 1);
    EXPECT_EQ(HRLogsListProxyImpl({}).sortType(), HRLogsListProxySortType::path); // the next opening
    proxy.setSortType(HRLogsListProxySortType::date);
    EXPECT_EQ(defaults()->value(HRLogsListProxyImpl::SortTypeKey).toLongLong(), 0);
    // The proxy never reorders its items.
    EXPECT_EQ(proxy.items(), items);
}

} // namespace
} // namespace purgo
