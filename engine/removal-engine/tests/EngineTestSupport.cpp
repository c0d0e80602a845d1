#include "engine/removal-engine/tests/EngineTestSupport.h"

#include "platform/ProcessRunner.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "engine/removal-engine/FinderRemovers.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/removal-protocols/UnifiedRemoveWorkers.h"

namespace purgo::test {

void TestFileItem::removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener)
{
    // Runs before the item is handed to the worker, so a test can still change the disk at the
    // last moment.
    if (beforeRemoval)
        beforeRemoval();
    // The worker takes a file item, hence the downcast from the pointer that shared_from_this
    // gives. The object must already be owned by a shared_ptr, so tests create it with
    // make_shared.
    UnifiedFileRemoverWorker::shared()->removeItem(std::dynamic_pointer_cast<UnifiedRemoveFileItem>(shared_from_this()),
                                                   listener);
}

void TestFileItem::onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &)
{
    std::lock_guard guard(m_lock);
    m_answers.append(completed);
}

QSet<QString> TestFileItem::unifiedRemoveItemPaths() const
{
    // An empty path gives an empty set, not a set holding one empty string.
    return m_path.isEmpty() ? QSet<QString>() : QSet<QString>{m_path};
}

QList<bool> TestFileItem::answers() const
{
    std::lock_guard guard(m_lock);
    return m_answers;
}

void ScriptedItem::removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener)
{
    if (onRemove)
        onRemove(m_name);
    // Answers within the call itself. The stored error is passed on just for a scripted failure;
    // on success it is dropped even if the test had set one.
    listener->onUnifiedItem(shared_from_this(), m_succeeds, m_succeeds ? std::nullopt : error);
}

void ScriptedItem::onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &)
{
    std::lock_guard guard(m_lock);
    m_answers.append(completed);
}

QList<bool> ScriptedItem::answers() const
{
    std::lock_guard guard(m_lock);
    return m_answers;
}

void ScriptedWindow::showSheetAlert(const SheetAlert &alert, std::function<void(int, bool)> done)
{
    shown.append(alert);
    // Each alert uses up one scripted answer, so {1, 0} answers the first alert with 1, the second
    // with 0 and a third with -1.
    const int answer = answers.isEmpty() ? -1 : answers.takeFirst();
    // The answer goes through the main queue and captures done and the number by value, as the
    // locals are gone once this method returns.
    platform::onMain([done, answer] { done(answer, false); });
}

QList<RunningApplicationInfo> FakeWorkspace::runningApplications()
{
    // Counts each look at the list; tests poll this atomic counter to see that a repeated check is
    // still going on or has ended.
    ++listings;
    std::lock_guard guard(m_lock);
    return m_apps;
}

bool FakeWorkspace::hasOnScreenWindow(qint32 pid)
{
    std::lock_guard guard(m_lock);
    return withWindows.contains(pid);
}

void FakeWorkspace::activateIgnoringOtherApps(qint32 pid)
{
    std::lock_guard guard(m_lock);
    activated.append(pid);
}

void FakeWorkspace::setApps(const QList<RunningApplicationInfo> &apps)
{
    std::lock_guard guard(m_lock);
    m_apps = apps;
}

void RecordingLogWriter::beginLogForRemoveItems(const QList<UnifiedRemoveItemPtr> &items,
                                                const std::optional<QString> &context,
                                                const std::optional<QString> &dockBackupPath,
                                                std::function<void()> itemsWereProcessed)
{
    {
        std::lock_guard guard(m_lock);
        // Two items with neither context nor backup path are recorded as "begin 2 - -". The last
        // two values go into a single arg call, so a percent sign inside the context is not taken
        // for a placeholder.
        m_calls.append(QStringLiteral("begin %1 %2 %3")
                           .arg(items.size())
                           .arg(context.value_or(QStringLiteral("-")), dockBackupPath.value_or(QStringLiteral("-"))));
    }
    // The callback runs on the log's own serial queue, after the lock is released. The begin and
    // end callbacks therefore come in the order of the calls, and may call calls() without a
    // deadlock.
    m_queue.async([done = std::move(itemsWereProcessed)] { done(); });
}

void RecordingLogWriter::endLogWithCompletion(std::function<void()> completion)
{
    {
        std::lock_guard guard(m_lock);
        m_calls.append(QStringLiteral("end"));
    }
    m_queue.async([done = std::move(completion)] { done(); });
}

QStringList RecordingLogWriter::calls() const
{
    std::lock_guard guard(m_lock);
    return m_calls;
}

void RecordingTrashMonitor::excludeRemovedPaths(const QStringList &paths)
{
    std::lock_guard guard(m_lock);
    m_commands.append(QStringLiteral("exclude ") + paths.join(QLatin1Char('|')));
}

void RecordingTrashMonitor::cancelExcludeRemovedPaths()
{
    std::lock_guard guard(m_lock);
    m_commands.append(QStringLiteral("clear"));
}

QStringList RecordingTrashMonitor::commands() const
{
    std::lock_guard guard(m_lock);
    return m_commands;
}

bool setLocked(const QString &path, bool locked)
{
    // The "--" ends the options, so a path that starts with a dash is still read as a path.
    return platform::ProcessRunner::run(QStringLiteral("/usr/bin/chattr"),
                                        {locked ? QStringLiteral("+i") : QStringLiteral("-i"), QStringLiteral("--"), path})
        .succeeded();
}

RunningApplicationInfo runningApp(qint32 pid, const QString &bundlePath, const QString &bundleId, const QString &name)
{
    RunningApplicationInfo app;
    app.pid = pid;
    // An empty argument leaves the optional field unset, which is different from a field holding
    // an empty string.
    if (!bundlePath.isEmpty())
        app.bundlePath = bundlePath;
    if (!bundleId.isEmpty())
        app.bundleIdentifier = bundleId;
    app.localizedName = name;
    app.executablePath = bundlePath + QStringLiteral("/Contents/MacOS/") + name;
    // Derived from the pid, so processes with different pids also differ in start time: pid 61
    // gets 1061.
    app.startTime = quint64(1000 + pid);
    return app;
}

void EngineFixture::SetUp()
{
    TasksFixture::SetUp();
    RemovalServices::setWorkspace(m_workspace);
    RemovalServices::setLogWriter(m_log);
    RemovalServices::setTrashMonitor(m_monitor);
}

void EngineFixture::TearDown()
{
    // These setters and the shared worker outlive the fixture, so whatever a test may have
    // installed is cleared here, including hooks that SetUp does not touch. The base fixture goes
    // last, mirroring SetUp.
    RemovalServices::setWorkspace(nullptr);
    RemovalServices::setLogWriter(nullptr);
    RemovalServices::setTrashMonitor(nullptr);
    RemovalServices::setLoginItemsEditor(nullptr);
    RemovalServices::setSessionLoginItems(nullptr);
    RemovalServices::setFinderConfirmation({});
    FinderRemover::setTaskRunnerForTesting({});
    UnifiedFileRemoverWorker::shared()->setFileOperationsForTesting({});
    UnifiedFileRemoverWorker::shared()->rootRemover()->setRemoverFactoryForTesting({});
    PreOperationsCloseAlertManager::setAccessoryFactory({});
    PreOperationsCloseAlertManager::setBrowserExtensionsAlertFactory({});
    UserDefaultsSettings::removeMode()->removeValue();
    TasksFixture::TearDown();
}

} // namespace purgo::test
