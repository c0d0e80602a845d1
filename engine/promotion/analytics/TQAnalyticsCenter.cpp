#include "engine/promotion/analytics/TQAnalyticsCenter.h"

#include "platform/Dispatch.h"
#include "engine/promotion/analytics/TQGoogleAnalyticsSender.h"

#include <QtCore/QDateTime>

namespace purgo {

namespace {

double secondsSince1970Now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace

AnalyticsSessionsManager::AnalyticsSessionsManager(std::weak_ptr<TQAnalyticsDataSource> dataSource,
                                                   std::weak_ptr<TQAnalyticsManager> analyticsManager,
                                                   AnalyticsDefaults defaults)
    : m_analyticsDataSource(std::move(dataSource))
    , m_analyticsManager(std::move(analyticsManager))
    , m_defaults(std::move(defaults))
{
}

void AnalyticsSessionsManager::onApplicationLaunched(const QVariantMap &launchUserInfo, qint64 service)
{
    const platform::UserDefaultsPtr &suite = m_defaults.defaults();
    if (const std::optional<double> current = m_defaults.currentLaunchTimeStamp())
        suite->set(QStringLiteral("a_previousLaunchTimeStampKey"), *current);
    suite->set(QStringLiteral("a_currentLaunchTimeStampKey"), secondsSince1970Now());
    (void)m_defaults.firstLaunchTimeStamp();
    m_defaults.setNumberOfLaunches(m_defaults.numberOfLaunches() + 1);
    if (launchUserInfo.value(LaunchUserNotificationKey).isValid())
        reportLaunch(LaunchOption::notify, service);
    platform::DispatchQueue::main().asyncAfter(1000, [self = shared_from_this(), service] {
        self->reportLaunch(LaunchOption::open, service);
    });
}

void AnalyticsSessionsManager::reportLaunch(LaunchOption option, qint64 service)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_notifiedOnLaunch)
            return;
        m_notifiedOnLaunch = true;
    }
    if (const auto dataSource = m_analyticsDataSource.lock())
        dataSource->setLaunchOption(option);
    platform::DispatchQueue::main().asyncAfter(1000, [self = shared_from_this(), option, service] {
        if (const auto manager = self->m_analyticsManager.lock())
            manager->notifyLaunch(option, QStringLiteral("NA"), service);
    });
}

qint64 AnalyticsSessionsManager::daysSinceFirstLaunch()
{
    return qint64((secondsSince1970Now() - m_defaults.firstLaunchTimeStamp()) / 86400.0) + 1;
}

qint64 AnalyticsSessionsManager::daysSinceCurrentLaunch() const
{
    const std::optional<double> current = m_defaults.currentLaunchTimeStamp();
    if (!current)
        return 0;
    return qint64((secondsSince1970Now() - *current) / 86400.0);
}

void TQAnalyticsManager::setSessionManager(std::weak_ptr<AnalyticsSessionsManager> sessionManager)
{
    QMutexLocker lock(&m_mutex);
    m_sessionManager = std::move(sessionManager);
}

std::shared_ptr<AnalyticsSessionsManager> TQAnalyticsManager::sessionManager() const
{
    QMutexLocker lock(&m_mutex);
    return m_sessionManager.lock();
}

void TQAnalyticsManager::notifyOfEventWithEventData(const TQAnalyticsEventData &eventData, qint64 service)
{
    const std::shared_ptr<TQAnalyticsDataSource> dataSource = m_dataSource.lock();
    const std::shared_ptr<AnalyticsSessionsManager> sessions = sessionManager();
    if (!dataSource || !sessions)
        return;
    if (service != qint64(AnalyticsServiceType::google))
        return;
    const std::shared_ptr<AnalyticsSenderManager> sender = AnalyticsSenderFactory::makeSender(AnalyticsServiceType::google);
    sender->setDataSource(dataSource);
    sender->setSessionManager(sessions);
    sender->send(TQAnalyticsEvent(eventData, false));
}

void TQAnalyticsManager::notifyEvent(const std::optional<QString> &action, const QString &category,
                                     const std::optional<QString> &label, qint64 service)
{
    notifyOfEventWithEventData(TQAnalyticsEventData(category, action, label), service);
}

void TQAnalyticsManager::notifyLaunch(LaunchOption option, const std::optional<QString> &label, qint64 service)
{
    notifyOfEventWithEventData(TQAnalyticsEventData(QStringLiteral("Launch"), launchOptionText(option),
                                                    label.value_or(QStringLiteral("NA"))),
                               service);
}

TQAnalyticsCenter::TQAnalyticsCenter(std::shared_ptr<TQAnalyticsDataSource> dataSource)
    : m_tqAnalyticsDataSource(std::move(dataSource))
    , m_tqAnalyticsManager(std::make_shared<TQAnalyticsManager>(m_tqAnalyticsDataSource))
    , m_analyticsSessionsManager(std::make_shared<AnalyticsSessionsManager>(m_tqAnalyticsDataSource, m_tqAnalyticsManager))
{
    m_tqAnalyticsManager->setSessionManager(m_analyticsSessionsManager);
}

void TQAnalyticsCenter::onApplicationLaunched(const QVariantMap &launchUserInfo, qint64 service)
{
    if (m_analyticsSessionsManager)
        m_analyticsSessionsManager->onApplicationLaunched(launchUserInfo, service);
}

} // namespace purgo
