/*
 * Builds an extension's review row in two steps: the constructor stores the child rows and copies
 * the icon and name, then didCreate attaches the children and fills the file tree. Until that
 * second step the row has no children.
 */
#include "engine/removal-review/GroupedExtensionItem.h"

#include "engine/files/SimpleFileTree.h"
#include "foundation/utilities/StringExtensions.h"

#include <QtCore/QUrl>

namespace purgo {

RemoveDisplayGroupedExtensionItem::RemoveDisplayGroupedExtensionItem(GenericExtItemPtr extItem,
                                                                     QList<ReviewDisplayItemPtr> subItems)
    : ReviewDisplayItem(ReviewDisplayItemType::Extension),
      m_extItem(std::move(extItem)),
      m_pendingSubItems(std::move(subItems)),
      m_cachedFakeFileTree(std::make_shared<SimpleFileTree>())
{
    // Tests the member, because the parameter has already been moved from.
    if (m_extItem) {
        m_cachedIcon = m_extItem->buildIcon();
        m_cachedName = m_extItem->name();
    }
}

void RemoveDisplayGroupedExtensionItem::didCreate()
{
    // Children are added once the row knows its own pointer (they name it as their parent).
    for (const ReviewDisplayItemPtr &child : std::as_const(m_pendingSubItems)) {
        addSubItem(child);
        // Children that are not file rows are still attached but stay out of the tree.
        if (const auto file = std::dynamic_pointer_cast<RemoveDisplayFileItem>(child)) {
            const QString path = file->getUnifiedRemoveFileItemPath();
            if (!path.isEmpty())
                m_cachedFakeFileTree->addItemWithURL(QUrl::fromLocalFile(path), false, false);
        }
    }
    m_pendingSubItems.clear();
}

bool RemoveDisplayGroupedExtensionItem::isCanRemove() const
{
    if (m_extItem && !m_extItem->totalSizeCalculated())
        return false;
    return hasSubItems() ? ReviewDisplayItem::isCanRemove() : true;
}

void RemoveDisplayGroupedExtensionItem::updateCachedSize()
{
    ReviewDisplayItem::updateCachedSize();
    // The text doubles as the mark that the size was taken, since 0 is a valid size.
    if (m_cachedDisplaySize)
        return;
    // A negative total becomes 0; cast to unsigned, -1 would turn into 18446744073709551615.
    m_cachedSize = m_extItem ? std::max<qint64>(m_extItem->totalSize(), 0) : 0;
    m_cachedDisplaySize = StringFileSize::convertToStringFromFileSize(std::uint64_t(m_cachedSize));
}

} // namespace purgo
