#include "app/details/review/SelectedFilesVC.h"

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

TEST(ReviewPanelTest, ProgressArithmetic)
{
    EXPECT_FLOAT_EQ(SelectedFilesVC::progressBarValueForProgress(0), 0.1f);
}

} // namespace
} // namespace purgo::test
