#include "engine/promotion/analytics/TQAnalyticsCenter.h"
#include "engine/promotion/analytics/TQGoogleAnalyticsSender.h"
#include "engine/promotion/tests/PromotionTestSupport.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "foundation/promotion-core/AnalyticsHash.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMutex>
#include <QtCore/QUrlQuery>

namespace purgo {
namespace {

using platform::UserDefaults;

class AnalyticsTest : public test::PromotionFixture
{
protected:
    void SetUp() override
    {
        PromotionFixture::SetUp();
        writeMainBundleInfo({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("7.2")}});
        TQGooglePayload::setTransport([this](const platform::HttpRequest &request) {
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
        });
    }
    void TearDown() override
    {
        TQGooglePayload::setTransport({});
        platform::Clock::setDefaultClock(nullptr);
        PromotionFixture::TearDown();
    }

    static TQAnalyticsDataSource::Values values()
    {
        TQAnalyticsDataSource::Values v;
        v.googleTrackingID = QStringLiteral("G-ABCDEF1234");
        v.googleAPIKey = QStringLiteral("secret-of-22-letters!!");
        v.appName = QStringLiteral("Purgo");
        return v;
    }

    [[nodiscard]] QList<platform::HttpRequest> requests()
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    [[nodiscard]] QJsonObject params(int index = 0)
    {
        const QJsonObject body = QJsonDocument::fromJson(requests().at(index).body).object();
        return body.value(QStringLiteral("events")).toArray().first().toObject().value(QStringLiteral("params")).toObject();
    }

    QMutex m_mutex;
    QList<platform::HttpRequest> m_requests;
};

TEST_F(AnalyticsTest, TheGateOpensOnlyForConsentOrForcedEventsOfAnEnabledStream)
{
    const struct
    {
        const char *name;
        bool consent;
        bool forceSend;
        bool sendEvents;
        bool trackingId;
        bool sessions;
        bool sent;
    } cases[] = {
        {"consent", true, false, true, true, true, true},
        {"no consent", false, false, true, true, true, false},
        {"no consent but forced", false, true, true, true, true, true},
        {"installation switch off", true, true, false, true, true, false},
        {"no measurement identifier", true, false, true, false, true, false},
        {"no sessions manager", true, false, true, true, false, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        m_requests.clear();
        AnalyticsDefaults().setSendAnonymousData(row.consent);
        TQAnalyticsDataSource::Values v = values();
        v.sendEvents = row.sendEvents;
        if (!row.trackingId)
            v.googleTrackingID.reset();
        auto dataSource = std::make_shared<TQAnalyticsDataSource>(v, std::nullopt);
        auto manager = std::make_shared<TQAnalyticsManager>(dataSource);
        auto sessions = std::make_shared<AnalyticsSessionsManager>(dataSource, manager);
        TQGoogleAnalyticsSender sender;
        sender.setDataSource(dataSource);
        if (row.sessions)
            sender.setSessionManager(sessions);
        sender.send(TQAnalyticsEvent(TQAnalyticsEventData(QStringLiteral("WarningAlertFDA"), QStringLiteral("Shown"), {}),
                                     row.forceSend));
        EXPECT_EQ(requests().size(), row.sent ? 1 : 0);
    }
}

TEST_F(AnalyticsTest, TheRequestCarriesExactlyTheDocumentedBody)
{
    auto center = std::make_shared<TQAnalyticsCenter>(std::make_shared<TQAnalyticsDataSource>(values(), std::nullopt));
    center->tqAnalyticsManager()->notifyOfEventWithEventData(
        TQAnalyticsEventData(QStringLiteral("AcceptPrivacyPolicy"), std::nullopt, std::nullopt,
                             {{QStringLiteral("private"), QStringLiteral("never sent")}}),
        0);
    ASSERT_EQ(requests().size(), 1);
    const platform::HttpRequest request = requests().first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(request.url.path(), QStringLiteral("/mp/collect"));
    EXPECT_EQ(request.url.query(QUrl::FullyEncoded),
              QStringLiteral("measurement_id=G-ABCDEF1234&api_secret=secret-of-22-letters%21%21"));
    EXPECT_EQ(request.headers.value(0).second, QByteArray("application/json"));
    EXPECT_EQ(request.timeout, std::chrono::milliseconds(60000));
    EXPECT_FALSE(request.body.contains('\n'));
    EXPECT_FALSE(request.body.contains("never sent"));

    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("client_id"), QStringLiteral("events")}));
    const QString clientId = body.value(QStringLiteral("client_id")).toString();
    EXPECT_EQ(clientId, UserDefaults::standard()->string(QStringLiteral("a:user_id")));
    EXPECT_EQ(clientId.size(), 36);
    const QJsonArray events = body.value(QStringLiteral("events")).toArray();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("AcceptPrivacyPolicy"));

    const QJsonObject p = params();
    EXPECT_EQ(p.keys(), (QStringList{QStringLiteral("an"), QStringLiteral("av"), QStringLiteral("cd1"), QStringLiteral("cd10"),
                                     QStringLiteral("cd2"), QStringLiteral("cd3"), QStringLiteral("cd5"), QStringLiteral("cd6"),
                                     QStringLiteral("cd7"), QStringLiteral("cd9"), QStringLiteral("ds"), QStringLiteral("el"),
                                     QStringLiteral("event_action"), QStringLiteral("ul")}));
    for (auto it = p.constBegin(); it != p.constEnd(); ++it)
        EXPECT_TRUE(it.value().isString()) << it.key().toStdString();
    EXPECT_EQ(p.value(QStringLiteral("event_action")).toString(), QStringLiteral("-"));
    EXPECT_EQ(p.value(QStringLiteral("el")).toString(), QStringLiteral("-"));
    EXPECT_EQ(p.value(QStringLiteral("ds")).toString(), QStringLiteral("app"));
    EXPECT_EQ(p.value(QStringLiteral("an")).toString(), QStringLiteral("Purgo"));
    EXPECT_EQ(p.value(QStringLiteral("av")).toString(), QStringLiteral("7.2"));
    EXPECT_EQ(p.value(QStringLiteral("cd1")).toString(), QStringLiteral("0"));
    EXPECT_EQ(p.value(QStringLiteral("cd2")).toString(), QStringLiteral("1"));
    EXPECT_EQ(p.value(QStringLiteral("cd3")).toString(), QStringLiteral("0"));
    EXPECT_EQ(p.value(QStringLiteral("cd6")).toString(), QStringLiteral("Single"));
    EXPECT_EQ(p.value(QStringLiteral("cd7")).toString(), QStringLiteral("7.2(1580)"));
    EXPECT_EQ(p.value(QStringLiteral("cd9")).toString(), clientId);
    EXPECT_EQ(p.value(QStringLiteral("cd10")).toString(), QStringLiteral("NA"));
    EXPECT_TRUE(UserDefaults::standard()->contains(QStringLiteral("a_firstLaunchTimeStamp")));
    EXPECT_EQ(p.value(QStringLiteral("cd5")).toString().count(QLatin1Char('.')), 2);
}

TEST_F(AnalyticsTest, ParametersFollowTheEventAndTheInstallation)
{
    AnalyticsDefaults defaults;
    defaults.setNumberOfLaunches(41);
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    UserDefaults::standard()->set(QStringLiteral("a_firstLaunchTimeStamp"), now - 86400 * 1.5);
    UserDefaults::standard()->set(QStringLiteral("a_currentLaunchTimeStampKey"), now - 86400 * 3.2);
    TQAnalyticsDataSource::Values v = values();
    v.isZeltra = true;
    v.googleAPIKey.reset();
    v.googleTrackingID = QStringLiteral("G-1&x=2");
    auto dataSource = std::make_shared<TQAnalyticsDataSource>(v, QStringLiteral("ABCDE-FGHIJ-KLMNO"));
    auto manager = std::make_shared<TQAnalyticsManager>(dataSource);
    auto sessions = std::make_shared<AnalyticsSessionsManager>(dataSource, manager);

    const AnalyticsPayloadEnvironment noLanguages{[] { return QStringList(); }, [] { return QStringLiteral("de_CH"); },
                                                  [] { return QStringLiteral("14.5.0"); }};
    const TQGooglePayload first(TQAnalyticsEvent(TQAnalyticsEventData(QStringLiteral("1stLaunch"), QStringLiteral("Open"),
                                                                      QStringLiteral("label")), false),
                                *dataSource, *sessions, noLanguages);
    const QJsonObject p = first.json().value(QStringLiteral("events")).toArray().first().toObject().value(QStringLiteral("params")).toObject();
    EXPECT_EQ(p.value(QStringLiteral("cd1")).toString(), QStringLiteral("1"));
    EXPECT_EQ(p.value(QStringLiteral("cd2")).toString(), QStringLiteral("2"));
    EXPECT_EQ(p.value(QStringLiteral("cd3")).toString(), QStringLiteral("3"));
    EXPECT_EQ(p.value(QStringLiteral("cd5")).toString(), QStringLiteral("14.5.0"));
    EXPECT_EQ(p.value(QStringLiteral("cd6")).toString(), QStringLiteral("Suite"));
    EXPECT_EQ(p.value(QStringLiteral("cd10")).toString(), *makeAnonymousIdentifier(QStringLiteral("ABCDE-FGHIJ-KLMNO")));
    EXPECT_EQ(p.value(QStringLiteral("ul")).toString(), QStringLiteral("de_CH"));
    EXPECT_EQ(p.value(QStringLiteral("event_action")).toString(), QStringLiteral("Open"));
    EXPECT_EQ(p.value(QStringLiteral("el")).toString(), QStringLiteral("label"));

    // The identifier's "&" and "=" cannot add query items; a missing secret is sent empty.
    const auto request = first.request();
    ASSERT_TRUE(request.has_value());
    const QUrlQuery query(request->url);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
              (QList<QPair<QString, QString>>{{QStringLiteral("measurement_id"), QStringLiteral("G-1&x=2")},
                                              {QStringLiteral("api_secret"), QString()}}));

    const AnalyticsPayloadEnvironment languages{[] { return QStringList{QStringLiteral("pt-BR"), QStringLiteral("en")}; },
                                                [] { return QStringLiteral("de_CH"); }, [] { return QStringLiteral("1.0.0"); }};
    const TQGooglePayload other(TQAnalyticsEvent(TQAnalyticsEventData(QStringLiteral("Launch"), {}, {}), false), *dataSource,
                                *sessions, languages);
    const QJsonObject q = other.json().value(QStringLiteral("events")).toArray().first().toObject().value(QStringLiteral("params")).toObject();
    EXPECT_EQ(q.value(QStringLiteral("cd1")).toString(), QStringLiteral("41"));
    EXPECT_EQ(q.value(QStringLiteral("ul")).toString(), QStringLiteral("pt-BR"));
}

TEST_F(AnalyticsTest, TheDispatcherDropsEventsOnceItsPartnersAreGone)
{
    auto center = std::make_unique<TQAnalyticsCenter>(std::make_shared<TQAnalyticsDataSource>(values(), std::nullopt));
    const std::shared_ptr<TQAnalyticsManager> kept = center->tqAnalyticsManager();
    kept->notifyEvent(QStringLiteral("Shown"), QStringLiteral("WarningAlertFDA"), {}, 1); // not a known service
    EXPECT_TRUE(requests().isEmpty());
    kept->notifyEvent(QStringLiteral("Shown"), QStringLiteral("WarningAlertFDA"), {}, 0);
    ASSERT_EQ(requests().size(), 1);
    EXPECT_EQ(params().value(QStringLiteral("event_action")).toString(), QStringLiteral("Shown"));

    // Replacing the sessions manager leaves the dispatcher with the old one; once that is gone,
    // events are dropped.
    center->setAnalyticsSessionsManager(std::make_shared<AnalyticsSessionsManager>(center->tqAnalyticsDataSource(), kept));
    kept->notifyEvent(QStringLiteral("Shown"), QStringLiteral("WarningAlertFDA"), {}, 0);
    EXPECT_EQ(requests().size(), 1);

    auto fresh = std::make_unique<TQAnalyticsCenter>(std::make_shared<TQAnalyticsDataSource>(values(), std::nullopt));
    const std::shared_ptr<TQAnalyticsManager> orphan = fresh->tqAnalyticsManager();
    fresh.reset();
    orphan->notifyLaunch(LaunchOption::helper, {}, 0);
    EXPECT_EQ(requests().size(), 1);
}

TEST_F(AnalyticsTest, TheDataSourceHidesTheMachineIdentifier)
{
    const TQAnalyticsDataSource without(values(), std::nullopt);
    EXPECT_FALSE(without.disguisedHUUID().has_value());
    const QString uuid = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    const TQAnalyticsDataSource with(values(), uuid);
    EXPECT_EQ(with.disguisedHUUID(), makeAnonymousIdentifier(uuid));
    EXPECT_NE(*with.disguisedHUUID(), uuid);
    EXPECT_FALSE(with.launchOption().has_value());
    EXPECT_FALSE(TQAnalyticsDataSource::teamIdentifier().has_value());
    EXPECT_EQ(TQAnalyticsDataSource::userNameHash().size(), 32);
}

TEST_F(AnalyticsTest, TheConfiguratorTakesTheStreamFromSettingsThenFromTheBuild)
{
    auto source = TQAnalyticsDataSourceConfigurator::makeDataSource();
    EXPECT_FALSE(source->googleTrackingID().has_value());
    EXPECT_TRUE(source->sendEvents());
    EXPECT_EQ(source->appName(), QStringLiteral("Purgo"));

    writeMainBundleInfo({{TQAnalyticsDataSourceConfigurator::MeasurementIdInfoKey, QStringLiteral("G-BUILD00001")},
                         {TQAnalyticsDataSourceConfigurator::ApiSecretInfoKey, QStringLiteral("build-secret")}});
    source = TQAnalyticsDataSourceConfigurator::makeDataSource();
    EXPECT_EQ(source->googleTrackingID(), QStringLiteral("G-BUILD00001"));
    EXPECT_EQ(source->googleAPIKey(), QStringLiteral("build-secret"));

    UserDefaults::standard()->set(TQAnalyticsDataSourceConfigurator::MeasurementIdKey, QStringLiteral("G-SETTING001"));
    source = TQAnalyticsDataSourceConfigurator::makeDataSource();
    EXPECT_EQ(source->googleTrackingID(), QStringLiteral("G-SETTING001"));
    EXPECT_EQ(source->googleAPIKey(), QStringLiteral("build-secret"));
}

class LaunchSessionsTest : public AnalyticsTest
{
protected:
    void SetUp() override
    {
        AnalyticsTest::SetUp();
        platform::Clock::setDefaultClock(m_clock);
    }
    void TearDown() override
    {
        // A launch report still waiting on the clock holds its queue task, whose delay state
        // holds the clock: drop it, or the two keep each other alive.
        m_clock->cancelAllTimers();
        AnalyticsTest::TearDown();
    }
    void advance(qint64 ms)
    {
        m_clock->advance(ms);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QStringList launchActions()
    {
        QStringList actions;
        for (int i = 0; i < requests().size(); ++i)
            actions.append(params(i).value(QStringLiteral("event_action")).toString());
        return actions;
    }
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
};

TEST_F(LaunchSessionsTest, OneLaunchEventPerProcess)
{
    const struct
    {
        const char *name;
        bool fromNotification;
        std::optional<LaunchOption> reportAt500;
        std::optional<LaunchOption> reportAt1500;
        const char *sent;
        qint64 sentAfterMs;
    } cases[] = {
        {"plain launch", false, {}, {}, "Open", 2000},
        {"from a notification", true, {}, {}, "Notify", 1000},
        {"helper within the first second", false, LaunchOption::helper, {}, "Helper", 1500},
        {"report after the open report", false, {}, LaunchOption::pg, "Open", 2000},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        m_requests.clear();
        auto center = std::make_shared<TQAnalyticsCenter>(std::make_shared<TQAnalyticsDataSource>(values(), std::nullopt));
        QVariantMap info;
        if (row.fromNotification)
            info.insert(AnalyticsSessionsManager::LaunchUserNotificationKey, QStringLiteral("n"));
        center->onApplicationLaunched(info, 0);
        qint64 elapsed = 0;
        while (elapsed < 3000) {
            advance(100);
            elapsed += 100;
            if (elapsed == 500 && row.reportAt500)
                center->analyticsSessionsManager()->reportLaunch(*row.reportAt500, 0);
            if (elapsed == 1500 && row.reportAt1500)
                center->analyticsSessionsManager()->reportLaunch(*row.reportAt1500, 0);
            if (elapsed == row.sentAfterMs - 100) {
                EXPECT_TRUE(requests().isEmpty());
            }
        }
        EXPECT_EQ(launchActions(), QStringList{QLatin1String(row.sent)});
        EXPECT_EQ(params().value(QStringLiteral("el")).toString(), QStringLiteral("NA"));
        EXPECT_EQ(center->tqAnalyticsDataSource()->launchOption().has_value(), true);
    }
}

TEST_F(LaunchSessionsTest, LaunchesAreCountedWithTheirTimes)
{
    auto defaults = UserDefaults::standard();
    auto center = std::make_shared<TQAnalyticsCenter>(std::make_shared<TQAnalyticsDataSource>(values(), std::nullopt));
    center->onApplicationLaunched({}, 0);
    EXPECT_FALSE(defaults->contains(QStringLiteral("a_previousLaunchTimeStampKey")));
    const QVariant firstCurrent = defaults->value(QStringLiteral("a_currentLaunchTimeStampKey"));
    ASSERT_TRUE(firstCurrent.isValid());
    EXPECT_EQ(center->analyticsSessionsManager()->numberOfLaunches(), 1);
    EXPECT_EQ(center->analyticsSessionsManager()->daysSinceFirstLaunch(), 1);

    auto next = std::make_shared<TQAnalyticsCenter>(std::make_shared<TQAnalyticsDataSource>(values(), std::nullopt));
    next->onApplicationLaunched({}, 0);
    EXPECT_EQ(defaults->value(QStringLiteral("a_previousLaunchTimeStampKey")).toDouble(), firstCurrent.toDouble());
    EXPECT_EQ(next->analyticsSessionsManager()->numberOfLaunches(), 2);

    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    defaults->set(QStringLiteral("a_firstLaunchTimeStamp"), now - 86400 - 60);
    EXPECT_EQ(next->analyticsSessionsManager()->daysSinceFirstLaunch(), 2);
    advance(3000);
}

} // namespace
} // namespace purgo
