/*
 * Sorts dates into the time-ago sections of a list and gives those sections in display order. The
 * constructor reads the clock once and works out the local starts of thirteen years and of the
 * current year's months, so that a lookup is normally two binary searches. resultForDate tests the
 * day windows by elapsed seconds first, then the month and year, and asks the calendar only when
 * the starts give no answer. sectionList must offer the same months and years that resultForDate
 * can return, so their ranges have to change together.
 */
#include "engine/apps-list/TimeAgoAnalyzer.h"

#include "engine/texts/AppsListLocalizable.h"
#include "platform/Clock.h"

#include <QtCore/QCalendar>
#include <QtCore/QLocale>

#include <algorithm>
#include <tuple>

namespace purgo {

namespace {

constexpr qint64 secondsPerDay = 86400;

QString capitalised(QString name)
{
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

} // namespace

TimeAgoAnalyzer::TimeAgoAnalyzer(platform::ClockPtr clock)
    : m_now((clock ? clock : platform::Clock::system())->now())
{
    const QDateTime now = m_now.toLocalTime();
    const QTime time = now.time();
    m_secondsSinceMidnight = double((time.hour() * 60 + time.minute()) * 60);
    const QDate today = now.date();
    if (today.isValid()) {
        m_currentYear = today.year();
        m_currentMonth = today.month();
        // A day's first moment in local time (after a gap at midnight, the first valid one).
        const auto startOf = [](int year, int month) -> std::optional<qint64> {
            const QDateTime start(QDate(year, month, 1), QTime(0, 0));
            // Both checks count: a start that lands on another date would put dates into the wrong
            // month or year, so it is treated as no start.
            if (!start.isValid() || start.date() != QDate(year, month, 1))
                return std::nullopt;
            return start.toMSecsSinceEpoch();
        };
        QList<qint64> years;
        QList<qint64> months;
        bool complete = true;
        // With 2024 as the current year the starts run from 2013 to 2025. The last one only closes
        // the range, and the loop stops at the first start that cannot be made.
        for (int year = today.year() - 11; year <= today.year() + 1 && complete; ++year) {
            const std::optional<qint64> start = startOf(year, 1);
            complete = start.has_value();
            years.append(start.value_or(0));
        }
        for (int month = 1; month <= 12 && complete; ++month) {
            const std::optional<qint64> start = startOf(today.year(), month);
            complete = start.has_value();
            months.append(start.value_or(0));
        }
        // The two lists are filled together or stay empty together, so testing one for emptiness
        // is enough. The next January closes December.
        if (complete) {
            months.append(years.last());
            m_yearStarts = std::move(years);
            m_monthStarts = std::move(months);
        }
    }
}

std::optional<std::pair<int, int>> TimeAgoAnalyzer::yearAndMonthFromStarts(qint64 msecs) const
{
    // Inside this range the search below finds a position past the first start, so stepping back
    // by one stays within the list.
    if (m_yearStarts.isEmpty() || msecs < m_yearStarts.first() || msecs >= m_yearStarts.last())
        return std::nullopt;
    const int firstYear = *m_currentYear - 11;
    // The last start at or before the date.
    const auto year = std::upper_bound(m_yearStarts.cbegin(), m_yearStarts.cend(), msecs) - 1;
    // With 2024 as the current year, a date in 2020 finds the start at index 7, and 2013 + 7 gives
    // 2020.
    const int y = firstYear + int(year - m_yearStarts.cbegin());
    if (y != *m_currentYear)
        return std::pair{y, 0};
    const auto month = std::upper_bound(m_monthStarts.cbegin(), m_monthStarts.cend(), msecs) - 1;
    return std::pair{y, 1 + int(month - m_monthStarts.cbegin())};
}

TimeAgoAnalyzerResult TimeAgoAnalyzer::resultForDate(const QDateTime &date) const
{
    using Case = TimeAgoAnalyzerResult::Case;
    const double elapsed = double(date.secsTo(m_now));
    const double s = m_secondsSinceMidnight;
    if (elapsed < s)
        return TimeAgoAnalyzerResult::of(Case::today);
    // Each window begins where the one before it ended. At 10:00 s is 36000: a date 40000 seconds
    // back lies 4000 before midnight and is yesterday.
    if (elapsed - s < double(secondsPerDay))
        return TimeAgoAnalyzerResult::of(Case::yesterday);
    if (elapsed - s < double(7 * secondsPerDay))
        return TimeAgoAnalyzerResult::of(Case::previous7Days);
    if (elapsed - s < double(30 * secondsPerDay))
        return TimeAgoAnalyzerResult::of(Case::previous30Days);

    if (!m_currentYear || !date.isValid())
        return TimeAgoAnalyzerResult::of(Case::eldest);
    int year = 0;
    int month = 0;
    if (const auto found = yearAndMonthFromStarts(date.toMSecsSinceEpoch())) {
        std::tie(year, month) = *found;
    } else {
        const QDate day = date.toLocalTime().date();
        if (!day.isValid())
            return TimeAgoAnalyzerResult::of(Case::eldest);
        year = day.year();
        month = day.month();
    }
    if (year == *m_currentYear) {
        // Late in a month, its first days lie beyond the 30-day window; the current month has no
        // section, so they stay with the last 30 days instead of falling to the oldest section.
        if (month == m_currentMonth)
            return TimeAgoAnalyzerResult::of(Case::previous30Days);
        return TimeAgoAnalyzerResult::mounth(month);
    }
    // In 2024 a date of 2014 still has its own section, while one of 2013 goes to the oldest.
    if (year < *m_currentYear - 10)
        return TimeAgoAnalyzerResult::of(Case::eldest);
    return TimeAgoAnalyzerResult::year(year);
}

QList<TimeAgoAnalyzer::Section> TimeAgoAnalyzer::sectionList() const
{
    using Case = TimeAgoAnalyzerResult::Case;
    QList<Section> list{
        {TimeAgoAnalyzerResult::of(Case::today), AppsListLocalizable::sectionToday()},
        {TimeAgoAnalyzerResult::of(Case::yesterday), AppsListLocalizable::sectionYesterday()},
        {TimeAgoAnalyzerResult::of(Case::previous7Days), AppsListLocalizable::sectionSevenDays()},
        {TimeAgoAnalyzerResult::of(Case::previous30Days), AppsListLocalizable::sectionThirtyDays()},
    };
    const QDate today = m_now.toLocalTime().date();
    if (today.isValid()) {
        const QCalendar gregorian(QCalendar::System::Gregorian);
        const QLocale locale = QLocale::system();
        QDate running = today;
        for (int month = today.month() - 1; month >= 1; --month) {
            // Steps back along with the month number; a step that gives no valid date leaves its
            // month without a section. In January the loop does not run.
            running = running.addMonths(-1, gregorian);
            if (!running.isValid())
                continue;
            list.append({TimeAgoAnalyzerResult::mounth(month),
                         capitalised(locale.standaloneMonthName(month, QLocale::LongFormat))});
        }
    }
    if (m_currentYear) {
        for (int year = *m_currentYear - 1; year >= *m_currentYear - 10; --year)
            list.append({TimeAgoAnalyzerResult::year(year), QString::number(year)});
    }
    list.append({TimeAgoAnalyzerResult::of(Case::eldest), eldestTitle()});
    return list;
}

} // namespace purgo
