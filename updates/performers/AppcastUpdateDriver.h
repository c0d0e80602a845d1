#pragma once

#include "updates/performers/AppcastUpdater.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace purgo {

/// The program's own appcast updater. One cycle, on a thread of its own:
/// - the feed: the delegate's address, else the application's "SUFeedURL", fetched with the
///   user agent;
/// - the items of the appcast as property dictionaries;
/// - the choice: the delegate's best valid item when it gives one, else the latest item of an
///   allowed channel (or none) that fits the running system; it must be newer than the installed
///   version ("CFBundleVersion") by the delegate's comparator;
/// - the download of the enclosure (https only);
/// - the checks: with "SUPublicEDKey" in the application's Info.plist the archive must carry a
///   "sparkle:edSignature" that verifies with that key; the unpacked bundle must carry the
///   installed identifier (and the same team when signed) and fit the running system;
/// - unpacking, then the in-process installer with the privileged fallback.
/// It relaunches nothing and sends no system profile.
class AppcastUpdateDriver final : public AppcastUpdater, public std::enable_shared_from_this<AppcastUpdateDriver>
{
    struct Private
    {
    };

public:
    AppcastUpdateDriver(Private, platform::BundlePtr applicationBundle, std::shared_ptr<AppcastUserDriver> userDriver,
                        std::shared_ptr<AppcastUpdaterDelegate> delegate);

    /// The factory that the appcast performer's maker hands over.
    [[nodiscard]] static AppcastUpdaterFactory factory();

    void setUserAgent(const QString &userAgent) override;
    /// Fails without an application bundle that has an identifier.
    [[nodiscard]] platform::Result<void> start() override;
    void checkForUpdates() override;

    /// True when `signatureBase64` is an Ed25519 signature of the file's bytes by the public key
    /// `publicKeyBase64` (32 bytes); false for anything malformed.
    [[nodiscard]] static bool verifyEdSignature(const QString &file, const QByteArray &publicKeyBase64, const QByteArray &signatureBase64);

    /// The items of an appcast, in order; nothing when it is no RSS document with a channel.
    [[nodiscard]] static std::optional<QList<AppcastItem>> parseAppcast(const QByteArray &data);

    /// Test switch: plain http to 127.0.0.1 is fetched too.
    static void setAllowLoopbackHttpForTesting(bool allow);

    /// The domain of the driver's own errors, and their codes.
    static inline const QString Domain = QStringLiteral("AppcastUpdateDriver");
    enum Code {
        NoBundle = 1,
        NoFeed,
        FeedNotLoaded,
        FeedNotReadable,
        NoNewerItem,
        InsecureEnclosure,
        DownloadFailed,
        NoSignature,
        BadSignature,
        UnsupportedFile,
        UnpackingFailed,
        RefusedBundle,
        InstallationFailed,
    };

private:
    void runCycle();
    [[nodiscard]] std::optional<AppcastItem> chooseItem(const QList<AppcastItem> &items,
                                                        const AppcastUpdaterDelegate::VersionComparator &isLater) const;
    void fail(int code, const QString &message, const std::optional<platform::Error> &underlying = std::nullopt);
    [[nodiscard]] bool cancelled() const { return m_cancel->load(); }

    const platform::BundlePtr m_bundle;
    const std::shared_ptr<AppcastUserDriver> m_userDriver;
    const std::shared_ptr<AppcastUpdaterDelegate> m_delegate;
    const std::shared_ptr<std::atomic_bool> m_cancel = std::make_shared<std::atomic_bool>(false);
    mutable std::mutex m_lock;
    QString m_userAgent; // guarded by m_lock
    bool m_running = false; // guarded by m_lock
};

} // namespace purgo
