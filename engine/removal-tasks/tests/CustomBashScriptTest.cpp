// The catalogue of ready-made tasks, the sudoers fixer and the move-to-Applications performer,
// run for real through the task runner and the AppleScript stand-in.

#include "engine/removal-tasks/tests/TasksTestSupport.h"

#include "platform/AdminRunner.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/ScriptLauncher.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "foundation/shell-quoting/ShellQuoting.h"
#include "engine/removal-tasks/CustomBashScript.h"
#include "engine/removal-tasks/MoveToApplicationsPerformer.h"
#include "engine/removal-tasks/SudoersPermissionFixer.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/stat.h>

using namespace purgo;
using namespace purgo::test;

namespace {

/// Answers each sheet with the next planned button.
class ScriptedWindow final : public AlertSheetHost
{
public:
    // The sheet is recorded first and `done` is called before this method returns, so code that
    // asks through this window gets its answer inside its own call. That is why some tests can
    // check a result without waiting.
    void showSheetAlert(const SheetAlert &alert, std::function<void(int, bool)> done) override
    {
        shown.append(alert);
        // With no planned answer left the reply is index -1, which matches no button, and the box
        // is off. An unplanned sheet therefore does not hang the test, but it still counts in
        // `shown`.
        const auto answer = answers.isEmpty() ? std::pair{-1, false} : answers.takeFirst();
        done(answer.first, answer.second);
    }
    QList<SheetAlert> shown;
    // Taken from the front, one pair per sheet: the button's index in the alert's `buttons`,
    // counted from 0, and the state of the suppression box. `{1, false}` on "OK", "Cancel" means
    // Cancel with the box off.
    QList<std::pair<int, bool>> answers;
};

// Gives the tests their own defaults suite and puts process-wide state back afterwards. The base
// class is set up first and torn down last, so its folders exist whenever the code here runs.
class Catalogue : public TasksFixture
{
protected:
    void SetUp() override
    {
        TasksFixture::SetUp();
        platform::UserDefaults::setStandardSuiteName("com.quillory.tasks-test");
    }
    void TearDown() override
    {
        platform::AdminRunner::setElevationProgramForTesting({});
        platform::UserDefaults::setStandardSuiteName({});
        // Tests store lambdas in these two shared objects that capture their local variables by
        // reference. Assigning fresh objects drops those lambdas; otherwise a later test could
        // call one whose variables are gone.
        TasksAppServices::instance() = TasksAppServices{};
        MoveToApplicationsPerformer::LoginItems::shared() = MoveToApplicationsPerformer::LoginItems{};
        TasksFixture::TearDown();
    }
};

} // namespace

TEST_F(Catalogue, AppleScriptEntriesHaveTheirKnownShape)
{
    // One path with everything that needs escaping: a quote, a backslash, a command substitution
    // and a line that consists of `EOF` alone. Left raw, that line would end the here-document
    // early and the shell would run what follows it.
    const QString odd = "/a\"b\\c\nEOF\n$(touch pwned)";
    const QString literal = appleScriptStringLiteral(odd);
    // The delimiter is quoted as `'EOF'`, so the shell expands nothing in the body. The path then
    // needs escaping for AppleScript alone, which is what `appleScriptStringLiteral` supplies.
    EXPECT_EQ(CustomBashScript::revealInFinderText(odd),
              "osascript << 'EOF'\nset param to " + literal + "\ntry\ntell application \"Finder\"\n"
              "   reveal (param as POSIX file)\nactivate\nend tell\n" + errorHandlerText() + "EOF\n");
    EXPECT_EQ(CustomBashScript::addLoginItemText(odd),
              "osascript << 'EOF'\nset param to " + literal + "\ntry\ntell application \"System Events\"\n"
              "make login item at end with properties {path:param, hidden:false}\nend tell\n" + errorHandlerText() + "EOF\n");
    EXPECT_EQ(CustomBashScript::loginItemsPaneText(),
              "osascript << 'EOF'\ntry\ntell application \"System Preferences\"\n"
              "   reveal anchor \"startupItemsPref\" of pane id \"com.apple.preferences.users\"\nactivate\nend tell\n" + errorHandlerText() + "EOF\n");
    EXPECT_EQ(CustomBashScript::prefPaneText("com.apple.x", "/P/X.prefPane", false),
              "osascript << 'EOF'\nset param to \"com.apple.x\"\ntry\ntell application \"System Preferences\"\n"
              "   set current pane to pane param\nactivate\nend tell\n" + errorHandlerText() + "EOF\n");
    // Two layers of quoting meet here. A `"` in the path becomes `\"` for the shell's double
    // quotes; then the whole command becomes an AppleScript string, where the backslash turns into
    // `\\` and the quote into `\"`, giving `\\\"`. Doing the layers in the other order would give
    // a different text.
    EXPECT_EQ(CustomBashScript::prefPaneText("id", "/P/A \"B\".prefPane", true),
              "osascript << 'EOF'\ndo shell script \"open \\\"/P/A \\\\\\\"B\\\\\\\".prefPane\\\"\"\nEOF\n");
    EXPECT_EQ(CustomBashScript::waitSeconds("1")->buildScript(), "sleep 1");
    // The argument goes into a shell command without quotes, so text that is not a plain number
    // must not get through. It is replaced by 0 as a whole; the leading `1` is not kept.
    EXPECT_EQ(CustomBashScript::waitSeconds("1; rm -rf /")->buildScript(), "sleep 0");
    EXPECT_EQ(CustomBashScript::open("/x \"y\"")->buildScript(), "open \"/x \\\"y\\\"\"");
    for (const QString &text : {CustomBashScript::revealInFinderText(odd), CustomBashScript::removeLoginItemText(odd),
                                CustomBashScript::prefPaneText("i", odd, true)}) {
        EXPECT_TRUE(bashSyntaxOk(text));
        // `count` compares whole lines. The opening line `osascript << 'EOF'` does not match, so
        // the single hit is the terminator, and no line of the body can close the here-document
        // before it.
        EXPECT_EQ(text.split('\n').count("EOF"), 1);
    }
}

TEST_F(Catalogue, LoginItemEntriesWorkThroughTheStandInAndPassTheFirstError)
{
    // The folder name holds a quote, a newline and a `$`, so the name read back below shows
    // whether it came through the shell and AppleScript unchanged. The item is expected to be
    // called `Hel"per\n$x`, the last path component without `.app`.
    const QString app = root() + "/Applications/Hel\"per\n$x.app";
    QDir().mkpath(app);
    int calls = 0;
    bool success = false;
    std::optional<platform::Error> error;
    CustomBashScript::addUserLoginItemWithPath(app, [&](bool s, std::optional<platform::Error> e) {
        ++calls;
        success = s;
        error = e;
    });
    // The counter runs on through both tasks of this test, so the second wait asks for 2. A
    // completion that is called twice for the first task would disturb that count.
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_TRUE(success);
    EXPECT_FALSE(error.has_value());
    const auto dict = platform::PropertyList::readDictionaryFile(home() + "/Library/Preferences/com.apple.loginitems.plist");
    ASSERT_TRUE(dict.ok());
    const auto items = dict->value("SessionItems").toMap().value("CustomListItems").toList();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().toMap().value("Name").toString(), "Hel\"per\n$x");

    CustomBashScript::removeUserLoginItemWithName("Not There", [&](bool s, std::optional<platform::Error> e) {
        ++calls;
        success = s;
        error = e;
    });
    ASSERT_TRUE(waitUntil([&] { return calls == 2; }));
    EXPECT_FALSE(success);
    ASSERT_TRUE(error.has_value());
    // The code is the script's own error number, not the exit status of the shell, while the
    // domain is that of the task. Callers can thus tell an AppleScript error such as a missing
    // item by its number.
    EXPECT_EQ(error->code(), -1728);
    EXPECT_EQ(error->domain(), "com.quillory.bashtask");

    // Revealing is not available here: the entry still completes, and nothing else runs.
    bool revealed = false;
    // This completion has no success argument. The caller learns only that the entry has ended, so
    // it has to be called on failure too, or whoever waits for it would wait for good.
    CustomBashScript::revealInFinderPath(root() + "/$(touch pwned)", [&] { revealed = true; });
    ASSERT_TRUE(waitUntil([&] { return revealed; }));
    EXPECT_FALSE(QFile::exists(root() + "/pwned"));
}

TEST_F(Catalogue, PaneEntryWarnsOnceWhenSuppressedAndStopsWhenDeclined)
{
    auto window = std::make_shared<ScriptedWindow>();
    auto defaults = platform::UserDefaults::standard();
    // Without a stored value the warning is shown, so the key is removed first. A value left from
    // an earlier run would otherwise hide the first sheet.
    defaults->remove(CustomBashScript::ShowPrefPaneWarningKey);

    window->answers = {{1, false}}; // declined: nothing runs, the completion is called
    int completions = 0;
    CustomBashScript::openPrefPaneInSystemPreferencesById("id", "/P.prefPane", window, [&] { ++completions; });
    // There is no wait here on purpose: the window answers at once, and the declined path starts
    // no task, so the completion has already been called when the entry returns.
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(window->shown.size(), 1);
    EXPECT_EQ(window->shown.first().buttons, QStringList({"OK", "Cancel"}));
    EXPECT_EQ(window->shown.first().escapeButton, 1);

    window->answers = {{0, true}}; // accepted with the box on
    CustomBashScript::openPrefPaneInSystemPreferencesById("id", "/P.prefPane", window, [&] { ++completions; });
    ASSERT_TRUE(waitUntil([&] { return completions == 2; }));
    // The fallback passed here is true, so the false can only come from a stored value. Accepting
    // with the box on must therefore have written the key.
    EXPECT_FALSE(defaults->boolean(CustomBashScript::ShowPrefPaneWarningKey, true));

    CustomBashScript::openPrefPaneInSystemPreferencesById("id", "/P.prefPane", window, [&] { ++completions; });
    ASSERT_TRUE(waitUntil([&] { return completions == 3; }));
    EXPECT_EQ(window->shown.size(), 2); // no further warning

    bool preloaded = false;
    CustomBashScript::preloadPreferencesLoginItemsWithCompletion([&] { preloaded = true; });
    EXPECT_TRUE(preloaded);
}

TEST_F(Catalogue, RefusedAutomationIsOfferedOnceAndStillCompletes)
{
    // An `osascript` that is refused control of the target application, as the system does it.
    const QString refusing = path("bin/refusing-osascript");
    // The script reads all its input before it answers, so the side that writes the here-document
    // does not hit a closed pipe. It then prints an error record to standard error: a line with
    // the number, the message, and an end line. Its exit status is that of `printf`, so the
    // refusal shows in the record and not in the status.
    writeFile(refusing, "#!/bin/sh\ncat >/dev/null\n"
                        "printf 'TQERROR;1;-1743\\nNot authorized to send Apple events.\\nTQERROREND\\n' >&2\n");
    QFile::setPermissions(refusing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::ScriptLauncher::setAppleScriptStandInPath(refusing);

    QStringList events;
    // The observer's token stays in scope to the end of the test, so `events` also covers the
    // login-item and pane entries further down, which are expected to post nothing.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        ShowGrantAccessToControlAppErrorNotificationName, {}, [&](const platform::Notification &n) {
            const auto error = n.userInfo.value("error").value<platform::Error>();
            events.append("offer " + QString::number(error.code()));
        });

    // The Finder and login-items-pane entries offer the way to grant access, then complete.
    CustomBashScript::revealInFinderPath(root() + "/x", [&] { events.append("done"); });
    ASSERT_TRUE(waitUntil([&] { return events.contains("done"); }));
    // Both kinds of event go into one list, so the comparison checks their order as well as their
    // number. The wait ends at `done`; an offer posted after the completion would be missing or
    // stand second.
    EXPECT_EQ(events, QStringList({"offer -1743", "done"}));
    events.clear();
    CustomBashScript::openLoginItemsInSystemPreferencesWithCompletion([&] { events.append("done"); });
    ASSERT_TRUE(waitUntil([&] { return events.contains("done"); }));
    EXPECT_EQ(events, QStringList({"offer -1743", "done"}));
    events.clear();

    // A login-item task that ran but reports the refusal yields false and that error.
    std::optional<std::pair<bool, std::optional<platform::Error>>> added;
    CustomBashScript::addUserLoginItemWithPath(root() + "/Applications/A.app",
                                               [&](bool s, std::optional<platform::Error> e) { added = {s, e}; });
    ASSERT_TRUE(waitUntil([&] { return added.has_value(); }));
    EXPECT_FALSE(added->first);
    ASSERT_TRUE(added->second.has_value());
    EXPECT_EQ(added->second->code(), -1743);
    EXPECT_EQ(added->second->message(), "Not authorized to send Apple events.");

    // The pane entry with a window completes first, then shows the error alert whose second
    // button opens the guide; without a window it only completes. No notification for it.
    platform::UserDefaults::standard()->set(CustomBashScript::ShowPrefPaneWarningKey, false);
    int guides = 0;
    TasksAppServices::instance().openAutomationGrantAccessGuide = [&] { ++guides; };
    auto window = std::make_shared<ScriptedWindow>();
    // The stored false that was set just before keeps the warning sheet away, so this single
    // answer goes to the error alert. Index 1 is its "Read More" button, which opens the guide.
    window->answers = {{1, false}};
    int completions = 0;
    // Starts at -1 so that a completion that was never called cannot pass for one that saw no
    // alerts. The expected 0 proves that the completion came before the alert was shown.
    int alertsAtCompletion = -1;
    CustomBashScript::openPrefPaneInSystemPreferencesById("com.apple.x", "/P.prefPane", window, [&] {
        alertsAtCompletion = int(window->shown.size());
        ++completions;
    });
    // The guide is the last step of the chain, after completion and alert. Waiting for
    // `completions` instead could end before the alert has appeared.
    ASSERT_TRUE(waitUntil([&] { return guides == 1; }));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(alertsAtCompletion, 0);
    ASSERT_EQ(window->shown.size(), 1);
    EXPECT_TRUE(window->shown.first().messageText.contains("requires a permission to display the pane"));
    EXPECT_EQ(window->shown.first().buttons, QStringList({"OK", "Read More"}));

    CustomBashScript::openPrefPaneInSystemPreferencesById("com.apple.x", "/P.prefPane", nullptr, [&] { ++completions; });
    ASSERT_TRUE(waitUntil([&] { return completions == 2; }));
    EXPECT_EQ(guides, 1);
    // The list was last cleared before the login-item task, so this covers that task and both pane
    // calls: none of them posted the notification.
    EXPECT_TRUE(events.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Sudoers

namespace {

class Sudoers : public Catalogue
{
protected:
    void SetUp() override
    {
        Catalogue::SetUp();
        // The mode is set by a separate `chmod`, since that of a newly written file depends on the
        // umask. 0644 is a mode that the fixer judges as wrong, so each test of this fixture
        // starts with a file to be fixed.
        writeFile(root() + "/etc/sudoers", "root ALL=(ALL) ALL\n");
        ::chmod(QFile::encodeName(root() + "/etc/sudoers").constData(), 0644);
        window = std::make_shared<ScriptedWindow>();
    }

    // Runs the fixer to its end and returns all states in the order they were reported, as
    // integers. The states 2 and 3 are final: `{0, 1, 2}` is a fix that worked, `{0, 1, 3}` one
    // that was tried and failed, and a lone `{3}` ended without a try.
    QList<int> fix()
    {
        auto fixer = SudoersPermissionFixer::initWithWindow(window);
        QList<int> reports;
        fixer->tryToFixSudoersPermissionIssueWithDelegateBlock([&](SudoriesFixingResultState s) { reports.append(int(s)); });
        // The result of the wait is not checked here. If no final state arrives, the shorter list
        // is returned and the caller's comparison fails. `fixer` and `reports` stay alive through
        // the wait because the block refers to `reports`.
        waitUntil([&] { return !reports.isEmpty() && (reports.last() == 2 || reports.last() == 3); });
        return reports;
    }

    std::shared_ptr<ScriptedWindow> window;
};

} // namespace

TEST_F(Sudoers, StatesFollowTheFileMode)
{
    EXPECT_EQ(SudoersPermissionFixer::checkSudoersFilePermissions(), SudoersFilePermissionsState::wrong);
    ::chmod(QFile::encodeName(root() + "/etc/sudoers").constData(), 0440);
    EXPECT_EQ(SudoersPermissionFixer::checkSudoersFilePermissions(), SudoersFilePermissionsState::correct);
    QFile::remove(root() + "/etc/sudoers");
    EXPECT_EQ(SudoersPermissionFixer::checkSudoersFilePermissions(), SudoersFilePermissionsState::unreadable);
    // An unreadable file ends the run at once with the final state 3. The user is asked nothing,
    // as the empty `shown` confirms.
    EXPECT_EQ(fix(), QList<int>({3}));
    EXPECT_TRUE(window->shown.isEmpty());
    EXPECT_EQ(SudoersPermissionFixer::fixingScriptText(), "chmod 440 \"" + root() + "/etc/sudoers\"");
    // With `/` as the root the path appears without quotes; under a test folder it is quoted. The
    // text is only built and compared here, not run, so the real file keeps its mode.
    platform::SystemRoot::set("/", home());
    EXPECT_EQ(SudoersPermissionFixer::fixingScriptText(), "chmod 440 /etc/sudoers");
}

TEST_F(Sudoers, RestoringThePermissionsAndConfirming)
{
    // The elevation program replaces itself with the command it is given, which acts as a granted
    // request but runs with the test's own rights. That is enough here because the test owns the
    // file.
    useElevation("exec \"$@\"");
    window->answers = {{0, false}, {0, false}};
    EXPECT_EQ(fix(), QList<int>({0, 1, 2}));
    EXPECT_EQ(SudoersPermissionFixer::checkSudoersFilePermissions(), SudoersFilePermissionsState::correct);
    ASSERT_EQ(window->shown.size(), 2);
    EXPECT_EQ(window->shown.at(0).buttons, QStringList({"Restore Permission", "Read More", "Cancel"}));
    EXPECT_EQ(window->shown.at(1).buttons, QStringList({"Confirm Removal", "Cancel"}));
}

TEST_F(Sudoers, AFixThatChangesNothingOffersSupportAndARefusedOneEnds)
{
    bool support = false;
    TasksAppServices::instance().showSupportDialog = [&](const std::shared_ptr<AlertSheetHost> &) { support = true; };
    // The rights are granted but the file stays as it was.
    useElevation("printf '\\006'; exit 0");
    window->answers = {{0, false}, {0, false}};
    // The elevation program ends with 0 without running its arguments, so the mode is still 0644.
    // The final 3 shows that the fixer looks at the file again and does not take the exit status
    // as proof.
    EXPECT_EQ(fix(), QList<int>({0, 1, 3}));
    ASSERT_EQ(window->shown.size(), 2);
    EXPECT_EQ(window->shown.at(1).buttons.first(), QString::fromUtf8("Contact Us\u2026"));
    EXPECT_TRUE(support);

    useElevation("exit 126");
    // Emptied so that the count below covers this run alone. After a refusal the first sheet is
    // the only one; the support offer does not follow.
    window->shown.clear();
    window->answers = {{0, false}};
    EXPECT_EQ(fix(), QList<int>({0, 1, 3}));
    EXPECT_EQ(window->shown.size(), 1);

    bool guide = false;
    TasksAppServices::instance().openRestoreSudoPermissionsGuide = [&] { guide = true; };
    // Index 1 is "Read More". It opens the guide and ends the run before any attempt, so the
    // states 0 and 1 are not reported.
    window->answers = {{1, false}};
    EXPECT_EQ(fix(), QList<int>({3}));
    EXPECT_TRUE(guide);
}

// ---------------------------------------------------------------------------------------------
// Move to Applications

TEST_F(Catalogue, MoveToApplicationsWithRefusedRightsLeavesLoginItemsAndReportsNoPath)
{
    // Runs before any root side of the process was authorised (tests of this binary run in order).
    useElevation("exit 126");
    QStringList steps;
    auto &items = MoveToApplicationsPerformer::LoginItems::shared();
    items.disableMonitor = [&](std::function<void()> done) { steps << "monitor"; done(); };
    writeFile(path("Downloads/Purgo.app/Contents/Info.plist"), "<plist/>");
    // A running root side takes further scripts without a new prompt, so a refusal has an effect
    // only while none is authorised. GoogleTest runs the tests of one suite together, so this test
    // comes before those of `Sudoers`, although they stand above it.
    MoveToApplicationsPerformer performer;
    int calls = 0;
    // Starts with a value, so an empty result can only have been set by the completion.
    std::optional<QString> reported = QString("unset");
    performer.moveAppAtPath(path("Downloads/Purgo.app"), root() + "/Applications/Purgo.app", [&](std::optional<QString> p) {
        ++calls;
        reported = p;
    });
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_FALSE(reported.has_value());
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_FALSE(QFile::exists(root() + "/Applications/Purgo.app"));
    ASSERT_TRUE(performer.bashFactory().has_value());
    EXPECT_EQ(performer.bashFactory()->timeout, 4.0);
}

TEST_F(Catalogue, MoveToApplicationsCopiesThenSwitchesLoginItemsOff)
{
    useElevation("exec \"$@\"");
    QStringList steps;
    auto &items = MoveToApplicationsPerformer::LoginItems::shared();
    // Each hook gets a `done` that it must call, since the next step waits for it. Without the
    // call the helper would not be switched off and the move would not report.
    items.disableMonitor = [&](std::function<void()> done) { steps << "monitor"; done(); };
    items.disableHelper = [&](std::function<void()> done) { steps << "helper"; done(); };
    writeFile(path("Downloads/Purgo.app/Contents/Info.plist"), "<plist/>");
    const QString destination = root() + "/Applications/Purgo (1).app";

    MoveToApplicationsPerformer performer;
    int calls = 0;
    std::optional<QString> reported;
    performer.moveAppAtPath(path("Downloads/Purgo.app"), destination, [&](std::optional<QString> p) {
        ++calls;
        reported = p;
    });
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(reported, destination);
    EXPECT_EQ(steps, QStringList({"monitor", "helper"}));
    EXPECT_TRUE(QFile::exists(destination + "/Contents/Info.plist"));

    // The task ran but made no copy (the source is gone): the login items stay on.
    steps.clear();
    // `reported` still holds the first destination here, so finding it empty proves that this
    // second run, on the same performer, reported no path.
    performer.moveAppAtPath(path("Downloads/Gone.app"), root() + "/Applications/Gone.app", [&](std::optional<QString> p) {
        ++calls;
        reported = p;
    });
    ASSERT_TRUE(waitUntil([&] { return calls == 2; }));
    EXPECT_FALSE(reported.has_value());
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(Catalogue, DockDefaultsExportAndImportThroughThePreferencesTool)
{
    const QString domainFile = home() + "/Library/Preferences/com.apple.dock.plist";
    // The byte string has a zero inside, so its length is given: 3 escaped bytes and 4 letters
    // make 7. The literal is split after `\xff` because the `b` of `book` is a hex digit and would
    // otherwise be read as part of the escape.
    const QVariantMap dock{{"persistent-apps", QVariantList{QVariantMap{{"tile-type", "file-tile"}}}},
                           {"tilesize", qint64(48)},
                           {"book", QByteArray("\x00\x01\xff" "book", 7)}};
    ASSERT_TRUE(platform::PropertyList::writeFile(domainFile, dock, platform::PropertyList::Format::Binary).ok());

    // Starts an entry and waits for its outcome. A completion that never comes is a test failure
    // through the expectation inside, so the false returned in that case cannot pass for a
    // reported failure. `EXPECT_TRUE` is used because GoogleTest's `ASSERT_` macros need a
    // function that returns nothing.
    const auto run = [](const std::function<void(CustomBashScript::SuccessCompletion)> &start) {
        std::optional<bool> outcome;
        start([&](bool ok) { outcome = ok; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(false);
    };

    // A backup path with the characters a shell would act on.
    const QString backup = path("backups/Dock \"$(touch pwned)\" `x` \\ 'q'.plist");
    EXPECT_TRUE(run([&](auto done) { CustomBashScript::runBashTaskToBackupDockDefaultsToPath(backup, done); }));
    EXPECT_FALSE(QFile::exists(path("backups/pwned")));
    EXPECT_FALSE(QFile::exists("pwned"));
    auto exported = platform::PropertyList::readDictionaryFile(backup);
    ASSERT_TRUE(exported.ok());
    EXPECT_EQ(*exported, dock);

    // The import replaces the whole domain, also keys the imported file lacks.
    const QString source = path("import.plist");
    const QVariantMap replacement{{"recent-apps", QVariantList{}}};
    ASSERT_TRUE(platform::PropertyList::writeFile(source, replacement, platform::PropertyList::Format::Xml).ok());
    // The Dock's file keeps the mode the Dock gave it, and nothing is left beside it.
    ASSERT_TRUE(QFile::setPermissions(domainFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // Read back after the change and compared after the import. An import that puts a new file in
    // the old one's place has to carry the mode over, and the listing with hidden files shows
    // whether a temporary file stayed behind.
    const QFileDevice::Permissions modeBefore = QFileInfo(domainFile).permissions();
    EXPECT_TRUE(run([&](auto done) { CustomBashScript::runBashTaskToSynchronizeDockDefaultsUsingPlistAtPath(source, done); }));
    auto imported = platform::PropertyList::readDictionaryFile(domainFile);
    ASSERT_TRUE(imported.ok());
    EXPECT_EQ(*imported, replacement);
    EXPECT_EQ(QFileInfo(domainFile).permissions(), modeBefore);
    EXPECT_EQ(QDir(QFileInfo(domainFile).path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("com.apple.dock.plist")});

    // Failures are reported: an array-rooted file, a missing file, a missing domain.
    const QString array = path("array.plist");
    ASSERT_TRUE(platform::PropertyList::writeFile(array, QVariantList{1, 2}, platform::PropertyList::Format::Xml).ok());
    EXPECT_FALSE(run([&](auto done) { CustomBashScript::runBashTaskToSynchronizeDockDefaultsUsingPlistAtPath(array, done); }));
    EXPECT_FALSE(run([&](auto done) {
        CustomBashScript::runBashTaskToSynchronizeDockDefaultsUsingPlistAtPath(path("missing.plist"), done);
    }));
    // Checked after both failed imports: neither the list-rooted file nor the missing one may have
    // emptied or altered the stored domain.
    EXPECT_EQ(*platform::PropertyList::readDictionaryFile(domainFile), replacement);
    QFile::remove(domainFile);
    EXPECT_FALSE(run([&](auto done) { CustomBashScript::runBashTaskToBackupDockDefaultsToPath(path("b2.plist"), done); }));
    EXPECT_FALSE(QFile::exists(path("b2.plist")));
}

TEST_F(Catalogue, PreferencesToolRefusesDomainsThatAreNotOneFileName)
{
    const QString tool = helperProgramsDir() + "/purgo-defaults";
    const QString target = path("out.plist");
    ASSERT_TRUE(platform::PropertyList::writeFile(root() + "/secret.plist", QVariantMap{{"k", "v"}},
                                                  platform::PropertyList::Format::Xml).ok());
    struct Row { const char *name; QStringList args; };
    const Row rows[] = {
        {"parent folder", {"export", "../../../secret", target}},
        {"slash", {"export", "a/b", target}},
        {"dot-dot", {"import", "..", target}},
        {"empty domain", {"export", "", target}},
        {"unknown verb", {"delete", "com.apple.dock", target}},
        {"missing path", {"export", "com.apple.dock"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Single quotes keep an empty argument as an argument; without them the "empty domain" row
        // would reach the tool with one argument fewer. This simple quoting works only while no
        // argument contains a single quote itself.
        QString command = "'" + tool + "'";
        for (const QString &arg : row.args)
            command += " '" + arg + "'";
        const BashRun result = runBash(command, m_dir.path());
        EXPECT_NE(result.exitCode, 0);
        // The shell also ends with a non-zero status when it cannot start a program. The prefix
        // shows that the tool itself ran and turned the request down.
        EXPECT_TRUE(result.output.startsWith("defaults: ")) << result.output.constData();
        EXPECT_FALSE(QFile::exists(target));
    }
}
