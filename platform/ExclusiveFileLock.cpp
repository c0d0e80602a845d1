#include "platform/ExclusiveFileLock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo::platform::internal {

ExclusiveFileLock::ExclusiveFileLock(const QString &guardedFilePath)
{
    const QFileInfo info(guardedFilePath);
    if (!QDir().mkpath(info.absolutePath())) {
        m_error = Error::platform(Error::IoError, QStringLiteral("cannot create %1").arg(info.absolutePath()));
        return;
    }
    const QString lockPath = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
    m_path = QFile::encodeName(lockPath);
    // The holder removes the lock file when it lets go, so a waiter may come to hold a file that
    // is no longer the one under that name: it then tries again with the one there is now.
    for (;;) {
        m_fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            m_error = Error::platform(Error::IoError, QStringLiteral("cannot open %1: %2")
                                                          .arg(lockPath, QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        int locked = 0;
        while ((locked = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            m_error = Error::platform(Error::IoError, QStringLiteral("cannot lock %1: %2")
                                                          .arg(lockPath, QString::fromLocal8Bit(std::strerror(errno))));
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(m_fd, &held) == 0 && ::lstat(m_path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            return;
        ::close(m_fd);
        m_fd = -1;
    }
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (m_fd < 0)
        return;
    // Removed while held, so that no lock file stays beside the guarded file.
    ::unlink(m_path.constData());
    ::close(m_fd); // releases the lock
}

} // namespace purgo::platform::internal
