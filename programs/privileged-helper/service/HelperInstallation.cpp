/*
 * Puts the helper's files in place as root's and starts the installed helper. `install` first
 * makes sure of the two target folders, then passes each file through `readSource` and
 * `writeRootFile`, and records the client last, so a failed file leaves no new record behind.
 * `start` runs separately on a helper path it is given and reports success once a new socket
 * appears. The two share no state but the file system.
 */
#include "programs/privileged-helper/service/HelperInstallation.h"

#include "programs/privileged-helper/service/PeerCheck.h"
#include "engine/updates-helper-protocol/UpdaterXPCProtocol.h"

#include "platform/AdminRunner.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace purgo {

using platform::Error;
using platform::Result;

namespace {

const QString installDomain = QStringLiteral("HelperInstallation");

// `err` is an errno value whose text is added to the message; 0 leaves `what` as it is.
Error failure(const QString &what, int err = 0)
{
    return Error(installDomain, 1, err ? QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err))) : what);
}

/// A folder of root's that nobody else can write, made when missing.
Result<void> rootFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return failure(QStringLiteral("cannot make ") + path);
    // `mkpath` also succeeds for a folder that was already there, whoever owns it, so owner and
    // mode are checked afterwards. `lstat` makes a link in the folder's place fail the `S_ISDIR`
    // test.
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return failure(path + QStringLiteral(" is not a folder only root can change"));
    return {};
}

/// Writes `bytes` as a new root-owned file with `mode` and renames it onto `target`.
Result<void> writeRootFile(const QString &target, const QByteArray &bytes, mode_t mode)
{
    // The temporary file lies beside the target, so the rename stays within one file system and
    // replaces the target in one step. `mkostemp` writes the name it chose into `pattern`, which
    // the rename and the unlink then use.
    QByteArray pattern = QFile::encodeName(target + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(QStringLiteral("cannot write ") + target, errno);
    bool ok = true;
    // One `write` may take only part of the bytes, so the loop goes on from `done`; a call
    // interrupted by a signal is repeated.
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += qMax<ssize_t>(n, 0);
    }
    // `fchmod` sets the exact mode, whatever the umask. Owner, mode and contents are settled
    // before the rename, so the target's name never shows a half-made file.
    ok = ok && ::fchown(fd, 0, 0) == 0 && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(pattern.constData(), QFile::encodeName(target).constData()) != 0) {
        // Kept before `unlink`, which may set `errno` itself.
        const int err = errno;
        ::unlink(pattern.constData());
        return failure(QStringLiteral("cannot write ") + target, err);
    }
    return {};
}

/// The bytes of a regular file that neither group nor others can change.
Result<QByteArray> readSource(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return failure(QStringLiteral("cannot read ") + path, errno);
    // The checks look at the open descriptor, not at the path again, so they hold for the very
    // file whose bytes are read.
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        return failure(path + QStringLiteral(" is open to change by others"));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failure(QStringLiteral("cannot read ") + path);
    }
    // `AutoCloseHandle` has given the descriptor to `file`, which closes it on return.
    return file.readAll();
}

} // namespace

Result<QString> HelperInstallation::install(const QString &sourceFolder, const QString &clientExecutable,
                                            const QString &root)
{
    if (::geteuid() != 0)
        return failure(QStringLiteral("the helper is installed by root"));
    if (!QDir::isAbsolutePath(clientExecutable) || !QFileInfo(clientExecutable).isFile())
        return failure(QStringLiteral("no client at ") + clientExecutable);
    // "/" becomes empty so that the paths below do not start with two slashes; a root of "/srv/r/"
    // gives "/srv/r/Library/PrivilegedHelperTools".
    const QString base = root == QLatin1String("/") ? QString() : QDir::cleanPath(root);
    const QString tools = base + QStringLiteral("/Library/PrivilegedHelperTools");
    const QString daemons = base + QStringLiteral("/Library/LaunchDaemons");
    for (const QString &folder : {tools, daemons})
        if (Result<void> made = rootFolder(folder); !made)
            return made.error();

    struct Item
    {
        QString source;
        QString target;
        mode_t mode;
        // An item that is not required is passed over only when its source does not exist; one
        // that is there but cannot be read still fails the install.
        bool required;
    };
    const QString name = UpdaterXPCProtocol::serviceName;
    const Item items[] = {
        {sourceFolder + QLatin1Char('/') + name, tools + QLatin1Char('/') + name, 0755, true},
        {sourceFolder + QStringLiteral("/purgo-pkgtool"), tools + QStringLiteral("/purgo-pkgtool"), 0755, false},
        {sourceFolder + QStringLiteral("/purgo-unpacker"), tools + QStringLiteral("/purgo-unpacker"), 0755, false},
        {sourceFolder + QLatin1Char('/') + name + QStringLiteral("-Launchd.plist"),
         daemons + QLatin1Char('/') + name + QStringLiteral(".plist"), 0644, true},
    };
    for (const Item &item : items) {
        if (!item.required && !QFileInfo::exists(item.source))
            continue;
        const Result<QByteArray> bytes = readSource(item.source);
        if (!bytes)
            return bytes.error();
        if (Result<void> written = writeRootFile(item.target, *bytes, item.mode); !written)
            return written.error();
    }
    const Result<QByteArray> record =
        platform::PropertyList::write(AuthorizedClient::recordFor(clientExecutable), platform::PropertyList::Format::Xml);
    if (!record)
        return failure(QStringLiteral("cannot record the client"));
    if (Result<void> written = writeRootFile(tools + QLatin1Char('/') + AuthorizedClient::recordFileName, *record, 0644);
        !written)
        return written.error();
    return tools + QLatin1Char('/') + name;
}

Result<void> HelperInstallation::start(const QString &helper, const QString &root, const QString &socketPath)
{
    struct stat before{};
    // A socket may be left from an earlier helper, so its inode is noted before the spawn and only
    // a different one counts as the new helper listening.
    const bool hadSocket = ::lstat(QFile::encodeName(socketPath).constData(), &before) == 0;
    QList<QByteArray> environment;
    if (root != QLatin1String("/"))
        environment << "PURGO_ROOT=" + QFile::encodeName(root);
    const Result<qint64> pid = platform::internal::spawn({helper}, environment, -1, -1, -1);
    if (!pid)
        return pid.error();
    // Fifty rounds of 100 ms make up the five seconds.
    for (int i = 0; i < 50; ++i) {
        struct stat now{};
        if (::lstat(QFile::encodeName(socketPath).constData(), &now) == 0 && S_ISSOCK(now.st_mode)
            && (!hadSocket || now.st_ino != before.st_ino))
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return failure(QStringLiteral("the helper did not start"));
}

} // namespace purgo
