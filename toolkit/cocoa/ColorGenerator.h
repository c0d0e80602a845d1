#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

namespace purgo {

/// Colours from hexadecimal texts: "#RGB", "#ARGB", "#RRGGBB" or "#RRGGBBAA" (alpha first in
/// the four-digit form, last in the eight-digit form), any case, "#" anywhere ignored. The
/// result is an sRGB colour with each component its byte / 255.
///
/// A text of another length is a caller's mistake: it gives a fully transparent colour and a
/// warning instead of stopping the program. A group that does not start with a hex digit reads
/// as 0, and reading a group stops at its first non-hex character ("1G" reads as 1).
class ColorGenerator final
{
public:
    /// Parses `text` anew.
    [[nodiscard]] static QColor color(const QString &text);
    /// True when `text`, without its "#" characters, has one of the four accepted lengths.
    [[nodiscard]] static bool isValidLength(const QString &text);
    /// One component, 0…1: the `length` characters of `text` from `start` (a single character
    /// doubled) read as hexadecimal, divided by 255.
    [[nodiscard]] static double componentFrom(const QString &text, qsizetype start, qsizetype length);
};

/// The colour for `text` from the process-wide cache, parsing it on first use. The cache key is
/// the text exactly as given ("#fff" and "FFF" are two entries); a missing text gives no
/// colour. Thread-safe.
[[nodiscard]] std::optional<QColor> tq_colorWithHexString(const std::optional<QString> &text);
/// Number of texts in the cache (for diagnostics and tests).
[[nodiscard]] qsizetype hexColorCacheCount();

/// `bottom` with `top` composited over it (source-over, straight alpha), in sRGB; none when a
/// colour is invalid. Two fully transparent colours give transparent black.
[[nodiscard]] std::optional<QColor> tq_blendWithColorOnTop(const QColor &bottom, const QColor &top);

} // namespace purgo
