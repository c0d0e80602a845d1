#include "platform/UnpackingSandbox.h"

#include "platform/AdminRunner.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo::platform {

namespace {

std::mutex g_sandboxFoldersLock;
QStringList g_readOnlyForTesting; // guarded by g_sandboxFoldersLock
QStringList g_writableForTesting; // guarded by g_sandboxFoldersLock
QString g_programForTesting;      // guarded by g_sandboxFoldersLock

/// The size of the sandbox's own "/tmp" (memory while it runs).
constexpr qint64 TmpBytes = 16ll * 1024 * 1024;
/// A run's time: a start, a second for each MiB of its input, never more than the most.
constexpr qint64 BaseRunSeconds = 10;
constexpr qint64 BytesPerRunSecond = 1024 * 1024;
constexpr qint64 MaxRunSeconds = 20 * 60;
/// fchmodat2 and setxattrat, newer than libseccomp 2.5's table; one number each on every
/// architecture.
constexpr int FchmodatTwoNumber = 452;
constexpr int SetxattratNumber = 463;

Error sandboxError(const QString &message)
{
    return Error::platform(Error::ProcessFailed, QStringLiteral("the sandbox cannot start: ") + message);
}

/// The filter's rules in `context`; false when one cannot be added.
bool addRules(scmp_filter_ctx context)
{
    struct ModeArgument
    {
        int call;
        unsigned int argument;
    };
    const ModeArgument calls[] = {
        {SCMP_SYS(chmod), 1},  {SCMP_SYS(fchmod), 1}, {SCMP_SYS(fchmodat), 2}, {FchmodatTwoNumber, 2}, {SCMP_SYS(creat), 1},
        {SCMP_SYS(open), 2},   {SCMP_SYS(openat), 3}, {SCMP_SYS(mkdir), 1},    {SCMP_SYS(mkdirat), 2},  {SCMP_SYS(mknod), 1},
        {SCMP_SYS(mknodat), 2},
    };
    for (const ModeArgument &call : calls) {
        for (const scmp_datum_t bit : {scmp_datum_t(S_ISUID), scmp_datum_t(S_ISGID), scmp_datum_t(S_ISVTX)}) {
            if (seccomp_rule_add(context, SCMP_ACT_ERRNO(EPERM), call.call, 1, SCMP_CMP(call.argument, SCMP_CMP_MASKED_EQ, bit, bit)) != 0)
                return false;
        }
    }
    // Extended attributes, access lists among them (which would give another user rights that
    // outlast root's take-over of the tree): refused as by a file system without them.
    for (const int call : {int(SCMP_SYS(setxattr)), int(SCMP_SYS(lsetxattr)), int(SCMP_SYS(fsetxattr)), SetxattratNumber}) {
        if (seccomp_rule_add(context, SCMP_ACT_ERRNO(ENOTSUP), call, 0) != 0)
            return false;
    }
    // Calls whose modes lie where the filter cannot read them: refused whole (the C library
    // falls back to the calls above).
    for (const int call : {int(SCMP_SYS(openat2)), int(SCMP_SYS(io_uring_setup)), int(SCMP_SYS(io_uring_enter)),
                           int(SCMP_SYS(io_uring_register))}) {
        if (seccomp_rule_add(context, SCMP_ACT_ERRNO(ENOSYS), call, 0) != 0)
            return false;
    }
    return true;
}

/// The filter as the kernel takes it, in a file of its own at its start.
Result<int> makeFilter()
{
    scmp_filter_ctx context = seccomp_init(SCMP_ACT_ALLOW);
    if (!context)
        return sandboxError(QStringLiteral("no system-call filter"));
    OwnedFd file(::memfd_create("purgo-unpacking-filter", MFD_CLOEXEC));
    const bool made = file.fd >= 0 && addRules(context) && seccomp_export_bpf(context, file.fd) == 0 && ::lseek(file.fd, 0, SEEK_SET) == 0;
    seccomp_release(context);
    if (!made)
        return sandboxError(QStringLiteral("the system-call filter cannot be made"));
    return std::exchange(file.fd, -1);
}

bool isBelowSystem(const QString &path)
{
    return path == QLatin1String("/usr") || path.startsWith(QLatin1String("/usr/"));
}

} // namespace

QString UnpackingSandbox::program()
{
    QStringList candidates{QStringLiteral("/usr/bin/bwrap"), QStringLiteral("/bin/bwrap")};
    {
        std::lock_guard guard(g_sandboxFoldersLock);
        if (!g_programForTesting.isEmpty())
            candidates = {g_programForTesting};
    }
    for (const QString &candidate : std::as_const(candidates)) {
        const Result<QString> trusted = AdminRunner::trustedPath(candidate, 0);
        if (trusted && QFileInfo(*trusted).isExecutable())
            return *trusted;
    }
    return {};
}

std::chrono::milliseconds UnpackingSandbox::timeLimitFor(qint64 inputBytes)
{
    const qint64 seconds = BaseRunSeconds + qMax<qint64>(0, inputBytes) / BytesPerRunSecond;
    return std::chrono::seconds(qMin<qint64>(seconds, MaxRunSeconds));
}

void UnpackingSandbox::setProgramForTesting(const QString &path)
{
    std::lock_guard guard(g_sandboxFoldersLock);
    g_programForTesting = path;
}

std::optional<Error> UnpackingSandbox::startFailure(const ProcessResult &ran)
{
    // bwrap says why it could not set the sandbox up, or start the program in it, on its error
    // output, prefixed with its name, and ends with status 1.
    if (ran.error || ran.exitStatus != ProcessResult::ExitStatus::NormalExit || ran.exitCode != 1 || !ran.standardError.startsWith("bwrap: "))
        return std::nullopt;
    const QString said = QString::fromUtf8(ran.standardError.left(1024).trimmed());
    return sandboxError(said + QStringLiteral(": nothing ran"));
}

void UnpackingSandbox::setFoldersForTesting(const QStringList &readOnly, const QStringList &writable)
{
    std::lock_guard guard(g_sandboxFoldersLock);
    g_readOnlyForTesting = readOnly;
    g_writableForTesting = writable;
}

Result<UnpackingSandbox::Launch> UnpackingSandbox::prepare(const QString &tool, const QStringList &arguments, int folderFd,
                                                           ProcessOptions &options)
{
    const QString bwrap = program();
    if (bwrap.isEmpty())
        return sandboxError(QStringLiteral("bubblewrap (bwrap, Debian's package bubblewrap) is not installed"));
    if (!options.confinement.uid || *options.confinement.uid == 0)
        return sandboxError(QStringLiteral("it starts only as the unpacking user"));
    const QString toolPath = QFileInfo(tool).absoluteFilePath();
    if (!QFileInfo(toolPath).isAbsolute())
        return sandboxError(QStringLiteral("the program has no path"));
    const Result<int> filter = makeFilter();
    if (!filter)
        return filter.error();
    Launch launch;
    launch.filter = OwnedFd(*filter);
    launch.program = bwrap;

    QStringList &a = launch.arguments;
    a << QStringLiteral("--unshare-all") << QStringLiteral("--die-with-parent") << QStringLiteral("--new-session");
    a << QStringLiteral("--ro-bind") << QStringLiteral("/usr") << QStringLiteral("/usr");
    // The usual top folders of programs and libraries, as the machine has them: links into
    // "/usr" or folders of their own.
    for (const char *top : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
        const QString path = QString::fromLatin1(top);
        const QFileInfo info(path);
        if (info.isSymLink()) {
            QByteArray target(4096, '\0');
            const ssize_t n = ::readlink(top, target.data(), size_t(target.size()));
            if (n > 0)
                a << QStringLiteral("--symlink") << QFile::decodeName(target.left(n)) << path;
        } else if (info.isDir()) {
            a << QStringLiteral("--ro-bind") << path << path;
        }
    }
    a << QStringLiteral("--ro-bind-try") << QStringLiteral("/etc/ld.so.cache") << QStringLiteral("/etc/ld.so.cache");
    a << QStringLiteral("--proc") << QStringLiteral("/proc") << QStringLiteral("--dev") << QStringLiteral("/dev");
    a << QStringLiteral("--size") << QString::number(TmpBytes) << QStringLiteral("--tmpfs") << QStringLiteral("/tmp");

    // The program's own folder, and in a build of shared libraries the folders they lie in.
    QStringList readOnly;
    const QString toolFolder = QFileInfo(toolPath).absolutePath();
    if (!isBelowSystem(toolFolder))
        readOnly << toolFolder;
#ifdef PURGO_SHARED_LIBRARY_ROOT
    if (QFileInfo(QStringLiteral(PURGO_SHARED_LIBRARY_ROOT)).isDir())
        readOnly << QStringLiteral(PURGO_SHARED_LIBRARY_ROOT);
#endif
    for (const QString &folder : std::as_const(readOnly))
        a << QStringLiteral("--ro-bind") << folder << folder;
    {
        // A test's folders may be gone meanwhile.
        std::lock_guard guard(g_sandboxFoldersLock);
        for (const QString &folder : std::as_const(g_readOnlyForTesting))
            a << QStringLiteral("--ro-bind-try") << folder << folder;
        for (const QString &folder : std::as_const(g_writableForTesting))
            a << QStringLiteral("--bind-try") << folder << folder;
    }

    // The caller's descriptors come first (3, 4, ...), then the folder, then the filter.
    int next = 3 + int(options.passedDescriptors.size());
    if (folderFd >= 0) {
        options.passedDescriptors << folderFd;
        a << QStringLiteral("--chdir") << QStringLiteral("/proc/self/fd/%1").arg(next++);
    } else {
        a << QStringLiteral("--chdir") << QStringLiteral("/");
    }
    // Nothing else inside is writable: its root and "/dev" are read-only once every mount is made
    // (writing to /dev/null still works), "/tmp" is small and its own.
    a << QStringLiteral("--remount-ro") << QStringLiteral("/dev") << QStringLiteral("--remount-ro") << QStringLiteral("/");
    options.passedDescriptors << launch.filter.fd;
    a << QStringLiteral("--seccomp") << QString::number(next);
    options.workingDirectoryFd = -1;
    options.workingDirectory = QStringLiteral("/");
    a << QStringLiteral("--") << toolPath << arguments;
    return launch;
}

} // namespace purgo::platform
