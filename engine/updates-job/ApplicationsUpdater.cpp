/*
 * Drives a batch of updates from the first alert to the hand-over of what was installed. Control
 * passes from run() through the close alert to goOn(), which starts a lane per update source; each
 * final performer event comes back through handleEvent() and pulls the lane's next row, until the
 * last lane calls finish(). The pending rows, running performers and installed rows are touched in
 * blocks on m_queue, while alerts and listener calls are sent to the main thread. A run number
 * travels with the alert's answers, so one that belongs to an earlier run is dropped.
 */
#include "engine/updates-job/ApplicationsUpdater.h"

#include "engine/removal-review/RemovePossibilityChecker.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/removal-tasks/CustomBashScript.h"
#include "engine/removal-tasks/ScriptObjects.h"
#include "engine/updates-discovery/UpdatesLogger.h"
#include "engine/updates-discovery/UpdatesManager.h"


#include <algorithm>

namespace purgo {

namespace {

// Program-wide slot for the folder requester. The setter, the getter and the scripts-folder
// callback can run on different threads, so each takes the lock before touching the function
// object.
struct FolderAccessHook
{
    std::mutex lock;
    ApplicationsUpdater::ScriptsFolderAccessRequester requester;
};

// The function-local static is built on first use, so a requester can be set during start-up
// whatever the initialization order of other globals.
FolderAccessHook &folderAccessHook()
{
    static FolderAccessHook hook;
    return hook;
}

// Fills each empty member, so the rest of the class calls the environment without testing for
// empty functions. The defaults that need the shared updates manager look it up at call time and
// cope with its absence: no log is begun, the logger is null, nothing is dropped.
ApplicationsUpdaterEnvironment withDefaults(ApplicationsUpdaterEnvironment environment)
{
    if (!environment.beginProcessLog) {
        environment.beginProcessLog = [] {
            if (const auto manager = UpdatesManager::shared())
                manager->logger()->startProcessLog();
        };
    }
    if (!environment.processLogger) {
        environment.processLogger = []() -> std::shared_ptr<UpdateProcessLogger> {
            const auto manager = UpdatesManager::shared();
            return manager ? manager->logger() : nullptr;
        };
    }
    if (!environment.dropInstalled) {
        environment.dropInstalled = [](const std::vector<UpdaterItemPtr> &installed) {
            if (const auto manager = UpdatesManager::shared())
                manager->removeItems(installed);
        };
    }
    if (!environment.showCloseAlert) {
        environment.showCloseAlert = [](const std::shared_ptr<PreOperationsCloseAlertManager> &manager,
                                        const std::shared_ptr<AlertSheetHost> &window, bool isRepeatedCheck,
                                        std::function<void(PreremovalCloseAlertResponse)> handler) {
            manager->showAlertIfNeeded(window, isRepeatedCheck, std::move(handler));
        };
    }
    if (!environment.runShellTask) {
        environment.runShellTask = [](const BashScriptPtr &script, const std::shared_ptr<AppleScriptsManager2Delegate> &delegate,
                                      std::function<void(bool)> completion) {
            BashTaskFactory factory(script);
            factory.delegate = delegate;
            // The handler is moved into the completion closure because the task may end after this
            // function has returned. It receives just the performed flag of the result.
            factory.completion = [completion = std::move(completion)](const BashTaskExecutionResult &result) {
                completion(result.taskPerformed);
            };
            (void)factory.start();
        };
    }
    return environment;
}

QList<std::shared_ptr<UpdateAppDisplayItem>> makeRows(const QList<UpdaterItemPtr> &items)
{
    QList<std::shared_ptr<UpdateAppDisplayItem>> rows;
    rows.reserve(items.size());
    for (const UpdaterItemPtr &item : items)
        rows.append(UpdateAppDisplayItem::initWithUpdateItem(item));
    return rows;
}

} // namespace

std::shared_ptr<ApplicationsUpdater> ApplicationsUpdater::initWithItems(const QList<UpdaterItemPtr> &items,
                                                                        ApplicationsUpdaterEnvironment environment)
{
    // The object has to be owned by a shared_ptr: run(), goOn() and the others rely on
    // weak_from_this() and shared_from_this(). The Private tag lets make_shared reach a public
    // constructor while steering callers to this factory.
    return std::make_shared<ApplicationsUpdater>(Private{}, items, std::move(environment));
}

ApplicationsUpdater::ApplicationsUpdater(Private, const QList<UpdaterItemPtr> &items, ApplicationsUpdaterEnvironment environment)
    : m_items(makeRows(items)), m_environment(withDefaults(std::move(environment)))
{
}

ApplicationsUpdater::~ApplicationsUpdater() = default;

std::shared_ptr<AlertSheetHost> ApplicationsUpdater::window() const
{
    std::lock_guard guard(m_windowLock);
    return m_window;
}

void ApplicationsUpdater::setScriptsFolderAccessRequester(ScriptsFolderAccessRequester requester)
{
    FolderAccessHook &hook = folderAccessHook();
    std::lock_guard guard(hook.lock);
    hook.requester = std::move(requester);
}

ApplicationsUpdater::ScriptsFolderAccessRequester ApplicationsUpdater::scriptsFolderAccessRequester()
{
    FolderAccessHook &hook = folderAccessHook();
    std::lock_guard guard(hook.lock);
    return hook.requester;
}

void ApplicationsUpdater::setListener(const std::shared_ptr<OperationsDisplayInfoListener> &listener)
{
    // Held weakly, so the job does not keep its listener alive; notifyListener() skips a listener
    // that is gone.
    m_listener = listener;
}

void ApplicationsUpdater::iterateItemsWithBlock(const std::function<void(const ReviewDisplayItemPtr &item)> &block)
{
    for (const auto &row : m_items)
        block(row);
}

void ApplicationsUpdater::checkPossibilityToRunWithListener(const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener> &listener)
{
    // The first call makes the checker and fixes its listener. A later call returns here, and the
    // listener passed to it is not registered.
    if (m_removePossibilityChecker)
        return;
    QList<ReviewDisplayItemPtr> rows;
    for (const auto &row : m_items)
        rows.append(row);
    m_removePossibilityChecker = RemoveDisplayInfoRemovePossibilityChecker::make(shared_from_this(), rows, listener);
}

bool ApplicationsUpdater::isPossibleToRun() const
{
    // False until checkPossibilityToRunWithListener() has made the checker.
    return m_removePossibilityChecker && m_removePossibilityChecker->isPossibleToRun();
}

void ApplicationsUpdater::run(const std::shared_ptr<AlertSheetHost> &window, bool /*forcePermanent*/)
{
    bool expected = false;
    // Test and set in one atomic step: of two starts, one proceeds and the other returns without
    // touching the state of the run in progress. finish() clears the flag.
    if (!m_isProcessing.compare_exchange_strong(expected, true))
        return;
    m_wasStoppedLastTryPrivate = false;
    m_isAlreadyUseRemove = true;
    {
        std::lock_guard guard(m_windowLock);
        m_window = window;
    }
    // Numbers start at 1 while m_finishedRun starts at 0, so finish() cannot mistake the first run
    // for one already finished.
    const quint64 run = ++m_run;
    const auto alertManager = std::make_shared<PreOperationsCloseAlertManager>(OperationType::update);
    m_preremoveAlertManager = alertManager;
    m_environment.beginProcessLog();

    // Rows an earlier run updated are left out of the alert. This must read the states before the
    // main-thread block below overwrites them all with waiting.
    for (const auto &row : m_items) {
        if (row->state().kind != UpdateAppDisplayProgress::Kind::updated)
            alertManager->addPath(row->path());
    }

    std::weak_ptr<ApplicationsUpdater> weakSelf = weak_from_this();
    // Queued before the alert can be answered, so on the serial queue this reset comes ahead of
    // the block goOn() adds. Clearing m_performers also disowns performers of an earlier run:
    // handleEvent() no longer finds them and ignores their events.
    m_queue.async([weakSelf, rows = m_items] {
        if (const auto self = weakSelf.lock()) {
            self->m_itemsToUpdate = rows;
            self->m_performers.clear();
            self->m_lastUpdatedItems.clear();
            self->m_logger = self->m_environment.processLogger();
        }
    });
    platform::onMain([weakSelf, run, window, alertManager] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        for (const auto &row : self->m_items)
            row->setState(UpdateAppDisplayProgress::waiting());
        self->m_environment.showCloseAlert(alertManager, window, false, [weakSelf, run](PreremovalCloseAlertResponse response) {
            if (const auto self = weakSelf.lock())
                self->onCloseAlertResponse(response, run);
        });
    });
}

// Turns the alert's answer into a goOn() call. Asking again shows the alert once more with the
// repeated flag and feeds the new answer back into this method, so the user may go round any
// number of times.
void ApplicationsUpdater::onCloseAlertResponse(PreremovalCloseAlertResponse response, quint64 run)
{
    const std::weak_ptr<ApplicationsUpdater> weakSelf = weak_from_this();
    switch (response) {
    case PreremovalCloseAlertResponse::terminate: {
        const auto manager = m_preremoveAlertManager;
        const auto killScript = manager ? manager->makeKillScript() : nullptr;
        // With nothing to kill there is no script to run, and the run proceeds as if the alert had
        // been confirmed.
        if (!killScript) {
            goOn(true, run);
            return;
        }
        auto script = std::make_shared<CompoundBashScript>();
        script->append(killScript);
        // The one-second pause follows the kill within the same script, so the updates do not
        // start before it has passed.
        script->append(CustomBashScript::waitSeconds(QStringLiteral("1")));
        // The compound is what gets run, so the kill script's need for administrator rights has to
        // be copied onto it.
        script->setRequireAdminPrivileges(killScript->requireAdminPrivileges());
        // The job passes itself as delegate, which lets a request for the scripts folder reach the
        // window kept by run(). A script that was not performed cancels the run.
        m_environment.runShellTask(script, shared_from_this(), [weakSelf, run](bool performed) {
            if (const auto self = weakSelf.lock())
                self->goOn(performed, run);
        });
        return;
    }
    case PreremovalCloseAlertResponse::cancel:
        goOn(false, run);
        return;
    case PreremovalCloseAlertResponse::checkAgain: {
        const auto manager = m_preremoveAlertManager;
        if (!manager) {
            goOn(true, run);
            return;
        }
        m_environment.showCloseAlert(manager, window(), true, [weakSelf, run](PreremovalCloseAlertResponse again) {
            if (const auto self = weakSelf.lock())
                self->onCloseAlertResponse(again, run);
        });
        return;
    }
    case PreremovalCloseAlertResponse::nothingToClose:
        break;
    }
    goOn(true, run);
}

void ApplicationsUpdater::goOn(bool proceed, quint64 run)
{
    const std::weak_ptr<ApplicationsUpdater> weakSelf = weak_from_this();
    m_queue.async([weakSelf, proceed, run] {
        const auto self = weakSelf.lock();
        // An answer to an older run's alert must not start lanes in the current one.
        if (!self || run != self->m_run.load())
            return;
        if (!proceed) {
            // A cancelled run puts its waiting rows back to none and still goes through finish(),
            // which makes the job idle again and tells the listener.
            for (const auto &row : self->m_itemsToUpdate) {
                if (row->state().kind == UpdateAppDisplayProgress::Kind::waiting)
                    row->setState(UpdateAppDisplayProgress::none());
            }
            self->finish();
            return;
        }
        // Relies on the enumerators being contiguous from 0 with custom as the last. With two
        // updates of one source and one of another, two lanes start a performer each, and the
        // other types find no row and return.
        for (int raw = 0; raw <= int(UpdaterItemType::custom); ++raw)
            self->startNextUpdate(UpdaterItemType(raw));
    });
}

void ApplicationsUpdater::startNextUpdate(UpdaterItemType type)
{
    // Loops so that a row without a performer is marked failed and the same lane tries its next
    // row at once. It leaves after starting one performer, whose final event calls this method
    // again.
    for (;;) {
        if (m_itemsToUpdate.isEmpty() || m_wasStoppedLastTryPrivate.load()) {
            // A lane that runs dry while others still have performers just ends; the one that
            // finds the list of performers empty closes the run. After a stop this also holds with
            // rows still pending.
            if (m_performers.empty())
                finish();
            return;
        }
        notifyListener();
        const auto it = std::find_if(m_itemsToUpdate.begin(), m_itemsToUpdate.end(),
                                     [type](const auto &row) { return row->updateItem()->type() == type; });
        if (it == m_itemsToUpdate.end())
            return;
        // Copied before the erase, which invalidates the iterator.
        const std::shared_ptr<UpdateAppDisplayItem> row = *it;
        m_itemsToUpdate.erase(it);

        const UpdatePerformerPtr performer = UpdatePerformerFactory::makePerformer(row->updateItem(), m_logger);
        if (!performer) {
            // No maker for this source: the row fails and its lane goes on.
            row->setState(UpdateAppDisplayProgress::updateFailed(UpdaterError(UpdaterError::Kind::undefinedError)));
            continue;
        }
        // Stored before the operation is queued: the operation and callback hold the performer
        // weakly, and handleEvent() ignores events of a performer missing from this list.
        m_performers.push_back(performer);

        const std::weak_ptr<ApplicationsUpdater> weakSelf = weak_from_this();
        const std::weak_ptr<UpdatePerformer> weakPerformer = performer;
        (void)m_operationQueue.addOperation([weakSelf, weakPerformer, row](const platform::Operation &) {
            const UpdatePerformerPtr performer = weakPerformer.lock();
            if (!performer)
                return;
            performer->update([weakSelf, weakPerformer, row](const UpdatePerformerEvent &event) {
                const auto self = weakSelf.lock();
                if (!self)
                    return;
                // The block captures the event by reference, so it has to be sync: the performer's
                // thread waits until the event is handled.
                self->m_queue.sync([&] {
                    if (const auto performer = weakPerformer.lock())
                        self->handleEvent(event, row, performer);
                });
            });
        });
        return;
    }
}

void ApplicationsUpdater::handleEvent(const UpdatePerformerEvent &event, const std::shared_ptr<UpdateAppDisplayItem> &row,
                                      const UpdatePerformerPtr &performer)
{
    // Membership in m_performers is what makes an event count.
    const auto it = std::find(m_performers.begin(), m_performers.end(), performer);
    if (it == m_performers.end())
        return; // its final event already came, or the run it belonged to is over
    switch (event.kind) {
    case UpdatePerformerEvent::Kind::started:
        row->setState(UpdateAppDisplayProgress::updating(0.0));
        return;
    case UpdatePerformerEvent::Kind::progress:
        row->setState(UpdateAppDisplayProgress::updating(event.progress));
        return;
    case UpdatePerformerEvent::Kind::successfullyUpdated:
        row->setState(UpdateAppDisplayProgress::updated());
        m_lastUpdatedItems.emplace_back(row, event.text);
        break;
    case UpdatePerformerEvent::Kind::failed:
        row->setState(UpdateAppDisplayProgress::updateFailed(event.error));
        break;
    }
    // Removed before the next start, since startNextUpdate() finishes the run when this list is
    // empty. The caller's own reference keeps the performer alive past the erase.
    m_performers.erase(it);
    startNextUpdate(row->updateItem()->type());
}

void ApplicationsUpdater::finish()
{
    const quint64 run = m_run.load();
    // The exchange records this run and returns the previous value, so repeated calls for the same
    // number stop here. That happens when several lanes in goOn() find nothing left: in run 3 the
    // first call swaps 2 for 3 and goes on, the next gets 3 back and returns.
    if (m_finishedRun.exchange(run) == run)
        return;
    std::vector<UpdaterItemPtr> installed;
    installed.reserve(m_lastUpdatedItems.size());
    for (const auto &[row, version] : m_lastUpdatedItems)
        installed.push_back(row->updateItem());
    m_lastUpdatedItems.clear();
    // Rows still pending after a stop or cancel never started, so they return to none and not to
    // failed.
    for (const auto &row : m_itemsToUpdate)
        row->setState(UpdateAppDisplayProgress::none());
    m_itemsToUpdate.clear();
    if (!installed.empty())
        m_environment.dropInstalled(installed);
    // Idle only once everything of the run is settled, so a reader that sees it idle sees the
    // hand-over too.
    m_isProcessing = false;
    notifyListener();
}

void ApplicationsUpdater::notifyListener()
{
    const std::weak_ptr<ApplicationsUpdater> weakSelf = weak_from_this();
    // The listener is looked up on the main thread when the block runs, so one replaced in the
    // meantime is not called.
    platform::onMain([weakSelf] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        if (const auto listener = self->m_listener.lock())
            listener->onOperationsDisplayInfoChanged(self);
    });
}

void ApplicationsUpdater::stopOperations()
{
    const std::weak_ptr<ApplicationsUpdater> weakSelf = weak_from_this();
    m_queue.async([weakSelf] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        // Set in the same queue block that stops the performers, so no lane can start another in
        // between. Rows not yet started are reset later by finish(), once the last performer has
        // sent its final event.
        self->m_wasStoppedLastTryPrivate = true;
        // Iterates over a copy, so a change to m_performers during the stops cannot invalidate the
        // loop.
        const std::vector<UpdatePerformerPtr> running = self->m_performers;
        for (const auto &performer : running)
            performer->stop();
    });
}

double ApplicationsUpdater::currentProgress()
{
    if (m_items.isEmpty())
        return 0.99;
    double sum = 0.0;
    for (const auto &row : m_items) {
        // One copy of the state, so kind and progress belong together even if the queue changes
        // the row meanwhile.
        const UpdateAppDisplayProgress state = row->state();
        switch (state.kind) {
        case UpdateAppDisplayProgress::Kind::updating:
            sum += state.progress;
            break;
        case UpdateAppDisplayProgress::Kind::updated:
        case UpdateAppDisplayProgress::Kind::updateFailed:
            sum += 1.0;
            break;
        case UpdateAppDisplayProgress::Kind::none:
        case UpdateAppDisplayProgress::Kind::waiting:
            break;
        }
    }
    return sum / double(m_items.size());
}

std::int64_t ApplicationsUpdater::countPerformedOperations()
{
    // Failed rows do not count here, unlike in currentProgress(), so this can stay below the item
    // count when progress has reached 1.0.
    return std::count_if(m_items.begin(), m_items.end(),
                         [](const auto &row) { return row->state().kind == UpdateAppDisplayProgress::Kind::updated; });
}

quint64 ApplicationsUpdater::calculateTotalSize()
{
    quint64 total = 0;
    for (const auto &row : m_items)
        total += row->getCachedSize();
    return total;
}

bool ApplicationsUpdater::isAllOperationsPermormedSuccessfuly() const
{
    // True for an empty list, as all_of is.
    return std::all_of(m_items.begin(), m_items.end(),
                       [](const auto &row) { return row->state().kind == UpdateAppDisplayProgress::Kind::updated; });
}

bool ApplicationsUpdater::wasStoppedLastTry() const
{
    // A stop that came too late to prevent anything, with every row updated, is not reported as a
    // stop.
    return m_wasStoppedLastTryPrivate.load() && !isAllOperationsPermormedSuccessfuly();
}

void ApplicationsUpdater::checkAlreadyAlreadyPerformedOperatiosWithCompletion(std::function<void()> completion)
{
    // There is nothing to look up for updates, so the completion is called at once on the caller's
    // thread.
    if (completion)
        completion();
}

std::optional<QString> ApplicationsUpdater::context() const
{
    return m_context;
}

void ApplicationsUpdater::setContext(const std::optional<QString> &context)
{
    m_context = context;
}

void ApplicationsUpdater::appleScriptsManagerNeedAccessToScriptsFolderWithFolder(const QString &folder,
                                                                                 std::function<void(bool granted)> continueHandler)
{
    const std::shared_ptr<AlertSheetHost> host = window();
    ScriptsFolderAccessRequester requester;
    {
        FolderAccessHook &hook = folderAccessHook();
        std::lock_guard guard(hook.lock);
        // Copied out so that the call below happens without the lock; a requester that sets or
        // reads the hook would otherwise block on the non-recursive mutex.
        requester = hook.requester;
    }
    // Without a window or a requester nobody can be asked, so access is refused at once and the
    // waiting script task still gets an answer.
    if (!host || !requester) {
        if (continueHandler)
            continueHandler(false);
        return;
    }
    requester(folder, host, std::move(continueHandler));
}

} // namespace purgo
