#include "engine/promotion/analytics/TQGoogleAnalyticsSender.h"

#include "engine/files/PathsGenerator.h"
#include "engine/promotion/analytics/TQAnalyticsCenter.h"
#include "engine/promotion/analytics/TQAnalyticsDataSource.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QSysInfo>

namespace purgo {

namespace {

QMutex &transportMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<void(const platform::HttpRequest &)> &transport()
{
    static std::function<void(const platform::HttpRequest &)> value;
    return value;
}

/// The first three runs of digits of `version`, missing ones 0 ("14.4" → "14.4.0").
QString threeNumbers(const QString &version)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QStringList numbers;
    for (auto it = digits.globalMatch(version); it.hasNext() && numbers.size() < 3;)
        numbers.append(QString::number(it.next().captured().toLongLong()));
    while (numbers.size() < 3)
        numbers.append(QStringLiteral("0"));
    return numbers.join(QLatin1Char('.'));
}

} // namespace

std::shared_ptr<AnalyticsSenderManager> AnalyticsSenderFactory::makeSender(AnalyticsServiceType type)
{
    switch (type) {
    case AnalyticsServiceType::google:
        return std::make_shared<TQGoogleAnalyticsSender>();
    }
    return nullptr;
}

AnalyticsPayloadEnvironment AnalyticsPayloadEnvironment::system()
{
    return {[] { return QLocale::system().uiLanguages(); }, [] { return QLocale::system().name(); },
            [] { return TQGoogleAnalyticsSender::osVersionString(); }};
}

QString TQGoogleAnalyticsSender::osVersionString()
{
    const std::optional<QString> version = MacOSVersion().version();
    return threeNumbers(version ? *version : QSysInfo::kernelVersion());
}

TQGooglePayload::TQGooglePayload(const TQAnalyticsEvent &event, const TQAnalyticsDataSource &dataSource,
                                 AnalyticsSessionsManager &sessions, const AnalyticsPayloadEnvironment &environment)
    : m_measurement_id(dataSource.googleTrackingID().value_or(QString()))
    , m_api_secret(dataSource.googleAPIKey().value_or(QString()))
{
    AnalyticsDefaults defaults;
    const TQAnalyticsEventData &data = event.data();
    const qint64 launches = data.category() == QLatin1String("1stLaunch") ? 1 : defaults.numberOfLaunches();
    const QString clientId = defaults.analyticsClientID();

    const QStringList languages = environment.preferredLanguages ? environment.preferredLanguages() : QStringList();
    const QString language = !languages.isEmpty() ? languages.first()
                                                  : (environment.localeIdentifier ? environment.localeIdentifier() : QString());
    QJsonObject params;
    params.insert(QStringLiteral("event_action"), data.action().value_or(QStringLiteral("-")));
    params.insert(QStringLiteral("ds"), QStringLiteral("app"));
    params.insert(QStringLiteral("an"), TQAnalyticsDataSource::bundleAppName());
    params.insert(QStringLiteral("av"), TQAnalyticsDataSource::bundleAppVersion());
    params.insert(QStringLiteral("ul"), language);
    params.insert(QStringLiteral("cd1"), QString::number(launches));
    params.insert(QStringLiteral("cd2"), QString::number(sessions.daysSinceFirstLaunch()));
    params.insert(QStringLiteral("cd3"), QString::number(sessions.daysSinceCurrentLaunch()));
    params.insert(QStringLiteral("cd5"), environment.osVersionString ? environment.osVersionString() : QString());
    params.insert(QStringLiteral("cd6"), dataSource.isZeltra() ? QStringLiteral("Suite") : QStringLiteral("Single"));
    params.insert(QStringLiteral("cd7"), TQAnalyticsDataSource::fullAppVersion());
    params.insert(QStringLiteral("cd9"), defaults.analyticsClientID());
    params.insert(QStringLiteral("cd10"), dataSource.disguisedHUUID().value_or(QStringLiteral("NA")));
    params.insert(QStringLiteral("el"), data.label().value_or(QStringLiteral("-")));

    m_json.insert(QStringLiteral("client_id"), clientId);
    m_json.insert(QStringLiteral("events"),
                  QJsonArray{QJsonObject{{QStringLiteral("name"), data.category()}, {QStringLiteral("params"), params}}});
}

std::optional<platform::HttpRequest> TQGooglePayload::request() const
{
    const QString text = CollectEndpoint + QStringLiteral("?measurement_id=")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_measurement_id)) + QStringLiteral("&api_secret=")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_api_secret));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    platform::HttpRequest request{url};
    request.method = "POST";
    request.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    request.body = QJsonDocument(m_json).toJson(QJsonDocument::Compact);
    request.contentType = QByteArrayLiteral("application/json");
    request.timeout = std::chrono::seconds(60);
    request.maxBodyBytes = 64 * 1024;
    return request;
}

void TQGooglePayload::setTransport(std::function<void(const platform::HttpRequest &)> value)
{
    QMutexLocker lock(&transportMutex());
    transport() = std::move(value);
}

void TQGooglePayload::send() const
{
    const std::optional<platform::HttpRequest> built = request();
    if (!built)
        return;
    std::function<void(const platform::HttpRequest &)> deliver;
    {
        QMutexLocker lock(&transportMutex());
        deliver = transport();
    }
    if (deliver)
        deliver(*built);
    else
        platform::HttpClient::sendAsync(*built, nullptr, [](const platform::Result<platform::HttpResponse> &) {});
}

void TQGoogleAnalyticsSender::send(const TQAnalyticsEvent &event)
{
    if (!m_dataSource)
        return;
    if (!AnalyticsDefaults().sendAnonymousData() && !event.forceSend())
        return;
    if (!m_dataSource->sendEvents())
        return;
    if (!m_sessionManager)
        return;
    if (!m_dataSource->googleTrackingID())
        return;
    TQGooglePayload(event, *m_dataSource, *m_sessionManager).send();
}

} // namespace purgo
