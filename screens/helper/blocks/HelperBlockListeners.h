#pragma once

#include <set>

namespace purgo::helper {

/// What the block view tells its presenter.
class HelperDefaultBlockVCListener
{
public:
    virtual ~HelperDefaultBlockVCListener() = default;
    virtual void onBlockViewWillDisappear() = 0;
    virtual void onBlockExpanded() = 0;
    virtual void onHideAllNewLabels() = 0;
    virtual void onRowsScrolledOut(const std::set<int> &rows) = 0;
};

/// Told whenever the action button's state changes (the row that shows it).
class HelperActionButtonDelegate
{
public:
    enum class ButtonState { none, hover, pressed };
    virtual ~HelperActionButtonDelegate() = default;
    virtual void actionButtonStateDidChange(ButtonState state) = 0;
};

/// Told which rows were visible and have been scrolled out of view.
class ScrolledRowsTrackerDelegate
{
public:
    virtual ~ScrolledRowsTrackerDelegate() = default;
    virtual void rowsDidScrollOut(const std::set<int> &rows) = 0;
};

} // namespace purgo::helper
