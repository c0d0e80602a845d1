/*
 * Decides from a connected local socket whether the process at its other end is the recorded
 * client, and reads and builds the record it is compared with. The check takes the peer's pid from
 * the socket, holds "/proc/<pid>" open as a folder and looks the process up through that
 * descriptor: first its namespaces and executable, then its bundle, last its environment and
 * memory. The first test that fails ends the check with an error that states the reason. The
 * parsers of the "/proc" texts work on bytes alone and need no live process. The digest of the
 * last executable hashed is kept between checks under a mutex.
 */
#include "programs/privileged-helper/service/PeerCheck.h"

#include "platform/AdminRunner.h"
#include "platform/Bundle.h"
#include "platform/CodeSigning.h"
#include "platform/OwnedFd.h"
#include "platform/PropertyList.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QSet>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <mutex>

namespace purgo {

namespace {

const QString peerDomain = QStringLiteral("PeerCheck");

// Refusals share one domain and one code, so only the text tells one cause from another.
platform::Error refused(const QString &why)
{
    return platform::Error(peerDomain, PeerCheck::errorCodeRefused, QStringLiteral("client refused: ") + why);
}

using Fd = platform::OwnedFd;

// Reads to the end of the file instead of asking for its size, because files in "/proc" report a
// size of zero. A read error drops what was gathered so far.
QByteArray readAll(int fd)
{
    QByteArray out;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? QByteArray() : out;
        out.append(buffer.data(), qsizetype(n));
    }
}

/// The start time (field 22 of "stat") of the process whose "/proc/<pid>" is `procFd`.
std::optional<QByteArray> startTimeIn(int procFd)
{
    const Fd stat(::openat(procFd, "stat", O_RDONLY | O_CLOEXEC));
    if (stat.fd < 0)
        return std::nullopt;
    return PeerCheck::startTimeInStat(readAll(stat.fd));
}

/// The namespace `name` ("user", "pid") of the process whose "/proc/<pid>" is `procFd` is the
/// helper's own.
bool inOwnNamespace(int procFd, const char *name)
{
    // "ns/user" and "ns/pid" are links to namespace objects. With flags 0 `fstatat` follows the
    // link, and two processes share a namespace exactly when device and inode of the objects
    // agree. A failed lookup counts as a different namespace.
    const QByteArray link = QByteArray("ns/") + name;
    struct stat theirs{};
    struct stat ours{};
    return ::fstatat(procFd, link.constData(), &theirs, 0) == 0
        && ::stat((QByteArray("/proc/self/") + link).constData(), &ours) == 0 && theirs.st_dev == ours.st_dev
        && theirs.st_ino == ours.st_ino;
}

// Hashes from the descriptor's current offset, so the descriptor has to be freshly opened. An
// error gives an empty array; an empty file still gives a digest of 32 bytes.
QByteArray sha256Of(int fd)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            return hash.result();
        hash.addData(QByteArrayView(buffer.data(), qsizetype(n)));
    }
}

/// The SHA-256 of the running executable open as `fd` with `st`: hashed again only when its
/// device, inode, size or change time differ from the last one hashed (a write to the file
/// changes its change time, which no one can set back).
QByteArray executableDigest(int fd, const struct stat &st)
{
    struct Known
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec changed{};
        QByteArray digest;
    };
    // Shared by all threads that run checks. It remembers one file only: hashing a second one
    // replaces the first. An empty digest marks that nothing is remembered yet.
    static std::mutex mutex;
    static Known known;
    {
        std::lock_guard lock(mutex);
        if (!known.digest.isEmpty() && known.device == st.st_dev && known.inode == st.st_ino && known.size == st.st_size
            && known.changed.tv_sec == st.st_ctim.tv_sec && known.changed.tv_nsec == st.st_ctim.tv_nsec)
            return known.digest;
    }
    // Hashed outside the lock, so a long read does not hold up other checks. Two threads may then
    // hash the same file at once; the last to finish leaves its entry.
    const QByteArray digest = sha256Of(fd);
    // A failed hash is not remembered, so the next check reads the file again.
    if (!digest.isEmpty()) {
        std::lock_guard lock(mutex);
        known = Known{st.st_dev, st.st_ino, st.st_size, st.st_ctim, digest};
    }
    return digest;
}

/// The file at `path` is one that only root can change, reached through such folders.
platform::Result<void> rootGuarded(const QString &path)
{
    const platform::Result<QString> trusted = platform::AdminRunner::trustedPath(path, 0);
    if (!trusted)
        return refused(trusted.error().message());
    // The path given back must be the very text asked about; any difference is taken as a link on
    // the way. Callers therefore have to pass paths that are already resolved.
    if (*trusted != path)
        return refused(path + QStringLiteral(" is reached through a link"));
    return {};
}

/// The text of `name` below `procFd`; nothing when it cannot be read.
std::optional<QByteArray> procFile(int procFd, const char *name)
{
    const Fd file(::openat(procFd, name, O_RDONLY | O_CLOEXEC));
    if (file.fd < 0)
        return std::nullopt;
    return readAll(file.fd);
}

/// The process is not traced and was not started with the loader told to bring in other code.
platform::Result<void> untouchedStart(int procFd)
{
    const std::optional<QByteArray> status = procFile(procFd, "status");
    // A status that cannot be opened and one without a usable "TracerPid" both end as no value,
    // and so as a refusal. Only a stated 0 passes.
    const std::optional<qint64> tracer = status ? PeerCheck::tracerPid(*status) : std::nullopt;
    if (!tracer)
        return refused(QStringLiteral("the process status cannot be read"));
    if (*tracer != 0)
        return refused(QStringLiteral("the process is traced"));
    const std::optional<QByteArray> environment = procFile(procFd, "environ");
    if (!environment)
        return refused(QStringLiteral("the process environment cannot be read"));
    if (const std::optional<QString> variable = PeerCheck::loaderVariableIn(*environment))
        return refused(QStringLiteral("the process was started with ") + *variable);
    return {};
}

/// Every piece of executable memory of the process comes from a file only root can change, or
/// from the kernel ("[vdso]", "[vsyscall]"): no code that anyone else wrote or generated runs
/// in it.
platform::Result<void> onlyGuardedCode(int procFd)
{
    const std::optional<QByteArray> maps = procFile(procFd, "maps");
    // Empty text has to be caught here: `executableMappings` turns it into an empty list, and the
    // loop below would then pass without having checked anything.
    const std::optional<QList<PeerCheck::CodeMapping>> mappings =
        maps && !maps->isEmpty() ? PeerCheck::executableMappings(*maps) : std::nullopt;
    if (!mappings)
        return refused(QStringLiteral("the process memory map cannot be read"));
    QSet<QString> checked;
    for (const PeerCheck::CodeMapping &mapping : *mappings) {
        // Kernel and anonymous mappings have no file behind them, so both are settled before the
        // tests that need a path.
        if (mapping.kernel)
            continue;
        if (mapping.anonymous)
            return refused(QStringLiteral("the process runs code from anonymous memory"));
        if (mapping.deleted)
            return refused(QStringLiteral("the process runs code from a file that is gone: ") + mapping.path);
        // One library may be mapped several times, and the walk over its folders is needed only
        // once. The path is part of the key so that a file mapped under two names has both names
        // checked. Inode 77 on device 8:1 gives "8:1:77 /usr/lib/a.so".
        const QString key = QStringLiteral("%1:%2:%3 ").arg(mapping.major).arg(mapping.minor).arg(mapping.inode) + mapping.path;
        if (checked.contains(key))
            continue;
        checked.insert(key);
        if (platform::Result<void> guarded = rootGuarded(mapping.path); !guarded)
            return refused(QStringLiteral("the process runs code from a file others can change: ") + mapping.path);
        // The file at that path is the one mapped.
        struct stat st{};
        // The guard above speaks only for what the path names now. Device and inode tie that file
        // to the mapped one; the device is compared as major and minor because "maps" states it
        // that way.
        if (::stat(QFile::encodeName(mapping.path).constData(), &st) != 0 || major(st.st_dev) != mapping.major
            || minor(st.st_dev) != mapping.minor || st.st_ino != mapping.inode)
            return refused(QStringLiteral("the process runs code from a file that was replaced: ") + mapping.path);
    }
    return {};
}

} // namespace

platform::Result<AuthorizedClient> AuthorizedClient::readRecord(const QString &path)
{
    // Guarded before it is read, because the contents decide which program is accepted.
    if (platform::Result<void> guarded = rootGuarded(path); !guarded)
        return guarded.error();
    const platform::Result<QVariantMap> record = platform::PropertyList::readDictionaryFile(path);
    if (!record)
        return refused(QStringLiteral("the client record cannot be read"));
    AuthorizedClient client;
    client.executablePath = record->value(QStringLiteral("ExecutablePath")).toString();
    // `fromHex` skips characters that are no hex digits, so a damaged or missing value shows up in
    // the length: 64 digits must give 32 bytes. Identifier and certificate are not taken from the
    // file and keep the defaults of the struct.
    client.sha256 = QByteArray::fromHex(record->value(QStringLiteral("SHA256")).toString().toLatin1());
    if (!client.executablePath.startsWith(QLatin1Char('/')) || client.sha256.size() != 32)
        return refused(QStringLiteral("the client record is incomplete"));
    return client;
}

// When the executable cannot be read the digest becomes empty text, and `readRecord` later refuses
// such a record as incomplete.
QVariantMap AuthorizedClient::recordFor(const QString &executablePath)
{
    return {{QStringLiteral("ExecutablePath"), executablePath},
            {QStringLiteral("SHA256"), QString::fromLatin1(PeerCheck::sha256OfFile(executablePath).toHex())}};
}

QByteArray PeerCheck::sha256OfFile(const QString &path)
{
    // With O_NOFOLLOW a link as the last part of the path fails to open and gives an empty digest.
    // Links among the folders before it are still followed.
    const Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return fd.fd < 0 ? QByteArray() : sha256Of(fd.fd);
}

std::optional<qint64> PeerCheck::tracerPid(const QByteArray &status)
{
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith("TracerPid:"))
            continue;
        bool ok = false;
        // `sizeof` counts the closing zero byte, hence the 1 taken off. "TracerPid:\t0" leaves
        // "\t0", trimmed to "0" and read as 0, which means no tracer. The first such line decides,
        // even when its number is bad.
        const qint64 pid = line.mid(qsizetype(sizeof "TracerPid:") - 1).trimmed().toLongLong(&ok);
        return ok && pid >= 0 ? std::optional<qint64>(pid) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> PeerCheck::loaderVariableIn(const QByteArray &environment)
{
    // The "=" belongs to each name so that a longer name such as "LD_PRELOAD_X" does not match; it
    // is cut off again for the message. A variable set to an empty value counts as set.
    static constexpr std::array<const char *, 3> variables = {"LD_PRELOAD=", "LD_LIBRARY_PATH=", "LD_AUDIT="};
    for (const QByteArray &entry : environment.split('\0'))
        for (const char *variable : variables)
            if (entry.startsWith(variable))
                return QString::fromLatin1(variable).chopped(1);
    return std::nullopt;
}

std::optional<QList<PeerCheck::CodeMapping>> PeerCheck::executableMappings(const QByteArray &maps)
{
    QList<CodeMapping> out;
    for (const QByteArray &line : maps.split('\n')) {
        if (line.isEmpty())
            continue;
        // "address perms offset major:minor inode [path]": five fields separated by spaces, then
        // the path, which may hold spaces of its own, after the padding.
        qsizetype at = 0;
        // "7f00-7f10 r-xp 00001000 08:01 77   /usr/lib/a b.so" gives the five fields up to "77",
        // and `at` then stands on the "/" of the path. Without a path it ends at the line's size.
        std::array<QByteArray, 5> fields;
        for (QByteArray &field : fields) {
            const qsizetype end = line.indexOf(' ', at);
            field = line.mid(at, end < 0 ? -1 : end - at);
            // A line with fewer than five fields makes the whole text unusable. Skipping it could
            // hide an executable mapping.
            if (field.isEmpty())
                return std::nullopt;
            at = end < 0 ? line.size() : end;
            while (at < line.size() && line.at(at) == ' ')
                ++at;
        }
        if (fields[1].size() != 4)
            return std::nullopt;
        // The permissions are four characters such as "r-xp", the third being the execute bit.
        // Other mappings are passed over before their device and inode are parsed.
        if (fields[1].at(2) != 'x')
            continue;
        const QList<QByteArray> device = fields[3].split(':');
        bool majorOk = false;
        bool minorOk = false;
        bool inodeOk = false;
        CodeMapping mapping;
        if (device.size() == 2) {
            // Device numbers are hexadecimal, the inode is decimal: "103:02" is major 259, minor
            // 2. A device that does not split in two leaves both flags false and is refused below.
            mapping.major = device[0].toUInt(&majorOk, 16);
            mapping.minor = device[1].toUInt(&minorOk, 16);
        }
        mapping.inode = fields[4].toULongLong(&inodeOk);
        if (!majorOk || !minorOk || !inodeOk)
            return std::nullopt;
        QByteArray path = line.mid(at);
        // Inode 0 means no file. Only the two exact kernel names are let through; an executable
        // "[heap]", "[stack]" or nameless mapping counts as anonymous.
        if (mapping.inode == 0) {
            mapping.kernel = path == "[vdso]" || path == "[vsyscall]";
            mapping.anonymous = !mapping.kernel;
        } else {
            // The kernel appends " (deleted)" to the name of a file that is gone. A file whose
            // real name ends that way is treated the same and refused.
            mapping.deleted = !path.startsWith('/') || path.endsWith(" (deleted)");
        }
        // A line feed in a name is written as "\012".
        path.replace("\\012", "\n");
        mapping.path = QFile::decodeName(path);
        out.append(mapping);
    }
    return out;
}

platform::Result<PeerIdentity> PeerCheck::check(int socketDescriptor, const AuthorizedClient &client)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // The kernel fills these in, not the peer, and they date from when the connection was made.
    // The steps below therefore compare them with the process as it is now.
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials || credentials.pid <= 0)
        return refused(QStringLiteral("no peer credentials"));
    // The length matters beyond a missing record: a failed hash is an empty array and would equal
    // an empty recorded digest further down.
    if (client.executablePath.isEmpty() || client.sha256.size() != 32)
        return refused(QStringLiteral("no client is recorded"));

    const QByteArray procPath = "/proc/" + QByteArray::number(credentials.pid);
    // The descriptor stays bound to this process. If it exits and its pid is given to another,
    // lookups through the descriptor fail instead of reaching the newcomer.
    const Fd proc(::open(procPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (proc.fd < 0)
        return refused(QStringLiteral("the process has gone"));
    const std::optional<QByteArray> startBefore = startTimeIn(proc.fd);
    struct stat procStat{};
    if (!startBefore || ::fstat(proc.fd, &procStat) != 0)
        return refused(QStringLiteral("the process cannot be read"));
    // The folder belongs to the process's effective user, so a process that has switched users
    // since it connected no longer matches.
    if (procStat.st_uid != credentials.uid)
        return refused(QStringLiteral("the process changed its user"));
    // In namespaces of its own a process is root there and can make its files say anything.
    for (const char *name : {"user", "pid"})
        if (!inOwnNamespace(proc.fd, name))
            return refused(QStringLiteral("the process runs in a %1 namespace of its own").arg(QLatin1String(name)));

    std::array<char, 4097> link{};
    // `readlinkat` adds no closing zero and cuts a long path without saying so. A result that
    // fills all 4096 bytes asked for may be cut and is refused; 4095 is the longest accepted.
    const ssize_t linkLength = ::readlinkat(proc.fd, "exe", link.data(), link.size() - 1);
    if (linkLength <= 0 || size_t(linkLength) >= link.size() - 1)
        return refused(QStringLiteral("the executable cannot be read"));
    const QString exePath = QFile::decodeName(QByteArray(link.data(), qsizetype(linkLength)));
    if (exePath.endsWith(QLatin1String(" (deleted)")))
        return refused(QStringLiteral("the executable was deleted"));
    if (exePath != client.executablePath)
        return refused(QStringLiteral("not the recorded client: ") + exePath);

    // The running file itself, whatever its path holds now.
    const Fd exe(::openat(proc.fd, "exe", O_RDONLY | O_CLOEXEC));
    struct stat exeStat{};
    if (exe.fd < 0 || ::fstat(exe.fd, &exeStat) != 0 || !S_ISREG(exeStat.st_mode))
        return refused(QStringLiteral("the executable cannot be opened"));
    if (exeStat.st_uid != 0 || (exeStat.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return refused(QStringLiteral("the executable is open to change by others"));
    if (platform::Result<void> guarded = rootGuarded(exePath); !guarded)
        return guarded.error();
    // Joins the two halves: owner and mode were read from the running file, the guard on folders
    // applies to the path. Only the same device and inode make both speak of one file.
    struct stat pathStat{};
    if (::stat(QFile::encodeName(exePath).constData(), &pathStat) != 0 || pathStat.st_dev != exeStat.st_dev
        || pathStat.st_ino != exeStat.st_ino)
        return refused(QStringLiteral("the executable was replaced"));
    if (executableDigest(exe.fd, exeStat) != client.sha256)
        return refused(QStringLiteral("the executable's digest differs from the recorded one"));

    // The bundle around it: identifier and signature, as well guarded as the executable.
    const QString bundlePath = platform::Bundle::bundlePathForExecutable(exePath);
    if (bundlePath.isEmpty())
        return refused(QStringLiteral("the client has no bundle"));
    const platform::BundlePtr bundle = platform::Bundle::atPath(bundlePath);
    const QString recordPath = platform::CodeSigning::recordPath(bundlePath);
    if (!bundle)
        return refused(QStringLiteral("the client has no bundle"));
    for (const QString &file : {bundle->infoPlistPath(), recordPath})
        if (platform::Result<void> guarded = rootGuarded(file); !guarded)
            return guarded.error();
    if (bundle->bundleIdentifier() != client.bundleIdentifier)
        return refused(QStringLiteral("the bundle identifier is not ") + client.bundleIdentifier);
    const std::optional<platform::CodeSignature> signature = platform::CodeSigning::signature(bundlePath);
    // The list is tested for being empty before `first` is called, which needs an element. The
    // leaf certificate is expected in first place.
    if (!signature || signature->certificates.isEmpty() || signature->certificates.first() != client.leafCertificate)
        return refused(QStringLiteral("the signature does not meet the requirement"));

    // Nothing but the recorded program's own code: no tracer, no library brought in by the
    // loader's variables or loaded later from a file others can change, no generated code.
    if (platform::Result<void> untouched = untouchedStart(proc.fd); !untouched)
        return untouched.error();
    if (platform::Result<void> guardedCode = onlyGuardedCode(proc.fd); !guardedCode)
        return guardedCode.error();

    // Once the process has been reaped its "stat" gives nothing through the held folder, so an
    // exit during the check is refused here.
    const std::optional<QByteArray> startAfter = startTimeIn(proc.fd);
    if (!startAfter || *startAfter != *startBefore)
        return refused(QStringLiteral("the process changed while it was checked"));
    return PeerIdentity{credentials.uid, credentials.gid, credentials.pid, *startBefore};
}

std::optional<QByteArray> PeerCheck::startTimeInStat(const QByteArray &text)
{
    // "pid (comm) state ...": the command name may hold anything, ")" and spaces included; the
    // fields follow its last ")".
    const qsizetype close = text.lastIndexOf(')');
    // In "7 (a) b) S 1 ..." the name is "a) b". Taking the first ")" would shift the fields after
    // it, letting the process choose what is read as its start time.
    if (close < 0 || text.indexOf('(') < 0 || text.indexOf('(') > close || close + 1 >= text.size() || text.at(close + 1) != ' ')
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Fields from the third on: state is field 3, start time field 22, a decimal number.
    if (fields.size() < 20 || fields[19].isEmpty())
        return std::nullopt;
    // The digits stay text because start times are only compared for equality, so their size
    // cannot overflow. The test also refuses a field that carries a line feed.
    for (const char c : fields[19])
        if (c < '0' || c > '9')
            return std::nullopt;
    return fields[19];
}

// Opens the folder by number, so the answer is for whichever process holds `pid` now. Comparing it
// with a stored start time tells whether that is still the same one.
std::optional<QByteArray> PeerCheck::startTimeOf(pid_t pid)
{
    const QByteArray procPath = "/proc/" + QByteArray::number(pid);
    const Fd proc(::open(procPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return proc.fd < 0 ? std::nullopt : startTimeIn(proc.fd);
}

} // namespace purgo
