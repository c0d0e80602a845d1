/*
 * Builds the alert settings once, even when threads race to the first call.
 */
#include "foundation/preferences/AlertPreferences.h"

namespace purgo {

const AlertPreferences::Settings &AlertPreferences::settings()
{
    static const Settings settings;
    return settings;
}

} // namespace purgo
