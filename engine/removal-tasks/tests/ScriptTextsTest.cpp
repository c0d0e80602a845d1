// The script texts of the task layer: exact texts, "bash -n", and real runs on hostile names in a
// temporary tree.

#include "engine/removal-tasks/tests/TasksTestSupport.h"

#include "platform/AdminRunner.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "foundation/shell-quoting/ShellQuoting.h"
#include "engine/removal-tasks/BashSudoLauncher.h"
#include "engine/homebrew/HomebrewManager.h"
#include "engine/removal-tasks/ScriptObjects.h"
#include "engine/removal-tasks/ShellPaths.h"
#include "engine/removal-tasks/TrashScripts.h"
#include "engine/removal-tasks/UninstallPurgoScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <unistd.h>

using namespace purgo;
using namespace purgo::test;

namespace {

/// Names that must reach commands unchanged. Absolute paths are built from them.
QStringList scriptHostileNames()
{
    QStringList names = hostileNames();
    // Each added name would do damage if a shell or heredoc read it as text: the first closes an
    // EOF heredoc and runs a command, "-rf" looks like an option, and others start substitutions,
    // end a command or split at a tab. Where one is evaluated, "touch pwned" leaves a file that
    // the tests look for.
    names << QStringLiteral("x\nEOF\ntouch pwned") << QStringLiteral("-rf") << QStringLiteral("a\"b$(touch pwned)`touch pwned`\\c")
          << QStringLiteral("semi;colon & amp (paren)") << QStringLiteral("tab\there") << QStringLiteral("'single'");
    // Joined to a folder path, "..", "." and the empty name mean the parent or the folder itself
    // rather than an entry in it. A removal test would then delete its own tree.
    names.removeAll(QStringLiteral(".."));
    names.removeAll(QStringLiteral("."));
    names.removeAll(QString());
    return names;
}

class ScriptTexts : public TasksFixture
{
protected:
    // Both hooks are static, so a stub left in place would reach the next test. The default-source
    // kill test, for one, relies on no application list being installed.
    void TearDown() override
    {
        ShellURLInfo::setFlagsReaderForTesting({});
        PkillBashScript::setRunningApplicationsSource({});
        TasksFixture::TearDown();
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Script objects

class MainQueueScript final : public BashScript
{
public:
    explicit MainQueueScript(QString text, bool admin = false) : m_text(std::move(text)), m_admin(admin) {}
    bool requireAdminPrivileges() const override { return m_admin; }
    // Returning false is what obliges a compound built on another thread to hand this part to the
    // main thread.
    bool allowBackgroundBuild() const override { return false; }
    QString buildScript() const override
    {
        // Checked on every build, so a compound that ran the part on the calling worker thread
        // fails here even when the joined text is right.
        EXPECT_TRUE(QThread::currentThread() == QCoreApplication::instance()->thread());
        return m_text;
    }

private:
    QString m_text;
    bool m_admin;
};

TEST_F(ScriptTexts, CompoundJoinsPartsInOrderWithNumberedHeadersAndCombinesTheAdminFlag)
{
    CompoundBashScript compound;
    // With no parts there is no header either, just an empty text.
    EXPECT_EQ(compound.buildScript(), QString());
    compound.append(std::make_shared<MainQueueScript>("A"));
    EXPECT_FALSE(compound.requireAdminPrivileges());
    compound.append(std::make_shared<MainQueueScript>("B", true));
    compound.append(std::make_shared<MainQueueScript>("C"));
    EXPECT_TRUE(compound.requireAdminPrivileges()); // a later plain part does not lower it

    // Built from a background thread, the main-queue parts arrive in order.
    QString text;
    // The worker writes text first and done second. Because done is atomic, seeing it true on the
    // main thread also guarantees that text is complete.
    std::atomic_bool done{false};
    platform::DispatchQueue::global().async([&] {
        text = compound.buildScript();
        done = true;
    });
    // The wait has to process main-thread events, because the worker is itself waiting for the
    // main thread to build the parts. A plain blocking wait here would leave each side waiting for
    // the other.
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    // The space after each number belongs to the exact text, and numbering starts at 1.
    EXPECT_EQ(text, "# script 1 \nA\n# script 2 \nB\n# script 3 \nC\n");
    // On the main thread it must not wait for itself.
    EXPECT_EQ(compound.buildScript(), text);

    // Clearing must also reset the admin flag that "B" raised. Otherwise a reused compound would
    // ask for privileges it no longer needs.
    compound.removeAll();
    EXPECT_TRUE(compound.isEmpty());
    EXPECT_FALSE(compound.requireAdminPrivileges());
}

TEST_F(ScriptTexts, KillScriptTakesEveryInstanceOfANameAndOnlyNumbers)
{
    // Pids 10 and 13 share a name and must both be taken, while the entry without a name (11) must
    // match nothing.
    PkillBashScript::setRunningApplicationsSource([] {
        return QList<RunningApplication>{{QString("Dock"), 10}, {std::nullopt, 11}, {QString("Finder"), 12},
                                         {QString("Dock"), 13}};
    });
    EXPECT_EQ(PkillBashScript::initWithProcesses({"Dock"})->buildScript(), "kill -9 10 13 ");
    // No match still yields the command, with an empty pid list, rather than an empty script.
    EXPECT_EQ(PkillBashScript::initWithProcesses({"Nothing"})->buildScript(), "kill -9 ");
    // An entry that is not entirely a number is dropped whole. "6; rm -rf /" does not even
    // contribute its leading 6.
    EXPECT_EQ(PkillBashScript::initWithPIDs({"5", "6; rm -rf /", "7"})->buildScript(), "kill -9 5 7 ");
}

TEST_F(ScriptTexts, KillScriptByDefaultTakesOnlyThisUsersApplicationProcesses)
{
    // Three processes named "Dock": this user's, inside a bundle; another user's in the same
    // bundle; and this user's plain program of that name. Only the first is an application.
    const QString proc = root() + "/proc";
    // The path runs through "Dock.app/Contents/MacOS", which is what separates this process from
    // the plain /usr/bin/Dock of the same name.
    const QString dock = root() + "/System/Library/CoreServices/Dock.app/Contents/MacOS/Dock";
    const struct
    {
        int pid;
        QString exe;
        quint32 uid;
    } processes[] = {{40, dock, ::getuid()}, {41, dock, ::getuid() + 1}, {42, "/usr/bin/Dock", ::getuid()}};
    for (const auto &p : processes) {
        const QString folder = proc + '/' + QString::number(p.pid);
        writeFile(folder + "/comm", "Dock\n");
        // The Uid line lists the real, effective, saved and file-system ids. Only the first
        // differs between the rows, so ownership has to be judged by the real uid.
        writeFile(folder + "/status", "Name:\tDock\nUid:\t" + QByteArray::number(p.uid) + "\t0\t0\t0\n");
        // The link targets are not created in the tree, so telling an application from a plain
        // program has to work from the link's path alone.
        QFile::link(p.exe, folder + "/exe");
    }
    platform::ProcessTable::setProcFolderForTesting(proc);
    const auto script = PkillBashScript::initWithProcesses({"Dock"});
    platform::ProcessTable::setProcFolderForTesting({});
    EXPECT_EQ(script->buildScript(), "kill -9 40 ");
}

TEST_F(ScriptTexts, FixedPurposeTextsQuoteEveryPath)
{
    const QString odd = "/a \"b\" $c `d` \\e";
    // Inside double quotes bash still interprets four characters: the quote, the dollar sign, the
    // backtick and the backslash. Each gets a backslash, while the spaces stay as they are.
    const QString q = "\"/a \\\"b\\\" \\$c \\`d\\` \\\\e\"";
    EXPECT_EQ(MoveFileUsingShellBashScript(odd, "/Applications/P.app").buildScript(),
              " cp -a " + q + " \"/Applications/P.app\"");
    // One command per flag takes all the paths, so the system flag is cleared on the whole list
    // before the user flag.
    EXPECT_EQ(UnlockSystemLockedFilesScript({odd, "/x"}).buildScript(),
              "sudo chflags noschg " + q + " \"/x\" \nsudo chflags nouchg " + q + " \"/x\" ");
    // An empty list still gives both commands without operands, unlike the move and folder scripts
    // below, which become empty.
    EXPECT_EQ(UnlockSystemLockedFilesScript({}).buildScript(), "sudo chflags noschg \nsudo chflags nouchg ");
    // The two paths travel encoded inside one request argument, so no shell quoting of them is
    // involved. The "|| status=1" notes a failed item and lets the following lines run.
    EXPECT_TRUE(MoveUsingShellBashScript({{odd, "/y"}})
                    .buildScript()
                    .contains(" --prepared-items restore "
                              + QString::fromLatin1(platform::PreparedItemsRequest::encodeRestore(odd, "/y")) + " || status=1\n"));
    EXPECT_EQ(MoveUsingShellBashScript({}).buildScript(), QString());
    // Each destination contributes its parent folder: "/top" gives "/", and "/x/y" and "/x/z" both
    // give "/x". The repeat is not merged, which does no harm because mkdir -p accepts an existing
    // folder.
    EXPECT_EQ(DestinationDirectoryCreator({odd + "/f", "/top", "/x/y", "/x/z"}).buildScript(),
              "\nmkdir -p " + q + ";\nmkdir -p \"/\";\nmkdir -p \"/x\";\nmkdir -p \"/x\";");
    EXPECT_EQ(DestinationDirectoryCreator({}).buildScript(), QString());
    // The privilege and threading answers do not depend on the list, so they hold even when there
    // is nothing to create.
    EXPECT_TRUE(DestinationDirectoryCreator({}).requireAdminPrivileges());
    EXPECT_TRUE(DestinationDirectoryCreator({}).allowBackgroundBuild());
}

TEST_F(ScriptTexts, FolderCreationMakesHostileNamesAsOneArgumentEach)
{
    const QString back = path("back");
    QStringList destinations;
    for (const QString &name : scriptHostileNames())
        destinations << back + '/' + name + "/inner/" + name;
    // The hostile name stands in the middle of each path and again at its end. Only the middle one
    // may become a folder, since the last component is the item to be restored later.
    const QString text = DestinationDirectoryCreator(destinations).buildScript();
    ASSERT_TRUE(bashSyntaxOk(text));
    runBash(text, path("."));
    for (const QString &name : scriptHostileNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(QFileInfo(back + '/' + name + "/inner").isDir());
        // Had the final component been created as a folder, a later restore would find its
        // destination taken.
        EXPECT_FALSE(QFileInfo::exists(back + '/' + name + "/inner/" + name));
    }
    // The script runs in the tree's top folder, so an injected relative "touch pwned" would leave
    // its file here.
    EXPECT_FALSE(QFile::exists(path("pwned")));
    EXPECT_FALSE(QFile::exists(back + "/pwned"));
}

TEST_F(ScriptTexts, RestoreMovesHostileNamesBackButNeverOverwritesOrMovesIntoAFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the restore puts back what root recorded taking: it needs root";
    const QString trash = path("trash");
    const QString back = path("back");
    QDir().mkpath(trash);
    QDir().mkpath(back);
    // Root takes each item to the Trash first, through the same request a removal uses.
    const auto takeToTrash = [&](const QString &name, const QByteArray &content) {
        // The content passed in lets the checks below tell the restored file from one that was at
        // the destination already.
        writeFile(back + '/' + name, content);
        const QList<platform::PreparedItem> prepared = PreparedItemsBashScript::prepare({back + '/' + name});
        QByteArray report;
        // A failed ASSERT returns from the lambda only. The test is marked as failed but goes on
        // with the next item.
        ASSERT_EQ(platform::PreparedItemsRequest::perform(
                      {"trash", QByteArray::number(::getuid()), platform::PreparedItemsRequest::encodeItem(prepared.value(0), trash)},
                      &report),
                  0)
            << report.constData();
    };
    QList<MoveUsingShellBashScript::Item> items;
    for (const QString &name : scriptHostileNames()) {
        takeToTrash(name, name.toUtf8());
        // A pair is the place in the Trash first and the original place second.
        items.append({trash + '/' + name, back + '/' + name});
    }
    // Two destinations are taken: by a file and by a folder.
    takeToTrash("taken-file", "new");
    // Written after the original was taken, so the old place is occupied again. The contents "old"
    // and "new" show which file survives.
    writeFile(back + "/taken-file", "old");
    items.append({trash + "/taken-file", back + "/taken-file"});
    takeToTrash("taken-folder", "new");
    // A plain mv onto an existing folder would succeed by putting the file inside it, which is why
    // the folder must still be empty at the end.
    QDir().mkpath(back + "/taken-folder");
    items.append({trash + "/taken-folder", back + "/taken-folder"});
    // One root never took.
    writeFile(trash + "/planted", "mine");
    // The file lies in the Trash like the others, but no request recorded it, so the restore must
    // leave it there.
    items.append({trash + "/planted", back + "/planted"});

    const QString text = MoveUsingShellBashScript(items).buildScript();
    ASSERT_TRUE(bashSyntaxOk(text));
    runBash(text, path("."));
    for (const QString &name : scriptHostileNames()) {
        SCOPED_TRACE(name.toStdString());
        // Each file holds its own name, so two files restored to each other's places would also be
        // noticed.
        EXPECT_EQ(readFile(back + '/' + name), name.toUtf8());
    }
    EXPECT_EQ(readFile(back + "/taken-file"), "old");
    EXPECT_TRUE(QFile::exists(trash + "/taken-file"));
    EXPECT_TRUE(QFile::exists(trash + "/taken-folder"));
    EXPECT_TRUE(QDir(back + "/taken-folder").isEmpty());
    EXPECT_TRUE(QFile::exists(trash + "/planted"));
    EXPECT_FALSE(QFile::exists(back + "/planted"));
    EXPECT_FALSE(QFile::exists(path("pwned")));
}

// ---------------------------------------------------------------------------------------------
// Trash and permanent removal

TEST_F(ScriptTexts, FinderScriptBlocksOfTenThousandWithUnlockingFirst)
{
    const QString dir = path("many");
    QDir().mkpath(dir);
    QStringList paths;
    // There are 10001 existing files, one more than a block holds: the first block takes f0 to
    // f9999 and the second f10000 alone. Each QFile closes at the end of its pass, so descriptors
    // do not pile up.
    for (int i = 0; i < 10001; ++i) {
        const QString p = dir + "/f" + QString::number(i);
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        paths << p;
    }
    paths << dir + "/missing";
    const QString text = MoveToTrashUsingFinderBashScript(paths).buildScript();
    EXPECT_EQ(text.count("osascript << 'EOF'\n"), 2);
    EXPECT_EQ(text.count("set result to delete filesToDelete\n"), 2);
    EXPECT_EQ(text.count("set end of filesToDelete to posixFile\n"), 10001);
    // A path that does not exist is left out while the text is built, so it neither reaches Finder
    // nor counts towards a block.
    EXPECT_FALSE(text.contains("missing"));
    EXPECT_TRUE(text.endsWith("end timeout\nend tell\non error errorMessage number errorNumber\n"
                              "   log (\"TQERROR;1;\" & errorNumber & \"\\n\" & errorMessage & \"\\nTQERROREND\")\nend try\nEOF\n"));

    // The first removal drops the missing path, the second drops f10000.
    paths.removeLast();
    paths.removeLast(); // exactly 10000: one block
    EXPECT_EQ(MoveToTrashUsingFinderBashScript(paths).buildScript().count("osascript"), 1);
    // When no path is left there is no osascript call at all, rather than one with an empty list.
    EXPECT_EQ(MoveToTrashUsingFinderBashScript({dir + "/missing"}).buildScript(), QString());
}

TEST_F(ScriptTexts, FinderScriptUnlocksALockedFolderThenTheLockedItem)
{
    const QString folder = path("locked");
    writeFile(folder + "/item \"q\"\nx", "x");
    // The stub answers the same for every path, so the parent folder and the item both count as
    // locked. The first flag alone is enough to bring in the Finder unlocking lines.
    ShellURLInfo::setFlagsReaderForTesting([](const QString &) { return ImmutableFlags{true, false}; });
    const QString text = MoveToTrashUsingFinderBashScript({folder + "/item \"q\"\nx"}).buildScript();
    // The literals escape the quote and the newline in the name, so the item stays on one line of
    // AppleScript.
    const QString folderLiteral = appleScriptStringLiteral(folder);
    const QString itemLiteral = appleScriptStringLiteral(folder + "/item \"q\"\nx");
    // The folder is unlocked in a block of its own before the deleting block, because entries
    // cannot be taken out of a locked folder. The item itself is unlocked just before it joins the
    // list.
    const QString expected =
        "osascript << 'EOF'\ntry\ntell application \"Finder\"\n"
        "set posixFile to " + folderLiteral + " as POSIX file\nset fItem to item posixFile\nset locked of fItem to false\n"
        "end tell\non error errorMessage number errorNumber\n"
        "   log (\"TQERROR;1;\" & errorNumber & \"\\n\" & errorMessage & \"\\nTQERROREND\")\nend try\nEOF\n"
        "osascript << 'EOF'\ntry\ntell application \"Finder\"\nset filesToDelete to {}\n"
        "set posixFile to " + itemLiteral + " as POSIX file\nset fItem to item posixFile\nset locked of fItem to false\n"
        "set end of filesToDelete to posixFile\nwith timeout of 3600 seconds\nset result to delete filesToDelete\nend timeout\n"
        "end tell\non error errorMessage number errorNumber\n"
        "   log (\"TQERROR;1;\" & errorNumber & \"\\n\" & errorMessage & \"\\nTQERROREND\")\nend try\nEOF\n";
    EXPECT_EQ(text, expected);
    // No line of the AppleScript is the end marker alone, whatever the name holds.
    EXPECT_EQ(text.split('\n').count("EOF"), 2);
}

TEST_F(ScriptTexts, FinderScriptRunThroughTheStandInTrashesHostileNames)
{
    const QString src = path("src");
    QStringList paths;
    for (const QString &name : scriptHostileNames()) {
        writeFile(src + '/' + name, name.toUtf8());
        paths << src + '/' + name;
    }
    const QString text = MoveToTrashUsingFinderBashScript(paths).buildScript();
    ASSERT_TRUE(bashSyntaxOk(text));
    const QString standIn = helperProgramsDir() + "/purgo-osascript";
    const BashRun run = runBash("osascript() { " + shellWord(standIn) + " \"$@\"; }\n" + text, src);
    // The AppleScript catches its own errors and logs them, so a failed delete shows up in the
    // output and not necessarily in the exit code.
    EXPECT_FALSE(run.output.contains("TQERROR")) << run.output.toStdString();
    for (const QString &name : scriptHostileNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(QFile::exists(src + '/' + name));
    }
    EXPECT_FALSE(QFile::exists(src + "/pwned"));
    EXPECT_FALSE(QDir(home() + "/.Trash").isEmpty());
}

TEST_F(ScriptTexts, PermanentScriptUnlocksInOrderAndRemovesHostileNames)
{
    const QString src = path("src");
    writeFile(src + "/both", "x");
    // Only "both" carries the two flags. The expected text then has one line per flag before rm,
    // which could not delete the item while either was set.
    ShellURLInfo::setFlagsReaderForTesting([src](const QString &p) {
        return p.endsWith("/both") ? ImmutableFlags{true, true} : ImmutableFlags{};
    });
    EXPECT_EQ(RemovePermanentlyBashScript({src + "/both", src + "/gone"}).buildScript(),
              "chflags noschg \"" + src + "/both\"\nchflags nouchg \"" + src + "/both\"\nrm -rf \"" + src + "/both\"\n");
    // As with the Finder script, a list of missing paths gives an empty text.
    EXPECT_EQ(RemovePermanentlyBashScript({src + "/gone"}).buildScript(), QString());
    ShellURLInfo::setFlagsReaderForTesting({});

    QStringList paths;
    for (const QString &name : scriptHostileNames()) {
        // The targets are folders with something inside, so removal has to be recursive.
        QDir().mkpath(src + '/' + name + "/inner");
        paths << src + '/' + name;
    }
    writeFile(path("keep/file"), "stays"); // a neighbour that a split name could hit
    const QString text = RemovePermanentlyBashScript(paths).buildScript();
    ASSERT_TRUE(bashSyntaxOk(text));
    runBash(text, src);
    for (const QString &name : scriptHostileNames())
        EXPECT_FALSE(QFile::exists(src + '/' + name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(path("keep/file")));
    EXPECT_FALSE(QFile::exists(src + "/pwned"));
}

// ---------------------------------------------------------------------------------------------
// Self-uninstall

TEST_F(ScriptTexts, UninstallScriptListsTheServiceFilesAndBuildsTheWholeText)
{
    const QString varFolders = root() + "/private/var/folders";
    // The temporary folder sits under two levels whose names the identity does not contain, so the
    // script has to search var/folders for it.
    QDir().mkpath(varFolders + "/ab/cdef/T/com.quillory.Purgo-Tri");
    UninstallPurgoScript::Identity identity{path("Pur\"go\n.app"), path("Helper.app"), "com.quillory.Purgo-Tri",
                                            "com.quillory.Purgo-Tri-UIHelper"};
    const UninstallPurgoScript script(identity);
    const QStringList paths = script.paths();
    // One of the 16 is the temporary folder made above. Without it the list has 15 entries, as the
    // last uninstall test shows.
    ASSERT_EQ(paths.size(), 16);
    EXPECT_EQ(paths.first(), identity.bundlePath);
    EXPECT_EQ(paths.at(1), home() + "/Library/Application Support/com.quillory.Purgo-Tri");
    // Temporary folders are inserted in the middle of the list, so the entries after index 8 shift
    // with the number found.
    EXPECT_EQ(paths.at(8), varFolders + "/ab/cdef/T/com.quillory.Purgo-Tri");
    EXPECT_EQ(paths.at(15), home() + "/Library/Saved Application State/com.quillory.Purgo-Tri-UIHelper.savedState");

    // Root touches files only through the prepared-items request: no path travels as text.
    QDir().mkpath(identity.bundlePath);
    // These files and the bundle are made only after the list was checked: paths() names its
    // entries whether or not they exist, while the text below needs real items to prepare.
    writeFile(home() + "/Library/Preferences/com.quillory.Purgo-Tri.plist", "p");
    writeFile(root() + "/Library/LaunchDaemons/com.quillory.PGUpdaterHelper.plist", "job");
    const QString text = script.buildScript();
    // Both applications are asked to quit before anything is removed. The bundle path appears as
    // an AppleScript literal, with its quote and newline escaped.
    EXPECT_TRUE(text.startsWith("osascript << 'EOF'\nquit application \"" + path("Pur\\\"go\\n.app") + "\"\nquit application \""
                                + path("Helper.app") + "\"\nEOF\nLABEL=\"com.quillory.PGUpdaterHelper\"\n"));
    // ${LABEL} is left for bash to expand when the script runs, so the assignment of LABEL has to
    // come before this line.
    EXPECT_TRUE(text.contains("PLIST_PATH=\"" + root() + "/Library/LaunchDaemons/${LABEL}.plist\"\n"));
    EXPECT_TRUE(text.contains(" --prepared-items remove "));
    EXPECT_TRUE(text.contains(" --prepared-items trash "));
    EXPECT_FALSE(text.contains("movetotrash"));
    EXPECT_FALSE(text.contains("rm -f"));
    // The bundle name does occur in the quit line, but only escaped, so its raw form must be found
    // nowhere.
    for (const QString &name : {QString("Pur\"go\n.app"), QString("com.quillory.Purgo-Tri.plist")})
        EXPECT_FALSE(text.contains(name)) << name.toStdString();
    // cfprefsd caches preferences, so it is stopped last, after the preference file has been dealt
    // with.
    EXPECT_TRUE(text.endsWith("\nkillall cfprefsd\n"));
    EXPECT_FALSE(text.contains("exit")) << "parts after it in the same script must still run";
    EXPECT_TRUE(bashSyntaxOk(text));
}

TEST_F(ScriptTexts, UninstallRunAsRootMovesOnlyIntoTheUsersOwnTrash)
{
    if (!isRoot())
        GTEST_SKIP() << "the uninstaller's root run needs root (the home belongs to another user)";
    // The home and the program's files belong to nobody; the uninstaller runs as root.
    constexpr uid_t user = 65534;
    const QString preferences = home() + "/Library/Preferences/com.quillory.Purgo-Tri.plist";
    // A folder only root should fill. A file appearing in it would mean that the move followed the
    // user's link.
    const QString guarded = path("root-only/cron.d");
    struct Row
    {
        const char *name;
        bool trashIsLink;
    };
    for (const Row row : {Row{"the Trash is a link to a folder of root's", true}, Row{"there is no Trash yet", false}}) {
        SCOPED_TRACE(row.name);
        // On the second pass .Trash is the link left by the first, which removing a folder does
        // not take away, hence the separate QFile::remove.
        QDir(home() + "/.Trash").removeRecursively();
        QFile::remove(home() + "/.Trash");
        QDir(path("root-only")).removeRecursively();
        QDir().mkpath(guarded);
        if (row.trashIsLink)
            ASSERT_TRUE(QFile::link(guarded, home() + "/.Trash"));
        writeFile(preferences, "prefs");
        // The test runs as root and would otherwise own all of this. Every level from the home to
        // the file is handed over, and lchown changes the entry itself without following a link.
        for (const QString &item : {home(), home() + "/Library", home() + "/Library/Preferences", preferences})
            ASSERT_EQ(::lchown(QFile::encodeName(item).constData(), user, user), 0);

        // Purgo.app comes from the fixture and is made once, not once per row. The second row
        // finds it in the Trash, which also shows that the refused first row left it in place.
        const UninstallPurgoScript script({path("Purgo.app"), std::nullopt, "com.quillory.Purgo-Tri", "com.quillory.Purgo-Tri-UIHelper"});
        // The osascript stub still reads its input, so the heredoc is consumed. Commands called
        // through sudo or killall do nothing here, which keeps the real machine's services out of
        // the test.
        const QString stubs = "osascript() { cat > /dev/null; }\nsudo() { :; }\nkillall() { :; }\n";
        const BashRun run = runBash(stubs + script.buildScript(), path("."));

        EXPECT_TRUE(QDir(guarded).isEmpty()) << "root moved the user's file into a folder of root's";
        if (row.trashIsLink) {
            EXPECT_TRUE(run.output.contains("TQERROR")) << "a file that did not go is reported";
            EXPECT_TRUE(QFile::exists(preferences));
            // The refusal must leave the user's link as it was, neither replaced nor removed.
            EXPECT_TRUE(QFileInfo(home() + "/.Trash").isSymLink());
        } else {
            // Listed paths that do not exist, such as the Application Support folder here, do not
            // count as failures.
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
            const auto trash = platform::FileSystem::facts(home() + "/.Trash");
            ASSERT_TRUE(trash);
            EXPECT_TRUE(trash->isDirectory());
            EXPECT_EQ(trash->ownerUid, user) << "the Trash root made is the user's";
            EXPECT_EQ(readFile(home() + "/.Trash/com.quillory.Purgo-Tri.plist"), QByteArray("prefs"));
            EXPECT_TRUE(QFileInfo(home() + "/.Trash/Purgo.app").isDir());
        }
    }
}

TEST_F(ScriptTexts, UninstallWithoutTemporaryFoldersOrHelperPath)
{
    const UninstallPurgoScript script({path("P.app"), std::nullopt, "a.b", "a.b-UIHelper"});
    // The fixture makes no var/folders tree, so the temporary entry is absent: 16 less one is 15.
    // The missing helper path changes appPaths() and not this count.
    EXPECT_EQ(script.paths().size(), 15);
    EXPECT_EQ(script.appPaths(), QStringList{path("P.app")});
}

// ---------------------------------------------------------------------------------------------
// Root loop, Homebrew, terminal

TEST_F(ScriptTexts, RootLoopAndTriggerTextsAreTheKnownOnes)
{
    // The folder name has a space and a dollar sign, so each use of it in the loop must be quoted
    // and escaped.
    const auto settings = BashSudoLauncher::PathSettings::fromFolder("/tmp/conv $x");
    // The loop looks for the stop flag first, then for a script to run, and otherwise sleeps 0.2
    // seconds. It deletes script.sh after the run so that the same script is not started again,
    // and after the stop flag it removes itself and the folder.
    EXPECT_EQ(BashSudoLauncher::loopText(settings),
              "#!/bin/bash\nshouldStayAlive=true\nwhile [[ \"$shouldStayAlive\" = true ]]; do\n"
              "    if [ -f \"/tmp/conv \\$x/ptermflag.msgtoas\" ]; then\n        shouldStayAlive=false\n    else\n"
              "        if [ -f \"/tmp/conv \\$x/script.sh\" ]; then\n"
              "            sudo sh \"/tmp/conv \\$x/script.sh\" \"/tmp/conv \\$x/completion.msgtoc\" \"/tmp/conv \\$x/completion_tmp\"\n"
              "            rm \"/tmp/conv \\$x/script.sh\"\n        else\n            sleep 0.2\n        fi\n    fi\ndone\n"
              "rm $0\nrm -rf \"/tmp/conv \\$x\"");
    // The loop passes completion.msgtoc as $1 and completion_tmp as $2. Output is collected in $2
    // and renamed to $1 at the end, so whoever waits for $1 never sees a half-written file.
    EXPECT_EQ(BashSudoLauncher::triggerText("/t/a\"b/script.sh"),
              "if [[ -f \"/t/a\\\"b/script.sh\" ]]; then\n\tsudo sh \"/t/a\\\"b/script.sh\" &> $2\nelse\n"
              "\techo \"FILE DOES NOT EXIST\" > $2\nfi\nmv $2 $1\n");
    EXPECT_TRUE(bashSyntaxOk(BashSudoLauncher::loopText(settings)));
    EXPECT_TRUE(bashSyntaxOk(BashSudoLauncher::triggerText("/t/x")));
    const BashSudoLauncherDaemonScript daemon(settings);
    EXPECT_EQ(daemon.buildScript(), BashSudoLauncher::loopText(settings));
    EXPECT_TRUE(daemon.requireAdminPrivileges());
}

TEST_F(ScriptTexts, HomebrewUninstallLinesQuoteTheProgramAndTokens)
{
    HomebrewManager manager;
    // No tokens means no text at all, which callers can tell apart from an empty command.
    EXPECT_EQ(manager.uninstallTextFor({}), std::nullopt);
    // The tree has no Homebrew yet, so the bare name is used and left to the shell's search path.
    // There is one line per token, with no newline after the last.
    EXPECT_EQ(*manager.uninstallTextFor({"a b", "c$d"}),
              "\"brew\" uninstall --cask --force \"a b\"\n\"brew\" uninstall --cask --force \"c\\$d\"");
    // The same manager finds the program once it exists, so the earlier miss was not remembered.
    writeFile(home() + "/homebrew/bin/brew", "#!/bin/sh\n");
    EXPECT_EQ(*manager.uninstallTextFor({"t"}), "\"" + home() + "/homebrew/bin/brew\" uninstall --cask --force \"t\"");
}

TEST_F(ScriptTexts, TerminalJoinsBothStreamsAndRefusesNonUtf8)
{
    EXPECT_EQ(ShellTerminalManager::runCommand("echo out; echo err >&2"), QString("out\nerr\n"));
    EXPECT_EQ(ShellTerminalManager::runCommand("echo only >&2"), QString("only\n"));
    // The bytes 0xFF and 0xFE cannot occur in UTF-8. The result is no value, rather than text with
    // replacement characters.
    EXPECT_EQ(ShellTerminalManager::runCommand("printf '\\377\\376'"), std::nullopt);
    const QString name = "a\"b$c`d`\\e";
    // printf %s adds no newline, so the name must come back exactly as it was quoted.
    EXPECT_EQ(ShellTerminalManager::runCommand("printf %s " + ShellPath::fromPath(name).quoted()), name);
}
