// The entry rows of the remains view keep their trailing button where the group rows keep
// their "open" button.
#include "screens/details/AppDependenceTreeItemCellView.h"

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

// Checks that entry rows take the trailing distance of their button from one shared tracker. The
// test publishes a value, lets the event loop run through settle(), and then compares that value
// with the gap measured from the cell's real geometry.
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 50)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Measured from the button's right edge to the cell's: with a value of 41, the button in a 420
// wide row ends at x 379.
int trailingGap(const AppDependenceTreeItemCellView &cell)
{
    return cell.width() - (cell.openButton()->x() + cell.openButton()->width());
}

} // namespace

TEST(DependencyTreeItemCell, FollowsTheGroupRowsOpenButton)
{
    const std::shared_ptr<ValueTracker> &tracker = AppDependenceCellView::openButtonTrailingToCellTracker();
    tracker->updateValue(41);
    settle();

    AppDependenceTreeItemCellView first;
    first.resize(420, 28);
    first.show();
    ASSERT_TRUE(first.questionButtonTrailingToSuperView().has_value()) << "told the current value at once";
    EXPECT_EQ(*first.questionButtonTrailingToSuperView(), tracker->currentValue());
    EXPECT_EQ(trailingGap(first), int(tracker->currentValue()));

    // Held by pointer so that it can be destroyed in mid-test, while the first cell goes on
    // listening to the same tracker.
    auto second = std::make_unique<AppDependenceTreeItemCellView>();
    second->resize(300, 28);
    second->show();
    for (const double value : {57.0, 23.0}) {
        SCOPED_TRACE(value);
        tracker->updateValue(value);
        settle();
        EXPECT_EQ(trailingGap(first), int(value));
        EXPECT_EQ(trailingGap(*second), int(value));
    }
    first.resize(500, 28);
    EXPECT_EQ(trailingGap(first), 23) << "a wider row keeps the distance";

    second.reset();
    tracker->updateValue(35);
    settle(); // a freed cell is dropped by the tracker
    EXPECT_EQ(trailingGap(first), 35);
}
