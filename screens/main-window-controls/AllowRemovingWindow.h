#pragma once

#include "screens/main-window-controls/FloatingWindows.h"

#include <functional>

namespace purgo {

/// The window of the help bubble (`AppGroupHelpWC`): it becomes key when shown and closes itself
/// at once whenever it stops being key; 0.1 seconds later the bubble's controller learns that the
/// bubble is no longer shown.
class AllowRemovingWindow final : public internal::FloatingToolWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AllowRemovingWindow)

public:
    explicit AllowRemovingWindow(QWidget *parent = nullptr);

    /// Tells the help bubble's controller whether the bubble shows (the start-up wiring sets it;
    /// by default nothing is told).
    static void setVisibilityHandler(std::function<void(bool visible)> handler);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasVisibilityHandler();

    /// The delay between closing and telling the controller.
    static constexpr int changeVisibilityDelayMs = 100;

private:
    void windowDidResignKey();
    static void changeVisibility();
};

} // namespace purgo
