#include "platform/KeyedArchive.h"

namespace purgo::platform {

QSet<QString> KeyedArchive::defaultAllowedClasses() { return {}; }
Result<QByteArray> KeyedArchive::encode(const QVariant &) { return Error::platform(Error::Unsupported, {}); }
Result<QVariantMap> KeyedArchive::encodeToPlist(const QVariant &) { return Error::platform(Error::Unsupported, {}); }
Result<QVariant> KeyedArchive::decode(const QByteArray &, const QSet<QString> &) { return Error::platform(Error::Unsupported, {}); }
Result<QVariant> KeyedArchive::decodePlist(const QVariant &, const QSet<QString> &) { return Error::platform(Error::Unsupported, {}); }

} // namespace purgo::platform
