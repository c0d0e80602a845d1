#include "apps/list/TimeAgoAnalyzer.h"

#include "app/texts/AppsListLocalizable.h"

#include <QtCore/QCalendar>
#include <QtCore/QLocale>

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
    : m_clock(clock ? std::move(clock) : platform::Clock::system())
{
    const QDateTime now = m_clock->now().toLocalTime();
    const QTime time = now.time();
    m_secondsSinceMidnight = double((time.hour() * 60 + time.minute()) * 60);
    const QDate today = now.date();
    if (today.isValid()) {
        m_currentYear = today.year();
        m_currentMonth = today.month();
    }
}

TimeAgoAnalyzerResult TimeAgoAnalyzer::resultForDate(const QDateTime &date) const
{
    using Case = TimeAgoAnalyzerResult::Case;
    const double elapsed = double(date.secsTo(m_clock->now()));
    const double s = m_secondsSinceMidnight;
    if (elapsed < s)
        return TimeAgoAnalyzerResult::of(Case::today);
    if (elapsed - s < double(secondsPerDay))
        return TimeAgoAnalyzerResult::of(Case::yesterday);
    if (elapsed - s < double(7 * secondsPerDay))
        return TimeAgoAnalyzerResult::of(Case::previous7Days);
    if (elapsed - s < double(30 * secondsPerDay))
        return TimeAgoAnalyzerResult::of(Case::previous30Days);

    const QDate day = date.toLocalTime().date();
    if (!m_currentYear || !day.isValid())
        return TimeAgoAnalyzerResult::of(Case::eldest);
    if (day.year() == *m_currentYear) {
        // Late in a month, its first days lie beyond the 30-day window; the current month has no
        // section, so they stay with the last 30 days instead of falling to the oldest section.
        if (day.month() == m_currentMonth)
            return TimeAgoAnalyzerResult::of(Case::previous30Days);
        return TimeAgoAnalyzerResult::mounth(day.month());
    }
    if (day.year() < *m_currentYear - 10)
        return TimeAgoAnalyzerResult::of(Case::eldest);
    return TimeAgoAnalyzerResult::year(day.year());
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
    const QDate today = m_clock->now().toLocalTime().date();
    if (today.isValid()) {
        const QCalendar gregorian(QCalendar::System::Gregorian);
        const QLocale locale = QLocale::system();
        QDate running = today;
        for (int month = today.month() - 1; month >= 1; --month) {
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
