/*
 * Serialises work on a guarded file by holding an exclusive flock on a hidden lock file beside it.
 * The constructor makes, opens and locks that file or leaves the reason in m_error; the destructor
 * closes it.
 */
#include "platform/internal/ExclusiveFileLock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace purgo::platform::internal {

ExclusiveFileLock::ExclusiveFileLock(const QString &guardedFilePath)
{
    const QFileInfo info(guardedFilePath);
    if (!QDir().mkpath(info.absolutePath())) {
        m_error = Error::platform(Error::IoError, QStringLiteral("cannot create %1").arg(info.absolutePath()));
        return;
    }
    // For "/a/b.json" the lock file is "/a/.b.json.lock".
    const QString lockPath = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
    // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, which would hold
    // the lock beyond this object's life.
    m_fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = Error::platform(Error::IoError, QStringLiteral("cannot open %1: %2")
                                                      .arg(lockPath, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    // Blocks until the holder lets go; a wait cut short by a signal starts again.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            m_error = Error::platform(Error::IoError, QStringLiteral("cannot lock %1: %2")
                                                          .arg(lockPath, QString::fromLocal8Bit(std::strerror(errno))));
            break;
        }
    }
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

} // namespace purgo::platform::internal
