#pragma once

#include "toolkit/common-controls/CommonControlsBundle.h"

namespace purgo {

/// The alert package's resource bundle, "TQAlert_TQAlert.bundle" (its text table
/// "TQCustomAlertWindowLocalizable"); every program carries it in its resources folder.
class TQAlertBundle final
{
public:
    [[nodiscard]] static TQPackageResourceBundle &shared();
    [[nodiscard]] static platform::BundlePtr resourceBundle() { return shared().resourceBundle(); }

    /// The default title of the do-not-show-again checkbox: one space, then the localised label.
    [[nodiscard]] static QString defaultSuppressionButtonTitle();
};

} // namespace purgo
