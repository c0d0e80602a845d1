#pragma once

#include "engine/apps/protocols/ScreenState.h"

#include <cstdint>
#include <optional>

namespace purgo {

/// The entries of the main window's left menu, top to bottom (the advertisement entry is not a
/// row of the menu's table but has its own screen).
enum LeftMenuItem : std::int32_t {
    LeftMenuItemApplications = 0,
    LeftMenuItemStartupPrograms = 1,
    LeftMenuItemExtensions = 2,
    LeftMenuItemRemains = 3,
    LeftMenuItemUpdater = 4,
    LeftMenuItemAdvertisement = 5,
};

/// The entry of a raw value 0 to 5; none for anything else.
[[nodiscard]] std::optional<LeftMenuItem> leftMenuItemFromRawValue(std::int64_t value);

/// The screen a left-menu entry shows. Items and screens map through one table that is its own
/// inverse: 1 and 3 swap, 2, 4 and 5 stay, every other value gives the applications (0).
[[nodiscard]] ScreenState convertToScreenStateFromSwitcherElementType(std::int64_t item);
/// The left-menu entry of a screen, by the same table.
[[nodiscard]] LeftMenuItem convertScreenStateToLeftMenuItem(std::int64_t state);

} // namespace purgo
