#include "promotion/PlistSavable.h"

namespace purgo {

namespace internal {

bool isPlistNumber(const QVariant &object)
{
    switch (object.metaType().id()) {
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

} // namespace internal

UserDefaultsPlistStorage::UserDefaultsPlistStorage(platform::UserDefaultsPtr defaults)
    : m_defaults(defaults ? std::move(defaults) : platform::UserDefaults::standard())
{
}

QVariant UserDefaultsPlistStorage::objectForKey(const QString &key) const
{
    return m_defaults->value(key);
}

void UserDefaultsPlistStorage::setObject(const QVariant &object, const QString &key)
{
    m_defaults->set(key, object);
}

bool UserDefaultsPlistStorage::flush()
{
    return m_defaults->synchronize();
}

} // namespace purgo
