/*
 * Picks a user id that nothing on the machine uses, holds it for one run, and checks afterwards
 * that nothing of the run is left. `UnpackingUser::unused` draws the id, `UnpackingTurn` locks it
 * through a file named after it, and `confineUnpacker` writes it into the run's options. The
 * constructor stores its failure instead of reporting it, so `taken` has to be asked before
 * anything starts, and `checkEnded` after the run while the turn still lives. One scan of "/proc",
 * `heldByAProcess`, serves the draw, the start and the end.
 */
#include "platform/UnpackingUser.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace purgo::platform {

namespace {

/// Where the turns are kept: a folder of root's alone, so that nobody else can hold, or make,
/// a lock.
constexpr char TurnsFolder[] = "/run/com.quillory.purgo-unpacking";
/// How long a turn waits for another run of the same id.
constexpr std::chrono::seconds TurnWait{10};
/// How long the end of a run waits for its last processes to be reaped.
constexpr std::chrono::seconds EndWait{3};

// Reads `errno`, so it has to be called straight after the call that failed, before another one
// can change it.
QString systemMessage(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

/// The text of a small file; nothing when it cannot be read.
std::optional<QByteArray> procFileText(int dirFd, const char *name)
{
    const OwnedFd fd(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.fd < 0)
        return std::nullopt;
    QByteArray bytes;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(buffer.data(), qsizetype(n));
        // Looked at after the append, so the text returned is at most 1 MiB plus one buffer of
        // 4096 bytes.
        if (bytes.size() > 1024 * 1024)
            return bytes;
    }
}

/// The numeric names in the folder open as `dirFd`.
QList<QByteArray> procNumberedNames(int dirFd)
{
    QList<QByteArray> names;
    // closedir() closes the descriptor that fdopendir() took, so the listing gets a duplicate and
    // the caller's stays open. Both share one reading position: a second listing of the same
    // descriptor would begin where the first ended.
    const int listFd = ::dup(dirFd);
    DIR *dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        // A failed fdopendir() has not taken the descriptor over, so it is closed here.
        if (listFd >= 0)
            ::close(listFd);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](char c) { return c >= '0' && c <= '9'; }))
            names << name;
    }
    ::closedir(dir);
    return names;
}

/// Whether a "Uid:" or "Gid:" line of `status` names `id`, for a task that has not ended (one that
/// only waits to be reaped holds nothing any more).
bool statusNames(const QByteArray &status, uid_t id)
{
    // Compared as whole decimal fields, so that 1000 does not match within 10001.
    const QByteArray wanted = QByteArray::number(id);
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith("State:")) {
            const QByteArray state = line.mid(6).trimmed();
            // The kernel writes the state above the id lines, so an ended task is dismissed before
            // its ids, which are still listed, can match.
            if (state.startsWith('Z') || state.startsWith('X'))
                return false;
            continue;
        }
        if (!line.startsWith("Uid:") && !line.startsWith("Gid:"))
            continue;
        // Such a line holds four ids separated by tabs; simplified() turns the tabs into single
        // spaces for the split.
        for (const QByteArray &field : line.mid(4).simplified().split(' '))
            if (field == wanted)
                return true;
    }
    return false;
}

/// Whether a user namespace's map ("inside outside count" lines) takes `id` from outside.
bool mapTakes(const QByteArray &map, uid_t id)
{
    for (const QByteArray &line : map.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 3)
            continue;
        const quint64 outside = fields[1].toULongLong();
        const quint64 count = fields[2].toULongLong();
        // The first namespace's map, "0 0 4294967295", covers nearly every id and is seen by
        // ordinary processes; if it counted, no id would ever pass as unmapped.
        if (fields[0] == "0" && outside == 0 && count == 4294967295ull)
            continue; // the machine's own namespace
        // The first comparison keeps the unsigned subtraction from wrapping. With the line "0
        // 100000 65536", id 165535 gives 65535 and is taken, while 165536 gives 65536 and is not.
        if (quint64(id) >= outside && quint64(id) - outside < count)
            return true;
    }
    return false;
}

/// Whether a range of /etc/subuid or /etc/subgid ("name:first:count" lines) holds `id`.
bool subordinateRangesHold(const char *path, uid_t id)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(':');
        // Blank lines and others without exactly three fields are passed over.
        if (fields.size() != 3)
            continue;
        const quint64 first = fields[1].toULongLong();
        const quint64 count = fields[2].toULongLong();
        if (quint64(id) >= first && quint64(id) - first < count)
            return true;
    }
    return false;
}

/// Whether a running user namespace maps `id` in; nothing when "/proc" cannot be read.
std::optional<bool> mappedIntoANamespace(uid_t id)
{
    // Looks at the maps of each process listed, since a namespace shows itself only through its
    // members. A process that ends between the listing and the opening is skipped.
    const OwnedFd proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (proc.fd < 0)
        return std::nullopt;
    for (const QByteArray &pid : procNumberedNames(proc.fd)) {
        const OwnedFd process(::openat(proc.fd, pid.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (process.fd < 0)
            continue;
        // Both maps count, because the drawn number is used as user and as group.
        for (const char *map : {"uid_map", "gid_map"})
            if (const std::optional<QByteArray> text = procFileText(process.fd, map); text && mapTakes(*text, id))
                return true;
    }
    return false;
}

} // namespace

// Goes through the threads and not just the processes, since on Linux each thread has credentials
// of its own. The first match ends the scan; "no" needs a walk through all the tasks.
std::optional<bool> UnpackingUser::heldByAProcess(uid_t id)
{
    const OwnedFd proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (proc.fd < 0)
        return std::nullopt;
    for (const QByteArray &pid : procNumberedNames(proc.fd)) {
        const OwnedFd tasks(::openat(proc.fd, (pid + "/task").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (tasks.fd < 0)
            continue; // ended meanwhile
        for (const QByteArray &tid : procNumberedNames(tasks.fd)) {
            const OwnedFd task(::openat(tasks.fd, tid.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            const std::optional<QByteArray> status = task.fd < 0 ? std::nullopt : procFileText(task.fd, "status");
            if (status && statusNames(*status, id))
                return true;
        }
    }
    return false;
}

std::optional<UnpackingUser> UnpackingUser::unused()
{
    // Shared by both lookups: only whether an entry was found matters, so the second may overwrite
    // the first's strings.
    std::array<char, 16384> buffer{};
    for (int attempt = 0; attempt < 32; ++attempt) {
        // bounded() leaves its upper end out, so the ids run from 0x71000000 to 0x71FFFFFF.
        const uid_t id = FirstId + uid_t(QRandomGenerator::system()->bounded(quint32(IdCount)));
        struct passwd user{};
        struct passwd *foundUser = nullptr;
        struct group group{};
        struct group *foundGroup = nullptr;
        // A free id is a return of 0 with no entry found. A lookup that fails says nothing about
        // the id, so that draw is given up too.
        if (::getpwuid_r(id, &user, buffer.data(), buffer.size(), &foundUser) != 0 || foundUser)
            continue;
        if (::getgrgid_r(gid_t(id), &group, buffer.data(), buffer.size(), &foundGroup) != 0 || foundGroup)
            continue;
        if (subordinateRangesHold("/etc/subuid", id) || subordinateRangesHold("/etc/subgid", id))
            continue;
        // The two walks through "/proc" cost the most and come last, for ids that passed the
        // lookups.
        const std::optional<bool> held = heldByAProcess(id);
        const std::optional<bool> mapped = mappedIntoANamespace(id);
        // Without "/proc" another draw would fare no better, so the search ends instead of trying
        // the next id.
        if (!held || !mapped)
            return std::nullopt;
        if (*held || *mapped)
            continue;
        return UnpackingUser{id, gid_t(id)};
    }
    return std::nullopt;
}

// Without a user, the ids in `options` stay as the caller left them; the other limits are set
// either way.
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

// Order matters: the folder is checked before a lock in it means anything, and the processes are
// scanned only under the lock, so that no other turn can start a run with this id in between.
UnpackingTurn::UnpackingTurn(const UnpackingUser &user) : m_uid(user.uid), m_lockName(QByteArray::number(user.uid))
{
    if (user.uid == 0 || user.gid == 0) {
        m_error = Error::platform(Error::PermissionDenied, QStringLiteral("root is no unpacking user"));
        return;
    }
    // An existing folder is fine here; its owner and mode are checked below, whoever made it.
    if (::mkdir(TurnsFolder, 0700) != 0 && errno != EEXIST) {
        m_error = Error::platform(Error::IoError, systemMessage("cannot take the unpacking user's turn"));
        return;
    }
    const OwnedFd folder(::open(TurnsFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st{};
    // Asked of the open descriptor, which the lock file is then opened through, so the folder
    // checked is the folder used. Mode 0700 passes; 0750 does not.
    if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0 || st.st_uid != 0 || (st.st_mode & 077) != 0) {
        m_error = Error::platform(Error::PermissionDenied, QStringLiteral("cannot take the unpacking user's turn: the turns' folder is not root's alone"));
        return;
    }
    // The lock file goes with the turn: a lock is held only on the file that is still at its name.
    const auto deadline = std::chrono::steady_clock::now() + TurnWait;
    for (;;) {
        OwnedFd lock(::openat(folder.fd, m_lockName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (lock.fd < 0) {
            m_error = Error::platform(Error::IoError, systemMessage("cannot take the unpacking user's turn"));
            return;
        }
        if (::flock(lock.fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before may have removed the file between our open and our lock. That lock
            // would be on a file without a name, while another run could make and lock a new one,
            // so device and inode have to match the name's.
            struct stat held{};
            struct stat named{};
            if (::fstat(lock.fd, &held) == 0 && ::fstatat(folder.fd, m_lockName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
                && held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
                m_lock = std::move(lock);
                break;
            }
            // Closes the stale file and opens the name afresh, without a pause.
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = Error::platform(Error::IoError, systemMessage("cannot take the unpacking user's turn"));
            return;
        }
        // Looked at only after a failed try, so a free lock is taken at the first attempt.
        if (std::chrono::steady_clock::now() >= deadline) {
            m_error = Error::platform(Error::TimedOut, QStringLiteral("another run holds the unpacking user %1").arg(user.uid));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Nothing may hold the id when the run starts.
    const std::optional<bool> held = UnpackingUser::heldByAProcess(user.uid);
    // The lock is kept even when an error is set here, and the destructor removes its file as
    // usual.
    if (!held)
        m_error = Error::platform(Error::IoError, QStringLiteral("cannot read the system's processes"));
    else if (*held)
        m_error = Error::platform(Error::PermissionDenied, QStringLiteral("a process already runs as the unpacking user %1").arg(user.uid));
}

// The name goes while the lock is still held, since `m_lock` closes only after this body. The
// other way round, the next run could lock the file first and then lose its name.
UnpackingTurn::~UnpackingTurn()
{
    // A turn that never got the lock must leave the file alone: it belongs to the run that holds
    // it.
    if (m_lock.fd < 0)
        return;
    const OwnedFd folder(::open(TurnsFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd >= 0)
        (void)::unlinkat(folder.fd, m_lockName.constData(), 0);
}

Result<void> UnpackingTurn::taken() const
{
    if (m_error)
        return *m_error;
    return {};
}

// Needs the lock, for without it another run could own the id and its processes would be taken for
// this one's.
Result<void> UnpackingTurn::checkEnded() const
{
    if (m_lock.fd < 0)
        return Error::platform(Error::PermissionDenied, QStringLiteral("the unpacking user's turn is not held"));
    const auto deadline = std::chrono::steady_clock::now() + EndWait;
    for (;;) {
        const std::optional<bool> held = UnpackingUser::heldByAProcess(m_uid);
        if (!held)
            return Error::platform(Error::IoError, QStringLiteral("cannot read the system's processes"));
        if (!*held)
            return {};
        // Follows the scan, so there is at least one look, and a run that has ended already costs
        // no wait.
        if (std::chrono::steady_clock::now() >= deadline)
            return Error::platform(Error::ProcessFailed, QStringLiteral("a process of the unpacking run outlived it"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace purgo::platform
