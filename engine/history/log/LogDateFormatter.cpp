/*
 * Turns a moment into a fixed-width local date text with a GMT offset, and parses such a text back
 * into a UTC moment. Writing takes the clock fields and the offset from one local value. Reading
 * relies on the fixed positions of the separators and digits, then hands the rest to the zone
 * parser. Any failed check gives an empty text or an invalid date, and no state is kept between
 * calls.
 */
#include "engine/history/log/LogDateFormatter.h"

#include <QtCore/QDate>
#include <QtCore/QTime>

#include <cstdlib>
#include <optional>

namespace purgo {

namespace {

/// The value of `count` ASCII digits at `at`, or nothing.
std::optional<int> logDateDigits(QStringView text, qsizetype at, qsizetype count)
{
    // The range is checked here, so callers may pass computed positions such as the one after a
    // colon. A count of zero gives 0, not nothing.
    if (at < 0 || at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

void appendTwoDigits(QString &out, int value)
{
    out += QChar(u'0' + value / 10);
    out += QChar(u'0' + value % 10);
}

/// The offset in seconds of a zone text "GMT", "GMT±H", "GMT±HH", "GMT±H:MM", "GMT±HH:MM" or
/// "GMT±HHMM"; nothing for any other text.
std::optional<int> gmtOffsetSeconds(QStringView zone)
{
    if (!zone.startsWith(u"GMT"))
        return std::nullopt;
    const QStringView rest = zone.mid(3);
    if (rest.isEmpty())
        return 0;
    const char16_t sign = rest.at(0).unicode();
    if (sign != u'+' && sign != u'-')
        return std::nullopt;
    const QStringView number = rest.mid(1);
    int hours = 0;
    int minutes = 0;
    // The colon form must be tried first: "5:30" also has four characters and would fail as four
    // plain digits.
    if (const qsizetype colon = number.indexOf(u':'); colon >= 0) {
        const auto h = logDateDigits(number, 0, colon);
        const auto m = logDateDigits(number, colon + 1, 2);
        // The test for a colon at 0 is needed because zero digits parse as 0. For "5:30" the colon
        // is at 1 and the size is 1 + 3, which leaves exactly two minute digits.
        if (colon < 1 || colon > 2 || !h || !m || number.size() != colon + 3)
            return std::nullopt;
        hours = *h;
        minutes = *m;
    } else if (number.size() == 1 || number.size() == 2) {
        const auto h = logDateDigits(number, 0, number.size());
        if (!h)
            return std::nullopt;
        hours = *h;
    } else if (number.size() == 4) {
        const auto h = logDateDigits(number, 0, 2);
        const auto m = logDateDigits(number, 2, 2);
        if (!h || !m)
            return std::nullopt;
        hours = *h;
        minutes = *m;
    } else {
        return std::nullopt;
    }
    if (hours > 18 || minutes > 59)
        return std::nullopt;
    const int seconds = hours * 3600 + minutes * 60;
    // The sign covers hours and minutes together: "-3:30" gives 12600, then -12600.
    return sign == u'-' ? -seconds : seconds;
}

} // namespace

QString LogDateFormatter::gmtOffsetText(int offsetSeconds)
{
    QString text = QStringLiteral("GMT");
    if (offsetSeconds == 0)
        return text;
    text += offsetSeconds < 0 ? u'-' : u'+';
    // The sign is already written, so the division works on the absolute value: -12600 becomes 210
    // minutes, then "3" and "30".
    const int minutesTotal = std::abs(offsetSeconds) / 60;
    text += QString::number(minutesTotal / 60);
    if (const int minutes = minutesTotal % 60; minutes != 0) {
        text += u':';
        appendTwoDigits(text, minutes);
    }
    return text;
}

QString LogDateFormatter::stringFromDate(const QDateTime &date) const
{
    if (!date.isValid())
        return {};
    // The offset below comes from this same value, so it is the one in force at that date, not
    // today's.
    const QDateTime local = date.toLocalTime();
    const QDate day = local.date();
    const QTime time = local.time();
    QString text;
    text.reserve(28);
    const int year = day.year();
    // A longer or negative year would shift the separators that the parser expects at fixed
    // positions.
    if (year < 0 || year > 9999)
        return {};
    text += QString::number(year).rightJustified(4, u'0');
    text += u'-';
    appendTwoDigits(text, day.month());
    text += u'-';
    appendTwoDigits(text, day.day());
    text += u' ';
    appendTwoDigits(text, time.hour());
    text += u':';
    appendTwoDigits(text, time.minute());
    text += u':';
    appendTwoDigits(text, time.second());
    text += u' ';
    text += gmtOffsetText(local.offsetFromUtc());
    return text;
}

QDateTime LogDateFormatter::dateFromString(QStringView text) const
{
    // "yyyy-MM-dd HH:mm:ss " is 20 characters, the zone follows.
    if (text.size() < 23 || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u' ' || text.at(13) != u':'
        || text.at(16) != u':' || text.at(19) != u' ')
        return {};
    const auto year = logDateDigits(text, 0, 4);
    const auto month = logDateDigits(text, 5, 2);
    const auto day = logDateDigits(text, 8, 2);
    const auto hour = logDateDigits(text, 11, 2);
    const auto minute = logDateDigits(text, 14, 2);
    const auto second = logDateDigits(text, 17, 2);
    const auto offset = gmtOffsetSeconds(text.mid(20));
    if (!year || !month || !day || !hour || !minute || !second || !offset)
        return {};
    // Digits alone don't make a date: "2024-02-30" gets this far and is refused here.
    const QDate d(*year, *month, *day);
    const QTime t(*hour, *minute, *second);
    if (!d.isValid() || !t.isValid())
        return {};
    // The text's own offset decides, not the reader's zone: 12:00:00 with "GMT-4" becomes 16:00:00
    // UTC.
    return QDateTime(d, t, Qt::OffsetFromUTC, *offset).toUTC();
}

} // namespace purgo
