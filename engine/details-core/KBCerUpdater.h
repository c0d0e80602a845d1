#pragma once

#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/UserDefaults.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace purgo {

/// How a `KBCerUpdater` reaches its server, where it keeps its files and what it accepts.
/// Empty members take the defaults.
struct KBCerUpdaterOptions
{
    /// The standard user defaults.
    platform::UserDefaultsPtr defaults;
    /// The default clock (its wall time decides the day between checks).
    platform::ClockPtr clock;
    /// The application's folder in Application Support (`PathsGenerator`); none when there is none.
    std::function<std::optional<QString>()> applicationSupportFolder;
    /// The bundle whose resources hold the shipped copy: the main bundle.
    std::function<platform::BundlePtr()> bundle;
    /// The public key the downloads are checked with; empty: the bundle's "kb-signing-public.pem".
    QString publicKeyPath;
    /// What a downloaded file must be to be kept (for the apps-info data: it decodes to a table).
    std::function<bool(const QByteArray &)> acceptDownload;
    std::chrono::milliseconds timeout{10000};
    qint64 maxManifestBytes = 64 * 1024;
    qint64 maxFileBytes = 32ll * 1024 * 1024;
    /// Tests only: also fetch plain http from 127.0.0.1 (the rule-file updater's switch).
    bool allowLoopbackHttp = false;
};

/// Keeps one enciphered data file of the maker current: a manifest check at most once a day
/// (an XML document with "version" and "url"), the download of a higher version, the version
/// bookkeeping in the user defaults ("<cerName>:lastCheckDate", "<cerName>:downloadedVersion") and
/// the choice between the downloaded and the shipped copy ("<cerName>.cer" in the resources).
///
/// Only HTTPS is fetched, each fetch with a time and a size limit. A download is kept only when
/// its signature "<url>.sig" verifies against the bundle's key and `acceptDownload` takes it; it
/// then replaces the earlier copy atomically, its signature beside it.
///
/// Blocking; meant for one background task at a time (the apps-info load).
class KBCerUpdater final
{
public:
    struct Manifest
    {
        qint64 version = 0;
        QUrl cerDownlodURL;
    };

    static constexpr qint64 updateCheckInterval = 86400;

    KBCerUpdater(QUrl manifestURL, qint64 embededVersion, QString cerName, KBCerUpdaterOptions options = {});

    [[nodiscard]] const QString &cerName() const { return m_cerName; }
    [[nodiscard]] const QUrl &manifestURL() const { return m_manifestURL; }
    [[nodiscard]] qint64 embededVersion() const { return m_embededVersion; }

    [[nodiscard]] QDateTime lastCheckDate() const;
    [[nodiscard]] qint64 downloadedVerision() const;

    /// A manifest check when the last is a day old, and the download of a higher version.
    [[nodiscard]] platform::Result<void> checkForUpdate();
    /// The file to load now: the downloaded copy while its version is higher than the shipped
    /// one's and it exists, else the shipped copy; none when neither.
    [[nodiscard]] std::optional<QString> cerFileURL() const;
    /// The shipped copy in the resources; none when missing.
    [[nodiscard]] std::optional<QString> shippedCerURL() const;
    /// Nothing on a transfer error; an error for a body that is no manifest.
    [[nodiscard]] platform::Result<std::optional<Manifest>> fetchManifest() const;
    [[nodiscard]] platform::Result<void> downloadCer(const QUrl &url);
    /// The downloaded copy's place (its folder is made); `fileNotFound` without a folder.
    [[nodiscard]] platform::Result<QString> downloadedCerURL() const;

    /// The bytes of the downloaded copy at `path` when its signature verifies; nothing otherwise.
    [[nodiscard]] std::optional<QByteArray> readDownloadedCopy(const QString &path) const;
    /// Deletes the downloaded copy and its signature and sets the downloaded version to 0.
    void discardDownloadedCopy();

    /// A manifest document: the first "version" (decimal, optionally signed) and "url" children
    /// of the root.
    [[nodiscard]] static platform::Result<Manifest> readManifest(const QByteArray &data);

private:
    [[nodiscard]] bool isAllowedUrl(const QUrl &url) const;
    [[nodiscard]] std::optional<QByteArray> fetch(const QUrl &url, qint64 maxBytes) const;
    [[nodiscard]] QString publicKeyPath() const;

    const QUrl m_manifestURL;
    const qint64 m_embededVersion;
    const QString m_cerName;
    KBCerUpdaterOptions m_options;
};

} // namespace purgo
