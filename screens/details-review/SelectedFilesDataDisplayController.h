#pragma once

#include "screens/details-review/ReviewPanelInterfaces.h"
#include "screens/details-review/ReviewRows.h"
#include "engine/removal-review/OperationsDisplayInfo.h"
#include "toolkit/cocoa/OutlineView.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class CustomOutlineView;
class OperationErrorInfo;
using OperationErrorInfoPtr = std::shared_ptr<OperationErrorInfo>;
class SelectedFilesApplicationUpdateCell;
class SelectedFilesContextMenuController;
class TableCellView;
class UnremovedFileHintWC;
class UpdateAppDisplayItem;

/// Another cell for update rows and another explanation of a failed update, set by start-up
/// wiring where it wants them; each member left empty keeps the updates' own row
/// (`SelectedFilesApplicationUpdateCell`) and its explanation (`NotUpdatedApplicationInfoBuilder`).
struct ReviewUpdateRowCells
{
    static inline const QString Identifier = QStringLiteral("SelectedFilesApplicationUpdateCell");

    /// A new update cell; its object name must be `Identifier` for reuse.
    std::function<TableCellView *(QWidget *parent)> makeCell;
    /// Fills the cell for the item; `onErrorButton` is to be called with the cell's result
    /// button when the user presses it on a failed update. Used with `makeCell` only.
    std::function<void(TableCellView *cell, const std::shared_ptr<UpdateAppDisplayItem> &item,
                       std::function<void(QWidget *resultButton)> onErrorButton)>
        configure;
    /// Why the update failed, for the hint window.
    std::function<OperationErrorInfoPtr(const std::shared_ptr<UpdateAppDisplayItem> &item, QWidget *window)> notUpdatedInfo;

    /// The process-wide set.
    [[nodiscard]] static ReviewUpdateRowCells &shared();
};

/// Where the list shows its hints. Defaults: the shared help bubble for messages, a new
/// `UnremovedFileHintWC` (the previous one closed) for explanations.
struct ReviewHintPresenter
{
    std::function<void(const QPoint &screenPosition, const QString &message)> showMessage;
    std::function<void(QWidget *anchor, const OperationErrorInfoPtr &info)> showHint;
};

/// The review panel's list: the data source and delegate of its outline. A grouping strategy
/// hands it the operation's rows (`displayGroups`); it lays them out as group titles, item rows
/// with their spacers and group ends, keeps the rows' open state across rebuilds, makes and
/// configures the cells, gives each kind of row its height, and opens the hint that explains
/// why an item was not removed.
///
///     SelectedFilesDataDisplayController list(outline, panel);
///     list.displayGroups(groupsByType);
///
/// Main thread only.
class SelectedFilesDataDisplayController final : public OutlineViewDataSource,
                                                 public ReviewDisplayItemsContainer,
                                                 public SelectedFilesCellViewListener,
                                                 public SelectedFilesCellExpandStateListener
{
public:
    static constexpr double spacerHeight = 8.0;
    static constexpr double relatedFileRowHeight = 52;
    static constexpr double fileTreeEntryRowHeight = 24;
    static constexpr double appRowHeight = 84;
    static constexpr double itemRowHeight = 69;
    static constexpr double updateRowHeight = 84;
    static constexpr double firstGroupTitleHeight = 27;
    static constexpr double groupTitleHeight = 15;
    static constexpr double groupEndHeight = 9;
    static constexpr double unknownRowHeight = 38;
    /// The wait before the first failed row's hint is tried again.
    static constexpr qint64 hintRetryDelayMs = 500;

    SelectedFilesDataDisplayController(CustomOutlineView *outlineView, SelectedFilesDataDisplayControllerDelegate *delegate);
    ~SelectedFilesDataDisplayController() override;

    /// Rebuilds the rows from the delegate's operation through the strategy and reloads.
    void displayGroups(SelectedFilesGroups &groups);
    /// With exactly one row (and its spacer), opens it.
    void expandFirstItemIfOnlyOneVisible();
    /// Scrolls to the first failed row and opens its hint; when its cell is not made yet, tries
    /// again 0.5 s later, at most `attempts` times in all.
    void tryToShowErrorHintAboveFirstErrorRow(int attempts);
    /// Opens the hint of the row holding `statusButton`.
    void showErrorWindowForStatusButton(QWidget *statusButton);

    [[nodiscard]] bool hideErrorsWhileUpdate() const { return m_hideErrorsWhileUpdate; }
    void setHideErrorsWhileUpdate(bool hide) { m_hideErrorsWhileUpdate = hide; }

    [[nodiscard]] CustomOutlineView *outlineView() const;
    /// The top-level rows in display order.
    [[nodiscard]] const QList<SelectedFilesListItemPtr> &datasOfRows() const { return m_datasOfRows; }
    [[nodiscard]] SelectedFilesContextMenuController *contextMenuController() const;
    [[nodiscard]] UnremovedFileHintWC *hintWC() const;
    [[nodiscard]] ReviewHintPresenter &hintPresenter() { return m_hints; }
    /// How many cells the list made (new, not reused) since its creation.
    [[nodiscard]] int madeCellCount() const { return m_madeCells; }
    /// The node of a child object below a row (made once per rebuild).
    [[nodiscard]] SelectedFilesListItemPtr nodeForChild(const void *address) const { return m_childNodes.value(address); }

    /// Appends one top-level row; a row model takes back its open state during a rebuild. A row
    /// the list shows for the first time is open where it holds a file of uncertain ownership.
    void addRowDataAndRestoreExpandedState(const SelectedFilesListItemPtr &row);
    /// The row holds a related file that may be another product's too (ticked by hand).
    [[nodiscard]] static bool holdsFileOfUncertainOwnership(const SelectedFilesVCRowData &row);

    // ReviewDisplayItemsContainer
    void addFileGroupWithName(const std::optional<QString> &name, const QList<ReviewDisplayItemPtr> &items) override;
    void addFileGroupItems(const QList<ReviewDisplayItemPtr> &items) override;

    // OutlineViewDataSource
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] OutlineItem child(const OutlineView &outline, int index, const OutlineItem &item) const override;
    [[nodiscard]] bool isItemExpandable(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] QWidget *viewForItem(OutlineView &outline, int column, const OutlineItem &item) override;
    [[nodiscard]] double heightOfRowByItem(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] TableRowView *rowViewForItem(OutlineView &outline, const OutlineItem &item) override;
    [[nodiscard]] bool shouldSelectItem(const OutlineView &, const OutlineItem &) const override { return false; }

    // Cell listeners
    void cellViewOnStatusButtonPressed(SelectedFilesCellView &cell) override;
    void cellViewExpandedStateChanged(QWidget &cell, bool expanded) override;
    /// The error mark of a failed update's row was pressed.
    void applicationUpdateCellViewOnErrorButtonPressed(SelectedFilesApplicationUpdateCell *cell);

private:
    /// The group title's line height, measured on first use.
    mutable int m_groupTitleLineHeight = 0;
    [[nodiscard]] SelectedFilesListItemPtr childNode(const void *address, const std::function<SelectedFilesListItemPtr()> &make) const;
    [[nodiscard]] static SelectedFilesListItem *nodeOf(const OutlineItem &item);
    [[nodiscard]] int rowOfView(QWidget *view) const;
    [[nodiscard]] QWidget *windowForHints() const;
    void writeExpansion(const OutlineItem &item, bool expanded, bool children);
    void showHintForRow(const SelectedFilesVCRowData &row, QWidget *statusButton);

    bool m_hideErrorsWhileUpdate = false;
    QPointer<CustomOutlineView> m_outlineView;
    SelectedFilesDataDisplayControllerDelegate *m_delegate = nullptr;
    QList<SelectedFilesListItemPtr> m_datasOfRows;
    std::unique_ptr<SelectedFilesContextMenuController> m_contextMenuController;
    QPointer<UnremovedFileHintWC> m_hintWC;
    std::optional<QHash<QString, bool>> m_expandedStatesCache;
    mutable QHash<const void *, SelectedFilesListItemPtr> m_childNodes;
    ReviewHintPresenter m_hints;
    int m_madeCells = 0;
    class UpdateCellLink;
    std::shared_ptr<UpdateCellLink> m_updateCellLink;
    std::unique_ptr<QObject> m_contextMenuFilter;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace purgo
