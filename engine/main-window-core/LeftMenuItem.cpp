/*
 * Checks raw menu values and converts entries to screens and back through one shared switch, so
 * the two directions cannot drift apart.
 */
#include "engine/main-window-core/LeftMenuItem.h"

namespace purgo {

namespace {

/// The one table behind both directions; it is its own inverse.
std::int64_t swapItemAndScreen(std::int64_t value)
{
    switch (value) {
    case 1:
        return 3;
    case 3:
        return 1;
    case 2:
    case 4:
    case 5:
        return value;
    default:
        // Both 0 and unlisted values such as 7 end here, so the conversion to a menu entry yields
        // 0 to 5 for any input.
        return 0;
    }
}

} // namespace

std::optional<LeftMenuItem> leftMenuItemFromRawValue(std::int64_t value)
{
    if (value < LeftMenuItemApplications || value > LeftMenuItemAdvertisement)
        return std::nullopt;
    return static_cast<LeftMenuItem>(value);
}

ScreenState convertToScreenStateFromSwitcherElementType(std::int64_t item)
{
    return static_cast<ScreenState>(swapItemAndScreen(item));
}

LeftMenuItem convertScreenStateToLeftMenuItem(std::int64_t state)
{
    return static_cast<LeftMenuItem>(swapItemAndScreen(state));
}

} // namespace purgo
