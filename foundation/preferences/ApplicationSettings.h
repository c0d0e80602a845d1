#pragma once

#include "platform/UserDefaults.h"
#include "foundation/preferences/PreferenceItem.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The application-group suite shared by Purgo, PurgoHelper and PurgoMonitor, or the standard
/// suite when the group suite cannot be opened.
[[nodiscard]] platform::UserDefaultsPtr sharedOrStandardDefaults();

/// The edition flag of the suite.
class SuiteMamanger final
{
public:
    SuiteMamanger() = delete;

    /// Read once, at first use: "TQP_KEY_Suite" as a Bool from the standard suite, else from the
    /// main bundle's Info dictionary; false when neither has one.
    [[nodiscard]] static bool isZeltra();
    /// Changes the flag for the rest of the process; nothing is stored.
    static void setIsZeltra(bool isZeltra);
};

/// The application-wide settings that several subsystems read.
///
/// Settings of the standard suite are setting objects created on first use; settings of the
/// application group are read from the suite at every call, so the other programs' writes are
/// seen at once. `resetToDefaults` needs the application shell's resets, set at start with
/// `setResetHooks`.
class UserDefaultsSettings final
{
public:
    UserDefaultsSettings() = delete;

    /// What the reset of all settings asks of the layers above this one.
    struct ResetHooks
    {
        /// The application shell's settings reset (it also resets PreferencesModel).
        std::function<void()> resetShellSettings;
        /// The scan locations back to their defaults.
        std::function<void()> resetScanLocations;
        /// Applies the helper launch setting (force false, no move offer, no window).
        std::function<void(bool enabled)> setHelperEnabled;
    };
    static void setResetHooks(ResetHooks hooks);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasResetHooks();

    /// Where the group suite comes from (the application-group manager); by default the suite of
    /// `appGroupIdentifier()`. A provider that answers null means "cannot be opened".
    static void setAppGroupDefaultsProvider(std::function<platform::UserDefaultsPtr()> provider);
    [[nodiscard]] static platform::UserDefaultsPtr appGroupDefaults();
    [[nodiscard]] static QString appGroupIdentifier();

    /// "KEY_NeedLaunchHelperOnStart", default: not `isZeltra`.
    [[nodiscard]] static const PreferenceItem<bool>::Ptr &needLaunchHelperOnStart();
    /// "View:BouncingArrowSettings": bits of the hint arrows that no longer bounce.
    [[nodiscard]] static const PreferenceItem<quint64>::Ptr &bouncingArrowSettings();

    /// 0 when "Remove:RemoveMode" holds 0, otherwise 1.
    [[nodiscard]] static int fileRemoveMode();
    /// The "Remove:RemoveMode" setting itself (integer, default 1). No screen writes it.
    [[nodiscard]] static const PreferenceItem<qint64>::Ptr &removeMode();

    /// Whether system applications are shown and may be removed ("DisplaySystemApplications" in
    /// the group suite; moved there from the standard suite's "KEY_unsafeUninstallMode").
    [[nodiscard]] static bool unsafeUninstallMode();
    static void setUnsafeUninstallMode(bool mode);

    /// While one lives, unsafeUninstallMode() on the thread that made it answers the value read
    /// when it was made: a run of work that asks for every item it places reads the defaults once
    /// and sees one value throughout. Other threads read the defaults as before; a hold made
    /// inside another keeps the outer one's value.
    class UnsafeUninstallModeHeld final
    {
    public:
        UnsafeUninstallModeHeld();
        ~UnsafeUninstallModeHeld();
        UnsafeUninstallModeHeld(const UnsafeUninstallModeHeld &) = delete;
        UnsafeUninstallModeHeld &operator=(const UnsafeUninstallModeHeld &) = delete;

    private:
        std::optional<bool> m_outer;
    };

    /// Seconds from which an application counts as unused ("UnusedIntervalDate" in the group
    /// suite, else the standard suite's "KEY_largeOldMinDateInterval", else 8035200).
    [[nodiscard]] static quint64 unusedMinDateInterval();
    static void setUnusedMinDateInterval(quint64 seconds);
    static constexpr quint64 defaultUnusedMinDateInterval = 8035200;

    /// "KEY_isAISummaryEnabled", stored as the JSON data "true" or "false"; default true.
    [[nodiscard]] static bool isAISummaryEnabled();
    static void setIsAISummaryEnabled(bool enabled);

    /// The maker's website address that texts name ("KEY_MakerWebsiteAddress" of the standard suite,
    /// default "https://quillory.com").
    [[nodiscard]] static QString makerWebsiteAddress();
    /// The host of the maker's help articles that texts link to ("KEY_ArticlesHost" of the standard
    /// suite, default "quillory.com").
    [[nodiscard]] static QString articlesHost();

    [[nodiscard]] static bool shouldApplyBouncingAnimationForArrow(quint64 arrow);
    static void setArrowType(quint64 arrow, bool enabled);
    static void resetBouncingAnimationForTesting();

    /// The reset of all settings offered by the Advanced tab.
    static void resetToDefaults();

    /// Forgets the setting objects, hooks and flags of this file (tests only).
    static void resetSharedStateForTesting();
};

/// Settings of the menu-bar program, in the group suite (or the standard suite).
class HelperSettings final
{
public:
    [[nodiscard]] static HelperSettings &shared();

    [[nodiscard]] bool allowShowNewUpdatesBadge() const;
    void setAllowShowNewUpdatesBadge(bool allow);
    [[nodiscard]] bool allowShowNewStartupItemsBadge() const;
    void setAllowShowNewStartupItemsBadge(bool allow);
    [[nodiscard]] bool workInTestMode() const;
    void setWorkInTestMode(bool on);

    /// The main application's request that the menu-bar program resets its window size
    /// ("helperIsNeedResetWindowSizeKey"; false when nothing is stored).
    [[nodiscard]] static bool helperIsNeedResetWindowSize();
    static void setHelperIsNeedResetWindowSize(bool reset);

private:
    HelperSettings() = default;
};

/// The shared model of the advice-to-clean notification switch.
class PreferencesModel final : public PreferenceItemListener,
                               public std::enable_shared_from_this<PreferencesModel>
{
public:
    /// Schedules or withdraws the periodic advice-to-clean notification (the shell's
    /// user-notifications manager).
    class NotificationsTarget
    {
    public:
        virtual ~NotificationsTarget() = default;
        virtual void setShowAdviceToCleanNotification(bool show) = 0;
    };

    PreferencesModel();
    ~PreferencesModel() override;
    PreferencesModel(const PreferencesModel &) = delete;
    PreferencesModel &operator=(const PreferencesModel &) = delete;

    [[nodiscard]] static const std::shared_ptr<PreferencesModel> &shared();
    /// A model that listens to its own setting (what `shared` holds; tests make their own).
    [[nodiscard]] static std::shared_ptr<PreferencesModel> create();

    /// "KEY_showAdviceToClean", default true.
    [[nodiscard]] const PreferenceItem<bool>::Ptr &showAdviceToClean() const { return m_showAdviceToClean; }
    [[nodiscard]] BoolObjCPreferenceItem &showAdviceToCleanObjc();

    /// Removes the key: the next read answers true, and the notifications target hears it.
    void reset();

    /// Held weakly.
    void setNotificationsTarget(const std::weak_ptr<NotificationsTarget> &target) { m_target = target; }
    /// Whether the program has set it.
    [[nodiscard]] bool hasNotificationsTarget() const { return !m_target.expired(); }

    void preferenceItemDidChange(PreferenceItemBase &item) override;
    void preferenceItemDidRefuseChange(PreferenceItemBase &item) override;

private:
    PreferenceItem<bool>::Ptr m_showAdviceToClean;
    std::unique_ptr<BoolObjCPreferenceItem> m_showAdviceToCleanObjc;
    std::weak_ptr<NotificationsTarget> m_target;
};

} // namespace purgo
