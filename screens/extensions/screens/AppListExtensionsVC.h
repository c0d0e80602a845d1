#pragma once

#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "screens/main-window-search/SearchBarPresenter.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "toolkit/ui-kit/views/TableExtensions.h"
#include "engine/extensions/manager/ExtensionsListStructure.h"
#include "toolkit/cocoa/TableView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;

namespace purgo {

class Button;
class EventHandleTableView;
class MessagePopoverController;
class PGProgressIndicator;
class SearchBarViewController;
class SortByButton;
class TQTextField;

/// The row of one extension group: icon (its description as tool tip), name, detail line, the
/// total size or a spinner while it is counted, the selected count, the badge of new items and
/// an information button under the pointer. It follows its group on the main queue.
class AppListExtensionsCellView final : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppListExtensionsCellView)

public:
    static inline const QString Identifier = QStringLiteral("NameCell");

    explicit AppListExtensionsCellView(QWidget *parent = nullptr);
    ~AppListExtensionsCellView() override;

    void updateWithGroup(const extensions::GenericExtGroupPtr &group);
    [[nodiscard]] extensions::GenericExtGroupPtr extGroup() const { return m_group.lock(); }
    void updateContent();
    /// Hides the badge and marks the group's items as seen.
    void newestBadgeClick();
    void infoButtonPressed();

    void setBackgroundStyle(BackgroundStyle style) override;
    void prepareForReuse() override;
    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;

    [[nodiscard]] TQTextField *nameLabel() const;
    [[nodiscard]] TQTextField *detailLabel() const;
    [[nodiscard]] TQTextField *totalSizeLabel() const;
    [[nodiscard]] TQTextField *selectedCounterLabel() const;
    [[nodiscard]] TQTextField *newestItemsCounterLabel() const;
    [[nodiscard]] QWidget *newestContainer() const;
    [[nodiscard]] PGProgressIndicator *progressIndicator() const;
    [[nodiscard]] Button *infoButton() const;
    [[nodiscard]] double sizeStackViewYCenter() const { return m_sizeYCenter; }
    /// The badge image's name for the count ("ext_badge_1digit", "…2digits", "…3digits").
    [[nodiscard]] const QString &badgeImageName() const { return m_badgeImage; }
    [[nodiscard]] bool popoverIsShown() const { return m_popoverShown; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    /// A left click released on the badge of new items is its action (newestBadgeClick).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Listener;
    void layoutContent();
    void updateSize();
    void updateSelectedCounter();
    void updateNewestBadge();
    void forgetPopover();

    std::weak_ptr<extensions::GenericExtGroup> m_group;
    std::shared_ptr<Listener> m_listener;
    std::shared_ptr<MessagePopoverController> m_popover;
    bool m_popoverShown = false;
    bool m_isSelected = false;
    double m_sizeYCenter = -1.0;
    QString m_badgeImage;
    QLabel *m_icon = nullptr;
    TQTextField *m_name = nullptr;
    TQTextField *m_detail = nullptr;
    TQTextField *m_size = nullptr;
    TQTextField *m_selected = nullptr;
    PGProgressIndicator *m_spinner = nullptr;
    QWidget *m_newestContainer = nullptr;
    TQTextField *m_newestLabel = nullptr;
    Button *m_infoButton = nullptr;
};

/// The groups column of the extensions screen: every extension group but the startup programs
/// (`ExtensionsListStructure`), filtered by the search field; the chosen group (kept in the
/// application-wide active-item record) goes to the host, which shows its items on the right.
/// It answers the bottom bar ("Remove", enabled while the extensions screen's removal selection
/// holds something) and builds each group's context menu. Main thread only.
class AppListExtensionsVC final : public MoveResponderSupportViewController,
                                  public ExtensionsListColumn,
                                  public BottomBarStateConfigurator,
                                  public TableViewDelegate,
                                  public SearchBarPresenterDelegate,
                                  public extensions::ExtensionsListStructureDelegate,
                                  public std::enable_shared_from_this<AppListExtensionsVC>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppListExtensionsVC)

public:
    using GroupsSource = std::function<extensions::ExtGroupsPtr()>;
    /// How many entries the extensions screen's removal selection holds; the removal engine's
    /// record unless a test gives another.
    using SelectionCount = std::function<qint64()>;

    [[nodiscard]] static std::shared_ptr<AppListExtensionsVC> make(std::weak_ptr<ExtensionsScreenHost> host, GroupsSource groups = {},
                                                                   SelectionCount selectionCount = {});

    explicit AppListExtensionsVC(const QString &nibName = QStringLiteral("AppListExtensionsVC"));
    ~AppListExtensionsVC() override;

    void loadView() override;
    void viewDidLoad() override;

    // ExtensionsListColumn
    QWidget *columnView() override;
    QWidget *view() override;
    void makeFirstResponder() override;
    void makeSearchBarActive() override;
    bool hasntResultsForNonEmptySearchQuery() const override;
    std::shared_ptr<NoAppsFoundInfo> getNoAppsFoundInfo() override { return m_noAppsInfo; }
    bool shouldDescribeReasonOfBeingEmpty() const override { return false; }
    std::optional<QString> buildRightPanelDescriptionLabel() const override;
    void performDeselectAll() override;
    void performBottomBarAction() override {}
    std::shared_ptr<BottomBarStateConfigurator> bottomBarStateConfigurator() override { return shared_from_this(); }
    bool canPerformAppMenuAction(qint64, QAction *) override { return false; }
    void performAppMenuAction(qint64) override {}
    ExtGroupPtr selectedGroup() const override;
    void showExtensionGroup(const ExtGroupPtr &group) override;

    // BottomBarStateConfigurator
    QString actionTitle() override;
    bool isActionEnabled() override;
    std::shared_ptr<ScanProgressItem> scanProgressItem() override { return nullptr; }
    bool selectedFilesInfoIsVisible() override;
    std::int64_t bottomBarBottomAnalyticsIdentifier() override { return 0; }
    std::optional<QString> warningText() override { return std::nullopt; }
    [[nodiscard]] static QSet<QString> possibleActionTitles();

    // TableViewDelegate
    int numberOfRows(const TableView &table) const override;
    QWidget *viewForCell(TableView &table, int column, int row) override;
    double heightOfRow(const TableView &, int) const override { return 64.0; }
    TableRowView *rowViewForRow(TableView &table, int row) override;

    // SearchBarPresenterDelegate
    void onSearhQueryDidChanged() override;
    void searchBarIsActiveStateChanged(SearchBarPresenter &, bool) override {}

    // ExtensionsListStructureDelegate
    void categoriesListStructureDidChangeWithShouldClearSearch(bool shouldClearSearch) override;

    bool eventHandleViewTranslateEvent(const QKeyEvent &event) override;

    void showGroupAtIndex(qint64 index, bool changeSelection);
    void reload();
    [[nodiscard]] bool isSearching() const;
    /// Builds the context menu for `row` (the tests' way in).
    void menuNeedsUpdate(int row);
    void menuWillOpen(int row);
    void selectAllItemsMenuItemPressed();
    void addAllToSkipList();

    [[nodiscard]] EventHandleTableView *tableView() const;
    [[nodiscard]] const std::shared_ptr<extensions::ExtensionsListStructure> &listStructure() const { return m_listStructure; }
    [[nodiscard]] const std::shared_ptr<SearchBarViewController> &searchBarPresenter() const { return m_searchBar; }
    [[nodiscard]] QMenu *contextMenu() const;
    /// Where "Select All Items" goes (the items pane's select-all); the group's own otherwise.
    std::function<void(const extensions::GenericExtGroupPtr &)> selectAllInPane;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutContent();
    void showContextMenu(const QPoint &position);

    std::weak_ptr<ExtensionsScreenHost> m_host;
    GroupsSource m_groupsSource;
    SelectionCount m_selectionCount;
    std::shared_ptr<extensions::ExtensionsListStructure> m_listStructure;
    std::shared_ptr<SearchBarViewController> m_searchBar;
    std::shared_ptr<NoAppsFoundInfo> m_noAppsInfo;
    extensions::GenericExtGroupPtr m_menuGroup;

    QPointer<QWidget> m_root;
    QPointer<QWidget> m_searchBarContainer;
    QPointer<SortByButton> m_sortButton;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<EventHandleTableView> m_tableView;
    QPointer<QMenu> m_contextMenu;
};

} // namespace purgo
