// The built helper as the login-item stand-in starts it: on a demo tree with a copy of the built
// main application in its "/Applications", registered as the main application registers it. It
// keeps running and stays single; it ends with status 0 when the main application goes to the
// Trash; unregistering ends it and removes its autostart entry.
//
// The test process is the subreaper of the programs it starts (they are started detached, as
// the desktop starts them), so it reaps them and reads their exit status; every copy still
// running when a test ends is killed and reaped.
#include "programs/helper/app/tests/HelperTreeSupport.h"

#include "platform/Bundle.h"
#include "platform/LaunchServices.h"
#include "platform/LoginItemService.h"
#include "platform/ProcessRunner.h"
#include "platform/ProcessTable.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"
#include "tools/demo-root/DemoTree.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include <sys/prctl.h>
#include <sys/wait.h>

namespace purgo::helper::test {
namespace {

const QString kHelperIdentifier = QStringLiteral("com.quillory.Purgo-Tri-UIHelper");

class HelperProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_lock = std::make_unique<purgo::test::ExclusiveTestLock>(QStringLiteral("companions"));
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        m_tree = demo::writeDemoTree(m_dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 4, 60, 5}, &error);
        ASSERT_FALSE(m_tree.root.isEmpty()) << error.toStdString();
        m_main = m_tree.root + QStringLiteral("/Applications/Purgo.app");
        ASSERT_TRUE(copyMainApplication(QStringLiteral(PURGO_CONTENTS_DIR), m_main,
                                        {"/Info.plist", "/Resources", "/MacOS/purgo-launchctl", "/Library/LoginItems/PurgoHelper.app"}));
        m_helperBundle = m_main + QStringLiteral("/Contents/Library/LoginItems/PurgoHelper.app");
        m_trash = m_tree.home + QStringLiteral("/.Trash");
        ASSERT_TRUE(QDir().mkpath(m_trash));

        // The programs started from here inherit this environment, as the desktop's session.
        const QString runtime = m_dir.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_config = m_dir.filePath(QStringLiteral("config"));
        for (const auto &[name, value] : std::initializer_list<std::pair<const char *, QString>>{
                 {"PURGO_ROOT", m_tree.root},
                 {"HOME", m_tree.home},
                 {"XDG_RUNTIME_DIR", runtime},
                 {"XDG_CONFIG_HOME", m_config},
                 {"QT_QPA_PLATFORM", QStringLiteral("offscreen")}}) {
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            qputenv(name, QFile::encodeName(value));
        }
        m_socket = runtime + QLatin1Char('/') + kHelperIdentifier + QStringLiteral(".open");
        // This process stands for the main application.
        platform::SystemRoot::set(m_tree.root, m_tree.home);
        platform::LaunchServices::invalidate();
        platform::Bundle::setMainBundlePath(m_main);
        // Only what runs from this tree is seen, so that other tests' and builds' copies stay out.
        platform::ProcessTable::setExecutableScopeForTesting(m_dir.path());
    }
    void TearDown() override
    {
        for (const qint32 pid : helperProcesses())
            ::kill(pid, SIGKILL);
        QDeadlineTimer deadline(10000);
        while (!helperProcesses().isEmpty() && !deadline.hasExpired())
            reap(100);
        // Copies whose bundle moved (to the Trash) end too.
        EXPECT_TRUE(purgo::test::endProcessesRunningFrom(m_dir.path())) << "a helper outlived the test";
        reap(0);
        platform::ProcessTable::setExecutableScopeForTesting({});
        platform::Bundle::setMainBundlePath({});
        platform::SystemRoot::reset();
        platform::LaunchServices::invalidate();
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    /// The helpers of this tree's bundle that run now.
    [[nodiscard]] QList<qint32> helperProcesses() const
    {
        QList<qint32> pids;
        const QString bundle = QDir::cleanPath(m_helperBundle);
        for (const platform::RunningApplicationInfo &app : platform::ProcessTable::runningApplications()) {
            if (app.bundleIdentifier == kHelperIdentifier && QDir::cleanPath(app.bundlePath) == bundle
                && !zombie(app.process.pid))
                pids.append(app.process.pid);
        }
        return pids;
    }
    [[nodiscard]] static bool zombie(qint32 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close < 0 || close + 2 >= text.size() || text.at(close + 2) == 'Z';
    }
    /// Reaps every ended descendant for `ms`, keeping the exit status of each.
    void reap(int ms)
    {
        QDeadlineTimer deadline(ms);
        do {
            int status = 0;
            pid_t pid = 0;
            while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0)
                m_exits[pid] = status;
            if (deadline.hasExpired())
                break;
            QThread::msleep(20);
        } while (true);
    }
    /// Waits until `pid` has ended; false when it did not within the patience.
    bool ended(qint32 pid, int patienceMs)
    {
        QDeadlineTimer deadline(patienceMs);
        while (!m_exits.contains(pid) && !deadline.hasExpired())
            reap(100);
        return m_exits.contains(pid);
    }
    /// Waits until `pid` has ended and answers its exit status; none when it did not end or a
    /// signal ended it.
    std::optional<int> exitStatus(qint32 pid, int patienceMs)
    {
        if (!ended(pid, patienceMs))
            return std::nullopt;
        const auto found = m_exits.constFind(pid);
        if (found == m_exits.constEnd() || !WIFEXITED(*found))
            return std::nullopt;
        return WEXITSTATUS(*found);
    }
    /// Registers the helper as the main application does and waits until the one copy listens.
    qint32 registerAndWait()
    {
        const auto done = platform::LoginItemService::loginItemServiceWithIdentifier(kHelperIdentifier)->registerAndReturnError();
        EXPECT_TRUE(done.ok()) << (done.ok() ? std::string() : done.error().message().toStdString());
        EXPECT_TRUE(purgo::test::waitUntil([&] { return QFileInfo::exists(m_socket) && helperProcesses().size() == 1; }, 20000));
        const QList<qint32> running = helperProcesses();
        return running.isEmpty() ? 0 : running.constFirst();
    }

    std::unique_ptr<purgo::test::ExclusiveTestLock> m_lock;
    QTemporaryDir m_dir;
    demo::DemoTree m_tree;
    QString m_main, m_helperBundle, m_trash, m_config, m_socket;
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
    QHash<pid_t, int> m_exits;
};

TEST_F(HelperProgramTest, ItStaysSingleAndEndsWhenItsMainApplicationGoesToTheTrash)
{
    const qint32 helper = registerAndWait();
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(QFileInfo::exists(platform::LoginItemService::autostartEntryPath(kHelperIdentifier)));
    QThread::msleep(500);
    reap(0);
    EXPECT_EQ(helperProcesses(), QList<qint32>{helper}) << "it keeps running; ended: " << m_exits.value(helper, -1);

    // Registering again leaves the one copy.
    ASSERT_TRUE(platform::LoginItemService::loginItemServiceWithIdentifier(kHelperIdentifier)->registerAndReturnError().ok());
    QThread::msleep(300);
    EXPECT_EQ(helperProcesses(), QList<qint32>{helper});

    // A second copy started by hand finds the first and exits at once with 0.
    platform::ProcessOptions options;
    options.timeout = std::chrono::seconds(20);
    const platform::ProcessResult second =
        platform::ProcessRunner::run(m_helperBundle + QStringLiteral("/Contents/MacOS/PurgoHelper"), {}, options);
    ASSERT_FALSE(second.error || second.timedOut);
    EXPECT_EQ(second.exitStatus, platform::ProcessResult::ExitStatus::NormalExit);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(helperProcesses(), QList<qint32>{helper});

    // The main application moved to the Trash: the helper ends, with status 0.
    ASSERT_TRUE(QDir().rename(m_main, m_trash + QStringLiteral("/Purgo.app")));
    EXPECT_EQ(exitStatus(helper, 20000), std::optional<int>(0));
    EXPECT_TRUE(helperProcesses().isEmpty());
}

TEST_F(HelperProgramTest, UnregisteringEndsItAndRemovesItsAutostartEntry)
{
    const qint32 helper = registerAndWait();
    ASSERT_GT(helper, 0);
    const QString entry = platform::LoginItemService::autostartEntryPath(kHelperIdentifier);
    ASSERT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(entry.startsWith(m_config + QLatin1Char('/')));

    ASSERT_TRUE(platform::LoginItemService::loginItemServiceWithIdentifier(kHelperIdentifier)->unregisterAndReturnError().ok());
    EXPECT_TRUE(ended(helper, 20000)) << "ended (by the stand-in's signal)";
    EXPECT_TRUE(helperProcesses().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(entry));
}

} // namespace
} // namespace purgo::helper::test
