#pragma once

#include "platform/UserDefaults.h"

#include <QtCore/QList>
#include <QtCore/Qt>

#include <cstdint>

/// Typed access to user defaults. Each key is written and read through the pair of one type;
/// every save writes the file at once.
namespace purgo::UserDefaultsExtra {

/// The stored value, or `withDefaultValue` when nothing is stored (a registered default counts
/// as stored).
[[nodiscard]] std::uint64_t getUnsignedLongLongValueForKey(platform::UserDefaults &defaults, const QString &key,
                                                           std::uint64_t withDefaultValue);
void saveUnsignedLongLongValue(platform::UserDefaults &defaults, std::uint64_t value, const QString &forKey);

[[nodiscard]] bool getBoolValueForKey(platform::UserDefaults &defaults, const QString &key, bool withDefaultValue);
void saveBoolValue(platform::UserDefaults &defaults, bool value, const QString &forKey);

[[nodiscard]] QVariantList getArrayValueForKey(platform::UserDefaults &defaults, const QString &key,
                                               const QVariantList &withDefaultValue);
void saveArrayValue(platform::UserDefaults &defaults, const QVariantList &value, const QString &forKey);

[[nodiscard]] QVariantMap getDictionaryValueForKey(platform::UserDefaults &defaults, const QString &key,
                                                   const QVariantMap &withDefaultValue);
void saveDictionaryValue(platform::UserDefaults &defaults, const QVariantMap &value, const QString &forKey);

} // namespace purgo::UserDefaultsExtra

namespace purgo {

/// A copy of `list` without its first element (empty for an empty list).
template<typename T>
[[nodiscard]] QList<T> removingFirst(const QList<T> &list)
{
    return list.isEmpty() ? QList<T>() : list.mid(1);
}

/// True when the Command key is held: bit 20 of the platform's modifier flags.
[[nodiscard]] constexpr bool isCommandModifierPresent(std::uint64_t modifierFlags)
{
    return (modifierFlags & (std::uint64_t(1) << 20)) != 0;
}

/// The same for Qt's modifiers, where the Command key arrives as the control modifier.
[[nodiscard]] constexpr bool isCommandModifierPresent(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ControlModifier);
}

} // namespace purgo
