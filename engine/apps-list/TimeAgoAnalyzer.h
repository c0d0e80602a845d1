#pragma once

#include "platform/Clock.h"

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>

namespace purgo {

/// How long ago a date lies, as the date sections of the lists show it: today, yesterday, the
/// previous 7 and 30 days, a month of the current year, one of the ten previous years, or older.
/// Equal when the case and, for `mounth` and `year`, the number are equal.
struct TimeAgoAnalyzerResult
{
    enum class Case { mounth, year, today, yesterday, previous7Days, previous30Days, eldest };

    Case kind = Case::eldest;
    /// The month (1–12) of `mounth`, the calendar year of `year`; 0 otherwise.
    int number = 0;

    [[nodiscard]] static TimeAgoAnalyzerResult mounth(int month) { return {Case::mounth, month}; }
    [[nodiscard]] static TimeAgoAnalyzerResult year(int year) { return {Case::year, year}; }
    [[nodiscard]] static TimeAgoAnalyzerResult of(Case kind) { return {kind, 0}; }

    friend bool operator==(const TimeAgoAnalyzerResult &, const TimeAgoAnalyzerResult &) = default;
};

[[nodiscard]] inline size_t qHash(const TimeAgoAnalyzerResult &result, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(result.kind), result.number);
}

/// Puts dates into time-ago buckets measured from the midnight before its creation, and gives the
/// ordered buckets with their section titles. Local time of the system time zone, Gregorian
/// calendar; "now" is the clock's time at the creation, so every date of one list build is
/// measured from the same moment as the midnight is.
///
///     const TimeAgoAnalyzer analyzer;
///     for (const auto &[bucket, title] : analyzer.sectionList()) …
///     analyzer.resultForDate(item->getLastAccessDate().value());
///
/// Immutable after creation; may be used from any thread.
class TimeAgoAnalyzer final
{
public:
    using Section = std::pair<TimeAgoAnalyzerResult, QString>;

    explicit TimeAgoAnalyzer(platform::ClockPtr clock = platform::Clock::defaultClock());

    /// The seconds from the last midnight to the creation, in whole minutes.
    [[nodiscard]] double secondsSinceMidnight() const { return m_secondsSinceMidnight; }
    /// The year of the creation.
    [[nodiscard]] std::optional<int> currentYear() const { return m_currentYear; }

    /// The bucket of `date`: a future date is `today`; a date of the current month older than
    /// 30 days is `previous30Days` (the current month has no section of its own).
    [[nodiscard]] TimeAgoAnalyzerResult resultForDate(const QDateTime &date) const;

    /// Today, yesterday, the previous 7 and 30 days, the earlier months of the current year from
    /// the latest back (stand-alone names, capitalised), the ten previous years from the latest
    /// back (digits), then "Over a Year Ago".
    [[nodiscard]] QList<Section> sectionList() const;

    /// The title of `eldest` and of every date without a section; not localised.
    [[nodiscard]] static QString eldestTitle() { return QStringLiteral("Over a Year Ago"); }

private:
    /// Year and month of `date` in local time, by the month and year starts found at creation;
    /// none when `date` lies outside them (the caller then asks the calendar).
    [[nodiscard]] std::optional<std::pair<int, int>> yearAndMonthFromStarts(qint64 msecs) const;

    QDateTime m_now;
    double m_secondsSinceMidnight = 0;
    std::optional<int> m_currentYear;
    int m_currentMonth = 0;
    /// The first local moments (milliseconds since the epoch) of the years Y − 11 to Y + 1, and of
    /// the months of the current year Y with that of the next year last: a date's year and month
    /// without a time-zone conversion per date. Empty when a start cannot be made.
    QList<qint64> m_yearStarts;
    QList<qint64> m_monthStarts;
};

} // namespace purgo
