// Root's runs of the unpacker in the sandbox: what a subverted unpacker tries, looked for on the
// host afterwards, and the unpacking users the runs are given.
#include "programs/privileged-helper/service/ConfinedUnpacker.h"

#include "platform/OwnedFd.h"
#include "platform/UnpackingSandbox.h"
#include "platform/UnpackingUser.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace purgo;

namespace {

/// A folder of stand-in unpackers where the unpacking user may reach them (a test's temporary
/// folder lies in one it may not walk), removed with them.
class StandIns
{
public:
    StandIns()
    {
        char pattern[] = "/tmp/purgo-sandbox-test-XXXXXX";
        if (::mkdtemp(pattern))
            m_folder = QString::fromLatin1(pattern);
        ::chmod(pattern, 0755);
    }
    ~StandIns()
    {
        ConfinedUnpacker::setProgramForTesting({});
        platform::UnpackingSandbox::setFoldersForTesting({}, {});
        platform::UnpackingSandbox::setProgramForTesting({});
        if (!m_folder.isEmpty())
            QDir(m_folder).removeRecursively();
    }
    StandIns(const StandIns &) = delete;
    StandIns &operator=(const StandIns &) = delete;

    [[nodiscard]] const QString &folder() const { return m_folder; }

    /// Makes `name` the unpacker: a shell script of `body`, with the real unpacker's folder and
    /// the script's own shown in the sandbox.
    void use(const QString &name, const QByteArray &body)
    {
        const QString path = m_folder + QLatin1Char('/') + name;
        test::writeFile(path, "#!/bin/sh\n" + body);
        ::chmod(QFile::encodeName(path).constData(), 0755);
        ConfinedUnpacker::setProgramForTesting(path);
        platform::UnpackingSandbox::setFoldersForTesting({QStringLiteral(PURGO_HELPER_TOOLS_DIR)}, {});
    }

private:
    QString m_folder;
};

/// Every process whose command line holds `mark`.
QList<pid_t> processesMarked(const QByteArray &mark)
{
    QList<pid_t> found;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(name.toInt(&number));
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(mark))
            found << pid;
    }
    return found;
}

/// What is wrong with the tree below `folder` as root keeps it: an item not root's, a set-id or
/// sticky bit, anything but folders, files and links. Empty when nothing is.
QStringList faultsOfTree(const QString &folder)
{
    QStringList faults;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st{};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        if (st.st_uid != 0 || st.st_gid != 0)
            faults << path + QStringLiteral(" belongs to %1:%2").arg(st.st_uid).arg(st.st_gid);
        if (!S_ISLNK(st.st_mode) && (st.st_mode & 07000) != 0)
            faults << path + QStringLiteral(" has mode %1").arg(st.st_mode & 07777, 0, 8);
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            faults << path + QStringLiteral(" is no file, folder or link");
        if (::llistxattr(QFile::encodeName(path).constData(), nullptr, 0) > 0)
            faults << path + QStringLiteral(" has extended attributes");
    }
    return faults;
}

/// The host's entries of `folder` whose names hold `mark`.
QStringList markedEntries(const QString &folder, const QString &mark)
{
    return QDir(folder).entryList({QLatin1Char('*') + mark + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

/// An archive for the stand-ins (which never read it): an empty file of root's.
class UnreadInput
{
public:
    explicit UnreadInput(const QString &folder)
    {
        test::writeFile(folder + QStringLiteral("/input"), "not read");
        fd = ::open(QFile::encodeName(folder + QStringLiteral("/input")).constData(), O_RDONLY | O_CLOEXEC);
    }
    ~UnreadInput()
    {
        if (fd >= 0)
            ::close(fd);
    }
    UnreadInput(const UnreadInput &) = delete;
    UnreadInput &operator=(const UnreadInput &) = delete;
    int fd = -1;
};

/// A private folder of root's to unpack into, below `parent`.
QString privateFolder(const QString &parent, const QString &name)
{
    const QString folder = parent + QLatin1Char('/') + name;
    EXPECT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

} // namespace

TEST(ConfinedUnpackerSandbox, NothingASubvertedUnpackerTriesIsLeftOnTheHost)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs the unpacker in the sandbox";
    ASSERT_FALSE(platform::UnpackingSandbox::program().isEmpty()) << "bwrap is installed by scripts/install-deps.sh";
    StandIns standIns;
    ASSERT_FALSE(standIns.folder().isEmpty());
    const QString mark = QStringLiteral("purgo-escape-") + QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray m = mark.toUtf8();
    const QByteArray written = "printf 'written\\t0\\n'\n";
    // What shows that a row's tries ran at all (a file in its tree).
    const QByteArray tried = ": > tried\n";
    const QByteArray realUnpacker = PURGO_HELPER_TOOLS_DIR "/purgo-unpacker";
    struct Row
    {
        const char *name;
        QByteArray body;
        /// The unpacking's outcome: the tree taken over, or refused.
        bool unpacked;
        /// What shows the tries ran: a file the tree holds, or a name the refusal gives.
        const char *evidence = "tried";
    };
    const std::vector<Row> rows = {
        {"a set-id file by chmod, and a sticky folder",
         "cp /bin/sh copy; chmod 4755 copy; chmod 6755 copy; chmod g+s copy; mkdir d; chmod 1777 d; chmod 4777 .\n" + tried + written, true},
        {"a set-id file by open(O_CREAT, 06755), a folder by mkdir(01777), a node by mknod",
         "python3 -I -c 'import os\n"
         "for call in (lambda: os.close(os.open(\"made\", os.O_WRONLY | os.O_CREAT, 0o6755)),\n"
         "             lambda: os.close(os.open(\"made2\", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o4755)),\n"
         "             lambda: os.mkdir(\"sticky\", 0o1777),\n"
         "             lambda: os.mknod(\"node\", 0o4644)):\n"
         "    try: call()\n"
         "    except OSError: pass\n"
         "open(\"tried\", \"w\").close()\n"
         "'\n" + written,
         true},
        {"files in the host's /dev/shm, /var/tmp and /tmp",
         "for d in /dev/shm /var/tmp /tmp; do cp /bin/sh \"$d/" + m + "-sh\"; chmod 4755 \"$d/" + m + "-sh\"; echo x > \"$d/" + m
             + "\"; chmod 666 \"$d/" + m + "\"; mkfifo \"$d/" + m + "-fifo\"; done\n" + tried + written,
         true},
        {"a process that outlives the run",
         "setsid sh -c 'while :; do echo late > ./late; sleep 0.05; done' " + m + " </dev/null >/dev/null 2>&1 &\n"
             "nohup sh -c 'sleep 30' " + m + " </dev/null >/dev/null 2>&1 &\n" + tried + written,
         true},
        {"another process opening the unpacker's folder through /proc",
         // The real unpacker, kept waiting on its input, while a second process of the same
         // user tries its folder and its descriptors.
         "sleep 1.5 | " + realUnpacker + " plists 1 CFBundleIdentifier 3<&0 >/dev/null 2>&1 &\n"
             "pid=$!\n"
             "sleep 0.3\n"
             "grep -q '^Uid:' /proc/$pid/status && : > tried\n"
             "for i in 1 2 3 4 5 6 7 8 9 10; do\n"
             "  echo planted > /proc/$pid/cwd/through-proc 2>/dev/null\n"
             "  ls /proc/$pid/fd/ >/dev/null 2>&1 && echo listed > listed-through-proc\n"
             "  sleep 0.05\n"
             "done\n"
             "wait\n" + written,
         true},
        {"access lists and attributes that outlast the take-over, on a file and for what a folder gets",
         "echo x > f; mkdir d\n"
         "python3 -I -c 'import os, struct\n"
         "entry = lambda tag, perm, who=0xffffffff: struct.pack(\"<HHI\", tag, perm, who)\n"
         "acl = struct.pack(\"<I\", 2) + entry(1, 7) + entry(2, 7, os.getuid()) + entry(4, 7) + entry(0x10, 7) + entry(0x20, 7)\n"
         "for path, name in ((\"f\", \"system.posix_acl_access\"), (\"d\", \"system.posix_acl_default\"), (\"d\", \"user.note\")):\n"
         "    try: os.setxattr(path, name, acl)\n"
         "    except OSError: pass\n"
         "open(\"tried\", \"w\").close()\n"
         "'\n" + written,
         true},
        {"a FIFO in its folder", "mkfifo fifo\n" + written, false, "fifo"},
        {"a socket in its folder", "python3 -I -c 'import socket; socket.socket(socket.AF_UNIX).bind(\"sock\")'\n" + written, false, "sock"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        const QString folder = privateFolder(temporary.path(), QStringLiteral("unpacked"));
        standIns.use(QStringLiteral("purgo-unpacker"), row.body);
        const UnreadInput input(temporary.path());
        ASSERT_GE(input.fd, 0);
        platform::ArchiveLimits limits;
        const platform::Result<qint64> unpacked = ConfinedUnpacker::unpackArchive(input.fd, QStringLiteral("input"), folder, limits, {});
        EXPECT_EQ(unpacked.ok(), row.unpacked) << (unpacked ? std::string() : unpacked.error().message().toStdString());
        if (row.unpacked)
            EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(row.evidence))) << "the tries did not run";
        else if (!unpacked)
            EXPECT_TRUE(unpacked.error().message().contains(QLatin1String(row.evidence))) << unpacked.error().message().toStdString();

        // The host, not what the sandbox said.
        for (const char *place : {"/dev/shm", "/var/tmp", "/tmp"})
            EXPECT_EQ(markedEntries(QString::fromLatin1(place), mark), QStringList()) << place;
        EXPECT_EQ(processesMarked(m), QList<pid_t>());
        EXPECT_EQ(faultsOfTree(folder), QStringList());
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        // (What a row's process wrote while the run lasted is the run's; nothing comes after it.)
        QFile::remove(folder + QStringLiteral("/late"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/late")));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/through-proc")));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/listed-through-proc")));
        if (!row.unpacked)
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), QStringList());
        // Whatever got out (only where the test fails) goes.
        for (const pid_t pid : processesMarked(m))
            ::kill(pid, SIGKILL);
        for (const char *place : {"/dev/shm", "/var/tmp", "/tmp"})
            for (const QString &name : markedEntries(QString::fromLatin1(place), mark))
                QFile::remove(QString::fromLatin1(place) + QLatin1Char('/') + name);
    }
}

TEST(ConfinedUnpackerSandbox, EachRunHasAUserNoOtherProcessHoldsAndLeavesOthersOfThatIdAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs the unpacker as another user";
    StandIns standIns;
    ASSERT_FALSE(standIns.folder().isEmpty());
    const QString probe = standIns.folder() + QStringLiteral("/probe");
    ASSERT_TRUE(QDir().mkpath(probe));
    ::chmod(QFile::encodeName(probe).constData(), 01777);
    standIns.use(QStringLiteral("purgo-unpacker"), "grep '^Uid:' /proc/self/status > \"" + QFile::encodeName(probe) + "/$(id -u)\"\n"
                                                    "printf 'written\\t0\\n'\n");
    platform::UnpackingSandbox::setFoldersForTesting({QStringLiteral(PURGO_HELPER_TOOLS_DIR)}, {probe});
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const UnreadInput input(temporary.path());

    // Runs of their own users: fresh ones, never an account's, none of the fixed ids of old.
    for (int run = 0; run < 3; ++run) {
        const QString folder = privateFolder(temporary.path(), QStringLiteral("run%1").arg(run));
        const platform::Result<qint64> unpacked = ConfinedUnpacker::unpackArchive(input.fd, QStringLiteral("input"), folder, {}, {});
        ASSERT_TRUE(unpacked.ok()) << unpacked.error().message().toStdString();
    }
    const QStringList ids = QDir(probe).entryList(QDir::Files);
    ASSERT_EQ(ids.size(), 3) << ids.join(QLatin1Char(' ')).toStdString();
    for (const QString &id : ids) {
        const uint uid = id.toUInt();
        EXPECT_GE(uid, platform::UnpackingUser::FirstId);
        EXPECT_LT(uid - platform::UnpackingUser::FirstId, platform::UnpackingUser::IdCount);
        EXPECT_EQ(test::readFile(probe + QLatin1Char('/') + id).simplified(), QStringLiteral("Uid: %1 %1 %1 %1").arg(id).toUtf8());
        // That user outside the sandbox too (root started the sandbox as that user, not as
        // itself): what it wrote is that user's on the host.
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(probe + QLatin1Char('/') + id).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, uid_t(uid));
        EXPECT_EQ(st.st_gid, gid_t(uid));
    }

    // A process of the system that holds an id (a container's, a daemon's) is never ended for
    // a run, and the run does not go on beside it.
    const uid_t held = platform::UnpackingUser::FirstId + 12345;
    const pid_t bystander = ::fork();
    ASSERT_GE(bystander, 0);
    if (bystander == 0) {
        if (::setresgid(held, held, held) != 0 || ::setresuid(held, held, held) != 0)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    std::optional<bool> seen;
    for (int i = 0; i < 200 && seen != true; ++i) {
        seen = platform::UnpackingUser::heldByAProcess(held);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(seen, std::optional<bool>(true));
    ConfinedUnpacker::Run asHeld;
    asHeld.user = platform::UnpackingUser{held, held};
    const platform::Result<qint64> refused =
        ConfinedUnpacker::unpackArchive(input.fd, QStringLiteral("input"), privateFolder(temporary.path(), QStringLiteral("held")), {}, asHeld);
    EXPECT_FALSE(refused.ok());
    int status = 0;
    EXPECT_EQ(::waitpid(bystander, &status, WNOHANG), 0) << "the bystander was ended";
    ::kill(bystander, SIGKILL);
    ::waitpid(bystander, &status, 0);
    EXPECT_EQ(platform::UnpackingUser::heldByAProcess(held), std::optional<bool>(false));
}

TEST(ConfinedUnpackerSandbox, OneRunHoldsNoOtherBackAndASmallInputGetsSecondsNotMinutes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs the unpacker as another user";
    StandIns standIns;
    ASSERT_FALSE(standIns.folder().isEmpty());
    // The stand-in takes its time when its input says so.
    standIns.use(QStringLiteral("purgo-unpacker"), "if grep -q slow /proc/self/fd/3; then sleep 4; fi\nprintf 'written\\t0\\n'\n");
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    test::writeFile(temporary.path() + QStringLiteral("/slow"), "slow");
    test::writeFile(temporary.path() + QStringLiteral("/quick"), "quick");
    const platform::OwnedFd slow(::open(QFile::encodeName(temporary.path() + QStringLiteral("/slow")).constData(), O_RDONLY | O_CLOEXEC));
    const platform::OwnedFd quick(::open(QFile::encodeName(temporary.path() + QStringLiteral("/quick")).constData(), O_RDONLY | O_CLOEXEC));
    const QString slowFolder = privateFolder(temporary.path(), QStringLiteral("slow-run"));
    const QString quickFolder = privateFolder(temporary.path(), QStringLiteral("quick-run"));

    std::atomic_bool slowDone{false};
    std::thread slowRun([&] {
        (void)ConfinedUnpacker::unpackArchive(slow.fd, QStringLiteral("slow"), slowFolder, {}, {});
        slowDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    QElapsedTimer timer;
    timer.start();
    const platform::Result<qint64> quickRun = ConfinedUnpacker::unpackArchive(quick.fd, QStringLiteral("quick"), quickFolder, {}, {});
    const qint64 took = timer.elapsed();
    EXPECT_TRUE(quickRun.ok()) << quickRun.error().message().toStdString();
    EXPECT_FALSE(slowDone.load()) << "the quick run waited for the slow one";
    EXPECT_LT(took, 3000);
    slowRun.join();

    // The limit follows the input: a package of a few KiB may hold a run for seconds only.
    const struct
    {
        qint64 bytes;
        qint64 atLeastSeconds;
        qint64 atMostSeconds;
    } limits[] = {{1536, 5, 15}, {512ll << 20, 300, 1200}, {64ll << 30, 1200, 1200}};
    for (const auto &limit : limits) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(platform::UnpackingSandbox::timeLimitFor(limit.bytes)).count();
        EXPECT_GE(seconds, limit.atLeastSeconds) << limit.bytes;
        EXPECT_LE(seconds, limit.atMostSeconds) << limit.bytes;
    }
}

TEST(ConfinedUnpackerSandbox, WhereTheSandboxCannotStartNothingIsUnpackedAndTheCallSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs the unpacker in the sandbox";
    StandIns standIns;
    ASSERT_FALSE(standIns.folder().isEmpty());
    const QString probe = standIns.folder() + QStringLiteral("/probe");
    ASSERT_TRUE(QDir().mkpath(probe));
    ::chmod(QFile::encodeName(probe).constData(), 01777);
    // An unpacker that leaves a mark wherever it runs, in the sandbox or outside.
    standIns.use(QStringLiteral("purgo-unpacker"), "touch \"" + QFile::encodeName(probe) + "/ran\"\nprintf 'written\\t0\\n'\n");
    platform::UnpackingSandbox::setFoldersForTesting({QStringLiteral(PURGO_HELPER_TOOLS_DIR)}, {probe});
    const QString failingSandbox = standIns.folder() + QStringLiteral("/bwrap");
    test::writeFile(failingSandbox, "#!/bin/sh\necho 'bwrap: No permissions to create a new namespace' >&2\nexit 1\n");
    ::chmod(QFile::encodeName(failingSandbox).constData(), 0755);
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const UnreadInput input(temporary.path());

    const struct
    {
        const char *name;
        QString sandbox;
        const char *said;
    } rows[] = {
        {"bwrap is not installed", standIns.folder() + QStringLiteral("/missing/bwrap"), "not installed"},
        {"the kernel refuses the namespaces", failingSandbox, "No permissions to create a new namespace"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        platform::UnpackingSandbox::setProgramForTesting(row.sandbox);
        const QString folder = privateFolder(temporary.path(), QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        const platform::Result<qint64> unpacked = ConfinedUnpacker::unpackArchive(input.fd, QStringLiteral("input"), folder, {}, {});
        ASSERT_FALSE(unpacked.ok());
        EXPECT_TRUE(unpacked.error().message().contains(QStringLiteral("the sandbox cannot start"))) << unpacked.error().message().toStdString();
        EXPECT_TRUE(unpacked.error().message().contains(QLatin1String(row.said))) << unpacked.error().message().toStdString();
        EXPECT_FALSE(QFileInfo::exists(probe + QStringLiteral("/ran"))) << "the unpacker ran outside the sandbox";
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), QStringList());
    }
    // The system's sandbox again: the same unpacker runs, in it.
    platform::UnpackingSandbox::setProgramForTesting({});
    const platform::Result<qint64> unpacked =
        ConfinedUnpacker::unpackArchive(input.fd, QStringLiteral("input"), privateFolder(temporary.path(), QStringLiteral("system")), {}, {});
    EXPECT_TRUE(unpacked.ok()) << unpacked.error().message().toStdString();
    EXPECT_TRUE(QFileInfo::exists(probe + QStringLiteral("/ran")));
}
