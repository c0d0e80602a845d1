#pragma once

#include "foundation/base/SystemByteCountFormatter.h"

#include <QtCore/QString>

namespace purgo {

/// The options of the size text.
struct ByteSizeOptions
{
    CountStyle countStyle = CountStyle::file;
    bool usesShortByteUnit = false;
    bool allowsNonnumericFormatting = true;
    bool shortForm = false;
    bool zeroPadded = false;
};

/// Size texts: the platform's byte-count text with its localised units, but never more than 999
/// in a unit and with at most three significant digits ("1.23 GB", "12.3 MB", "123 KB"), or two
/// in the short form ("1.2 GB", "12 MB"); sizes below 1 KB may use the short byte unit ("512 B").
/// Uses the current locale (QLocale()). No shared state: any thread.
///
/// Byte counts of 2^63 and more are treated as 2^63 − 1 (the platform's formatter takes a
/// signed count, and a larger one would wrap to a negative size).
class ByteCountFormatting final
{
public:
    /// The one algorithm behind every form below.
    [[nodiscard]] static QString localizedSize(quint64 bytes, const ByteSizeOptions &options);

    [[nodiscard]] static QString localizedSizeFrom(quint64 bytes);
    [[nodiscard]] static QString localizedSizeFrom(quint64 bytes, bool shortForm);
    [[nodiscard]] static QString localizedSizeFrom(quint64 bytes, CountStyle countStyle);
    [[nodiscard]] static QString localizedSizeFrom(quint64 bytes, CountStyle countStyle, bool usesShortByteUnit);
    [[nodiscard]] static QString localizedSizeFromAllowsNonnumericFormatting(quint64 bytes, CountStyle countStyle,
                                                                             bool allowsNonnumericFormatting);
    [[nodiscard]] static QString localizedSizeFrom(quint64 bytes, bool usesShortByteUnit,
                                                   bool allowsNonnumericFormatting);
    [[nodiscard]] static QString localizedSizeFromZeroPadsFractionDigits(quint64 bytes, CountStyle countStyle,
                                                                         bool zeroPadsFractionDigits);
    [[nodiscard]] static QString localizedSizeFrom(quint64 bytes, CountStyle countStyle, bool usesShortByteUnit,
                                                   bool allowsNonnumericFormatting, bool shortForm,
                                                   bool zeroPadsFractionDigits);

    /// The unit flag of the next larger unit after the unit text `unit` (KB for bytes or an
    /// unknown text; PB stays PB).
    [[nodiscard]] static ByteCountUnit findNextLargerUnitFor(const QString &unit, CountStyle countStyle);

    /// The platform's text for zero bytes with only KB allowed: "Zero KB" or "0 KB".
    [[nodiscard]] static QString localizedZeroKBWithFullSize(bool allowsNonnumericFormatting);
};

/// The size text with options kept in fields; the setters chain.
///
///     ByteSizeFormatter().setCountStyle(CountStyle::memory).setShortForm(true).format(bytes);
class ByteSizeFormatter final
{
public:
    ByteSizeFormatter &setCountStyle(CountStyle v) { m_options.countStyle = v; return *this; }
    ByteSizeFormatter &setUsesShortByteUnit(bool v) { m_options.usesShortByteUnit = v; return *this; }
    ByteSizeFormatter &setAllowsNonnumericFormatting(bool v) { m_options.allowsNonnumericFormatting = v; return *this; }
    ByteSizeFormatter &setShortForm(bool v) { m_options.shortForm = v; return *this; }
    ByteSizeFormatter &setZeroPadded(bool v) { m_options.zeroPadded = v; return *this; }

    [[nodiscard]] const ByteSizeOptions &options() const { return m_options; }
    [[nodiscard]] QString format(quint64 bytes) const { return ByteCountFormatting::localizedSize(bytes, m_options); }

private:
    ByteSizeOptions m_options;
};

/// Abbreviated counts ("1.23K", "12.3M", "999T+") and the parsing of abbreviated sizes.
class CompactDecimalFormatter final
{
public:
    explicit CompactDecimalFormatter(qint64 maxDigitsToShow = 3) : m_maxDigitsToShow(maxDigitsToShow) {}

    /// Below 1000 (negatives included) the plain number; otherwise the first `maxDigitsToShow`
    /// digits (cut, not rounded, trailing zeros after the point dropped) and "K", "M", "B" or
    /// "T"; 10^15 and more give "999T+".
    [[nodiscard]] QString string(qint64 n) const;

    /// "2M" → 2 × 1000²; the last character may be one of "B", "K", "M", "G", "T", "P"; the rest
    /// is parsed as a decimal number of the current locale and cut to an integer. 0 when it does
    /// not parse or the result does not fit in 64 bits.
    [[nodiscard]] static qint64 intValue(const QString &text);
    /// The same with powers of 1024.
    [[nodiscard]] static qint64 intMemoryValue(const QString &text);

    [[nodiscard]] qint64 maxDigitsToShow() const { return m_maxDigitsToShow; }

private:
    qint64 m_maxDigitsToShow;
};

/// The memory parser for code that reaches only static functions.
class CompactDecimalFormatterObjc final
{
public:
    [[nodiscard]] static qint64 intMemoryValue_1024FromString(const QString &text)
    {
        return CompactDecimalFormatter::intMemoryValue(text);
    }
};

} // namespace purgo
