#pragma once

#include "screens/updates/screen/UpdaterListInterfaces.h"
#include "screens/updates/screen/UpdaterSortMenuController.h"

#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "screens/main-window-search/NoAppsFoundDataSource.h"
#include "screens/main-window-search/SearchBarPresenter.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "toolkit/cocoa/OutlineView.h"
#include "engine/main-window-core/BottomBarStateConfigurator.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class AppsListOutlineView;
class NoAppsFoundInfo;
class SearchBarViewController;
class SortByButton;
class UpdatesManager;

/// What the updates list does outside the program: show an application in the file manager and
/// open its information window. Tests record them.
struct UpdaterScreenActions
{
    std::function<void(const QUrl &url)> revealUrl;
    std::function<void(const QString &path)> showInfo;

    /// The actions the screens use; empty members fall back to the desktop's.
    [[nodiscard]] static UpdaterScreenActions &shared();
    void reveal(const QUrl &url) const;
    void info(const QString &path) const;
};

/// The list column of the updates screen: the found updates in the outline (flat, or under
/// collapsible section rows), the sort button and the search field above it, the rows' context
/// menu, Return to tick the selected row, and the bottom bar's answers. It starts nothing
/// itself: "Update" hands the ticked updates to its listener (the main window), which opens the
/// review panel; an update the program cannot install is handed to the system instead.
///
/// The list is the updates manager's display list (one for the program); the search text lives
/// in the search field, the order in the user defaults.
///
///     auto column = UpdaterAppListViewController::make(mainWindow);
///     container->layout()->addWidget(column->columnView());
///
/// Main thread only.
class UpdaterAppListViewController final : public MoveResponderSupportViewController,
                                           public UpdaterListColumn,
                                           public BottomBarStateConfigurator,
                                           public NoAppsFoundForSearchQueryVCDataSource,
                                           public OutlineViewDataSource,
                                           public SearchBarPresenterDelegate,
                                           public UpdaterListStructureListener,
                                           public UpdaterSectionCellViewListener,
                                           public UpdaterSortMenuControllerListener,
                                           public UpdaterAppItemCellDelegate,
                                           public std::enable_shared_from_this<UpdaterAppListViewController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterAppListViewController)

public:
    /// Where the controller finds its manager: the program's unless a test gives another.
    using ManagerSource = std::function<std::shared_ptr<UpdatesManager>()>;

    /// The view is loaded at once. Without a list (no manager, or one without the screen's
    /// list) the controller shows an empty list of its own.
    [[nodiscard]] static std::shared_ptr<UpdaterAppListViewController>
    make(std::weak_ptr<UpdaterAppListViewControllerListener> listener, ManagerSource managerSource = {});

    explicit UpdaterAppListViewController(const QString &nibName = QStringLiteral("UpdaterAppListViewController"));
    ~UpdaterAppListViewController() override;

    [[nodiscard]] std::shared_ptr<UpdaterAppListViewControllerListener> listener() const { return m_listener.lock(); }
    void setListener(std::weak_ptr<UpdaterAppListViewControllerListener> listener) { m_listener = std::move(listener); }
    [[nodiscard]] const std::shared_ptr<UpdaterListStructure> &list() const { return m_list; }
    [[nodiscard]] std::shared_ptr<UpdatesManager> updatesManager() const;

    // ViewController
    void loadView() override;
    void viewDidLoad() override;

    // CenterColumnController
    QWidget *columnView() override { return view(); }
    QWidget *view() override { return ViewController::view(); }
    void makeFirstResponder() override;
    void makeSearchBarActive() override;
    bool hasntResultsForNonEmptySearchQuery() const override;
    std::shared_ptr<NoAppsFoundInfo> getNoAppsFoundInfo() override { return m_noResultInfo; }
    bool shouldDescribeReasonOfBeingEmpty() const override { return false; }
    std::optional<QString> buildRightPanelDescriptionLabel() const override { return std::nullopt; }
    void performBottomBarAction() override;
    std::shared_ptr<BottomBarStateConfigurator> bottomBarStateConfigurator() override { return shared_from_this(); }
    bool canPerformAppMenuAction(qint64 action, QAction *menuItem) override;
    void performAppMenuAction(qint64 action) override;

    // UpdaterListColumn
    bool hasFocusedUnselectedItem() const override;
    void selectFocusedItem() override;

    // BottomBarStateConfigurator
    QString actionTitle() override;
    bool isActionEnabled() override;
    std::shared_ptr<ScanProgressItem> scanProgressItem() override;
    bool selectedFilesInfoIsVisible() override;
    std::int64_t bottomBarBottomAnalyticsIdentifier() override { return 5; }
    std::optional<QString> warningText() override;
    /// "Update", "Launch App" and "Open App Store".
    [[nodiscard]] static QSet<QString> possibleActionTitles();

    // OutlineViewDataSource
    int numberOfChildrenOfItem(const OutlineView &outline, const OutlineItem &item) const override;
    OutlineItem child(const OutlineView &outline, int index, const OutlineItem &item) const override;
    bool isItemExpandable(const OutlineView &outline, const OutlineItem &item) const override;
    QWidget *viewForItem(OutlineView &outline, int column, const OutlineItem &item) override;
    double heightOfRowByItem(const OutlineView &outline, const OutlineItem &item) const override;
    bool isGroupItem(const OutlineView &outline, const OutlineItem &item) const override;
    TableRowView *rowViewForItem(OutlineView &outline, const OutlineItem &item) override;
    bool shouldSelectItem(const OutlineView &outline, const OutlineItem &item) const override;

    // SearchBarPresenterDelegate
    void onSearhQueryDidChanged() override;
    void searchBarIsActiveStateChanged(SearchBarPresenter &presenter, bool active) override;

    // UpdaterListStructureListener
    void onListStructureChanged(UpdaterListStructure &structure) override;
    // UpdaterSectionCellViewListener
    void toggleExpansion(const UpdatesSectionPtr &section) override;
    // UpdaterSortMenuControllerListener
    void onSortTypeChanged(UpdaterSortType sortType) override;
    // UpdaterAppItemCellDelegate
    void onItemCheckboxClicked(const UpdaterItemPtr &item) override;

    // MoveResponderSupportViewController: Return and keypad Enter tick the selected row.
    bool eventHandleViewTranslateEvent(const QKeyEvent &event) override;

    /// Sets the list's search text and order from the search field and the sort menu.
    void applySearchAndSort();
    /// Reloads the outline, keeps the expansion the sections remember and the selection.
    void reloadOutline();
    /// A rescan begins: a list that shrinks during it never clears the search.
    void prepareForRescan();

    /// The update in the selected row, or null.
    [[nodiscard]] UpdaterItemPtr selectedItem() const;
    /// The update in the row last clicked, or null.
    [[nodiscard]] UpdaterItemPtr clickedItem() const;
    /// The row of `item` (an update or a section), or −1.
    [[nodiscard]] int rowOf(const UpdaterDisplayItemPtr &item) const;

    /// Builds the context menu for the clicked row (emptied first; nothing for a section).
    void menuWillOpen(QMenu *menu);
    void showInFinder();
    void addToSkipList();
    void skipThisUpdate();

    [[nodiscard]] AppsListOutlineView *outlineView() const;
    [[nodiscard]] QMenu *contextMenu() const { return m_contextMenu; }
    [[nodiscard]] SortByButton *sortByButton() const;
    [[nodiscard]] const std::shared_ptr<UpdaterSortMenuController> &sortController();
    [[nodiscard]] const std::shared_ptr<SearchBarViewController> &searchVC() const { return m_searchVC; }
    [[nodiscard]] qint64 prevCount() const { return m_prevCount; }
    /// How many times the outline was reloaded (tests).
    [[nodiscard]] int reloadCount() const { return m_reloadCount; }

    /// The outline's handle of a row entry.
    [[nodiscard]] static OutlineItem outlineItem(const UpdaterDisplayItemPtr &entry) { return entry; }
    [[nodiscard]] static UpdaterDisplayItemPtr displayItem(const OutlineItem &item)
    {
        return std::static_pointer_cast<UpdaterBaseDisplayItem>(item);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class SortButtonAdapter;
    void layoutContent();
    void selectionDidChange(int row);
    void syncExpansionFromOutline();
    void showContextMenu(const QPoint &position);
    void revealItem(const UpdaterItemPtr &item);
    [[nodiscard]] UpdaterItemPtr itemAtRow(int row) const;
    [[nodiscard]] bool isKeyWindowFocus() const;

    std::weak_ptr<UpdaterAppListViewControllerListener> m_listener;
    ManagerSource m_managerSource;
    std::shared_ptr<UpdaterListStructure> m_list;
    QPointer<QWidget> m_root;
    QPointer<QWidget> m_searchBarContainer;
    QPointer<SortByButton> m_sortByButton;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<AppsListOutlineView> m_outlineView;
    QPointer<QMenu> m_contextMenu;
    qint64 m_prevCount = 0;
    std::optional<QString> m_prevSearchQuery;
    std::shared_ptr<SortButtonAdapter> m_sortButtonAdapter;
    std::shared_ptr<UpdaterSortMenuController> m_sortController;
    std::shared_ptr<SearchBarViewController> m_searchVC;
    std::shared_ptr<NoAppsFoundInfo> m_noResultInfo;
    platform::ObserverToken m_rescanObserver;
    bool m_reloading = false;
    int m_reloadCount = 0;
};

} // namespace purgo
