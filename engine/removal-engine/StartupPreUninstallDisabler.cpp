#include "platform/Clock.h"
#include "engine/removal-engine/StartupPreUninstallDisabler.h"

#include "platform/Dispatch.h"
#include "engine/removal-engine/RemovalRunInput.h"
#include "engine/removal-engine/SharedDocumentEdits.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace purgo {

namespace {

/// A counting semaphore whose waits are bounded on a clock (so a test can move time on).
class ClockSemaphore final : public std::enable_shared_from_this<ClockSemaphore>
{
public:
    void signal()
    {
        {
            std::lock_guard guard(m_lock);
            ++m_count;
        }
        m_changed.notify_all();
    }

    /// True when a signal ended the wait, false when `boundMs` of the clock passed first.
    bool wait(platform::Clock &clock, qint64 boundMs)
    {
        const auto expired = std::make_shared<bool>(false);
        std::weak_ptr<ClockSemaphore> weak = weak_from_this();
        const auto timer = clock.scheduleTimer(boundMs, [weak, expired] {
            if (auto self = weak.lock()) {
                {
                    std::lock_guard guard(self->m_lock);
                    *expired = true;
                }
                self->m_changed.notify_all();
            }
        });
        const platform::BlockingScope blocking; // tells the pool that this thread waits
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return m_count > 0 || *expired; });
        if (m_count > 0) {
            --m_count;
            lock.unlock();
            (void)clock.cancelTimer(timer);
            return true;
        }
        return false;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
};

struct StartupItemsHook
{
    std::mutex lock;
    std::shared_ptr<PreUninstallStartupItems> items;
};

StartupItemsHook &startupItemsHook()
{
    static StartupItemsHook hook;
    return hook;
}

void writeDiagnosticLine(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

/// Switches each of `items` to `wanted` through its controller and waits for every switch;
/// `completion` gets, on the main queue, the items then in the wanted state. What a switch takes
/// out of other programs' documents is kept for the restore of `removedPaths`.
void switchItems(const std::shared_ptr<PreUninstallStartupItems> &source, const QList<PreUninstallStartupItemPtr> &items,
                 const std::shared_ptr<AlertSheetHost> &window, bool wanted, const QStringList &removedPaths,
                 const platform::ClockPtr &clock, StartupPreUninstallDisabler::Switched completion)
{
    const platform::SerialQueue removeQueue(QStringLiteral("removeQueue"));
    removeQueue.async([source, items, window, wanted, removedPaths, clock, completion = std::move(completion)] {
        const auto semaphore = std::make_shared<ClockSemaphore>();
        // The controllers live until every wait is over, so a switch that finishes late still
        // counts.
        auto controllers = std::make_shared<QList<PreUninstallStartupItemSwitchPtr>>();
        for (const PreUninstallStartupItemPtr &item : items) {
            const PreUninstallStartupItemSwitchPtr controller = source ? source->makeController(item) : nullptr;
            if (!controller)
                continue;
            std::weak_ptr<PreUninstallStartupItemSwitch> weak = controller;
            controller->setOnLoadingChanged([weak, semaphore] {
                const auto alive = weak.lock();
                if (alive && !alive->isLoading())
                    semaphore->signal();
            });
            controllers->append(controller);
            platform::onMain([controller, window, wanted, removedPaths] {
                const SharedDocumentEdits::Owners removal(removedPaths);
                controller->setEnabledStateWithWindow(window, wanted);
            });
        }
        const platform::SerialQueue waitQueue(QStringLiteral("removeQueue1"));
        waitQueue.async([semaphore, controllers, items, wanted, clock, completion] {
            for (qsizetype i = 0; i < items.size(); ++i)
                writeDiagnosticLine(semaphore->wait(*clock, StartupPreUninstallDisabler::WaitBoundMs)
                                        ? StartupPreUninstallDisabler::SignaledLine
                                        : StartupPreUninstallDisabler::TimedOutLine);
            platform::onMain([controllers, items, wanted, completion] {
                controllers->clear();
                QList<PreUninstallStartupItemPtr> switched;
                for (const PreUninstallStartupItemPtr &item : items)
                    if (item && item->isEnabled() == wanted)
                        switched.append(item);
                if (completion)
                    completion(switched);
            });
        });
    });
}

} // namespace

void StartupPreUninstallDisabler::setStartupItems(std::shared_ptr<PreUninstallStartupItems> items)
{
    StartupItemsHook &hook = startupItemsHook();
    std::lock_guard guard(hook.lock);
    hook.items = std::move(items);
}

std::shared_ptr<PreUninstallStartupItems> StartupPreUninstallDisabler::startupItems()
{
    StartupItemsHook &hook = startupItemsHook();
    std::lock_guard guard(hook.lock);
    return hook.items;
}

std::optional<QString> StartupPreUninstallDisabler::itemPath(const PreUninstallStartupItem &item)
{
    for (const std::optional<QString> &path : {item.pathToDelete(), item.executablePath(), item.displayPath()}) {
        if (path && !path->isEmpty())
            return path;
    }
    return std::nullopt;
}

QList<PreUninstallStartupItemPtr> StartupPreUninstallDisabler::matchingItems(const QSet<QString> &removedPaths,
                                                                             const QList<PreUninstallStartupItemPtr> &items)
{
    QList<PreUninstallStartupItemPtr> matched;
    if (removedPaths.isEmpty())
        return matched;
    const bool wholeDisk = removedPaths.contains(QStringLiteral("/"));
    for (const PreUninstallStartupItemPtr &item : items) {
        if (!item)
            continue;
        const std::optional<QString> path = itemPath(*item);
        if (!path)
            continue;
        // The path itself, then each folder above it, looked up in the set: inside a removed
        // path means below it by whole components.
        bool inside = wholeDisk || removedPaths.contains(*path);
        for (qsizetype slash = path->lastIndexOf(QLatin1Char('/')); !inside && slash > 0;
             slash = path->lastIndexOf(QLatin1Char('/'), slash - 1)) {
            inside = removedPaths.contains(path->left(slash));
        }
        if (inside && item->isEnabled() && item->canBeDisabled() && !matched.contains(item))
            matched.append(item);
    }
    return matched;
}

void StartupPreUninstallDisabler::switchOffStartupItems(const MultiStepRemoverData &data, Switched completion,
                                                        platform::ClockPtr clock)
{
    if (!clock)
        clock = platform::Clock::defaultClock();
    QSet<QString> removedPaths;
    if (data.unifiedRemoverItems) {
        for (const UnifiedRemoveItemPtr &item : *data.unifiedRemoverItems) {
            if (item)
                removedPaths.unite(item->unifiedRemoveItemPaths());
        }
    }
    const std::shared_ptr<PreUninstallStartupItems> source = startupItems();
    const QList<PreUninstallStartupItemPtr> matched =
        source ? matchingItems(removedPaths, source->allItems()) : QList<PreUninstallStartupItemPtr>{};
    switchItems(source, matched, data.windowForFinderAlert.lock(), false, QStringList(removedPaths.cbegin(), removedPaths.cend()), clock,
                std::move(completion));
}

void StartupPreUninstallDisabler::disableStartupItems(const MultiStepRemoverData &data, std::function<void()> completion,
                                                      platform::ClockPtr clock)
{
    switchOffStartupItems(
        data,
        [completion = std::move(completion)](const QList<PreUninstallStartupItemPtr> &) {
            if (completion)
                completion();
        },
        std::move(clock));
}

void StartupPreUninstallDisabler::switchOnStartupItems(const QList<PreUninstallStartupItemPtr> &items,
                                                       const std::shared_ptr<AlertSheetHost> &window, Switched completion,
                                                       platform::ClockPtr clock)
{
    switchItems(startupItems(), items, window, true, {}, clock ? std::move(clock) : platform::Clock::defaultClock(),
                [items, completion = std::move(completion)](const QList<PreUninstallStartupItemPtr> &on) {
                    QList<PreUninstallStartupItemPtr> off;
                    for (const PreUninstallStartupItemPtr &item : items)
                        if (!on.contains(item))
                            off.append(item);
                    if (completion)
                        completion(off);
                });
}

} // namespace purgo
