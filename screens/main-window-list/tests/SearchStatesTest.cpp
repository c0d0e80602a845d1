/*
 * Takes the list controller through searches, filters and screen changes and checks what the user
 * would see: the query, the explaining sentence, the expert switch and the security hint. The
 * tests fill the model and start the controller, then change one condition at a time. After a
 * change to the model they drain the main queue and sort again, in that order, so that queued
 * notices have arrived before the result is read. Time stands still unless a test advances the
 * manual clock, which makes the hint's delay exact.
 */
#include "screens/main-window-list/AppsListVC.h"

#include "screens/main-window-list/AppsListContentPresenter.h"
#include "screens/main-window-list/ApplicationCellView.h"
#include "screens/main-window-list/tests/ListControllerFixture.h"
#include "toolkit/ui-kit/controls/MessagePopover.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "toolkit/cocoa/Popover.h"
#include "platform/Clock.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

class SearchStatesTest : public ListControllerFixture
{
protected:
    void TearDown() override
    {
        // The controller goes first, so it cannot react when the skip list is emptied. The base
        // class resets the pointer again, which does nothing on an empty one.
        controller.reset();
        SkipLeftoversManager::shared()->reset();
        ListControllerFixture::TearDown();
    }
};

TEST_F(SearchStatesTest, AQueryWhoseLastHitsGoAwayIsCleared)
{
    // Kept in a variable because the same entry is removed, added back and removed again.
    const auto only = entry(QStringLiteral("Only Match"));
    add({only, entry(QStringLiteral("Other"))});
    start();
    // The match ignores case: "only" finds "Only Match" and leaves out "Other".
    search->type(QStringLiteral("only"));
    ASSERT_EQ(controller->contentPresenter().filteredAppsCount(), 1);

    // During a scan the query stays.
    manager->setIsScanningActive(true);
    apps()->removeFromModelAppItem(only);
    drainMainQueue();
    controller->updateSortingWithCurrentFilters(false);
    EXPECT_EQ(controller->searchQuery(), QStringLiteral("only"));

    // Not scanning: the removal of the only hit clears the query.
    manager->setIsScanningActive(false);
    add({only});
    drainMainQueue();
    controller->updateSortingWithCurrentFilters(false);
    // The query survived the scan, so the entry added back is again its single hit. This sets up
    // the removal that must clear the query.
    ASSERT_EQ(controller->contentPresenter().filteredAppsCount(), 1);
    apps()->removeFromModelAppItem(only);
    drainMainQueue();
    controller->updateSortingWithCurrentFilters(false);
    EXPECT_EQ(controller->searchQuery(), QString());
    // The one item left is "Other". It is visible because the query is gone; with "only" still in
    // force the count would be 0.
    EXPECT_EQ(controller->contentPresenter().filteredAppsCount(), 1);
}

TEST_F(SearchStatesTest, EmptyStateSentences)
{
    bool ventura = true;
    // Captured by reference, so changing `ventura` later changes the hook's answer without
    // installing it again.
    AppsListHooks::shared().isMacOS13OrLater = [&ventura] { return ventura; };
    start();
    EXPECT_TRUE(controller->shouldDescribeReasonOfBeingEmpty());
    EXPECT_EQ(controller->buildRightPanelDescriptionLabel(), QStringLiteral("No applications were found."));

    add({entry(QStringLiteral("Tool"))});
    drainMainQueue();
    controller->updateSortingWithCurrentFilters(false);
    EXPECT_EQ(controller->buildRightPanelDescriptionLabel(),
              QStringLiteral("Select an application on the left to completely uninstall it or preview and remove service files."));
    // The new entry starts without ticks, so the filter for selected items comes up empty although
    // the list is not.
    controller->setFilterState(1);
    EXPECT_EQ(controller->buildRightPanelDescriptionLabel(),
              QStringLiteral("No selected items. Choose All Applications filter on the top of Applications list."));
    controller->setFilterState(2);
    EXPECT_TRUE(controller->buildRightPanelDescriptionLabel().startsWith(QStringLiteral("No Incompatible Applications.")));
    // Back to all applications, so that the query alone is responsible for the empty result.
    controller->setFilterState(0);
    search->type(QStringLiteral("zzz"));
    EXPECT_TRUE(controller->hasntResultsForNonEmptySearchQuery());
    search->type(QString());
    EXPECT_FALSE(controller->hasntResultsForNonEmptySearchQuery());

    switchTo(ScreenStateRemains);
    EXPECT_EQ(controller->buildRightPanelDescriptionLabel(), QStringLiteral("No remaining files were found."));
    // One skipped identifier is enough to add the second sentence, even though the list itself has
    // not changed.
    SkipLeftoversManager::shared()->addDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.skipped")),
                                                        QStringLiteral("Skipped"));
    EXPECT_EQ(controller->buildRightPanelDescriptionLabel(),
              QStringLiteral("No remaining files were found. Check the Skip List in the App settings to show skipped items."));
    // Only the wording follows the system version: "settings" becomes "Preferences".
    ventura = false;
    EXPECT_EQ(controller->buildRightPanelDescriptionLabel(),
              QStringLiteral("No remaining files were found. Check the Skip List in the App Preferences to show skipped items."));

    // The first true marks the entry as a leftover, the second puts it into the remains list.
    add({entry(QStringLiteral("Gone"), 10, true)}, true);
    drainMainQueue();
    controller->updateSortingWithCurrentFilters(false);
    controller->setFilterState(1);
    EXPECT_EQ(controller->buildRightPanelDescriptionLabel(),
              QStringLiteral("No selected remaining files. Choose All Remaining Files filter on the top of Remaining Files list."));
}

TEST_F(SearchStatesTest, ExpertSwitchGivesWayWhileSearching)
{
    add({entry(QStringLiteral("Tool"))});
    start();
    // Called directly so that the first check sees an up-to-date search area before anything was
    // typed.
    controller->updateSearchBarAreaState();
    EXPECT_FALSE(controller->expertModeContainer()->isHidden());
    search->type(QStringLiteral("to"));
    EXPECT_TRUE(controller->expertModeContainer()->isHidden());
    search->type(QString());
    EXPECT_FALSE(controller->expertModeContainer()->isHidden());
    // The query is empty again at this point, so it is the change of screen that hides the switch.
    switchTo(ScreenStateRemains);
    EXPECT_TRUE(controller->expertModeContainer()->isHidden());
}

TEST_F(SearchStatesTest, SecurityHintMovesBetweenIconsAndClosesAfterTheWait)
{
    const auto first = entry(QStringLiteral("First"));
    // Replaces the default developer name with an empty one; the first cell is expected to show
    // its security icon below.
    first->displayInfo()->setDeveloperName(QString());
    const auto second = entry(QStringLiteral("Second"));
    second->displayInfo()->setDeveloperName(QString());
    const auto member = entry(QStringLiteral("Member"));
    const AppsGroupItemPtr suite = group(QStringLiteral("Suite"), {member});
    add({first, second, suite});
    start();
    ApplicationCellView *firstCell = controller->cellForAppItem(first);
    ApplicationCellView *secondCell = controller->cellForAppItem(second);
    // Both pointers are dereferenced from here on, so the test stops if a cell is missing.
    ASSERT_TRUE(firstCell && secondCell);
    ASSERT_FALSE(firstCell->insecurityImageView()->isHidden());

    controller->applicationCellViewHoverInAppItem(*firstCell, first);
    ASSERT_TRUE(controller->insecurityPopover());
    EXPECT_EQ(controller->currentPopoverAppItem(), first);
    // The popover may have no widget, in which case the picture is skipped and the checks go on.
    if (QWidget *popover = controller->insecurityPopover()->popover)
        saveArtefact(QStringLiteral("apps-list-security-popover.png"), popover);
    // There is no hover-out in between: entering the second icon must move the hint by itself.
    controller->applicationCellViewHoverInAppItem(*secondCell, second);
    EXPECT_EQ(controller->currentPopoverAppItem(), second);

    // Leaving and coming back within 0.1 s keeps it.
    controller->applicationCellViewHoverOutAppItem(*secondCell, second);
    clock->advance(50);
    controller->applicationCellViewHoverInAppItem(*secondCell, second);
    // By now 150 ms have passed since the pointer left, more than the wait of 100 ms. The hint
    // stays only if coming back after 50 ms cancelled the closing.
    clock->advance(100);
    drainMainQueue();
    EXPECT_EQ(controller->currentPopoverAppItem(), second);

    controller->applicationCellViewHoverOutAppItem(*secondCell, second);
    // Exactly the full wait, this time without a return, so the hint has to close.
    clock->advance(100);
    drainMainQueue();
    EXPECT_FALSE(controller->insecurityPopover());

    // Groups never show it.
    controller->applicationCellViewHoverInAppItem(*controller->cellForAppItem(suite), suite);
    // The hint was already closed before this hover, so a null popover means that the group opened
    // none.
    EXPECT_FALSE(controller->insecurityPopover());
}

} // namespace
} // namespace purgo
