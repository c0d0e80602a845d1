// The list controller's search handling, the right pane's empty-state sentence and the security
// hint shown over an entry's warning icon.

#include "screens/main-window-list/AppsListVC.h"

#include "toolkit/ui-kit/views/DrawnViews.h"
#include "screens/main-window-list/ApplicationCellView.h"
#include "screens/main-window-list/AppsListContentPresenter.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/main-window-list/AppsListSortMenu.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/main-window-selection/RemainsEmptyViewSelectionManager.h"
#include "engine/texts/AppDependenciesLocalizable.h"
#include "toolkit/ui-kit/controls/MessagePopover.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-model/AppSecurityState.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/files/SharedSkipList.h"
#include "toolkit/cocoa/Popover.h"
#include "foundation/base/MacOSVersion.h"
#include "screens/bouncing-arrows/BouncingArrow.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <QtGui/QCursor>
#include <QtWidgets/QLabel>

namespace purgo {

namespace {

// An installed hook overrides the real system version. The answer only picks between two wordings
// of the skip list hint in buildRightPanelDescriptionLabel.
bool macOS13OrLater()
{
    if (const auto &hook = AppsListHooks::shared().isMacOS13OrLater)
        return hook();
    return MacOSVersion::GetInstance().isMacOSHasVersion(QStringLiteral("13.0"), false, true);
}

} // namespace

// The empty-state info is filled in before the list is filtered again, so it already describes the
// new query and screen if the filtering leaves no rows. The first-item flag must be set before
// that call too, since it is a request for the update that follows.
void AppsListVC::onSearhQueryDidChanged()
{
    const bool remains = isLeftoversOnScreen();
    m_noAppsInfo->arrowType = remains ? BouncingArrow::NoRemainsFotSearchQuery : BouncingArrow::NoAppsForSearchQuery;
    m_noAppsInfo->noAppsFoundSource = remains ? NoAppsFoundSource::remains : NoAppsFoundSource::applications;
    m_noAppsInfo->searchQueryString = searchQuery();
    m_needToSelectFirstItemIfNothingSelected = true;
    updateSortingWithCurrentFilters(true);
    updateSearchBarAreaState();
    if (const auto host = m_host.lock())
        host->updateRemainsCheckbox();
}

void AppsListVC::searchBarIsActiveStateChanged(SearchBarPresenter &, bool active)
{
    updateSearchBarAreaState();
    // When the search ends, the selected item is selected and shown again, so it is not left out
    // of sight in the list.
    if (!active)
        if (const AppsContainerPtr selected = getSelectedAppItem())
            m_display->selectAndShowItem(selected);
}

// The expert mode control appears on the applications screen only. While the search bar is active
// or holds text, it stays only if the search container sits exactly at the x position that leaves
// room for it. The top bar is laid out afterwards because it depends on this visibility.
void AppsListVC::updateSearchBarAreaState()
{
    bool show = isApplicationsOnScreen();
    if (show && m_searchBar && (m_searchBar->isActive() || !m_searchBar->searchQuery().isEmpty()))
        show = m_searchBarContainer->x() == searchBarContainerXKeepingExpertMode;
    m_expertModeContainer->setHidden(!show);
    layoutTopBar();
}

bool AppsListVC::hasntResultsForNonEmptySearchQuery() const
{
    // Tells a search without hits from a list that is empty anyway: the tree has no rows, yet the
    // presenter's own list does have items.
    return m_display->isApplicationsListEmpty() && !m_contentPresenter->appsListIsEmpty() && !searchQuery().isEmpty();
}

bool AppsListVC::shouldDescribeReasonOfBeingEmpty() const
{
    return m_display->isApplicationsListEmpty();
}

// Picks the sentence from the most specific cause to the most general. Tree and list both empty
// means there is nothing at all, and the skip list is then mentioned if it holds something. An
// empty tree over a filled list is put down to the filter: 1 for selected items, 2 for
// incompatible applications. With filter 0 the invitation to select an item is returned, whether
// or not the tree has rows.
QString AppsListVC::buildRightPanelDescriptionLabel() const
{
    const bool treeEmpty = m_display->isApplicationsListEmpty();
    const bool listEmpty = m_contentPresenter->appsListIsEmpty();
    const std::int32_t filter = filterState();
    if (isLeftoversOnScreen()) {
        if (treeEmpty && listEmpty) {
            const auto skip = SkipLeftoversManager::shared();
            if (skip && !skip->skipItems().isEmpty())
                return macOS13OrLater() ? AppDependenciesLocalizable::noRemainsFoundCheckSkipListSettings()
                                        : AppDependenciesLocalizable::noRemainsFoundCheckSkipList();
            return AppDependenciesLocalizable::noRemainsFound();
        }
        if (treeEmpty && filter == 1)
            return AppDependenciesLocalizable::noSelectedRemains();
        return AppDependenciesLocalizable::selectRemainsFromList();
    }
    if (treeEmpty && listEmpty) {
        // Either source is enough for the hint: applications in the user's skip list or ones
        // skipped by the shared list.
        if (!SkipListManager::shared()->cachedApplications().isEmpty() || SharedSkipList::shared().hasSkippedApps())
            return macOS13OrLater() ? AppDependenciesLocalizable::noApplicationsFoundCheckSkipListSettings()
                                    : AppDependenciesLocalizable::noApplicationsFoundCheckSkipList();
        return AppDependenciesLocalizable::noApplicationsFound();
    }
    if (treeEmpty && filter == 2)
        return AppDependenciesLocalizable::noIncompatibleApplications();
    if (treeEmpty && filter == 1)
        return AppDependenciesLocalizable::noSelectedApplications();
    return AppDependenciesLocalizable::selectApplicationsFromList();
}

// Clears the search field when the last hit has gone away by itself, for example after a removal.
// If the query stays the same and the filtered count goes from 1 to 0, the field is cleared. If
// the user types a query without hits and the count goes from 5 to 0, the query differs and the
// text stays.
void AppsListVC::clearSearchAfterChangesIfNeeded()
{
    const QString query = searchQuery();
    const bool sameQuery = m_prevSearchQuery && *m_prevSearchQuery == query;
    const std::int64_t count = m_contentPresenter->filteredAppsCount();
    const bool dropped = count < m_prevFilteredAppsCount;
    const bool empty = m_contentPresenter->filteredAppsListIsEmpty();
    const auto host = m_host.lock();
    // Without a host the screen is unknown, which counts as not the same screen, so the field is
    // not cleared.
    const std::optional<ScreenState> screen = host ? std::optional<ScreenState>(host->screenState()) : std::nullopt;
    const bool sameScreen = m_prevScreenState && screen && *m_prevScreenState == *screen;
    // The stored values are replaced on every call, whether or not the field is cleared, and
    // before clearing it. A nested call would thus already compare with the present state.
    m_prevSearchQuery = query;
    m_prevFilteredAppsCount = count;
    m_prevScreenState = screen;
    if (sameScreen && !m_manager->isScanning() && empty && dropped && sameQuery && m_searchBar)
        m_searchBar->clearSearchField();
}

// Returns null when the item has no row or the row's view is not an application cell, so callers
// must test the result.
ApplicationCellView *AppsListVC::cellForAppItem(const AppsContainerPtr &item) const
{
    const int row = m_display->rowForItem(item);
    return row >= 0 ? qobject_cast<ApplicationCellView *>(m_outlineView->viewAtColumn(0, row, false)) : nullptr;
}

void AppsListVC::applicationCellViewHoverInAppItem(ApplicationCellView &cell, const AppsContainerPtr &item)
{
    // Coming back to the icon whose hint is already open only cancels the pending close;
    // rebuilding the popover would make it flicker.
    if (item && item == m_currentPopoverAppItem.lock() && m_insecurityPopover) {
        cancelPendingClosePopover();
        return;
    }
    // Closing first ensures that at most one hint is open, and it also applies when the new item
    // turns out to have none.
    closePopover();
    if (!item || item->isGroupContainer())
        return;
    QWidget *owner = cell.getSecurityPopoverOwnerView();
    if (!owner || !owner->window())
        return;
    const auto info = item->displayInfo();
    // An item without display info is treated as state 0. Whether a popover appears is then
    // decided by the hint text, as an empty one ends the method.
    const std::int64_t state = info ? std::int64_t(info->securityState()) : 0;
    const QString hint = AppSecurityStateObjC::hintTextFor(state);
    if (hint.isEmpty() || !m_outlineView->window())
        return;
    // The icon's rectangle in the list; the popover opens above it.
    const QRect inOutline(owner->mapTo(m_outlineView, QPoint(0, 0)), owner->size());
    // Held weakly, so an open hint does not keep an item alive that has left the model.
    m_currentPopoverAppItem = item;
    m_insecurityPopover = MessagePopoverController::createPopoverWith(MessagePopoverControllerWidthType::wide, hint,
                                                                       AppSecurityStateObjC::hintSubmessageFor(state));
    if (m_insecurityPopover && m_insecurityPopover->popover)
        m_insecurityPopover->popover->showRelativeToRect(inOutline, m_outlineView, Popover::RectEdge::minY);
}

void AppsListVC::applicationCellViewHoverOutAppItem(ApplicationCellView &, const AppsContainerPtr &)
{
    scheduleClosePopover();
}

// Closes the hint after a delay and not at once, so a short slip off the icon does not dismiss it.
// Each call drops the earlier timer, which restarts the wait and leaves one close pending at most.
void AppsListVC::scheduleClosePopover()
{
    cancelPendingClosePopover();
    const std::weak_ptr<AppsListVC> weak = weak_from_this();
    m_pendingClosePopover = m_clock->scheduleTimer(PopoverCloseDelayMs, [weak] {
        // Widgets may be touched on the main thread only, so the work is passed there whatever
        // thread the timer fires on. Both closures hold the controller weakly, as it may be
        // destroyed during the wait or before the main thread gets to run them.
        platform::onMain([weak] {
            const auto self = weak.lock();
            if (!self)
                return;
            // The timer has fired, so its identifier is dropped before the early return below;
            // otherwise a later cancel would be given a timer that has already run.
            self->m_pendingClosePopover.reset();
            // Back over the icon within the wait: the hint stays.
            if (ApplicationCellView *cell = self->cellForAppItem(self->m_currentPopoverAppItem.lock()))
                if (QWidget *owner = cell->getSecurityPopoverOwnerView();
                    owner && owner->isVisible() && owner->rect().contains(owner->mapFromGlobal(QCursor::pos())))
                    return;
            self->closePopover();
        });
    });
}

// Can be called with nothing open. It also cancels the pending timer, so a close scheduled for
// this hint cannot hit the next one.
void AppsListVC::closePopover()
{
    if (m_insecurityPopover)
        m_insecurityPopover->close();
    m_insecurityPopover.reset();
    m_currentPopoverAppItem.reset();
    cancelPendingClosePopover();
}

void AppsListVC::cancelPendingClosePopover()
{
    if (m_pendingClosePopover)
        m_clock->cancelTimer(*m_pendingClosePopover);
    m_pendingClosePopover.reset();
}

} // namespace purgo
