#pragma once

#include "engine/apps/InstalledAppsStorage.h"
#include "engine/kb/domains/JSONDataCollector.h"
#include "engine/kb/domains/SeparatedBundleItem.h"
#include "platform/UserDefaults.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class RunningAppsCacher;

/// Whether the knowledge base has a record group for a domain identifier.
using KnowledgeBaseMembership = std::function<bool(const DomainIdentifier *identifier)>;

/// The record of one separated bundle: the bundle item's identifier, display name (else its
/// file name without the extension; nothing without a path) and version, each nothing when
/// empty; its update kind and address (`updateKindOfBundle`); whether its signature carries the
/// sandbox entitlement (false without a bundle); whether `isKnown` (empty: the process-wide
/// knowledge base) knows the separated bundle's domain; the bundle item object as source key.
[[nodiscard]] InstalledAppCollectedInfo createInfoForSeparatedBundle(const SeparatedBundleItem &item,
                                                                     const KnowledgeBaseMembership &isKnown = {});

/// Gathers the records of the applications found by a scan that were not reported before (per
/// identifier, name and version, remembered in an `InstalledAppsStorage` across launches) and
/// builds the installed-applications report of them:
///
///     {"apps":[records],"region":"en_US","subscription":"Full version","uid":"<anonymised id>"}
///
/// as compact UTF-8 JSON. Nothing is built while the user's consent to anonymous data
/// (`AnalyticsDefaults::sendAnonymousData`) is off, so no caller can send without it.
///
/// Not thread-safe: one task at a time uses it.
///
///     for (const auto &bundle : separatedBundles)
///         collector.addData(createInfoForSeparatedBundle(*bundle));
///     const std::optional<QByteArray> report = collector.buildJSON();
///     collector.clearData();
///     if (report) send(*report);
class InstalledAppsCollector final : private JSONDataBuildDelegate
{
public:
    /// The report's keys.
    struct JSON
    {
        static inline const QString apps = QStringLiteral("apps");
        static inline const QString bundleId = QStringLiteral("bundleId");
        static inline const QString name = QStringLiteral("name");
        static inline const QString version = QStringLiteral("version");
        static inline const QString region = QStringLiteral("region");
        static inline const QString active = QStringLiteral("active");
        static inline const QString subscription = QStringLiteral("subscription");
        static inline const QString sandboxed = QStringLiteral("sandboxed");
        static inline const QString updmode = QStringLiteral("updmode");
        static inline const QString updurl = QStringLiteral("updurl");
        static inline const QString kb = QStringLiteral("kb");
        static inline const QString uid = QStringLiteral("uid");
    };

    /// Where the collector's parts come from (tests give their own).
    struct Environment
    {
        /// The storage of reported applications; null: the program's own file, loaded now.
        std::shared_ptr<InstalledAppsStorage> storage;
        /// The machine's platform identifier, read once at creation; empty: `HardwareId`.
        std::function<std::optional<QString>()> readHardwareUUID;
        /// Answers "active"; null: the process-wide cache.
        RunningAppsCacher *runningApps = nullptr;
        /// The suite holding the user's consent; null: the standard one.
        platform::UserDefaultsPtr analyticsDefaults;
    };

    InstalledAppsCollector();
    explicit InstalledAppsCollector(Environment environment);
    InstalledAppsCollector(const InstalledAppsCollector &) = delete;
    InstalledAppsCollector &operator=(const InstalledAppsCollector &) = delete;
    ~InstalledAppsCollector() override;

    /// Keeps the record when the storage takes it as new (one per source key); nothing: nothing.
    void addData(const std::optional<InstalledAppCollectedInfo> &record);
    /// Forgets the records and the running applications read for "active".
    void clearData();
    /// Nothing while consent is off. Otherwise saves the storage, then the report of the records
    /// gathered since `clearData`; nothing when there are none.
    [[nodiscard]] std::optional<QByteArray> buildJSON();

    [[nodiscard]] const std::optional<QString> &hardwareUUID() const { return m_hardwareUUID; }
    [[nodiscard]] const InstalledAppsStorage &storage() const { return *m_storage; }

private:
    // A record with the cache it asks for "active", as the JSON collector wants it.
    struct Entry
    {
        InstalledAppCollectedInfo info;
        RunningAppsCacher *running = nullptr;
        [[nodiscard]] const QString &sourceKey() const { return info.sourceKey(); }
        [[nodiscard]] QJsonObject toJSON() const { return info.toJSON(*running); }
    };

    [[nodiscard]] std::optional<QJsonValue> buildJSON(const QJsonArray &records) override;

    JSONDataCollector<Entry> m_collector;
    std::shared_ptr<InstalledAppsStorage> m_storage;
    std::optional<QString> m_hardwareUUID;
    RunningAppsCacher *m_running;
    platform::UserDefaultsPtr m_analyticsDefaults;
};

} // namespace purgo
