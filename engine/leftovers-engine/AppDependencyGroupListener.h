/*
 * Declares the callback interface through which a dependency group reports to the list that holds
 * it, covering changes of the group and of its items. It uses forward declarations and shared_ptr
 * aliases alone, so including it does not pull in the full list, group or item types.
 */
#pragma once

#include <memory>

namespace purgo {

class AppDependenciesList;
class AppDependencyGroup;
class AppDependencyItem;
using AppDependencyGroupPtr = std::shared_ptr<AppDependencyGroup>;
using AppDependencyItemPtr = std::shared_ptr<AppDependencyItem>;

/// The list that owns a group, told of every change of the group.
class AppDependencyGroupListener
{
public:
    virtual ~AppDependencyGroupListener() = default;
    [[nodiscard]] virtual std::shared_ptr<AppDependenciesList> getGroupDependenciesList() = 0;
    virtual void onDependencyGroupWillChange(const AppDependencyGroupPtr &group) = 0;
    virtual void onDependencyGroupDidChanged(const AppDependencyGroupPtr &group) = 0;
    virtual void onDependencyItemSelectionDidChanged(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) = 0;
    virtual void onDependencyItemDidCalculateSize(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) = 0;
    virtual void onDependencyItemDidAddedToGroup(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) = 0;
    // Removal has a notice before and one after, while adding has just the one after. Both removal
    // notices carry the item and the group.
    virtual void onDependencyItemWillRemovedFromGroup(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) = 0;
    virtual void onDependencyItemDidRemovedFromGroup(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) = 0;
};

} // namespace purgo
