#pragma once

#include "foundation/base/Json.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDateTime>
#include <QtCore/QVariant>

#include <functional>
#include <optional>
#include <type_traits>

namespace purgo {

/// How a `UserDefault` keeps its value: as a property-list object, or as JSON-encoded data.
enum class StorageStrategy { simple, codable };

namespace internal {

/// A stored property-list object as a T, strictly: a string is no boolean, a number is no
/// string. Numbers convert among the numeric types when the value fits.
template<typename T>
std::optional<T> plistObjectAs(const QVariant &object)
{
    if (!object.isValid())
        return std::nullopt;
    const int id = object.metaType().id();
    const bool isNumber = id == QMetaType::Bool || id == QMetaType::Int || id == QMetaType::UInt
        || id == QMetaType::LongLong || id == QMetaType::ULongLong || id == QMetaType::Double;
    if constexpr (std::is_same_v<T, bool>) {
        if (isNumber)
            return object.toBool();
        return std::nullopt;
    } else if constexpr (std::is_integral_v<T>) {
        if (!isNumber)
            return std::nullopt;
        if (id == QMetaType::Double) {
            const double d = object.toDouble();
            if (d != double(qint64(d)) || d < double(std::numeric_limits<T>::min())
                || d > double(std::numeric_limits<T>::max()))
                return std::nullopt;
            return T(qint64(d));
        }
        if (id == QMetaType::ULongLong) {
            const quint64 u = object.toULongLong();
            if (u > quint64(std::numeric_limits<T>::max()))
                return std::nullopt;
            return T(u);
        }
        const qint64 v = object.toLongLong();
        if (v < qint64(std::numeric_limits<T>::min())
            || (v > 0 && quint64(v) > quint64(std::numeric_limits<T>::max())))
            return std::nullopt;
        return T(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!isNumber)
            return std::nullopt;
        return T(object.toDouble());
    } else if constexpr (std::is_same_v<T, QStringList>) {
        if (id == QMetaType::QStringList)
            return object.toStringList();
        if (id != QMetaType::QVariantList)
            return std::nullopt;
        QStringList list;
        for (const QVariant &e : object.toList()) {
            if (e.metaType().id() != QMetaType::QString)
                return std::nullopt;
            list.append(e.toString());
        }
        return list;
    } else if constexpr (std::is_same_v<T, QVariant>) {
        return object;
    } else {
        if (object.metaType() != QMetaType::fromType<T>())
            return std::nullopt;
        return object.value<T>();
    }
}

} // namespace internal

/// One setting in a user-defaults suite, with its default value.
///
/// Reading gives the default when nothing usable is stored (nothing, another type, undecodable
/// JSON); the stored value is never removed or repaired, and the default is never registered.
/// Writing a `codable` value that cannot be encoded stores nothing. A read-modify-write through
/// `modify` is not atomic.
///
///     UserDefault<bool> showBadge = UserDefault<bool>::initSimple("showBadge", true);
///     if (showBadge.wrappedValue()) ...
///     UserDefault<QStringList> skipped = UserDefault<QStringList>::initCodable("skipList", {}, groupSuite);
template<typename T>
class UserDefault final
{
public:
    /// Stored as a property-list object. A null container means the standard suite.
    [[nodiscard]] static UserDefault initSimple(QString key, T defaultValue,
                                                platform::UserDefaultsPtr container = {})
    {
        return UserDefault(std::move(key), std::move(defaultValue), StorageStrategy::simple,
                           std::move(container));
    }
    /// Stored as JSON data; T must be JSON-codable (see Json.h).
    [[nodiscard]] static UserDefault initCodable(QString key, T defaultValue,
                                                 platform::UserDefaultsPtr container = {})
        requires JsonCodable<T>
    {
        return UserDefault(std::move(key), std::move(defaultValue), StorageStrategy::codable,
                           std::move(container));
    }

    [[nodiscard]] T wrappedValue() const
    {
        const QVariant object = m_container->value(m_key);
        if (m_storageStrategy == StorageStrategy::simple)
            return internal::plistObjectAs<T>(object).value_or(m_defaultValue);
        if constexpr (JsonCodable<T>) {
            if (object.metaType().id() != QMetaType::QByteArray)
                return m_defaultValue;
            return json::decode<T>(object.toByteArray()).value_or(m_defaultValue);
        }
        return m_defaultValue;
    }

    void setWrappedValue(const T &value)
    {
        if (m_storageStrategy == StorageStrategy::simple) {
            m_container->set(m_key, QVariant::fromValue(value));
            return;
        }
        if constexpr (JsonCodable<T>) {
            if (const std::optional<QByteArray> data = json::encode(value))
                m_container->set(m_key, *data);
        }
    }

    /// Reads, changes the copy and writes it back.
    void modify(const std::function<void(T &)> &change)
    {
        T copy = wrappedValue();
        change(copy);
        setWrappedValue(copy);
    }

    [[nodiscard]] const QString &key() const { return m_key; }
    [[nodiscard]] const T &defaultValue() const { return m_defaultValue; }
    [[nodiscard]] StorageStrategy storageStrategy() const { return m_storageStrategy; }
    [[nodiscard]] const platform::UserDefaultsPtr &container() const { return m_container; }

private:
    UserDefault(QString key, T defaultValue, StorageStrategy strategy, platform::UserDefaultsPtr container)
        : m_key(std::move(key))
        , m_defaultValue(std::move(defaultValue))
        , m_storageStrategy(strategy)
        , m_container(container ? std::move(container) : platform::UserDefaults::standard())
    {
    }

    QString m_key;
    T m_defaultValue;
    StorageStrategy m_storageStrategy;
    platform::UserDefaultsPtr m_container;
};

} // namespace purgo
