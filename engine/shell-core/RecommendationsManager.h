#pragma once

#include "engine/apps/protocols/AppsContainer.h"
#include "platform/Dispatch.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

/// Who hears that a recommendation is due (the applications screen's bottom bar). The listener
/// is a QObject that also implements this; the manager holds it weakly.
class RecommendationListenerProtocol
{
public:
    virtual ~RecommendationListenerProtocol() = default;
    /// `type` 0 (switch the Trash monitor on; `info` empty), 1 (applications in the Trash;
    /// "AppItemsInTrash" and "TotalSize") or 2 (remaining files; "LeftoversSize").
    virtual void showAlertButtonForRecommendationType(int type, const QVariantMap &info) = 0;
};

/// Decides, while the program runs, whether one of three recommendations is due and tells the
/// listener of the latest check the first due one: 0 switch the Trash monitor on, 1 remove the
/// applications that lie in the Trash with their leftovers, 2 review the remaining files.
/// Nothing is proposed until two minutes have passed since the last recommendation was handled
/// (the first check only records the time); checks repeat every 121 seconds once started. Types
/// 1 and 2 wait a day after the offer window last showed them (the dates live in the settings).
///
///     RecommendationsManager::sharedManager()->tryToShowRecommendationWithListener(bottomBar);
///
/// Main thread only; the schedule runs on the main queue.
class RecommendationsManager final : public std::enable_shared_from_this<RecommendationsManager>
{
public:
    /// Keys of the info dictionaries.
    static inline const QString appItemsInTrashKey = QStringLiteral("AppItemsInTrash");
    static inline const QString totalSizeKey = QStringLiteral("TotalSize");
    static inline const QString leftoversSizeKey = QStringLiteral("LeftoversSize");

    /// What the manager reads outside itself; an empty member takes the default. Wall time and
    /// the delayed checks follow the default clock (`platform::Clock::defaultClock`).
    struct Environment
    {
        /// Default: `MonitorTrashFolderSwitch::monitorTrashFolderIsActive`.
        std::function<bool()> monitorTrashFolderIsActive;
        /// Default: `findAppItemsFullyInTrash` of the shared list manager.
        std::function<QList<AppsContainerPtr>()> appItemsFullyInTrash;
        /// Default: every entry of the shared list manager's leftovers list.
        std::function<QList<AppsContainerPtr>()> leftovers;
    };

    /// Seconds since the last handled recommendation before anything is proposed.
    static constexpr int timeBetweenRecommendations = 120;
    /// Seconds before type 1 or 2 is proposed again.
    static constexpr int timeBetweenSameRecommendations = 86400;
    /// Leftovers must take at least this many bytes for type 2.
    static constexpr std::int64_t leftoversSizeThreshold = 1000001;

    [[nodiscard]] static const std::shared_ptr<RecommendationsManager> &sharedManager();
    /// Replaces the shared manager (tests); null makes a fresh one on next use.
    static void setShared(std::shared_ptr<RecommendationsManager> manager);

    explicit RecommendationsManager(Environment environment = {});
    ~RecommendationsManager();
    RecommendationsManager(const RecommendationsManager &) = delete;
    RecommendationsManager &operator=(const RecommendationsManager &) = delete;

    /// One check over `listener` (a QObject implementing `RecommendationListenerProtocol`; null
    /// or gone: nothing is told), then the next one in 121 seconds, replacing the checks
    /// scheduled for the same listener.
    void tryToShowRecommendationWithListener(QObject *listener);
    /// A recommendation was handled (the offer window hid): the wait starts again, and the next
    /// check comes in 121 seconds.
    void someRecommendationProcessed();
    /// The next check may propose at once (after a removal).
    void setLastRecommendationDateToPast();

    [[nodiscard]] bool doWeNeedToShowRecommendationOne() const;
    /// Rebuilds the applications found in the Trash and their total size.
    [[nodiscard]] bool doWeNeedToShowRecommendationTwo();
    /// Sums the leftovers' sizes.
    [[nodiscard]] bool doWeNeedToShowRecommendationThree();

    [[nodiscard]] bool leftoversTabActive() const { return m_leftoversTabActive; }
    void setLeftoversTabActive(bool active) { m_leftoversTabActive = active; }

    // State, for tests.
    [[nodiscard]] const std::optional<QDateTime> &lastProcessedRecommendationDate() const { return m_lastProcessedRecommendationDate; }
    [[nodiscard]] const QList<AppsContainerPtr> &appItemsInTrash() const { return m_arrAppItemsInTrash; }
    [[nodiscard]] quint64 appItemsInTrashTotalSize() const { return m_nAppItemsInTrashTotalSize; }
    [[nodiscard]] std::int64_t leftoversSize() const { return m_leftoversSize; }
    /// Checks scheduled and not yet run.
    [[nodiscard]] int scheduledCheckCount() const;

private:
    [[nodiscard]] static QDateTime now();
    void tell(int type, const QVariantMap &info);
    void scheduleNextCheck(QObject *listener);

    Environment m_env;
    std::int64_t m_leftoversSize = 0;
    QList<AppsContainerPtr> m_arrAppItemsInTrash;
    quint64 m_nAppItemsInTrashTotalSize = 0;
    std::optional<QDateTime> m_lastProcessedRecommendationDate;
    QPointer<QObject> m_pListener;
    bool m_leftoversTabActive = false;
    struct ScheduledCheck
    {
        const QObject *key; // the listener it was scheduled for; compared only
        platform::DelayedTask task;
    };
    /// The scheduled checks, one per listener.
    std::vector<ScheduledCheck> m_scheduled;
};

} // namespace purgo
