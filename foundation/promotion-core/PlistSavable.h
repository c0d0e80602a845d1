#pragma once

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <limits>
#include <optional>
#include <type_traits>

namespace purgo {

/// A key-value store that a PlistSavable value can be written to: read by key, write by key,
/// and a flush after each write.
class PlistStorage
{
public:
    virtual ~PlistStorage() = default;
    /// The object stored under `key`, or an invalid QVariant.
    [[nodiscard]] virtual QVariant objectForKey(const QString &key) const = 0;
    virtual void setObject(const QVariant &object, const QString &key) = 0;
    /// Makes the writes durable; the answer is informative only.
    virtual bool flush() = 0;
};

/// A PlistStorage over a user-defaults suite; its flush synchronises the suite.
class UserDefaultsPlistStorage final : public PlistStorage
{
public:
    /// A null suite means the standard one.
    explicit UserDefaultsPlistStorage(platform::UserDefaultsPtr defaults = {});

    [[nodiscard]] QVariant objectForKey(const QString &key) const override;
    void setObject(const QVariant &object, const QString &key) override;
    bool flush() override;

private:
    platform::UserDefaultsPtr m_defaults;
};

/// Enumerations stored as their raw integer value opt in by specialising this to true.
template<typename E>
inline constexpr bool isPlistSavableEnum = false;

template<typename T>
concept PlistSavableValue = std::is_same_v<T, bool> || std::is_same_v<T, double>
    || std::is_same_v<T, qint64> || std::is_same_v<T, qint32> || std::is_same_v<T, quint64>
    || std::is_same_v<T, QDateTime> || std::is_same_v<T, QString>
    || (std::is_enum_v<T> && isPlistSavableEnum<T>);

namespace internal {

template<typename I>
std::optional<I> plistInteger(const QVariant &object)
{
    if (!platform::PropertyList::isNumber(object))
        return std::nullopt;
    const int id = object.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = object.toDouble();
        // Whole numbers inside the qint64 range only (NaN fails both comparisons).
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != double(qint64(d)))
            return std::nullopt;
        return plistInteger<I>(QVariant::fromValue(qint64(d)));
    }
    if (id == QMetaType::ULongLong || id == QMetaType::ULong || id == QMetaType::UInt) {
        const quint64 u = object.toULongLong();
        if (u > quint64(std::numeric_limits<I>::max()))
            return std::nullopt;
        return I(u);
    }
    const qint64 v = object.toLongLong();
    if (v < 0 && !std::is_signed_v<I>)
        return std::nullopt;
    if (v < qint64(std::numeric_limits<I>::min())
        || (v > 0 && quint64(v) > quint64(std::numeric_limits<I>::max())))
        return std::nullopt;
    return I(v);
}

} // namespace internal

/// Stores and reads one property-list value of type T under a key, without converting to and
/// from property-list objects at each call site.
///
/// Stores: the standard user-defaults suite, any PlistStorage, and (read only) a bundle's Info
/// dictionary. Keys are used as given. Nothing is cached and nothing is reported: a missing key
/// or an object of another kind reads as nothing (or the default). No conversion between kinds
/// is made: a string is never parsed as a number. Numbers convert among the numeric types when
/// the value fits exactly; a Bool is a boolean or the integer 0 or 1.
///
///     PlistSavable<qint64>::saveValue(5, "count");
///     qint64 n = PlistSavable<qint64>::loadValue("count", 0);
template<PlistSavableValue T>
struct PlistSavable final
{
    /// The property-list object of `value`.
    [[nodiscard]] static QVariant toPlistObject(const T &value)
    {
        if constexpr (std::is_enum_v<T>)
            return QVariant::fromValue(qint64(value));
        else
            return QVariant::fromValue(value);
    }

    /// `object` taken as a T, or nothing.
    [[nodiscard]] static std::optional<T> fromPlistObject(const QVariant &object)
    {
        if (!object.isValid())
            return std::nullopt;
        const int id = object.metaType().id();
        if constexpr (std::is_same_v<T, bool>) {
            if (id == QMetaType::Bool)
                return object.toBool();
            const std::optional<qint64> v = internal::plistInteger<qint64>(object);
            if (v && (*v == 0 || *v == 1))
                return *v == 1;
            return std::nullopt;
        } else if constexpr (std::is_same_v<T, double>) {
            if (!platform::PropertyList::isNumber(object))
                return std::nullopt;
            return object.toDouble();
        } else if constexpr (std::is_enum_v<T>) {
            const auto raw = internal::plistInteger<std::underlying_type_t<T>>(object);
            if (!raw)
                return std::nullopt;
            return T(*raw);
        } else if constexpr (std::is_integral_v<T>) {
            return internal::plistInteger<T>(object);
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            if (id != QMetaType::QDateTime)
                return std::nullopt;
            return object.toDateTime();
        } else {
            if (id != QMetaType::QString)
                return std::nullopt;
            return object.toString();
        }
    }

    /// Stores `value` under `key` in the standard suite, then synchronises it.
    static void saveValue(const T &value, const QString &key)
    {
        const platform::UserDefaultsPtr defaults = platform::UserDefaults::standard();
        defaults->set(key, toPlistObject(value));
        defaults->synchronize();
    }

    /// Removes `key` from the standard suite, then synchronises it.
    static void removeValue(const QString &key)
    {
        const platform::UserDefaultsPtr defaults = platform::UserDefaults::standard();
        defaults->remove(key);
        defaults->synchronize();
    }

    [[nodiscard]] static T loadValue(const QString &key, const T &defaultValue)
    {
        return loadValue(key).value_or(defaultValue);
    }

    [[nodiscard]] static std::optional<T> loadValue(const QString &key)
    {
        return fromPlistObject(platform::UserDefaults::standard()->value(key));
    }

    [[nodiscard]] static std::optional<T> loadValue(const QString &key, const PlistStorage &storage)
    {
        return fromPlistObject(storage.objectForKey(key));
    }

    /// Writes into `storage`, then flushes it.
    static void saveValue(const T &value, const QString &key, PlistStorage &storage)
    {
        storage.setObject(toPlistObject(value), key);
        storage.flush();
    }

    [[nodiscard]] static std::optional<T> loadBundleValue(const QString &key, const platform::Bundle &bundle)
    {
        return fromPlistObject(bundle.objectForInfoDictionaryKey(key));
    }
};

} // namespace purgo
