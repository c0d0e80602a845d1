#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

class ExtGroupProtocol;

/// What the applications model reads of one extension or startup program: its identity for the
/// content tracking, the name and identifier the automatic selection compares, its group, and
/// the mark of a new item. The extension model implements it.
class ExtItemProtocol
{
public:
    virtual ~ExtItemProtocol() = default;
    [[nodiscard]] virtual std::optional<QString> name() const = 0;
    [[nodiscard]] virtual std::optional<QString> bundleID() const = 0;
    /// The identity kept in the user's extension skip list; none when the item has none.
    [[nodiscard]] virtual std::optional<QString> skipItemUniqueIdentifier() const = 0;
    /// The group that shows the item; null when it belongs to none.
    [[nodiscard]] virtual std::shared_ptr<ExtGroupProtocol> extGroup() const = 0;
    virtual void setIsNewest(bool newest) = 0;
};
using ExtItemProtocolPtr = std::shared_ptr<ExtItemProtocol>;

/// One group of the extensions screen: its identifier as the skip list builds it, its items
/// (all, and those the filters let through) and the marking of its new items.
class ExtGroupProtocol
{
public:
    virtual ~ExtGroupProtocol() = default;
    [[nodiscard]] virtual QString groupIdentifier() const = 0;
    [[nodiscard]] virtual QList<ExtItemProtocolPtr> allItems() const = 0;
    [[nodiscard]] virtual QList<ExtItemProtocolPtr> filteredItems() const = 0;
    /// Shows the items marked with `setIsNewest` first.
    virtual void processNewestItems() = 0;
    /// Counts every item as new (the first start).
    virtual void processAllItemsAsNew() = 0;
};
using ExtGroupProtocolPtr = std::shared_ptr<ExtGroupProtocol>;

/// The extension groups of the process, as the applications model reads them. None exists
/// until the extension model sets the shared one; then the content tracking and the automatic
/// selection see no extensions.
class ExtManagerProtocol
{
public:
    virtual ~ExtManagerProtocol() = default;
    /// The groups the extensions screen shows, in its order.
    [[nodiscard]] virtual QList<ExtGroupProtocolPtr> extGroups() const = 0;
    /// Every group, hidden ones included.
    [[nodiscard]] virtual QList<ExtGroupProtocolPtr> allGroupsIncludeHidden() const = 0;

    /// The shared groups; null while none was set.
    [[nodiscard]] static std::shared_ptr<ExtManagerProtocol> shared();
    /// Start-up wiring and tests; null removes it.
    static void setShared(std::shared_ptr<ExtManagerProtocol> manager);
};
using ExtManagerProtocolPtr = std::shared_ptr<ExtManagerProtocol>;

} // namespace purgo
