#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

class CustomUpdateDownloader;

/// Receives a downloader's reports, on the downloader's own thread. Held weakly.
class CustomUpdateDownloaderListener
{
public:
    virtual ~CustomUpdateDownloaderListener() = default;
    virtual void downloaderDidFinish(CustomUpdateDownloader &downloader, const QString &file) = 0;
    virtual void downloaderDidFail(CustomUpdateDownloader &downloader, const std::optional<platform::Error> &error) = 0;
    virtual void downloaderDidUpdateProgress(CustomUpdateDownloader &downloader, double progress) = 0;
};

/// Downloads one update file (https only) into a fresh private folder, under a name that is one
/// safe path component: the server's suggested name, else the last component of the address it
/// was started with. A status outside 2xx, 60 s without data and the size cap fail; `cancel`
/// fails with the cancelled error (domain "NSURLErrorDomain", code -999). Exactly one of
/// `downloaderDidFinish` and `downloaderDidFail` is reported. Only the digest named at creation
/// ("sha256" or "sha512"; none for any other name) is computed while the file arrives.
class CustomUpdateDownloader final : public std::enable_shared_from_this<CustomUpdateDownloader>
{
    struct Private
    {
    };

public:
    static inline const QString CancelledDomain = QStringLiteral("NSURLErrorDomain");
    static constexpr int CancelledCode = -999;

    [[nodiscard]] static std::shared_ptr<CustomUpdateDownloader> make(const QUrl &url, const QString &digestAlgorithm,
                                                                      std::weak_ptr<CustomUpdateDownloaderListener> listener);
    CustomUpdateDownloader(Private, QUrl url, QString digestAlgorithm, std::weak_ptr<CustomUpdateDownloaderListener> listener);

    /// Starts the download on a worker thread.
    void start();
    [[nodiscard]] bool isDownloading() const { return m_downloading; }
    void cancel();

    [[nodiscard]] const QUrl &url() const { return m_url; }
    /// The digest of the finished file by algorithm ("sha256", "sha512"); empty before, and for
    /// an algorithm not named at creation.
    [[nodiscard]] QByteArray digest(const QString &algorithm) const;
    /// The folder that holds the finished file (the caller removes it).
    [[nodiscard]] QString folder() const;

    /// The file name for a download: the "Content-Disposition" file name when it is a usable
    /// single component, else the last path component of `originalUrl`, else "download". Never
    /// empty, ".", "..", nor with "/", "\" or NUL; at most 255 bytes (the extension kept).
    [[nodiscard]] static QString safeFileName(const QByteArray &contentDisposition, const QUrl &originalUrl);

    /// Test switch: plain http to 127.0.0.1 is downloaded too.
    static void setAllowLoopbackHttpForTesting(bool allow);

private:
    void run();

    const QUrl m_url;
    const QString m_digestAlgorithm;
    const std::weak_ptr<CustomUpdateDownloaderListener> m_listener;
    std::atomic_bool m_downloading{false};
    std::shared_ptr<std::atomic_bool> m_cancel = std::make_shared<std::atomic_bool>(false);
    mutable std::mutex m_lock;
    QByteArray m_sha256; // guarded by m_lock
    QByteArray m_sha512; // guarded by m_lock
    QString m_folder;    // guarded by m_lock
};

} // namespace purgo
