#include "leftovers/files/LightDirSizeCalculator.h"

#include "leftovers/files/internal/DirectoryReader.h"
#include "utilities/LimitedTimePerformerBridge.h"

#include <QtCore/QFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

/// An open folder, closed when the last holder lets it go: the caller, or a timed call that
/// overran and still runs.
struct LightDirSizeCalculator::OpenFolder
{
    int fd = -1;
    dev_t device = 0;

    OpenFolder() = default;
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;
    ~OpenFolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

using OpenFolderPtr = std::shared_ptr<LightDirSizeCalculator::OpenFolder>;

constexpr int kLightDirOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

OpenFolderPtr openFolderNow(const QByteArray &path)
{
    auto folder = std::make_shared<LightDirSizeCalculator::OpenFolder>();
    // Measuring leaves the folders' access times alone (allowed to their owner and to root).
    folder->fd = ::open(path.constData(), kLightDirOpenFlags | O_NOATIME);
    if (folder->fd < 0 && errno == EPERM)
        folder->fd = ::open(path.constData(), kLightDirOpenFlags);
    if (folder->fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(folder->fd, &st) != 0)
        return nullptr;
    folder->device = st.st_dev;
    return folder;
}

/// What one open hands back to its caller; an open that finishes after its caller gave up
/// closes what it opened.
struct TimedOpen
{
    std::mutex lock;
    bool abandoned = false;
    OpenFolderPtr folder;
};

/// The buffer and the entries of one folder's bulk reads; a read that overruns keeps them alive
/// until it returns, then frees them.
struct TimedBatch
{
    std::vector<char> buffer = std::vector<char>(LightDirSizeCalculator::attrBufferSize);
    std::vector<LightDirSizeCalculator::EntryAttrs> entries;
};

std::int32_t runLimited(bool withTimeout, const std::function<std::int32_t()> &call)
{
    if (!withTimeout)
        return call();
    return LimitedTimePerformerBridge::calculateIntWithMaxTime(LightDirSizeCalculator::callTimeLimit, -1, call);
}

} // namespace

LightDirSizeCalculator::LightDirSizeCalculator(bool withTimeout) : m_withTimeout(withTimeout) {}

void LightDirSizeCalculator::setBulkRead(BulkRead read)
{
    m_bulkRead = std::move(read);
}

int LightDirSizeCalculator::readEntries(int fd, dev_t device, char *buffer, std::size_t size,
                                        std::vector<EntryAttrs> &entries)
{
    entries.clear();
    const long length = internal::Directory::readBatch(fd, buffer, size);
    if (length <= 0)
        return int(length);
    internal::Directory::forEachInBatch(buffer, length, [&](const char *name, internal::EntryType type) {
        EntryAttrs entry;
        entry.name = QByteArray(name);
        if (type == internal::EntryType::SymLink) {
            entry.objectType = SymbolicLink;
            entries.push_back(std::move(entry));
            return;
        }
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return; // gone meanwhile
        if (S_ISLNK(st.st_mode)) {
            entry.objectType = SymbolicLink;
        } else if (S_ISDIR(st.st_mode)) {
            entry.objectType = Directory;
            entry.linkCount = std::uint32_t(st.st_nlink);
            // A folder on another device than its parent is where a volume is mounted.
            entry.mountStatus = st.st_dev != device ? mountPointFlag : 0;
        } else {
            entry.objectType = S_ISREG(st.st_mode) ? RegularFile : OtherObject;
            entry.totalSize = std::uint64_t(st.st_size);
            entry.allocatedSize = std::uint64_t(st.st_blocks) * 512;
        }
        entries.push_back(std::move(entry));
    });
    return int(entries.size());
}

quint64 LightDirSizeCalculator::calculateSizeOfDirectory(const QString &path)
{
    quint64 total = 0;
    // Folders wait on an explicit stack, so that a deep tree cannot exhaust the thread's stack,
    // and a folder is closed before its sub-folders are opened.
    std::vector<QByteArray> pending{QFile::encodeName(path)};
    while (!pending.empty()) {
        const QByteArray folder = std::move(pending.back());
        pending.pop_back();
        scan(folder, &total, &pending);
    }
    return total;
}

void LightDirSizeCalculator::scan(const QByteArray &path, quint64 *totalSize, std::vector<QByteArray> *subfolders)
{
    if (path.isEmpty())
        return;
    const bool limited = m_withTimeout;

    // Open.
    OpenFolderPtr folder;
    if (limited) {
        auto slot = std::make_shared<TimedOpen>();
        const std::int32_t opened = runLimited(true, [slot, path]() -> std::int32_t {
            OpenFolderPtr mine = openFolderNow(path);
            std::lock_guard guard(slot->lock);
            if (slot->abandoned || !mine)
                return -1; // `mine` closes here when the caller has gone
            slot->folder = std::move(mine);
            return 0;
        });
        std::lock_guard guard(slot->lock);
        slot->abandoned = true;
        if (opened == 0)
            folder = std::move(slot->folder);
        slot->folder.reset(); // an open that finished just after the limit is closed here
    } else {
        folder = openFolderNow(path);
    }
    if (!folder)
        return;

    // Read in bulk until the end, an error or a time-out; what was read before counts.
    const BulkRead read = m_bulkRead ? m_bulkRead : BulkRead(&LightDirSizeCalculator::readEntries);
    auto batch = std::make_shared<TimedBatch>();
    for (;;) {
        const std::int32_t count = runLimited(limited, [batch, folder, read]() -> std::int32_t {
            return read(folder->fd, folder->device, batch->buffer.data(), batch->buffer.size(), batch->entries);
        });
        if (count <= 0)
            break;
        for (const EntryAttrs &entry : batch->entries) {
            if (entry.objectType == SymbolicLink)
                continue;
            if (entry.objectType == Directory) {
                if (!(entry.mountStatus & mountPointFlag))
                    subfolders->push_back(path + '/' + entry.name);
                continue;
            }
            if (entry.name != ".DS_Store")
                *totalSize += entry.allocatedSize;
        }
    }

    // Close: the descriptor goes when the last holder lets it go; the close itself is limited too.
    if (limited) {
        batch.reset();
        (void)runLimited(true, [held = std::move(folder)]() mutable -> std::int32_t {
            held.reset();
            return 0;
        });
    }
}

} // namespace purgo
