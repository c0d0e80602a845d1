#pragma once

#include "platform/HttpClient.h"
#include "engine/promotion/analytics/AnalyticsEvents.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class AnalyticsSessionsManager;
class TQAnalyticsDataSource;

/// What a sender of usage events offers.
class AnalyticsSenderManager
{
public:
    virtual ~AnalyticsSenderManager() = default;
    [[nodiscard]] virtual std::shared_ptr<TQAnalyticsDataSource> dataSource() const = 0;
    virtual void setDataSource(std::shared_ptr<TQAnalyticsDataSource> dataSource) = 0;
    [[nodiscard]] virtual std::shared_ptr<AnalyticsSessionsManager> sessionManager() const = 0;
    virtual void setSessionManager(std::shared_ptr<AnalyticsSessionsManager> sessionManager) = 0;
    virtual void send(const TQAnalyticsEvent &event) = 0;
};

/// The sender of a service type.
class AnalyticsSenderFactory final
{
public:
    AnalyticsSenderFactory() = delete;
    [[nodiscard]] static std::shared_ptr<AnalyticsSenderManager> makeSender(AnalyticsServiceType type);
};

/// What a request reads of the machine and the user, apart from the settings.
struct AnalyticsPayloadEnvironment
{
    /// The user's preferred languages, first the most preferred.
    std::function<QStringList()> preferredLanguages;
    /// The identifier of the current locale ("de_DE").
    std::function<QString()> localeIdentifier;
    /// The running operating system's version as major.minor.patch.
    std::function<QString()> osVersionString;

    /// The machine's own answers.
    [[nodiscard]] static AnalyticsPayloadEnvironment system();
};

/// One Measurement Protocol request: the stream's identifier and secret and the JSON body.
class TQGooglePayload final
{
public:
    /// The collection endpoint of the analytics service.
    static inline const QString CollectEndpoint = QStringLiteral("https://www.google-analytics.com/mp/collect");

    /// Builds the body from the event and the installation's facts. Reading them may store the
    /// client identifier and the first launch time on their first use.
    TQGooglePayload(const TQAnalyticsEvent &event, const TQAnalyticsDataSource &dataSource,
                    AnalyticsSessionsManager &sessions,
                    const AnalyticsPayloadEnvironment &environment = AnalyticsPayloadEnvironment::system());

    [[nodiscard]] const QString &measurementId() const { return m_measurement_id; }
    [[nodiscard]] const QString &apiSecret() const { return m_api_secret; }
    [[nodiscard]] const QJsonObject &json() const { return m_json; }

    /// The request: POST of the compact JSON to the endpoint, with "measurement_id" and
    /// "api_secret" percent-encoded in the query, "Content-Type: application/json", 60 seconds.
    /// Nothing when the address is not valid.
    [[nodiscard]] std::optional<platform::HttpRequest> request() const;
    /// Hands the request to the transport and returns; the answer is never looked at.
    void send() const;

    /// Where requests go: by default an asynchronous HTTPS request whose answer is dropped.
    /// Tests record them instead. Null restores the default.
    static void setTransport(std::function<void(const platform::HttpRequest &)> transport);

private:
    QString m_measurement_id;
    QString m_api_secret;
    QJsonObject m_json;
};

/// Turns one event into one request of the Measurement Protocol, when the user's consent (or
/// the event's `forceSend`), the installation's switch and a measurement identifier allow it.
class TQGoogleAnalyticsSender final : public AnalyticsSenderManager
{
public:
    [[nodiscard]] std::shared_ptr<TQAnalyticsDataSource> dataSource() const override { return m_dataSource; }
    void setDataSource(std::shared_ptr<TQAnalyticsDataSource> dataSource) override { m_dataSource = std::move(dataSource); }
    [[nodiscard]] std::shared_ptr<AnalyticsSessionsManager> sessionManager() const override { return m_sessionManager; }
    void setSessionManager(std::shared_ptr<AnalyticsSessionsManager> sessionManager) override
    {
        m_sessionManager = std::move(sessionManager);
    }
    void send(const TQAnalyticsEvent &event) override;

    /// The running system's version as three numbers joined by ".".
    [[nodiscard]] static QString osVersionString();

private:
    std::shared_ptr<TQAnalyticsDataSource> m_dataSource;
    std::shared_ptr<AnalyticsSessionsManager> m_sessionManager;
};

} // namespace purgo
