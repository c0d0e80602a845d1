// The helper's startup group: a refresh that finds nothing, two refreshes back to back whose
// first scanner reports late, and the plain additions.
#include "engine/helper/startup/tests/StartupTestSupport.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <atomic>

namespace purgo::helper {
namespace {

// Drives the group through scanners that the tests start, feed and finish by hand, so that late
// reports and overlapping refreshes happen in a fixed order. Work on the group is queued, so each
// test calls `waitUntilIdle` before it reads the content. A refresh is followed by waiting for its
// scanner to have started, since only then can the test report through it or finish it. The last
// test builds the startup group itself and checks which scanner it makes.
class HelperGenericExtGroupTest : public test::StartupFixture
{
protected:
    // The group has one scanner before any refresh, and each refresh adds another: after the first
    // refresh the size is 2 and the current one is at index 1.
    std::shared_ptr<test::ManualGroup> m_group = HelperGenericExtGroup::create<test::ManualGroup>();
};

TEST_F(HelperGenericExtGroupTest, ARefreshThatFindsNothingEmptiesTheContentAndCompletesOnce)
{
    m_group->addItems({makeAgent(QStringLiteral("com.example.old"), true)}, {});
    m_group->waitUntilIdle();
    ASSERT_EQ(m_group->allItems().size(), 1u);

    // Atomic, because the completion need not run on the test's thread.
    std::atomic<int> completions{0};
    m_group->refreshWithCompletion([&] { ++completions; });
    ASSERT_TRUE(test::waitUntil([&] { return m_group->scanners().size() == 2 && m_group->scanners().back()->started(); }));
    m_group->waitUntilIdle();
    // The old agent is already gone while the new scanner is still running: clearing belongs to
    // the start of a refresh, not to its end.
    EXPECT_TRUE(m_group->allItems().empty());
    m_group->scanners().back()->finish();
    m_group->waitUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(m_group->allItems().empty());
}

TEST_F(HelperGenericExtGroupTest, LateItemsOfAnEarlierRefreshAreDropped)
{
    const auto early = makeAgent(QStringLiteral("com.example.early"), true);
    const auto late = makeAgent(QStringLiteral("com.example.late"), true);
    const auto current = makeAgent(QStringLiteral("com.example.current"), true);
    std::atomic<int> first{0};
    std::atomic<int> second{0};

    m_group->refreshWithCompletion([&] { ++first; });
    ASSERT_TRUE(test::waitUntil([&] { return m_group->scanners().size() == 2 && m_group->scanners()[1]->started(); }));
    const auto firstScanner = m_group->scanners()[1];
    // Accepted, because this scanner is still the group's current one.
    firstScanner->report(early);
    m_group->waitUntilIdle();
    EXPECT_EQ(m_group->allItems(), std::vector<extensions::GenericExtItemPtr>{early});

    m_group->refreshWithCompletion([&] { ++second; });
    // Reported after the second refresh was asked for, before its clearing ran or after it.
    firstScanner->report(late);
    ASSERT_TRUE(test::waitUntil([&] { return m_group->scanners().size() == 3 && m_group->scanners()[2]->started(); }));
    // By now the second scanner has started, so this report surely comes after the change of
    // scanner, whereas the one above may fall on either side of it.
    firstScanner->report(late);
    const auto secondScanner = m_group->scanners()[2];
    secondScanner->report(current);
    // Ending the replaced scanner completes the first refresh only; the second counter has to stay
    // 0 until its own scanner finishes.
    firstScanner->finish();
    m_group->waitUntilIdle();
    EXPECT_EQ(first, 1) << "each refresh still calls its own completion";
    EXPECT_EQ(second, 0);
    secondScanner->finish();
    m_group->waitUntilIdle();
    EXPECT_EQ(second, 1);
    // `early` is missing too: it was accepted in its time, then cleared by the second refresh.
    EXPECT_EQ(m_group->allItems(), std::vector<extensions::GenericExtItemPtr>{current});
}

TEST_F(HelperGenericExtGroupTest, AdditionsKeepDuplicatesAndSkipWhatIsGone)
{
    const auto kept = makeAgent(QStringLiteral("com.example.kept"), true);
    const auto gone = makeAgent(QStringLiteral("com.example.gone"), true);
    // The item object lives on, but its executable no longer exists on disk, which is what the
    // addition below has to notice.
    ASSERT_TRUE(QFile::remove(*gone->executablePath()));

    bool emptyDone = false;
    // An empty addition still has to call its completion, or a caller waiting for it would hang.
    m_group->addItems({}, [&] { emptyDone = true; });
    m_group->waitUntilIdle();
    EXPECT_TRUE(emptyDone);
    EXPECT_TRUE(m_group->allItems().empty());

    bool done = false;
    // Null and the removed agent are skipped, leaving two entries of `kept`; the single addition
    // after it makes three.
    m_group->addItems({kept, nullptr, gone, kept}, [&] { done = true; });
    m_group->addItem(kept, {});
    m_group->waitUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_EQ(m_group->allItems(), (std::vector<extensions::GenericExtItemPtr>{kept, kept, kept}));

    // A report of a scanner that is not the group's current one is dropped at once.
    extensions::GenericExtItemPtr stray = makeAgent(QStringLiteral("com.example.stray"), true);
    // Never handed to the group, so neither it nor null matches the current scanner and the size
    // stays 3.
    test::ManualScanner other;
    m_group->addItemFromScanner(stray, &other);
    m_group->addItemFromScanner(stray, nullptr);
    m_group->waitUntilIdle();
    EXPECT_EQ(m_group->allItems().size(), 3u);
}

TEST_F(HelperGenericExtGroupTest, TheStartupGroupBuildsTheCombinedScannerWithoutAGroup)
{
    // Both folders lie under the fixture's own root and home. No refresh is asked for: only the
    // construction is under test.
    const auto group = HelperGenericExtGroup::create<HelperStartupItemsExtGroup>(0, m_root + QStringLiteral("/Applications"),
                                                                                  m_home + QStringLiteral("/Library/LaunchAgents"));
    group->waitUntilIdle();
    EXPECT_EQ(group->contentPath(), QString());
    EXPECT_EQ(group->type(), 0);
    EXPECT_TRUE(std::dynamic_pointer_cast<extensions::ExtScannerStartupItems>(group->scanner()));
}

} // namespace
} // namespace purgo::helper
