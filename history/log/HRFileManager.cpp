/*
 * Answers the history's questions about files: how much space an item takes, what a folder holds,
 * whether something is at a path, and moving an item to the Trash. A size request reads the item's
 * facts first; a plain file is answered from them, and a folder goes to a calculator made for that
 * one measurement. The calculator comes from an installed factory or, failing that, from the walk
 * defined here, which lists one folder at a time. The factory is the only state shared between
 * calls, and a mutex guards it. Only the size calls that return a result report errors; the others
 * turn a failure into zero, an empty list, false or a debug message.
 */
#include "history/log/HRFileManager.h"

#include "platform/FileSystem.h"
#include "platform/Trash.h"
#include "utilities/LimitedTimePerformerBridge.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcHistoryFiles, "purgo.history.files")

/// What one folder holds: the allocated bytes of its files and its sub-folders on the same volume.
struct FolderListing
{
    quint64 bytes = 0;
    std::vector<QByteArray> subfolders;
};

/// Reads one folder (never following a link) and fills `listing`; false when it cannot be opened.
bool listFolderForSize(const QByteArray &path, dev_t device, FolderListing &listing)
{
    // O_NOFOLLOW matters even though the caller has checked the entry: if a link has taken the
    // folder's place since, the open fails instead of leading out of the tree.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // On success the stream owns the descriptor and closedir releases it; only on failure must it
    // be closed by hand.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st {};
        // Looks the name up relative to the open folder, so a renamed parent does not matter. An
        // entry that vanished since it was listed is skipped.
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))
            continue;
        // A folder adds no bytes for itself, only through the files found when it is listed in
        // turn.
        if (S_ISDIR(st.st_mode)) {
            // Another volume mounted inside the folder is not entered.
            if (st.st_dev == device)
                listing.subfolders.push_back(path + '/' + name);
            continue;
        }
        if (std::strcmp(name, ".DS_Store") == 0)
            continue;
        // st_blocks counts units of 512 bytes whatever the volume's block size: 8 blocks are 4096
        // bytes, even for a file of 10 bytes.
        listing.bytes += quint64(st.st_blocks) * 512;
    }
    ::closedir(dir);
    return true;
}

std::mutex &calculatorFactoryLock()
{
    static std::mutex lock;
    return lock;
}

// Read or replace the factory only while holding calculatorFactoryLock().
HRFileManagerImpl::CalculatorFactory &installedCalculatorFactory()
{
    static HRFileManagerImpl::CalculatorFactory factory;
    return factory;
}

LightDirSizeCalculatorPtr makeDirSizeCalculator(bool withTimeout)
{
    HRFileManagerImpl::CalculatorFactory factory;
    {
        // The factory is copied under the lock and called after it is released, so a slow factory
        // holds up nobody and one that installs another cannot deadlock.
        std::lock_guard guard(calculatorFactoryLock());
        factory = installedCalculatorFactory();
    }
    LightDirSizeCalculatorPtr calculator = factory ? factory(withTimeout) : nullptr;
    return calculator ? calculator : std::make_shared<WalkingDirSizeCalculator>(withTimeout);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// WalkingDirSizeCalculator

quint64 WalkingDirSizeCalculator::calculateSizeOfDirectory(const QString &path)
{
    const QByteArray root = QFile::encodeName(path);
    struct stat rootStat {};
    // lstat does not follow a link, so a path that is itself a link to a folder measures as 0.
    if (root.isEmpty() || ::lstat(root.constData(), &rootStat) != 0 || !S_ISDIR(rootStat.st_mode))
        return 0;
    const dev_t device = rootStat.st_dev;
    quint64 total = 0;
    // An explicit stack, so that a deep tree cannot exhaust the thread's stack.
    std::vector<QByteArray> pending{root};
    while (!pending.empty()) {
        const QByteArray folder = std::move(pending.back());
        pending.pop_back();
        FolderListing listing;
        if (m_withTimeout) {
            // A late listing is dropped by the performer; the worker owns what it fills.
            auto result = std::make_shared<FolderListing>();
            // The worker answers 1 for a listed folder and 0 for one it could not open; -1 stands
            // for a missed limit.
            const std::int32_t done = LimitedTimePerformerBridge::calculateIntWithMaxTime(
                FolderTimeLimit, -1, [result, folder, device]() -> std::int32_t {
                    return listFolderForSize(folder, device, *result) ? 1 : 0;
                });
            // Skipping a folder also leaves out everything below it, since its sub-folders never
            // reach the stack.
            if (done != 1)
                continue;
            listing = std::move(*result);
        } else if (!listFolderForSize(folder, device, listing)) {
            continue;
        }
        total += listing.bytes;
        for (QByteArray &sub : listing.subfolders)
            pending.push_back(std::move(sub));
    }
    return total;
}

// ---------------------------------------------------------------------------------------------
// HRFileManagerImpl

platform::Result<quint64> HRFileManagerImpl::sizeOfPath(const std::optional<QString> &path)
{
    // A missing path counts as zero here, whereas size() would report an empty one as an error.
    if (!path || path->isEmpty())
        return quint64(0);
    return size(QUrl::fromLocalFile(*path));
}

// The order is whatever the file system gives, because sorting is off. The System filter also lets
// in sockets, pipes and dangling links.
QList<QUrl> HRFileManagerImpl::contentsOfDirectory(const QUrl &at)
{
    QList<QUrl> urls;
    const QString folder = at.toLocalFile();
    if (folder.isEmpty())
        return urls;
    const QDir dir(folder);
    if (!dir.exists())
        return urls;
    // Hidden entries are left out (QDir lists them only when asked).
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    urls.reserve(names.size());
    for (const QString &name : names)
        urls.append(QUrl::fromLocalFile(dir.filePath(name)));
    return urls;
}

bool HRFileManagerImpl::fileExists(const QUrl &at)
{
    // A link is the item itself, dangling or not: it is never followed.
    const QString path = at.toLocalFile();
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

platform::Result<quint64> HRFileManagerImpl::size(const QUrl &of)
{
    const QString path = of.toLocalFile();
    if (path.isEmpty())
        return platform::Error::platform(platform::Error::InvalidData,
                                         QStringLiteral("%1 is no file URL").arg(of.toString()));
    const auto facts = platform::FileSystem::facts(path);
    if (!facts)
        return facts.error();
    if (facts->isDirectory())
        return makeDirSizeCalculator(needsTimeLimit(path))->calculateSizeOfDirectory(path);
    // Clamped before the conversion: a negative size such as -1 would otherwise become
    // 18446744073709551615.
    return quint64(std::max<qint64>(facts->allocatedSize, 0));
}

void HRFileManagerImpl::moveToTrash(const QUrl &url)
{
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return;
    if (const auto moved = platform::Trash::moveToTrash(path); !moved)
        qCDebug(lcHistoryFiles) << "not moved to the Trash:" << moved.error().toString();
}

quint64 HRFileManagerImpl::sizeOfPathUnthrowable(const std::optional<QString> &path)
{
    return sizeOfPath(path).valueOr(0);
}

bool HRFileManagerImpl::needsTimeLimit(const QString &path)
{
    // The trailing slash means that only paths below these folders match, not the "Containers"
    // folder itself when written without one. The comparison is case-sensitive.
    return path.contains(QLatin1String("/Library/Containers/")) || path.contains(QLatin1String("/Library/Group Containers/"));
}

void HRFileManagerImpl::setCalculatorFactory(CalculatorFactory factory)
{
    // Measurements that already copied the previous factory finish with it; later ones get the new
    // one.
    std::lock_guard guard(calculatorFactoryLock());
    installedCalculatorFactory() = std::move(factory);
}

} // namespace purgo
