#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>

/// Date arithmetic by calendar months and years (in the local time zone) and two date texts.
namespace purgo::DateExtra {

/// Year, month and day of a date. The month may lie outside 1–12; it then counts on into the
/// following or back into the previous years.
struct DateComponents
{
    int year = 1;
    int month = 1;
    int day = 1;
};

/// `date` moved by `monthsCount` calendar months, the day clamped to the target month's length
/// (31 January + 1 → 28 or 29 February); the time of day is kept.
[[nodiscard]] QDateTime dateWithMonthsSinceDate(const QDateTime &date, std::int32_t monthsCount);
[[nodiscard]] QDateTime dateWithMonthsSinceNow(std::int32_t monthsCount);
/// `date` moved by `yearsCount` calendar years (29 February 2024 + 1 → 28 February 2025).
[[nodiscard]] QDateTime dateWithYearsSinceDate(const QDateTime &date, std::int32_t yearsCount);
[[nodiscard]] QDateTime dateWithYearsSinceNow(std::int32_t yearsCount);

/// Clamps the components' day to the length of their month and returns it.
int checkDayInMonthForDateComponents(DateComponents &components);

/// The date in the locale's medium style without time ("Jan 5, 2024"); empty for the 1970 zero
/// date.
[[nodiscard]] QString localizedShortStringDate(const QDateTime &date);
/// "yyyy-MM-dd HH.mm.ss" and the time-zone abbreviation, in local time.
[[nodiscard]] QString dateToString(const QDateTime &date);

} // namespace purgo::DateExtra
