#pragma once

#include <QtCore/QLocale>
#include <QtCore/QString>

namespace purgo {

/// How byte counts are counted: file and decimal in powers of 1000, memory and binary in
/// powers of 1024.
enum class CountStyle : int { file = 0, memory = 1, decimal = 2, binary = 3 };

/// Units a byte-count text may use; combine the flags. `all` is the six of them.
enum ByteCountUnit : int {
    useBytes = 1,
    useKB = 2,
    useMB = 4,
    useGB = 8,
    useTB = 16,
    usePB = 32,
    useAll = 63,
};

namespace internal {

/// Our stand-in for the platform's byte-count formatter, whose texts the size algorithm
/// post-processes. It writes "<number> <unit>" with the locale's digits and separators:
/// - the largest allowed unit in which the count is at least 1 (else the smallest allowed unit);
/// - units "bytes" ("byte" for exactly 1), "KB", "MB", "GB", "TB", "PB";
/// - adaptive precision: no fraction digits for bytes and KB, 1 for MB, 2 from GB on, rounded
///   half to even; trailing zeros dropped unless zero padding is on;
/// - zero with non-numeric formatting allowed: "Zero" and the unit ("Zero KB" when KB is allowed).
/// Counts are signed 64-bit, as the platform's; a negative count is written with a minus sign.
class SystemByteCountFormatter final
{
public:
    int allowedUnits = useAll;
    CountStyle countStyle = CountStyle::file;
    bool includesUnit = true;
    bool allowsNonnumericFormatting = true;
    bool isAdaptive = true;
    bool zeroPadsFractionDigits = false;
    QLocale locale;

    [[nodiscard]] QString stringFromByteCount(qint64 byteCount) const;
};

/// Our stand-in for the platform's measurement formatter in short unit style for a count of
/// bytes: "<number> B", without grouping and fraction digits.
[[nodiscard]] QString shortByteMeasurement(double bytes, const QLocale &locale);

/// `value` in the locale's digits with between `minFraction` and `maxFraction` fraction digits,
/// rounded half to even; `grouping` adds the locale's group separators.
[[nodiscard]] QString formatDecimal(double value, int minFraction, int maxFraction, bool grouping,
                                    const QLocale &locale);

} // namespace internal
} // namespace purgo
