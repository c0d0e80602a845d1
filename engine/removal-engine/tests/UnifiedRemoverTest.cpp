#include "platform/Clock.h"
#include "engine/removal-engine/UnifiedRemover.h"

#include "platform/AdminRunner.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "engine/removal-engine/FinderRemovers.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/removal-engine/tests/EngineTestSupport.h"
#include "engine/homebrew/HomebrewManager.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QThread>

namespace purgo::test {
namespace {

/// Records the progress batches as lists of names.
class BatchListener final : public UnifiedRemoverProgressListener
{
public:
    // Turns a batch into one string: scripted items by their name, files by the last part of their
    // path. Items of another kind leave no trace in it.
    void ondidRemoveItems(const QList<UnifiedRemoveItemPtr> &items) override
    {
        EXPECT_TRUE(platform::isMainThread());
        QStringList names;
        for (const UnifiedRemoveItemPtr &item : items) {
            if (const auto scripted = std::dynamic_pointer_cast<ScriptedItem>(item))
                names << scripted->name();
            else if (const auto file = std::dynamic_pointer_cast<TestFileItem>(item))
                names << file->getUnifiedRemoveFileItemPath().section(QLatin1Char('/'), -1);
        }
        // Appended even when the batch is empty, so the number of strings equals the number of
        // reports.
        batches << names.join(QLatin1Char(','));
    }
    QStringList batches;
};

class UnifiedRemoverTest : public EngineFixture
{
protected:
    /// Runs `items` and waits for the completion.
    void run(const std::shared_ptr<UnifiedRemover> &remover, const QList<UnifiedRemoveItemPtr> &items)
    {
        bool done = false;
        // The label and the backup path given here turn up again in the log writer's "begin" call,
        // which several tests compare.
        remover->removeItems(items, QStringLiteral("test"), QStringLiteral("/backup.plist"), m_batches,
                             [&] {
                                 EXPECT_TRUE(platform::isMainThread());
                                 done = true;
                             });
        // The optional has no value until the run is over. Afterwards it holds a list, and an
        // empty list means that everything handed out was removed.
        EXPECT_FALSE(remover->getNotRemovedInfo().has_value()) << "nothing before the run is over";
        // A timeout here leaves this helper only; the calling test goes on with its own checks.
        ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
    }
    static QList<UnifiedRemoveItemPtr> items(const QList<std::shared_ptr<ScriptedItem>> &list)
    {
        // A list of pointers to a derived class does not convert to a list of base pointers by
        // itself, so it is rebuilt element by element.
        return QList<UnifiedRemoveItemPtr>(list.begin(), list.end());
    }
    // Names items by the same rule as the batch listener, so both kinds of result can be compared
    // with the same short strings.
    static QStringList names(const QList<UnifiedRemoveErrorInfoPtr> &infos)
    {
        QStringList out;
        for (const auto &info : infos) {
            if (const auto scripted = std::dynamic_pointer_cast<ScriptedItem>(info->item()))
                out << scripted->name();
            else if (const auto file = std::dynamic_pointer_cast<TestFileItem>(info->item()))
                out << file->getUnifiedRemoveFileItemPath().section(QLatin1Char('/'), -1);
        }
        return out;
    }

    std::shared_ptr<BatchListener> m_batches = std::make_shared<BatchListener>();
    // Shared with the remover under test, so advancing it here moves the time the remover sees.
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
};

TEST_F(UnifiedRemoverTest, ItemsGoInListOrderAndProgressIsReportedAtMostOnceASecond)
{
    QStringList started;
    QList<std::shared_ptr<ScriptedItem>> list;
    for (const char *name : {"A", "B", "C", "D", "E"}) {
        // C is the one item that fails; it must appear among the items not removed and in no
        // batch.
        auto item = std::make_shared<ScriptedItem>(QString::fromLatin1(name), QByteArray(name) != "C");
        // Holds references to local variables, which is sound because run does not return before
        // the completion or its timeout.
        item->onRemove = [&, this](const QString &n) {
            started << n;
            // The removals end at 0.6, 1.2, 1.8, 2.4 and 3.0 s. A is below one second and waits
            // for B. C fails and adds nothing. E comes just 0.6 s after the report of D, so the
            // end of the run has to push it out.
            m_clock->advance(600); // each removal takes 0.6 s
        };
        list << item;
    }
    list[2]->error = platform::Error(QStringLiteral("test"), 13, QStringLiteral("denied"));
    // The flag asks for permanent removal, so false gives a run that moves things to the Trash.
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false, m_clock);
    EXPECT_TRUE(remover->isNeedRemoveToTrash());
    run(remover, items(list));

    EXPECT_EQ(started, (QStringList{"A", "B", "C", "D", "E"}));
    // B at 1.2 s reports A and B; D at 2.4 s reports D; E comes with the forced report at the end.
    EXPECT_EQ(m_batches->batches, (QStringList{"A,B", "D", "E"}));
    const auto stayed = remover->getNotRemovedInfo();
    ASSERT_TRUE(stayed.has_value());
    EXPECT_EQ(names(*stayed), QStringList{"C"});
    EXPECT_EQ(stayed->at(0)->error()->code(), 13);
    // One answer and no second: a scripted item is not a file and does not enter the second pass.
    EXPECT_EQ(list[2]->answers(), QList<bool>{false});
    EXPECT_EQ(list[0]->answers(), QList<bool>{true});
    EXPECT_EQ(remover->getCountOfItems(), 5u);
    // The count in "begin" is that of the items handed in, failures included.
    EXPECT_EQ(m_log->calls(), (QStringList{"begin 5 test /backup.plist", "end"}));
    // Scripted items have no path to exclude, so "clear" is the one command the monitor gets.
    EXPECT_EQ(m_monitor->commands(), QStringList{"clear"});

    // A used remover ignores a second start.
    auto other = std::make_shared<ScriptedItem>(QStringLiteral("F"), true);
    remover->removeItems({other}, {}, {}, {}, [] { ADD_FAILURE() << "a second run started"; });
    // Leaves time for a run started by mistake to get going; processing the events then delivers
    // its completion, which would fail the test.
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_TRUE(other->answers().isEmpty());
    // Still the "begin" and "end" of the first run, with nothing added.
    EXPECT_EQ(m_log->calls().size(), 2);
}

TEST_F(UnifiedRemoverTest, AnEmptyRunStillBracketsTheLogAndReportsOnce)
{
    auto remover = UnifiedRemover::initWithPermanentlyFlag(true, m_clock);
    run(remover, {});
    // A list with one empty string, not an empty list: the listener was called once, with no
    // items.
    EXPECT_EQ(m_batches->batches, QStringList{QString()});
    // Present but empty, in contrast to the missing value before the run is over.
    ASSERT_TRUE(remover->getNotRemovedInfo().has_value());
    EXPECT_TRUE(remover->getNotRemovedInfo()->isEmpty());
    EXPECT_EQ(m_log->calls(), (QStringList{"begin 0 test /backup.plist", "end"}));
}

TEST_F(UnifiedRemoverTest, EachRemoverGetsALogWriterOfItsOwnFromTheFactory)
{
    // Writers made by the factory belong to one run each, so two runs never share log groups.
    RemovalServices::setLogWriter(nullptr);
    // Owns each writer made. Both stay alive, so comparing their addresses below is meaningful; a
    // freed writer's address could be used again.
    QList<std::shared_ptr<RecordingLogWriter>> made;
    // Keeps a reference to the local list and must be taken out of RemovalServices before the test
    // ends.
    RemovalServices::setLogWriterFactory([&made] {
        auto writer = std::make_shared<RecordingLogWriter>();
        made << writer;
        return writer;
    });
    run(UnifiedRemover::initWithPermanentlyFlag(true, m_clock), {});
    run(UnifiedRemover::initWithPermanentlyFlag(true, m_clock), {});
    ASSERT_EQ(made.size(), 2);
    EXPECT_NE(made[0], made[1]);
    // Each writer saw one complete bracket, so neither run wrote into the other's log.
    for (const auto &writer : made)
        EXPECT_EQ(writer->calls(), (QStringList{"begin 0 test /backup.plist", "end"}));

    // A writer installed for all runs wins over the factory.
    RemovalServices::setLogWriter(m_log);
    // Uses the installed writer; the list of factory-made writers stays at two.
    run(UnifiedRemover::initWithPermanentlyFlag(true, m_clock), {});
    RemovalServices::setLogWriterFactory({});
    EXPECT_EQ(made.size(), 2);
    EXPECT_EQ(m_log->calls().size(), 2);
}

TEST(RemovalServicesTest, DockBackupPathsComeFromTheInstalledBuilder)
{
    // With no builder installed there is no path, rather than some default.
    EXPECT_FALSE(RemovalServices::buildDockBackupPlistFilePath().has_value());
    int asked = 0;
    // Numbers its answers, so the two different paths below show that the builder is asked on each
    // request and its result is not kept.
    RemovalServices::setDockBackupPathBuilder([&asked]() -> std::optional<QString> {
        return QStringLiteral("/logs/DockBackups/%1.plist").arg(++asked);
    });
    EXPECT_EQ(RemovalServices::buildDockBackupPlistFilePath(), QStringLiteral("/logs/DockBackups/1.plist"));
    EXPECT_EQ(RemovalServices::buildDockBackupPlistFilePath(), QStringLiteral("/logs/DockBackups/2.plist"));
    // The builder refers to a local counter, so it is removed before that goes out of scope.
    // Without it the answer is empty again.
    RemovalServices::setDockBackupPathBuilder({});
    EXPECT_FALSE(RemovalServices::buildDockBackupPlistFilePath().has_value());
}

// B asks for the stop from within its own removal. B is still finished and reported, while C and D
// are not handed out at all.
TEST_F(UnifiedRemoverTest, StopHandsOutNoFurtherItem)
{
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false, m_clock);
    QList<std::shared_ptr<ScriptedItem>> list;
    for (const char *name : {"A", "B", "C", "D"})
        list << std::make_shared<ScriptedItem>(QString::fromLatin1(name), true);
    // Held weakly: the remover holds its items, and an item holding the remover would keep both alive.
    list[1]->onRemove = [weak = std::weak_ptr<UnifiedRemover>(remover)](const QString &) {
        if (const auto r = weak.lock())
            r->stop();
    };
    run(remover, items(list));
    // The clock stands still in this test, so this single batch is the report made at the end of
    // the run.
    EXPECT_EQ(m_batches->batches, QStringList{"A,B"});
    // Items that were not handed out are not failures and do not show up here.
    EXPECT_TRUE(remover->getNotRemovedInfo()->isEmpty());
    EXPECT_TRUE(list[2]->answers().isEmpty());
    EXPECT_TRUE(list[3]->answers().isEmpty());
}

// Needs the cask scan to be complete before the run starts, since the run looks up which cask an
// application belongs to. The brew program is replaced by a script that writes down its arguments.
TEST_F(UnifiedRemoverTest, TheCasksOfRemovedApplicationsAreUninstalledBeforeTheRunEnds)
{
    // Two applications installed as Homebrew casks; only the first is removed.
    const QString caskroom = root() + QStringLiteral("/opt/homebrew/Caskroom");
    const QString removedApp = root() + QStringLiteral("/Applications/Tool.app");
    const QString keptApp = root() + QStringLiteral("/Applications/Kept.app");
    writeFile(removedApp + QStringLiteral("/Contents/Info.plist"), "<plist/>");
    writeFile(keptApp + QStringLiteral("/Contents/Info.plist"), "<plist/>");
    ASSERT_TRUE(QDir().mkpath(caskroom + QStringLiteral("/tool/1.0")));
    ASSERT_TRUE(QDir().mkpath(caskroom + QStringLiteral("/kept/2.0")));
    // The link leads from the cask's version folder to the installed application. The folder
    // above, "tool", is the name later passed to brew.
    ASSERT_TRUE(QFile::link(removedApp, caskroom + QStringLiteral("/tool/1.0/Tool.app")));
    ASSERT_TRUE(QFile::link(keptApp, caskroom + QStringLiteral("/kept/2.0/Kept.app")));
    // The brew program takes its time, so a run that did not wait for it would end first.
    const QString brew = home() + QStringLiteral("/homebrew/bin/brew");
    const QString calls = path(QStringLiteral("brew-calls"));
    // Puts each argument in brackets, so the comparison also shows where one argument ends and the
    // next begins. The log is written after the pause, so it would still be missing if the run
    // ended without waiting.
    writeFile(brew, QStringLiteral("#!/bin/sh\nsleep 0.3\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> '%1'; done\n")
                        .arg(calls)
                        .toUtf8());
    // A script has to be executable by its owner before it can be started.
    QFile::setPermissions(brew, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    HomebrewManager &homebrew = HomebrewManager::shared();
    // The manager is shared between tests, so what it knows of the caskroom is dropped before the
    // scan, and the scan is waited for.
    homebrew.resetCaskroomQuery();
    homebrew.startScan();
    homebrew.waitForScans();

    const platform::Error denied(QStringLiteral("NSPOSIXErrorDomain"), 13, QStringLiteral("Permission denied"));
    // Refuses the one application and lets the real move to the Trash handle anything else. The
    // second operation stays empty, as this run does not delete permanently in process.
    UnifiedFileRemoverWorker::shared()->setFileOperationsForTesting(
        {[denied, keptApp](const QString &p) -> platform::Result<QString> {
             if (p == keptApp)
                 return denied;
             return platform::Trash::moveToTrash(p);
         },
         {}});
    const auto removed = std::make_shared<TestFileItem>(removedApp);
    const auto kept = std::make_shared<TestFileItem>(keptApp);
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false, m_clock);
    run(remover, {removed, kept});

    // One call with one cask: the application that stayed keeps its cask.
    EXPECT_EQ(readFile(calls), QByteArray("[uninstall][--cask][--force][tool]"));
    EXPECT_EQ(names(*remover->getNotRemovedInfo()), QStringList{"Kept.app"});
    // The log is closed last, after the uninstall has been dealt with.
    EXPECT_EQ(m_log->calls().last(), QStringLiteral("end"));

    // Leave the shared manager without these casks for the tests that follow.
    ASSERT_TRUE(QDir(caskroom).removeRecursively());
    QFile::remove(brew);
    // Scans again with the caskroom gone, so the manager's knowledge matches the disk once more.
    homebrew.resetCaskroomQuery();
    homebrew.startScan();
    homebrew.waitForScans();
}

class SecondPassTest : public UnifiedRemoverTest
{
protected:
    /// Files under `tree` resist the in-process removal.
    void resistInProcess()
    {
        const platform::Error denied(QStringLiteral("NSPOSIXErrorDomain"), 13, QStringLiteral("Permission denied"));
        // Both operations refuse without looking at the path, so an application outside the tree
        // resists as well. Nothing is touched on disk, and the file is still there for the second
        // pass.
        UnifiedFileRemoverWorker::shared()->setFileOperationsForTesting(
            {[denied](const QString &) -> platform::Result<QString> { return denied; },
             [denied](const QString &) -> platform::Result<void> { return denied; }});
    }
    // Gives the path only; the folder comes into being when a test writes a file below it.
    QString tree() const { return home() + QStringLiteral("/Library/Tree"); }
};

TEST_F(SecondPassTest, AFileResolvedByTheSecondPassIsAnsweredTwiceAndCountsAsRemoved)
{
    resistInProcess();
    const auto resists = std::make_shared<TestFileItem>(tree() + QStringLiteral("/resists"));
    writeFile(resists->getUnifiedRemoveFileItemPath(), "x");
    // The second pass's script is stood in for: it deletes the file.
    FinderRemover::setTaskRunnerForTesting([file = resists->getUnifiedRemoveFileItemPath()](
                                               const BashScriptPtr &, const std::shared_ptr<AppleScriptsManager2Delegate> &,
                                               std::function<void(const BashTaskExecutionResult &)> completion) {
        QFile::remove(file);
        // Completes from a background queue, while run insists that the final completion arrives
        // on the main thread. The remover has to make that change of thread.
        platform::DispatchQueue::global().async([completion] { completion(BashTaskExecutionResult{true, false, std::nullopt, 0}); });
    });
    // Fails like the file but is no file, so the second pass cannot take it and it remains the one
    // failure of the run.
    const auto notAFile = std::make_shared<ScriptedItem>(QStringLiteral("login"), false);
    auto remover = UnifiedRemover::initWithPermanentlyFlag(true, m_clock);
    run(remover, {resists, notAFile});

    // False from the first pass, then true from the second. The last answer is the one that counts
    // for the result.
    EXPECT_EQ(resists->answers(), (QList<bool>{false, true}));
    EXPECT_FALSE(platform::FileSystem::exists(resists->getUnifiedRemoveFileItemPath()));
    EXPECT_EQ(names(*remover->getNotRemovedInfo()), QStringList{"login"});
    // Joined and split again without empty parts, so the check covers the names reported and not
    // how many batches they came in.
    EXPECT_EQ(m_batches->batches.join(QLatin1Char(',')).split(QLatin1Char(','), Qt::SkipEmptyParts), QStringList{"resists"});
}

TEST_F(SecondPassTest, TheUserIsAskedOnlyWhenFinderDoesTheSecondPass)
{
    resistInProcess();
    int runs = 0;
    FinderRemover::setTaskRunnerForTesting([&runs](const BashScriptPtr &, const std::shared_ptr<AppleScriptsManager2Delegate> &,
                                                   std::function<void(const BashTaskExecutionResult &)> completion) {
        // Only counts. The application is left in place, so the later runs find it again.
        ++runs;
        platform::DispatchQueue::global().async([completion] { completion(BashTaskExecutionResult{true, false, std::nullopt, 0}); });
    });
    QList<bool> asked;
    bool answer = false;
    // Reads the answer through a reference, so changing the variable between two runs changes what
    // the user is taken to say.
    RemovalServices::setFinderConfirmation([&](const std::shared_ptr<AlertSheetHost> &window, bool onlyApps,
                                               std::function<void(bool)> completion) {
        EXPECT_TRUE(platform::isMainThread());
        EXPECT_TRUE(window);
        asked << onlyApps;
        completion(answer);
    });
    // The Info.plist makes the folder an application, which is why the question is asked with
    // onlyApps set to true.
    writeFile(root() + QStringLiteral("/Applications/Tool.app/Contents/Info.plist"), "<plist/>");
    const auto app = std::make_shared<TestFileItem>(root() + QStringLiteral("/Applications/Tool.app"));
    const auto window = std::make_shared<ScriptedWindow>();

    // The default mode runs the administrator script without asking.
    auto remover = UnifiedRemover::initWithPermanentlyFlag(true, m_clock);
    run(remover, {app});
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(runs, 1);

    // Mode 0: Finder works with the user's consent; a "no" leaves the file a failure.
    UserDefaultsSettings::removeMode()->setValue(0);
    // A new remover for each run, because a used one ignores a second start.
    remover = UnifiedRemover::initWithPermanentlyFlag(true, m_clock);
    // Has to be set before the run begins; the confirmation expects a window to attach to.
    remover->setWindowForFinderAlert(window);
    run(remover, {app});
    EXPECT_EQ(asked, QList<bool>{true});
    // Unchanged from the first run: after a "no" the second pass does not start its task.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(remover->getNotRemovedInfo()->size(), 1);
    answer = true;
    remover = UnifiedRemover::initWithPermanentlyFlag(true, m_clock);
    remover->setWindowForFinderAlert(window);
    run(remover, {app});
    EXPECT_EQ(runs, 2);
}

// Runs the second pass's real script on names that a shell could misread. Success has two halves:
// each listed path is gone, and each neighbour and everything behind the link is still there.
TEST_F(SecondPassTest, AdministratorRightsRemoveHostileNamesAndNothingElse)
{
    resistInProcess();
    // Executes the given command as it is, each argument kept whole, in place of a real change of
    // rights.
    useElevation(QStringLiteral("exec \"$@\""));
    const QString outside = home() + QStringLiteral("/Outside");
    writeFile(outside + QStringLiteral("/keep"), "k");
    QList<UnifiedRemoveItemPtr> list;
    QStringList removedPaths;
    for (const QString &name : hostileNames()) {
        const QString p = tree() + QStringLiteral("/") + name;
        writeFile(p + QStringLiteral("/inner"), "x");
        list << std::make_shared<TestFileItem>(p);
        removedPaths << p;
        // A neighbour whose name the hostile one starts with stays.
        writeFile(tree() + QStringLiteral("/") + name + QStringLiteral(" keep"), "k");
    }
    const QString link = tree() + QStringLiteral("/link-to-Outside");
    // Seen from the tree, two levels up is the home folder, so the link leads to Outside. The link
    // itself must go, while removal through it would take the "keep" file along.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../Outside"), link));
    list << std::make_shared<TestFileItem>(link);
    removedPaths << link;

    // Runs without the manual clock, unlike the runs with scripted items.
    auto remover = UnifiedRemover::initWithPermanentlyFlag(true);
    run(remover, list);

    for (const QString &p : removedPaths)
        EXPECT_FALSE(platform::FileSystem::exists(p)) << p.toStdString();
    EXPECT_TRUE(remover->getNotRemovedInfo()->isEmpty());
    QStringList left;
    // Lists one level, with hidden names and links whose target is missing, so a leftover of that
    // kind is not overlooked.
    QDirIterator it(tree(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext())
        left << it.next().section(QLatin1Char('/'), -1);
    // Exactly one entry per name is left, which are the neighbours; the loop then checks that each
    // of them is one.
    EXPECT_EQ(left.size(), hostileNames().size());
    for (const QString &name : left)
        EXPECT_TRUE(name.endsWith(QLatin1String(" keep"))) << name.toStdString();
    EXPECT_EQ(readFile(outside + QStringLiteral("/keep")), QByteArray("k"));
    EXPECT_FALSE(QFile::exists(tree() + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/pwned")));
}

TEST_F(SecondPassTest, ALockedFileResistsTheTrashAndIsUnlockedOnlyByTheAdministratorRemoval)
{
    // The in-process passes cannot touch an immutable file. The move to the Trash with more
    // rights does not unlock it either, so there it stays a failure, reported and never counted
    // as removed; the removal with more rights clears the flag first, as its unlock lines do.
    useElevation(QStringLiteral("exec \"$@\""));
    // No operation is replaced in this test: the lock on the file does the resisting, and the
    // plain file shows that the rest of the run works as usual.
    const auto locked = std::make_shared<TestFileItem>(tree() + QStringLiteral("/locked"));
    const auto plain = std::make_shared<TestFileItem>(tree() + QStringLiteral("/plain"));
    writeFile(locked->getUnifiedRemoveFileItemPath(), "x");
    writeFile(plain->getUnifiedRemoveFileItemPath(), "x");
    // Where the flag cannot be set the file would not resist, and the test would prove nothing.
    if (!setLocked(locked->getUnifiedRemoveFileItemPath(), true))
        GTEST_SKIP() << "the file system keeps no immutable flag (or only root may set it)";
    // The Trash run must come first: it leaves the locked file in place, and the permanent run
    // needs it.
    for (const bool permanently : {false, true}) {
        SCOPED_TRACE(permanently ? "permanently" : "to the Trash");
        auto remover = UnifiedRemover::initWithPermanentlyFlag(permanently);
        run(remover, {locked, plain});
        // The file survives the Trash run and is gone after the permanent one.
        EXPECT_EQ(platform::FileSystem::exists(locked->getUnifiedRemoveFileItemPath()), !permanently);
        EXPECT_EQ(names(*remover->getNotRemovedInfo()), permanently ? QStringList() : QStringList{"locked"});
        // The run has removed the plain file, so it is written again for the next one.
        writeFile(plain->getUnifiedRemoveFileItemPath(), "x");
    }
    // The Trash run's failure; the removal's first pass, then the second pass resolving it.
    EXPECT_EQ(locked->answers(), (QList<bool>{false, false, true}));
    // Reached with the file present if the permanent run did not remove it. The flag is then
    // cleared, since an immutable file would also resist the clean-up of the temporary folder.
    if (platform::FileSystem::exists(locked->getUnifiedRemoveFileItemPath()))
        EXPECT_TRUE(setLocked(locked->getUnifiedRemoveFileItemPath(), false));
}

} // namespace
} // namespace purgo::test
