#pragma once

#include <optional>

namespace purgo::platform {

/// Whether the display composites the windows: draws the see-through parts of a translucent
/// window over what lies beneath it. On X11 that is whether the screen's compositing-manager
/// selection ("_NET_WM_CM_S<screen>") has an owner; without one, a translucent window's clear
/// pixels show black. Other window systems always composite, and without a display nothing is
/// drawn at all: both answer true. GUI thread, once the application object exists.
class Compositor final
{
public:
    Compositor() = delete;

    /// Asks the display now (one round trip on X11).
    [[nodiscard]] static bool isCompositing();
    /// Replaces the display's answer (tests); none asks the display again.
    static void setAnswerForTesting(std::optional<bool> answer);
};

} // namespace purgo::platform
