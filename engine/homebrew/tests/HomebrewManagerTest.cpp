// The Homebrew manager over Caskroom trees and a fake brew program.

#include "engine/removal-tasks/tests/TasksTestSupport.h"

#include "engine/homebrew/HomebrewManager.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace purgo;
using namespace purgo::test;

namespace {

class Homebrew : public TasksFixture
{
protected:
    // Writes a shell script at `at` and makes it executable, so the manager can run it in place of
    // the real brew.
    void fakeBrew(const QString &at, const QString &body)
    {
        writeFile(at, ("#!/bin/sh\n" + body + "\n").toUtf8());
        QFile::setPermissions(at, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

} // namespace

TEST_F(Homebrew, ScanMapsLinkedApplicationsToTheirCaskAndAnswersExactPaths)
{
    const QString caskroom = root() + "/opt/homebrew/Caskroom";
    const QString app = root() + "/Applications/Tool.app";
    const QString other = root() + "/Applications/Other.app";
    QDir().mkpath(app);
    QDir().mkpath(other);
    QDir().mkpath(caskroom + "/tool/1.2");
    // Hidden and sorted before "1.2", so it would be reported as the installed version if dot
    // entries were not skipped.
    QDir().mkpath(caskroom + "/tool/.metadata");
    // Maps to `app` only if the target is resolved inside the test's root, not on the host.
    QFile::link("/Applications/Tool.app", caskroom + "/tool/1.2/Tool.app"); // a logical target
    QDir().mkpath(caskroom + "/suite/3.0");
    QFile::link(app, caskroom + "/suite/3.0/Tool Helper.app"); // same app, later cask wins or not: both valid
    QFile::link(other, caskroom + "/suite/3.0/Other.app");
    QFile::link(root() + "/Applications/Missing.app", caskroom + "/suite/3.0/Missing.app");
    // A real application folder, but under a hidden token, so the scan must not descend to it.
    QDir().mkpath(caskroom + "/.hidden/1/X.app");

    HomebrewManager manager;
    manager.startScan();
    manager.waitForScans();
    EXPECT_TRUE(manager.isReady());
    // Two casks link to this application, so only the presence of a token is checked, not which
    // one.
    EXPECT_TRUE(manager.nameFor(app).has_value());
    EXPECT_EQ(manager.nameFor(other), QString("suite"));
    // The trailing slash makes a different text, and lookups do not normalise.
    EXPECT_EQ(manager.nameFor(app + "/"), std::nullopt);
    EXPECT_EQ(manager.nameFor(root() + "/Applications/Missing.app"), std::nullopt);
    EXPECT_EQ(manager.installedVersionFor("tool"), QString("1.2"));
    EXPECT_EQ(manager.installedVersionFor("../tool"), std::nullopt);
    EXPECT_EQ(manager.caskroomPath(), caskroom);

    // Two applications of one cask: one line.
    const auto text = manager.scriptRemovalTextFor({other, other + "/"});
    // Only `other` is a key of the map; the form with the slash adds no token. The tree holds no
    // brew program, hence the bare "brew".
    EXPECT_EQ(text, QString("\"brew\" uninstall --cask --force \"suite\""));
    EXPECT_EQ(manager.scriptRemovalTextFor({root() + "/Applications/None.app"}), std::nullopt);
}

TEST_F(Homebrew, LinksThatClimbPastTheTopStayInsideTheTree)
{
    // Relative and absolute targets with more ".." than folders above them: as on a Mac, they
    // stop at "/" of the tree, never at the host's own folders.
    const QString caskroom = root() + "/opt/homebrew/Caskroom";
    const QString deep = root() + "/Applications/Deep.app";
    const QString abs = root() + "/Applications/Abs.app";
    QDir().mkpath(deep);
    QDir().mkpath(abs);
    QDir().mkpath(caskroom + "/deep/1");
    QDir().mkpath(caskroom + "/abs/2");
    // The link lies five folders below the top of the tree (opt, homebrew, Caskroom, deep, 1), so
    // the remaining ".." steps must have no effect.
    QFile::link("../../../../../../../../../../../../Applications/Deep.app", caskroom + "/deep/1/Deep.app");
    QFile::link("/../../Applications/Abs.app", caskroom + "/abs/2/Abs.app");

    HomebrewManager manager;
    manager.startScan();
    manager.waitForScans();
    EXPECT_EQ(manager.nameFor(deep), QString("deep"));
    EXPECT_EQ(manager.nameFor(abs), QString("abs"));
}

TEST_F(Homebrew, AskesBrewOnceForAnotherCaskroomAndRunsItByItsOwnPath)
{
    const QString brew = root() + "/usr/local/Homebrew/bin/brew";
    const QString calls = path("calls");
    // Each run adds its arguments as a line to `calls`, which so counts the queries. The printed
    // path has the right ending but does not exist, so the answer must be nothing.
    fakeBrew(brew, "echo \"$@\" >> " + calls + "\necho '  /nowhere/Caskroom  '");
    HomebrewManager manager;
    EXPECT_EQ(manager.brewPath(), brew);
    EXPECT_EQ(manager.caskroomPath(), std::nullopt);
    // The failed answer is kept as well: this call must not start brew again.
    EXPECT_EQ(manager.caskroomPath(), std::nullopt);
    EXPECT_EQ(readFile(calls), "--caskroom\n"); // asked once

    // Lies outside the three fixed places, so only brew's answer can lead to it.
    const QString custom = path("custom/Caskroom");
    QDir().mkpath(custom + "/tok/9");
    fakeBrew(brew, "echo " + custom);
    // Without this the earlier empty answer would still be returned and the new script never run.
    manager.resetCaskroomQuery();
    EXPECT_EQ(manager.caskroomPath(), custom);
    EXPECT_EQ(manager.installedVersionFor("tok"), QString("9"));
}

TEST_F(Homebrew, UninstallTextRunsWithTheTokenAsOneArgument)
{
    const QString brew = home() + "/homebrew/bin/brew";
    const QString args = path("args");
    // Brackets around each argument show where one ends, so a token split at its space would
    // appear as two pairs.
    fakeBrew(brew, "for a in \"$@\"; do printf '[%s]' \"$a\" >> " + args + "; done; echo >> " + args);
    HomebrewManager manager;
    // Holds a space, a semicolon, both forms of command substitution and double quotes, each of
    // which would break or run something if left unquoted.
    const auto text = manager.uninstallTextFor({"we ird;$(touch pwned)`x`\"q\""});
    ASSERT_TRUE(text.has_value());
    // Bash really runs the text here, so the quoting is judged by what brew receives and not by
    // how the line looks.
    runBash(*text, path("."));
    EXPECT_EQ(readFile(args), "[uninstall][--cask][--force][we ird;$(touch pwned)`x`\"q\"]\n");
    // The file would exist if the shell had carried out the substitution inside the token.
    EXPECT_FALSE(QFile::exists(path("pwned")));
}
