#pragma once

#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

/// What the applications list asks of a group entry (an entry whose `isGroupContainer` is
/// true): its members, found by identity, added and removed, the move of the whole group to the
/// list its members prefer, and the summary of its members' security and permissions.
class AppsGroupContainer
{
public:
    virtual ~AppsGroupContainer() = default;

    virtual void add(const AppsContainerPtr &child) = 0;
    virtual void remove(const AppsContainerPtr &child) = 0;
    /// The member with that identifier, or null.
    [[nodiscard]] virtual AppsContainerPtr getChildWithDomainIdentifier(const DomainIdentifierPtr &identifier) const = 0;
    /// Moves the group to the list where its members belong (applications or leftovers).
    virtual void moveToPreferedList() = 0;
    /// Recomputes the summary of the members' security states and permissions.
    virtual void updateChildrenSecurityAndPermissionsSummary() = 0;
    /// Remembers a path of a member that went to the skip list.
    virtual void addSkipPath(const QString &path) = 0;
    /// The group's folder on disk, if it has one.
    [[nodiscard]] virtual std::optional<QString> commonPath() const = 0;
    /// The group's folder may be removed together with the group: it holds neither this
    /// program nor a skip-listed or system bundle.
    [[nodiscard]] virtual bool canRemoveCombinedPath() const = 0;
};

/// The group side of an entry; null for an entry that is no group.
[[nodiscard]] inline std::shared_ptr<AppsGroupContainer> asGroupContainer(const AppsContainerPtr &entry)
{
    return entry && entry->isGroupContainer() ? std::dynamic_pointer_cast<AppsGroupContainer>(entry) : nullptr;
}

} // namespace purgo
