#include "platform/StagedMove.h"

#include "platform/OwnedFd.h"
#include "platform/SystemError.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo::platform {

namespace {

/// The item's name inside the private folder.
constexpr char StagedItemName[] = "item";

struct StagedMovePause
{
    std::mutex lock;
    std::function<void(StagedMove::Step)> pause;
};

StagedMovePause &stagedMovePause()
{
    static StagedMovePause state;
    return state;
}

void pauseAt(StagedMove::Step step)
{
    std::function<void(StagedMove::Step)> pause;
    {
        std::lock_guard guard(stagedMovePause().lock);
        pause = stagedMovePause().pause;
    }
    if (pause)
        pause(step);
}

QByteArray randomHex(int bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return random.toHex();
}

/// A folder of the running user's, open to nobody else, made in `parentFd`; its name in `name`.
Result<int> makeStagingFolder(int parentFd, const QString &parentPath, QByteArray *name)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        *name = ".purgo-restoring-" + randomHex(8);
        if (::mkdirat(parentFd, name->constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return internal::systemError(errno, parentPath);
        }
        OwnedFd folder(::openat(parentFd, name->constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0)
            return internal::systemError(errno, parentPath);
        if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
            return Error::platform(Error::PermissionDenied,
                                   QStringLiteral("%1: the folder made for the move is not private").arg(parentPath));
        return std::exchange(folder.fd, -1);
    }
    return Error::platform(Error::AlreadyExists, QStringLiteral("%1: no name is free for a private folder").arg(parentPath));
}

/// `name` with `tag` before its extension ("job.plist" → "job 1a2b3c4d.plist").
QByteArray taggedName(const QByteArray &name, const QByteArray &tag)
{
    const QByteArray kept = name.left(200);
    const qsizetype dot = kept.lastIndexOf('.');
    if (dot <= 0)
        return kept + ' ' + tag;
    return kept.left(dot) + ' ' + tag + kept.mid(dot);
}

/// Moves the staged item back into the source folder: under `preferred` when that is free, else
/// under a fresh name nobody could have guessed. The name it took; nothing when it stayed.
std::optional<QByteArray> putBackInSource(int privateFd, int sourceFd, const QByteArray &preferred)
{
    if (::renameat2(privateFd, StagedItemName, sourceFd, preferred.constData(), RENAME_NOREPLACE) == 0)
        return preferred;
    for (int attempt = 0; attempt < 8 && errno == EEXIST; ++attempt) {
        const QByteArray fresh = taggedName(preferred, randomHex(4));
        if (::renameat2(privateFd, StagedItemName, sourceFd, fresh.constData(), RENAME_NOREPLACE) == 0)
            return fresh;
    }
    return std::nullopt;
}

} // namespace

void StagedMove::setPauseForTesting(std::function<void(Step)> pause)
{
    std::lock_guard guard(stagedMovePause().lock);
    stagedMovePause().pause = std::move(pause);
}

Result<void> StagedMove::move(const Place &from, const Place &to, const std::function<bool(int, const QByteArray &)> &isExpected,
                              Outcome *outcome)
{
    const QString destinationFolder = to.path.left(to.path.lastIndexOf(QLatin1Char('/')));
    QByteArray privateName;
    const Result<int> made = makeStagingFolder(to.folderFd, destinationFolder, &privateName);
    if (!made)
        return made.error();
    const OwnedFd privateFolder(*made);
    const auto removePrivateFolder = [&] { (void)::unlinkat(to.folderFd, privateName.constData(), AT_REMOVEDIR); };

    pauseAt(Step::privateFolderMade);
    if (::renameat2(from.folderFd, from.name.constData(), privateFolder.fd, StagedItemName, RENAME_NOREPLACE) != 0) {
        const int error = errno;
        removePrivateFolder();
        return internal::systemError(error, from.path);
    }
    pauseAt(Step::takenIn);

    // Whatever does not take its place leaves the private folder for the source, or is kept there.
    const auto sendBack = [&](const QString &why) -> QString {
        Outcome where;
        if (const std::optional<QByteArray> name = putBackInSource(privateFolder.fd, from.folderFd, from.name)) {
            where.backInSourceAs = *name;
            removePrivateFolder();
        } else {
            where.keptIn = destinationFolder + QLatin1Char('/') + QFile::decodeName(privateName);
        }
        if (outcome)
            *outcome = where;
        const QString place = where.keptIn.isEmpty() ? QStringLiteral("it went back as ") + QFile::decodeName(where.backInSourceAs)
                                                     : QStringLiteral("it is kept in ") + where.keptIn;
        return why + QStringLiteral("; ") + place;
    };

    if (!isExpected(privateFolder.fd, QByteArray(StagedItemName)))
        return Error::platform(Error::PermissionDenied,
                               QStringLiteral("%1: %2").arg(from.path, sendBack(QStringLiteral("it changed while it was put back"))));
    if (::renameat2(privateFolder.fd, StagedItemName, to.folderFd, to.name.constData(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == EEXIST)
            return Error::platform(Error::AlreadyExists,
                                   QStringLiteral("%1: %2").arg(to.path, sendBack(QStringLiteral("something is there"))));
        const Error failed = internal::systemError(error, to.path);
        return Error(failed.domain(), failed.code(), sendBack(failed.message()));
    }
    removePrivateFolder();
    return {};
}

} // namespace purgo::platform
