/*
 * Answers the settings whose storage lies in other classes by forwarding to them, and resets the
 * whole group in one call. The sort setters pass a number on after `isValidSort` has accepted it.
 * The reset combines direct calls with hooks that other code supplies, so a step without a hook is
 * skipped.
 */
#include "engine/shell-core/ShellSettings.h"

#include "engine/apps-list/AppsList.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/leftovers-engine/SubdomainsSearcher.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "engine/removal-tasks/CustomBashScript.h"

namespace purgo {
namespace {

void runHook(const std::function<void()> &hook)
{
    if (hook)
        hook();
}

} // namespace

int ShellSettings::appsSortType() { return int(AppsList::appsSortType()); }
void ShellSettings::setAppsSortType(int sort)
{
    if (isValidSort(sort))
        AppsList::setAppsSortType(SORT_TYPE(sort));
}

int ShellSettings::remainsSortType() { return int(AppsList::remainsSortType()); }
void ShellSettings::setRemainsSortType(int sort)
{
    if (isValidSort(sort))
        AppsList::setRemainsSortType(SORT_TYPE(sort));
}

bool ShellSettings::isValidSort(int sort)
{
    // The excluded kind lies inside the range, so the two bounds alone would let it through: 6 and
    // 8 pass, 7 does not. The setters rely on this test before they cast to `SORT_TYPE`.
    return sort >= DisplaySort::sizeLargeToSmall && sort <= DisplaySort::permissionsLeastFirst && sort != DisplaySort::newestFirst;
}

std::shared_ptr<SkipListManager> ShellSettings::skipListManager() { return SkipListManager::shared(); }
std::shared_ptr<SkipLeftoversManager> ShellSettings::skipLeftoversManager() { return SkipLeftoversManager::shared(); }

// `list` must stay declared before the item pointer: members are built in declaration order, and
// this initializer already adds to the list.
ShellSettings::Settings::Settings()
    : showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert(
          list.add(CustomBashScript::ShowPrefPaneWarningKey, true, {.live = true, .resetsWithAll = true}))
{
}

const ShellSettings::Settings &ShellSettings::settings()
{
    static const Settings settings;
    return settings;
}

void ShellSettings::resetSettingsToDefault()
{
    // Held by value, so the steps below all use the set of hooks that was current at the start.
    const ShellResetHooks hooks = ShellResetHooks::current();
    AnalyticsDefaults().setSendAnonymousData(true);
    skipListManager()->reset();
    if (const auto leftovers = skipLeftoversManager()) {
        leftovers->reset();
        leftovers->synchronize();
    }
    runHook(hooks.clearExtensionSkipList);
    ShellDefaults::settings().list.resetToDefaults();
    // This list is separate from the one in `ShellDefaults`; resetting one leaves the other as it
    // was.
    settings().list.resetToDefaults();
    runHook(hooks.showNewsAutomatically);
    PreferencesModel::shared()->reset();
    runHook(hooks.resetMainWindowFrame);
    runHook(hooks.forgetPromotionWindowPositions);
    runHook(hooks.resetExtensionGroupsSortKinds);
    SubdomainsSearcher::shared()->resetAllFilesCaches();
}

} // namespace purgo
