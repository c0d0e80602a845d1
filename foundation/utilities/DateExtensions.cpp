/*
 * Moves dates by calendar months or years and formats dates as text. Both moves convert to local
 * time, change the date components, clamp the day to the target month and then put the original
 * local time of day back. The variants counted from now pass the current time to the same
 * functions.
 */
#include "foundation/utilities/DateExtensions.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

namespace purgo::DateExtra {

namespace {

/// Brings a month outside 1–12 into range by carrying whole years.
void normalizeMonth(DateComponents &c)
{
    // C++ division rounds towards zero, so negative months need the correction below. Month 0
    // gives -1, hence 0 years and remainder -1, which becomes month 11 and year -1: December of
    // the previous year.
    const int zeroBased = c.month - 1;
    int years = zeroBased / 12;
    int month = zeroBased % 12;
    if (month < 0) {
        month += 12;
        years -= 1;
    }
    c.year += years;
    c.month = month + 1;
}

QDateTime withDate(const QDateTime &local, const DateComponents &c)
{
    // The month must already lie in 1–12 here, as `QDate` does not carry an overflow and would be
    // invalid.
    return QDateTime(QDate(c.year, c.month, c.day), local.time(), Qt::LocalTime);
}

} // namespace

int checkDayInMonthForDateComponents(DateComponents &components)
{
    const int wanted = components.day;
    // The carry is done on a copy; the caller's month and year stay as they were, and only the day
    // changes. For month 14 of 2023 and day 31 the copy becomes February 2024, and the day becomes
    // 29.
    DateComponents first = components;
    first.day = 1;
    normalizeMonth(first);
    const int length = QDate(first.year, first.month, 1).daysInMonth();
    components.day = std::min(length, wanted);
    return components.day;
}

QDateTime dateWithMonthsSinceDate(const QDateTime &date, std::int32_t monthsCount)
{
    const QDateTime local = date.toLocalTime();
    const QDate d = local.date();
    DateComponents c{d.year(), d.month() + monthsCount, d.day()};
    checkDayInMonthForDateComponents(c);
    // The clamp left the month as it was, so it still has to be carried into the year before a
    // date is built.
    normalizeMonth(c);
    return withDate(local, c);
}

QDateTime dateWithMonthsSinceNow(std::int32_t monthsCount)
{
    return dateWithMonthsSinceDate(QDateTime::currentDateTime(), monthsCount);
}

QDateTime dateWithYearsSinceDate(const QDateTime &date, std::int32_t yearsCount)
{
    const QDateTime local = date.toLocalTime();
    const QDate d = local.date();
    // Only the year moves, so the month stays in range and needs no carry.
    DateComponents c{d.year() + yearsCount, d.month(), d.day()};
    checkDayInMonthForDateComponents(c);
    return withDate(local, c);
}

QDateTime dateWithYearsSinceNow(std::int32_t yearsCount)
{
    return dateWithYearsSinceDate(QDateTime::currentDateTime(), yearsCount);
}

QString localizedShortStringDate(const QDateTime &date)
{
    if (!date.isValid() || date.toMSecsSinceEpoch() == 0)
        return {};
    // The medium style: the long date without the weekday and with abbreviated month names.
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Takes the separator along with the weekday: "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy", and
    // then "MMM d, yyyy".
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date.toLocalTime().date(), format.trimmed());
}

QString dateToString(const QDateTime &date)
{
    return QLocale().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd HH.mm.ss t"));
}

} // namespace purgo::DateExtra
