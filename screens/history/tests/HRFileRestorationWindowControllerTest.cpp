// The history window controller: its loaded parts, the status line of a restoration, whether
// the history may change while it works, the restore button following the ticks, restoring,
// clearing and closing through the action provider, and the hooks it calls.
#include "engine/history/model/HRStringsLocalizable.h"

#include "screens/history/HRRestorationViewController.h"
#include "screens/history/RestorationOutlineView.h"
#include "screens/history/HRGroupsViewController.h"
#include "screens/history/HRHistoryWidgets.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "screens/history/HRFileRestorationWindowController.h"
#include "screens/history/tests/HistoryUiTestSupport.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace purgo::test;
using S = HRRemovalLogStatus;

/// Holds every request until the test answers it.
class HeldProvider final : public HRFileRestorationWindowControllerActionProvider
{
public:
    // Keeps the completion without running it, so the controller stays in its restoring state
    // until a test calls restoreDone().
    void restoreLogs(const QList<HRRemovalLogViewModelPtr> &items, std::function<void()> completion) override
    {
        restoring.append(items);
        restoreDone = std::move(completion);
    }
    void clearHistory(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all, HRClearCompletion completion) override
    {
        cleared.append({groups, all});
        clearDone = std::move(completion);
    }
    // Answers within the call, unlike the two requests above, so a test sets closeAnswer before it
    // asks to close.
    void confirmClose(HRCurrentOperation during, std::function<void(bool)> completion) override
    {
        closeAsked.append(during);
        completion(closeAnswer);
    }
    void showCustomAlert(const HRCustomAlert &alert) override { alerts.append(alert); }

    QList<QList<HRRemovalLogViewModelPtr>> restoring;
    // Empty until a restoration is requested, and replaced by the next request: a test can answer
    // only the latest one, and only after the controller has asked.
    std::function<void()> restoreDone;
    QList<std::pair<QList<HRRemovalLogGroupViewModelPtr>, bool>> cleared;
    HRClearCompletion clearDone;
    QList<HRCurrentOperation> closeAsked;
    bool closeAnswer = true;
    QList<HRCustomAlert> alerts;
};

// A controller wired to the held provider. No history is loaded by the set-up, so a test can look
// at the state without days before it calls showSample().
class HistoryWindow : public HistoryUiFixture
{
protected:
    void SetUp() override
    {
        HistoryUiFixture::SetUp();
        controller = HRFileRestorationWindowControllerImpl::create();
        controller->setActionProvider(provider);
        // The tests read the idle state straight after restoreDone(), with no waiting between, so
        // the delay that follows a restoration is set to zero.
        controller->setPostRestorationDelayMs(0);
    }
    void showSample()
    {
        // The sessions stay referenced by the fixture for the whole test, beside the view models
        // built from them.
        kept = sampleHistory();
        controller->showSessions(viewModels(kept));
    }
    // The rows of the first session of the selected day, not of the whole day. A day must be
    // selected and have a session, so showSample() comes first. The pointers are those of the
    // shown view models: ticking one here is ticking it in the window.
    QList<HRLogViewModelPtr> firstDayLogs() const
    {
        return controller->groupsVC()->selectedGroup()->sessions().first()->logs();
    }

    std::shared_ptr<HRFileRestorationWindowControllerImpl> controller;
    std::shared_ptr<HeldProvider> provider = std::make_shared<HeldProvider>();
    QList<HRRemovalLogSessionPtr> kept;
};

// The state before any history is shown: nothing can be ticked, so the restore button is off. In
// the gap at the end, QRect::right() is the last pixel inside the title, hence the extra 1: a
// title at x 20 and 100 wide has right() 119, and a button at 129 gives 129 - 119 - 1 = 9.
TEST_F(HistoryWindow, LoadsItsPartsWithTheirTexts)
{
    EXPECT_EQ(controller->headerTitle()->stringValue(), HRStringsLocalizable::windowTitle());
    EXPECT_EQ(controller->headerSubtitle()->stringValue(), HRStringsLocalizable::windowSubtitleWith("Purgo"));
    EXPECT_EQ(controller->helpButton()->toolTip(), HRStringsLocalizable::helpButtonTooltip());
    EXPECT_EQ(controller->closeWindowButton()->title(), HRStringsLocalizable::closeButtonTitle());
    EXPECT_FALSE(controller->restorationButton()->isEnabled());
    EXPECT_TRUE(controller->statusLabel()->stringValue().isEmpty());
    EXPECT_FALSE(controller->statusProgressIndicator()->animate());
    EXPECT_EQ(controller->currentOperation(), HRCurrentOperation::noOperation);
    // The help button stands 9 points after the title.
    EXPECT_EQ(controller->helpButton()->geometry().left() - controller->headerTitle()->geometry().right() - 1, 9);
}

// The controller is given the total and the failures, and the restored count is the difference: 5
// and 2 give a line for 3 restored, then a line for 2 failed. A count of zero gives no line, so 0
// and 0 leave the label empty.
TEST_F(HistoryWindow, RestorationResultLines)
{
    struct Row
    {
        const char *name;
        int total;
        int failed;
        QStringList lines;
    };
    const Row rows[] = {
        {"all restored", 3, 0, {HRStringsLocalizable::restoredSuccessfullyBottomStatusWithCount(3)}},
        {"all failed", 2, 2, {HRStringsLocalizable::restoredWithErrorBottomStatusWithCount(2)}},
        {"some failed", 5, 2,
         {HRStringsLocalizable::restoredSuccessfullyBottomStatusWithCount(3),
          HRStringsLocalizable::restoredWithErrorBottomStatusWithCount(2)}},
        {"nothing", 0, 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        controller->showRestorationResult(row.total, row.failed);
        EXPECT_EQ(controller->statusLabel()->stringValue(), row.lines.join(QLatin1Char('\n')));
    }
    // The whole text shows as tool tip only while the line is cut.
    controller->window()->resize(960, 620);
    controller->window()->show();
    controller->showRestorationResult(3, 0);
    spin(20);
    EXPECT_TRUE(controller->statusLabel()->expansionToolTip().isEmpty());
    // Only the width changes here, to one too narrow for the text; the tool tip has to follow
    // without the text being set again.
    controller->statusLabel()->resize(60, controller->statusLabel()->height());
    EXPECT_EQ(controller->statusLabel()->expansionToolTip(), HRStringsLocalizable::restoredSuccessfullyBottomStatusWithCount(3));
    controller->clearStatus();
    EXPECT_TRUE(controller->statusLabel()->stringValue().isEmpty());
}

// The ticks are set on the view models rather than through the cells, and the button must follow
// each one at once, both on and off.
TEST_F(HistoryWindow, RestoreButtonFollowsTheTicksOfTheChosenDay)
{
    showSample();
    const QList<HRLogViewModelPtr> logs = firstDayLogs();
    logs.at(1)->setSelected(true);
    EXPECT_TRUE(controller->restorationButton()->isEnabled());
    logs.at(1)->setSelected(false);
    EXPECT_FALSE(controller->restorationButton()->isEnabled());
    // Another counter's report changes nothing.
    auto other = HRSessionViewModelSelectionCounterImpl::create({});
    // Ticked again first, so that the button is on: if the report of the empty counter were taken
    // for the day's own, the button would go off.
    logs.at(1)->setSelected(true);
    controller->selectionCountChanged(*other);
    EXPECT_TRUE(controller->restorationButton()->isEnabled());
}

// Follows one restoration from the press to its completion. The provider holds the request in
// between, which is what lets the working state be checked.
TEST_F(HistoryWindow, RestoringTheTickedFiles)
{
    int recoveries = 0;
    // The hooks are shared, so they are set before the button is pressed; the press must count one
    // recovery, and the notification name is this test's own.
    HRPromotionHooks::setShared({.appName = {}, .recoveryUsed = [&] { ++recoveries; },
                                 .checkInstalledNotificationName = QStringLiteral("HistoryTestInstalledCheck")});
    int posted = 0;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("HistoryTestInstalledCheck"), {}, [&](const platform::Notification &) { ++posted; });
    showSample();
    const QList<HRLogViewModelPtr> logs = firstDayLogs();
    // Row 3 is ticked before row 1 on purpose: with the ticks in row order, the check of the order
    // below would prove nothing.
    logs.at(3)->setSelected(true);
    logs.at(1)->setSelected(true);
    controller->restoreButtonPressed();
    ASSERT_EQ(provider->restoring.size(), 1);
    // In the order of the rows, whatever the order of ticking.
    EXPECT_EQ(provider->restoring.first(),
              (QList<HRRemovalLogViewModelPtr>{std::dynamic_pointer_cast<HRRemovalLogViewModel>(logs.at(1)),
                                               std::dynamic_pointer_cast<HRRemovalLogViewModel>(logs.at(3))}));
    EXPECT_EQ(recoveries, 1);
    // The provider has not answered yet, so the history is locked, the overlay covers the outline
    // and the status line shows the work.
    EXPECT_EQ(controller->currentOperation(), HRCurrentOperation::restoring);
    EXPECT_FALSE(controller->canChangeHistory());
    EXPECT_TRUE(controller->filesVC()->isShowingProgress());
    EXPECT_EQ(controller->statusLabel()->stringValue(), HRStringsLocalizable::restoringFilesProgressStateString());
    EXPECT_TRUE(controller->statusProgressIndicator()->animate());

    // Everything down to the restore button is expected to be settled when this call returns; only
    // the notification is waited for.
    provider->restoreDone();
    EXPECT_EQ(controller->currentOperation(), HRCurrentOperation::noOperation);
    EXPECT_TRUE(controller->canChangeHistory());
    EXPECT_FALSE(controller->filesVC()->isShowingProgress());
    EXPECT_FALSE(controller->statusProgressIndicator()->animate());
    EXPECT_FALSE(logs.at(1)->selected()); // handed to the counter as restored: unticked
    EXPECT_FALSE(controller->restorationButton()->isEnabled());
    // The installed check may be posted after the completion has returned, so the test allows it
    // up to 2000 ms instead of reading the counter at once.
    EXPECT_TRUE(waitUntil([&] { return posted == 1; }, 2000));
}

TEST_F(HistoryWindow, ARestoreLowersTheDaysCountAndLeavesTheViewWhereItWas)
{
    // One day of two sessions, long enough to scroll: the files restored at the foot of the
    // list leave the day's count, and the list stays where the user scrolled to.
    QList<FileSpec> first;
    QList<FileSpec> second;
    for (int i = 0; i < 30; ++i)
        first.append({QStringLiteral("/Applications/Early %1.app").arg(i), 4096, S::canBeRestored()});
    for (int i = 0; i < 4; ++i)
        second.append({QStringLiteral("/Users/tester/Library/Late %1").arg(i), 4096, S::canBeRestored()});
    // The two sessions are two minutes apart on one day, and the long one is the earlier, so it
    // comes second.
    kept = {makeSession(0, fixedMoment(), second), makeSession(1, fixedMoment(-120), first)};
    controller->window()->resize(960, 620);
    controller->window()->show();
    controller->showSessions(viewModels(kept));
    spin(20);
    HRLogsGroupCellView *day = controller->groupsVC()->cellAtRow(0);
    ASSERT_NE(day, nullptr);
    // 30 files of the early session and 4 of the late one.
    EXPECT_EQ(day->infoLabel()->stringValue(), HRStringsLocalizable::buildGroupTitleFilesCount(34));

    RestorationOutlineView *outline = controller->filesVC()->outlineView();
    ASSERT_NE(outline, nullptr);
    // An offset far beyond the content, so the test needs no row heights; the position really
    // reached is read back below.
    outline->scrollPoint(QPointF(0, 1e6)); // to the foot of the list
    spin(20);
    const double scrolled = outline->visibleRect().top();
    // If all rows fitted, the offset would be 0 before and after, and the last check would pass
    // without testing anything.
    ASSERT_GT(scrolled, 0.0) << "the list is too short to scroll";

    // The second session of the day, whose last two files are the rows at the foot, where the list
    // is scrolled to.
    const QList<HRLogViewModelPtr> logs = controller->groupsVC()->selectedGroup()->sessions().at(1)->logs();
    logs.at(logs.size() - 1)->setSelected(true);
    logs.at(logs.size() - 2)->setSelected(true);
    controller->restoreButtonPressed();
    ASSERT_EQ(provider->restoring.size(), 1);
    // The held provider restores nothing itself, so the test sets the new status on the original
    // items. This has to come before restoreDone(), as the recount rests on it: 34 less 2 gives
    // 32.
    for (const HRRemovalLogViewModelPtr &item : provider->restoring.first())
        item->original()->updateStatus(S::restored());
    provider->restoreDone();
    spin(20);
    // The cell is fetched again instead of being read through `day`, since the row's cell may have
    // been replaced by the update.
    EXPECT_EQ(controller->groupsVC()->cellAtRow(0)->infoLabel()->stringValue(), HRStringsLocalizable::buildGroupTitleFilesCount(32));
    // Compared exactly: a reload that jumps to the top, or comes back only near the old place,
    // fails here.
    EXPECT_EQ(outline->visibleRect().top(), scrolled);
}

TEST_F(HistoryWindow, ClearingBlocksChangesUntilThePresenterAnswers)
{
    EXPECT_FALSE(controller->canChangeHistory()); // no days
    showSample();
    EXPECT_TRUE(controller->canChangeHistory());
    const auto group = controller->groupsVC()->selectedGroup();
    // The clearing starts in the dates list, yet the request must end at the window's action
    // provider, which holds its answer back.
    controller->groupsVC()->clearHistory(group);
    ASSERT_EQ(provider->cleared.size(), 1);
    EXPECT_EQ(controller->currentOperation(), HRCurrentOperation::removingLogsFiles);
    EXPECT_FALSE(controller->canChangeHistory());
    // Puts a result line into the status label while the clearing is pending, so that the empty
    // label after the answer shows that the clearing removed it.
    controller->showRestorationResult(3, 0);
    // True says the clearing was carried out; this one answer drops the day, empties the status
    // line and unlocks the history.
    provider->clearDone(true);
    EXPECT_EQ(controller->currentOperation(), HRCurrentOperation::noOperation);
    EXPECT_TRUE(controller->statusLabel()->stringValue().isEmpty());
    EXPECT_EQ(controller->groupsVC()->groups()->size(), 1); // the day went
}

// Each way to close asks the provider first, and the close block runs only on a true answer, so
// `closes` counts the granted requests.
TEST_F(HistoryWindow, CloseAsksTheProviderWithTheCurrentOperation)
{
    int closes = 0;
    controller->setUserWantsCloseBlock([&] { ++closes; });
    controller->closeButtonPressed();
    EXPECT_EQ(provider->closeAsked, QList<HRCurrentOperation>{HRCurrentOperation::noOperation});
    EXPECT_EQ(closes, 1);

    showSample();
    firstDayLogs().at(1)->setSelected(true);
    // This restoration is never answered, so the provider is asked about closing with the
    // restoring operation from here on.
    controller->restoreButtonPressed();
    // A refusal must leave the count at 1; the same press with a true answer then raises it to 2.
    provider->closeAnswer = false;
    controller->closeWindowButtonPressed();
    EXPECT_EQ(provider->closeAsked.last(), HRCurrentOperation::restoring);
    EXPECT_EQ(closes, 1);
    provider->closeAnswer = true;
    controller->closeWindowButtonPressed();
    EXPECT_EQ(closes, 2);

    // Escape asks as the Close button does.
    QWidget *window = controller->window();
    window->show();
    window->activateWindow();
    QCoreApplication::processEvents();
    // The key goes to the widget that has the focus, as a real key press would, or to the window
    // when none has it. closeAnswer is still true, so the count goes to 3.
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
    EXPECT_EQ(closes, 3) << "Escape does not close the history";

    // Without a provider nothing happens.
    controller->setActionProvider({});
    // The count stays at 3: a missing provider is not taken for consent.
    controller->closeButtonPressed();
    EXPECT_EQ(closes, 3);
}

// With no days the message appears in the dates list alone: the files pane is covered by its
// overlay, but the overlay's label stays hidden, so the text is not shown twice.
TEST_F(HistoryWindow, AnEmptyHistoryShowsItsText)
{
    controller->showSessions({});
    EXPECT_EQ(controller->groupsVC()->statusLabel()->stringValue(), HRStringsLocalizable::historyEmptyProgressStateString());
    EXPECT_TRUE(controller->filesVC()->isShowingProgress());
    EXPECT_TRUE(controller->filesVC()->progressLabel()->isHidden());
    EXPECT_EQ(controller->proxy(), nullptr);
}

// Watches both panes and the outline's data source through weak pointers. The pane owns its data
// source, so a strong reference back would form a cycle, and these two would outlive the
// controller.
TEST_F(HistoryWindow, ClosingTheWindowFreesItsPanes)
{
    showSample();
    const std::weak_ptr<HRRestorationViewController> files = controller->filesVC();
    const std::weak_ptr<HRRestorationViewControllerDelegate> source = controller->filesVC()->delegate();
    const std::weak_ptr<HRGroupsViewController> dates = controller->groupsVC();
    // The fixture still holds the provider and the sessions at this point, so this also shows that
    // neither keeps a pane alive.
    controller.reset();
    EXPECT_TRUE(files.expired());
    EXPECT_TRUE(source.expired());
    EXPECT_TRUE(dates.expired());
}

} // namespace
} // namespace purgo
