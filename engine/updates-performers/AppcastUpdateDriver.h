#pragma once

#include "engine/updates-performers/AppcastUpdater.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <atomic>
#include <memory>
#include <mutex>

namespace purgo {

/// The program's own appcast updater. One cycle, on a thread of its own:
/// - the feed: the delegate's address, else the application's "SUFeedURL", fetched with the
///   user agent;
/// - the items of the appcast as property dictionaries;
/// - the choice (`chooseItem`, by the rules discovery applies too): of the items of an allowed
///   channel (or none) that fit the running system and are no informational item, the delegate's
///   best valid item when it gives one, else the latest; it must be newer than the installed
///   version ("CFBundleVersion") by the delegate's comparator;
/// - the download of the enclosure, its address read relative to the feed's (https only);
/// - the checks: with "SUPublicEDKey" in the application's Info.plist the archive must carry a
///   "sparkle:edSignature" that verifies with that key; without it but with a DSA key
///   ("SUPublicDSAKeyFile", "SUPublicDSAKey") a "sparkle:dsaSignature" that verifies with that
///   one; without a key the feed must have come over https. The unpacked bundle must carry the
///   installed identifier (and the same team when signed) and fit the running system;
/// - unpacking, then the in-process installer with the privileged fallback (none for an
///   update found through a plain-http feed).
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

    /// The checks of `UpdateSignatures`, which the privileged side can call as well.
    /// True when `signatureBase64` is an Ed25519 signature of the file's bytes by the public key
    /// `publicKeyBase64` (32 bytes); false for anything malformed.
    [[nodiscard]] static bool verifyEdSignature(const QString &file, const QByteArray &publicKeyBase64, const QByteArray &signatureBase64);

    /// True when `signatureBase64` is a DSA signature (DER) by the PEM public key `publicKeyPem`
    /// of the SHA-1 digest of the file's bytes, signed with SHA-1 as the update framework signs;
    /// false for anything malformed and for a key that is no DSA key.
    [[nodiscard]] static bool verifyDsaSignature(const QString &file, const QByteArray &publicKeyPem, const QByteArray &signatureBase64);
    /// The DSA public key (PEM) the application ships: the file its "SUPublicDSAKeyFile" names
    /// in its resources, else its "SUPublicDSAKey"; empty when one is named but cannot be read,
    /// nothing when it names none.
    [[nodiscard]] static std::optional<QByteArray> dsaPublicKey(const platform::Bundle &bundle);

    /// The items of an appcast, in order, the update framework's names recognised by namespace
    /// and each enclosure's address resolved against `feedAddress` (where the feed was answered
    /// from, after redirects); nothing when it is no RSS document with a channel.
    [[nodiscard]] static std::optional<QList<AppcastItem>> parseAppcast(const QByteArray &data, const QUrl &feedAddress = {});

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
        InsecureFeed,
    };

    /// The item to install: of the items that `AppcastItemRules::refusal` lets through (the
    /// delegate's allowed channels, this system, no informational item), the delegate's best
    /// valid one when it gives one, else the latest by `isLater`; nothing when none is left.
    [[nodiscard]] static std::optional<AppcastItem> chooseItem(const QList<AppcastItem> &items, AppcastUpdaterDelegate &delegate,
                                                               const AppcastUpdaterDelegate::VersionComparator &isLater,
                                                               const QString &installedShortVersion);

private:
    void runCycle();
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
