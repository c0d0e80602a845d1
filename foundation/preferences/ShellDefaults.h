#pragma once

#include "platform/UserDefaults.h"

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// One settings key of the standard suite read once and then answered from memory; writes go
/// through to the suite, which is synchronised at once. A value another process writes later is
/// not seen until the next launch.
///
///     static const auto value = CachedDefaultsValue::make(QStringLiteral("KEY_removeFilesPermanently"), false);
///     if (value->getBoolValue()) ...
///
/// Thread-safe.
class CachedDefaultsValue final
{
    struct Private
    {
    };

public:
    using Ptr = std::shared_ptr<CachedDefaultsValue>;

    /// `initWithKey:withDefaultValue:`: no key gives no object. The value is the suite's value
    /// for the key, else `defaultValue` (invalid: none). `defaults` null: the standard suite.
    [[nodiscard]] static Ptr make(const QString &key, const QVariant &defaultValue,
                                  platform::UserDefaultsPtr defaults = {});
    CachedDefaultsValue(Private, QString key, QVariant defaultValue, platform::UserDefaultsPtr defaults);
    CachedDefaultsValue(const CachedDefaultsValue &) = delete;
    CachedDefaultsValue &operator=(const CachedDefaultsValue &) = delete;

    [[nodiscard]] const QString &key() const { return m_key; }

    /// Stores the value under the key (none removes the key), then synchronises.
    void saveValue();

    /// The value when it has the right kind, else the default when that has it, else false, 0
    /// or none.
    [[nodiscard]] bool getBoolValue() const;
    [[nodiscard]] std::uint64_t getUnsignedLongLongValue() const;
    [[nodiscard]] std::optional<QVariantList> getArrayValue() const;
    [[nodiscard]] std::optional<QVariantMap> getDictionaryValue() const;

    /// Replace the value in memory (none allowed for arrays and dictionaries), then `saveValue`.
    void saveBoolValue(bool value);
    void saveUnsignedLongLongValue(std::uint64_t value);
    void saveArrayValue(const std::optional<QVariantList> &value);
    void saveDictionaryValue(const std::optional<QVariantMap> &value);

private:
    void replaceAndSave(const QVariant &value);

    const QString m_key;
    const QVariant m_defaultValue;
    const platform::UserDefaultsPtr m_defaults;
    mutable QMutex m_mutex;
    QVariant m_value;
};

/// The steps of the shell settings' reset that belong to screens and models above this library;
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

    static void set(ShellResetHooks hooks);
    [[nodiscard]] static ShellResetHooks current();
};

/// The main program's own settings in the standard suite: every key with its type and default.
/// Keys that a class of a higher library owns (sort kinds, skip lists, the shell tasks' warning)
/// are answered through that class by `ShellSettings` in engine/shell-core. Every write
/// synchronises the suite. Called on the main thread.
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

    /// "KEY_monitorTrashFolder", default false: the user chose the Trash monitor.
    [[nodiscard]] static bool isUserSelectedToMonitorTrash();
    /// Whether "KEY_monitorTrashFolder" holds any value (the start-up activation asks).
    [[nodiscard]] static bool hasUserSelectedToMonitorTrashValue();
    /// Stores the flag; only the monitor switch (`ShellSettings`) calls this.
    static void storeUserSelectedToMonitorTrash(bool selected);

    /// Default true. The setter posts "HideRecommendationWithType" without user info when the new
    /// value is true.
    [[nodiscard]] static bool showMonitorTrashFolderAlertButton();
    static void setShowMonitorTrashFolderAlertButton(bool show);

    /// Whole seconds since 1970, default 0.
    [[nodiscard]] static std::uint64_t lastRecommendationTwoDate();
    static void setLastRecommendationTwoDate(std::uint64_t seconds);
    [[nodiscard]] static std::uint64_t lastRecommendationThreeDate();
    static void setLastRecommendationThreeDate(std::uint64_t seconds);

    /// Default true.
    [[nodiscard]] static bool shouldForceUpdateDynamicCocoaServices();
    static void setShouldForceUpdateDynamicCocoaServices(bool force);

    /// Default false.
    [[nodiscard]] static bool dontShowAlertForRemoveFromNotification();
    static void setDontShowAlertForRemoveFromNotification(bool dontShow);

    /// "KEY_dontShowAlertForDefaultApplicationChanged", through `AlertPreferences`.
    [[nodiscard]] static bool dontShowAlertForChangeDefaultApplication();
    static void setDontShowAlertForChangeDefaultApplication(bool dontShow);

    /// Default false.
    [[nodiscard]] static bool wasConfirmationFinderAlertShown();
    static void setWasConfirmationFinderAlertShown(bool shown);
    [[nodiscard]] static bool dontShowConfirmationFinderAlert();
    static void setDontShowConfirmationFinderAlert(bool dontShow);

    /// Default true.
    [[nodiscard]] static bool showRevealInFinderAliasAlert();
    static void setShowRevealInFinderAliasAlert(bool show);
    [[nodiscard]] static bool showRevealInFinderHiddensAlert();
    static void setShowRevealInFinderHiddensAlert(bool show);

    /// Default true.
    [[nodiscard]] static bool isFirstWindowLoading();
    static void setIsFirstWindowLoading(bool first);

    /// "isUserAcceptedPrivacyPolicy", default false: the user accepted the privacy policy on a
    /// launch (read afresh at every call).
    [[nodiscard]] static bool isUserAcceptedPrivacyPolicy();
    static void setUserAcceptedPrivacyPolicy(bool accepted);

    /// Cached; default false. The setter posts "RemoveFilesPermanentlyDidChangeNotification".
    [[nodiscard]] static bool removeFilesPermanently();
    static void setRemoveFilesPermanently(bool permanently);

    /// Cached; default true. The setter posts "SettingsDidChangeNotification".
    [[nodiscard]] static bool showSuccessfulRemoveWindow();
    static void setShowSuccessfulRemoveWindow(bool show);

    /// Always true.
    [[nodiscard]] static bool searchFilesInSystemFolders() { return true; }

    /// Forgets the cached values, so the next read loads the suite again (tests only).
    static void resetCachedValuesForTesting();
};

} // namespace purgo
