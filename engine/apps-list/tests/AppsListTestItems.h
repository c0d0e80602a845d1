/*
 * Stands in for a group of applications in the list tests: it keeps its members in a vector and
 * writes the changes asked of it to a log of strings. Adding and removing keep that vector and the
 * member's parent pointer in step, and the lookups read the same vector. An instance must already
 * be owned by a shared pointer when a member is added, because the parent handed to the child
 * comes from shared_from_this().
 */
#pragma once

// Entries of the list tests: a group of applications that knows its members, built on the
// model's base entry.

#include "engine/apps-model/BaseAppItem.h"
#include "engine/apps/protocols/AppsGroupContainer.h"

#include <QtCore/QStringList>

#include <vector>

namespace purgo::test {

class ListTestGroup final : public BaseAppItem, public AppsGroupContainer
{
public:
    ListTestGroup(Private p, DomainIdentifierPtr identifier) : BaseAppItem(p, std::move(identifier)) {}

    [[nodiscard]] static std::shared_ptr<ListTestGroup> make(const QString &groupId)
    {
        return create<ListTestGroup>(DomainGroupIdentifier::make(groupId));
    }

    bool isGroupContainer() const override { return true; }
    std::int64_t containerType() const override { return 2; }
    std::int64_t displayCountOfChildren() const override { return std::int64_t(children.size()); }
    AppsListItemPtr displayChildAtIndex(std::int64_t index) const override
    {
        // With two members the indexes 0 and 1 are valid; -1 and 2 give null instead of reading
        // outside the vector.
        return index >= 0 && index < std::int64_t(children.size()) ? children[std::size_t(index)] : nullptr;
    }

    void add(const AppsContainerPtr &child) override
    {
        children.push_back(child);
        child->setParent(std::dynamic_pointer_cast<AppsContainer>(shared_from_this()));
        events.append(QStringLiteral("add ") + child->domainIdentifier()->uniqueIdentifier());
    }
    void remove(const AppsContainerPtr &child) override
    {
        // Compares pointers, so a different item with an equal identifier stays in the group.
        std::erase(children, child);
        child->setParent(nullptr);
        events.append(QStringLiteral("remove ") + child->domainIdentifier()->uniqueIdentifier());
    }
    AppsContainerPtr getChildWithDomainIdentifier(const DomainIdentifierPtr &identifier) const override
    {
        for (const AppsContainerPtr &child : children)
            if (child->domainIdentifier()->isSame(identifier))
                return child;
        return nullptr;
    }
    void moveToPreferedList() override { events.append(QStringLiteral("move")); }
    void updateChildrenSecurityAndPermissionsSummary() override { events.append(QStringLiteral("summary")); }
    void addSkipPath(const QString &path) override { events.append(QStringLiteral("skip ") + path); }
    std::optional<QString> commonPath() const override { return std::nullopt; }
    bool canRemoveCombinedPath() const override { return false; }

    std::vector<AppsContainerPtr> children;
    QStringList events;
};

} // namespace purgo::test
