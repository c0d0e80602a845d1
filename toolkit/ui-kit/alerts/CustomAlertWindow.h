#pragma once

#include "toolkit/cocoa/Window.h"

namespace purgo {

/// A window that can always become key and main, with an optional dark translucent background.
class CustomAlertWindow final : public Window
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomAlertWindow)

public:
    using Window::Window;

    [[nodiscard]] bool canBecomeKeyWindow() const override { return true; }
    [[nodiscard]] bool canBecomeMainWindow() const override { return true; }

    /// The vibrant dark appearance over a behind-window blur: an effect view the size of the
    /// window becomes the content view, and the former content view (if any) fills it.
    void applyVibrantDarkBackground();

    [[nodiscard]] const std::optional<QString> &appearanceName() const { return m_appearanceName; }
    static inline const QString vibrantDarkAppearanceName = QStringLiteral("NSAppearanceNameVibrantDark");

private:
    std::optional<QString> m_appearanceName;
};

} // namespace purgo
