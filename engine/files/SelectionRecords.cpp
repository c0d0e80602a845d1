#include "engine/files/SelectionRecords.h"

namespace purgo {

void ItemsSection::addItemsTo(std::vector<std::any> &array) const
{
    if (m_name)
        array.emplace_back(*m_name);
    array.insert(array.end(), items.begin(), items.end());
}

std::vector<ItemsSection> ItemsSection::filterNotEmptySections(const std::vector<ItemsSection> &sections)
{
    std::vector<ItemsSection> kept;
    for (const ItemsSection &section : sections) {
        if (!section.items.empty())
            kept.push_back(section);
    }
    return kept;
}

void ItemsSection::addItemsFromSections(const std::vector<ItemsSection> &sections, std::vector<std::any> &array)
{
    for (const ItemsSection &section : sections)
        section.addItemsTo(array);
}

} // namespace purgo
