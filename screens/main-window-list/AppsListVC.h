#pragma once

#include "engine/main-window-core/AppsBottomBarState.h"
#include "screens/main-window-controls/AppMenuGeneralFileMenuDelegate.h"
#include "screens/main-window-list/AppsListCellInterfaces.h"
#include "screens/main-window-list/AppsListContextMenuController.h"
#include "screens/main-window-list/AppsListFilterController.h"
#include "screens/main-window-list/AppsListInterfaces.h"
#include "screens/main-window-search/NoAppsFoundDataSource.h"
#include "screens/main-window-search/SearchBarPresenter.h"
#include "screens/main-window-selection/RemainsSelectionList.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "engine/apps/ApplicationsDirectoryLightScanner.h"
#include "engine/apps-list/AppsList.h"
#include "toolkit/cocoa/ViewController.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "engine/removal-review/RemoveRequests.h"
#include "platform/WatchedPointer.h"

#include <QtCore/QPointer>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;

namespace purgo {

class AppsListContentPresenter;
class AppsListDataDisplayController;
class AppsListManager;
class AppsListOutlineView;
class AppsListSortController;
class NoAppsFoundInfo;
class MessagePopoverController;
class FakeAppsList;
class PGProgressIndicator;
class SortByButton;
class TQTextField;
class View;

/// The middle column of the applications and remains screens: the outline of entries with the
/// sort button, the expert-mode switch and the progress spinner above it. It chooses the list
/// shown (the remains, the quick-scan list while the scan is young, or the applications),
/// rebuilds the rows on every change of the model, the sort, the filter or the query (model
/// changes at most once a second, except for new entries during a scan), keeps each screen's
/// selection in `CategoryActiveItemManager` and reports it to the column host.
///
///     auto list = AppsListVC::make(host, bottomBar, manager);
///     list->setDelegate(columnHost);
///     layout->addWidget(list->view());
///
/// Main thread only; the host, the bottom bar and the delegate are held weakly.
class AppsListVC final : public ViewController,
                         public std::enable_shared_from_this<AppsListVC>,
                         public AppsListListener,
                         public ApplicationsDirectoryLightScannerListener,
                         public AppsListDataDisplayControllerDelegate,
                         public AppsListSortMenuControllerDelegate,
                         public AppsListFilterControllerDelegate,
                         public AppsRemoveModeManagerListener,
                         public MoveResponderSupportProtocol,
                         public EventHandleViewDelegate,
                         public EmptyAreaEventHandler,
                         public SearchBarPresenterDelegate,
                         public ApplicationCellHost,
                         public ApplicationCellViewDelegate,
                         public AppsListScreen,
                         public RemainsSelectionList,
                         public AppsListContextMenuControllerDelegate,
                         public AppMenuGeneralFileMenuDelegate,
                         public NoAppsFoundForSearchQueryVCDataSource
{
    Q_OBJECT

    struct Private
    {
    };

public:
    AppsListVC(Private, std::weak_ptr<AppsListColumnHost> host, std::weak_ptr<AppsListBottomBar> bottomBar,
               std::shared_ptr<AppsListManager> manager, std::shared_ptr<ApplicationsDirectoryLightScanner> lightScanner);
    ~AppsListVC() override;

    /// Builds the column and registers every listener and observer. Null manager or scanner:
    /// the shared ones.
    [[nodiscard]] static std::shared_ptr<AppsListVC> make(std::weak_ptr<AppsListColumnHost> host, std::weak_ptr<AppsListBottomBar> bottomBar,
                                                          std::shared_ptr<AppsListManager> manager = nullptr,
                                                          std::shared_ptr<ApplicationsDirectoryLightScanner> lightScanner = nullptr);

    /// "AppItemSelectionDidChangedNotificationName".
    [[nodiscard]] static QString appItemSelectionDidChangedNotificationName();
    /// "AppListReloadData".
    [[nodiscard]] static QString appListReloadDataNotificationName();
    /// "TurnOnSelectedFilterAndSelectRowForFile".
    [[nodiscard]] static QString turnOnSelectedFilterAndSelectRowForFileNotificationName();
    /// The wait that coalesces model change reports.
    static constexpr qint64 RefreshCoalescingMs = 1000;

    void setDelegate(std::weak_ptr<AppsListVCProtocol> delegate) { m_delegate = std::move(delegate); }
    /// The search bar (held strongly) is placed above the list; none: queries are empty.
    void setSearchBarPresenter(std::shared_ptr<SearchBarPresenter> presenter);
    [[nodiscard]] const std::shared_ptr<SearchBarPresenter> &searchBarPresenter() const { return m_searchBar; }

    // Screen and state queries.
    [[nodiscard]] bool isApplicationsOnScreen() const override;
    [[nodiscard]] bool isLeftoversOnScreen() const override;
    [[nodiscard]] std::int32_t filterState() const;
    void setFilterState(std::int32_t state);
    [[nodiscard]] std::shared_ptr<ApplicationsListProtocol> currentAppList() const;
    [[nodiscard]] AppsContainerPtr getSelectedAppItem() const override;
    void setSelectedAppItem(const AppsContainerPtr &item);
    [[nodiscard]] bool hasActiveApplication() const { return getSelectedAppItem() != nullptr; }
    /// The entry of the row the outline shows highlighted now, or null when none is (a search
    /// that hides the selected entry, a selection cleared).
    [[nodiscard]] AppsContainerPtr shownSelectedAppItem() const;
    [[nodiscard]] bool isAppsExists() const;
    [[nodiscard]] QString searchQuery() const;
    void makeSearchBarActive();
    [[nodiscard]] AppsListOutlineView *viewWithAppsList() const;
    /// Whether the list shows rows and every row on screen shows its size.
    [[nodiscard]] bool everyRowOnScreenShowsItsSize() const;
    /// Every row on screen shows what its entry holds now (a size that just became known).
    void refreshRowsOnScreen();
    /// The sizes of the rows on screen are measured before the others'.
    void measureRowsOnScreenFirst();
    [[nodiscard]] const AppsListContentPresenter &contentPresenter() const;
    [[nodiscard]] AppsListDataDisplayController *dataDisplayController() const { return m_display.get(); }
    [[nodiscard]] AppsListSortController *sortMenuController() const { return m_sortMenu.get(); }
    [[nodiscard]] AppsListFilterController *filterController() const { return m_filter.get(); }
    [[nodiscard]] const std::shared_ptr<FakeAppsList> &fakeAppsList() const { return m_fakeAppsList; }
    void setForcedShowFakeList(bool forced) { m_forcedShowFakeList = forced; }
    [[nodiscard]] PGProgressIndicator *progressIndicator() const;
    [[nodiscard]] QWidget *expertModeContainer() const { return m_expertModeContainer; }
    [[nodiscard]] const QString &lastPathSelectedForUninstall() const { return m_lastPathSelectedForUninstall; }

    // Commands.
    void updateSortingWithCurrentFilters(bool show);
    void reloadAppsTable(bool show);
    void updateTableViewAndSendNotification(bool notify);
    void updateContentWithSelectItem(const AppsContainerPtr &item);
    void deselectAllItems() { updateContentWithSelectItem(nullptr); }
    void selectFirstItem();
    void selectAndShowAtTopApp(const AppsContainerPtr &item);
    void selectRowForAppWithPath(const QString &path);
    void pathForFastActionFinded();
    void tryToSelectAllApplicationsAfterCleaning();
    void groupByUnusedApps();
    void resetFiltersAndSelectSortOption();
    void expertModeStateChanged();
    [[nodiscard]] bool isExpertModeOn() const override;
    void expandAllGroups();
    void collapseAllGroups();
    void willHide();
    void didShow();
    [[nodiscard]] QString searchQueryRestoreKey() const;
    void saveScrollPosition();
    void restoreScrollPositionIfNoSelected();
    void selectRowAtIndex(int row);
    void prepareForRescan();
    void scanFinished();
    /// The step after each scan: the offer to move the program into the Applications folder.
    void performSequenceActionsOnScanFinished();
    /// The quick-scan list of the light scanner becomes the one shown while the scan is young.
    void updateFakeList();
    /// `updateFakeList` in a main-queue turn of its own: the light scanner's reports that wait
    /// on the main queue together (a rescan's two, or those of two rescans while the window
    /// starts) build the list once, from the scanner's newest collection.
    void scheduleFakeListUpdate();
    /// `fake` becomes the quick-scan list; the host hears its count.
    void showFakeList(std::shared_ptr<FakeAppsList> fake);

    // Overlay accessors.
    [[nodiscard]] QWidget *getAppsTableForOverlay() const;
    [[nodiscard]] QWidget *sortButtonForOverlay() const { return m_sizeHighlightViewForOverlay; }
    [[nodiscard]] QWidget *searchBarForOverlay() const;

    // AppsListListener
    void onAppsListChanged(const AppsListPtr &list) override;
    void onAddedItem(const AppsContainerPtr &, const AppsListPtr &) override {}
    /// An entry that goes from the list is no longer the one the bottom bar uninstalls.
    void onRemovedItem(const AppsContainerPtr &item, const AppsListPtr &list) override;
    void onRemoveListChangedForList(const AppsListPtr &list) override;

    // ApplicationsDirectoryLightScannerListener
    void onLightScannerDidFinish(ApplicationsDirectoryLightScanner &) override { scheduleFakeListUpdate(); }
    void onLightScannerDidReachAppsLimit(ApplicationsDirectoryLightScanner &) override { scheduleFakeListUpdate(); }

    // AppsListDataDisplayControllerDelegate
    [[nodiscard]] ApplicationCellHost *cellHost() override { return this; }
    [[nodiscard]] ApplicationCellViewDelegate *cellDelegate() override { return this; }
    void onOutlineViewSelectionIsChanging() override;
    void onOutlineViewSelectionDidChange() override;

    // AppsListSortMenuControllerDelegate
    [[nodiscard]] SORT_TYPE currentSortTypeForSortMenu() const override;
    void onSortMenuControllerChangedSortType(SORT_TYPE sort) override;
    void onSortMenuControllerChangedFilterState(std::int32_t state) override;
    void onSortMenuControllerChangedSortByUnusedState() override;
    [[nodiscard]] bool appsListSortControllerGetSortByUnusedState() const override;
    void onSortMenuControllerChangedSortBySelectedState() override;
    [[nodiscard]] bool appsListSortControllerGetSortBySelectedState() const override;
    [[nodiscard]] std::int32_t currentFilterState() const override { return filterState(); }
    [[nodiscard]] bool canSortByNewest() const override;
    [[nodiscard]] bool appsLisSortControllerCanFilderByIncompatibleApps() const override { return isApplicationsOnScreen(); }

    // AppsListFilterControllerDelegate
    [[nodiscard]] std::int32_t currentFilterStateForFilterController() const override { return filterState(); }
    void onFilterControllerChangedFilterState(std::int32_t state) override;
    [[nodiscard]] bool isSomeItemsSelectedForRemove() const override;

    // AppsRemoveModeManagerListener
    void appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager) override;
    void appsRemoveModeManagerEnabledStateChanged(AppsRemoveModeManager &) override {}

    // MoveResponderSupportProtocol
    void makeFirstResponder() override;
    [[nodiscard]] std::shared_ptr<MoveResponderProtocol> leftNextResponder() const override { return m_leftNextResponder.lock(); }
    void setLeftNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder) override { m_leftNextResponder = responder; }
    [[nodiscard]] std::shared_ptr<MoveResponderProtocol> rightNextResponder() const override { return m_rightNextResponder.lock(); }
    void setRightNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder) override { m_rightNextResponder = responder; }
    [[nodiscard]] QWidget *view() override { return ViewController::view(); }

    // EventHandleViewDelegate
    [[nodiscard]] bool eventHandleViewTranslateEvent(const QKeyEvent &event) override;

    // EmptyAreaEventHandler
    void didClickOnEmptyArea() override;

    // SearchBarPresenterDelegate
    void onSearhQueryDidChanged() override;
    void searchBarIsActiveStateChanged(SearchBarPresenter &presenter, bool active) override;

    // Empty states and the search for the column host and the right pane
    [[nodiscard]] bool hasntResultsForNonEmptySearchQuery() const;
    [[nodiscard]] bool shouldDescribeReasonOfBeingEmpty() const;
    [[nodiscard]] QString buildRightPanelDescriptionLabel() const;
    /// Clears a query whose last hits went away (not during a scan or across screens).
    void clearSearchAfterChangesIfNeeded();
    /// The expert-mode switch stays beside the search field, or gives way while a search runs.
    void updateSearchBarAreaState();
    /// The x of the search field's area at which the expert-mode switch may stay during a search.
    static constexpr int searchBarContainerXKeepingExpertMode = 77;

    // The security hint of an entry's warning icon
    void scheduleClosePopover();
    void closePopover();
    void cancelPendingClosePopover();
    [[nodiscard]] ApplicationCellView *cellForAppItem(const AppsContainerPtr &item) const;
    [[nodiscard]] const std::shared_ptr<MessagePopoverController> &insecurityPopover() const { return m_insecurityPopover; }
    [[nodiscard]] AppsContainerPtr currentPopoverAppItem() const { return m_currentPopoverAppItem.lock(); }
    static constexpr qint64 PopoverCloseDelayMs = 100;

    // NoAppsFoundForSearchQueryVCDataSource
    [[nodiscard]] std::shared_ptr<NoAppsFoundInfo> getNoAppsFoundInfo() override { return m_noAppsInfo; }

    // ApplicationCellHost
    [[nodiscard]] bool nextActionIsDeselectForContainer(const AppsContainerPtr &item) const override;

    // ApplicationCellViewDelegate
    [[nodiscard]] bool applicationCellViewPerformSelectAction(ApplicationCellView &cell) override;
    void onApplicationCellViewShowHideButtonPressed(ApplicationCellView &cell) override;
    void applicationCellViewHoverInAppItem(ApplicationCellView &cell, const AppsContainerPtr &item) override;
    void applicationCellViewHoverOutAppItem(ApplicationCellView &cell, const AppsContainerPtr &item) override;

    // AppsListScreen (the bottom bar's requests)
    void performQuickUninstall(const AppsContainerPtr &item) override;
    void deleteBinary(const QString &path, const AppsContainerPtr &item) override;

    // RemainsSelectionList and the bulk commands of the menus
    [[nodiscard]] bool areAllRemainsSelectedIncludedInvisible() const override;
    [[nodiscard]] bool isAllDeselected() const override;
    [[nodiscard]] bool isAllSelected() const override;
    [[nodiscard]] bool hasInvisibleNotSelectedRemains() const override;
    void selectAllApplications() override;
    void deselectAllApplications() override;
    void resetSelectedApplication();
    void selectAllLeftovers();
    void performSelectAllForTheActiveApplication();
    [[nodiscard]] bool isAllFilesSelectedInActiveApplication() const;

    /// Ticks or unticks an item through the shared-files rules (never the program itself).
    void processCheckboxSelectionForAppsContainer(const AppsContainerPtr &item);

    // AppsListContextMenuControllerDelegate
    [[nodiscard]] AppsListOutlineView *getOutlineViewForContextMenu() override;
    [[nodiscard]] bool canUseContextMenuForSelectedItem() override;
    [[nodiscard]] AppsContainerPtr getItemForContextMenu() override;
    void fromContextMenuSelectForRemove(const AppsContainerPtr &item) override;
    void fromContextMenuPerformQuickUninstall(const AppsContainerPtr &item) override;
    void fromContextMenuSelectUninstallType(const AppsContainerPtr &item, std::function<void(std::int64_t)> completion) override;
    void performSelectServiceFilesWithApp(const AppsContainerPtr &item) override;
    void moveItemForContextMenuToSkipList() override;
    [[nodiscard]] AppsListContextMenuController *contextMenuController() const { return m_contextMenu.get(); }

    // AppMenuGeneralFileMenuDelegate
    [[nodiscard]] bool canPerformAppMenuAction(qint64 action, QAction *menuItem) override;
    void performAppMenuAction(qint64 action) override;
    [[nodiscard]] bool hasSelectedAppAndFirstResponder() const;
    void showInFinderApp(const AppsContainerPtr &item);

    void loadView() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleTrailingRefresh(qint64 delayMs);
    void setUp();
    void observe();
    void checkListGlobalStatus();
    void postContainerChanged();
    void updateSortButtonTitle();
    [[nodiscard]] std::shared_ptr<ApplicationsListProtocol> currentListObject() const;
    void refreshAfterSortChange(bool show);
    void onSecurityStateChanged(const platform::Notification &notification);
    void turnOnSelectedFilterAndSelectRowForFile(const platform::Notification &notification);
    void layoutTopBar();
    void setAllRemainsSelected(bool selected);
    void postCantDelete(const AppsContainerPtr &item, bool uninstall);
    void notifySelectionUnchanged(const AppsContainerPtr &item);
    void moveBundlesItemToSkipList(const AppsContainerPtr &item);

    std::weak_ptr<AppsListColumnHost> m_host;
    std::weak_ptr<AppsListBottomBar> m_bottomBar;
    std::weak_ptr<AppsListVCProtocol> m_delegate;
    std::weak_ptr<MoveResponderProtocol> m_leftNextResponder;
    std::weak_ptr<MoveResponderProtocol> m_rightNextResponder;
    std::shared_ptr<AppsListManager> m_manager;
    std::shared_ptr<ApplicationsDirectoryLightScanner> m_lightScanner;
    platform::ClockPtr m_clock;

    platform::WatchedPointer<View> m_root;
    QPointer<QWidget> m_searchBarContainer;
    QPointer<QWidget> m_sizeHighlightViewForOverlay;
    QPointer<SortByButton> m_sortByButton;
    QPointer<QLabel> m_sortByImageView;
    QPointer<PGProgressIndicator> m_progressIndicator;
    QPointer<QWidget> m_expertModeContainer;
    QPointer<TQTextField> m_expertModeField;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<AppsListOutlineView> m_outlineView;

    std::shared_ptr<SearchBarPresenter> m_searchBar;
    std::shared_ptr<NoAppsFoundInfo> m_noAppsInfo;
    std::unique_ptr<AppsListDataDisplayController> m_display;
    std::unique_ptr<AppsListContentPresenter> m_contentPresenter;
    std::unique_ptr<AppsListSortController> m_sortMenu;
    std::unique_ptr<AppsListFilterController> m_filter;
    std::unique_ptr<AppsListContextMenuController> m_contextMenu;
    std::shared_ptr<FakeAppsList> m_fakeAppsList;
    bool m_forcedShowFakeList = false;
    bool m_fakeListUpdatePending = false;
    std::int32_t m_appsFilterState = 0;
    std::int32_t m_leftoverFilterState = 0;
    double m_contentOffsetAppItemNormal = 0;
    double m_contentOffsetAppItemLeftover = 0;
    qint64 m_lastTableUpdate = 0;
    qint64 m_lastChangeReport = 0; // the latest report that the trailing refresh waits for
    std::optional<platform::Clock::TimerId> m_pendingRefresh;
    QString m_lastPathSelectedForUninstall;
    std::optional<QString> m_prevSearchQuery;
    std::int64_t m_prevAppsCount = 0;
    bool m_reportedWhileScanning = false; // a report came during the search that is still to be shown whole
    bool m_rowsRefreshPending = false;
    bool m_isModeChanging = false;
    bool m_ignoreSelectFirstItem = false;
    bool m_needToSelectFirstItemIfNothingSelected = false;
    std::vector<platform::ObserverToken> m_observers;
    std::int64_t m_prevFilteredAppsCount = 0;
    std::optional<ScreenState> m_prevScreenState;
    std::shared_ptr<MessagePopoverController> m_insecurityPopover;
    std::weak_ptr<AppsContainer> m_currentPopoverAppItem;
    std::optional<platform::Clock::TimerId> m_pendingClosePopover;
};

} // namespace purgo
