#pragma once

#include "leftovers/engine/AppDependencyItem.h"
#include "removal/protocols/DisplayItemSources.h"

#include <memory>

namespace purgo {

/// A dependency item of the leftovers model as a review row sees it: the row shows its facts and
/// pairs with the item itself, which the run removes.
///
///     auto row = RemoveDisplayItem::create<RemoveDisplayAppDependencyItem>(
///         AppDependencyDisplaySource::make(dependencyItem));
class AppDependencyDisplaySource final : public AppDependencyItemInterface
{
public:
    explicit AppDependencyDisplaySource(AppDependencyItemPtr item);
    /// Null for a null item.
    [[nodiscard]] static std::shared_ptr<AppDependencyDisplaySource> make(const AppDependencyItemPtr &item);

    [[nodiscard]] const AppDependencyItemPtr &dependencyItem() const { return m_item; }

    [[nodiscard]] UnifiedRemoveFileItemPtr unifiedRemoveItem() const override { return m_item; }
    [[nodiscard]] std::int32_t getType() const override { return m_item->getType(); }
    [[nodiscard]] QString getName() const override { return m_item->getName(); }
    [[nodiscard]] QString getPath() const override { return m_item->getPath(); }
    /// The file's own path; for a Dock icon or a login item, its application's.
    [[nodiscard]] QString getIconPath() const override;
    [[nodiscard]] QString getDisplaySize() const override { return m_item->getDisplaySize(); }
    [[nodiscard]] quint64 getSize() const override { return quint64(m_item->getSize()); }
    [[nodiscard]] bool isNeedCalculateSize() const override { return m_item->isNeedCalculateSize(); }
    [[nodiscard]] bool isHighLevelItem() const override { return m_item->isHighLevelItem(); }
    [[nodiscard]] qint64 deepCount() const override { return qint64(m_item->deepCount()); }
    [[nodiscard]] bool checkIsRemovedByUser() const override { return m_item->checkIsRemovedByUser(); }
    [[nodiscard]] bool isBundleDepItem() const override;
    [[nodiscard]] std::shared_ptr<const SimpleFileTree> folderFileTree() const override;

private:
    const AppDependencyItemPtr m_item;
};

} // namespace purgo
