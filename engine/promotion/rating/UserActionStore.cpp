/*
 * Keeps event lists as JSON files, each changed and read through a serial queue of its own. An
 * event's time and version are taken on the calling thread; a block on the list's queue then
 * appends it and rewrites the file, and a reader enters the same queue synchronously. The keyed
 * family adds a lock for its opened lists and one more queue for the set of known keys. That lock
 * is taken first and the queues are entered while it is held, so a block on one of these queues
 * must not wait for the lock.
 */
#include "engine/promotion/rating/UserActionStore.h"

#include "platform/FileSystem.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcUserActions, "purgo.rating.store")

namespace purgo {

namespace internal {

std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The accepted range ends at 2^53 either way, where a double still holds every whole number
    // exactly. The negated form also refuses NaN, and the range is checked before the cast because
    // converting an out-of-range double is undefined. So 3.0 gives 3, while 3.5 is refused since
    // its floor is 3.
    if (!(d >= -9007199254740992.0 && d <= 9007199254740992.0) || d != std::floor(d))
        return std::nullopt;
    return qint64(d);
}

std::optional<double> jsonNumber(const QJsonValue &value)
{
    // Without the type check a missing key or a string would read as 0, which is also a valid
    // number.
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<QJsonObject> readJsonObjectFile(const QString &path)
{
    constexpr qint64 MaxFileSize = 16ll * 1024 * 1024;
    // Only a regular file is read (a pipe would keep the reader waiting), into a buffer as large
    // as what it holds.
    const platform::Result<QByteArray> data = platform::FileSystem::readFile(path, MaxFileSize);
    if (!data)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    // An empty file ends here too, as a parse error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool writeJsonObjectFile(const QString &path, const QJsonObject &object)
{
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Indented);
    const QString folder = QFileInfo(path).absolutePath();
    // True as well when the folder already exists.
    if (!QDir().mkpath(folder)) {
        qCWarning(lcUserActions) << "cannot create the folder of" << path << "; the file stays as it was";
        return false;
    }
    QSaveFile file(path);
    // The new bytes go to a temporary file that replaces `path` only in `commit`. A failed open or
    // a short write skips the commit, and the destructor then discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qCWarning(lcUserActions) << "cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

} // namespace internal

QJsonObject EmptyUserAction::toJSON() const
{
    return {{QStringLiteral("timeStamp"), timeStamp}, {QStringLiteral("version"), version}};
}

std::optional<EmptyUserAction> EmptyUserAction::fromJSON(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<double> timeStamp = internal::jsonNumber(object.value(QStringLiteral("timeStamp")));
    const QJsonValue version = object.value(QStringLiteral("version"));
    if (!timeStamp || !version.isString())
        return std::nullopt;
    return EmptyUserAction{*timeStamp, version.toString()};
}

QVariantMap EmptyUserAction::dictionaryRepresentation() const
{
    return {{QStringLiteral("timeStamp"), timeStamp}, {QStringLiteral("version"), version}};
}

// The file is read here, on the constructing thread, before any block can use the storage. `limit`
// reaches only the default list: one that decodes keeps the limit stored in its file, so a file
// saying 50 stays at 50 when opened with 100.
EmptyActionsSyncContainer::EmptyActionsSyncContainer(const QString &filePath, const QString &queueLabel,
                                                     TimeSourcePtr timeSource, VersionSourcePtr versionSource,
                                                     DispatchStrategyPtr dispatchStrategy, qint64 limit)
    : m_queue(queueLabel)
    , m_storage(std::make_shared<CodableStorage<EmptyActionsCollection>>(filePath, EmptyActionsCollection(limit)))
    , m_timeSource(std::move(timeSource))
    , m_versionSource(std::move(versionSource))
    , m_dispatchStrategy(std::move(dispatchStrategy))
{
}

void EmptyActionsSyncContainer::addAction()
{
    const EmptyUserAction action{m_timeSource->timeIntervalSince1970(), m_versionSource->version()};
    // The block holds the storage itself and not `this`, so an event still waiting on the queue is
    // recorded even if the container is gone by then. Changing and saving in one block keeps the
    // file in step with the order of events.
    m_dispatchStrategy->dispatch(m_queue, [storage = m_storage, action] {
        storage->content().add(action);
        storage->save();
    });
}

QVariantMap EmptyActionsSyncContainer::dictionaryRepresentation() const
{
    QVariantMap map;
    m_queue.sync([&] { map = m_storage->content().dictionaryRepresentation(); });
    return map;
}

KeyedEmptyActionsSyncContainers::KeyedEmptyActionsSyncContainers(const QString &baseFolder, const QString &identifier,
                                                                 qint64 limit, TimeSourcePtr timeSource,
                                                                 VersionSourcePtr versionSource,
                                                                 DispatchStrategyPtr dispatchStrategy)
    : m_baseFolder(baseFolder)
    , m_identifier(identifier)
    , m_limit(limit)
    , m_timeSource(std::move(timeSource))
    , m_versionSource(std::move(versionSource))
    , m_dispatchStrategy(std::move(dispatchStrategy))
    , m_keysQueue(QStringLiteral("KeyedEmptyActionsSyncContainers.") + identifier)
    , m_keysFilePath(QDir(baseFolder).filePath(QStringLiteral("KeyedEmptyActionsSyncContainers.") + identifier
                                               + QStringLiteral(".logs")))
    , m_keys(std::make_shared<KeysState>())
{
    // This is the first block on the new queue, so every later `sync` on it finds the load
    // finished. It captures copies and does not need the object to outlive it.
    m_keysQueue.async([keys = m_keys, path = m_keysFilePath] {
        const platform::Result<QVariant> stored = platform::PropertyList::readFile(path);
        if (!stored || stored->metaType().id() != QMetaType::QVariantList)
            return;
        // Collected apart from the shared set, so that a list such as "in", 5 adds nothing instead
        // of half its keys.
        QSet<QString> read;
        for (const QVariant &value : stored->toList()) {
            if (value.metaType().id() != QMetaType::QString)
                return; // not an array of strings: nothing is taken
            read.insert(value.toString());
        }
        keys->keys.unite(read);
    });
}

// An empty key passes, and so does "..": the key always follows the identifier and a dash, so with
// identifier "rt" they name "rt-.logs" and "rt-...logs" in the base folder.
bool KeyedEmptyActionsSyncContainers::isUsableKey(const QString &key)
{
    // One file name, and a text the key-list file can hold.
    for (const QChar c : key) {
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

EmptyActionsSyncContainerPtr KeyedEmptyActionsSyncContainers::container(const QString &key)
{
    // One container per key matters: two would each hold their own copy of the list, and the later
    // save would overwrite the other's events.
    if (const auto it = m_containers.constFind(key); it != m_containers.constEnd())
        return it.value();
    if (!isUsableKey(key)) {
        qCWarning(lcUserActions) << "refused an event key that is no file name:" << key;
        return nullptr;
    }
    EmptyActionsSyncContainerPtr list = openContainer(key);
    // Waiting on the queue also waits for the stored keys to be loaded. Otherwise the write below
    // could replace the file with a list that lacks the keys of earlier runs.
    m_keysQueue.sync([&] {
        if (m_keys->keys.contains(key))
            return;
        m_keys->keys.insert(key);
        QStringList all(m_keys->keys.cbegin(), m_keys->keys.cend());
        // A set has no fixed order; sorting gives the same file for the same keys.
        all.sort();
        const platform::Result<void> written =
            platform::PropertyList::writeFile(m_keysFilePath, QVariant(all), platform::PropertyList::Format::Xml);
        // The key stays in memory and its list is still used. The next new key writes the whole
        // set again, this one included.
        if (!written)
            qCWarning(lcUserActions) << "cannot write the key list" << m_keysFilePath << written.error().toString();
    });
    m_containers.insert(key, list);
    return list;
}

EmptyActionsSyncContainerPtr KeyedEmptyActionsSyncContainers::openContainer(const QString &key)
{
    // Identifier "rt" and key "in" give the file "rt-in.logs" and the queue label
    // "EmptyActionsSyncContainer.rt-in".
    const QString name = m_identifier + QLatin1Char('-') + key;
    return std::make_shared<EmptyActionsSyncContainer>(QDir(m_baseFolder).filePath(name + QStringLiteral(".logs")),
                                                       QStringLiteral("EmptyActionsSyncContainer.") + name, m_timeSource,
                                                       m_versionSource, m_dispatchStrategy, m_limit);
}

void KeyedEmptyActionsSyncContainers::addAction(const QString &key)
{
    // The mutex is not recursive: a caller that already holds `containersLock` must go through
    // `container` instead of this method.
    std::lock_guard lock(m_containersLock);
    if (const EmptyActionsSyncContainerPtr list = container(key))
        list->addAction();
}

QSet<QString> KeyedEmptyActionsSyncContainers::keys() const
{
    QSet<QString> copy;
    m_keysQueue.sync([&] { copy = m_keys->keys; });
    return copy;
}

QVariantMap KeyedEmptyActionsSyncContainers::allActionsDictionary()
{
    std::lock_guard lock(m_containersLock);
    QStringList known = m_containers.keys();
    // The keys are only copied here. `container` enters this same queue with `sync`, so it has to
    // be called after the block has ended.
    m_keysQueue.sync([&] {
        for (const QString &key : std::as_const(m_keys->keys))
            known.append(key);
    });
    QVariantMap result;
    for (const QString &key : std::as_const(known)) {
        // A key both opened and remembered is listed twice: "in" opened with "in" and "out"
        // remembered gives three entries in `known` and two in the result.
        if (result.contains(key))
            continue;
        // A stored key that `isUsableKey` refuses has no list and is left out.
        if (const EmptyActionsSyncContainerPtr list = container(key))
            result.insert(key, list->dictionaryRepresentation());
    }
    return result;
}

} // namespace purgo
