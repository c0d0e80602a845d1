/*
 * Starts the built monitor as a real child process from a copied bundle and judges it from
 * outside, by its exit status, its listening socket and the notifications it posts. The fixture
 * lays out a temporary root with a Trash and a main program bundle that holds the monitor, and
 * points the child there through environment variables. Tests start copies with launch or
 * launchListening, which leave the processes to TearDown, or through ProcessRunner, which reports
 * how a copy ended.
 */
#include "engine/shell-core/WatcherMessage.h"
#include "engine/shell-core/tests/MessagesTestSupport.h"
#include "programs/monitor/app/AppDelegate.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/Bundle.h"
#include "platform/KeyedArchive.h"
#include "platform/ProcessRunner.h"
#include "platform/ProcessTable.h"
#include "platform/PropertyList.h"
#include "platform/desktop/Workspace.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QProcess>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <unistd.h>

namespace purgo::monitor {
namespace {

/// The built monitor as a child process over a root of its own, with full disk access (the
/// probe finds mail) and a copy of the main program's bundle holding the monitor.
class MonitorProgramTest : public test::MessagesFixture
{
protected:
    void SetUp() override
    {
        test::MessagesFixture::SetUp();
        // Declared first in the fixture, so it is released last, after TearDown has ended the
        // child processes.
        m_lock = std::make_unique<test::ExclusiveTestLock>(QStringLiteral("companions"));
        m_trash = m_home + QStringLiteral("/.Trash");
        ASSERT_TRUE(QDir().mkpath(m_trash));
        ASSERT_TRUE(writeFile(m_home + QStringLiteral("/Library/Mail/V10/mailbox"), "x"));
        m_main = m_dir.filePath(QStringLiteral("Applications/Purgo.app"));
        m_bundle = m_main + QStringLiteral("/Contents/Library/LoginItems/PurgoMonitor.app");
        // QFile::copy creates no folders, so the whole path down to MacOS has to exist before the
        // two copies below.
        ASSERT_TRUE(QDir().mkpath(m_bundle + QStringLiteral("/Contents/MacOS")));
        const QString built = QStringLiteral(PURGO_MONITOR_PROGRAM);
        // The plist is taken from one level above the program's folder: for
        // ".../Contents/MacOS/PurgoMonitor" that is ".../Contents/Info.plist".
        ASSERT_TRUE(QFile::copy(QFileInfo(built).path() + QStringLiteral("/../Info.plist"), m_bundle + QStringLiteral("/Contents/Info.plist")));
        // The tests edit, move and delete this bundle, so they work on a copy of the build.
        // QFile::copy carries the permissions over, which keeps the program executable.
        ASSERT_TRUE(QFile::copy(built, m_bundle + QStringLiteral("/Contents/MacOS/PurgoMonitor")));
        ASSERT_TRUE(platform::PropertyList::writeFile(m_main + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")}},
                                                      platform::PropertyList::Format::Xml));
        // The test plays the main program whose bundle holds the monitor, and sees only what
        // runs from its own tree.
        platform::Bundle::setMainBundlePath(m_main);
        platform::ProcessTable::setExecutableScopeForTesting(m_dir.path());
        auto token = platform::DistributedNotificationCenter::defaultCenter().addObserver(
            QLatin1String(AppDelegate::AppMovedToTrashNotification),
            [this](const QString &, const QString &object, const QVariantMap &, const platform::NotificationSender &) {
                // Narrows the bus to this test's Trash, since other monitors and tests may post
                // the same notification. Just the file name is kept, which is what postedWithin
                // searches for.
                if (object.startsWith(m_trash + QLatin1Char('/')))
                    m_posted.append(QFileInfo(object).fileName());
            });
        if (!token)
            GTEST_SKIP() << "no session bus";
        m_token = std::move(*token);
    }
    void TearDown() override
    {
        for (auto &process : m_processes) {
            // A child still running is killed and waited for here, before its QProcess is
            // destroyed by the clear below.
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        m_processes.clear();
        // Copies the test did not start itself (a hand-over that launched one) end too.
        EXPECT_TRUE(test::endProcessesRunningFrom(m_dir.path())) << "a monitor outlived the test";
        platform::ProcessTable::setExecutableScopeForTesting({});
        platform::Bundle::setMainBundlePath({});
        test::MessagesFixture::TearDown();
    }

    QProcessEnvironment childEnvironment() const
    {
        // Starts from the system environment so that the child still finds the session bus the
        // test listens on; the inserted values move its root, home and runtime folder into the
        // temporary tree.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PURGO_ROOT"), m_dir.path());
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        // Lets the monitor run on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    QString socketPath() const { return m_runtime + QStringLiteral("/com.quillory.Purgo-Tri-Monitor.open"); }

    QProcess *launch(const QString &program = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(childEnvironment());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // An empty program name means the copy inside the test bundle; the last test of this
        // fixture passes a path of its own.
        process->start(program.isEmpty() ? m_bundle + QStringLiteral("/Contents/MacOS/PurgoMonitor") : program, {});
        EXPECT_TRUE(process->waitForStarted(5000));
        m_processes.push_back(std::move(process));
        // The fixture owns the process. The pointer stays valid when later launches grow the
        // vector, as only the unique_ptr is moved.
        return m_processes.back().get();
    }
    /// Starts the monitor and waits until it listens.
    QProcess *launchListening()
    {
        const QString socket = socketPath();
        // A socket file left by an earlier copy would satisfy the wait below before the new one
        // listens.
        QFile::remove(socket);
        QProcess *process = launch();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 10000));
        QTest::qWait(200); // the first listing of the Trash
        return process;
    }
    QString makeApp(const QString &name) const
    {
        const QString path = m_dir.filePath(QStringLiteral("Applications/") + name);
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.") + name}},
                                                      platform::PropertyList::Format::Xml));
        return path;
    }
    void trash(const QString &path) const { ASSERT_TRUE(QDir().rename(path, m_trash + QLatin1Char('/') + QFileInfo(path).fileName())); }
    // Also true at once when the name was posted before the call, so each name is good for one
    // check per test.
    bool postedWithin(const QString &name, int ms) { return QTest::qWaitFor([&] { return m_posted.contains(name); }, ms); }

    std::unique_ptr<test::ExclusiveTestLock> m_lock;
    QString m_trash, m_main, m_bundle;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    platform::ObserverToken m_token;
    QStringList m_posted;
};

TEST_F(MonitorProgramTest, RunsOnceAnnouncesTrashedAppsAndHonoursExclusions)
{
    QProcess *monitor = launchListening();
    ASSERT_EQ(monitor->state(), QProcess::Running);

    // A second start exits at once.
    QProcess *second = launch();
    EXPECT_TRUE(second->waitForFinished(5000));
    // Finding another copy is no error: startMonitor returns null and the program ends with status
    // 0.
    EXPECT_EQ(second->exitCode(), 0);
    // The newcomer must not have pushed out the copy that was already listening.
    EXPECT_EQ(monitor->state(), QProcess::Running);

    // Shows that announcements work before any exclusion is sent, so that a missing one later
    // means something.
    trash(makeApp(QStringLiteral("Foo.app")));
    EXPECT_TRUE(postedWithin(QStringLiteral("Foo.app"), 8000));

    // An exclude command through the ordinary transmission suppresses the next one of that name.
    const QString bar = makeApp(QStringLiteral("Bar.app"));
    ASSERT_TRUE(FileMessage::CreateMessageForMonitorToExcludeRemovedPaths({bar}).transmit());
    // A command file elsewhere is handed over too, and left untouched.
    const QString elsewhere = m_home + QStringLiteral("/Downloads/other.msgfortdhelp");
    // This file names Baz.app for exclusion but lies in Downloads, not in the folder used for the
    // monitor's messages.
    ASSERT_TRUE(writeFile(elsewhere, *platform::KeyedArchive::encode(
        FileMessage::CreateMessageForMonitorToExcludeRemovedPaths({makeApp(QStringLiteral("Baz.app"))}).data())));
    ASSERT_TRUE(platform::Workspace::openFile(elsewhere, m_bundle, false));
    QTest::qWait(300);
    // An empty folder shows that the command for Bar was taken in and its file removed.
    EXPECT_TRUE(QDir(folderOf(FileMessage::receiverAppBundleId())).entryList(QDir::Files).isEmpty());

    // Bar goes first and Baz serves as the marker: once Baz has been announced, and 300 ms more
    // have passed, a post for Bar would have been seen.
    trash(bar);
    trash(m_dir.filePath(QStringLiteral("Applications/Baz.app")));
    // Baz is announced although the file in Downloads named it, so a command from there is not
    // obeyed.
    EXPECT_TRUE(postedWithin(QStringLiteral("Baz.app"), 8000));
    QTest::qWait(300);
    EXPECT_FALSE(m_posted.contains(QStringLiteral("Bar.app")));
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
}

TEST_F(MonitorProgramTest, EndsWhenItsBuildChangesOrItsProgramIsTrashed)
{
    QProcess *monitor = launchListening();
    auto info = platform::PropertyList::readDictionaryFile(m_bundle + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(info);
    // Appending a digit always gives a different version: "12" becomes "121".
    info->insert(QStringLiteral("CFBundleVersion"), info->value(QStringLiteral("CFBundleVersion")).toString() + QStringLiteral("1"));
    ASSERT_TRUE(platform::PropertyList::writeFile(m_bundle + QStringLiteral("/Contents/Info.plist"), *info,
                                                  platform::PropertyList::Format::Xml));
    EXPECT_TRUE(monitor->waitForFinished(8000));

    // A new copy started on the edited plist has to stay up, so it is the change during a run that
    // ends the monitor, not the value itself.
    monitor = launchListening();
    ASSERT_EQ(monitor->state(), QProcess::Running);
    // The monitor's bundle lies inside the main program's, so this one rename takes it away from
    // the path it was started from.
    trash(m_main);
    EXPECT_TRUE(monitor->waitForFinished(8000));
}

TEST_F(MonitorProgramTest, StartedFromABundleAlreadyRemovedItEndsAtOnce)
{
    // The program's file is held open while its whole application is removed, then started
    // through that handle: the monitor begins with its bundle already gone.
    QFile program(m_bundle + QStringLiteral("/Contents/MacOS/PurgoMonitor"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    ASSERT_TRUE(QDir(m_main).removeRecursively());
    // Linux keeps a deleted file's contents while a descriptor is open, and this path, such as
    // "/proc/4242/fd/17", reaches them. The process number is the test's own, so the file has to
    // stay open here until the child has started.
    QProcess *monitor = launch(QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(program.handle()));
    EXPECT_TRUE(monitor->waitForFinished(10000)) << "the monitor outlived its removed application";
    // Together with the status below, this tells a deliberate exit from a crash.
    EXPECT_EQ(monitor->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(monitor->exitCode(), 0);
}

/// The same programs started through the process runner, which every sanitizer build can run.
class MonitorCopiesTest : public MonitorProgramTest
{
};

TEST_F(MonitorCopiesTest, ASecondCopyEndsAtOnceAndEveryCopyEndsWithStatusZero)
{
    const QString program = m_bundle + QStringLiteral("/Contents/MacOS/PurgoMonitor");
    platform::ProcessOptions options;
    options.environment = childEnvironment();
    options.timeout = std::chrono::seconds(60);
    platform::ProcessOptions firstOptions = options;
    // Set after the options were copied, so the flag ends the first copy alone and the later ones
    // run without it.
    firstOptions.cancel = std::make_shared<std::atomic_bool>(false);
    QFile::remove(socketPath());
    platform::ProcessResult first;
    // The runner returns when its process has ended, so the long-lived first copy needs a thread
    // of its own. Its result is written there and read only after the join.
    std::thread running([&] { first = platform::ProcessRunner::run(program, {}, firstOptions); });
    const bool listening = QTest::qWaitFor([&] { return QFileInfo::exists(socketPath()); }, 30000);
    EXPECT_TRUE(listening) << "the first copy never listened";
    // Without a listening first copy, the next one would itself become the monitor and run until
    // the 60 second timeout.
    if (listening) {
        // Each copy that finds the first one running ends before its work begins, and cleanly.
        for (int attempt = 0; attempt < 3; ++attempt) {
            SCOPED_TRACE(attempt);
            // Runs to its end before the next attempt, so three copies in turn meet the same
            // listener.
            const platform::ProcessResult second = platform::ProcessRunner::run(program, {}, options);
            EXPECT_FALSE(second.timedOut);
            EXPECT_EQ(second.exitStatus, platform::ProcessResult::ExitStatus::NormalExit) << "signal " << second.signal;
            EXPECT_EQ(second.exitCode, 0) << second.standardError.toStdString();
        }
    }
    // Asked to end (as the session or the switch that turns it off asks), it quits cleanly too.
    *firstOptions.cancel = true;
    // Has to be reached on every path, since destroying a thread that was not joined terminates
    // the test program. That is why the checks above are EXPECT, which go on after a failure, and
    // not ASSERT, which would return.
    running.join();
    // A copy that died from the signal instead of handling the request to end would not count as a
    // normal exit.
    EXPECT_EQ(first.exitStatus, platform::ProcessResult::ExitStatus::NormalExit) << "signal " << first.signal;
    EXPECT_EQ(first.exitCode, 0) << first.standardError.toStdString();
}

} // namespace
} // namespace purgo::monitor
