#pragma once

#include "engine/promotion/analytics/AnalyticsEvents.h"
#include "engine/promotion/analytics/TQAnalyticsDataSource.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"

#include <QtCore/QMutex>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

namespace purgo {

class AnalyticsSessionsManager;
class TQAnalyticsManager;

/// Counts a launch, works out how the application was started and sends one "Launch" event per
/// process. Its launch entry points run on the main thread; the delayed steps run on the main
/// queue one second later, each keeping the manager alive until it has run.
class AnalyticsSessionsManager final : public std::enable_shared_from_this<AnalyticsSessionsManager>
{
public:
    AnalyticsSessionsManager(std::weak_ptr<TQAnalyticsDataSource> dataSource, std::weak_ptr<TQAnalyticsManager> analyticsManager,
                             AnalyticsDefaults defaults = AnalyticsDefaults());
    AnalyticsSessionsManager(const AnalyticsSessionsManager &) = delete;
    AnalyticsSessionsManager &operator=(const AnalyticsSessionsManager &) = delete;

    /// The user-info key of a launch started from a user notification.
    static inline const QString LaunchUserNotificationKey = QStringLiteral("NSApplicationLaunchUserNotificationKey");

    /// The launch: moves the current launch time to the previous one, stores now, stores the
    /// first launch time when absent, counts the launch, reports `notify` for a launch from a
    /// notification, and one second later reports `open`.
    void onApplicationLaunched(const QVariantMap &launchUserInfo, qint64 service);
    void onLaunchedFromHelperWithService(qint64 service) { reportLaunch(LaunchOption::helper, service); }
    void onLaunchFromPGWithService(qint64 service) { reportLaunch(LaunchOption::pg, service); }
    void onLaunchedFromVXNWithService(qint64 service) { reportLaunch(LaunchOption::vx, service); }
    /// Only the first report counts: it sets the data source's launch option and, one second
    /// later, sends the "Launch" event.
    void reportLaunch(LaunchOption option, qint64 service);

    [[nodiscard]] qint64 numberOfLaunches() const { return m_defaults.numberOfLaunches(); }
    /// Whole days since the first launch, plus one (stores the first launch time when absent).
    [[nodiscard]] qint64 daysSinceFirstLaunch();
    /// Whole days since the current launch; 0 when none is stored.
    [[nodiscard]] qint64 daysSinceCurrentLaunch() const;

private:
    const std::weak_ptr<TQAnalyticsDataSource> m_analyticsDataSource;
    const std::weak_ptr<TQAnalyticsManager> m_analyticsManager;
    AnalyticsDefaults m_defaults;
    mutable QMutex m_mutex;
    bool m_notifiedOnLaunch = false; // guarded by m_mutex
};

/// Dispatches usage events: each event goes to a new sender of its service. Holds the data
/// source and the sessions manager weakly; when either is gone, events are dropped.
class TQAnalyticsManager final
{
public:
    explicit TQAnalyticsManager(std::weak_ptr<TQAnalyticsDataSource> dataSource) : m_dataSource(std::move(dataSource)) {}

    void setSessionManager(std::weak_ptr<AnalyticsSessionsManager> sessionManager);
    [[nodiscard]] std::shared_ptr<AnalyticsSessionsManager> sessionManager() const;
    [[nodiscard]] std::shared_ptr<TQAnalyticsDataSource> dataSource() const { return m_dataSource.lock(); }

    void notifyOfEventWithEventData(const TQAnalyticsEventData &eventData, qint64 service);
    void notifyEvent(const std::optional<QString> &action, const QString &category, const std::optional<QString> &label,
                     qint64 service);
    /// A "Launch" event with the option's text as action and the label, or "NA".
    void notifyLaunch(LaunchOption option, const std::optional<QString> &label, qint64 service);

private:
    const std::weak_ptr<TQAnalyticsDataSource> m_dataSource;
    mutable QMutex m_mutex;
    std::weak_ptr<AnalyticsSessionsManager> m_sessionManager; // guarded by m_mutex
};

/// The analytics package's entry object: it owns the data source, the dispatcher and the
/// sessions manager, which refer to each other only weakly.
///
///     auto center = TQAnalyticsCenter::make(TQAnalyticsDataSourceConfigurator::makeDataSource());
///     center->tqAnalyticsManager()->notifyEvent(QStringLiteral("Shown"), QStringLiteral("WarningAlertFDA"), {}, 0);
class TQAnalyticsCenter final
{
public:
    explicit TQAnalyticsCenter(std::shared_ptr<TQAnalyticsDataSource> dataSource);
    TQAnalyticsCenter(const TQAnalyticsCenter &) = delete;
    TQAnalyticsCenter &operator=(const TQAnalyticsCenter &) = delete;

    [[nodiscard]] const std::shared_ptr<TQAnalyticsManager> &tqAnalyticsManager() const { return m_tqAnalyticsManager; }
    [[nodiscard]] const std::shared_ptr<AnalyticsSessionsManager> &analyticsSessionsManager() const { return m_analyticsSessionsManager; }
    void setAnalyticsSessionsManager(std::shared_ptr<AnalyticsSessionsManager> manager) { m_analyticsSessionsManager = std::move(manager); }
    [[nodiscard]] const std::shared_ptr<TQAnalyticsDataSource> &tqAnalyticsDataSource() const { return m_tqAnalyticsDataSource; }

    void onApplicationLaunched(const QVariantMap &launchUserInfo, qint64 service);

private:
    std::shared_ptr<TQAnalyticsDataSource> m_tqAnalyticsDataSource;
    std::shared_ptr<TQAnalyticsManager> m_tqAnalyticsManager;
    std::shared_ptr<AnalyticsSessionsManager> m_analyticsSessionsManager;
};

} // namespace purgo
