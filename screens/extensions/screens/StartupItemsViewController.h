#pragma once

#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "screens/main-window-search/SearchBarPresenter.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "engine/extensions/model/ExtGroup.h"
#include "screens/extensions/screens/ExtensionsScreenInterfaces.h"
#include "screens/extensions/screens/ExtensionsSorting.h"
#include "screens/extensions/screens/StartupItemsLogic.h"
#include "toolkit/cocoa/TableView.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;

namespace purgo {

class LoginItemPopover;
class NoAppsFoundInfo;
class UserSelectionHandlingEventHandleTableView;
class SearchBarViewController;
class SegmentController;
class SortByButton;

/// The list column of the startup-programs screen: the startup-programs group as sections and
/// program rows, with a state filter, a search field and a sort button above it. It keeps the
/// selected program in step with the application-wide active item, tells its delegate (the main
/// window) what is selected, answers the bottom bar (enable, disable or remove the selection),
/// builds the rows' context menu, and shows the login-item popover after a switch of an
/// application login item on macOS 13 and later. Main thread only.
///
///     auto list = StartupItemsViewController::make(delegate, bottomBar);
///     container->layout()->addWidget(list->columnView());
class StartupItemsViewController final : public MoveResponderSupportViewController,
                                         public StartupListColumn,
                                         public BottomBarStateConfigurator,
                                         public TableViewDelegate,
                                         public SearchBarPresenterDelegate,
                                         public StartupItemCellDelegate,
                                         public AppDepExtensionsContextualMenuControllerValidationDelegate,
                                         public AppDepExtensionsSortControllerDelegate,
                                         public std::enable_shared_from_this<StartupItemsViewController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupItemsViewController)

public:
    /// Where the screen finds its group; the shared manager's startup-programs group unless a
    /// test gives another.
    using GroupSource = std::function<extensions::GenericExtGroupPtr()>;
    /// Makes a row's controller; `StartupItemControllerImp::make` unless a test gives another.
    using ControllerMaker = std::function<extensions::StartupItemControllerPtr(const extensions::GenericExtItemPtr &)>;

    [[nodiscard]] static std::shared_ptr<StartupItemsViewController>
    make(std::weak_ptr<StartupItemsViewControllerDelegate> delegate, std::weak_ptr<BottomBarRefreshProtocol> bottomBar,
         GroupSource groupSource = {}, ControllerMaker controllerMaker = {});

    explicit StartupItemsViewController(const QString &nibName = QStringLiteral("StartupItemsViewController"));
    ~StartupItemsViewController() override;

    void setDelegate(std::weak_ptr<StartupItemsViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // ViewController
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear();

    // CenterColumnController
    QWidget *columnView() override;
    QWidget *view() override;
    void makeFirstResponder() override;
    void makeSearchBarActive() override;
    bool hasntResultsForNonEmptySearchQuery() const override;
    std::shared_ptr<NoAppsFoundInfo> getNoAppsFoundInfo() override { return m_noResultInfo; }
    bool shouldDescribeReasonOfBeingEmpty() const override { return m_items.empty(); }
    std::optional<QString> buildRightPanelDescriptionLabel() const override;
    void performBottomBarAction() override;
    std::shared_ptr<BottomBarStateConfigurator> bottomBarStateConfigurator() override { return shared_from_this(); }
    void setBottomBar(std::weak_ptr<BottomBarRefreshProtocol> bottomBar) override { m_bottomBar = std::move(bottomBar); }
    bool canPerformAppMenuAction(qint64 action, QAction *menuItem) override;
    void performAppMenuAction(qint64 action) override;

    // BottomBarStateConfigurator
    QString actionTitle() override;
    bool isActionEnabled() override;
    std::shared_ptr<ScanProgressItem> scanProgressItem() override { return nullptr; }
    bool selectedFilesInfoIsVisible() override { return false; }
    std::int64_t bottomBarBottomAnalyticsIdentifier() override;
    std::optional<QString> warningText() override { return std::nullopt; }
    /// The three titles the action button can show.
    [[nodiscard]] static QSet<QString> possibleActionTitles();

    // TableViewDelegate
    int numberOfRows(const TableView &table) const override { Q_UNUSED(table) return int(m_items.size()); }
    QWidget *viewForCell(TableView &table, int column, int row) override;
    double heightOfRow(const TableView &table, int row) const override;
    bool isGroupRow(const TableView &table, int row) const override;
    bool shouldSelectRow(const TableView &table, int row) const override;
    TableRowView *rowViewForRow(TableView &table, int row) override;

    // SearchBarPresenterDelegate
    void onSearhQueryDidChanged() override;
    void searchBarIsActiveStateChanged(SearchBarPresenter &presenter, bool active) override;

    // StartupItemCellDelegate
    void startupItemCellWantsToRemove(StartupItemCell &cell, const extensions::StartupItemControllerPtr &item) override;
    void startupItemCellWillClearNewMark(StartupItemCell &cell, const extensions::StartupItemControllerPtr &item) override;
    void startupItemCellDidClearNewMark(StartupItemCell &cell, const extensions::StartupItemControllerPtr &item) override;
    void startupItemCellWillSwitch(StartupItemCell &cell, const extensions::StartupItemControllerPtr &item) override;

    // AppDepExtensionsContextualMenuControllerValidationDelegate
    bool isMenuItemValid(AppDepExtensionsContextualMenuController &controller, int type, const ExtMenuTarget &item) override;
    void willPerformActionFor(AppDepExtensionsContextualMenuController &controller, int type) override;

    // AppDepExtensionsSortControllerDelegate
    void appDepExtensionsSortControllerSortDidCHange(AppDepExtensionsSortController &controller) override;
    bool appDepExtensionsSortControllerIsSortValid(AppDepExtensionsSortController &controller, extensions::ExtGroupSortType sort) override;

    // MoveResponderSupportViewController
    bool eventHandleViewTranslateEvent(const QKeyEvent &event) override;

    // The group, filters and rows.
    [[nodiscard]] extensions::GenericExtGroupPtr group();
    void applyFilter(bool reload);
    /// Whether the rows changed; unchanged rows keep their controllers.
    bool rebuildItems();
    void reloadItems(bool scrollToSelection);
    void prepareForRescan();
    [[nodiscard]] extensions::StartupProgramStateFilter currentSPState() const;
    [[nodiscard]] const std::vector<StartupCellObject> &items() const { return m_items; }
    [[nodiscard]] extensions::StartupItemControllerPtr selectedItem() const;
    void selectItemRow(const extensions::StartupItemControllerPtr &item, int row);
    void showAndSelectItem(const ExtItemPtr &item) override;
    void selectNeighbourOfSelectedItem();
    /// The group's state changed (its listener); the filter is applied on the next turn of the
    /// main queue while the view is installed.
    void groupDidChange();
    void syncSortTypeWithGroup();
    void updateSortTitle();
    void setSortType(extensions::ExtGroupSortType sort);

    /// Builds the menu for the right-clicked `row` (the tests' way in); empty for a header.
    void menuNeedsUpdate(int row);
    void menuWillOpen();
    /// A recorded item reported a state change.
    void startupItemControllerStateDidChange(extensions::StartupItemController &controller);

    [[nodiscard]] UserSelectionHandlingEventHandleTableView *tableView() const;
    [[nodiscard]] QMenu *tableMenu() const;
    [[nodiscard]] SegmentController *stateSortController() const;
    [[nodiscard]] const std::shared_ptr<SearchBarViewController> &searchVC() const { return m_searchVC; }
    [[nodiscard]] const std::shared_ptr<AppDepExtensionsContextualMenuController> &menuController();
    [[nodiscard]] const std::shared_ptr<LoginItemPopover> &popover() const { return m_popover; }
    /// How many times the table was reloaded and row controllers were made (tests, bench).
    [[nodiscard]] int reloadCount() const { return m_reloadCount; }
    [[nodiscard]] int controllersMade() const { return m_controllersMade; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class GroupRelay;
    class ItemRelay;
    struct LoginItemChangesInfo
    {
        bool previousState = false;
        std::optional<int> previousRow;
        extensions::StartupItemControllerPtr item;
    };

    void layoutContent();
    void prepareContent();
    void selectionDidChange(int row);
    void recordSwitch(const extensions::StartupItemControllerPtr &item);
    void setInfoForPopover(std::optional<LoginItemChangesInfo> info);
    void setItemMenuPresentedFor(const extensions::StartupItemControllerPtr &item);
    [[nodiscard]] bool isValidRegularRow(int row) const;
    [[nodiscard]] int rowOfItem(const extensions::GenericExtItemPtr &inner) const;
    void updateBottomBar();
    void showContextMenu(const QPoint &position);
    void revealSelectedItemInFinder();
    void showInfoOfSelectedItem();
    void clearSearchField();

    std::weak_ptr<StartupItemsViewControllerDelegate> m_delegate;
    std::weak_ptr<BottomBarRefreshProtocol> m_bottomBar;
    GroupSource m_groupSource;
    ControllerMaker m_controllerMaker;

    QPointer<QWidget> m_root;
    QPointer<QWidget> m_stateSortContainer;
    QPointer<QWidget> m_searchBarContainer;
    QPointer<SortByButton> m_sortByButton;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<UserSelectionHandlingEventHandleTableView> m_tableView;
    QPointer<QMenu> m_tableMenu;
    std::shared_ptr<SearchBarViewController> m_searchVC;
    std::shared_ptr<SegmentController> m_stateSortController;
    std::shared_ptr<NoAppsFoundInfo> m_noResultInfo;
    std::unique_ptr<AppDepExtensionsSortController> m_sortController;
    std::shared_ptr<AppDepExtensionsContextualMenuController> m_menuController;
    extensions::StartupItemControllerPtr m_itemMenuPresentedFor;

    bool m_groupResolved = false;
    extensions::GenericExtGroupPtr m_cachedGroup;
    std::shared_ptr<GroupRelay> m_groupRelay;
    std::shared_ptr<ItemRelay> m_itemRelay;
    std::shared_ptr<const extensions::StartupPrrogramFilterCondition> m_filterCondition =
        std::make_shared<const extensions::StartupPrrogramFilterCondition>();
    std::shared_ptr<const extensions::StartupPrrogramFilterCondition> m_prevFilterCondition = m_filterCondition;
    qint64 m_prevCount = 0;
    std::vector<StartupCellObject> m_items;
    WereNewestSet m_wereNewest;
    std::optional<StartupButtonType> m_previousRequestedButtonType;
    std::optional<LoginItemChangesInfo> m_infoForPopover;
    std::shared_ptr<LoginItemPopover> m_popover;
    bool m_ignoreScrollEvents = false;
    platform::ObserverToken m_rescanObserver;
    int m_reloadCount = 0;
    int m_controllersMade = 0;
};

} // namespace purgo
