#pragma once

#include "platform/Dispatch.h"
#include "engine/promotion/rating/RateSources.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

namespace internal {

/// A JSON number that is a whole number within the 64-bit range.
[[nodiscard]] std::optional<qint64> jsonInteger(const QJsonValue &value);
/// A JSON number.
[[nodiscard]] std::optional<double> jsonNumber(const QJsonValue &value);
/// The JSON object in the file at `path`; nothing when the file is missing, unreadable, no
/// regular file, larger than 16 MiB (also by growing while read), or holds anything but one JSON
/// object.
[[nodiscard]] std::optional<QJsonObject> readJsonObjectFile(const QString &path);
/// Writes `object` pretty-printed, atomically, creating the folder first. When the folder cannot
/// be made or the file cannot be written, the file stays as it was (logged); false then.
bool writeJsonObjectFile(const QString &path, const QJsonObject &object);

} // namespace internal

/// One recorded event without payload: when (seconds since 1970) and under which build version.
struct EmptyUserAction
{
    double timeStamp = 0;
    QString version;

    [[nodiscard]] QJsonObject toJSON() const;
    /// Both keys are required: "timeStamp" a number, "version" a string.
    [[nodiscard]] static std::optional<EmptyUserAction> fromJSON(const QJsonValue &value);
    /// "timeStamp" and "version" as plain values.
    [[nodiscard]] QVariantMap dictionaryRepresentation() const;
};

/// An append-only list of events with a bounded tail: the newest `limit` events, the very first
/// one and the count of all. Not thread-safe: its owner changes it on one queue.
///
/// `Action` provides `toJSON()`, a static `fromJSON(QJsonValue)` and `dictionaryRepresentation()`.
template<typename Action>
class UserAnalyticsEventCollection
{
public:
    explicit UserAnalyticsEventCollection(qint64 limit = 100) : m_limit(limit) {}

    [[nodiscard]] qint64 limit() const { return m_limit; }
    [[nodiscard]] const QList<Action> &lastActions() const { return m_lastActions; }
    [[nodiscard]] const std::optional<Action> &first() const { return m_first; }
    [[nodiscard]] qint64 count() const { return m_count; }

    /// Appends one event: it becomes `first` when there is none; the oldest events go so that at
    /// most `limit` remain (a stored list longer than its limit shrinks to it at once).
    void add(const Action &action)
    {
        if (!m_first)
            m_first = action;
        const qsizetype keep = qsizetype(std::max<qint64>(m_limit - 1, 0));
        if (m_lastActions.size() > keep)
            m_lastActions.remove(0, m_lastActions.size() - keep);
        m_lastActions.append(action);
        ++m_count;
    }

    /// "actions" (the events in list order), "count", "limit" and, when there is one, "first".
    [[nodiscard]] QVariantMap dictionaryRepresentation() const
    {
        QVariantList actions;
        actions.reserve(m_lastActions.size());
        for (const Action &action : m_lastActions)
            actions.append(action.dictionaryRepresentation());
        QVariantMap map{{QStringLiteral("actions"), actions},
                        {QStringLiteral("count"), m_count},
                        {QStringLiteral("limit"), m_limit}};
        if (m_first)
            map.insert(QStringLiteral("first"), m_first->dictionaryRepresentation());
        return map;
    }

    /// "lastActions", "count", "limit" and, when there is one, "first".
    [[nodiscard]] QJsonObject toJSON() const
    {
        QJsonArray actions;
        for (const Action &action : m_lastActions)
            actions.append(action.toJSON());
        QJsonObject object{{QStringLiteral("lastActions"), actions},
                           {QStringLiteral("count"), m_count},
                           {QStringLiteral("limit"), m_limit}};
        if (m_first)
            object.insert(QStringLiteral("first"), m_first->toJSON());
        return object;
    }

    /// "lastActions", "count" and "limit" are required, "first" may be missing or null; any
    /// ill-typed value or event makes the whole object unreadable.
    [[nodiscard]] static std::optional<UserAnalyticsEventCollection> fromJSON(const QJsonObject &object)
    {
        const std::optional<qint64> count = internal::jsonInteger(object.value(QStringLiteral("count")));
        const std::optional<qint64> limit = internal::jsonInteger(object.value(QStringLiteral("limit")));
        const QJsonValue actions = object.value(QStringLiteral("lastActions"));
        if (!count || !limit || !actions.isArray())
            return std::nullopt;
        UserAnalyticsEventCollection collection(*limit);
        collection.m_count = *count;
        for (const QJsonValue &value : actions.toArray()) {
            std::optional<Action> action = Action::fromJSON(value);
            if (!action)
                return std::nullopt;
            collection.m_lastActions.append(std::move(*action));
        }
        const QJsonValue first = object.value(QStringLiteral("first"));
        if (!first.isUndefined() && !first.isNull()) {
            collection.m_first = Action::fromJSON(first);
            if (!collection.m_first)
                return std::nullopt;
        }
        return collection;
    }

private:
    qint64 m_limit;
    QList<Action> m_lastActions;
    std::optional<Action> m_first;
    qint64 m_count = 0;
};

/// A JSON file bound to one value: opened from the file (or the default when the file is
/// missing or does not decode), changed in memory, and written back by `save`. Not
/// thread-safe: its owner uses it on one queue.
///
/// `Content` provides `toJSON()` → QJsonObject and a static `fromJSON(QJsonObject)`.
template<typename Content>
class CodableStorage final
{
public:
    CodableStorage(QString path, Content defaultContent)
        : m_path(std::move(path))
        , m_content(open(m_path).value_or(std::move(defaultContent)))
    {
    }

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] Content &content() { return m_content; }
    [[nodiscard]] const Content &content() const { return m_content; }

    /// Writes the content; a failure leaves the file as it was and is only logged.
    void save() const { internal::writeJsonObjectFile(m_path, m_content.toJSON()); }

private:
    static std::optional<Content> open(const QString &path)
    {
        const std::optional<QJsonObject> object = internal::readJsonObjectFile(path);
        return object ? Content::fromJSON(*object) : std::nullopt;
    }

    QString m_path;
    Content m_content;
};

using EmptyActionsCollection = UserAnalyticsEventCollection<EmptyUserAction>;

/// One named event list: the file "<name>.logs" and the serial queue
/// "EmptyActionsSyncContainer.<name>" that owns it. Every event rewrites the whole file.
class EmptyActionsSyncContainer final
{
public:
    EmptyActionsSyncContainer(const QString &filePath, const QString &queueLabel, TimeSourcePtr timeSource,
                              VersionSourcePtr versionSource, DispatchStrategyPtr dispatchStrategy, qint64 limit = 100);
    EmptyActionsSyncContainer(const EmptyActionsSyncContainer &) = delete;
    EmptyActionsSyncContainer &operator=(const EmptyActionsSyncContainer &) = delete;

    /// Records one event stamped now (clock and version read on the calling thread); the list
    /// changes on its queue, through the dispatch strategy.
    void addAction();
    /// The list's dictionary form, read on its queue: it includes every event recorded before.
    [[nodiscard]] QVariantMap dictionaryRepresentation() const;

    [[nodiscard]] const platform::SerialQueue &queue() const { return m_queue; }
    [[nodiscard]] QString filePath() const { return m_storage->path(); }

private:
    platform::SerialQueue m_queue;
    std::shared_ptr<CodableStorage<EmptyActionsCollection>> m_storage; // used on m_queue only
    TimeSourcePtr m_timeSource;
    VersionSourcePtr m_versionSource;
    DispatchStrategyPtr m_dispatchStrategy;
};
using EmptyActionsSyncContainerPtr = std::shared_ptr<EmptyActionsSyncContainer>;

/// A family of named event lists, one per key, opened on first use: the list of key K lives in
/// "<identifier>-K.logs"; every key ever used is remembered in the key-list file
/// "KeyedEmptyActionsSyncContainers.<identifier>.logs" (an XML property list of strings).
///
/// Keys must make one file name: a key holding "/" or a control character is refused (logged),
/// so a key from a downloaded page can never name a file elsewhere, and every key can be kept in
/// the key-list file.
///
///     {
///         std::lock_guard lock(family->containersLock());
///         if (auto list = family->container(QStringLiteral("in"))) list->addAction();
///     }
class KeyedEmptyActionsSyncContainers final
{
public:
    /// Starts loading the key list on the keys queue.
    KeyedEmptyActionsSyncContainers(const QString &baseFolder, const QString &identifier, qint64 limit,
                                    TimeSourcePtr timeSource, VersionSourcePtr versionSource,
                                    DispatchStrategyPtr dispatchStrategy);
    KeyedEmptyActionsSyncContainers(const KeyedEmptyActionsSyncContainers &) = delete;
    KeyedEmptyActionsSyncContainers &operator=(const KeyedEmptyActionsSyncContainers &) = delete;

    /// Guards the opened lists; hold it around `container`.
    [[nodiscard]] std::mutex &containersLock() { return m_containersLock; }

    /// The list of `key`, opened (and its key remembered) on first use; null for a refused key.
    /// The caller holds `containersLock`.
    [[nodiscard]] EmptyActionsSyncContainerPtr container(const QString &key);
    /// Records one event under `key`, taking the lock itself.
    void addAction(const QString &key);

    /// Every known key (of this run and of earlier ones) → that list's dictionary form. Opens the
    /// lists of keys known only from the key list.
    [[nodiscard]] QVariantMap allActionsDictionary();

    /// The keys remembered so far (read on the keys queue).
    [[nodiscard]] QSet<QString> keys() const;
    [[nodiscard]] const QString &keysFilePath() const { return m_keysFilePath; }
    [[nodiscard]] const QString &identifier() const { return m_identifier; }
    /// False for a key that would not make one file name.
    [[nodiscard]] static bool isUsableKey(const QString &key);

private:
    struct KeysState
    {
        QSet<QString> keys;
    };
    [[nodiscard]] EmptyActionsSyncContainerPtr openContainer(const QString &key);

    const QString m_baseFolder;
    const QString m_identifier;
    const qint64 m_limit;
    TimeSourcePtr m_timeSource;
    VersionSourcePtr m_versionSource;
    DispatchStrategyPtr m_dispatchStrategy;
    platform::SerialQueue m_keysQueue;
    const QString m_keysFilePath;
    std::shared_ptr<KeysState> m_keys; // touched on m_keysQueue only
    std::mutex m_containersLock;
    QHash<QString, EmptyActionsSyncContainerPtr> m_containers; // guarded by m_containersLock
};

} // namespace purgo
