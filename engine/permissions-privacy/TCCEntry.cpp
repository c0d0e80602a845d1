#include "engine/permissions-privacy/TCCEntry.h"

namespace purgo {

namespace {

// A column text that is exactly the decimal digits of an integer in [low, high].
std::optional<int> tccCodeInRange(const QString &raw, int low, int high)
{
    if (raw.isEmpty() || raw.size() > 2)
        return std::nullopt;
    for (const QChar c : raw) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // "01" is not a raw value: only the canonical digits match.
    if (raw.size() == 2 && raw.front() == QLatin1Char('0'))
        return std::nullopt;
    const int value = raw.toInt();
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<TCCClientType> tccClientTypeFromRaw(const QString &raw)
{
    if (const auto value = tccCodeInRange(raw, 0, 1))
        return static_cast<TCCClientType>(*value);
    return std::nullopt;
}

std::optional<TCCAuthValue> tccAuthValueFromRaw(const QString &raw)
{
    if (const auto value = tccCodeInRange(raw, 0, 3))
        return static_cast<TCCAuthValue>(*value);
    return std::nullopt;
}

std::optional<TCCAuthReason> tccAuthReasonFromRaw(const QString &raw)
{
    if (const auto value = tccCodeInRange(raw, 1, 12))
        return static_cast<TCCAuthReason>(*value);
    return std::nullopt;
}

} // namespace purgo
