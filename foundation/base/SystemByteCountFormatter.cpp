/*
 * Writes byte counts as text such as "1.5 MB". `stringFromByteCount` picks the unit and the number
 * of fraction digits, and `formatDecimal` does the rounding and writes the digits in the locale's
 * form; `shortByteMeasurement` goes through the same function. Unit names stay English in every
 * locale.
 */
#include "foundation/base/SystemByteCountFormatter.h"

#include <QtCore/QStringList>

#include <cfenv>
#include <cmath>

namespace purgo::internal {

namespace {

// A unit is an index from 0 to 5, and bit `1 << index` is its flag in `ByteCountUnit`; the names
// below must keep that order.
constexpr int UnitCount = 6;

QString unitName(int unit, qint64 count)
{
    static const char *const names[UnitCount] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
    if (unit == 0 && (count == 1 || count == -1))
        return QStringLiteral("byte");
    return QString::fromLatin1(names[unit]);
}

int adaptiveFractionDigits(int unit)
{
    if (unit <= 1)
        return 0;
    return unit == 2 ? 1 : 2;
}

} // namespace

// Scales the value to a whole number, rounds it and splits its digits: 1234.5 with at most 2
// fraction digits becomes "123450", then "1234" and "50", and the trailing zero goes if
// `minFraction` allows. A value that is not finite gives an empty text.
QString formatDecimal(double value, int minFraction, int maxFraction, bool grouping, const QLocale &locale)
{
    if (!std::isfinite(value))
        return {};
    // The maximum is clamped first because it is the upper bound for the minimum.
    maxFraction = std::clamp(maxFraction, 0, 15);
    minFraction = std::clamp(minFraction, 0, maxFraction);
    const bool negative = value < 0;
    const double scaled = std::fabs(value) * std::pow(10.0, maxFraction);
    // Snap away the noise of binary fractions (1.15 × 10 = 11.4999…), then round half to even.
    const double snapped = scaled < 1e12 ? std::round(scaled * 1e6) / 1e6 : scaled;
    // `nearbyint` follows the thread's current rounding mode, so it is set for this one call and
    // then put back. With one digit, 1.25 gives 12.5, then 12 and "1.2", while 1.35 gives "1.4".
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(snapped);
    std::fesetround(oldMode);

    QString digits = QString::number(rounded, 'f', 0);
    // Leaves at least one integer digit: 0.05 with two digits is "5", padded to "005" and split
    // into "0" and "05".
    if (digits.size() <= maxFraction)
        digits.prepend(QString(maxFraction - digits.size() + 1, QLatin1Char('0')));
    const QString integerDigits = digits.left(digits.size() - maxFraction);
    QString fraction = digits.right(maxFraction);
    while (fraction.size() > minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    QLocale numberLocale = locale;
    numberLocale.setNumberOptions(grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    bool ok = false;
    // A number beyond 64 bits fails here and keeps its plain, ungrouped digits.
    const qulonglong integerValue = integerDigits.toULongLong(&ok);
    QString text = ok ? numberLocale.toString(integerValue) : integerDigits;
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    // Tests the rounded number, so -0.004 with two digits has no minus sign.
    if (negative && (rounded != 0.0))
        text.prepend(locale.negativeSign());
    return text;
}

QString SystemByteCountFormatter::stringFromByteCount(qint64 byteCount) const
{
    // Unknown bits are masked out and an empty set means all units; the search for the smallest
    // unit relies on at least one bit being set.
    const int allowed = (allowedUnits & useAll) ? (allowedUnits & useAll) : int(useAll);
    const double base = (countStyle == CountStyle::memory || countStyle == CountStyle::binary) ? 1024.0 : 1000.0;

    int smallest = 0;
    while (!(allowed & (1 << smallest)))
        ++smallest;

    if (byteCount == 0 && allowsNonnumericFormatting) {
        const int unit = (allowed & useKB) ? 1 : smallest;
        return includesUnit ? QStringLiteral("Zero ") + unitName(unit, 0) : QStringLiteral("Zero");
    }

    // Converted before the sign is changed, as negating the lowest 64-bit value would overflow.
    const double magnitude = byteCount < 0 ? -double(byteCount) : double(byteCount);
    // The unit is fixed before rounding: 999,999 bytes in powers of 1000 stay in KB and read
    // "1,000 KB".
    int unit = smallest;
    for (int i = smallest; i < UnitCount; ++i) {
        if ((allowed & (1 << i)) && magnitude >= std::pow(base, i))
            unit = i;
    }
    const double value = double(byteCount) / std::pow(base, unit);
    const int digits = isAdaptive ? adaptiveFractionDigits(unit) : 2;
    const QString number = formatDecimal(value, zeroPadsFractionDigits ? digits : 0, digits, true, locale);
    if (!includesUnit)
        return number;
    return number + QLatin1Char(' ') + unitName(unit, byteCount);
}

QString shortByteMeasurement(double bytes, const QLocale &locale)
{
    return formatDecimal(bytes, 0, 0, false, locale) + QStringLiteral(" B");
}

} // namespace purgo::internal
