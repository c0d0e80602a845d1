#pragma once

#include "screens/default-apps/window/OpenWithInterfaces.h"
#include "screens/main-window-search/NoAppsFoundDataSource.h"
#include "screens/main-window-search/SearchBarPresenter.h"
#include "screens/shell-alerts/AppWindowAlertsController.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "engine/default-apps/DefaultApplicationsCollector.h"
#include "toolkit/cocoa/TableView.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QMenu>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class DefaultApplicationCell;
class NoAppsFoundInfo;
class SortByButton;

class SearchBarViewController;

/// Whether this program may control the file manager. The answer may wait for the user's reply
/// to the system's consent prompt, so it is asked off the main thread.
class FinderAutomationCheck
{
public:
    virtual ~FinderAutomationCheck() = default;
    /// Blocks until the answer is known; any thread.
    [[nodiscard]] virtual bool canAutomateFinder() = 0;

    /// The process-wide check (start-up wiring sets the program's); without one nothing is allowed.
    [[nodiscard]] static std::shared_ptr<FinderAutomationCheck> shared();
    static void setShared(std::shared_ptr<FinderAutomationCheck> check);
};

/// The file search window: shows the documents a search query names.
class FileSearchWindow
{
public:
    virtual ~FileSearchWindow() = default;
    /// Shows the files of `query` ("kMDItemContentType:" followed by a type identifier) at
    /// `position` (screen coordinates); `extensions` are the type's own, for a type the system
    /// describes without any.
    virtual void showSearchResultsForQueryString(const QString &query, const QStringList &extensions, const QPoint &position) = 0;

    /// The process-wide window (start-up wiring sets the program's); without one nothing opens.
    [[nodiscard]] static std::shared_ptr<FileSearchWindow> shared();
    static void setShared(std::shared_ptr<FileSearchWindow> window);
};

/// The program's file search: the query's type identifier, taken as a value, names the file-name
/// extensions whose documents the documents-by-type window lists. An identifier other than 1 to
/// 255 letters, digits, "." and "-" opens nothing and logs one line.
///
///     auto search = std::make_shared<DocumentsByTypeFileSearch>([](const QPoint &p, const QStringList &e) { … });
class DocumentsByTypeFileSearch final : public FileSearchWindow
{
public:
    using Presenter = std::function<void(const QPoint &position, const QStringList &extensions)>;
    explicit DocumentsByTypeFileSearch(Presenter presenter) : m_presenter(std::move(presenter)) {}

    /// The type identifier of a query, when the query has the expected prefix and the
    /// identifier's form; nothing otherwise.
    [[nodiscard]] static std::optional<QString> typeIdentifierOfQuery(const QString &query);
    /// The identifier's file-name extensions as the type table declares them; `fallback` when it
    /// declares none.
    [[nodiscard]] static QStringList extensionsOfType(const QString &identifier, const QStringList &fallback);

    void showSearchResultsForQueryString(const QString &query, const QStringList &extensions, const QPoint &position) override;

private:
    Presenter m_presenter;
};

/// The document-type list of the Open With window: a search field and a sort button above a table
/// with one row per type that has a default application (the collector's group). The selection
/// is remembered outside the pane (`CategoryActiveItemManager`), the sort order in the group, so a
/// new window shows both again; the search starts empty with every pane. Rows offer a web look-up
/// of the extensions and the documents of the type.
///
/// Main thread only; the show-all-files button's permission check runs on a worker thread and its
/// answer reaches a pane that still shows.
///
///     auto list = std::make_shared<DefaultApplicationsVC>(u"DefaultApplicationsVC"_s);
///     list->setDelegate(window);
///     static_cast<void>(list->view());
///     list->update();
class DefaultApplicationsVC final : public MoveResponderSupportViewController,
                                    public TableViewDelegate,
                                    public SearchBarPresenterDelegate,
                                    public NoAppsFoundForSearchQueryVCDataSource,
                                    public DefaultApplicationCellDelegate,
                                    public DefaultApplicationsCollectorListener,
                                    public AppWindowAlertsControllerDataSource,
                                    public std::enable_shared_from_this<DefaultApplicationsVC>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefaultApplicationsVC)

public:
    /// The row-view identifier.
    static inline const QString RowIdentifier = QStringLiteral("DepExtRow");

    /// `collector`: the process-wide one (the applications list manager's) unless given.
    explicit DefaultApplicationsVC(const QString &nibName = QStringLiteral("DefaultApplicationsVC"),
                                   std::shared_ptr<DefaultApplicationsCollector> collector = {});
    ~DefaultApplicationsVC() override;

    void loadView() override;
    void viewDidLoad() override;

    [[nodiscard]] DefaultApplicationsVCDelegate *delegate() const { return m_delegate.lock().get(); }
    void setDelegate(const std::weak_ptr<DefaultApplicationsVCDelegate> &delegate) { m_delegate = delegate; }

    void makeSearchBarActive();
    [[nodiscard]] bool hasntResultsForNonEmptySearchQuery() const;
    /// Re-reads the sort option, retitles the sort button and reloads keeping the selection.
    void update();
    [[nodiscard]] DefaultApplicationsContainerPtr selectedType() const;
    void setSelectedType(const DefaultApplicationsContainerPtr &type);
    void reloadKeepingSelection(bool scroll);
    [[nodiscard]] std::optional<QString> buildRightPanelDescriptionLabel() const;
    [[nodiscard]] bool shouldDescribeReasonOfBeingEmpty() const { return false; }
    /// Scrolls the selected row into view when it is not.
    void scrollToSelectedRow();
    /// The pane's view is about to show / has shown in its window.
    void viewWillAppear();
    void viewDidAppear();

    void showAllFilesForCell(DefaultApplicationCell &cell);
    void lookUpAction();
    void findFilesAction();
    /// Rebuilds the context menu for the table's clicked row (the menu's opening, and the tests').
    void menuWillOpen();
    /// The sort menu, made on first use.
    [[nodiscard]] QMenu *sortMenu();
    void onMenuItemPressed(QAction *item);
    /// Sets the check marks of the sort menu; every item stays enabled.
    bool validateMenuItem(QAction *item);
    [[nodiscard]] DefaultApplicationsGroupSortOption sortOption() const { return m_sortOption; }

    [[nodiscard]] DefaultApplicationsGroup &group() const { return m_collector->group(); }
    [[nodiscard]] EventHandleTableView *tableView() const { return m_tableView; }
    [[nodiscard]] SortByButton *sortByButton() const;
    [[nodiscard]] const std::shared_ptr<SearchBarViewController> &searchVC() const { return m_searchVC; }
    [[nodiscard]] QMenu *contextMenu() const { return m_contextMenu; }
    [[nodiscard]] AppWindowAlertsController &alertController() { return m_alertController; }
    /// The row the last context-menu request was made on (−1 outside the rows).
    [[nodiscard]] int clickedRow() const { return m_clickedRow; }
    void setClickedRow(int row) { m_clickedRow = row; }
    /// A permission check of the show-all-files button is under way (presses are dropped).
    [[nodiscard]] bool isCheckingFinderAccess() const { return m_checkingFinderAccess; }

    // NoAppsFoundForSearchQueryVCDataSource
    std::shared_ptr<NoAppsFoundInfo> getNoAppsFoundInfo() override { return m_noResultInfo; }

    // TableViewDelegate
    int numberOfRows(const TableView &table) const override;
    QWidget *viewForCell(TableView &table, int column, int row) override;
    double heightOfRow(const TableView &, int) const override { return 64.0; }
    TableRowView *rowViewForRow(TableView &table, int row) override;

    // SearchBarPresenterDelegate
    void onSearhQueryDidChanged() override;
    void searchBarIsActiveStateChanged(SearchBarPresenter &, bool) override {}

    // DefaultApplicationCellDelegate
    void defaultApplicationCellDidPressShowAllFiles(DefaultApplicationCell &cell) override { showAllFilesForCell(cell); }
    // DefaultApplicationsCollectorListener
    void defaultApplicationsCollectorDidUpdate() override { update(); }
    // AppWindowAlertsControllerDataSource
    QWidget *alertsWindowOwner() override;

    // MoveResponderSupportViewController
    void makeFirstResponder() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] DefaultApplicationsContainerPtr typeAt(int row) const;
    void showTypeFiles(const DefaultApplicationsContainerPtr &type);
    void selectionDidChange(int row);
    void updateSortButtonTitle();
    void showContextMenu(const QPoint &position);
    void layoutContent();

    std::weak_ptr<DefaultApplicationsVCDelegate> m_delegate;
    std::shared_ptr<DefaultApplicationsCollector> m_collector;
    std::shared_ptr<SearchBarViewController> m_searchVC;
    std::shared_ptr<NoAppsFoundInfo> m_noResultInfo;
    AppWindowAlertsController m_alertController;
    DefaultApplicationsGroupSortOption m_sortOption = DefaultApplicationsGroupSortOption::applicationsCount;
    int m_clickedRow = -1;
    bool m_checkingFinderAccess = false;

    QPointer<QWidget> m_root;
    QPointer<QWidget> m_searchBarContainer;
    QPointer<SortByButton> m_sortByButton;
    QPointer<EventHandleTableView> m_tableView;
    QPointer<QWidget> m_scrollArea;
    QPointer<QMenu> m_contextMenu;
    QPointer<QMenu> m_sortMenu;
};

} // namespace purgo
