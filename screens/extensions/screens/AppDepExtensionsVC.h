#pragma once

#include "screens/main-window-controls/ListCompanionViews.h"
#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "engine/extensions/model/ExtGroup.h"
#include "screens/extensions/screens/ExtensionsScreenInterfaces.h"
#include "screens/extensions/screens/ExtensionsSorting.h"
#include "toolkit/cocoa/OutlineView.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

class QLabel;
class QScrollArea;

namespace purgo {

class Button;
class CheckboxWithAccentBackground;
class CustomDisclosureButton;
class DefaultHeaderController;
class DiskAccessInstructionPopupPresenterImpl;
class EventHandleOutlineView;
class GradientSeparatorView;
class PGProgressIndicator;
class SortByButton;
class TQTextField;

/// Remembered expanded or collapsed sections, per section title and group type; a title never
/// saved counts as expanded. Nothing is written to disk.
class AppDepExtensionsVCExpandStateStorage final
{
public:
    [[nodiscard]] bool expandStateFor(const std::optional<QString> &key, ExtGroupType groupType) const;
    void saveExpandState(bool expanded, const std::optional<QString> &key, ExtGroupType groupType);

private:
    std::map<ExtGroupType, QHash<QString, bool>> m_storage;
};

/// One row object of the items outline: a section title, an extension item or one of its files.
struct ExtOutlineNode
{
    enum class Kind { section, item, dependency };
    Kind kind = Kind::section;
    QString title;
    extensions::GenericExtItemPtr item;
    extensions::ExtensionDependencyItemPtr dependency;
    std::vector<std::shared_ptr<ExtOutlineNode>> children;
};
using ExtOutlineNodePtr = std::shared_ptr<ExtOutlineNode>;

/// The right pane of the extensions screen: the items of one group as an outline of sections,
/// items (check box or information button, name, icon, path, size, "New" badge, reveal button)
/// and their files, with select-all, the sort menu, remembered section expansion, a context
/// menu, the file commands, keys, the empty view with the group's icon and, for groups that
/// need it without full disk access, the panel that asks for it. Main thread only.
class AppDepExtensionsVC final : public MoveResponderSupportViewController,
                                 public ExtensionsPane,
                                 public OutlineViewDataSource,
                                 public AppDepExtensionsSortControllerDelegate,
                                 public AppDepExtensionsContextualMenuControllerValidationDelegate,
                                 public AppDepExtensionsCellViewActionsTarget,
                                 public std::enable_shared_from_this<AppDepExtensionsVC>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDepExtensionsVC)

public:
    /// Whether full disk access is granted; `FullDiskAccessManager::fullAccessGranted` unless a
    /// test gives another.
    using AccessCheck = std::function<bool()>;

    [[nodiscard]] static std::shared_ptr<AppDepExtensionsVC> make(std::weak_ptr<ExtensionsScreenHost> host, AccessCheck accessCheck = {});

    explicit AppDepExtensionsVC(const QString &nibName = QStringLiteral("AppDepExtensionsVC"));
    ~AppDepExtensionsVC() override;

    void loadView() override;
    void viewDidLoad() override;

    // ExtensionsPane
    ViewControllerPtr viewController() override { return shared_from_this(); }
    ExtGroupPtr currentGroup() const override { return m_extGroup; }
    void updateWithGroup(const ExtGroupPtr &group) override;
    void scrollToMakeVisibleAndSelectItem(const ExtItemPtr &item) override;
    bool canPerformAppMenuAction(qint64 action, QAction *menuItem) override;
    void performAppMenuAction(qint64 action) override;

    QWidget *view() override;
    void makeFirstResponder() override;
    bool eventHandleViewTranslateEvent(const QKeyEvent &event) override;

    void selectItem(const ExtItemPtr &item);
    void prepareForRescan() { m_wereNewest.clear(); }
    void doSelectAll() override;
    void selectAllButtonPressed();
    void checkAllItemsSelected();
    void applySorting();
    /// Shows the top separator for the name sorts of a list that has items.
    void updateDisplayingGradientSeparator();
    void changeSelectionOfItemAtRow(int row);
    void expandOrCollapse(const ExtOutlineNodePtr &node);
    /// A section header's expand button: its row's section expands or collapses.
    void expandButtonPressed(QObject *sender) override;
    void quickLook();
    void revealSelectedItem();
    void showInfoOfSelectedItem();
    [[nodiscard]] std::optional<QString> pathForSelectedItem() const;
    [[nodiscard]] bool hasSelectedExtensions() const;
    void updateFullDiskAccessPanelHiddenState();
    void onGrantDiskAccessPressed();
    /// After the disk-access sheet closed: with access now granted, the Safari extensions are
    /// scanned again and the first one found is selected.
    void grantAccessWindowClosed();
    /// Builds the context menu for `row` (the tests' way in).
    void menuNeedsUpdate(int row);

    // OutlineViewDataSource
    int numberOfChildrenOfItem(const OutlineView &outline, const OutlineItem &item) const override;
    OutlineItem child(const OutlineView &outline, int index, const OutlineItem &item) const override;
    bool isItemExpandable(const OutlineView &outline, const OutlineItem &item) const override;
    QWidget *viewForItem(OutlineView &outline, int column, const OutlineItem &item) override;
    double heightOfRowByItem(const OutlineView &outline, const OutlineItem &item) const override;
    bool isGroupItem(const OutlineView &outline, const OutlineItem &item) const override;
    TableRowView *rowViewForItem(OutlineView &outline, const OutlineItem &item) override;
    bool shouldSelectItem(const OutlineView &outline, const OutlineItem &item) const override;

    // AppDepExtensionsSortControllerDelegate
    void appDepExtensionsSortControllerSortDidCHange(AppDepExtensionsSortController &controller) override;
    bool appDepExtensionsSortControllerIsSortValid(AppDepExtensionsSortController &controller, extensions::ExtGroupSortType sort) override;

    // AppDepExtensionsContextualMenuControllerValidationDelegate
    bool isMenuItemValid(AppDepExtensionsContextualMenuController &, int, const ExtMenuTarget &) override { return true; }
    void willPerformActionFor(AppDepExtensionsContextualMenuController &, int) override {}

    [[nodiscard]] EventHandleOutlineView *outlineView() const;
    [[nodiscard]] const std::vector<ExtListElement> &extGroupItems() const { return m_extGroupItems; }
    [[nodiscard]] AppDepExtensionsVCExpandStateStorage &expandStateStorage() { return m_expandStorage; }
    [[nodiscard]] CheckboxWithAccentBackground *selectAllCheckbox() const;
    [[nodiscard]] Button *selectAllButton() const;
    [[nodiscard]] QWidget *noExtensionsView() const;
    [[nodiscard]] QWidget *sortControlContainer() const;
    /// The line along the list's top edge, shown for the name sorts (3 and 4) only.
    [[nodiscard]] QWidget *topGradientSeparatorView() const;
    [[nodiscard]] QWidget *fullDiskAccessPanel() const;
    [[nodiscard]] QMenu *contextMenu() const;
    [[nodiscard]] AppDepExtensionsContextualMenuController &contextualMenuController();
    [[nodiscard]] ExtOutlineNodePtr nodeAtRow(int row) const;
    [[nodiscard]] int rowOfItem(const ExtItemPtr &item) const;
    /// The text the empty view shows.
    [[nodiscard]] QString noExtensionText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class GroupRelay;
    void layoutContent();
    void rebuildNodes();
    void updateNoExtLabel();
    void updateSortButtonTitle();
    void showContextMenu(const QPoint &position);
    [[nodiscard]] ExtOutlineNodePtr itemNode(const ExtItemPtr &item);

    std::weak_ptr<ExtensionsScreenHost> m_host;
    AccessCheck m_accessCheck;
    ExtGroupPtr m_extGroup;
    std::shared_ptr<GroupRelay> m_groupRelay;
    std::vector<ExtListElement> m_extGroupItems;
    std::vector<ExtOutlineNodePtr> m_rootNodes;
    std::unordered_map<const extensions::GenericExtItem *, ExtOutlineNodePtr> m_itemNodes;
    QHash<QString, ExtOutlineNodePtr> m_sectionNodes;
    WereNewestSet m_wereNewest;
    AppDepExtensionsVCExpandStateStorage m_expandStorage;
    std::unique_ptr<AppDepExtensionsSortController> m_sortController;
    std::shared_ptr<AppDepExtensionsContextualMenuController> m_menuController;
    std::shared_ptr<DiskAccessInstructionPopupPresenterImpl> m_diskAccessPresenter;
    platform::ObserverToken m_rescanObserver;
    platform::ObserverToken m_activeObserver;
    bool m_applyingExpansion = false;

    QPointer<QWidget> m_root;
    std::shared_ptr<DefaultHeaderController> m_header;
    QPointer<QWidget> m_sortControlContainer;
    QPointer<GradientSeparatorView> m_topGradientSeparatorView;
    QPointer<SortByButton> m_sortButton;
    QPointer<CheckboxWithAccentBackground> m_selectAllCheckbox;
    QPointer<Button> m_selectAllButton;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<EventHandleOutlineView> m_outlineView;
    QPointer<QWidget> m_noExtensionsView;
    QPointer<QLabel> m_noExtensionsImgView;
    QPointer<TQTextField> m_noExtensionLabel;
    QPointer<QWidget> m_fullDiskAccessPanel;
    QPointer<TQTextField> m_fullDiskAccessDescription;
    QPointer<Button> m_grantDiskAccessBtn;
    QPointer<QMenu> m_contextMenu;
};

} // namespace purgo
