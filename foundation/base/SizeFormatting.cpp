/*
 * Turns byte counts into localised size text, and abbreviates plain counts or parses them back.
 * The `localizedSizeFrom` forms only fill a `ByteSizeOptions` and end in `localizedSize`, which
 * lets the platform's formatter pick the unit, reads the number back out of its text and writes it
 * again with fewer digits. When that text cannot be taken apart, it is returned as the platform
 * wrote it. The compact formatter is separate: it works on decimal digits when writing, and its
 * two parsers differ only in the base, 1000 or 1024.
 */
#include "foundation/base/SizeFormatting.h"

#include <QtCore/QLocale>

#include <cmath>
#include <limits>

namespace purgo {

namespace {

// A size text cut into number and unit. Without a letter nothing is cut: `hasLetter` is false and
// both strings stay empty, so callers must test it before using them.
struct SplitText
{
    bool hasLetter = false;
    QString number;
    QString unit;
};

/// Splits at the first letter; both parts trimmed.
SplitText splitAtFirstLetter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLetter())
            return {true, text.left(i).trimmed(), text.mid(i).trimmed()};
    }
    return {};
}

// Settings common to the first attempt and to the retry in a larger unit, so both texts follow the
// same options. The locale is left to the caller, which must set it before formatting.
internal::SystemByteCountFormatter generalFormatter(const ByteSizeOptions &options)
{
    internal::SystemByteCountFormatter formatter;
    formatter.allowedUnits = useAll;
    formatter.countStyle = options.countStyle;
    formatter.includesUnit = true;
    formatter.allowsNonnumericFormatting = options.allowsNonnumericFormatting;
    formatter.isAdaptive = true;
    formatter.zeroPadsFractionDigits = options.zeroPadded;
    return formatter;
}

} // namespace

QString ByteCountFormatting::localizedSize(quint64 bytes, const ByteSizeOptions &options)
{
    const QLocale locale;
    // The platform's formatter takes a signed count; larger counts would wrap to negative sizes.
    const qint64 count = bytes > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                             : qint64(bytes);

    // The last count still shown in bytes: 1024 is the first full KB in the memory style, 1000
    // otherwise. Zero skips this branch when words are allowed, because the platform may then
    // write it as a word.
    const qint64 shortLimit = options.countStyle == CountStyle::memory ? 1023 : 999;
    if (count <= shortLimit && options.usesShortByteUnit && !(count == 0 && options.allowsNonnumericFormatting)) {
        const QString text = internal::shortByteMeasurement(double(count), locale);
        const SplitText split = splitAtFirstLetter(text);
        if (!split.hasLetter)
            return text;
        // Joins with one plain space, whatever white space the platform put between number and
        // unit.
        return split.number + QLatin1Char(' ') + split.unit;
    }

    internal::SystemByteCountFormatter formatter = generalFormatter(options);
    formatter.locale = locale;
    const QString systemText = formatter.stringFromByteCount(count);
    SplitText split = splitAtFirstLetter(systemText);
    if (systemText.isEmpty() || !split.hasLetter)
        return systemText;

    // Grouping spaces inside the number, which some locales write as no-break or thin spaces, go
    // before parsing.
    for (const char16_t space : {u'\u00A0', u'\u202F', u'\u2009', u' '})
        split.number.remove(QChar(space));
    bool ok = false;
    const double x = locale.toDouble(split.number, &ok);
    // A worded zero such as "Zero KB" ends here: its first character is a letter, so the number
    // part is empty, does not parse, and the text is returned unchanged.
    if (!ok)
        return systemText;

    // Four digits before the point are avoided by asking again with only the next unit allowed. In
    // the memory style 1010 MB is still below 1 GB, so it is formatted anew in GB. That text is
    // returned without the digit rules below.
    if (x > 999.0) {
        internal::SystemByteCountFormatter larger = generalFormatter(options);
        larger.locale = locale;
        larger.allowedUnits = findNextLargerUnitFor(split.unit, options.countStyle);
        return larger.stringFromByteCount(count);
    }

    int minFraction = 0;
    int maxFraction = 0;
    if (options.shortForm) {
        maxFraction = x < 10.0 ? 1 : 0;
    } else {
        // The count of digits before the point: 1.5 gives 1 and 12.3 gives 2, leaving two and one
        // decimals, so three significant digits in total. 123 gives 3 and keeps both limits at 0.
        // For zero the logarithm is minus infinity, which matches neither case, so no decimals are
        // shown.
        const double d = std::floor(std::log10(x) + 1);
        if (d == 1.0) {
            minFraction = options.zeroPadded ? 2 : 0;
            maxFraction = 2;
        } else if (d == 2.0) {
            minFraction = options.zeroPadded ? 1 : 0;
            maxFraction = 1;
        }
    }
    const QString number = internal::formatDecimal(x, minFraction, maxFraction, false, locale);
    if (number.isEmpty())
        return systemText;
    return number + QLatin1Char(' ') + split.unit;
}

QString ByteCountFormatting::localizedSizeFrom(quint64 bytes)
{
    return localizedSize(bytes, {});
}

QString ByteCountFormatting::localizedSizeFrom(quint64 bytes, bool shortForm)
{
    ByteSizeOptions options;
    options.shortForm = shortForm;
    return localizedSize(bytes, options);
}

QString ByteCountFormatting::localizedSizeFrom(quint64 bytes, CountStyle countStyle)
{
    ByteSizeOptions options;
    options.countStyle = countStyle;
    return localizedSize(bytes, options);
}

QString ByteCountFormatting::localizedSizeFrom(quint64 bytes, CountStyle countStyle, bool usesShortByteUnit)
{
    ByteSizeOptions options;
    options.countStyle = countStyle;
    options.usesShortByteUnit = usesShortByteUnit;
    return localizedSize(bytes, options);
}

// Has its own name because an overload of `localizedSizeFrom` already takes these parameter types
// and reads the last flag as `usesShortByteUnit`.
QString ByteCountFormatting::localizedSizeFromAllowsNonnumericFormatting(quint64 bytes, CountStyle countStyle,
                                                                         bool allowsNonnumericFormatting)
{
    ByteSizeOptions options;
    options.countStyle = countStyle;
    options.allowsNonnumericFormatting = allowsNonnumericFormatting;
    return localizedSize(bytes, options);
}

QString ByteCountFormatting::localizedSizeFrom(quint64 bytes, bool usesShortByteUnit, bool allowsNonnumericFormatting)
{
    ByteSizeOptions options;
    options.usesShortByteUnit = usesShortByteUnit;
    options.allowsNonnumericFormatting = allowsNonnumericFormatting;
    return localizedSize(bytes, options);
}

// Named apart for the same reason: the parameter types alone would not tell this flag from the
// short byte unit.
QString ByteCountFormatting::localizedSizeFromZeroPadsFractionDigits(quint64 bytes, CountStyle countStyle,
                                                                     bool zeroPadsFractionDigits)
{
    ByteSizeOptions options;
    options.countStyle = countStyle;
    options.zeroPadded = zeroPadsFractionDigits;
    return localizedSize(bytes, options);
}

QString ByteCountFormatting::localizedSizeFrom(quint64 bytes, CountStyle countStyle, bool usesShortByteUnit,
                                               bool allowsNonnumericFormatting, bool shortForm,
                                               bool zeroPadsFractionDigits)
{
    // The values are matched to the fields of `ByteSizeOptions` by position; reordering those
    // fields would swap the flags without a compile error.
    return localizedSize(bytes, {countStyle, usesShortByteUnit, allowsNonnumericFormatting, shortForm,
                                 zeroPadsFractionDigits});
}

// Unit names are localised, so no fixed table is used: one byte is formatted with a single unit
// allowed, and the result is searched for `unit`. The tests run from the largest unit down. Words
// are switched off so that each sample is a number with its unit.
ByteCountUnit ByteCountFormatting::findNextLargerUnitFor(const QString &unit, CountStyle countStyle)
{
    internal::SystemByteCountFormatter formatter;
    formatter.countStyle = countStyle;
    formatter.includesUnit = true;
    formatter.isAdaptive = true;
    formatter.allowsNonnumericFormatting = false;
    formatter.zeroPadsFractionDigits = false;
    const auto sampleHolds = [&](ByteCountUnit flag) {
        formatter.allowedUnits = flag;
        return formatter.stringFromByteCount(1).contains(unit);
    };
    if (sampleHolds(useTB) || sampleHolds(usePB))
        return usePB;
    if (sampleHolds(useGB))
        return useTB;
    if (sampleHolds(useMB))
        return useGB;
    if (sampleHolds(useKB))
        return useMB;
    return useKB;
}

QString ByteCountFormatting::localizedZeroKBWithFullSize(bool allowsNonnumericFormatting)
{
    internal::SystemByteCountFormatter formatter;
    formatter.allowedUnits = useKB;
    formatter.allowsNonnumericFormatting = allowsNonnumericFormatting;
    return formatter.stringFromByteCount(0);
}

// --- CompactDecimalFormatter

QString CompactDecimalFormatter::string(qint64 n) const
{
    if (n < 1000)
        return QString::number(n);
    const QString decimal = QString::number(n);
    const qsizetype digits = decimal.size();
    if (digits > 15)
        return QStringLiteral("999T+");
    // Digits after the leading ones form groups of three, so `leading` is 1 to 3. 1234567 has 7
    // digits: group 2, leading 1, three digits kept, "1.23M". At most 15 digits arrive here, so
    // `group` stays within the five suffixes.
    const qsizetype group = (digits - 1) / 3;
    const qsizetype leading = digits - 3 * group;
    // A limit below the leading digits cannot hold the number; show the leading digits at least.
    const qsizetype k = std::max<qsizetype>(m_maxDigitsToShow, leading);
    QString text = decimal.left(k);
    text.insert(leading, QLatin1Char('.'));
    // Drops zeros after the point, then the point itself if nothing follows it: 1000000 goes from
    // "1.00" to "1." to "1M". In "120." the point protects the zero before it.
    for (qsizetype removable = k - leading; removable > 0 && text.endsWith(QLatin1Char('0')); --removable)
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    static const char *const suffixes[] = {"", "K", "M", "B", "T"};
    return text + QLatin1String(suffixes[group]);
}

namespace {

qint64 parseAbbreviated(const QString &text, qint64 base)
{
    static const QString suffixes = QStringLiteral("BKMGTP");
    qint64 multiplier = 1;
    QString rest = text;
    if (!rest.isEmpty()) {
        // The position in the list is the power of the base, so "B" multiplies by 1 and "M" by the
        // base twice. Only capitals match; in "2k" the letter stays and the number fails to parse,
        // giving 0.
        const qsizetype power = suffixes.indexOf(rest.back());
        if (power >= 0) {
            rest.chop(1);
            for (qsizetype i = 0; i < power; ++i)
                multiplier *= base;
        }
    }
    bool ok = false;
    const double value = QLocale().toDouble(rest, &ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // The fraction is cut before multiplying, so "1.5K" gives 1000 with base 1000.
    const double truncated = std::trunc(value);
    // Converting a double outside the range of `qint64` is undefined, so it is tested first. 2^63
    // itself is excluded, while -2^63 fits.
    if (truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0)
        return 0;
    qint64 result = 0;
    // "9000P" still fits with base 1000 (9 × 10^18) but overflows with base 1024 and gives 0.
    if (__builtin_mul_overflow(qint64(truncated), multiplier, &result))
        return 0;
    return result;
}

} // namespace

qint64 CompactDecimalFormatter::intValue(const QString &text)
{
    return parseAbbreviated(text, 1000);
}

qint64 CompactDecimalFormatter::intMemoryValue(const QString &text)
{
    return parseAbbreviated(text, 1024);
}

} // namespace purgo
