// The suite's own uninstallation: the order of the chain's steps, the Dock restart appended after
// the uninstall script, a failing or skipped login-item step, the script's outcome, and the
// program's preferences kept as prepared while it quits.

#include "screens/preferences/PurgoRudivavevor.h"

#include "engine/removal-tasks/CustomBashScript.h"
#include "engine/removal-tasks/ScriptObjects.h"

#include "platform/AdminRunner.h"
#include "platform/ProcessRunner.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace purgo {
namespace {

// Collects what the chain did. The services built below hold a reference to it, so it must outlive
// them and any answer that is still pending.
struct Recorder
{
    QStringList calls;
    std::shared_ptr<CompoundBashScript> script;
    std::function<void()> pendingDisable; // a login-item answer the test gives later
};

// Builds a set of services that do no real work: each step of interest writes a line to the
// recorder, and the flags choose how the Dock and login-item steps answer. The order of the lines
// is the order of the chain.
PurgoRudivavevor::Services recordingServices(Recorder &r, bool inDock, QString monitor, bool disableAnswersLater,
                                            bool disableSucceeds)
{
    PurgoRudivavevor::Services s;
    s.bundlePath = [] { return QStringLiteral("/root/Applications/Purgo.app"); };
    s.identity = [](const QString &path) {
        return UninstallPurgoScript::Identity{path, std::nullopt, QStringLiteral("com.quillory.Purgo-Tri"),
                                              QStringLiteral("com.quillory.Purgo-Tri-UIHelper")};
    };
    s.isInDock = [&r, inDock](const QString &path) {
        r.calls.append(QStringLiteral("isInDock ") + path);
        return inDock;
    };
    // Plays the real step's part by adding a Dock restart to the script it was handed, so the
    // compound gets a second part. The chain goes on through done, so it has to be called after
    // the append.
    s.removeFromDock = [&r](const QString &path, const std::shared_ptr<CompoundBashScript> &script, std::function<void()> done) {
        r.calls.append(QStringLiteral("removeFromDock ") + path);
        script->append(std::make_shared<CustomBashScript>(QStringLiteral("pkill -x Dock"), false));
        done();
    };
    s.switchHelperOff = [&r] { r.calls.append(QStringLiteral("helperOff")); };
    // Captured by value, so the answer does not depend on the caller's string. A null string
    // stands for a program without a monitor, and the disable step is then left out.
    s.monitorBundleIdentifier = [monitor] { return monitor; };
    // Either answers within the call or stores the answer in the recorder, so that a test can look
    // at the chain while it waits. The stored call carries its own copies of the completion and
    // the result.
    s.disableLoginItem = [&r, disableAnswersLater, disableSucceeds](const QString &id, std::function<void(bool)> completion) {
        r.calls.append(QStringLiteral("disable ") + id);
        if (disableAnswersLater)
            r.pendingDisable = [completion, disableSucceeds] { completion(disableSucceeds); };
        else
            completion(disableSucceeds);
    };
    // Keeps the compound for inspection and reports success at once. Nothing is run.
    s.runScript = [&r](const std::shared_ptr<CompoundBashScript> &script, PurgoRudivavevor::ScriptCompletion completion) {
        r.calls.append(QStringLiteral("runScript"));
        r.script = script;
        BashTaskExecutionResult result;
        result.taskPerformed = true;
        completion(result);
    };
    return s;
}

/// The uninstall holds the process's preferences writes: each test gives them back.
class PurgoRudivavevorTest : public ::testing::Test
{
protected:
    // The hold on writes belongs to the process and not to a test. TearDown also runs after a
    // failed assertion, so the next test starts with writes allowed.
    void TearDown() override { platform::UserDefaults::resumeWrites(); }
};

TEST_F(PurgoRudivavevorTest, TheChainRunsEveryStepInOrder)
{
    // Each row gives the state the services report, the exact calls expected and the number of
    // parts in the compound: 1 for the uninstall script alone, 2 with the Dock restart. A failed
    // disable must give the same calls as a successful one, so a login item that cannot be
    // switched off does not stop the uninstall.
    const struct
    {
        const char *name;
        bool inDock;
        QString monitor;
        bool disableSucceeds;
        QStringList calls;
        qsizetype scriptParts;
    } rows[] = {
        {"no Dock tile", false, QStringLiteral("com.quillory.Purgo-Tri-Monitor"), true,
         {"isInDock /root/Applications/Purgo.app", "helperOff", "disable com.quillory.Purgo-Tri-Monitor", "runScript"},
         1},
        {"with a Dock tile", true, QStringLiteral("com.quillory.Purgo-Tri-Monitor"), true,
         {"isInDock /root/Applications/Purgo.app", "removeFromDock /root/Applications/Purgo.app", "helperOff",
          "disable com.quillory.Purgo-Tri-Monitor", "runScript"},
         2},
        {"a failing disable", false, QStringLiteral("com.quillory.Purgo-Tri-Monitor"), false,
         {"isInDock /root/Applications/Purgo.app", "helperOff", "disable com.quillory.Purgo-Tri-Monitor", "runScript"},
         1},
        {"no monitor identifier", false, QString(), true, {"isInDock /root/Applications/Purgo.app", "helperOff", "runScript"}, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Recorder r;
        std::optional<bool> performed;
        // All services answer at once in this test, so the whole chain has finished when this
        // statement ends and the result can be checked straight away.
        PurgoRudivavevor(recordingServices(r, row.inDock, row.monitor, false, row.disableSucceeds))
            .uninstall([&performed](const BashTaskExecutionResult &result) { performed = result.taskPerformed; });
        EXPECT_EQ(r.calls, row.calls);
        ASSERT_TRUE(r.script);
        ASSERT_EQ(r.script->scripts().size(), row.scriptParts);
        // The uninstall script comes first, so the Dock restarts only after the files went.
        EXPECT_TRUE(std::dynamic_pointer_cast<UninstallPurgoScript>(r.script->scripts().first()));
        // An optional separates a completion that never came from one that reported failure.
        EXPECT_EQ(performed, std::optional<bool>(true));
    }
}

TEST_F(PurgoRudivavevorTest, TheScriptWaitsForTheLoginItemAnswer)
{
    Recorder r;
    // The uninstaller is a temporary and is gone when this statement ends, while the login-item
    // answer is still pending. Whatever continues the chain must therefore keep alive what it
    // needs and not rely on this object.
    PurgoRudivavevor(recordingServices(r, false, QStringLiteral("m.id"), true, false)).uninstall();
    EXPECT_FALSE(r.calls.contains(QStringLiteral("runScript")));
    // While the chain waits the program is still running normally, so its preferences must still
    // be written.
    EXPECT_FALSE(platform::UserDefaults::writesHeld()) << "held before the script starts";
    ASSERT_TRUE(r.pendingDisable);
    // The late answer is a failure here, as the last argument above is false, and the script has
    // to start all the same.
    r.pendingDisable();
    EXPECT_EQ(r.calls.last(), QStringLiteral("runScript"));
}

TEST_F(PurgoRudivavevorTest, PreferencesAreHeldFromTheScriptsStartUnlessItCouldNotStart)
{
    // Both outcomes begin alike, with writes held when the script starts. They part at the
    // completion: a script that ran leaves the hold in place, and one that could not start must
    // release it, because the program then goes on.
    for (const bool performed : {true, false}) {
        SCOPED_TRACE(performed ? "the script ran" : "the script could not start");
        Recorder r;
        PurgoRudivavevor::Services services = recordingServices(r, false, QString(), false, true);
        std::optional<bool> heldWhileRunning;
        // Replaces the recorder's version to read the hold at the moment the script would run. A
        // check after uninstall returns could not tell when it was taken.
        services.runScript = [&](const std::shared_ptr<CompoundBashScript> &, PurgoRudivavevor::ScriptCompletion completion) {
            heldWhileRunning = platform::UserDefaults::writesHeld();
            BashTaskExecutionResult result;
            result.taskPerformed = performed;
            completion(result);
        };
        PurgoRudivavevor(services).uninstall();
        EXPECT_EQ(heldWhileRunning, std::optional<bool>(true));
        // A script that ran quits the program: what it writes meanwhile stays in memory.
        EXPECT_EQ(platform::UserDefaults::writesHeld(), performed);
        // Released by hand inside the loop, since TearDown comes only after both passes and the
        // second one must not start with writes already held.
        platform::UserDefaults::resumeWrites();
    }
}

} // namespace
} // namespace purgo

namespace purgo {
namespace {

/// The chain's script, as the program builds it for a copy of the bundle in a temporary root, run
/// by bash with the system's tools replaced by recorders: the suite's own files go to the user's
/// Trash and nothing else is touched.
class PurgoRudivavevorScriptTest : public ::testing::Test
{
protected:
    // Covers a test body that returned early. A body that runs to its end resumes the writes
    // itself, while its temporary folder still exists.
    void TearDown() override { platform::UserDefaults::resumeWrites(); }
};

TEST_F(PurgoRudivavevorScriptTest, TheScriptRemovesOnlyTheSuitesOwnFilesOfATemporaryRoot)
{
    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        GTEST_SKIP() << "no bash";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The root is a subfolder, so the recorders, their log and the script copy lie beside the tree
    // under test and not in it.
    const QString root = dir.path() + QStringLiteral("/root");
    const QString home = root + QStringLiteral("/Users/ann");
    const QString id = QStringLiteral("com.quillory.Purgo-Tri");
    // Creates the parent folders and then a small file, so a deep path can be given in one call.
    auto make = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).path());
        test::writeFile(path, "x");
    };
    const QString bundle = root + QStringLiteral("/Applications/Purgo.app");
    make(bundle + QStringLiteral("/Contents/MacOS/Purgo"));
    test::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                    "<string>com.quillory.Purgo-Tri</string></dict></plist>\n");
    const QStringList suite{
        bundle,
        home + QStringLiteral("/Library/Application Support/") + id,
        home + QStringLiteral("/Library/Caches/") + id,
        home + QStringLiteral("/Library/Preferences/") + id + QStringLiteral(".plist"),
    };
    // The bundle, first in the list, has been made already. The plist is a file of its own, while
    // the other entries become folders with a file inside, so both kinds have to reach the Trash.
    for (const QString &path : suite.mid(1))
        make(path + (path.endsWith(QStringLiteral(".plist")) ? QString() : QStringLiteral("/data")));
    // The privileged helper's job: removed, not kept in the Trash.
    const QString helperJob = root + QStringLiteral("/Library/LaunchDaemons/com.quillory.PGUpdaterHelper.plist");
    make(helperJob);
    // Mostly near misses: names that begin like the suite's own, such as Purgo.app.backup or the
    // identifier followed by -Other. They show that paths are matched whole and not by prefix.
    const QStringList others{
        root + QStringLiteral("/Applications/Other.app/Contents/MacOS/Other"),
        root + QStringLiteral("/Applications/Purgo.app.backup/keep"),
        home + QStringLiteral("/Library/Application Support/") + id + QStringLiteral("-Other/keep"),
        home + QStringLiteral("/Library/Preferences/") + id + QStringLiteral(".other.plist"),
        home + QStringLiteral("/Documents/letter.txt"),
        root + QStringLiteral("/Library/LaunchDaemons/com.example.daemon.plist"),
    };
    for (const QString &path : others)
        make(path);
    QDir().mkpath(home + QStringLiteral("/.Trash"));

    // The system's tools: recorders that change nothing.
    const QString tools = dir.path() + QStringLiteral("/tools");
    QDir().mkpath(tools);
    const QString log = dir.path() + QStringLiteral("/tools.log");
    for (const char *tool : {"osascript", "sudo", "killall", "launchctl", "pkill"}) {
        const QString path = tools + QLatin1Char('/') + QString::fromLatin1(tool);
        // Each recorder logs its name and arguments, then reads its input to the end, so a command
        // that pipes text into it does not fail on a closed pipe.
        test::writeFile(path, QByteArray("#!/bin/bash\necho \"") + tool + " $*\" >> \"" + log.toUtf8() + "\"\ncat > /dev/null\n");
        // The shell runs a file found through PATH only if it is executable.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Paths are worked out against this root and home while the script is built, so they are set
    // before uninstall and reset only after buildScript.
    platform::SystemRoot::set(root, home);
    std::shared_ptr<CompoundBashScript> script;
    // Unlike in recordingServices, the identity service is left as Services provides it. With no
    // monitor identifier the login-item step is skipped, so it needs no replacement.
    PurgoRudivavevor::Services services;
    services.bundlePath = [bundle] { return bundle; };
    services.isInDock = [](const QString &) { return true; };
    services.removeFromDock = [](const QString &, const std::shared_ptr<CompoundBashScript> &compound, std::function<void()> done) {
        compound->append(std::make_shared<CustomBashScript>(QStringLiteral("pkill -x Dock"), false));
        done();
    };
    services.switchHelperOff = [] {};
    services.monitorBundleIdentifier = [] { return QString(); };
    // Only stores the script and never calls the completion. The chain stays at the point where
    // the script has just started, with preference writes held, as in a program about to quit.
    services.runScript = [&script](const std::shared_ptr<CompoundBashScript> &compound, PurgoRudivavevor::ScriptCompletion) {
        script = compound;
    };
    PurgoRudivavevor(services).uninstall();
    ASSERT_TRUE(script);
    // The runner's path matters while the text is built, so it is set just around buildScript and
    // cleared again for other tests.
    platform::AdminRunner::setRunnerPath(QStringLiteral(PURGO_MACOS_DIR) + QStringLiteral("/purgo-root-runner"));
    const QString text = script->buildScript();
    platform::AdminRunner::setRunnerPath({});
    // The program quits while the script runs, and stores what it stores on its way out.
    platform::UserDefaults::atPath(suite.last())->set(QStringLiteral("lastQuit"), QStringLiteral("uninstall"));
    platform::SystemRoot::reset();
    // Must come before the order check below: a missing text gives index -1, which is less than
    // any position found, so the comparison alone would pass.
    ASSERT_NE(text.indexOf(QStringLiteral("--prepared-items trash")), -1) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("--prepared-items trash")), text.indexOf(QStringLiteral("pkill -x Dock")));

    platform::ProcessOptions options;
    // The recorders' folder comes first, so the five replaced names resolve to them, while bash
    // and the ordinary file commands still come from the system.
    options.environment.insert(QStringLiteral("PATH"), tools + QStringLiteral(":/usr/bin:/bin"));
    options.environment.insert(QStringLiteral("HOME"), home);
    // Root's side works on the tree too: its record of what it took stays there.
    options.environment.insert(QStringLiteral("PURGO_ROOT"), root);
    options.workingDirectory = dir.path();
    // Ends a script that waits for something that never comes, so the test fails instead of
    // hanging.
    options.timeout = std::chrono::seconds(30);
    const platform::ProcessResult bash =
        platform::ProcessRunner::run(platform::ProcessRunner::findExecutable(QStringLiteral("bash")), {QStringLiteral("-c"), text}, options);
    ASSERT_FALSE(bash.error || bash.timedOut) << bash.standardError.toStdString();
    test::writeFile(dir.path() + QStringLiteral("/script.sh"), text.toUtf8());

    for (const QString &path : suite) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        // Being gone from its place is not enough: each item must be in the Trash under its last
        // path component, so it was moved and not deleted.
        EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.Trash/") + QFileInfo(path).fileName())) << path.toStdString();
    }
    for (const QString &path : others)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // What the recorders were asked stays inside the root.
    const QString calls = QString::fromUtf8(test::readFile(log));
    EXPECT_TRUE(calls.contains(QStringLiteral("pkill -x Dock")));
    EXPECT_FALSE(calls.contains(QStringLiteral("sudo rm"))) << calls.toStdString();
    EXPECT_FALSE(QFileInfo::exists(helperJob));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.Trash/com.quillory.PGUpdaterHelper.plist")));
    // Root's record is checked only when the test itself runs as root. The record holds paths as
    // hex, so the search uses the encoded form. It must be in the temporary root and not in the
    // machine's own folder, which shows that PURGO_ROOT was followed.
    if (::geteuid() == 0) {
        const QByteArray trashed = QFile::encodeName(home + QStringLiteral("/.Trash/Purgo.app")).toHex();
        EXPECT_TRUE(test::readFile(root + QStringLiteral("/private/var/lib/com.quillory.Purgo/trash-record")).contains(trashed));
        EXPECT_FALSE(test::readFile(QStringLiteral("/var/lib/com.quillory.Purgo/trash-record")).contains(trashed));
    }
    // What was held goes into this test's folder, not after it.
    platform::UserDefaults::resumeWrites();
}

} // namespace
} // namespace purgo
