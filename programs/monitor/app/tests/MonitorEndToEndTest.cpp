#include "programs/monitor/app/MonitorStartup.h"

#include "engine/shell-core/WatcherMessage.h"
#include "engine/shell-core/tests/MainProgramStandIn.h"
#include "engine/kb/core/KnowledgeBaseSimpleSearchInfo.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "platform/Clock.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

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
        m_tree = demo::writeDemoTree(m_dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 6, 160, 3}, &error);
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
            QLatin1String(AppDelegate::AppMovedToTrashNotification), [this](const QString &, const QString &object, const QVariantMap &, const platform::NotificationSender &) {
                if (object.startsWith(m_trash + QLatin1Char('/')))
                    m_posted.append(object);
            });
        if (!token)
            GTEST_SKIP() << "no session bus";
        m_token = std::move(*token);
        const QString failure = m_mainProgram.listen();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    void TearDown() override
    {
        m_monitor.reset();
        m_mainProgram.stop();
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
    purgo::test::MainProgramStandIn m_mainProgram;
    std::unique_ptr<RunningMonitor> m_monitor;
    QStringList m_posted;
    QStringList received() const { return m_mainProgram.received(); }
};

TEST_F(MonitorEndToEndTest, ATrashedDemoApplicationIsOfferedAndHandedToTheMainProgram)
{
    // An application whose name is not its executable's ("Photo Lab", "PhotoLab"): its folders
    // are named after the product.
    const auto app = std::find_if(m_tree.apps.begin(), m_tree.apps.end(), [](const demo::DemoApp &a) {
        return a.installed && a.suite.isEmpty() && !a.appPath.isEmpty() && !a.serviceFiles.isEmpty()
               && a.name.contains(QLatin1Char(' ')) && a.knowledgeBaseGroup.isEmpty();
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
    // Named as its bundle names it ("Photo Lab"), not by its executable.
    EXPECT_TRUE(notice->titleLabel()->stringValue().contains(app->name)) << notice->titleLabel()->stringValue().toStdString();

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
    // Every path the rule base ties to the application is handed over too.
    const auto knowledgeBase = KnowledgeBaseSimpleSearchInfo::generateForBundle(platform::Bundle::atPath(inTrash));
    ASSERT_TRUE(knowledgeBase);
    ASSERT_FALSE(knowledgeBase->relatedDepItems().isEmpty());
    for (const DepFileItemPtr &item : knowledgeBase->relatedDepItems())
        EXPECT_TRUE(leftovers.contains(item->getPath())) << item->getPath().toStdString();
    // The offer holds what the main window finds for the application: its folders named after
    // it among them ("Application Support/Photo Lab", "Logs/Photo Lab").
    for (const QString &own : app->serviceFiles) {
        if (own.startsWith(m_tree.home + QStringLiteral("/Library/")) && QFileInfo(own).fileName() == app->name
            && QFileInfo(own).isDir())
            EXPECT_TRUE(leftovers.contains(own)) << own.toStdString() << " is not offered";
    }
    for (const QString &path : std::as_const(leftovers)) {
        const bool ofTheApp = std::any_of(app->serviceFiles.begin(), app->serviceFiles.end(), [&](const QString &own) {
            return path == own || own.startsWith(path + QLatin1Char('/')) || path.startsWith(own + QLatin1Char('/'));
        });
        EXPECT_TRUE(ofTheApp) << path.toStdString() << " is not a file of " << app->name.toStdString();
    }
}

TEST_F(MonitorEndToEndTest, TheMonitorTakesTheAppearanceTheMainProgramSwitchesTo)
{
    // The main program stores its choice in the group's defaults and announces it: the monitor,
    // started light, turns dark and back (its offer stayed light).
    const QPalette before = QApplication::palette();
    AppAppearanceManager::shared().setApplier(std::make_shared<PaletteAppearanceApplier>());
    const auto restore = qScopeGuard([&] {
        AppAppearanceManager::shared().setApplier(nullptr);
        AppAppearanceManager::shared().setUserDefaults(nullptr);
        QApplication::setPalette(before);
    });
    const platform::UserDefaultsPtr group = UserDefaultsSettings::appGroupDefaults();
    ASSERT_TRUE(group);
    AppAppearanceDefaults::setAppAppearanceTypeValue(*group, qint64(AppAppearanceType::light));
    AppDelegate::Environment environment;
    environment.fullAccessGranted = [] { return true; };
    environment.quitOnBundleChange = false;
    m_monitor = startMonitor({}, environment);
    ASSERT_TRUE(m_monitor);
    const auto windowLightness = [] { return QApplication::palette().color(QPalette::Window).lightnessF(); };
    for (const AppAppearanceType type : {AppAppearanceType::dark, AppAppearanceType::light}) {
        AppAppearanceDefaults::setAppAppearanceTypeValue(*group, qint64(type));
        ASSERT_TRUE(platform::DistributedNotificationCenter::defaultCenter().post(AppAppearanceManager::appearanceChangedNotificationName));
        EXPECT_TRUE(waitFor([&] { return type == AppAppearanceType::dark ? windowLightness() < 0.35 : windowLightness() > 0.65; }, 5000))
            << "after the switch to " << int(type) << " the window's ground has lightness " << windowLightness();
    }
}

} // namespace
} // namespace purgo::monitor
