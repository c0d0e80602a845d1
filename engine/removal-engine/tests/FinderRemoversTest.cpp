#include "engine/removal-engine/FinderRemovers.h"

#include "platform/NotificationCenter.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "engine/removal-engine/RootFileRemover.h"
#include "platform/AdminRunner.h"
#include "engine/removal-engine/tests/EngineTestSupport.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/removal-tasks/TrashScripts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <sys/stat.h>

namespace purgo::test {
namespace {

/// Records the listener calls in order.
class RecordingFinderListener final : public FinderRemoverListener
{
public:
    void onUserWasnotAllowedExecuteRemover(const FinderRemoverPtr &) override { calls << QStringLiteral("notAllowed"); }
    void onUserNotGrantedControlToFinder(const FinderRemoverPtr &, const platform::Error &error) override
    {
        calls << QStringLiteral("notGranted %1").arg(error.code());
    }
    void onRemoverDidRemove(const FinderRemoverPtr &, const QList<FinderRemoverItemPtr> &items) override
    {
        QStringList paths;
        // Just the last part of each path is kept, so "/x/Library/gone" is recorded as "gone" and
        // an item without a path as "-". An empty list gives "removed " with the trailing space,
        // which the expectations below contain.
        for (const auto &item : items)
            paths << item->path().value_or(QStringLiteral("-")).section(QLatin1Char('/'), -1);
        calls << QStringLiteral("removed ") + paths.join(QLatin1Char(','));
    }
    void onRemoverFinished(const FinderRemoverPtr &) override { calls << QStringLiteral("finished"); }
    QStringList calls;
};

/// A task runner that records the script, may delete files as the script would, and answers
/// with a scripted result.
struct FakeTaskRunner
{
    QList<BashScriptPtr> scripts;
    // By default the task counts as performed and brings no errors, so the listener hears just
    // "removed" and "finished".
    BashTaskExecutionResult result{true, false, std::nullopt, 0};
    QStringList deleteBeforeAnswer;

    // The returned function holds a pointer to this object, which must therefore outlive its use.
    // As a member of the fixture it does, and the fixture's TearDown clears the hook.
    FinderRemover::TaskRunner runner()
    {
        return [this](const BashScriptPtr &script, const std::shared_ptr<AppleScriptsManager2Delegate> &,
                      std::function<void(const BashTaskExecutionResult &)> completion) {
            scripts.append(script);
            // The files must be gone before the completion runs, because the remover tells removed
            // items from errors by what is still on the disk.
            for (const QString &path : deleteBeforeAnswer)
                QFile::remove(path);
            // Task results arrive from another thread.
            platform::DispatchQueue::global().async([completion, r = result] { completion(r); });
        };
    }
};

class FinderRemoversTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Comes after the base SetUp; EngineFixture::TearDown takes the runner out again.
        FinderRemover::setTaskRunnerForTesting(m_tasks.runner());
    }
    QString file(const QString &name)
    {
        const QString p = home() + QStringLiteral("/Library/") + name;
        writeFile(p, "x");
        return p;
    }
    FinderRemoverItemPtr item(const QString &path) { return std::make_shared<FinderRemoverItem>(path); }
    // Looks for "finished" anywhere in the record, so a test with several runs must clear the
    // calls before each one, or the wait ends at once on the earlier entry.
    bool waitFinished() { return waitUntil([&] { return m_listener->calls.contains(QStringLiteral("finished")); }); }

    FakeTaskRunner m_tasks;
    std::shared_ptr<RecordingFinderListener> m_listener = std::make_shared<RecordingFinderListener>();
};

TEST_F(FinderRemoversTest, ARemoverRunsOnce)
{
    auto remover = std::make_shared<FinderRemoverPermanent>(m_listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    EXPECT_TRUE(remover->addItem(item(file(QStringLiteral("a")))));
    EXPECT_TRUE(remover->start());
    // The first start closes the remover for good: a second start and any later addition are
    // refused, whether or not the task has already answered. One source item and one script are
    // left.
    EXPECT_FALSE(remover->start());
    EXPECT_FALSE(remover->addItem(item(file(QStringLiteral("b")))));
    EXPECT_FALSE(remover->addItems({item(file(QStringLiteral("c")))}));
    EXPECT_EQ(remover->sourceItems().size(), 1);
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(m_tasks.scripts.size(), 1);
}

TEST_F(FinderRemoversTest, ItemsWithoutAFileStillRunAnEmptyTask)
{
    auto remover = std::make_shared<FinderRemoverToTrash>(m_listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    const auto missing = item(home() + QStringLiteral("/missing"));
    const auto noPath = std::make_shared<FinderRemoverItem>(std::nullopt);
    // Items are accepted without a look at the disk. Neither of these yields an entry for the
    // script, yet the task still runs, so that the listener gets its "finished".
    ASSERT_TRUE(remover->addItems({missing, noPath}));
    ASSERT_TRUE(remover->start());
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(m_listener->calls, (QStringList{QStringLiteral("removed "), QStringLiteral("finished")}));
    ASSERT_EQ(m_tasks.scripts.size(), 1);
    const auto script = std::dynamic_pointer_cast<PreparedItemsBashScript>(m_tasks.scripts.first());
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->isToTrash());
    EXPECT_TRUE(script->items().isEmpty());
    // A file that was not there to begin with does not count as removed, so both items end up
    // among the errors, in the order they were added.
    EXPECT_EQ(remover->removeErrors(), (QList<FinderRemoverItemPtr>{missing, noPath}));
}

TEST_F(FinderRemoversTest, GoneFilesAreReportedAndTheOthersStayErrors)
{
    auto remover = std::make_shared<FinderRemoverToTrash>(m_listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    const QString gone = file(QStringLiteral("gone"));
    const QString stays = file(QStringLiteral("stays"));
    const auto first = item(gone);
    const auto twin = item(gone); // the same path twice goes into the script once
    const auto kept = item(stays);
    // The fake deletes one of the two files, as a script that succeeded just in part would.
    m_tasks.deleteBeforeAnswer = {gone};
    ASSERT_TRUE(remover->addItems({first, twin, kept}));
    ASSERT_TRUE(remover->start());
    ASSERT_TRUE(waitFinished());
    // Both items for the deleted path are reported, although the script held that path once: three
    // items went in and two entries came out.
    EXPECT_EQ(m_listener->calls, (QStringList{QStringLiteral("removed gone,gone"), QStringLiteral("finished")}));
    const auto script = std::dynamic_pointer_cast<PreparedItemsBashScript>(m_tasks.scripts.first());
    ASSERT_TRUE(script);
    ASSERT_EQ(script->items().size(), 2);
    EXPECT_EQ(script->items().at(0).path, gone);
    EXPECT_EQ(script->items().at(1).path, stays);
    // The entry carries the file's identity as well as its path, so that the side running the
    // script can tell whether the path still leads to the file that was prepared.
    EXPECT_EQ(script->items().at(1).identity, platform::FileSystem::fileIdentity(stays)) << "as prepared";
    EXPECT_EQ(remover->removeErrors(), QList<FinderRemoverItemPtr>{kept});
}

TEST_F(FinderRemoversTest, RefusalsAreReportedInOrder)
{
    struct Row
    {
        const char *name;
        bool performed;
        QList<int> errorCodes;
        QStringList calls;
    };
    // The code -1743 counts just in first place: {-1743, 1} reports the missing control, {1,
    // -1743} does not. A refusal by the user comes before it, and in each row the run still ends
    // with "removed " and "finished".
    const Row rows[] = {
        {"refused and no Finder control", false, {-1743, 1}, {"notAllowed", "notGranted -1743", "removed ", "finished"}},
        {"no Finder control", true, {-1743}, {"notGranted -1743", "removed ", "finished"}},
        {"-1743 not first", true, {1, -1743}, {"removed ", "finished"}},
        {"refused only", false, {}, {"notAllowed", "removed ", "finished"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_listener->calls.clear();
        m_tasks.result.taskPerformed = row.performed;
        // Without this the errors of the row before would be carried into the next one.
        m_tasks.result.errors.reset();
        for (int code : row.errorCodes) {
            // The list is created with the first code, so a row without codes leaves the optional
            // unset instead of holding an empty list.
            if (!m_tasks.result.errors)
                m_tasks.result.errors.emplace();
            m_tasks.result.errors->append(platform::Error(BashTaskErrorDomain, code, QStringLiteral("e")));
        }
        // A remover runs once, so each row needs a new one. It gets no items, as just the result
        // matters here.
        auto remover = std::make_shared<FinderRemoverToTrash>(m_listener, std::weak_ptr<AppleScriptsManager2Delegate>());
        ASSERT_TRUE(remover->start());
        ASSERT_TRUE(waitFinished());
        EXPECT_EQ(m_listener->calls, row.calls);
        EXPECT_FALSE(remover->shouldActivateSecurityAgent());
    }
    // The permanent remover does not look at the errors.
    m_listener->calls.clear();
    auto permanent = std::make_shared<FinderRemoverPermanent>(m_listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    ASSERT_TRUE(permanent->start());
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(m_listener->calls, (QStringList{"notAllowed", "removed ", "finished"}));
}

TEST_F(FinderRemoversTest, TheRemoveModeChoosesTheTrashScript)
{
    // The first pass has no stored mode at all, the other two store 1 and 0. The trace shows the
    // unset one as -1.
    for (const std::optional<qint64> mode : {std::optional<qint64>(), std::optional<qint64>(1), std::optional<qint64>(0)}) {
        SCOPED_TRACE(mode ? int(*mode) : -1);
        if (mode)
            UserDefaultsSettings::removeMode()->setValue(*mode);
        else
            UserDefaultsSettings::removeMode()->removeValue();
        // The checks below look at the first script, which must be the one from this pass.
        m_tasks.scripts.clear();
        m_listener->calls.clear();
        auto remover = std::make_shared<FinderRemoverToTrash>(m_listener, std::weak_ptr<AppleScriptsManager2Delegate>());
        ASSERT_TRUE(remover->addItem(item(file(QStringLiteral("x")))));
        ASSERT_TRUE(remover->start());
        ASSERT_TRUE(waitFinished());
        ASSERT_EQ(m_tasks.scripts.size(), 1);
        const bool finder = bool(std::dynamic_pointer_cast<MoveToTrashUsingFinderBashScript>(m_tasks.scripts.first()));
        // Just a stored 0 chooses the script that goes through Finder; an unset mode behaves like
        // 1.
        EXPECT_EQ(finder, mode == std::optional<qint64>(0));
        // The two scripts also differ in how they run: the Finder one asks for no administrator
        // rights, the other one does.
        EXPECT_EQ(m_tasks.scripts.first()->requireAdminPrivileges(), !finder);
    }
}

TEST_F(FinderRemoversTest, TheRootSideRemovesOnlyWhatWasPreparedNeverWhereALinkLeads)
{
    // The real task runner and root side, with a stand-in for the elevation program.
    useElevation(QStringLiteral("exec \"$@\""));
    const QString shared = path(QStringLiteral("shared"));
    const QString victim = path(QStringLiteral("victim"));
    for (const bool toTrash : {false, true}) {
        SCOPED_TRACE(toTrash ? "to the Trash" : "permanently");
        UserDefaultsSettings::removeMode()->setValue(1); // the Trash through the shell, not Finder
        // The first pass leaves "app" behind as a link into the victim folder. If it stayed, the
        // writeFile below would follow it and overwrite the victim's data instead of building a
        // fresh folder.
        QDir(shared).removeRecursively();
        QFile::remove(shared);
        writeFile(shared + QStringLiteral("/app/cache/data"), "the application's cache");
        // The victim has the same layout below it, so after the swap shared/app/cache still leads
        // to an existing folder. Checking just that the path exists would not notice the exchange.
        writeFile(victim + QStringLiteral("/cache/data"), "another user's data");
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0); // open to every user
        // An ordinary item beside the swapped one: its removal proves that the script really ran
        // and that a refused item does not stop the others.
        const QString plain = file(QStringLiteral("plain"));

        // The remover calls the runner when its script is already prepared, so the swap made here
        // falls exactly between preparation and execution. The locals captured by reference stay
        // valid because the test waits for "finished" before the pass ends.
        FinderRemover::setTaskRunnerForTesting([&](const BashScriptPtr &script, const std::shared_ptr<AppleScriptsManager2Delegate> &,
                                                   std::function<void(const BashTaskExecutionResult &)> completion) {
            // Between the preparation and the root run, another user swaps a folder on the
            // item's path for a link.
            QDir(shared + QStringLiteral("/app")).removeRecursively();
            QFile::link(victim, shared + QStringLiteral("/app"));
            BashTaskFactory factory(script);
            // Has to be set before start, since the remover gets its result through this callback.
            factory.completion = std::move(completion);
            (void)factory.start();
        });
        m_listener->calls.clear();
        const auto cache = item(shared + QStringLiteral("/app/cache"));
        const auto other = item(plain);
        FinderRemoverPtr remover;
        if (toTrash)
            remover = std::make_shared<FinderRemoverToTrash>(m_listener, std::weak_ptr<AppleScriptsManager2Delegate>());
        else
            remover = std::make_shared<FinderRemoverPermanent>(m_listener, std::weak_ptr<AppleScriptsManager2Delegate>());
        ASSERT_TRUE(remover->addItems({cache, other}));
        ASSERT_TRUE(remover->start());
        // The real task starts other programs, so this wait gets a limit of its own instead of the
        // default in waitFinished.
        ASSERT_TRUE(waitUntil([&] { return m_listener->calls.contains(QStringLiteral("finished")); }, 60000));

        EXPECT_EQ(readFile(victim + QStringLiteral("/cache/data")), QByteArray("another user's data"));
        EXPECT_FALSE(QFile::exists(plain)) << "the script ran for the item that was still as prepared";
        // The plain file must be in the Trash in the second pass and must not be there in the
        // first, which shows that each remover took its own way.
        EXPECT_EQ(QFile::exists(home() + QStringLiteral("/.Trash/plain")), toTrash);
        // Neither the link's target nor anything named after it may have been moved to the Trash.
        EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/.Trash/cache")));
        EXPECT_EQ(m_listener->calls, (QStringList{QStringLiteral("removed plain"), QStringLiteral("finished")}));
        EXPECT_EQ(remover->removeErrors(), QList<FinderRemoverItemPtr>{cache});
        // The reason is looked up by the item's path as it was added, not by where the link leads.
        const std::optional<QString> reason = remover->refusalReason(shared + QStringLiteral("/app/cache"));
        ASSERT_TRUE(reason.has_value());
        EXPECT_TRUE(reason->contains(QStringLiteral("symbolic link"))) << reason->toStdString();
        QFile::remove(home() + QStringLiteral("/.Trash/plain"));
    }
    UserDefaultsSettings::removeMode()->removeValue();
    platform::AdminRunner::setElevationProgramForTesting({});
}

TEST_F(FinderRemoversTest, TheAuthenticationWindowIsBroughtToTheFrontOnce)
{
    // The task stays open until the test answers it.
    std::function<void(const BashTaskExecutionResult &)> pending;
    FinderRemover::setTaskRunnerForTesting(
        [&](const BashScriptPtr &, const std::shared_ptr<AppleScriptsManager2Delegate> &,
            std::function<void(const BashTaskExecutionResult &)> completion) { pending = std::move(completion); });
    // Two processes share the bundle identifier and neither has a window yet, so the identifier
    // alone cannot decide which one to bring forward.
    m_workspace->setApps({runningApp(61, QStringLiteral("/System/Library/CoreServices/SecurityAgent.app"),
                                     FinderRemoverToTrash::SecurityAgentBundleIdentifier, QStringLiteral("SecurityAgent")),
                          runningApp(62, QStringLiteral("/System/Library/CoreServices/SecurityAgent.app"),
                                     FinderRemoverToTrash::SecurityAgentBundleIdentifier, QStringLiteral("SecurityAgent"))});
    auto remover = std::make_shared<FinderRemoverToTrash>(m_listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    ASSERT_TRUE(remover->start());
    // No window yet: the check repeats.
    ASSERT_TRUE(waitUntil([&] { return m_workspace->listings >= 2; }));
    // At least two looks have been made by now, and finding the processes without a window has not
    // activated either of them.
    EXPECT_TRUE(m_workspace->activated.isEmpty());
    // Just the second process gets a window, so the result cannot come from simply taking the
    // first match.
    m_workspace->withWindows = {62};
    ASSERT_TRUE(waitUntil([&] { return !m_workspace->activated.isEmpty(); }));
    EXPECT_EQ(m_workspace->activated, QList<qint32>{62});
    // The flag drops once a window was activated, and with it the repeated check ends although the
    // task is still open.
    EXPECT_FALSE(remover->shouldActivateSecurityAgent());
    const int listings = m_workspace->listings;
    // Leaves time for another check to fall due. The sleep blocks this thread, so the events that
    // came up meanwhile are handled afterwards by hand.
    QThread::msleep(700);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_workspace->listings, listings) << "no look after the window was brought up";
    ASSERT_TRUE(pending);
    // The remover is still waiting for its task; without this answer it would not finish.
    pending(BashTaskExecutionResult{true, false, std::nullopt, 0});
    ASSERT_TRUE(waitFinished());
}

TEST_F(FinderRemoversTest, WithoutAnAuthenticationWindowTheChecksEndWithTheTask)
{
    std::function<void(const BashTaskExecutionResult &)> pending;
    FinderRemover::setTaskRunnerForTesting(
        [&](const BashScriptPtr &, const std::shared_ptr<AppleScriptsManager2Delegate> &,
            std::function<void(const BashTaskExecutionResult &)> completion) { pending = std::move(completion); });
    // No applications are declared in this test, so there is no window to find and just the end of
    // the task can stop the checks.
    auto remover = std::make_shared<FinderRemoverToTrash>(m_listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    ASSERT_TRUE(remover->start());
    ASSERT_TRUE(waitUntil([&] { return m_workspace->listings >= 2; }));
    pending(BashTaskExecutionResult{true, false, std::nullopt, 0});
    ASSERT_TRUE(waitFinished());
    const int listings = m_workspace->listings;
    QThread::msleep(700);
    QCoreApplication::processEvents();
    // One more look is allowed, as a check may already have been under way when the counter was
    // read. A check that went on repeating could exceed this.
    EXPECT_LE(m_workspace->listings, listings + 1) << "the checks stop once the task completed";
}

// ---------------------------------------------------------------------------------------------

/// A Finder remover whose run the test drives by hand.
class ManualFinderRemover final : public FinderRemover
{
public:
    using FinderRemover::FinderRemover;
    // With startAnswer false the base start is not reached, so no task runs and the caller just
    // sees the refusal.
    bool start() override { return startAnswer && FinderRemover::start(); }
    bool startAnswer = true;
};

class RecordingCheckListener final : public UnifiedRemovedInfoCheckListener
{
public:
    bool isNeedRemoveToTrash() const override { return true; }
    void askAboutAbilityToRemoveWithTextAboutRemovingOnlyApps(bool, std::function<void(bool)> completion) override
    {
        // Agrees at once, within the call, so no test has to wait for an answer.
        completion(true);
    }
    void onUnifiedRemoveErrorInfosWasResolvedAndRemoved(const QList<UnifiedRemoveErrorInfoPtr> &infos) override
    {
        // Each call becomes a list of its own, so a test can tell one report with two infos from
        // two reports with one.
        resolved.append(infos);
    }
    QList<QList<UnifiedRemoveErrorInfoPtr>> resolved;
};

class RootFileRemoverTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The hook is set on this test's own RootFileRemover, not on the one in the shared worker.
        // The factory's arguments show which kind of removal was asked for and who is to be told.
        m_root->setRemoverFactoryForTesting([this](bool permanently, const std::shared_ptr<FinderRemoverListener> &listener) {
            auto remover = std::make_shared<ManualFinderRemover>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
            // Read when the remover is created, so a test has to change m_startAnswer before it
            // calls remove.
            remover->startAnswer = m_startAnswer;
            // Keeps the remover, because the tests must pass that very object back when they
            // report in its name.
            m_made.append({remover, permanently});
            return remover;
        });
    }
    // The file is not created, as these tests report the outcome themselves. The error info and
    // the item refer to the same file object.
    RootFileRemoveItemPtr rootItem(const QString &name)
    {
        auto file = std::make_shared<TestFileItem>(home() + QStringLiteral("/") + name);
        auto info = std::make_shared<const UnifiedRemoveErrorInfo>(file, std::nullopt);
        return std::make_shared<RootFileRemoveItem>(file, info);
    }

    std::shared_ptr<RootFileRemover> m_root = std::make_shared<RootFileRemover>();
    QList<std::pair<FinderRemoverPtr, bool>> m_made;
    bool m_startAnswer = true;
};

TEST_F(RootFileRemoverTest, TwoRemovalsKeepTheirOwnTasksAndListeners)
{
    auto first = std::make_shared<RecordingCheckListener>();
    auto second = std::make_shared<RecordingCheckListener>();
    int completions = 0;
    const auto a = rootItem(QStringLiteral("a"));
    const auto b = rootItem(QStringLiteral("b"));
    // The two removals overlap: the second starts while the first is still open, and they differ
    // in listener and in permanence.
    m_root->remove({a}, false, first, [&] { ++completions; });
    m_root->remove({b}, true, second, [&] { ++completions; });
    ASSERT_EQ(m_made.size(), 2);
    EXPECT_FALSE(m_made.at(0).second);
    EXPECT_TRUE(m_made.at(1).second);
    EXPECT_EQ(m_root->taskCount(), 2);

    // The report names the second remover, so it must reach the second listener alone, even though
    // the same RootFileRemover receives it.
    m_root->onRemoverDidRemove(m_made.at(1).first, {b});
    ASSERT_EQ(second->resolved.size(), 1);
    EXPECT_EQ(second->resolved.at(0), QList<UnifiedRemoveErrorInfoPtr>{b->errorInfo()});
    EXPECT_TRUE(first->resolved.isEmpty());

    // A report with an item that is not a root-file item resolves nothing.
    m_root->onRemoverDidRemove(m_made.at(0).first, {a, std::make_shared<FinderRemoverItem>(std::nullopt)});
    // The whole report is dropped because of the one foreign item; even a, which does belong to
    // this removal, is not passed on.
    EXPECT_TRUE(first->resolved.isEmpty());

    // Finishing runs the completion and ends this removal's task, while the other one stays open.
    m_root->onRemoverFinished(m_made.at(0).first);
    EXPECT_EQ(completions, 1);
    // A late report for a finished removal is ignored.
    m_root->onRemoverDidRemove(m_made.at(0).first, {a});
    EXPECT_TRUE(first->resolved.isEmpty());
    // A repeated finish finds no task any more, so the completion does not run a second time.
    m_root->onRemoverFinished(m_made.at(0).first);
    EXPECT_EQ(completions, 1);
    m_root->onRemoverFinished(m_made.at(1).first);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(m_root->taskCount(), 0);
}

TEST_F(RootFileRemoverTest, ARemoverThatDoesNotStartEndsAtOnce)
{
    m_startAnswer = false;
    auto listener = std::make_shared<RecordingCheckListener>();
    bool completed = false;
    m_root->remove({rootItem(QStringLiteral("a"))}, false, listener, [&] { completed = true; });
    // Checked without waiting: remove calls the completion before it returns when the remover
    // refuses to start. No finish will come from such a remover, so a task kept here would stay
    // open.
    EXPECT_TRUE(completed);
    EXPECT_TRUE(listener->resolved.isEmpty());
    EXPECT_EQ(m_root->taskCount(), 0);
}

TEST_F(RootFileRemoverTest, ARefusedFinderControlIsShownToTheUser)
{
    QList<platform::Notification> posted;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        ShowGrantAccessToControlAppErrorNotificationName, {}, [&](const platform::Notification &n) { posted.append(n); });
    auto listener = std::make_shared<RecordingCheckListener>();
    // The empty completion shows that a caller need not supply one; the finish at the end of this
    // test has to cope with it.
    m_root->remove({rootItem(QStringLiteral("a"))}, false, listener, {});
    m_root->onUserNotGrantedControlToFinder(m_made.at(0).first, platform::Error(BashTaskErrorDomain, -1743, QStringLiteral("no")));
    // The refusal leads to a posted notification that carries the error in its user info, so the
    // tests read it there and not from the check listener.
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(posted.at(0).userInfo.contains(QStringLiteral("error")));
    EXPECT_EQ(m_root->taskCount(), 1) << "a refusal does not end the removal";
    // Closes the removal that the refusal left open.
    m_root->onRemoverFinished(m_made.at(0).first);
}

} // namespace
} // namespace purgo::test
