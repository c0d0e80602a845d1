#pragma once

#include "foundation/preferences/PreferenceItem.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>

namespace purgo {

/// The steps of the reset of all settings that belong to models and screens above the holders;
/// each is a no-op until its owner sets it in the start-up wiring.
struct ShellResetHooks
{
    /// The automatic news window back on (`setIsNeedShowNewsAutomatically:` YES).
    std::function<void()> showNewsAutomatically;
    /// The main window back to its default frame.
    std::function<void()> resetMainWindowFrame;
    /// The stored positions of the cross-promotion and news windows forgotten.
    std::function<void()> forgetPromotionWindowPositions;
    /// Every extensions group back to its default sort kind.
    std::function<void()> resetExtensionGroupsSortKinds;
    /// The user's skip list of extensions emptied.
    std::function<void()> clearExtensionSkipList;
    /// The application shell's settings reset (`ShellSettings::resetSettingsToDefault`).
    std::function<void()> resetShellSettings;
    /// The scan locations back to their defaults.
    std::function<void()> resetScanLocations;
    /// Applies the helper launch setting (force false, no move offer, no window).
    std::function<void(bool enabled)> setHelperEnabled;

    static void set(ShellResetHooks hooks);
    [[nodiscard]] static ShellResetHooks current();
};

/// The main program's own settings in the standard suite: every key with its type and default,
/// declared once in `Settings`. Keys that a class of a higher library owns (sort kinds, skip
/// lists, the shell tasks' warning) are answered through that class by `ShellSettings` in
/// engine/shell-core. Every write synchronises the suite. Called on the main thread.
///
/// The accessors below are the settings' names of old; a new setting is its declaration in
/// `Settings` alone, read and written as `ShellDefaults::settings().name->value()`.
class ShellDefaults final
{
public:
    ShellDefaults() = delete;

    static inline const QString monitorTrashFolderKey = QStringLiteral("KEY_monitorTrashFolder");
    static inline const QString showMonitorTrashFolderAlertButtonKey = QStringLiteral("KEY_showMonitorTrashFolderAlertButton");
    static inline const QString lastRecommendationTwoDateKey = QStringLiteral("KEY_lastRecommendationTwoDate");
    static inline const QString lastRecommendationThreeDateKey = QStringLiteral("KEY_lastRecommendationThreeDate");
    static inline const QString shouldForceUpdateDynamicCocoaServicesKey =
        QStringLiteral("KEY_KEY_shouldForceUpdateDynamicCocoaServices");
    static inline const QString dontShowAlertForRemoveFromNotificationKey =
        QStringLiteral("KEY_dontShowAlertForRemoveFromNotification");
    static inline const QString wasConfirmationFinderAlertShownKey = QStringLiteral("KEY_wasConfirmationFinderAlertShown");
    static inline const QString dontShowConfirmationFinderAlertKey = QStringLiteral("KEY_dontShowConfirmationFinderAlert");
    static inline const QString showRevealInFinderAliasAlertKey = QStringLiteral("showRevealInFinderAliasAlert");
    static inline const QString showRevealInFinderHiddensAlertKey = QStringLiteral("showRevealInFinderHiddensAlert");
    static inline const QString isFirstWindowLoadingKey = QStringLiteral("isFirstWindowLoadingKey");
    static inline const QString removeFilesPermanentlyKey = QStringLiteral("KEY_removeFilesPermanently");
    static inline const QString showSuccessfulRemoveWindowKey = QStringLiteral("showSuccessfullRemoveWindow");
    static inline const QString isUserAcceptedPrivacyPolicyKey = QStringLiteral("isUserAcceptedPrivacyPolicy");

    /// The settings, in the order the reset of all settings walks them. The flags of notices
    /// are read at every call; the removal mode and the result window are read once a launch.
    struct Settings
    {
        PreferenceItemList list;
        /// Posts "RemoveFilesPermanentlyDidChangeNotification" at every write.
        const PreferenceItem<bool>::Ptr removeFilesPermanently =
            list.add(removeFilesPermanentlyKey, false, {.notice = postRemoveFilesPermanentlyDidChange, .resetsWithAll = true});
        /// Posts "SettingsDidChangeNotification" at every write.
        const PreferenceItem<bool>::Ptr showSuccessfulRemoveWindow =
            list.add(showSuccessfulRemoveWindowKey, true, {.notice = postSettingsDidChange, .resetsWithAll = true});
        const PreferenceItem<bool>::Ptr dontShowConfirmationFinderAlert =
            list.add(dontShowConfirmationFinderAlertKey, false, {.live = true, .resetsWithAll = true});
        const PreferenceItem<bool>::Ptr showRevealInFinderHiddensAlert =
            list.add(showRevealInFinderHiddensAlertKey, true, {.live = true, .resetsWithAll = true});
        const PreferenceItem<bool>::Ptr showRevealInFinderAliasAlert =
            list.add(showRevealInFinderAliasAlertKey, true, {.live = true, .resetsWithAll = true});
        const PreferenceItem<bool>::Ptr dontShowAlertForRemoveFromNotification =
            list.add(dontShowAlertForRemoveFromNotificationKey, false, {.live = true, .resetsWithAll = true});
        /// Skip the notice that the default application of a file extension changed (read once a
        /// launch; the notice's own builder writes it through `AlertPreferences`).
        const PreferenceItem<bool>::Ptr dontShowAlertForChangeDefaultApplication =
            list.add(QStringLiteral("KEY_dontShowAlertForDefaultApplicationChanged"), false, {.resetsWithAll = true});
        /// Written only by the monitor switch (`ShellSettings`); whether it holds a value at all
        /// counts too (the start-up activation asks).
        const PreferenceItem<bool>::Ptr monitorTrashFolder = list.add(monitorTrashFolderKey, false, {.live = true});
        const PreferenceItem<bool>::Ptr showMonitorTrashFolderAlertButton =
            list.add(showMonitorTrashFolderAlertButtonKey, true, {.live = true});
        /// Whole seconds since 1970.
        const PreferenceItem<quint64>::Ptr lastRecommendationTwoDate = list.add(lastRecommendationTwoDateKey, quint64(0), {.live = true});
        const PreferenceItem<quint64>::Ptr lastRecommendationThreeDate =
            list.add(lastRecommendationThreeDateKey, quint64(0), {.live = true});
        const PreferenceItem<bool>::Ptr shouldForceUpdateDynamicCocoaServices =
            list.add(shouldForceUpdateDynamicCocoaServicesKey, true, {.live = true});
        const PreferenceItem<bool>::Ptr wasConfirmationFinderAlertShown =
            list.add(wasConfirmationFinderAlertShownKey, false, {.live = true});
        const PreferenceItem<bool>::Ptr isFirstWindowLoading = list.add(isFirstWindowLoadingKey, true, {.live = true});
        /// The user accepted the privacy policy on a launch.
        const PreferenceItem<bool>::Ptr isUserAcceptedPrivacyPolicy = list.add(isUserAcceptedPrivacyPolicyKey, false, {.live = true});

    private:
        static void postRemoveFilesPermanentlyDidChange();
        static void postSettingsDidChange();
    };
    /// Made on first use, kept for the process.
    [[nodiscard]] static const Settings &settings();

    [[nodiscard]] static bool isUserSelectedToMonitorTrash() { return settings().monitorTrashFolder->value(); }
    [[nodiscard]] static bool hasUserSelectedToMonitorTrashValue();
    static void storeUserSelectedToMonitorTrash(bool selected) { settings().monitorTrashFolder->setValue(selected); }

    [[nodiscard]] static bool showMonitorTrashFolderAlertButton() { return settings().showMonitorTrashFolderAlertButton->value(); }
    /// Posts "HideRecommendationWithType" without user info when the new value is true.
    static void setShowMonitorTrashFolderAlertButton(bool show);

    [[nodiscard]] static std::uint64_t lastRecommendationTwoDate() { return settings().lastRecommendationTwoDate->value(); }
    static void setLastRecommendationTwoDate(std::uint64_t seconds) { settings().lastRecommendationTwoDate->setValue(seconds); }
    [[nodiscard]] static std::uint64_t lastRecommendationThreeDate() { return settings().lastRecommendationThreeDate->value(); }
    static void setLastRecommendationThreeDate(std::uint64_t seconds) { settings().lastRecommendationThreeDate->setValue(seconds); }

    [[nodiscard]] static bool shouldForceUpdateDynamicCocoaServices() { return settings().shouldForceUpdateDynamicCocoaServices->value(); }
    static void setShouldForceUpdateDynamicCocoaServices(bool force) { settings().shouldForceUpdateDynamicCocoaServices->setValue(force); }

    [[nodiscard]] static bool dontShowAlertForRemoveFromNotification() { return settings().dontShowAlertForRemoveFromNotification->value(); }
    static void setDontShowAlertForRemoveFromNotification(bool dontShow)
    {
        settings().dontShowAlertForRemoveFromNotification->setValue(dontShow);
    }

    [[nodiscard]] static bool dontShowAlertForChangeDefaultApplication()
    {
        return settings().dontShowAlertForChangeDefaultApplication->value();
    }
    static void setDontShowAlertForChangeDefaultApplication(bool dontShow)
    {
        settings().dontShowAlertForChangeDefaultApplication->setValue(dontShow);
    }

    [[nodiscard]] static bool wasConfirmationFinderAlertShown() { return settings().wasConfirmationFinderAlertShown->value(); }
    static void setWasConfirmationFinderAlertShown(bool shown) { settings().wasConfirmationFinderAlertShown->setValue(shown); }
    [[nodiscard]] static bool dontShowConfirmationFinderAlert() { return settings().dontShowConfirmationFinderAlert->value(); }
    static void setDontShowConfirmationFinderAlert(bool dontShow) { settings().dontShowConfirmationFinderAlert->setValue(dontShow); }

    [[nodiscard]] static bool showRevealInFinderAliasAlert() { return settings().showRevealInFinderAliasAlert->value(); }
    static void setShowRevealInFinderAliasAlert(bool show) { settings().showRevealInFinderAliasAlert->setValue(show); }
    [[nodiscard]] static bool showRevealInFinderHiddensAlert() { return settings().showRevealInFinderHiddensAlert->value(); }
    static void setShowRevealInFinderHiddensAlert(bool show) { settings().showRevealInFinderHiddensAlert->setValue(show); }

    [[nodiscard]] static bool isFirstWindowLoading() { return settings().isFirstWindowLoading->value(); }
    static void setIsFirstWindowLoading(bool first) { settings().isFirstWindowLoading->setValue(first); }

    [[nodiscard]] static bool isUserAcceptedPrivacyPolicy() { return settings().isUserAcceptedPrivacyPolicy->value(); }
    static void setUserAcceptedPrivacyPolicy(bool accepted) { settings().isUserAcceptedPrivacyPolicy->setValue(accepted); }

    [[nodiscard]] static bool removeFilesPermanently() { return settings().removeFilesPermanently->value(); }
    static void setRemoveFilesPermanently(bool permanently) { settings().removeFilesPermanently->setValue(permanently); }

    [[nodiscard]] static bool showSuccessfulRemoveWindow() { return settings().showSuccessfulRemoveWindow->value(); }
    static void setShowSuccessfulRemoveWindow(bool show) { settings().showSuccessfulRemoveWindow->setValue(show); }

    /// Always true.
    [[nodiscard]] static bool searchFilesInSystemFolders() { return true; }

    /// Forgets the cached values, so the next read loads the suite again (tests only).
    static void resetCachedValuesForTesting() { settings().list.forgetCachedValues(); }
};

} // namespace purgo
