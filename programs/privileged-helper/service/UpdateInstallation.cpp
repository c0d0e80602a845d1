#include "programs/privileged-helper/service/UpdateInstallation.h"

#include "programs/privileged-helper/service/BundleUpdatePolicy.h"
#include "programs/privileged-helper/service/ConfinedUnpacker.h"
#include "programs/privileged-helper/service/DescriptorTree.h"
#include "programs/privileged-helper/service/PackageInspection.h"
#include "engine/updates-install/UpdateInstaller.h"
#include "engine/updates-install/UpdateUnarchiver.h"

#include "foundation/base/VersionStrings.h"
#include "platform/AdminRunner.h"
#include "platform/ArchiveExtractor.h"
#include "platform/DiskImage.h"
#include "platform/FileSystem.h"
#include "platform/OwnedFd.h"
#include "platform/SystemRoot.h"
#include "platform/Trash.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace purgo {

using namespace UpdaterXPCProtocol;
using platform::Error;
using platform::Result;

namespace {

using Outcome = UpdaterXPCService::Outcome;

/// Text of the installer's error output kept in a reply (the reply must fit one frame).
constexpr qsizetype MaxErrorOutputBytes = 16 * 1024;
constexpr int MaxCopyDepth = 256;
/// The largest update archive root copies in; as much as an archive may unpack to.
constexpr qint64 MaxArchiveBytes = 16ll * 1024 * 1024 * 1024;
/// Free space a copy into a staging folder leaves on the staging folder's file system.
constexpr qint64 StagingReserveBytes = 256ll * 1024 * 1024;
/// A file up to this size is copied whatever blocks it holds.
constexpr qint64 HollowSlackBytes = 1024 * 1024;

Outcome requestRefusal(const QString &why)
{
    return WireError{errorDomain, requestRefused, QStringLiteral("request refused: ") + why};
}

Outcome fromError(const Error &error)
{
    return WireError{error.domain(), error.code(), error.message()};
}

Error posixError(const QString &what, int err)
{
    return Error::platform(err == ENOENT ? Error::NotFound : Error::IoError,
                           QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err))));
}

using platform::OwnedFd;

/// Opens with the peer's file-system identity while it lives (this thread only); back to root
/// when it goes.
class PeerIdentityScope final
{
public:
    explicit PeerIdentityScope(const PeerIdentity &peer)
    {
        (void)::setfsgid(peer.gid);
        (void)::setfsuid(peer.uid);
    }
    ~PeerIdentityScope()
    {
        (void)::setfsuid(0);
        (void)::setfsgid(0);
    }
    PeerIdentityScope(const PeerIdentityScope &) = delete;
    PeerIdentityScope &operator=(const PeerIdentityScope &) = delete;
};

/// Opens `name` below `dirFd` as the peer, never through a link (a link itself gives ELOOP).
int openAsPeer(int dirFd, const QByteArray &name, const PeerIdentity &peer)
{
    const PeerIdentityScope scope(peer);
    return ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

/// Copies what `from` holds from its current offset to `to`, at most `limit` bytes.
Result<void> copyData(int from, int to, const QString &what, qint64 limit = std::numeric_limits<qint64>::max())
{
    std::array<char, 262144> buffer{};
    for (qint64 left = limit; left > 0;) {
        const ssize_t n = ::read(from, buffer.data(), size_t(qMin<qint64>(qint64(buffer.size()), left)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return posixError(QStringLiteral("cannot read ") + what, errno);
        if (n == 0)
            return {};
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return posixError(QStringLiteral("cannot write ") + what, errno);
            done += w;
        }
        left -= n;
    }
    return {};
}

/// A regular file whose allocated blocks fall far below its size (a sparse file, a memory file
/// never written): copying it would make root write what costs the user nothing.
bool isHollow(const struct stat &st)
{
    return qint64(st.st_size) > HollowSlackBytes && qint64(st.st_blocks) * 512 < qint64(st.st_size) / 2;
}

/// The bytes root holds in staging folders for each user while that user's requests run.
class StagingLedger final
{
public:
    static StagingLedger &shared()
    {
        static StagingLedger ledger;
        return ledger;
    }
    /// Adds `bytes` to the user's count unless that passes `limit`.
    bool charge(uid_t uid, qint64 bytes, qint64 limit)
    {
        std::lock_guard lock(m_mutex);
        qint64 &held = m_held[uid];
        if (bytes > limit - held)
            return false;
        held += bytes;
        return true;
    }
    [[nodiscard]] qint64 held(uid_t uid)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_held.find(uid);
        return it == m_held.end() ? 0 : it->second;
    }
    void release(uid_t uid, qint64 bytes)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_held.find(uid);
        if (it != m_held.end() && (it->second -= bytes) <= 0)
            m_held.erase(it);
    }

private:
    std::mutex m_mutex;
    std::map<uid_t, qint64> m_held;
};

/// What one request stages for its user, counted in the user's share of the staging space and
/// given back when the request ends (its staging folder goes with it).
class StagingAccount final
{
public:
    StagingAccount(uid_t uid, qint64 limit) : m_uid(uid), m_limit(limit) {}
    ~StagingAccount() { StagingLedger::shared().release(m_uid, m_taken); }
    StagingAccount(const StagingAccount &) = delete;
    StagingAccount &operator=(const StagingAccount &) = delete;

    /// Room for a copy of the regular file `st` (the user's `what`) below `folderFd`: refused
    /// when it is hollow, passes what root stages for one user, or would not leave the staging
    /// file system its reserve.
    Result<void> reserve(const struct stat &st, int folderFd, const QString &what)
    {
        if (isHollow(st))
            return Error::platform(Error::InvalidData, what + QStringLiteral(" holds far less than its size"));
        const qint64 bytes = qint64(st.st_size);
        struct statvfs space{};
        if (::fstatvfs(folderFd, &space) != 0)
            return posixError(QStringLiteral("cannot open the staging folder"), errno);
        if (qint64(space.f_bavail) * qint64(space.f_frsize) < bytes + StagingReserveBytes)
            return Error::platform(Error::TooLarge, QStringLiteral("no room for ") + what);
        if (!StagingLedger::shared().charge(m_uid, bytes, m_limit))
            return Error::platform(Error::TooLarge, QStringLiteral("more than root stages for one user"));
        m_taken += bytes;
        return {};
    }
    /// What the user may still have root stage.
    [[nodiscard]] qint64 remaining() const { return qMax<qint64>(0, m_limit - StagingLedger::shared().held(m_uid)); }
    /// Counts `bytes` root wrote within `remaining`.
    void add(qint64 bytes)
    {
        (void)StagingLedger::shared().charge(m_uid, bytes, std::numeric_limits<qint64>::max());
        m_taken += bytes;
    }

private:
    uid_t m_uid;
    qint64 m_limit;
    qint64 m_taken = 0;
};

/// Copies the item open as `sourceFd` (opened as the peer) to `name` below `targetDir`, made
/// new by root and given to the peer. Folders are read through descriptors opened as the peer;
/// links are copied as links; set-id and sticky bits are dropped; other kinds are left out.
Result<void> copyOpened(int sourceFd, const struct stat &st, int targetDir, const QByteArray &name,
                        const PeerIdentity &peer, StagingAccount &account, int depth)
{
    if (depth > MaxCopyDepth)
        return Error::platform(Error::TooLarge, QStringLiteral("the update is nested too deeply"));
    const mode_t mode = st.st_mode & 0777;
    if (S_ISREG(st.st_mode)) {
        // Counted before a byte is copied, and copied only up to the size counted.
        if (Result<void> room = account.reserve(st, targetDir, QFile::decodeName(name)); !room)
            return room;
        const OwnedFd out(::openat(targetDir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.fd < 0)
            return posixError(QStringLiteral("cannot stage ") + QFile::decodeName(name), errno);
        const int flags = ::fcntl(sourceFd, F_GETFL);
        (void)::fcntl(sourceFd, F_SETFL, flags & ~O_NONBLOCK);
        if (Result<void> copied = copyData(sourceFd, out.fd, QFile::decodeName(name), qint64(st.st_size)); !copied)
            return copied;
        (void)::fchown(out.fd, peer.uid, peer.gid);
        (void)::fchmod(out.fd, mode);
        return {};
    }
    if (!S_ISDIR(st.st_mode))
        return {}; // devices, fifos and sockets are no part of an application
    if (::mkdirat(targetDir, name.constData(), 0700) != 0)
        return posixError(QStringLiteral("cannot stage ") + QFile::decodeName(name), errno);
    const OwnedFd target(::openat(targetDir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (target.fd < 0)
        return posixError(QStringLiteral("cannot stage ") + QFile::decodeName(name), errno);
    DIR *listing = ::fdopendir(::dup(sourceFd));
    if (!listing)
        return posixError(QStringLiteral("cannot list ") + QFile::decodeName(name), errno);
    struct Closer
    {
        DIR *d;
        ~Closer() { ::closedir(d); }
    } closer{listing};
    ::rewinddir(listing);
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray child(entry->d_name);
        if (child == "." || child == "..")
            continue;
        OwnedFd in(openAsPeer(sourceFd, child, peer));
        if (in.fd < 0) {
            if (errno != ELOOP)
                return posixError(QStringLiteral("cannot read ") + QFile::decodeName(child), errno);
            // A symbolic link: copied as it stands, its target never followed.
            std::array<char, 4097> link{};
            ssize_t length = 0;
            {
                const PeerIdentityScope scope(peer);
                length = ::readlinkat(sourceFd, child.constData(), link.data(), link.size() - 1);
            }
            if (length < 0 || size_t(length) >= link.size() - 1)
                return posixError(QStringLiteral("cannot read the link ") + QFile::decodeName(child), errno);
            link[size_t(length)] = '\0';
            if (::symlinkat(link.data(), target.fd, child.constData()) != 0)
                return posixError(QStringLiteral("cannot stage the link ") + QFile::decodeName(child), errno);
            (void)::fchownat(target.fd, child.constData(), peer.uid, peer.gid, AT_SYMLINK_NOFOLLOW);
            continue;
        }
        struct stat childStat{};
        if (::fstat(in.fd, &childStat) != 0)
            return posixError(QStringLiteral("cannot read ") + QFile::decodeName(child), errno);
        if (Result<void> copied = copyOpened(in.fd, childStat, target.fd, child, peer, account, depth + 1); !copied)
            return copied;
    }
    (void)::fchown(target.fd, peer.uid, peer.gid);
    (void)::fchmod(target.fd, mode);
    return {};
}

/// Copies the peer's item at `source` (which must be a `kind`: S_IFDIR or S_IFREG, not a link)
/// into `stagingFolder` under its own name; the copy's path.
Result<QString> stageAsPeer(const QString &source, mode_t kind, const QString &stagingFolder, const PeerIdentity &peer,
                            StagingAccount &account)
{
    const QString clean = QDir::cleanPath(source);
    const QFileInfo info(clean);
    if (!QDir::isAbsolutePath(clean) || info.fileName().isEmpty())
        return Error::platform(Error::InvalidData, clean + QStringLiteral(" is no file address"));
    OwnedFd parent;
    {
        const PeerIdentityScope scope(peer);
        parent.fd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (parent.fd < 0)
        return posixError(QStringLiteral("cannot open ") + info.absolutePath(), errno);
    const QByteArray name = QFile::encodeName(info.fileName());
    const OwnedFd in(openAsPeer(parent.fd, name, peer));
    if (in.fd < 0)
        return posixError(QStringLiteral("cannot open ") + clean, errno);
    struct stat st{};
    if (::fstat(in.fd, &st) != 0)
        return posixError(QStringLiteral("cannot read ") + clean, errno);
    if ((st.st_mode & S_IFMT) != kind)
        return Error::platform(Error::InvalidData, clean + QStringLiteral(" is not of the expected kind"));
    const OwnedFd staging(::open(QFile::encodeName(stagingFolder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (staging.fd < 0)
        return posixError(QStringLiteral("cannot open the staging folder"), errno);
    if (Result<void> copied = copyOpened(in.fd, st, staging.fd, name, peer, account, 0); !copied)
        return copied.error();
    return stagingFolder + QLatin1Char('/') + info.fileName();
}

/// A root-owned private folder, removed with what it holds when this goes.
struct Staging
{
    QString folder;
    explicit Staging(const QString &parent)
    {
        QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/com.quillory.PGUpdaterHelper.XXXXXX"));
        if (::mkdtemp(pattern.data()))
            folder = QFile::decodeName(pattern);
    }
    ~Staging()
    {
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    }
    Staging(const Staging &) = delete;
    Staging &operator=(const Staging &) = delete;
};

/// The path with no link on the way and no "." or ".." left: the path itself, else nothing.
bool isPlainPath(const QString &path)
{
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && QFileInfo(path).canonicalFilePath() == path;
}

std::optional<HelperUser> userFromDatabase(uid_t uid)
{
    struct passwd entry{};
    struct passwd *found = nullptr;
    std::array<char, 16384> buffer{};
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    const QString name = QString::fromLocal8Bit(found->pw_name);
    return HelperUser{name, found->pw_gid, BundleUpdatePolicy::isAdministrator(name, found->pw_gid)};
}

QString defaultInstallerProgram()
{
    const QString system = QStringLiteral("/usr/sbin/installer");
    if (QFileInfo(system).isExecutable())
        return system;
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self).absolutePath() + QStringLiteral("/purgo-pkgtool");
}

QString extensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

/// The checked request: who asks, for whom, for which application.
struct Checked
{
    HelperUser user;
    QString home;
    QString oldApp;
    QStringList folders;
    /// An administrator's authentication for this request, asked once when first needed.
    std::function<bool()> administratorAuthenticates;
    /// The folder that holds the old application and the application itself, opened once from
    /// "/" without a link: what root judges of the old application, and what it replaces, are
    /// these items, whatever the user renames meanwhile.
    std::shared_ptr<const OwnedFd> oldFolder;
    std::shared_ptr<const OwnedFd> oldAppFd;
};

/// A decimal number, digits only.
bool isDecimal(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

/// The system's authority (`program`, "pkcheck") asked whether the peer process may act as an
/// administrator, the user asked to authenticate: its pid, start time and uid name it, so that
/// no other process can stand in for it; a start time that is no number names nothing and is
/// never handed on. The authority runs in a session of its own with no environment and gets at
/// most `limit`: then it is ended with everything it started, and the answer is no.
bool authorityAuthenticates(const PeerIdentity &peer, const QString &program, std::chrono::milliseconds limit)
{
    if (peer.pid <= 0 || !isDecimal(peer.startTime))
        return false;
    if (!QFileInfo(program).isExecutable())
        return false;
    const Result<qint64> pid = platform::internal::spawn(
        {program, QStringLiteral("--action-id"), QStringLiteral("org.freedesktop.policykit.exec"), QStringLiteral("--process"),
         QStringLiteral("%1,%2,%3").arg(peer.pid).arg(QString::fromLatin1(peer.startTime)).arg(peer.uid),
         QStringLiteral("--allow-user-interaction")},
        {}, -1, -1, -1);
    if (!pid)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_t(*pid), &status, WNOHANG);
        if (ended == pid_t(*pid))
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR)
            return false;
        ::usleep(20000);
    }
    // Its session leads its own process group: nothing it started waits on.
    ::kill(-pid_t(*pid), SIGKILL);
    ::kill(pid_t(*pid), SIGKILL);
    (void)platform::internal::waitForExit(*pid);
    return false;
}

BundleUpdatePolicy::User policyUser(const PeerIdentity &peer, const Checked &checked)
{
    return BundleUpdatePolicy::User{peer.uid, checked.user.gid, checked.user.name, checked.user.administrator,
                                    checked.administratorAuthenticates};
}

/// The user root runs 7-Zip and the unpacker as: one of its own, never the requesting user
/// (whose other processes could steer them) nor root.
std::optional<platform::UnpackingUser> imageUnpacker(const UpdateInstallation::Options &options)
{
    if (options.imageUnpacker)
        return options.imageUnpacker->uid != 0 ? options.imageUnpacker : std::nullopt;
    return platform::UnpackingUser::unused();
}

/// How the unpacker runs for the peer's request; nothing when no user id is free for it.
std::optional<ConfinedUnpacker::Run> unpackerRun(const UpdateInstallation::Options &options, const PeerIdentity &peer)
{
    if (::geteuid() != 0)
        return ConfinedUnpacker::Run{};
    const std::optional<platform::UnpackingUser> user = imageUnpacker(options);
    if (!user || user->uid == peer.uid)
        return std::nullopt;
    return ConfinedUnpacker::Run{user, {}};
}

/// The records of the bundles open as `fds`, as the unpacker read them; else why not.
std::variant<QList<BundleRecords>, WireError> recordsOf(const QList<int> &fds, const UpdateInstallation::Options &options,
                                                       const PeerIdentity &peer)
{
    const std::optional<ConfinedUnpacker::Run> run = unpackerRun(options, peer);
    if (!run)
        return *requestRefusal(QStringLiteral("no user id is free to unpack as"));
    Result<QList<BundleRecords>> read = ConfinedUnpacker::readBundles(fds, *run);
    if (!read || read->size() != fds.size())
        return *requestRefusal(QStringLiteral("the applications' records cannot be read: ")
                               + (read ? QStringLiteral("no answer for each") : read.error().message()));
    return std::move(*read);
}

/// The old application as root judges it: held open, with its records.
BundleUpdatePolicy::Installed installedOf(const Checked &checked, const BundleRecords &records)
{
    return BundleUpdatePolicy::Installed{checked.oldApp, checked.oldFolder->fd, checked.oldAppFd->fd, records};
}

std::variant<Checked, WireError> checkRequest(const Install &request, const PeerIdentity &peer,
                                              const UpdateInstallation::Options &options)
{
    const std::optional<HelperUser> user = options.lookUpUser ? options.lookUpUser(peer.uid) : userFromDatabase(peer.uid);
    if (!user || user->name.isEmpty() || user->name != request.username)
        return *requestRefusal(QStringLiteral("the user is not the one who asks"));
    const QString home = request.homeDirectory;
    struct stat homeStat{};
    if (!isPlainPath(home) || ::lstat(QFile::encodeName(home).constData(), &homeStat) != 0 || !S_ISDIR(homeStat.st_mode)
        || homeStat.st_uid != peer.uid)
        return *requestRefusal(QStringLiteral("the home folder is not the user's own"));
    const QStringList folders = PackageInspection::applicationFolders(home);
    const QString oldApp = request.oldAppPath;
    bool inFolder = false;
    for (const QString &folder : folders)
        inFolder = inFolder || platform::SystemRoot::isStrictlyInside(oldApp, folder);
    auto oldFolder = std::make_shared<OwnedFd>();
    auto oldAppFd = std::make_shared<OwnedFd>();
    if (oldApp.endsWith(QLatin1String(".app")) && isPlainPath(oldApp) && inFolder) {
        oldFolder->fd = AppOwnership::openNoFollow(QFileInfo(oldApp).absolutePath(), O_RDONLY | O_DIRECTORY);
        if (oldFolder->fd >= 0)
            oldAppFd->fd = ::openat(oldFolder->fd, QFile::encodeName(QFileInfo(oldApp).fileName()).constData(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (oldAppFd->fd < 0)
        return *requestRefusal(QStringLiteral("the old application is not an application in an application folder"));
    // Asked at most once, and only of an administrator.
    const QString authority = options.authorityProgram.isEmpty() ? QStringLiteral("/usr/bin/pkcheck") : options.authorityProgram;
    const std::chrono::milliseconds limit = options.authenticationTimeLimit;
    const auto authenticate = options.authenticateAdministrator
        ? options.authenticateAdministrator
        : std::function<bool(const PeerIdentity &)>([authority, limit](const PeerIdentity &who) { return authorityAuthenticates(who, authority, limit); });
    const auto answer = std::make_shared<std::optional<bool>>();
    const bool administrator = user->administrator;
    const std::function<bool()> authenticates = [authenticate, answer, administrator, peer] {
        if (!answer->has_value())
            *answer = administrator && authenticate(peer);
        return **answer;
    };
    return Checked{*user, home, oldApp, folders, authenticates, std::move(oldFolder), std::move(oldAppFd)};
}

/// The installer's exit status and error output, or why it could not start.
struct InstallerRun
{
    int status = -1;
    QByteArray errorOutput;
};

Result<InstallerRun> runInstaller(const QString &program, const QString &package, const Checked &checked,
                                  UpdaterXPCService &service)
{
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0)
        return posixError(QStringLiteral("cannot start the installer"), errno);
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(out[0]);
        ::close(out[1]);
        return posixError(QStringLiteral("cannot start the installer"), e);
    }
    OwnedFd outRead(out[0]);
    OwnedFd errRead(err[0]);
    // Only HOME and USER: nothing of the helper's own environment reaches the installer.
    const QList<QByteArray> environment{"HOME=" + QFile::encodeName(checked.home),
                                        "USER=" + checked.user.name.toLocal8Bit()};
    // The installer's own arguments: what it may write was decided from the package's listing.
    const QStringList arguments{program, QStringLiteral("-pkg"), package, QStringLiteral("-target"), platform::SystemRoot::root()};
    const Result<qint64> pid = platform::internal::spawn(arguments, environment, -1, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    if (!pid)
        return pid.error();
    service.setProcess(pid_t(*pid));

    InstallerRun run;
    std::array<pollfd, 2> fds{pollfd{outRead.fd, POLLIN, 0}, pollfd{errRead.fd, POLLIN, 0}};
    std::array<char, 65536> buffer{};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (pollfd &p : fds) {
            if (p.fd < 0 || p.revents == 0)
                continue;
            const ssize_t n = ::read(p.fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                p.fd = -1;
                --open;
                continue;
            }
            if (p.fd == errRead.fd && run.errorOutput.size() < MaxErrorOutputBytes)
                run.errorOutput.append(buffer.data(), qMin(qsizetype(n), MaxErrorOutputBytes - run.errorOutput.size()));
        }
    }
    // Wait without reaping, forget the process, then reap: `stop` never signals a reused id.
    siginfo_t info{};
    while (::waitid(P_PID, id_t(*pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    service.setProcess(0);
    run.status = platform::internal::waitForExit(*pid);
    return run;
}

/// An item on disk: its device and inode, and when it was made (the birth time where the file
/// system keeps one, else the last change of its attributes), so that an inode number freed and
/// given again to a new item does not pass for the old one.
struct ItemId
{
    dev_t device = 0;
    ino_t inode = 0;
    qint64 madeSeconds = 0;
    quint32 madeNanoseconds = 0;
    friend bool operator==(const ItemId &, const ItemId &) = default;
};

std::optional<ItemId> itemAt(int dirFd, const char *path, int flags)
{
    struct statx st{};
    if (::statx(dirFd, path, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME | STATX_CTIME, &st) != 0)
        return std::nullopt;
    const statx_timestamp made = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime;
    return ItemId{dev_t(::makedev(st.stx_dev_major, st.stx_dev_minor)), ino_t(st.stx_ino), qint64(made.tv_sec), made.tv_nsec};
}

std::optional<ItemId> itemAt(const QString &path)
{
    return itemAt(AT_FDCWD, QFile::encodeName(path).constData(), 0);
}

void giveOwnership(int fd, const std::optional<AppOwnership> &ownership, const PeerIdentity &peer, const Checked &checked)
{
    if (ownership)
        AppOwnership::apply(fd, *ownership);
    else
        AppOwnership::applyUser(fd, peer.uid, checked.user.gid);
}

/// The bundle at `path` when this installation may have put it there: a folder reached without
/// a link, not the item that was there before (`before`). Open, else -1.
int openPlacedCandidate(const QString &path, const std::optional<ItemId> &before)
{
    OwnedFd bundle(AppOwnership::openNoFollow(path, O_RDONLY | O_DIRECTORY));
    if (bundle.fd < 0)
        return -1;
    const std::optional<ItemId> now = itemAt(bundle.fd, "", AT_EMPTY_PATH);
    if (!now || (before && *before == *now))
        return -1;
    return std::exchange(bundle.fd, -1);
}

/// Moves the item `itemName` below `dirFd` (at `path`, which names it in messages, picks the
/// volume and the name it gets in the Trash) into the Trash of the user `uid` whose home is
/// `home`: "<home>/.Trash" on the home's file system, else "<volume>/.Trashes/<uid>"; made when
/// missing, owned by the user, never reached through a link; a taken name is numbered.
Result<QString> trashAt(int dirFd, const QByteArray &itemName, const QString &path, uid_t uid, gid_t gid, const QString &home)
{
    struct stat item{};
    struct stat homeStat{};
    if (::fstatat(dirFd, itemName.constData(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        return posixError(QStringLiteral("cannot find ") + path, errno);
    // The home is opened from "/" without following a link, once.
    OwnedFd homeFd(AppOwnership::openNoFollow(home, O_RDONLY | O_DIRECTORY));
    if (homeFd.fd < 0 || ::fstat(homeFd.fd, &homeStat) != 0)
        return posixError(QStringLiteral("cannot find ") + home, errno);

    // The folder that holds the user's Trash, and the Trash's name in it.
    OwnedFd holder;
    QByteArray trashName;
    if (item.st_dev == homeStat.st_dev) {
        holder.fd = std::exchange(homeFd.fd, -1);
        trashName = ".Trash";
    } else {
        const QString volume = platform::Trash::volumeRoot(path);
        const OwnedFd volumeFd(AppOwnership::openNoFollow(volume, O_RDONLY | O_DIRECTORY));
        if (volumeFd.fd < 0)
            return posixError(QStringLiteral("cannot open ") + volume, errno);
        if (::mkdirat(volumeFd.fd, ".Trashes", 01733) == 0)
            (void)::fchmodat(volumeFd.fd, ".Trashes", 01733, 0);
        holder.fd = ::openat(volumeFd.fd, ".Trashes", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat trashes{};
        if (holder.fd >= 0 && (::fstat(holder.fd, &trashes) != 0 || trashes.st_uid != 0)) {
            ::close(holder.fd);
            holder.fd = -1;
            errno = EPERM;
        }
        trashName = QByteArray::number(uint(uid));
    }
    if (holder.fd < 0)
        return posixError(QStringLiteral("cannot open the Trash's folder"), errno);
    if (::mkdirat(holder.fd, trashName.constData(), 0700) == 0)
        (void)::fchownat(holder.fd, trashName.constData(), uid, gid, AT_SYMLINK_NOFOLLOW);
    const OwnedFd trash(::openat(holder.fd, trashName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat trashStat{};
    if (trash.fd < 0 || ::fstat(trash.fd, &trashStat) != 0)
        return posixError(QStringLiteral("cannot open the Trash"), errno);
    if (trashStat.st_uid != uid)
        return Error::platform(Error::PermissionDenied, QStringLiteral("the Trash does not belong to the user"));

    const QString name = QFileInfo(path).fileName();
    for (int n = 1; n < 10000; ++n) {
        const QByteArray candidate = QFile::encodeName(platform::Trash::numberedName(name, n));
        if (::renameat2(dirFd, itemName.constData(), trash.fd, candidate.constData(), RENAME_NOREPLACE) == 0)
            return QString();
        if (errno != EEXIST)
            return posixError(QStringLiteral("cannot move %1 to the Trash").arg(path), errno);
    }
    return Error::platform(Error::AlreadyExists, QStringLiteral("no free name in the Trash for ") + name);
}

/// Brings the bundle this installation put at `source` (in an application folder) to
/// `destination`, by descriptors: both folders are opened from "/" without following a link, the
/// bundle goes in under a free temporary name and then takes the destination's name, and what
/// was there goes to the user's Trash; on any failure the destination stays as it was. Copied
/// when `copy` (the source stays, updated), else moved; a copy gets the ownership before it
/// takes the destination's name. Only the bundle open as `placedFd`, whose records root read,
/// goes: another item at `source` is refused, with `replaced` set.
Result<void> relocate(const QString &destination, const QString &source, int placedFd, bool copy,
                      const std::optional<AppOwnership> &ownership, const Checked &checked, const PeerIdentity &peer, bool &replaced)
{
    const QFileInfo from(source);
    const QFileInfo to(destination);
    const OwnedFd sourceFolder(AppOwnership::openNoFollow(from.absolutePath(), O_RDONLY | O_DIRECTORY));
    const OwnedFd targetFolder(AppOwnership::openNoFollow(to.absolutePath(), O_RDONLY | O_DIRECTORY));
    if (sourceFolder.fd < 0 || targetFolder.fd < 0)
        return posixError(QStringLiteral("cannot open the folder of ") + (sourceFolder.fd < 0 ? source : destination), errno);
    struct stat folder{};
    if (::fstat(targetFolder.fd, &folder) != 0 || (folder.st_uid != 0 && folder.st_uid != peer.uid))
        return Error::platform(Error::PermissionDenied, to.absolutePath() + QStringLiteral(" is neither root's nor the user's"));
    const QByteArray sourceName = QFile::encodeName(from.fileName());
    const QByteArray name = QFile::encodeName(to.fileName());
    struct stat placed{};
    struct stat there{};
    if (::fstat(placedFd, &placed) != 0 || ::fstatat(sourceFolder.fd, sourceName.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0
        || placed.st_dev != there.st_dev || placed.st_ino != there.st_ino) {
        replaced = true;
        return Error::platform(Error::InvalidData, source + QStringLiteral(" is no longer the application root checked"));
    }

    // In under a name nobody uses.
    QByteArray incoming;
    for (int n = 0; n < 100 && incoming.isEmpty(); ++n) {
        const QByteArray candidate = "." + name + ".incoming-" + QByteArray::number(::getpid()) + "-" + QByteArray::number(n);
        struct stat st{};
        if (::fstatat(targetFolder.fd, candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            incoming = candidate;
    }
    if (incoming.isEmpty())
        return Error::platform(Error::AlreadyExists, QStringLiteral("no free name beside ") + destination);
    bool copied = copy;
    if (copy || ::renameat(sourceFolder.fd, sourceName.constData(), targetFolder.fd, incoming.constData()) != 0) {
        if (!copy && errno != EXDEV)
            return posixError(QStringLiteral("cannot move ") + source, errno);
        if (!platform::FileSystem::copyItemAt(sourceFolder.fd, sourceName, targetFolder.fd, incoming, false))
            return Error::platform(Error::IoError, QStringLiteral("cannot copy ") + source);
        copied = true;
        const OwnedFd made(::openat(targetFolder.fd, incoming.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (made.fd >= 0)
            giveOwnership(made.fd, ownership, peer, checked);
    }
    const auto undo = [&] {
        if (copied)
            DescriptorTree::remove(targetFolder.fd, incoming);
        else
            (void)::renameat(targetFolder.fd, incoming.constData(), sourceFolder.fd, sourceName.constData());
    };

    struct stat existing{};
    if (::fstatat(targetFolder.fd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        if (::renameat2(targetFolder.fd, incoming.constData(), targetFolder.fd, name.constData(), RENAME_NOREPLACE) != 0) {
            const int error = errno;
            undo();
            return posixError(QStringLiteral("cannot move to ") + destination, error);
        }
    } else {
        // The two swap places in one step; the old one, now under the temporary name, goes to the
        // Trash under its own.
        if (::renameat2(targetFolder.fd, incoming.constData(), targetFolder.fd, name.constData(), RENAME_EXCHANGE) != 0) {
            const int error = errno;
            undo();
            return posixError(QStringLiteral("cannot replace ") + destination, error);
        }
        if (Result<QString> trashed = trashAt(targetFolder.fd, incoming, destination, peer.uid, checked.user.gid, checked.home); !trashed) {
            (void)::renameat2(targetFolder.fd, incoming.constData(), targetFolder.fd, name.constData(), RENAME_EXCHANGE);
            undo();
            return trashed.error();
        }
    }
    if (copied && !copy)
        DescriptorTree::remove(sourceFolder.fd, sourceName); // copied across file systems: nothing stays behind
    return {};
}

/// An application a package writes, as its listing says, before the installer runs.
struct PackageTarget
{
    QString physical;
    QString logical;   ///< the path the listing gives it
    int component = 0; ///< the component whose payload writes it
    /// Nothing stands there, and the user is no administrator: the new application may stand
    /// there only on its way into the user's own folder, and never stays.
    bool onItsWay = false;
};

/// Decides from the package's own listing (`ConfinedUnpacker::listPackage`), before the installer
/// runs, what the package may write: no scripts; every payload entry inside one of the `allowed`
/// applications (logical paths) or a folder that leads to one; and each application it writes the
/// old application's, put where it may go for this user. An application already there must be
/// the old application's (its identifier) and pass `BundleUpdatePolicy::check` against the one in
/// the package (its signing identity, and the user's right to replace it or an administrator; no
/// key covers a package). Where nothing stands, a non-administrator's package may write only
/// inside the user's own application folder, or (`PackageTarget::onItsWay`) an expected
/// application that is brought into that folder for an old application there. The applications
/// it writes, else why not.
std::variant<QList<PackageTarget>, WireError> checkPackageContents(const PackageListing &listing, const QString &identifier,
                                                                   const QStringList &allowed, const QSet<QString> &targets,
                                                                   const Checked &checked, const PeerIdentity &peer,
                                                                   const UpdateInstallation::Options &options)
{
    if (listing.scripts)
        return *requestRefusal(QStringLiteral("the package carries scripts"));
    if (!listing.refusal.isEmpty())
        return *requestRefusal(listing.refusal);

    QHash<QString, int> writers; // an application written, and the component that writes it
    for (qsizetype index = 0; index < listing.components.size(); ++index) {
        for (const QString &entry : listing.components[index].entries) {
            bool permitted = false;
            for (const QString &application : allowed) {
                const bool inside = platform::SystemRoot::isInside(entry, application);
                permitted = permitted || inside || platform::SystemRoot::isInside(application, entry);
                if (inside && !writers.contains(application))
                    writers.insert(application, int(index));
            }
            if (!permitted)
                return *requestRefusal(QStringLiteral("the package writes ") + entry + QStringLiteral(", which is not the application it updates"));
        }
    }

    const BundleUpdatePolicy::User user = policyUser(peer, checked);
    const QString usersFolder = QDir::cleanPath(checked.home + QStringLiteral("/Applications"));
    QList<PackageTarget> written;
    for (auto it = writers.cbegin(); it != writers.cend(); ++it) {
        const QString physical = platform::SystemRoot::resolve(it.key());
        const PackageListing::Application *incoming = nullptr;
        for (const PackageListing::Application &application : listing.applications)
            if (application.path == it.key() && application.component == it.value())
                incoming = &application;
        if (!incoming)
            return *requestRefusal(QStringLiteral("the package cannot be read: its ") + QFileInfo(physical).fileName() + QStringLiteral(" was not listed"));
        if (!incoming->problem.isEmpty())
            return *requestRefusal(QStringLiteral("the package cannot be read: ") + incoming->problem);
        if (incoming->records.identifier != identifier)
            return *requestRefusal(QStringLiteral("the package's ") + QFileInfo(physical).fileName() + QStringLiteral(" is another application"));
        struct stat st{};
        if (::lstat(QFile::encodeName(physical).constData(), &st) == 0) {
            // What stands there is judged as it is held: the folder that holds it and the item.
            const OwnedFd folder(AppOwnership::openNoFollow(QFileInfo(physical).absolutePath(), O_RDONLY | O_DIRECTORY));
            const OwnedFd existing(folder.fd < 0 ? -1
                                                 : ::openat(folder.fd, QFile::encodeName(QFileInfo(physical).fileName()).constData(),
                                                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (existing.fd < 0)
                return *requestRefusal(QStringLiteral("something other than an application stands at ") + physical);
            std::variant<QList<BundleRecords>, WireError> records = recordsOf({existing.fd}, options, peer);
            if (const WireError *failed = std::get_if<WireError>(&records))
                return *failed;
            const BundleUpdatePolicy::Installed there{physical, folder.fd, existing.fd, std::get<QList<BundleRecords>>(records).first()};
            if (there.records.identifier != identifier)
                return *requestRefusal(QStringLiteral("the package would replace another application at ") + physical);
            if (const Result<void> allowedHere = BundleUpdatePolicy::check(there, incoming->records, user); !allowedHere)
                return *requestRefusal(allowedHere.error().message());
            written << PackageTarget{physical, it.key(), it.value(), false};
            continue;
        }
        if (platform::SystemRoot::isStrictlyInside(physical, usersFolder) || user.authenticatedAdministrator()) {
            written << PackageTarget{physical, it.key(), it.value(), false};
            continue;
        }
        // A vendor's package writes into the system's folder what updates the user's own copy: it
        // may, on its way there.
        if (targets.contains(physical) && !targets.contains(checked.oldApp)
            && platform::SystemRoot::isStrictlyInside(checked.oldApp, usersFolder)) {
            written << PackageTarget{physical, it.key(), it.value(), true};
            continue;
        }
        return *requestRefusal(QStringLiteral("only an administrator may have a new application placed at ") + physical);
    }
    // What an unpacking would refuse, or make of root's what the user could not: a device, a
    // set-id file, a second name of a file, a link out of the application.
    if (const std::optional<QString> refusal = listing.memberRefusal(allowed))
        return *requestRefusal(*refusal);
    return written;
}

qint64 bytesBelow(const QString &folder);

/// How a road judges the bundle it staged beyond what every road checks.
struct StagedBundleRoad
{
    /// A key of the installed application verified the archive the bundle came in.
    bool verified = false;
    /// The release order is checked: where no right to replace stands behind the bundle (a
    /// vendor's key verifies its older builds too, a package is installed without an
    /// administrator), it must not put back a version the installed one replaced.
    bool releaseOrder = false;
};
Outcome placeStagedBundle(const Checked &checked, const QString &update, int bundle, const PeerIdentity &peer,
                          const UpdateInstallation::Options &options, StagedBundleRoad road);

/// A package for a requester whom no administrator's authentication covers: the installer acts
/// on more than root's listing reads, so it never sees the package. The unpacker unpacks the
/// payloads into root's staging folder; root takes the one application the listing allows out
/// of it, judges it as it judges an archive's (the identifier, `BundleUpdatePolicy::check`, the
/// release order) and puts it in the place of the application it updates, owned like that one:
/// the place the listing gives it, or that application's own place where the package puts it in
/// the system's folder on its way into the user's. Anything else is refused.
Outcome placePackagedApplication(int packageFd, const QList<PackageTarget> &written, const Checked &checked, const PeerIdentity &peer,
                                 const UpdateInstallation::Options &options, StagingAccount &account, const QString &stagingFolder,
                                 const std::optional<QString> &displayName)
{
    if (written.size() != 1)
        return requestRefusal(QStringLiteral("without an administrator a package may install one application, not %1").arg(written.size()));
    const PackageTarget &target = written.first();
    const QString name = QFileInfo(target.physical).fileName();
    const bool oldPlace = target.physical == checked.oldApp;
    const bool onItsWayToOldPlace =
        target.onItsWay && (name == QFileInfo(checked.oldApp).fileName() || (displayName && name == *displayName));
    if (!oldPlace && !onItsWayToOldPlace)
        return requestRefusal(target.onItsWay ? QStringLiteral("the new application could not be brought into the user's own folder")
                                              : QStringLiteral("without an administrator a package may only replace the application it updates, not place ")
                                                    + target.physical);

    const QString unpackFolder = stagingFolder + QStringLiteral("/package");
    if (::mkdir(QFile::encodeName(unpackFolder).constData(), 0700) != 0)
        return fromError(posixError(QStringLiteral("cannot make a staging folder"), errno));
    const std::optional<ConfinedUnpacker::Run> run = unpackerRun(options, peer);
    if (!run)
        return requestRefusal(QStringLiteral("no user id is free to unpack as"));
    if (::lseek(packageFd, 0, SEEK_SET) != 0)
        return fromError(posixError(QStringLiteral("cannot read the staged package"), errno));
    platform::ArchiveLimits limits;
    limits.maxTotalBytes = qMin(limits.maxTotalBytes, account.remaining());
    const Result<PackageListing> unpacked = ConfinedUnpacker::unpackPackage(packageFd, unpackFolder, limits, *run);
    account.add(bytesBelow(unpackFolder));
    if (!unpacked)
        return requestRefusal(QStringLiteral("the package cannot be unpacked: ") + unpacked.error().message());
    if (unpacked->scripts)
        return requestRefusal(QStringLiteral("the package carries scripts"));
    if (!unpacked->refusal.isEmpty())
        return requestRefusal(QStringLiteral("the package cannot be unpacked: ") + unpacked->refusal);
    // The component the listing said writes the application, at the place it said.
    const PackageListing::Component *component =
        target.component < unpacked->components.size() ? &unpacked->components[target.component] : nullptr;
    if (!component || !component->payload || component->tree.isEmpty()
        || !platform::SystemRoot::isStrictlyInside(target.logical, component->location))
        return requestRefusal(QStringLiteral("the package's application is not where its listing put it"));
    const QString relative = target.logical.mid(component->location == QLatin1String("/") ? 1 : component->location.size() + 1);
    const QString update = unpackFolder + QLatin1Char('/') + component->tree + QLatin1Char('/') + relative;

    const OwnedFd bundle(AppOwnership::openNoFollow(update, O_RDONLY | O_DIRECTORY));
    if (bundle.fd < 0)
        return requestRefusal(QStringLiteral("the package's application is not where its listing put it"));
    return placeStagedBundle(checked, update, bundle.fd, peer, options, StagedBundleRoad{false, true});
}

Outcome installPackage(const QString &package, const Checked &checked, const PeerIdentity &peer,
                       UpdaterXPCService &service, const UpdateInstallation::Options &options, StagingAccount &account,
                       const QString &stagingFolder)
{
    std::variant<QList<BundleRecords>, WireError> oldRecords = recordsOf({checked.oldAppFd->fd}, options, peer);
    if (const WireError *failed = std::get_if<WireError>(&oldRecords))
        return *failed;
    const BundleRecords &old = std::get<QList<BundleRecords>>(oldRecords).first();
    const QString identifier = old.identifier;
    if (identifier.isEmpty())
        return requestRefusal(QStringLiteral("the package does not install ") + checked.oldApp);

    // Everything root learns of the package, the unpacker reads: the table of contents, the whole
    // expansion, the payloads' members and the records of the applications it declares.
    const OwnedFd packageFd(::open(QFile::encodeName(package).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (packageFd.fd < 0)
        return fromError(posixError(QStringLiteral("cannot open the staged package"), errno));
    const std::optional<ConfinedUnpacker::Run> run = unpackerRun(options, peer);
    if (!run)
        return requestRefusal(QStringLiteral("no user id is free to unpack as"));
    const Result<PackageListing> listed = ConfinedUnpacker::listPackage(packageFd.fd, identifier, account.remaining(), stagingFolder, *run);
    if (!listed)
        return requestRefusal(QStringLiteral("the package cannot be read: ") + listed.error().message());
    const PackageListing &listing = *listed;
    const QStringList &declared = listing.declared;
    if (declared.isEmpty())
        return requestRefusal(QStringLiteral("the package does not install ") + identifier);

    // Read from the old application root holds open: what stands at its path now may be another.
    const std::optional<AppOwnership> ownership = AppOwnership::of(checked.oldAppFd->fd);
    const std::optional<QString> displayName = old.appDisplayName();
    const std::optional<QSet<QString>> named =
        listing.distributionRead
            ? PackageInspection::appPathsFrom(PackageInspection::DistributionPaths{listing.distributionPaths, listing.customLocation}, checked.folders)
            : std::nullopt;
    const QSet<QString> expected = PackageInspection::expectedAppPaths(named, displayName, checked.oldApp);
    // The package may write only the expected applications its PackageInfo says carry the old
    // application's identifier; with nothing expected, any of those.
    QStringList allowed;
    QSet<QString> targets;
    for (const QString &logical : declared) {
        const QString physical = platform::SystemRoot::resolve(logical);
        if (!expected.isEmpty() && !expected.contains(physical))
            continue;
        allowed << logical;
        if (!expected.isEmpty())
            targets.insert(physical);
    }
    if (allowed.isEmpty())
        return requestRefusal(QStringLiteral("the package installs ") + identifier + QStringLiteral(" nowhere it names"));
    const std::variant<QList<PackageTarget>, WireError> checking =
        checkPackageContents(listing, identifier, allowed, targets, checked, peer, options);
    if (const WireError *refused = std::get_if<WireError>(&checking))
        return *refused;
    // Only an administrator's authentication vouches for what the installer does beyond the
    // listing; for anyone else root places the one application itself.
    if (!checked.administratorAuthenticates())
        return placePackagedApplication(packageFd.fd, std::get<QList<PackageTarget>>(checking), checked, peer, options, account,
                                        stagingFolder, displayName);
    QSet<QString> onItsWay;
    for (const PackageTarget &target : std::get<QList<PackageTarget>>(checking)) {
        if (target.onItsWay)
            onItsWay.insert(target.physical);
    }

    const bool containsOld = targets.contains(checked.oldApp);
    // What is there before the installer runs: an item still there afterwards was not put in
    // place by this installation and keeps its owner.
    QHash<QString, std::optional<ItemId>> before;
    bool preExisting = false;
    const QString usersFolder = QDir::cleanPath(checked.home + QStringLiteral("/Applications"));
    for (const QString &path : targets) {
        before.insert(path, itemAt(path));
        preExisting = preExisting || (!containsOld && before.value(path));
        // Whatever the listing said, a new application outside her folder never stays for a user
        // who is no administrator.
        if (!before.value(path) && !platform::SystemRoot::isStrictlyInside(path, usersFolder) && !checked.administratorAuthenticates())
            onItsWay.insert(path);
    }

    const QString program = options.installerProgram.isEmpty() ? defaultInstallerProgram() : options.installerProgram;
    const Result<InstallerRun> installerRun = runInstaller(program, package, checked, service);
    if (!installerRun)
        return fromError(installerRun.error());
    if (installerRun->status != 0) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(installerRun->errorOutput);
        if (decoder.hasError())
            text.clear();
        return WireError{errorDomain, installerFailed,
                         QStringLiteral("installer exited with code %1: %2").arg(installerRun->status).arg(text)};
    }

    // Only the bundles this installation put in place, with the old identifier, get the ownership
    // and move.
    QStringList candidates;
    std::vector<OwnedFd> candidateFds;
    QList<int> fds;
    for (const QString &path : targets) {
        OwnedFd bundle(openPlacedCandidate(path, before.value(path)));
        if (bundle.fd < 0)
            continue;
        candidates << path;
        fds << bundle.fd;
        candidateFds.push_back(std::move(bundle));
    }
    QStringList placed;
    QList<int> placedFds;
    if (!fds.isEmpty()) {
        const std::variant<QList<BundleRecords>, WireError> placedRecords = recordsOf(fds, options, peer);
        const QList<BundleRecords> *records = std::get_if<QList<BundleRecords>>(&placedRecords);
        for (qsizetype i = 0; records && i < candidates.size(); ++i) {
            if (records->at(i).identifier != identifier)
                continue;
            giveOwnership(fds[i], ownership, peer, checked);
            placed << candidates[i];
            placedFds << fds[i];
        }
    }
    const QString oldName = QFileInfo(checked.oldApp).fileName();
    const QString oldFolder = QFileInfo(checked.oldApp).absolutePath();
    bool strayed = false;
    std::optional<QString> replacedMeanwhile;
    for (qsizetype i = 0; !containsOld && i < placed.size(); ++i) {
        const QString &path = placed[i];
        const QString name = QFileInfo(path).fileName();
        const bool takesOldPlace = name == oldName || (displayName && name == *displayName);
        const QString destination = takesOldPlace ? checked.oldApp : oldFolder + QLatin1Char('/') + name;
        const std::optional<ItemId> atDestination = itemAt(destination);
        if (destination == path || (atDestination && atDestination == itemAt(path)))
            continue;
        // Beside the old application an existing item is never replaced: the new one then stays
        // where the installer put it, unless it may not stay there.
        bool replaced = false;
        const bool moved = (takesOldPlace || !atDestination)
            && relocate(destination, path, placedFds[i], preExisting && !onItsWay.contains(path), ownership, checked, peer, replaced).ok();
        if (replaced && !replacedMeanwhile)
            replacedMeanwhile = path;
        strayed = strayed || (!moved && onItsWay.contains(path));
    }
    // A new application placed for a user who may not place one there never stays.
    for (const QString &path : onItsWay) {
        if (!itemAt(path))
            continue;
        const OwnedFd folder(AppOwnership::openNoFollow(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY));
        if (folder.fd >= 0)
            DescriptorTree::remove(folder.fd, QFile::encodeName(QFileInfo(path).fileName()));
        strayed = true;
    }
    if (replacedMeanwhile)
        return requestRefusal(*replacedMeanwhile + QStringLiteral(" was replaced after root read it"));
    if (strayed)
        return requestRefusal(QStringLiteral("the new application could not be brought into the user's own folder"));
    return std::nullopt;
}

/// Puts the staged bundle `update` (in root's staging folder) in the place of the checked old
/// application, by descriptors: in the old application's folder as root held it since the
/// request was checked, the old application must still be the item checked (`expected`) when the
/// two swap places, and it goes to the user's Trash through its folder's descriptor.
Result<void> swapIn(const Checked &checked, const QString &update, const BundleSwap::Identity &expected, const PeerIdentity &peer)
{
    const QFileInfo old(checked.oldApp);
    const QFileInfo incoming(update);
    const int oldFolder = checked.oldFolder->fd;
    const OwnedFd updateFolder(::open(QFile::encodeName(incoming.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (updateFolder.fd < 0)
        return posixError(QStringLiteral("cannot open the staged update"), errno);
    return BundleSwap::replaceAt(
        BundleSwap::Place{oldFolder, QFile::encodeName(old.fileName())},
        BundleSwap::Place{updateFolder.fd, QFile::encodeName(incoming.fileName())}, checked.oldApp,
        [&](int folderFd, const QByteArray &name, const QString &path) {
            return trashAt(folderFd, name, path, peer.uid, checked.user.gid, checked.home);
        },
        expected);
}

/// Copies the archive open as `from` (the peer's descriptor) once into `folder`, root's private
/// staging folder, as `name`; the copy's descriptor, open for reading from its start. Only a
/// regular file within the size bound and the staging file system's free space is copied, and
/// exactly the length it had when the copy began.
Result<int> stageArchive(int from, const QString &folder, const QByteArray &name, StagingAccount &account)
{
    struct stat st{};
    if (::fstat(from, &st) != 0 || !S_ISREG(st.st_mode))
        return Error::platform(Error::InvalidData, QStringLiteral("the archive is no file"));
    if (qint64(st.st_size) > MaxArchiveBytes)
        return Error::platform(Error::TooLarge, QStringLiteral("the archive is too large"));
    const OwnedFd folderFd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folderFd.fd < 0)
        return posixError(QStringLiteral("cannot open the staging folder"), errno);
    if (Result<void> room = account.reserve(st, folderFd.fd, QStringLiteral("the archive")); !room)
        return room.error();
    OwnedFd out(::openat(folderFd.fd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0)
        return posixError(QStringLiteral("cannot stage the archive"), errno);
    std::array<char, 262144> buffer{};
    for (off_t at = 0; at < st.st_size;) {
        const ssize_t n = ::pread(from, buffer.data(), size_t(qMin<off_t>(off_t(buffer.size()), st.st_size - at)), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return posixError(QStringLiteral("cannot read the archive"), errno);
        if (n == 0)
            return Error::platform(Error::InvalidData, QStringLiteral("the archive changed while it was read"));
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return posixError(QStringLiteral("cannot stage the archive"), errno);
            done += w;
        }
        at += n;
    }
    return std::exchange(out.fd, -1);
}

/// The bytes the files below root's own `folder` hold, as the unpacking limits count them.
qint64 bytesBelow(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

/// The archive names root unpacks: ZIP and tar, plain or compressed (the format itself is read
/// from the data).
bool isArchiveName(const QByteArray &name)
{
    for (const char *extension : {".zip", ".tar", ".gz", ".tgz", ".xz"}) {
        if (name.endsWith(extension) && name.size() > qsizetype(std::strlen(extension)))
            return true;
    }
    return false;
}

/// A disk image's name: root attaches its own copy as `platform::DiskImage` reads it (the format
/// itself is read from the data).
bool isDiskImageName(const QByteArray &name)
{
    return name.endsWith(".dmg") && name.size() > 4;
}

/// The one application bundle on the disk image unpacked into `folder` (root's own staging), as
/// the user side chose it; empty when the image holds none or several.
QString onlyBundleOnImage(const QString &folder)
{
    const QStringList items = DMGUpdateUnarchiver::installableItems(folder, MachineInfo::isAppleSilicon());
    return items.size() == 1 && items.first().endsWith(QLatin1String(".app")) ? items.first() : QString();
}

/// The first application bundle below `folder` (root's own staging), by name, breadth first:
/// hidden items and links left out, no bundle entered. Empty when there is none.
QString firstBundleIn(const QString &folder)
{
    QStringList folders{folder};
    for (int depth = 0; depth < 8 && !folders.isEmpty(); ++depth) {
        QStringList next;
        for (const QString &current : folders) {
            const QFileInfoList entries = QDir(current).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo &entry : entries) {
                if (entry.isSymLink() || entry.fileName().startsWith(QLatin1Char('.')))
                    continue;
                if (entry.fileName().endsWith(QLatin1String(".app")))
                    return entry.absoluteFilePath();
                next << entry.absoluteFilePath();
            }
        }
        folders = next;
    }
    return {};
}

/// Why the update with the records `update` may not take the place of the application with the
/// records `installedRecords` by its version, or nothing. Every key both state is compared with
/// the same key, the build number ("CFBundleVersion") and the marketing version: an equal build
/// number orders nothing (many applications never change it), so one key saying older refuses,
/// and so does one that cannot be ordered safely (a text `compareReleaseVersions` cannot read,
/// or no key both state). An installed application that states no version at all has none to
/// protect.
std::optional<QString> versionRefusal(const BundleRecords &installedRecords, const BundleRecords &updateRecords)
{
    bool compared = false;
    bool installedStatesOne = false;
    for (const auto field : {&BundleRecords::version, &BundleRecords::shortVersion}) {
        const QString &installed = installedRecords.*field;
        const QString &update = updateRecords.*field;
        installedStatesOne = installedStatesOne || !installed.isEmpty();
        if (installed.isEmpty() || update.isEmpty())
            continue;
        compared = true;
        const std::optional<int> order = purgo::compareReleaseVersions(installed, update);
        if (!order)
            return QStringLiteral("the update's version cannot be ordered against the installed application's");
        if (*order < 0)
            return QStringLiteral("the update is older than the installed application");
    }
    if (!compared && installedStatesOne)
        return QStringLiteral("the update's version cannot be ordered against the installed application's");
    return std::nullopt;
}

/// The install of an update that comes as its downloaded archive: root copies the archive in,
/// checks it against the keys the installed application ships, unpacks its own copy, checks the
/// bundle in it like any update bundle and puts it in the old one's place, owned like the old one.
Outcome installArchive(const Install &request, const Checked &checked, const PeerIdentity &peer, const QString &stagingFolder,
                       StagingAccount &account, const UpdateInstallation::Options &options)
{
    const QByteArray name = QFile::encodeName(QFileInfo(request.updateFilePath).fileName());
    const bool diskImage = isDiskImageName(name);
    if (!isArchiveName(name) && !diskImage)
        return WireError{errorDomain, unsupportedExtension, QStringLiteral("unsupported extension: ") + extensionOf(request.updateFilePath)};
    if (!request.archiveFile || request.archiveFile->fd() < 0)
        return requestRefusal(QStringLiteral("the archive did not come with the request"));

    // The installed application, held open since the request was checked: its keys, its records
    // and its owner are read through this descriptor.
    const int installed = checked.oldAppFd->fd;
    struct stat installedStat{};
    if (::fstat(installed, &installedStat) != 0)
        return requestRefusal(QStringLiteral("the old application cannot be opened"));

    // Whether an archive can stand in for the right to replace is known before a byte is
    // copied: with no key the user must have that right, with one the signature it needs.
    const BundleUpdatePolicy::User user = policyUser(peer, checked);
    const BundleUpdatePolicy::InstalledKeys keys = BundleUpdatePolicy::installedKeys(installed);
    const bool hasKey = !keys.ed.isEmpty() || keys.dsa;
    if (!hasKey && !BundleUpdatePolicy::mayReplace(installedOf(checked, {}), user))
        return requestRefusal(BundleUpdatePolicy::cannotReplace(checked.oldApp).message());
    if (hasKey && !BundleUpdatePolicy::hasSignatureFor(keys, *request.archive))
        return requestRefusal(QStringLiteral("the update's signature does not match the installed application's key"));

    const QString archiveFolder = stagingFolder + QStringLiteral("/archive");
    const QString unpackFolder = stagingFolder + QStringLiteral("/unpacked");
    if (::mkdir(QFile::encodeName(archiveFolder).constData(), 0700) != 0
        || ::mkdir(QFile::encodeName(unpackFolder).constData(), 0700) != 0)
        return fromError(posixError(QStringLiteral("cannot make a staging folder"), errno));
    const Result<int> staged = stageArchive(request.archiveFile->fd(), archiveFolder, name, account);
    if (!staged)
        return requestRefusal(QStringLiteral("the update cannot be read: ") + staged.error().message());
    const OwnedFd archive(*staged);

    const BundleUpdatePolicy::ArchiveVerdict verdict = BundleUpdatePolicy::checkArchive(keys, archive.fd, *request.archive);
    if (verdict == BundleUpdatePolicy::ArchiveVerdict::refused)
        return requestRefusal(QStringLiteral("the update's signature does not match the installed application's key"));

    // Unpacked within the extractor's bounds (size, expansion, free space) and what the user may
    // still have staged, never through a link, by the unpacker or 7-Zip as a user of its own into
    // root's own folder; root takes over only the tree it checked.
    const QString stagedPath = archiveFolder + QLatin1Char('/') + QFile::decodeName(name);
    const std::optional<ConfinedUnpacker::Run> run = unpackerRun(options, peer);
    const auto unpack = [&]() -> Result<void> {
        if (!run)
            return Error::platform(Error::NotFound, QStringLiteral("no user id is free to unpack as"));
        if (diskImage) {
            // 7-Zip reads root's copy through the descriptor it is handed (the copy's folder is
            // root's alone) as a user of its own, into a folder handed to it likewise.
            platform::DiskImage::Options attaching;
            attaching.unpackAs = run->user;
            if (!attaching.unpackAs)
                return Error::platform(Error::NotFound, QStringLiteral("no user id is free to unpack the disk image as"));
            if (::fchmod(archive.fd, 0644) != 0)
                return posixError(QStringLiteral("cannot hand the disk image over"), errno);
            attaching.limits.maxTotalBytes = qMin(attaching.limits.maxTotalBytes, account.remaining());
            const Result<void> attached = platform::DiskImage::attachInto(stagedPath, unpackFolder, attaching);
            account.add(bytesBelow(unpackFolder));
            return attached;
        }
        platform::ArchiveLimits limits;
        limits.maxTotalBytes = qMin(limits.maxTotalBytes, account.remaining());
        const Result<qint64> extracted = ConfinedUnpacker::unpackArchive(archive.fd, QFile::decodeName(name), unpackFolder, limits, *run);
        if (!extracted)
            return extracted.error();
        account.add(*extracted);
        return {};
    };
    const Result<void> unpacked = unpack();
    if (!unpacked)
        return requestRefusal(QStringLiteral("the update cannot be unpacked: ") + unpacked.error().message());
    const QString found = diskImage ? onlyBundleOnImage(unpackFolder) : firstBundleIn(unpackFolder);
    if (found.isEmpty())
        return requestRefusal(QStringLiteral("the update holds no application"));
    const std::optional<QString> update = found;
    // Taken over by root from the unpacker, it becomes the old application's owner's.
    const OwnedFd bundle(AppOwnership::openNoFollow(*update, O_RDONLY | O_DIRECTORY));
    if (bundle.fd < 0)
        return fromError(posixError(QStringLiteral("cannot open the unpacked update"), errno));
    return placeStagedBundle(checked, *update, bundle.fd, peer, options,
                             StagedBundleRoad{verdict == BundleUpdatePolicy::ArchiveVerdict::verified, true});
}

/// Puts the bundle staged at `update` (open as `bundle`) in the place of the installed
/// application, which root holds open, when it is the same application (the identifier), the
/// policy lets the peer have it (`BundleUpdatePolicy::check`, with `road.verified`) and, when
/// `road.releaseOrder` says, it is no earlier by every version key: staged as the user's or
/// taken from the unpacker, it becomes the old application's owner's, so that an application of
/// root's stays root's whoever asked for the update. The one judgement of every road.
Outcome placeStagedBundle(const Checked &checked, const QString &update, int bundle, const PeerIdentity &peer,
                          const UpdateInstallation::Options &options, StagedBundleRoad road)
{
    // The installed application, held open since the request was checked: it must still be this
    // item when the update takes its place.
    struct stat installedStat{};
    if (::fstat(checked.oldAppFd->fd, &installedStat) != 0)
        return requestRefusal(QStringLiteral("the old application cannot be opened"));
    std::variant<QList<BundleRecords>, WireError> records = recordsOf({checked.oldAppFd->fd, bundle}, options, peer);
    if (const WireError *failed = std::get_if<WireError>(&records))
        return *failed;
    const BundleRecords &installedRecords = std::get<QList<BundleRecords>>(records).at(0);
    const BundleRecords &updateRecords = std::get<QList<BundleRecords>>(records).at(1);
    if (installedRecords.identifier.isEmpty() || updateRecords.identifier != installedRecords.identifier)
        return requestRefusal(QStringLiteral("the update is another application"));
    if (const Result<void> allowed =
            BundleUpdatePolicy::check(installedOf(checked, installedRecords), updateRecords, policyUser(peer, checked), road.verified);
        !allowed)
        return requestRefusal(allowed.error().message());
    if (road.releaseOrder) {
        if (const std::optional<QString> refusal = versionRefusal(installedRecords, updateRecords))
            return requestRefusal(*refusal);
    }
    AppOwnership::applyUser(bundle, installedStat.st_uid, installedStat.st_gid);
    const Result<void> replaced = swapIn(checked, update, BundleSwap::Identity{installedStat.st_dev, installedStat.st_ino}, peer);
    return replaced ? Outcome() : fromError(replaced.error());
}

} // namespace

UpdaterXPCService::Installer UpdateInstallation::installer(Options options)
{
    return [options = std::move(options)](const Install &request, const PeerIdentity &peer, UpdaterXPCService &service) {
        return perform(request, peer, service, options);
    };
}

Outcome UpdateInstallation::perform(const Install &request, const PeerIdentity &peer, UpdaterXPCService &service,
                                    const Options &options)
{
    const std::variant<Checked, WireError> checking = checkRequest(request, peer, options);
    if (const WireError *error = std::get_if<WireError>(&checking))
        return *error;
    const Checked &checked = std::get<Checked>(checking);

    const QString extension = extensionOf(request.updateFilePath);
    if (!request.archive && extension != QLatin1String("app") && extension != QLatin1String("pkg"))
        return WireError{errorDomain, unsupportedExtension, QStringLiteral("unsupported extension: ") + extension};

    const bool isBundle = !request.archive && extension == QLatin1String("app");
    const BundleUpdatePolicy::User user = policyUser(peer, checked);
    // A bundle's own road has no key to stand in for the right to replace: without that right
    // nothing is copied.
    if (isBundle && !BundleUpdatePolicy::mayReplace(installedOf(checked, {}), user))
        return requestRefusal(BundleUpdatePolicy::cannotReplace(checked.oldApp).message());

    // The staging folder goes before the account that counts it.
    StagingAccount account(peer.uid, options.maxStagedBytesPerUser);
    const Staging staging(options.stagingParent);
    if (staging.folder.isEmpty())
        return fromError(posixError(QStringLiteral("cannot make a staging folder"), errno));
    if (request.archive)
        return installArchive(request, checked, peer, staging.folder, account, options);
    const Result<QString> update = stageAsPeer(request.updateFilePath, isBundle ? S_IFDIR : S_IFREG, staging.folder, peer, account);
    if (!update)
        return requestRefusal(QStringLiteral("the update cannot be read: ") + update.error().message());

    if (isBundle) {
        // The user's right to replace stands behind a bundle of her own: its release order is hers.
        const OwnedFd bundle(AppOwnership::openNoFollow(*update, O_RDONLY | O_DIRECTORY));
        if (bundle.fd < 0)
            return fromError(posixError(QStringLiteral("cannot open the staged update"), errno));
        return placeStagedBundle(checked, *update, bundle.fd, peer, options, StagedBundleRoad{false, false});
    }

    std::optional<QString> receipt;
    if (request.receiptPath) {
        const QString receiptFolder = staging.folder + QStringLiteral("/receipt");
        if (::mkdir(QFile::encodeName(receiptFolder).constData(), 0700) == 0) {
            const Result<QString> staged = stageAsPeer(*request.receiptPath, S_IFREG, receiptFolder, peer, account);
            if (staged)
                receipt = *staged;
        }
    }
    if (Outcome failed = installPackage(*update, checked, peer, service, options, account, staging.folder))
        return failed;
    if (receipt)
        (void)installReceipt(*receipt, checked.oldApp);
    return std::nullopt;
}

Result<QString> UpdateInstallation::moveToUserTrash(const QString &path, uid_t uid, gid_t gid, const QString &home)
{
    const QFileInfo info(path);
    const OwnedFd parent(AppOwnership::openNoFollow(info.absolutePath(), O_RDONLY | O_DIRECTORY));
    if (parent.fd < 0)
        return posixError(QStringLiteral("cannot find ") + path, errno);
    return trashAt(parent.fd, QFile::encodeName(info.fileName()), path, uid, gid, home);
}

Result<void> UpdateInstallation::installReceipt(const QString &receipt, const QString &app)
{
    // From "/" without a link on the way: the folders above the application may be the user's.
    const OwnedFd appFd(AppOwnership::openNoFollow(app, O_RDONLY | O_DIRECTORY));
    if (appFd.fd < 0)
        return posixError(QStringLiteral("cannot open ") + app, errno);
    (void)::mkdirat(appFd.fd, "Contents", 0755);
    const OwnedFd contents(::openat(appFd.fd, "Contents", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (contents.fd < 0)
        return posixError(QStringLiteral("cannot open the bundle's Contents"), errno);
    (void)::mkdirat(contents.fd, "_MASReceipt", 0755);
    const OwnedFd folder(::openat(contents.fd, "_MASReceipt", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0)
        return posixError(QStringLiteral("cannot open the receipt folder"), errno);
    if (::unlinkat(folder.fd, "receipt", 0) != 0 && errno != ENOENT)
        return posixError(QStringLiteral("cannot remove the old receipt"), errno);
    const OwnedFd in(::open(QFile::encodeName(receipt).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd < 0)
        return posixError(QStringLiteral("cannot read the receipt"), errno);
    const OwnedFd out(::openat(folder.fd, "receipt", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0)
        return posixError(QStringLiteral("cannot write the receipt"), errno);
    if (Result<void> copied = copyData(in.fd, out.fd, QStringLiteral("the receipt")); !copied)
        return copied;
    if (::fchmod(out.fd, 0644) != 0 || ::fchown(out.fd, 0, 0) != 0)
        return Error(QStringLiteral("NSPOSIXErrorDomain"), errno, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

} // namespace purgo
