#pragma once

#include "platform/Error.h"

#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <optional>

namespace purgo {

namespace internal {
/// Reads the whole file of a file URL and parses it as a property list (XML or binary).
[[nodiscard]] platform::Result<QVariant> readPropertyListFile(const QUrl &url);
} // namespace internal

/// Loads a property-list file as a dictionary of `Value`s.
///
/// Errors: a file that cannot be read and bytes that are not a property list. A top level that
/// is not a dictionary, or any value that is not a `Value`, gives an absent dictionary (never a
/// partial one) without an error. With `Value` = QVariant every value is accepted.
///
///     auto info = propertyListDictionary(QUrl::fromLocalFile(path + "/Contents/Info.plist"));
///     if (info) id = info->value("CFBundleIdentifier").toString();
template<typename Value = QVariant>
[[nodiscard]] platform::Result<std::optional<QMap<QString, Value>>> loadPropertyListDictionary(const QUrl &url)
{
    using Dictionary = QMap<QString, Value>;
    platform::Result<QVariant> parsed = internal::readPropertyListFile(url);
    if (!parsed.ok())
        return parsed.error();
    if (parsed.value().metaType().id() != QMetaType::QVariantMap)
        return std::optional<Dictionary>();
    const QVariantMap map = parsed.value().toMap();
    Dictionary result;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if constexpr (std::is_same_v<Value, QVariant>) {
            result.insert(it.key(), it.value());
        } else {
            if (it.value().metaType() != QMetaType::fromType<Value>())
                return std::optional<Dictionary>();
            result.insert(it.key(), it.value().template value<Value>());
        }
    }
    return std::optional<Dictionary>(std::move(result));
}

/// The same without the error: absent on any failure.
template<typename Value = QVariant>
[[nodiscard]] std::optional<QMap<QString, Value>> propertyListDictionary(const QUrl &url)
{
    auto loaded = loadPropertyListDictionary<Value>(url);
    if (!loaded.ok())
        return std::nullopt;
    return std::move(loaded).value();
}

} // namespace purgo
