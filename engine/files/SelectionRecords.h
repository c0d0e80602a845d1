#pragma once

#include <QtCore/QString>

#include <any>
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

/// A named section of a list of items. Flattened, a section's name stands before its items.
///
///     std::vector<std::any> rows;
///     ItemsSection::addItemsFromSections(ItemsSection::filterNotEmptySections(sections), rows);
class ItemsSection final
{
public:
    /// `initWithName:`; none for a section without a header.
    explicit ItemsSection(std::optional<QString> name = std::nullopt) : m_name(std::move(name)) {}

    [[nodiscard]] const std::optional<QString> &name() const { return m_name; }
    std::vector<std::any> items;

    void add(std::any item) { items.push_back(std::move(item)); }
    /// Appends the name (when present) as one element, then every item in order.
    void addItemsTo(std::vector<std::any> &array) const;

    /// The sections that hold at least one item, in order.
    [[nodiscard]] static std::vector<ItemsSection> filterNotEmptySections(const std::vector<ItemsSection> &sections);
    static void addItemsFromSections(const std::vector<ItemsSection> &sections, std::vector<std::any> &array);

private:
    std::optional<QString> m_name;
};

} // namespace purgo
