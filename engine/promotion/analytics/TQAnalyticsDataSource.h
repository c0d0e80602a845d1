#pragma once

#include "engine/promotion/analytics/AnalyticsEvents.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

/// The constant facts about this installation that every usage event carries.
class TQAnalyticsDataSource final
{
public:
    struct Values
    {
        bool sendEvents = true;
        bool isZeltra = false;
        std::optional<QString> googleTrackingID;
        std::optional<QString> googleAPIKey;
        std::optional<QString> subID;
        QString appName;
    };

    /// Keeps `values`, takes `hardwareUUID` as the machine's identifier and derives its
    /// anonymous form; no launch option yet.
    TQAnalyticsDataSource(Values values, std::optional<QString> hardwareUUID);
    /// The same, with the machine identifier read from the platform (`HardwareId`).
    [[nodiscard]] static std::shared_ptr<TQAnalyticsDataSource> make(Values values);

    [[nodiscard]] bool sendEvents() const { return m_values.sendEvents; }
    [[nodiscard]] bool isZeltra() const { return m_values.isZeltra; }
    [[nodiscard]] const std::optional<QString> &googleTrackingID() const { return m_values.googleTrackingID; }
    [[nodiscard]] const std::optional<QString> &googleAPIKey() const { return m_values.googleAPIKey; }
    [[nodiscard]] const std::optional<QString> &subID() const { return m_values.subID; }
    [[nodiscard]] const QString &appName() const { return m_values.appName; }
    [[nodiscard]] const std::optional<QString> &hardwareUUID() const { return m_hardwareUUID; }
    /// `makeAnonymousIdentifier` of the machine identifier; absent when that is absent.
    [[nodiscard]] const std::optional<QString> &disguisedHUUID() const { return m_disguisedHUUID; }

    [[nodiscard]] std::optional<LaunchOption> launchOption() const;
    void setLaunchOption(std::optional<LaunchOption> option);

    /// The main bundle's CFBundleName, else "App Name".
    [[nodiscard]] static QString bundleAppName();
    /// CFBundleShortVersionString, else "App Version".
    [[nodiscard]] static QString bundleAppVersion();
    /// "<short version>(<build>)", with "App Version" and "build" standing in for missing values.
    [[nodiscard]] static QString fullAppVersion();
    /// `md5HexString` of the login user's name; empty when it cannot be computed.
    [[nodiscard]] static QString userNameHash();
    /// The signing team of the running bundle; Linux bundles carry none.
    [[nodiscard]] static std::optional<QString> teamIdentifier() { return std::nullopt; }

private:
    const Values m_values;
    const std::optional<QString> m_hardwareUUID;
    const std::optional<QString> m_disguisedHUUID;
    mutable QMutex m_mutex;
    std::optional<LaunchOption> m_launchOption; // guarded by m_mutex
};

/// The application's analytics data source.
///
/// The measurement identifier and API secret of the analytics data stream are settings of the
/// standard suite ("a_googleMeasurementID", "a_googleAPISecret"); when a setting holds nothing,
/// the build's value in the main bundle's Info dictionary ("TQGoogleMeasurementID",
/// "TQGoogleAPISecret") stands in. Without a measurement identifier no event is sent.
class TQAnalyticsDataSourceConfigurator final
{
public:
    TQAnalyticsDataSourceConfigurator() = delete;

    static inline const QString MeasurementIdKey = QStringLiteral("a_googleMeasurementID");
    static inline const QString ApiSecretKey = QStringLiteral("a_googleAPISecret");
    static inline const QString MeasurementIdInfoKey = QStringLiteral("TQGoogleMeasurementID");
    static inline const QString ApiSecretInfoKey = QStringLiteral("TQGoogleAPISecret");

    [[nodiscard]] static std::shared_ptr<TQAnalyticsDataSource> makeDataSource();
};

} // namespace purgo
