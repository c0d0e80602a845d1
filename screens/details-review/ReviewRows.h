#pragma once

#include "screens/details/ReviewPanelViews.h"
#include "screens/details/SelectedFilesContexMenuItem.h"
#include "platform/Error.h"
#include "engine/removal-engine/ReviewDisplayItems.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

class SimpleFileTree;
class SimpleFileTreeItem;
class UpdateAppDisplayItem;

/// The model of one top-level item row of the review list, made from one display item on every
/// rebuild of the list. What must outlive a rebuild (the open state, whether the error mark was
/// shown) lives in the display item, which the operation model owns; the row holds it weakly.
class SelectedFilesVCRowData final : public RemoveDispalayExpandableItem, public SelectedFilesContexMenuItemDelegate
{
public:
    /// Keeps the display item weakly and takes its removed mark.
    explicit SelectedFilesVCRowData(const ReviewDisplayItemPtr &removeDisplayItem);

    bool isAppWithItems = false;
    /// The size is final: the cell shows it instead of a spinner.
    bool isSizeCalculated = false;
    bool isRemoved = false;
    /// 0 a file or folder, 1 a Dock icon, 2 a login item.
    std::int32_t depType = 0;
    /// An application's remove type (0 clean up, 1 uninstall).
    std::int32_t removeType = 0;
    /// The related items of an application.
    qint64 countOfItems = 0;
    QString displayName;
    /// Empty: none.
    QString path;
    QString displaySize;
    /// The image's path, as the display items give it.
    QString icon;
    std::optional<platform::Error> error;
    std::shared_ptr<const SimpleFileTree> simpleFileTree;

    [[nodiscard]] ReviewDisplayItemPtr removeDisplayItem() const { return m_removeDisplayItem.lock(); }
    /// The display item's children; empty without.
    [[nodiscard]] QList<ReviewDisplayItemPtr> subItems() const;
    [[nodiscard]] bool hasSubItems() const;
    /// Read and written on the display item, so that it survives rebuilds.
    [[nodiscard]] bool displayedError() const;
    void setDisplayedError(bool shown) const;
    /// A path of exactly five components under "/Library/SystemExtensions/" with the extension
    /// "systemextension".
    [[nodiscard]] bool isSystemExtension() const;

    // RemoveDispalayExpandableItem
    [[nodiscard]] bool isExpanded() const override { return m_isExpanded; }
    void setIsExpanded(bool expanded) override { m_isExpanded = expanded; }
    /// The display item's own key when it has one, else the path, else the name.
    [[nodiscard]] std::optional<QString> expandStateCacheKey() const override;

    // SelectedFilesContexMenuItemDelegate: the row's path; "exists" while not removed.
    [[nodiscard]] std::optional<QUrl> fileURLForSelectedFilesContexMenu() const override;
    [[nodiscard]] bool fileExistsAtSpecifiedPath() const override { return !isRemoved; }

private:
    bool m_isExpanded = false;
    std::weak_ptr<ReviewDisplayItem> m_removeDisplayItem;
};
using SelectedFilesVCRowDataPtr = std::shared_ptr<SelectedFilesVCRowData>;

/// One object of the review list's outline: a top-level row (group title, group end, spacer,
/// item row, update row) or a child below an item row (a related file of an application, an
/// entry of a file tree, or another display item). Outline items are compared by identity, so
/// the list makes one node per object per rebuild.
class SelectedFilesListItem final : public ReviewRowObject,
                                    public SelectedFilesContexMenuItemDelegate,
                                    public std::enable_shared_from_this<SelectedFilesListItem>
{
public:
    enum class Kind { groupTitle, groupEnd, spacer, row, updateRow, relatedFile, fileTreeEntry, otherItem };

    [[nodiscard]] static std::shared_ptr<SelectedFilesListItem> groupTitle(const QString &title);
    [[nodiscard]] static std::shared_ptr<SelectedFilesListItem> groupEnd();
    [[nodiscard]] static std::shared_ptr<SelectedFilesListItem> spacer(double height);
    [[nodiscard]] static std::shared_ptr<SelectedFilesListItem> row(const SelectedFilesVCRowDataPtr &row);
    [[nodiscard]] static std::shared_ptr<SelectedFilesListItem> updateRow(const std::shared_ptr<UpdateAppDisplayItem> &item);
    [[nodiscard]] static std::shared_ptr<SelectedFilesListItem>
    relatedFile(const std::shared_ptr<RemoveDisplayAppDependencyItem> &item);
    [[nodiscard]] static std::shared_ptr<SelectedFilesListItem> fileTreeEntry(const std::shared_ptr<const SimpleFileTreeItem> &entry);
    [[nodiscard]] static std::shared_ptr<SelectedFilesListItem> otherItem(const ReviewDisplayItemPtr &item);

    [[nodiscard]] Kind kind() const { return m_kind; }
    /// A group title's text.
    [[nodiscard]] const QString &title() const { return m_title; }
    /// A spacer's height.
    [[nodiscard]] double height() const { return m_height; }
    [[nodiscard]] const SelectedFilesVCRowDataPtr &rowData() const { return m_row; }
    [[nodiscard]] std::shared_ptr<UpdateAppDisplayItem> updateItem() const;
    [[nodiscard]] std::shared_ptr<RemoveDisplayAppDependencyItem> relatedItem() const;
    [[nodiscard]] const std::shared_ptr<const SimpleFileTreeItem> &treeEntry() const { return m_entry; }
    /// The display item of an update row, a related file or another item.
    [[nodiscard]] const ReviewDisplayItemPtr &displayItem() const { return m_item; }
    /// The row model or the related file, whichever keeps an open state; else null.
    [[nodiscard]] RemoveDispalayExpandableItem *expandable() const;

    /// Item rows and update rows open a group frame; their children continue it.
    [[nodiscard]] bool opensGroupFrame() const override { return m_kind == Kind::row || m_kind == Kind::updateRow; }
    /// The node as the row views see it: a title's text, "emptyRow", a spacer's height, or the node.
    [[nodiscard]] ReviewRowItem rowItem();

    /// The file menu's view of the node: the row model's answer, the related item's, the
    /// entry's; no file for the other kinds.
    [[nodiscard]] bool standsForFile() const;
    [[nodiscard]] std::optional<QUrl> fileURLForSelectedFilesContexMenu() const override;
    [[nodiscard]] bool fileExistsAtSpecifiedPath() const override;

private:
    explicit SelectedFilesListItem(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_title;
    double m_height = 0;
    SelectedFilesVCRowDataPtr m_row;
    ReviewDisplayItemPtr m_item;
    std::shared_ptr<const SimpleFileTreeItem> m_entry;
};
using SelectedFilesListItemPtr = std::shared_ptr<SelectedFilesListItem>;

/// The row of one display item, by its class in this order: an application, a related file, a
/// plain file, a login item, a grouped extension, a browser extension (each a row model), an
/// update (the item itself, as an update row); null for any other class (the list then shows
/// only the spacer). Classes, never `type()`: one kind has several classes.
[[nodiscard]] SelectedFilesListItemPtr makeReviewRow(const ReviewDisplayItemPtr &item);

} // namespace purgo
