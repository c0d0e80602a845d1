#pragma once

#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The switches the maker's server decides, by their raw values.
enum class AppRemoteSettingsKey : qint64 { installedAppsData = 0, removedAppsData = 1, updateDate = 2 };

/// The settings document in memory: the parsed document plus "__update-date".
class AppRemoteSettingsData final
{
public:
    AppRemoteSettingsData() = default;
    explicit AppRemoteSettingsData(QVariantMap settings) : m_settings(std::move(settings)) {}

    static inline const QString UpdateDateKey = QStringLiteral("__update-date");

    [[nodiscard]] const QVariantMap &settings() const { return m_settings; }
    /// True when "__update-date" holds a date less than a day away from `now` (either way).
    [[nodiscard]] bool isUpToDate(const QDateTime &now) const;
    /// Sets "__update-date" to `now`, writes the settings under `key` and synchronises.
    void store(const QString &key, const platform::UserDefaultsPtr &defaults, const QDateTime &now);

private:
    QVariantMap m_settings;
};

/// How an `AppRemoteSettings` fetches and keeps its document.
struct AppRemoteSettingsOptions
{
    /// Null: the standard suite.
    platform::UserDefaultsPtr defaults;
    /// Null: `Clock::defaultClock()`.
    platform::ClockPtr clock;
    std::chrono::milliseconds timeout{20000};
    qint64 maxDocumentBytes = 1024 * 1024;
    /// Tests only: also fetch plain http from 127.0.0.1.
    bool allowLoopbackHttp = false;
};

/// The server-decided switches: a small JSON object fetched at most once a day from the
/// settings address, kept in the standard suite under "r:settings", and answered key by key.
///
/// Every request runs on the serial queue "app-remote-settings"; the first one of a process
/// loads the settings once (the stored copy while it is less than a day old, else a fetch, else
/// the stored copy however old, else nothing) and every later one answers from memory. The
/// completion runs on that queue. The fetch is HTTPS only, with a time and size limit, so a hung
/// server cannot hold back every later answer; JSON nulls are dropped before the copy is stored.
///
///     auto remote = AppRemoteSettings::make(settingsUrl);
///     remote->requestValueForKey(qint64(AppRemoteSettingsKey::removedAppsData), [](const QVariant &v) {
///         if (v.metaType().id() == QMetaType::Bool && v.toBool()) send();
///     });
class AppRemoteSettings final : public std::enable_shared_from_this<AppRemoteSettings>
{
    struct Private {};

public:
    using Options = AppRemoteSettingsOptions;

    static inline const QString userDefaultsSaveDataKey = QStringLiteral("r:settings");

    [[nodiscard]] static std::shared_ptr<AppRemoteSettings> make(const QUrl &url, Options options = {});
    AppRemoteSettings(Private, QUrl url, Options options);

    /// Answers the value of a key (by its raw value) on the queue: the document's value, or the
    /// key's default when the document has none (false for the switches, the reference date for
    /// "__update-date"); an unknown raw value answers an invalid value.
    void requestValueForKey(qint64 key, std::function<void(const QVariant &)> completion);

    /// The document key of a key ("a-installed", "a-removed", "__update-date").
    [[nodiscard]] static QString documentKey(AppRemoteSettingsKey key);
    [[nodiscard]] static QVariant defaultValue(AppRemoteSettingsKey key);

    /// Moves a stored copy of an earlier version ("ga-installed", "ga-removed") to the current
    /// keys, keeping its date. Runs once per start, before any request.
    static void migrateToNewAppRemoteSettingsUD();
    static void migrateToNewAppRemoteSettingsUD(const platform::UserDefaultsPtr &defaults);

    /// The JSON object of a document with its nulls dropped (also inside arrays and objects);
    /// nothing when the data is no JSON or its top level is not an object.
    [[nodiscard]] static std::optional<QVariantMap> parseDocument(const QByteArray &data);

    [[nodiscard]] const QUrl &url() const { return m_url; }

private:
    [[nodiscard]] AppRemoteSettingsData load() const;
    [[nodiscard]] std::optional<QByteArray> fetch() const;
    [[nodiscard]] platform::UserDefaultsPtr defaults() const;
    [[nodiscard]] QDateTime now() const;

    const QUrl m_url;
    const Options m_options;
    platform::SerialQueue m_queue;
    std::optional<AppRemoteSettingsData> m_remoteSettings; // touched on m_queue only
};

} // namespace purgo
