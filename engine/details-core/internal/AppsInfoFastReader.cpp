/*
 * Parses a JSON array of flat objects in one forward pass and hands the bundleId and description
 * of each to a callback, without building a document tree. The accepted form is narrow: a nested
 * value, a repeated name or a missing field makes it return false, which means that this reader
 * gives up, not that the text is invalid JSON. The callback runs as soon as an object closes, so
 * records may already have been delivered when false comes back, and the caller must then drop
 * them. Undecoded strings are views into the input, which has to outlive them.
 */
#include "engine/details-core/internal/AppsInfoFastReader.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>

#include <cstring>
#include <optional>

namespace purgo::internal {

namespace {

// A cursor over the document's bytes, which it does not own. m_at moves only forward and never
// passes m_end, and each read tests that bound first, so the input needs no terminating zero.
class Reader
{
public:
    explicit Reader(const QByteArray &document)
        : m_at(document.constData())
        , m_end(document.constData() + document.size())
    {
    }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }
    // Skips blanks, then consumes the character only on a match. After a failure the cursor stands
    // on the next token, so a caller can try another character.
    bool take(char c)
    {
        skipSpace();
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    [[nodiscard]] bool atEnd()
    {
        skipSpace();
        return m_at == m_end;
    }
    [[nodiscard]] char peek()
    {
        skipSpace();
        // The zero returned at the end equals none of the characters callers compare with, so the
        // end needs no test of its own.
        return m_at < m_end ? *m_at : '\0';
    }

    /// A string after its opening quote has been seen (not taken yet).
    std::optional<RawString> string()
    {
        if (!take('"'))
            return std::nullopt;
        const char *start = m_at;
        // Stays true while the bytes can serve as the text unchanged; only other strings pay for
        // decoding.
        bool plain = true; // ASCII without escapes
        while (m_at < m_end && *m_at != '"') {
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte < 0x20)
                return std::nullopt;
            if (byte == '\\' || byte >= 0x80)
                plain = false;
            // The byte after a backslash is stepped over unseen, so an escaped quote does not end
            // the string. Whether the escape is a known one is decided later in decoded().
            if (byte == '\\') {
                if (++m_at == m_end)
                    return std::nullopt;
            }
            ++m_at;
        }
        // The input ended before a closing quote.
        if (m_at == m_end)
            return std::nullopt;
        const char *stop = m_at++;
        RawString raw;
        // The view excludes both quotes and still holds any escapes unresolved, so for a string
        // that is not plain the decoded member is the one to use.
        raw.bytes = QByteArrayView(start, stop - start);
        raw.plain = plain;
        if (!plain) {
            std::optional<QString> text = decoded(start, stop);
            if (!text)
                return std::nullopt;
            raw.decoded = std::move(*text);
        }
        return raw;
    }

    /// Skips a number, true, false or null; false for anything else.
    bool scalar()
    {
        skipSpace();
        for (const char *word : {"true", "false", "null"}) {
            const qsizetype length = qsizetype(qstrlen(word));
            // What follows the word is not examined: in "trueX" the word is taken, and the caller
            // then fails to find a comma or brace at the X.
            if (m_end - m_at >= length && qstrncmp(m_at, word, length) == 0) {
                m_at += length;
                return true;
            }
        }
        // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        const char *p = m_at;
        const auto digits = [&p, this] {
            const char *from = p;
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
            return p - from;
        };
        if (p < m_end && *p == '-')
            ++p;
        // A leading zero stands alone. For "01" only the 0 is consumed, and the caller refuses the
        // 1 left over.
        if (p < m_end && *p == '0')
            ++p;
        else if (digits() == 0)
            return false;
        if (p < m_end && *p == '.') {
            ++p;
            if (digits() == 0)
                return false;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < m_end && (*p == '+' || *p == '-'))
                ++p;
            if (digits() == 0)
                return false;
        }
        m_at = p;
        return true;
    }

private:
    /// The text between the quotes, with escapes resolved and UTF-8 checked.
    static std::optional<QString> decoded(const char *from, const char *to)
    {
        QString text;
        text.reserve(to - from);
        const auto appendUtf8 = [&text](const char *a, const char *b) {
            if (a == b)
                return true;
            // A fresh decoder for each run keeps its error flag to that run. Runs are cut at
            // backslashes, which are ASCII and never part of a multi-byte UTF-8 character, so
            // valid characters are not split.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text += utf8.decode(QByteArrayView(a, b - a));
            return !utf8.hasError();
        };
        const char *run = from;
        const char *p = from;
        std::optional<char16_t> pendingHigh;
        while (p < to) {
            if (*p != '\\') {
                ++p;
                continue;
            }
            // The text before the escape has to be appended first to keep the order.
            if (!appendUtf8(run, p))
                return std::nullopt;
            ++p; // the backslash
            // Reading on without a bounds test relies on string(), which has made sure that a byte
            // follows each backslash before the closing quote.
            const char escape = *p++;
            char16_t unit = 0;
            switch (escape) {
            case '"': unit = u'"'; break;
            case '\\': unit = u'\\'; break;
            case '/': unit = u'/'; break;
            case 'b': unit = u'\b'; break;
            case 'f': unit = u'\f'; break;
            case 'n': unit = u'\n'; break;
            case 'r': unit = u'\r'; break;
            case 't': unit = u'\t'; break;
            case 'u': {
                if (to - p < 4)
                    return std::nullopt;
                bool ok = false;
                unit = char16_t(QByteArray(p, 4).toUShort(&ok, 16));
                // The digits are checked separately because toUShort also takes forms such as
                // "0x1F", which is four characters long but no valid escape.
                if (!ok || !isHex4(p))
                    return std::nullopt;
                p += 4;
                break;
            }
            default:
                return std::nullopt;
            }
            // Surrogates only in pairs, as the full reader takes them.
            if (QChar::isHighSurrogate(unit)) {
                if (pendingHigh)
                    return std::nullopt;
                pendingHigh = unit;
            } else if (QChar::isLowSurrogate(unit)) {
                if (!pendingHigh)
                    return std::nullopt;
                text += QChar(*pendingHigh);
                text += QChar(unit);
                pendingHigh.reset();
            } else {
                if (pendingHigh)
                    return std::nullopt;
                text += QChar(unit);
            }
            run = p;
            // The low half must follow directly as another escape, so plain text or the end of the
            // string after a high half is refused.
            if (pendingHigh && (p >= to || *p != '\\'))
                return std::nullopt;
        }
        if (pendingHigh || !appendUtf8(run, to))
            return std::nullopt;
        return text;
    }

    static bool isHex4(const char *p)
    {
        for (int i = 0; i < 4; ++i) {
            const char c = p[i];
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                return false;
        }
        return true;
    }

    const char *m_at;
    const char *const m_end;
};

} // namespace

bool RawString::is(QLatin1StringView name) const
{
    if (!plain)
        return decoded == name;
    // The sizes are compared first, which keeps memcmp within both buffers.
    return bytes.size() == name.size() && std::memcmp(bytes.data(), name.data(), size_t(name.size())) == 0;
}

bool readAppsInfoRawRecords(const QByteArray &document,
                            const std::function<void(RawString &&bundleId, RawString &&description)> &record)
{
    Reader reader(document);
    if (!reader.take('['))
        return false;
    // An empty array is a success without any callback.
    if (reader.take(']'))
        return reader.atEnd();
    do {
        if (!reader.take('{'))
            return false;
        std::optional<RawString> bundleId;
        std::optional<RawString> description;
        // Names of the other members of this object, kept only to notice repeats. They are stored
        // decoded, so two spellings of one name count as the same.
        QStringList others;
        if (!reader.take('}')) {
            do {
                const std::optional<RawString> key = reader.string();
                if (!key || !reader.take(':'))
                    return false;
                std::optional<RawString> *field = key->is(QLatin1StringView("bundleId")) ? &bundleId
                    : key->is(QLatin1StringView("description"))                         ? &description
                                                                                         : nullptr;
                if (field) {
                    if (*field || reader.peek() != '"')
                        return false; // repeated, or not a string: the full reader decides
                    *field = reader.string();
                    if (!*field)
                        return false;
                } else {
                    const QString name = key->toString();
                    if (others.contains(name))
                        return false;
                    others.append(name);
                    // Other members are read past and dropped. An array or object as value fails
                    // in scalar(), which ends the whole read.
                    const bool read = reader.peek() == '"' ? reader.string().has_value() : reader.scalar();
                    if (!read)
                        return false;
                }
            } while (reader.take(','));
            if (!reader.take('}'))
                return false;
        }
        // Also catches "{}", which skips the member loop.
        if (!bundleId || !description)
            return false;
        record(std::move(*bundleId), std::move(*description));
    } while (reader.take(','));
    // Text after the closing bracket turns the result to false even though all records were
    // delivered.
    return reader.take(']') && reader.atEnd();
}

bool readAppsInfoRecords(const QByteArray &document,
                         const std::function<void(QString &&bundleId, QString &&description)> &record)
{
    // Converts both strings to QString before passing them on, so this callback receives no views.
    return readAppsInfoRawRecords(document, [&record](RawString &&bundleId, RawString &&description) {
        record(bundleId.toString(), description.toString());
    });
}

} // namespace purgo::internal
