/*
 * Turns the bytes of a strings table into a hash from key to text. `readFile` vets and reads the
 * file and hands its bytes to `parse`, which takes them as a property list if they are recognised
 * as one, and otherwise decodes them to text and runs the scanner over it. Every step returns its
 * failure as an error that is passed straight up, so a table leaves this code only once the whole
 * input has been read.
 */
#include "foundation/base/StringsFile.h"

#include "platform/PropertyList.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

namespace purgo {

namespace {

platform::Error parseError(int line, const QString &what)
{
    return platform::Error::platform(platform::Error::InvalidData,
                                      QStringLiteral("strings table, line %1: %2").arg(line).arg(what));
}

// Stateless makes a sequence cut off at the end of the data an error; otherwise the decoder would
// hold it back, waiting for a further call.
std::optional<QString> decodeWith(QStringConverter::Encoding encoding, const QByteArray &data)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // `decode` returns a lazy object and the work happens on conversion to QString, so `hasError`
    // is only meaningful after this line.
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

/// A hand-written scanner of the old-style property-list syntax that .strings files use.
class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) {}

    // Each pass of the loop reads one entry: key, optional "=" and value, then ";". The ";" is
    // required after the last entry too. Text with nothing but space and comments gives an empty
    // table.
    platform::Result<StringsFile::Table> parse()
    {
        StringsFile::Table table;
        if (auto r = skipSpace(); !r.ok())
            return r.error();
        bool braces = false;
        if (peek() == u'{') {
            braces = true;
            ++m_pos;
        }
        for (;;) {
            if (auto r = skipSpace(); !r.ok())
                return r.error();
            // The end of the text is the normal finish only without braces. A "}" that no "{"
            // opened is not handled below and fails in `readString` as no string.
            if (atEnd()) {
                if (braces)
                    return parseError(m_line, QStringLiteral("missing \"}\""));
                return table;
            }
            if (braces && peek() == u'}') {
                ++m_pos;
                if (auto r = skipSpace(); !r.ok())
                    return r.error();
                if (!atEnd())
                    return parseError(m_line, QStringLiteral("text after \"}\""));
                return table;
            }
            auto key = readString();
            if (!key.ok())
                return key.error();
            if (auto r = skipSpace(); !r.ok())
                return r.error();
            QString value;
            if (peek() == u'=') {
                ++m_pos;
                if (auto r = skipSpace(); !r.ok())
                    return r.error();
                auto v = readString();
                if (!v.ok())
                    return v.error();
                value = v.value();
                if (auto r = skipSpace(); !r.ok())
                    return r.error();
            } else {
                value = key.value();
            }
            if (peek() != u';')
                return parseError(m_line, QStringLiteral("expected \";\""));
            ++m_pos;
            table.insert(key.value(), value);
        }
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Gives NUL past the end, so callers can look ahead without a range check. A NUL in the text
    // looks the same, which is why loops test `atEnd` as well.
    char16_t peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead).unicode() : u'\0';
    }

    // Skips white space and both kinds of comment; it fails only on a block comment that never
    // ends.
    platform::Result<void> skipSpace()
    {
        while (!atEnd()) {
            const char16_t c = peek();
            // Tested before `isSpace`, which is also true for a line feed and would leave the line
            // uncounted. U+FEFF is named below because QChar does not count it as space.
            if (c == u'\n') {
                ++m_line;
                ++m_pos;
            } else if (QChar(c).isSpace() || c == u'\uFEFF') {
                ++m_pos;
            } else if (c == u'/' && peek(1) == u'*') {
                // Kept so that the error names the line where the comment opens, not the end of
                // the text.
                const int startLine = m_line;
                m_pos += 2;
                for (;;) {
                    if (atEnd())
                        return parseError(startLine, QStringLiteral("unterminated comment"));
                    if (peek() == u'*' && peek(1) == u'/') {
                        m_pos += 2;
                        break;
                    }
                    if (peek() == u'\n')
                        ++m_line;
                    ++m_pos;
                }
            } else if (c == u'/' && peek(1) == u'/') {
                // Stops in front of the line feed, leaving it to the outer loop to count.
                while (!atEnd() && peek() != u'\n')
                    ++m_pos;
            } else {
                break;
            }
        }
        return {};
    }

    // "/" belongs to the set, so an unquoted word runs on through "//": `name//note` is one word,
    // and a comment after a word needs a space before it.
    static bool isUnquotedChar(char16_t c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
            || c == u'$' || c == u'+' || c == u'/' || c == u':' || c == u'.' || c == u'-';
    }

    static int hexValue(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    // Expects the position on the first character of the string and leaves it just after the last
    // one, or after the closing quote. Only the quote that opened the string closes it, so the
    // other kind may stand inside unescaped.
    platform::Result<QString> readString()
    {
        const char16_t quote = peek();
        if (quote != u'"' && quote != u'\'') {
            const qsizetype start = m_pos;
            while (!atEnd() && isUnquotedChar(peek()))
                ++m_pos;
            // An empty word is an error, which also catches a stray ";" or the end of the text; an
            // empty value has to be written with quotes.
            if (m_pos == start)
                return parseError(m_line, QStringLiteral("expected a string"));
            return m_text.mid(start, m_pos - start);
        }
        const int startLine = m_line;
        ++m_pos;
        QString out;
        for (;;) {
            if (atEnd())
                return parseError(startLine, QStringLiteral("unterminated string"));
            const char16_t c = peek();
            ++m_pos;
            if (c == quote)
                return out;
            if (c == u'\n')
                ++m_line;
            if (c != u'\\') {
                out.append(QChar(c));
                continue;
            }
            if (atEnd())
                return parseError(startLine, QStringLiteral("unterminated string"));
            const char16_t e = peek();
            ++m_pos;
            switch (e) {
            case u'n': out.append(u'\n'); break;
            case u't': out.append(u'\t'); break;
            case u'r': out.append(u'\r'); break;
            case u'a': out.append(u'\a'); break;
            case u'b': out.append(u'\b'); break;
            case u'f': out.append(u'\f'); break;
            case u'v': out.append(u'\v'); break;
            case u'U':
            case u'u': {
                // Takes one to four digits and stops early at any other character: \U00e9 gives 0,
                // 0, 14, then 14 * 16 + 9 = 233. The result is one UTF-16 unit, so a character
                // above U+FFFF takes two escapes, one for each surrogate.
                int value = 0;
                int digits = 0;
                while (digits < 4 && hexValue(peek()) >= 0) {
                    value = value * 16 + hexValue(peek());
                    ++m_pos;
                    ++digits;
                }
                if (digits == 0)
                    return parseError(m_line, QStringLiteral("\\U without hexadecimal digits"));
                out.append(QChar(char16_t(value)));
                break;
            }
            default:
                if (e >= u'0' && e <= u'7') {
                    // The first digit is already consumed, so at most two more follow: \101 gives
                    // 1, 8, 65, the letter "A".
                    int value = e - u'0';
                    for (int i = 0; i < 2 && peek() >= u'0' && peek() <= u'7'; ++i) {
                        value = value * 8 + (peek() - u'0');
                        ++m_pos;
                    }
                    out.append(QChar(char16_t(value)));
                } else {
                    if (e == u'\n')
                        ++m_line;
                    out.append(QChar(e)); // \" \' \\ and any other character stand for themselves
                }
                break;
            }
        }
    }

    // Only a reference: the text must outlive the parser.
    const QString &m_text;
    qsizetype m_pos = 0;
    // Counts from 1 for error messages. Any code that moves past a line feed has to raise it.
    int m_line = 1;
};

} // namespace

// Marks are tested first and cut off before decoding; the guess by zero bytes comes next, and
// UTF-8 is the last resort.
std::optional<QString> StringsFile::decodeText(const QByteArray &data)
{
    if (data.startsWith("\xFF\xFE"))
        return decodeWith(QStringConverter::Utf16LE, data.mid(2));
    if (data.startsWith("\xFE\xFF"))
        return decodeWith(QStringConverter::Utf16BE, data.mid(2));
    if (data.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringConverter::Utf8, data.mid(3));
    // UTF-16 without a mark: text of these tables starts with an ASCII character.
    if (data.size() >= 2 && data.size() % 2 == 0) {
        // A leading quote is 00 22 in big-endian and 22 00 in little-endian order, so the position
        // of the zero byte tells the two apart.
        if (data.at(0) == 0 && data.at(1) != 0)
            return decodeWith(QStringConverter::Utf16BE, data);
        if (data.at(0) != 0 && data.at(1) == 0)
            return decodeWith(QStringConverter::Utf16LE, data);
    }
    return decodeWith(QStringConverter::Utf8, data);
}

platform::Result<StringsFile::Table> StringsFile::parse(const QByteArray &data)
{
    if (data.size() > MaxSize)
        return platform::Error::platform(platform::Error::TooLarge, QStringLiteral("strings table too large"));
    // Once a property-list format is detected the choice is final: a list that cannot be read is
    // an error and is not tried again as text.
    if (platform::PropertyList::detectFormat(data).has_value()) {
        auto dict = platform::PropertyList::readDictionary(data);
        if (!dict.ok())
            return dict.error();
        Table table;
        for (auto it = dict->cbegin(); it != dict->cend(); ++it) {
            // The type is checked rather than converted, since `toString` would quietly turn a
            // number into text. One value of another type refuses the whole table.
            if (it.value().metaType().id() != QMetaType::QString)
                return parseError(0, QStringLiteral("value of \"%1\" is not a string").arg(it.key()));
            table.insert(it.key(), it.value().toString());
        }
        return table;
    }
    const std::optional<QString> text = decodeText(data);
    if (!text)
        return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("strings table is not valid text"));
    return Parser(*text).parse();
}

platform::Result<StringsFile::Table> StringsFile::readFile(const QString &path)
{
    // This does not open the file yet, so the check below runs before `open`, which could block on
    // a pipe. A missing path passes that check and fails in `open`.
    QFile file(path);
    // A device or a pipe reports size 0 and may never end: only regular files are read, and never
    // more than the limit.
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return platform::Error::platform(platform::Error::InvalidData, path + QStringLiteral(": not a regular file"));
    if (!file.open(QIODevice::ReadOnly))
        return platform::Error::platform(platform::Error::NotFound, path + QStringLiteral(": ") + file.errorString());
    if (file.size() > MaxSize)
        return platform::Error::platform(platform::Error::TooLarge, path + QStringLiteral(": strings table too large"));
    // Asks for one byte more than the limit, so a file that has grown since `size` was read still
    // shows up as too large.
    const QByteArray data = file.read(MaxSize + 1);
    if (data.size() > MaxSize)
        return platform::Error::platform(platform::Error::TooLarge, path + QStringLiteral(": strings table too large"));
    return parse(data);
}

} // namespace purgo
