/*
 * Turns a plain list of entries into a tree for display: a root whose children are titled
 * sections, or the entries themselves when there is nothing to divide by. A build asks the factory
 * for a divider, groups the entries by the title it gives them, and lets the divider's title order
 * decide the order of the sections. Section objects are kept by title between builds, so a new
 * build refills sections that an earlier root may still point to.
 */
#include "engine/main-window-core/SortedAppsListBuilder.h"

#include "engine/main-window-core/DividerFactory.h"

#include <algorithm>

namespace purgo {

AppsListItemPtr RootAppsListItem::displayChildAtIndex(std::int64_t index) const
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.at(index);
}

bool RootAppsListItem::containsItem(const AppsListItemPtr &item) const
{
    // Compares pointers among the direct children only, so an entry inside a section is not found.
    return item && std::any_of(m_items.cbegin(), m_items.cend(), [&](const AppsListItemPtr &own) { return own == item; });
}

void RootAppsListItem::addViewListener(const std::shared_ptr<AppsListItemViewListener> &listener)
{
    if (m_viewListeners)
        m_viewListeners->add(listener);
}

void RootAppsListItem::removeViewListener(const std::shared_ptr<AppsListItemViewListener> &listener)
{
    if (m_viewListeners)
        m_viewListeners->remove(listener);
}

RootAppsListItemPtr SortedAppsListBuilder::build(const QList<AppsContainerPtr> &items, bool separateBeSelected,
                                                 bool separateByUnused, std::int32_t sortType,
                                                 std::function<bool(const AppsContainerPtr &)> isNewest)
{
    QList<AppsListItemPtr> sections;
    if (const std::unique_ptr<SectionsDivider> divider =
            DividerFactory::divider(sortType, separateBeSelected, separateByUnused, std::move(isNewest))) {
        QHash<QString, QList<AppsContainerPtr>> grouped;
        for (const AppsContainerPtr &item : items) {
            // Grouping is by title, not by key, so entries that fall back to a default title join
            // the section of that name. The reference is used up before the next lookup, which may
            // rehash the table and invalidate it.
            QList<AppsContainerPtr> &group = grouped[divider->sectionTitleFor(item)];
            if (group.isEmpty())
                group.reserve(10);
            group.append(item);
        }
        divider->enumerateSectionTitles([&](const QString &title) {
            const auto found = grouped.find(title);
            if (found == grouped.end())
                return; // no empty sections
            QList<AppsContainerPtr> entries = std::move(found.value());
            // With the group taken out, a title that is enumerated twice still yields one section.
            grouped.erase(found);
            // Outside this branch, or when the sorter returns nothing, the entries keep the order
            // of the input.
            if (separateBeSelected) {
                if (std::optional<QList<AppsContainerPtr>> sorted = m_sorter.sortApps(entries, sortType))
                    entries = std::move(*sorted);
            }
            AppsListSectionPtr &section = m_sections[title];
            if (section)
                section->clearItems();
            else
                section = AppsListSection::make(title);
            section->append(QList<AppsListItemPtr>(entries.cbegin(), entries.cend()));
            sections.append(section);
        });
    }
    // Reached without a divider, and also with one when the input is empty; the entries then stand
    // directly under the root in input order.
    if (sections.isEmpty())
        return std::make_shared<RootAppsListItem>(QList<AppsListItemPtr>(items.cbegin(), items.cend()));
    return std::make_shared<RootAppsListItem>(std::move(sections));
}

} // namespace purgo
