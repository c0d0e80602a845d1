#include "programs/purgo/wiring/PreferencesWiring.h"

#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "platform/DistributedNotificationCenter.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "screens/preferences/TQPreferencesPresenter.h"

namespace purgo {

void wirePreferences()
{
    static bool wired = false;
    if (wired)
        return;
    wired = true;

    AppAppearanceManager &appearance = AppAppearanceManager::shared();
    appearance.setApplier(std::make_shared<PaletteAppearanceApplier>());
    appearance.setAnnouncer(
        [](const QString &name) { static_cast<void>(platform::DistributedNotificationCenter::defaultCenter().post(name)); });
    // Without a suite a choice is applied but not kept; the stored one applies before the first window.
    appearance.prepareBeforeAppWindowAppearsWithUserDefaults(UserDefaultsSettings::appGroupDefaults());

    PreferencesWCNib::registerProgramTabViews();
}

} // namespace purgo
