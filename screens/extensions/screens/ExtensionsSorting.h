#pragma once

#include "engine/extensions/model/ExtGroup.h"
#include "engine/files/SelectionRecords.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <variant>
#include <vector>

/// The orders and sections of an extension group's items as the extensions and startup-programs
/// screens show them: the flat list of section titles and items, and the sort menu's rules.
namespace purgo {

using ExtItemPtr = std::shared_ptr<extensions::GenericExtItem>;

/// One row of a flat list: a section title or an item.
using ExtListElement = std::variant<QString, ExtItemPtr>;
/// The items that were filed under the newest section since the last rescan (by identity).
using WereNewestSet = std::unordered_set<ExtItemPtr>;

/// A titled run of items.
using ExtItemsSection = ItemsSection<ExtItemPtr>;

/// Builds the flat list a group shows under its sort type: for the sorts by size, selection and
/// kind its sections (empty ones dropped), each title before its items; for the newest sort a
/// "Newest Items" section first, then the sections of the group's default sort (of the kind sort
/// when that default has none); for the other sorts the sorted items alone. One calculator per
/// sorting pass.
///
///     WereNewestSet wereNewest;
///     const auto rows = AppDepExtensionsSortedListCalculator(group).calculateGroupCellsSortedArrayWithWereNewest(wereNewest);
class AppDepExtensionsSortedListCalculator final
{
public:
    explicit AppDepExtensionsSortedListCalculator(extensions::GenericExtGroupPtr group);

    /// Under the newest sort, every newest item filed under the newest section joins `wereNewest`,
    /// and the members of `wereNewest` stay filed there.
    [[nodiscard]] std::vector<ExtListElement> calculateGroupCellsSortedArrayWithWereNewest(WereNewestSet &wereNewest);

    /// 0, 1: by size; 5: by selection; 6: by kind; none for other sorts or an unknown kind split.
    [[nodiscard]] std::optional<std::vector<ExtItemsSection>> separateItemsInSections(const std::vector<ExtItemPtr> &items,
                                                                                      extensions::ExtGroupSortType sort) const;
    [[nodiscard]] static std::vector<ExtItemsSection> separateItemsInSectionBySelection(const std::vector<ExtItemPtr> &items);
    /// Bounds in decimal bytes belong to the upper section; descending reverses the sections.
    [[nodiscard]] static std::vector<ExtItemsSection> separateItemsInSectionsBySize(const std::vector<ExtItemPtr> &items,
                                                                                    bool ascending);
    [[nodiscard]] std::optional<std::vector<ExtItemsSection>> separateItemsInSectionsByKind(const std::vector<ExtItemPtr> &items) const;

    /// The sections with items, flattened: each title, then its items.
    [[nodiscard]] static std::vector<ExtListElement> flatten(const std::vector<ExtItemsSection> &sections);

private:
    extensions::GenericExtGroupPtr m_group;
    std::vector<ExtItemPtr> m_extGroupItems;
};

/// The entries of the sort menu, in menu order.
enum class SortMenuEntry { newest, newestSeparator, nameAZ, nameZA, sizeLargeToSmall, sizeSmallToLarge, separator, selected, state, kind };

/// What one entry looks like when the menu opens.
struct SortMenuEntryState
{
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    friend bool operator==(const SortMenuEntryState &, const SortMenuEntryState &) = default;
};

/// The menu's validation as a pure function of the entry, the current sort and which sorts are
/// valid: the newest entry (and the separator after it) only for a valid newest sort; each name
/// or size entry while either of its two sorts is valid; selected, state and kind by their own
/// sort; the check mark on the entry of the current sort.
[[nodiscard]] SortMenuEntryState sortMenuEntryState(SortMenuEntry entry, extensions::ExtGroupSortType currentSort,
                                                    const std::function<bool(extensions::ExtGroupSortType)> &isValidSort);
/// The sort an entry sets; none for the separators.
[[nodiscard]] std::optional<extensions::ExtGroupSortType> sortOfMenuEntry(SortMenuEntry entry);
/// The menu entry text of a sort ("Newest", "Name: A to Z", ...); the empty text for other values.
[[nodiscard]] QString nameOfSort(extensions::ExtGroupSortType sort);

} // namespace purgo
