/*
 * Checks the process listing both against the live /proc and against imitation process folders
 * built in a temporary directory. A test writes its entries first, then redirects ProcessTable to
 * them through static setters, and then compares the list with its rows by position, which relies
 * on ascending process ids. writeProcess and statLine build the entries for the later tests. The
 * overrides are shared static state, so the fixture puts them back after each test; environment
 * variables are outside its care and are restored by the test that changes them.
 */
#include "platform/ProcessTable.h"

#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <tuple>

#include <unistd.h>

using namespace purgo::platform;

class ProcessTableTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // These settings are static and outlive the test object. By now the test's own
        // QTemporaryDir is gone, so a later test of the live table would look into a deleted
        // folder if they stayed.
        ProcessTable::setProcFolderForTesting({});
        ProcessTable::setExecutableScopeForTesting({});
        SystemRoot::reset();
    }
};

TEST_F(ProcessTableTest, ListsOurOwnProcessAndNoOtherEntries)
{
    const auto pids = ProcessTable::processIds();
    // ASSERT rather than EXPECT, because the lines below dereference the optional and must not run
    // without a value.
    ASSERT_TRUE(pids.has_value());
    EXPECT_TRUE(pids->contains(qint32(::getpid())));
    EXPECT_TRUE(ProcessTable::contains(::getpid()));
    EXPECT_FALSE(ProcessTable::contains(0));
    // Ascending order is part of the contract: the table-driven tests below match entry i of a
    // list with row i.
    EXPECT_TRUE(std::is_sorted(pids->begin(), pids->end()));
}

TEST_F(ProcessTableTest, NamesApplicationsByTheirBundle)
{
    QTemporaryDir dir;
    const QString proc = dir.path() + "/proc";
    for (const auto &[pid, comm, exe] : {std::tuple{"10", "Dock", "/System/Library/CoreServices/Dock.app/Contents/MacOS/Dock"},
                                         std::tuple{"11", "bash", "/usr/bin/bash"},
                                         std::tuple{"12", "x", ""}}) {
        QDir().mkpath(proc + '/' + pid);
        purgo::test::writeFile(proc + '/' + pid + "/comm", QByteArray(comm) + '\n');
        // A row without an executable gets no link, like a process whose "exe" cannot be read. The
        // Dock target need not exist, since a symbolic link may dangle and its text is enough to
        // find the bundle.
        if (*exe)
            QFile::link(exe, proc + '/' + pid + "/exe");
    }
    // The real /proc also has folders that are not processes. If names other than numbers were
    // counted, the size below would be 5 instead of 3.
    QDir().mkpath(proc + "/self");
    QDir().mkpath(proc + "/sys");
    ProcessTable::setProcFolderForTesting(proc);
    const auto list = ProcessTable::processList();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 3);
    // The name comes from the bundle folder in the executable's path:
    // ".../Dock.app/Contents/MacOS/Dock" gives "Dock".
    EXPECT_EQ(list->at(0).applicationName, "Dock");
    EXPECT_EQ(list->at(1).applicationName, "bash");
    EXPECT_EQ(list->at(2).executablePath, QString());
    // With no executable the name falls back to "comm", less the line end that the kernel writes:
    // "x\n" gives "x".
    EXPECT_EQ(list->at(2).applicationName, "x");

    // A test's scope lists the executables inside its folder by whole components only.
    for (const auto &[scope, count] : {std::pair{"/System/Library", 1}, std::pair{"/System/Lib", 0}, std::pair{"", 3}}) {
        SCOPED_TRACE(scope);
        // "/System/Library" takes in the Dock alone. "/System/Lib" is a prefix of the same path as
        // text but stops in the middle of a component, so it matches nothing.
        ProcessTable::setExecutableScopeForTesting(QString::fromLatin1(scope));
        EXPECT_EQ(ProcessTable::processList()->size(), count);
    }

    // A folder that cannot be listed gives no value instead of an empty list, so a caller can tell
    // a failed reading from a system without processes.
    ProcessTable::setProcFolderForTesting(dir.path() + "/absent");
    EXPECT_FALSE(ProcessTable::processIds().has_value());
}

TEST_F(ProcessTableTest, ProcessesCarryTheirRealUserId)
{
    const auto live = ProcessTable::processList();
    ASSERT_TRUE(live.has_value());
    const auto self = std::find_if(live->begin(), live->end(), [](const ProcessInfo &p) { return p.pid == ::getpid(); });
    // The iterator is dereferenced next, so a missing entry has to stop the test here.
    ASSERT_NE(self, live->end());
    // The id is held in a signed 64-bit number, which leaves -1 free to mean "unknown" beside the
    // whole unsigned 32-bit range of user ids.
    EXPECT_EQ(self->userId, qint64(::getuid()));

    // The real id is the first of the four on the "Uid:" line; a missing or broken line is -1.
    QTemporaryDir dir;
    const QString proc = dir.path() + "/proc";
    // Rows stand in ascending id order to match the list. In the first, the real id 501 differs
    // from the zeros after it, so taking the effective id would show as 0; the Gid values of 20
    // would likewise show a reader that took the wrong line.
    const std::tuple<const char *, const char *, qint64> rows[] = {
        {"20", "Name:\tx\nUid:\t501\t0\t0\t0\nGid:\t20\t20\t20\t20\n", 501},
        {"21", "Name:\tx\nGid:\t20\t20\t20\t20\n", -1},
        {"22", "Uid:\tnobody\n", -1},
        {"23", nullptr, -1},
    };
    for (const auto &[pid, status, uid] : rows) {
        QDir().mkpath(proc + '/' + pid);
        // The last row has no "status" file at all, which must count the same as a file without a
        // usable line.
        if (status)
            purgo::test::writeFile(proc + '/' + pid + "/status", status);
    }
    ProcessTable::setProcFolderForTesting(proc);
    const auto list = ProcessTable::processList();
    ASSERT_TRUE(list.has_value());
    // An unknown owner does not drop a process from the list: three of these four rows have none.
    ASSERT_EQ(list->size(), 4);
    for (qsizetype i = 0; i < list->size(); ++i) {
        SCOPED_TRACE(std::get<0>(rows[i]));
        EXPECT_EQ(list->at(i).userId, std::get<2>(rows[i]));
    }
}

TEST_F(ProcessTableTest, OurOwnEntryCarriesOwnerAndStartTime)
{
    const auto self = ProcessTable::processInfo(::getpid());
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->userId, qint64(::getuid()));
    ASSERT_TRUE(self->startTime.has_value());
    EXPECT_GT(*self->startTime, 0u);
    // A second reading of the same live process must give the same id and start time, which is
    // what isSameProcess compares.
    const auto again = ProcessTable::processInfo(::getpid());
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(self->isSameProcess(*again));

    // Ids that cannot name a process folder give no value, the same answer as for a process that
    // has gone.
    EXPECT_FALSE(ProcessTable::processInfo(0).has_value());
    EXPECT_FALSE(ProcessTable::processInfo(-1).has_value());
}

namespace {

/// A process folder as /proc shows it: "comm", "stat", "status" and the "exe" link.
void writeProcess(const QString &proc, int pid, const QByteArray &comm, const QByteArray &stat, const QString &exe,
                  std::optional<quint32> uid)
{
    const QString folder = proc + '/' + QString::number(pid);
    QDir().mkpath(folder);
    purgo::test::writeFile(folder + "/comm", comm + '\n');
    purgo::test::writeFile(folder + "/stat", stat);
    // Without an id no "status" is written, so the owner is unknown. The second column holds the
    // id plus 7, so a reader that takes the effective id in place of the real one gets a different
    // number.
    if (uid)
        purgo::test::writeFile(folder + "/status", "Name:\t" + comm + "\nUid:\t" + QByteArray::number(*uid) + "\t"
                                                       + QByteArray::number(*uid + 7) + "\t0\t0\nGid:\t0\t0\t0\t0\n");
    if (!exe.isEmpty())
        QFile::link(exe, folder + "/exe");
}

// The name goes between the parentheses unescaped, as in the kernel's line, so it may itself
// contain spaces, parentheses or line ends.
QByteArray statLine(int pid, const QByteArray &comm, quint64 startTime)
{
    // Fields 3 to 21, then the start time (field 22) and a few more.
    QByteArray line = QByteArray::number(pid) + " (" + comm + ") S";
    // Each filler's value is its own field number. A parser that is one field off therefore
    // returns 21 or 100 instead of the start time.
    for (int field = 4; field <= 21; ++field)
        line += ' ' + QByteArray::number(field);
    return line + ' ' + QByteArray::number(startTime) + " 100 200 300\n";
}

} // namespace

TEST_F(ProcessTableTest, StartTimeIsCountedAfterTheCommandName)
{
    QTemporaryDir dir;
    const QString proc = dir.path() + "/proc";
    const quint32 me = ::getuid();
    struct Row
    {
        const char *name;
        int pid;
        QByteArray stat;
        std::optional<quint64> startTime;
    };
    // The name ends at the last closing parenthesis. In the second row the line begins "21 (a) b
    // (c) S 1 2) S 4 5", and counting from the first one would land in the wrong field. The last
    // row has "-5" exactly in field 22, so it fails as a number and not for lack of fields.
    const Row rows[] = {
        {"plain name", 20, statLine(20, "sleep", 4242), 4242},
        {"name with spaces and parentheses", 21, statLine(21, "a) b (c) S 1 2", 777), 777},
        {"name with a new line", 22, statLine(22, "x\ny", 9), 9},
        {"too few fields", 23, "23 (short) S 1 2 3\n", std::nullopt},
        {"no closing parenthesis", 24, "24 (broken S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21\n", std::nullopt},
        {"start time not a number", 25, "25 (n) S 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 -5 x\n", std::nullopt},
    };
    for (const Row &row : rows)
        writeProcess(proc, row.pid, "p", row.stat, QString(), me);
    ProcessTable::setProcFolderForTesting(proc);
    const auto list = ProcessTable::processList();
    ASSERT_TRUE(list.has_value());
    // An entry with an unreadable "stat" is still listed, just without a start time.
    ASSERT_EQ(list->size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < list->size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // This compares optionals, so an unreadable time must be absent; a 0 in its place would
        // fail.
        EXPECT_EQ(list->at(i).startTime, rows[i].startTime);
        EXPECT_EQ(list->at(i).userId, qint64(me));
    }
}

TEST_F(ProcessTableTest, SameProcessNeedsEqualIdsAndKnownStartTimes)
{
    ProcessInfo a;
    a.pid = 5;
    a.startTime = 100;
    // Each variant is a copy with one field changed, so each refusal below has a single cause.
    ProcessInfo reused = a;
    reused.startTime = 101;
    ProcessInfo other = a;
    other.pid = 6;
    ProcessInfo unknown = a;
    unknown.startTime.reset();
    EXPECT_TRUE(a.isSameProcess(a));
    EXPECT_FALSE(a.isSameProcess(reused)) << "an id the kernel gave again is another process";
    EXPECT_FALSE(a.isSameProcess(other));
    EXPECT_FALSE(a.isSameProcess(unknown));
    EXPECT_FALSE(unknown.isSameProcess(unknown)) << "without a start time nothing is known";
}

TEST_F(ProcessTableTest, RunningApplicationsAreThisUsersBundleProcesses)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString proc = root + "/proc";
    // The space and the quotes have to pass unchanged through the path, the bundle lookup and the
    // displayed name, which loses only ".app".
    const QString app = root + "/Applications/Mail \"Sorter\".app";
    purgo::test::writeFile(app + "/Contents/Info.plist",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>CFBundleIdentifier</key><string>com.example.sorter</string></dict></plist>\n");
    // A bundle inside another bundle. The innermost one counts, so process 31 belongs to "Tool
    // Helper.app" and not to "Tool.app".
    const QString helper = root + "/Applications/Tool.app/Contents/Library/LoginItems/Tool Helper.app";
    QDir().mkpath(helper + "/Contents/MacOS");
    const quint32 me = ::getuid();
    // Only 30 and 31 qualify. 32 runs outside a bundle, 33 belongs to another user, 34 has no
    // known owner, and 35 is started from Contents/Resources instead of Contents/MacOS.
    writeProcess(proc, 30, "sorter", statLine(30, "sorter", 1), app + "/Contents/MacOS/sorter", me);
    writeProcess(proc, 31, "helper", statLine(31, "helper", 2), helper + "/Contents/MacOS/Tool Helper", me);
    writeProcess(proc, 32, "bash", statLine(32, "bash", 3), "/usr/bin/bash", me);
    writeProcess(proc, 33, "other", statLine(33, "other", 4), app + "/Contents/MacOS/sorter", me + 1);
    writeProcess(proc, 34, "gone", statLine(34, "gone", 5), app + "/Contents/MacOS/sorter", std::nullopt);
    writeProcess(proc, 35, "res", statLine(35, "res", 6), app + "/Contents/Resources/tool", me);
    ProcessTable::setProcFolderForTesting(proc);

    const QList<RunningApplicationInfo> apps = ProcessTable::runningApplications();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps.at(0).process.pid, 30);
    EXPECT_EQ(apps.at(0).bundlePath, app);
    EXPECT_EQ(apps.at(0).bundleIdentifier, "com.example.sorter");
    EXPECT_EQ(apps.at(0).process.applicationName, "Mail \"Sorter\"");
    EXPECT_EQ(apps.at(0).process.startTime, std::optional<quint64>(1));
    EXPECT_EQ(apps.at(1).process.pid, 31);
    EXPECT_EQ(apps.at(1).bundlePath, helper);
    EXPECT_EQ(apps.at(1).bundleIdentifier, QString()) << "a bundle without Info.plist has no identifier";

    // Looking up a single id does not filter by user or bundle: 33 is found here although the list
    // of applications leaves it out.
    const auto one = ProcessTable::processInfo(33);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->userId, qint64(me + 1));
    EXPECT_FALSE(ProcessTable::processInfo(99).has_value());
}

TEST_F(ProcessTableTest, RunningApplicationsAreThoseOfThisSystemRoot)
{
    QTemporaryDir dir;
    // The temporary path may itself lead through symbolic links; the canonical form keeps
    // comparisons between it and resolved paths exact.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString proc = base + "/proc";
    const QString tree = base + "/tree";
    const QString otherTree = base + "/tree-other"; // a sibling whose name starts like this one's
    const quint32 me = ::getuid();
    struct Row
    {
        const char *name;
        QString bundle;
        std::optional<QByteArray> environment; // nothing: unreadable
        bool listed;
    };
    // Where a readable environment names a root, that root decides, even against the bundle's
    // place: the copy under this tree that names the other one is left out. Without such an entry,
    // or when the environment cannot be read, the place of the bundle decides.
    const Row rows[] = {
        {"this tree's application, no root of its own", tree + "/Applications/Notes.app", QByteArray("HOME=/x"), true},
        {"a program started on this tree from elsewhere", base + "/build/Purgo.app", "PURGO_ROOT=" + tree.toUtf8(), true},
        {"a relative root that names this tree", base + "/build/Purgo.app", QByteArray("PURGO_ROOT=tree"), true},
        {"another tree's program", otherTree + "/Applications/Purgo.app", "PURGO_ROOT=" + otherTree.toUtf8(), false},
        {"another tree's program run from a copy under this root", tree + "/Applications/Purgo.app",
         "PURGO_ROOT=" + otherTree.toUtf8(), false},
        {"the sibling tree's application, no root of its own", otherTree + "/Applications/Notes.app", QByteArray(), false},
        {"an application outside every tree", base + "/opt/Tool.app", QByteArray("LANG=C"), false},
        {"this tree's application whose environment cannot be read", tree + "/Applications/Mail.app", std::nullopt, true},
    };
    // Ids follow row order from 40, so 43 is the fourth row and 46 the seventh.
    int pid = 40;
    for (const Row &row : rows) {
        QDir().mkpath(row.bundle + "/Contents/MacOS");
        writeProcess(proc, pid, "app", statLine(pid, "app", quint64(pid)), row.bundle + "/Contents/MacOS/app", me);
        const QString folder = proc + '/' + QString::number(pid);
        // A relative PURGO_ROOT is resolved against the process's working folder: "tree" with this
        // link means base + "/tree".
        QFile::link(base, folder + "/cwd");
        if (row.environment) {
            QByteArray environ = *row.environment;
            // The kernel ends each entry of "environ" with a NUL, so blanks in a row become
            // separators and one more NUL closes the last entry.
            environ.replace(' ', '\0');
            purgo::test::writeFile(folder + "/environ", environ + '\0');
        }
        ++pid;
    }
    ProcessTable::setProcFolderForTesting(proc);
    // As in a program: its root is its PURGO_ROOT.
    const QByteArray environmentRoot = qgetenv("PURGO_ROOT");
    qputenv("PURGO_ROOT", tree.toUtf8());
    SystemRoot::set(tree, tree + "/Users/ann");

    QSet<qint32> listed;
    for (const RunningApplicationInfo &app : ProcessTable::runningApplications())
        listed.insert(app.process.pid);
    pid = 40;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(listed.contains(pid), row.listed);
        ++pid;
    }

    // On a real system every application of the user is the system's, except another tree's.
    qputenv("PURGO_ROOT", "/");
    // With "/" as the root, 46, which lies outside both trees, now counts as the system's. 43
    // still names a root of its own and stays out.
    SystemRoot::set("/", base + "/home");
    listed.clear();
    for (const RunningApplicationInfo &app : ProcessTable::runningApplications())
        listed.insert(app.process.pid);
    EXPECT_TRUE(listed.contains(40));
    EXPECT_FALSE(listed.contains(43)) << "a program of a tree of its own";
    EXPECT_TRUE(listed.contains(46));
    // qgetenv returns a null array for a variable that was not set. Telling that from an empty one
    // restores the environment as it was found; TearDown does not do this.
    if (environmentRoot.isNull())
        qunsetenv("PURGO_ROOT");
    else
        qputenv("PURGO_ROOT", environmentRoot);
}
