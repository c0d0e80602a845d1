/*
 * Puts an update in the place of the installed application and hands out the installer used when
 * that needs more rights. SimpleUpdaterInstaller::install calls BundleSwap::replace, which opens
 * both parent folders and passes the descriptors to replaceAt, where the disk work is done. A step
 * that fails there is undone in reverse order as far as the disk allows, and a local destructor
 * clears the hidden folder. The test fault and the privileged maker are process-wide, each behind
 * its own mutex. The maker has to be set before makePrivileged is called, or the caller gets an
 * installer that only reports failure.
 */
#include "engine/updates-install/UpdateInstaller.h"

#include "engine/updates-core/UpdaterTypes.h"
#include "engine/updates-install/UpdateUnarchiver.h"
#include "engine/updates-install/internal/TreeCopy.h"

#include "platform/OwnedFd.h"
#include "platform/Trash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace purgo {

using platform::Error;
using platform::Result;

namespace {

std::mutex g_faultLock;
std::function<int(BundleSwap::Step)> g_fault; // guarded by g_faultLock

// Holds the lock while the hook runs, so a hook that called setFaultForTesting would deadlock.
// With no hook set it answers 0 and the real step goes ahead.
int fault(BundleSwap::Step step)
{
    std::lock_guard guard(g_faultLock);
    return g_fault ? g_fault(step) : 0;
}

Error stepError(const QString &what, int err)
{
    // Only ENOENT becomes NotFound; any other errno, such as EACCES, is reported as IoError, with
    // the system's text after the colon.
    return Error::platform(err == ENOENT ? Error::NotFound : Error::IoError,
                           QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err))));
}

// Both names must exist and lie on one file system. The kernel trades them atomically, so no other
// process can see the application's name empty in between.
bool exchange(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to)
{
    return ::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_EXCHANGE) == 0;
}

// Looks at the item itself, not at a link's target. A name that is gone gives nothing, which
// compares unequal to any identity and so counts as changed in replaceAt.
std::optional<BundleSwap::Identity> identityAt(int folder, const QByteArray &name)
{
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return BundleSwap::Identity{st.st_dev, st.st_ino};
}

using SwapFd = platform::OwnedFd;

} // namespace

void BundleSwap::setFaultForTesting(std::function<int(Step)> f)
{
    std::lock_guard guard(g_faultLock);
    g_fault = std::move(f);
}

Result<void> BundleSwap::replace(const QString &oldApplication, const QString &update, const Trasher &trash)
{
    // Cleaning drops a trailing slash, which would leave fileName() empty: "/opt/App.app/" becomes
    // "/opt/App.app", split below into the folder "/opt" and the name "App.app".
    const QString old = QDir::cleanPath(oldApplication);
    const QFileInfo oldInfo(old);
    const QFileInfo updateInfo(QDir::cleanPath(update));
    const SwapFd oldFolder(::open(QFile::encodeName(oldInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (oldFolder.fd < 0)
        return stepError(QStringLiteral("cannot find %1").arg(old), errno);
    const SwapFd updateFolder(::open(QFile::encodeName(updateInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (updateFolder.fd < 0)
        return stepError(QStringLiteral("cannot move the update beside %1").arg(old), errno);
    // This trasher works by path, so the descriptor and name that replaceAt offers are dropped.
    return replaceAt(Place{oldFolder.fd, QFile::encodeName(oldInfo.fileName())}, Place{updateFolder.fd, QFile::encodeName(updateInfo.fileName())},
                     old, [&](int, const QByteArray &, const QString &path) { return trash(path); });
}

Result<void> BundleSwap::replaceAt(const Place &oldApplication, const Place &update, const QString &oldPath,
                                   const PlaceTrasher &trash, const std::optional<Identity> &expected)
{
    const QString &old = oldPath;
    const int folder = oldApplication.folderFd;
    const QByteArray &name = oldApplication.name;
    struct stat st {};
    // A symbolic link is not followed, so a link in the application's place fails the folder test
    // below.
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return stepError(QStringLiteral("cannot find %1").arg(old), errno);
    if (!S_ISDIR(st.st_mode))
        return Error::platform(Error::InvalidData, QStringLiteral("%1 is not a folder").arg(old));
    // Kept for the comparison after the swap, even when the caller gave no expected identity.
    const Identity checked{st.st_dev, st.st_ino};
    if (expected && *expected != checked)
        return Error::platform(Error::InvalidData, QStringLiteral("%1 is no longer the application that was checked").arg(old));

    // A hidden folder beside the application receives the update under the application's name.
    QByteArray stagingName;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100 && stagingName.isEmpty(); ++attempt) {
        QByteArray candidate = "." + name + ".update-";
        // sizeof counts the closing NUL, so 1 is taken off and bounded() draws an index from 0 to
        // 61. For "App.app" a candidate looks like ".App.app.update-k3ZbQ9".
        for (int i = 0; i < 6; ++i)
            candidate += letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
        // mkdirat fails on a taken name instead of reusing it, so the folder is new and made by
        // this call. Only EEXIST earns another try.
        if (::mkdirat(folder, candidate.constData(), 0700) == 0)
            stagingName = candidate;
        else if (errno != EEXIST)
            return stepError(QStringLiteral("cannot make a folder beside %1").arg(old), errno);
    }
    if (stagingName.isEmpty())
        return stepError(QStringLiteral("cannot make a folder beside %1").arg(old), EEXIST);
    const QString stagingPath = QFileInfo(old).absolutePath() + QLatin1Char('/') + QFile::decodeName(stagingName);
    const QString incomingPath = stagingPath + QLatin1Char('/') + QFile::decodeName(name);
    // Runs on every return from here on and deletes whatever the hidden folder still holds.
    // Anything worth keeping must be moved out first, or the name cleared to leave the folder
    // standing.
    struct Cleanup
    {
        int folder;
        QByteArray name;
        ~Cleanup()
        {
            if (!name.isEmpty())
                internal::removeTreeAt(folder, name);
        }
    } cleanup{folder, stagingName};
    const SwapFd staging(::openat(folder, stagingName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (staging.fd < 0)
        return stepError(QStringLiteral("cannot make a folder beside %1").arg(old), errno);

    // A test that injects EXDEV here skips the rename and reaches the copy path without needing a
    // second file system.
    int err = fault(Step::move);
    bool moved = false;
    if (err == 0) {
        // The update takes the application's name here, even if its own differs, so the exchange
        // below uses one name on both sides.
        if (::renameat2(update.folderFd, update.name.constData(), staging.fd, name.constData(), RENAME_NOREPLACE) == 0)
            moved = true;
        else
            err = errno;
    }
    if (!moved) {
        // A rename cannot cross file systems, and only that error is answered with a copy. The
        // source then stays where it is, and moved stays false so that giveBack does nothing.
        if (err != EXDEV)
            return stepError(QStringLiteral("cannot move the update beside %1").arg(old), err);
        if (const int copyFault = fault(Step::copy); copyFault != 0)
            return stepError(QStringLiteral("cannot copy the update beside %1").arg(old), copyFault);
        if (Result<void> copied = internal::copyTreeAt(update.folderFd, update.name, staging.fd, name); !copied)
            return copied.error();
    }

    // On a failure from here on, a moved update goes back where it was, for another installer.
    const auto giveBack = [&] {
        // Expects the update in the hidden folder, so it may run only before the exchange or after
        // the exchange has been reversed.
        if (moved)
            (void)::renameat2(staging.fd, name.constData(), update.folderFd, update.name.constData(), RENAME_NOREPLACE);
    };
    if (const int swapFault = fault(Step::swap); swapFault != 0) {
        giveBack();
        return stepError(QStringLiteral("cannot swap %1").arg(old), swapFault);
    }
    if (!exchange(staging.fd, name, folder, name)) {
        // Saved first, since the rename in giveBack can overwrite errno.
        const int swapErr = errno;
        giveBack();
        return stepError(QStringLiteral("cannot swap %1").arg(old), swapErr);
    }
    // What came out is the application that was there at the start: a name swapped for another
    // item meanwhile goes back.
    if (identityAt(staging.fd, name) != checked) {
        if (!exchange(staging.fd, name, folder, name)) {
            // The hidden folder now holds an item that is not the checked application; clearing
            // the name keeps the cleanup from deleting it.
            cleanup.name.clear();
            return Error::platform(Error::IoError, QStringLiteral("cannot put %1 back: the item that was there lies at %2")
                                                       .arg(old, incomingPath));
        }
        giveBack();
        return Error::platform(Error::InvalidData, QStringLiteral("%1 changed while it was replaced").arg(old));
    }

    // The old application now lies in the hidden folder under its own name.
    const int trashFault = fault(Step::trash);
    // A trasher that reports success must have moved the item out, because the cleanup deletes
    // what is left in the hidden folder.
    const Result<QString> trashed = trashFault != 0 ? Result<QString>(stepError(QStringLiteral("cannot move to the Trash"), trashFault))
                                                    : trash(staging.fd, name, incomingPath);
    if (!trashed) {
        if (!exchange(staging.fd, name, folder, name)) {
            cleanup.name.clear(); // keep the old application where it lies now
            return Error::platform(Error::IoError, QStringLiteral("cannot put %1 back: the old application lies at %2")
                                                       .arg(old, incomingPath));
        }
        giveBack();
        return trashed.error();
    }
    return {};
}

// Works on the caller's thread and calls the completion before it returns, once on each path. The
// receipt is not used.
void SimpleUpdaterInstaller::install(const QString &oldApplication, const QString &update, const std::optional<QString> &,
                                     Completion completion, Progress progress)
{
    if (!QFileInfo::exists(oldApplication)) {
        completion(false, stepError(QStringLiteral("cannot find %1").arg(oldApplication), ENOENT));
        return;
    }
    if (progress)
        progress(0.2);
    UpdateProgressRamp ramp(0.2, progress);
    const Result<void> replaced = BundleSwap::replace(oldApplication, update, [](const QString &path) {
        return platform::Trash::moveToTrash(path);
    });
    // Stopped on success and failure alike, ahead of the final 1.0 and the completion.
    ramp.stopAndWait();
    if (!replaced) {
        completion(false, replaced.error());
        return;
    }
    if (progress)
        progress(1.0);
    completion(true, std::nullopt);
}

// UpdateInstallerFactory -------------------------------------------------------------------------

namespace {

std::mutex g_privilegedMakerLock;
UpdateInstallerFactory::Maker g_privilegedMaker; // guarded by g_privilegedMakerLock

/// What stands in for a privileged installer when none is wired.
class MissingPrivilegedInstaller final : public UpdateInstaller
{
public:
    void install(const QString &, const QString &, const std::optional<QString> &, Completion completion, Progress) override
    {
        completion(false, UpdaterError(UpdaterError::Kind::CIFailedInstallHelper).toError());
    }
    void stop() override {}
    [[nodiscard]] bool isPrivileged() const override { return true; }
};

} // namespace

// An empty maker takes the setting away again, and makePrivileged then falls back to
// MissingPrivilegedInstaller.
void UpdateInstallerFactory::setPrivilegedMaker(Maker maker)
{
    std::lock_guard guard(g_privilegedMakerLock);
    g_privilegedMaker = std::move(maker);
}

bool UpdateInstallerFactory::hasPrivilegedMaker()
{
    std::lock_guard guard(g_privilegedMakerLock);
    return bool(g_privilegedMaker);
}

UpdateInstallerPtr UpdateInstallerFactory::makePrivileged()
{
    Maker maker;
    {
        // The maker is copied under the lock but called after its release, so it may use this
        // factory itself without a deadlock, and a slow one does not hold up other callers.
        std::lock_guard guard(g_privilegedMakerLock);
        maker = g_privilegedMaker;
    }
    return maker ? maker() : std::make_shared<MissingPrivilegedInstaller>();
}

} // namespace purgo
