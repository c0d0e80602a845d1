/*
 * Runs one scripted removal pass over the added items and judges the outcome by looking at the
 * disk afterwards, not by the script's word alone. After start come preparation, the script, and
 * then, on the main queue, noteRefusals followed by finish, which reads the refusals. Where
 * preparedItems is used it must follow prepareItems, whose list it walks. The base class holds the
 * lists and maps that carry state between these steps. A remover must be owned by a shared_ptr
 * before start, because the completion captures one to keep it alive.
 */
#include "engine/removal-engine/FinderRemovers.h"

#include "foundation/preferences/ApplicationSettings.h"
#include "platform/AdminRunner.h"
#include "platform/Dispatch.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-tasks/AlertSheetHost.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/removal-tasks/TrashScripts.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>

#include <mutex>

Q_LOGGING_CATEGORY(lcFinderRemover, "purgo.removal.finderremover")

namespace purgo {

namespace {

// Shared by every remover in the process; the mutex covers both replacing the runner and copying
// it.
struct FinderTaskRunnerHook
{
    std::mutex lock;
    FinderRemover::TaskRunner runner;
};

FinderTaskRunnerHook &finderTaskRunnerHook()
{
    // A function-local static is built on first use, and its initialisation is thread-safe in C++.
    static FinderTaskRunnerHook hook;
    return hook;
}

} // namespace

// Returns null for a null item, a missing or empty path, or a file whose identity cannot be read;
// prepareItems turns each of these into a removal error.
std::shared_ptr<FinderRemoveDataInfo> FinderRemoveDataInfo::buildUsing(const FinderRemoverItemPtr &item)
{
    if (!item || !item->path() || item->path()->isEmpty())
        return nullptr;
    const platform::FileIdentity reference = platform::FileSystem::fileIdentity(*item->path());
    if (!reference.isValid())
        return nullptr;
    return std::make_shared<FinderRemoveDataInfo>(item, *item->path(), reference);
}

// ---------------------------------------------------------------------------------------------

FinderRemover::FinderRemover(std::weak_ptr<FinderRemoverListener> listener,
                             std::weak_ptr<AppleScriptsManager2Delegate> appleScriptsManagerDelegate)
    : m_listener(std::move(listener)), m_appleScriptsManagerDelegate(std::move(appleScriptsManagerDelegate))
{
}

// An empty function restores the default, since runScript tests the runner before using it.
void FinderRemover::setTaskRunnerForTesting(TaskRunner runner)
{
    std::lock_guard guard(finderTaskRunnerHook().lock);
    finderTaskRunnerHook().runner = std::move(runner);
}

// A null item is accepted here and surfaces later, when preparation puts it among the errors.
bool FinderRemover::addItem(const FinderRemoverItemPtr &item)
{
    if (m_isUsed)
        return false;
    m_sourceItems.append(item);
    return true;
}

bool FinderRemover::addItems(const QList<FinderRemoverItemPtr> &items)
{
    if (m_isUsed)
        return false;
    m_sourceItems.append(items);
    return true;
}

// Only claims the single use; the overrides call this first and do the actual work after it
// succeeds.
bool FinderRemover::start()
{
    if (m_isUsed)
        return false;
    m_isUsed = true;
    return true;
}

// Appends to the member lists, so a second call would double their contents; the single-use check
// in start prevents that. An item added twice is prepared twice.
QList<FinderRemoveDataInfoPtr> FinderRemover::prepareItems()
{
    QList<FinderRemoveDataInfoPtr> prepared;
    for (const FinderRemoverItemPtr &item : m_sourceItems) {
        if (auto info = FinderRemoveDataInfo::buildUsing(item)) {
            m_removeDataInfos.append(info);
            prepared.append(info);
        } else {
            m_removeErrors.append(item);
        }
    }
    return prepared;
}

void FinderRemover::runScript(const BashScriptPtr &script, std::function<void(const BashTaskExecutionResult &)> completion)
{
    TaskRunner runner;
    {
        // The runner is copied under the lock and called after its release, so a runner that
        // itself replaces the hook does not deadlock.
        std::lock_guard guard(finderTaskRunnerHook().lock);
        runner = finderTaskRunnerHook().runner;
    }
    if (runner) {
        runner(script, m_appleScriptsManagerDelegate.lock(), std::move(completion));
        return;
    }
    BashTaskFactory factory(script);
    // Null when the delegate has already been destroyed, because only a weak reference is kept.
    factory.delegate = m_appleScriptsManagerDelegate.lock();
    factory.completion = std::move(completion);
    factory.forceAppleScriptStart = false;
    (void)factory.start();
}

QList<platform::PreparedItem> FinderRemover::preparedItems()
{
    // The physical paths are taken now, with the identities: a link that appears later on the
    // way to an item is refused by the root side, never followed.
    QList<platform::PreparedItem> items;
    for (const FinderRemoveDataInfoPtr &info : m_removeDataInfos) {
        const QString physical = PreparedItemsBashScript::physicalPath(info->path());
        // Two spellings of one file are sent once. If /link leads to /real, then /link/x and
        // /real/x share the physical path /real/x, and the map keeps whichever was prepared first.
        // The map outlives the call, so calling again for the same items would return an empty
        // list.
        if (!m_preparedPaths.contains(physical)) {
            m_preparedPaths.insert(physical, info->path());
            items.append({physical, info->referenceURL()});
        }
    }
    return items;
}

// Files each reported reason under the path the item was prepared with, which is the key finish
// and refusalReason look up. Errors that name no path are passed over.
void FinderRemover::noteRefusals(const std::optional<QList<platform::Error>> &errors)
{
    if (!errors)
        return;
    for (const platform::Error &error : *errors) {
        const std::optional<QString> path = platform::PreparedItemsRequest::pathOfReport(error.message());
        if (!path)
            continue;
        // The report names the physical path that was sent; the item is known by its own.
        const QString preparedPath = m_preparedPaths.value(*path, *path);
        // Takes everything after the first line: "head\nbusy\nretry" gives "busy\nretry". A
        // message of one line gives an empty reason, yet the refusal is still recorded and still
        // counts against the item.
        const QString reason = error.message().section(QLatin1Char('\n'), 1);
        qCWarning(lcFinderRemover).noquote() << "not removed with more rights:" << reason;
        m_refusals.insert(preparedPath, reason);
    }
}

std::optional<QString> FinderRemover::refusalReason(const QString &path) const
{
    const auto it = m_refusals.constFind(path);
    // An empty recorded reason is returned as an empty string, which differs from having no
    // refusal.
    return it == m_refusals.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

// Runs whether or not the script was performed, so each prepared item lands in one of the two
// lists. Items that failed preparation are already among the errors.
void FinderRemover::finish()
{
    QList<FinderRemoverItemPtr> removed;
    for (const FinderRemoveDataInfoPtr &info : m_removeDataInfos) {
        // Gone from the place it had: removed, wherever the script put it. A path we cannot
        // examine proves nothing, and an item the root side refused stays; both count as not
        // removed.
        const platform::Result<bool> present = platform::FileSystem::presence(info->path());
        // The result has two levels: the first says whether the path could be examined, the second
        // whether something is there. Only a successful "not there" without a refusal counts as
        // removed.
        if (present && !*present && !m_refusals.contains(info->path()))
            removed.append(info->item());
        else
            m_removeErrors.append(info->item());
    }
    // The strong reference keeps the listener alive across both calls. If it has gone, the error
    // list is still complete for anyone holding the remover.
    if (const auto listener = m_listener.lock()) {
        const FinderRemoverPtr self = shared_from_this();
        listener->onRemoverDidRemove(self, removed);
        listener->onRemoverFinished(self);
    }
}

// ---------------------------------------------------------------------------------------------

bool FinderRemoverToTrash::start()
{
    if (!FinderRemover::start())
        return false;
    QStringList paths;
    QSet<QString> seen;
    // Preparation is needed in both modes: it supplies the Finder script's paths here and fills
    // the list preparedItems reads below. Repeated paths are dropped by exact text.
    for (const FinderRemoveDataInfoPtr &info : prepareItems()) {
        if (!seen.contains(info->path())) {
            seen.insert(info->path());
            paths.append(info->path());
        }
    }
    // Set before the timer and the script start; set later, it could overwrite the completion's
    // reset and leave the polling running.
    m_shouldActivateSecurityAgent = true;
    // Weak, so a pending timer does not by itself prolong the remover's life.
    const std::weak_ptr<FinderRemover> weakSelf = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(SecurityAgentCheckIntervalMs, [weakSelf] {
        if (const auto self = std::static_pointer_cast<FinderRemoverToTrash>(weakSelf.lock()))
            self->checkSecurityAgent();
    });

    // Through Finder with the user's rights; else root moves only what was prepared.
    BashScriptPtr script;
    // In Finder mode preparedItems is not called and the path map stays empty, so noteRefusals
    // falls back to the reported path itself.
    if (UserDefaultsSettings::fileRemoveMode() == 0)
        script = std::make_shared<MoveToTrashUsingFinderBashScript>(paths);
    else
        script = PreparedItemsBashScript::movingToTrash(preparedItems());
    // This strong reference holds the remover until the completion is done with it, even if the
    // caller lets go.
    const auto self = std::static_pointer_cast<FinderRemoverToTrash>(shared_from_this());
    runScript(script, [self](const BashTaskExecutionResult &result) {
        // The needed fields are copied because the result is only a reference and may be gone when
        // the main queue gets to this.
        platform::onMain([self, performed = result.taskPerformed, errors = result.errors] {
            self->noteRefusals(errors);
            // Ends the polling: a check already scheduled sees the flag down and does not rearm.
            self->m_shouldActivateSecurityAgent = false;
            const auto listener = self->m_listener.lock();
            if (!performed && listener)
                listener->onUserWasnotAllowedExecuteRemover(self);
            // Looks at the first error only. This is independent of the test above, so one run can
            // report both conditions.
            if (errors && !errors->isEmpty() && errors->first().code() == AutomationRefusedErrorCode && listener)
                listener->onUserNotGrantedControlToFinder(self, errors->first());
            self->finish();
        });
    });
    // True means the run was begun; the outcome comes through the listener.
    return true;
}

// Each check schedules at most one successor, so a single chain of timers polls every 300 ms until
// the window is found or the run ends.
void FinderRemoverToTrash::checkSecurityAgent()
{
    if (!m_shouldActivateSecurityAgent)
        return;
    const std::shared_ptr<Workspace> workspace = RemovalServices::workspace();
    for (const RunningApplicationInfo &app : workspace->runningApplications()) {
        if (app.bundleIdentifier != SecurityAgentBundleIdentifier)
            continue;
        // The process may be running before its window appears, so without a window the search
        // goes on.
        if (workspace->hasOnScreenWindow(app.pid)) {
            workspace->activateIgnoringOtherApps(app.pid);
            // Brought forward once; later checks do not pull it in front again.
            m_shouldActivateSecurityAgent = false;
            return;
        }
    }
    const std::weak_ptr<FinderRemover> weakSelf = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(SecurityAgentCheckIntervalMs, [weakSelf] {
        if (const auto self = std::static_pointer_cast<FinderRemoverToTrash>(weakSelf.lock()))
            self->checkSecurityAgent();
    });
}

// ---------------------------------------------------------------------------------------------

bool FinderRemoverPermanent::start()
{
    // A second call stops here, before anything is prepared or run again.
    if (!FinderRemover::start())
        return false;
    (void)prepareItems();
    const auto self = std::static_pointer_cast<FinderRemoverPermanent>(shared_from_this());
    // Works from physical paths and identities whatever the remove mode setting says. The list
    // comes from the preparation just done, so that order must stay.
    runScript(PreparedItemsBashScript::removing(preparedItems()), [self](const BashTaskExecutionResult &result) {
        platform::onMain([self, performed = result.taskPerformed, errors = result.errors] {
            self->noteRefusals(errors);
            if (!performed) {
                if (const auto listener = self->m_listener.lock())
                    listener->onUserWasnotAllowedExecuteRemover(self);
            }
            // Also reached when the task was not performed, so the listener still hears the end
            // and the leftovers are recorded as errors.
            self->finish();
        });
    });
    return true;
}

} // namespace purgo
