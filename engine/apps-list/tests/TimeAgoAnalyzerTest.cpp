#include "engine/apps-list/TimeAgoAnalyzer.h"
#include "platform/Clock.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <string_view>

#include <ctime>

namespace purgo {
namespace {

using Case = TimeAgoAnalyzerResult::Case;

/// Runs a test in one time zone (a POSIX TZ string) and puts the old one back.
class ZoneGuard
{
public:
    explicit ZoneGuard(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~ZoneGuard()
    {
        m_had ? qputenv("TZ", m_old) : qunsetenv("TZ");
        ::tzset();
    }
    ZoneGuard(const ZoneGuard &) = delete;
    ZoneGuard &operator=(const ZoneGuard &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

/// A clock standing at a local date and time of the current zone.
std::shared_ptr<platform::ManualClock> clockAt(QDate day, QTime time)
{
    return std::make_shared<platform::ManualClock>(QDateTime(day, time).toUTC());
}

QDateTime local(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// UTC, and a zone far east with daylight saving, so local midnight is not UTC midnight.
constexpr const char *zones[] = {"UTC0", "AEST-10AEDT,M10.1.0,M4.1.0/3"};

TEST(TimeAgoAnalyzerTest, BucketsOfDatesSeenAtHalfPastTen)
{
    for (const char *zone : zones) {
        const ZoneGuard guard(zone);
        // The seconds of the current minute are left out of the seconds since midnight.
        EXPECT_EQ(TimeAgoAnalyzer(clockAt(QDate(2026, 11, 18), QTime(10, 30, 42))).secondsSinceMidnight(), 37800.0);
        const TimeAgoAnalyzer analyzer(clockAt(QDate(2026, 11, 18), QTime(10, 30)));
        EXPECT_EQ(analyzer.secondsSinceMidnight(), 37800.0) << zone;
        EXPECT_EQ(analyzer.currentYear(), 2026);

        const QDateTime midnight = local(2026, 11, 18);
        struct Row
        {
            const char *what;
            QDateTime date;
            TimeAgoAnalyzerResult expected;
        };
        const Row rows[] = {
            {"00:10 today", local(2026, 11, 18, 0, 10), TimeAgoAnalyzerResult::of(Case::today)},
            {"an hour ahead", local(2026, 11, 18, 11, 30), TimeAgoAnalyzerResult::of(Case::today)},
            {"next year", local(2027, 2, 1), TimeAgoAnalyzerResult::of(Case::today)},
            {"23:50 the day before", local(2026, 11, 17, 23, 50), TimeAgoAnalyzerResult::of(Case::yesterday)},
            {"one second before 7 days", midnight.addSecs(-604799), TimeAgoAnalyzerResult::of(Case::previous7Days)},
            {"exactly 7 days", midnight.addSecs(-604800), TimeAgoAnalyzerResult::of(Case::previous30Days)},
            {"one second before 30 days", midnight.addSecs(-2591999), TimeAgoAnalyzerResult::of(Case::previous30Days)},
            {"October", local(2026, 10, 10), TimeAgoAnalyzerResult::mounth(10)},
            {"January 1st", local(2026, 1, 1), TimeAgoAnalyzerResult::mounth(1)},
            {"last New Year's Eve", local(2025, 12, 31, 23, 59), TimeAgoAnalyzerResult::year(2025)},
            {"Y - 10", local(2016, 6, 1), TimeAgoAnalyzerResult::year(2016)},
            {"Y - 11", local(2015, 12, 31), TimeAgoAnalyzerResult::of(Case::eldest)},
            {"long ago", local(1990, 1, 1), TimeAgoAnalyzerResult::of(Case::eldest)},
            {"the last second of September", local(2026, 10, 1).addSecs(-1), TimeAgoAnalyzerResult::mounth(9)},
            {"October 1st at midnight", local(2026, 10, 1), TimeAgoAnalyzerResult::mounth(10)},
            {"the first second of Y - 10", local(2016, 1, 1), TimeAgoAnalyzerResult::year(2016)},
            {"the last second of Y - 11", local(2016, 1, 1).addSecs(-1), TimeAgoAnalyzerResult::of(Case::eldest)},
            // The month of a date given in UTC is its month in local time.
            {"30 September 20:00 UTC", QDateTime(QDate(2026, 9, 30), QTime(20, 0), Qt::UTC),
             TimeAgoAnalyzerResult::mounth(std::string_view(zone) == "UTC0" ? 9 : 10)},
        };
        for (const Row &row : rows)
            EXPECT_EQ(analyzer.resultForDate(row.date), row.expected) << zone << ": " << row.what;
    }
}

TEST(TimeAgoAnalyzerTest, TheStartOfALongMonthStaysWithTheLastThirtyDays)
{
    for (const char *zone : zones) {
        const ZoneGuard guard(zone);
        // The 1st at 00:00 seen on the 31st lies 30 days before midnight: outside the window, and
        // the current month has no section of its own.
        const TimeAgoAnalyzer lateInMonth(clockAt(QDate(2026, 10, 31), QTime(10, 30)));
        EXPECT_EQ(lateInMonth.resultForDate(local(2026, 10, 1)), TimeAgoAnalyzerResult::of(Case::previous30Days)) << zone;
        EXPECT_EQ(lateInMonth.resultForDate(local(2026, 9, 30, 23)), TimeAgoAnalyzerResult::mounth(9)) << zone;
    }
    // Across the 25-hour day at the end of summer time (Central Europe: 25 October 2026), 00:30
    // on the 1st lies more than 30 days before the midnight of the 31st.
    const ZoneGuard guard("CET-1CEST,M3.5.0,M10.5.0/3");
    const TimeAgoAnalyzer afterChange(clockAt(QDate(2026, 10, 31), QTime(8, 0)));
    EXPECT_EQ(afterChange.resultForDate(local(2026, 10, 1, 0, 30)), TimeAgoAnalyzerResult::of(Case::previous30Days));
}

QStringList titlesOf(const QList<TimeAgoAnalyzer::Section> &sections)
{
    QStringList titles;
    for (const auto &section : sections)
        titles.append(section.second);
    return titles;
}

TEST(TimeAgoAnalyzerTest, SectionListHoldsTheEarlierMonthsAndTenYears)
{
    const ZoneGuard guard(zones[0]);
    const QLocale system = QLocale::system();
    const auto monthName = [&](int month) {
        QString name = system.standaloneMonthName(month, QLocale::LongFormat);
        name[0] = name[0].toUpper();
        return name;
    };

    const TimeAgoAnalyzer november(clockAt(QDate(2026, 11, 18), QTime(10, 30)));
    const auto sections = november.sectionList();
    QStringList expected{QStringLiteral("Today"), QStringLiteral("Yesterday"), QStringLiteral("Previous 7 Days"),
                         QStringLiteral("Previous 30 Days")};
    for (int month = 10; month >= 1; --month)
        expected.append(monthName(month));
    for (int year = 2025; year >= 2016; --year)
        expected.append(QString::number(year));
    expected.append(QStringLiteral("Over a Year Ago"));
    EXPECT_EQ(titlesOf(sections), expected);
    ASSERT_EQ(sections.size(), 25);
    EXPECT_EQ(sections[4].first, TimeAgoAnalyzerResult::mounth(10));
    EXPECT_EQ(sections[13].first, TimeAgoAnalyzerResult::mounth(1));
    EXPECT_EQ(sections[14].first, TimeAgoAnalyzerResult::year(2025));
    EXPECT_EQ(sections.last().first, TimeAgoAnalyzerResult::of(Case::eldest));
    if (system.language() == QLocale::C || system.language() == QLocale::English)
        EXPECT_EQ(sections[4].second, QStringLiteral("October"));

    const TimeAgoAnalyzer january(clockAt(QDate(2027, 1, 20), QTime(10, 30)));
    const QStringList januaryTitles = titlesOf(january.sectionList());
    ASSERT_EQ(januaryTitles.size(), 15);
    EXPECT_EQ(januaryTitles[4], QStringLiteral("2026"));
    EXPECT_EQ(januaryTitles[13], QStringLiteral("2017"));
    // 12,345 years on, the year keeps its digits without grouping.
    EXPECT_EQ(TimeAgoAnalyzer(clockAt(QDate(12345, 1, 2), QTime(1, 0))).sectionList()[4].second, QStringLiteral("12344"));
}

TEST(TimeAgoAnalyzerTest, ResultsAreEqualByCaseAndNumber)
{
    EXPECT_EQ(TimeAgoAnalyzerResult::mounth(3), TimeAgoAnalyzerResult::mounth(3));
    EXPECT_NE(TimeAgoAnalyzerResult::mounth(3), TimeAgoAnalyzerResult::mounth(4));
    EXPECT_NE(TimeAgoAnalyzerResult::mounth(3), TimeAgoAnalyzerResult::year(3));
    EXPECT_EQ(qHash(TimeAgoAnalyzerResult::year(2020)), qHash(TimeAgoAnalyzerResult::year(2020)));
    QHash<TimeAgoAnalyzerResult, int> table{{TimeAgoAnalyzerResult::year(2020), 1},
                                            {TimeAgoAnalyzerResult::of(Case::today), 2}};
    EXPECT_EQ(table.value(TimeAgoAnalyzerResult::year(2020)), 1);
    EXPECT_EQ(table.value(TimeAgoAnalyzerResult::year(2021)), 0);
}

} // namespace
} // namespace purgo
