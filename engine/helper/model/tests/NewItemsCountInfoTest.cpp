// New-items tracking: the sequences of scans and window events as one table, through the
// helper's own suite, kept across a reopening of the store; stored data that does not read.
#include "engine/helper/model/NewItemsCountInfo.h"
#include "engine/helper/model/tests/HelperTestSupport.h"

#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QFile>

#include <gmock/gmock.h>

namespace purgo::helper {
namespace {

using ::testing::UnorderedElementsAreArray;

// A trackable whose identifier is the string it was built with, so the table can name items by
// plain keys.
struct Key final : NewItemsTrackable
{
    explicit Key(QString key) : value(std::move(key)) {}
    [[nodiscard]] QString trackingIdentifier() const override { return value; }
    QString value;
};

// Needed because markSeen takes items where update takes plain keys; an empty list stays empty.
QList<NewItemsTrackablePtr> trackables(const QStringList &keys)
{
    QList<NewItemsTrackablePtr> items;
    for (const QString &key : keys)
        items.append(std::make_shared<Key>(key));
    return items;
}

// Only counts calls. The fixture keeps one listener across all reopened stores, so the counters
// run on and tests compare differences.
struct CountingListener final : NewItemsCountInfoListener
{
    void countsChanged(NewItemsCountInfo &) override { ++counts; }
    void labelsCleared() override { ++cleared; }
    int counts = 0;
    int cleared = 0;
};

enum class Action { scan, clearBadge, markSeen, clearLabels };

/// One step: what happens, with which keys, and the state and listener calls after it.
struct Step
{
    const char *name;
    Action action;
    QStringList keys;
    // Badge and labels are the whole sets expected after the step, not the changes it makes.
    QStringList badge;
    QStringList labels;
    // The two call counts are those of this step alone.
    int countsChanged;
    int labelsCleared;
};

const std::vector<Step> &startupSequence()
{
    // Each row starts from the sets the row before it left, so a row added or moved changes what
    // later rows must expect. Every scan row expects one countsChanged call, even where both sets
    // stay as they were. In the scan of A, C and two empty keys, the badge holds C and the empty
    // key, but the labels hold only the empty key: C was marked seen earlier and is not new again.
    static const std::vector<Step> steps = {
        {"first start with A and B: nothing is new", Action::scan, {"A", "B"}, {}, {}, 1, 0},
        {"C appears", Action::scan, {"A", "B", "C"}, {"C"}, {"C"}, 1, 0},
        {"B goes: it was never new", Action::scan, {"A", "C"}, {"C"}, {"C"}, 1, 0},
        {"the window opens: badges go, labels stay", Action::clearBadge, {}, {}, {"C"}, 1, 0},
        {"the window opens again without badges: nobody told", Action::clearBadge, {}, {}, {"C"}, 0, 0},
        {"C vanishes: its label goes", Action::scan, {"A"}, {}, {}, 1, 0},
        {"C returns: new again", Action::scan, {"A", "C"}, {"C"}, {"C"}, 1, 0},
        {"A seen: it carries no label, nobody told", Action::markSeen, {"A"}, {"C"}, {"C"}, 0, 0},
        {"C seen", Action::markSeen, {"C"}, {"C"}, {}, 1, 0},
        {"labels cleared without labels: both calls still", Action::clearLabels, {}, {"C"}, {}, 1, 1},
        {"two items without a key are one empty key", Action::scan, {"A", "C", "", ""}, {"C", ""}, {""}, 1, 0},
        {"all labels cleared", Action::clearLabels, {}, {"C", ""}, {}, 1, 1},
    };
    return steps;
}

class NewItemsCountInfoTest : public test::HelperFixture
{
protected:
    // The listener is added before the store is handed out, so calls from the first step on are
    // counted. The defaults suit the startup sequence; the updater tests pass their own prefix and
    // no first-start detection.
    NewItemsCountInfoPtr open(const QString &prefix = QStringLiteral("startup_programs"), bool detectFirstStart = true)
    {
        auto info = NewItemsCountInfo::make(prefix, detectFirstStart);
        info->listeners().addListener(m_listener);
        return info;
    }

    /// Runs the startup sequence; with `reopen`, every step works on a store opened afresh.
    void runSequence(bool reopen)
    {
        // The fixture's root is new for each test, so no state is stored yet. From the first scan
        // on, the loop expects false.
        NewItemsCountInfoPtr info = open();
        EXPECT_TRUE(info->isFirstStart());
        for (const Step &step : startupSequence()) {
            SCOPED_TRACE(step.name);
            // The new store has only the saved sets to go on, so this step passes only if the step
            // before it wrote its result.
            if (reopen)
                info = open();
            // Read after the reopening, so that the differences below cover the action alone.
            const int countsBefore = m_listener->counts;
            const int clearedBefore = m_listener->cleared;
            switch (step.action) {
            case Action::scan:
                info->update(step.keys);
                break;
            case Action::clearBadge:
                info->clearBadge();
                break;
            case Action::markSeen:
                info->markSeen(trackables(step.keys));
                break;
            case Action::clearLabels:
                info->clearLabels();
                break;
            }
            EXPECT_THAT(info->badgeItems(), UnorderedElementsAreArray(step.badge));
            EXPECT_THAT(info->labelItems(), UnorderedElementsAreArray(step.labels));
            // The list sizes can stand for set sizes because no row repeats a key in its badge or
            // label list.
            EXPECT_EQ(info->badgeCount(), step.badge.size());
            EXPECT_EQ(info->labelsCount(), step.labels.size());
            EXPECT_EQ(m_listener->counts - countsBefore, step.countsChanged);
            EXPECT_EQ(m_listener->cleared - clearedBefore, step.labelsCleared);
            EXPECT_FALSE(info->isFirstStart());
            // Checked after scans only, as the other rows do not list the keys present. Repeated
            // keys fold: A, C and two empty keys make a set of three.
            if (step.action == Action::scan) {
                const QStringList keys = step.keys;
                EXPECT_EQ(info->cachedState(), QSet<QString>(keys.begin(), keys.end()));
            }
        }
    }

    std::shared_ptr<CountingListener> m_listener = std::make_shared<CountingListener>();
};

// One object takes all steps, so this run shows the rules themselves without any loading in
// between.
TEST_F(NewItemsCountInfoTest, StartupSequenceInOneStore)
{
    runSequence(false);
}

TEST_F(NewItemsCountInfoTest, StartupSequenceWithTheStoreReopenedAtEveryStep)
{
    runSequence(true);
}

TEST_F(NewItemsCountInfoTest, SetsLiveInTheHelpersSuiteAsJsonArrays)
{
    auto info = open();
    // This is the first start, which makes A known without marking it. That leaves the path as the
    // one new key of the second update.
    info->update({QStringLiteral("A")});
    info->update({QStringLiteral("A"), QStringLiteral("/Library/LaunchAgents/x \"y\".plist")});

    // Reads the file below the home folder instead of asking the defaults, which also proves that
    // the sets reach the disk under the helper's suite name.
    const auto stored = platform::PropertyList::readDictionaryFile(
        m_home + QStringLiteral("/Library/Preferences/") + test::helperSuiteName + QStringLiteral(".plist"));
    ASSERT_TRUE(stored.ok());
    for (const char *key : {"startup_programs_cachedState", "startup_programs_newFoundUpdates", "startup_programs_newItemsLabels"})
        EXPECT_EQ(stored->value(QLatin1String(key)).typeId(), QMetaType::QByteArray) << key;
    // Exact bytes: quotes inside a key are escaped, slashes are not.
    EXPECT_EQ(stored->value(QStringLiteral("startup_programs_newFoundUpdates")).toByteArray(),
              QByteArray(R"(["/Library/LaunchAgents/x \"y\".plist"])"));
    // The path stands before A although the update listed A first; that is sorted order, as a
    // slash sorts before letters.
    EXPECT_EQ(stored->value(QStringLiteral("startup_programs_cachedState")).toByteArray(),
              QByteArray(R"(["/Library/LaunchAgents/x \"y\".plist","A"])"));
}

TEST_F(NewItemsCountInfoTest, UpdatesHaveNoFirstStartAndAStoredStartupStateEndsTheFirstStart)
{
    auto updates = open(QStringLiteral("updater"), false);
    EXPECT_FALSE(updates->isFirstStart());
    // Without first-start detection, even the very first update counts its key as new, in both the
    // badge and the labels.
    updates->update({QStringLiteral("/Applications/A.app|2.0")});
    EXPECT_EQ(updates->badgeCount(), 1);
    EXPECT_EQ(updates->labelsCount(), 1);
    // The updates' own sets do not end the startup programs' first start.
    EXPECT_TRUE(open()->isFirstStart());

    // An empty array is stored state too. Its presence ends the first start, and A is then new
    // against an empty list.
    platform::UserDefaults::standard()->set(QStringLiteral("startup_programs_cachedState"), QByteArray("[]"));
    auto startup = open();
    EXPECT_FALSE(startup->isFirstStart());
    startup->update({QStringLiteral("A")});
    EXPECT_EQ(startup->badgeCount(), 1) << "a helper that stored its state before finds A new";
}

TEST_F(NewItemsCountInfoTest, UnreadableStoredDataReadsAsEmptyAndIsReplaced)
{
    const auto defaults = platform::UserDefaults::standard();
    struct Row
    {
        const char *name;
        QVariant stored;
    };
    // One wrong element spoils the whole array: A followed by the number 1 reads as empty, not as
    // A. The last two rows hold a fitting value in the wrong type, since only a byte array is
    // accepted.
    const Row rows[] = {
        {"not JSON", QByteArray("[\"A\",")},
        {"JSON of another type", QByteArray("{\"A\":1}")},
        {"an array with a number", QByteArray("[\"A\",1]")},
        {"a string instead of data", QStringLiteral("[\"A\"]")},
        {"a plain array", QVariantList{QStringLiteral("A")}},
    };
    // The rows share one store. Each overwrites all three keys, because the update of the row
    // before left valid data in them.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (const char *key : {"updater_cachedState", "updater_newFoundUpdates", "updater_newItemsLabels"})
            defaults->set(QLatin1String(key), row.stored);
        auto info = open(QStringLiteral("updater"), false);
        EXPECT_EQ(info->badgeCount(), 0);
        EXPECT_EQ(info->labelsCount(), 0);
        EXPECT_TRUE(info->cachedState().isEmpty());
        // A is new because the old state read as empty, and the update puts valid JSON in place of
        // the bad value.
        info->update({QStringLiteral("A")});
        EXPECT_EQ(info->badgeItems(), QSet<QString>{QStringLiteral("A")});
        EXPECT_EQ(defaults->data(QStringLiteral("updater_cachedState")), QByteArray("[\"A\"]"));
    }
}

TEST_F(NewItemsCountInfoTest, RemovingOneLabelTellsOnlyWhenItWasThere)
{
    auto info = open(QStringLiteral("updater"), false);
    info->update({QStringLiteral("A"), QStringLiteral("B")});
    // Taken after the update, so the call made by the scan is not counted.
    const int before = m_listener->counts;
    EXPECT_TRUE(info->hasLabel(QStringLiteral("A")));
    EXPECT_TRUE(info->removeLabel(QStringLiteral("A")));
    EXPECT_FALSE(info->removeLabel(QStringLiteral("A")));
    EXPECT_FALSE(info->hasLabel(QStringLiteral("A")));
    // Two removals, one call: the second found no label and returned false.
    EXPECT_EQ(m_listener->counts - before, 1);
    EXPECT_EQ(info->labelItems(), QSet<QString>{QStringLiteral("B")});
    EXPECT_EQ(info->badgeCount(), 2) << "seeing a row leaves the badge";
}

} // namespace
} // namespace purgo::helper
