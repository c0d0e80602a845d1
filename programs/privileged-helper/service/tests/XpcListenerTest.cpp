#include "programs/privileged-helper/service/XpcListener.h"

#include "platform/ProcessRunner.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

using namespace purgo;
using namespace purgo::UpdaterXPCProtocol;

namespace {

/// Brings into this process what PURGO_XPC_TEST_TAINT names before it connects: "dlopen:<file>"
/// loads a library, "regular-expression" matches one (Qt compiles it to code unless
/// QT_ENABLE_REGEXP_JIT is 0, as the program sets it), "anonymous-code" maps anonymous executable memory, "traced" has a child
/// trace it. False when that could not be done.
bool taint()
{
    const char *what = std::getenv("PURGO_XPC_TEST_TAINT");
    if (!what)
        return true;
    const std::string taint(what);
    if (taint.rfind("dlopen:", 0) == 0)
        return ::dlopen(taint.c_str() + 7, RTLD_NOW) != nullptr;
    if (taint == "regular-expression")
        return QRegularExpression(QStringLiteral("a(b+)c\\d*")).match(QStringLiteral("xabbc12")).hasMatch();
    if (taint == "anonymous-code")
        return ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED;
    if (taint == "traced") {
        (void)::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        const pid_t parent = ::getpid();
        int ready[2];
        if (::pipe(ready) != 0)
            return false;
        if (::fork() == 0) {
            // Attach, let the parent run on, and stay its tracer until it ends.
            const bool attached = ::ptrace(PTRACE_ATTACH, parent, nullptr, nullptr) == 0;
            if (attached) {
                int status = 0;
                ::waitpid(parent, &status, 0);
                ::ptrace(PTRACE_CONT, parent, nullptr, nullptr);
            }
            (void)::write(ready[1], attached ? "1" : "0", 1);
            if (!attached)
                ::_exit(0);
            for (;;) {
                int status = 0;
                if (::waitpid(parent, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status))
                    ::_exit(0);
                ::ptrace(PTRACE_CONT, parent, nullptr, nullptr);
            }
        }
        char byte = 0;
        while (::read(ready[0], &byte, 1) < 0 && errno == EINTR) {
        }
        return byte == '1';
    }
    return false;
}

/// A connection to the helper, not yet opened by the challenge.
int connectOnly(const char *socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath, sizeof address.sun_path - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

/// A connection to the helper whose challenge this client answered, as the real client does.
int connectTo(const char *socketPath)
{
    const int fd = connectOnly(socketPath);
    FrameReader reader;
    return fd >= 0 && answerChallenge(fd, 5000, reader) ? fd : -1;
}

/// The next reply payload on `fd` (read through `reader`) within `timeoutMs`; nothing when none
/// comes.
std::optional<QByteArray> awaitReply(int fd, int timeoutMs, FrameReader &reader)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (std::optional<QByteArray> payload = reader.next(nullptr))
            return payload;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            return std::nullopt;
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return std::nullopt;
        reader.append(QByteArray(buffer, qsizetype(n)));
    }
}

/// Writes a line to the file PURGO_XPC_TEST_OUT names, else to the standard output.
void report(const QByteArray &line)
{
    if (const char *out = std::getenv("PURGO_XPC_TEST_OUT")) {
        QFile file(QString::fromLocal8Bit(out));
        if (file.open(QIODevice::Append))
            file.write(line + '\n');
        return;
    }
    std::cout << line.constData() << std::endl;
}

/// Asks the version on `fd` and reports "sent", then the reply when one comes within three
/// seconds.
void askVersion(int fd, qint64 id)
{
    const bool sent = sendFrame(fd, encode(Request{id, GetVersion{}}));
    report(sent ? "sent" : "not sent");
    FrameReader reader;
    if (const std::optional<QByteArray> reply = sent ? awaitReply(fd, 3000, reader) : std::nullopt)
        report(*reply);
}

/// The other client modes, by PURGO_XPC_TEST_MODE:
/// - "hold": asks the version, reports the reply, writes "ready <pid> <socket descriptor>" to
///   the error output and keeps the connection until its standard input closes;
/// - "thief": takes the socket of the process and descriptor PURGO_XPC_TEST_VICTIM names
///   ("<pid>:<fd>", pidfd_getfd) and asks the version on it (exit 5: it could not take it);
/// - "pass-then-exec": connects, leaves the socket to a child of its own that asks the version a
///   second later (reporting to the file PURGO_XPC_TEST_CHILD_OUT), and becomes the program
///   PURGO_XPC_TEST_EXEC in mode "idle";
/// - "write-then-exec": connects, writes a version question and an install request before any
///   challenge, leaves the socket to a child that reports whatever comes on it (to
///   PURGO_XPC_TEST_CHILD_OUT), and becomes the program PURGO_XPC_TEST_EXEC in mode "idle";
/// - "hoard": opens PURGO_XPC_TEST_COUNT connections and keeps them (see there);
/// - "idle": writes "ready" to the error output and ends after PURGO_XPC_TEST_IDLE_MS (5000);
/// - "leave-behind": connects, leaves the socket to a child that asks the version once the file
///   PURGO_XPC_TEST_TRIGGER exists (reporting to PURGO_XPC_TEST_CHILD_OUT), asks the version
///   itself, writes "ready <pid>" to the error output and ends;
/// - "flood": sends 100 install requests of 6 KB each at once and reports how many replies came;
/// - "ask": waits 300 ms, asks the version and reports "answered <milliseconds>";
/// - "send-and-leave": sends three install requests and a version question, and ends once the
///   version is answered (and, with PURGO_XPC_TEST_TRIGGER, once that file exists).
int runMode(const char *socketPath, const std::string &mode)
{
    if (mode == "idle") {
        std::cerr << "ready" << std::endl;
        const char *idle = std::getenv("PURGO_XPC_TEST_IDLE_MS");
        ::usleep(useconds_t(idle ? std::atoi(idle) : 5000) * 1000);
        return 0;
    }
    if (mode == "thief") {
        int pid = 0;
        int target = -1;
        if (std::sscanf(std::getenv("PURGO_XPC_TEST_VICTIM"), "%d:%d", &pid, &target) != 2)
            return 5;
        const int process = int(::syscall(SYS_pidfd_open, pid, 0));
        const int stolen = process < 0 ? -1 : int(::syscall(SYS_pidfd_getfd, process, target, 0));
        if (stolen < 0)
            return 5;
        askVersion(stolen, 7);
        return 0;
    }
    if (mode == "write-then-exec") {
        // Requests written before this process is the client, then it becomes the client; a
        // child keeps the socket to read whatever answers come.
        const int fd = connectOnly(socketPath);
        const QByteArray out = encode(Request{1, GetVersion{}})
            + encode(Request{2, Install{QStringLiteral("/Applications/A.app"), QStringLiteral("/tmp/A.app"), std::nullopt,
                                        QStringLiteral("nobody"), QStringLiteral("/nonexistent")}});
        if (fd < 0 || !sendFrame(fd, out))
            return 2;
        if (::fork() == 0) {
            ::setenv("PURGO_XPC_TEST_OUT", std::getenv("PURGO_XPC_TEST_CHILD_OUT"), 1);
            FrameReader reader;
            while (const std::optional<QByteArray> payload = awaitReply(fd, 4000, reader))
                report(*payload);
            ::_exit(0);
        }
        ::setenv("PURGO_XPC_TEST_MODE", "idle", 1);
        const char *exec = std::getenv("PURGO_XPC_TEST_EXEC");
        ::execl(exec, exec, static_cast<char *>(nullptr));
        return 6;
    }
    if (mode == "hoard") {
        // Opens PURGO_XPC_TEST_COUNT connections, reports how many the helper opened with its
        // challenge, says "ready" and keeps them all until its standard input closes.
        const int count = std::atoi(std::getenv("PURGO_XPC_TEST_COUNT"));
        std::vector<int> connections;
        for (int i = 0; i < count; ++i)
            if (const int fd = connectOnly(socketPath); fd >= 0)
                connections.push_back(fd);
        int challenged = 0;
        for (const int fd : connections) {
            FrameReader reader;
            if (answerChallenge(fd, 3000, reader))
                ++challenged;
        }
        report("opened " + QByteArray::number(qsizetype(connections.size())) + " challenged " + QByteArray::number(challenged));
        std::cerr << "ready" << std::endl;
        char byte = 0;
        while (::read(0, &byte, 1) > 0) {
        }
        return 0;
    }
    const int fd = mode == "pass-then-exec" ? connectOnly(socketPath) : connectTo(socketPath);
    if (fd < 0)
        return 2;
    if (mode == "hold") {
        (void)::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        askVersion(fd, 1);
        std::cerr << "ready " << ::getpid() << ' ' << fd << std::endl;
        char byte = 0;
        while (::read(0, &byte, 1) > 0) {
        }
        return 0;
    }
    if (mode == "pass-then-exec") {
        if (::fork() == 0) {
            ::setenv("PURGO_XPC_TEST_OUT", std::getenv("PURGO_XPC_TEST_CHILD_OUT"), 1);
            ::usleep(1000000);
            askVersion(fd, 7);
            ::_exit(0);
        }
        ::setenv("PURGO_XPC_TEST_MODE", "idle", 1);
        const char *exec = std::getenv("PURGO_XPC_TEST_EXEC");
        ::execl(exec, exec, static_cast<char *>(nullptr));
        return 6;
    }
    if (mode == "leave-behind") {
        if (::fork() == 0) {
            ::setenv("PURGO_XPC_TEST_OUT", std::getenv("PURGO_XPC_TEST_CHILD_OUT"), 1);
            const char *trigger = std::getenv("PURGO_XPC_TEST_TRIGGER");
            for (int i = 0; i < 300 && ::access(trigger, F_OK) != 0; ++i)
                ::usleep(50000);
            askVersion(fd, 7);
            ::_exit(0);
        }
        askVersion(fd, 1);
        std::cerr << "ready " << ::getpid() << std::endl;
        return 0;
    }
    if (mode == "flood") {
        QByteArray out;
        for (int i = 0; i < 100; ++i)
            out += encode(Request{i + 1, Install{QStringLiteral("/Applications/") + QString(6000, QLatin1Char('a')) + QStringLiteral(".app"),
                                                 QStringLiteral("/tmp/A.app"), std::nullopt, QStringLiteral("nobody"),
                                                 QStringLiteral("/nonexistent")}});
        if (!sendFrame(fd, out))
            return 3;
        int replies = 0;
        FrameReader reader;
        while (replies < 100 && awaitReply(fd, 30000, reader))
            ++replies;
        report("replies " + QByteArray::number(replies));
        return 0;
    }
    if (mode == "ask") {
        ::usleep(300000);
        const auto start = std::chrono::steady_clock::now();
        const bool sent = sendFrame(fd, encode(Request{1, GetVersion{}}));
        FrameReader reader;
        const std::optional<QByteArray> reply = sent ? awaitReply(fd, 60000, reader) : std::nullopt;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        report(reply ? "answered " + QByteArray::number(qint64(took.count())) : QByteArray("no answer"));
        return 0;
    }
    if (mode == "send-and-leave") {
        // The version last: once it is answered, the installs before it were read.
        QByteArray out;
        for (int i = 0; i < 3; ++i)
            out += encode(Request{i + 1, Install{QStringLiteral("/Applications/A.app"), QStringLiteral("/tmp/A.app"), std::nullopt,
                                                 QStringLiteral("nobody"), QStringLiteral("/nonexistent")}});
        out += encode(Request{4, GetVersion{}});
        FrameReader reader;
        if (!sendFrame(fd, out) || !awaitReply(fd, 10000, reader))
            return 3;
        // Stays until the file PURGO_XPC_TEST_TRIGGER says that the first install began.
        if (const char *begun = std::getenv("PURGO_XPC_TEST_TRIGGER"))
            for (int waited = 0; ::access(begun, F_OK) != 0; waited += 10) {
                if (waited > 10000)
                    return 6;
                ::usleep(10000);
            }
        return 0;
    }
    return 7;
}

/// Client mode: this test program, started with PURGO_XPC_TEST_CLIENT=<socket>, sends a version
/// and an install request (with PURGO_XPC_TEST_STOP set: a stop and a version) and prints each
/// reply payload on a line; with PURGO_XPC_TEST_MODE, it does what `runMode` says.
int runClient(const char *socketPath)
{
    if (!taint())
        return 4;
    if (const char *mode = std::getenv("PURGO_XPC_TEST_MODE"))
        return runMode(socketPath, mode);
    if (const char *delay = std::getenv("PURGO_XPC_TEST_DELAY_MS"))
        std::cerr << "ready" << std::endl, ::usleep(useconds_t(std::atoi(delay)) * 1000);
    const int fd = connectTo(socketPath);
    if (fd < 0)
        return 2;
    if (const char *archive = std::getenv("PURGO_XPC_TEST_ARCHIVE")) {
        // A version, then an archive install; PURGO_XPC_TEST_PASS says which frame the archive's
        // descriptor goes beside: "archive" (the default), "version" or "none".
        const char *pass = std::getenv("PURGO_XPC_TEST_PASS");
        const std::string beside = pass ? pass : "archive";
        const int file = ::open(archive, O_RDONLY | O_CLOEXEC);
        const Install install{QStringLiteral("/Applications/A.app"), QString::fromLocal8Bit(archive), std::nullopt,
                              QStringLiteral("nobody"), QStringLiteral("/nonexistent"), ArchiveSignatures{"c2lnbmVk", {}}, {}};
        if (file < 0 || !sendFrame(fd, encode(Request{1, GetVersion{}}), beside == "version" ? file : -1))
            return 3;
        // The helper may have closed the connection at the first frame already.
        (void)sendFrame(fd, encode(Request{2, install}), beside == "archive" ? file : -1);
        ::close(file);
    } else {
        const bool stopping = std::getenv("PURGO_XPC_TEST_STOP") != nullptr;
        const QByteArray out = stopping
            ? encode(Request{1, Stop{}}) + encode(Request{2, GetVersion{}})
            : encode(Request{1, GetVersion{}})
                + encode(Request{2, Install{QStringLiteral("/Applications/A.app"), QStringLiteral("/tmp/A.app"), std::nullopt,
                                            QStringLiteral("nobody"), QStringLiteral("/nonexistent")}});
        if (::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL) != out.size())
            return 3;
    }
    const int expected = std::getenv("PURGO_XPC_TEST_STOP") != nullptr ? 1 : 2;
    FrameReader reader;
    int replies = 0;
    char buffer[4096];
    while (replies < expected) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        reader.append(QByteArray(buffer, qsizetype(n)));
        while (const std::optional<QByteArray> payload = reader.next(nullptr)) {
            std::cout << payload->constData() << '\n';
            ++replies;
        }
    }
    return 0;
}

[[maybe_unused]] const bool clientMode = [] {
    if (const char *path = std::getenv("PURGO_XPC_TEST_CLIENT"))
    {
        const int status = runClient(path);
        std::cout.flush();
        std::_Exit(status);
    }
    return false;
}();

QString selfPath()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

class XpcListenerTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the helper's peer check needs root (the client runs as another user)";
        if (platform::ProcessRunner::findExecutable(QStringLiteral("setpriv")).isEmpty())
            GTEST_SKIP() << "setpriv is needed to run the client as another user";
        char pattern[] = "/tmp/purgo-xpc-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = QString::fromLatin1(pattern);
        ::chmod(pattern, 0755);
        socketPath = root + QStringLiteral("/run/socket");
        clientExe = makeClient(root + QStringLiteral("/Purgo.app"), QStringLiteral("com.quillory.Purgo-Tri"));
        recorded = AuthorizedClient{clientExe, PeerCheck::sha256OfFile(clientExe)};
    }
    void TearDown() override
    {
        if (!root.isEmpty())
            QDir(root).removeRecursively();
    }

    /// A client bundle around a copy of this program, root-owned, its record signed as required.
    QString makeClient(const QString &bundle, const QString &identifier)
    {
        QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
        QDir().mkpath(bundle + QStringLiteral("/Contents/_CodeSignature"));
        for (const QString &folder : {bundle, bundle + QStringLiteral("/Contents"),
                                      bundle + QStringLiteral("/Contents/MacOS")})
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        const QString exe = bundle + QStringLiteral("/Contents/MacOS/Purgo");
        EXPECT_TRUE(QFile::copy(selfPath(), exe));
        ::chmod(QFile::encodeName(exe).constData(), 0755);
        EXPECT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier}},
                                                      platform::PropertyList::Format::Xml).ok());
        EXPECT_TRUE(platform::PropertyList::writeFile(
            bundle + QStringLiteral("/Contents/_CodeSignature/SigningInfo.plist"),
            QVariantMap{{QStringLiteral("Certificates"),
                         QStringList{QStringLiteral("Developer ID Application: Quillory LLC (W4R9HX2LQC)")}},
                        {QStringLiteral("TeamIdentifier"), QStringLiteral("W4R9HX2LQC")}},
            platform::PropertyList::Format::Xml).ok());
        return exe;
    }

    /// What reaches a client: the socket, `extra`, and where a sanitizer build writes its reports;
    /// nothing else of ours.
    QProcessEnvironment clientEnvironment(const QMap<QString, QString> &extra) const
    {
        QProcessEnvironment environment;
        const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
        for (const QString &name : {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS"), QStringLiteral("TSAN_OPTIONS"),
                                    QStringLiteral("UBSAN_OPTIONS")})
            if (own.contains(name))
                environment.insert(name, own.value(name));
        environment.insert(QStringLiteral("PURGO_XPC_TEST_CLIENT"), socketPath);
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            environment.insert(it.key(), it.value());
        return environment;
    }

    /// Runs `exe` as nobody against the listener and gives its output lines.
    QStringList runAsNobody(const QString &exe, UpdaterXPCService &service,
                            const std::function<void()> &afterStart = {}, const QMap<QString, QString> &extra = {})
    {
        XpcListener listener(recorded, service);
        const platform::Result<void> listening = listener.listen(socketPath);
        EXPECT_TRUE(listening.ok()) << (listening.ok() ? "" : listening.error().message().toStdString());
        struct stat st{};
        socketMode = ::stat(QFile::encodeName(socketPath).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
        platform::ProcessOptions options;
        options.environment = clientEnvironment(extra);
        options.replaceEnvironment = true;
        if (afterStart && !extra.contains(QStringLiteral("PURGO_XPC_TEST_DELAY_MS")))
            options.environment.insert(QStringLiteral("PURGO_XPC_TEST_DELAY_MS"), QStringLiteral("500"));
        options.timeout = std::chrono::seconds(20);
        QEventLoop loop;
        // The client says "ready" on its error stream, which comes in the same pipe as its
        // replies, once it runs (not only the program that starts it as nobody).
        if (afterStart) {
            auto told = std::make_shared<std::atomic_bool>(false);
            options.onOutputChunk = [told, &loop, afterStart](const QByteArray &chunk) {
                if (chunk.contains("ready") && !told->exchange(true))
                    QMetaObject::invokeMethod(&loop, afterStart, Qt::QueuedConnection);
            };
        }
        platform::ProcessResult result;
        platform::ProcessRunner::runAsync(platform::ProcessRunner::findExecutable(QStringLiteral("setpriv")),
                                          {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                           QStringLiteral("--clear-groups"), exe},
                                          options, &loop, [&](const platform::ProcessResult &done) {
                                              result = done;
                                              loop.quit();
                                          });
        loop.exec();
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitStatus, platform::ProcessResult::ExitStatus::NormalExit);
        clientStatus = result.exitCode;
        QStringList lines = QString::fromUtf8(result.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeAll(QStringLiteral("ready"));
        return lines;
    }

    /// Starts `exe` as the user `uid` (its own group, no others) with `extra` in its environment
    /// (the client socket always).
    std::unique_ptr<QProcess> startAs(uid_t uid, const QString &exe, const QMap<QString, QString> &extra)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(clientEnvironment(extra));
        process->start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
                                                   QStringLiteral("--clear-groups"), exe});
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    /// Runs the event loop (the listener's) until `done` holds or `timeoutMs` passed.
    static bool runUntil(const std::function<bool()> &done, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }

    /// A file the user `uid` may write, empty.
    QString fileFor(uid_t uid, const QString &name) const
    {
        const QString path = root + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        ::chown(QFile::encodeName(path).constData(), uid, uid);
        return path;
    }

    static QStringList linesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                              : QStringList();
    }

    /// True when one of `lines` is a version reply.
    static bool answered(const QStringList &lines)
    {
        for (const QString &line : lines) {
            if (const std::optional<Reply> reply = decodeReply(line.toUtf8()); reply && reply->version)
                return true;
        }
        return false;
    }

    QString root, socketPath, clientExe;
    AuthorizedClient recorded;
    int clientStatus = -1;
    mode_t socketMode = 0;
};

} // namespace

TEST_F(XpcListenerTest, TheRecordedClientIsAnsweredAndEveryInstallGetsAReply)
{
    UpdaterXPCService service;
    const QStringList lines = runAsNobody(clientExe, service);
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    const std::optional<Reply> version = decodeReply(lines[0].toUtf8());
    ASSERT_TRUE(version && version->version);
    EXPECT_EQ(*version->version, QStringLiteral("3.5"));
    const std::optional<Reply> install = decodeReply(lines[1].toUtf8());
    ASSERT_TRUE(install && install->error);
    EXPECT_EQ(install->id, 2);
    EXPECT_FALSE(install->success);
    EXPECT_EQ(install->error->code, int(requestRefused));
    EXPECT_EQ(clientStatus, 0);
    EXPECT_EQ(socketMode, 0666u);
}

TEST_F(XpcListenerTest, ClientsOtherThanTheRecordedOneAreRefused)
{
    struct Row
    {
        const char *name;
        std::function<QString(XpcListenerTest &)> prepare;
    };
    const std::vector<Row> rows = {
        {"intruder binary", [](XpcListenerTest &t) {
             return t.makeClient(t.root + QStringLiteral("/Other.app"), QStringLiteral("com.quillory.Purgo-Tri"));
         }},
        {"allowed binary in a user-writable folder", [](XpcListenerTest &t) {
             const QString exe = t.makeClient(t.root + QStringLiteral("/User.app"), QStringLiteral("com.quillory.Purgo-Tri"));
             ::chown(QFile::encodeName(t.root + QStringLiteral("/User.app/Contents/MacOS")).constData(), 65534, 65534);
             t.recorded.executablePath = exe;
             return exe;
         }},
        {"replaced binary (digest)", [](XpcListenerTest &t) {
             t.recorded.sha256 = QByteArray(32, 'x');
             return t.clientExe;
         }},
        {"another bundle identifier", [](XpcListenerTest &t) {
             const QString exe = t.makeClient(t.root + QStringLiteral("/Id.app"), QStringLiteral("com.example.other"));
             t.recorded.executablePath = exe;
             return exe;
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        recorded = AuthorizedClient{clientExe, PeerCheck::sha256OfFile(clientExe)};
        const QString exe = row.prepare(*this);
        UpdaterXPCService service;
        EXPECT_TRUE(runAsNobody(exe, service).isEmpty());
    }
}

TEST_F(XpcListenerTest, AFolderOthersCanWriteIsNoSocketFolder)
{
    QDir().mkpath(root + QStringLiteral("/run"));
    ::chmod(QFile::encodeName(root + QStringLiteral("/run")).constData(), 0777);
    UpdaterXPCService service;
    XpcListener listener(recorded, service);
    EXPECT_FALSE(listener.listen(socketPath).ok());
}

TEST_F(XpcListenerTest, AClientWhoseExecutableWasDeletedIsRefused)
{
    UpdaterXPCService service;
    const QStringList lines = runAsNobody(clientExe, service, [this] { QFile::remove(clientExe); });
    EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('|')).toStdString();
}

TEST_F(XpcListenerTest, TheVersionIsAnsweredWhileAnInstallRuns)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    UpdaterXPCService service([&](const Install &, const PeerIdentity &peer, UpdaterXPCService &) {
        released.wait();
        return peer.uid == 65534 ? UpdaterXPCService::Outcome()
                                 : UpdaterXPCService::Outcome(WireError{errorDomain, 1, QStringLiteral("wrong peer")});
    });
    // A first install from another client keeps the service busy until the client has its version.
    std::promise<void> firstReplied;
    service.install(Install{}, PeerIdentity{0, 0, 1}, [&](bool, const UpdaterXPCService::Outcome &) {
        firstReplied.set_value();
    });
    QStringList lines;
    std::thread releaser;
    lines = runAsNobody(clientExe, service, [&] {
        releaser = std::thread([&] {
            ::usleep(1500000);
            release.set_value();
        });
    });
    releaser.join();
    firstReplied.get_future().wait();
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(decodeReply(lines[0].toUtf8())->version, QStringLiteral("3.5"));
    const std::optional<Reply> install = decodeReply(lines[1].toUtf8());
    ASSERT_TRUE(install);
    EXPECT_TRUE(install->success);
    EXPECT_FALSE(install->error);
}

TEST_F(XpcListenerTest, TheClientRecordIsReadOnlyFromAFileOnlyRootCanChange)
{
    const QString path = root + QLatin1Char('/') + AuthorizedClient::recordFileName;
    ASSERT_TRUE(platform::PropertyList::writeFile(path, AuthorizedClient::recordFor(clientExe),
                                                  platform::PropertyList::Format::Xml).ok());
    ::chmod(QFile::encodeName(path).constData(), 0644);
    const platform::Result<AuthorizedClient> read = AuthorizedClient::readRecord(path);
    ASSERT_TRUE(read.ok()) << read.error().message().toStdString();
    EXPECT_EQ(read->executablePath, clientExe);
    EXPECT_EQ(read->sha256, recorded.sha256);

    ::chmod(QFile::encodeName(path).constData(), 0666);
    EXPECT_FALSE(AuthorizedClient::readRecord(path).ok());
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ::chown(QFile::encodeName(path).constData(), 65534, 65534);
    EXPECT_FALSE(AuthorizedClient::readRecord(path).ok());
}

TEST_F(XpcListenerTest, AStopEndsOnlyTheInstallationOfTheSameUser)
{
    // The client (nobody, 65534) sends a stop while an installation of `requester` runs.
    struct Row
    {
        const char *name;
        uid_t requester;
        bool stopped;
    };
    const Row rows[] = {
        {"nobody's own installation", 65534, true},
        {"another user's installation", 61001, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::promise<void> started;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        UpdaterXPCService service([&](const Install &, const PeerIdentity &, UpdaterXPCService &) {
            started.set_value();
            released.wait();
            return UpdaterXPCService::Outcome(WireError{errorDomain, int(installerFailed), QStringLiteral("failed")});
        });
        std::promise<UpdaterXPCService::Outcome> outcome;
        service.install(Install{}, PeerIdentity{row.requester, row.requester, 1},
                        [&](bool, const UpdaterXPCService::Outcome &error) { outcome.set_value(error); });
        started.get_future().wait();
        // The version answered after the stop shows that the stop was handled.
        const QStringList lines = runAsNobody(clientExe, service, {}, {{QStringLiteral("PURGO_XPC_TEST_STOP"), QStringLiteral("1")}});
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(decodeReply(lines[0].toUtf8())->version, QStringLiteral("3.5"));
        EXPECT_EQ(service.isStopped(), row.stopped);
        release.set_value();
        const UpdaterXPCService::Outcome got = outcome.get_future().get();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->code, row.stopped ? int(stopped) : int(installerFailed));
    }
}

TEST_F(XpcListenerTest, AClientWithCodeFromElsewhereIsRefused)
{
    // The user's own copy of a library, in a folder the user owns.
    const QString userFolder = root + QStringLiteral("/user-lib");
    QDir().mkpath(userFolder);
    const QString userLibrary = userFolder + QStringLiteral("/libinjected.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(PURGO_INJECTED_LIBRARY), userLibrary));
    ::chown(QFile::encodeName(userFolder).constData(), 65534, 65534);
    ::chown(QFile::encodeName(userLibrary).constData(), 65534, 65534);
    // The same library where only root can change it.
    const QString guardedLibrary = root + QStringLiteral("/libguarded.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(PURGO_INJECTED_LIBRARY), guardedLibrary));
    ::chmod(QFile::encodeName(guardedLibrary).constData(), 0755);

    const QString taint = QStringLiteral("PURGO_XPC_TEST_TAINT");
    struct Row
    {
        const char *name;
        QMap<QString, QString> environment;
        bool served;
    };
    const std::vector<Row> rows = {
        {"a library of root's loaded by the program itself", {{taint, QStringLiteral("dlopen:") + guardedLibrary}}, true},
        {"a regular expression with the JIT off, as the program runs", {{taint, QStringLiteral("regular-expression")},
                                                                        {QStringLiteral("QT_ENABLE_REGEXP_JIT"), QStringLiteral("0")}}, true},
        {"a regular expression compiled to code", {{taint, QStringLiteral("regular-expression")}}, false},
        {"LD_PRELOAD of the user's library", {{QStringLiteral("LD_PRELOAD"), userLibrary}}, false},
        {"LD_PRELOAD of a library of root's", {{QStringLiteral("LD_PRELOAD"), guardedLibrary}}, false},
        {"LD_LIBRARY_PATH", {{QStringLiteral("LD_LIBRARY_PATH"), userFolder}}, false},
        {"LD_AUDIT", {{QStringLiteral("LD_AUDIT"), userLibrary}}, false},
        {"the user's library loaded later", {{taint, QStringLiteral("dlopen:") + userLibrary}}, false},
        {"anonymous executable memory", {{taint, QStringLiteral("anonymous-code")}}, false},
        {"a tracer", {{taint, QStringLiteral("traced")}}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        UpdaterXPCService service;
        const QStringList lines = runAsNobody(clientExe, service, {}, row.environment);
        ASSERT_NE(clientStatus, 4) << "the client could not bring the code in";
        EXPECT_EQ(lines.size(), row.served ? 2 : 0) << lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(XpcListenerTest, TheSocketGoesWithTheListenerAndOnlyAStaleSocketIsReplaced)
{
    UpdaterXPCService service;
    {
        XpcListener listener(recorded, service);
        ASSERT_TRUE(listener.listen(socketPath).ok());
        struct stat st{};
        ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
    }
    EXPECT_FALSE(QFileInfo::exists(socketPath));

    // A file at the socket's name is nobody's socket: it stays, and nothing listens.
    ASSERT_TRUE(QFile(socketPath).open(QIODevice::WriteOnly));
    XpcListener listener(recorded, service);
    EXPECT_FALSE(listener.listen(socketPath).ok());
    EXPECT_TRUE(QFileInfo(socketPath).isFile());

    // A folder reached through a link is refused.
    QFile::remove(socketPath);
    const QString linked = root + QStringLiteral("/linked");
    ASSERT_EQ(::symlink(QFile::encodeName(root + QStringLiteral("/run")).constData(), QFile::encodeName(linked).constData()), 0);
    XpcListener throughLink(recorded, service);
    EXPECT_FALSE(throughLink.listen(linked + QStringLiteral("/socket")).ok());
}

TEST(PeerCheckTest, TheProcessFilesReadAsThePeerShapedThem)
{
    const QByteArray maps = "55d5c0a00000-55d5c0a02000 r--p 00000000 fd:01 1311 /usr/bin/cat\n"
                            "55d5c0a02000-55d5c0a07000 r-xp 00002000 fd:01 1311                       /usr/bin/cat\n"
                            "7f00aa000000-7f00aa001000 rwxp 00000000 00:00 0 \n"
                            "7ffd1b3f2000-7ffd1b3f4000 r-xp 00000000 00:00 0                          [vdso]\n"
                            "7f00ab000000-7f00ab001000 r-xp 00000000 fd:01 99 /home/ann/my lib\\012x.so\n"
                            "7f00ac000000-7f00ac001000 r-xp 00000000 00:01 7 /memfd:jit (deleted)\n";
    const std::optional<QList<PeerCheck::CodeMapping>> mappings = PeerCheck::executableMappings(maps);
    ASSERT_TRUE(mappings);
    ASSERT_EQ(mappings->size(), 5);
    EXPECT_EQ(mappings->at(0).path, QStringLiteral("/usr/bin/cat"));
    EXPECT_EQ(mappings->at(0).major, 0xfdu);
    EXPECT_EQ(mappings->at(0).inode, 1311u);
    EXPECT_TRUE(mappings->at(1).anonymous);
    EXPECT_TRUE(mappings->at(2).kernel);
    EXPECT_FALSE(mappings->at(2).anonymous);
    EXPECT_EQ(mappings->at(3).path, QStringLiteral("/home/ann/my lib\nx.so"));
    EXPECT_FALSE(mappings->at(3).deleted);
    EXPECT_TRUE(mappings->at(4).deleted);
    for (const QByteArray &broken : {QByteArray("7f00-7f01 r-xp 0 fd:01\n"), QByteArray("7f00-7f01 r-x 0 fd:01 5 /x\n"),
                                     QByteArray("7f00-7f01 r-xp 0 fd 5 /x\n"), QByteArray("7f00-7f01 r-xp 0 fd:01 five /x\n")})
        EXPECT_FALSE(PeerCheck::executableMappings(broken)) << broken.constData();

    EXPECT_EQ(PeerCheck::tracerPid("Name:\tcat\nTracerPid:\t0\n"), 0);
    EXPECT_EQ(PeerCheck::tracerPid("TracerPid:\t4242\n"), 4242);
    EXPECT_FALSE(PeerCheck::tracerPid("Name:\tcat\n"));
    EXPECT_FALSE(PeerCheck::tracerPid("TracerPid:\tx\n"));

    EXPECT_EQ(PeerCheck::loaderVariableIn(QByteArray("HOME=/h\0LD_AUDIT=/x.so\0", 23)), QStringLiteral("LD_AUDIT"));
    EXPECT_EQ(PeerCheck::loaderVariableIn(QByteArray("LD_LIBRARY_PATH=\0", 17)), QStringLiteral("LD_LIBRARY_PATH"));
    EXPECT_FALSE(PeerCheck::loaderVariableIn(QByteArray("HOME=/h\0MY_LD_PRELOAD=x\0", 24)));
}

TEST_F(XpcListenerTest, AnArchiveTravelsAsADescriptorBesideItsRequestAndNowhereElse)
{
    const QString archive = root + QStringLiteral("/Signed.zip");
    {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the archive's bytes");
    }
    ::chmod(QFile::encodeName(archive).constData(), 0644);
    struct Row
    {
        const char *pass;
        bool served; ///< the version and the install are answered
    };
    const Row rows[] = {{"archive", true}, {"version", false}, {"none", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pass);
        QByteArray received;
        std::optional<ArchiveSignatures> signatures;
        UpdaterXPCService service([&](const Install &install, const PeerIdentity &, UpdaterXPCService &) {
            signatures = install.archive;
            if (install.archiveFile) {
                char buffer[64] = {};
                const ssize_t n = ::pread(install.archiveFile->fd(), buffer, sizeof buffer, 0);
                received = QByteArray(buffer, n > 0 ? qsizetype(n) : 0);
            }
            return UpdaterXPCService::Outcome();
        });
        const QStringList lines = runAsNobody(clientExe, service, {},
                                              {{QStringLiteral("PURGO_XPC_TEST_ARCHIVE"), archive},
                                               {QStringLiteral("PURGO_XPC_TEST_PASS"), QString::fromLatin1(row.pass)}});
        EXPECT_EQ(clientStatus, 0);
        if (row.served) {
            ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(decodeReply(lines[1].toUtf8())->success);
            EXPECT_EQ(received, QByteArray("the archive's bytes"));
            EXPECT_EQ(signatures, (ArchiveSignatures{"c2lnbmVk", {}}));
        } else {
            // Closed at the frame that came with a descriptor where none belongs, or without the
            // one it needs: the install never reaches the service.
            EXPECT_LE(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(signatures);
        }
    }
}

// A connection serves only what the process checked at its start writes, while that process
// runs: the three ways a user's other process came to be served on a checked connection.

TEST_F(XpcListenerTest, ASocketAnotherProcessOfTheUserTookServesItNothing)
{
    UpdaterXPCService service;
    XpcListener listener(recorded, service);
    ASSERT_TRUE(listener.listen(socketPath).ok());
    const std::unique_ptr<QProcess> victim = startAs(65534, clientExe, {{QStringLiteral("PURGO_XPC_TEST_MODE"), QStringLiteral("hold")}});
    QByteArray ready;
    ASSERT_TRUE(runUntil([&] { return (ready += victim->readAllStandardError()).contains('\n'); }, 10000));
    const QList<QByteArray> words = ready.trimmed().split(' ');
    ASSERT_EQ(words.size(), 3) << ready.constData();

    const std::unique_ptr<QProcess> thief =
        startAs(65534, clientExe, {{QStringLiteral("PURGO_XPC_TEST_MODE"), QStringLiteral("thief")},
                                   {QStringLiteral("PURGO_XPC_TEST_VICTIM"), QString::fromLatin1(words[1] + ':' + words[2])}});
    ASSERT_TRUE(runUntil([&] { return thief->state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(thief->exitCode(), 0) << "the thief could not take the socket";
    const QStringList stolen = QString::fromUtf8(thief->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    victim->closeWriteChannel();
    ASSERT_TRUE(runUntil([&] { return victim->state() == QProcess::NotRunning; }, 10000));
    const QStringList own = QString::fromUtf8(victim->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(answered(own)) << "the client itself is served: " << own.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stolen.value(0), QStringLiteral("sent"));
    EXPECT_FALSE(answered(stolen)) << stolen.join(QLatin1Char('|')).toStdString();
}

TEST_F(XpcListenerTest, ASocketPassedOnBeforeItsProcessBecameTheClientServesNothing)
{
    const QString other = makeClient(root + QStringLiteral("/Other.app"), QStringLiteral("com.quillory.Purgo-Tri"));
    const QString childOut = fileFor(65534, QStringLiteral("child-out"));
    UpdaterXPCService service;
    XpcListener listener(recorded, service);
    ASSERT_TRUE(listener.listen(socketPath).ok());
    // Connected by a program that is not the client, which then becomes the client; its child
    // keeps the socket. No connection is accepted before the client runs.
    const std::unique_ptr<QProcess> passer =
        startAs(65534, other, {{QStringLiteral("PURGO_XPC_TEST_MODE"), QStringLiteral("pass-then-exec")},
                               {QStringLiteral("PURGO_XPC_TEST_EXEC"), clientExe},
                               {QStringLiteral("PURGO_XPC_TEST_CHILD_OUT"), childOut},
                               {QStringLiteral("PURGO_XPC_TEST_IDLE_MS"), QStringLiteral("3500")}});
    passer->setReadChannel(QProcess::StandardError);
    ASSERT_TRUE(passer->waitForReadyRead(10000));
    ASSERT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(passer->processId())), clientExe);
    ASSERT_TRUE(runUntil([&] { return passer->state() == QProcess::NotRunning; }, 15000));
    const QStringList lines = linesOf(childOut);
    EXPECT_EQ(lines.value(0), QStringLiteral("sent"));
    EXPECT_FALSE(answered(lines)) << lines.join(QLatin1Char('|')).toStdString();
}

namespace {

/// The arguments of clone3 (the kernel's `struct clone_args`, as far as set_tid).
struct CloneArguments
{
    quint64 flags = 0;
    quint64 pidfd = 0;
    quint64 childTid = 0;
    quint64 parentTid = 0;
    quint64 exitSignal = 0;
    quint64 stack = 0;
    quint64 stackSize = 0;
    quint64 tls = 0;
    quint64 setTid = 0;
    quint64 setTidSize = 0;
};

/// Starts `exe` as nobody with `environment` in a new process that gets exactly the pid `pid`;
/// the pid, or -1 with errno set.
pid_t startWithPid(pid_t pid, const QString &exe, const QList<QByteArray> &environment)
{
    const QByteArray path = QFile::encodeName(exe);
    std::vector<char *> envp;
    for (const QByteArray &entry : environment)
        envp.push_back(const_cast<char *>(entry.constData()));
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};
    pid_t wanted[] = {pid};
    CloneArguments arguments;
    arguments.exitSignal = SIGCHLD;
    arguments.setTid = quint64(reinterpret_cast<uintptr_t>(wanted));
    arguments.setTidSize = 1;
    const long made = ::syscall(SYS_clone3, &arguments, sizeof arguments);
    if (made == 0) {
        // The child of a process with threads: system calls only, until the program runs.
        ::syscall(SYS_setgroups, 0, nullptr);
        ::syscall(SYS_setresgid, 65534, 65534, 65534);
        ::syscall(SYS_setresuid, 65534, 65534, 65534);
        ::syscall(SYS_execve, argv[0], argv, envp.data());
        ::syscall(SYS_exit, 127);
    }
    return pid_t(made);
}

} // namespace

TEST_F(XpcListenerTest, AConnectionWhoseClientEndedServesNoProcessThatGetsItsPidLater)
{
    const QString childOut = fileFor(65534, QStringLiteral("child-out"));
    const QString trigger = root + QStringLiteral("/trigger");
    UpdaterXPCService service;
    XpcListener listener(recorded, service);
    ASSERT_TRUE(listener.listen(socketPath).ok());
    const std::unique_ptr<QProcess> client =
        startAs(65534, clientExe, {{QStringLiteral("PURGO_XPC_TEST_MODE"), QStringLiteral("leave-behind")},
                                   {QStringLiteral("PURGO_XPC_TEST_TRIGGER"), trigger},
                                   {QStringLiteral("PURGO_XPC_TEST_CHILD_OUT"), childOut}});
    const pid_t pid = pid_t(client->processId());
    ASSERT_TRUE(runUntil([&] { return client->state() == QProcess::NotRunning; }, 10000));
    EXPECT_TRUE(answered(QString::fromUtf8(client->readAllStandardOutput()).split(QLatin1Char('\n'))));
    runUntil([] { return false; }, 300); // the helper notices the end

    // A fresh client with the pid of the one that ended.
    const pid_t fresh = startWithPid(pid, clientExe,
                                     {"PURGO_XPC_TEST_CLIENT=" + QFile::encodeName(socketPath), "PURGO_XPC_TEST_MODE=idle",
                                      "PURGO_XPC_TEST_IDLE_MS=6000"});
    if (fresh < 0)
        GTEST_SKIP() << "no process can be made with a chosen pid here (clone3 with set_tid: " << std::strerror(errno) << ")";
    ASSERT_EQ(fresh, pid);
    const bool running = runUntil([&] { return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(fresh)) == clientExe; }, 5000);
    QFile(trigger).open(QIODevice::WriteOnly);
    QStringList lines;
    runUntil([&] { return (lines = linesOf(childOut)).size() >= 2; }, 5000);
    ::kill(fresh, SIGTERM);
    int status = 0;
    ::waitpid(fresh, &status, 0);
    ASSERT_TRUE(running) << "the fresh client did not start";
    ASSERT_FALSE(lines.isEmpty()) << "the child that kept the socket never asked";
    EXPECT_FALSE(answered(lines)) << lines.join(QLatin1Char('|')).toStdString();
}

TEST_F(XpcListenerTest, TheRequestsOfAClientThatLeftAreDroppedBeforeTheyBegin)
{
    std::atomic_int begun{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The client leaves once the first install has begun, whatever the machine's load.
    const QString trigger = root + QStringLiteral("/first-began");
    UpdaterXPCService service([&](const Install &, const PeerIdentity &, UpdaterXPCService &) {
        ++begun;
        QFile(trigger).open(QIODevice::WriteOnly);
        released.wait();
        return UpdaterXPCService::Outcome();
    });
    XpcListener listener(recorded, service);
    ASSERT_TRUE(listener.listen(socketPath).ok());
    const std::unique_ptr<QProcess> client = startAs(65534, clientExe,
                                                     {{QStringLiteral("PURGO_XPC_TEST_MODE"), QStringLiteral("send-and-leave")},
                                                      {QStringLiteral("PURGO_XPC_TEST_TRIGGER"), trigger}});
    ASSERT_TRUE(runUntil([&] { return client->state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(client->exitCode(), 0);
    runUntil([] { return false; }, 500);
    release.set_value();
    runUntil([] { return false; }, 500);
    EXPECT_EQ(begun, 1) << "the first began while its client was there; the two after it were dropped";
}

TEST_F(XpcListenerTest, OneUsersFloodOfFramesDoesNotHoldBackAnotherUsersQuestion)
{
    // A client as large as the real one, so that checking it costs what it costs there.
    {
        QFile exe(clientExe);
        ASSERT_TRUE(exe.open(QIODevice::Append));
        while (exe.size() < 26 * 1024 * 1024)
            exe.write(QByteArray(1024 * 1024, '\0'));
    }
    recorded = AuthorizedClient{clientExe, PeerCheck::sha256OfFile(clientExe)};
    UpdaterXPCService service([](const Install &, const PeerIdentity &, UpdaterXPCService &) {
        return UpdaterXPCService::Outcome(WireError{errorDomain, int(requestRefused), QStringLiteral("request refused: test")});
    });
    XpcListener listener(recorded, service);
    ASSERT_TRUE(listener.listen(socketPath).ok());
    const QString floodOut = fileFor(65534, QStringLiteral("flood-out"));
    const QString askOut = fileFor(61001, QStringLiteral("ask-out"));
    const std::unique_ptr<QProcess> flood = startAs(65534, clientExe, {{QStringLiteral("PURGO_XPC_TEST_MODE"), QStringLiteral("flood")},
                                                                       {QStringLiteral("PURGO_XPC_TEST_OUT"), floodOut}});
    const std::unique_ptr<QProcess> ask = startAs(61001, clientExe, {{QStringLiteral("PURGO_XPC_TEST_MODE"), QStringLiteral("ask")},
                                                                     {QStringLiteral("PURGO_XPC_TEST_OUT"), askOut}});
    ASSERT_TRUE(runUntil([&] { return flood->state() == QProcess::NotRunning && ask->state() == QProcess::NotRunning; }, 120000));
    const QStringList asked = linesOf(askOut);
    ASSERT_EQ(asked.size(), 1);
    ASSERT_TRUE(asked[0].startsWith(QStringLiteral("answered "))) << asked[0].toStdString();
    EXPECT_EQ(linesOf(floodOut), QStringList{QStringLiteral("replies 100")});
    // The figure, for the record: how long the other user waited under the load.
    std::cout << "[ FIGURE   ] another user's version question, under 100 frames of 6 KB from one user: "
              << asked[0].mid(9).toStdString() << " ms" << std::endl;
    RecordProperty("answeredAfterMilliseconds", asked[0].mid(9).toStdString());
}

// Nothing written before the peer passed the check counts: a process writes its requests, then
// becomes the client, which never answers the challenge of that connection.
TEST_F(XpcListenerTest, WhatAProcessWroteBeforeItBecameTheClientIsNeverServed)
{
    const QString other = makeClient(root + QStringLiteral("/Other.app"), QStringLiteral("com.quillory.Purgo-Tri"));
    const QString childOut = fileFor(65534, QStringLiteral("child-out"));
    std::atomic_int installs{0};
    UpdaterXPCService service([&](const Install &, const PeerIdentity &, UpdaterXPCService &) {
        ++installs;
        return UpdaterXPCService::Outcome();
    });
    XpcListener listener(recorded, service);
    ASSERT_TRUE(listener.listen(socketPath).ok());
    // No connection is accepted before the process is the client.
    const std::unique_ptr<QProcess> writer =
        startAs(65534, other, {{QStringLiteral("PURGO_XPC_TEST_MODE"), QStringLiteral("write-then-exec")},
                               {QStringLiteral("PURGO_XPC_TEST_EXEC"), clientExe},
                               {QStringLiteral("PURGO_XPC_TEST_CHILD_OUT"), childOut},
                               {QStringLiteral("PURGO_XPC_TEST_IDLE_MS"), QStringLiteral("2500")}});
    writer->setReadChannel(QProcess::StandardError);
    ASSERT_TRUE(writer->waitForReadyRead(10000));
    ASSERT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(writer->processId())), clientExe);
    ASSERT_TRUE(runUntil([&] { return writer->state() == QProcess::NotRunning; }, 15000));
    runUntil([] { return false; }, 500);
    const QStringList lines = linesOf(childOut);
    EXPECT_FALSE(answered(lines)) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(installs.load(), 0);
}

TEST_F(XpcListenerTest, AClientInNamespacesOfItsOwnIsRefused)
{
    const QString unshare = platform::ProcessRunner::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "unshare is needed to start a client in namespaces of its own";
    const QStringList asNobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                               unshare, QStringLiteral("--user"), QStringLiteral("--pid"), QStringLiteral("--fork"),
                               QStringLiteral("--map-current-user")};
    {
        QProcess probe;
        probe.start(QStringLiteral("setpriv"), asNobody + QStringList{QStringLiteral("/bin/true")});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            GTEST_SKIP() << "a user cannot make namespaces of its own here: " << probe.readAllStandardError().toStdString();
    }
    UpdaterXPCService service;
    XpcListener listener(recorded, service);
    ASSERT_TRUE(listener.listen(socketPath).ok());
    QProcess client;
    client.setProcessEnvironment(clientEnvironment({}));
    client.start(QStringLiteral("setpriv"), asNobody + QStringList{clientExe});
    ASSERT_TRUE(client.waitForStarted(10000));
    ASSERT_TRUE(runUntil([&] { return client.state() == QProcess::NotRunning; }, 20000));
    const QStringList lines = QString::fromUtf8(client.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_FALSE(answered(lines)) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(client.exitCode(), 2) << "the client's connection is closed before its challenge";
}

TEST_F(XpcListenerTest, OneUsersKeptConnectionsLeaveRoomForAnotherUser)
{
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const rlimit low{256, 512};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    struct Restore
    {
        rlimit limit;
        ~Restore() { (void)::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{before};

    UpdaterXPCService service;
    XpcListener listener(recorded, service);
    ASSERT_TRUE(listener.listen(socketPath).ok());
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, rlim_t(512)) << "the soft limit is raised to the hard one";

    // One user opens more connections than the helper has descriptors for, and keeps them.
    const QString hoardOut = fileFor(65534, QStringLiteral("hoard-out"));
    const QString askOut = fileFor(61001, QStringLiteral("ask-out"));
    const std::unique_ptr<QProcess> hoard = startAs(65534, clientExe, {{QStringLiteral("PURGO_XPC_TEST_MODE"), QStringLiteral("hoard")},
                                                                       {QStringLiteral("PURGO_XPC_TEST_COUNT"), QStringLiteral("300")},
                                                                       {QStringLiteral("PURGO_XPC_TEST_OUT"), hoardOut}});
    QByteArray said;
    EXPECT_TRUE(runUntil([&] { return (said += hoard->readAllStandardError()).contains("ready"); }, 60000));
    // Another user is still answered.
    const std::unique_ptr<QProcess> ask = startAs(61001, clientExe, {{QStringLiteral("PURGO_XPC_TEST_MODE"), QStringLiteral("ask")},
                                                                     {QStringLiteral("PURGO_XPC_TEST_OUT"), askOut}});
    EXPECT_TRUE(runUntil([&] { return ask->state() == QProcess::NotRunning; }, 30000));
    hoard->closeWriteChannel();
    EXPECT_TRUE(runUntil([&] { return hoard->state() == QProcess::NotRunning; }, 30000));
    const QStringList asked = linesOf(askOut);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("answered "))) << asked[0].toStdString();
    const QStringList hoarded = linesOf(hoardOut);
    ASSERT_EQ(hoarded.size(), 1);
    const QStringList words = hoarded[0].split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 4) << hoarded[0].toStdString();
    EXPECT_EQ(words[1], QStringLiteral("300"));
    EXPECT_LE(words[3].toInt(), XpcListener::maxConnectionsPerUser) << hoarded[0].toStdString();
    EXPECT_GE(words[3].toInt(), 1) << hoarded[0].toStdString();
}
