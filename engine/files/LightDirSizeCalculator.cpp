#include "engine/files/LightDirSizeCalculator.h"

#include "engine/files/internal/DirectoryReader.h"
#include "foundation/guard/SimpleLimitedTimePerformer.h"

#include <QtCore/QFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

/// An open folder, closed when the run of the measurement that opened it lets it go (also a run
/// whose call overran and goes on after its caller left).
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

/// What a measurement has counted and has still to read: the caller's, shared with the run of
/// the measurement on a worker between its timed calls.
struct Measurement
{
    quint64 total = 0;
    // Folders wait on an explicit stack, so that a deep tree cannot exhaust the thread's stack,
    // and a folder is closed before its sub-folders are opened.
    std::vector<QByteArray> pending;
};

/// The calls of a measurement without the time limit: made here, each answers.
struct DirectCalls
{
    template<typename F>
    std::optional<std::int32_t> call(F &&f)
    {
        return f();
    }
    [[nodiscard]] bool givenUp() const { return false; }
    [[nodiscard]] bool callDeferred() const { return false; }
};

/// Reads the folders of `m` until none is left, or until a call is given up (the caller then
/// goes on with what is left). The buffer, the entries and the open folder are this run's own:
/// a call given up goes on with them and frees them when it returns.
template<typename Calls>
void measureFolders(Measurement &m, const LightDirSizeCalculator::BulkRead &read, Calls &calls)
{
    using Entry = LightDirSizeCalculator::EntryAttrs;
    std::vector<char> buffer(LightDirSizeCalculator::attrBufferSize);
    std::vector<Entry> entries;
    while (!m.pending.empty()) {
        const QByteArray path = std::move(m.pending.back());
        m.pending.pop_back();
        if (path.isEmpty())
            continue;

        // Open; an open that fails or overruns skips the folder.
        OpenFolderPtr folder;
        const std::optional<std::int32_t> opened = calls.call([&]() -> std::int32_t {
            folder = openFolderNow(path);
            return folder ? 0 : -1;
        });
        if (calls.givenUp())
            return;
        if (calls.callDeferred()) {
            // The next run opens it first. Only an open is ever deferred: no folder is open
            // while calls are refused.
            m.pending.push_back(path);
            return;
        }
        if (opened.value_or(-1) != 0)
            continue;

        // Read in bulk until the end, an error or an overrun; what was read before counts.
        for (;;) {
            const std::int32_t count = calls.call([&]() -> std::int32_t {
                return read(folder->fd, folder->device, buffer.data(), buffer.size(), entries);
            }).value_or(-1);
            if (calls.givenUp())
                return;
            if (count <= 0)
                break;
            for (const Entry &entry : entries) {
                if (entry.objectType == LightDirSizeCalculator::SymbolicLink)
                    continue;
                if (entry.objectType == LightDirSizeCalculator::Directory) {
                    if (!(entry.mountStatus & LightDirSizeCalculator::mountPointFlag))
                        m.pending.push_back(path + '/' + entry.name);
                    continue;
                }
                if (entry.name != ".DS_Store")
                    m.total += entry.allocatedSize;
            }
        }

        // Close; the close is a call of its own.
        (void)calls.call([&]() -> std::int32_t {
            folder.reset();
            return 0;
        });
        if (calls.givenUp())
            return;
    }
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
    Measurement m;
    m.pending.push_back(QFile::encodeName(path));
    const BulkRead read = m_bulkRead ? m_bulkRead : BulkRead(&LightDirSizeCalculator::readEntries);
    if (!m_withTimeout) {
        DirectCalls calls;
        measureFolders(m, read, calls);
        return m.total;
    }
    // One worker reads the whole tree and the caller watches each call's limit; after a call
    // given up, the measurement goes on with the next folder on another worker.
    SimpleLimitedTimePerformer::shared().performer()->performCallsWithMaxTime(
        callTimeLimit, QString(), [&m, read](LimitedCalls &calls) {
            const BulkRead own = read; // a call given up keeps using its run's own copy
            measureFolders(m, own, calls);
        });
    return m.total;
}

} // namespace purgo
