#include "monitor/app/MonitorStartup.h"

#include "app/shell/core/WatcherMessage.h"
#include "platform/Clock.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <mutex>

#include <gtest/gtest.h>

namespace purgo::monitor {
namespace {

/// A demo root whose user has given full disk access, the monitor started in process with the
/// real Trash watcher and leftovers window, and a server standing for the main program. The
/// server runs on a thread of its own, as the main program is another process: the hand-over
/// waits for its answer.
class MonitorEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        m_tree = demo::writeDemoTree(m_dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 4, 120, 3}, &error);
        ASSERT_FALSE(m_tree.root.isEmpty()) << error.toStdString();
        m_runtime = m_dir.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(m_runtime));
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
        platform::SystemRoot::set(m_tree.root, m_tree.home);
        // The monitor inside the built main program: its rule file and its hand-over target.
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_MONITOR_BUNDLE));
        m_trash = m_tree.home + QStringLiteral("/.Trash");
        ASSERT_TRUE(QDir().mkpath(m_trash));
        m_clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setDefaultClock(m_clock);

        auto token = platform::DistributedNotificationCenter::defaultCenter().addObserver(
            QLatin1String(AppDelegate::AppMovedToTrashNotification), [this](const QString &, const QString &object, const QVariantMap &) {
                if (object.startsWith(m_trash + QLatin1Char('/')))
                    m_posted.append(object);
            });
        if (!token)
            GTEST_SKIP() << "no session bus";
        m_token = std::move(*token);
        m_serverThread.start();
        m_serverContext = new QObject;
        m_serverContext->moveToThread(&m_serverThread);
        // What the two threads share is handed over under a lock of our own (Qt's queued calls
        // synchronise in ways the thread checker does not see).
        QMetaObject::invokeMethod(
            m_serverContext,
            [side = m_side] {
                auto server = platform::DocumentOpenServer::listen(WatcherSettings::GetInstance().getMainAppBundleID(),
                                                                   [side](const QString &path) {
                                                                       std::lock_guard guard(side->lock);
                                                                       side->received.append(path);
                                                                   });
                std::lock_guard guard(side->lock);
                if (server)
                    side->server = std::move(*server);
                else
                    side->failure = server.error().message();
            },
            Qt::BlockingQueuedConnection);
        std::lock_guard guard(m_side->lock);
        ASSERT_TRUE(m_side->server) << m_side->failure.toStdString();
    }
    void TearDown() override
    {
        m_monitor.reset();
        if (m_serverContext) {
            QMetaObject::invokeMethod(
                m_serverContext,
                [side = m_side] {
                    std::lock_guard guard(side->lock);
                    side->server.reset();
                },
                Qt::BlockingQueuedConnection);
            delete m_serverContext;
        }
        m_serverThread.quit();
        m_serverThread.wait();
        std::lock_guard guard(m_side->lock); // the server's last write comes before what follows
        if (m_clock)
            m_clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        platform::Bundle::setMainBundlePath({});
        platform::SystemRoot::reset();
        if (m_savedRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
    }
    /// Runs the event loop, moving the manual clock on, until `done` or the patience ends.
    bool waitFor(const std::function<bool()> &done, int patienceMs = 20000)
    {
        QDeadlineTimer deadline(patienceMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(20);
            m_clock->advance(100);
        }
        return true;
    }

    QTemporaryDir m_dir;
    demo::DemoTree m_tree;
    QString m_runtime, m_trash;
    QByteArray m_savedRuntime;
    std::shared_ptr<platform::ManualClock> m_clock;
    platform::ObserverToken m_token;
    /// The server standing for the main program and what it received, shared with its thread.
    struct ServerSide
    {
        std::mutex lock;
        std::unique_ptr<platform::DocumentOpenServer> server; // guarded by lock
        QString failure;                                      // guarded by lock
        QStringList received;                                 // guarded by lock
    };
    QThread m_serverThread;
    QObject *m_serverContext = nullptr; // lives on the server's thread
    std::shared_ptr<ServerSide> m_side = std::make_shared<ServerSide>();
    std::unique_ptr<RunningMonitor> m_monitor;
    QStringList m_posted;
    QStringList received()
    {
        std::lock_guard guard(m_side->lock);
        return m_side->received;
    }
};

TEST_F(MonitorEndToEndTest, ATrashedDemoApplicationIsOfferedAndHandedToTheMainProgram)
{
    const auto app = std::find_if(m_tree.apps.begin(), m_tree.apps.end(), [](const demo::DemoApp &a) {
        return a.installed && a.suite.isEmpty() && !a.appPath.isEmpty() && !a.serviceFiles.isEmpty();
    });
    ASSERT_NE(app, m_tree.apps.end());
    AppDelegate::Environment environment;
    environment.fullAccessGranted = [] { return true; };
    environment.quitOnBundleChange = false;
    RichNotificationEnvironment window;
    window.prepareAppearance = [] {};
    m_monitor = startMonitor({}, environment, window);
    ASSERT_TRUE(m_monitor);

    const QString inTrash = m_trash + QLatin1Char('/') + QFileInfo(app->appPath).fileName();
    ASSERT_TRUE(QDir().rename(app->appPath, inTrash));
    ASSERT_TRUE(waitFor([&] { return !m_posted.isEmpty(); }));
    EXPECT_EQ(m_posted, QStringList{inTrash});

    RichNotificationWC *notice = m_monitor->window.get();
    ASSERT_TRUE(waitFor([&] { return notice->window() && notice->window()->isVisible(); }));
    EXPECT_TRUE(notice->titleLabel()->stringValue().contains(app->executable.isEmpty() ? app->name : app->executable));

    notice->completeUninstallButton()->performClick();
    EXPECT_FALSE(notice->window()->isVisible());
    ASSERT_TRUE(waitFor([&] { return !received().isEmpty(); }, 10000));
    const QString file = received().constFirst();
    EXPECT_TRUE(file.endsWith(QStringLiteral(".trfortd")));
    EXPECT_EQ(QFileInfo(file).path(), *platform::PrivateMessageFolder::folderFor(WatcherSettings::GetInstance().getMonitorAppBundleID()));

    WatcherMessage message;
    ASSERT_TRUE(message.loadFromPath(file));
    QStringList bundles, leftovers;
    for (const PathForRemovePtr &item : message.getPathsForRemove())
        (item->type() == 0 ? bundles : leftovers).append(item->path());
    EXPECT_EQ(bundles, QStringList{inTrash});
    ASSERT_FALSE(leftovers.isEmpty());
    for (const QString &path : std::as_const(leftovers)) {
        const bool ofTheApp = std::any_of(app->serviceFiles.begin(), app->serviceFiles.end(), [&](const QString &own) {
            return path == own || own.startsWith(path + QLatin1Char('/')) || path.startsWith(own + QLatin1Char('/'));
        });
        EXPECT_TRUE(ofTheApp) << path.toStdString() << " is not a file of " << app->name.toStdString();
    }
}

} // namespace
} // namespace purgo::monitor
