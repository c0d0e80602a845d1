#include "packages/foundation/base/VersionStrings.h"

#include <QtCore/QStringView>

#include <cstdint>
#include <limits>

namespace purgo {

namespace {

/// Walks the valid components of a version text one by one without allocating; the value of a
/// component is its decimal number (it always fits: longer or larger pieces are skipped).
class VersionComponentCursor
{
public:
    explicit VersionComponentCursor(QStringView text)
    {
        const qsizetype space = text.indexOf(u' ');
        m_text = space >= 0 ? text.left(space) : text;
    }

    /// The next valid component's value and its text range; false when there is none left.
    bool next(std::int64_t &value, qsizetype *from = nullptr, qsizetype *to = nullptr)
    {
        while (m_pos <= m_text.size()) {
            const qsizetype start = m_pos;
            qsizetype end = m_text.indexOf(u'.', start);
            if (end < 0)
                end = m_text.size();
            m_pos = end + 1;
            if (readPiece(m_text.sliced(start, end - start), value)) {
                if (from)
                    *from = start;
                if (to)
                    *to = end;
                return true;
            }
        }
        return false;
    }

    [[nodiscard]] QStringView text() const { return m_text; }

private:
    /// Reads the ASCII digits of one piece; false when the piece has none, holds another numeric
    /// character, or its value exceeds the signed 64-bit range.
    static bool readPiece(QStringView piece, std::int64_t &value)
    {
        constexpr std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
        std::uint64_t number = 0;
        bool anyDigit = false;
        bool overflow = false;
        for (qsizetype i = 0; i < piece.size(); ++i) {
            const char16_t c = piece.at(i).unicode();
            if (c >= u'0' && c <= u'9') {
                anyDigit = true;
                const std::uint64_t digit = c - u'0';
                if (!overflow && number > (limit - digit) / 10)
                    overflow = true;
                else if (!overflow)
                    number = number * 10 + digit;
                continue;
            }
            if (c < 0x80)
                continue;
            char32_t codePoint = c;
            if (QChar::isHighSurrogate(c) && i + 1 < piece.size() && QChar::isLowSurrogate(piece.at(i + 1).unicode())) {
                codePoint = QChar::surrogateToUcs4(c, piece.at(i + 1).unicode());
                ++i;
            }
            // A numeric character of another script stays in the piece, and such a piece is no
            // number that the comparison can read.
            if (QChar::isNumber(codePoint))
                return false;
        }
        if (!anyDigit || overflow)
            return false;
        value = std::int64_t(number);
        return true;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

QStringList versionComponents(const QString &text)
{
    QStringList components;
    VersionComponentCursor cursor(text);
    std::int64_t value = 0;
    qsizetype from = 0;
    qsizetype to = 0;
    while (cursor.next(value, &from, &to)) {
        QString digits;
        for (const QChar c : cursor.text().sliced(from, to - from)) {
            if (c >= u'0' && c <= u'9')
                digits.append(c);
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
