#pragma once

#include "engine/apps/protocols/AppsContainer.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/removal-protocols/DisplayItemSources.h"

#include <functional>
#include <memory>

namespace purgo {

/// A dependency item of the leftovers model as a review row sees it: the row shows its facts and
/// pairs with the item itself, which the run removes.
///
///     auto row = ReviewDisplayItem::create<RemoveDisplayAppDependencyItem>(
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

/// An entry of the applications list as its review row sees it; its dependency items come as
/// `AppDependencyDisplaySource`s.
///
///     auto row = RemoveDisplayAppItemFactory{AppsContainerDisplaySource::make(app), std::nullopt,
///                                            RemoveDisplayAppItemRemoveType::Whole}.buildItem();
class AppsContainerDisplaySource final : public AppsContainerInterface
{
public:
    explicit AppsContainerDisplaySource(AppsContainerPtr app);
    /// Null for a null entry.
    [[nodiscard]] static std::shared_ptr<AppsContainerDisplaySource> make(const AppsContainerPtr &app);

    [[nodiscard]] const AppsContainerPtr &appsContainer() const { return m_app; }

    [[nodiscard]] QString displayName() const override { return m_app->displayName(); }
    /// The main bundle's path, whose picture is the application's.
    [[nodiscard]] QString getIconPath() const override { return interactivePath(); }
    [[nodiscard]] bool isLeftover() const override { return m_app->isLeftover(); }
    /// Every dependency item of the entry, group by group; of the files of uncertain ownership
    /// only those ticked for removal.
    [[nodiscard]] QList<AppDependencyItemInterfacePtr> dependencyItems() const override;
    [[nodiscard]] bool isSizeCalculated() const override;
    /// True without a list; with one, what the installed membership test says (none installed:
    /// still listed).
    [[nodiscard]] bool isRemovedFromItsList() const override;
    [[nodiscard]] QString interactivePath() const override { return m_app->getInteractiveURL().toLocalFile(); }

    /// Whether the entry's list still holds it (the applications list answers; start-up wiring
    /// installs it). Empty: none.
    using ListMembershipTest = std::function<bool(const AppsContainerPtr &app)>;
    static void setListMembershipTest(ListMembershipTest test);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasListMembershipTest();

private:
    const AppsContainerPtr m_app;
};

} // namespace purgo
