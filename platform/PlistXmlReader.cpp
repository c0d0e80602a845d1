/*
 * Parses an XML property list into a tree of QVariants. Comments are first made acceptable to the
 * strict XML reader, then readXml() drives the grammar through start, text and end events. The
 * grammar keeps a stack of open containers and at most one open leaf, whose text is gathered in
 * pieces and converted at its end tag. A finished value goes into the container on top of the
 * stack, or becomes the root when the stack is empty. The node and depth limits are checked as
 * elements start, before anything is stored for them.
 */
#include "platform/PlistXmlReader.h"

#include "platform/PropertyList.h"
#include "platform/XmlDocument.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QTime>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace purgo::platform::internal {

namespace {

// Elements that hold text instead of other elements. Key is among them because it is read the same
// way, though it names a value and is none itself.
enum class XmlLeaf { String, Key, Integer, Real, Date, Data, True, False };

// Searched in both directions: by name when an element starts, by leaf when an error message needs
// the name.
const struct
{
    const char *name;
    XmlLeaf leaf;
} xmlLeaves[] = {
        {"string", XmlLeaf::String}, {"key", XmlLeaf::Key},   {"integer", XmlLeaf::Integer},
        {"real", XmlLeaf::Real},     {"date", XmlLeaf::Date}, {"data", XmlLeaf::Data},
        {"true", XmlLeaf::True},     {"false", XmlLeaf::False},
};

// The match is exact and case-sensitive. An empty result means that the element is unknown, since
// the caller has dealt with containers already.
std::optional<XmlLeaf> xmlLeafNamed(const char *name)
{
    for (const auto &entry : xmlLeaves) {
        if (std::strcmp(name, entry.name) == 0)
            return entry.leaf;
    }
    return std::nullopt;
}

const char *leafElementName(XmlLeaf leaf)
{
    for (const auto &entry : xmlLeaves) {
        if (entry.leaf == leaf)
            return entry.name;
    }
    return "";
}

/// The input's code units: bytes, or the 16-bit units of UTF-16 told by its byte-order mark.
/// Only ASCII markup is looked for, so UTF-8's multi-byte sequences never match.
class XmlUnits
{
public:
    // Keeps a reference to `data`, so the array must outlive this object and set() changes it
    // directly. Without a UTF-16 mark the defaults stay: one byte per unit, starting at byte 0.
    explicit XmlUnits(QByteArray &data) : m_data(data)
    {
        if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
            m_width = 2;
            m_little = data.startsWith("\xFF\xFE");
            m_start = 2;
        }
    }
    // Counts units after the byte-order mark; an odd byte at the end of UTF-16 input is left out
    // by the division.
    [[nodiscard]] qsizetype size() const { return (m_data.size() - m_start) / m_width; }
    [[nodiscard]] char16_t at(qsizetype i) const
    {
        // Positions are in units and do not count the byte-order mark: in UTF-16, unit 3 starts at
        // byte 2 + 3 * 2 = 8.
        const qsizetype byte = m_start + i * m_width;
        if (m_width == 1)
            return char16_t(uchar(m_data.at(byte)));
        const auto lo = uchar(m_data.at(byte + (m_little ? 0 : 1)));
        const auto hi = uchar(m_data.at(byte + (m_little ? 1 : 0)));
        return char16_t(lo | (hi << 8));
    }
    [[nodiscard]] bool startsWithAt(qsizetype i, QLatin1StringView text) const
    {
        if (i < 0 || i + text.size() > size())
            return false;
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (at(i + k) != char16_t(uchar(text.at(k).toLatin1())))
                return false;
        }
        return true;
    }
    /// The first position at or after `from` where `text` starts; -1 when there is none.
    [[nodiscard]] qsizetype find(QLatin1StringView text, qsizetype from) const
    {
        // In this mode the text starts at byte 0, so byte and unit positions are the same and the
        // result needs no conversion.
        if (m_width == 1)
            return QByteArrayView(m_data).indexOf(QByteArrayView(text.data(), text.size()), from);
        // Moves by whole units, so a match cannot begin in the middle of a UTF-16 unit, as a plain
        // byte search could.
        for (qsizetype i = from; i + text.size() <= size(); ++i) {
            if (startsWithAt(i, text))
                return i;
        }
        return -1;
    }
    /// Writes an ASCII character over the unit at `i`.
    void set(qsizetype i, char c)
    {
        // The first write detaches the array from any copy that shares its data, so the caller's
        // original input stays unchanged.
        const qsizetype byte = m_start + i * m_width;
        if (m_width == 1) {
            m_data[byte] = c;
        } else {
            m_data[byte + (m_little ? 0 : 1)] = c;
            m_data[byte + (m_little ? 1 : 0)] = '\0';
        }
    }

private:
    QByteArray &m_data;
    qsizetype m_start = 0;
    qsizetype m_width = 1;
    bool m_little = true;
};

/// The list with every comment read as the platform's own reader reads it: a comment ends at
/// the first "-->" and nothing inside it counts, so a "--" in it (a commented-out
/// "<string>--dry-run</string>") or a "-" before its end, which XML refuses, is blanked. CDATA
/// sections and processing instructions are passed over as they stand; everything outside
/// comments is left as it is, so every other rule still applies.
/// Nothing is copied when no comment needs it.
QByteArray withCommentsEndingAtFirstClose(const QByteArray &data)
{
    QByteArray copy = data; // shared until written
    XmlUnits units(copy);
    const qsizetype n = units.size();
    // Gives the position just after `close`, or -1 when it is missing, which ends the loop below
    // and leaves the rest as it stands.
    const auto skipPast = [&units](QLatin1StringView close, qsizetype from) {
        const qsizetype end = units.find(close, from);
        return end < 0 ? qsizetype(-1) : end + close.size();
    };
    qsizetype i = 0;
    while (i >= 0 && i < n) {
        const qsizetype open = units.find(QLatin1StringView("<"), i);
        if (open < 0)
            break;
        if (units.startsWithAt(open, QLatin1StringView("<!--"))) {
            const qsizetype body = open + 4;
            // The search starts after the opening's own hyphens, so "<!-->" is not taken for a
            // complete comment.
            const qsizetype close = units.find(QLatin1StringView("-->"), body);
            if (close < 0)
                break; // unterminated: the XML reader refuses it
            // Catches a comment that ends in "--->": the first "-->" begins at its second hyphen,
            // which leaves one hyphen as the last character of the body.
            bool refused = close > body && units.at(close - 1) == u'-';
            for (qsizetype k = body; !refused && k + 1 < close; ++k)
                refused = units.at(k) == u'-' && units.at(k + 1) == u'-';
            if (refused) {
                // Every hyphen in the body becomes a space, one for one. Length and line breaks
                // stay the same, so the line numbers in later errors still fit the original input.
                for (qsizetype k = body; k < close; ++k) {
                    if (units.at(k) == u'-')
                        units.set(k, ' ');
                }
            }
            i = close + 3;
        } else if (units.startsWithAt(open, QLatin1StringView("<![CDATA["))) {
            // Skipped whole, because "<!--" inside a CDATA section is plain text and its hyphens
            // belong to the value.
            i = skipPast(QLatin1StringView("]]>"), open + 9);
        } else if (units.startsWithAt(open, QLatin1StringView("<?"))) {
            i = skipPast(QLatin1StringView("?>"), open + 2);
        } else {
            // An ordinary tag: only the "<" is passed, and the search goes on for the next one.
            i = open + 1;
        }
    }
    return copy;
}

bool isXmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

/// Decimal or 0x hexadecimal digits with an optional sign; qint64 where it fits, else quint64.
std::optional<QVariant> parseXmlInteger(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    int base = 10;
    // Needs at least one character after the prefix. A bare "0x" therefore stays decimal and is
    // refused at the "x".
    if (text.size() > 2 && text[0] == QLatin1Char('0') && (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
        base = 16;
        text = text.mid(2);
    }
    // Reached with an empty element or with a sign alone.
    if (text.isEmpty())
        return std::nullopt;
    quint64 magnitude = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Below, setting bit 0x20 folds upper-case letters to lower case, so "F" and "f" both give
        // 15.
        int value = -1;
        if (u >= '0' && u <= '9')
            value = int(u - '0');
        else if (base == 16 && (u | 0x20) >= 'a' && (u | 0x20) <= 'f')
            value = int((u | 0x20) - 'a' + 10);
        if (value < 0 || value >= base)
            return std::nullopt;
        // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently.
        // With 1844674407370955161 read so far, a further decimal digit 5 gives exactly the
        // largest quint64 and passes, while 6 is refused.
        if (magnitude > (std::numeric_limits<quint64>::max() - quint64(value)) / quint64(base))
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(value);
    }
    constexpr quint64 signedMax = quint64(std::numeric_limits<qint64>::max());
    if (negative) {
        if (magnitude > signedMax + 1)
            return std::nullopt;
        // The magnitude 2^63 has no positive qint64 to negate, so the smallest value is returned
        // directly.
        return QVariant(magnitude == signedMax + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude));
    }
    // Only values above the signed range get the unsigned type. endElement() relies on this when
    // it looks for a signed integer in a UID dictionary.
    if (magnitude > signedMax)
        return QVariant(magnitude);
    return QVariant(qint64(magnitude));
}

std::optional<QVariant> parseXmlReal(QStringView text)
{
    // Lower-casing makes the special words match in any spelling, such as "NaN" or "Infinity".
    const QString word = text.trimmed().toString().toLower();
    if (word == QLatin1String("nan"))
        return QVariant(std::numeric_limits<double>::quiet_NaN());
    for (const char *infinity : {"inf", "+inf", "infinity", "+infinity"}) {
        if (word == QLatin1String(infinity))
            return QVariant(std::numeric_limits<double>::infinity());
    }
    if (word == QLatin1String("-inf") || word == QLatin1String("-infinity"))
        return QVariant(-std::numeric_limits<double>::infinity());
    bool ok = false;
    const double value = word.toDouble(&ok);
    // Infinity is accepted only from the words above; a number too large for a double, such as
    // 1e999, is refused.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return QVariant(value);
}

/// "YYYY-MM-DDTHH:MM:SS", an optional fraction (dropped: XML lists keep seconds) and an
/// optional "Z"; always UTC.
std::optional<QVariant> parseXmlDate(QStringView text)
{
    text = text.trimmed();
    if (text.endsWith(QLatin1Char('Z')))
        text.chop(1);
    if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0) {
        const QStringView fraction = text.mid(dot + 1);
        if (fraction.isEmpty())
            return std::nullopt;
        for (const QChar c : fraction) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        // The fraction is cut off without rounding, so 59.9 seconds stay 59 and cannot carry into
        // the next minute.
        text = text.left(dot);
    }
    // Positions of the separators in "YYYY-MM-DDTHH:MM:SS".
    static const char pattern[] = "dddd-dd-ddTdd:dd:dd";
    // `sizeof` counts the terminating NUL too, so the required length is 19.
    if (text.size() != qsizetype(sizeof pattern - 1))
        return std::nullopt;
    // A "d" stands for a digit and any other pattern character for itself. After this check the
    // toInt() calls below see digits only, never a sign or a space.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool ok = pattern[i] == 'd' ? c >= QLatin1Char('0') && c <= QLatin1Char('9') : c == QLatin1Char(pattern[i]);
        if (!ok)
            return std::nullopt;
    }
    auto number = [&](qsizetype from, qsizetype length) { return text.mid(from, length).toInt(); };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    // The pattern checks only the shape. Values out of range, such as month 13, February 30 or
    // hour 24, are refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QVariant(QDateTime(date, time, Qt::UTC));
}

std::optional<QVariant> parseXmlData(QStringView text)
{
    QByteArray compact;
    compact.reserve(text.size());
    // Base64 in a property list is usually wrapped and indented, and the strict decoder below
    // would stop at white space, so it is removed first.
    for (const QChar c : text) {
        if (isXmlSpace(c))
            continue;
        // Narrowing to char would turn some other characters into valid Base64, for example U+0141
        // into "A", so anything beyond ASCII is refused before the conversion.
        if (c.unicode() >= 0x80)
            return std::nullopt;
        compact.append(char(c.unicode()));
    }
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QVariant(std::move(decoded.decoded));
}

/// One open `<dict>` or `<array>`.
struct XmlContainer
{
    // Decides which of `list` and `map` is filled; the other stays empty, and `key` is used only
    // for a dictionary.
    bool isDict = false;
    QVariantList list;
    QVariantMap map;
    std::optional<QString> key; // read, waiting for its value
};

/// The property-list grammar over the one XML reader's events.
class XmlPlistReader final : public XmlEvents
{
public:
    explicit XmlPlistReader(const PlistLimits &limits) : m_limits(limits) {}

    Result<QVariant> run(const QByteArray &data);

    std::optional<Error> startElement(const char *name, const char **attributes) override;
    std::optional<Error> endElement(const char *name) override;
    std::optional<Error> text(std::string_view piece) override;

private:
    Error fail(const QString &why) const
    {
        return Error::platform(Error::InvalidData, QStringLiteral("malformed property list: %1 (line %2)").arg(why).arg(line()));
    }
    std::optional<Error> finishLeaf();
    std::optional<Error> addValue(QVariant value);

    // A reference, so the limits must outlive the reader.
    const PlistLimits &m_limits;
    std::vector<XmlContainer> m_open;
    // Set when the outermost value is complete, not when it starts.
    std::optional<QVariant> m_root;
    bool m_sawPlist = false;
    // Counts every element started, including <plist> and each <key>.
    quint64 m_nodes = 0;
    // Set from the start tag of a leaf to its end tag; it tells text() and endElement() whether
    // they are inside a value.
    std::optional<XmlLeaf> m_leaf; // the leaf being read
    std::string m_text;            // its text so far, UTF-8
};

Result<QVariant> XmlPlistReader::run(const QByteArray &data)
{
    const Result<void> read = readXml(data, *this);
    if (!read) {
        // The grammar's own refusals say so already; the XML reader's are put in its words.
        if (read.error().code() != Error::InvalidData || read.error().message().startsWith(QLatin1String("malformed property list")))
            return read.error();
        return Error::platform(Error::InvalidData, QStringLiteral("malformed property list: %1").arg(read.error().message()));
    }
    if (!m_sawPlist)
        return fail(QStringLiteral("no <plist> element"));
    // Reached for an empty <plist/>, which is well-formed XML but holds nothing to return.
    if (!m_root)
        return fail(QStringLiteral("<plist> holds no value"));
    return std::move(*m_root);
}

std::optional<Error> XmlPlistReader::text(std::string_view piece)
{
    // The text of one leaf may arrive in several pieces, so it is gathered here and converted only
    // in finishLeaf().
    if (m_leaf) {
        m_text.append(piece);
        return std::nullopt;
    }
    // Between elements only the white space used for layout is allowed.
    for (const char c : piece) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return fail(QStringLiteral("text outside a value"));
    }
    return std::nullopt;
}

std::optional<Error> XmlPlistReader::startElement(const char *rawName, const char **)
{
    // The name as written: "x:string" is no <string>, as it is none to any other reader.
    const QLatin1StringView name(rawName);
    // The first element must be <plist>. A second one further in is not special and ends as an
    // unknown element.
    if (!m_sawPlist) {
        if (name != QLatin1String("plist"))
            return fail(QStringLiteral("root element is not <plist>"));
        m_sawPlist = true;
        ++m_nodes;
        return std::nullopt;
    }
    if (m_leaf)
        return fail(QStringLiteral("element <%1> inside a value").arg(QString::fromUtf8(rawName)));
    // The code is TooLarge instead of InvalidData, and run() passes it on unchanged, so a caller
    // can tell an oversized list from a malformed one.
    if (++m_nodes > m_limits.maxNodes)
        return Error::platform(Error::TooLarge, QStringLiteral("property list has too many objects"));
    // With no container open and a root already stored, this element would be a second value in
    // <plist>.
    if (m_open.empty() && m_root)
        return fail(QStringLiteral("content after the root value"));
    const bool inDict = !m_open.empty() && m_open.back().isDict;
    const bool isKey = name == QLatin1String("key");
    if (isKey && !inDict)
        return fail(QStringLiteral("<key> outside a dictionary"));
    // Enforces the alternation of keys and values in a dictionary. Both sides true means a second
    // <key> while one is waiting; both false means a value with no key before it.
    if (inDict && isKey == m_open.back().key.has_value())
        return fail(isKey ? QStringLiteral("<key> without a value") : QStringLiteral("dictionary value without a <key>"));

    const bool isDict = name == QLatin1String("dict");
    if (isDict || name == QLatin1String("array")) {
        // Counts the container about to open: with a limit of 1 an <array> is accepted and another
        // one inside it is refused.
        if (m_open.size() + 1 > size_t(m_limits.maxDepth))
            return fail(QStringLiteral("nested too deeply"));
        m_open.push_back(XmlContainer{isDict, {}, {}, std::nullopt});
        return std::nullopt;
    }
    m_leaf = xmlLeafNamed(rawName);
    if (!m_leaf)
        return fail(QStringLiteral("unknown element <%1>").arg(QString::fromUtf8(rawName)));
    m_text.clear();
    return std::nullopt;
}

std::optional<Error> XmlPlistReader::endElement(const char *)
{
    // A leaf cannot contain elements, so while one is open the end tag must be its own.
    if (m_leaf)
        return finishLeaf();
    if (m_open.empty())
        return std::nullopt; // the end of <plist> (the XML reader matched it with its start)
    // Taken off the stack first, so that addValue() below stores it in its parent and not in
    // itself.
    XmlContainer done = std::move(m_open.back());
    m_open.pop_back();
    if (!done.isDict)
        return addValue(QVariant(std::move(done.list)));
    if (done.key)
        return fail(QStringLiteral("<key> without a value"));
    // The XML form of a UID is a dictionary with the single key "CF$UID".
    if (done.map.size() == 1) {
        // The integer must be signed and not negative: {"CF$UID": 5} becomes PlistUid 5. With a
        // negative number, one above the signed range or a value of another type, it stays an
        // ordinary dictionary.
        const auto it = done.map.constFind(QStringLiteral("CF$UID"));
        if (it != done.map.constEnd() && it->typeId() == QMetaType::LongLong && it->toLongLong() >= 0)
            return addValue(QVariant::fromValue(PlistUid{quint64(it->toLongLong())}));
    }
    return addValue(QVariant(std::move(done.map)));
}

std::optional<Error> XmlPlistReader::finishLeaf()
{
    // Copied before the reset. State is cleared first, so the next element starts with no leaf
    // open, whichever way this method returns.
    const XmlLeaf leaf = *m_leaf;
    m_leaf.reset();
    QString text = QString::fromUtf8(m_text.data(), qsizetype(m_text.size()));
    m_text.clear();
    std::optional<QVariant> value;
    switch (leaf) {
    case XmlLeaf::Key:
        // There is an open dictionary here, because startElement() refuses a <key> anywhere else.
        // The key waits there until addValue() uses it.
        m_open.back().key = std::move(text);
        return std::nullopt;
    case XmlLeaf::String:
        // Makes sure that an empty <string/> gives an empty string and not a null one.
        if (text.isNull())
            text = QLatin1String("");
        value = QVariant(std::move(text));
        break;
    case XmlLeaf::Integer:
        value = parseXmlInteger(text);
        break;
    case XmlLeaf::Real:
        value = parseXmlReal(text);
        break;
    case XmlLeaf::Date:
        value = parseXmlDate(text);
        break;
    case XmlLeaf::Data:
        value = parseXmlData(text);
        break;
    case XmlLeaf::True:
    case XmlLeaf::False:
        // Both <true/> and a pair of tags with only white space between them are accepted.
        if (!text.trimmed().isEmpty())
            return fail(QStringLiteral("text in <%1/>").arg(leaf == XmlLeaf::True ? "true" : "false"));
        value = QVariant(leaf == XmlLeaf::True);
        break;
    }
    // The parsing functions return nothing for bad text, so integers, reals, dates and data share
    // this one message.
    if (!value)
        return fail(QStringLiteral("bad <%1> value").arg(QLatin1String(leafElementName(leaf))));
    return addValue(std::move(*value));
}

std::optional<Error> XmlPlistReader::addValue(QVariant value)
{
    if (m_open.empty()) {
        // Cannot overwrite an earlier root, because startElement() refuses any element after it.
        m_root = std::move(value);
        return std::nullopt;
    }
    XmlContainer &parent = m_open.back();
    if (parent.isDict) {
        // The key is present, since startElement() refuses a dictionary value without one. A
        // repeated key replaces the earlier value, so the last one wins. Clearing the key makes
        // the next element have to be a <key> again.
        parent.map.insert(*parent.key, std::move(value));
        parent.key.reset();
    } else {
        parent.list.append(std::move(value));
    }
    return std::nullopt;
}

} // namespace

Result<QVariant> readXmlPlist(const QByteArray &data, const PlistLimits &limits)
{
    // The adjusted copy is a temporary that lives until run() returns; the result owns its values
    // and does not refer to it.
    return XmlPlistReader(limits).run(withCommentsEndingAtFirstClose(data));
}

} // namespace purgo::platform::internal
