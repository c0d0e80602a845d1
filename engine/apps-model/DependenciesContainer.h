#pragma once

#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/AppDependenciesList.h"

#include <cstdint>
#include <memory>

namespace purgo {

/// The holder of an application entry's found service files: it owns the entry's dependency
/// list and listens to it, applies the selection rules of a complete removal, a reset and a
/// removal that keeps shared files (none of which selects a file of uncertain ownership), merges its items into other entries' containers and
/// subtracts theirs, and relays list events to the applications list and the details view.
///
/// One per entry for the entry's whole life, created by the entry. No locks of its own: every
/// operation runs on its caller's thread (the main thread).
///
///     const auto container = DependenciesContainer::make(appItem);
///     container->addFileItem(depFileItem);
///     container->performResetSelectionWithResetPreviousState(true, false);
class DependenciesContainer final : public DependenciesContainerProtocol,
                                    public AppDependenciesListListener,
                                    public std::enable_shared_from_this<DependenciesContainer>
{
    struct Private
    {
    };

public:
    DependenciesContainer(Private, const AppsContainerPtr &appItem);
    DependenciesContainer(const DependenciesContainer &) = delete;
    DependenciesContainer &operator=(const DependenciesContainer &) = delete;

    /// A container of `appItem` (held weakly) with a new list.
    [[nodiscard]] static std::shared_ptr<DependenciesContainer> make(const AppsContainerPtr &appItem);

    // DependenciesContainerProtocol.
    [[nodiscard]] std::shared_ptr<AppItemListener> listener() const override { return m_listener.lock(); }
    void setListener(const std::shared_ptr<AppItemListener> &listener) override { m_listener = listener; }
    [[nodiscard]] std::shared_ptr<AppItemUserListener> userListener() const override { return m_userListener.lock(); }
    void setUserListener(const std::shared_ptr<AppItemUserListener> &listener) override { m_userListener = listener; }
    [[nodiscard]] std::int64_t getUniqueIdentifier() const override { return m_uid; }
    [[nodiscard]] AppsContainerPtr getAppItem() const override { return m_appItem.lock(); }
    [[nodiscard]] std::shared_ptr<AppDependenciesList> dependenciesList() const override { return m_dependenciesList; }
    void performCompleteRemoveSelection() override;
    void performResetSelectionWithResetPreviousState(bool reset, bool keepCommonFiles) override;
    [[nodiscard]] bool hasItemsForResetSelection() const override;
    void addAllItemsTo(const std::shared_ptr<DependenciesContainerProtocol> &target, bool withBinaries) override;
    void addFileItem(const std::shared_ptr<DepFileItem> &fileItem) override;
    void addAppDependencyItem(const std::shared_ptr<AppDependencyItem> &item) override;
    void removeAllItemsFrom(const std::shared_ptr<DependenciesContainerProtocol> &source) override;
    void removeAllItemsRemovedByUser() override;
    [[nodiscard]] bool isAllBinariesInTrash() const override;
    [[nodiscard]] int getRemoveState() const override;
    void setSelection(bool selected) override;
    void selectWithKeepCommonServiceFiles() override;
    [[nodiscard]] bool areAllSelected() const override { return getRemoveState() == 1; }
    [[nodiscard]] bool hasAnySelected() const override;
    [[nodiscard]] bool hasAnyPossibleToSelect() const override;
    [[nodiscard]] bool isAllServiceFilesSelected() const override;
    [[nodiscard]] bool hasItemsThatCanBeRemoved() const override { return true; }
    [[nodiscard]] bool isCanChangeSelection() const override;
    [[nodiscard]] bool isSizeCalculated() const override;
    [[nodiscard]] std::int64_t getTotalSize() const override;
    [[nodiscard]] std::uint64_t getSizeOfDependenciesInRemoveList() const override;

    // AppDependenciesListListener.
    void onDepencyItemAdded(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) override;
    void onDepencyItemRemoved(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) override;
    void onDependencyRemoveListChangedIn(const std::shared_ptr<AppDependenciesList> &list) override;
    void onDependenciesListChanged(const std::shared_ptr<AppDependenciesList> &list) override;

private:
    /// The owner's reaction to a changed group, then the details view's notice.
    void onItemsOfGroupChanged(const AppDependencyGroupPtr &group);

    const std::int64_t m_uid;
    const std::weak_ptr<AppsContainer> m_appItem;
    std::shared_ptr<AppDependenciesList> m_dependenciesList;
    std::weak_ptr<AppItemListener> m_listener;
    std::weak_ptr<AppItemUserListener> m_userListener;
};

} // namespace purgo
