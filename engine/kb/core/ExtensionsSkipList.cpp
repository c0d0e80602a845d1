/*
 * Turns parsed extension rules into items with a numeric group type and files them by that type,
 * so that a lookup asks just the group named by its parameters and leaves the matching to it.
 */
#include "engine/kb/core/ExtensionsSkipList.h"

#include "platform/SystemRoot.h"

namespace purgo {

ExtGroupType KBExtGroupTypeWrapper::groupTypeForGroupID(const QString &groupID)
{
    static const std::pair<const char *, ExtGroupType> table[] = {
        {"la", 0}, {"li", 0}, {"si", 0}, {"ip", 1}, {"w", 2}, {"ss", 3}, {"bp", 4}, {"pp", 5}, {"inst", 6},
    };
    for (const auto &[code, type] : table) {
        if (groupID == QLatin1String(code))
            return type;
    }
    return 7;
}

KBExtensionSkipItem::KBExtensionSkipItem(const KBXMLExtensionsSkipListItem &item)
    : m_groupType(KBExtGroupTypeWrapper::groupTypeForGroupID(item.groupID()))
    , m_name(item.name())
    , m_bundleID(item.bundleID())
    , m_mainAppPath(item.mainAppPath())
    , m_browserExtensionID(item.browserExtensionID())
{
    if (const auto &path = item.path()) {
        // A path such as "~other/x" does not match this prefix and is kept as written, like an
        // absolute one.
        if (path->startsWith(QLatin1String("~/")))
            m_path = platform::SystemRoot::expandTilde(*path);
        else
            m_path = *path;
    }
}

void MutableExtensionsSkipList::addItem(const std::shared_ptr<const KBExtensionSkipItem> &item)
{
    if (!item)
        return;
    // The index operator inserts a null pointer for a new group type; it is filled at once,
    // because contains dereferences whatever it finds.
    auto &group = m_groups[item->groupType()];
    if (!group)
        group = std::make_shared<KBExtensionSkipItemsGroup>(item->groupType());
    group->addItem(item);
}

bool MutableExtensionsSkipList::contains(const KBExtensionsSkipListItemParameters &item) const
{
    const auto it = m_groups.constFind(item.groupType());
    return it != m_groups.constEnd() && (*it)->contains(item);
}

} // namespace purgo
