/*
 * Extracts plain text from RTF in one pass over the bytes, and unpacks or builds the flattened
 * directory form, RTFD. An RTFD input first goes through rtfFromRTFD, which finds the member
 * "TXT.rtf", and its bytes then go to the RTF scanner. The scanner keeps a stack of group states,
 * so that settings made inside braces end with them, while the code page holds for the whole
 * document. Input over the size limit, wrong headers, overly deep nesting and broken directories
 * return errors of one domain, told apart by their codes.
 */
#include "engine/updates-discovery/readers/RichTextReaders.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QtEndian>

#include <algorithm>
#include <memory>
#include <vector>

namespace purgo::RichText {

namespace {

const QString kDomain = QStringLiteral("com.quillory.RichText");

platform::Error richTextError(int code, const QString &description)
{
    return platform::Error(kDomain, code, description);
}

// Compares ASCII ranges directly: the result does not depend on the locale, and bytes from 0x80
// up, which may be negative as char, are simply no letters.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// Single bytes of the document's code page as text (Windows-1252 unless the document names
/// another one that the system can decode; Latin-1 as the last resort).
class CodePage
{
public:
    void select(int number)
    {
        // The number is kept even when no decoder can be made for it; append uses it to choose
        // between the Windows-1252 table and Latin-1.
        m_number = number;
        m_decoder.reset();
        if (number == 1252 || number <= 0)
            return;
        // Number 1251, for example, asks for "windows-1251"; 10000, which the control word "mac"
        // also selects, has a name of its own.
        const QByteArray name = number == 10000 ? QByteArrayLiteral("macintosh") : "windows-" + QByteArray::number(number);
        auto decoder = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
        if (decoder->isValid())
            m_decoder = std::move(decoder);
    }
    void append(QString &out, uchar byte)
    {
        // ASCII bytes skip the decoder and the table.
        if (byte < 0x80) {
            out.append(QChar(byte));
            return;
        }
        if (m_decoder) {
            const char single = char(byte);
            out.append(m_decoder->decode(QByteArrayView(&single, 1)));
            return;
        }
        if (m_number == 1252 || m_number <= 0) {
            // The bytes 0x80 to 0x9F of Windows-1252; the rest equals Latin-1.
            static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                              0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
            // Byte 0x93 reads the table at index 0x13, that is 19. From 0xA0 up the byte is its
            // own code point, so 0xE9 gives U+00E9.
            out.append(byte < 0xA0 ? QChar(high[byte - 0x80]) : QChar(byte));
            return;
        }
        out.append(QChar(byte));
    }

private:
    int m_number = 1252;
    std::unique_ptr<QStringDecoder> m_decoder;
};

// What an opening brace saves and the matching closing brace restores. An inner group starts with
// a copy of the outer state, so everything nested in a skipped group is skipped too.
struct GroupState
{
    bool skip = false;
    bool attachment = false; ///< an RTFD attachment, whose mark follows the group
    int unicodeSkip = 1;
};

// Names groups whose content is data or page furniture instead of body text. The comparison is
// case-sensitive.
bool isSkippedDestination(const QByteArray &word)
{
    static const QList<QByteArray> destinations = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "NeXTGraphic",
                                                   "listtable", "listoverridetable", "expandedcolortbl", "header", "footer",
                                                   "object", "themedata", "colorschememapping", "latentstyles", "datastore"};
    return destinations.contains(word);
}

} // namespace

platform::Result<QString> plainTextFromRTF(const QByteArray &rtf)
{
    if (rtf.size() > kMaxInputBytes)
        return richTextError(1, QStringLiteral("The rich text is too large."));
    qsizetype start = 0;
    while (start < rtf.size() && (rtf.at(start) == ' ' || rtf.at(start) == '\r' || rtf.at(start) == '\n' || rtf.at(start) == '\t'))
        ++start;
    if (!rtf.mid(start).startsWith("{\\rtf"))
        return richTextError(2, QStringLiteral("The data is not rich text."));

    QString out;
    CodePage codePage;
    std::vector<GroupState> groups;
    GroupState state;
    int pendingSkip = 0; // fallback characters of a "\u" still to leave out
    bool attachmentMark = false; // the byte after an attachment group stands for the attachment
    const char *data = rtf.constData();
    const qsizetype size = rtf.size();
    qsizetype i = start;
    auto emitByte = [&](uchar byte) {
        const bool mark = attachmentMark && byte == 0xAC;
        // Any byte clears the flag, so only the first one after the attachment group can be taken
        // for its mark.
        attachmentMark = false;
        if (mark)
            return;
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!state.skip)
            codePage.append(out, byte);
    };
    while (i < size) {
        const char c = data[i];
        if (c == '{') {
            // The saved states grow with each open brace; the limit bounds that memory for hostile
            // or broken nesting.
            if (int(groups.size()) >= kMaxGroupDepth)
                return richTextError(3, QStringLiteral("The rich text nests its groups too deeply."));
            groups.push_back(state);
            // A fallback does not reach across a brace, so the count is dropped at both ends of a
            // group.
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (c == '}') {
            if (groups.empty())
                break; // the end of the document
            // Has to be read before the outer state replaces the current one, which knows whether
            // the closing group was an attachment.
            attachmentMark = state.attachment;
            state = groups.back();
            groups.pop_back();
            pendingSkip = 0;
            ++i;
            continue;
        }
        // Bare line breaks only wrap the source; breaks in the text come from control words or
        // from a backslash before the line break.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            emitByte(uchar(c));
            ++i;
            continue;
        }
        // A control symbol or word.
        ++i;
        if (i >= size)
            break;
        const char next = data[i];
        if (!isLetter(next)) {
            ++i;
            switch (next) {
            case '\\':
            case '{':
            case '}':
                emitByte(uchar(next));
                break;
            case '\'': {
                // The sequence \'e9 gives 14 * 16 + 9 = 233. Without two hex digits only the
                // backslash and quote are consumed, and the characters after them are read as
                // ordinary input.
                const int high = i < size ? hexValue(data[i]) : -1;
                const int low = i + 1 < size ? hexValue(data[i + 1]) : -1;
                if (high >= 0 && low >= 0) {
                    emitByte(uchar(high * 16 + low));
                    i += 2;
                }
                break;
            }
            case '*':
                // Drops the rest of the current group, whatever destination follows; its closing
                // brace restores the earlier state.
                state.skip = true;
                break;
            case '~':
                if (pendingSkip > 0)
                    --pendingSkip;
                else if (!state.skip)
                    out.append(QChar(0x00A0));
                break;
            case '_':
                if (!state.skip)
                    out.append(QChar(0x2011));
                break;
            case '\r':
            case '\n':
                if (!state.skip)
                    out.append(QLatin1Char('\n'));
                break;
            default:
                break;
            }
            continue;
        }
        const qsizetype wordStart = i;
        // A word ends after 32 letters at most; letters beyond that are read as text.
        while (i < size && isLetter(data[i]) && i - wordStart < 32)
            ++i;
        const QByteArray word(data + wordStart, i - wordStart);
        bool hasParameter = false;
        bool negative = false;
        qint64 parameter = 0;
        // The hyphen belongs to the word only when a digit follows; otherwise it stays in the
        // input as text.
        if (i < size && data[i] == '-' && i + 1 < size && isDigit(data[i + 1])) {
            negative = true;
            ++i;
        }
        int digits = 0;
        while (i < size && isDigit(data[i])) {
            // Digits after the tenth are consumed but not added, so the value stays at or below
            // 9999999999 and cannot overflow 64 bits.
            if (digits < 10)
                parameter = parameter * 10 + (data[i] - '0');
            ++digits;
            hasParameter = true;
            ++i;
        }
        if (negative)
            parameter = -parameter;
        // One space ends the control word and is not text; a second space would be.
        if (i < size && data[i] == ' ')
            ++i;

        if (word == "u" && hasParameter) {
            qint64 code = parameter;
            // Values above 32767 are written as negative 16-bit numbers: -3913 stands for 65536 -
            // 3913 = 61623. A character outside the basic plane comes as two such words, whose
            // halves join in the UTF-16 string.
            if (code < 0)
                code += 65536;
            if (!state.skip && code >= 0 && code <= 0xFFFF)
                out.append(QChar(char16_t(code)));
            pendingSkip = state.unicodeSkip;
            continue;
        }
        pendingSkip = 0;
        if (word == "uc" && hasParameter) {
            // Belongs to the group state, so it ends with the group; 0 means that no fallback
            // follows.
            state.unicodeSkip = int(std::clamp<qint64>(parameter, 0, 16));
        } else if (word == "ansicpg" && hasParameter) {
            codePage.select(int(std::clamp<qint64>(parameter, 0, 100000)));
        } else if (word == "mac") {
            codePage.select(10000);
        } else if (isSkippedDestination(word)) {
            state.skip = true;
            state.attachment = state.attachment || word == "NeXTGraphic";
        } else if (state.skip) {
            // The branches above change state and also act inside skipped groups; those below add
            // text and must not.
            continue;
        } else if (word == "par" || word == "line" || word == "sect" || word == "row") {
            out.append(QLatin1Char('\n'));
        } else if (word == "tab" || word == "cell") {
            out.append(QLatin1Char('\t'));
        } else if (word == "emdash") {
            out.append(QChar(0x2014));
        } else if (word == "endash") {
            out.append(QChar(0x2013));
        } else if (word == "bullet") {
            out.append(QChar(0x2022));
        } else if (word == "lquote") {
            out.append(QChar(0x2018));
        } else if (word == "rquote") {
            out.append(QChar(0x2019));
        } else if (word == "ldblquote") {
            out.append(QChar(0x201C));
        } else if (word == "rdblquote") {
            out.append(QChar(0x201D));
        }
    }
    // Input that ends with groups still open is accepted and gives the text read so far.
    return out;
}

// Reads the directory in its stored order: a header, the names each with a length before it, a
// table of content lengths, then the contents. Input that is already RTF is returned unchanged.
platform::Result<QByteArray> rtfFromRTFD(const QByteArray &rtfd)
{
    if (rtfd.size() > kMaxInputBytes)
        return richTextError(1, QStringLiteral("The rich text is too large."));
    if (rtfd.startsWith("{\\rtf"))
        return rtfd;
    const auto malformed = richTextError(4, QStringLiteral("The data is not a flattened rich text directory."));
    // 16 bytes are the 8 skipped at the start plus the two 4-byte numbers read next.
    if (!rtfd.startsWith("rtfd") || rtfd.size() < 16)
        return malformed;
    qsizetype offset = 8;
    auto readNumber = [&](quint32 &value) {
        if (offset + 4 > rtfd.size())
            return false;
        value = qFromLittleEndian<quint32>(rtfd.constData() + offset);
        offset += 4;
        return true;
    };
    quint32 version = 0;
    quint32 count = 0;
    // The version is read only to step past it. The limit on the count bounds both lists below.
    if (!readNumber(version) || !readNumber(count) || count > 4096)
        return malformed;
    QList<QByteArray> names;
    for (quint32 n = 0; n < count; ++n) {
        quint32 length = 0;
        // Each length is compared with the bytes that remain before it is used, so the offset
        // cannot run past the end.
        if (!readNumber(length) || length > quint32(rtfd.size() - offset))
            return malformed;
        QByteArray name = rtfd.mid(offset, qsizetype(length));
        // Stored names may be padded with zero bytes, which would make the comparison with
        // "TXT.rtf" fail.
        while (name.endsWith('\0'))
            name.chop(1);
        names.append(name);
        offset += qsizetype(length);
    }
    QList<quint32> lengths;
    for (quint32 n = 0; n < count; ++n) {
        quint32 length = 0;
        if (!readNumber(length))
            return malformed;
        lengths.append(length);
    }
    // Steps over the contents in the order of the names. The first "TXT.rtf" ends the search, so
    // the lengths of members after it are not checked.
    for (quint32 n = 0; n < count; ++n) {
        if (lengths.at(n) > quint32(rtfd.size() - offset))
            return malformed;
        if (names.at(n) == "TXT.rtf")
            return rtfd.mid(offset, qsizetype(lengths.at(n)));
        offset += qsizetype(lengths.at(n));
    }
    return richTextError(5, QStringLiteral("The rich text directory has no text."));
}

platform::Result<QString> plainTextFromRTFD(const QByteArray &rtfd)
{
    const auto rtf = rtfFromRTFD(rtfd);
    if (!rtf.ok())
        return rtf.error();
    return plainTextFromRTF(*rtf);
}

// Writes the layout that rtfFromRTFD reads, with the 3 in the place of the version. One member
// "TXT.rtf" of 5 bytes gives 16 + 4 + 7 + 4 + 5 = 36 bytes.
QByteArray flattenedRTFD(const QList<QPair<QByteArray, QByteArray>> &members)
{
    auto number = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian<quint32>(value, bytes.data());
        return bytes;
    };
    QByteArray out = QByteArrayLiteral("rtfd") + number(0) + number(3) + number(quint32(members.size()));
    // Three separate passes, because all names come before all lengths and all lengths before all
    // contents; each pass must keep the order of the members.
    for (const auto &[name, bytes] : members)
        out += number(quint32(name.size())) + name;
    for (const auto &[name, bytes] : members)
        out += number(quint32(bytes.size()));
    for (const auto &[name, bytes] : members)
        out += bytes;
    return out;
}

} // namespace purgo::RichText
