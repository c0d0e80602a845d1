// A restore into a folder that only root may write, with the user side really unprivileged: the
// test (root) builds the tree, has the root side take the files to the user's Trash as a removal
// does, then runs the user side of the restore as "nobody" in a fresh process (this binary again,
// filtered to HRRestoreUserSide). The plain move fails for want of rights, and the administrator
// stage runs through the real root side, which the stand-in elevation program hands to a root
// process of the test. With the rights granted the files come back with their bytes, mode, owner
// and times; refused, they stay in the Trash and count. A file the user put in the Trash herself,
// with a log line that sends it into the root-owned folder, stays in the Trash either way: root
// puts back only what it took.
#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/history/restore/HRRestoreOperations.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/history/restore/tests/RestoreTestSupport.h"
#include "platform/AdminRunner.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {
namespace {

// What the root side of the test tells the user side, through the environment.
constexpr char UserSideTreeVariable[] = "PURGO_TEST_RESTORE_USER_SIDE_TREE";
constexpr char UserSideRightsVariable[] = "PURGO_TEST_RESTORE_USER_SIDE_RIGHTS"; // "granted" or "refused"

/// The tree both sides share.
struct UnprivilegedRestoreTree
{
    QString dir;

    QString root() const { return dir + QStringLiteral("/root"); }
    QString home() const { return root() + QStringLiteral("/Users/tester"); }
    QString trash() const { return home() + QStringLiteral("/.Trash"); }
    /// Root's, not writable by the user.
    QString destinationFolder() const { return root() + QStringLiteral("/Library/Shared"); }
    QString bundle() const { return dir + QStringLiteral("/Purgo.app"); }
    QString elevation() const { return dir + QStringLiteral("/bin/fake-pkexec"); }
    QString runtime() const { return dir + QStringLiteral("/runtime"); }
    QString temp() const { return dir + QStringLiteral("/tmp"); }
    QString toRoot() const { return dir + QStringLiteral("/to-root"); }
    QString fromRoot() const { return dir + QStringLiteral("/from-root"); }

    /// Names that break naive quoting, as the restored files' names.
    static QStringList names()
    {
        return {QStringLiteral("a \"quoted\" $name.txt"), QStringLiteral("x\nEOF\ntouch pwned"), QStringLiteral("-leading")};
    }
    /// The user's own file in her Trash, which her log sends into the root-owned folder.
    static QString planted() { return QStringLiteral("com.user.daemon.plist"); }
};

/// The unprivileged half: restores every name of the tree's Trash into the root-owned folder.
TEST(HRRestoreUserSide, RestoresIntoTheRootOwnedFolder)
{
    const QString dir = qEnvironmentVariable(UserSideTreeVariable);
    if (dir.isEmpty())
        GTEST_SKIP() << "the user side of HRRestoreUnprivilegedTest; it runs only in that test's unprivileged child";
    ASSERT_NE(::geteuid(), 0u) << "the user side must not run as root";
    const UnprivilegedRestoreTree tree{dir};
    const bool granted = qEnvironmentVariable(UserSideRightsVariable) == QLatin1String("granted");
    platform::SystemRoot::set(tree.root(), tree.home());
    test::useRestoreTaskStandIns();
    platform::AdminRunner::setElevationProgramForTesting(tree.elevation());
    platform::Bundle::setMainBundlePath(tree.bundle());

    QList<HRRemovalLogPtr> items;
    const QStringList names = UnprivilegedRestoreTree::names() << UnprivilegedRestoreTree::planted();
    for (const QString &name : names) {
        items << std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(tree.destinationFolder() + QLatin1Char('/') + name),
                                                    QUrl::fromLocalFile(tree.trash() + QLatin1Char('/') + name), 1);
    }
    auto manager = std::make_shared<HRRestoreOperationManagerImpl>();
    std::atomic_bool done = false;
    std::atomic<qint64> failed = -1;
    manager->restore(items, [&](const QList<HRRemovalLogPtr> &, qint64 notRestored) {
        failed = notRestored;
        done = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return done.load(); }, 120000));
    // The scripts a restore starts without waiting for them end before the process does.
    EXPECT_TRUE(test::waitUntil([] { return BashTasksManager::shared()->runningTaskCount() == 0; }, 60000));
    EXPECT_EQ(failed.load(), granted ? 1 : items.size());
    for (const HRRemovalLogPtr &item : items.mid(0, items.size() - 1)) {
        EXPECT_EQ(item->status(), granted ? HRRemovalLogStatus::restored()
                                          : HRRemovalLogStatus::restorationCompletedWithError(
                                                HRRemovalLogStatusError::permissionDenied));
    }
    EXPECT_NE(items.last()->status(), HRRemovalLogStatus::restored());
}

/// Sets environment variables for the life of the object.
class ScopedEnvironment final
{
public:
    void set(const char *name, const QString &value)
    {
        if (!m_old.contains(name))
            m_old.insert(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnvironment()
    {
        for (auto it = m_old.cbegin(); it != m_old.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QMap<QByteArray, std::optional<QByteArray>> m_old;
};

/// One run: whether the rights are granted, and the mode of the root-owned destination folder
/// (0700: the user side cannot even look into it, so only the root side knows what happened).
struct RestoreCase
{
    const char *name;
    bool granted;
    mode_t destinationMode;
};

void PrintTo(const RestoreCase &value, std::ostream *os)
{
    *os << value.name;
}

class HRRestoreUnprivilegedTest : public ::testing::TestWithParam<RestoreCase>
{
protected:
    void SetUp() override
    {
        if (!test::isRoot())
            GTEST_SKIP() << "needs root: the destination folder is root's and the user side runs as another user";
        const passwd *user = ::getpwnam("nobody");
        if (!user)
            GTEST_SKIP() << "no user \"nobody\" to run the user side as";
        m_uid = user->pw_uid;
        m_gid = user->pw_gid;
        ASSERT_TRUE(m_dir.isValid());
        m_tree.dir = m_dir.path();
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        for (const QString &folder : {m_tree.destinationFolder(), m_tree.trash(), m_tree.runtime(), m_tree.temp()})
            ASSERT_TRUE(QDir().mkpath(folder));
        ::chmod(QFile::encodeName(m_tree.destinationFolder()).constData(), GetParam().destinationMode);
        test::writeRestoreLaunchScript(m_tree.bundle());
        // The home and the user's private folders are the user's; the destination stays root's.
        for (const QString &path : {m_tree.home(), m_tree.trash(), m_tree.runtime(), m_tree.temp()})
            chownToUser(path);
        ::chmod(QFile::encodeName(m_tree.runtime()).constData(), 0700);
        ::chmod(QFile::encodeName(m_tree.temp()).constData(), 0700);
        // The user's files in the root-owned folder, which the root side takes to her Trash as a
        // removal does, and so records in the tree's record, where the root side of the restore
        // (which works on the tree) reads it.
        platform::SystemRoot::set(m_tree.root(), m_tree.home());
        for (const QString &name : UnprivilegedRestoreTree::names()) {
            const QString path = m_tree.destinationFolder() + QLatin1Char('/') + name;
            test::writeFile(path, "bytes of " + name.toUtf8());
            const QByteArray encoded = QFile::encodeName(path);
            ::chmod(encoded.constData(), 0604);
            chownToUser(path);
            const timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
            ::utimensat(AT_FDCWD, encoded.constData(), times, AT_SYMLINK_NOFOLLOW);
            struct stat st {};
            ASSERT_EQ(::lstat(encoded.constData(), &st), 0);
            const platform::PreparedItem item{path, platform::FileIdentity{quint64(st.st_dev), quint64(st.st_ino)}};
            QByteArray report;
            ASSERT_EQ(platform::PreparedItemsRequest::perform({"trash", QByteArray::number(m_uid),
                                                               platform::PreparedItemsRequest::encodeItem(item, m_tree.trash())},
                                                              &report),
                      0)
                << report.constData();
            const QString trashed = m_tree.trash() + QLatin1Char('/') + name;
            EXPECT_TRUE(test::recordsNaming(trashed).tree);
            EXPECT_FALSE(test::recordsNaming(trashed).machine);
        }
        const QString planted = m_tree.trash() + QLatin1Char('/') + UnprivilegedRestoreTree::planted();
        test::writeFile(planted, "<plist><dict/></plist>");
        chownToUser(planted);
        // Only looked at, not read: reading would change the access time the restore must keep.
        for (const QString &name : UnprivilegedRestoreTree::names()) {
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(m_tree.trash() + QLatin1Char('/') + name).constData(), &st), 0);
            m_before.insert(name, st);
        }
    }

    void TearDown() override { platform::SystemRoot::reset(); }

    void chownToUser(const QString &path) const
    {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), m_uid, m_gid), 0) << path.toStdString();
    }

    /// The stand-in elevation program: granted, it hands its standard input and output to the
    /// root process that `startRootBridge` runs (a background job's standard input is /dev/null
    /// before its own redirections, so the input is kept on descriptor 3 for it); refused, it
    /// fails as a refusal does.
    void writeElevation(bool granted) const
    {
        const QString body = granted ? QStringLiteral("exec 3<&0\ncat <&3 >'%1' &\nexec cat <'%2' 3<&-\n").arg(m_tree.toRoot(), m_tree.fromRoot())
                                     : QStringLiteral("exit 126\n");
        test::writeFile(m_tree.elevation(), ("#!/bin/sh\n" + body).toUtf8());
        ::chmod(QFile::encodeName(m_tree.elevation()).constData(), 0755);
    }

    /// Runs the root side as root between the two pipes, once the elevation program connects.
    void startRootBridge()
    {
        for (const QString &fifo : {m_tree.toRoot(), m_tree.fromRoot()}) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            chownToUser(fifo);
        }
        const QString runner = QStringLiteral(PURGO_MACOS_DIR) + QStringLiteral("/purgo-root-runner");
        const QByteArray command = QStringLiteral("exec '%1' <'%2' >'%3'").arg(runner, m_tree.toRoot(), m_tree.fromRoot()).toUtf8();
        m_bridge = std::thread([this, command] {
            (void)std::system(command.constData());
            m_bridgeEnded = true;
        });
    }

    /// Ends a bridge whose elevation program never came: the root side reads the end of its input.
    void stopRootBridge()
    {
        if (!m_bridge.joinable())
            return;
        const int reader = ::open(QFile::encodeName(m_tree.fromRoot()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        for (int attempt = 0; attempt < 200 && !m_bridgeEnded; ++attempt) {
            const int writer = ::open(QFile::encodeName(m_tree.toRoot()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                ::close(writer);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_bridge.join();
        if (reader >= 0)
            ::close(reader);
    }

    /// The user side's environment; set before any thread of the test starts a process.
    void setUserSideEnvironment(ScopedEnvironment &environment, bool granted) const
    {
        environment.set(UserSideTreeVariable, m_tree.dir);
        environment.set(UserSideRightsVariable, granted ? QStringLiteral("granted") : QStringLiteral("refused"));
        environment.set("HOME", m_tree.home());
        environment.set("PURGO_ROOT", m_tree.root());
        environment.set("XDG_RUNTIME_DIR", m_tree.runtime());
        environment.set("TMPDIR", m_tree.temp());
    }

    /// Runs this binary's user-side test as the user; its exit status (0: passed).
    static int runUserSide()
    {
        // Everything the child needs is made before the fork: it only drops its rights and runs.
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        const QByteArray filter = "--gtest_filter=HRRestoreUserSide.*";
        char *const argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(filter.constData()), nullptr};
        return test::runUnprivileged([&] {
            ::execv(argv[0], argv);
            return false;
        });
    }

    QTemporaryDir m_dir;
    UnprivilegedRestoreTree m_tree;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QMap<QString, struct stat> m_before;
    std::thread m_bridge;
    std::atomic_bool m_bridgeEnded = false;
};

TEST_P(HRRestoreUnprivilegedTest, ARootOwnedDestinationTakesTheAdministratorStage)
{
    const bool granted = GetParam().granted;
    writeElevation(granted);
    int status = -1;
    {
        ScopedEnvironment environment;
        setUserSideEnvironment(environment, granted);
        if (granted)
            startRootBridge();
        status = runUserSide();
        stopRootBridge();
    }
    if (status == -1)
        GTEST_SKIP() << "could not run the user side as \"nobody\"";
    EXPECT_EQ(status, 0) << "the user side failed (its output is above)";

    for (const QString &name : UnprivilegedRestoreTree::names()) {
        SCOPED_TRACE(name.toStdString());
        const QString source = m_tree.trash() + QLatin1Char('/') + name;
        const QString destination = m_tree.destinationFolder() + QLatin1Char('/') + name;
        const struct stat before = m_before.value(name);
        EXPECT_EQ(QFile::exists(source), !granted);
        EXPECT_EQ(QFile::exists(destination), granted);
        const QString now = granted ? destination : source;
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(now).constData(), &after), 0); // before reading it
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(test::readFile(now), "bytes of " + name.toUtf8());
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, m_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
        EXPECT_EQ(after.st_atim.tv_nsec, before.st_atim.tv_nsec);
    }
    // Nothing else reached the root-owned folder: the user's own file stays in her Trash.
    EXPECT_EQ(QDir(m_tree.destinationFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              granted ? UnprivilegedRestoreTree::names().size() : 0);
    EXPECT_TRUE(QFile::exists(m_tree.trash() + QLatin1Char('/') + UnprivilegedRestoreTree::planted()));
}

INSTANTIATE_TEST_SUITE_P(Rights, HRRestoreUnprivilegedTest,
                         ::testing::Values(RestoreCase{"Granted", true, 0755}, RestoreCase{"GrantedIntoAClosedFolder", true, 0700},
                                           RestoreCase{"Refused", false, 0755}),
                         [](const ::testing::TestParamInfo<RestoreCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace purgo
