#pragma once

#include "foundation/preferences/AppAppearanceManager.h"

#include <QtGui/QPalette>

namespace purgo {

/// Applies the appearance choice to the running application through its palette: a light or a
/// dark palette, or, for `automatic`, the palette the application had when the applier was made
/// (the system's). Views that follow the appearance (`AppearanceObserver`) see the change.
/// GUI thread only; needs a GUI application.
class PaletteAppearanceApplier final : public AppearanceApplier
{
public:
    PaletteAppearanceApplier();

    void applyAppearance(AppAppearanceType type) override;

    [[nodiscard]] static QPalette lightPalette();
    [[nodiscard]] static QPalette darkPalette();
    [[nodiscard]] const QPalette &startPalette() const { return m_startPalette; }

private:
    QPalette m_startPalette;
};

} // namespace purgo
