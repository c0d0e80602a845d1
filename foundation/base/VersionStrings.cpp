#include "foundation/base/VersionStrings.h"

#include <QtCore/QList>

#include <array>
#include <cstdint>
#include <limits>

namespace purgo {

namespace {

/// Walks the valid components of a version text one by one, in one pass over its characters
/// and without allocating; the value of a component is its decimal number (it always fits: larger
/// pieces are skipped). The walk ends at the first space.
class VersionComponentCursor
{
public:
    explicit VersionComponentCursor(const QString &text)
        : m_p(reinterpret_cast<const char16_t *>(text.constData()))
        , m_end(m_p + text.size())
    {
    }

    /// The next valid component's value and the range of its piece; false when none is left.
    bool next(std::int64_t &value, const char16_t **from = nullptr, const char16_t **to = nullptr)
    {
        constexpr std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
        while (!m_done) {
            const char16_t *start = m_p;
            const char16_t *stop = nullptr;
            std::uint64_t number = 0;
            bool anyDigit = false;
            bool unreadable = false; // too large, or a numeric character of another script
            for (;;) {
                if (m_p == m_end || *m_p == u' ') {
                    stop = m_p;
                    m_done = true;
                    break;
                }
                const char16_t c = *m_p++;
                if (c == u'.') {
                    stop = m_p - 1;
                    break;
                }
                const unsigned digit = unsigned(c) - unsigned(u'0');
                if (digit <= 9) {
                    anyDigit = true;
                    if (number > (limit - digit) / 10)
                        unreadable = true;
                    else
                        number = number * 10 + digit;
                    continue;
                }
                if (c < 0x80)
                    continue;
                char32_t codePoint = c;
                if (QChar::isHighSurrogate(c) && m_p != m_end && QChar::isLowSurrogate(*m_p))
                    codePoint = QChar::surrogateToUcs4(c, *m_p++);
                // Such a piece keeps a character that is numeric but no 0-9 digit: it is no
                // number the comparison can read.
                if (QChar::isNumber(codePoint))
                    unreadable = true;
            }
            if (anyDigit && !unreadable) {
                value = std::int64_t(number);
                if (from)
                    *from = start;
                if (to)
                    *to = stop;
                return true;
            }
        }
        return false;
    }

private:
    const char16_t *m_p;
    const char16_t *const m_end;
    bool m_done = false;
};

/// A version text read whole: its numbers and its pre-release marker.
struct ReleaseVersion
{
    /// The marker's rank; a release ranks above every pre-release.
    static constexpr int release = 4;
    QList<std::int64_t> numbers;
    int rank = release;
    std::int64_t markerNumber = 0;
};

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

/// Reads the decimal number at `at` (at least one ASCII digit, at most 18 so that it fits).
bool readNumber(const QString &text, qsizetype &at, std::int64_t &value)
{
    const qsizetype start = at;
    value = 0;
    while (at < text.size() && isAsciiDigit(text.at(at))) {
        if (at - start == 18)
            return false;
        value = value * 10 + (text.at(at).unicode() - u'0');
        ++at;
    }
    return at > start;
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
}

std::optional<ReleaseVersion> readReleaseVersion(const QString &raw)
{
    const QString text = raw.trimmed();
    ReleaseVersion version;
    qsizetype at = 0;
    for (;;) {
        std::int64_t number = 0;
        if (!readNumber(text, at, number))
            return std::nullopt;
        version.numbers.append(number);
        // Another number follows a dot; anything else ends the numbers.
        if (at + 1 < text.size() && text.at(at) == QLatin1Char('.') && isAsciiDigit(text.at(at + 1))) {
            ++at;
            continue;
        }
        break;
    }
    if (at == text.size())
        return version;
    if (isSeparator(text.at(at)))
        ++at;
    const qsizetype markerStart = at;
    while (at < text.size() && text.at(at).isLetter() && text.at(at).unicode() < 0x80)
        ++at;
    static const std::array<std::pair<QLatin1String, int>, 7> markers = {{
        {QLatin1String("d"), 0}, {QLatin1String("dev"), 0}, {QLatin1String("a"), 1}, {QLatin1String("alpha"), 1},
        {QLatin1String("b"), 2}, {QLatin1String("beta"), 2}, {QLatin1String("rc"), 3},
    }};
    const QString marker = text.mid(markerStart, at - markerStart).toLower();
    bool known = false;
    for (const auto &[name, rank] : markers) {
        if (marker == name) {
            version.rank = rank;
            known = true;
        }
    }
    if (!known)
        return std::nullopt;
    if (at == text.size())
        return version;
    if (isSeparator(text.at(at)))
        ++at;
    if (!readNumber(text, at, version.markerNumber) || at != text.size())
        return std::nullopt;
    return version;
}

} // namespace

QStringList versionComponents(const QString &text)
{
    QStringList components;
    VersionComponentCursor cursor(text);
    std::int64_t value = 0;
    const char16_t *from = nullptr;
    const char16_t *to = nullptr;
    while (cursor.next(value, &from, &to)) {
        QString digits;
        for (const char16_t *c = from; c != to; ++c) {
            if (*c >= u'0' && *c <= u'9')
                digits.append(QChar(*c));
        }
        components.append(digits);
    }
    return components;
}

int compareVersionStrings(const QString &first, const QString &second)
{
    VersionComponentCursor a(first);
    VersionComponentCursor b(second);
    for (;;) {
        std::int64_t x = 0;
        std::int64_t y = 0;
        const bool hasX = a.next(x);
        const bool hasY = b.next(y);
        if (!hasX && !hasY)
            return 0;
        // A missing component counts as "0".
        if (x != y)
            return y > x ? 1 : -1;
    }
}

std::optional<int> compareReleaseVersions(const QString &first, const QString &second)
{
    const std::optional<ReleaseVersion> a = readReleaseVersion(first);
    const std::optional<ReleaseVersion> b = readReleaseVersion(second);
    if (!a || !b)
        return std::nullopt;
    const auto order = [](auto x, auto y) { return x == y ? 0 : (y > x ? 1 : -1); };
    for (qsizetype i = 0; i < qMax(a->numbers.size(), b->numbers.size()); ++i) {
        // A missing number counts as 0.
        if (const int byNumber = order(a->numbers.value(i), b->numbers.value(i)))
            return byNumber;
    }
    if (const int byRank = order(a->rank, b->rank))
        return byRank;
    return order(a->markerNumber, b->markerNumber);
}

} // namespace purgo
