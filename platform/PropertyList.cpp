#include "platform/PropertyList.h"

#include "platform/internal/PlistScan.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace purgo::platform {

QDebug operator<<(QDebug debug, const PlistUid &uid)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "PlistUid(" << uid.value << ')';
    return debug;
}

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the reference date of property-list dates.
constexpr qint64 referenceDateOffset = 978307200;

struct PlistDeleter
{
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHolder = std::unique_ptr<void, PlistDeleter>;

struct MallocDeleter
{
    void operator()(char *p) const { std::free(p); }
};
using MallocHolder = std::unique_ptr<char, MallocDeleter>;

Error invalid(const QString &why)
{
    return Error::platform(Error::InvalidData, why);
}

/// libplist keeps no sign: an integer above the qint64 range is either a negative number or a
/// large unsigned one, and only its serialisation tells which.
bool isLargeUnsigned(plist_t node)
{
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    MallocHolder holder(xml);
    return xml && !QByteArrayView(xml, length).contains("<integer>-");
}

QVariant toVariant(plist_t node);

QVariant dictToVariant(plist_t node)
{
    QVariantMap map;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    if (!iter)
        return map;
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        if (!value) {
            std::free(key);
            break;
        }
        MallocHolder keyHolder(key);
        map.insert(QString::fromUtf8(key ? key : ""), toVariant(value));
    }
    std::free(iter);
    // The XML form of a UID is a dictionary with the single key "CF$UID".
    if (map.size() == 1) {
        const auto it = map.constFind(QStringLiteral("CF$UID"));
        if (it != map.constEnd() && it->typeId() == QMetaType::LongLong && it->toLongLong() >= 0)
            return QVariant::fromValue(PlistUid{quint64(it->toLongLong())});
    }
    return map;
}

QVariant toVariant(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_DICT:
        return dictToVariant(node);
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        list.reserve(qsizetype(size));
        for (uint32_t i = 0; i < size; ++i)
            list.append(toVariant(plist_array_get_item(node, i)));
        return list;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        if (value > uint64_t(std::numeric_limits<qint64>::max()) && isLargeUnsigned(node))
            return quint64(value);
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        // The binary reader truncates toward zero and keeps the fraction's magnitude only.
        if (seconds < 0 && micros > 0)
            micros = -micros;
        // Round to the nearest millisecond: the stored double rarely holds the exact fraction.
        const qint64 totalMicros = (qint64(seconds) + referenceDateOffset) * 1000000 + micros + 500;
        const qint64 msecs = totalMicros / 1000 - (totalMicros % 1000 < 0 ? 1 : 0);
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant::fromValue(PlistUid{value});
    }
    case PLIST_NONE:
        break;
    }
    return {};
}

Result<QVariant> parse(const QByteArray &data, PropertyList::Format *formatOut)
{
    if (data.size() > PropertyList::MaxInputSize)
        return Error::platform(Error::TooLarge, QStringLiteral("property list larger than 64 MiB"));
    const auto format = PropertyList::detectFormat(data);
    if (!format)
        return invalid(QStringLiteral("not a property list (neither XML nor binary)"));
    const internal::PlistLimits limits{PropertyList::MaxDepth};
    plist_t root = nullptr;
    switch (*format) {
    case PropertyList::Format::Binary: {
        if (auto scanned = internal::scanBinaryPlist(data, limits); !scanned)
            return scanned.error();
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
        break;
    }
    case PropertyList::Format::Xml: {
        if (auto scanned = internal::scanXmlPlist(data, limits); !scanned)
            return scanned.error();
        QByteArrayView view(data);
        if (view.startsWith("\xEF\xBB\xBF"))
            view = view.sliced(3);
        plist_from_xml(view.data(), uint32_t(view.size()), &root);
        break;
    }
    }
    if (!root)
        return invalid(QStringLiteral("malformed property list"));
    PlistHolder holder(root);
    if (formatOut)
        *formatOut = *format;
    return toVariant(root);
}

Result<QByteArray> readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const auto code = !QFileInfo::exists(path) ? Error::NotFound
                          : file.error() == QFileDevice::PermissionsError ? Error::PermissionDenied
                                                                         : Error::IoError;
        return Error::platform(code, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    }
    if (file.size() > PropertyList::MaxInputSize)
        return Error::platform(Error::TooLarge, QStringLiteral("%1 is larger than 64 MiB").arg(path));
    // Bounded: a special file must not make us read without end.
    QByteArray data = internal::readBounded(file, PropertyList::MaxInputSize);
    if (data.size() > PropertyList::MaxInputSize)
        return Error::platform(Error::TooLarge, QStringLiteral("%1 is larger than 64 MiB").arg(path));
    return data;
}

Error inFile(const QString &path, const Error &error)
{
    return Error(error.domain(), error.code(), QStringLiteral("%1: %2").arg(path, error.message()));
}

Result<QVariantMap> asDictionary(Result<QVariant> value)
{
    if (!value)
        return value.error();
    if (value->typeId() != QMetaType::QVariantMap)
        return invalid(QStringLiteral("property list is not a dictionary"));
    return std::move(value).value().toMap();
}

// ---- writing ----

Result<plist_t> fromVariant(const QVariant &value, PropertyList::Format format, int depth);

/// Text the file could not give back: NUL ends a string in the parser, and XML 1.0 has no form
/// for the other control characters (the file would be unreadable).
std::optional<Error> unwritableText(QStringView text, PropertyList::Format format)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            return invalid(QStringLiteral("text with a NUL character cannot be written to a property list"));
        if (format == PropertyList::Format::Xml && ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF))
            return invalid(QStringLiteral("text with control characters cannot be written to an XML property list"));
    }
    return std::nullopt;
}

Result<plist_t> fromMap(const QVariantMap &map, PropertyList::Format format, int depth)
{
    PlistHolder dict(plist_new_dict());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (auto bad = unwritableText(it.key(), format))
            return *bad;
        auto child = fromVariant(it.value(), format, depth + 1);
        if (!child)
            return child.error();
        plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), *child);
    }
    return static_cast<plist_t>(dict.release());
}

template<typename List>
Result<plist_t> fromList(const List &list, PropertyList::Format format, int depth)
{
    PlistHolder array(plist_new_array());
    for (const auto &item : list) {
        auto child = fromVariant(QVariant::fromValue(item), format, depth + 1);
        if (!child)
            return child.error();
        plist_array_append_item(array.get(), *child);
    }
    return static_cast<plist_t>(array.release());
}

plist_t newUnsigned(quint64 value)
{
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return plist_new_uint(value);
    // plist_new_uint would mark the value as signed (it would come back negative); the parser
    // marks large values correctly.
    const QByteArray xml = "<plist><integer>" + QByteArray::number(value) + "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    return node;
}

Result<plist_t> fromDate(const QDateTime &date)
{
    if (!date.isValid())
        return invalid(QStringLiteral("invalid date"));
    const qint64 msecs = date.toMSecsSinceEpoch() - referenceDateOffset * 1000;
    qint64 seconds = msecs / 1000;
    qint64 millis = msecs % 1000;
    if (millis < 0) {
        --seconds;
        millis += 1000;
    }
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
        return invalid(QStringLiteral("date out of the writable range"));
    return plist_new_date(int32_t(seconds), int32_t(millis * 1000));
}

Result<plist_t> fromVariant(const QVariant &value, PropertyList::Format format, int depth)
{
    if (depth > PropertyList::MaxDepth)
        return invalid(QStringLiteral("value nested too deeply to write"));
    const int type = value.typeId();
    switch (type) {
    case QMetaType::QVariantMap:
        return fromMap(value.toMap(), format, depth);
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QVariantMap sorted; // sorted keys: stable output
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            sorted.insert(it.key(), it.value());
        return fromMap(sorted, format, depth);
    }
    case QMetaType::QVariantList:
        return fromList(value.toList(), format, depth);
    case QMetaType::QStringList:
        return fromList(value.toStringList(), format, depth);
    case QMetaType::QByteArrayList:
        return fromList(value.value<QByteArrayList>(), format, depth);
    case QMetaType::QString:
    case QMetaType::QUrl: {
        const QString text = type == QMetaType::QUrl ? value.toUrl().toString() : value.toString();
        if (auto bad = unwritableText(text, format))
            return *bad;
        return plist_new_string(text.toUtf8().constData());
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        plist_t node = newUnsigned(value.toULongLong());
        if (!node)
            return invalid(QStringLiteral("cannot write integer"));
        return node;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QDateTime:
        return fromDate(value.toDateTime());
    case QMetaType::QDate:
        return fromDate(value.toDate().startOfDay(Qt::UTC));
    default:
        break;
    }
    if (type == QMetaType::fromType<PlistUid>().id())
        return plist_new_uid(value.value<PlistUid>().value);
    return invalid(QStringLiteral("cannot write a value of type %1 to a property list")
                       .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "null")));
}

} // namespace

std::optional<PropertyList::Format> PropertyList::detectFormat(const QByteArray &data)
{
    if (data.startsWith("bplist"))
        return Format::Binary;
    QByteArrayView view(data);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    qsizetype i = 0;
    while (i < view.size() && (view[i] == ' ' || view[i] == '\t' || view[i] == '\n' || view[i] == '\r'))
        ++i;
    view = view.sliced(i);
    if (view.startsWith("<?xml") || view.startsWith("<!DOCTYPE") || view.startsWith("<plist"))
        return Format::Xml;
    return std::nullopt;
}

bool PropertyList::isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

Result<QVariant> PropertyList::read(const QByteArray &data, Format *format)
{
    return parse(data, format);
}

Result<QVariant> PropertyList::readFile(const QString &path, Format *format)
{
    auto data = readWhole(path);
    if (!data)
        return data.error();
    auto value = parse(*data, format);
    if (!value)
        return inFile(path, value.error());
    return value;
}

Result<QVariantMap> PropertyList::readDictionary(const QByteArray &data, Format *format)
{
    return asDictionary(read(data, format));
}

Result<QVariantMap> PropertyList::readDictionaryFile(const QString &path, Format *format)
{
    auto value = readFile(path, format);
    if (!value)
        return value.error();
    auto dictionary = asDictionary(std::move(value));
    if (!dictionary)
        return inFile(path, dictionary.error());
    return dictionary;
}

Result<QByteArray> PropertyList::write(const QVariant &value, Format format)
{
    auto root = fromVariant(value, format, 0);
    if (!root)
        return root.error();
    PlistHolder holder(*root);
    char *out = nullptr;
    uint32_t length = 0;
    switch (format) {
    case Format::Xml:
        plist_to_xml(*root, &out, &length);
        break;
    case Format::Binary:
        plist_to_bin(*root, &out, &length);
        break;
    }
    MallocHolder outHolder(out);
    if (!out)
        return Error::platform(Error::IoError, QStringLiteral("property list serialisation failed"));
    return QByteArray(out, qsizetype(length));
}

Result<void> PropertyList::writeFile(const QString &path, const QVariant &value, Format format)
{
    auto bytes = write(value, format);
    if (!bytes)
        return bytes.error();
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return Error::platform(Error::IoError, QStringLiteral("cannot create the folder of %1").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        const auto code = file.error() == QFileDevice::PermissionsError ? Error::PermissionDenied : Error::IoError;
        return Error::platform(code, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    return {};
}

} // namespace purgo::platform
