/*
 * Keeps the history of removals with running totals, and joins it with the launch, recovery and
 * rating statistics into one map for the display script. A removal is stamped on the caller's
 * thread, then added and saved on the removal queue, and readers go through that same queue. The
 * totals are advanced with each added action and are stored beside the list, not recomputed from
 * it when loading. Both the actions and the collection have a JSON form for storage and a variant
 * map for the script.
 */
#include "engine/promotion/rating/RemovalStatistics.h"

#include <QtCore/QDir>
#include <QtCore/QMutex>

namespace purgo {

QJsonObject RemoveCompletionUserAction::toJSON() const
{
    return {{QStringLiteral("success"), success},
            {QStringLiteral("containsPL"), containsPL},
            {QStringLiteral("containsRegularFiles"), containsRegularFiles},
            {QStringLiteral("timeStamp"), timeStamp},
            {QStringLiteral("version"), version}};
}

std::optional<RemoveCompletionUserAction> RemoveCompletionUserAction::fromJSON(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue success = object.value(QStringLiteral("success"));
    const QJsonValue containsPL = object.value(QStringLiteral("containsPL"));
    const QJsonValue containsRegularFiles = object.value(QStringLiteral("containsRegularFiles"));
    const std::optional<double> timeStamp = internal::jsonNumber(object.value(QStringLiteral("timeStamp")));
    const QJsonValue version = object.value(QStringLiteral("version"));
    // A missing key reads as undefined and fails its check, so one absent or mistyped field
    // rejects the whole record. Without the checks `toBool()` would quietly turn such a value into
    // false.
    if (!success.isBool() || !containsPL.isBool() || !containsRegularFiles.isBool() || !timeStamp || !version.isString())
        return std::nullopt;
    return RemoveCompletionUserAction{success.toBool(), containsPL.toBool(), containsRegularFiles.toBool(), *timeStamp,
                                      version.toString()};
}

QVariantMap RemoveCompletionUserAction::dictionaryRepresentation() const
{
    return {{QStringLiteral("success"), success},
            {QStringLiteral("containsPL"), containsPL},
            {QStringLiteral("containsRegularFiles"), containsRegularFiles},
            {QStringLiteral("timeStamp"), timeStamp},
            {QStringLiteral("version"), version}};
}

// Updates the totals from one action, so actions must be added in the order they happened. A
// failure at time 10 followed by two successes gives a success count of 2, a last failure time of
// 10 and 2 times since the last failure.
void RemoveUserActionsCollection::add(const RemoveCompletionUserAction &action)
{
    Base::add(action);
    if (action.success) {
        ++m_successCount;
        // Stays empty until the first failure, so successes before it only raise the success
        // count.
        if (m_timesSinceLastFail)
            ++*m_timesSinceLastFail;
    } else {
        m_lastFailTimeStamp = action.timeStamp;
        m_timesSinceLastFail = 0;
    }
    // This part ignores the outcome: a failed removal also sets the time and resets the counter.
    // After one with `containsPL` at time 50, two without it bring the counter to 2.
    if (action.containsPL) {
        ++m_containsPL;
        m_lastPLRemovalTimeStamp = action.timeStamp;
        m_timesSinceLastPLRemoval = 0;
    } else if (m_timesSinceLastPLRemoval) {
        ++*m_timesSinceLastPLRemoval;
    }
    if (action.containsRegularFiles)
        ++m_containsRegularFiles;
}

QVariantMap RemoveUserActionsCollection::dictionaryRepresentation() const
{
    QVariantMap map = Base::dictionaryRepresentation();
    map.insert(QStringLiteral("successCount"), m_successCount);
    map.insert(QStringLiteral("containsPL"), m_containsPL);
    map.insert(QStringLiteral("containsRegularFiles"), m_containsRegularFiles);
    // A value that was never set is left out of the map, so the script can tell "never happened"
    // from a counter of 0.
    if (m_lastFailTimeStamp)
        map.insert(QStringLiteral("lastFailTimeStamp"), *m_lastFailTimeStamp);
    if (m_timesSinceLastFail)
        map.insert(QStringLiteral("timesSinceLastFail"), *m_timesSinceLastFail);
    if (m_lastPLRemovalTimeStamp)
        map.insert(QStringLiteral("lastPLRemovalTimeStamp"), *m_lastPLRemovalTimeStamp);
    if (m_timesSinceLastPLRemoval)
        map.insert(QStringLiteral("timesSinceLastPLRemoval"), *m_timesSinceLastPLRemoval);
    return map;
}

namespace {

// An empty value is written as null, which keeps the key in the object and stays distinct from 0.
// The integer overload below keeps counters from passing through a double.
QJsonValue optionalJson(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalJson(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The base class's data sits under its own "super" key, so its names can't clash with the ones
// here. `fromJSON` must read the same layout.
QJsonObject RemoveUserActionsCollection::toJSON() const
{
    return {{QStringLiteral("successCount"), m_successCount},
            {QStringLiteral("containsPL"), m_containsPL},
            {QStringLiteral("containsRegularFiles"), m_containsRegularFiles},
            {QStringLiteral("lastFailTimeStamp"), optionalJson(m_lastFailTimeStamp)},
            {QStringLiteral("timesSinceLastFail"), optionalJson(m_timesSinceLastFail)},
            {QStringLiteral("lastPLRemovalTimeStamp"), optionalJson(m_lastPLRemovalTimeStamp)},
            {QStringLiteral("timesSinceLastPLRemoval"), optionalJson(m_timesSinceLastPLRemoval)},
            {QStringLiteral("super"), Base::toJSON()}};
}

// The base list and the three plain totals are required, and without any one of them nothing is
// returned. The four "last" values are optional.
std::optional<RemoveUserActionsCollection> RemoveUserActionsCollection::fromJSON(const QJsonObject &object)
{
    const QJsonValue super = object.value(QStringLiteral("super"));
    if (!super.isObject())
        return std::nullopt;
    const std::optional<Base> list = Base::fromJSON(super.toObject());
    const std::optional<qint64> successCount = internal::jsonInteger(object.value(QStringLiteral("successCount")));
    const std::optional<qint64> containsPL = internal::jsonInteger(object.value(QStringLiteral("containsPL")));
    const std::optional<qint64> containsRegularFiles =
        internal::jsonInteger(object.value(QStringLiteral("containsRegularFiles")));
    if (!list || !successCount || !containsPL || !containsRegularFiles)
        return std::nullopt;
    RemoveUserActionsCollection collection;
    // Assigning through the base reference replaces only the inherited part; the totals are then
    // restored one by one. Going through `add` instead would count the actions again.
    static_cast<Base &>(collection) = *list;
    collection.m_successCount = *successCount;
    collection.m_containsPL = *containsPL;
    collection.m_containsRegularFiles = *containsRegularFiles;
    // These are taken over unchecked: when the helper finds no usable value, the field stays empty
    // and the collection is still accepted.
    collection.m_lastFailTimeStamp = internal::jsonNumber(object.value(QStringLiteral("lastFailTimeStamp")));
    collection.m_timesSinceLastFail = internal::jsonInteger(object.value(QStringLiteral("timesSinceLastFail")));
    collection.m_lastPLRemovalTimeStamp = internal::jsonNumber(object.value(QStringLiteral("lastPLRemovalTimeStamp")));
    collection.m_timesSinceLastPLRemoval = internal::jsonInteger(object.value(QStringLiteral("timesSinceLastPLRemoval")));
    return collection;
}

// The sources are moved into members first and the containers are built from those members, since
// the parameters are empty by then. The source members therefore have to be declared ahead of the
// containers. All stores share one folder and differ by file name or prefix.
UserActionsAnalyticsManager::UserActionsAnalyticsManager(const QString &folder, TimeSourcePtr timeSource,
                                                         DispatchStrategyPtr dispatchStrategy,
                                                         VersionSourcePtr versionSource)
    : m_timeSource(std::move(timeSource))
    , m_versionSource(std::move(versionSource))
    , m_dispatchStrategy(std::move(dispatchStrategy))
    , m_removeActionsQueue(QStringLiteral("removeActions"))
    , m_removeActions(std::make_shared<CodableStorage<RemoveUserActionsCollection>>(
          QDir(folder).filePath(QStringLiteral("removed.logs")), RemoveUserActionsCollection(100)))
    , m_recoveryActions(std::make_shared<EmptyActionsSyncContainer>(
          QDir(folder).filePath(QStringLiteral("recovery.logs")), QStringLiteral("EmptyActionsSyncContainer.recovery"),
          m_timeSource, m_versionSource, m_dispatchStrategy))
    , m_launchActions(std::make_shared<EmptyActionsSyncContainer>(
          QDir(folder).filePath(QStringLiteral("launch.logs")), QStringLiteral("EmptyActionsSyncContainer.launch"),
          m_timeSource, m_versionSource, m_dispatchStrategy))
    , m_rateActions(std::make_shared<KeyedEmptyActionsSyncContainers>(folder, QStringLiteral("rt"), 100, m_timeSource,
                                                                      m_versionSource, m_dispatchStrategy))
{
}

void UserActionsAnalyticsManager::addRemoveAction(bool success, bool containsPL, bool containsRegularFiles)
{
    // Time and version are taken now and not inside the block, so a busy queue doesn't shift the
    // recorded moment.
    const RemoveCompletionUserAction action{success, containsPL, containsRegularFiles,
                                            m_timeSource->timeIntervalSince1970(), m_versionSource->version()};
    // The block owns a reference to the storage and a copy of the action, so it can still finish
    // after the manager is destroyed. Adding and saving stay in one block, so no other block on a
    // serial queue comes between them.
    m_dispatchStrategy->dispatch(m_removeActionsQueue, [storage = m_removeActions, action] {
        storage->content().add(action);
        storage->save();
    });
}

QVariantMap UserActionsAnalyticsManager::removeActionsDictionary() const
{
    QVariantMap map;
    // Waits for its turn on the queue that also runs the additions, so the list isn't read halfway
    // through one. It must not be called from that queue.
    m_removeActionsQueue.sync([&] { map = m_removeActions->content().dictionaryRepresentation(); });
    return map;
}

// Collects the four statistics in parallel and blocks the caller until all are in, so it takes
// about as long as the slowest store.
QVariantMap UserActionsAnalyticsManager::actionsSnapshot() const
{
    QMutex mutex;
    QVariantMap snapshot;
    const auto store = [&](const QString &key, const QVariant &value) {
        // The workers insert into one map, which isn't made for concurrent writes. Each value is
        // computed before `store` is entered, so the lock covers just the insertion.
        QMutexLocker lock(&mutex);
        snapshot.insert(key, value);
    };
    platform::DispatchGroup group;
    const platform::DispatchQueue workers = platform::DispatchQueue::global(platform::QualityOfService::UserInitiated);
    group.async(workers, [&] { store(QStringLiteral("remove"), removeActionsDictionary()); });
    group.async(workers, [&] { store(QStringLiteral("launch"), m_launchActions->dictionaryRepresentation()); });
    group.async(workers, [&] { store(QStringLiteral("recovery"), m_recoveryActions->dictionaryRepresentation()); });
    group.async(workers, [&] { store(QStringLiteral("rate"), m_rateActions->allActionsDictionary()); });
    // The blocks refer to the local map and mutex, so this wait must finish before the method
    // returns.
    group.wait();
    return snapshot;
}

} // namespace purgo
