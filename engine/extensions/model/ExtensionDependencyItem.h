#pragma once

#include "engine/extensions/model/ExtensionDependencyItemParent.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/SimpleSizeCalculationTask.h"
#include "engine/removal-protocols/DisplayItemSources.h"

#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <optional>

namespace purgo {
class ReviewDisplayItem;
}

namespace purgo::extensions {



/// One file that belongs to an extension item (a support file, a cache, a preference file): it
/// measures its size, reports it to its item and stands for the file in the removal lists.
///
/// The size arrives on the main queue; the flags may be read from any thread.
class ExtensionDependencyItem final : public SimpleSizeCalculationTaskListener,
                                      public RemoveDisplayFileItemDelegate,
                                      public std::enable_shared_from_this<ExtensionDependencyItem>
{
    struct Private
    {
    };

public:
    ExtensionDependencyItem(Private, DepFileItemPtr item, std::weak_ptr<ExtensionDependencyItemParent> parent);

    /// The dependency item of `item`, whose size measurement starts at once.
    [[nodiscard]] static std::shared_ptr<ExtensionDependencyItem> make(DepFileItemPtr item,
                                                                       std::weak_ptr<ExtensionDependencyItemParent> parent);

    [[nodiscard]] const DepFileItemPtr &depFileItem() const { return m_item; }
    [[nodiscard]] FileItemPtr fileItem() const { return m_item->getFileItem(); }
    [[nodiscard]] QString path() const { return m_item->getPath(); }
    [[nodiscard]] qint64 fileSize() const { return m_fileSize.load(); }
    [[nodiscard]] bool isFileSizeCalculated() const { return m_isFileSizeCalculated.load(); }
    /// The file no longer exists.
    [[nodiscard]] bool isRemoved() const { return !m_item->isExist(); }
    /// A new file row of the removal lists for this dependency item.
    [[nodiscard]] std::shared_ptr<ReviewDisplayItem> buildReviewDisplayItem();

    void onSimpleSizeCalculationTaskComplete(const SimpleSizeCalculationTaskPtr &task) override;

    // RemoveDisplayFileItemDelegate
    [[nodiscard]] std::int32_t removeDisplayItemType() const override { return 2; }
    /// The owner's identity: a file of an extension is logged with it.
    [[nodiscard]] QString removeLogGroupIdentifier() const override;
    [[nodiscard]] QString removeDisplayIcon() const override { return {}; }
    [[nodiscard]] QString removeDisplayName() const override;
    [[nodiscard]] QString removeDisplayPath() const override { return path(); }
    [[nodiscard]] qint64 removeDisplayFileSize() const override { return fileSize(); }
    [[nodiscard]] bool isRemoveDisplayFileSizeCalculated() const override { return isFileSizeCalculated(); }
    [[nodiscard]] bool removeDisplayCheckIsActuallyRemoved() const override { return isRemoved(); }
    void onRemoveDisplayFileItemRemoved() override;
    /// The application's own record when the file is an application bundle; none otherwise.
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;

private:
    const DepFileItemPtr m_item;
    const std::weak_ptr<ExtensionDependencyItemParent> m_parent;
    std::atomic<qint64> m_fileSize{0};
    std::atomic<bool> m_isFileSizeCalculated{false};
};
using ExtensionDependencyItemPtr = std::shared_ptr<ExtensionDependencyItem>;

} // namespace purgo::extensions
