#pragma once

#include "platform/UserDefaults.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace purgo {

class HTMLDownloaderInitData;

/// The promotion bookkeeping in a user-defaults suite (the standard one unless told otherwise):
/// when the tools window may show by itself, the news checks, the support e-mail's attachment,
/// the advertisement counter and the first-launch ping. Every writer writes the suite through.
///
/// Numbers stay numbers and dates stay dates; a stored value of another type reads as absent,
/// except for the two switches that read a value that is no number as on.
///
///     PromoDefaults defaults;
///     if (defaults.isNeedShowKovalaDialogAutomaticallyWithVersion(version)) ...
class PromoDefaults final
{
public:
    explicit PromoDefaults(platform::UserDefaultsPtr defaults = {});

    static inline const QString kovalaNextShowDateKey = QStringLiteral("KOVALA_DIALOG_DATA:next_show_date");
    static inline const QString kovalaShowedVersionKey = QStringLiteral("KOVALA_DIALOG_DATA:showed_version");
    static inline const QString kovalaCanAutoShowKey = QStringLiteral("KOVALA_DIALOG_DATA:is_can_auto_show_dialog");
    static inline const QString kovalaCanAutoShowOverrideKey = QStringLiteral("KovalaCanBeShown_Automatically");
    static inline const QString canLoadNotificationsKey = QStringLiteral("PROMO_MANAGER:is_can_load_notifications_server_data");
    static inline const QString notificationsNextUpdateKey = QStringLiteral("PROMO_MANAGER:notifications_next_update_date");
    static inline const QString showedNotificationIdKey = QStringLiteral("PROMO_MANAGER:showed_notification_id");
    static inline const QString newsAutoShowKeyPrefix = QStringLiteral("PROMO_MANAGER:news_ext-pro:autoshow");
    static inline const QString newsLastReadVersionKey = QStringLiteral("PROMO_MANAGER:news-pro:last_readed_version");
    static inline const QString sendProfileReportKey = QStringLiteral("PROMO_MANAGER:send_profile_report");
    static inline const QString needShowNewsAutomaticallyKey = QStringLiteral("NeedShowNewsAutomatically");
    static inline const QString adsShowNumberKey = QStringLiteral("PROMO_MANAGER:ads:show_number");
    static inline const QString loadKernelDataKey = QStringLiteral("loadKernelDataKey");

    /// Two weeks: the least time between two automatic showings of the tools window.
    static constexpr qint64 kovalaRepeatSeconds = 1209600;
    /// Seven days (`TIME_BETWEEN_UPDATE_NOTIFICATIONS_AND_KOVALA`).
    static constexpr qint64 notificationsUpdateSeconds = 604800;

    // The tools window's automatic showing.
    /// Due when no date is stored or the stored one is not later than now.
    [[nodiscard]] bool isTimeToShowKovalaDialogIsNow() const;
    /// Stores now + two weeks as the next date and `version` as the version shown.
    void notifyKovalaDialogDataThatShowedAutomaticallyVersion(qint64 version);
    /// True when no version is stored or the stored one is lower than `version`.
    [[nodiscard]] bool isNeedShowKovalaWithVersion(qint64 version) const;
    /// 0 (no automatic showing) or the variant 1 to 3.
    [[nodiscard]] qint64 isKovalaCanBeShown_Automatically() const;
    /// Draws and stores the variant: a stored "KovalaCanBeShown_Automatically" decides in place of
    /// `allow` (the text "y" allows, any other value forbids); allowed gives 1, 2 or 3 at random,
    /// else 0.
    void setIsKovalaCanBeShown_Automatically(bool allow);
    /// The autoshow gate of the run (a scan had finished in an earlier run).
    [[nodiscard]] bool isCanShowKovalaDialogAutomatically() const;
    /// The gate, the date and the version all allow it; a yes also marks the window as due in
    /// this run (kept in memory until the process ends).
    [[nodiscard]] bool isNeedShowKovalaDialogAutomaticallyWithVersion(qint64 version) const;
    /// Evaluates the due check for `version`; then false once the window was due in this run,
    /// else the gate.
    [[nodiscard]] bool isKovalaCanBeShownButWillNotAutomaticallyThisTime(qint64 version) const;
    /// Whether the window was found due in this run (tests may clear it).
    [[nodiscard]] static bool kovalaWasDueInThisRun();
    static void resetKovalaWasDueInThisRun();

    // The notifications feed.
    /// False on the very first call (which stores true), true afterwards.
    [[nodiscard]] bool isCanLoadServerDataAboutNotifications();
    /// True unless the stored next update date lies in the future.
    [[nodiscard]] bool isNeedLoadFromServerDataAboutNotifications() const;
    [[nodiscard]] bool isNeedShowNotificationWithID(qint64 notificationId) const;

    // Downloader key prefixes.
    /// Gives `data` the prefix "PROMO_MANAGER:<root>:".
    static void initDownloaderData(HTMLDownloaderInitData &data, const QString &root);
    static void initKovalaDownloaderData(HTMLDownloaderInitData &data);
    static void initExtraToolsDownloaderData(HTMLDownloaderInitData &data, bool vornixInstalled);
    /// "PROMO_MANAGER:news-pro" + sub-id + ":" (an empty sub-id when none).
    [[nodiscard]] static QString initNewsDownloaderData(const std::optional<QString> &subId);

    // The news.
    [[nodiscard]] bool isNeedAutoShowNews(const std::optional<QString> &subId) const;
    void setIsNeedAutoShowNews(bool need, const std::optional<QString> &subId);
    void setReadedNewsVersion(qint64 version);
    /// True when no version was read yet or the one read is lower than `currentVersion`.
    [[nodiscard]] bool isHasFreshNewsBaseOnCurrenVersion(qint64 currentVersion, bool proVersion) const;
    /// The main menu's automatic-news switch; true when absent or not a number.
    [[nodiscard]] bool isNeedShowNewsAutomatically() const;
    void setIsNeedShowNewsAutomatically(bool need);

    // The support e-mail and the advertisement.
    /// Whether the profile report goes with a support message; true when absent or not a number.
    [[nodiscard]] bool isNeedToAttachProfileReport() const;
    void setIsNeedToAttachProfileReport(bool attach);
    /// Counts one more showing of the advertisement and returns the new count (1 at first).
    [[nodiscard]] quint64 getShowNumberOfAd();

    // The first-launch ping.
    [[nodiscard]] bool isKernelDataLoaded() const;
    void setKernelDataLoaded();

    [[nodiscard]] const platform::UserDefaultsPtr &defaults() const { return m_defaults; }
    /// The random source of the variant (tests give their own): a number below `bound`.
    static void setRandomSource(std::function<quint32(quint32 bound)> source);
    /// Replaces the autoshow gate of the run (tests); empty restores it.
    static void setAutoshowGateForTesting(std::function<bool()> gate);

private:
    void write(const QString &key, const QVariant &value);
    /// The stored number, when the value is one.
    [[nodiscard]] std::optional<qint64> number(const QString &key) const;

    platform::UserDefaultsPtr m_defaults;
};

/// Whether a property-list value is a number (booleans included).
[[nodiscard]] bool isPlistNumber(const QVariant &value);

} // namespace purgo
