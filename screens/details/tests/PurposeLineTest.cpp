// The review panel's purpose line: the bold parts, the size and its spinner.
#include "screens/details/SelectedFilesDialogPurposeViewController.h"

#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/common-controls/TextField.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Walks one controller through pending, known and finished without a size, checking which of the
// spinner and the size label is visible at each stage. The data is set before the view exists, so
// building the view must pick up what was stored earlier.
TEST(PurposeLineTest, TheSpinnerStandsInForTheSizeUntilItIsKnown)
{
    SelectedFilesDialogPurposeViewController vc;
    vc.setDisplayInfo(CustomPurposeViewData{QStringLiteral("Remove <b>3 items</b> of Notes"), std::nullopt, false});
    EXPECT_FALSE(vc.isViewLoaded()) << "data before the view: nothing drawn yet";
    ColoredView *view = vc.view();
    EXPECT_EQ(vc.purposeTitle()->stringValue(), QStringLiteral("Remove 3 items of Notes"));
    EXPECT_FALSE(vc.progressContainer()->isHidden());
    EXPECT_TRUE(vc.selectedSizeLabel()->isHidden());
    // A size is given here, but the last member is still false, so the line counts as pending and
    // the spinner start count stays at 1.
    vc.setDisplayInfo(CustomPurposeViewData{QStringLiteral("Remove <b>3 items</b> of Notes"), 4096, false});
    EXPECT_EQ(vc.spinnerStarts(), 1) << "a second refresh while pending does not restart the spinner";

    vc.setDisplayInfo(CustomPurposeViewData{QStringLiteral("Remove <b>3 items</b> of Notes"), 2'500'000, true});
    EXPECT_TRUE(vc.progressContainer()->isHidden());
    EXPECT_FALSE(vc.selectedSizeLabel()->isHidden());
    EXPECT_FALSE(vc.selectedSizeLabel()->stringValue().isEmpty());
    view->resize(520, 48);
    view->show();
    QDir().mkpath(test::binaryDir() + QStringLiteral("/artefacts"));
    EXPECT_TRUE(view->grab().toImage().save(test::binaryDir() + QStringLiteral("/artefacts/purpose-line.png")));

    // Finished with no size differs from pending: the label is shown but empty, and no spinner
    // takes its place.
    vc.setDisplayInfo(CustomPurposeViewData{QStringLiteral("Remove"), std::nullopt, true});
    EXPECT_FALSE(vc.selectedSizeLabel()->isHidden());
    EXPECT_TRUE(vc.selectedSizeLabel()->stringValue().isEmpty());
}

} // namespace
} // namespace purgo
