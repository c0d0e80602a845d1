/*
 * Ties one file of an extension item to its owner: make() creates the object and queues its
 * measurement, the finished task comes back through onSimpleSizeCalculationTaskComplete, and the
 * result goes on to the parent. Removal takes the same route, from a row of the removal lists to
 * this delegate to the parent. The parent is held weakly and locked for each call, so an owner
 * that is gone is not told.
 */
#include "engine/extensions/model/ExtensionDependencyItem.h"

#include "engine/extensions/model/ExtModelServices.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItem.h"
#include "engine/removal-engine/ReviewDisplayItems.h"

namespace purgo::extensions {

ExtensionDependencyItem::ExtensionDependencyItem(Private, DepFileItemPtr item,
                                                 std::weak_ptr<ExtensionDependencyItemParent> parent)
    : m_item(std::move(item))
    , m_parent(std::move(parent))
{
}

std::shared_ptr<ExtensionDependencyItem> ExtensionDependencyItem::make(DepFileItemPtr item,
                                                                       std::weak_ptr<ExtensionDependencyItemParent> parent)
{
    // path() and fileItem() dereference the item unchecked, so an object must not exist without
    // one.
    if (!item)
        return nullptr;
    auto made = std::make_shared<ExtensionDependencyItem>(Private{}, std::move(item), std::move(parent));
    // Needs the finished shared pointer as the task's listener, which the constructor could not
    // supply.
    ExtModelServices::calculateSize(std::make_shared<SimpleSizeCalculationTask>(made, made->path()));
    return made;
}

std::shared_ptr<ReviewDisplayItem> ExtensionDependencyItem::buildReviewDisplayItem()
{
    return ReviewDisplayItem::create<RemoveDisplayFileItem>(shared_from_this());
}

void ExtensionDependencyItem::onSimpleSizeCalculationTaskComplete(const SimpleSizeCalculationTaskPtr &task)
{
    // A missing task counts as 0 bytes and still as calculated. The size goes in before the flag,
    // so a thread that sees the flag set also reads the final size.
    m_fileSize = task ? static_cast<qint64>(task->itemSize()) : 0;
    m_isFileSizeCalculated = true;
    if (const auto parent = m_parent.lock())
        parent->onExtensionDependencyItemCalculatedSize(*this);
}

QString ExtensionDependencyItem::removeDisplayName() const
{
    const auto file = fileItem();
    return file ? file->getNameWithExt() : QString();
}

QString ExtensionDependencyItem::removeLogGroupIdentifier() const
{
    const auto parent = m_parent.lock();
    return parent ? parent->extensionLogGroupIdentifier() : QString();
}

void ExtensionDependencyItem::onRemoveDisplayFileItemRemoved()
{
    if (const auto parent = m_parent.lock())
        parent->onExtensionDependencyItemRemoved(*this);
}

std::optional<RemovedItemDataCollected> ExtensionDependencyItem::generateRemoveDataForSending() const
{
    if (const auto bundle = std::dynamic_pointer_cast<BundleDepFileItem>(m_item))
        return bundle->generateRemoveDataForSending();
    return std::nullopt;
}

} // namespace purgo::extensions
