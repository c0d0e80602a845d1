#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

namespace purgo::platform {

/// The property-list "UID" value: a reference to another object of a keyed archive.
struct PlistUid
{
    quint64 value = 0;

    friend bool operator==(const PlistUid &a, const PlistUid &b) { return a.value == b.value; }
    friend bool operator!=(const PlistUid &a, const PlistUid &b) { return a.value != b.value; }
};

QDebug operator<<(QDebug debug, const PlistUid &uid);

/// Reads and writes property lists (XML and binary) as QVariant trees.
///
/// Types: dictionary ↔ QVariantMap, array ↔ QVariantList, string ↔ QString,
/// integer ↔ qint64 (quint64 only for values above the qint64 range), real ↔ double,
/// boolean ↔ bool, date ↔ QDateTime (UTC), data ↔ QByteArray, UID ↔ PlistUid.
/// When writing, QVariantHash, QStringList, QByteArrayList, the smaller integer types, float,
/// QDate (midnight UTC) and QUrl (its string) are accepted too; anything else is an error, as is
/// text the file could not give back (a NUL character; other control characters in XML).
/// XML keeps dates to the second, binary to the millisecond; a dictionary with the single key
/// "CF$UID" is the XML form of a UID and reads as PlistUid. Dictionaries are written with their
/// keys sorted, so one value always gives the same bytes.
///
/// XML is read by one streaming reader of our own, strictly (see internal/PlistXmlReader.h: no
/// DTD internal subset, nothing after the root value). Binary input is checked completely before
/// libplist parses it. More than `MaxInputSize` bytes, containers nested deeper than `MaxDepth`
/// levels, or a binary list whose shared objects would expand past 64 MiB or 32 times its size
/// give TooLarge / InvalidData errors, as does any malformed, truncated or cyclic input. Never
/// crashes on hostile data; reading and writing take time linear in the size.
///
/// Example:
///     auto info = PropertyList::readDictionaryFile(bundlePath + "/Contents/Info.plist");
///     if (info) use(info->value("CFBundleIdentifier").toString());
///
/// Thread-safe (no shared state).
class PropertyList final
{
public:
    PropertyList() = delete;

    enum class Format { Xml, Binary };

    static constexpr qint64 MaxInputSize = qint64(64) * 1024 * 1024;
    static constexpr int MaxDepth = 512;

    /// The format of `data` by its first bytes ("bplist00", or XML in UTF-8 or, after a byte-order
    /// mark, UTF-16, whose first markup past white space and XML comments is "<?xml", "<!DOCTYPE"
    /// or "<plist"); nullopt for anything else.
    [[nodiscard]] static std::optional<Format> detectFormat(const QByteArray &data);

    /// Parses XML or binary data (detected). `format`, when given, receives the detected format.
    [[nodiscard]] static Result<QVariant> read(const QByteArray &data, Format *format = nullptr);
    /// Reads a file that may be XML or binary. NotFound when it does not exist.
    [[nodiscard]] static Result<QVariant> readFile(const QString &path, Format *format = nullptr);

    /// As `read`, but the top-level object must be a dictionary (InvalidData otherwise).
    [[nodiscard]] static Result<QVariantMap> readDictionary(const QByteArray &data, Format *format = nullptr);
    [[nodiscard]] static Result<QVariantMap> readDictionaryFile(const QString &path, Format *format = nullptr);

    /// Serialises `value`. The same value always gives the same bytes.
    [[nodiscard]] static Result<QByteArray> write(const QVariant &value, Format format);
    /// Serialises and saves atomically (a complete new file or the old one untouched).
    /// Creates missing parent folders.
    [[nodiscard]] static Result<void> writeFile(const QString &path, const QVariant &value, Format format);

    /// True for a number as stored values hold one: Bool, the integer types from short to 64
    /// bits, Double and Float. The character types are not taken for numbers here.
    [[nodiscard]] static bool isNumber(const QVariant &value);
};

} // namespace purgo::platform

Q_DECLARE_METATYPE(purgo::platform::PlistUid)
