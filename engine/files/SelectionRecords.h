#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace purgo {

/// How many items of one category (applications, leftovers, extensions or updates) are
/// selected for removal, and their total size in bytes. A plain value.
struct CategorySelectionInfo
{
    bool isApplications = false;
    bool isUpdates = false;
    std::int64_t count = 0;
    std::int64_t size = 0;

    /// Nothing selected: both the count and the size are 0.
    [[nodiscard]] bool isEmpty() const { return count == 0 && size == 0; }
};

/// A named section of a list of items. Flattened, a section's name stands before its items; the
/// rows of a flat list are made from a name or an item.
///
///     std::vector<std::variant<QString, ExtItemPtr>> rows;
///     ItemsSection<ExtItemPtr>::addItemsFromSections(ItemsSection<ExtItemPtr>::filterNotEmptySections(sections), rows);
template<typename Item>
class ItemsSection final
{
public:
    /// `initWithName:`; none for a section without a header.
    explicit ItemsSection(std::optional<QString> name = std::nullopt, std::vector<Item> items = {})
        : items(std::move(items)), m_name(std::move(name))
    {
    }

    [[nodiscard]] const std::optional<QString> &name() const { return m_name; }
    std::vector<Item> items;

    void add(Item item) { items.push_back(std::move(item)); }
    /// Appends the name (when present) as one row, then every item in order.
    template<typename Row>
    void addItemsTo(std::vector<Row> &array) const
    {
        if (m_name)
            array.emplace_back(*m_name);
        array.insert(array.end(), items.begin(), items.end());
    }

    /// The sections that hold at least one item, in order.
    [[nodiscard]] static std::vector<ItemsSection> filterNotEmptySections(const std::vector<ItemsSection> &sections)
    {
        std::vector<ItemsSection> kept;
        for (const ItemsSection &section : sections) {
            if (!section.items.empty())
                kept.push_back(section);
        }
        return kept;
    }
    template<typename Row>
    static void addItemsFromSections(const std::vector<ItemsSection> &sections, std::vector<Row> &array)
    {
        for (const ItemsSection &section : sections)
            section.addItemsTo(array);
    }

private:
    std::optional<QString> m_name;
};

} // namespace purgo
