#include "foundation/preferences/AlertPreferences.h"

namespace purgo {

const PreferenceItem<bool>::Ptr &AlertPreferences::showRescanAlert()
{
    static const PreferenceItem<bool>::Ptr item =
        PreferenceItem<bool>::make(QStringLiteral("h_restoration_pk_show_rescan_alert"), true);
    return item;
}

const PreferenceItem<bool>::Ptr &AlertPreferences::dontShowAlertForChangeDefaultApplication()
{
    static const PreferenceItem<bool>::Ptr item =
        PreferenceItem<bool>::make(QStringLiteral("KEY_dontShowAlertForDefaultApplicationChanged"), false);
    return item;
}

} // namespace purgo
