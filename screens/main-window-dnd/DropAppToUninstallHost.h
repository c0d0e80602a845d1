#pragma once

#include <QtCore/QRect>

namespace purgo {

class DropAppView;

/// The screen a drop lands on: it builds the overlay that fits what it shows.
class DropAppToUninstallHost
{
public:
    virtual ~DropAppToUninstallHost() = default;
    /// The overlay for the current screen over `frame` (the host view's coordinates); `isInnerDnD`
    /// when a row of the applications list is dragged. Null: no overlay, nothing can be dropped.
    [[nodiscard]] virtual DropAppView *buildDnDViewForCurrentStateInFrame(const QRect &frame, bool isInnerDnD) = 0;
    /// While the onboarding overlay shows, no drop overlay appears.
    [[nodiscard]] virtual bool isOverlayVisible() const = 0;
};

} // namespace purgo
