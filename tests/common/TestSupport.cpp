/*
 * Gives tests shared helpers: printing of Qt values, files, code run under another user, stack
 * size or memory ceiling, temporary mounts, locks, and checks of the rights a program ran with.
 * What a process could not easily undo, such as a change of user or a memory ceiling, happens in a
 * child whose exit status carries the result back. The rights checks form a chain:
 * `writeRightsProbe` makes a script that leaves its rights as file names, `takeProbedRights`
 * collects them per run, and the `expectConfinedRuns` functions compare them.
 */
#include "tests/common/TestSupport.h"

#include "platform/ProcessRunner.h"
#include "platform/UnpackingSandbox.h"
#include "platform/UnpackingUser.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QThread>

#include <clocale>
#include <csignal>
#include <fcntl.h>
#include <signal.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <thread>

// The sanitizers reserve their shadow memory out of the address space, so no ceiling on it fits.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PURGO_ADDRESS_SPACE_RESERVED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define PURGO_ADDRESS_SPACE_RESERVED 1
#endif
#endif

// GoogleTest finds `PrintTo` by argument-dependent lookup, so the overloads must stand in the
// namespace of the Qt types, which this macro opens if Qt has one.
QT_BEGIN_NAMESPACE
void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}

// The size is printed in full because the content stops at 200 bytes.
void PrintTo(const QByteArray &value, std::ostream *os)
{
    *os << "QByteArray(" << value.size() << " bytes: \"" << value.left(200).toStdString() << "\")";
}

void PrintTo(const QStringList &value, std::ostream *os)
{
    *os << '[';
    for (qsizetype i = 0; i < value.size(); ++i)
        *os << (i ? ", " : "") << '"' << value.at(i).toStdString() << '"';
    *os << ']';
}

void PrintTo(const QVariant &value, std::ostream *os)
{
    // Maps and lists become a JSON document; a single value such as a number gives a null one and
    // takes the other branch. There `typeName()` is null for an invalid variant, hence the check
    // before streaming it.
    const QJsonDocument doc = QJsonDocument::fromVariant(value);
    if (!doc.isNull())
        *os << value.typeName() << ' ' << doc.toJson(QJsonDocument::Compact).toStdString();
    else
        *os << "QVariant(" << (value.typeName() ? value.typeName() : "invalid") << ", "
            << value.toString().toStdString() << ')';
}
QT_END_NAMESPACE

namespace purgo::test {

// Empty when there is no such folder, which a caller has to check before building paths from it.
QString samplesDir()
{
    const QString base = qEnvironmentVariable("PURGO_SHARED_DIR", QStringLiteral(PURGO_SHARED_DIR_DEFAULT));
    const QString dir = QDir::cleanPath(base + QStringLiteral("/samples"));
    return QFileInfo(dir).isDir() ? dir : QString();
}

QString binaryDir()
{
    return QStringLiteral(PURGO_BINARY_DIR_DEFAULT);
}

// The ASSERT macros need a void function and leave only this one: after a failure the calling test
// runs on unless it checks for it.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Uses pthreads because std::thread cannot be given a stack size. `fn` is passed by address, which
// holds because the join comes before the return. An exception that leaves `fn` ends the process.
void runOnStackOf(std::size_t stackBytes, const std::function<void()> &fn)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // Fails for a size below the system's minimum for thread stacks.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    auto body = [](void *argument) -> void * {
        (*static_cast<const std::function<void()> *>(argument))();
        return nullptr;
    };
    const int created = pthread_create(&thread, &attributes, body, const_cast<std::function<void()> *>(&fn));
    // A thread already created does not depend on the attributes, so they are released before the
    // result is checked, on failure too.
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

bool isRoot()
{
    return ::geteuid() == 0;
}

// Returns 0 when `fn` gives true, 1 when it gives false, -1 when it could not be run or its child
// was killed. For root, `fn` runs in a forked child: changes it makes to memory, and GoogleTest
// failures recorded in it, do not reach the caller.
int runUnprivileged(const std::function<bool()> &fn)
{
    if (!isRoot())
        return fn() ? 0 : 1;
    const passwd *pw = ::getpwnam("nobody");
    if (!pw)
        return -1;
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // The group goes first, since the process may no longer change it once it has given up
        // root. 125 is kept for a failure here and becomes -1 below. `_exit` skips the exit
        // handlers and the stdio buffers inherited from the parent.
        if (::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0)
            ::_exit(125);
        ::_exit(fn() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0)
        return -1;
    if (!WIFEXITED(status))
        return -1;
    const int code = WEXITSTATUS(status);
    return code == 125 ? -1 : code;
}

// Starts this same test binary again under user and group 65534 with the given filter. False also
// covers a missing setpriv, one without the right to switch users, and a timeout, not just failed
// tests.
bool passesAsNobody(const QString &gtestFilter, int timeoutMs)
{
    const QString setpriv = platform::ProcessRunner::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return false;
    QTemporaryDir scratch(QStringLiteral("/dev/shm/purgo-nobody-XXXXXX"));
    if (!scratch.isValid())
        return false;
    // QTemporaryDir lets only its owner in, and the child runs as another user, so everyone gets
    // read, write and enter rights.
    QFile::setPermissions(scratch.path(), QFileDevice::Permissions(0x7777));
    platform::ProcessOptions options;
    for (const char *name : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR"})
        options.environment.insert(QLatin1String(name), scratch.path());
    options.workingDirectory = scratch.path();
    options.timeout = std::chrono::milliseconds(timeoutMs);
    // The child's test output goes into this test's output as it comes.
    options.onOutputChunk = [](const QByteArray &chunk) {
        std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stdout);
        std::fflush(stdout);
    };
    // setpriv replaces itself with the test binary, so the exit status seen here is that of the
    // tests.
    return platform::ProcessRunner::run(setpriv,
                                        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                                         QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + gtestFilter},
                                        options)
        .succeeded();
}

bool mountTmpfs(const QString &folder, const QString &options, QString *why)
{
    const QString mount = platform::ProcessRunner::findExecutable(QStringLiteral("mount"));
    if (mount.isEmpty()) {
        if (why)
            *why = QStringLiteral("no mount program");
        return false;
    }
    platform::ProcessOptions run;
    run.timeout = std::chrono::seconds(10);
    // "mode=700" becomes "mode=700,size=1m", so the mount is given a size with or without other
    // options.
    const QString all = options.isEmpty() ? QStringLiteral("size=1m") : options + QStringLiteral(",size=1m");
    const platform::ProcessResult mounted =
        platform::ProcessRunner::run(mount, {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), all, QStringLiteral("tmpfs"), folder}, run);
    // Filled on success as well, then with whatever mount wrote to standard error.
    if (why)
        *why = QString::fromLocal8Bit(mounted.standardError).trimmed();
    return mounted.succeeded();
}

// Reports nothing: a missing umount program or a failed call leaves the folder mounted.
void unmount(const QString &folder)
{
    const QString umount = platform::ProcessRunner::findExecutable(QStringLiteral("umount"));
    platform::ProcessOptions run;
    run.timeout = std::chrono::seconds(10);
    if (!umount.isEmpty())
        (void)platform::ProcessRunner::run(umount, {folder}, run);
}

// Returns 0 or 1 for `fn` giving true or false, 2 when std::bad_alloc leaves it, 3 when a signal
// ends the child, and -1 when the limit could not be set up. The fork keeps the ceiling away from
// the test process.
int runWithinAddressSpace(qint64 headroomBytes, const std::function<bool()> &fn)
{
#ifdef PURGO_ADDRESS_SPACE_RESERVED
    (void)headroomBytes;
    (void)fn;
    return -1;
#else
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // The first field of statm is the size of the address space in pages.
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            ::_exit(125);
        const qint64 pages = statm.readLine().split(' ').value(0).toLongLong();
        statm.close();
        // The headroom comes on top of what is mapped already: 50,000 pages of 4,096 bytes and a
        // headroom of 10,000,000 give a ceiling of 214,800,000 bytes. An unreadable first field
        // gives 0 pages, which is refused below.
        const rlim_t ceiling = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + headroomBytes);
        const rlimit limit{ceiling, ceiling};
        if (pages <= 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(125);
        try {
            ::_exit(fn() ? 0 : 1);
        } catch (const std::bad_alloc &) {
            ::_exit(2);
        }
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0)
        return -1;
    // Unlike in `runUnprivileged`, death by a signal is a result of its own here, as a crash is
    // one way to run out of memory.
    if (!WIFEXITED(status))
        return 3;
    const int code = WEXITSTATUS(status);
    return code == 125 ? -1 : code;
#endif
}

// Each is a valid single file name on Linux, without a slash, yet trips code that pastes names
// into a shell command, reads them line by line, takes a leading dash for an option or expects
// ASCII.
QStringList hostileNames()
{
    return {
        QStringLiteral("plain"),
        QStringLiteral("with space"),
        QStringLiteral("single'quote"),
        QStringLiteral("double\"quote"),
        QStringLiteral("dollar $HOME and $(id)"),
        QStringLiteral("back`tick`"),
        QStringLiteral("back\\slash"),
        QStringLiteral("new\nline"),
        QStringLiteral("x\nEOF\ntouch pwned"),
        QStringLiteral("glob*?[a]"),
        QStringLiteral("semi;pipe|amp&<lt>gt(paren)"),
        QStringLiteral("-leading-dash"),
        QStringLiteral("..") + QStringLiteral("dots"),
        QStringLiteral("Ünïcødé 日本語"),
        QStringLiteral("tab\there"),
    };
}

bool returnsWithoutWaitingOnFifo(const QString &path, const std::function<void()> &read, int limitMs)
{
    const QByteArray name = QFile::encodeName(path);
    // Fails when something already exists at `path`. The FIFO is left in place afterwards.
    if (::mkfifo(name.constData(), 0600) != 0) {
        ADD_FAILURE() << "cannot make a FIFO at " << path.toStdString();
        return false;
    }
    auto done = std::make_shared<std::atomic_bool>(false);
    std::thread reader([read, done] {
        read();
        *done = true;
    });
    QDeadlineTimer deadline(limitMs);
    while (!*done && !deadline.hasExpired())
        QThread::msleep(5);
    // Taken before the loop below, which frees a waiting reader and so would make every outcome
    // look like a return.
    const bool returned = *done;
    // A reader that waits for a writer, or for data, gets an end of file.
    while (!*done) {
        // With O_NONBLOCK this fails at once while no reader has the FIFO open. When it succeeds,
        // a reader stuck in open goes on, and the close gives it the end of file. It repeats
        // because `read` may open the path more than once, and the join needs `read` to have
        // returned.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        QThread::msleep(5);
    }
    reader.join();
    return returned;
}

namespace {

/// The processes (other than this one) whose executable lies inside `folder`, physical. A process
/// that has ended and waits to be reaped is not counted.
QList<pid_t> processesRunningFrom(const QString &folder)
{
    QList<pid_t> pids;
    // With the slash, "/tmp/a" does not match a program in "/tmp/ab".
    const QString prefix = folder + QLatin1Char('/');
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric || pid <= 0 || pid == ::getpid())
            continue;
        // A link this user may not read gives an empty target, so such a process is passed over.
        if (!QFileInfo(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")).symLinkTarget().startsWith(prefix))
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The program name stands in parentheses and may itself hold ")" or spaces, so the last
        // ")" counts: in "42 (a) b) S 1" it is at index 8 and the state "S" at 10. Text too short
        // for a state counts as an ended process.
        const qsizetype close = text.lastIndexOf(')');
        const char state = close >= 0 && close + 2 < text.size() ? text.at(close + 2) : 'X';
        if (state != 'Z' && state != 'X')
            pids.append(pid);
    }
    return pids;
}

} // namespace

// True only after a scan that found no process left. With a timeout of 0 it looks once and kills
// nothing.
bool endProcessesRunningFrom(const QString &folder, int timeoutMs)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // /proc shows physical paths, so links in `folder` are resolved first. A folder already
    // deleted has no canonical path and is used as given.
    const QString physical = canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
    // An empty path would make the prefix "/", which matches every program, and all of them would
    // be killed.
    if (physical.isEmpty() || physical == QLatin1String("/"))
        return false;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Listed anew each round, as a process may have started another before it was killed.
        const QList<pid_t> pids = processesRunningFrom(physical);
        if (pids.isEmpty())
            return true;
        if (deadline.hasExpired())
            return false;
        for (const pid_t pid : pids)
            ::kill(pid, SIGKILL);
        QThread::msleep(20);
    }
}

// Waits until every other holder of the same name has let go, in this process or another. After a
// failure the test is marked failed but runs on without the lock.
ExclusiveTestLock::ExclusiveTestLock(const QString &name)
{
    const QString folder = binaryDir() + QStringLiteral("/test-locks");
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0)
        ADD_FAILURE() << "cannot lock " << path.constData();
}

ExclusiveTestLock::~ExclusiveTestLock()
{
    // Closing releases the lock. The file stays, so that later holders lock the same one.
    if (m_fd >= 0)
        ::close(m_fd);
}

// The current name is read in the initializer list, before the body changes it. The locale belongs
// to the whole process, so other threads see the change too.
CLocaleScope::CLocaleScope() : m_saved(std::setlocale(LC_ALL, nullptr))
{
    std::setlocale(LC_ALL, "C");
}

CLocaleScope::~CLocaleScope()
{
    std::setlocale(LC_ALL, m_saved.constData());
}

// The script notes the rights it runs with, then does `body`. Its first argument names the run and
// must hold no space or slash, as it becomes the start of a file name.
void writeRightsProbe(const QString &path, const QString &probe, const QByteArray &body)
{
    const QString tools = QFileInfo(path).absolutePath();
    QDir().mkpath(tools);
    // The script may run as another user, who must be able to enter the one folder and create
    // files in the other. The umask can narrow what mkpath gives, so the modes are set explicitly
    // afterwards.
    QDir().mkpath(probe);
    ::chmod(QFile::encodeName(tools).constData(), 0755);
    ::chmod(QFile::encodeName(probe).constData(), 01777);
    platform::UnpackingSandbox::setFoldersForTesting({}, {probe});
    // Each line of rights becomes the name of an empty file, which can be created even under a
    // file size limit of 0. A run with first argument "list" leaves "list NoNewPrivs:", a tab and
    // "1". The probe path stands between single quotes and must contain none.
    writeFile(path, "#!/bin/sh\n"
                    "{ grep -E '^(Uid|Gid|Groups|NoNewPrivs|CapEff|CapPrm|CapBnd):' /proc/self/status\n"
                    "  echo \"files $(ulimit -f)\"; echo \"descriptors $(ulimit -n)\"; } |\n"
                    "while IFS= read -r line; do : > '" + QFile::encodeName(probe) + "'/\"$1 $line\"; done\n"
                        + body);
    ::chmod(QFile::encodeName(path).constData(), 0755);
}

// Cuts each name at its first space: "list descriptors 64" adds "descriptors 64" to the run
// "list". Runs with the same first argument share one list. The files are removed, so the next
// call sees only later runs.
QHash<QString, QStringList> takeProbedRights(const QString &probe)
{
    QHash<QString, QStringList> runs;
    for (const QString &name : QDir(probe).entryList(QDir::Files)) {
        runs[name.section(QLatin1Char(' '), 0, 0)] << name.section(QLatin1Char(' '), 1);
        QFile::remove(probe + QLatin1Char('/') + name);
    }
    return runs;
}

// Passes when `runs` is empty, so a caller also has to check that the expected runs took place.
void expectConfinedRuns(const QHash<QString, QStringList> &runs, uid_t uid, int descriptors)
{
    const QString id = QString::number(uid);
    for (auto it = runs.cbegin(); it != runs.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // The kernel lists the real, effective, saved and file system ids; all four must match, so
        // that no other identity is left to return to. The group must have the same number as the
        // user.
        for (const QString &line : {QStringLiteral("Uid:\t%1\t%1\t%1\t%1").arg(id), QStringLiteral("Gid:\t%1\t%1\t%1\t%1").arg(id),
                                    QStringLiteral("NoNewPrivs:\t1"), QStringLiteral("CapEff:\t0000000000000000"),
                                    QStringLiteral("CapPrm:\t0000000000000000"), QStringLiteral("CapBnd:\t0000000000000000"),
                                    QStringLiteral("descriptors %1").arg(descriptors)})
            EXPECT_TRUE(it->contains(line)) << line.toStdString() << "\n" << it->join(QLatin1Char('\n')).toStdString();
        // The kernel may put blanks after an empty list, so the line is trimmed; nothing after the
        // colon means no supplementary groups.
        EXPECT_TRUE(std::any_of(it->cbegin(), it->cend(), [](const QString &line) { return line.trimmed() == QLatin1String("Groups:"); }))
            << it->join(QLatin1Char('\n')).toStdString();
        // Any number will do here; only a missing limit fails.
        EXPECT_FALSE(it->contains(QStringLiteral("files unlimited"))) << it->join(QLatin1Char('\n')).toStdString();
    }
}

// For runs whose user is not known beforehand: each run's own user id is read from its lines, must
// be one of the `IdCount` ids from `FirstId` on, and is then what the other ids are held to.
void expectConfinedRunsOfFreshUsers(const QHash<QString, QStringList> &runs, int descriptors)
{
    for (auto it = runs.cbegin(); it != runs.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const auto line = std::find_if(it->cbegin(), it->cend(), [](const QString &l) { return l.startsWith(QLatin1String("Uid:")); });
        // Leaves the function, so the runs after one without this line are not checked.
        ASSERT_NE(line, it->cend()) << it->join(QLatin1Char('\n')).toStdString();
        const uint uid = line->section(QLatin1Char('\t'), 1, 1).toUInt();
        EXPECT_GE(uid, platform::UnpackingUser::FirstId);
        EXPECT_LT(uid - platform::UnpackingUser::FirstId, platform::UnpackingUser::IdCount);
        expectConfinedRuns(QHash<QString, QStringList>{{it.key(), *it}}, uid_t(uid), descriptors);
    }
}

} // namespace purgo::test
