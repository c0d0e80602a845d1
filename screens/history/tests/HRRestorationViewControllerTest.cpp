// The files pane and its data source: the outline's items, heights and last-row marks, what the
// cells ask for (ticks, Show in Finder, restore), restoring a whole day, Return over sessions and
// lone files, moving the focus, the overlay, and the pane freeing its data source.
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "engine/history/model/HRDateGroups.h"
#include "screens/history/HRGroupsViewController.h"
#include "screens/history/HRHistoryWidgets.h"
#include "screens/history/HRRestorationViewController.h"
#include "screens/history/tests/HistoryUiTestSupport.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

namespace purgo {
namespace {

using namespace purgo::test;
using S = HRRemovalLogStatus;

// Stands in for the pane's owner: it stores what the pane asks for and carries none of it out, so
// a test reads the requests back from its lists. Each call adds one entry, so in `restores` the
// outer size counts requests and an inner size counts the items of one request.
class RecordingPaneListener final : public HRRestorationViewControllerListener
{
public:
    void restore(const QList<HRRemovalLogViewModelPtr> &items) override { restores.append(items); }
    void removeLogs(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all, HRClearCompletion completion) override
    {
        removes.append({groups, all});
        // The completion may be empty, hence the check. When there is one it runs before
        // `removeLogs` returns and reports success, so a caller must be ready for its answer
        // inside its own call.
        if (completion)
            completion(true);
    }
    void showCustomAlert(const HRCustomAlert &alert) override { alerts.append(alert); }
    QList<QList<HRRemovalLogViewModelPtr>> restores;
    QList<std::pair<QList<HRRemovalLogGroupViewModelPtr>, bool>> removes;
    QList<HRCustomAlert> alerts;
};

// Builds a pane with a recording listener for each test. The pane starts without a day; a test
// that needs rows calls `show`, and may call it again to replace the day.
class FilesPane : public HistoryUiFixture
{
protected:
    void SetUp() override
    {
        HistoryUiFixture::SetUp();
        pane = std::make_shared<HRRestorationViewController>();
        pane->view()->resize(700, 500);
        pane->setListener(listener);
    }
    /// The first day of `sessions` (kept alive by the fixture), shown in the pane.
    HRRemovalLogGroupViewModelPtr show(const QList<HRRemovalLogSessionPtr> &sessions)
    {
        // View models hold their sessions weakly, so the fixture takes the sessions before it
        // builds models from them. `sessions` must not be empty: `groups.first()` below needs a
        // day to return.
        kept = sessions;
        models = viewModels(sessions);
        counter = HRSessionViewModelSelectionCounterImpl::create(models);
        // Composing the groups is what gives each session its day, so it comes before the counter
        // is told which day is chosen. The pane gets the group last, when sessions, counter and
        // day are all in place.
        groups = HRDateGroupComposer().composeGroups(models);
        counter->chooseGroup(groups.first()->groupID());
        pane->groupSelected(groups.first());
        return groups.first();
    }
    OutlineView &outline() { return *pane->outlineView(); }
    // A reference into an object the pane owns: it must not be used once `pane` is reset.
    HRRestorationViewControllerDelegate &source() { return *pane->delegate(); }

    std::shared_ptr<RecordingPaneListener> listener = std::make_shared<RecordingPaneListener>();
    std::shared_ptr<HRRestorationViewController> pane;
    QList<HRRemovalLogSessionPtr> kept;
    QList<HRRemovalLogSessionViewModelPtr> models;
    std::shared_ptr<HRSessionViewModelSelectionCounterImpl> counter;
    QList<HRRemovalLogGroupViewModelPtr> groups;
};

// Runs without `show`, so the data source has no list yet and must still answer every question the
// outline may put to it.
TEST_F(FilesPane, WithoutAListEveryItemIsEmptyAndChildrenAreTheBadObject)
{
    EXPECT_EQ(source().list(), nullptr);
    EXPECT_EQ(source().numberOfChildrenOfItem(outline(), nullptr), 0);
    // Asks for a child although the count is 0. The answer is a placeholder item, not a null one,
    // so the calls below have something to pass back in.
    const OutlineItem child = source().child(outline(), 0, nullptr);
    // The cast is unchecked: it is right here because the placeholder really holds a QString.
    // Session and file items hold other types.
    EXPECT_EQ(*std::static_pointer_cast<QString>(child), QStringLiteral("badObject"));
    EXPECT_FALSE(source().isItemExpandable(outline(), child));
    // An item that is no session gets the height of a file row, 33, and not a session's 37.
    EXPECT_EQ(source().heightOfRowByItem(outline(), child), 33.0);
    EXPECT_EQ(outline().indentationPerLevel(), 8.0);
}

TEST_F(FilesPane, RowsHeightsExpansionAndLastRowMarks)
{
    show(sampleHistory());
    // Day one: session 0 (four files and the Dock) and session 1 (a file and a startup program).
    ASSERT_EQ(outline().numberOfRows(), 2 + 5 + 2);
    // One height per row, in outline order: the sessions stand at rows 0 and 6. The row count is
    // asserted first because the loop indexes this list by row.
    const QList<double> heights{37, 33, 33, 33, 33, 33, 37, 33, 33};
    for (int row = 0; row < outline().numberOfRows(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(source().heightOfRowByItem(outline(), outline().itemAtRow(row)), heights[row]);
        auto *fileRow = qobject_cast<HRFilesTableFileRowView *>(outline().rowViewAtRow(row, true));
        if (heights[row] == 37) {
            EXPECT_NE(qobject_cast<HRFilesTableSessionRowView *>(outline().rowViewAtRow(row, true)), nullptr);
            // Nothing in the test unfolded the sessions: showing the day did.
            EXPECT_TRUE(source().sessionOf(outline().itemAtRow(row))->isExpanded());
        } else {
            ASSERT_NE(fileRow, nullptr);
            // Row 5 is followed by the session at row 6, and row 8 by the end of the outline: the
            // two ways a file can be last in its section.
            EXPECT_EQ(fileRow->isLastInSection(), row == 5 || row == 8);
        }
    }
    // The disclosure button folds a session; its files leave the outline and it remembers.
    auto *cell = qobject_cast<HRSessionCellView *>(outline().viewAtColumn(0, 0, true));
    ASSERT_NE(cell, nullptr);
    cell->onExpandButtonPressed();
    // The fold reaches the outline through the event loop, so the rows are counted after it has
    // run. Of 9 rows the first session's 5 go, which leaves 4.
    spin(20);
    EXPECT_EQ(outline().numberOfRows(), 4);
    EXPECT_FALSE(models.first()->isExpanded());
}

TEST_F(FilesPane, SessionCheckBoxTicksOnlyRestorableFilesAndUnticksThemAll)
{
    show(sampleHistory());
    auto *cell = qobject_cast<HRSessionCellView *>(outline().viewAtColumn(0, 0, true));
    ASSERT_NE(cell, nullptr);
    // The handler is called directly, so the box is first put by hand into the state a click would
    // have left it in.
    cell->checkbox()->setState(ControlStateValue::on);
    source().sessionCellCheckboxPressed(*cell);
    QList<bool> ticks;
    for (const HRLogViewModelPtr &log : models.first()->logs())
        ticks << log->selected();
    EXPECT_EQ(ticks, (QList<bool>{false, true, false, true, false}));
    // The state is measured against the restorable files alone: 2 of 5 are ticked, yet it reads 1,
    // all selected. A partial choice would read -1 and none 0.
    EXPECT_EQ(models.first()->selectionState(), 1);
    cell->checkbox()->setState(ControlStateValue::off);
    source().sessionCellCheckboxPressed(*cell);
    EXPECT_EQ(models.first()->selectionState(), 0);
}

TEST_F(FilesPane, FileCellsAskForTicksRestoresAndFinder)
{
    // A restored file whose restored copy is gone again: the alert names where it was removed from.
    const QString original = home() + QStringLiteral("/Documents/gone.txt");
    show({makeSession(0, fixedMoment(), {{original, 10, S::restored()}, {QStringLiteral("/b"), 10, S::canBeRestored()}})});
    auto *restored = qobject_cast<HRRestorationFileCellView *>(outline().viewAtColumn(0, 1, true));
    auto *restorable = qobject_cast<HRRestorationFileCellView *>(outline().viewAtColumn(0, 2, true));
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restorable, nullptr);
    // The file under `home()` is never created, so the status says restored while the disk has
    // nothing to show. The pane must look before it reveals, and report the path.
    restored->fileActionButtonWasPressed();
    ASSERT_EQ(listener->alerts.size(), 1);
    EXPECT_EQ(listener->alerts.first(), HRCustomAlert::cannotShowRestoredFile(original));

    // The click goes the whole way: from the box to the data source, to the item's tick, and back
    // to the state the box shows.
    restorable->checkbox()->performClick();
    EXPECT_TRUE(restorable->item()->selected());
    EXPECT_EQ(restorable->checkbox()->state(), ControlStateValue::on);
    restored->checkbox()->performClick(); // hidden, but pressed anyway: a restored file stays unticked
    EXPECT_FALSE(restored->item()->selected());

    restorable->fileActionButtonWasPressed();
    ASSERT_EQ(listener->restores.size(), 1);
    // The cell's item has a more general type than the listener takes. The shared pointers compare
    // by identity, so this must be the very same item, and the cast would give null for another
    // kind of row.
    EXPECT_EQ(listener->restores.first(), (QList<HRRemovalLogViewModelPtr>{
                                              std::dynamic_pointer_cast<HRRemovalLogViewModel>(restorable->item())}));
    // Its context action restores the same one item.
    const std::unique_ptr<QMenu> menu = restorable->menu();
    ASSERT_NE(menu, nullptr);
    menu->actions().first()->trigger();
    // One request from the button plus one from the menu.
    EXPECT_EQ(listener->restores.size(), 2);
}

struct WholeDay
{
    const char *name;
    QList<S> files;
    // Passed for both flags of `makeSession`, so the session holds a Dock entry and a startup
    // entry and no files.
    bool customOnly;
    // Without a value, the day is expected to go to `restore` with no alert at all.
    std::optional<HRCustomAlert> alert;
    int restoredItems; // handed to `restore`, when no alert
};

// One restorable file is enough for the day to be restored, and the others are left out silently:
// 2 of 3 in the fourth row. With none, the alert depends on the files that cannot be restored: no
// such file gives "no files", a mix with restored ones gives "some" with their count, 3, and
// nothing but such files gives "all", 4.
TEST_F(FilesPane, RestoringAWholeDay)
{
    const S restored = S::restored();
    const S restorable = S::canBeRestored();
    const S notRestorable = S::restorationNotAvailable(HRRestorationNotAvailableReason::sourceNotAvailable);
    const WholeDay rows[] = {
        {"five restored", {restored, restored, restored, restored, restored}, false, HRCustomAlert::noFilesToRestore(), 0},
        {"two restored, three not", {restored, notRestorable, restored, notRestorable, notRestorable}, false,
         HRCustomAlert::cannotRestoreSomeFiles(3), 0},
        {"four not restorable", {notRestorable, notRestorable, notRestorable, notRestorable}, false,
         HRCustomAlert::cannotRestoreAllFiles(4), 0},
        {"two restorable, one not", {restorable, notRestorable, restorable}, false, std::nullopt, 2},
        {"only Dock and startup entries", {}, true, HRCustomAlert::noFilesToRestore(), 0},
    };
    for (const WholeDay &row : rows) {
        SCOPED_TRACE(row.name);
        // The listener outlives the loop's passes, so its lists are emptied or the counts would
        // add up from row to row.
        listener->alerts.clear();
        listener->restores.clear();
        QList<FileSpec> files;
        for (const S &status : row.files)
            files.append({QStringLiteral("/f%1").arg(files.size()), 1, status});
        const auto group = show({makeSession(0, fixedMoment(), files, row.customOnly, row.customOnly)});
        pane->restoreAllFiles(group);
        if (row.alert) {
            EXPECT_EQ(listener->alerts, QList<HRCustomAlert>{*row.alert});
            EXPECT_TRUE(listener->restores.isEmpty());
        } else {
            EXPECT_TRUE(listener->alerts.isEmpty());
            // Stops the test here if nothing was requested, since `first()` below needs an entry.
            ASSERT_EQ(listener->restores.size(), 1);
            EXPECT_EQ(listener->restores.first().size(), row.restoredItems);
        }
    }
}

TEST_F(FilesPane, ReturnTicksAndUnticksSessionsAndLoneFiles)
{
    show({makeSession(0, fixedMoment(),
                      {{"/a", 1, S::canBeRestored()}, {"/b", 1, S::canBeRestored()}, {"/c", 1, S::restored()}}),
          makeSession(1, fixedMoment(-60), {{"/d", 1, S::canBeRestored()}})});
    // rows: 0 session 0, 1 a, 2 b, 3 c, 4 session 1, 5 d
    const HRRemovalLogSessionViewModelPtr first = models.at(0);
    // One of the two restorable files is ticked, so the session reads -1. The restored third file
    // does not count.
    first->logs().at(0)->setSelected(true);
    ASSERT_EQ(first->selectionState(), -1);
    pane->toggleSelection({0}); // some ticked: all off
    EXPECT_EQ(first->selectionState(), 0);
    pane->toggleSelection({0}); // none ticked: every restorable one on
    EXPECT_EQ(first->selectionState(), 1);
    // The session reads fully selected although this file is not ticked: a restored file is passed
    // over.
    EXPECT_FALSE(first->logs().at(2)->selected());

    // A session with one of its own files: the file goes with its session.
    pane->toggleSelection({2, 0});
    // Both were ticked before. Had row 2 been toggled as well after its session was cleared, "/b"
    // would be ticked again and the state would be -1.
    EXPECT_EQ(first->selectionState(), 0);
    // Lone files of two sessions together: on, then off.
    pane->toggleSelection({1, 5});
    // Neither row's session is among the toggled rows, so each file is handled for itself, across
    // session borders.
    EXPECT_TRUE(first->logs().at(0)->selected());
    EXPECT_TRUE(models.at(1)->logs().at(0)->selected());
    pane->toggleSelection({1, 5});
    EXPECT_FALSE(first->logs().at(0)->selected());

    // Return on the outline with a selected row toggles it; without one the key goes on.
    outline().selectRow(1);
    QTest::keyClick(&outline(), Qt::Key_Return);
    EXPECT_TRUE(first->logs().at(0)->selected());
    // The keypad's Enter is a different key in Qt from Return and carries a modifier, so it is
    // tried separately.
    QTest::keyClick(&outline(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(first->logs().at(0)->selected());
    outline().selectRow(-1);
    // The event is built by hand to read what `keyDown` returns: false means the pane did not use
    // the key and it may go on to others.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_FALSE(pane->keyDown(press));
}

TEST_F(FilesPane, TabAndArrowsMoveTheFocusBetweenThePanes)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto dates = std::make_shared<HRGroupsViewController>();
    row->addWidget(dates->view());
    row->addWidget(pane->view());
    // The two panes are linked in both directions and so form a ring of two. That is why Left and
    // Right from the files both end at the dates.
    ResponderAssigner::linkRespondersWithLeft(dates, pane);
    ResponderAssigner::linkRespondersWithLeft(pane, dates);
    show(sampleHistory());
    window.resize(900, 500);
    window.show();
    // A widget has the focus in Qt only while its window is the active one, so the checks below
    // would fail without this.
    QApplication::setActiveWindow(&window);
    pane->makeFirstResponder();
    spin(20);
    EXPECT_TRUE(outline().hasFocus());
    EXPECT_EQ(outline().selectedRow(), 0); // focus with nothing selected selects the first row

    // From a file row (the outline's own Left and Right fold and unfold a selected session).
    outline().selectRow(1);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Left, Qt::Key_Right}) {
        SCOPED_TRACE(int(key));
        // The pass before left the focus on the dates, so it is brought back before each key.
        pane->makeFirstResponder();
        QTest::keyClick(&outline(), key);
        EXPECT_TRUE(dates->tableView()->hasFocus());
        // It also shows that regaining the focus keeps an existing selection: row 0 is chosen only
        // when nothing is selected.
        EXPECT_EQ(outline().selectedRow(), 1); // the keys did not move inside the outline
    }
    QTest::keyClick(dates->tableView(), Qt::Key_Right);
    EXPECT_TRUE(outline().hasFocus());
}

TEST_F(FilesPane, NoGroupLeavesAnEmptyOverlayAndProgressShowsText)
{
    show(sampleHistory());
    EXPECT_FALSE(pane->isShowingProgress());
    pane->showProgress(QStringLiteral("Scanning"), true);
    EXPECT_TRUE(pane->isShowingProgress());
    EXPECT_FALSE(pane->progressLabel()->isHidden());
    EXPECT_EQ(pane->progressLabel()->stringValue(), QStringLiteral("Scanning"));
    pane->noGroupSelected();
    // Still true although nothing is in progress: it tells that the overlay is up, not that work
    // is running. With no group the overlay stays as a bare cover, its text and indicator hidden.
    EXPECT_TRUE(pane->isShowingProgress());
    EXPECT_TRUE(pane->progressLabel()->isHidden());
    EXPECT_TRUE(pane->progressIndicator()->isHidden());
    // The pane is back where it was before its first day, with no list and no rows.
    EXPECT_EQ(source().list(), nullptr);
    EXPECT_EQ(outline().numberOfRows(), 0);
}

TEST_F(FilesPane, ShowingAnotherDayMovesTheContextActions)
{
    const auto first = show(sampleHistory());
    const HRLogViewModelPtr item = first->sessions().first()->logs().at(1);
    EXPECT_NE(item->contextMenuActionsPerformer(), nullptr);
    pane->groupSelected(groups.at(1));
    // The day that left the pane must lose its performer, or its items' context actions would
    // still go through a pane that shows another day.
    EXPECT_EQ(item->contextMenuActionsPerformer(), nullptr);
    EXPECT_NE(groups.at(1)->sessions().first()->logs().first()->contextMenuActionsPerformer(), nullptr);
}

TEST_F(FilesPane, ThePaneFreesItsDataSource)
{
    show(sampleHistory());
    // A weak pointer, so that the test itself does not keep the data source alive.
    const std::weak_ptr<HRRestorationViewControllerDelegate> source = pane->delegate();
    pane.reset();
    // The models, groups and counter are still held by the fixture at this point, so none of them
    // may own the data source. A strong reference back from one of them would show here.
    EXPECT_TRUE(source.expired());
}

} // namespace
} // namespace purgo
