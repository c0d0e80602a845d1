// The running application's own companions on the startup-programs screen, switched through
// the real cells, controllers and switching manager: a switch shows whether the companion is
// registered to start at login, a click changes that registration, and a switch the system
// refuses stays where it was and says why in an alert.
#include "screens/extensions/screens/StartupItemsViewController.h"

#include "engine/texts/StartupItemsLocalizable.h"
#include "toolkit/ui-kit/controls/Switch.h"
#include "engine/extensions/scanners/StartupItems.h"
#include "engine/extensions/startup/EnableItemManagerImp.h"
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/LoginItemPopover.h"
#include "screens/extensions/screens/ScreenSupport.h"
#include "screens/extensions/screens/StartupItemCells.h"
#include "screens/extensions/screens/tests/ScreenTestSupport.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "platform/Bundle.h"
#include "platform/LaunchdJobs.h"
#include "platform/LoginItemService.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// Both identifiers tie the tests together: SetUp writes them into the companions' Info.plist, the
// service turns them into entry paths, and cellOf compares them with the bundle identifier of each
// scanned item to pick a row.
const QString kHelperId = QStringLiteral("com.example.suite.helper");
const QString kMonitorId = QStringLiteral("com.example.suite.monitor");

// Builds an application with two companions on disk and declares it the main bundle. A test first
// puts the registrations into the state it wants, then calls showScreen, and then reaches the rows
// through cellOf. The main bundle path, the shared manager and one environment variable belong to
// the whole process, so TearDown has to put them back.
class StartupCompanionsTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        // The XDG configuration root is where autostart entries conventionally live. Moving it
        // into the fixture's folder comes before a test asks the service for an entry path.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        const QString suite = m_root + QStringLiteral("/Applications/Suite.app");
        bundle(suite, {{"CFBundleIdentifier", "com.example.suite"}, {"CFBundleExecutable", "Suite"}});
        for (const auto &[name, id] : {std::pair{QStringLiteral("SuiteHelper"), kHelperId}, std::pair{QStringLiteral("SuiteMonitor"), kMonitorId}}) {
            // macOS keeps an application's embedded login-item helpers in
            // Contents/Library/LoginItems, so the companions are nested there inside the suite and
            // not beside it.
            const QString companion = suite + QStringLiteral("/Contents/Library/LoginItems/") + name + QStringLiteral(".app");
            bundle(companion, {{"CFBundleIdentifier", id}, {"CFBundleExecutable", name}, {"CFBundleName", name}});
            // A companion that starts and ends at once.
            const QString executable = companion + QStringLiteral("/Contents/MacOS/") + name;
            purgo::test::writeFile(executable, "#!/bin/sh\nexit 0\n");
            // setPermissions replaces the whole set, so read and write are named again beside the
            // execute bit.
            QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        platform::Bundle::setMainBundlePath(suite);
        // The manager found here is kept for TearDown; the fresh one set next starts each test
        // without state from an earlier switch.
        m_manager = EnableItemManager::sharedManager();
        EnableItemManager::setSharedManager(std::make_shared<extensions::EnableItemManagerImp>());
    }
    void TearDown() override
    {
        closeAlerts();
        // The column view became a child of the window in showScreen, and a Qt parent deletes its
        // children. Letting go of the screen first keeps the window from deleting that view under
        // it.
        m_screen.reset();
        m_window.reset();
        EnableItemManager::setSharedManager(m_manager);
        platform::Bundle::setMainBundlePath(QString());
        // qgetenv gives a null array for a variable that was not set, and that case is undone by
        // unsetting it; setting it to an empty value would leave a different environment behind.
        if (m_oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
        ScreenFixture::TearDown();
    }

    // A failed ASSERT returns from this helper only. The calls are made in SetUp, where googletest
    // then skips the test body. The helper makes the MacOS folder and the property list, not the
    // executable.
    void bundle(const QString &path, const QVariantMap &info)
    {
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/MacOS")));
        ASSERT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info, platform::PropertyList::Format::Xml));
    }
    /// A registration written as the login-item service writes it.
    static void registerByHand(const QString &identifier)
    {
        // The path is asked of the service, so a test fixes the content of an entry but not its
        // folder or file name. A null or foreign identifier would simply name another entry.
        purgo::test::writeFile(platform::LoginItemService::autostartEntryPath(identifier),
                               "[Desktop Entry]\nType=Application\nExec=/bin/true\nX-Purgo-LoginItem=" + identifier.toUtf8() + "\n");
    }

    // Scans the fixture's own folders for real and shows the result. The tests change the disk
    // before calling this, so the first rows already reflect the registrations.
    void showScreen()
    {
        auto group = extensions::GenericExtGroup::create<extensions::StartupItemsExtGroup>(m_root + QStringLiteral("/Applications"),
                                                                                           m_home + QStringLiteral("/Library/LaunchAgents"));
        bool scanned = false;
        // The completion may come through the event loop, so the wait below has to keep processing
        // events; a plain sleep could block it.
        group->refreshWithCompletion([&] { scanned = true; });
        ASSERT_TRUE(waitFor([&] { return scanned; }));
        m_group = group;
        m_window = std::make_unique<QWidget>();
        m_window->resize(420, 640);
        // One recording host fills both host parameters. The group is handed over as a function
        // that reads m_group at the time of the call.
        m_screen = StartupItemsViewController::make(
            m_host, m_host, [this] { return m_group; },
            [](const extensions::GenericExtItemPtr &item) -> extensions::StartupItemControllerPtr {
                return extensions::StartupItemControllerImp::make(item);
            });
        m_screen->columnView()->setParent(m_window.get());
        m_screen->columnView()->setGeometry(0, 0, 420, 640);
        m_window->show();
        m_screen->applyFilter(true);
        processEvents();
    }
    // Gives a null pointer when no program row has the identifier. A switch can rebuild the rows,
    // so callers look the cell up again after it and do not keep an old pointer.
    StartupItemCell *cellOf(const QString &identifier) const
    {
        const auto &items = m_screen->items();
        for (size_t row = 0; row < items.size(); ++row) {
            // Headers are ruled out first, because only a program row is asked for its controller.
            if (items[row].isHeader() || items[row].controller->innerObject()->bundleID() != identifier)
                continue;
            return qobject_cast<StartupItemCell *>(m_screen->tableView()->viewAtColumn(0, int(row), true));
        }
        return nullptr;
    }
    // Processes events in slices of up to 20 ms until the condition holds or the patience runs
    // out. The condition is evaluated repeatedly and once more for the result, so it must have no
    // side effects.
    static bool waitFor(const std::function<bool()> &done, int patienceMs = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < patienceMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    static SystemAlert *shownAlert()
    {
        // A dismissed alert can still exist as a hidden top-level widget, hence the visibility
        // test beside the type test.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *alert = qobject_cast<SystemAlert *>(widget); alert && alert->isVisible())
                return alert;
        return nullptr;
    }
    static void closeAlerts()
    {
        // The loop ends because reject takes the alert off the screen and shownAlert then finds
        // the next one or none.
        while (SystemAlert *alert = shownAlert())
            alert->reject();
        processEvents();
    }

    QByteArray m_oldConfig;
    std::shared_ptr<EnableItemManager> m_manager;
    extensions::GenericExtGroupPtr m_group;
    std::shared_ptr<RecordingHost> m_host = std::make_shared<RecordingHost>();
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<StartupItemsViewController> m_screen;
};

TEST_F(StartupCompanionsTest, TheSwitchShowsTheRegistrationAndAClickChangesIt)
{
    // The helper is registered, the monitor is not; a stale job the launchd stand-in lists for
    // the monitor does not make it look registered.
    registerByHand(kHelperId);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(platform::LaunchdJobs::standInFilePath(platform::LaunchdJobs::Domain::user)).path()));
    ASSERT_TRUE(platform::PropertyList::writeFile(platform::LaunchdJobs::standInFilePath(platform::LaunchdJobs::Domain::user),
                                                  QVariantList{QVariantMap{{"Label", kMonitorId}}}, platform::PropertyList::Format::Xml));
    showScreen();
    StartupItemCell *helper = cellOf(kHelperId);
    StartupItemCell *monitor = cellOf(kMonitorId);
    ASSERT_NE(helper, nullptr);
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(helper->switcher()->isOn());
    EXPECT_FALSE(monitor->switcher()->isOn());
    grab(m_window.get(), QStringLiteral("startup-companions-helper-on-monitor-off"));

    struct Click
    {
        const char *what;
        QString identifier;
        bool registeredAfter;
    };
    // The steps build on each other, so their order matters. Helper and monitor go from on/off to
    // off/off, then off/on, then on/on, which is the state the last picture shows.
    for (const Click &click : {Click{"the registered helper is switched off", kHelperId, false},
                               Click{"the monitor is switched on", kMonitorId, true},
                               Click{"and the helper on again", kHelperId, true}}) {
        SCOPED_TRACE(click.what);
        StartupItemCell *cell = cellOf(click.identifier);
        ASSERT_NE(cell, nullptr);
        // The controller is held by shared pointer, so the wait does not depend on the cell
        // surviving a reload.
        const extensions::StartupItemControllerPtr item = cell->item();
        QTest::mouseClick(cell->switcher(), Qt::LeftButton, {}, cell->switcher()->rect().center());
        ASSERT_TRUE(waitFor([&] { return !item->isLoading(); }));
        processEvents();
        // The service and the switch are checked apart: the first proves that the registration
        // changed, the second that a freshly fetched cell shows it.
        EXPECT_EQ(platform::LoginItemService::isRegistered(click.identifier), click.registeredAfter);
        EXPECT_EQ(cellOf(click.identifier)->switcher()->isOn(), click.registeredAfter);
        EXPECT_EQ(shownAlert(), nullptr) << "a switch that took effect says nothing";
        // A popover left open would stand over the window during the next click.
        if (m_screen->popover())
            m_screen->popover()->close();
        processEvents();
    }
    grab(m_window.get(), QStringLiteral("startup-companions-both-on"));
}

TEST_F(StartupCompanionsTest, ASwitchTheSystemRefusesStaysAndSaysWhy)
{
    // The monitor's entry cannot be written: a folder stands in its place, which stops root as
    // well.
    ASSERT_TRUE(QDir().mkpath(platform::LoginItemService::autostartEntryPath(kMonitorId)));
    showScreen();
    StartupItemCell *monitor = cellOf(kMonitorId);
    ASSERT_NE(monitor, nullptr);
    EXPECT_FALSE(monitor->switcher()->isOn());
    const extensions::StartupItemControllerPtr item = monitor->item();

    QTest::mouseClick(monitor->switcher(), Qt::LeftButton, {}, monitor->switcher()->rect().center());
    // Both conditions are awaited together, since the end of loading does not by itself mean that
    // the alert is already up.
    ASSERT_TRUE(waitFor([&] { return !item->isLoading() && shownAlert(); }));
    processEvents();
    // Something does exist at the entry's path, namely the folder, so this also shows that mere
    // existence does not count as a registration.
    EXPECT_FALSE(platform::LoginItemService::isRegistered(kMonitorId));
    EXPECT_FALSE(cellOf(kMonitorId)->switcher()->isOn()) << "the switch shows what is true";
    SystemAlert *alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), StartupItemsLocalizable::switchOnFailedTitle(item->name()));
    // The text has to name the blocked path, which lets the user find what is in the way.
    EXPECT_TRUE(alert->informativeText().contains(platform::LoginItemService::autostartEntryPath(kMonitorId)))
        << alert->informativeText().toStdString();
    save(withPopup(m_window.get(), alert), QStringLiteral("startup-companions-switch-refused"));
    closeAlerts();
}

TEST_F(StartupCompanionsTest, ASwitchMadeForARemovalThatDoesNotTakeEffectRaisesNoAlert)
{
    // The same refusal as above, met by the switch a removal makes for the item of the
    // application it removes: the removal's own result reports, no alert comes up over it.
    ASSERT_TRUE(QDir().mkpath(platform::LoginItemService::autostartEntryPath(kMonitorId)));
    showScreen();
    StartupItemCell *monitor = cellOf(kMonitorId);
    ASSERT_NE(monitor, nullptr);
    // The row's own controller is left aside here; only its model is taken, in the form that the
    // removal works with.
    const auto model = std::dynamic_pointer_cast<PreUninstallStartupItem>(monitor->item()->innerObject());
    ASSERT_NE(model, nullptr);
    const PreUninstallStartupItemSwitchPtr controller =
        extensions::StartupPreUninstallItems({}).makeController(model);
    ASSERT_NE(controller, nullptr);
    // A real host window is passed, so an alert would have somewhere to appear and its absence
    // means something.
    controller->setEnabledStateWithWindow(screens::alertHostFor(m_window.get()), true);
    ASSERT_TRUE(waitFor([&] { return !controller->isLoading(); }));
    // Absence cannot be awaited with a condition, so a fixed time passes while qWait keeps events
    // running.
    QTest::qWait(300); // an alert would come up through the main loop
    EXPECT_FALSE(platform::LoginItemService::isRegistered(kMonitorId));
    EXPECT_EQ(shownAlert(), nullptr);
    closeAlerts();
}

} // namespace
} // namespace purgo::test
