#pragma once

namespace purgo {

/// What the remains picture's select-all checkbox needs of the leftovers list: how much of it
/// is selected, the filtered-out leftovers included, and selecting or deselecting all of it.
/// The applications list's controller implements it.
class RemainsSelectionList
{
public:
    virtual ~RemainsSelectionList() = default;

    /// Every leftover is selected, also those the filter hides.
    [[nodiscard]] virtual bool areAllRemainsSelectedIncludedInvisible() const = 0;
    [[nodiscard]] virtual bool isAllDeselected() const = 0;
    [[nodiscard]] virtual bool isAllSelected() const = 0;
    [[nodiscard]] virtual bool hasInvisibleNotSelectedRemains() const = 0;
    virtual void selectAllApplications() = 0;
    virtual void deselectAllApplications() = 0;
};

} // namespace purgo
