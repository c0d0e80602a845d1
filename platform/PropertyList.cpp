#include "platform/PropertyList.h"

#include "platform/PlistScan.h"
#include "platform/PlistWriter.h"
#include "platform/PlistXmlReader.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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
        list.reserve(qsizetype(plist_array_get_size(node)));
        // The iterator walks the items in turn; fetching item i by index walks from the first.
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        if (!iter)
            return list;
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (!item)
                break;
            list.append(toVariant(item));
        }
        std::free(iter);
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

/// Where the XML of a text property list begins: past a byte-order mark, white space and XML
/// comments, which hand-written files put before the declaration and the platform's reader
/// skips. `skip` is the number of bytes before the first markup; `utf16` tells that the text is
/// UTF-16 after its byte-order mark. Nothing when the first markup is none of "<?xml",
/// "<!DOCTYPE" and "<plist", or a comment does not end within the first 64 KiB.
struct XmlProlog
{
    qsizetype skip = 0;
    bool utf16 = false;
};

std::optional<XmlProlog> xmlProlog(const QByteArray &data)
{
    constexpr qsizetype window = 64 * 1024;
    QByteArrayView view(data);
    view = view.first(std::min<qsizetype>(view.size(), window));
    XmlProlog prolog;
    // What may stand before the declaration is XML white space and comments. The place where the
    // declaration starts is counted in the input's own units (bytes, or UTF-16 code units of two
    // bytes), never through a decoded copy, whose length differs wherever the input is not valid.
    const auto isXmlSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    if (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF")) {
        prolog.utf16 = true;
        const bool little = view.startsWith("\xFF\xFE");
        const qsizetype units = (view.size() - 2) / 2;
        const auto unit = [&](qsizetype i) {
            const auto lo = uchar(view.at(2 + 2 * i + (little ? 0 : 1)));
            const auto hi = uchar(view.at(2 + 2 * i + (little ? 1 : 0)));
            return char16_t(lo | (hi << 8));
        };
        const auto startsWithAt = [&](qsizetype i, QLatin1StringView text) {
            if (i + text.size() > units)
                return false;
            for (qsizetype k = 0; k < text.size(); ++k)
                if (unit(i + k) != char16_t(uchar(text.at(k).toLatin1())))
                    return false;
            return true;
        };
        qsizetype at = 0;
        for (;;) {
            while (at < units && isXmlSpace(unit(at)))
                ++at;
            if (!startsWithAt(at, QLatin1StringView("<!--")))
                break;
            qsizetype end = at + 4;
            while (end < units && !startsWithAt(end, QLatin1StringView("-->")))
                ++end;
            if (end >= units)
                return std::nullopt;
            at = end + 3;
        }
        if (!startsWithAt(at, QLatin1StringView("<?xml")) && !startsWithAt(at, QLatin1StringView("<!DOCTYPE"))
            && !startsWithAt(at, QLatin1StringView("<plist")))
            return std::nullopt;
        prolog.skip = 2 + 2 * at;
        return prolog;
    }
    qsizetype at = view.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (at < view.size() && isXmlSpace(char16_t(uchar(view.at(at)))))
            ++at;
        if (!view.sliced(at).startsWith("<!--"))
            break;
        const qsizetype end = view.indexOf(QByteArrayView("-->"), at + 4);
        if (end < 0)
            return std::nullopt;
        at = end + 3;
    }
    const QByteArrayView text = view.sliced(at);
    if (!text.startsWith("<?xml") && !text.startsWith("<!DOCTYPE") && !text.startsWith("<plist"))
        return std::nullopt;
    prolog.skip = at;
    return prolog;
}

Result<QVariant> parse(const QByteArray &data, PropertyList::Format *formatOut)
{
    if (data.size() > PropertyList::MaxInputSize)
        return Error::platform(Error::TooLarge, QStringLiteral("property list larger than 64 MiB"));
    const auto format = PropertyList::detectFormat(data);
    if (!format)
        return invalid(QStringLiteral("not a property list (neither XML nor binary)"));
    const auto limits = internal::PlistLimits::forInput(data.size(), PropertyList::MaxDepth);
    Result<QVariant> value = invalid(QStringLiteral("malformed property list"));
    switch (*format) {
    case PropertyList::Format::Binary: {
        if (auto scanned = internal::scanBinaryPlist(data, limits); !scanned)
            return scanned.error();
        plist_t root = nullptr;
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
        if (!root)
            return invalid(QStringLiteral("malformed property list"));
        PlistHolder holder(root);
        value = toVariant(root);
        break;
    }
    case PropertyList::Format::Xml:
        // Our own reader: one pass over the bytes that every check and the value come from.
        if (const auto prolog = xmlProlog(data); prolog && prolog->skip > 0) {
            // The XML reader wants the declaration first: what stands before it is left out (the
            // byte-order mark of UTF-16 kept, since it tells the encoding).
            QByteArray text = prolog->utf16 ? data.first(2) + data.sliced(prolog->skip) : data.sliced(prolog->skip);
            value = internal::readXmlPlist(text, limits);
        } else {
            value = internal::readXmlPlist(data, limits);
        }
        break;
    }
    if (value && formatOut)
        *formatOut = *format;
    return value;
}

Result<QByteArray> readWhole(const QString &path)
{
    // Opened without waiting and taken only when it is a regular file: a FIFO or a device put
    // where a property list is expected must not hold the reader.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        const auto code = err == ENOENT || err == ENOTDIR ? Error::NotFound
                          : err == EACCES || err == EPERM ? Error::PermissionDenied
                                                          : Error::IoError;
        return Error::platform(code, QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error::platform(Error::InvalidData, QStringLiteral("%1 is not a regular file").arg(path));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Error::platform(Error::IoError, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    }
    if (qint64(st.st_size) > PropertyList::MaxInputSize)
        return Error::platform(Error::TooLarge, QStringLiteral("%1 is larger than 64 MiB").arg(path));
    // Bounded: the file may grow while it is read.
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

} // namespace

std::optional<PropertyList::Format> PropertyList::detectFormat(const QByteArray &data)
{
    if (data.startsWith("bplist"))
        return Format::Binary;
    if (xmlProlog(data))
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
    return internal::writePlist(value, format);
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
