// Custom actions: the type texts, the log a switched startup program or a Dock state writes
// (which type for which item, a missing bundle identifier), the records built back from a log
// (unknown types and changes without a path left out) with their titles and statuses, and the
// change notices from a live item and from a recorded login-item state.
#include "engine/history/model/HRCustomLogs.h"

#include "engine/history/log/tests/LogTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace purgo {
namespace {

// Stands in for a startup item with fixed answers. Its fields are public, so a test can set the
// state silently or count registrations, while switchTo() plays a real switch with its notices.
class FakeExtItem final : public GenericExtItemInterface
{
public:
    FakeExtItem(Kind kind, std::optional<QString> path, std::optional<QString> bundle, bool sandboxed = false)
        : kind(kind), path(std::move(path)), bundle(std::move(bundle)), sandboxed(sandboxed)
    {
    }
    Kind extItemKind() const override { return kind; }
    std::optional<QString> displayPath() const override { return path; }
    std::optional<QString> bundleID() const override { return bundle; }
    bool isSandboxedLoginItem() const override { return sandboxed; }
    bool isEnabled() const override { return enabled; }
    // No check for duplicates: a listener added twice is told twice, which the exact counts in the
    // tests would show.
    void addListener(const std::weak_ptr<GenericExtItemListenerInterface> &listener) override { listeners.append(listener); }
    void removeListener(const GenericExtItemListenerInterface *listener) override
    {
        // Expired entries go together with the one asked for. A listener that unregisters from its
        // own destructor can no longer be locked, so comparing addresses alone would leave its
        // entry behind.
        listeners.removeIf([listener](const std::weak_ptr<GenericExtItemListenerInterface> &entry) {
            const auto alive = entry.lock();
            return !alive || alive.get() == listener;
        });
        // Counts calls, not dropped entries, so a needless second removal shows up too.
        ++removals;
    }
    /// Switches the item and tells its listeners.
    void switchTo(bool on)
    {
        // Set before anyone is told, so that a listener asking isEnabled() from its callback gets
        // the new state.
        enabled = on;
        // The loop walks the member list itself, so a listener must not add or remove listeners
        // from within its callback.
        for (const auto &entry : listeners) {
            if (const auto listener = entry.lock())
                listener->onExtItemChangedEnableState();
        }
    }

    Kind kind;
    std::optional<QString> path;
    std::optional<QString> bundle;
    bool sandboxed;
    bool enabled = false;
    // Weak, so that the item does not keep its listeners alive; AnEndedRecordLeavesItsItem depends
    // on that.
    QList<std::weak_ptr<GenericExtItemListenerInterface>> listeners;
    int removals = 0;
};

// Manager and group in one object: asked for group type 0 it hands out itself, and the search by
// path then runs over the items the test has put in.
class FakeExtManager final : public ExtManagerInterface, public ExtGroupInterface
{
public:
    ExtGroupInterfacePtr findGroupWithType(int type, bool includeHidden) const override
    {
        // Runs on each lookup, so a test that installs this manager also checks that hidden items
        // are asked for.
        EXPECT_TRUE(includeHidden);
        if (type != 0)
            return nullptr;
        // Null until the test has set self, in which case no item would be found.
        return self.lock();
    }
    GenericExtItemInterfacePtr findItemWithDisplayPath(const QString &path, const std::optional<QString> &bundleID) const override
    {
        for (const auto &item : items) {
            // A missing bundle identifier and "-" count as equal, because a log writes "-" for a
            // missing one. An item without an identifier matches both std::nullopt and "-", but
            // "com.agent" matches neither.
            if (item->path == path && item->bundle.value_or(QStringLiteral("-")) == bundleID.value_or(QStringLiteral("-")))
                return item;
        }
        return nullptr;
    }
    // Has to be set by hand after make_shared. It is weak because a strong pointer to itself would
    // keep the manager alive for good.
    std::weak_ptr<FakeExtManager> self;
    QList<std::shared_ptr<FakeExtItem>> items;
};

class Listener final : public HRLogItemListener
{
public:
    // Kept as plain pointers, so that the listener never keeps a record alive.
    void logItemDidChangeStatus(const HRLogItemPtr &item) override { told.append(item.get()); }
    // One entry per notice, in order of arrival. The addresses are for comparing only, since the
    // record behind one may have ended.
    QList<const HRLogItem *> told;
};

class HRCustomLogsTest : public test::LogFixture
{
protected:
    void TearDown() override
    {
        // The manager is set through a static function and would outlast the test, so it is
        // cleared here; otherwise the next test could find this one's items.
        HRStartupItems::setExtManager(nullptr);
        LogFixture::TearDown();
    }
    /// The "custom_changes" of every log written, in name order.
    QList<QJsonObject> writtenCustomChanges()
    {
        // Comes before the files are listed, so that what has been logged so far is there to be
        // read.
        flushLogs();
        QList<QJsonObject> entries;
        for (const QString &name : logFiles()) {
            const QJsonObject log = QJsonDocument::fromJson(readLog(name)).object();
            // A custom action must not bring ordinary changes with it. A log without the "changes"
            // key passes as well, since a missing value reads as an empty object.
            EXPECT_TRUE(log.value(QStringLiteral("changes")).toObject().isEmpty());
            // A log without this array adds nothing here; the callers notice it by the number of
            // entries.
            for (const QJsonValue &entry : log.value(QStringLiteral("custom_changes")).toArray())
                entries.append(entry.toObject());
        }
        return entries;
    }
};

TEST(HRCustomLogTypeTest, TypesAndTheirTexts)
{
    // In the order of allCases(). These texts are what a log stores, so changing one would make
    // entries already written unknown when they are read back.
    const QStringList texts{"dockState", "startupProgram_enable", "startupProgram_disable",
                            "startupProgram_user_login_enable", "startupProgram_user_login_disable"};
    const QList<HRCustomLogType> cases = HRCustomLogType::allCases();
    // Stops the test on a difference, because the loop uses one index for both lists.
    ASSERT_EQ(cases.size(), texts.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].rawValue(), texts[i]);
        EXPECT_EQ(HRCustomLogType::fromRawValue(texts[i]), cases[i]);
    }
    // Index 3 is "startupProgram_user_login_enable", so true stands for enabling.
    EXPECT_EQ(cases[3], HRCustomLogType::userLoginItem(true));
    EXPECT_NE(cases[1], cases[2]);
    EXPECT_FALSE(HRCustomLogType::fromRawValue(QStringLiteral("startupProgram_pause")).has_value());
    // The comparison is case-sensitive: "dockState" is known, "DockState" is not.
    EXPECT_FALSE(HRCustomLogType::fromRawValue(QStringLiteral("DockState")).has_value());
}

TEST_F(HRCustomLogsTest, SwitchedStartupProgramsAndDockStatesWriteALogEach)
{
    using Kind = GenericExtItemInterface::Kind;
    struct Row
    {
        Kind kind;
        bool sandboxed;
        bool enabled;
        const char *type; // null: no log
    };
    // The kind alone does not decide the type: a sandboxed login item is logged like a launch
    // agent, and only one that is not sandboxed gets the "user_login" texts. Kind::other writes
    // nothing.
    const Row rows[] = {
        {Kind::launchAgent, false, true, "startupProgram_enable"},
        {Kind::loginItem, true, false, "startupProgram_disable"},
        {Kind::loginItem, false, true, "startupProgram_user_login_enable"},
        {Kind::loginItem, false, false, "startupProgram_user_login_disable"},
        {Kind::other, false, true, nullptr},
    };
    QStringList expected;
    for (const Row &row : rows) {
        const auto item = std::make_shared<FakeExtItem>(row.kind, QStringLiteral("/Library/LaunchAgents/a.plist"),
                                                         std::nullopt, row.sandboxed);
        HRCustomActionLogger::logStartupItemCustomAction(item, row.enabled);
        if (row.type)
            expected << QString::fromUtf8(row.type);
    }
    // A null item is accepted and writes nothing; an entry for it would break the count below.
    HRCustomActionLogger::logStartupItemCustomAction(nullptr, true);
    const auto agent = std::make_shared<FakeExtItem>(Kind::launchAgent, QStringLiteral("/L/b.plist"), QStringLiteral("com.b"));
    HRCustomActionLogger::logStartupItemCustomAction(agent, false);
    HRCustomActionLogger::logDockStateCustomAction(QStringLiteral("/backups/dock.plist"));

    const QList<QJsonObject> entries = writtenCustomChanges();
    // Four of the five rows write a log, and the agent and the Dock state add one each, which
    // makes six. The row of Kind::other and the null item must not add to that.
    ASSERT_EQ(entries.size(), expected.size() + 2);
    QStringList types;
    int dock = 0;
    for (const QJsonObject &entry : entries) {
        const QString type = entry.value(QStringLiteral("type")).toString();
        if (type == QStringLiteral("dockState")) {
            ++dock;
            EXPECT_EQ(entry.value(QStringLiteral("path")).toString(), QStringLiteral("/backups/dock.plist"));
            EXPECT_EQ(entry.value(QStringLiteral("bundle_id")).toString(), QStringLiteral("-"));
        } else if (entry.value(QStringLiteral("path")).toString() == QStringLiteral("/L/b.plist")) {
            EXPECT_EQ(type, QStringLiteral("startupProgram_disable"));
            EXPECT_EQ(entry.value(QStringLiteral("bundle_id")).toString(), QStringLiteral("com.b"));
        } else {
            // What is left comes from the rows, which share one path and have no bundle
            // identifier, hence the "-".
            types << type;
            EXPECT_EQ(entry.value(QStringLiteral("bundle_id")).toString(), QStringLiteral("-"));
        }
    }
    EXPECT_EQ(dock, 1);
    // The entries come in the order of the file names, which need not be the order of the calls,
    // so both lists are sorted before they are compared.
    types.sort();
    expected.sort();
    EXPECT_EQ(types, expected);
}

TEST_F(HRCustomLogsTest, RecordsOfALogWithTitlesAndStatuses)
{
    auto manager = std::make_shared<FakeExtManager>();
    // Without this the manager would return no group and the agent below would not be found.
    manager->self = manager;
    auto agent = std::make_shared<FakeExtItem>(GenericExtItemInterface::Kind::launchAgent, QStringLiteral("/L/agent.plist"),
                                               QStringLiteral("com.agent"));
    // Set directly, so no notice is sent. The item is on while the log says it was disabled, which
    // lets the checks below tell the recorded state from the current one.
    agent->enabled = true;
    manager->items << agent;
    HRStartupItems::setExtManager(manager);

    const auto change = [](const char *type, std::optional<QString> path, std::optional<QString> bundle = std::nullopt) {
        return HRCustomChange{QString::fromUtf8(type), QStringLiteral("d"), std::move(path), std::move(bundle)};
    };
    // Six changes go in and four records come out in the same order: the second (unknown type) and
    // the third (no path) are dropped, so records 0 to 3 stem from changes 1, 4, 5 and 6.
    const QList<HRCustomLogPtr> records = HRCustomLogBuilder::buildCustomLogs({
        change("dockState", QStringLiteral("/backups/dock.plist"), QStringLiteral("-")),
        change("startupProgram_launch", QStringLiteral("/L/x.plist")), // a type of a later version
        change("dockState", std::nullopt),
        change("startupProgram_disable", QStringLiteral("/L/agent.plist"), QStringLiteral("com.agent")),
        change("startupProgram_enable", QStringLiteral("/L/gone.plist"), QStringLiteral("com.gone")),
        change("startupProgram_user_login_enable", QStringLiteral("/Applications/Sync.app")),
    });
    ASSERT_EQ(records.size(), 4);

    EXPECT_EQ(records[0]->logTitle(), QStringLiteral("Dock bar icons"));
    // A Dock state is neither on nor off, so its status is empty.
    EXPECT_EQ(records[0]->statusText(), QString());
    EXPECT_EQ(records[0]->url(), QUrl::fromLocalFile(QStringLiteral("/backups/dock.plist")));

    const auto found = std::dynamic_pointer_cast<HRStartupProgramLog>(records[1]);
    ASSERT_TRUE(found);
    // Found by path and bundle identifier together through the manager set above.
    EXPECT_EQ(found->extItem(), agent);
    EXPECT_EQ(found->logTitle(), QStringLiteral("Disabled startup program: /L/agent.plist"));
    // The status is the state the switch set, as the title says, whatever the item's state now.
    EXPECT_EQ(found->statusText(), QStringLiteral("Disabled"));
    EXPECT_EQ(found->currentEnableState(), std::optional<bool>(true));
    auto listener = std::make_shared<Listener>();
    found->setListener(listener);
    // The switch passes from the item to the record, and from there to the record's listener: the
    // current state changes, the status does not.
    agent->switchTo(false);
    EXPECT_EQ(found->currentEnableState(), std::optional<bool>(false));
    EXPECT_EQ(found->statusText(), QStringLiteral("Disabled"));
    // Exactly one notice, and it names the record itself.
    EXPECT_EQ(listener->told, QList<const HRLogItem *>{found.get()});

    const auto missing = std::dynamic_pointer_cast<HRStartupProgramLog>(records[2]);
    ASSERT_TRUE(missing);
    // No item has this path. The record is still built, with title and status taken from the type,
    // but there is no current state to give.
    EXPECT_EQ(missing->extItem(), nullptr);
    EXPECT_FALSE(missing->currentEnableState().has_value());
    EXPECT_EQ(missing->statusText(), QStringLiteral("Enabled"));
    EXPECT_EQ(missing->logTitle(), QStringLiteral("Enabled startup program: /L/gone.plist"));

    const auto login = std::dynamic_pointer_cast<HRStartupProgramLog>(records[3]);
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->isUserLoginItem());
    // The log says enabled, yet the state is off: nothing has been recorded for this path. Unlike
    // the record without an item above, a user login item answers false here and not std::nullopt.
    EXPECT_EQ(login->currentEnableState(), std::optional<bool>(false));

}

// The state is set through a static function and looked up by path, so it is shared between
// records and can outlast them. That is why this test uses a path no other test here uses.
TEST_F(HRCustomLogsTest, ARecordedLoginItemStateReachesEveryRecordOfItsPath)
{
    const QString path = QStringLiteral("/Applications/Recorded Helper.app");
    const HRCustomChange change{QStringLiteral("startupProgram_user_login_disable"), QStringLiteral("d"), path, std::nullopt};
    QList<HRCustomLogPtr> records = HRCustomLogBuilder::buildCustomLogs({change, change});
    ASSERT_EQ(records.size(), 2);
    // Takes the list by reference, so an index refers to the list as it stands at the call, also
    // after a record has been removed.
    const auto stateOf = [&records](int index) { return std::dynamic_pointer_cast<HRStartupProgramLog>(records[index])->currentEnableState(); };
    auto first = std::make_shared<Listener>();
    auto second = std::make_shared<Listener>();
    records[0]->setListener(first);
    records[1]->setListener(second);
    EXPECT_EQ(stateOf(0), std::optional<bool>(false));

    // One call reaches both records, although they were built from separate changes and know
    // nothing of each other.
    HRStartupProgramLog::recordLoginItemState(path, true);
    EXPECT_EQ(first->told.size(), 1);
    EXPECT_EQ(second->told.size(), 1);
    EXPECT_EQ(stateOf(0), std::optional<bool>(true));
    EXPECT_EQ(stateOf(1), std::optional<bool>(true));
    EXPECT_EQ(records[0]->statusText(), QStringLiteral("Disabled")) << "what this switch did";

    // A record that has ended is no longer told; the other one still is.
    records.removeAt(1);
    HRStartupProgramLog::recordLoginItemState(path, false);
    EXPECT_EQ(first->told.size(), 2);
    // The second listener is still alive here, so the count stays at 1 because its record has
    // ended, not because the listener has.
    EXPECT_EQ(second->told.size(), 1);
    EXPECT_EQ(stateOf(0), std::optional<bool>(false));
    // A record of another path is not affected by this one's state.
    HRStartupProgramLog::recordLoginItemState(QStringLiteral("/Applications/Other.app"), true);
    // Two notices as before: one for each state recorded for its own path.
    EXPECT_EQ(first->told.size(), 2);
}

TEST_F(HRCustomLogsTest, ATitleShowsThePathAsTheSystemShowsIt)
{
    // Switches are logged with the path where this machine keeps the tree; the title reads it as
    // the system would show it.
    const struct
    {
        bool enable;
        QString path;
        QString title;
    } cases[] = {
        {false, home() + QStringLiteral("/Library/LaunchAgents/com.pinecone.sorter.plist"),
         QStringLiteral("Disabled startup program: ~/Library/LaunchAgents/com.pinecone.sorter.plist")},
        {true, root() + QStringLiteral("/Applications/Sync.app/Contents/Library/LoginItems/Sync Helper.app"),
         QStringLiteral("Enabled startup program: /Applications/Sync.app/Contents/Library/LoginItems/Sync Helper.app")},
    };
    for (const auto &c : cases) {
        // Created without an item, so the title has to come from the path alone.
        const auto record = HRStartupProgramLog::create(c.enable, c.path, nullptr, false);
        ASSERT_TRUE(record);
        // The home directory at the front becomes "~", while the root of the test's tree is cut
        // off altogether, leaving a path that starts with "/Applications".
        EXPECT_EQ(record->logTitle(), c.title);
        EXPECT_EQ(record->url(), QUrl::fromLocalFile(c.path)) << "the switch back finds the item where it is";
    }
}

TEST_F(HRCustomLogsTest, AnEndedRecordLeavesItsItem)
{
    auto item = std::make_shared<FakeExtItem>(GenericExtItemInterface::Kind::launchAgent, QStringLiteral("/L/a.plist"),
                                              std::nullopt);
    auto record = HRStartupProgramLog::create(true, QStringLiteral("/L/a.plist"), item, false);
    ASSERT_TRUE(record);
    ASSERT_EQ(item->listeners.size(), 1);
    // Without a path there is no record. The attempt must not touch the item either, or the counts
    // below would be off.
    EXPECT_FALSE(HRStartupProgramLog::create(true, std::nullopt, item, false));
    // Drops the last reference, so the record ends at this line and has to unregister before the
    // next one.
    record.reset();
    // One call in all: the record that was refused above did not unregister anything.
    EXPECT_EQ(item->removals, 1);
    EXPECT_TRUE(item->listeners.isEmpty());
    item->switchTo(true); // nobody left to tell, nothing breaks
}

} // namespace
} // namespace purgo
