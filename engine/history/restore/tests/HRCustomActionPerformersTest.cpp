// The rows' context actions: a removed file's menu per status, what "Restore" and "Show
// Restored File in Finder" do, a startup program's menu per state, switching a program that the
// model shows and one it does not (the log written only once the switch happened), and the
// performer chosen for each kind of row.
#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/apps/SessionLoginItems.h"
#include "engine/history/restore/HRCustomActionPerformers.h"
#include "engine/history/restore/HRDockBarActionPerformer.h"
#include "platform/NotificationCenter.h"
#include "engine/removal-protocols/UnifiedRemoveWorkers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

namespace purgo {

/// A stand-in file manager on the session bus that records what it was asked to show.
class HistoryFakeFileManager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Grows by one URI for each item asked for, in call order. The test clears it between its two
    // phases, so a leftover entry can't pass for a new request.
    QStringList shown;

public slots:
    // Qt derives the D-Bus method from this slot's name and parameter types. A string list
    // followed by a string must stay as they are, or a caller's message no longer matches the slot
    // and `shown` stays empty.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

namespace {

using Reason = HRRestorationNotAvailableReason;

/// A startup program of the model, switched by hand.
class FakeExtItem final : public GenericExtItemInterface, public LoginItemExtItemInterface
{
public:
    // `sandboxed` decides something only for the login item kind in these tests: true leads to the
    // enabler, false to the remover.
    FakeExtItem(Kind kind, bool enabled, bool sandboxed = false) : m_kind(kind), m_sandboxed(sandboxed), m_enabled(enabled) {}
    Kind extItemKind() const override { return m_kind; }
    std::optional<QString> displayPath() const override { return path; }
    std::optional<QString> bundleID() const override { return std::nullopt; }
    bool isSandboxedLoginItem() const override { return m_sandboxed; }
    bool isEnabled() const override { return m_enabled; }
    // Listeners are dropped, so a state change is announced to nobody. Code that needs the current
    // state has to read `isEnabled()` again.
    void addListener(const std::weak_ptr<GenericExtItemListenerInterface> &) override {}
    void removeListener(const GenericExtItemListenerInterface *) override {}
    std::shared_ptr<const SessionLoginItemRecord> loginItemRecord() const override { return nullptr; }
    std::optional<QString> nonSandboxedLoginItemName() const override { return QStringLiteral("Helper"); }
    QString nonSandboxedLoginItemIconImage() const override { return {}; }
    std::optional<QString> executablePath() const override { return path; }
    QString name() const override { return QStringLiteral("Helper"); }
    std::int32_t removeDisplayItemType() const override { return 3; }
    bool isRemoved() const override { return false; }
    // Called by `FakeEnableItemManager::record` to play a switch that worked. The remover fake
    // doesn't call it, so an item sent there keeps its state.
    void setIsEnabled(bool enabled) override { m_enabled = enabled; }
    void notifyListenersThatItemRemoved() override {}

    // Public so that a test can build the log from the same path that the item reports, as in
    // `create(false, on->path, on, false)`.
    QString path = QStringLiteral("/Applications/Helper.app");

private:
    const Kind m_kind;
    const bool m_sandboxed;
    bool m_enabled;
};

// Keeps what the code under test sets on a login item built from a path alone, so that the test
// can read it back. State and name come from the constructor; path, record and sandbox flag arrive
// later through the setters.
class FakeDetachedItem final : public HRDetachedLoginItem
{
public:
    FakeDetachedItem(bool enabled, QString name) : m_enabled(enabled), m_name(std::move(name)) {}
    Kind extItemKind() const override { return Kind::loginItem; }
    std::optional<QString> displayPath() const override { return m_path; }
    std::optional<QString> bundleID() const override { return std::nullopt; }
    bool isSandboxedLoginItem() const override { return m_sandboxed; }
    bool isEnabled() const override { return m_enabled; }
    void addListener(const std::weak_ptr<GenericExtItemListenerInterface> &) override {}
    void removeListener(const GenericExtItemListenerInterface *) override {}
    std::shared_ptr<const SessionLoginItemRecord> loginItemRecord() const override { return m_record; }
    std::optional<QString> nonSandboxedLoginItemName() const override { return m_name; }
    QString nonSandboxedLoginItemIconImage() const override { return {}; }
    std::optional<QString> executablePath() const override { return m_path; }
    QString name() const override { return m_name; }
    std::int32_t removeDisplayItemType() const override { return 3; }
    bool isRemoved() const override { return false; }
    void setIsEnabled(bool enabled) override { m_enabled = enabled; }
    void notifyListenersThatItemRemoved() override {}
    void setExecutablePath(const QString &path) override { m_path = path; }
    void setIconImage(const QImage &) override {}
    // Shares ownership of the record, so it can still be read after the code that built it has
    // returned.
    void setLoginItemRecord(std::shared_ptr<const SessionLoginItemRecord> record) override { m_record = std::move(record); }
    void setSandboxedLoginItem(bool sandboxed) override { m_sandboxed = sandboxed; }
    void setCanBeDisabled(bool) override {}

private:
    bool m_enabled;
    QString m_name;
    QString m_path;
    // Starts as true on purpose. The test expects false, which it can see only if the code under
    // test called `setSandboxedLoginItem(false)`; a default of false would let a forgotten call
    // pass.
    bool m_sandboxed = true;
    std::shared_ptr<const SessionLoginItemRecord> m_record;
};

// Hands out detached items and keeps hold of the newest one, which gives the test access to an
// object that the code under test otherwise creates for itself.
class FakeStartupItemFactory final : public StartupItemFactory
{
public:
    ExtGroupInterfacePtr makeDetachedGroup() override { return std::make_shared<Group>(); }
    // The group is ignored, while state and name are passed on unchanged. Another call replaces
    // `made`, so it refers to the latest item.
    HRDetachedLoginItemPtr makeNonSandboxedLoginItem(const ExtGroupInterfacePtr &, bool enabled, const QString &name) override
    {
        made = std::make_shared<FakeDetachedItem>(enabled, name);
        return made;
    }
    // Null until the first request, which is how the test tells that an item was built at all.
    std::shared_ptr<FakeDetachedItem> made;

private:
    class Group final : public ExtGroupInterface
    {
    public:
        // The detached group holds no items, so every lookup in it finds nothing.
        GenericExtItemInterfacePtr findItemWithDisplayPath(const QString &, const std::optional<QString> &) const override
        {
            return nullptr;
        }
    };
};

/// Records the login-item requests; answers when told.
class FakeLoginItemRemover final : public UnifiedLoginItemRemover
{
public:
    // Stores the completion instead of running it, which lets a test look at the state between
    // request and answer. A second request before `answer` would overwrite the first completion,
    // which then would not run.
    void removeItem(const UnifiedRemoveLoginItemPtr &item, Completion completion) override
    {
        calls << QStringLiteral("remove");
        removed = item;
        pending = std::move(completion);
    }
    // The item's name goes into the entry, so one comparison checks both the kind of request and
    // the name worked out from the path, as in "add:Sync Helper".
    void addItem(const LoginItemExtItemInterfacePtr &item, Completion completion) override
    {
        calls << QStringLiteral("add:") + item->name();
        pending = std::move(completion);
    }
    // Ends the waiting request with the given result; without one it does nothing.
    void answer(bool success)
    {
        // `pending` is emptied before the completion runs. A completion that starts a new request
        // can therefore store its own without losing it, and a second `answer` can't run the same
        // one twice.
        if (pending)
            std::exchange(pending, {})(success);
    }
    QStringList calls;
    UnifiedRemoveLoginItemPtr removed;
    Completion pending;
};

// Answers inside the call, unlike the login item remover's fake. A test can check the calls and
// the item's state as soon as the switch returns, without an `answer` step.
class FakeEnableItemManager final : public EnableItemManager
{
public:
    void enableSandboxedLoginItem(const GenericExtItemInterfacePtr &item, Completion completion) override
    {
        record(QStringLiteral("enableSandboxed"), item, true, std::move(completion));
    }
    void disableSandboxedLoginItem(const GenericExtItemInterfacePtr &item, Completion completion) override
    {
        record(QStringLiteral("disableSandboxed"), item, false, std::move(completion));
    }
    void enableLaunchAgentItem(const GenericExtItemInterfacePtr &item, Completion completion) override
    {
        record(QStringLiteral("enableAgent"), item, true, std::move(completion));
    }
    void disableLaunchAgentItem(const GenericExtItemInterfacePtr &item, Completion completion) override
    {
        record(QStringLiteral("disableAgent"), item, false, std::move(completion));
    }
    QStringList calls;
    // Set to false to play a switch that was refused: the call is still recorded, the item keeps
    // its state and the completion gets false.
    bool succeed = true;

private:
    // Common path of the four requests. The item must be a `FakeExtItem` when `succeed` is true,
    // since the cast result is used unchecked.
    void record(const QString &call, const GenericExtItemInterfacePtr &item, bool state, Completion completion)
    {
        calls << call;
        // The state changes before the completion runs, so a completion that reads `isEnabled()`
        // sees the new value.
        if (succeed)
            std::dynamic_pointer_cast<FakeExtItem>(item)->setIsEnabled(state);
        completion(succeed);
    }
};

// Puts fakes in the three shared slots that the performers go through, so that no test here
// switches a real startup program.
class HRCustomActionPerformersTest : public test::LogFixture
{
protected:
    void SetUp() override
    {
        test::LogFixture::SetUp();
        UnifiedLoginItemRemover::setShared(m_remover);
        EnableItemManager::setSharedManager(m_enabler);
        StartupItemFactory::setShared(m_factory);
    }
    void TearDown() override
    {
        // The shared slots outlive the fixture. They are cleared here so that a later test doesn't
        // reach this one's fakes and their recorded calls.
        UnifiedLoginItemRemover::setShared(nullptr);
        EnableItemManager::setSharedManager(nullptr);
        StartupItemFactory::setShared(nullptr);
        test::LogFixture::TearDown();
    }
    /// The custom-action logs written so far.
    QStringList customLogs() const
    {
        // Flushes before listing, so that the files counted include the writes queued up to this
        // point.
        flushLogs();
        QStringList texts;
        // Gives one text per log file. The size of the list is therefore the number of files,
        // which the tests compare with the number of switches that succeeded.
        for (const QString &name : logFiles())
            texts << QString::fromUtf8(readLog(name));
        return texts;
    }

    // GoogleTest builds a new fixture for each test, so the three fakes start with empty call
    // lists and the counts below begin at zero.
    std::shared_ptr<FakeLoginItemRemover> m_remover = std::make_shared<FakeLoginItemRemover>();
    std::shared_ptr<FakeEnableItemManager> m_enabler = std::make_shared<FakeEnableItemManager>();
    std::shared_ptr<FakeStartupItemFactory> m_factory = std::make_shared<FakeStartupItemFactory>();
};

TEST_F(HRCustomActionPerformersTest, ARemovedFilesMenuFollowsItsStatus)
{
    struct Row
    {
        const char *name;
        HRRemovalLogStatus status;
        // Null means that the row expects no menu; `action` is then null too and isn't read.
        const char *title;
        const char *action;
    };
    // A failed restore offers "Restore" again, while an item that is not available offers nothing:
    // the first can be retried, the second can't.
    const Row rows[] = {
        {"can be restored", HRRemovalLogStatus::canBeRestored(), "Restore", "restore"},
        {"restore failed", HRRemovalLogStatus::restorationCompletedWithError(HRRemovalLogStatusError::permissionDenied), "Restore", "restore"},
        {"restored", HRRemovalLogStatus::restored(), "Show Restored File in Finder", "showInFinder"},
        {"not available", HRRemovalLogStatus::restorationNotAvailable(Reason::sourceNotAvailable), nullptr, nullptr},
        {"undefined", HRRemovalLogStatus::undefined(), nullptr, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The test creates no file at either path, so the status set on the next line is what
        // tells the rows apart.
        auto item = std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(QStringLiteral("/a")), QUrl::fromLocalFile(QStringLiteral("/t/a")), 1);
        item->setStatus(row.status);
        const auto model = HRRemovalLogViewModelImpl::create(item);
        QList<HRLogViewModelPtr> restored;
        const auto performer = HRCustomActionPerformersFactory::performer(model, [&](const HRLogViewModelPtr &m) { restored << m; });
        ASSERT_TRUE(std::dynamic_pointer_cast<HRRemoveLogActionPerformer>(performer));
        const std::optional<HRContextMenuItem> menu = performer->menu();
        // Rows without a menu end here, before the checks below dereference the optional.
        if (!row.title) {
            EXPECT_FALSE(menu.has_value());
            continue;
        }
        ASSERT_TRUE(menu.has_value());
        EXPECT_EQ(menu->title, QString::fromUtf8(row.title));
        EXPECT_EQ(menu->actionName, QString::fromUtf8(row.action));
        // Of the two actions only "restore" is run, as it ends in the callback above. Revealing a
        // file needs a session bus and has its own test.
        if (menu->actionName == QLatin1String("restore")) {
            menu->action();
            EXPECT_EQ(restored, (QList<HRLogViewModelPtr>{model}));
        }
    }
}

TEST_F(HRCustomActionPerformersTest, ShowInFinderRevealsOnlyWhatIsThere)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no D-Bus session bus (run under dbus-run-session)";
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    // With another owner of the name, the request would go to that program instead of the fake,
    // and the test would open a real window.
    if (bus.interface()->isServiceRegistered(service))
        GTEST_SKIP() << "a file manager already owns " << service.toStdString();
    HistoryFakeFileManager manager;
    // The object is exported before the name is claimed, so whoever finds the service also finds
    // the object behind it.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(service));

    const QString restoredPath = home() + QStringLiteral("/Documents/back.txt");
    test::writeFile(restoredPath, "x");
    auto item = std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(restoredPath), QUrl::fromLocalFile(home() + QStringLiteral("/.Trash/back.txt")), 1);
    item->setStatus(HRRemovalLogStatus::restored());
    const auto model = HRRemovalLogViewModelImpl::create(item);
    // No restore callback is given, because this test calls nothing but `showInFinder`.
    auto performer = std::make_shared<HRRemoveLogActionPerformer>(model, nullptr);
    performer->showInFinder();
    // The request arrives through the event loop, so the loop below has to keep turning it. It
    // stops at the first URI, or after five seconds, when the comparison fails instead of hanging.
    QDeadlineTimer deadline(5000);
    while (manager.shown.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(restoredPath).toString()});

    // Moved away since: nothing is asked.
    QFile::remove(restoredPath);
    manager.shown.clear();
    performer->showInFinder();
    // That nothing was sent can be shown only by waiting. This loop has no early exit and handles
    // events for the full 300 ms, so a late request would still land in `shown`.
    QDeadlineTimer quiet(300);
    while (!quiet.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(manager.shown.isEmpty());
    // The session bus connection is shared by the process and outlives this test. Without the
    // release, a repeat in the same process would find the name taken and skip itself. The checks
    // after the registration are `EXPECT`s, so a failing one still gets here.
    bus.unregisterService(service);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

TEST_F(HRCustomActionPerformersTest, AStartupProgramsMenuFollowsItsCurrentState)
{
    auto on = std::make_shared<FakeExtItem>(GenericExtItemInterface::Kind::launchAgent, true);
    auto off = std::make_shared<FakeExtItem>(GenericExtItemInterface::Kind::launchAgent, false);
    // The first argument is the opposite of the item's state, here and on the next line: false
    // with an enabled item, true with a disabled one. The titles expected below thus prove that
    // the menu reads the live item and not the logged value.
    const auto withOn = HRStartupProgramLog::create(false, on->path, on, false);
    const auto withOff = HRStartupProgramLog::create(true, off->path, off, false);
    // No item and no recorded state for this path: the current state is unknown, so there is
    // nothing to offer.
    const auto unknown = HRStartupProgramLog::create(true, QStringLiteral("/Applications/Gone.app"), nullptr, false);
    EXPECT_EQ(HRStartupItemActionPerformer(withOn).menu()->title, QStringLiteral("Disable"));
    EXPECT_EQ(HRStartupItemActionPerformer(withOff).menu()->title, QStringLiteral("Enable"));
    EXPECT_EQ(HRStartupItemActionPerformer(withOff).menu()->actionName, QStringLiteral("changeState"));
    EXPECT_FALSE(HRStartupItemActionPerformer(unknown).menu().has_value());
    EXPECT_EQ(HRStartupItemActionPerformer(withOn).log(), withOn);
}

TEST_F(HRCustomActionPerformersTest, SwitchingAModelItemLogsTheNewStateOnlyWhenItHappened)
{
    auto agent = std::make_shared<FakeExtItem>(GenericExtItemInterface::Kind::launchAgent, true);
    const auto log = HRStartupProgramLog::create(false, agent->path, agent, false);
    auto performer = std::make_shared<HRStartupItemActionPerformer>(log);
    // Runs the switch through the menu's own action, which shows that the action leads to the same
    // request as `changeState`.
    performer->menu()->action();
    EXPECT_EQ(m_enabler->calls, QStringList{"disableAgent"});
    EXPECT_FALSE(agent->isEnabled());
    // The log appears some time after the switch, so the test polls for it, whereas the call and
    // the state above can be checked at once.
    ASSERT_TRUE(test::waitUntil([&] { return customLogs().size() == 1; }));
    EXPECT_TRUE(customLogs().first().contains(QStringLiteral("startupProgram_disable")));

    // A switch that fails writes nothing.
    m_enabler->succeed = false;
    // The agent is off by now, so this asks for "enableAgent". The refusal leaves it off.
    performer->changeState();
    EXPECT_EQ(m_enabler->calls, (QStringList{"disableAgent", "enableAgent"}));
    // Gives work queued by the refused switch a chance to run first; otherwise the count could
    // still be 1 merely because a wrong log had not been written yet.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(customLogs().size(), 1);

    // A sandboxed login item goes through the enabler too; a session login item through the remover.
    m_enabler->succeed = true;
    auto sandboxed = std::make_shared<FakeExtItem>(GenericExtItemInterface::Kind::loginItem, false, true);
    // The performer is a temporary that lives until the end of this statement. That is enough
    // here, because the enabler's fake answers before `changeState` returns.
    std::make_shared<HRStartupItemActionPerformer>(HRStartupProgramLog::create(true, sandboxed->path, sandboxed, false))->changeState();
    EXPECT_EQ(m_enabler->calls.last(), QStringLiteral("enableSandboxed"));
    ASSERT_TRUE(test::waitUntil([&] { return customLogs().size() == 2; }));
    // Same kind as the item before, but not sandboxed, and that alone moves the request from the
    // enabler to the remover. It is enabled, so a removal is asked for. The request stays
    // unanswered.
    auto session = std::make_shared<FakeExtItem>(GenericExtItemInterface::Kind::loginItem, true, false);
    std::make_shared<HRStartupItemActionPerformer>(HRStartupProgramLog::create(true, session->path, session, false))->changeState();
    EXPECT_EQ(m_remover->calls, QStringList{"remove"});
    EXPECT_TRUE(m_remover->removed);
    // Another kind of item is left alone.
    auto other = std::make_shared<FakeExtItem>(GenericExtItemInterface::Kind::other, true);
    std::make_shared<HRStartupItemActionPerformer>(HRStartupProgramLog::create(true, other->path, other, false))->changeState();
    // Still three: "disableAgent", "enableAgent" and "enableSandboxed". Together with the
    // remover's single call this shows that the last item caused no request.
    EXPECT_EQ(m_enabler->calls.size(), 3);
    EXPECT_EQ(m_remover->calls.size(), 1);
}

TEST_F(HRCustomActionPerformersTest, ALoginItemTheModelDoesNotShowIsSwitchedAndRecordedOnSuccess)
{
    const QString path = QStringLiteral("/Applications/Sync Helper.app");
    // Logged as switched off: its recorded state is off, so the menu offers "Enable".
    HRStartupProgramLog::recordLoginItemState(path, false);
    // Without an item, the state comes from the one recorded for the path. The last argument is
    // true here and false for the agent at the end of this test, which is not switched.
    const auto log = HRStartupProgramLog::create(false, path, nullptr, true);
    auto performer = std::make_shared<HRStartupItemActionPerformer>(log);
    ASSERT_EQ(performer->menu()->title, QStringLiteral("Enable"));

    // Captured by reference in the observer and declared before the token, so it outlives it.
    int posted = 0;
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        HRStartupItemActionPerformerNotifications::loginItemStateChangedNotification(), {},
        [&](const platform::Notification &) { ++posted; });

    performer->changeState();
    ASSERT_TRUE(m_factory->made);
    // The name is the path's last part without ".app": "/Applications/Sync Helper.app" gives "Sync
    // Helper".
    EXPECT_EQ(m_remover->calls, QStringList{"add:Sync Helper"});
    EXPECT_EQ(m_factory->made->executablePath(), path);
    EXPECT_FALSE(m_factory->made->isSandboxedLoginItem());
    ASSERT_TRUE(m_factory->made->loginItemRecord());
    EXPECT_EQ(m_factory->made->loginItemRecord()->url, QUrl::fromLocalFile(path));
    EXPECT_EQ(posted, 1); // right after the start, before the answer
    // The remover has not answered yet, so the recorded state is still off although the request is
    // under way.
    EXPECT_EQ(log->currentEnableState(), false);

    // A failed switch records nothing and writes no log.
    m_remover->answer(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(log->currentEnableState(), false);
    EXPECT_TRUE(customLogs().isEmpty()) << customLogs().join(QStringLiteral("\n----\n")).toStdString();

    // The refused attempt left the state off, so the same call asks to add the item once more and
    // posts a second notification.
    performer->changeState();
    m_remover->answer(true);
    ASSERT_TRUE(test::waitUntil([&] { return log->currentEnableState() == true; }));
    EXPECT_EQ(performer->menu()->title, QStringLiteral("Disable"));
    // Exactly one file, after two attempts to switch on: the refused one left none.
    ASSERT_TRUE(test::waitUntil([&] { return customLogs().size() == 1; }));
    EXPECT_TRUE(customLogs().first().contains(QStringLiteral("startupProgram_user_login_enable")));

    // Switching it off again goes through the remover's removal.
    performer->changeState();
    EXPECT_EQ(m_remover->calls.last(), QStringLiteral("remove"));
    m_remover->answer(true);
    ASSERT_TRUE(test::waitUntil([&] { return log->currentEnableState() == false; }));
    // One for each `changeState` so far: the refused attempt, the one that worked and the
    // switching off. The count follows requests, not results.
    EXPECT_EQ(posted, 3);

    // Not a user login item, or no state recorded: nothing happens.
    const auto agentLog = HRStartupProgramLog::create(false, QStringLiteral("/Library/LaunchAgents/x.plist"), nullptr, false);
    std::make_shared<HRStartupItemActionPerformer>(agentLog)->changeState();
    // Still "add", "add" and "remove"; the agent's log added no request.
    EXPECT_EQ(m_remover->calls.size(), 3);
}

TEST_F(HRCustomActionPerformersTest, ThePerformerOfEachKindOfRow)
{
    auto agent = std::make_shared<FakeExtItem>(GenericExtItemInterface::Kind::launchAgent, true);
    // Held as a non-const pointer to the base type, so that the test can let go of the log further
    // down.
    std::shared_ptr<HRCustomLog> startup = HRStartupProgramLog::create(true, agent->path, agent, false);
    std::shared_ptr<HRCustomLog> dock = HRDockStateLog::create(QStringLiteral("/Users/ann/Dock.plist"));
    const auto startupModel = HRCustomLogViewModelImpl::create(startup);
    const auto dockModel = HRCustomLogViewModelImpl::create(dock);
    EXPECT_TRUE(std::dynamic_pointer_cast<HRStartupItemActionPerformer>(HRCustomActionPerformersFactory::performer(startupModel, {})));
    EXPECT_TRUE(std::dynamic_pointer_cast<HRDockBarActionPerformer>(HRCustomActionPerformersFactory::performer(dockModel, {})));
    // Releases the test's reference while the model lives on. The log is gone after that, and the
    // factory answers with null instead of a performer that has no log.
    startup.reset();
    EXPECT_FALSE(HRCustomActionPerformersFactory::performer(startupModel, {}));
    EXPECT_FALSE(HRCustomActionPerformersFactory::performer(nullptr, {}));
    // Only the ".app" ending is dropped and the space stays; a plain program such as "tool" keeps
    // its file name as it is.
    EXPECT_EQ(HRStartupItemActionPerformer::displayName(QStringLiteral("/Applications/Sync Helper.app")), QStringLiteral("Sync Helper"));
    EXPECT_EQ(HRStartupItemActionPerformer::displayName(QStringLiteral("/usr/local/bin/tool")), QStringLiteral("tool"));
}

} // namespace
} // namespace purgo

#include "HRCustomActionPerformersTest.moc"
