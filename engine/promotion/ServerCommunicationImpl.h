#pragma once

#include "engine/apps/InstalledAppsStorage.h"
#include "engine/kb/domains/SeparatedBundleItem.h"
#include "engine/promotion/CrashReports.h"
#include "engine/promotion/RemoveDataCollectorImp.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class InstalledAppsCollector;

/// The anonymous uploads to the maker: the applications a removal deleted ("sara.php"), the
/// applications a scan found ("sia.php") and the program's own new crash reports. Nothing is
/// asked, sent or kept for sending unless `UploadConsent` holds; the two lists also need the
/// remote setting of their own ("a-removed", "a-installed") to be true. One request per upload,
/// no retry, the answer ignored.
///
///     ServerCommunicationImpl::shared()->removeDataCollector()->addData(record);   // removal
///     ServerCommunicationImpl::shared()->sendCollectedRemovedData();                // its end
class ServerCommunicationImpl final : public std::enable_shared_from_this<ServerCommunicationImpl>
{
    struct Private {};

public:
    /// What the uploads reach outside; empty members take the defaults.
    struct Environment
    {
        /// A remote switch's value (key 0 "a-installed", 1 "a-removed"); the completion may run on
        /// any thread. Default: the promotion manager's remote settings.
        std::function<void(qint64 key, std::function<void(const QVariant &)>)> remoteValue;
        /// The separated bundles of the last scan. Default: none.
        std::function<std::vector<SeparatedBundleItemPtr>()> separatedBundles;
        /// The record of a separated bundle. Default: `createInfoForSeparatedBundle`.
        std::function<std::optional<InstalledAppCollectedInfo>(const SeparatedBundleItem &)> installedAppInfo;
        /// Makes the installed-applications collector. Default: the program's own.
        std::function<std::unique_ptr<InstalledAppsCollector>()> makeInstalledAppsCollector;
        /// The two endpoints. Default: links 8 and 9.
        std::function<std::optional<QUrl>()> removedAppsEndpoint;
        std::function<std::optional<QUrl>()> installedAppsEndpoint;
        /// Default: the cover of the app group's manager.
        std::shared_ptr<CrashReportsManagerCover> crashReportsManager;
        /// The suite holding the consent (null: the standard one).
        platform::UserDefaultsPtr analyticsDefaults;
    };

    ServerCommunicationImpl(Private, Environment environment);
    ~ServerCommunicationImpl();
    [[nodiscard]] static std::shared_ptr<ServerCommunicationImpl> make(Environment environment = {});
    /// Whether the installed-applications upload has the scan's separated bundles (the made-on-
    /// demand instance has none).
    [[nodiscard]] bool hasSeparatedBundlesSource() const { return bool(m_environment.separatedBundles); }

    /// The process-wide object, made once on first use.
    [[nodiscard]] static std::shared_ptr<ServerCommunicationImpl> shared();
    /// Installs the process-wide object (start-up wiring, tests), before or instead of the default.
    static void setShared(std::shared_ptr<ServerCommunicationImpl> communication);

    [[nodiscard]] const std::shared_ptr<RemoveDataCollectorImp> &removeDataCollector() const { return m_removeDataCollector; }
    [[nodiscard]] const std::shared_ptr<CrashReportsManagerCover> &crashReportsManager() const { return m_crashReportsManager; }
    [[nodiscard]] bool hasInstalledAppsCollector() const;

    [[nodiscard]] bool canSendRemovedAppsData() const;
    [[nodiscard]] bool canSendInstalledAppsData() const;

    /// Sends the removed-applications report when allowed; the collected records are cleared
    /// either way, before the remote setting is asked.
    void sendCollectedRemovedData();
    /// With consent: the crash reports newer than the last one sent.
    void sendCrashReports();
    /// With consent and the remote switch: the records of the separated bundles not reported
    /// before, then their report.
    void fillAndSendCollectedInstalledApps();
    void fillCollectedInstalledApps(const std::vector<SeparatedBundleItemPtr> &bundles);
    void sendCollectedInstalledApps();

    /// Waits until the uploads started so far were handed over (tests); false on time-out.
    bool waitForUploads(qint64 timeoutMs) const;

private:
    void requestRemote(qint64 key, std::function<void(bool allowed)> then) const;
    void post(const std::optional<QUrl> &endpoint, const QByteArray &json) const;

    Environment m_environment;
    const std::shared_ptr<RemoveDataCollectorImp> m_removeDataCollector;
    const std::shared_ptr<CrashReportsManagerCover> m_crashReportsManager;
    mutable QMutex m_installedMutex;
    std::unique_ptr<InstalledAppsCollector> m_installedAppsCollector; // guarded by m_installedMutex
    platform::DispatchGroup m_uploads;
};

} // namespace purgo
