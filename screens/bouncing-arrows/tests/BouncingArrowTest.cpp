// Hint arrows: each bounces until its bit is in the stored set; a stored value that is no
// unsigned integer reads as the empty set.
#include "screens/bouncing-arrows/BouncingArrow.h"

#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/promotion-core/tests/DefaultsFixture.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

class BouncingArrowTest : public test::DefaultsFixture
{
};

TEST_F(BouncingArrowTest, ArrowsStopBouncingOneByOne)
{
    UserDefaultsSettings::resetBouncingAnimationForTesting();
    const quint64 arrows[] = {BouncingArrow::ScanResults, BouncingArrow::NoAppsForSearchQuery,
                              BouncingArrow::NoRemainsFotSearchQuery, BouncingArrow::SelectApplication,
                              BouncingArrow::SelectRemains, BouncingArrow::NoExtensionsForSearchQuery,
                              BouncingArrow::NoDefaultApplicationsForSearchQuery};
    quint64 expectedBit = 1;
    for (quint64 arrow : arrows) {
        EXPECT_EQ(arrow, expectedBit);
        expectedBit <<= 1;
        EXPECT_TRUE(UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(arrow));
    }
    UserDefaultsSettings::setArrowType(BouncingArrow::NoDefaultApplicationsForSearchQuery, false);
    EXPECT_FALSE(UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(BouncingArrow::NoDefaultApplicationsForSearchQuery));
    EXPECT_TRUE(UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(
        BouncingArrow::NoDefaultApplicationsForSearchQuery | BouncingArrow::SelectRemains));
    UserDefaultsSettings::setArrowType(BouncingArrow::NoDefaultApplicationsForSearchQuery, true);
    EXPECT_TRUE(UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(BouncingArrow::NoDefaultApplicationsForSearchQuery));
}

} // namespace
} // namespace purgo
