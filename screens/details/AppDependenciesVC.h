#pragma once

#include "screens/details/AppDependenciesHost.h"
#include "screens/details/AppsServiceFilesController.h"
#include "screens/details/RemainsOutlineCells.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "toolkit/cocoa/Button.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace purgo {

class ConcurrentSelectionAlertManager;
class SimpleFileTreeItem;
class SupportedFileTypesGroup;
class AppItemSupportedFileType;

/// What the remains view does outside itself. Every member has a default except the ones named
/// as set by start-up wiring; tests replace them.
struct RemainsFileActions
{
    /// Shows the file (the link itself for an alias) in the file manager.
    std::function<void(const QUrl &url)> revealUrl;
    /// Opens the file manager's information window for the path.
    std::function<void(const QString &path)> showInfo;
    /// Previews the files with Quick Look.
    std::function<void(const QStringList &paths)> quickLook;
    /// Starts a bundle.
    std::function<void(const QString &bundlePath)> launch;
    /// Searches the web for a file name (set by wiring; none does nothing).
    std::function<void(const QString &name)> webSearch;
    /// Puts a path on the skip list.
    std::function<void(const QString &path, bool isDirectory, bool isFile)> addToSkipList;
    /// The login-items help at a screen position.
    std::function<void(const QPoint &position, const QString &message)> showLoginItemsHelp;
    /// The documents of some file extensions at a screen position (set by wiring).
    std::function<void(const QPoint &position, const QStringList &extensions)> showDocumentsByType;
    /// Asks whether to show the alias warning, then runs `reveal`; the default shows the alert.
    std::function<void(QWidget *window, const QString &fileName, std::function<void()> reveal)> aliasAlert;
};

/// The remains view: the service files of one application by kind, with check boxes, sizes,
/// hover buttons, keys and a context menu. It never removes anything; it only changes the
/// selection of the item model.
///
///     auto *view = new AppDependenciesVC(parent);
///     view->setHost(host);
///     view->setSelectedAppItem(item, 0, false);
class AppDependenciesVC final : public QWidget, public MoveResponderSupportProtocol, public EventHandleViewDelegate,
                                 public OutlineViewDataSource, public AppDependenceCellViewDelegate,
                                 public AppDependenceHeaderCellViewDelegate, public AppDependeciesContainer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDependenciesVC)

public:
    explicit AppDependenciesVC(QWidget *parent = nullptr);
    ~AppDependenciesVC() override;

    /// The process-wide defaults of the file actions (wiring sets the web search and documents).
    [[nodiscard]] static RemainsFileActions &defaultFileActions();
    static void setHiddenItemRevealer(std::shared_ptr<HiddenItemRevealer> revealer);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasHiddenItemRevealer();

    void setHost(AppDependenciesHost *host) { m_host = host; }
    void setController(AppDependenciesHost *controller) override { m_host = controller; }
    [[nodiscard]] QWidget *containerView() override { return this; }
    void setFileActions(RemainsFileActions actions);
    [[nodiscard]] RemainsFileActions &fileActions() { return m_actions; }

    void setSelectedAppItem(const AppsContainerPtr &item, int filterState, bool isLeftover) override;
    void setSelectedAppItem(const AppsContainerPtr &item);
    [[nodiscard]] AppsContainerPtr selectedAppItem() const { return m_selectedAppItem; }
    void reloadContent();
    void setIsSelectionEnable(bool enable);
    [[nodiscard]] bool isSelectionEnable() const { return m_isSelectionEnable; }
    void setIsBarsVisible(bool visible);
    [[nodiscard]] bool isBarsVisible() const { return m_isBarsVisible; }
    [[nodiscard]] bool isVisibleToUser() const { return m_isVisibleToUser; }
    void setOnReloadBlock(std::function<void()> block) { m_onReloadBlock = std::move(block); }
    void scrollToSupportedDocumentTypes();

    [[nodiscard]] CustomOutlineView *outlineView() const { return m_outline; }
    [[nodiscard]] QScrollArea *scrollView() const { return m_scroll; }
    [[nodiscard]] CheckboxWithAccentBackground *selectAllCheckbox() const { return m_selectAllCheckbox; }
    [[nodiscard]] Button *completeRemovalButton() const { return m_btnCompleteRemoval; }
    [[nodiscard]] QWidget *actionsBarContent() const { return m_actionsBarContent; }

    /// The selected row's path when this window is key, the outline has the focus and the file exists.
    [[nodiscard]] std::optional<QString> getSelectedDependencyPathIfKeyWindowAndFirstResponder() const;
    [[nodiscard]] bool hasSelectedDependency() const { return getSelectedDependencyPathIfKeyWindowAndFirstResponder().has_value(); }
    [[nodiscard]] bool canPerformAppMenuAction(int action) const;
    void performAppMenuAction(int action);

    // Actions of the bar and rows.
    void completeRemovalButtonPressed();
    void applicationResetButtonPressed();
    void performSelectionOfAppDependencyItem(const AppDependencyItemPtr &item);
    void performHeaderCellViewCheckBoxActionFor(const AppDependencyGroupPtr &group);
    void revealInFinderForRow(int row);
    void doRevealInFinderPath(const QString &path);
    void rowWasDoubleClicked(int row);
    void questionExtensionButtonPressed(const std::shared_ptr<AppItemSupportedFileType> &type, const QPoint &screenPosition);
    /// Builds the context menu for `row` (none: no entries) and selects that row.
    [[nodiscard]] QMenu *contextMenuForRow(int row);

    // MoveResponderSupportProtocol
    void makeFirstResponder() override;
    [[nodiscard]] std::shared_ptr<MoveResponderProtocol> leftNextResponder() const override { return m_left.lock(); }
    void setLeftNextResponder(const std::shared_ptr<MoveResponderProtocol> &r) override { m_left = r; }
    [[nodiscard]] std::shared_ptr<MoveResponderProtocol> rightNextResponder() const override { return m_right.lock(); }
    void setRightNextResponder(const std::shared_ptr<MoveResponderProtocol> &r) override { m_right = r; }
    [[nodiscard]] QWidget *view() override { return this; }

    // EventHandleViewDelegate
    [[nodiscard]] bool eventHandleViewTranslateEvent(const QKeyEvent &event) override;

    // OutlineViewDataSource
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] OutlineItem child(const OutlineView &outline, int index, const OutlineItem &item) const override;
    [[nodiscard]] bool isItemExpandable(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] QWidget *viewForItem(OutlineView &outline, int column, const OutlineItem &item) override;
    [[nodiscard]] double heightOfRowByItem(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] bool isGroupItem(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] TableRowView *rowViewForItem(OutlineView &outline, const OutlineItem &item) override;

    // Cell delegates
    [[nodiscard]] bool appdependenceCellViewPerformSelectToRemoveAction(AppDependenceCellView &cell) override;
    void appdependenceCellViewDidChangeExpandButton(AppDependenceCellView &cell) override;
    void openFolderButtonPressed(AppDependenceCellView &cell) override;
    [[nodiscard]] bool headerCellViewPerformCheckBoxAction(AppDependenceHeaderCellView &cell) override;
    [[nodiscard]] bool headerCellViewIsVisibleToUser(AppDependenceHeaderCellView &) override { return m_isVisibleToUser; }
    void headerCellViewDidChangeExpandButton(AppDependenceHeaderCellView &cell) override;

    /// What one outline row stands for.
    struct Node
    {
        enum Kind { group, typesGroup, item, entry, fileType } kind = group;
        AppDependencyGroupPtr depGroup;
        std::shared_ptr<SupportedFileTypesGroup> types;
        AppDependencyItemPtr depItem;
        std::shared_ptr<const SimpleFileTreeItem> treeEntry;
        std::shared_ptr<AppItemSupportedFileType> type;
    };
    [[nodiscard]] const Node *nodeOf(const OutlineItem &item) const;
    [[nodiscard]] const Node *nodeAtRow(int row) const;
    /// Opens every row whose model says it is open.
    void expandAll();
    /// How many cell views the outline made since creation (reuse shows in the count).
    [[nodiscard]] int madeCellCount() const { return m_madeCells; }

    static constexpr double ItemRowHeight = 52;
    static constexpr double EntryRowHeight = 24;
    static constexpr double GroupRowHeight = 40;
    static constexpr double FileTypeRowHeight = 27;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    class Links;
    [[nodiscard]] OutlineItem itemFor(Node node, const void *key) const;
    [[nodiscard]] std::shared_ptr<AppDependenciesList> dependenciesList() const;
    [[nodiscard]] std::shared_ptr<SupportedFileTypesGroup> typesGroup() const;
    /// Tells the row views on screen whether the row below them is the selected one.
    void noteSelectedRowOnVisibleRows(int selectedRow);
    [[nodiscard]] QStringList orderedGroupNames() const;
    void updateTopButtons();
    void setVisibleToUser(bool visible);
    void selectItemAgain(const OutlineItem &item);
    void notifyCantDelete();
    [[nodiscard]] ConcurrentSelectionAlertManager &alertManager();
    void writeExpansion(const OutlineItem &item, bool expanded, bool children);
    [[nodiscard]] static std::optional<QString> pathOfNode(const Node &node);
    [[nodiscard]] static QString displayNameOf(const AppDependencyItem &item);

    std::shared_ptr<Links> m_links;
    AppDependenciesHost *m_host = nullptr;
    RemainsFileActions m_actions;
    std::unique_ptr<ConcurrentSelectionAlertManager> m_fallbackAlertManager;
    AppsContainerPtr m_selectedAppItem;
    std::shared_ptr<AppDependenciesList> m_attachedList;
    OutlineItem m_lastSelectedItem;
    bool m_isSelectionEnable = true;
    bool m_isBarsVisible = true;
    bool m_isVisibleToUser = false;
    std::function<void()> m_onReloadBlock;
    std::weak_ptr<MoveResponderProtocol> m_left;
    std::weak_ptr<MoveResponderProtocol> m_right;
    mutable QHash<const void *, std::shared_ptr<Node>> m_nodes;
    int m_madeCells = 0;
    /// The list's data changed: the shown item's rows are read again and, unless a scan is
    /// running, opened as the model says.
    void onContainerDataChanged();
    platform::ObserverToken m_containerObserver;

    QPointer<QWidget> m_actionsBar;
    QPointer<QWidget> m_actionsBarContent;
    QPointer<CheckboxWithAccentBackground> m_selectAllCheckbox;
    QPointer<Button> m_btnCompleteRemoval;
    QPointer<QScrollArea> m_scroll;
    QPointer<CustomOutlineView> m_outline;
};

} // namespace purgo
