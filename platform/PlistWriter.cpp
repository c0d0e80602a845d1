/*
 * Turns a QVariant tree into the bytes of a property list, either as XML text or in the binary
 * "bplist00" layout. Both writers walk the tree recursively and pass each value through
 * classify(), which maps the Qt types onto a small set of kinds or refuses the value, so their
 * switches deal with kinds alone. The XML writer appends text as it walks, while the binary writer
 * first collects numbered objects and lays them out once their count and offsets are known. An
 * error at any depth travels up through the recursion and the partial output is dropped. A writer
 * keeps its state after run(), so each one serves a single value.
 */
#include "platform/PlistWriter.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QUrl>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace purgo::platform::internal {

namespace {

// Milliseconds from 1970-01-01 to 2001-01-01, the reference date of property-list dates.
constexpr qint64 plistEpochMsecs = qint64(978307200) * 1000;

Error unwritable(const QString &why)
{
    return Error::platform(Error::InvalidData, why);
}

/// Text the file could not give back: NUL ends a string in the binary reader, and XML 1.0 has
/// no form for the other control characters (the file would be unreadable).
std::optional<Error> unwritableText(QStringView text, PropertyList::Format format)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            return unwritable(QStringLiteral("text with a NUL character cannot be written to a property list"));
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // admits, and U+FFFE and U+FFFF lie outside its range as well. The binary form stores all
        // of these, so there only NUL is refused.
        if (format == PropertyList::Format::Xml && ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF))
            return unwritable(QStringLiteral("text with control characters cannot be written to an XML property list"));
    }
    return std::nullopt;
}

/// A value as both writers see it.
struct PlistItem
{
    // Tells which of the fields below holds the value; the others keep their defaults. A Date
    // fills two of them, because XML writes whole seconds and the binary form a double.
    enum Kind { Dict, Array, String, Data, Bool, Signed, Unsigned, Real, Date, Uid } kind = Bool;
    QVariantMap dict;     // keys sorted: stable output
    QVariantList array;
    QString text;
    QByteArray bytes;
    qint64 integer = 0;   // Signed; Date: whole seconds since 2001
    quint64 unsignedValue = 0; // Unsigned, Uid
    double real = 0;      // Real; Date: seconds since 2001 with the fraction
    bool flag = false;
};

// Wraps each element of a typed list in a QVariant, so that string and byte-array lists go through
// the same recursion as a QVariantList.
template<typename List>
QVariantList asVariantList(const List &list)
{
    QVariantList out;
    out.reserve(list.size());
    for (const auto &item : list)
        out.append(QVariant::fromValue(item));
    return out;
}

Result<PlistItem> dateItem(const QDateTime &date)
{
    if (!date.isValid())
        return unwritable(QStringLiteral("invalid date"));
    // Counted from 2001, so an earlier date gives a negative number.
    const qint64 msecs = date.toMSecsSinceEpoch() - plistEpochMsecs;
    // Integer division rounds towards zero, so a negative remainder takes one more off to round
    // down. For example, -1500 ms gives -1 - 1 = -2 seconds, while -2000 ms gives exactly -2.
    const qint64 seconds = msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0);
    // The binary reader keeps seconds in 32 bits: a date outside could not be read back.
    if (seconds < std::numeric_limits<qint32>::min() || seconds > std::numeric_limits<qint32>::max())
        return unwritable(QStringLiteral("date out of the writable range"));
    PlistItem item;
    item.kind = PlistItem::Date;
    item.integer = seconds;
    item.real = double(msecs) / 1000.0;
    return item;
}

// Decides on the exact type id and fills the one matching field. No conversion is tried for other
// types: they end in the error at the bottom. The format matters only for the check of text.
Result<PlistItem> classify(const QVariant &value, PropertyList::Format format)
{
    PlistItem item;
    const int type = value.typeId();
    switch (type) {
    case QMetaType::QVariantMap:
        item.kind = PlistItem::Dict;
        item.dict = value.toMap();
        return item;
    case QMetaType::QVariantHash: {
        item.kind = PlistItem::Dict;
        const QVariantHash hash = value.toHash();
        // Copying the hash into a map sorts the keys, so the hash's arbitrary iteration order
        // never reaches the output.
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            item.dict.insert(it.key(), it.value());
        return item;
    }
    case QMetaType::QVariantList:
        item.kind = PlistItem::Array;
        item.array = value.toList();
        return item;
    case QMetaType::QStringList:
        item.kind = PlistItem::Array;
        item.array = asVariantList(value.toStringList());
        return item;
    case QMetaType::QByteArrayList:
        item.kind = PlistItem::Array;
        item.array = asVariantList(value.value<QByteArrayList>());
        return item;
    case QMetaType::QString:
    case QMetaType::QUrl:
        item.kind = PlistItem::String;
        item.text = type == QMetaType::QUrl ? value.toUrl().toString() : value.toString();
        // This covers string values only. Dictionary keys are not looked at here, so each writer
        // checks them itself before writing them.
        if (auto bad = unwritableText(item.text, format))
            return *bad;
        return item;
    case QMetaType::QByteArray:
        item.kind = PlistItem::Data;
        item.bytes = value.toByteArray();
        return item;
    case QMetaType::Bool:
        item.kind = PlistItem::Bool;
        item.flag = value.toBool();
        return item;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        item.kind = PlistItem::Signed;
        item.integer = value.toLongLong();
        return item;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        item.unsignedValue = value.toULongLong();
        // An unsigned value that fits a qint64 is treated as Signed, so 5u and 5 give the same
        // bytes. Only values from 2^63 upwards stay Unsigned and need the wider binary form.
        if (item.unsignedValue <= quint64(std::numeric_limits<qint64>::max())) {
            item.kind = PlistItem::Signed;
            item.integer = qint64(item.unsignedValue);
        } else {
            item.kind = PlistItem::Unsigned;
        }
        return item;
    case QMetaType::Double:
    case QMetaType::Float:
        item.kind = PlistItem::Real;
        item.real = value.toDouble();
        return item;
    case QMetaType::QDateTime:
        return dateItem(value.toDateTime());
    case QMetaType::QDate:
        // A date without a time becomes midnight UTC, so the result does not depend on the local
        // time zone.
        return dateItem(value.toDate().startOfDay(Qt::UTC));
    default:
        break;
    }
    // The id of this type is known only at run time, so it cannot be a case label in the switch
    // above.
    if (type == QMetaType::fromType<PlistUid>().id()) {
        item.kind = PlistItem::Uid;
        item.unsignedValue = value.value<PlistUid>().value;
        return item;
    }
    return unwritable(QStringLiteral("cannot write a value of type %1 to a property list")
                          .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "null")));
}

Error tooDeep()
{
    return unwritable(QStringLiteral("value nested too deeply to write"));
}

// ---- XML ----

class XmlPlistWriter
{
public:
    Result<QByteArray> run(const QVariant &root)
    {
        m_out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                "<plist version=\"1.0\">\n";
        // The closing tag is added only after the whole tree has been written; on an error the
        // text so far is abandoned with the writer.
        if (auto error = add(root, 0))
            return *error;
        m_out += "</plist>\n";
        return std::move(m_out);
    }

private:
    void indent(int depth) { m_out.append(QByteArray(depth, '\t')); }
    void appendText(QStringView text)
    {
        // Escapes text for element content, where quotes can stand as they are. Escaping ">" also
        // keeps "]]>" out of the text, which XML forbids there.
        QString escaped;
        escaped.reserve(text.size());
        for (const QChar c : text) {
            switch (c.unicode()) {
            case '&':
                escaped += QLatin1String("&amp;");
                break;
            case '<':
                escaped += QLatin1String("&lt;");
                break;
            case '>':
                escaped += QLatin1String("&gt;");
                break;
            case '\r': // a reader would make it a line feed
                escaped += QLatin1String("&#13;");
                break;
            default:
                escaped += c;
                break;
            }
        }
        m_out += escaped.toUtf8();
    }
    // Puts `content` between the tags without escaping it. That holds for the present callers,
    // which pass Base64, numbers and dates; free text has to go through appendText().
    void leaf(int depth, const char *tag, const QByteArray &content)
    {
        indent(depth);
        m_out += QByteArray("<") + tag + ">" + content + "</" + tag + ">\n";
    }
    std::optional<Error> add(const QVariant &value, int depth);

    QByteArray m_out;
};

std::optional<Error> XmlPlistWriter::add(const QVariant &value, int depth)
{
    // The root has depth 0, so a value at depth MaxDepth is still written and the next level is
    // refused. This bounds the recursion, and the check comes before classify() so that nothing is
    // copied for a value that is too deep.
    if (depth > PropertyList::MaxDepth)
        return tooDeep();
    auto classified = classify(value, PropertyList::Format::Xml);
    if (!classified)
        return classified.error();
    // A reference into `classified`, which must stay alive for the whole switch because the loops
    // below iterate over its map and list.
    const PlistItem &item = *classified;
    switch (item.kind) {
    case PlistItem::Dict:
        indent(depth);
        if (item.dict.isEmpty()) {
            m_out += "<dict/>\n";
            return std::nullopt;
        }
        m_out += "<dict>\n";
        for (auto it = item.dict.cbegin(); it != item.dict.cend(); ++it) {
            // Keys bypass classify(), so the text rule is applied to them here.
            if (auto bad = unwritableText(it.key(), PropertyList::Format::Xml))
                return bad;
            indent(depth + 1);
            m_out += "<key>";
            appendText(it.key());
            m_out += "</key>\n";
            if (auto error = add(it.value(), depth + 1))
                return error;
        }
        indent(depth);
        m_out += "</dict>\n";
        return std::nullopt;
    case PlistItem::Array:
        indent(depth);
        if (item.array.isEmpty()) {
            m_out += "<array/>\n";
            return std::nullopt;
        }
        m_out += "<array>\n";
        for (const QVariant &child : item.array) {
            if (auto error = add(child, depth + 1))
                return error;
        }
        indent(depth);
        m_out += "</array>\n";
        return std::nullopt;
    case PlistItem::String:
        indent(depth);
        m_out += "<string>";
        appendText(item.text);
        m_out += "</string>\n";
        return std::nullopt;
    case PlistItem::Data:
        // The Base64 text is written on one line without wrapping.
        leaf(depth, "data", item.bytes.toBase64());
        return std::nullopt;
    case PlistItem::Bool:
        indent(depth);
        m_out += item.flag ? "<true/>\n" : "<false/>\n";
        return std::nullopt;
    case PlistItem::Signed:
        leaf(depth, "integer", QByteArray::number(item.integer));
        return std::nullopt;
    case PlistItem::Unsigned:
        leaf(depth, "integer", QByteArray::number(item.unsignedValue));
        return std::nullopt;
    // Numbers use the shortest digits that read back as the same double, so 0.1 is written as
    // "0.1". NaN and the infinities have no digits and are written as words that parseXmlReal()
    // accepts.
    case PlistItem::Real: {
        QByteArray text;
        if (std::isnan(item.real))
            text = "nan";
        else if (std::isinf(item.real))
            text = item.real > 0 ? "+infinity" : "-infinity";
        else
            text = QString::number(item.real, 'g', QLocale::FloatingPointShortest).toLatin1();
        leaf(depth, "real", text);
        return std::nullopt;
    }
    case PlistItem::Date: {
        // Adds the seconds between 1970 and 2001 back to get Unix time, so an integer of 0 is
        // written as "2001-01-01T00:00:00Z". Any fraction was already rounded down in dateItem().
        const QDateTime date = QDateTime::fromSecsSinceEpoch(item.integer + plistEpochMsecs / 1000, Qt::UTC);
        leaf(depth, "date", date.toString(Qt::ISODate).toLatin1());
        return std::nullopt;
    }
    // XML property lists have no element for a UID, so it is written as a dictionary whose single
    // key is "CF$UID". The XML reader turns that shape back into a PlistUid.
    case PlistItem::Uid:
        indent(depth);
        m_out += "<dict>\n";
        indent(depth + 1);
        m_out += "<key>CF$UID</key>\n";
        leaf(depth + 1, "integer", QByteArray::number(item.unsignedValue));
        indent(depth);
        m_out += "</dict>\n";
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- binary ----

void appendBigEndian(QByteArray &out, quint64 value, int size)
{
    // Writes the most significant byte first: 0x1234 with size 2 gives 0x12 0x34. Higher bits are
    // cut off silently, so `size` must be wide enough, which callers mostly ensure with
    // widthFor().
    for (int i = size - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

/// Bytes that hold `value`: 1, 2, 4 or 8.
int widthFor(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFull)
        return 4;
    return 8;
}

/// An integer object of a non-negative value.
QByteArray integerObject(quint64 value)
{
    // The low nibble of the marker is the power of two of the width, not the width itself: 4 bytes
    // are marked 0x12. The value 300 needs two bytes and becomes 0x11 0x01 0x2C.
    const int width = widthFor(value);
    QByteArray out(1, char(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3)));
    appendBigEndian(out, value, width);
    return out;
}

/// A marker with a count: in its low nibble when it fits, else in an integer object after it.
QByteArray counted(uchar type, quint64 count)
{
    // A nibble of 15 means that the count follows, so 14 is the largest count that fits. An ASCII
    // string of 14 characters starts with 0x5E, one of 15 with 0x5F 0x10 0x0F.
    if (count < 15)
        return QByteArray(1, char((type << 4) | count));
    return QByteArray(1, char((type << 4) | 0x0F)) + integerObject(count);
}

// Works in two phases. add() gives every value an index in m_objects and records containers as
// lists of such indexes; run() then writes the objects in index order. The split is needed because
// the width of a reference depends on the total number of objects, which is unknown until the tree
// has been walked.
class BinaryPlistWriter
{
public:
    Result<QByteArray> run(const QVariant &root);

private:
    struct Object
    {
        QByteArray bytes;           // a leaf, complete
        uchar containerType = 0;    // 0xA or 0xD for a container, written last
        // Number of elements, or of key-value pairs for a dictionary, where it is half the size of
        // `refs`.
        quint64 count = 0;
        std::vector<quint64> refs;  // keys then values for a dictionary
    };

    Result<quint64> add(const QVariant &value, int depth);
    quint64 push(QByteArray bytes)
    {
        m_objects.push_back(Object{std::move(bytes), 0, 0, {}});
        return m_objects.size() - 1;
    }
    quint64 string(const QString &text);

    std::vector<Object> m_objects;
    // Shared by dictionary keys and string values, so a key and a value with the same text refer
    // to one object.
    QHash<QString, quint64> m_strings; // equal strings are stored once
    // Index 0 is for false and 1 for true; each is created on first use. Numbers, dates and data
    // are stored anew every time.
    std::optional<quint64> m_booleans[2];
};

quint64 BinaryPlistWriter::string(const QString &text)
{
    const auto known = m_strings.constFind(text);
    if (known != m_strings.constEnd())
        return *known;
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // The count is in UTF-16 units in both forms, not in bytes. Pure ASCII takes one byte per
    // unit; a single character from 0x80 upwards switches the whole string to two bytes per unit,
    // so "é" becomes 0x61 0x00 0xE9.
    QByteArray bytes = counted(ascii ? 0x5 : 0x6, quint64(text.size()));
    for (const QChar c : text) {
        if (ascii)
            bytes.append(char(c.unicode()));
        else
            appendBigEndian(bytes, c.unicode(), 2);
    }
    const quint64 index = push(std::move(bytes));
    m_strings.insert(text, index);
    return index;
}

Result<quint64> BinaryPlistWriter::add(const QVariant &value, int depth)
{
    if (depth > PropertyList::MaxDepth)
        return tooDeep();
    auto classified = classify(value, PropertyList::Format::Binary);
    if (!classified)
        return classified.error();
    const PlistItem &item = *classified;
    switch (item.kind) {
    case PlistItem::Dict: {
        // Takes the container's index before its children, which puts the root at 0. The slot
        // stays empty until the children are added.
        const quint64 index = push({});
        std::vector<quint64> refs;
        refs.reserve(size_t(item.dict.size()) * 2);
        // The format wants all key references before all value references, hence two passes over
        // the same sorted map, which keep the n-th key and n-th value paired. For {a: 1, b: 2} the
        // dictionary is object 0, the keys are 1 and 2, the values 3 and 4, and `refs` is 1, 2, 3,
        // 4.
        for (auto it = item.dict.cbegin(); it != item.dict.cend(); ++it) {
            if (auto bad = unwritableText(it.key(), PropertyList::Format::Binary))
                return *bad;
            refs.push_back(string(it.key()));
        }
        for (auto it = item.dict.cbegin(); it != item.dict.cend(); ++it) {
            auto child = add(it.value(), depth + 1);
            if (!child)
                return child.error();
            refs.push_back(*child);
        }
        // Looked up only now, because adding children can grow m_objects and would leave an
        // earlier reference dangling.
        Object &object = m_objects[index];
        object.containerType = 0xD;
        object.count = quint64(item.dict.size());
        object.refs = std::move(refs);
        return index;
    }
    case PlistItem::Array: {
        const quint64 index = push({});
        std::vector<quint64> refs;
        refs.reserve(size_t(item.array.size()));
        for (const QVariant &child : item.array) {
            auto added = add(child, depth + 1);
            if (!added)
                return added.error();
            refs.push_back(*added);
        }
        // As for a dictionary, the slot is looked up by index after the children have been added.
        Object &object = m_objects[index];
        object.containerType = 0xA;
        object.count = quint64(item.array.size());
        object.refs = std::move(refs);
        return index;
    }
    case PlistItem::String:
        return string(item.text);
    case PlistItem::Data:
        return push(counted(0x4, quint64(item.bytes.size())) + item.bytes);
    case PlistItem::Bool: {
        std::optional<quint64> &known = m_booleans[item.flag ? 1 : 0];
        if (!known)
            known = push(QByteArray(1, item.flag ? '\x09' : '\x08'));
        return *known;
    }
    case PlistItem::Signed: {
        if (item.integer >= 0)
            return push(integerObject(quint64(item.integer)));
        // Readers take the shorter widths as unsigned, so a negative number always uses eight
        // bytes in two's complement: -1 is 0x13 followed by eight 0xFF bytes.
        QByteArray bytes(1, '\x13');
        appendBigEndian(bytes, quint64(item.integer), 8);
        return push(std::move(bytes));
    }
    case PlistItem::Unsigned: {
        // 16 bytes: the only form that reads back as unsigned.
        QByteArray bytes(1, '\x14');
        // The upper half of the 16 bytes is zero, so the number stays positive although the top
        // bit of the lower half is set.
        appendBigEndian(bytes, 0, 8);
        appendBigEndian(bytes, item.unsignedValue, 8);
        return push(std::move(bytes));
    }
    case PlistItem::Real:
    case PlistItem::Date: {
        QByteArray bytes(1, item.kind == PlistItem::Real ? '\x23' : '\x33');
        quint64 bits = 0;
        // Copies the bit pattern of the double, which is then written big-endian. Reals and dates
        // share this layout and differ only in the marker.
        std::memcpy(&bits, &item.real, sizeof bits);
        appendBigEndian(bytes, bits, 8);
        return push(std::move(bytes));
    }
    case PlistItem::Uid: {
        // The binary reader takes UIDs of at most four bytes.
        if (item.unsignedValue > 0xFFFFFFFFull)
            return unwritable(QStringLiteral("UID out of the writable range of a binary property list"));
        // Here the low nibble is the number of bytes minus one, unlike the power of two used for
        // integers: UID 300 becomes 0x81 0x01 0x2C.
        const int width = widthFor(item.unsignedValue);
        QByteArray bytes(1, char(0x80 | (width - 1)));
        appendBigEndian(bytes, item.unsignedValue, width);
        return push(std::move(bytes));
    }
    }
    return unwritable(QStringLiteral("cannot write the value"));
}

Result<QByteArray> BinaryPlistWriter::run(const QVariant &root)
{
    auto top = add(root, 0);
    if (!top)
        return top.error();
    // The largest reference is the last index, not the count, so 256 objects still fit in one byte
    // and 257 need two. A successful add() has stored at least one object, so the subtraction
    // cannot wrap.
    const int refSize = widthFor(quint64(m_objects.size() - 1));
    QByteArray out("bplist00");
    std::vector<quint64> offsets;
    offsets.reserve(m_objects.size());
    for (const Object &object : m_objects) {
        // Offsets count from the start of the file and include the 8-byte header, so the first
        // object is at 8.
        offsets.push_back(quint64(out.size()));
        if (!object.containerType) {
            out += object.bytes;
            continue;
        }
        out += counted(object.containerType, object.count);
        for (const quint64 ref : object.refs)
            appendBigEndian(out, ref, refSize);
    }
    const quint64 tableOffset = quint64(out.size());
    // Objects are laid out in index order, so the last offset is the largest and sets the width
    // for the whole table.
    const int offsetSize = widthFor(offsets.empty() ? 0 : offsets.back());
    for (const quint64 offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    // The trailer is exactly 32 bytes: six zero bytes, two widths, then object count, root index
    // and table offset with eight bytes each. Readers find it by counting back from the end of the
    // file, so nothing may be appended after it.
    out.append(QByteArray(6, '\0'));
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBigEndian(out, quint64(m_objects.size()), 8);
    appendBigEndian(out, *top, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

} // namespace

Result<QByteArray> writePlist(const QVariant &value, PropertyList::Format format)
{
    switch (format) {
    case PropertyList::Format::Xml:
        return XmlPlistWriter().run(value);
    case PropertyList::Format::Binary:
        return BinaryPlistWriter().run(value);
    }
    return unwritable(QStringLiteral("unknown property-list format"));
}

} // namespace purgo::platform::internal
