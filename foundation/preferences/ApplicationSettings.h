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
class SuiteManager final
{
public:
    SuiteManager() = delete;

    /// Read once, at first use: "TQP_KEY_Suite" as a Bool from the standard suite, else from the
    /// main bundle's Info dictionary; false when neither has one.
    [[nodiscard]] static bool isZeltra();
    /// Changes the flag for the rest of the process; nothing is stored.
    static void setIsZeltra(bool isZeltra);
};

/// The application-wide settings that several subsystems read, declared once in `Settings`.
///
/// Settings of the standard suite are read once a launch; settings of the application group are
/// read from the suite at every call, so the other programs' writes are seen at once. The reset
/// of all settings (`resetToDefaults`) walks the settings that reset with all, then asks the
/// steps of the layers above (`ShellResetHooks`, set at start).
class UserDefaultsSettings final
{
public:
    UserDefaultsSettings() = delete;

    static constexpr quint64 defaultUnusedMinDateInterval = 8035200;

    /// The settings, in the order the reset walks them.
    struct Settings
    {
        explicit Settings(bool isZeltra);
        PreferenceItemList list;
        /// "KEY_NeedLaunchHelperOnStart", default: not `isZeltra` when the settings are made.
        const PreferenceItem<bool>::Ptr needLaunchHelperOnStart;
        /// Seconds from which an application counts as unused ("UnusedIntervalDate" in the group
        /// suite, else the standard suite's "KEY_largeOldMinDateInterval", which stays).
        const PreferenceItem<quint64>::Ptr unusedMinDateInterval =
            list.add(QStringLiteral("UnusedIntervalDate"), defaultUnusedMinDateInterval,
                     {.suite = sharedOrStandardDefaults, .live = true,
                      .formerKey = QStringLiteral("KEY_largeOldMinDateInterval"), .resetsWithAll = true});
        /// Whether system applications are shown and may be removed ("DisplaySystemApplications"
        /// in the group suite; moved there from the standard suite's "KEY_unsafeUninstallMode").
        const PreferenceItem<bool>::Ptr unsafeUninstallMode =
            list.add(QStringLiteral("DisplaySystemApplications"), false,
                     {.suite = sharedOrStandardDefaults, .live = true, .formerKey = QStringLiteral("KEY_unsafeUninstallMode"),
                      .moveFormerValue = true, .resetsWithAll = true});
        /// Stored as the JSON data "true" or "false".
        const PreferenceItem<bool>::Ptr isAISummaryEnabled =
            list.add(QStringLiteral("KEY_isAISummaryEnabled"), true, {.live = true, .json = true, .resetsWithAll = true});
        /// "Remove:RemoveMode". No screen writes it.
        const PreferenceItem<qint64>::Ptr removeMode = list.add(QStringLiteral("Remove:RemoveMode"), qint64(1));
        /// "View:BouncingArrowSettings": bits of the hint arrows that no longer bounce.
        const PreferenceItem<quint64>::Ptr bouncingArrowSettings = list.add(QStringLiteral("View:BouncingArrowSettings"), quint64(0));
        /// The maker's website address that texts name; an empty text reads as the default.
        const PreferenceItem<QString>::Ptr makerWebsiteAddress =
            list.add(QStringLiteral("KEY_MakerWebsiteAddress"), QStringLiteral("https://quillory.com"), {.live = true, .range = notEmpty});
        /// The host of the maker's help articles that texts link to.
        const PreferenceItem<QString>::Ptr articlesHost =
            list.add(QStringLiteral("KEY_ArticlesHost"), QStringLiteral("quillory.com"), {.live = true, .range = notEmpty});

    private:
        static bool notEmpty(const QString &text) { return !text.isEmpty(); }
    };
    /// Made on first use (after `resetSharedStateForTesting`, again), kept for the process.
    [[nodiscard]] static const Settings &settings();

    /// Where the group suite comes from (the application-group manager); by default the suite of
    /// `appGroupIdentifier()`. A provider that answers null means "cannot be opened".
    static void setAppGroupDefaultsProvider(std::function<platform::UserDefaultsPtr()> provider);
    [[nodiscard]] static platform::UserDefaultsPtr appGroupDefaults();
    [[nodiscard]] static QString appGroupIdentifier();

    [[nodiscard]] static const PreferenceItem<bool>::Ptr &needLaunchHelperOnStart() { return settings().needLaunchHelperOnStart; }
    [[nodiscard]] static const PreferenceItem<quint64>::Ptr &bouncingArrowSettings() { return settings().bouncingArrowSettings; }

    /// 0 when "Remove:RemoveMode" holds 0, otherwise 1.
    [[nodiscard]] static int fileRemoveMode() { return removeMode()->value() == 0 ? 0 : 1; }
    [[nodiscard]] static const PreferenceItem<qint64>::Ptr &removeMode() { return settings().removeMode; }

    /// Also answers the value held by a live `UnsafeUninstallModeHeld` of this thread.
    [[nodiscard]] static bool unsafeUninstallMode();
    static void setUnsafeUninstallMode(bool mode) { settings().unsafeUninstallMode->setValue(mode); }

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

    [[nodiscard]] static quint64 unusedMinDateInterval() { return settings().unusedMinDateInterval->value(); }
    static void setUnusedMinDateInterval(quint64 seconds) { settings().unusedMinDateInterval->setValue(seconds); }

    [[nodiscard]] static bool isAISummaryEnabled() { return settings().isAISummaryEnabled->value(); }
    static void setIsAISummaryEnabled(bool enabled) { settings().isAISummaryEnabled->setValue(enabled); }

    [[nodiscard]] static QString makerWebsiteAddress() { return settings().makerWebsiteAddress->value(); }
    [[nodiscard]] static QString articlesHost() { return settings().articlesHost->value(); }

    [[nodiscard]] static bool shouldApplyBouncingAnimationForArrow(quint64 arrow);
    static void setArrowType(quint64 arrow, bool enabled);
    static void resetBouncingAnimationForTesting();

    /// The reset of all settings offered by the Advanced tab: the settings of this class, of
    /// `HelperSettings` and of `AlertPreferences` that reset with all, then the shell's settings,
    /// the scan locations and the helper launch setting (`ShellResetHooks`).
    static void resetToDefaults();

    /// Forgets the setting objects, the reset's steps of the shell, the group suite's provider and
    /// the edition flag (tests only).
    static void resetSharedStateForTesting();
};

/// Settings of the menu-bar program, in the group suite (or the standard suite), read at every
/// call. None resets with all.
class HelperSettings final
{
public:
    struct Settings
    {
        PreferenceItemList list;
        const PreferenceItem<bool>::Ptr allowShowNewUpdatesBadge =
            list.add(QStringLiteral("allowShowNewUpdatesBadge"), true, {.suite = sharedOrStandardDefaults, .live = true});
        const PreferenceItem<bool>::Ptr allowShowNewStartupItemsBadge =
            list.add(QStringLiteral("allowShowNewStartupItemsBadge"), true, {.suite = sharedOrStandardDefaults, .live = true});
        const PreferenceItem<bool>::Ptr workInTestMode =
            list.add(QStringLiteral("workInTestMode"), false, {.suite = sharedOrStandardDefaults, .live = true});
        /// The main application's request that the menu-bar program resets its window size.
        const PreferenceItem<bool>::Ptr helperIsNeedResetWindowSize =
            list.add(QStringLiteral("helperIsNeedResetWindowSizeKey"), false, {.suite = sharedOrStandardDefaults, .live = true});
    };
    /// Made on first use, kept for the process.
    [[nodiscard]] static const Settings &settings();

    [[nodiscard]] static HelperSettings &shared();

    [[nodiscard]] bool allowShowNewUpdatesBadge() const { return settings().allowShowNewUpdatesBadge->value(); }
    void setAllowShowNewUpdatesBadge(bool allow) { settings().allowShowNewUpdatesBadge->setValue(allow); }
    [[nodiscard]] bool allowShowNewStartupItemsBadge() const { return settings().allowShowNewStartupItemsBadge->value(); }
    void setAllowShowNewStartupItemsBadge(bool allow) { settings().allowShowNewStartupItemsBadge->setValue(allow); }
    [[nodiscard]] bool workInTestMode() const { return settings().workInTestMode->value(); }
    void setWorkInTestMode(bool on) { settings().workInTestMode->setValue(on); }

    [[nodiscard]] static bool helperIsNeedResetWindowSize() { return settings().helperIsNeedResetWindowSize->value(); }
    static void setHelperIsNeedResetWindowSize(bool reset) { settings().helperIsNeedResetWindowSize->setValue(reset); }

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
