// The begin step of a removal's log: the Dock entry, the items built in parallel and grouped by
// identifier in input order, and the moment at which the engine is let go.
#include "engine/history/log/RemovalLogGrouping.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace purgo {
namespace {

/// A removal item that only carries a name; the test builder decides its log item.
class NamedItem final : public UnifiedRemoveItem
{
public:
    // Inside the parentheses `name` is the parameter, which hides the member of the same name.
    explicit NamedItem(QString name) : name(std::move(name)) {}
    // Removal does nothing, because these tests stop at the begin step and the log items come from
    // the builder they pass in.
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error> &) override {}
    [[nodiscard]] QSet<QString> unifiedRemoveItemPaths() const override { return {}; }
    const QString name;
};

/// "<group>:<path>" builds a log item of the path in that group; "-" builds nothing.
LogItemBuilder namedBuilder(std::atomic<int> *built = nullptr)
{
    // The cast is unchecked, so this builder may only be given lists made by named().
    return [built](const UnifiedRemoveItemPtr &item, const std::optional<QString> &context)
               -> std::optional<QOLogItemBuilder::BuiltItem> {
        // The pause below depends on the length of the name: "-" waits 39 * 50 = 1950 microseconds
        // and "a:/x/1" waits 34 * 50 = 1700. Names of equal length wait equally long.
        const QString name = std::static_pointer_cast<NamedItem>(item)->name;
        // Early items take longest, so they finish last.
        QThread::usleep(static_cast<unsigned long>(std::max(0, 40 - int(name.size())) * 50));
        // Counted before the "-" check, so items that give no log entry count as built too.
        if (built)
            ++*built;
        if (name == "-")
            return std::nullopt;
        // Splits at the first colon, so "a:/x/1" gives the group "a" and the path "/x/1".
        const QString group = name.section(':', 0, 0);
        auto logItem = std::make_shared<QOLogRemoveItem>(name.section(':', 1), 0);
        logItem->setContext(context);
        return QOLogItemBuilder::BuiltItem{logItem, group};
    };
}

QList<UnifiedRemoveItemPtr> named(const QStringList &names)
{
    QList<UnifiedRemoveItemPtr> items;
    for (const QString &name : names)
        items.append(std::make_shared<NamedItem>(name));
    return items;
}

/// "group: key key" per group, in order.
QStringList describe(const QList<QOLogGroupPtr> &groups)
{
    QStringList out;
    for (const QOLogGroupPtr &group : groups) {
        QStringList keys;
        for (const BaseLogItemPtr &item : group->items())
            keys.append(item->uniqueKey());
        out.append(group->identifier() + ": " + keys.join(' '));
    }
    return out;
}

// Groups appear in the order in which their first item was given, whichever item was built first.
// The Dock entry opens the custom actions group, which therefore comes before the others.
TEST(RemovalLogGroupingTest, GroupsFollowTheInputAndTheDockEntryLeads)
{
    struct Row
    {
        const char *name;
        QStringList items;
        std::optional<QString> dockBackup;
        QStringList expected;
    };
    const Row rows[] = {
        {"nothing at all", {}, std::nullopt, {}},
        {"only the Dock backup", {}, QString("/R/DockBackups/d.plist"), {"customActions: /R/DockBackups/d.plist"}},
        {"items not logged are left out", {"a:/x/1", "-", "b:/y/1", "-", "a:/x/2"}, std::nullopt,
         {"a: /x/1 /x/2", "b: /y/1"}},
        {"an item of the custom actions joins the Dock entry", {"customActions:/c", "a:/x"}, QString("/d.plist"),
         {"customActions: /d.plist /c", "a: /x"}},
        {"a key given twice is one entry", {"a:/x", "a:/x", "a:/y"}, std::nullopt, {"a: /x /y"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<int> built = 0;
        int processed = 0;
        // Starts at -1 so that a callback that never ran differs from one that ran with nothing
        // built, which is right for the rows without items.
        int builtWhenProcessed = -1;
        // A log object of its own keeps the shared one out of this test; the run is begun but
        // never ended.
        const auto log = std::make_shared<QOLog>();
        const QList<UnifiedRemoveItemPtr> items = named(row.items);
        const QOLogRunPtr run = beginLogForRemoveItems(
            items, QString("ctx"), row.dockBackup,
            [&] {
                ++processed;
                // The engine may remove files once it is called back, so each item must have been
                // built by then. In the row with two "-" items the count is 5.
                builtWhenProcessed = built;
            },
            log, namedBuilder(&built));
        ASSERT_TRUE(run);
        EXPECT_EQ(describe(run->groups()), row.expected);
        // Read straight after the call returns, so the callback must have run before that, and
        // exactly once.
        EXPECT_EQ(processed, 1);
        EXPECT_EQ(builtWhenProcessed, int(row.items.size()));
        for (const QOLogGroupPtr &group : run->groups()) {
            for (const BaseLogItemPtr &item : group->items()) {
                // An item from the builder carries the context even when it was put in the custom
                // actions group, as "/c" is. Anything else has to be the Dock entry.
                if (const auto removal = std::dynamic_pointer_cast<QOLogRemoveItem>(item)) {
                    EXPECT_EQ(removal->context(), QString("ctx"));
                } else {
                    const auto dock = std::dynamic_pointer_cast<QOLogCustomActionItem>(item);
                    ASSERT_TRUE(dock);
                    EXPECT_EQ(dock->type(), "dockState");
                    EXPECT_EQ(dock->bundleID(), "-");
                }
            }
        }
    }
}

// With 200 items in one group, results gathered in order of completion would very likely come out
// shuffled. The comparison is by position, so a single swap fails it.
TEST(RemovalLogGroupingTest, ManyItemsKeepTheirOrderAcrossThreads)
{
    QStringList names;
    QStringList expectedKeys;
    for (int i = 0; i < 200; ++i) {
        names.append(QString("g:/p/%1").arg(i, 3, 10, QChar('0')));
        expectedKeys.append(QString("/p/%1").arg(i, 3, 10, QChar('0')));
    }
    const QList<QOLogGroupPtr> groups = groupLogItems(named(names), std::nullopt, std::nullopt, {}, namedBuilder());
    ASSERT_EQ(groups.size(), 1);
    QStringList keys;
    for (const BaseLogItemPtr &item : groups.first()->items())
        keys.append(item->uniqueKey());
    EXPECT_EQ(keys, expectedKeys);
}

} // namespace
} // namespace purgo
