/*
 * Reads and writes typed values in a settings store that the caller supplies. Each read fetches
 * the raw value first and uses the default only when the key has none, so a stored zero, false or
 * empty list is not mistaken for a missing one. Each save sets the value and synchronises the
 * store at once.
 */
#include "foundation/utilities/DefaultsExtensions.h"

#include <limits>

namespace purgo::UserDefaultsExtra {

std::uint64_t getUnsignedLongLongValueForKey(platform::UserDefaults &defaults, const QString &key,
                                             std::uint64_t withDefaultValue)
{
    const QVariant value = defaults.value(key);
    // A stored value that cannot be read as a number gives 0, not the default.
    return value.isValid() ? value.toULongLong() : withDefaultValue;
}

// Values up to 9223372036854775807 are stored signed and larger ones unsigned; casting the latter
// to signed would make them negative.
void saveUnsignedLongLongValue(platform::UserDefaults &defaults, std::uint64_t value, const QString &forKey)
{
    // A property list keeps integers above the signed range as unsigned values.
    defaults.set(forKey, value > std::uint64_t(std::numeric_limits<qint64>::max()) ? QVariant::fromValue<quint64>(value)
                                                                                    : QVariant::fromValue<qint64>(qint64(value)));
    defaults.synchronize();
}

bool getBoolValueForKey(platform::UserDefaults &defaults, const QString &key, bool withDefaultValue)
{
    const QVariant value = defaults.value(key);
    return value.isValid() ? defaults.boolean(key, withDefaultValue) : withDefaultValue;
}

void saveBoolValue(platform::UserDefaults &defaults, bool value, const QString &forKey)
{
    defaults.set(forKey, value);
    defaults.synchronize();
}

QVariantList getArrayValueForKey(platform::UserDefaults &defaults, const QString &key,
                                 const QVariantList &withDefaultValue)
{
    const QVariant value = defaults.value(key);
    // A stored value of a type that does not convert to a list gives an empty list, not the
    // default.
    return value.isValid() ? value.toList() : withDefaultValue;
}

void saveArrayValue(platform::UserDefaults &defaults, const QVariantList &value, const QString &forKey)
{
    defaults.set(forKey, value);
    defaults.synchronize();
}

QVariantMap getDictionaryValueForKey(platform::UserDefaults &defaults, const QString &key,
                                     const QVariantMap &withDefaultValue)
{
    const QVariant value = defaults.value(key);
    // The same holds for maps: the default covers only a missing value, not one of the wrong type.
    return value.isValid() ? value.toMap() : withDefaultValue;
}

void saveDictionaryValue(platform::UserDefaults &defaults, const QVariantMap &value, const QString &forKey)
{
    defaults.set(forKey, value);
    defaults.synchronize();
}

} // namespace purgo::UserDefaultsExtra
