#pragma once

#include "engine/removal-protocols/RemovedItemDataCollected.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {
class UnifiedRemoveFileItem;
using UnifiedRemoveFileItemPtr = std::shared_ptr<UnifiedRemoveFileItem>;
} // namespace purgo

/// What the review panel's display items ask of the objects they show: an application of the
/// applications list, one of its dependency items, and the quick-removal and extension items
/// that show as plain file rows. The application discovery, leftover search and extensions
/// layers implement these.
namespace purgo {

/// The listing of a folder (defined by the leftover search's file layer); only named here.
class SimpleFileTree;
/// A review row (defined by the removal engine); only named here.
class ReviewDisplayItem;

/// Where an update or an extension adds its row when a removal review carries it (the review's
/// display model implements it).
class ReviewDisplayItemSink
{
public:
    virtual ~ReviewDisplayItemSink() = default;
    virtual void addReviewDisplayItem(const std::shared_ptr<ReviewDisplayItem> &item) = 0;
};

/// A file or folder of an application (or, by `getType`, its Dock icon or a login item), as its
/// review row shows it. `unifiedRemoveItem` is what the run removes for the row: the
/// dependency item itself (the removal engine adapts the leftovers model's items).
class AppDependencyItemInterface
{
public:
    virtual ~AppDependencyItemInterface() = default;
    /// The item the run removes for this row; never null.
    [[nodiscard]] virtual UnifiedRemoveFileItemPtr unifiedRemoveItem() const = 0;
    /// 0 a file item, 1 a Dock icon, 2 a login item.
    [[nodiscard]] virtual std::int32_t getType() const = 0;
    [[nodiscard]] virtual QString getName() const = 0;
    [[nodiscard]] virtual QString getPath() const = 0;
    /// The path of the image that stands for the item; empty when none.
    [[nodiscard]] virtual QString getIconPath() const = 0;
    [[nodiscard]] virtual QString getDisplaySize() const = 0;
    /// Bytes; 0 without size data.
    [[nodiscard]] virtual quint64 getSize() const = 0;
    [[nodiscard]] virtual bool isNeedCalculateSize() const = 0;
    [[nodiscard]] virtual bool isHighLevelItem() const = 0;
    [[nodiscard]] virtual qint64 deepCount() const = 0;
    /// No path, nothing at the path, or the path lies in the Trash.
    [[nodiscard]] virtual bool checkIsRemovedByUser() const = 0;
    /// The item's file is an application bundle found on disk.
    [[nodiscard]] virtual bool isBundleDepItem() const = 0;
    /// The listing of the item's folder; null when it has none.
    [[nodiscard]] virtual std::shared_ptr<const SimpleFileTree> folderFileTree() const = 0;
};
using AppDependencyItemInterfacePtr = std::shared_ptr<AppDependencyItemInterface>;

/// An application, an application group or the remains of a removed application.
class AppsContainerInterface
{
public:
    virtual ~AppsContainerInterface() = default;
    [[nodiscard]] virtual QString displayName() const = 0;
    /// The path of the image that stands for the application; empty when none.
    [[nodiscard]] virtual QString getIconPath() const = 0;
    [[nodiscard]] virtual bool isLeftover() const = 0;
    /// Every dependency item of the application, group by group.
    [[nodiscard]] virtual QList<AppDependencyItemInterfacePtr> dependencyItems() const = 0;
    /// The sizes of all its dependencies are known.
    [[nodiscard]] virtual bool isSizeCalculated() const = 0;
    /// The applications list no longer holds it (or it has no list).
    [[nodiscard]] virtual bool isRemovedFromItsList() const = 0;
    /// The path of the application.
    [[nodiscard]] virtual QString interactivePath() const = 0;
};
using AppsContainerInterfacePtr = std::shared_ptr<AppsContainerInterface>;

/// A quick-removal, extension or startup item shown as a plain file row.
class RemoveDisplayFileItemDelegate
{
public:
    virtual ~RemoveDisplayFileItemDelegate() = default;
    /// The row kind (1 a file of an application, 2 an extension, 3 a startup item).
    [[nodiscard]] virtual std::int32_t removeDisplayItemType() const = 0;
    /// The path of the row's image; empty for the workspace's icon of the file.
    [[nodiscard]] virtual QString removeDisplayIcon() const = 0;
    [[nodiscard]] virtual QString removeDisplayName() const = 0;
    /// A null text when the item has no path to remove.
    [[nodiscard]] virtual QString removeDisplayPath() const = 0;
    [[nodiscard]] virtual qint64 removeDisplayFileSize() const = 0;
    /// How many files and folders go with the row, counted as an application's file row counts
    /// them (a folder itself and every entry its tree holds); 1 for a single file.
    [[nodiscard]] virtual qint64 removeDisplayDeepCount() const { return 1; }
    [[nodiscard]] virtual bool isRemoveDisplayFileSizeCalculated() const = 0;
    [[nodiscard]] virtual bool removeDisplayCheckIsActuallyRemoved() const = 0;
    virtual void onRemoveDisplayFileItemRemoved() = 0;
    [[nodiscard]] virtual std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const = 0;
    /// What the removal's history log files an extension's or startup item's row under (the
    /// item's own identity); empty where the row's kind is logged some other way or not at all.
    [[nodiscard]] virtual QString removeLogGroupIdentifier() const { return {}; }
};
using RemoveDisplayFileItemDelegatePtr = std::shared_ptr<RemoveDisplayFileItemDelegate>;

} // namespace purgo
