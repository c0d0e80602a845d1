#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The owner's wrapping of the collected records into the final document; nothing means no
/// document.
class JSONDataBuildDelegate
{
public:
    virtual ~JSONDataBuildDelegate() = default;
    [[nodiscard]] virtual std::optional<QJsonValue> buildJSON(const QJsonArray &records) = 0;
};

/// Gathers report records, one per source key, and turns them into one compact JSON document.
///
/// `Record` provides `QString sourceKey() const` and `QJsonObject toJSON() const`.
/// No locking of its own.
template<typename Record>
class JSONDataCollector final
{
public:
    /// Stores the record under its source key, replacing one with the same key.
    void addData(const Record &record) { m_content.insert(record.sourceKey(), record); }
    [[nodiscard]] bool hasData() const { return !m_content.isEmpty(); }
    void clearData() { m_content.clear(); }

    /// The document the delegate makes of every record (no defined order), as compact JSON;
    /// nothing when the delegate gives nothing or the value cannot be written. The records stay.
    [[nodiscard]] std::optional<QByteArray> buildJSON(JSONDataBuildDelegate &delegate) const
    {
        QJsonArray records;
        for (auto it = m_content.constBegin(); it != m_content.constEnd(); ++it)
            records.append(it.value().toJSON());
        const std::optional<QJsonValue> value = delegate.buildJSON(records);
        if (!value)
            return std::nullopt;
        if (value->isArray())
            return QJsonDocument(value->toArray()).toJson(QJsonDocument::Compact);
        if (value->isObject())
            return QJsonDocument(value->toObject()).toJson(QJsonDocument::Compact);
        return std::nullopt; // only an array or an object makes a document
    }

    [[nodiscard]] const QHash<QString, Record> &content() const { return m_content; }

private:
    QHash<QString, Record> m_content;
};

} // namespace purgo
