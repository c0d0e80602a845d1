/*
 * Drives one update through download, unpacking, checks and installation, each stage started from
 * the completion of the one before. The callbacks arrive on other threads, so the stop flag, the
 * current worker object, the temporary folders and the three progress values share m_lock, which
 * is released before any report. stop() sets the flag and passes the request to the stage at work,
 * while later stages test the flag before they begin. Every outcome goes through report(), which
 * lets one final event pass and removes the temporary folders first.
 */
#include "engine/updates-install/CustomUpdatePerformer.h"

#include "engine/updates-core/ApplicationUpdate.h"

#include "platform/Bundle.h"
#include "platform/CodeSigning.h"
#include "platform/TempDir.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcCustomUpdate, "purgo.updates.custom")

namespace purgo {

using platform::Error;

namespace {

// Guards the maker below, which a test may replace while a performer on another thread is calling
// it.
std::mutex g_makersLock;
CustomUpdatePerformer::InstallerMaker g_inProcessMaker;  // guarded by g_makersLock

// Empty both when there is no bundle at the path and when the bundle has no identifier;
// checkUnpackedBundle treats the two alike.
QString bundleIdentifierOf(const QString &path)
{
    const platform::BundlePtr bundle = platform::Bundle::atPath(path);
    return bundle ? bundle->bundleIdentifier() : QString();
}

} // namespace

std::shared_ptr<CustomUpdatePerformer> CustomUpdatePerformer::make(UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger)
{
    return std::make_shared<CustomUpdatePerformer>(std::move(item), std::move(logger));
}

CustomUpdatePerformer::CustomUpdatePerformer(UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger)
    : BaseUpdatePerformer(std::move(item), std::move(logger))
{
}

void CustomUpdatePerformer::setInProcessInstallerMakerForTesting(InstallerMaker maker)
{
    std::lock_guard guard(g_makersLock);
    g_inProcessMaker = std::move(maker);
}

void CustomUpdatePerformer::log(UpdateLogStatus::Kind kind, const QString &text)
{
    if (logger())
        logger()->logProcessStatus(UpdateLogStatus{kind, text, std::nullopt}, item());
}

bool CustomUpdatePerformer::stopped() const
{
    std::lock_guard guard(m_lock);
    return m_isStopped;
}

// Stores one stage's share and reports the mean of the three. With the download at 1.0, unpacking
// at 0.5 and installation at 0.0 the total is 1.5 / 3 = 0.5. The field pointer must point to one
// of the members guarded by m_lock, since it is written under that lock. After a stop nothing more
// is reported.
void CustomUpdatePerformer::setProgress(double *field, double value)
{
    double total = 0.0;
    {
        std::lock_guard guard(m_lock);
        *field = value;
        if (m_isStopped)
            return;
        total = (m_downloadProgress + m_extractingProgress + m_installingProgress) / 3.0;
    }
    // Sent with the lock released: whoever receives the event may call stop(), which takes m_lock,
    // and the mutex is not recursive.
    report(UpdatePerformerEvent::progressed(total));
}

void CustomUpdatePerformer::start(const platform::BundlePtr &)
{
    log(UpdateLogStatus::Kind::started);
    const std::optional<QUrl> url = item()->updateDownloadURL();
    if (!url) {
        report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::CINoDownloadURL)));
        return;
    }
    log(UpdateLogStatus::Kind::startDownloading);
    // Only the digest the file is checked against is computed.
    const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(item());
    // An item that is not an ApplicationUpdate, or one without a digest, gives nothing here. The
    // downloader then gets an empty algorithm name and computes no digest, and downloaderDidFinish
    // skips the comparison.
    const std::optional<DownloadDigest> expected = update ? update->downloadDigest() : std::nullopt;
    // The downloader holds this performer weakly while the performer holds the downloader
    // strongly, so the two do not keep each other alive.
    auto downloader = CustomUpdateDownloader::make(*url, expected ? expected->algorithm : QString(), weak_from_this());
    {
        std::lock_guard guard(m_lock);
        // Tested under the same lock that stores the downloader: either stop() came first and
        // nothing is started, or it finds the downloader in m_downloader.
        if (m_isStopped)
            return; // stop() has reported already
        m_downloader = downloader;
    }
    downloader->start();
}

void CustomUpdatePerformer::downloaderDidFinish(CustomUpdateDownloader &downloader, const QString &file)
{
    {
        std::lock_guard guard(m_lock);
        m_downloader.reset();
        // Starts the list of folders to remove; the unpacking folder is appended later. It has to
        // be filled before the digest check, because a refusal there ends in report(), which
        // deletes what is listed.
        m_tempURLsToRemove = {downloader.folder()};
    }
    const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(item());
    if (const std::optional<DownloadDigest> expected = update ? update->downloadDigest() : std::nullopt) {
        // An undecodable digest (empty) matches no file, nor does one not computed (an unknown
        // algorithm): such a download is refused.
        const QByteArray actual = downloader.digest(expected->algorithm);
        // The two byte strings are compared whole. The empty tests come first because two empty
        // values would otherwise count as equal.
        if (expected->expected.isEmpty() || actual.isEmpty() || actual != expected->expected) {
            report(UpdatePerformerEvent::failed(UpdaterError(
                UpdaterError::Kind::CIDownloadFailed,
                Error(Domain, 1, QStringLiteral("The downloaded file does not match the feed's %1 digest").arg(expected->algorithm)))));
            return;
        }
    }
    unarchiveDownloadedFile(file);
}

void CustomUpdatePerformer::downloaderDidFail(CustomUpdateDownloader &, const std::optional<platform::Error> &error)
{
    {
        std::lock_guard guard(m_lock);
        m_downloader.reset();
    }
    // The downloader's cancelled pair becomes the cancelled kind, so a stop by the user is not
    // shown as a failed download. All other errors are kept inside CIDownloadFailed.
    if (error && error->domain() == CustomUpdateDownloader::CancelledDomain && error->code() == CustomUpdateDownloader::CancelledCode)
        report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::cancelled)));
    else
        report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::CIDownloadFailed, error)));
}

void CustomUpdatePerformer::downloaderDidUpdateProgress(CustomUpdateDownloader &, double progress)
{
    setProgress(&m_downloadProgress, progress);
}

// The archive type comes from the extension of the downloaded file, which is why safeFileName
// keeps the extension when it shortens a name. The folder is listed for removal as soon as it
// exists, so every later exit through report() also cleans it up.
void CustomUpdatePerformer::unarchiveDownloadedFile(const QString &file)
{
    const platform::Result<QString> folder = platform::TempDir::createFolder(QStringLiteral("unpack-"));
    {
        std::lock_guard guard(m_lock);
        if (folder)
            m_tempURLsToRemove.append(*folder);
    }
    const std::optional<UpdateFileType> type = updateFileTypeFromExtension(lastPathExtension(file));
    if (!type) {
        report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::CIUnsupportedUpdateFileType)));
        return;
    }
    if (!folder) {
        report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::CIUnarhiveError, folder.error())));
        return;
    }
    log(UpdateLogStatus::Kind::startExtracting);
    auto unarchiver = std::make_shared<UpdateUnarchiverAsyncPerformer>(*type);
    {
        std::lock_guard guard(m_lock);
        // stop() found neither a downloader nor an unarchiver in this case and reports the
        // cancellation itself, so a silent return is enough.
        if (m_isStopped)
            return;
        m_unarchivePerformer = unarchiver;
    }
    // m_unarchivePerformer is owned by this object, so callbacks with a strong reference could
    // form a cycle. If the performer is gone by the time they run, they do nothing.
    const std::weak_ptr<CustomUpdatePerformer> weak = weak_from_this();
    unarchiver->unarchive(
        file, *folder,
        [weak](double part) {
            if (auto self = weak.lock())
                self->setProgress(&self->m_extractingProgress, part);
        },
        [weak](const std::optional<QString> &unpacked, const std::optional<Error> &error) {
            auto self = weak.lock();
            if (!self)
                return;
            {
                std::lock_guard guard(self->m_lock);
                // After a stop the cancellation is reported from stop(), so a late result, good or
                // bad, is dropped and no installation begins.
                if (self->m_isStopped)
                    return;
                self->m_unarchivePerformer.reset();
            }
            if (unpacked)
                self->installUpdate(self->item()->path(), *unpacked, false);
            else
                self->report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::CIUnarhiveError, error)));
        });
}

std::optional<UpdaterError> CustomUpdatePerformer::checkUnpackedBundle(const QString &installed, const QString &bundleID,
                                                                       const QString &update)
{
    // The identifier of the installed bundle takes precedence over the one the item carries, which
    // serves when the installed bundle yields none. The comparison is exact: for "org.example.app"
    // an update with "org.example.app.beta" is refused. If both sources are empty the update is
    // refused too, as there is nothing to match.
    const QString wantedId = bundleIdentifierOf(installed).isEmpty() ? bundleID : bundleIdentifierOf(installed);
    const QString foundId = bundleIdentifierOf(update);
    if (wantedId.isEmpty() || foundId != wantedId)
        return UpdaterError(UpdaterError::Kind::CIUpdateError,
                            Error(Domain, 2, QStringLiteral("The update is another application (%1, not %2)").arg(foundId, wantedId)));
    if (const std::optional<platform::CodeSignature> signature = platform::CodeSigning::signature(installed)) {
        const std::optional<platform::CodeSignature> incoming = platform::CodeSigning::signature(update);
        // Applies when the installed application has a signature: the update then needs one as
        // well, with an equal team identifier.
        if (!incoming || incoming->teamIdentifier != signature->teamIdentifier)
            return UpdaterError(UpdaterError::Kind::CIUpdateError,
                                Error(Domain, 3, QStringLiteral("The update is not signed by the team of the installed application")));
    }
    return std::nullopt;
}

// Chooses the installer from the extension and the privileged flag. An "app" with the flag false
// goes to the in-process installer; an "app" with the flag true, or a "pkg", goes to the
// privileged one; anything else with the flag false gets none and is reported as unsupported. The
// method calls itself with the flag true when the in-process installer fails, so the bundle checks
// run again before the second attempt.
void CustomUpdatePerformer::installUpdate(const QString &oldApplication, const QString &update, bool privileged)
{
    const QString extension = lastPathExtension(update);
    if (extension == QLatin1String("app")) {
        if (std::optional<UpdaterError> refused = checkUnpackedBundle(item()->path(), item()->bundleID(), update)) {
            report(UpdatePerformerEvent::failed(*refused));
            return;
        }
        if (!MinOsVersionChecker::canRunBundle(QUrl::fromLocalFile(update))) {
            report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::oldMacOSVersion)));
            return;
        }
    }
    UpdateInstallerPtr installer;
    if (!privileged && extension != QLatin1String("pkg")) {
        if (extension == QLatin1String("app")) {
            // The lock also covers the call of the maker, so a maker must not call
            // setInProcessInstallerMakerForTesting, which takes the same lock.
            std::lock_guard guard(g_makersLock);
            installer = g_inProcessMaker ? g_inProcessMaker() : std::make_shared<SimpleUpdaterInstaller>();
        }
    } else {
        installer = UpdateInstallerFactory::makePrivileged();
    }
    if (!installer) {
        report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::CIUnsupportedUpdateFileType)));
        return;
    }
    {
        std::lock_guard guard(m_lock);
        if (m_isStopped)
            return; // stop() has reported already
        m_installer = installer;
    }
    // Asked of the installer itself rather than taken from the parameter, since a "pkg" is
    // installed with privileges even when the parameter is false. The completion uses it to decide
    // whether a second attempt is left.
    const bool isPrivileged = installer->isPrivileged();
    log(UpdateLogStatus::Kind::startInstalling,
        QStringLiteral("privileged = ") + (isPrivileged ? QStringLiteral("true") : QStringLiteral("false")));

    // The installer is kept in m_installer, so its callbacks hold the performer weakly for the
    // same reason as the unarchiver's.
    const std::weak_ptr<CustomUpdatePerformer> weak = weak_from_this();
    installer->install(
        oldApplication, update, std::nullopt,
        [weak, oldApplication, update, isPrivileged](bool success, const std::optional<Error> &error) {
            auto self = weak.lock();
            if (!self)
                return;
            // Success is tested before the stop flag: a stop that came too late to prevent the
            // replacement still yields the updated event.
            if (success) {
                self->checkInstalledVersion(QUrl::fromLocalFile(oldApplication));
                self->report(UpdatePerformerEvent::successfullyUpdated(self->item()->updateVersion()));
                return;
            }
            // Must come before the fallback below; otherwise stopping the in-process installer
            // would look like a failure and start the privileged one.
            if (self->stopped()) {
                self->report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::cancelled)));
                return;
            }
            if (!isPrivileged) {
                qCInfo(lcCustomUpdate) << "in-process installation failed:" << (error ? error->message() : QString());
                self->installUpdate(oldApplication, update, true);
                return;
            }
            if (error) {
                // The privileged installer packs an UpdaterError into a plain Error. If it can be
                // unpacked, its own kind is reported; otherwise the error is wrapped as
                // CIUpdateError.
                if (std::optional<UpdaterError> updaterError = UpdaterError::fromError(*error)) {
                    self->report(UpdatePerformerEvent::failed(*updaterError));
                    return;
                }
            }
            self->report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::CIUpdateError, error)));
        },
        [weak](double part) {
            if (auto self = weak.lock())
                self->setProgress(&self->m_installingProgress, part);
        });
}

// A second call does nothing. The stages are tried in the order they run, and the first one found
// at work receives the stop. When none is, the cancellation is reported directly.
void CustomUpdatePerformer::stop()
{
    std::shared_ptr<CustomUpdateDownloader> downloader;
    std::shared_ptr<UpdateUnarchiverAsyncPerformer> unarchiver;
    UpdateInstallerPtr installer;
    {
        std::lock_guard guard(m_lock);
        if (m_isStopped)
            return;
        m_isStopped = true;
        // Copied under the lock and used after it: the calls below can lead to callbacks that take
        // m_lock, and the copies keep the objects alive if a callback resets the members
        // meanwhile.
        downloader = m_downloader;
        unarchiver = m_unarchivePerformer;
        installer = m_installer;
    }
    if (downloader && downloader->isDownloading()) {
        downloader->cancel(); // reported through the downloader's cancelled failure
        return;
    }
    if (unarchiver && unarchiver->isProcessing()) {
        unarchiver->stop();
        report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::cancelled)));
        return;
    }
    if (installer) {
        installer->stop(); // its completion reports the outcome
        return;
    }
    report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::cancelled)));
}

void CustomUpdatePerformer::report(const UpdatePerformerEvent &event)
{
    using Kind = UpdatePerformerEvent::Kind;
    if (event.kind == Kind::successfullyUpdated || event.kind == Kind::failed) {
        // The atomic exchange picks one winner when stop() and a worker thread report an end at
        // the same moment; the loser's event is dropped. Progress that arrives after the end is
        // dropped below.
        if (m_finalReported.exchange(true))
            return; // one final event per performer
        QStringList remove;
        {
            std::lock_guard guard(m_lock);
            // Copied so that the deletion, which can take long, runs without the lock. The folders
            // are gone before the event is passed on, so its receiver must not count on files in
            // them.
            remove = m_tempURLsToRemove;
        }
        for (const QString &path : remove)
            QDir(path).removeRecursively();
    } else if (m_finalReported) {
        return;
    }
    BaseUpdatePerformer::report(event);
}

} // namespace purgo
