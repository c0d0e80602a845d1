// The root side of the program's administrator tasks.
//
// Started by the program through pkexec or sudo (or directly when the program is root). It reads
// nothing but its standard input: first the session key, then requests, each a script with its
// authentication (platform/AdminRunner.h). Each authentic script is written to a 0700 copy in a
// private folder made here and run with /bin/bash from that copy; nothing in a folder another
// user could write is read, run or written. A request that is not authentic ends the session.
//
//   purgo-root-runner             answers every request on standard output until input ends
//   purgo-root-runner --one-shot  writes a ready mark, runs one request with its output on our
//                                 own standard output, and exits with the script's status
//   purgo-root-runner --prepared-items remove|trash ...
//                                 called by a root script: removes or moves only the prepared
//                                 items it names, with the rights it was started with

#include "platform/AdminRunner.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace purgo::platform;

namespace {

void complain(const char *text)
{
    (void)!::write(2, "purgo-root-runner: ", 19);
    (void)!::write(2, text, std::strlen(text));
    (void)!::write(2, "\n", 1);
}

QString ownPath()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return {};
    path[n] = 0;
    return QFile::decodeName(path);
}

QString ownFolder()
{
    const QString path = ownPath();
    return path.isEmpty() ? QString() : QFileInfo(path).path();
}

/// Refuses to work from a place that others could change: this program and the helper it hands
/// to scripts must belong to root or to this program's owner, as must every folder above them,
/// and none may be writable by group or others. The program checks the same before elevating;
/// this holds also when the runner is started some other way.
bool checkOwnFiles()
{
    const QString self = ownPath();
    struct stat st {};
    if (self.isEmpty() || ::stat(QFile::encodeName(self).constData(), &st) != 0) {
        complain("cannot find its own program");
        return false;
    }
    for (const QString &path : {self, AdminRunner::helperPathBeside(self)}) {
        struct stat entry {};
        if (path != self && ::lstat(QFile::encodeName(path).constData(), &entry) != 0)
            continue; // no helper: scripts get none
        const auto trusted = AdminRunner::trustedPath(path, st.st_uid);
        if (!trusted) {
            complain(("refusing to run: " + trusted.error().message()).toLocal8Bit().constData());
            return false;
        }
    }
    return true;
}

/// A fresh private folder: made by us, owned by us, mode 0700, not a link.
QByteArray makePrivateFolder()
{
    QByteArray pattern("/tmp/purgo-root-XXXXXX");
    if (!::mkdtemp(pattern.data()))
        return {};
    struct stat st {};
    if (::lstat(pattern.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 077) != 0) {
        return {};
    }
    return pattern;
}

QList<QByteArray> scriptEnvironment()
{
    QList<QByteArray> overrides;
    if (::geteuid() == 0) {
        // A fixed search path of system folders; "sudo" inside a root script is the command itself.
        overrides.append("PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");
        overrides.append("BASH_FUNC_sudo%%=() {  \"$@\"\n}");
    }
    const QString folder = ownFolder();
    const QString standIn = AdminRunner::helperPathBeside(folder + QStringLiteral("/purgo-root-runner"));
    if (!folder.isEmpty() && QFileInfo(standIn).isExecutable()) {
        QString quoted = standIn;
        quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
        overrides.append(QByteArrayLiteral("BASH_FUNC_osascript%%=() {  '") + quoted.toUtf8()
                         + QByteArrayLiteral("' \"$@\"\n}"));
    }
    return internal::environmentWith(overrides);
}

/// Runs `script` from a copy in `folder`. With `capture` the output is returned, else it goes
/// to our own standard output and error.
AdminReply runScript(const QByteArray &folder, quint64 sequence, const QByteArray &script, bool capture)
{
    AdminReply reply;
    const QByteArray copy = folder + "/script-" + QByteArray::number(sequence) + ".sh";
    const int fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0)
        return reply;
    const bool written = AdminProtocol::writeAll(fd, script);
    ::close(fd);
    if (!written) {
        ::unlink(copy.constData());
        return reply;
    }
    int pipeFds[2] = {-1, -1};
    if (capture && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        ::unlink(copy.constData());
        return reply;
    }
    // Both streams of the script in one: the pipe, or our own standard output.
    const int out = capture ? pipeFds[1] : 1;
    const int err = out;
    auto pid = internal::spawn({QStringLiteral("/bin/bash"), QFile::decodeName(copy)}, scriptEnvironment(),
                               -1, out, err);
    if (capture)
        ::close(pipeFds[1]);
    if (!pid) {
        if (capture)
            ::close(pipeFds[0]);
        ::unlink(copy.constData());
        return reply;
    }
    if (capture) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            if (reply.output.size() < 64 * 1024 * 1024)
                reply.output.append(buffer, n);
        }
        ::close(pipeFds[0]);
    }
    reply.exitStatus = internal::waitForExit(*pid);
    reply.status = AdminReply::Status::Ran;
    ::unlink(copy.constData());
    return reply;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], PreparedItemsRequest::Option) == 0) {
        ::signal(SIGPIPE, SIG_IGN);
        QList<QByteArray> arguments;
        for (int i = 2; i < argc; ++i)
            arguments.append(QByteArray(argv[i]));
        QByteArray report;
        const int status = PreparedItemsRequest::perform(arguments, &report);
        if (status == 2)
            complain("a malformed request for prepared items");
        (void)AdminProtocol::writeAll(1, report);
        return status;
    }
    const bool oneShot = argc > 1 && std::strcmp(argv[1], "--one-shot") == 0;
    ::umask(077);
    ::signal(SIGPIPE, SIG_IGN);
    if (!checkOwnFiles())
        return 2;

    QByteArray key;
    if (!AdminProtocol::readFrame(0, &key) || key.size() != AdminProtocol::KeySize) {
        complain("no session key");
        return 2;
    }
    const QByteArray folder = makePrivateFolder();
    if (folder.isEmpty()) {
        complain("cannot make a private folder");
        return 2;
    }
    if (oneShot && !AdminProtocol::writeAll(1, QByteArray(1, AdminProtocol::ReadyMark)))
        return 2;

    int status = 0;
    quint64 expected = 1;
    QByteArray payload;
    while (AdminProtocol::readFrame(0, &payload)) {
        const auto request = AdminProtocol::parseRequest(payload);
        if (!request || request->sequence != expected || !AdminProtocol::isAuthentic(key, *request)) {
            complain("refused a request that was not authentic");
            if (!oneShot) {
                AdminReply refused;
                refused.status = AdminReply::Status::Refused;
                (void)AdminProtocol::writeAll(
                    1, AdminProtocol::frame(AdminProtocol::replyPayload(request ? request->sequence : 0, refused)));
            }
            status = 126;
            break;
        }
        ++expected;
        const AdminReply reply = runScript(folder, request->sequence, request->script, !oneShot);
        if (oneShot) {
            status = reply.status == AdminReply::Status::Ran ? reply.exitStatus : 126;
            break;
        }
        if (!AdminProtocol::writeAll(1, AdminProtocol::frame(AdminProtocol::replyPayload(request->sequence, reply))))
            break;
    }
    ::rmdir(folder.constData());
    return status;
}
