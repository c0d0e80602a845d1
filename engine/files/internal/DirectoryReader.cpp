#include "engine/files/internal/DirectoryReader.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace purgo::internal {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

// The record getdents64 writes; declared here because glibc 2.36 has no wrapper header for it.
struct LinuxDirent64
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

EntryType fromDType(unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return EntryType::Directory;
    case DT_REG:
        return EntryType::Regular;
    case DT_LNK:
        return EntryType::SymLink;
    case DT_UNKNOWN:
        return EntryType::Unknown;
    default:
        return EntryType::Other;
    }
}

EntryType fromMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryType::Directory;
    if (S_ISREG(mode))
        return EntryType::Regular;
    if (S_ISLNK(mode))
        return EntryType::SymLink;
    return EntryType::Other;
}

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

} // namespace

Directory::~Directory()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Directory::Directory(Directory &&other) noexcept : m_fd(other.m_fd), m_listed(other.m_listed)
{
    other.m_fd = -1;
}

Directory &Directory::operator=(Directory &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_listed = other.m_listed;
        other.m_fd = -1;
    }
    return *this;
}

static std::atomic<std::uint64_t> g_openedFolders{0};

Directory::Directory(int fd) : m_fd(fd)
{
    if (fd >= 0)
        g_openedFolders.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t Directory::openedFolders()
{
    return g_openedFolders.load(std::memory_order_relaxed);
}

namespace {

/// Reading a folder leaves its access time alone, which stands in for an application's last
/// use: without O_NOATIME a listing would move it to now. The flag is allowed to the folder's
/// owner and to root; others read the folder without it.
int openFolderAt(int parent, const char *path)
{
    const int fd = ::openat(parent, path, kOpenFlags | O_NOATIME);
    if (fd >= 0 || errno != EPERM)
        return fd;
    return ::openat(parent, path, kOpenFlags);
}

} // namespace

Directory Directory::openPath(const QByteArray &path)
{
    return Directory(openFolderAt(AT_FDCWD, path.constData()));
}

Directory Directory::openChild(const QByteArray &name, const QByteArray &fullPath) const
{
    int fd = m_fd >= 0 ? openFolderAt(m_fd, name.constData()) : -1;
    if (fd < 0 && (m_fd < 0 || errno == EMFILE || errno == ENFILE))
        fd = openFolderAt(AT_FDCWD, fullPath.constData());
    return Directory(fd);
}

bool Directory::identity(dev_t *device, ino_t *inode) const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return false;
    *device = st.st_dev;
    *inode = st.st_ino;
    return true;
}

namespace {

/// The listing buffers of one thread, reused from folder to folder: a walk reads tens of
/// thousands of folders, and a fresh 64 KiB block each time costs more than the listing. A
/// listing inside another one (a walk that recurses from its callback) takes a buffer of its own.
class ListingBuffer final
{
public:
    ListingBuffer()
    {
        std::vector<std::unique_ptr<char[]>> &spare = spares();
        if (spare.empty()) {
            m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
        } else {
            m_buffer = std::move(spare.back());
            spare.pop_back();
        }
    }
    ~ListingBuffer() { spares().push_back(std::move(m_buffer)); }
    ListingBuffer(const ListingBuffer &) = delete;
    ListingBuffer &operator=(const ListingBuffer &) = delete;

    [[nodiscard]] char *get() const { return m_buffer.get(); }

private:
    static std::vector<std::unique_ptr<char[]>> &spares()
    {
        thread_local std::vector<std::unique_ptr<char[]>> buffers;
        return buffers;
    }
    std::unique_ptr<char[]> m_buffer;
};

} // namespace

bool Directory::forEach(const std::function<bool(const char *, std::size_t, EntryType)> &fn) const
{
    if (m_fd < 0)
        return false;
    // A folder listed before is listed again from its start.
    if (m_listed && ::lseek(m_fd, 0, SEEK_SET) != 0)
        return false;
    m_listed = true;
    const ListingBuffer buffer;
    for (;;) {
        const long read = ::syscall(SYS_getdents64, m_fd, buffer.get(), kBufferSize);
        if (read == 0)
            return true;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (long offset = 0; offset < read;) {
            const auto *entry = reinterpret_cast<const LinuxDirent64 *>(buffer.get() + offset);
            offset += entry->d_reclen;
            if (isDotOrDotDot(entry->d_name))
                continue;
            EntryType type = fromDType(entry->d_type);
            if (type == EntryType::Unknown)
                type = statType(entry->d_name);
            if (!fn(entry->d_name, std::strlen(entry->d_name), type))
                return true;
        }
    }
}

long Directory::readBatch(int fd, char *buffer, std::size_t size)
{
    for (;;) {
        const long read = ::syscall(SYS_getdents64, fd, buffer, size);
        if (read >= 0)
            return read;
        if (errno != EINTR)
            return -1;
    }
}

void Directory::forEachInBatch(const char *buffer, long length,
                               const std::function<void(const char *name, EntryType type)> &fn)
{
    for (long offset = 0; offset < length;) {
        const auto *entry = reinterpret_cast<const LinuxDirent64 *>(buffer + offset);
        if (entry->d_reclen == 0)
            return;
        offset += entry->d_reclen;
        if (!isDotOrDotDot(entry->d_name))
            fn(entry->d_name, fromDType(entry->d_type));
    }
}

bool Directory::readAll(std::vector<RawEntry> *entries) const
{
    return forEach([entries](const char *name, std::size_t length, EntryType type) {
        entries->push_back(RawEntry{QByteArray(name, qsizetype(length)), type});
        return true;
    });
}

EntryType Directory::statType(const char *name) const
{
    struct stat st {};
    if (m_fd < 0 || ::fstatat(m_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryType::Unknown;
    return fromMode(st.st_mode);
}

} // namespace purgo::internal
