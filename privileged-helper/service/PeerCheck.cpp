#include "privileged-helper/service/PeerCheck.h"

#include "platform/AdminRunner.h"
#include "platform/Bundle.h"
#include "platform/CodeSigning.h"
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

namespace purgo {

namespace {

const QString peerDomain = QStringLiteral("PeerCheck");

platform::Error refused(const QString &why)
{
    return platform::Error(peerDomain, PeerCheck::errorCodeRefused, QStringLiteral("client refused: ") + why);
}

/// Closes a descriptor when it goes.
struct Fd
{
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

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
std::optional<QByteArray> startTimeOf(int procFd)
{
    const Fd stat(::openat(procFd, "stat", O_RDONLY | O_CLOEXEC));
    if (stat.fd < 0)
        return std::nullopt;
    const QByteArray text = readAll(stat.fd);
    // The command name may hold anything, ")" included: the fields follow its last ")".
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Fields from the third on: state is field 3, start time field 22.
    if (fields.size() < 20 || fields[19].isEmpty())
        return std::nullopt;
    return fields[19];
}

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

/// The file at `path` is one that only root can change, reached through such folders.
platform::Result<void> rootGuarded(const QString &path)
{
    const platform::Result<QString> trusted = platform::AdminRunner::trustedPath(path, 0);
    if (!trusted)
        return refused(trusted.error().message());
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

/// Variables of the dynamic loader that bring code of the caller's choosing into the process.
constexpr std::array<const char *, 3> LoaderVariables = {"LD_PRELOAD=", "LD_LIBRARY_PATH=", "LD_AUDIT="};

/// The process is not traced and was not started with the loader told to bring in other code.
platform::Result<void> untouchedStart(int procFd)
{
    const std::optional<QByteArray> status = procFile(procFd, "status");
    if (!status)
        return refused(QStringLiteral("the process status cannot be read"));
    bool traceKnown = false;
    for (const QByteArray &line : status->split('\n')) {
        if (!line.startsWith("TracerPid:"))
            continue;
        traceKnown = true;
        if (line.mid(qsizetype(sizeof "TracerPid:") - 1).trimmed() != "0")
            return refused(QStringLiteral("the process is traced"));
    }
    if (!traceKnown)
        return refused(QStringLiteral("the process status cannot be read"));
    const std::optional<QByteArray> environment = procFile(procFd, "environ");
    if (!environment)
        return refused(QStringLiteral("the process environment cannot be read"));
    for (const QByteArray &entry : environment->split('\0'))
        for (const char *variable : LoaderVariables)
            if (entry.startsWith(variable))
                return refused(QStringLiteral("the process was started with ")
                               + QString::fromLatin1(variable).chopped(1));
    return {};
}

/// A path as "maps" writes it: a line feed in a name appears as "\012".
QString mappedPath(const QByteArray &field)
{
    QByteArray path = field;
    path.replace("\\012", "\n");
    return QFile::decodeName(path);
}

/// Every piece of executable memory of the process comes from a file only root can change, or
/// from the kernel ("[vdso]", "[vsyscall]"): no code that anyone else wrote or generated runs
/// in it.
platform::Result<void> onlyGuardedCode(int procFd)
{
    const std::optional<QByteArray> maps = procFile(procFd, "maps");
    if (!maps || maps->isEmpty())
        return refused(QStringLiteral("the process memory map cannot be read"));
    QSet<QByteArray> checked;
    for (const QByteArray &line : maps->split('\n')) {
        if (line.isEmpty())
            continue;
        // address perms offset device inode [path]; the path is the rest of the line.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            return refused(QStringLiteral("the process memory map cannot be read"));
        if (!fields[1].contains('x'))
            continue;
        const bool anonymous = fields[4] == "0";
        qsizetype pathStart = -1;
        {
            // Skip five fields and the spaces after them: the path may hold spaces of its own.
            qsizetype at = 0;
            for (int field = 0; field < 5 && at >= 0; ++field) {
                at = line.indexOf(' ', at);
                if (at < 0)
                    break;
                while (at < line.size() && line.at(at) == ' ')
                    ++at;
            }
            pathStart = at;
        }
        const QByteArray pathField = pathStart >= 0 && pathStart < line.size() ? line.mid(pathStart) : QByteArray();
        if (anonymous) {
            if (pathField == "[vdso]" || pathField == "[vsyscall]")
                continue;
            return refused(QStringLiteral("the process runs code from anonymous memory"));
        }
        if (!pathField.startsWith('/') || pathField.endsWith(" (deleted)"))
            return refused(QStringLiteral("the process runs code from a file that is gone: ")
                           + QString::fromUtf8(pathField));
        const QByteArray key = fields[3] + ' ' + fields[4] + ' ' + pathField;
        if (checked.contains(key))
            continue;
        checked.insert(key);
        const QString path = mappedPath(pathField);
        if (platform::Result<void> guarded = rootGuarded(path); !guarded)
            return refused(QStringLiteral("the process runs code from a file others can change: ") + path);
        // The file at that path is the one mapped.
        struct stat st{};
        const QList<QByteArray> device = fields[3].split(':');
        bool majorOk = false;
        bool minorOk = false;
        bool inodeOk = false;
        const uint majorNumber = device.size() == 2 ? device[0].toUInt(&majorOk, 16) : 0;
        const uint minorNumber = device.size() == 2 ? device[1].toUInt(&minorOk, 16) : 0;
        const qulonglong inode = fields[4].toULongLong(&inodeOk);
        if (!majorOk || !minorOk || !inodeOk || ::stat(QFile::encodeName(path).constData(), &st) != 0
            || major(st.st_dev) != majorNumber || minor(st.st_dev) != minorNumber || st.st_ino != inode)
            return refused(QStringLiteral("the process runs code from a file that was replaced: ") + path);
    }
    return {};
}

} // namespace

platform::Result<AuthorizedClient> AuthorizedClient::readRecord(const QString &path)
{
    if (platform::Result<void> guarded = rootGuarded(path); !guarded)
        return guarded.error();
    const platform::Result<QVariantMap> record = platform::PropertyList::readDictionaryFile(path);
    if (!record)
        return refused(QStringLiteral("the client record cannot be read"));
    AuthorizedClient client;
    client.executablePath = record->value(QStringLiteral("ExecutablePath")).toString();
    client.sha256 = QByteArray::fromHex(record->value(QStringLiteral("SHA256")).toString().toLatin1());
    if (!client.executablePath.startsWith(QLatin1Char('/')) || client.sha256.size() != 32)
        return refused(QStringLiteral("the client record is incomplete"));
    return client;
}

QVariantMap AuthorizedClient::recordFor(const QString &executablePath)
{
    return {{QStringLiteral("ExecutablePath"), executablePath},
            {QStringLiteral("SHA256"), QString::fromLatin1(PeerCheck::sha256OfFile(executablePath).toHex())}};
}

QByteArray PeerCheck::sha256OfFile(const QString &path)
{
    const Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return fd.fd < 0 ? QByteArray() : sha256Of(fd.fd);
}

platform::Result<PeerIdentity> PeerCheck::check(int socketDescriptor, const AuthorizedClient &client)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials || credentials.pid <= 0)
        return refused(QStringLiteral("no peer credentials"));
    if (client.executablePath.isEmpty() || client.sha256.size() != 32)
        return refused(QStringLiteral("no client is recorded"));

    const QByteArray procPath = "/proc/" + QByteArray::number(credentials.pid);
    const Fd proc(::open(procPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (proc.fd < 0)
        return refused(QStringLiteral("the process has gone"));
    const std::optional<QByteArray> startBefore = startTimeOf(proc.fd);
    struct stat procStat{};
    if (!startBefore || ::fstat(proc.fd, &procStat) != 0)
        return refused(QStringLiteral("the process cannot be read"));
    if (procStat.st_uid != credentials.uid)
        return refused(QStringLiteral("the process changed its user"));

    std::array<char, 4097> link{};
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
    struct stat pathStat{};
    if (::stat(QFile::encodeName(exePath).constData(), &pathStat) != 0 || pathStat.st_dev != exeStat.st_dev
        || pathStat.st_ino != exeStat.st_ino)
        return refused(QStringLiteral("the executable was replaced"));
    if (sha256Of(exe.fd) != client.sha256)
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
    if (!signature || signature->certificates.isEmpty() || signature->certificates.first() != client.leafCertificate)
        return refused(QStringLiteral("the signature does not meet the requirement"));

    // Nothing but the recorded program's own code: no tracer, no library brought in by the
    // loader's variables or loaded later from a file others can change, no generated code.
    if (platform::Result<void> untouched = untouchedStart(proc.fd); !untouched)
        return untouched.error();
    if (platform::Result<void> guardedCode = onlyGuardedCode(proc.fd); !guardedCode)
        return guardedCode.error();

    const std::optional<QByteArray> startAfter = startTimeOf(proc.fd);
    if (!startAfter || *startAfter != *startBefore)
        return refused(QStringLiteral("the process changed while it was checked"));
    return PeerIdentity{credentials.uid, credentials.gid, credentials.pid};
}

} // namespace purgo
