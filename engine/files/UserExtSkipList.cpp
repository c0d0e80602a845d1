/*
 * Decides whether the user's extension skip list has items of a group type. The list is fetched on
 * every query through a process-wide callback guarded by one mutex, and a missing callback, list,
 * identifier or entry all give false.
 */
#include "engine/files/UserExtSkipList.h"

#include <mutex>

namespace purgo {

namespace {

std::mutex g_lock;

UserExtSkipList::Source &source()
{
    static UserExtSkipList::Source s;
    return s;
}

} // namespace

void UserExtSkipList::setSource(Source newSource)
{
    std::lock_guard guard(g_lock);
    source() = std::move(newSource);
}

bool UserExtSkipList::hasSource()
{
    std::lock_guard guard(g_lock);
    return bool(source());
}

std::optional<QString> UserExtSkipList::convertGroupIdentifierFromGroupType(ExtGroupType type)
{
    switch (type) {
    case 0:
        return QStringLiteral("1si");
    case 1:
        return QStringLiteral("3ip");
    case 2:
        return QStringLiteral("4w");
    case 3:
        return QStringLiteral("5ss");
    case 4:
        return QStringLiteral("9bp");
    case 5:
        return QStringLiteral("6pp");
    case 6:
        return QStringLiteral("inst");
    default:
        return std::nullopt;
    }
}

bool UserExtSkipList::containesItemsWith(ExtGroupType type)
{
    // Only the copy is made under the lock. The callback runs after its release, so it may itself
    // call setSource or hasSource, which would otherwise deadlock on this non-recursive mutex.
    Source current;
    {
        std::lock_guard guard(g_lock);
        current = source();
    }
    if (!current)
        return false;
    const auto list = current();
    if (!list)
        return false;
    const auto identifier = convertGroupIdentifierFromGroupType(type);
    if (!identifier)
        return false;
    const auto count = list->itemCountForGroupIdentifier(*identifier);
    return count && *count > 0;
}

} // namespace purgo
