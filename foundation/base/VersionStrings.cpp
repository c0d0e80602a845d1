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

/// A version text read whole: its numbers, its pre-release marker, and anything else that follows
/// the numbers as it stands.
struct ReleaseVersion
{
    /// The marker's rank; a release ranks above every pre-release.
    static constexpr int release = 4;
    QList<std::int64_t> numbers;
    int rank = release;
    std::int64_t markerNumber = 0;
    /// What follows the numbers when it is no pre-release marker ("esr", " (45)", "+build.5"):
    /// it orders the version only against the same text.
    QString annotation;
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

/// The pre-release marker that is the whole of `rest`: an optional separator, the marker ("d" or
/// "dev", "a" or "alpha", "b" or "beta", "rc", any case), then optionally, again directly or after
/// one separator, its number.
std::optional<std::pair<int, std::int64_t>> readMarker(const QString &rest)
{
    qsizetype at = 0;
    if (at < rest.size() && isSeparator(rest.at(at)))
        ++at;
    const qsizetype markerStart = at;
    while (at < rest.size() && rest.at(at).isLetter() && rest.at(at).unicode() < 0x80)
        ++at;
    static const std::array<std::pair<QLatin1String, int>, 7> markers = {{
        {QLatin1String("d"), 0}, {QLatin1String("dev"), 0}, {QLatin1String("a"), 1}, {QLatin1String("alpha"), 1},
        {QLatin1String("b"), 2}, {QLatin1String("beta"), 2}, {QLatin1String("rc"), 3},
    }};
    const QString marker = rest.mid(markerStart, at - markerStart).toLower();
    std::optional<int> rank;
    for (const auto &[name, markerRank] : markers) {
        if (marker == name)
            rank = markerRank;
    }
    if (!rank)
        return std::nullopt;
    std::int64_t number = 0;
    if (at == rest.size())
        return std::make_pair(*rank, number);
    if (isSeparator(rest.at(at)))
        ++at;
    if (!readNumber(rest, at, number) || at != rest.size())
        return std::nullopt;
    return std::make_pair(*rank, number);
}

std::optional<ReleaseVersion> readReleaseVersion(const QString &raw)
{
    const QString text = raw.trimmed();
    ReleaseVersion version;
    // One lower-case "v" may stand before the first number ("v1.0.15"), as release tags write it.
    qsizetype at = text.size() > 1 && text.at(0) == QLatin1Char('v') && isAsciiDigit(text.at(1)) ? 1 : 0;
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
    // A last dot ends the numbers with an empty one ("6.5." as a version and an empty build).
    if (at == text.size() || (at + 1 == text.size() && text.at(at) == QLatin1Char('.')))
        return version;
    const QString rest = text.mid(at);
    if (const auto marker = readMarker(rest)) {
        version.rank = marker->first;
        version.markerNumber = marker->second;
        return version;
    }
    // Anything else must not begin, directly or after one separator, with a digit of any script
    // or another separator: there ("1.2-3", "1..2") it could be one more number of the version,
    // read wrongly.
    const auto leads = [](QChar c) { return isSeparator(c) || c == QLatin1Char(' ') || c == QLatin1Char('+'); };
    const qsizetype lead = leads(rest.at(0)) ? 1 : 0;
    if (lead >= rest.size() || rest.at(lead).isNumber() || leads(rest.at(lead)))
        return std::nullopt;
    version.annotation = rest;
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
    // No version at all is earlier than every version.
    const bool noFirst = first.trimmed().isEmpty();
    const bool noSecond = second.trimmed().isEmpty();
    if (noFirst || noSecond) {
        if (noFirst && noSecond)
            return 0;
        if (!readReleaseVersion(noFirst ? second : first))
            return std::nullopt;
        return noFirst ? 1 : -1;
    }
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
    // Equal numbers: an annotation orders nothing but the same text.
    if (!a->annotation.isEmpty() || !b->annotation.isEmpty())
        return a->annotation == b->annotation ? std::optional<int>(0) : std::nullopt;
    if (const int byRank = order(a->rank, b->rank))
        return byRank;
    return order(a->markerNumber, b->markerNumber);
}

bool isLaterRelease(const QString &installed, const QString &candidate)
{
    return compareReleaseVersions(installed, candidate) == 1;
}

} // namespace purgo
