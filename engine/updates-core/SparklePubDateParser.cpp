#include "engine/updates-core/SparklePubDateParser.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <vector>

namespace purgo {

namespace {

constexpr std::array<const char *, 3> pubDateLocales = {"en_US", "zh_CN", "fr_FR"};

constexpr std::array<const char16_t *, 12> pubDatePatterns = {
    u"EEE, dd MMM yyyy HH:mm:ss Z",
    u"EEE, dd, MMM yyyy HH:mm:ss Z",
    u"yyyy-MM-dd HH:mm:ss zzz",
    u"dd MMM yyyy",
    u"dd/MM/yyyy hh:mm a",
    u"MMMM dd, yyyy HH:mm:ss Z",
    u"yyyy-MM-dd h:mm:ss a Z",
    u"EEE, MMM dd yyyy HH:mm:ss Z",
    u"EEE, dd M\u6708 yyyy HH:mm:ss Z",
    u"dd.MM.yyyy",
    u"yyyy-MM-dd'T'HH:mm:ssZ",
    u"yyyy-MM-dd",
};

/// The formatters of every locale and pattern, in the order they are tried; a pattern that ICU
/// refuses is left out.
std::vector<std::unique_ptr<icu::SimpleDateFormat>> makePubDateFormatters()
{
    std::vector<std::unique_ptr<icu::SimpleDateFormat>> formatters;
    formatters.reserve(pubDateLocales.size() * pubDatePatterns.size());
    for (const char *locale : pubDateLocales) {
        for (const char16_t *pattern : pubDatePatterns) {
            UErrorCode status = U_ZERO_ERROR;
            auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), icu::Locale(locale), status);
            if (U_FAILURE(status))
                continue;
            // Strict: a lenient formatter reads "2026-08-10" with "dd MMM yyyy" as some other date.
            formatter->setLenient(false);
            formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT")));
            formatters.push_back(std::move(formatter));
        }
    }
    return formatters;
}

std::optional<QDateTime> parseWith(const std::vector<std::unique_ptr<icu::SimpleDateFormat>> &formatters,
                                   const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const icu::UnicodeString input(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    for (const auto &formatter : formatters) {
        icu::ParsePosition position(0);
        const UDate date = formatter->parse(input, position);
        if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
            continue;
        return QDateTime::fromMSecsSinceEpoch(qint64(date), Qt::UTC);
    }
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> SparklePubDateParser::parse(const QString &text)
{
    // Making the 36 formatters costs far more than reading a date with them, and a formatter may
    // serve one thread at a time: each thread keeps its own set.
    thread_local const std::vector<std::unique_ptr<icu::SimpleDateFormat>> formatters = makePubDateFormatters();
    return parseWith(formatters, text);
}

std::optional<QDateTime> SparklePubDateParser::parseWithNewFormatters(const QString &text)
{
    return parseWith(makePubDateFormatters(), text);
}

} // namespace purgo
