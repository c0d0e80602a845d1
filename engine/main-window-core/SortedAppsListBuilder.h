#pragma once

#include "engine/main-window-core/AppsListSection.h"
#include "engine/apps-list/AppsListSorter.h"
#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace purgo {

class RootAppsListItem;
using RootAppsListItemPtr = std::shared_ptr<RootAppsListItem>;

/// The invisible root of the applications list: its children are the sections, or the entries
/// themselves when the list is flat. It cannot be selected and is always expanded unless told
/// otherwise (without notice).
class RootAppsListItem final : public AppsListItem
{
public:
    RootAppsListItem() = default;
    explicit RootAppsListItem(QList<AppsListItemPtr> items) : m_items(std::move(items)) {}

    void add(const AppsListItemPtr &item) { m_items.append(item); }
    [[nodiscard]] const QList<AppsListItemPtr> &items() const { return m_items; }

    // AppsListItem
    [[nodiscard]] bool isSelectableObject() const override { return false; }
    [[nodiscard]] bool isExpanded() const override { return m_isExpanded; }
    void setIsExpanded(bool expanded) override { m_isExpanded = expanded; }
    [[nodiscard]] std::int64_t displayCountOfChildren() const override { return m_items.size(); }
    [[nodiscard]] AppsListItemPtr displayChildAtIndex(std::int64_t index) const override;
    /// This very object is among the items.
    [[nodiscard]] bool containsItem(const AppsListItemPtr &item) const override;
    [[nodiscard]] std::shared_ptr<ViewListeners> viewListeners() const override { return m_viewListeners; }
    void setViewListeners(std::shared_ptr<ViewListeners> listeners) override { m_viewListeners = std::move(listeners); }
    void addViewListener(const std::shared_ptr<AppsListItemViewListener> &listener) override;
    void removeViewListener(const std::shared_ptr<AppsListItemViewListener> &listener) override;

private:
    std::shared_ptr<ViewListeners> m_viewListeners = std::make_shared<ViewListeners>();
    QList<AppsListItemPtr> m_items;
    bool m_isExpanded = true;
};

/// Turns the filtered, sorted entries of the applications list into its tree: the sections the
/// divider for the sort and the separation switches names, in the divider's order, each with its
/// entries, or the entries flat when there is no divider or no section got an entry. Section
/// objects are kept by title across builds, so a section keeps its identity, expansion and row
/// views when the list is rebuilt.
///
///     SortedAppsListBuilder builder;   // one per list presenter
///     const auto root = builder.build(entries, false, false, DisplaySort::verifiedFirst);
///
/// Main thread only.
class SortedAppsListBuilder final
{
public:
    SortedAppsListBuilder() = default;

    /// `buildWithItems:separateBeSelected:separateByUnused:sortType:`. Entries whose section the
    /// divider never lists are left out; with `separateBeSelected` each section is sorted again by
    /// `sortType`, otherwise entries keep the input order.
    /// `isNewest` says which entries the newest sort puts in its first section (see
    /// `DividerFactory`).
    [[nodiscard]] RootAppsListItemPtr build(const QList<AppsContainerPtr> &items, bool separateBeSelected,
                                            bool separateByUnused, std::int32_t sortType,
                                            std::function<bool(const AppsContainerPtr &)> isNewest = {});

    /// Every section made so far, by title.
    [[nodiscard]] const QHash<QString, AppsListSectionPtr> &sections() const { return m_sections; }

private:
    QHash<QString, AppsListSectionPtr> m_sections;
    AppsListSorter m_sorter;
};

} // namespace purgo
