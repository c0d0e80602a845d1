#include "platform/PropertyList.h"

#include <QtCore/QDebug>

namespace purgo::platform {

QDebug operator<<(QDebug debug, const PlistUid &uid)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "PlistUid(" << uid.value << ')';
    return debug;
}

std::optional<PropertyList::Format> PropertyList::detectFormat(const QByteArray &) { return std::nullopt; }
Result<QVariant> PropertyList::read(const QByteArray &, Format *) { return Error::platform(Error::Unsupported, {}); }
Result<QVariant> PropertyList::readFile(const QString &, Format *) { return Error::platform(Error::Unsupported, {}); }
Result<QVariantMap> PropertyList::readDictionary(const QByteArray &, Format *) { return Error::platform(Error::Unsupported, {}); }
Result<QVariantMap> PropertyList::readDictionaryFile(const QString &, Format *) { return Error::platform(Error::Unsupported, {}); }
Result<QByteArray> PropertyList::write(const QVariant &, Format) { return Error::platform(Error::Unsupported, {}); }
Result<void> PropertyList::writeFile(const QString &, const QVariant &, Format) { return Error::platform(Error::Unsupported, {}); }

} // namespace purgo::platform
