#include "packages/foundation/base/VersionStrings.h"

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

} // namespace purgo
