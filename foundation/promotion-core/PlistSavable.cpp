#include "foundation/promotion-core/PlistSavable.h"

namespace purgo {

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
