/*
 * Converts skip-list entries to and from JSON and derives the kind of an entry from its two flags.
 * The key texts come from rawValue in both directions, so encode and decode agree on them. The
 * list functions build on the single-entry ones, and decoding failures come back as error results
 * that the caller has to check.
 */
#include "engine/kb/domains/SkipListItem.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

namespace purgo {

namespace {

const QString kErrorDomain = QStringLiteral("SkipListItem");

// Decoding failures share code 1, so the message is what tells them apart.
platform::Error decodingError(const QString &message)
{
    return platform::Error(kErrorDomain, 1, message);
}

} // namespace

// Changing a text here changes both what is written and what is recognised, so lists encoded
// earlier would no longer read the same.
QString rawValue(SkipListItemKeys key)
{
    switch (key) {
    case SkipListItemKeys::path:
        return QStringLiteral("path");
    case SkipListItemKeys::isDirectory:
        return QStringLiteral("isDirectory");
    case SkipListItemKeys::isFile:
        return QStringLiteral("isFile");
    }
    return {};
}

std::optional<SkipListItemKeys> skipListItemKeyFromRawValue(const QString &text)
{
    // Searching through rawValue keeps the two mappings in step, but a new key must also join this
    // list to be found. The match is case-sensitive.
    for (const auto key : {SkipListItemKeys::path, SkipListItemKeys::isDirectory, SkipListItemKeys::isFile}) {
        if (rawValue(key) == text)
            return key;
    }
    return std::nullopt;
}

SkipListItem::SkipListItem(Private, QString path, bool isDirectory, bool isFile)
    : m_path(std::move(path))
    , m_isDirectory(isDirectory)
    , m_isFile(isFile)
{
}

SkipListItemPtr SkipListItem::make(const QString &path, bool isDirectory, bool isFile)
{
    return std::make_shared<const SkipListItem>(Private{}, path, isDirectory, isFile);
}

SkipListItem::Kind SkipListItem::kind() const
{
    // The file flag is tested first and wins when both are set; with neither set the entry is an
    // application.
    if (m_isFile)
        return Kind::File;
    if (m_isDirectory)
        return Kind::Folder;
    return Kind::Application;
}

QJsonObject SkipListItem::encode() const
{
    QJsonObject object;
    object.insert(rawValue(SkipListItemKeys::path), m_path);
    object.insert(rawValue(SkipListItemKeys::isDirectory), m_isDirectory);
    object.insert(rawValue(SkipListItemKeys::isFile), m_isFile);
    return object;
}

platform::Result<SkipListItemPtr> SkipListItem::decode(const QJsonValue &value)
{
    if (!value.isObject())
        return decodingError(QStringLiteral("an entry is not an object"));
    const QJsonObject object = value.toObject();
    const QJsonValue path = object.value(rawValue(SkipListItemKeys::path));
    if (!path.isString())
        return decodingError(QStringLiteral("\"path\" is missing or not a text"));
    // A missing key yields an undefined value, so isBool rejects absence and a wrong type alike.
    const QJsonValue isDirectory = object.value(rawValue(SkipListItemKeys::isDirectory));
    if (!isDirectory.isBool())
        return decodingError(QStringLiteral("\"isDirectory\" is missing or not a boolean"));
    const QJsonValue isFile = object.value(rawValue(SkipListItemKeys::isFile));
    // Unlike "isDirectory", "isFile" may be absent or of another type and then counts as false:
    // {"path":"/a","isDirectory":true} decodes to a folder.
    return make(path.toString(), isDirectory.toBool(), isFile.isBool() && isFile.toBool());
}

platform::Result<QList<SkipListItemPtr>> SkipListItem::decodeList(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return decodingError(error.errorString());
    if (!document.isArray())
        return decodingError(QStringLiteral("the list is not an array"));
    QList<SkipListItemPtr> items;
    for (const QJsonValue &value : document.array()) {
        auto item = decode(value);
        // The first bad entry fails the whole list, so the caller gets no partial one. An empty
        // array gives an empty list.
        if (!item)
            return item.error();
        items.append(*item);
    }
    return items;
}

// The array keeps the order of `items`, whose pointers must be non-null because each is
// dereferenced.
QByteArray SkipListItem::encodeList(const QList<SkipListItemPtr> &items)
{
    QJsonArray array;
    for (const auto &item : items)
        array.append(item->encode());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace purgo
