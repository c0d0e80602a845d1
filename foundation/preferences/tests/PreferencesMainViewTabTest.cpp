// The preferences tab identifiers: raw values both ways and the order of all cases.

#include "foundation/preferences/PreferencesMainViewTab.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

// -1 and 7 lie just outside the range. 1LL << 40 has only zeros in its low 32 bits, so a
// conversion that narrowed it before the range check would wrongly give general.
TEST(PreferencesMainViewTabTest, RawValuesGiveTheCasesAndNothingOutside)
{
    const struct
    {
        qint64 raw;
        std::optional<PreferencesMainViewTab> tab;
    } rows[] = {
        {-1, std::nullopt},
        {0, PreferencesMainViewTab::general},
        {1, PreferencesMainViewTab::locations},
        {2, PreferencesMainViewTab::skipList},
        {3, PreferencesMainViewTab::remove},
        {4, PreferencesMainViewTab::advanced},
        {5, PreferencesMainViewTab::helper},
        {6, PreferencesMainViewTab::diskAccess},
        {7, std::nullopt},
        {1LL << 40, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(preferencesMainViewTabFromRawValue(row.raw), row.tab);
    }
}

TEST(PreferencesMainViewTabTest, AllCasesAreInRawValueOrder)
{
    const auto &all = allPreferencesMainViewTabs();
    // Stops the test on a wrong size before the loop compares positions. Each case must sit at the
    // index equal to its raw value, so that either can stand for the other.
    ASSERT_EQ(all.size(), 7);
    for (qsizetype i = 0; i < all.size(); ++i)
        EXPECT_EQ(static_cast<qsizetype>(all[i]), i);
}

} // namespace
} // namespace purgo
