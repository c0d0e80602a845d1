// The recommendations on a manual clock: the first check only records the time, the next comes
// 121 seconds later, the first due recommendation of the three is told, each with the data the
// offer window needs, and the per-type waits of a day and the size threshold hold.
#include "engine/shell-core/RecommendationsManager.h"

#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ShellDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

/// A bottom bar that records what it was told.
class RecordingListener final : public QObject, public RecommendationListenerProtocol
{
public:
    // Keeps every call in order, so tests can check how often the bar was told as well as what it
    // was told.
    void showAlertButtonForRecommendationType(int type, const QVariantMap &info) override { told.append({type, info}); }

    QList<std::pair<int, QVariantMap>> told;
};

// Runs a RecommendationsManager against inputs held in the fixture. The environment's functions
// read monitorActive, inTrash and leftovers at the time they are called, so a test changes what
// the manager sees by assigning to these members.
class RecommendationsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock and the separate settings suite are put in place before the manager is built,
        // so it never works with real time or the user's own settings.
        m_clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc()));
        platform::Clock::setDefaultClock(m_clock);
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.Purgo-Tri.recommendations"));
        clearSettings();
        RecommendationsManager::Environment env;
        env.monitorTrashFolderIsActive = [this] { return monitorActive; };
        env.appItemsFullyInTrash = [this] { return inTrash; };
        env.leftovers = [this] { return leftovers; };
        manager = std::make_shared<RecommendationsManager>(env);
    }
    void TearDown() override
    {
        // The manager goes first because its environment functions point into this fixture; only
        // then are the remaining timers dropped and the default clock and suite put back.
        manager.reset();
        m_clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        platform::UserDefaults::setStandardSuiteName({});
    }

    // Returns to the state in which nothing was ever offered: a missing date key means that type
    // was never shown. Settings outlive a single check, so the table test calls this for each row
    // too.
    static void clearSettings()
    {
        for (const QString &key : {ShellDefaults::showMonitorTrashFolderAlertButtonKey, ShellDefaults::lastRecommendationTwoDateKey,
                                   ShellDefaults::lastRecommendationThreeDateKey})
            platform::UserDefaults::standard()->remove(key);
    }

    /// Moves the clock on and lets the main queue run what fell due.
    void advanceSeconds(qint64 seconds)
    {
        // The clock counts in milliseconds. Several turns of the event loop follow because work
        // run in one turn may post more for the next.
        m_clock->advance(seconds * 1000);
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    // Whole seconds since the epoch, the unit in which the per-type dates are stored.
    [[nodiscard]] std::uint64_t nowSeconds() const { return std::uint64_t(m_clock->now().toSecsSinceEpoch()); }

    /// An application whose bundles all lie in the Trash, of `size` bytes.
    static AppsContainerPtr applicationInTrash(const QString &id, std::int64_t size, bool allBinaries = true)
    {
        // Passing false for allBinaries makes an application with only some of its bundles in the
        // Trash, which must not be offered.
        auto entry = FakeEntry::make(id);
        entry->container->allBinariesInTrash = allBinaries;
        entry->container->totalSize = size;
        return entry;
    }
    static AppsContainerPtr leftover(const QString &id, std::int64_t size)
    {
        auto entry = FakeEntry::make(id, true);
        entry->container->totalSize = size;
        return entry;
    }

    std::shared_ptr<platform::ManualClock> m_clock;
    std::shared_ptr<RecommendationsManager> manager;
    // With the monitor inactive and its offer not yet shown, type 0 is due. The schedule tests
    // rely on this starting state to have something to propose.
    bool monitorActive = false;
    QList<AppsContainerPtr> inTrash;
    QList<AppsContainerPtr> leftovers;
};

TEST_F(RecommendationsManagerTest, TheFirstCheckOnlyRecordsAndTheNextComes121SecondsLater)
{
    RecordingListener bar;
    const QDateTime start = m_clock->now();
    // With no date recorded yet, this call stores the current time and schedules one check instead
    // of proposing.
    manager->tryToShowRecommendationWithListener(&bar);
    EXPECT_TRUE(bar.told.isEmpty());
    ASSERT_TRUE(manager->lastProcessedRecommendationDate().has_value());
    EXPECT_EQ(*manager->lastProcessedRecommendationDate(), start);
    EXPECT_EQ(manager->scheduledCheckCount(), 1);

    // 120 seconds is one short of the scheduled check; the single second after it reaches 121 and
    // the bar is told.
    advanceSeconds(120);
    EXPECT_TRUE(bar.told.isEmpty());
    advanceSeconds(1);
    ASSERT_EQ(bar.told.size(), 1);
    EXPECT_EQ(bar.told[0].first, 0);
    EXPECT_TRUE(bar.told[0].second.isEmpty());
    // Proposing leaves the date alone, and the schedule goes on.
    EXPECT_EQ(*manager->lastProcessedRecommendationDate(), start);
    EXPECT_EQ(manager->scheduledCheckCount(), 1);
    // The check that ran at 121 seconds scheduled its successor, which falls due at 242.
    advanceSeconds(121);
    EXPECT_EQ(bar.told.size(), 2);
}

TEST_F(RecommendationsManagerTest, AHandledRecommendationStartsTheTwoMinutesAgain)
{
    RecordingListener bar;
    manager->tryToShowRecommendationWithListener(&bar);
    advanceSeconds(121);
    ASSERT_EQ(bar.told.size(), 1);

    // Counted from the start: the first proposal comes at 121 and the handling at 151, which
    // becomes the new recorded date. The listener's check at 151 proposes nothing and replaces the
    // one waiting for 242 with one for 272. At 270 the bar is still quiet, and at 272 it is told
    // again.
    advanceSeconds(30);
    manager->someRecommendationProcessed();
    // A check of the listener now proposes nothing: two minutes have not passed.
    manager->tryToShowRecommendationWithListener(&bar);
    advanceSeconds(119);
    EXPECT_EQ(bar.told.size(), 1);
    EXPECT_EQ(manager->scheduledCheckCount(), 1);
    advanceSeconds(2);
    EXPECT_EQ(bar.told.size(), 2);

    // After a removal the next check may propose at once.
    manager->setLastRecommendationDateToPast();
    // No time has passed since the last proposal; the backdated date alone makes this call tell
    // the bar immediately.
    manager->tryToShowRecommendationWithListener(&bar);
    EXPECT_EQ(bar.told.size(), 3);
}

TEST_F(RecommendationsManagerTest, TheFirstDueRecommendationIsTold)
{
    struct Row
    {
        const char *name;
        bool monitorActive;
        bool monitorOfferShown;
        QList<AppsContainerPtr> inTrash;
        qint64 trashDateAgo; // seconds before now of the type-1 date; -1: never shown
        QList<AppsContainerPtr> leftovers;
        qint64 leftoversDateAgo;
        bool leftoversOnScreen;
        int expected; // -1: nothing
    };
    const auto app = [](const char *id, std::int64_t size, bool all = true) { return applicationInTrash(QString::fromLatin1(id), size, all); };
    const auto rest = [](const char *id, std::int64_t size) { return leftover(QString::fromLatin1(id), size); };
    // The limits are strict. An offer made 86,400 seconds ago still blocks its type, and 86,401
    // frees it. Leftovers of 600,000 and 400,000 bytes add up to exactly 1,000,000 and are not
    // offered, while one byte more makes them due. The first rows have several types due at once
    // and show that the lowest number wins.
    const std::vector<Row> rows = {
        {"monitor offer first", false, false, {app("a", 10)}, -1, {rest("r", 5000000)}, -1, false, 0},
        {"monitor running: the Trash", true, false, {app("a", 10)}, -1, {rest("r", 5000000)}, -1, false, 1},
        {"offer shown once: the Trash", false, true, {app("a", 10)}, -1, {}, -1, false, 1},
        {"bundles partly in the Trash", true, false, {app("a", 10, false)}, -1, {}, -1, false, -1},
        {"Trash offer a day ago", true, false, {app("a", 10)}, 86400, {}, -1, false, -1},
        {"Trash offer a day and a second ago", true, false, {app("a", 10)}, 86401, {}, -1, false, 1},
        {"nothing anywhere", true, false, {}, -1, {}, -1, false, -1},
        {"leftovers of 1,000,000 bytes", true, false, {}, -1, {rest("r", 600000), rest("s", 400000)}, -1, false, -1},
        {"leftovers of 1,000,001 bytes", true, false, {}, -1, {rest("r", 600000), rest("s", 400001)}, -1, false, 2},
        {"leftovers on screen", true, false, {}, -1, {rest("r", 5000000)}, -1, true, -1},
        {"leftovers offer a day ago", true, false, {}, -1, {rest("r", 5000000)}, 86400, false, -1},
        {"leftovers offer a day and a second ago", true, false, {}, -1, {rest("r", 5000000)}, 86401, false, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        clearSettings();
        monitorActive = row.monitorActive;
        // The stored flag says that the offer may still be shown, the opposite of the row's field.
        ShellDefaults::setShowMonitorTrashFolderAlertButton(!row.monitorOfferShown);
        inTrash = row.inTrash;
        leftovers = row.leftovers;
        // A value of -1 leaves the key missing, as clearSettings left it, which stands for never
        // shown.
        if (row.trashDateAgo >= 0)
            ShellDefaults::setLastRecommendationTwoDate(nowSeconds() - std::uint64_t(row.trashDateAgo));
        if (row.leftoversDateAgo >= 0)
            ShellDefaults::setLastRecommendationThreeDate(nowSeconds() - std::uint64_t(row.leftoversDateAgo));
        // The manager keeps this state between rows, so it is set for each row, not only for the
        // one that needs it.
        manager->setLeftoversTabActive(row.leftoversOnScreen);

        RecordingListener bar;
        // Lifts the general two-minute wait, so that the row's own conditions decide. Without it
        // the first row would merely record the time. The clock stands still throughout the loop,
        // so only the direct call below can tell the bar.
        manager->setLastRecommendationDateToPast();
        manager->tryToShowRecommendationWithListener(&bar);
        if (row.expected < 0) {
            EXPECT_TRUE(bar.told.isEmpty());
            continue;
        }
        ASSERT_EQ(bar.told.size(), 1);
        EXPECT_EQ(bar.told[0].first, row.expected);
        const QVariantMap &info = bar.told[0].second;
        switch (row.expected) {
        case 0:
            EXPECT_TRUE(info.isEmpty());
            break;
        case 1:
            EXPECT_EQ(info.value(RecommendationsManager::appItemsInTrashKey).value<QList<AppsContainerPtr>>(), row.inTrash);
            // Each row that expects type 1 has a single application of 10 bytes.
            EXPECT_EQ(info.value(RecommendationsManager::totalSizeKey).toULongLong(), 10u);
            break;
        case 2:
            // The row with two leftovers sums to 600,000 + 400,001; the other rows that expect
            // type 2 have one leftover of 5,000,000 bytes.
            EXPECT_EQ(info.value(RecommendationsManager::leftoversSizeKey).toLongLong(),
                      row.leftovers.size() == 2 ? 1000001 : 5000000);
            break;
        }
    }
}

TEST_F(RecommendationsManagerTest, OnlyApplicationsWithEveryBundleInTheTrashAreOfferedAndSummed)
{
    monitorActive = true;
    inTrash = {applicationInTrash(QStringLiteral("com.example.one"), 1500), applicationInTrash(QStringLiteral("com.example.partly"), 9000, false),
               applicationInTrash(QStringLiteral("com.example.two"), 2500)};
    // The check itself collects the applications and their sum; the two getters below report what
    // it found. The partly trashed one is left out of both, so the total is 1,500 + 2,500 = 4,000
    // and its 9,000 bytes do not count.
    EXPECT_TRUE(manager->doWeNeedToShowRecommendationTwo());
    EXPECT_EQ(manager->appItemsInTrash(), (QList<AppsContainerPtr>{inTrash[0], inTrash[2]}));
    EXPECT_EQ(manager->appItemsInTrashTotalSize(), 4000u);

    // Each check starts afresh.
    inTrash = {};
    EXPECT_FALSE(manager->doWeNeedToShowRecommendationTwo());
    EXPECT_TRUE(manager->appItemsInTrash().isEmpty());
    EXPECT_EQ(manager->appItemsInTrashTotalSize(), 0u);
}

TEST_F(RecommendationsManagerTest, AListenerThatIsGoneIsToldNothingAndTheScheduleGoesOn)
{
    // Held by pointer so that a listener can be destroyed while its check is still waiting.
    auto bar = std::make_unique<RecordingListener>();
    auto other = std::make_unique<RecordingListener>();
    manager->tryToShowRecommendationWithListener(bar.get());
    manager->tryToShowRecommendationWithListener(bar.get());
    EXPECT_EQ(manager->scheduledCheckCount(), 1); // the same listener's check is replaced
    manager->tryToShowRecommendationWithListener(other.get());
    EXPECT_EQ(manager->scheduledCheckCount(), 2);

    // The check for the destroyed bar still falls due. It tells nobody but renews itself, which is
    // why two checks remain. Once the other listener is gone as well, the two schedules fold into
    // one, and that one keeps renewing itself.
    bar.reset();
    advanceSeconds(121);
    // The last check was the other listener's: it is the one told.
    ASSERT_EQ(other->told.size(), 1);
    EXPECT_EQ(manager->scheduledCheckCount(), 2);
    other.reset();
    advanceSeconds(121);
    EXPECT_EQ(manager->scheduledCheckCount(), 1);
    advanceSeconds(121);
    EXPECT_EQ(manager->scheduledCheckCount(), 1);

    // An object that is not a listener is told nothing either.
    QObject plain;
    // The date is in the past, so a proposal would be possible. The plain object still gets a
    // schedule of its own beside the remaining one, hence two.
    manager->setLastRecommendationDateToPast();
    manager->tryToShowRecommendationWithListener(&plain);
    EXPECT_EQ(manager->scheduledCheckCount(), 2);
}

} // namespace
} // namespace purgo::test
