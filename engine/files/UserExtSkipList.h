#pragma once

#include "engine/files/ExtensionSkipItems.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// What the extensions screen needs of the user's own extension skip list (the extension model
/// implements it).
class UserExtensionsSkipListItems
{
public:
    virtual ~UserExtensionsSkipListItems() = default;
    /// The number of items listed under a group identifier, or nothing when the list has no
    /// entry for it.
    [[nodiscard]] virtual std::optional<int> itemCountForGroupIdentifier(const QString &groupIdentifier) const = 0;
};

/// Whether the user's extension skip list holds items of an extension group type.
class UserExtSkipList final
{
public:
    UserExtSkipList() = delete;

    /// Hands out the user's extension skip list of the process-wide extension model, or null
    /// while there is none.
    using Source = std::function<std::shared_ptr<const UserExtensionsSkipListItems>()>;
    static void setSource(Source source);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasSource();

    /// The list's group identifier of a type: 0 "1si", 1 "3ip", 2 "4w", 3 "5ss", 4 "9bp",
    /// 5 "6pp", 6 "inst"; nothing for other types.
    [[nodiscard]] static std::optional<QString> convertGroupIdentifierFromGroupType(ExtGroupType type);

    /// True when the list holds at least one item of `type`; false without a model or list.
    [[nodiscard]] static bool containesItemsWith(ExtGroupType type);
};

} // namespace purgo
