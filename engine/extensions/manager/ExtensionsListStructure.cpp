/*
 * Keeps a filtered list of extension groups in step with their container and picks the path to
 * show for an item. A new search text rebuilds the list at once, while a group's change queues the
 * rebuild on the main queue; both end by telling the delegate. A rebuild takes the listener off
 * the old groups before it asks for new ones, so changes are heard from listed groups. The rescan
 * notice takes the listener off without rebuilding, and the next rebuild puts it back.
 */
#include "engine/extensions/manager/ExtensionsListStructure.h"

#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/scanners/StartupItems.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/AppNotification.h"

namespace purgo::extensions {

std::shared_ptr<ExtensionsListStructure> ExtensionsListStructure::make(std::function<ExtGroupsPtr()> groups)
{
    if (!groups)
        groups = [] { return ExtManager::sharedManager()->groups(); };
    // Observing and listening need a shared or weak pointer to the object, which its constructor
    // can't obtain yet, so both start here.
    auto structure = std::make_shared<ExtensionsListStructure>(Private{}, std::move(groups));
    std::weak_ptr<ExtensionsListStructure> weak = structure;
    // The callback holds a weak pointer because the destructor is what ends the observation; a
    // strong one could keep that destructor from running.
    structure->m_rescanObserver = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::PrepareForRescanNotificationName(), {}, [weak](const platform::Notification &) {
            if (const auto self = weak.lock())
                self->prepareForRescan();
        });
    structure->rebuild();
    return structure;
}

ExtensionsListStructure::ExtensionsListStructure(Private, std::function<ExtGroupsPtr()> groups)
    : m_groups(std::move(groups))
{
}

ExtensionsListStructure::~ExtensionsListStructure()
{
    m_rescanObserver.reset();
}

GenericExtGroupPtr ExtensionsListStructure::extGroupAtIndex(qint64 index) const
{
    return index < 0 || index >= count() ? nullptr : m_extGroups[size_t(index)];
}

qint64 ExtensionsListStructure::indexOfExtGroup(const GenericExtGroupPtr &group) const
{
    if (!group)
        return -1;
    const auto found = std::find(m_extGroups.begin(), m_extGroups.end(), group);
    return found == m_extGroups.end() ? -1 : qint64(found - m_extGroups.begin());
}

void ExtensionsListStructure::setSearchQuery(std::optional<QString> query)
{
    // Saving the old text lets rebuild() see that the user changed the search. Setting the same
    // text again counts as unchanged.
    m_prevSearchQuery = m_searchQuery;
    m_searchQuery = std::move(query);
    rebuild();
}

void ExtensionsListStructure::enumerateGroupsWithBlock(const std::function<void(const GenericExtGroupPtr &)> &block) const
{
    for (const auto &group : m_extGroups)
        block(group);
}

void ExtensionsListStructure::prepareForRescan()
{
    // With a previous count of 0, the first rebuild after the rescan can't ask to clear the
    // search.
    m_prevCount = 0;
    detach();
}

void ExtensionsListStructure::onGroupDidChange(GenericExtGroup &)
{
    std::weak_ptr<ExtensionsListStructure> weak = weak_from_this();
    platform::onMain([weak] {
        if (const auto self = weak.lock())
            self->rebuild();
    });
}

void ExtensionsListStructure::detach()
{
    const auto self = shared_from_this();
    for (const auto &group : m_extGroups)
        group->removeListener(self);
}

void ExtensionsListStructure::rebuild()
{
    detach();
    m_extGroups.clear();
    // A new filter each time: the groups' scan threads read the one they hold while they add items.
    auto condition = std::make_shared<ExtensionDefaultFilterCondition>();
    condition->setSearchQuery(m_searchQuery);
    if (const auto container = m_groups ? m_groups() : nullptr)
        for (const auto &group : container->applySearchQuery(std::move(condition)))
            if (group->type() != ExtGroupStartupItems)
                m_extGroups.push_back(group);
    const auto self = shared_from_this();
    for (const auto &group : m_extGroups)
        group->addListener(self);

    const qint64 now = count();
    // With "clo" kept, going from 1 group to 0 gives true. Typing "zzz" gives the same counts but
    // a different text, so false. A further empty rebuild compares 0 with 0 and doesn't ask again.
    const bool shouldClearSearch = m_searchQuery == m_prevSearchQuery && m_prevCount > now && now == 0;
    m_prevSearchQuery = m_searchQuery;
    m_prevCount = now;
    if (const auto delegate = m_delegate.lock())
        delegate->categoriesListStructureDidChangeWithShouldClearSearch(shouldClearSearch);
}

std::optional<QString> ExtensionItemPathFinder::pathForExtensionItem(const GenericExtItem &item, bool diveIntoApplication)
{
    // A login item that isn't sandboxed falls through to the executable path at the end.
    if (const auto *login = dynamic_cast<const LoginItemExtItem *>(&item); login && login->isSandboxedLoginItem())
        return diveIntoApplication ? login->executablePath() : login->mainAppPath();
    if (const auto *browser = dynamic_cast<const BrowserPluginExtItem *>(&item))
        return browser->pathToRevealInFinder();
    return item.executablePath();
}

std::optional<QString> ExtensionItemPathFinder::pathForDependencyItem(const ExtensionDependencyItem &item)
{
    return item.path();
}

} // namespace purgo::extensions
