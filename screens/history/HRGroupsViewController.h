#pragma once

#include "screens/history/HRHistoryWidgets.h"
#include "screens/history/HRRestorationInterfaces.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "engine/history/model/HRSelectionCounter.h"
#include "toolkit/cocoa/TableView.h"
#include "platform/WatchedPointer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include <memory>
#include <optional>

/// The left pane of the history window: one row per day with removals, newest first. Choosing a
/// row shows its sessions in the files pane; a row's menu restores all of the day's files or
/// clears the day's or all history, the table's own menu clears all history.
///
///     auto groups = std::make_shared<HRGroupsViewController>();
///     groups->setListener(filesPane);
///     groups->setAbilitiesMaster(windowController);
///     groups->showGroups(HRDateGroupComposer().composeGroups(sessions));
namespace purgo {

class EventHandleTableView;
class HRLogsGroupCellView;

class HRGroupContextMenuControllerDelegate
{
public:
    virtual ~HRGroupContextMenuControllerDelegate() = default;
    [[nodiscard]] virtual QWidget *menuOwnerView() = 0;
    virtual void restore() = 0;
    virtual void clear() = 0;
    virtual void clearAll() = 0;
};

/// Fills a date row's menu and passes its choices to the row.
class HRGroupContextMenuController final
{
public:
    explicit HRGroupContextMenuController(HRGroupContextMenuControllerDelegate *delegate) : m_delegate(delegate) {}
    /// "Restore All Files", a separator, "Clear History for This Date", "Clear All History".
    void fill(QMenu &menu);
    void restore();
    void clear();
    void clearAll();

private:
    HRGroupContextMenuControllerDelegate *m_delegate; // Not owned: the cell that owns this controller.
};

/// One date row: the date on the left, the number of logged items on the right.
class HRLogsGroupCellView final : public TableCellView, public HRGroupContextMenuControllerDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRLogsGroupCellView)

public:
    explicit HRLogsGroupCellView(QWidget *parent = nullptr);
    ~HRLogsGroupCellView() override;

    [[nodiscard]] HRStyledLabel *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] HRStyledLabel *infoLabel() const { return m_infoLabel; }
    [[nodiscard]] const HRRemovalLogGroupViewModelPtr &group() const { return m_group; }
    [[nodiscard]] std::shared_ptr<HRLogsGroupCellViewListener> listener() const { return m_listener.lock(); }
    void setListener(const std::weak_ptr<HRLogsGroupCellViewListener> &listener) { m_listener = listener; }
    /// The row's menu (rebuilt each time it opens); none before `configure`.
    [[nodiscard]] QMenu *menu() const { return m_menu.get(); }

    void configure(const HRRemovalLogGroupViewModelPtr &group);
    /// Empties the menu and, when the history may change now, fills it.
    void menuWillOpen();

    [[nodiscard]] QWidget *menuOwnerView() override { return this; }
    void restore() override;
    void clear() override;
    void clearAll() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    /// Places the day and the file count for the texts they show now.
    void layoutLabels();

    HRStyledLabel *m_titleLabel = nullptr;
    HRStyledLabel *m_infoLabel = nullptr;
    std::unique_ptr<HRGroupContextMenuController> m_menuController;
    std::unique_ptr<QMenu> m_menu;
    HRRemovalLogGroupViewModelPtr m_group;
    std::weak_ptr<HRLogsGroupCellViewListener> m_listener;
};

/// The dates table's row view (identifier "HRDatesTableRowView") with its selection: a rounded
/// card, bordered while the table has the focus.
class HRDatesTableRowViewImpl final : public HRDatesTableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRDatesTableRowViewImpl)

public:
    explicit HRDatesTableRowViewImpl(QWidget *parent = nullptr);
    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;
};

class HRGroupsViewController final : public MoveResponderSupportViewController,
                                     public TableViewDelegate,
                                     public HRRemovalLogGroupViewModelListener,
                                     public HRLogsGroupCellViewListener,
                                     public std::enable_shared_from_this<HRGroupsViewController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRGroupsViewController)

public:
    static inline const QString nibName = QStringLiteral("HRGroupsViewController");
    static inline const QString cellIdentifier = QStringLiteral("cellIdentifier");
    static constexpr double rowHeight = 46.0;

    explicit HRGroupsViewController(QObject *parent = nullptr);
    ~HRGroupsViewController() override;

    [[nodiscard]] std::shared_ptr<HRGroupSelectionListener> listener() const { return m_listener.lock(); }
    void setListener(const std::weak_ptr<HRGroupSelectionListener> &listener) { m_listener = listener; }
    [[nodiscard]] std::shared_ptr<HRSessionViewModelSelectionCounter> sessionViewModelSelectionCounter() const
    {
        return m_sessionViewModelSelectionCounter.lock();
    }
    void setSessionViewModelSelectionCounter(const std::weak_ptr<HRSessionViewModelSelectionCounter> &counter)
    {
        m_sessionViewModelSelectionCounter = counter;
    }
    [[nodiscard]] std::shared_ptr<HRAbilitiesMasterListener> abilitiesMaster() const { return m_abilitiesMaster.lock(); }
    void setAbilitiesMaster(const std::weak_ptr<HRAbilitiesMasterListener> &master) { m_abilitiesMaster = master; }
    [[nodiscard]] EventHandleTableView *tableView() const;
    [[nodiscard]] HRStyledLabel *statusLabel() const { return m_statusLabel; }
    [[nodiscard]] QMenu *tableViewContextMenu() const { return m_tableViewContextMenu.get(); }
    [[nodiscard]] const std::optional<QList<HRRemovalLogGroupViewModelPtr>> &groups() const { return m_groups; }
    /// Reloads the table.
    void setGroups(std::optional<QList<HRRemovalLogGroupViewModelPtr>> groups);

    [[nodiscard]] HRRemovalLogGroupViewModelPtr selectedGroup() const;
    void showGroups(const QList<HRRemovalLogGroupViewModelPtr> &groups);
    void showStatus(const QString &text);
    void removeGroups(const QList<HRRemovalLogGroupViewModelPtr> &groups);
    void removeGroup(int index);
    /// Each day's row shows its count anew (after a restore), the selection and the scroll kept.
    void refreshCounts();
    /// The table's menu is about to open: "Clear All History" when the history may change now.
    void tableMenuWillOpen();
    void clearAllHistoryMenuItemAction();
    /// The cell (made when needed) of a row.
    [[nodiscard]] HRLogsGroupCellView *cellAtRow(int row);

    // TableViewDelegate
    [[nodiscard]] int numberOfRows(const TableView &table) const override;
    [[nodiscard]] QWidget *viewForCell(TableView &table, int column, int row) override;
    [[nodiscard]] double heightOfRow(const TableView &table, int row) const override;
    [[nodiscard]] TableRowView *rowViewForRow(TableView &table, int row) override;

    // HRRemovalLogGroupViewModelListener
    [[nodiscard]] bool canChangeHistory() override;
    // HRLogsGroupCellViewListener
    void restoreAllFiles(const HRRemovalLogGroupViewModelPtr &group) override;
    void clearHistory(const HRRemovalLogGroupViewModelPtr &group) override;
    void clearAllHistory() override;

    void makeFirstResponder() override;
    void viewDidLoad() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectionDidChange(int row);
    [[nodiscard]] HRClearCompletion clearCompletion(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all);

    std::weak_ptr<HRGroupSelectionListener> m_listener;
    std::weak_ptr<HRSessionViewModelSelectionCounter> m_sessionViewModelSelectionCounter;
    std::weak_ptr<HRAbilitiesMasterListener> m_abilitiesMaster;
    platform::WatchedPointer<EventHandleTableView> m_tableView;
    QPointer<HRStyledLabel> m_statusLabel;
    std::unique_ptr<QMenu> m_tableViewContextMenu;
    std::optional<QList<HRRemovalLogGroupViewModelPtr>> m_groups;
};

} // namespace purgo
