/*
 * Stands in for the extension side of content tracking and records what the tracker does to it. A
 * test fills groups through add() and hands them to the manager as shown or hidden; the tracker
 * reads them through the protocols. Its effects are then read back from the items' `newest` flag
 * and the groups' `events`.
 */
#pragma once

// Extension groups of the tests: items with a name, identifier and identity, groups that
// record how their new items were processed.

#include "engine/apps-list/ExtensionGroupsProtocol.h"

#include <QtCore/QStringList>

#include <memory>

namespace purgo::test {

class FakeExtGroup;

class FakeExtItem final : public ExtItemProtocol
{
public:
    FakeExtItem(std::optional<QString> itemName, std::optional<QString> bundleId, std::optional<QString> identity)
        : m_name(std::move(itemName)), m_bundleId(std::move(bundleId)), m_identity(std::move(identity))
    {
    }
    std::optional<QString> name() const override { return m_name; }
    std::optional<QString> bundleID() const override { return m_bundleId; }
    std::optional<QString> skipItemUniqueIdentifier() const override { return m_identity; }
    // Null for an item added without a group, and also once the group is gone.
    std::shared_ptr<ExtGroupProtocol> extGroup() const override { return group.lock(); }
    void setIsNewest(bool value) override { newest = value; }

    // Weak because the group owns its items; a strong pointer back would keep both alive for ever.
    std::weak_ptr<ExtGroupProtocol> group;
    bool newest = false;

private:
    std::optional<QString> m_name;
    std::optional<QString> m_bundleId;
    std::optional<QString> m_identity;
};

class FakeExtGroup final : public ExtGroupProtocol, public std::enable_shared_from_this<FakeExtGroup>
{
public:
    explicit FakeExtGroup(QString identifier) : m_identifier(std::move(identifier)) {}
    QString groupIdentifier() const override { return m_identifier; }
    QList<ExtItemProtocolPtr> allItems() const override { return items; }
    // Unset means no filter, so all items are returned. A set but empty list returns none.
    QList<ExtItemProtocolPtr> filteredItems() const override { return filtered ? *filtered : items; }
    void processNewestItems() override { events.append(QStringLiteral("newest")); }
    void processAllItemsAsNew() override { events.append(QStringLiteral("all")); }

    /// Adds an item that belongs to this group (`inGroup` false: listed, but without a group).
    std::shared_ptr<FakeExtItem> add(std::optional<QString> name, std::optional<QString> bundleId, std::optional<QString> identity,
                                     bool inGroup = true)
    {
        auto item = std::make_shared<FakeExtItem>(std::move(name), std::move(bundleId), std::move(identity));
        // shared_from_this() needs a group already owned by a shared_ptr, so create groups with
        // make_shared.
        if (inGroup)
            item->group = shared_from_this();
        items.append(item);
        return item;
    }

    QList<ExtItemProtocolPtr> items;
    std::optional<QList<ExtItemProtocolPtr>> filtered;
    // One entry per call in call order, so comparing the whole list also shows that no other call
    // came.
    QStringList events;

private:
    QString m_identifier;
};

class FakeExtManager final : public ExtManagerProtocol
{
public:
    QList<ExtGroupProtocolPtr> extGroups() const override { return shown; }
    QList<ExtGroupProtocolPtr> allGroupsIncludeHidden() const override { return shown + hidden; }

    QList<ExtGroupProtocolPtr> shown;
    QList<ExtGroupProtocolPtr> hidden;
};

} // namespace purgo::test
