#pragma once

#include "engine/apps/protocols/AppsContainer.h"

#include <cstdint>
#include <memory>

namespace purgo {

class AppDependencyItem;
class AppDependenciesList;
class DepFileItem;

/// The applications list that holds an entry, as the entry's dependencies container tells it.
class AppItemListener
{
public:
    virtual ~AppItemListener() = default;
    [[nodiscard]] virtual std::shared_ptr<AppsList> getParentList() const = 0;
    virtual void onAppItemSelectionChanged(const AppsContainerPtr &item) = 0;
    virtual void onAppItemDependenciesChanged(const AppsContainerPtr &item) = 0;
    virtual void onAppItemRemoved(const AppsContainerPtr &item) = 0;
};

/// The details view that shows an entry.
class AppItemUserListener
{
public:
    virtual ~AppItemUserListener() = default;
    virtual void onAppItemDependenciesChanged(const AppsContainerPtr &item) = 0;
};

/// The holder of an entry's found service files: its dependency list, the selection rules of a
/// complete removal, a reset or a removal that keeps shared files, merging into and subtracting
/// from other entries' containers, and the relay of list events to the applications list and
/// the details view. One per entry for the entry's whole life.
///
/// Every operation runs on its caller's thread (the main thread in practice) and returns at once.
class DependenciesContainerProtocol
{
public:
    virtual ~DependenciesContainerProtocol() = default;

    [[nodiscard]] virtual std::shared_ptr<AppItemListener> listener() const = 0;
    /// Held weakly.
    virtual void setListener(const std::shared_ptr<AppItemListener> &listener) = 0;
    [[nodiscard]] virtual std::shared_ptr<AppItemUserListener> userListener() const = 0;
    /// Held weakly.
    virtual void setUserListener(const std::shared_ptr<AppItemUserListener> &listener) = 0;

    /// Distinct per container in the process (1, 2, …); the owner key of a shared file.
    [[nodiscard]] virtual std::int64_t getUniqueIdentifier() const = 0;
    /// The owning entry; null once it has gone.
    [[nodiscard]] virtual AppsContainerPtr getAppItem() const = 0;
    /// Never null.
    [[nodiscard]] virtual std::shared_ptr<AppDependenciesList> dependenciesList() const = 0;

    virtual void performCompleteRemoveSelection() = 0;
    virtual void performResetSelectionWithResetPreviousState(bool reset, bool keepCommonFiles) = 0;
    [[nodiscard]] virtual bool hasItemsForResetSelection() const = 0;
    virtual void addAllItemsTo(const std::shared_ptr<DependenciesContainerProtocol> &target, bool withBinaries) = 0;
    virtual void addFileItem(const std::shared_ptr<DepFileItem> &fileItem) = 0;
    virtual void addAppDependencyItem(const std::shared_ptr<AppDependencyItem> &item) = 0;
    virtual void removeAllItemsFrom(const std::shared_ptr<DependenciesContainerProtocol> &source) = 0;
    virtual void removeAllItemsRemovedByUser() = 0;
    [[nodiscard]] virtual bool isAllBinariesInTrash() const = 0;
    /// 0 nothing selected, 1 everything, -1 some.
    [[nodiscard]] virtual int getRemoveState() const = 0;
    virtual void setSelection(bool selected) = 0;
    virtual void selectWithKeepCommonServiceFiles() = 0;
    [[nodiscard]] virtual bool areAllSelected() const = 0;
    [[nodiscard]] virtual bool hasAnySelected() const = 0;
    [[nodiscard]] virtual bool hasAnyPossibleToSelect() const = 0;
    [[nodiscard]] virtual bool isAllServiceFilesSelected() const = 0;
    [[nodiscard]] virtual bool hasItemsThatCanBeRemoved() const = 0;
    /// False while the applications list is being scanned: the one switch that locks all
    /// selection of the entry's list, groups and items during a scan.
    [[nodiscard]] virtual bool isCanChangeSelection() const = 0;
    [[nodiscard]] virtual bool isSizeCalculated() const = 0;
    [[nodiscard]] virtual std::int64_t getTotalSize() const = 0;
    [[nodiscard]] virtual std::uint64_t getSizeOfDependenciesInRemoveList() const = 0;
};

using DependenciesContainerProtocolPtr = std::shared_ptr<DependenciesContainerProtocol>;

} // namespace purgo
