#include "engine/promotion/analytics/TQAnalyticsDataSource.h"

#include "engine/kb/domains/BundleSubIDManager.h"
#include "foundation/base/BundleInfo.h"
#include "platform/HardwareId.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/promotion-core/AnalyticsHash.h"

namespace purgo {

QString launchOptionText(LaunchOption option)
{
    switch (option) {
    case LaunchOption::vx:
        return QStringLiteral("VX");
    case LaunchOption::open:
        return QStringLiteral("Open");
    case LaunchOption::pg:
        return QStringLiteral("PG");
    case LaunchOption::notify:
        return QStringLiteral("Notify");
    case LaunchOption::helper:
        return QStringLiteral("Helper");
    }
    return {};
}

TQAnalyticsDataSource::TQAnalyticsDataSource(Values values, std::optional<QString> hardwareUUID)
    : m_values(std::move(values))
    , m_hardwareUUID(std::move(hardwareUUID))
    , m_disguisedHUUID(m_hardwareUUID ? makeAnonymousIdentifier(*m_hardwareUUID) : std::nullopt)
{
}

std::shared_ptr<TQAnalyticsDataSource> TQAnalyticsDataSource::make(Values values)
{
    return std::make_shared<TQAnalyticsDataSource>(std::move(values), platform::HardwareId::platformUUID());
}

std::optional<LaunchOption> TQAnalyticsDataSource::launchOption() const
{
    QMutexLocker lock(&m_mutex);
    return m_launchOption;
}

void TQAnalyticsDataSource::setLaunchOption(std::optional<LaunchOption> option)
{
    QMutexLocker lock(&m_mutex);
    m_launchOption = option;
}

QString TQAnalyticsDataSource::bundleAppName()
{
    return bundleinfo::bundleName(bundleinfo::mainBundleInfo()).value_or(QStringLiteral("App Name"));
}

QString TQAnalyticsDataSource::bundleAppVersion()
{
    return bundleinfo::shortVersionString(bundleinfo::mainBundleInfo()).value_or(QStringLiteral("App Version"));
}

QString TQAnalyticsDataSource::fullAppVersion()
{
    const QVariantMap info = bundleinfo::mainBundleInfo();
    return bundleinfo::shortVersionString(info).value_or(QStringLiteral("App Version")) + QLatin1Char('(')
        + bundleinfo::bundleVersion(info).value_or(QStringLiteral("build")) + QLatin1Char(')');
}

QString TQAnalyticsDataSource::userNameHash()
{
    return md5HexString(platform::SystemRoot::userName()).value_or(QString());
}

namespace {

std::optional<QString> configuredText(const QString &settingKey, const QString &infoKey)
{
    const QVariant setting = platform::UserDefaults::standard()->value(settingKey);
    if (setting.metaType().id() == QMetaType::QString && !setting.toString().isEmpty())
        return setting.toString();
    const QVariant info = bundleinfo::mainBundleInfo().value(infoKey);
    if (info.metaType().id() == QMetaType::QString && !info.toString().isEmpty())
        return info.toString();
    return std::nullopt;
}

} // namespace

std::shared_ptr<TQAnalyticsDataSource> TQAnalyticsDataSourceConfigurator::makeDataSource()
{
    TQAnalyticsDataSource::Values values;
    values.sendEvents = true;
    values.isZeltra = SuiteManager::isZeltra();
    values.googleTrackingID = configuredText(MeasurementIdKey, MeasurementIdInfoKey);
    values.googleAPIKey = configuredText(ApiSecretKey, ApiSecretInfoKey);
    values.subID = BundleSubIDManager::subId();
    values.appName = QStringLiteral("Purgo");
    return TQAnalyticsDataSource::make(std::move(values));
}

} // namespace purgo
