/*
 * Checks how a startup item's controller turns a request to switch into a call on the right
 * service, shows a loading state until the answer comes, and records the outcome in the history.
 * Fakes take the place of the shared services, so a test decides when a switch ends and with what
 * result. SetUp installs them and a main bundle before an item or controller is made, and TearDown
 * waits for log work before it takes them away. The history is checked by reading the JSON logs
 * back from disk, the notices by the pairs of loading and enabled that a listener saw.
 */
#include "engine/extensions/startup/StartupItemController.h"

#include "engine/extensions/startup/tests/StartupFixture.h"
#include "engine/apps/SessionLoginItems.h"
#include "engine/history/log/LogDocuments.h"
#include "engine/history/log/QOLog.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "engine/removal-protocols/UnifiedRemoveWorkers.h"

#include "platform/tests/EventLoopWait.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace purgo::extensions {
namespace {

// An item counts as one of the suite's own when its bundle identifier matches one of these two,
// which FakeSwitches hands out.
const QString kMonitorId = QStringLiteral("com.quillory.Purgo-Tri-Monitor");
const QString kHelperId = QStringLiteral("com.quillory.Purgo-Tri-UIHelper");


/// Holds each switch until the test finishes it as the real manager would: the item takes the
/// outcome as its state, then the completion runs.
class HeldManager final : public EnableItemManager
{
public:
    // One switch as the controller asked for it. `what` tells which pair of methods it came
    // through, "login" or "agent", and the completion is kept so that finish() can run it later.
    struct Call
    {
        QString what;
        GenericExtItemInterfacePtr item;
        bool enable = false;
        Completion completion;
    };
    // These overrides only record. Nothing changes on the item until finish(), which lets a test
    // look at the loading state in between.
    void enableSandboxedLoginItem(const GenericExtItemInterfacePtr &item, Completion c) override { hold("login", item, true, c); }
    void disableSandboxedLoginItem(const GenericExtItemInterfacePtr &item, Completion c) override { hold("login", item, false, c); }
    void enableLaunchAgentItem(const GenericExtItemInterfacePtr &item, Completion c) override { hold("agent", item, true, c); }
    void disableLaunchAgentItem(const GenericExtItemInterfacePtr &item, Completion c) override { hold("agent", item, false, c); }

    // Ends the most recent switch; earlier ones stay held. A success gives the item the state
    // asked for and a failure the opposite: a failed disable sets true, a failed enable sets
    // false. The entry is not removed, so calls.size() counts the switches since the test began.
    void finish(bool success)
    {
        // A failed ASSERT returns from this helper only; the test body goes on after it.
        ASSERT_FALSE(calls.empty());
        // A copy, because the completion may lead to another switch, whose push_back could move
        // the vector's elements while this one is in use.
        Call call = calls.back();
        const auto model = std::dynamic_pointer_cast<GenericExtItem>(call.item);
        // The item must be a GenericExtItem, as the cast is used without a null test. Its state is
        // set before the completion runs, so the controller finds the outcome on the item when it
        // is told.
        model->setIsEnabled(call.enable ? success : !success);
        call.completion(success);
    }
    std::vector<Call> calls;

private:
    void hold(const char *what, const GenericExtItemInterfacePtr &item, bool enable, Completion c)
    {
        calls.push_back({QString::fromLatin1(what), item, enable, std::move(c)});
    }
};

// Logs the switches asked for and changes no state by itself. The test sets monitorOn or helperOn
// to what a real switch would have reached and then reports it, through monitorDone for the
// monitor and tellHelper() for the helper.
class FakeSwitches final : public SuiteLoginItemSwitches
{
public:
    QString monitorBundleID() const override { return kMonitorId; }
    bool isMonitorActivated() const override { return monitorOn; }
    void setMonitorActivated(bool on, const std::shared_ptr<AlertSheetHost> &, bool offerMove,
                             std::function<void(MonitorResult)> done) override
    {
        log << QStringLiteral("monitor %1 offer=%2").arg(on).arg(offerMove);
        // Only the latest callback is kept; a second request would replace one that has not run
        // yet.
        monitorDone = std::move(done);
    }
    QString helperBundleID() const override { return kHelperId; }
    bool isHelperEnabled() const override { return helperOn; }
    void changeHelperState(bool enable, bool offerMove) override
    {
        log << QStringLiteral("helper %1 offer=%2").arg(enable).arg(offerMove);
    }
    void addHelperListener(const std::weak_ptr<HelperListener> &listener) override { listeners.push_back(listener); }
    void removeHelperListener(const HelperListener *listener) override
    {
        // Entries are compared by the object they still lead to. One whose listener is gone locks
        // to null, so it does not match a live listener and stays in the list, where tellHelper()
        // passes over it.
        std::erase_if(listeners, [listener](const auto &entry) { return entry.lock().get() == listener; });
    }
    // True reports that the helper's switch has ended, false only that its state changed. The
    // tests expect the controller to read the state after false but to keep loading until true.
    void tellHelper(bool ended)
    {
        for (const auto &entry : listeners)
            if (const auto listener = entry.lock())
                ended ? listener->helperSwitchDidEnd() : listener->helperStateDidChange();
    }

    bool monitorOn = false;
    bool helperOn = false;
    QStringList log;
    std::function<void(MonitorResult)> monitorDone;
    std::vector<std::weak_ptr<HelperListener>> listeners;
};

// Answers at once, inside the call, so loading is over when the controller's switch method
// returns. `item` has to be set first: both methods write the outcome to it and do not look at the
// item passed in.
class FakeRemover final : public UnifiedLoginItemRemover
{
public:
    void removeItem(const UnifiedRemoveLoginItemPtr &, Completion completion) override
    {
        log << "remove";
        // The reverse of addItem(): a removal that succeeds turns the item off, one that fails
        // leaves it on.
        item->setIsEnabled(!succeed);
        completion(succeed);
    }
    void addItem(const LoginItemExtItemInterfacePtr &, Completion completion) override
    {
        log << "add";
        item->setIsEnabled(succeed);
        completion(succeed);
    }
    std::shared_ptr<GenericExtItem> item;
    bool succeed = true;
    QStringList log;
};

// Reads the controller from inside the notice, so a pair shows what an observer would find at that
// moment, and the order of the pairs is the order of the changes.
class Listener final : public StartupItemControllerListener
{
public:
    void startupItemControllerStateDidChange(StartupItemController &controller) override
    {
        ++told;
        seen.push_back({controller.isLoading(), controller.enabled()});
    }
    int told = 0;
    std::vector<std::pair<bool, bool>> seen; // loading, enabled
};

/// A tree with a main bundle (for the history's folder), a held `EnableItemManager` and the
/// suite's fake switches installed.
class StartupItemControllerTest : public test::StartupFixture
{
protected:
    void SetUp() override
    {
        test::StartupFixture::SetUp();
        const QString bundle = m_root + QStringLiteral("/Purgo.app");
        writePlist(bundle + QStringLiteral("/Contents/Info.plist"),
                   QVariantMap{{"CFBundleIdentifier", "com.quillory.Purgo-Tri"}, {"CFBundleName", "Purgo"},
                               {"CFBundleShortVersionString", "8.6"}, {"CFBundleVersion", "840"}});
        platform::Bundle::setMainBundlePath(bundle);
        // A version from 13 on, so the suite's own login items are handled like others unless a
        // test sets an older one.
        setSystemVersion(QStringLiteral("14.4"));
        EnableItemManager::setSharedManager(m_manager);
        SuiteLoginItemSwitches::setShared(m_switches);
    }
    void TearDown() override
    {
        // Waits before anything is reset, so that log work still running finds the main bundle on
        // which the history's folder depends. The nulls then keep a later test from reaching this
        // test's fakes.
        Log::waitForPendingWork(20000);
        EnableItemManager::setSharedManager(nullptr);
        SuiteLoginItemSwitches::setShared(nullptr);
        UnifiedLoginItemRemover::setShared(nullptr);
        platform::Bundle::setMainBundlePath({});
        test::StartupFixture::TearDown();
    }

    std::shared_ptr<LaunchAgentExtItem> agent(bool enabled)
    {
        return makeAgent(m_home + QStringLiteral("/Library/LaunchAgents/com.example.agent.plist"), enabled);
    }
    /// A login item inside an application whose login-item bundle carries `identifier`.
    std::shared_ptr<LoginItemExtItem> loginItem(const QString &identifier, bool enabled)
    {
        const QString app = m_root + QStringLiteral("/Applications/Purgo.app");
        // For "com.example.helper" the inner bundle is
        // Purgo.app/Contents/Library/LoginItems/com.example.helper.app. Only this inner bundle
        // gets an Info.plist here, and it carries the identifier.
        const QString inner = app + QStringLiteral("/Contents/Library/LoginItems/") + identifier + QStringLiteral(".app");
        writePlist(inner + QStringLiteral("/Contents/Info.plist"), QVariantMap{{"CFBundleIdentifier", identifier}});
        auto item = std::make_shared<LoginItemExtItem>(m_group);
        item->initSandboxed(enabled, app, inner, false);
        item->setIsEnabled(enabled);
        // The controller leaves an item alone that cannot be disabled, so tests that switch this
        // one depend on the flag.
        item->setCanBeDisabled(true);
        return item;
    }

    /// The custom changes the history's logs hold, as "type path".
    QStringList historyEntries()
    {
        // Entries may still be on their way to disk, and reading too early could miss one. EXPECT
        // is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(Log::waitForPendingWork(20000));
        QStringList entries;
        const auto folder = QOLog::shared()->logFolderPath();
        if (!folder)
            return entries;
        // Files come in name order and the entries of one file in their stored order. A file that
        // is not JSON gives an empty object and so adds nothing.
        for (const QString &name : QDir(*folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
            const QJsonObject log = QJsonDocument::fromJson(purgo::test::readFile(*folder + QLatin1Char('/') + name)).object();
            for (const QJsonValue &entry : log.value(QStringLiteral("custom_changes")).toArray())
                entries << entry.toObject().value(QStringLiteral("type")).toString() + QLatin1Char(' ')
                               + entry.toObject().value(QStringLiteral("path")).toString();
        }
        return entries;
    }

    // googletest makes a new fixture object for each test, so the recorded calls and logs start
    // empty.
    std::shared_ptr<HeldManager> m_manager = std::make_shared<HeldManager>();
    std::shared_ptr<FakeSwitches> m_switches = std::make_shared<FakeSwitches>();
};

// Follows one launch agent through a disable that works, an enable that fails, a change made on
// the item itself and a switch that is refused. The counts build on one another, so the order of
// the steps matters.
TEST_F(StartupItemControllerTest, ASwitchRunsWithALoadingStateAndWritesTheHistoryOnceItTookEffect)
{
    const auto item = agent(true);
    const auto controller = StartupItemControllerImp::make(item);
    const auto listener = std::make_shared<Listener>();
    controller->addListener(listener);
    int loadingChanges = 0;
    controller->setOnLoadingChanged([&] { ++loadingChanges; });

    controller->switchEnabledWithWindow(nullptr);
    ASSERT_EQ(m_manager->calls.size(), 1u);
    EXPECT_FALSE(m_manager->calls[0].enable);
    EXPECT_TRUE(controller->isLoading());
    EXPECT_FALSE(controller->enabled()) << "off while loading, whatever the item says";
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(controller->isValueWasChangedInAppByUser());
    EXPECT_EQ(loadingChanges, 1);

    // A second request while the first runs is ignored.
    controller->switchEnabledWithWindow(nullptr);
    // Asking for a named state is blocked by the running switch just as toggling is, so the
    // manager still has one call.
    controller->setEnabledStateWithWindow(nullptr, true);
    EXPECT_EQ(m_manager->calls.size(), 1u);

    m_manager->finish(true);
    EXPECT_FALSE(controller->isLoading());
    EXPECT_FALSE(controller->enabled());
    EXPECT_EQ(loadingChanges, 2);
    ASSERT_FALSE(listener->seen.empty());
    // Only the first and the last notice are pinned, which leaves the number in between open. The
    // first pair is loading and shown as off, the last is at rest and off.
    EXPECT_EQ(listener->seen.front(), std::make_pair(true, false));
    EXPECT_EQ(listener->seen.back(), std::make_pair(false, false));
    const QString path = m_home + QStringLiteral("/Library/LaunchAgents/com.example.agent.plist");
    EXPECT_EQ(historyEntries(), QStringList({"startupProgram_disable " + path}));

    // After loading went off it switches again; a switch that failed writes nothing.
    controller->switchEnabledWithWindow(nullptr);
    ASSERT_EQ(m_manager->calls.size(), 2u);
    EXPECT_TRUE(m_manager->calls[1].enable);
    m_manager->finish(false);
    EXPECT_FALSE(controller->isLoading());
    EXPECT_FALSE(controller->enabled());
    EXPECT_EQ(historyEntries().size(), 1);

    // The item's own changes reach the listeners.
    const int before = listener->told;
    // Set on the item and not through the controller, so the one further notice shows that the
    // controller watches its item.
    item->setIsEnabled(true);
    EXPECT_EQ(listener->told, before + 1);
    EXPECT_TRUE(controller->enabled());

    // An item that cannot be switched is left alone.
    item->setCanBeDisabled(false);
    controller->switchEnabledWithWindow(nullptr);
    EXPECT_EQ(m_manager->calls.size(), 2u);
    EXPECT_FALSE(controller->isLoading());
}

TEST_F(StartupItemControllerTest, ValuesComeFromTheItem)
{
    const auto item = agent(true);
    const auto controller = StartupItemControllerImp::make(item);
    EXPECT_EQ(controller->kind(), StartupItemsExtGroupItemKind::launchAgent);
    EXPECT_EQ(controller->itemDescription(), StartupItemsExtGroup::kindDescription(StartupItemsExtGroupItemKind::launchAgent));
    EXPECT_EQ(controller->name(), "com.example.agent");
    EXPECT_EQ(controller->innerObject(), item);
    EXPECT_EQ(controller->path(), m_home + QStringLiteral("/Library/LaunchAgents/com.example.agent.plist"));
    EXPECT_TRUE(controller->creationDate().has_value());
    EXPECT_EQ(controller->size(), 0) << "not measured yet";
    // The same controller gives 0 before the measurement is delivered and 4096 after it, so the
    // size is not fixed when the controller is made.
    ASSERT_TRUE(deliverSize(*item->executablePath(), 4096));
    EXPECT_EQ(controller->size(), 4096);
    EXPECT_FALSE(controller->parentApplicationName());

    auto bare = std::make_shared<LaunchAgentExtItem>(m_group);
    const auto unnamed = StartupItemControllerImp::make(bare);
    // QString treats null and empty as equal, so either would pass here.
    EXPECT_EQ(unnamed->name(), QString());
    EXPECT_FALSE(unnamed->creationDate()) << "no file";
    // This path leads to no file. Together with the check before it, a missing path and a missing
    // file both have to give no date.
    bare->setExecutablePath(m_home + QStringLiteral("/gone.plist"));
    EXPECT_FALSE(unnamed->creationDate());

    const auto login = loginItem(QStringLiteral("com.example.helper"), false);
    EXPECT_EQ(StartupItemControllerImp::make(login)->parentApplicationName(), "Purgo");
}

// Drives the monitor and the helper through the suite's switches under 12.6, then the same two
// controllers through the manager under 13.0. As the controllers are not made again, the version
// has to be looked at when a request comes and not once at construction.
TEST_F(StartupItemControllerTest, TheSuitesOwnLoginItemsUseTheirSwitchesBeforeMacOS13Only)
{
    // Before macOS 13, the monitor without a window: loading on and off, nothing switched.
    setSystemVersion(QStringLiteral("12.6"));
    // The identifier is in upper case here, while monitorBundleID() gives it in mixed case, so the
    // match has to ignore case.
    const auto monitor = loginItem(kMonitorId.toUpper(), false);
    const auto monitorController = StartupItemControllerImp::make(monitor);
    const auto listener = std::make_shared<Listener>();
    monitorController->addListener(listener);
    monitorController->setEnabledStateWithWindow(nullptr, true);
    // Both notices, loading on and loading off, must come within the call, since nothing runs the
    // event loop in between.
    EXPECT_EQ(listener->told, 2);
    EXPECT_FALSE(monitorController->isLoading());
    EXPECT_TRUE(m_switches->log.isEmpty());

    // With a window the activator switches; "not changed" reads its real state back.
    const auto window = std::shared_ptr<AlertSheetHost>(reinterpret_cast<AlertSheetHost *>(0x1), [](AlertSheetHost *) {});
    monitorController->setEnabledStateWithWindow(window, true);
    EXPECT_EQ(m_switches->log, QStringList({"monitor 1 offer=1"}));
    EXPECT_TRUE(monitorController->isLoading());
    // Set before the callback, because on "not changed" the controller asks isMonitorActivated()
    // and gives the item that answer: the item was off and ends up on.
    m_switches->monitorOn = true;
    m_switches->monitorDone(SuiteLoginItemSwitches::MonitorResult::notChanged);
    ASSERT_TRUE(purgo::test::spinUntil([&] { return !monitorController->isLoading(); }));
    EXPECT_TRUE(monitor->isEnabled());
    // The activator's notice re-reads the state.
    m_switches->monitorOn = false;
    // No switch is under way at this point, so the item can only go off because of the notice.
    platform::NotificationCenter::defaultCenter().post(SuiteLoginItemSwitches::monitorValueChangedNotification);
    ASSERT_TRUE(purgo::test::spinUntil([&] { return !monitor->isEnabled(); }));

    // The helper: loading stays on until its switch ends.
    const auto helper = loginItem(kHelperId, false);
    const auto helperController = StartupItemControllerImp::make(helper);
    // Unlike the monitor, the helper is switched without a window.
    helperController->switchEnabledWithWindow(nullptr);
    EXPECT_EQ(m_switches->log.last(), "helper 1 offer=1");
    EXPECT_TRUE(helperController->isLoading());
    m_switches->helperOn = true;
    m_switches->tellHelper(false);
    ASSERT_TRUE(purgo::test::spinUntil([&] { return helper->isEnabled(); }));
    EXPECT_TRUE(helperController->isLoading());
    // Loading has to end within this call, so the next check does not wait.
    m_switches->tellHelper(true);
    EXPECT_FALSE(helperController->isLoading());
    EXPECT_TRUE(m_manager->calls.empty());
    EXPECT_TRUE(historyEntries().isEmpty()) << "the suite's own switches write no history";

    // From macOS 13 on both are login items like any other.
    setSystemVersion(QStringLiteral("13.0"));
    m_switches->log.clear();
    // The monitor is off and the helper is on by now, so both requests ask for a real change.
    monitorController->setEnabledStateWithWindow(window, true);
    helperController->setEnabledStateWithWindow(nullptr, false);
    ASSERT_EQ(m_manager->calls.size(), 2u);
    EXPECT_EQ(m_manager->calls[0].what, "login");
    EXPECT_EQ(m_manager->calls[1].what, "login");
    EXPECT_TRUE(m_switches->log.isEmpty());
    // Ends only the last call, the helper's. The monitor's stays held, so one history entry is
    // expected and not two.
    m_manager->finish(true);
    // Named after the companion switched, not the application that holds it.
    EXPECT_EQ(historyEntries(), QStringList({"startupProgram_disable " + *helper->executablePath()}));
    // Gives the check before it its meaning: with equal paths it could not tell which of the two
    // the history used.
    EXPECT_NE(*helper->executablePath(), *helper->displayPath());
}

// Covers an item that is switched by a remove or an add on the remover instead of by the manager,
// and then a controller made for one item of the list a removal works on.
TEST_F(StartupItemControllerTest, SessionLoginItemsGoThroughTheRemoverAndTheSwitchBeforeARemovalGetsControllers)
{
    auto item = std::make_shared<LoginItemExtItem>(m_group);
    item->initNonSandboxed(true, QStringLiteral("Note Pad.app"));
    item->setExecutablePath(m_root + QStringLiteral("/Applications/Note Pad.app"));
    item->setLoginItemRecord(std::make_shared<const SessionLoginItemRecord>());
    const auto remover = std::make_shared<FakeRemover>();
    remover->item = item;
    UnifiedLoginItemRemover::setShared(remover);

    const auto controller = StartupItemControllerImp::make(item);
    // Two switches in a row both count, as the fake answers within the call and loading is off
    // again before the second. The item goes from on to off with "remove" and back to on with
    // "add".
    controller->switchEnabledWithWindow(nullptr);
    controller->switchEnabledWithWindow(nullptr);
    EXPECT_EQ(remover->log, QStringList({"remove", "add"}));
    EXPECT_TRUE(item->isEnabled());
    QStringList entries = historyEntries();
    entries.sort(); // logs of one second have no order
    EXPECT_EQ(entries, QStringList({"startupProgram_user_login_disable " + *item->displayPath(),
                                    "startupProgram_user_login_enable " + *item->displayPath()}));

    // A session login item is also managed in the system's settings, with a loading state.
    ASSERT_TRUE(controller->shouldManageInSystemPreferences());
    const auto listener = std::make_shared<Listener>();
    // Added only now, so the pairs hold nothing of the two switches before.
    controller->addListener(listener);
    controller->manageInSystemPreferencesWithDialogueWindow(nullptr);
    // The item is on before the call, reads as off while loading and as on again afterwards.
    EXPECT_EQ(listener->seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));

    // The switch before a removal: the group's startup items, each with its controller.
    const auto launchAgent = agent(true);
    StartupPreUninstallItems items([&] { return std::vector<std::shared_ptr<GenericExtItem>>{launchAgent, item}; });
    const auto all = items.allItems();
    ASSERT_EQ(all.size(), 2);
    // The launch agent is first in the callback's list and has to be first here too, since its
    // state is checked at the end.
    const auto uninstallSwitch = items.makeController(all.first());
    ASSERT_TRUE(uninstallSwitch);
    int changes = 0;
    uninstallSwitch->setOnLoadingChanged([&] { ++changes; });
    uninstallSwitch->setEnabledStateWithWindow(nullptr, false);
    EXPECT_TRUE(uninstallSwitch->isLoading());
    // The remover is still installed, yet the launch agent's switch is held by the manager: the
    // kind of item decides the service.
    m_manager->finish(true);
    EXPECT_FALSE(uninstallSwitch->isLoading());
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(launchAgent->isEnabled());
}

} // namespace
} // namespace purgo::extensions
