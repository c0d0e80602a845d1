#pragma once

#include "foundation/preferences/ShellDefaults.h"

#include <memory>

namespace purgo {

class SkipListManager;
class SkipLeftoversManager;

/// The shell settings whose keys belong to classes above the settings library, answered through
/// those classes (so no key is defined twice), and the reset of every shell setting. The other
/// keys are `ShellDefaults`'. Called on the main thread.
class ShellSettings final
{
public:
    ShellSettings() = delete;

    /// "KEY_appsSortType_1" / "KEY_appsSortType_remains": the stored kind when it lies in 0 to
    /// 11 and is not 7, else 2. The setters ignore any other kind.
    [[nodiscard]] static int appsSortType();
    static void setAppsSortType(int sort);
    [[nodiscard]] static int remainsSortType();
    static void setRemainsSortType(int sort);
    [[nodiscard]] static bool isValidSort(int sort);

    /// The one skip list of applications ("KEY_skip_applications" is read and erased by it).
    [[nodiscard]] static std::shared_ptr<SkipListManager> skipListManager();
    /// The one skip list of leftovers, over "KEY_skip_leftovers".
    [[nodiscard]] static std::shared_ptr<SkipLeftoversManager> skipLeftoversManager();

    /// The settings declared here, in the order the reset walks them.
    struct Settings
    {
        PreferenceItemList list;
        /// The shell tasks' warning before they open the privacy pane; the tasks read and clear
        /// the key themselves.
        const PreferenceItem<bool>::Ptr showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert;
        Settings();
    };
    /// Made on first use, kept for the process.
    [[nodiscard]] static const Settings &settings();

    /// "showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert", default true.
    [[nodiscard]] static bool showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert()
    {
        return settings().showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert->value();
    }
    static void setShowOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert(bool show)
    {
        settings().showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert->setValue(show);
    }

    /// Every shell setting back to its default, in this order: statistics on; the skip lists of
    /// applications, leftovers and extensions emptied; the settings of `ShellDefaults` and of
    /// this class that reset with all (removal mode to the Trash, result window on, the Finder
    /// confirmation, hidden-files, alias, remove-from-notification, default-application and
    /// grant-access notices shown again); automatic news on;
    /// the preferences model reset; the main window's frame, the promotion windows' positions
    /// and the extension groups' sort kinds back to their defaults; the nested-application
    /// caches cleared. The steps that belong to higher screens run through `ShellResetHooks`.
    static void resetSettingsToDefault();
};

} // namespace purgo
