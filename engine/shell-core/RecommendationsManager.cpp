/*
 * Offers the user at most one of three recommendations per pass and keeps itself running with
 * delayed checks on the main queue. A pass remembers its listener, tests the conditions once the
 * interval since the last processed recommendation is over, tells the listener, and schedules the
 * next pass. The tests for types 1 and 2 also store the figures that the message carries, so they
 * must run before it is built. Being told that a recommendation was processed restarts the
 * interval.
 */
#include "engine/shell-core/RecommendationsManager.h"

#include "engine/shell-core/MonitorTrashFolderSwitch.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "platform/Clock.h"
#include "foundation/preferences/ShellDefaults.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcRecommendations, "purgo.shell.recommendations")

std::shared_ptr<RecommendationsManager> &sharedSlot()
{
    static std::shared_ptr<RecommendationsManager> manager;
    return manager;
}

RecommendationsManager::Environment withDefaults(RecommendationsManager::Environment env)
{
    // Each hook is filled in on its own, so an environment may replace one and keep the other
    // defaults. The defaults look up the shared list manager when called, not when this object is
    // built.
    if (!env.monitorTrashFolderIsActive)
        env.monitorTrashFolderIsActive = [] { return MonitorTrashFolderSwitch::monitorTrashFolderIsActive(); };
    if (!env.appItemsFullyInTrash)
        env.appItemsFullyInTrash = [] { return AppsListManager::sharedManager()->findAppItemsFullyInTrash(); };
    if (!env.leftovers)
        env.leftovers = [] {
            const AppsListPtr list = AppsListManager::sharedManager()->getLeftovers();
            return list ? list->getAppsWithSort(-1) : QList<AppsContainerPtr>();
        };
    return env;
}

/// Whether more than a day has passed from `seconds` (since 1970) to `now`.
bool dayPassed(std::uint64_t seconds, const QDateTime &now)
{
    // The comparison is strict and signed: a difference of exactly the limit is not enough, and a
    // stored time in the future gives a negative difference and therefore false.
    return now.toSecsSinceEpoch() - qint64(seconds) > RecommendationsManager::timeBetweenSameRecommendations;
}

} // namespace

const std::shared_ptr<RecommendationsManager> &RecommendationsManager::sharedManager()
{
    auto &manager = sharedSlot();
    // Also runs after `setShared(nullptr)`, so the next caller gets a fresh manager. It must be
    // owned by a shared pointer, or the scheduled checks could not find it again.
    if (!manager)
        manager = std::make_shared<RecommendationsManager>();
    return manager;
}

void RecommendationsManager::setShared(std::shared_ptr<RecommendationsManager> manager)
{
    sharedSlot() = std::move(manager);
}

RecommendationsManager::RecommendationsManager(Environment environment) : m_env(withDefaults(std::move(environment))) {}

RecommendationsManager::~RecommendationsManager()
{
    // The queued closures hold only weak pointers and would do nothing after this; cancelling them
    // spares the queue the pending work.
    for (ScheduledCheck &check : m_scheduled)
        check.task.cancel();
}

QDateTime RecommendationsManager::now()
{
    return platform::Clock::defaultClock()->now();
}

void RecommendationsManager::tryToShowRecommendationWithListener(QObject *listener)
{
    m_pListener = listener;
    // The first pass just starts the clock, so nothing is offered until a full interval has gone
    // by. After that the order is the priority: type 1 is tested only when type 0 does not apply,
    // and type 2 only when neither does.
    if (!m_lastProcessedRecommendationDate) {
        m_lastProcessedRecommendationDate = now();
    } else if (m_lastProcessedRecommendationDate->secsTo(now()) >= timeBetweenRecommendations) {
        // Proposing leaves the date alone: only the offer window's hiding moves it.
        if (doWeNeedToShowRecommendationOne())
            tell(0, {});
        else if (doWeNeedToShowRecommendationTwo())
            tell(1, {{appItemsInTrashKey, QVariant::fromValue(m_arrAppItemsInTrash)},
                     {totalSizeKey, QVariant::fromValue(qulonglong(m_nAppItemsInTrashTotalSize))}});
        else if (doWeNeedToShowRecommendationThree())
            tell(2, {{leftoversSizeKey, QVariant::fromValue(qlonglong(m_leftoversSize))}});
    }
    // Runs on every pass, also when nothing was offered; without it the chain of checks would end
    // here.
    scheduleNextCheck(listener);
}

void RecommendationsManager::someRecommendationProcessed()
{
    // The check already pending for this listener is replaced below, so the wait starts anew from
    // this moment.
    m_lastProcessedRecommendationDate = now();
    scheduleNextCheck(m_pListener.data());
}

void RecommendationsManager::setLastRecommendationDateToPast()
{
    // Gives the date a value from 1970, so the next pass skips the first-pass branch and finds the
    // interval over. It schedules nothing itself.
    m_lastProcessedRecommendationDate = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

bool RecommendationsManager::doWeNeedToShowRecommendationOne() const
{
    return ShellDefaults::showMonitorTrashFolderAlertButton() && !m_env.monitorTrashFolderIsActive();
}

bool RecommendationsManager::doWeNeedToShowRecommendationTwo()
{
    // The list and the total are rebuilt on each call, so figures from an earlier pass cannot add
    // up with the new ones.
    m_arrAppItemsInTrash.clear();
    m_nAppItemsInTrashTotalSize = 0;
    for (const AppsContainerPtr &item : m_env.appItemsFullyInTrash()) {
        const auto container = item ? item->dependenciesContainer() : nullptr;
        if (!container)
            continue;
        container->removeAllItemsRemovedByUser();
        // Items with a binary still outside the Trash are left out of both the list and the total.
        if (!container->isAllBinariesInTrash())
            continue;
        m_arrAppItemsInTrash.append(item);
        // A negative size counts as 0. Cast directly, -1 would become 18446744073709551615 and
        // ruin the total: sizes 500 and -1 must give 500.
        m_nAppItemsInTrashTotalSize += quint64(std::max<std::int64_t>(container->getTotalSize(), 0));
    }
    // The day limit is tested last, so the list and total are up to date even when the answer is
    // false.
    return !m_arrAppItemsInTrash.isEmpty() && dayPassed(ShellDefaults::lastRecommendationTwoDate(), now());
}

bool RecommendationsManager::doWeNeedToShowRecommendationThree()
{
    // The cheap tests come first, so the leftovers are not fetched and summed when the date or the
    // open tab already rules the offer out.
    if (!dayPassed(ShellDefaults::lastRecommendationThreeDate(), now()))
        return false;
    if (m_leftoversTabActive)
        return false;
    std::int64_t total = 0;
    for (const AppsContainerPtr &item : m_env.leftovers()) {
        if (const auto container = item ? item->dependenciesContainer() : nullptr)
            total += std::max<std::int64_t>(container->getTotalSize(), 0);
    }
    // A total equal to the threshold is enough for the offer.
    if (total < leftoversSizeThreshold)
        return false;
    // Written only when the answer is true; after a false one the member still holds the size of
    // an earlier offer.
    m_leftoversSize = total;
    return true;
}

int RecommendationsManager::scheduledCheckCount() const
{
    // Finished and cancelled checks stay in the list until the next scheduling, so they are
    // filtered out here.
    return int(std::count_if(m_scheduled.cbegin(), m_scheduled.cend(),
                             [](const ScheduledCheck &check) { return !check.task.hasStarted() && !check.task.isCancelled(); }));
}

void RecommendationsManager::tell(int type, const QVariantMap &info)
{
    // The listener is held as a `QObject`, so the protocol is found by a cross-cast. A destroyed
    // listener and one without the protocol both give null and end here.
    auto *listener = dynamic_cast<RecommendationListenerProtocol *>(m_pListener.data());
    if (!listener) {
        qCDebug(lcRecommendations) << "recommendation" << type << "has no listener";
        return;
    }
    listener->showAlertButtonForRecommendationType(type, info);
}

void RecommendationsManager::scheduleNextCheck(QObject *listener)
{
    // Checks that ran or were cancelled are forgotten; the one for this listener is replaced.
    std::erase_if(m_scheduled, [listener](ScheduledCheck &check) {
        // Cancelled before it is erased: dropping the entry alone might leave the old closure
        // queued and give this listener two chains of checks.
        if (check.key == listener)
            check.task.cancel();
        return check.key == listener || check.task.hasStarted() || check.task.isCancelled();
    });
    // A weak pointer, so that a waiting check does not keep a replaced manager alive.
    const std::weak_ptr<RecommendationsManager> weak = weak_from_this();
    const QPointer<QObject> guarded(listener);
    // The extra second makes sure the interval test passes when the check fires: with a limit of N
    // seconds it runs after N + 1, and `secsTo` needs at least N. A check for a destroyed listener
    // passes null, and the next one is then filed under the null key.
    ScheduledCheck check{listener, platform::DispatchQueue::main().asyncAfter(qint64(timeBetweenRecommendations + 1) * 1000,
                                                                            [weak, guarded] {
                                                                                // A listener that has gone is told nothing; the schedule goes on.
                                                                                if (const auto self = weak.lock())
                                                                                    self->tryToShowRecommendationWithListener(guarded.data());
                                                                            })};
    m_scheduled.push_back(std::move(check));
}

} // namespace purgo
