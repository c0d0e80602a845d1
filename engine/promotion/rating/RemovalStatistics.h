#pragma once

#include "platform/Dispatch.h"
#include "engine/promotion/rating/RateSources.h"
#include "engine/promotion/rating/UserActionStore.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

namespace purgo {

/// The outcome of one removal as the caller reports it.
struct RemoveCompletionUserAction
{
    bool success = false;
    bool containsPL = false;
    bool containsRegularFiles = false;
    double timeStamp = 0;
    QString version;

    [[nodiscard]] QJsonObject toJSON() const;
    /// All five keys are required and typed.
    [[nodiscard]] static std::optional<RemoveCompletionUserAction> fromJSON(const QJsonValue &value);
    [[nodiscard]] QVariantMap dictionaryRepresentation() const;
};

/// The removal statistics: the event list of removal outcomes plus counters over every removal
/// ever recorded and the time and distance of the newest failure and of the newest removal with
/// PL items.
class RemoveUserActionsCollection final : public UserAnalyticsEventCollection<RemoveCompletionUserAction>
{
public:
    using Base = UserAnalyticsEventCollection<RemoveCompletionUserAction>;

    explicit RemoveUserActionsCollection(qint64 limit = 100) : Base(limit) {}

    [[nodiscard]] qint64 successCount() const { return m_successCount; }
    [[nodiscard]] qint64 containsPL() const { return m_containsPL; }
    [[nodiscard]] qint64 containsRegularFiles() const { return m_containsRegularFiles; }
    [[nodiscard]] std::optional<double> lastFailTimeStamp() const { return m_lastFailTimeStamp; }
    [[nodiscard]] std::optional<qint64> timesSinceLastFail() const { return m_timesSinceLastFail; }
    [[nodiscard]] std::optional<double> lastPLRemovalTimeStamp() const { return m_lastPLRemovalTimeStamp; }
    [[nodiscard]] std::optional<qint64> timesSinceLastPLRemoval() const { return m_timesSinceLastPLRemoval; }

    /// Appends the event and updates the counters; the success rule and the PL rule are
    /// independent of each other.
    void add(const RemoveCompletionUserAction &action);

    /// One flat dictionary: the list's keys, the three counts, and each optional value when set.
    [[nodiscard]] QVariantMap dictionaryRepresentation() const;
    /// The counters, the four optional values (null while unset) and the list under "super".
    [[nodiscard]] QJsonObject toJSON() const;
    /// The counters and "super" are required; a missing, null or ill-typed optional value is left
    /// unset and the rest is still read.
    [[nodiscard]] static std::optional<RemoveUserActionsCollection> fromJSON(const QJsonObject &object);

private:
    qint64 m_successCount = 0;
    qint64 m_containsPL = 0;
    qint64 m_containsRegularFiles = 0;
    std::optional<double> m_lastFailTimeStamp;
    std::optional<qint64> m_timesSinceLastFail;
    std::optional<double> m_lastPLRemovalTimeStamp;
    std::optional<qint64> m_timesSinceLastPLRemoval;
};

/// Everything the rating decision looks at, in one folder: the removal statistics
/// ("removed.logs", queue "removeActions"), the recovery and launch lists, and the "rt" family of
/// rating-window lists. `actionsSnapshot` reads them all into one dictionary of plain values for
/// the display script.
///
///     UserActionsAnalyticsManager stats(folder, std::make_shared<RealTimeSource>(),
///                                       std::make_shared<RealDispatchStrategy>(),
///                                       std::make_shared<VersionSourceImp>());
///     stats.addRemoveAction(true, false, true);
///     const QVariantMap snapshot = stats.actionsSnapshot();
class UserActionsAnalyticsManager final
{
public:
    UserActionsAnalyticsManager(const QString &folder, TimeSourcePtr timeSource, DispatchStrategyPtr dispatchStrategy,
                                VersionSourcePtr versionSource);
    UserActionsAnalyticsManager(const UserActionsAnalyticsManager &) = delete;
    UserActionsAnalyticsManager &operator=(const UserActionsAnalyticsManager &) = delete;

    [[nodiscard]] const EmptyActionsSyncContainerPtr &recoveryActions() const { return m_recoveryActions; }
    [[nodiscard]] const EmptyActionsSyncContainerPtr &launchActions() const { return m_launchActions; }
    [[nodiscard]] const std::shared_ptr<KeyedEmptyActionsSyncContainers> &rateActions() const { return m_rateActions; }

    /// Records one removal outcome stamped now; returns at once.
    void addRemoveAction(bool success, bool containsPL, bool containsRegularFiles);
    /// The removal statistics' dictionary, read on their queue.
    [[nodiscard]] QVariantMap removeActionsDictionary() const;
    /// "remove", "launch", "recovery" and "rate" (key → list), each read on the queue that owns it,
    /// so every event handed to a store before the call is included. Blocks; never call it on a
    /// store's queue.
    [[nodiscard]] QVariantMap actionsSnapshot() const;

private:
    TimeSourcePtr m_timeSource;
    VersionSourcePtr m_versionSource;
    DispatchStrategyPtr m_dispatchStrategy;
    platform::SerialQueue m_removeActionsQueue;
    std::shared_ptr<CodableStorage<RemoveUserActionsCollection>> m_removeActions; // on m_removeActionsQueue only
    EmptyActionsSyncContainerPtr m_recoveryActions;
    EmptyActionsSyncContainerPtr m_launchActions;
    std::shared_ptr<KeyedEmptyActionsSyncContainers> m_rateActions;
};

} // namespace purgo
