#include "updates/install/UpdateInstaller.h"

#include "updates/install/UpdateUnarchiver.h"
#include "updates/install/internal/TreeCopy.h"

#include "platform/Trash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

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

int fault(BundleSwap::Step step)
{
    std::lock_guard guard(g_faultLock);
    return g_fault ? g_fault(step) : 0;
}

Error stepError(const QString &what, int err)
{
    return Error::platform(err == ENOENT ? Error::NotFound : Error::IoError,
                           QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err))));
}

bool exchange(const QString &a, const QString &b)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE) == 0;
}

} // namespace

void BundleSwap::setFaultForTesting(std::function<int(Step)> f)
{
    std::lock_guard guard(g_faultLock);
    g_fault = std::move(f);
}

Result<void> BundleSwap::replace(const QString &oldApplication, const QString &update, const Trasher &trash)
{
    const QString old = QDir::cleanPath(oldApplication);
    struct stat st {};
    if (::lstat(QFile::encodeName(old).constData(), &st) != 0)
        return stepError(QStringLiteral("cannot find %1").arg(old), errno);
    if (!S_ISDIR(st.st_mode))
        return Error::platform(Error::InvalidData, QStringLiteral("%1 is not a folder").arg(old));

    // A hidden folder beside the application receives the update under the application's name.
    const QFileInfo info(old);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".update-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return stepError(QStringLiteral("cannot make a folder beside %1").arg(old), errno);
    const QString staging = QFile::decodeName(pattern);
    const QString incoming = staging + QLatin1Char('/') + info.fileName();
    struct Cleanup
    {
        QString folder;
        ~Cleanup()
        {
            if (!folder.isEmpty())
                QDir(folder).removeRecursively();
        }
    } cleanup{staging};

    int err = fault(Step::move);
    bool moved = false;
    if (err == 0) {
        if (::renameat2(AT_FDCWD, QFile::encodeName(update).constData(), AT_FDCWD, QFile::encodeName(incoming).constData(),
                        RENAME_NOREPLACE) == 0)
            moved = true;
        else
            err = errno;
    }
    if (!moved) {
        if (err != EXDEV)
            return stepError(QStringLiteral("cannot move the update beside %1").arg(old), err);
        if (const int copyFault = fault(Step::copy); copyFault != 0)
            return stepError(QStringLiteral("cannot copy the update beside %1").arg(old), copyFault);
        if (Result<void> copied = internal::copyTree(update, incoming); !copied)
            return copied.error();
    }

    // On a failure from here on, a moved update goes back where it was, for another installer.
    const auto giveBack = [&] {
        if (moved)
            (void)::renameat2(AT_FDCWD, QFile::encodeName(incoming).constData(), AT_FDCWD,
                              QFile::encodeName(update).constData(), RENAME_NOREPLACE);
    };
    if (const int swapFault = fault(Step::swap); swapFault != 0) {
        giveBack();
        return stepError(QStringLiteral("cannot swap %1").arg(old), swapFault);
    }
    if (!exchange(incoming, old)) {
        const int swapErr = errno;
        giveBack();
        return stepError(QStringLiteral("cannot swap %1").arg(old), swapErr);
    }

    // The old application now lies in the hidden folder under its own name.
    const int trashFault = fault(Step::trash);
    const Result<QString> trashed = trashFault != 0 ? Result<QString>(stepError(QStringLiteral("cannot move to the Trash"), trashFault))
                                                    : trash(incoming);
    if (!trashed) {
        if (!exchange(incoming, old)) {
            cleanup.folder.clear(); // keep the old application where it lies now
            return Error::platform(Error::IoError, QStringLiteral("cannot put %1 back: the old application lies at %2")
                                                       .arg(old, incoming));
        }
        giveBack();
        return trashed.error();
    }
    return {};
}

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
    ramp.stopAndWait();
    if (!replaced) {
        completion(false, replaced.error());
        return;
    }
    if (progress)
        progress(1.0);
    completion(true, std::nullopt);
}

} // namespace purgo
