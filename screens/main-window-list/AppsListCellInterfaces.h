#pragma once

#include "engine/apps-list/AppsListSorter.h"
#include "engine/apps/protocols/AppsContainer.h"

#include <cstdint>

namespace purgo {

class ApplicationCellView;

/// What a cell asks of the list that shows it.
class ApplicationCellHost
{
public:
    virtual ~ApplicationCellHost() = default;
    [[nodiscard]] virtual bool isApplicationsOnScreen() const = 0;
    [[nodiscard]] virtual bool isLeftoversOnScreen() const = 0;
    [[nodiscard]] virtual AppsContainerPtr getSelectedAppItem() const = 0;
    /// Whether the next check-box click on a partly ticked `item` takes every tick away.
    [[nodiscard]] virtual bool nextActionIsDeselectForContainer(const AppsContainerPtr &item) const = 0;
};

/// What a cell reports to the list.
class ApplicationCellViewDelegate
{
public:
    virtual ~ApplicationCellViewDelegate() = default;
    /// The check box was pressed; false: nothing changed, the box shows the model again.
    [[nodiscard]] virtual bool applicationCellViewPerformSelectAction(ApplicationCellView &cell) = 0;
    virtual void onApplicationCellViewShowHideButtonPressed(ApplicationCellView &cell) = 0;
    virtual void applicationCellViewHoverInAppItem(ApplicationCellView &cell, const AppsContainerPtr &item) = 0;
    virtual void applicationCellViewHoverOutAppItem(ApplicationCellView &cell, const AppsContainerPtr &item) = 0;
};

/// Told about a click below the last row.
class EmptyAreaEventHandler
{
public:
    virtual ~EmptyAreaEventHandler() = default;
    virtual void didClickOnEmptyArea() = 0;
};

/// What the display controller asks of the list controller.
class AppsListDataDisplayControllerDelegate
{
public:
    virtual ~AppsListDataDisplayControllerDelegate() = default;
    [[nodiscard]] virtual bool isLeftoversOnScreen() const = 0;
    /// Cells report to and ask the list controller.
    [[nodiscard]] virtual ApplicationCellHost *cellHost() = 0;
    [[nodiscard]] virtual ApplicationCellViewDelegate *cellDelegate() = 0;
    virtual void onOutlineViewSelectionIsChanging() = 0;
    virtual void onOutlineViewSelectionDidChange() = 0;
};

/// What the sort menu asks of the list controller, which owns the state and rebuilds the list.
class AppsListSortMenuControllerDelegate
{
public:
    virtual ~AppsListSortMenuControllerDelegate() = default;
    /// 7 while newest-first is on.
    [[nodiscard]] virtual SORT_TYPE currentSortTypeForSortMenu() const = 0;
    virtual void onSortMenuControllerChangedSortType(SORT_TYPE sort) = 0;
    virtual void onSortMenuControllerChangedFilterState(std::int32_t state) = 0;
    virtual void onSortMenuControllerChangedSortByUnusedState() = 0;
    [[nodiscard]] virtual bool appsListSortControllerGetSortByUnusedState() const = 0;
    virtual void onSortMenuControllerChangedSortBySelectedState() = 0;
    [[nodiscard]] virtual bool appsListSortControllerGetSortBySelectedState() const = 0;
    [[nodiscard]] virtual std::int32_t currentFilterState() const = 0;
    [[nodiscard]] virtual bool canSortByNewest() const = 0;
    [[nodiscard]] virtual bool appsLisSortControllerCanFilderByIncompatibleApps() const = 0;
};

} // namespace purgo
