#pragma once

#include "foundation/preferences/ShellDefaults.h"

namespace purgo {

/// The do-not-show-again settings of the application's recurring questions, in the standard suite.
/// Both go back to their defaults with the reset of all settings; the default-application notice's
/// is one of the shell's settings (`ShellDefaults`).
class AlertPreferences final
{
public:
    AlertPreferences() = delete;

    struct Settings
    {
        PreferenceItemList list;
        /// Ask to rescan after files were restored.
        const PreferenceItem<bool>::Ptr showRescanAlert =
            list.add(QStringLiteral("h_restoration_pk_show_rescan_alert"), true, {.resetsWithAll = true});
    };
    /// Made on first use, kept for the process.
    [[nodiscard]] static const Settings &settings();

    /// "h_restoration_pk_show_rescan_alert", default true.
    [[nodiscard]] static const PreferenceItem<bool>::Ptr &showRescanAlert() { return settings().showRescanAlert; }
    /// "KEY_dontShowAlertForDefaultApplicationChanged", default false.
    [[nodiscard]] static const PreferenceItem<bool>::Ptr &dontShowAlertForChangeDefaultApplication()
    {
        return ShellDefaults::settings().dontShowAlertForChangeDefaultApplication;
    }
};

} // namespace purgo
