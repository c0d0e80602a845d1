#pragma once

#include <QtWidgets/QWidget>

#include <functional>

namespace purgo {

/// The window of the applications screen's small help popup: it may become the active window,
/// and it closes itself whenever it stops being active; 0.1 seconds later the popup's controller
/// learns that the popup is no longer shown.
class AllowRemovingWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AllowRemovingWindow)

public:
    explicit AllowRemovingWindow(QWidget *parent = nullptr);

    [[nodiscard]] static bool canBecomeKeyWindow() { return true; }
    [[nodiscard]] static bool canBecomeMainWindow() { return true; }

    /// Tells the help popup's controller whether the popup shows (the applications screen sets
    /// it; by default nothing is told).
    static void setVisibilityHandler(std::function<void(bool visible)> handler);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasVisibilityHandler();

    /// The delay between closing and telling the controller.
    static constexpr int changeVisibilityDelayMs = 100;

protected:
    void changeEvent(QEvent *event) override;

private:
    void windowDidResignKey();
    static void changeVisibility();
};

} // namespace purgo
