// The features manager on a manual clock: the delayed first scans, the rescans of the window's
// openings and of the timer, Rescan while a rescan runs, the badge and its tool tip, the
// appearance notice, and a scanner that never finishes.
#include "programs/helper/app/HelperAppModelImpl.h"

#include "screens/helper/ui/HelperWindow.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/helper-texts/HelperLocalizable.h"
#include "screens/helper/ui/HelperApplicationsBlocks.h"
#include "screens/helper/ui/HelperFeaturesManager.h"
#include "screens/helper/ui/tests/HelperUiTestSupport.h"
#include "platform/Clock.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/NotificationCenter.h"
#include "foundation/preferences/AppAppearanceManager.h"

#include <gtest/gtest.h>

#include <atomic>

namespace purgo::helper::test {
namespace {

/// A block whose count the test sets; it counts what the manager tells it.
class FakeBlock final : public HelperFeatureBlock
{
public:
    QWidget *blockView() const override { return nullptr; }
    // Held weakly, so a block never keeps its delegate alive; once the delegate is gone,
    // changeCount() still sets the count and tells nobody.
    void setDelegate(const std::weak_ptr<HelperFeatureBlockDelegate> &delegate) override { m_delegate = delegate; }
    qint64 badgeCount() const override { return count; }
    void windowWasOpened() override { ++opened; }
    void windowWasClosed() override { ++closed; }
    void configure(const HelperAppModelPtr &) override {}
    void setExpanded(bool, bool) override {}
    void infoDidChange() override { ++refreshes; }
    // The count is set before the notice goes out, so a delegate that reads badgeCount() during
    // the call gets the new value. The notice is sent even when n equals the present count, which
    // lets a test force a recount without changing a number.
    void changeCount(qint64 n)
    {
        count = n;
        if (const auto delegate = m_delegate.lock())
            delegate->newItemsCountDidChange();
    }

    qint64 count = 0;
    int opened = 0, closed = 0, refreshes = 0;

private:
    std::weak_ptr<HelperFeatureBlockDelegate> m_delegate;
};

class FakeBlocksFactory final : public FeaturesBlocksFactory
{
public:
    HelperFeatureBlockPtr makeBlock(HelperFeature feature) const override
    {
        auto block = std::make_shared<FakeBlock>();
        // Kept by feature so that the test can reach the block the manager was given. The map is
        // mutable because makeBlock() is const; a second block for the same feature would take the
        // first one's place.
        blocks[feature] = block;
        return block;
    }
    mutable std::map<HelperFeature, std::shared_ptr<FakeBlock>> blocks;
};

class RecordingHandler final : public StatusItemHandler
{
public:
    // Every call is kept, equal ones too, so a test can tell a value sent twice from one sent
    // once.
    void updateStatusItem(qint64 badgeCount, const std::optional<QString> &toolTip) override { calls.append({badgeCount, toolTip}); }
    QList<std::pair<qint64, std::optional<QString>>> calls;
};

class HelperFeaturesManagerTest : public UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before more is built on it.
        if (HasFatalFailure())
            return;
        m_presenter = std::make_shared<HelperPresenterImpl>();
        m_handler = std::make_shared<RecordingHandler>();
        m_factory = std::make_shared<FakeBlocksFactory>();
    }
    void TearDown() override
    {
        // The manager goes first, while the presenter, the model and the manual clock are still
        // there; the base then takes the last two down.
        m_manager.reset();
        m_presenter.reset();
        UiFixture::TearDown();
    }
    // Builds the manager over the fixture's fake model and starts its scans. The three lambdas
    // read the fixture's flags whenever they are called, so a test may flip a badge flag after
    // this and see the effect at the next recount.
    void make(HelperFeaturesManager::Environment env = {})
    {
        env.blocksFactory = m_factory;
        // Both sides must agree: the appearance is observed only if the test has set
        // m_observeAppearance before calling make().
        env.observeAppearance = env.observeAppearance && m_observeAppearance;
        env.workInTestMode = [this] { return m_testMode; };
        env.allowShowNewUpdatesBadge = [this] { return m_updatesBadge; };
        env.allowShowNewStartupItemsBadge = [this] { return m_startupBadge; };
        m_manager = HelperFeaturesManager::make(m_model, allHelperFeatures(), m_presenter, m_handler, env);
        m_manager->configureScans();
    }
    // Goes through the process's default notification centre, not straight to the manager; the
    // tests call settle() before they look at the result.
    static void opened() { platform::NotificationCenter::defaultCenter().post(HelperNotificationsNames::windowWasOpened); }
    static void closed() { platform::NotificationCenter::defaultCenter().post(HelperNotificationsNames::windowWasClosed); }
    // at() throws for a feature whose block was not asked for, so make() has to come first.
    FakeBlock &block(HelperFeature feature) { return *m_factory->blocks.at(feature); }

    std::shared_ptr<HelperPresenterImpl> m_presenter;
    std::shared_ptr<RecordingHandler> m_handler;
    std::shared_ptr<FakeBlocksFactory> m_factory;
    HelperFeaturesManagerPtr m_manager;
    bool m_testMode = false;
    bool m_updatesBadge = true;
    bool m_startupBadge = true;
    bool m_observeAppearance = false;
};

TEST_F(HelperFeaturesManagerTest, TheDelayedScansComeOneAfterAnotherAndAnOpeningEndsThem)
{
    make();
    advance(299'000);
    EXPECT_TRUE(m_model->requests().empty()) << "no scan in the first 300 s";
    advance(1'000);
    ASSERT_EQ(m_model->requests().size(), 1u);
    EXPECT_EQ(m_model->requests()[0].features, QList<HelperFeature>{HelperFeature::startupPrograms});
    EXPECT_FALSE(m_model->requests()[0].silent);

    // The next feature comes 300 s after the previous one finished.
    advance(600'000);
    // Twice the delay has passed with request 0 still open, and no second request came: the 300 s
    // count from the completion, not from the request.
    EXPECT_EQ(m_model->requests().size(), 1u);
    m_model->finish(0);
    EXPECT_EQ(block(HelperFeature::startupPrograms).refreshes, 1);
    advance(300'000);
    ASSERT_EQ(m_model->requests().size(), 2u);
    EXPECT_EQ(m_model->requests()[1].features, QList<HelperFeature>{HelperFeature::update});

    // The first opening rescans everything at once, not silently, and ends the chain.
    opened();
    settle();
    // Request 1 is still open here, so a running scan of one feature does not hold back the full
    // rescan.
    ASSERT_EQ(m_model->requests().size(), 3u);
    EXPECT_EQ(m_model->requests()[2].features, allHelperFeatures());
    EXPECT_FALSE(m_model->requests()[2].silent);
    EXPECT_TRUE(m_manager->featuresForDelayedScan().isEmpty());
    // Ending the chain's open scan would normally bring the next feature 300 s later. The clock
    // then stands at 1500 s, short of the 1800 s timer, so a fourth request could only come from
    // the chain.
    m_model->finish(1);
    m_model->finish(2);
    advance(300'000);
    EXPECT_EQ(m_model->requests().size(), 3u) << "the pending step only stamps the date";
}

TEST_F(HelperFeaturesManagerTest, OpeningsWithinTenSecondsRescanOnceAndAClosingRestartsTheCount)
{
    make();
    opened();
    settle();
    ASSERT_EQ(m_model->fullRescans(), 1u);
    m_model->finish(0);
    // Openings at 9, 18 and 27 s. Were the ten seconds counted from the rescan at 0 s, the one at
    // 18 s would already scan again.
    for (int i = 0; i < 3; ++i) {
        advance(9'000);
        opened();
        settle();
    }
    EXPECT_EQ(m_model->fullRescans(), 1u) << "each opening moves the date, so none is 10 s after the last";
    // Exactly 10 s after the last opening is enough, so the limit itself counts as passed.
    advance(10'000);
    opened();
    settle();
    ASSERT_EQ(m_model->fullRescans(), 2u);
    EXPECT_TRUE(m_model->requests().back().silent);
    // The rescan has to be ended, or the timer's one further down would be dropped as coming
    // during a running rescan.
    m_model->finish(m_model->requests().size() - 1);

    // The periodic rescan comes 1800 s after the window last closed.
    advance(1'000'000);
    // The clock stands at 1037 s here. A timer still counting from the start would fire at 1800 s,
    // 763 s from now, and break the check made after 1799 s.
    closed();
    settle();
    advance(1'799'000);
    EXPECT_EQ(m_model->fullRescans(), 2u);
    advance(1'100);
    // The timer's tick hops through its own queue to the main thread.
    ASSERT_TRUE(waitUntil([&] { return m_model->fullRescans() == 3u; }));
    EXPECT_TRUE(m_model->requests().back().silent);
}

TEST_F(HelperFeaturesManagerTest, TestModeGivesFiveAndThirtySeconds)
{
    m_testMode = true;
    make();
    advance(5'000);
    ASSERT_EQ(m_model->requests().size(), 1u);
    m_model->finish(0);
    advance(5'000);
    ASSERT_EQ(m_model->requests().size(), 2u);
    m_model->finish(1);
    advance(5'000);
    ASSERT_EQ(m_model->requests().size(), 3u);
    m_model->finish(2);
    // The three features were scanned at 5, 10 and 15 s. The step at 20 s finds none left and only
    // leaves the date of the attempt.
    advance(5'000);
    EXPECT_TRUE(m_manager->lastAttemptToScanDate().has_value());
    // Brings the clock to 30 s since the start. The three scans before it are single-feature
    // requests, which fullRescans() leaves out, so the timer's rescan is number one.
    advance(10'000);
    EXPECT_TRUE(waitUntil([&] { return m_model->fullRescans() == 1u; })) << "the timer made at start-up: every 30 s";
}

TEST_F(HelperFeaturesManagerTest, RescanIsDroppedWhileARescanRuns)
{
    make();
    m_manager->rescan();
    ASSERT_EQ(m_model->fullRescans(), 1u);
    EXPECT_TRUE(m_manager->isFullRescanning());
    // The timer, a second rescan() and an opening each ask for a rescan while request 0 is open,
    // and none of them is queued for later.
    advance(1'800'000); // the timer's silent rescan
    m_manager->rescan();
    opened();
    settle();
    EXPECT_EQ(m_model->fullRescans(), 1u);
    m_model->finish(0);
    EXPECT_FALSE(m_manager->isFullRescanning());
    // No time has passed since the finish: an explicit rescan() is held back only by a running
    // one, not by the ten seconds between openings.
    m_manager->rescan();
    EXPECT_EQ(m_model->fullRescans(), 2u);
}

TEST_F(HelperFeaturesManagerTest, TheBadgeCountsNewStartupProgramsAndUpdates)
{
    make();
    EXPECT_TRUE(m_handler->calls.isEmpty()) << "0 without a tool tip is what the item shows already";
    block(HelperFeature::unusedApps).changeCount(4);
    EXPECT_TRUE(m_handler->calls.isEmpty()) << "unused applications never count";
    block(HelperFeature::startupPrograms).changeCount(3);
    block(HelperFeature::update).changeCount(2);
    ASSERT_FALSE(m_handler->calls.isEmpty());
    EXPECT_EQ(m_handler->calls.last().first, 5);
    // One line for each category, startup programs first. The next check repeats this with the
    // literal English text, so a failed text lookup cannot pass by being wrong on both sides.
    EXPECT_EQ(m_handler->calls.last().second,
              std::optional<QString>(HelperLocalizable::countOfNewFoundStartupApps(QStringLiteral("3")) + QLatin1Char('\n')
                                     + HelperLocalizable::countOfNewFoundUpdates(QStringLiteral("2"))));
    EXPECT_EQ(m_handler->calls.last().second, std::optional<QString>(QStringLiteral("New startup apps: 3\nNew updates: 2")));

    m_updatesBadge = false;
    // The count is 3 already; setting it again only makes the manager count anew with the updates
    // switched off. The badge falls from 5 to 3 and the tool tip loses its second line.
    block(HelperFeature::startupPrograms).changeCount(3);
    EXPECT_EQ(m_handler->calls.last(), (std::pair<qint64, std::optional<QString>>{3, QStringLiteral("New startup apps: 3")}));

    // While the window shows the badge is 0 and the blocks count their items as seen.
    m_presenter->helperWC()->showWindowUnder(nullptr, {});
    // Taken after the window was shown, so the rise checked below comes from the changed count and
    // not from the opening itself.
    const int openedBefore = block(HelperFeature::update).opened;
    block(HelperFeature::update).changeCount(7);
    // The three startup programs would still give 3 with the updates switched off, so the 0 is the
    // visible window's doing.
    EXPECT_EQ(m_handler->calls.last(), (std::pair<qint64, std::optional<QString>>{0, std::nullopt}));
    EXPECT_GT(block(HelperFeature::update).opened, openedBefore);
    const qsizetype calls = m_handler->calls.size();
    block(HelperFeature::update).changeCount(8);
    EXPECT_EQ(m_handler->calls.size(), calls) << "an unchanged badge is not sent again";
}

TEST_F(HelperFeaturesManagerTest, TheAppearanceIsAppliedAgainOnTheDistributedNotice)
{
    if (!platform::DistributedNotificationCenter::defaultCenter().isAvailable())
        GTEST_SKIP() << "no session bus";
    int applied = 0;
    HelperFeaturesManager::Environment env;
    env.applyAppearance = [&applied] { ++applied; };
    m_observeAppearance = true;
    make(env);
    ASSERT_TRUE(platform::DistributedNotificationCenter::defaultCenter().post(AppAppearanceManager::appearanceChangedNotificationName).ok());
    EXPECT_TRUE(waitUntil([&] { return applied == 1; }));
}

/// The updates scanner of this model never calls back.
class SilentScannersFactory final : public HelperModelScannerFactory
{
public:
    class Silent final : public HelperModelScanner
    {
    public:
        Silent(HelperAppModelCategoryInfoPtr info, std::shared_ptr<std::atomic<int>> scans) : m_info(std::move(info)), m_scans(std::move(scans)) {}
        HelperAppModelCategoryInfoPtr info() const override { return m_info; }
        // The completion is dropped uncalled, so a request that waits for it can end only through
        // the model's own limit. The count is atomic, so the test can read it whichever thread
        // scans.
        void scan(bool, Completion) override { ++*m_scans; }

    private:
        HelperAppModelCategoryInfoPtr m_info;
        std::shared_ptr<std::atomic<int>> m_scans;
    };
    HelperModelScannerPtr makeScanner(HelperFeature feature) const override
    {
        if (feature == HelperFeature::update)
            return std::make_shared<Silent>(HelperUpdaterInfo::make(), scans);
        // The other features finish inside scan() itself, which leaves the silent scanner as the
        // only one that holds the request open.
        return std::make_shared<FakeScanner>(std::make_shared<HelperApplicationsInfo>());
    }
    /// How many scans the silent scanner was asked for (its request waits from then on).
    std::shared_ptr<std::atomic<int>> scans = std::make_shared<std::atomic<int>>(0);
};

TEST_F(HelperFeaturesManagerTest, AScannerThatNeverFinishesFreesTheRescansAfterTheModelsLimit)
{
    HelperAppModelImpl::Environment modelEnv;
    const auto factory = std::make_shared<SilentScannersFactory>();
    modelEnv.scannersFactory = factory;
    modelEnv.startHomebrewScan = [] {};
    // The model waits on the same manual clock that advance() moves, so the 60 s limit passes
    // without real waiting.
    modelEnv.clock = m_clock;
    modelEnv.scanWaitLimitMs = 60'000;
    const auto model = HelperAppModelImpl::make(modelEnv);
    HelperFeaturesManager::Environment env;
    env.blocksFactory = m_factory;
    env.observeAppearance = false;
    // Built directly, since make() would put the fixture's fake model under the manager instead of
    // this real one.
    m_manager = HelperFeaturesManager::make(model, allHelperFeatures(), m_presenter, m_handler, env);
    m_manager->rescan();
    // The clock is moved only after the silent scanner has been asked, so the 59 s and 61 s below
    // are measured against a request that is known to be waiting.
    ASSERT_TRUE(waitUntil([&] { return *factory->scans == 1; })) << "the request waits for the silent scanner";
    EXPECT_TRUE(m_manager->isFullRescanning());
    advance(59'000);
    EXPECT_TRUE(m_manager->isFullRescanning());
    advance(2'000);
    ASSERT_TRUE(waitUntil([&] { return !m_manager->isFullRescanning(); }));
    m_manager->rescan();
    EXPECT_TRUE(m_manager->isFullRescanning()) << "Rescan works again";
    // The count of 2 shows that the new rescan reaches the scanner again although its first scan
    // never ended. The last step then checks that the limit holds for this second request as well.
    ASSERT_TRUE(waitUntil([&] { return *factory->scans == 2; }));
    advance(61'000);
    EXPECT_TRUE(waitUntil([&] { return !m_manager->isFullRescanning(); }));
}

} // namespace
} // namespace purgo::helper::test
