#pragma once

#include "engine/updates-core/UpdatePerformer.h"
#include "engine/updates-install/CustomUpdateDownloader.h"
#include "engine/updates-install/UpdateInstaller.h"
#include "engine/updates-install/UpdateUnarchiver.h"

#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace purgo {

/// Installs an update whose feed gives a download address: download (https, checked against the
/// feed's digest when it has one), unpacking into a fresh private folder, checks of the unpacked
/// bundle (the installed application's identifier and, when that is signed, its team; the
/// minimum system version), then the in-process installer for a bundle and the privileged one
/// for a package or when the in-process one fails. Exactly one final event is reported; `stop`
/// during the installation reports the installer's outcome (success when the application was
/// replaced, else `cancelled`) and never retries.
class CustomUpdatePerformer final : public BaseUpdatePerformer,
                                    public CustomUpdateDownloaderListener,
                                    public std::enable_shared_from_this<CustomUpdatePerformer>
{
public:
    using InstallerMaker = std::function<UpdateInstallerPtr()>;

    [[nodiscard]] static std::shared_ptr<CustomUpdatePerformer> make(UpdaterItemPtr item,
                                                                     std::shared_ptr<UpdateProcessLogger> logger);
    CustomUpdatePerformer(UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger);

    /// The maker of the in-process installer (tests); empty: `SimpleUpdaterInstaller`.
    static void setInProcessInstallerMakerForTesting(InstallerMaker maker);
    /// Why the unpacked bundle `update` may not replace the application at `installed`, or
    /// nothing: it must carry the installed identifier (`bundleID` when the installed one has
    /// none) and, when the installed one is signed, be signed by the same team.
    [[nodiscard]] static std::optional<UpdaterError> checkUnpackedBundle(const QString &installed, const QString &bundleID,
                                                                         const QString &update);

    void stop() override;
    void report(const UpdatePerformerEvent &event) override;

    void downloaderDidFinish(CustomUpdateDownloader &downloader, const QString &file) override;
    void downloaderDidFail(CustomUpdateDownloader &downloader, const std::optional<platform::Error> &error) override;
    void downloaderDidUpdateProgress(CustomUpdateDownloader &downloader, double progress) override;

    /// The domain of the performer's own check errors.
    static inline const QString Domain = QStringLiteral("CustomUpdatePerformer");

protected:
    void start(const platform::BundlePtr &bundle) override;

private:
    void unarchiveDownloadedFile(const QString &file);
    void installUpdate(const QString &oldApplication, const QString &update, bool privileged);
    void setProgress(double *field, double value);
    [[nodiscard]] bool stopped() const;
    void log(UpdateLogStatus::Kind kind, const QString &text = {});

    mutable std::mutex m_lock;
    bool m_isStopped = false;                                            // guarded by m_lock
    std::shared_ptr<CustomUpdateDownloader> m_downloader;                // guarded by m_lock
    std::shared_ptr<UpdateUnarchiverAsyncPerformer> m_unarchivePerformer; // guarded by m_lock
    UpdateInstallerPtr m_installer;                                      // guarded by m_lock
    QStringList m_tempURLsToRemove;                                      // guarded by m_lock
    double m_downloadProgress = 0.0;                                     // guarded by m_lock
    double m_extractingProgress = 0.0;                                   // guarded by m_lock
    double m_installingProgress = 0.0;                                   // guarded by m_lock
    std::atomic_bool m_finalReported{false};
};

} // namespace purgo
