#pragma once

#include "engine/main-window-core/AppsListSection.h"
#include "screens/main-window-list/AppsListCellInterfaces.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "toolkit/cocoa/OutlineView.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class AppsListContentPresenter;
class CustomDisclosureButton;
class TQTextField;

/// The view behind the applications list: it paints the list's background over its whole bounds.
class AppsListView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppsListView)

public:
    explicit AppsListView(QWidget *parent = nullptr) : View(parent) {}
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// The outline of the applications list: it marks selection changes the user made with the
/// mouse or the keyboard, reports clicks below the last row and draws no disclosure triangles.
class AppsListOutlineView final : public EventHandleOutlineView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppsListOutlineView)

public:
    explicit AppsListOutlineView(QWidget *parent = nullptr);

    [[nodiscard]] EmptyAreaEventHandler *emptyAreaEventHandler() const { return m_emptyAreaEventHandler; }
    void setEmptyAreaEventHandler(EmptyAreaEventHandler *handler) { m_emptyAreaEventHandler = handler; }
    /// The selection change in progress comes from the user's mouse or keyboard.
    [[nodiscard]] bool isKeyOrMouseDown() const { return m_isKeyOrMouseDown; }
    [[nodiscard]] int startIndentationLevel() const { return m_startIndentationLevel; }
    void setStartIndentationLevel(int level) { m_startIndentationLevel = level; }
    /// The row last clicked (−1: none).
    [[nodiscard]] int clickedRow() const { return m_clickedRow; }
    /// A right click: the row under it counts as clicked.
    void noteClickedRow(int row) { m_clickedRow = row; }
    /// What a drag of a row carries (plain text, inside the program only); none: no drag.
    std::function<std::optional<QString>(int row)> dragStringForRow;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    EmptyAreaEventHandler *m_emptyAreaEventHandler = nullptr; // weak
    QPoint m_pressPosition;
    bool m_isKeyOrMouseDown = false;
    int m_startIndentationLevel = 0;
    int m_clickedRow = -1;
};

class ApplicationGroupCellView;

/// Told when a section header's triangle was pressed.
class ApplicationGroupCellViewDelegate
{
public:
    virtual ~ApplicationGroupCellViewDelegate() = default;
    virtual void applicationGroupCellViewChangeIsExpandedState(ApplicationGroupCellView &cell, bool expanded) = 0;
};

/// The cell of a section header: its title and its own disclosure triangle. A click elsewhere
/// on it does nothing.
class ApplicationGroupCellView final : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApplicationGroupCellView)

public:
    static inline const QString Identifier = QStringLiteral("GroupCell");
    explicit ApplicationGroupCellView(QWidget *parent = nullptr);
    ~ApplicationGroupCellView() override;

    void setDelegate(ApplicationGroupCellViewDelegate *delegate) { m_delegate = delegate; }
    void configureWithSection(const AppsListSectionPtr &section);
    [[nodiscard]] AppsListSectionPtr currentSection() const { return m_section.lock(); }
    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    void setIsExpanded(bool expanded);
    [[nodiscard]] CustomDisclosureButton *triangleButton() const { return m_triangle; }
    [[nodiscard]] TQTextField *sectionTitleField() const { return m_title; }
    void triangleButtonPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    class Listener;
    std::shared_ptr<Listener> m_listener;
    ApplicationGroupCellViewDelegate *m_delegate = nullptr;
    std::weak_ptr<AppsListSection> m_section;
    bool m_isExpanded = true;
    CustomDisclosureButton *m_triangle = nullptr;
    TQTextField *m_title = nullptr;
};

/// The outline's data source: rows from the presenter's tree, their cells, row views and
/// heights, the expansion states kept in the model, and helpers to select and show items.
/// Main thread only.
class AppsListDataDisplayController final : public QObject,
                                            public OutlineViewDataSource,
                                            public ApplicationGroupCellViewDelegate
{
    Q_OBJECT

public:
    static constexpr double sectionRowHeight = 35.0;
    static constexpr double rowHeight = 66.0;
    static constexpr double groupItemRowHeight = 48.0;

    /// The delegate is held weakly (raw, it owns this controller).
    AppsListDataDisplayController(AppsListDataDisplayControllerDelegate *delegate, AppsListOutlineView *outlineView);
    ~AppsListDataDisplayController() override;

    [[nodiscard]] AppsListOutlineView *outlineView() const { return m_outlineView; }
    [[nodiscard]] AppsListItemPtr rootItem() const { return m_rootItem; }

    void showDataOfPresenter(const AppsListContentPresenter &presenter);
    /// Reads the rows again, then restores every node's own expansion state.
    void reloadData();

    void selectItem(const AppsListItemPtr &item);
    void selectAndShowItem(const AppsListItemPtr &item);
    void selectAndShowAtTopItem(const AppsListItemPtr &item);
    /// Selects the first entry whose binaries hold `path`; false when none does.
    bool selectAndShowItemWithDependencyPath(const QString &path);
    /// Shows or hides the check boxes of every existing cell.
    void updateCheckboxesVisabilityStateAnimated(bool animated);
    [[nodiscard]] bool checkboxesVisible() const;

    [[nodiscard]] bool isAllSelected() const;
    [[nodiscard]] bool isAllDeselected() const;
    [[nodiscard]] bool isApplicationsListEmpty() const;
    [[nodiscard]] bool applicationsListContainsItem(const AppsListItemPtr &item) const;
    void iterateAppsListItemsWithBlock(const std::function<void(const AppsListItemPtr &, bool *stop)> &block) const;
    void iterateAllAppsContainersWithBlock(const std::function<void(const AppsContainerPtr &)> &block) const;

    [[nodiscard]] int clickedRowIndex() const;
    [[nodiscard]] int selectedRowIndex() const;
    [[nodiscard]] AppsContainerPtr appItemAtRowIndex(int row) const;
    [[nodiscard]] int rowForItem(const AppsListItemPtr &item) const;

    /// The drag text of the dragged rows: the first one's, and only while no row is selected.
    [[nodiscard]] std::optional<QString> dragStringForItems(const QList<AppsListItemPtr> &items) const;

    [[nodiscard]] static OutlineItem outlineItem(const AppsListItemPtr &item) { return item; }
    [[nodiscard]] static AppsListItemPtr listItem(const OutlineItem &item) { return std::static_pointer_cast<AppsListItem>(item); }

    // OutlineViewDataSource
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] OutlineItem child(const OutlineView &outline, int index, const OutlineItem &item) const override;
    [[nodiscard]] bool isItemExpandable(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] QWidget *viewForItem(OutlineView &outline, int column, const OutlineItem &item) override;
    [[nodiscard]] double heightOfRowByItem(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] bool isGroupItem(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] TableRowView *rowViewForItem(OutlineView &outline, const OutlineItem &item) override;
    /// A row view stays for its item across a reload while it is of the kind the item takes (a
    /// section's or an entry's).
    [[nodiscard]] bool canReuseRowView(const OutlineView &outline, const TableRowView &view, const OutlineItem &item) const override;
    [[nodiscard]] bool shouldSelectItem(const OutlineView &outline, const OutlineItem &item) const override;

    // ApplicationGroupCellViewDelegate
    void applicationGroupCellViewChangeIsExpandedState(ApplicationGroupCellView &cell, bool expanded) override;
    /// Expands or collapses `item` as the outline shows it now, writing the state into the model.
    void toggleExpansionOfItem(const AppsListItemPtr &item);

private:
    void syncExpansionIntoModel();
    void updateRowNeighbours();

    AppsListDataDisplayControllerDelegate *m_delegate;
    QPointer<AppsListOutlineView> m_outlineView;
    AppsListItemPtr m_rootItem;
    bool m_reloading = false;
    std::optional<bool> m_checkboxesVisibleForReload; // while the rows are read again
};

} // namespace purgo
