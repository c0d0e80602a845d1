#pragma once

namespace purgo::helper {

/// What the helper window asks of the features manager.
class HelperWCDelegate
{
public:
    virtual ~HelperWCDelegate() = default;
    /// The Rescan item: a full rescan, not silent, unless one runs.
    virtual void rescan() = 0;
    [[nodiscard]] virtual bool isFullRescanning() const = 0;
};

} // namespace purgo::helper
