#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// Reads the publication dates that vendors write in their feeds: RFC 822 dates, ISO-like and
/// day-first numeric forms, and month names in English, Chinese or French.
///
/// Twelve date patterns are tried in order within each of the locales "en_US", "zh_CN" and
/// "fr_FR" (all twelve in one locale before the next), strictly (a date must be valid for its
/// pattern, a weekday that does not fit the date is ignored) and over the whole text; a text
/// without a zone of its own is read as GMT. The first pattern that reads the text wins.
///
/// Any thread may call it: each thread keeps its own set of formatters.
class SparklePubDateParser final
{
public:
    SparklePubDateParser() = delete;

    /// The date (UTC), or nothing when no pattern reads the whole text.
    [[nodiscard]] static std::optional<QDateTime> parse(const QString &text);

    /// The same with formatters made for this call alone (for comparisons of cost).
    [[nodiscard]] static std::optional<QDateTime> parseWithNewFormatters(const QString &text);
};

} // namespace purgo
