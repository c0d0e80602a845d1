#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <concepts>
#include <optional>
#include <type_traits>

namespace purgo {

/// How a value type becomes JSON and back. Built in: bool, integers, double, QString,
/// QStringList, QJsonValue/Object/Array, QVariantMap/List and QList<T> of codable T. A type of
/// our own is codable when it offers
///     QJsonValue toJson() const;   static std::optional<T> fromJson(const QJsonValue &);
template<typename T>
struct JsonCodec;

template<typename T>
concept JsonCodable = requires(const T &value, const QJsonValue &json) {
    { JsonCodec<T>::toJson(value) } -> std::same_as<std::optional<QJsonValue>>;
    { JsonCodec<T>::fromJson(json) } -> std::same_as<std::optional<T>>;
};

template<typename T>
    requires requires(const T &value, const QJsonValue &json) {
        { value.toJson() } -> std::convertible_to<QJsonValue>;
        { T::fromJson(json) } -> std::same_as<std::optional<T>>;
    }
struct JsonCodec<T>
{
    static std::optional<QJsonValue> toJson(const T &v) { return QJsonValue(v.toJson()); }
    static std::optional<T> fromJson(const QJsonValue &j) { return T::fromJson(j); }
};

template<>
struct JsonCodec<bool>
{
    static std::optional<QJsonValue> toJson(bool v) { return QJsonValue(v); }
    static std::optional<bool> fromJson(const QJsonValue &j)
    {
        return j.isBool() ? std::optional<bool>(j.toBool()) : std::nullopt;
    }
};

template<typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct JsonCodec<T>
{
    static std::optional<QJsonValue> toJson(T v) { return QJsonValue(qint64(v)); }
    static std::optional<T> fromJson(const QJsonValue &j)
    {
        if (!j.isDouble())
            return std::nullopt;
        const double d = j.toDouble();
        if (d != double(qint64(d)) || d < double(std::numeric_limits<T>::min())
            || d > double(std::numeric_limits<T>::max()))
            return std::nullopt;
        return T(qint64(d));
    }
};

template<>
struct JsonCodec<double>
{
    static std::optional<QJsonValue> toJson(double v)
    {
        if (!qIsFinite(v))
            return std::nullopt; // JSON has no NaN or infinity
        return QJsonValue(v);
    }
    static std::optional<double> fromJson(const QJsonValue &j)
    {
        return j.isDouble() ? std::optional<double>(j.toDouble()) : std::nullopt;
    }
};

template<>
struct JsonCodec<QString>
{
    static std::optional<QJsonValue> toJson(const QString &v) { return QJsonValue(v); }
    static std::optional<QString> fromJson(const QJsonValue &j)
    {
        return j.isString() ? std::optional<QString>(j.toString()) : std::nullopt;
    }
};

template<>
struct JsonCodec<QJsonValue>
{
    static std::optional<QJsonValue> toJson(const QJsonValue &v) { return v; }
    static std::optional<QJsonValue> fromJson(const QJsonValue &j) { return j; }
};

template<>
struct JsonCodec<QJsonObject>
{
    static std::optional<QJsonValue> toJson(const QJsonObject &v) { return QJsonValue(v); }
    static std::optional<QJsonObject> fromJson(const QJsonValue &j)
    {
        return j.isObject() ? std::optional<QJsonObject>(j.toObject()) : std::nullopt;
    }
};

template<>
struct JsonCodec<QJsonArray>
{
    static std::optional<QJsonValue> toJson(const QJsonArray &v) { return QJsonValue(v); }
    static std::optional<QJsonArray> fromJson(const QJsonValue &j)
    {
        return j.isArray() ? std::optional<QJsonArray>(j.toArray()) : std::nullopt;
    }
};

template<>
struct JsonCodec<QVariantMap>
{
    static std::optional<QJsonValue> toJson(const QVariantMap &v) { return QJsonValue(QJsonObject::fromVariantMap(v)); }
    static std::optional<QVariantMap> fromJson(const QJsonValue &j)
    {
        return j.isObject() ? std::optional<QVariantMap>(j.toObject().toVariantMap()) : std::nullopt;
    }
};

template<typename E>
struct JsonCodec<QList<E>>
{
    static std::optional<QJsonValue> toJson(const QList<E> &v)
    {
        QJsonArray array;
        for (const E &e : v) {
            const std::optional<QJsonValue> j = JsonCodec<E>::toJson(e);
            if (!j)
                return std::nullopt;
            array.append(*j);
        }
        return QJsonValue(array);
    }
    static std::optional<QList<E>> fromJson(const QJsonValue &j)
    {
        if (!j.isArray())
            return std::nullopt;
        QList<E> list;
        for (const QJsonValue &e : j.toArray()) {
            std::optional<E> value = JsonCodec<E>::fromJson(e);
            if (!value)
                return std::nullopt;
            list.append(std::move(*value));
        }
        return list;
    }
};

namespace json {

/// The JSON data of `value` (a top-level scalar is written as a JSON fragment), or nothing when
/// the value cannot be encoded.
template<JsonCodable T>
[[nodiscard]] std::optional<QByteArray> encode(const T &value)
{
    const std::optional<QJsonValue> j = JsonCodec<T>::toJson(value);
    if (!j)
        return std::nullopt;
    if (j->isObject())
        return QJsonDocument(j->toObject()).toJson(QJsonDocument::Compact);
    if (j->isArray())
        return QJsonDocument(j->toArray()).toJson(QJsonDocument::Compact);
    // A fragment: wrap in an array and cut the brackets off.
    QByteArray text = QJsonDocument(QJsonArray{*j}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

/// A value decoded from JSON data (fragments accepted), or nothing when the data is not JSON of
/// that type.
template<JsonCodable T>
[[nodiscard]] std::optional<T> decode(const QByteArray &data)
{
    QJsonParseError error;
    // Wrapping accepts fragments; a document with trailing garbage still fails to parse.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + data + "\n]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return JsonCodec<T>::fromJson(doc.array().at(0));
}

/// `Encodable::jsonString`: the UTF-8 text of the JSON encoding, or nothing.
template<JsonCodable T>
[[nodiscard]] std::optional<QString> jsonString(const T &value)
{
    const std::optional<QByteArray> data = encode(value);
    if (!data)
        return std::nullopt;
    return QString::fromUtf8(*data);
}

/// `Decodable::init(jsonString:)`.
template<JsonCodable T>
[[nodiscard]] std::optional<T> decode(const QString &text)
{
    return decode<T>(text.toUtf8());
}

} // namespace json
} // namespace purgo
