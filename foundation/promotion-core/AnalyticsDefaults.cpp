#include "foundation/promotion-core/AnalyticsDefaults.h"

#include "foundation/promotion-core/PlistSavable.h"

#include <QtCore/QDateTime>
#include <QtCore/QUuid>

namespace purgo {

namespace {

const QString kNumberOfLaunches = QStringLiteral("a_numberOfLaunches");
const QString kSendAnonymousData = QStringLiteral("a_sendAnonymousData");
const QString kLegacySendAnonymousData = QStringLiteral("KEY_sendAnonymousData");
const QString kFirstLaunch = QStringLiteral("a_firstLaunchTimeStamp");
const QString kCurrentLaunch = QStringLiteral("a_currentLaunchTimeStampKey");
const QString kPreviousLaunch = QStringLiteral("a_previousLaunchTimeStampKey");
const QString kClientId = QStringLiteral("a:user_id");

const QString kOldNumberOfLaunches = QStringLiteral("ga_numberOfLaunches");
const QString kOldFirstLaunch = QStringLiteral("ga_firstLaunchTimeStamp");
const QString kOldCurrentLaunch = QStringLiteral("ga_currentLaunchTimeStampKey");
const QString kOldPreviousLaunch = QStringLiteral("ga_previousLaunchTimeStampKey");
const QString kOldSendAnonymousData = QStringLiteral("ga_sendAnonymousData");
const QString kOldClientId = QStringLiteral("ga:user_id");

double nowSince1970()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace

AnalyticsDefaults::AnalyticsDefaults(platform::UserDefaultsPtr defaults)
    : m_defaults(defaults ? std::move(defaults) : platform::UserDefaults::standard())
{
}

QString AnalyticsDefaults::legacySendAnonymousDataKey()
{
    return kLegacySendAnonymousData;
}

void AnalyticsDefaults::migrateToNewAnalyticsUD()
{
    AnalyticsDefaults().migrate();
}

void AnalyticsDefaults::migrate()
{
    platform::UserDefaults &d = *m_defaults;
    d.remove(kOldClientId);
    if (d.contains(kOldNumberOfLaunches)) {
        setNumberOfLaunches(d.integer(kOldNumberOfLaunches));
        d.remove(kOldNumberOfLaunches);
    }
    for (const auto &[oldKey, newKey] : {std::pair{kOldFirstLaunch, kFirstLaunch},
                                         std::pair{kOldCurrentLaunch, kCurrentLaunch},
                                         std::pair{kOldPreviousLaunch, kPreviousLaunch}}) {
        if (d.contains(oldKey)) {
            d.set(newKey, d.real(oldKey));
            d.remove(oldKey);
        }
    }
    if (d.contains(kOldSendAnonymousData)) {
        setSendAnonymousData(d.boolean(kOldSendAnonymousData));
        d.remove(kOldSendAnonymousData);
    }
    d.synchronize();
}

qint64 AnalyticsDefaults::numberOfLaunches() const
{
    return m_defaults->contains(kNumberOfLaunches) ? m_defaults->integer(kNumberOfLaunches) : 0;
}

void AnalyticsDefaults::setNumberOfLaunches(qint64 count)
{
    m_defaults->set(kNumberOfLaunches, count);
}

bool AnalyticsDefaults::sendAnonymousData() const
{
    if (m_defaults->contains(kSendAnonymousData))
        return m_defaults->boolean(kSendAnonymousData);
    if (m_defaults->contains(kLegacySendAnonymousData))
        return m_defaults->boolean(kLegacySendAnonymousData, true);
    return true;
}

void AnalyticsDefaults::setSendAnonymousData(bool send)
{
    m_defaults->set(kSendAnonymousData, send);
}

double AnalyticsDefaults::firstLaunchTimeStamp()
{
    if (m_defaults->contains(kFirstLaunch))
        return m_defaults->real(kFirstLaunch);
    const double now = nowSince1970();
    m_defaults->set(kFirstLaunch, now);
    return now;
}

std::optional<double> AnalyticsDefaults::currentLaunchTimeStamp() const
{
    if (!m_defaults->contains(kCurrentLaunch))
        return std::nullopt;
    return m_defaults->real(kCurrentLaunch);
}

std::optional<double> AnalyticsDefaults::previousLaunchTimeStamp() const
{
    if (!m_defaults->contains(kPreviousLaunch))
        return std::nullopt;
    return m_defaults->real(kPreviousLaunch);
}

QString AnalyticsDefaults::analyticsClientID()
{
    if (const auto stored = PlistSavable<QString>::fromPlistObject(m_defaults->value(kClientId)))
        return *stored;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_defaults->set(kClientId, id);
    return id;
}

} // namespace purgo
