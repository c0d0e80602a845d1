#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace purgo::platform {

/// Encodes and decodes keyed archives: the property list with "$archiver" = "NSKeyedArchiver",
/// "$version" = 100000, "$objects" (index 0 is "$null") and "$top" = {"root": UID}, in which
/// objects refer to one another by UID.
///
/// Values: QVariantMap/QVariantHash ↔ NSDictionary ("NS.keys"/"NS.objects", string keys),
/// QVariantList/QStringList ↔ NSArray ("NS.objects"), QString ↔ plain string (NSString and
/// NSMutableString objects with "NS.string" are read too), numbers and booleans ↔ plain values,
/// QByteArray ↔ plain data (NSData/NSMutableData "NS.data" read too), QDateTime ↔ NSDate
/// ("NS.time", seconds since 2001-01-01), a null QVariant ↔ "$null".
///
/// Decoding accepts only classes in the allow-list; an unknown class, a cycle, a UID out of
/// range, a wrong shape or nesting deeper than PropertyList::MaxDepth is an InvalidData error.
///
/// Example:
///     auto bytes = KeyedArchive::encode(QVariantMap{{"command", "exclude-paths"}, {"paths", paths}});
///     auto root = KeyedArchive::decode(fileBytes);
///
/// Thread-safe (no shared state).
class KeyedArchive final
{
public:
    KeyedArchive() = delete;

    /// NSDictionary, NSMutableDictionary, NSArray, NSMutableArray, NSString, NSMutableString,
    /// NSData, NSMutableData, NSDate.
    [[nodiscard]] static QSet<QString> defaultAllowedClasses();

    /// A keyed archive of `root` as a binary property list.
    [[nodiscard]] static Result<QByteArray> encode(const QVariant &root);
    /// The archive's property-list tree (before serialisation), for callers that embed it.
    [[nodiscard]] static Result<QVariantMap> encodeToPlist(const QVariant &root);

    /// The root object of an archive given as property-list bytes (XML or binary).
    [[nodiscard]] static Result<QVariant> decode(const QByteArray &data,
                                                 const QSet<QString> &allowedClasses = defaultAllowedClasses());
    /// The root object of an archive already parsed by PropertyList.
    [[nodiscard]] static Result<QVariant> decodePlist(const QVariant &archive,
                                                      const QSet<QString> &allowedClasses = defaultAllowedClasses());
};

} // namespace purgo::platform
