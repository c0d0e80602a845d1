#pragma once

#include "foundation/preferences/PreferenceItem.h"

namespace purgo {

/// The do-not-show-again settings of the application's recurring questions, in the standard suite.
class AlertPreferences final
{
public:
    AlertPreferences() = delete;

    /// "h_restoration_pk_show_rescan_alert", default true: ask to rescan after files were restored.
    [[nodiscard]] static const PreferenceItem<bool>::Ptr &showRescanAlert();
    /// "KEY_dontShowAlertForDefaultApplicationChanged", default false: skip the notice that the
    /// default application of a file extension changed.
    [[nodiscard]] static const PreferenceItem<bool>::Ptr &dontShowAlertForChangeDefaultApplication();
};

} // namespace purgo
