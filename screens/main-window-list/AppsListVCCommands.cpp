// The list controller's commands on items: ticks, the context menu's requests, the skip list,
// the bulk commands of the menus, keys and the File menu's Reveal and Get Info.

#include "screens/main-window-list/AppsListVC.h"

#include "toolkit/ui-kit/views/DrawnViews.h"
#include "screens/main-window-list/ApplicationCellView.h"
#include "screens/main-window-list/AppsListContentPresenter.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/main-window-list/AppsListSortMenu.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/main-window-selection/RemainsEmptyViewSelectionManager.h"
#include "screens/details/AppDependenciesVC.h"
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"
#include "engine/apps-list/AppsGroupItem.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/SingleAppItem.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "engine/kb/domains/SkipListItem.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/DepFileItem.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

namespace purgo {

namespace {

// Asks the hook anew on each call. An unset hook counts as readable, so the open panel further
// down is shown only when a hook exists and answers false.
bool userFolderReadableNow()
{
    const auto &hook = AppsListHooks::shared().isUserFolderAccessibleNotCachedValue;
    return !hook || hook();
}

} // namespace

// The path in the notification comes from the main bundle when the item has one, otherwise from
// its interactive URL. The ticking and uninstall paths pass true for uninstall;
// performSelectServiceFilesWithApp passes false.
void AppsListVC::postCantDelete(const AppsContainerPtr &item, bool uninstall)
{
    const auto bundle = item->getMainBundleDependencyItem();
    AppNotification::createCantDeleteApplicationNotificationWithPath(bundle ? bundle->getPathOfItem() : item->getInteractiveURL().toLocalFile(),
                                                                     uninstall);
}

// Brings the views back in line with the model without changing any selection. Listeners of the
// dependency list are told first, then the cells that show this item redraw their check boxes.
// Callers also use it after a refused or failed change, so that a box the user has just clicked
// does not keep a state the model never took.
void AppsListVC::notifySelectionUnchanged(const AppsContainerPtr &item)
{
    const auto container = item ? item->dependenciesContainer() : nullptr;
    if (const auto list = container ? container->dependenciesList() : nullptr)
        list->notifyViewModelListenersThatSelectionChanged();
    // The cells redraw their check boxes from the model.
    for (int row = 0; row < m_outlineView->numberOfRows(); ++row)
        if (auto *cell = qobject_cast<ApplicationCellView *>(m_outlineView->viewAtColumn(0, row, false)); cell && cell->appItem() == item)
            cell->updateCheckbox();
}

bool AppsListVC::applicationCellViewPerformSelectAction(ApplicationCellView &cell)
{
    // The item is looked up again through its row instead of being taken from the cell, so nothing
    // is processed when the display controller has no item for that row. The method still returns
    // true in that case.
    const int row = m_display->rowForItem(cell.appItem());
    const AppsContainerPtr item = m_display->appItemAtRowIndex(row);
    if (item) {
        processCheckboxSelectionForAppsContainer(item);
        m_display->selectAndShowItem(item);
    }
    return true;
}

// The one route for ticking or unticking a single row, shared by the cell click, the context menu,
// Return and the menu command. It makes the item the selected one, then leaves the decision to the
// alert manager, which answers through one of the three callbacks below. The tick therefore has to
// be treated as undecided until a callback has run.
void AppsListVC::processCheckboxSelectionForAppsContainer(const AppsContainerPtr &item)
{
    if (!item)
        return;
    setSelectedAppItem(item);
    // The application cannot remove itself. The refresh puts the check box back to the model's
    // state before the notification is posted.
    if (item->isTheAppItself()) {
        notifySelectionUnchanged(item);
        postCantDelete(item, true);
        return;
    }
    const auto container = item->dependenciesContainer();
    if (!container)
        return;
    // The callbacks hold the controller weakly but the item and its container strongly. An answer
    // that arrives after the controller is gone still reaches the model, and only the view refresh
    // is left out.
    const std::weak_ptr<AppsListVC> weak = weak_from_this();
    const auto onSelection = [weak, item, container](bool select) {
        // The model is changed before folder access is checked, so a refusal further down has to
        // undo it.
        container->setSelection(select);
        const auto self = weak.lock();
        const auto host = self ? self->m_host.lock() : nullptr;
        // Unticking needs neither the folder check nor the group notice, so both are tied to
        // select being true.
        if (select && host) {
            if (userFolderReadableNow()) {
                // This is information only: the answer to the alert is ignored and the tick stays
                // whatever the user replies.
                const auto group = std::dynamic_pointer_cast<AppsGroupItem>(item);
                if (group && !group->canRemoveCombinedPath())
                    host->showFolderWillNotBeRemovedAlertForGroup(group, [](bool) {});
            } else {
                // Granting access keeps the tick that is already set. Refusing clears the
                // container's whole selection and refreshes the row once more, because the refresh
                // below may have drawn it as ticked by then.
                host->showUserFolderOpenPanel([weak, item, container](bool granted) {
                    if (granted)
                        return;
                    container->setSelection(false);
                    if (const auto self = weak.lock())
                        self->notifySelectionUnchanged(item);
                });
            }
        }
        // Runs for ticking and unticking alike. The host's remains check box sums up many rows, so
        // it has to be updated along with the row itself.
        if (self) {
            self->notifySelectionUnchanged(item);
            if (host)
                host->updateRemainsCheckbox();
        }
    };
    // The third possible answer: the container makes its own selection, which spares the common
    // service files, instead of taking a plain true or false.
    const auto onKeep = [weak, item, container] {
        container->selectWithKeepCommonServiceFiles();
        if (const auto self = weak.lock())
            self->notifySelectionUnchanged(item);
    };
    const auto onFailure = [weak, item] {
        if (const auto self = weak.lock())
            self->notifySelectionUnchanged(item);
    };
    const auto host = m_host.lock();
    // Without an alert manager the click acts as a toggle on the remove state. State 1 gives false
    // and unticks the item; state 0, or any other value, gives true and ticks it. A partly
    // selected row thus becomes fully selected first, and the next click clears it.
    if (const auto alerts = host ? host->concurrentSelectionAlertManager() : nullptr)
        alerts->processCheckboxSelectionForAppsContainer(item, onSelection, onKeep, onFailure);
    else
        onSelection(container->getRemoveState() != 1);
}

// A press from a cell whose item is no longer in the tree is ignored, since there is no row to
// expand or collapse.
void AppsListVC::onApplicationCellViewShowHideButtonPressed(ApplicationCellView &cell)
{
    const AppsContainerPtr item = cell.appItem();
    if (!item || m_display->rowForItem(item) < 0)
        return;
    m_display->toggleExpansionOfItem(item);
}

// Makes the clicked row the selected one, so this has to run before getItemForContextMenu, which
// reads the selection and not the click. Returns false when the click hit no item, and the
// selection then stays as it was.
bool AppsListVC::canUseContextMenuForSelectedItem()
{
    const AppsContainerPtr item = m_display->appItemAtRowIndex(m_display->clickedRowIndex());
    if (!item)
        return false;
    setSelectedAppItem(item);
    if (!m_outlineView->hasFocus())
        makeFirstResponder();
    return true;
}

AppsContainerPtr AppsListVC::getItemForContextMenu()
{
    // A leftover can still be the selected item while the applications screen is showing; the menu
    // gets null then, not an item that belongs to the other screen.
    const AppsContainerPtr item = getSelectedAppItem();
    if (item && item->isLeftover() && isApplicationsOnScreen())
        return nullptr;
    return item;
}

// Refuses the application itself before the shared ticking route is entered, so the selected item
// is not changed in that case. A null item does nothing.
void AppsListVC::fromContextMenuSelectForRemove(const AppsContainerPtr &item)
{
    if (item && item->isTheAppItself())
        postCantDelete(item, true);
    else if (item)
        processCheckboxSelectionForAppsContainer(item);
}

void AppsListVC::fromContextMenuPerformQuickUninstall(const AppsContainerPtr &item)
{
    if (item && item->isTheAppItself()) {
        postCantDelete(item, true);
        return;
    }
    // The callback passed on is empty, so nothing in this controller runs when the file window is
    // done. deleteBinary opens the same window but passes true as the second argument.
    if (const auto host = m_host.lock(); host && item)
        host->showSelectedFilesVCForAppsContainer(item, std::function<void()>());
}

void AppsListVC::performQuickUninstall(const AppsContainerPtr &item)
{
    fromContextMenuPerformQuickUninstall(item);
}

void AppsListVC::deleteBinary(const QString &, const AppsContainerPtr &item)
{
    if (const auto host = m_host.lock(); host && item)
        host->showSelectedFilesVCForAppsContainer(item, true);
}

// The result reaches the caller only through completion, as 0, 1 or 2. Code 2 also stands for the
// cases where no question could be put: the item is the application itself, or there is no alert
// manager. A null item or an empty completion ends the call with no result.
void AppsListVC::fromContextMenuSelectUninstallType(const AppsContainerPtr &item, std::function<void(std::int64_t)> completion)
{
    if (!item || !completion)
        return;
    if (item->isTheAppItself()) {
        postCantDelete(item, true);
        completion(2);
        return;
    }
    const auto host = m_host.lock();
    const auto alerts = host ? host->concurrentSelectionAlertManager() : nullptr;
    if (!alerts) {
        completion(2);
        return;
    }
    // Maps the manager's three callbacks, in this order, to 1, 0 and 2. The order matters because
    // the callbacks have the same signature, so the compiler would not notice a swap.
    alerts->askTypeOfUninstallForAppsContainer(
        item, [completion] { completion(1); }, [completion] { completion(0); }, [completion] { completion(2); });
}

// Replaces the item's present selection with a reset one, as opposed to the toggle in
// processCheckboxSelectionForAppsContainer. Groups and single applications put different questions
// to the alert manager, hence the two branches.
void AppsListVC::performSelectServiceFilesWithApp(const AppsContainerPtr &item)
{
    if (!item)
        return;
    if (item->isTheAppItself()) {
        postCantDelete(item, false);
        return;
    }
    const auto container = item->dependenciesContainer();
    if (!container)
        return;
    const auto host = m_host.lock();
    const auto alerts = host ? host->concurrentSelectionAlertManager() : nullptr;
    const std::weak_ptr<AppsListVC> weak = weak_from_this();
    if (item->isGroupContainer()) {
        // The boolean here does not mean yes or no: it says whether common files are kept, and the
        // reset runs with either value. In the single application branch the boolean decides
        // whether the reset happens at all.
        const auto onSelection = [weak, item, container](bool keepCommon) {
            container->performResetSelectionWithResetPreviousState(true, keepCommon);
            if (const auto self = weak.lock())
                self->notifySelectionUnchanged(item);
        };
        const auto onFailure = [weak, item] {
            if (const auto self = weak.lock())
                self->notifySelectionUnchanged(item);
        };
        // With no manager to ask, the group is reset with keepCommon false.
        if (alerts)
            alerts->processSelectServicefilesForAppsContainer(item, onSelection, onFailure);
        else
            onSelection(false);
        return;
    }
    const auto list = container->dependenciesList();
    // True only when the list has shared items outside the current selection; an item without a
    // list gives false.
    const bool mayAsk = list && list->hasSharedItemsExcludingSelected(true);
    // A negative answer leaves the selection untouched, so there is nothing to redraw.
    const auto onSuccess = [weak, item, container](bool select) {
        if (!select)
            return;
        container->performResetSelectionWithResetPreviousState(true, false);
        if (const auto self = weak.lock())
            self->notifySelectionUnchanged(item);
    };
    if (alerts)
        alerts->processPartialSelectionWithAlert(mayAsk, 0, onSuccess, [] {});
    else
        onSuccess(true);
}

// Stores the item in the skip list that fits its kind and takes it out of the model. Leftovers are
// recorded by domain identifier, groups with a common path by that folder, and everything else by
// the bundles found inside. The strong reference in item keeps the object alive after the
// selection has moved on.
void AppsListVC::moveItemForContextMenuToSkipList()
{
    const AppsContainerPtr item = getSelectedAppItem();
    if (!item)
        return;
    // The selection moves to the nearest row first.
    const AppsContainerPtr next = m_contentPresenter->findItemNearestToItem(item);
    setSelectedAppItem(next);
    // The leftover is written and synchronized before it leaves the model. The removal does not
    // depend on the skip manager, so the row goes even when there is none.
    if (item->isLeftover()) {
        if (const auto skip = SkipLeftoversManager::shared()) {
            skip->addDomainIdentifier(item->domainIdentifier(), item->displayName());
            skip->synchronize();
        }
        m_manager->removeFromModelAppItem(item);
    } else if (const auto group = std::dynamic_pointer_cast<AppsGroupItem>(item); group && group->commonPath()) {
        // One entry covers the whole folder, with true as its second argument where single bundles
        // get false. The model has no such shortcut, so each cached item under the path is updated
        // in turn: for a folder /Applications/Suite holding A.app and B.app, that is one skip
        // entry and an update for both. A group without a common path takes the bundle branch
        // below.
        SkipListManager::shared()->addSkipListItem(SkipListItem::make(*group->commonPath(), true, false));
        for (const AppDependencyItemPtr &cached : AppDependencyItemGenerator::GetInstance()->cachedItemsWithPathPrefix(*group->commonPath()))
            m_manager->updateModelAfterAddToSkipListBundleItem(cached);
    } else {
        moveBundlesItemToSkipList(item);
    }
    // Rebuilds the visible list once, after whichever branch has changed the model.
    updateSortingWithCurrentFilters(true);
}

// Works in two passes: first it collects the paths of bundle items from the groups that contain
// application infos, then it updates the model and builds the skip entries. Keeping the passes
// apart means the groups are not being walked while the model changes. If no bundle is found,
// neither the model nor the skip list is touched.
void AppsListVC::moveBundlesItemToSkipList(const AppsContainerPtr &item)
{
    const auto dependencies = item->getDependencies();
    QStringList paths;
    if (dependencies) {
        for (const QString &name : dependencies->getFastNamesOfGroups()) {
            const auto group = dependencies->getGroupWithName(name);
            if (!group || !group->isContainsAppInfos())
                continue;
            for (const AppDependencyItemPtr &dependency : group->buildCopyOfItemsArray()) {
                const auto file = dependency ? dependency->getDepFileItem() : nullptr;
                // Other files in the same group are passed over: with one bundle and one plain
                // file in it, only the bundle's path is added.
                if (file && file->isBundleDepItem())
                    paths.append(dependency->getPathOfItem());
            }
        }
    }
    QList<SkipListItemPtr> items;
    for (const QString &path : std::as_const(paths)) {
        m_manager->updateModelAfterAddToSkipListBundleWithPath(path);
        items.append(SkipListItem::make(path, false, false));
    }
    // The entries go in as one batch after the loop, so the manager gets a single call for an item
    // with several bundles.
    if (!items.isEmpty())
        SkipListManager::shared()->addSkipListItems(items);
}

bool AppsListVC::isAllSelected() const
{
    return m_display->isAllSelected();
}

bool AppsListVC::isAllDeselected() const
{
    return m_display->isAllDeselected();
}

// Asks the manager's leftovers, not the display, so rows hidden by a search or filter count too.
// Items without a container are ignored, and an empty collection gives true.
bool AppsListVC::areAllRemainsSelectedIncludedInvisible() const
{
    bool all = true;
    m_manager->getLeftovers()->iterateAllItemsWithAction([&all](const AppsContainerPtr &item) {
        const auto container = item->dependenciesContainer();
        if (container && !container->areAllSelected())
            all = false;
    });
    return all;
}

bool AppsListVC::hasInvisibleNotSelectedRemains() const
{
    bool found = false;
    m_manager->getLeftovers()->iterateAllItemsWithAction([&](const AppsContainerPtr &item) {
        const auto container = item->dependenciesContainer();
        // The extra test against the display is what sets this apart from the method above: an
        // unticked item that is on display does not count here, only one the list does not
        // contain.
        if (container && !container->areAllSelected() && !m_display->applicationsListContainsItem(item))
            found = true;
    });
    return found;
}

bool AppsListVC::isSomeItemsSelectedForRemove() const
{
    const auto list = currentAppList();
    if (!list)
        return false;
    // Any state other than 0 counts, so a partly selected item is enough. The loop stops at the
    // first one found.
    for (const AppsContainerPtr &item : list->getAppsWithSort(-1))
        if (const auto container = item ? item->dependenciesContainer() : nullptr; container && container->getRemoveState() != 0)
            return true;
    return false;
}

// Goes through the display controller's containers on whichever screen is showing, so it serves
// applications as well as remains. The selection is set directly, without the alert manager, and
// the table is reloaded once at the end instead of row by row.
void AppsListVC::setAllRemainsSelected(bool selected)
{
    m_display->iterateAllAppsContainersWithBlock([selected](const AppsContainerPtr &item) {
        if (const auto container = item->dependenciesContainer())
            container->setSelection(selected);
    });
    reloadAppsTable(false);
}

void AppsListVC::selectAllApplications()
{
    setAllRemainsSelected(true);
}

void AppsListVC::deselectAllApplications()
{
    setAllRemainsSelected(false);
}

void AppsListVC::resetSelectedApplication()
{
    if (isApplicationsOnScreen())
        performSelectServiceFilesWithApp(getSelectedAppItem());
}

void AppsListVC::selectAllLeftovers()
{
    if (isLeftoversOnScreen())
        selectAllApplications();
}

void AppsListVC::performSelectAllForTheActiveApplication()
{
    // No check is needed here, as the called method returns at once for a null item.
    processCheckboxSelectionForAppsContainer(getSelectedAppItem());
}

bool AppsListVC::isAllFilesSelectedInActiveApplication() const
{
    const AppsContainerPtr item = getSelectedAppItem();
    const auto container = item ? item->dependenciesContainer() : nullptr;
    return container && container->areAllSelected();
}

// Returns true when the key has been dealt with and must not travel further. Without a selected
// item no key is taken.
bool AppsListVC::eventHandleViewTranslateEvent(const QKeyEvent &event)
{
    const AppsContainerPtr item = getSelectedAppItem();
    if (!item)
        return false;
    if (KeyCode::isEnterEvent(event)) {
        const auto container = item->dependenciesContainer();
        // Return is passed on when the item's selection cannot be changed, on both screens.
        if (!container || !container->isCanChangeSelection())
            return false;
        // On the applications screen Return ticks nothing, in Expert Mode too: one key would mark
        // an application and every file of it for removal. A remains row's tick is its own.
        if (isLeftoversOnScreen())
            processCheckboxSelectionForAppsContainer(item);
        return true;
    }
    const int code = KeyCode::of(event);
    // The key counts as handled even when there is no neighbour to move to; the left arrow below
    // behaves the same way.
    if (code == KeyCode::arrowRight || code == KeyCode::tab) {
        if (const auto right = rightNextResponder())
            right->makeFirstResponder();
        return true;
    }
    if (code == KeyCode::arrowLeft) {
        if (const auto left = leftNextResponder())
            left->makeFirstResponder();
        return true;
    }
    // Space is consumed even if there is no path or no Quick Look action, so it does not reach
    // other handlers as typed input.
    if (code == KeyCode::space) {
        const auto bundle = item->getMainBundleDependencyItem();
        const QString path = bundle ? bundle->getPathOfItem() : QString();
        if (!path.isEmpty())
            if (const auto &quickLook = AppDependenciesVC::defaultFileActions().quickLook)
                quickLook({path});
        return true;
    }
    return false;
}

bool AppsListVC::hasSelectedAppAndFirstResponder() const
{
    QWidget *window = m_root ? m_root->window() : nullptr;
    // Keyboard focus alone is not enough: the window must be active too, so that menu commands do
    // not act on a list in a background window.
    return window && window->isActiveWindow() && m_outlineView->hasFocus() && getSelectedAppItem();
}

bool AppsListVC::canPerformAppMenuAction(qint64 action, QAction *)
{
    // The menu items are enabled on the applications screen only, and only while the list has the
    // focus and a selected item.
    if ((action != revealInFinder && action != getInfo) || !hasSelectedAppAndFirstResponder() || !isApplicationsOnScreen())
        return false;
    return canRevealAppsContainer(getSelectedAppItem());
}

void AppsListVC::performAppMenuAction(qint64 action)
{
    // Focus and selection are tested again because they can change between enabling the menu item
    // and performing it.
    if (!hasSelectedAppAndFirstResponder())
        return;
    const AppsContainerPtr item = getSelectedAppItem();
    const QUrl url = item ? item->getInteractiveURL() : QUrl();
    if (url.isEmpty())
        return;
    RemainsFileActions &actions = AppDependenciesVC::defaultFileActions();
    // Get Info takes a local path while revealing takes the URL. If no info action is installed,
    // getInfo fails the second test as well and nothing happens.
    if (action == getInfo && actions.showInfo)
        actions.showInfo(url.toLocalFile());
    else if (action == revealInFinder)
        showInFinderApp(item);
}

void AppsListVC::showInFinderApp(const AppsContainerPtr &item)
{
    const QUrl url = item ? item->getInteractiveURL() : QUrl();
    if (!url.isEmpty())
        if (const auto &reveal = AppDependenciesVC::defaultFileActions().revealUrl)
            reveal(url);
}

} // namespace purgo
