#pragma once

#include "screens/onboarding/MultitabOverlay.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace purgo {

class ApplicationsVC;

/// The how-to-use tour: eight pages over the main window, built from the window's live controls
/// (the left menu's rows, the applications list and its controls, the right panel and the Remove
/// button), shown one at a time by the multi-page overlay. Every show records that the tour was
/// shown. No command of the program opens it; a host does so:
///
///     HowToUseAppOverlayVC tour(screen);            // the main window's applications screen
///     tour.showOverlayOnView(screen->view());
class HowToUseAppOverlayVC final : public MultitabOverlayVC
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HowToUseAppOverlayVC)

public:
    /// "HowToUseAppOverlayVC::hasEverBeenShownKey" of the standard user defaults.
    [[nodiscard]] static QString hasEverBeenShownKey() { return QStringLiteral("HowToUseAppOverlayVC::hasEverBeenShownKey"); }
    [[nodiscard]] static bool hasEverBeenShown();
    static void setHasEverBeenShown(bool shown);

    /// The pages of `controller`'s window. Its left menu and applications list must exist.
    explicit HowToUseAppOverlayVC(const std::shared_ptr<ApplicationsVC> &controller);

    using MultitabOverlayVC::showOverlayOnView;
    /// The container as every overlay shows, then the flag stored (also when a sheet kept the
    /// tour from showing).
    void showOverlayOnView(QWidget *view, bool animated) override;

private:
    [[nodiscard]] static std::vector<std::unique_ptr<OverlayVC>> makePages(const std::shared_ptr<ApplicationsVC> &controller);
};

} // namespace purgo
