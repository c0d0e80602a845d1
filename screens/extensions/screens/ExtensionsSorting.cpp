/*
 * Turns a group's sorted items into the rows a list shows, and works out how the entries of the
 * sort menu look. The calculator reads the group's sort and items, `separateItemsInSections` picks
 * the split for that sort, and `flatten` makes rows of the sections; when no rows come out of
 * this, the sorted items are listed without titles. The splits by size and selection append items
 * in the order they come in, so the group's own sorting carries over into their sections. The menu
 * functions below keep no state and need no group.
 */
#include "engine/extensions/model/ExtGroup.h"
#include "screens/extensions/screens/ExtensionsSorting.h"

#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/model/BrowserPluginsExtGroup.h"

#include <algorithm>

namespace purgo {

namespace {

/// The user and system section titles of the four folder groups; none for other types.
std::optional<std::pair<QString, QString>> userAndSystemTitles(ExtGroupType type)
{
    switch (type) {
    case extensions::ExtGroupScreenSavers:
        return std::pair{ExtensionsLocalizable::sectionScreenSaversUser(), ExtensionsLocalizable::sectionScreenSaversSystem()};
    case extensions::ExtGroupPreferencePanes:
        return std::pair{ExtensionsLocalizable::sectionPreferencePanesUser(), ExtensionsLocalizable::sectionPreferencePanesSystem()};
    case extensions::ExtGroupInternetPlugins:
        return std::pair{ExtensionsLocalizable::sectionInternetPluginsUser(), ExtensionsLocalizable::sectionInternetPluginsSystem()};
    case extensions::ExtGroupWidgets:
        return std::pair{ExtensionsLocalizable::sectionWidgetsUser(), ExtensionsLocalizable::sectionWidgetsSystem()};
    default:
        // Sends `separateItemsInSectionsByKind` on to its own switch over the types.
        return std::nullopt;
    }
}

} // namespace

AppDepExtensionsSortedListCalculator::AppDepExtensionsSortedListCalculator(extensions::GenericExtGroupPtr group)
    : m_group(std::move(group))
{
}

std::vector<ExtListElement> AppDepExtensionsSortedListCalculator::calculateGroupCellsSortedArrayWithWereNewest(WereNewestSet &wereNewest)
{
    if (!m_group)
        return {};
    const extensions::ExtGroupSortType sort = m_group->sortType();
    // A group that has no sorted list to give counts as an empty one.
    m_extGroupItems = m_group->sortedItems().value_or(std::vector<ExtItemPtr>());

    if (const auto browsers = std::dynamic_pointer_cast<extensions::BrowserPluginsExtGroup>(m_group))
        browsers->setSortMixesKinds(sort != extensions::ExtSortKind);

    std::vector<ExtListElement> flat;
    // The name and state sorts match neither branch, so `flat` stays empty and the plain list at
    // the end is returned.
    if (sort == extensions::ExtSortSizeDescending || sort == extensions::ExtSortSizeAscending || sort == extensions::ExtSortSelectedFirst || sort == extensions::ExtSortKind) {
        if (const auto sections = separateItemsInSections(m_extGroupItems, sort))
            flat = flatten(*sections);
    } else if (sort == extensions::ExtSortNewest) {
        // A default order without sections (the startup programs' state order) splits by kind, so
        // that the programs after the newest section sit under titles of their own.
        auto defaultSort = extensions::ExtGroupConstData::defaultExtSortTypeFor(m_group->type());
        if (defaultSort == extensions::ExtSortState)
            defaultSort = extensions::ExtSortKind;
        // The newest section stands first even if nothing lands in it; `flatten` drops it then.
        std::vector<ExtItemsSection> sections{ExtItemsSection(ExtensionsLocalizable::sectionNewest())};
        // The newest items are collected section by section, so the first section lists them in
        // the order of the default sort's sections, not in that of `m_extGroupItems`. If the
        // default sort gives no split, nothing is collected and the plain list is returned.
        if (const auto split = separateItemsInSections(m_extGroupItems, defaultSort)) {
            for (const auto &section : *split) {
                ExtItemsSection rest(section.name());
                for (const auto &item : section.items) {
                    // Recording the item keeps its place when its new mark is cleared later. On
                    // the first pass `isNewest()` holds and the item is filed and recorded; on a
                    // second pass with the same set it no longer holds, but the lookup below finds
                    // the item and files it here again. The caller must therefore hand in the same
                    // set on each pass.
                    if (item->isNewest()) {
                        sections.front().items.push_back(item);
                        wereNewest.insert(item);
                    } else if (wereNewest.contains(item)) {
                        sections.front().items.push_back(item);
                    } else {
                        rest.items.push_back(item);
                    }
                }
                // Added even when all of its items went to the newest section, since empty
                // sections are dropped in `flatten`.
                sections.push_back(std::move(rest));
            }
        }
        flat = flatten(sections);
    }
    // An empty result means that the sort has no sections or the group's type has no split by
    // kind; the items are then still listed, only without titles.
    if (!flat.empty())
        return flat;
    return {m_extGroupItems.begin(), m_extGroupItems.end()};
}

std::optional<std::vector<ExtItemsSection>>
AppDepExtensionsSortedListCalculator::separateItemsInSections(const std::vector<ExtItemPtr> &items, extensions::ExtGroupSortType sort) const
{
    switch (sort) {
    case extensions::ExtSortSizeDescending:
        return separateItemsInSectionsBySize(items, false);
    case extensions::ExtSortSizeAscending:
        return separateItemsInSectionsBySize(items, true);
    case extensions::ExtSortSelectedFirst:
        return separateItemsInSectionBySelection(items);
    case extensions::ExtSortKind:
        return separateItemsInSectionsByKind(items);
    default:
        return std::nullopt;
    }
}

std::vector<ExtItemsSection> AppDepExtensionsSortedListCalculator::separateItemsInSectionBySelection(const std::vector<ExtItemPtr> &items)
{
    // The order matters: index 0 takes the selected items, index 1 the others.
    std::vector<ExtItemsSection> sections{ExtItemsSection(ExtensionsLocalizable::sectionSelected()),
                                          ExtItemsSection(ExtensionsLocalizable::sectionNotSelected())};
    for (const auto &item : items)
        sections[item->isSelected() ? 0 : 1].items.push_back(item);
    return sections;
}

std::vector<ExtItemsSection> AppDepExtensionsSortedListCalculator::separateItemsInSectionsBySize(const std::vector<ExtItemPtr> &items,
                                                                                                bool ascending)
{
    std::vector<ExtItemsSection> sections;
    for (const QString &title : {ExtensionsLocalizable::sectionLess100KB(), ExtensionsLocalizable::sectionLess1MB(),
                                 ExtensionsLocalizable::sectionLess10MB(), ExtensionsLocalizable::sectionLess100MB(),
                                 ExtensionsLocalizable::sectionLess1GB(), ExtensionsLocalizable::sectionMore1GB()})
        sections.emplace_back(title);
    // Five bounds make six sections. The titles above must stay six and in rising order, because
    // the index found below is used directly in `sections`.
    static constexpr quint64 bounds[] = {100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};
    for (const auto &item : items) {
        // A negative size counts as 0 and falls into the first section; cast to unsigned without
        // the clamp, it would become a huge number and fall into the last.
        const auto size = static_cast<quint64>(std::max<qint64>(item->totalSize(), 0));
        // `upper_bound` gives the first bound greater than the size, so a size equal to a bound
        // moves up: 99'999 gives index 0, 100'000 gives 1, 2'500'000 gives 2, and 1'000'000'000 or
        // more gives 5.
        const auto index = std::upper_bound(std::begin(bounds), std::end(bounds), size) - std::begin(bounds);
        sections[size_t(index)].items.push_back(item);
    }
    // Reversed only after the filing, as the indexes count in rising order. The sections change
    // places, while the items inside each keep the order they came in.
    if (!ascending)
        std::reverse(sections.begin(), sections.end());
    return sections;
}

std::optional<std::vector<ExtItemsSection>>
AppDepExtensionsSortedListCalculator::separateItemsInSectionsByKind(const std::vector<ExtItemPtr> &items) const
{
    if (!m_group)
        return std::nullopt;
    const ExtGroupType type = m_group->type();
    if (const auto titles = userAndSystemTitles(type)) {
        std::vector<ExtItemsSection> sections{ExtItemsSection(titles->first), ExtItemsSection(titles->second),
                                              ExtItemsSection(ExtensionsLocalizable::sectionLaunchAgentsDaemons())};
        // Whether an item is a daemon matters only for system items: one that is not a system item
        // goes to section 0 in any case, a system daemon to 2 and other system items to 1.
        for (const auto &item : items)
            sections[!item->isSystem() ? 0 : (item->isDaemon() ? 2 : 1)].items.push_back(item);
        return sections;
    }
    switch (type) {
    case extensions::ExtGroupStartupItems: {
        // The order here is the order on screen, and the numbers in the switch below index into
        // it, so the two must change together.
        std::vector<ExtItemsSection> sections{ExtItemsSection(ExtensionsLocalizable::sectionLoginItemsApplication()),
                                              ExtItemsSection(ExtensionsLocalizable::sectionLaunchAgents()),
                                              ExtItemsSection(ExtensionsLocalizable::sectionLaunchAgentsDaemons()),
                                              ExtItemsSection(ExtensionsLocalizable::sectionLoginItemsUser())};
        for (const auto &item : items) {
            // A new kind needs a case and a section of its own: an item that matches no case is
            // filed nowhere and does not appear in the list.
            switch (item->getGroupKind()) {
            case extensions::StartupItemsExtGroupItemKind::applicationLoginItem:
                sections[0].items.push_back(item);
                break;
            case extensions::StartupItemsExtGroupItemKind::launchAgent:
                sections[1].items.push_back(item);
                break;
            case extensions::StartupItemsExtGroupItemKind::systemDaemon:
                sections[2].items.push_back(item);
                break;
            case extensions::StartupItemsExtGroupItemKind::userLoginItem:
                sections[3].items.push_back(item);
                break;
            }
        }
        return sections;
    }
    case extensions::ExtGroupBrowserPlugins: {
        const auto infos = extensions::BrowsersInfo::shared();
        std::vector<ExtItemsSection> sections;
        // Grows in step with `sections`, so that the position of a browser type here is also the
        // position of its section.
        std::vector<unsigned> types;
        for (const unsigned browser : extensions::BrowserPluginExtItem::allBrowserTypes()) {
            const auto info = infos->infoForType(browser);
            // A type without an info still gets a section, with an empty title, to keep the
            // positions aligned.
            sections.emplace_back(info ? info->groupName() : QString());
            types.push_back(browser);
        }
        for (const auto &item : items) {
            // Only browser plugins of a listed type are filed; other items are left out of the
            // split.
            const auto *browserItem = dynamic_cast<const extensions::BrowserPluginExtItem *>(item.get());
            if (!browserItem)
                continue;
            const auto found = std::find(types.begin(), types.end(), unsigned(browserItem->type()));
            if (found != types.end())
                sections[size_t(found - types.begin())].items.push_back(item);
        }
        // The order the items came in does not last here: each section is sorted afresh. It
        // decides only between items with the same name and the same new mark, which `stable_sort`
        // leaves as they were.
        for (auto &section : sections) {
            // New ones first, then by name as written (case-sensitive).
            std::stable_sort(section.items.begin(), section.items.end(), [](const ExtItemPtr &a, const ExtItemPtr &b) {
                if (a->isNewest() != b->isNewest())
                    return a->isNewest();
                return a->name().compare(b->name()) < 0;
            });
        }
        return sections;
    }
    case extensions::ExtGroupInstallations: {
        std::vector<ExtItemsSection> sections{ExtItemsSection(ExtensionsLocalizable::sectionInstallationsMac()),
                                              ExtItemsSection(ExtensionsLocalizable::sectionInstallationsIOS())};
        for (const auto &item : m_group->filteredItems()) {
            // An item of another class fails the cast and is filed in section 0.
            const auto *installation = dynamic_cast<const extensions::InstallationExtItem *>(item.get());
            sections[installation && installation->isIOSInstallation() ? 1 : 0].items.push_back(item);
        }
        return sections;
    }
    default:
        // Types without a split by kind end here, and the calculator falls back to the plain list.
        return std::nullopt;
    }
}

std::vector<ExtListElement> AppDepExtensionsSortedListCalculator::flatten(const std::vector<ExtItemsSection> &sections)
{
    std::vector<ExtListElement> flat;
    ExtItemsSection::addItemsFromSections(ExtItemsSection::filterNotEmptySections(sections), flat);
    return flat;
}

std::optional<extensions::ExtGroupSortType> sortOfMenuEntry(SortMenuEntry entry)
{
    switch (entry) {
    case SortMenuEntry::newest:
        return extensions::ExtSortNewest;
    case SortMenuEntry::nameAZ:
        return extensions::ExtSortNameAscending;
    case SortMenuEntry::nameZA:
        return extensions::ExtSortNameDescending;
    case SortMenuEntry::sizeLargeToSmall:
        return extensions::ExtSortSizeDescending;
    case SortMenuEntry::sizeSmallToLarge:
        return extensions::ExtSortSizeAscending;
    case SortMenuEntry::selected:
        return extensions::ExtSortSelectedFirst;
    case SortMenuEntry::state:
        return extensions::ExtSortState;
    case SortMenuEntry::kind:
        return extensions::ExtSortKind;
    case SortMenuEntry::newestSeparator:
    case SortMenuEntry::separator:
        return std::nullopt;
    }
    // The switch has no default, so a compiler can warn when an entry is added without a case;
    // this line serves only values outside the enumeration.
    return std::nullopt;
}

QString nameOfSort(extensions::ExtGroupSortType sort)
{
    switch (sort) {
    case extensions::ExtSortSizeDescending:
        return ExtensionsLocalizable::sortMenuBySize_LargeToSmall();
    case extensions::ExtSortSizeAscending:
        return ExtensionsLocalizable::sortMenuBySize_SmallToLarge();
    case extensions::ExtSortState:
        return ExtensionsLocalizable::sortMenuByState();
    case extensions::ExtSortNameAscending:
        return ExtensionsLocalizable::sortMenuByName_AZ();
    case extensions::ExtSortNameDescending:
        return ExtensionsLocalizable::sortMenuByName_ZA();
    case extensions::ExtSortSelectedFirst:
        return ExtensionsLocalizable::sortMenuBySelected();
    case extensions::ExtSortKind:
        return ExtensionsLocalizable::sortMenuByKind();
    case extensions::ExtSortNewest:
        return ExtensionsLocalizable::sortMenuByNewest();
    default:
        // This text is also compared in `sortMenuEntryState`: an unlisted current sort gives the
        // empty text and so matches no entry that has a text.
        return {};
    }
}

SortMenuEntryState sortMenuEntryState(SortMenuEntry entry, extensions::ExtGroupSortType currentSort,
                                      const std::function<bool(extensions::ExtGroupSortType)> &isValidSort)
{
    // An empty function counts every sort as invalid; calling it would throw.
    const auto valid = [&](extensions::ExtGroupSortType sort) { return isValidSort && isValidSort(sort); };
    SortMenuEntryState state;
    const auto sort = sortOfMenuEntry(entry);
    // The mark goes by the menu text, not by the sort value, so two sorts must not share a text or
    // both of their entries would be checked. Separators have no sort and are never checked.
    state.checked = sort && nameOfSort(*sort) == nameOfSort(currentSort);
    // An entry is shown and enabled together: the cases below leave none visible but greyed out.
    auto showWhen = [&state](bool shown) {
        state.visible = shown;
        state.enabled = shown;
    };
    switch (entry) {
    case SortMenuEntry::newest:
    case SortMenuEntry::newestSeparator:
        showWhen(valid(extensions::ExtSortNewest));
        break;
    case SortMenuEntry::nameAZ:
    case SortMenuEntry::nameZA:
        // The two directions come and go as a pair: if only the ascending sort is valid, both name
        // entries are shown. The size entries work the same way.
        showWhen(valid(extensions::ExtSortNameAscending) || valid(extensions::ExtSortNameDescending));
        break;
    case SortMenuEntry::sizeLargeToSmall:
    case SortMenuEntry::sizeSmallToLarge:
        showWhen(valid(extensions::ExtSortSizeDescending) || valid(extensions::ExtSortSizeAscending));
        break;
    case SortMenuEntry::selected:
    case SortMenuEntry::state:
    case SortMenuEntry::kind:
        // `sort` has a value here because `sortOfMenuEntry` maps these three entries. An entry
        // added to this case needs a mapping there first, or an empty optional would be
        // dereferenced.
        showWhen(valid(*sort));
        break;
    case SortMenuEntry::separator:
        // Keeps the defaults of the state, visible and enabled, whichever sorts are valid.
        break;
    }
    return state;
}

} // namespace purgo
