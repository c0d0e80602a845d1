// Restoring removed files from the Trash with a scripted task runner: the stages in order with
// their counts, the folders a restore makes (and the one it must not make), destinations that
// are taken, the administrator stage performed, refused or not run, exact script texts for
// hostile names, and planted log entries that must never move anything or reach a script.
#include "engine/history/log/QOLogAsync.h"
#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/history/restore/HRRestoreOperations.h"
#include "engine/history/restore/tests/RestoreTestSupport.h"
#include "engine/removal-tasks/TrashScripts.h"
#include "platform/AdminRunner.h"
#include "engine/removal-engine/AppRemoveItem.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "platform/FileSystem.h"
#include "platform/ProcessRunner.h"
#include "platform/SystemRoot.h"
#include "platform/Trash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <atomic>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace purgo {
namespace {

using Reason = HRRestorationNotAvailableReason;
using StatusError = HRRemovalLogStatusError;

/// Stands in for the task runner: records every script and answers as told.
class ScriptedRunner final
{
public:
    // Applies to scripts that ask for administrator rights. A script that asks for none is
    // recorded and answered as performed without being run, whichever value is set.
    enum class Outcome {
        run,            ///< the script runs (bash, as this user) and counts as performed
        performNothing, ///< counts as performed, but nothing runs
        refuse,         ///< the user refused the rights: not performed
    };
    // A copy of what one script looked like when it was handed over, so a test can compare texts
    // after the script object itself is gone.
    struct Recorded
    {
        QString text;
        bool admin = false;
    };

    // Puts this object in the place of the task runner for the whole process. The handler keeps a
    // bare pointer to it, so the object must live until the restore under test has completed;
    // tests create it before they start one.
    ScriptedRunner()
    {
        HRRestoreTasks::setRunnerForTesting([this](const BashScriptPtr &script, HRRestoreTasks::Completion completion) {
            // Text and rights are read once, before anything runs, so the recorded text is exactly
            // the one handed to bash below.
            const Recorded recorded{script->buildScript(), script->requireAdminPrivileges()};
            {
                // The lock covers the append and nothing more. It is released before the hook and
                // the script run, so a hook may call scripts() without blocking on itself.
                std::lock_guard guard(m_lock);
                m_scripts << recorded;
            }
            BashTaskExecutionResult result;
            // The answer for scripts without administrator rights, which skip the block below. The
            // "killall cfprefsd" that ends a restore is therefore recorded but does not touch the
            // preferences daemon of the machine running the tests.
            result.taskPerformed = true;
            if (recorded.admin) {
                // The hook falls between the failed plain move and the administrator script. A
                // test uses it to change the file system in that gap, for example to occupy the
                // destination.
                if (beforeRun)
                    beforeRun(recorded.text);
                switch (outcome) {
                case Outcome::run: {
                    // The exit status is dropped on purpose of the contract: "performed" means
                    // that the script was allowed to run, not that it succeeded. The restore has
                    // to find out from the file system what became of its files. The timeout keeps
                    // a hanging script from holding up the test run.
                    platform::ProcessOptions options;
                    options.timeout = std::chrono::seconds(30);
                    (void)platform::ProcessRunner::run(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), recorded.text}, options);
                    break;
                }
                case Outcome::performNothing:
                    break;
                case Outcome::refuse:
                    // The one path that answers "not performed". The script text has been recorded
                    // by now, so a test can still count the request.
                    result.taskPerformed = false;
                    break;
                }
            }
            // The real runner answers on another thread.
            platform::DispatchQueue::global().async([completion, result] { completion(result); });
        });
    }
    // An empty function takes the handler out again, which matters because it points into this
    // object. Tests that build a new runner for each table row rely on the old one being gone
    // before the next is installed.
    ~ScriptedRunner() { HRRestoreTasks::setRunnerForTesting({}); }

    // Hands out a copy made under the lock, so the caller can walk the list while further scripts
    // are still being recorded.
    QList<Recorded> scripts() const
    {
        std::lock_guard guard(m_lock);
        return m_scripts;
    }
    // Keeps the order in which the scripts arrived. It reads through scripts() and takes no lock
    // of its own: std::mutex is not recursive, so holding it here as well would deadlock.
    QStringList adminScripts() const
    {
        QStringList texts;
        for (const Recorded &r : scripts()) {
            if (r.admin)
                texts << r.text;
        }
        return texts;
    }

    // This and the hook are read by the handler without the lock, so they have to be set before
    // the restore begins.
    Outcome outcome = Outcome::run;
    std::function<void(const QString &)> beforeRun;

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_lock;
    QList<Recorded> m_scripts;
};

// Gives the tests a private tree with a Trash in it, points the root side at that tree, and holds
// the helpers that build log items and run a restore to its end. Process-wide settings changed
// here or through the plain move helper are put back in TearDown.
class HRRestoreOperationsTest : public test::LogFixture
{
protected:
    void SetUp() override
    {
        test::LogFixture::SetUp();
        // The administrator stage's script calls the root side built beside the programs, which
        // works on the test's tree as this process does.
        platform::AdminRunner::setRunnerPath(QStringLiteral(PURGO_MACOS_DIR) + QStringLiteral("/purgo-root-runner"));
        // qgetenv gives a null array for a variable that is not set and an empty one for a
        // variable set to nothing. TearDown needs that difference to bring back the exact former
        // state.
        m_oldRoot = qgetenv("PURGO_ROOT");
        qputenv("PURGO_ROOT", QFile::encodeName(root()));
    }
    void TearDown() override
    {
        // Removes whatever failPlainMovesOf or a test itself installed. GoogleTest calls TearDown
        // after a failed ASSERT too, so an early exit does not leave a failing move behind for the
        // next test.
        HRRestoreTasks::setPlainMoveForTesting({});
        if (m_oldRoot.isNull())
            qunsetenv("PURGO_ROOT");
        else
            qputenv("PURGO_ROOT", m_oldRoot);
        test::LogFixture::TearDown();
    }

    QString trash() const { return home() + QStringLiteral("/.Trash"); }

    /// A file in the Trash that came from `original`.
    HRRemovalLogPtr trashed(const QString &name, const QString &original, const QByteArray &bytes = "content")
    {
        // Writes the copy in the Trash and nothing else. The folders of `original` are not made,
        // so a test decides by its own mkpath whether the restore finds them or has to make them.
        const QString path = trash() + QLatin1Char('/') + name;
        test::writeFile(path, bytes);
        // The constructor takes the original place first and the place in the Trash second. The
        // restore looks at the pair from the other end: sourceURL() is then the path in the Trash
        // and destURL() the original path.
        return std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(original), QUrl::fromLocalFile(path), quint64(bytes.size()));
    }
    /// A file at `original`, taken to the Trash by the root side as a removal does (and so in
    /// its record); an administrator stage can put it back. Needs root.
    HRRemovalLogPtr takenByRoot(const QString &original, const QByteArray &bytes = "content")
    {
        test::writeFile(original, bytes);
        // prepare() describes the file as it is on disk now, so the file has to be written first.
        // The request is then performed within this process, not through a script, and moves the
        // file into the Trash.
        const QList<platform::PreparedItem> prepared = PreparedItemsBashScript::prepare({original});
        QByteArray report;
        EXPECT_EQ(platform::PreparedItemsRequest::perform(
                      {"trash", QByteArray::number(::getuid()), platform::PreparedItemsRequest::encodeItem(prepared.value(0), trash())},
                      &report),
                  0)
            << report.constData();
        // The path is worked out from the file name, not read back from the request. Two files of
        // the same name taken in one test would therefore clash, which is why callers give each
        // one a name of its own.
        const QString path = trash() + QLatin1Char('/') + QFileInfo(original).fileName();
        // Both records are looked at: the one belonging to the test's tree must name the new path,
        // and the machine's own must not, or the test would have written outside its tree.
        EXPECT_TRUE(test::recordsNaming(path).tree);
        EXPECT_FALSE(test::recordsNaming(path).machine);
        return std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(original), QUrl::fromLocalFile(path), quint64(bytes.size()));
    }
    /// The administrator stage's item for `item` in its script's text.
    static QString restoreToken(const HRRemovalLogPtr &item)
    {
        // The Trash path goes first and the original second. Tests search the script for this
        // token as a whole, so a script with the two ends swapped, or with another spelling of
        // either path, does not match.
        return QString::fromLatin1(platform::PreparedItemsRequest::encodeRestore(item->sourceURL().toLocalFile(), item->destURL().toLocalFile()));
    }
    static HRRemovalLogPtr planted(const QString &source, const QString &dest)
    {
        // Takes the paths as they are and writes nothing to disk. The first argument goes where
        // trashed() puts the original path and the second where it puts the path in the Trash.
        return std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(source), QUrl::fromLocalFile(dest), 1);
    }

    // What the manager's completion reported. The count starts at -1 so that a restore whose
    // completion did not arrive cannot pass for one that left nothing behind.
    struct Outcome
    {
        QList<HRRemovalLogPtr> items;
        qint64 notRestored = -1;
    };
    // Turns the asynchronous restore into a blocking call. The completion may come on another
    // thread, so the result is written and polled under a lock, and the manager is held here for
    // as long as the wait lasts. If the wait gives up, the expectation fails and the caller gets
    // an empty result with -1.
    static Outcome restore(const QList<HRRemovalLogPtr> &items)
    {
        auto manager = std::make_shared<HRRestoreOperationManagerImpl>();
        std::mutex lock;
        std::optional<Outcome> outcome;
        manager->restore(items, [&](const QList<HRRemovalLogPtr> &all, qint64 notRestored) {
            std::lock_guard guard(lock);
            outcome = Outcome{all, notRestored};
        });
        EXPECT_TRUE(test::waitUntil([&] {
            std::lock_guard guard(lock);
            return outcome.has_value();
        }));
        std::lock_guard guard(lock);
        return outcome.value_or(Outcome{});
    }
    static bool exists(const QString &path)
    {
        // lstat looks at the item itself, so a link whose target is missing still counts as
        // present. QFileInfo::exists would follow the link and answer false.
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    }
    /// Makes the plain move of the paths in `failing` fail as a permission error would.
    static void failPlainMovesOf(const QStringList &failing)
    {
        // Matches by destination path, not by the path in the Trash. Moves that are not listed go
        // to the real Trash restore, so one list can hold items that fail and items that succeed.
        // With an empty list no move is made to fail.
        HRRestoreTasks::setPlainMoveForTesting([failing](const QString &from, const QString &to) -> platform::Result<void> {
            if (failing.contains(to))
                return platform::Error::platform(platform::Error::PermissionDenied, QStringLiteral("denied"));
            return platform::Trash::restore(from, to);
        });
    }

    QByteArray m_oldRoot;
};

TEST_F(HRRestoreOperationsTest, AnEmptyListCompletesWithNothingButTheDefaultsReset)
{
    ScriptedRunner runner;
    const Outcome outcome = restore({});
    EXPECT_TRUE(outcome.items.isEmpty());
    EXPECT_EQ(outcome.notRestored, 0);
    // The reset of the defaults is sent even when there was nothing to move, and it is the one
    // script of the run. The count of 0 above comes from the completion, since the helper's own
    // starting value is -1.
    ASSERT_EQ(runner.scripts().size(), 1);
    EXPECT_EQ(runner.scripts().first().text, QStringLiteral("killall cfprefsd"));
    EXPECT_FALSE(runner.scripts().first().admin);
}

TEST_F(HRRestoreOperationsTest, PlainMovesPutEveryFileBackAndAskForNothing)
{
    ScriptedRunner runner;
    const QString docs = home() + QStringLiteral("/Documents");
    QDir().mkpath(docs);
    QList<HRRemovalLogPtr> items;
    QStringList names = test::hostileNames();
    // A line feed with a here-document's end word, a name that reads as an option, and a
    // placeholder of QString::arg, which a text built by chained arg() calls would replace.
    names << QStringLiteral("x\nEOF\ntouch pwned") << QStringLiteral("-rf") << QStringLiteral("%1");
    // No file can carry these names, and an empty one would make the folder itself the
    // destination.
    names.removeAll(QStringLiteral(".."));
    names.removeAll(QStringLiteral("."));
    names.removeAll(QString());
    // Two items with one destination would get in each other's way: the second would find its
    // place taken.
    names.removeDuplicates();
    // Files are called t0, t1 and so on in the Trash, and each holds its own target name as
    // content. If two items were swapped, the content check below would show it, because the file
    // at names[3] must contain names[3].
    for (int i = 0; i < names.size(); ++i)
        items << trashed(QStringLiteral("t%1").arg(i), docs + QLatin1Char('/') + names.at(i), names.at(i).toUtf8());
    // One whose parent folders are missing.
    items << trashed(QStringLiteral("deep"), home() + QStringLiteral("/New/Deeper/deep.txt"), "deep");

    const Outcome outcome = restore(items);
    EXPECT_EQ(outcome.notRestored, 0);
    // The completion hands back the same objects in the order they were given, whatever order the
    // stages worked in.
    EXPECT_EQ(outcome.items, items);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names.at(i).toStdString());
        EXPECT_EQ(items.at(i)->status(), HRRemovalLogStatus::restored());
        EXPECT_EQ(test::readFile(docs + QLatin1Char('/') + names.at(i)), names.at(i).toUtf8());
        EXPECT_FALSE(exists(items.at(i)->sourceURL().toLocalFile()));
    }
    EXPECT_EQ(test::readFile(home() + QStringLiteral("/New/Deeper/deep.txt")), QByteArray("deep"));
    EXPECT_TRUE(runner.adminScripts().isEmpty());
    EXPECT_FALSE(exists(docs + QStringLiteral("/pwned")));
}

TEST_F(HRRestoreOperationsTest, FilesGoneFromTheTrashAreCountedAndGoNoFurther)
{
    ScriptedRunner runner;
    const auto gone = planted(trash() + QStringLiteral("/gone"), home() + QStringLiteral("/Missing/Folder/gone"));
    const auto alsoGone = planted(trash() + QStringLiteral("/gone2"), home() + QStringLiteral("/gone2"));
    const Outcome outcome = restore({gone, alsoGone});
    EXPECT_EQ(outcome.notRestored, 2);
    EXPECT_EQ(gone->status(), HRRemovalLogStatus::restorationNotAvailable(Reason::sourceNotAvailable));
    EXPECT_EQ(alsoGone->status(), HRRemovalLogStatus::restorationNotAvailable(Reason::sourceNotAvailable));
    EXPECT_FALSE(exists(home() + QStringLiteral("/Missing")));
    EXPECT_TRUE(runner.adminScripts().isEmpty());
}

TEST_F(HRRestoreOperationsTest, TheSourceCheckAnswersAsLstatForFewAndForManyItemsOfOneFolder)
{
    // Few items are asked one by one; many of one folder through its listing. Both must give
    // what lstat gives: present files, a dangling link (the item itself), names with odd bytes,
    // a path with a doubled separator, gone items in between, and items of another folder.
    for (const int count : {3, 150}) {
        SCOPED_TRACE(count);
        QList<HRRemovalLogPtr> items;
        QList<bool> expected;
        // With a count of 3 the items 0 and 1 exist and 2 is gone. With 150, every fifth from 2 to
        // 147 is gone, which makes 30 gone and 120 present, spread through the list so that a
        // wrong order would show.
        for (int i = 0; i < count; ++i) {
            if (i % 5 == 2) {
                items << planted(home() + QStringLiteral("/g"), trash() + QStringLiteral("/gone-%1-%2").arg(count).arg(i));
                expected << false;
            } else {
                // The shared destination does no harm, as this test runs the source check by
                // itself and moves nothing.
                items << trashed(QStringLiteral("kept-%1-%2 \n\xe9").arg(count).arg(i), home() + QStringLiteral("/k"));
                expected << true;
            }
        }
        const QString dangling = trash() + QStringLiteral("/link-%1").arg(count);
        ASSERT_EQ(::symlink("/nowhere/at/all", QFile::encodeName(dangling).constData()), 0);
        items << planted(home() + QStringLiteral("/l"), dangling);
        expected << true;
        // Names the file of item 0 again, which exists because 0 % 5 is not 2. A lookup that
        // compares path texts without tidying the separators would miss it.
        items << planted(home() + QStringLiteral("/d"), trash() + QStringLiteral("//kept-%1-0 \n\xe9").arg(count));
        expected << true;
        // The folder itself does not exist here, so there is nothing to list and the item has to
        // come out as gone.
        items << planted(home() + QStringLiteral("/e"), home() + QStringLiteral("/Elsewhere/none"));
        expected << false;
        // A null entry must be passed over without a crash and must not turn up in the result. It
        // gets no entry in `expected`, so from here on the two lists are out of step by one.
        items.insert(1, HRRemovalLogPtr());

        const QList<HRRemovalLogPtr> present = HRSourceExistanceCheckerImpl().checkSources(items);
        QList<HRRemovalLogPtr> wanted;
        // Two counters because of the null entry: i walks the items, while k moves on for real
        // items alone. The fixture is checked with the current k before the next condition
        // advances it.
        for (qsizetype i = 0, k = 0; i < items.size(); ++i) {
            if (!items.at(i))
                continue;
            SCOPED_TRACE(items.at(i)->sourceURL().toLocalFile().toStdString());
            ASSERT_EQ(exists(items.at(i)->sourceURL().toLocalFile()), expected.at(k)) << "the fixture itself";
            if (expected.at(k++))
                wanted << items.at(i);
            else
                EXPECT_EQ(items.at(i)->status(), HRRemovalLogStatus::restorationNotAvailable(Reason::sourceNotAvailable));
        }
        // Compares order as well as content. For the count of 3 that is four items: two kept
        // files, the dangling link and the doubled separator; for 150 it is 122.
        EXPECT_EQ(present, wanted);
    }
}

TEST_F(HRRestoreOperationsTest, AFolderThatAnotherItemBringsBackIsNotMadeAndComesBackFirst)
{
    ScriptedRunner runner;
    // The folder "App Support" is in the Trash with its "Cache" inside; a file that lived in
    // "App Support/Cache" was logged on its own, and comes first in the list.
    test::writeFile(trash() + QStringLiteral("/App Support/Cache/old.db"), "old");
    const QString folderDest = home() + QStringLiteral("/Library/App Support");
    // Restoring this one first would mean making "App Support/Cache" for it. The folder from the
    // Trash would then find its own place taken, so the expected success of both depends on the
    // folder going first.
    const auto file = trashed(QStringLiteral("new.db"), folderDest + QStringLiteral("/Cache/new.db"), "new");
    const auto folder = std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(folderDest),
                                                           QUrl::fromLocalFile(trash() + QStringLiteral("/App Support")), 0);
    // The parent exists already, which leaves "App Support" and what is below it as the folders in
    // question.
    QDir().mkpath(home() + QStringLiteral("/Library"));

    const Outcome outcome = restore({file, folder});
    EXPECT_EQ(outcome.notRestored, 0);
    EXPECT_EQ(folder->status(), HRRemovalLogStatus::restored());
    EXPECT_EQ(file->status(), HRRemovalLogStatus::restored());
    // Both files end up in the same Cache folder: old.db came along inside the restored folder,
    // and new.db was moved into it afterwards.
    EXPECT_EQ(test::readFile(folderDest + QStringLiteral("/Cache/old.db")), QByteArray("old"));
    EXPECT_EQ(test::readFile(folderDest + QStringLiteral("/Cache/new.db")), QByteArray("new"));
    EXPECT_TRUE(runner.adminScripts().isEmpty());
    // The sort looks at where items go. In the Trash both lie at the same depth, but new.db
    // belongs two levels below the folder's own destination.
    EXPECT_EQ(HRRestoreOperationManagerImpl::shallowestFirst({file, folder}), (QList<HRRemovalLogPtr>{folder, file}));
}

TEST_F(HRRestoreOperationsTest, ATakenDestinationIsLeftAloneAndAsksForNoRights)
{
    ScriptedRunner runner;
    const QString docs = home() + QStringLiteral("/Documents");
    // Three kinds of occupant, each with its own trap: a file could be overwritten, a folder could
    // swallow the item as a move into it, and a link with no target looks free to a check that
    // follows links.
    test::writeFile(docs + QStringLiteral("/file"), "occupant");
    test::writeFile(docs + QStringLiteral("/folder/inside"), "occupant");
    ASSERT_TRUE(QFile::link(QStringLiteral("/nowhere"), docs + QStringLiteral("/link")));
    const QList<HRRemovalLogPtr> items{trashed(QStringLiteral("file"), docs + QStringLiteral("/file"), "trash copy"),
                                       trashed(QStringLiteral("folder"), docs + QStringLiteral("/folder"), "trash copy"),
                                       trashed(QStringLiteral("link"), docs + QStringLiteral("/link"), "trash copy")};
    const Outcome outcome = restore(items);
    EXPECT_EQ(outcome.notRestored, 3);
    for (const auto &item : items) {
        // A taken place is final and is not handed to the administrator stage, since more rights
        // would not make it free. Both the copy in the Trash and the occupant must keep their
        // content.
        EXPECT_EQ(item->status(), HRRemovalLogStatus::restorationNotAvailable(Reason::destinationUsed));
        EXPECT_EQ(test::readFile(item->sourceURL().toLocalFile()), QByteArray("trash copy"));
    }
    EXPECT_EQ(test::readFile(docs + QStringLiteral("/file")), QByteArray("occupant"));
    EXPECT_EQ(test::readFile(docs + QStringLiteral("/folder/inside")), QByteArray("occupant"));
    EXPECT_EQ(QFileInfo(docs + QStringLiteral("/link")).symLinkTarget(), QStringLiteral("/nowhere"));
    EXPECT_TRUE(runner.adminScripts().isEmpty());
}

TEST_F(HRRestoreOperationsTest, TheAdministratorStageRetriesWhatFailedInOneScriptWithExactTexts)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the administrator stage puts back what root recorded taking: it needs root";
    ScriptedRunner runner;
    const QString docs = home() + QStringLiteral("/Documents");
    QDir().mkpath(docs);
    // Characters that a shell still acts on between double quotes: the quote itself, both forms of
    // command substitution, and a backslash.
    const QString quoted = QStringLiteral("a\"b $(touch pwned) `touch pwned` c\\d");
    const auto hostile = takenByRoot(docs + QLatin1Char('/') + quoted, "hostile");
    const auto lineFeed = takenByRoot(docs + QStringLiteral("/x\nEOF\ntouch pwned"), "lf");
    // Goes back by the plain move. It stands between the two failing items in the list, so the
    // expected script text, with exactly two tokens side by side, also shows that a restored item
    // is left out.
    const auto fine = trashed(QStringLiteral("fine"), docs + QStringLiteral("/fine"), "fine");
    failPlainMovesOf({hostile->destURL().toLocalFile(), lineFeed->destURL().toLocalFile()});

    const Outcome outcome = restore({hostile, fine, lineFeed});
    // An item that failed the plain move and then came back through the script counts as restored;
    // the earlier failure leaves no trace in the count.
    EXPECT_EQ(outcome.notRestored, 0);
    for (const auto &item : {hostile, fine, lineFeed})
        EXPECT_EQ(item->status(), HRRemovalLogStatus::restored());
    EXPECT_EQ(test::readFile(docs + QLatin1Char('/') + quoted), QByteArray("hostile"));
    EXPECT_EQ(test::readFile(docs + QStringLiteral("/x\nEOF\ntouch pwned")), QByteArray("lf"));
    ASSERT_EQ(runner.adminScripts().size(), 1);
    // One call of the root side's restore, every path as hex.
    EXPECT_TRUE(runner.adminScripts().first().contains(QStringLiteral(" --prepared-items restore ") + restoreToken(hostile) + QLatin1Char(' ')
                                                       + restoreToken(lineFeed) + QStringLiteral(" || status=1\n")))
        << runner.adminScripts().first().toStdString();
    EXPECT_FALSE(exists(docs + QStringLiteral("/pwned")));
    EXPECT_FALSE(exists(home() + QStringLiteral("/pwned")));
    // The script ran last but one: the reset of the defaults comes after it.
    EXPECT_EQ(runner.scripts().last().text, QStringLiteral("killall cfprefsd"));
}

TEST_F(HRRestoreOperationsTest, WhatTheAdministratorStageLeavesBehind)
{
    // One way the administrator stage can end. With occupyFirst set, a file appears at the
    // destination after the plain move has failed and before the script runs.
    struct Row
    {
        const char *name;
        ScriptedRunner::Outcome outcome;
        bool occupyFirst;
        HRRemovalLogStatus expected;
        qint64 notRestored;
    };
    // The last two rows leave the same files on disk but expect different statuses. When the
    // script counts as performed and the file is still in the Trash, the item is not available for
    // restoring; when the rights were refused, the restoration completed with an error.
    const Row rows[] = {
        {"performed", ScriptedRunner::Outcome::run, false, HRRemovalLogStatus::restored(), 0},
        {"performed, but the place was taken meanwhile", ScriptedRunner::Outcome::run, true,
         HRRemovalLogStatus::restorationNotAvailable(Reason::destinationUsed), 1},
        {"performed, nothing happened", ScriptedRunner::Outcome::performNothing, false,
         HRRemovalLogStatus::restorationNotAvailable(Reason::permissionDenied), 1},
        {"rights refused", ScriptedRunner::Outcome::refuse, false,
         HRRemovalLogStatus::restorationCompletedWithError(StatusError::permissionDenied), 1},
    };
    // Gives each row new file names. Rows that fail leave their file in the Trash, so a repeated
    // name would collide there.
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedRunner runner;
        runner.outcome = row.outcome;
        const QString dest = home() + QStringLiteral("/Documents/f%1").arg(++n);
        QDir().mkpath(home() + QStringLiteral("/Documents"));
        if (row.occupyFirst)
            runner.beforeRun = [dest](const QString &) { test::writeFile(dest, "occupant"); };
        if (::geteuid() != 0)
            GTEST_SKIP() << "the administrator stage puts back what root recorded taking: it needs root";
        const auto item = takenByRoot(dest, "mine");
        const auto ok = trashed(QStringLiteral("ok%1").arg(n), dest + QStringLiteral("-ok"), "ok");
        // The item "ok" is not listed and goes back by the plain move, which shows that a failure
        // in the administrator stage does not spill over to its neighbours.
        failPlainMovesOf({dest});
        const Outcome outcome = restore({item, ok});
        EXPECT_EQ(item->status(), row.expected);
        EXPECT_EQ(ok->status(), HRRemovalLogStatus::restored());
        EXPECT_EQ(outcome.notRestored, row.notRestored);
        // One request in every row, the refused one included: the user is not asked a second time.
        EXPECT_EQ(runner.adminScripts().size(), 1);
        const bool restored = row.expected == HRRemovalLogStatus::restored();
        EXPECT_EQ(exists(item->sourceURL().toLocalFile()), !restored);
        if (row.occupyFirst) {
            EXPECT_EQ(test::readFile(dest), QByteArray("occupant"));
        }
    }
}

TEST_F(HRRestoreOperationsTest, FoldersThatCannotBeMadeGoToAScriptAndFailAsMoves)
{
    ScriptedRunner runner;
    // A file stands where a folder would have to be made.
    test::writeFile(home() + QStringLiteral("/Blocked"), "a file");
    // Written by trashed(), so root has no record of taking it. The administrator stage is asked
    // but cannot put it back, and the test therefore runs without root.
    const auto item = trashed(QStringLiteral("b"), home() + QStringLiteral("/Blocked/Inner/b"), "b");
    const Outcome outcome = restore({item});
    // The folders' script asks for no rights: root makes no folder a log names.
    QList<ScriptedRunner::Recorded> folders;
    // Picks the folder script out by its command, because the move script and the reset of the
    // defaults are recorded in the same list.
    for (const ScriptedRunner::Recorded &script : runner.scripts()) {
        if (script.text.contains(QStringLiteral("mkdir")))
            folders << script;
    }
    ASSERT_EQ(folders.size(), 1);
    // The whole text is compared, down to the leading line feed and the closing semicolon. The
    // runner does not execute it as it asks for no rights, so the folder stays missing and the
    // move has to fail.
    EXPECT_EQ(folders[0].text, QStringLiteral("\nmkdir -p \"") + home() + QStringLiteral("/Blocked/Inner\";"));
    EXPECT_FALSE(folders[0].admin);
    const QStringList admin = runner.adminScripts();
    ASSERT_EQ(admin.size(), 1);
    EXPECT_TRUE(admin[0].contains(QStringLiteral(" --prepared-items restore ") + restoreToken(item) + QStringLiteral(" || status=1\n")))
        << admin[0].toStdString();
    EXPECT_EQ(item->status(), HRRemovalLogStatus::restorationNotAvailable(Reason::permissionDenied));
    EXPECT_EQ(outcome.notRestored, 1);
    // The file in the way must survive; clearing it to make room for the folder would lose the
    // user's data.
    EXPECT_EQ(test::readFile(home() + QStringLiteral("/Blocked")), QByteArray("a file"));
    EXPECT_TRUE(exists(item->sourceURL().toLocalFile()));
}

TEST_F(HRRestoreOperationsTest, PlantedEntriesNeverMoveAnythingNorReachAScript)
{
    // Lies beside the test's root, not in it, and holds one file. The end of the test compares its
    // listing to see whether anything came in or went out.
    const QString outside = m_dir.path() + QStringLiteral("/outside");
    test::writeFile(outside + QStringLiteral("/secret"), "secret");
    test::writeFile(home() + QStringLiteral("/Documents/notInTrash"), "doc");
    QDir().mkpath(home() + QStringLiteral("/Real"));
    ASSERT_TRUE(QFile::link(outside, home() + QStringLiteral("/Linked")));
    ASSERT_TRUE(QFile::link(outside, trash() + QStringLiteral("/LinkedTrash")));
    test::writeFile(trash() + QStringLiteral("/Sub/inner"), "inner");
    test::writeFile(trash() + QStringLiteral("/plain"), "plain");

    // Here source is the path in the Trash and dest the place to restore to, as the restore sees
    // them.
    struct Row
    {
        const char *name;
        QString source;
        QString dest;
    };
    // The first three rows pair a bad source with an acceptable destination; the other seven pair
    // the good file "plain" with a bad destination. Each row is thus refused for the reason in its
    // name. In the row with "..", the first step undoes "Real" and the next three climb above the
    // home folder.
    const Row rows[] = {
        {"source outside any Trash", home() + "/Documents/notInTrash", home() + "/Restored/notInTrash"},
        {"source deeper inside the Trash", trash() + "/Sub/inner", home() + "/Restored/inner"},
        {"source through a link in the Trash", trash() + "/LinkedTrash/secret", home() + "/Restored/secret"},
        {"destination outside the root and home", trash() + "/plain", outside + "/planted"},
        {"destination with ..", trash() + "/plain", home() + "/Real/../../../../outside/planted"},
        {"destination relative", trash() + "/plain", "Real/planted"},
        {"destination through a link", trash() + "/plain", home() + "/Linked/planted"},
        {"destination below a link", trash() + "/plain", home() + "/Linked/deeper/planted"},
        {"destination in the Trash", trash() + "/plain", trash() + "/again"},
        {"destination is the root", trash() + "/plain", root()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedRunner runner;
        failPlainMovesOf({}); // every move that is attempted would succeed
        // The destination goes first, in the constructor's order. A relative one is kept as a bare
        // URL without the file scheme, as a tampered log could hold it.
        const auto item = std::make_shared<HRRemovalLogImpl>(row.dest.startsWith('/') ? QUrl::fromLocalFile(row.dest) : QUrl(row.dest),
                                                             QUrl::fromLocalFile(row.source), 1);
        // The guard is asked by itself first and the whole manager after it, so a failure tells
        // whether the rule or its use in the stages is at fault.
        EXPECT_TRUE(HRRestorePathGuard().refusal(*item).has_value());
        const Outcome outcome = restore({item});
        EXPECT_EQ(item->status(), HRRemovalLogStatus::restorationNotAvailable(Reason::permissionDenied));
        EXPECT_EQ(outcome.notRestored, 1);
        EXPECT_TRUE(runner.adminScripts().isEmpty());
        // Seven rows share the file "plain". If one of them moved it, the rows after it would be
        // refused for a missing source and prove nothing.
        EXPECT_TRUE(exists(row.source));
    }
    // Hidden entries are listed too, so a file with a leading dot would not go unnoticed.
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"secret"});
    // Refusal comes before the folder stage: not even the parent folder of a refused item is made.
    EXPECT_FALSE(exists(home() + QStringLiteral("/Restored")));
    EXPECT_EQ(test::readFile(trash() + QStringLiteral("/plain")), QByteArray("plain"));
}

TEST_F(HRRestoreOperationsTest, ALinkPlantedBetweenStagesIsRefusedByTheScriptStage)
{
    ScriptedRunner runner;
    const QString outside = m_dir.path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QDir().mkpath(home() + QStringLiteral("/Swap"));
    // The guard accepts this item at first, as Swap is a real folder when the plain stage looks at
    // it.
    const auto item = trashed(QStringLiteral("s"), home() + QStringLiteral("/Swap/s"), "s");
    // The plain move fails; before the script stage a separate guard sees the parent as a link.
    failPlainMovesOf({item->destURL().toLocalFile()});
    HRFileMoveOperationImpl plain({item}, std::make_shared<HRRestorePathGuard>());
    // The plain stage has finished when start() returns, so its failed items can be read on the
    // next line without waiting.
    plain.start({});
    ASSERT_EQ(plain.itemsWithError().size(), 1);
    // Swaps the folder for a link to the outside. The path text in the log stays the same; what it
    // leads to has changed.
    ASSERT_TRUE(QDir(home() + QStringLiteral("/Swap")).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, home() + QStringLiteral("/Swap")));
    // Gets the failed items but not the guard used above, so that what the first stage found about
    // Swap is not carried over.
    auto script = std::make_shared<HRFileMoveOperationUsingScriptImpl>(plain.itemsWithError());
    // Atomic because the completion may be called from another thread while the test polls.
    std::atomic_bool done = false;
    script->start([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done.load(); }));
    EXPECT_EQ(script->itemsWithError().size(), 1);
    EXPECT_EQ(item->status(), HRRemovalLogStatus::restorationNotAvailable(Reason::permissionDenied));
    EXPECT_TRUE(runner.adminScripts().isEmpty());
    EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST_F(HRRestoreOperationsTest, TheScriptStageLooksAtTheFileSystemAnew)
{
    ScriptedRunner runner;
    const QString outside = m_dir.path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    // The same swap as in the test before, this time through the manager with its stages joined
    // up. It happens inside the plain move, at a point where the guard has already let the item
    // through.
    QDir().mkpath(home() + QStringLiteral("/Swap"));
    const auto swapped = trashed(QStringLiteral("s"), home() + QStringLiteral("/Swap/s"), "s");
    // While the plain stage runs, the parent folder is replaced by a link; the move fails.
    HRRestoreTasks::setPlainMoveForTesting([this, outside](const QString &, const QString &) -> platform::Result<void> {
        QDir(home() + QStringLiteral("/Swap")).removeRecursively();
        QFile::link(outside, home() + QStringLiteral("/Swap"));
        return platform::Error::platform(platform::Error::PermissionDenied, QStringLiteral("denied"));
    });
    const Outcome outcome = restore({swapped});
    EXPECT_EQ(outcome.notRestored, 1);
    EXPECT_EQ(swapped->status(), HRRemovalLogStatus::restorationNotAvailable(Reason::permissionDenied));
    EXPECT_TRUE(runner.adminScripts().isEmpty());
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_TRUE(exists(swapped->sourceURL().toLocalFile()));
}

TEST_F(HRRestoreOperationsTest, AVolumeTrashIsOneOfThisUsersTrashFolders)
{
    // A folder on another file system stands for a volume; its Trash is ".Trashes/<uid>".
    QTemporaryDir volume(QStringLiteral("/dev/shm/purgo-restore-XXXXXX"));
    if (!volume.isValid())
        GTEST_SKIP() << "no /dev/shm to stand for a second volume";
    // Two different devices are needed: the device number is what tells a second volume from a
    // plain folder.
    struct stat tmpStat {};
    struct stat shmStat {};
    ::stat(QFile::encodeName(m_dir.path()).constData(), &tmpStat);
    ::stat(QFile::encodeName(volume.path()).constData(), &shmStat);
    if (tmpStat.st_dev == shmStat.st_dev)
        GTEST_SKIP() << "/dev/shm is on the same file system as the temporary folder";
    const QString volumePath = volume.path();
    // Paths inside the folder get it as their volume root. The empty answer for the rest leaves
    // them without a volume, so the home folder keeps its ordinary Trash.
    platform::Trash::setVolumeRootFinderForTesting([volumePath](const QString &path) {
        return platform::SystemRoot::isInside(path, volumePath) ? volumePath : QString();
    });
    const QString volumeTrash = volumePath + QStringLiteral("/.Trashes/") + QString::number(::geteuid());
    test::writeFile(volumeTrash + QStringLiteral("/v.txt"), "volume");
    // The Trash of another user id on the same volume. The file is there and readable, so a
    // refusal can come from the folder's owner number alone and not from a missing source.
    test::writeFile(volumePath + QStringLiteral("/.Trashes/99999/other.txt"), "other user's");
    const auto mine = std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(home() + QStringLiteral("/v.txt")),
                                                         QUrl::fromLocalFile(volumeTrash + QStringLiteral("/v.txt")), 6);
    const auto theirs = std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(home() + QStringLiteral("/other.txt")),
                                                           QUrl::fromLocalFile(volumePath + QStringLiteral("/.Trashes/99999/other.txt")), 6);
    ScriptedRunner runner;
    const Outcome outcome = restore({mine, theirs});
    // TearDown does not take this override off, so it is removed here, as soon as the restore has
    // finished.
    platform::Trash::setVolumeRootFinderForTesting({});
    EXPECT_EQ(mine->status(), HRRemovalLogStatus::restored());
    EXPECT_EQ(test::readFile(home() + QStringLiteral("/v.txt")), QByteArray("volume"));
    EXPECT_EQ(theirs->status(), HRRemovalLogStatus::restorationNotAvailable(Reason::permissionDenied));
    EXPECT_EQ(outcome.notRestored, 1);
}

/// Hears one item's outcome of a run to the Trash.
class TrashRunListener final : public UnifiedRemoveItemListener
{
public:
    // Selects the move to the Trash for the removal run.
    bool isNeedRemoveToTrash() const override { return true; }
    void onUnifiedItem(const UnifiedRemoveItemPtr &, bool completed, const std::optional<platform::Error> &) override
    {
        outcome = completed;
    }
    // Stays empty when no outcome is reported, so comparing it with true fails both for a failed
    // removal and for one that was not heard of.
    std::optional<bool> outcome;
};

TEST_F(HRRestoreOperationsTest, AnItemCopiedIntoTheTrashAcrossDevicesIsLoggedWhereItIsAndComesBack)
{
    // The item on /dev/shm, its Trash on the temporary folder's file system: the move copies it,
    // so the copy in the Trash has identities that no search for the original finds.
    QTemporaryDir volume(QStringLiteral("/dev/shm/purgo-restore-XXXXXX"));
    if (!volume.isValid())
        GTEST_SKIP() << "no /dev/shm to stand for a second volume";
    // On a single device the move would be a plain rename and keep the file's identity, and the
    // case in question would not arise.
    if (platform::FileSystem::fileIdentity(volume.path()).device == platform::FileSystem::fileIdentity(m_dir.path()).device)
        GTEST_SKIP() << "/dev/shm is on the same file system as the temporary folder";
    const QString volumePath = volume.path();
    const QString trashVolume = m_dir.path() + QStringLiteral("/OtherVolume");
    ASSERT_TRUE(QDir().mkpath(trashVolume));
    // Sends the item's Trash to a folder on the other device. This is what forces a copy instead
    // of a rename.
    platform::Trash::setVolumeRootFinderForTesting([volumePath, trashVolume](const QString &path) {
        return platform::SystemRoot::isInside(path, volumePath) ? trashVolume : QString();
    });
    const QString original = volumePath + QStringLiteral("/Data/report.pdf");
    test::writeFile(original, "the report's bytes");

    const auto item = std::make_shared<AppRemoveItem>(original);
    auto writer = std::make_shared<QOLogAsync>();
    std::atomic<bool> ended{false};
    // The removal runs inside the block given to the log, between its beginning and its end, so
    // that the log can compare the item before and after. The listener is read right after
    // removeItem returns, without waiting.
    writer->beginLogForRemoveItems({item}, QStringLiteral("main"), std::nullopt, [&] {
        auto listener = std::make_shared<TrashRunListener>();
        UnifiedFileRemoverWorker::shared()->removeItem(item, listener);
        EXPECT_EQ(listener->outcome, true);
    });
    writer->endLogWithCompletion([&] { ended = true; });
    ASSERT_TRUE(test::waitUntil([&] { return ended.load(); }, 20000));
    // The log has to be on disk before its file is listed and read below.
    flushLogs();
    platform::Trash::setVolumeRootFinderForTesting({});
    ASSERT_FALSE(QFileInfo::exists(original));

    const QStringList logs = logFiles();
    ASSERT_EQ(logs.size(), 1);
    const QJsonObject group = QJsonDocument::fromJson(readLog(logs.first()))
                                  .object()
                                  .value(QStringLiteral("changes"))
                                  .toObject()
                                  .value(QStringLiteral("unknown"))
                                  .toObject();
    EXPECT_FALSE(group.contains(QStringLiteral("removed"))) << "a file sitting in the Trash is not gone";
    const QJsonArray moved = group.value(QStringLiteral("moved to trash")).toArray();
    ASSERT_EQ(moved.size(), 1);
    // The path is taken from the log, not worked out by the test. Reading the file's bytes there
    // shows that the log names the place where the copy really lies.
    const QString inTrash = moved.first().toObject().value(QStringLiteral("path in trash")).toString();
    EXPECT_TRUE(inTrash.startsWith(trashVolume + QStringLiteral("/.Trashes/"))) << inTrash.toStdString();
    ASSERT_EQ(test::readFile(inTrash), QByteArray("the report's bytes"));

    // Back by the Trash's own restore: the history's path guard accepts only the Trash of the
    // item's own volume, which a test with two file systems cannot stand in for.
    ASSERT_TRUE(platform::Trash::restore(inTrash, original).ok());
    // The round trip is complete when the bytes are back at the original path and the copy has
    // left the Trash, although this move crosses devices again.
    EXPECT_EQ(test::readFile(original), QByteArray("the report's bytes"));
    EXPECT_FALSE(QFileInfo::exists(inTrash));
}

} // namespace
} // namespace purgo
