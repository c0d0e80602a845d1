#include "engine/promotion/KovalaAutoshowManager.h"
#include "engine/promotion/tests/PromotionTestSupport.h"

#include "platform/UserDefaults.h"

namespace purgo {
namespace {

using KovalaAutoshowManagerTest = test::PromotionFixture;

TEST_F(KovalaAutoshowManagerTest, AutoshowWaitsForAScanFinishedInAnEarlierRun)
{
    {
        // First launch: a scan that finishes in this run changes nothing for it.
        KovalaAutoshowManager firstRun;
        EXPECT_FALSE(firstRun.shouldAutoshow());
        firstRun.onScanFinished();
        firstRun.onScanFinished();
        EXPECT_FALSE(firstRun.shouldAutoshow());
        EXPECT_EQ(platform::UserDefaults::standard()->value(KovalaAutoshowManager::HasFinishedScanKey), QVariant(true));
    }
    // The next launch reads the stored flag from the start.
    KovalaAutoshowManager secondRun;
    EXPECT_TRUE(secondRun.shouldAutoshow());
    secondRun.onScanFinished();
    EXPECT_TRUE(secondRun.shouldAutoshow());
}

} // namespace
} // namespace purgo
