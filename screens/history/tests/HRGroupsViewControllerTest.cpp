// The dates list: rows, their counts, the menus that follow whether the history may change,
// and where the selection goes when days are cleared.
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "engine/history/model/HRDateGroups.h"
#include "engine/history/model/HRStringsLocalizable.h"
#include "screens/history/HRGroupsViewController.h"
#include "screens/history/HRHistoryWidgets.h"
#include "screens/history/tests/HistoryUiTestSupport.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

namespace purgo {
namespace {

using namespace purgo::test;
using S = HRRemovalLogStatus;

// Takes the place of the files pane and records what the dates list sends. removeLogs answers
// within the call, with `answer` as the decision, so the rows have already changed, or stayed,
// when a test's clear() returns.
class RecordingFilesPane final : public HRGroupSelectionListener
{
public:
    void groupSelected(const HRRemovalLogGroupViewModelPtr &group) override { selected.append(group); }
    void noGroupSelected() override { ++noGroup; }
    void restoreAllFiles(const HRRemovalLogGroupViewModelPtr &group) override { restoreAll.append(group); }
    void removeLogs(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all, HRClearCompletion completion) override
    {
        removes.append({groups, all});
        if (completion)
            completion(answer);
    }
    QList<HRRemovalLogGroupViewModelPtr> selected;
    int noGroup = 0;
    QList<HRRemovalLogGroupViewModelPtr> restoreAll;
    QList<std::pair<QList<HRRemovalLogGroupViewModelPtr>, bool>> removes;
    bool answer = true;
};

// Decides for the list whether the history may change; setting `can` to false acts out a window
// that is busy.
class Abilities final : public HRAbilitiesMasterListener
{
public:
    bool canChangeHistory() override { return can; }
    bool can = true;
};

class DatesList : public HistoryUiFixture
{
protected:
    void SetUp() override
    {
        HistoryUiFixture::SetUp();
        dates = std::make_shared<HRGroupsViewController>();
        dates->view()->resize(250, 400);
        // Set before any days are shown, because showGroups() selects the first day at once and
        // the pane must hear of it.
        dates->setListener(pane);
        dates->setAbilitiesMaster(abilities);
    }
    /// Three days, newest first: 3 + 4 items on the first (one file of each session restored),
    /// one file on each other.
    void showThreeDays()
    {
        // The offsets are in seconds: one minute earlier stays on 14 March, one day earlier is the
        // 13th and three days earlier the 11th. The first two sessions list 2 and 3 files, and the
        // trailing true adds one item to each, giving 3 and 4. Of these 7 items 2 are restored, so
        // the first row counts 5.
        kept = {makeSession(0, fixedMoment(), {{"/a", 1, S::canBeRestored()}, {"/b", 1, S::restored()}}, true),
                makeSession(1, fixedMoment(-60),
                            {{"/c", 1, S::canBeRestored()}, {"/d", 1, S::canBeRestored()}, {"/e", 1, S::restored()}},
                            true),
                makeSession(2, fixedMoment(-86400), {{"/f", 1, S::canBeRestored()}}),
                makeSession(3, fixedMoment(-3 * 86400), {{"/g", 1, S::canBeRestored()}})};
        groups = HRDateGroupComposer().composeGroups(viewModels(kept));
        dates->showGroups(groups);
    }
    // Reads the titles from the cells, not from `groups`, so the tests compare what the rows
    // display.
    QStringList rowTitles()
    {
        QStringList titles;
        for (int row = 0; row < dates->numberOfRows(*dates->tableView()); ++row)
            titles << dates->cellAtRow(row)->titleLabel()->stringValue();
        return titles;
    }

    std::shared_ptr<HRGroupsViewController> dates;
    std::shared_ptr<RecordingFilesPane> pane = std::make_shared<RecordingFilesPane>();
    std::shared_ptr<Abilities> abilities = std::make_shared<Abilities>();
    QList<HRRemovalLogSessionPtr> kept;
    QList<HRRemovalLogGroupViewModelPtr> groups;
};

TEST_F(DatesList, RowsShowTheDayAndItsItemCount)
{
    showThreeDays();
    EXPECT_EQ(rowTitles(), (QStringList{"14 Mar 2025", "13 Mar 2025", "11 Mar 2025"}));
    // A day's entries are files, folders and other items alike: they are counted as items, while
    // they are in the Trash (the two restored files of the first day are back).
    EXPECT_EQ(dates->cellAtRow(0)->infoLabel()->stringValue(), QStringLiteral("5 items"));
    EXPECT_EQ(dates->heightOfRow(*dates->tableView(), 0), 46.0);
    // The first day is chosen at once and reaches the files pane.
    EXPECT_EQ(dates->selectedGroup(), groups.first());
    // Exactly one report: showing the days must not announce the first one twice.
    ASSERT_EQ(pane->selected.size(), 1);
    EXPECT_EQ(pane->selected.first(), groups.first());
    // Showing the days also makes the list the listener of the day's group.
    EXPECT_EQ(groups.first()->listener().get(), static_cast<HRRemovalLogGroupViewModelListener *>(dates.get()));
}

TEST_F(DatesList, DaysAndTheEmptyHistoryTextShowWholeAtTheWindowsWidth)
{
    // The days list as the history window shows it; its texts are read whole, in the fonts here
    // (wider than the designed ones): each day beside its count, and the empty-history text on
    // as many lines as it wraps to, descenders included.
    dates->view()->show();
    showThreeDays();
    // Pending layout work has to run before any geometry is read, or the widths compared below may
    // not be the final ones.
    QApplication::processEvents();
    for (int row = 0; row < dates->numberOfRows(*dates->tableView()); ++row) {
        const HRStyledLabel *day = dates->cellAtRow(row)->titleLabel();
        SCOPED_TRACE(day->stringValue().toStdString());
        EXPECT_FALSE(day->isTruncated());
        EXPECT_LE(day->geometry().right(), dates->cellAtRow(row)->infoLabel()->geometry().left());
    }
    // The menu gets its entries when it opens, so the opening is acted out before an entry can be
    // triggered. The pane agrees at once, which empties the list and brings up the text measured
    // below.
    dates->tableMenuWillOpen();
    ASSERT_FALSE(dates->tableViewContextMenu()->actions().isEmpty());
    dates->tableViewContextMenu()->actions().first()->trigger();
    QApplication::processEvents();
    const HRStyledLabel *status = dates->statusLabel();
    ASSERT_FALSE(status->isHidden());
    // The height the text needs when wrapped at the label's present width; a smaller label would
    // cut the lowest line.
    EXPECT_GE(status->height(), status->textSizeForWidth(status->width()).height());
}

// One case: the row to clear, the titles that must remain, and the row that must be selected
// afterwards.
struct Clearing
{
    const char *name;
    int row;
    QStringList left;
    int selectedRow;
};

// The selection goes to the row above the cleared one, or stays at the top when the first row
// went: clearing row 1 selects row 0, clearing row 2 selects row 1, and clearing row 0 selects the
// day that moved up into row 0.
TEST_F(DatesList, ClearingADayMovesTheSelectionToANeighbour)
{
    const Clearing rows[] = {
        {"the second", 1, {"14 Mar 2025", "11 Mar 2025"}, 0},
        {"the first", 0, {"13 Mar 2025", "11 Mar 2025"}, 0},
        {"the last", 2, {"14 Mar 2025", "13 Mar 2025"}, 1},
    };
    for (const Clearing &row : rows) {
        SCOPED_TRACE(row.name);
        // Each case starts from three fresh days, since the one before it removed a day.
        showThreeDays();
        dates->tableView()->selectRow(row.row);
        // Forgets the reports caused by showing the days and by selectRow(), so that what is found
        // below comes from the clearing.
        pane->selected.clear();
        dates->cellAtRow(row.row)->clear();
        ASSERT_EQ(pane->removes.last().first, QList<HRRemovalLogGroupViewModelPtr>{groups.at(row.row)});
        // False tells the pane that this is one day and not the whole history.
        EXPECT_FALSE(pane->removes.last().second);
        EXPECT_EQ(rowTitles(), row.left);
        EXPECT_EQ(dates->tableView()->selectedRow(), row.selectedRow);
        ASSERT_FALSE(pane->selected.isEmpty());
        EXPECT_EQ(pane->selected.last(), dates->selectedGroup());
        // A neighbour takes over directly; the pane must not be told in between that nothing is
        // selected.
        EXPECT_EQ(pane->noGroup, 0);
    }
}

// The list can run empty in two ways, through the row of the only day or through the list's own
// menu with three days shown. Both must end in the same state.
TEST_F(DatesList, ClearingTheOnlyDayOrAllHistoryEmptiesTheList)
{
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all" : "only day");
        // The pane serves both passes, so its count starts again for each.
        pane->noGroup = 0;
        kept = {makeSession(0, fixedMoment(), {{"/a", 1, S::canBeRestored()}})};
        if (all)
            showThreeDays();
        else
            dates->showGroups(groups = HRDateGroupComposer().composeGroups(viewModels(kept)));
        // In the second pass the list was empty just before, so this also checks that new days
        // hide the text again.
        EXPECT_TRUE(dates->statusLabel()->isHidden());
        if (all) {
            dates->tableMenuWillOpen();
            // The list's own menu has a single entry, which asks to clear all the days at once.
            ASSERT_EQ(dates->tableViewContextMenu()->actions().size(), 1);
            dates->tableViewContextMenu()->actions().first()->trigger();
            EXPECT_TRUE(pane->removes.last().second);
            EXPECT_EQ(pane->removes.last().first.size(), 3);
        } else {
            dates->cellAtRow(0)->clear();
        }
        EXPECT_EQ(dates->numberOfRows(*dates->tableView()), 0);
        // With no day left, groups() is an optional without a value, not an empty list.
        EXPECT_FALSE(dates->groups().has_value());
        EXPECT_FALSE(dates->statusLabel()->isHidden());
        EXPECT_EQ(dates->statusLabel()->stringValue(), HRStringsLocalizable::historyEmptyProgressStateString());
        EXPECT_EQ(pane->noGroup, 1);
    }
}

// The request is made, but the rows depend on the completion's answer: false leaves all three days
// in place and the selection is not lost.
TEST_F(DatesList, ADeclinedClearingKeepsTheRows)
{
    showThreeDays();
    pane->answer = false;
    dates->cellAtRow(1)->clear();
    EXPECT_EQ(rowTitles().size(), 3);
    EXPECT_EQ(pane->noGroup, 0);
}

TEST_F(DatesList, MenusFollowWhetherTheHistoryMayChange)
{
    showThreeDays();
    HRLogsGroupCellView *cell = dates->cellAtRow(1);
    // The cell fills its menu as it is about to open, so the test has to call this before it reads
    // the entries.
    cell->menuWillOpen();
    QStringList titles;
    for (QAction *action : cell->menu()->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{HRStringsLocalizable::restoreAllFilesGroupContextMenuItem(), "-",
                                   HRStringsLocalizable::clearHistoryForThisDateGroupContextMenuItem(),
                                   HRStringsLocalizable::clearAllHistoryGroupContextMenuItem()}));
    // The entry acts on the day of its own cell: row 1 is restored although row 0 is the selected
    // one.
    cell->menu()->actions().first()->trigger();
    EXPECT_EQ(pane->restoreAll, QList<HRRemovalLogGroupViewModelPtr>{groups.at(1)});

    // While the window restores or clears: both menus open empty.
    abilities->can = false;
    // The same menu held entries a moment ago, so opening it again must also remove the old ones.
    cell->menuWillOpen();
    EXPECT_TRUE(cell->menu()->actions().isEmpty());
    dates->tableMenuWillOpen();
    EXPECT_TRUE(dates->tableViewContextMenu()->actions().isEmpty());
    // Without an abilities master nothing may change.
    dates->setAbilitiesMaster({});
    EXPECT_FALSE(dates->canChangeHistory());
}

} // namespace
} // namespace purgo
