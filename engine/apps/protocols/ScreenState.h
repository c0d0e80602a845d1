#pragma once

#include <cstdint>

namespace purgo {

/// The screens of the main window. The number is also the section number that the launch
/// argument, the URL handler and the menu-bar helper use; widget packages below the main window
/// take the raw number.
enum ScreenState : std::uint32_t {
    ScreenStateApplications = 0,
    ScreenStateRemains = 1,
    ScreenStateExtensions = 2,
    ScreenStateStartupItems = 3,
    ScreenStateUpdater = 4,
    ScreenStateAdvertisement = 5,
};

} // namespace purgo
