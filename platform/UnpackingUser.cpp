#include "platform/UnpackingUser.h"

#include <QtCore/QByteArray>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo::platform {

namespace {

/// Where the turns are kept: a folder of root's alone, so that nobody else can hold, or make,
/// a lock.
constexpr char TurnsFolder[] = "/run/com.quillory.purgo-unpacking";

QString systemMessage(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

std::optional<UnpackingUser> UnpackingUser::unused()
{
    std::array<char, 16384> buffer{};
    for (uid_t id = 65533; id >= 65520; --id) {
        struct passwd user{};
        struct passwd *foundUser = nullptr;
        struct group group{};
        struct group *foundGroup = nullptr;
        if (::getpwuid_r(id, &user, buffer.data(), buffer.size(), &foundUser) != 0 || foundUser)
            continue;
        if (::getgrgid_r(gid_t(id), &group, buffer.data(), buffer.size(), &foundGroup) != 0 || foundGroup)
            continue;
        return UnpackingUser{id, gid_t(id)};
    }
    return std::nullopt;
}

void confineUnpacker(ProcessOptions &options, const std::optional<UnpackingUser> &user, qint64 maxFileBytes, int maxDescriptors)
{
    options.confinement.noNewPrivileges = true;
    options.confinement.maxDescriptors = maxDescriptors;
    options.confinement.maxFileBytes = maxFileBytes;
    if (user) {
        options.confinement.uid = user->uid;
        options.confinement.gid = user->gid;
    }
}

UnpackingTurn::UnpackingTurn(const UnpackingUser &user) : m_uid(user.uid)
{
    if (user.uid == 0) {
        m_error = Error::platform(Error::PermissionDenied, QStringLiteral("root is no unpacking user"));
        return;
    }
    if (::mkdir(TurnsFolder, 0700) != 0 && errno != EEXIST) {
        m_error = Error::platform(Error::IoError, systemMessage("cannot take the unpacking user's turn"));
        return;
    }
    const OwnedFd folder(::open(TurnsFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st{};
    if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0 || st.st_uid != 0 || (st.st_mode & 077) != 0) {
        m_error = Error::platform(Error::PermissionDenied, QStringLiteral("cannot take the unpacking user's turn: the turns' folder is not root's alone"));
        return;
    }
    OwnedFd lock(::openat(folder.fd, QByteArray::number(user.uid).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    while (lock.fd >= 0 && ::flock(lock.fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            lock = OwnedFd();
            break;
        }
    }
    if (lock.fd < 0) {
        m_error = Error::platform(Error::IoError, systemMessage("cannot take the unpacking user's turn"));
        return;
    }
    m_lock = std::move(lock);
    // Nothing the user ran before may still run beside this turn.
    if (Result<void> ended = endProcesses(); !ended)
        m_error = ended.error();
}

Result<void> UnpackingTurn::taken() const
{
    if (m_error)
        return *m_error;
    return {};
}

Result<void> UnpackingTurn::endProcesses() const
{
    if (m_lock.fd < 0)
        return Error::platform(Error::PermissionDenied, QStringLiteral("the unpacking user's turn is not held"));
    return ProcessRunner::endEveryProcessOf(m_uid);
}

} // namespace purgo::platform
