#include "programs/privileged-helper/service/DescriptorTree.h"
#include "platform/FileSystem.h"
#include "platform/OwnedFd.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QList>

#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

/// Bundles nest folders a few levels deep; far deeper trees are not copied or removed further.
constexpr int MaxTreeDepth = 256;

using TreeFd = platform::OwnedFd;

/// Copies the unpacked item `source` (in the tool's private scratch folder) to `name` below
/// `parentFd`, made new; links stay links, set-id and sticky bits are dropped, devices, fifos
/// and sockets are left out.
bool copyAt(const QString &source, int parentFd, const QByteArray &name, int depth)
{
    if (depth > MaxTreeDepth)
        return false;
    const QByteArray sourceBytes = QFile::encodeName(source);
    struct stat st{};
    if (::lstat(sourceBytes.constData(), &st) != 0)
        return false;
    const mode_t mode = st.st_mode & 0777;
    if (S_ISLNK(st.st_mode)) {
        std::array<char, 4097> target{};
        const ssize_t length = ::readlink(sourceBytes.constData(), target.data(), target.size() - 1);
        return length >= 0 && size_t(length) < target.size() - 1 && ::symlinkat(target.data(), parentFd, name.constData()) == 0;
    }
    if (S_ISREG(st.st_mode)) {
        const TreeFd in(::open(sourceBytes.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        const TreeFd out(::openat(parentFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (in.fd < 0 || out.fd < 0)
            return false;
        std::array<char, 262144> buffer{};
        for (;;) {
            const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out.fd, buffer.data() + done, size_t(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0)
                    return false;
                done += w;
            }
        }
        return ::fchmod(out.fd, mode) == 0;
    }
    if (!S_ISDIR(st.st_mode))
        return true;
    if (::mkdirat(parentFd, name.constData(), 0700) != 0)
        return false;
    const TreeFd folder(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0)
        return false;
    const QStringList children = QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &child : children)
        if (!copyAt(source + QLatin1Char('/') + child, folder.fd, QFile::encodeName(child), depth + 1))
            return false;
    return ::fchmod(folder.fd, mode) == 0;
}

} // namespace

bool DescriptorTree::copy(const QString &source, int parentFd, const QByteArray &name)
{
    struct stat st{};
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return false; // never made over, never removed: not this copy's
    if (copyAt(source, parentFd, name, 0))
        return true;
    (void)platform::FileSystem::removeItemAt(parentFd, name);
    return false;
}

void DescriptorTree::remove(int parentFd, const QByteArray &name)
{
    (void)platform::FileSystem::removeItemAt(parentFd, name);
}

} // namespace purgo
