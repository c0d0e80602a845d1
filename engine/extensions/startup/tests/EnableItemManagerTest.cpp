/*
 * Checks how launch agents, daemons and login items are switched on and off through
 * EnableItemManagerImp and the service hooks it is given. Most tests replace the launchctl hooks
 * with recorders that append to m_runs and answer with m_succeed, so they judge the argument lists
 * the manager builds. Two tests put the purgo-launchctl tool behind the hooks and read the job
 * store back instead. Completions may arrive through the main event loop, so complete() spins it
 * until one does. The edits folder and the tool paths are static settings that outlast the manager
 * of a single test.
 */
#include "engine/extensions/startup/EnableItemManagerImp.h"

#include "engine/extensions/startup/tests/StartupFixture.h"
#include "engine/removal-engine/SharedDocumentEdits.h"
#include "platform/AdminRunner.h"
#include "platform/LaunchServices.h"
#include "platform/LaunchdJobs.h"
#include "platform/PropertyList.h"
#include "platform/ScriptLauncher.h"
#include "platform/SystemRoot.h"

#include "platform/tests/EventLoopWait.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace purgo::extensions {
namespace {


/// Sets a variable for child processes and puts the old value back.
class EnvironmentGuard
{
public:
    // The old value is read in the initialiser list, before the body overwrites it. The name is
    // kept as a bare pointer, so it must outlive the guard; the tests here pass string literals.
    EnvironmentGuard(const char *name, const QString &value) : m_name(name), m_old(qgetenv(name))
    {
        // The values are paths, so they are encoded the way file names are, and a child process
        // gets bytes it can open.
        qputenv(name, QFile::encodeName(value));
    }
    ~EnvironmentGuard()
    {
        // An unset variable was read as a null array, one set to nothing as an empty array that is
        // not null. Testing with isNull keeps the two apart, so a variable that did not exist is
        // unset again instead of being left empty.
        if (m_old.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_old);
    }

private:
    const char *m_name;
    QByteArray m_old;
};

// One call of a launchctl hook: the arguments without the tool's name, and which of the two hooks
// was asked.
struct ToolRun
{
    QStringList arguments;
    bool administrator = false;
};

/// A tree with an application that carries a login item, the job template, and a recording
/// launchd tool that answers as told.
class EnableItemManagerTest : public test::StartupFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: it makes m_group, which the items are built on, and the paths below
        // start from m_root.
        test::StartupFixture::SetUp();
        m_template = m_root + QStringLiteral("/Purgo.app/Contents/Resources/template.plist");
        // "login-item" and "executable" are there to be replaced by the identifier and the
        // helper's executable. The second argument and RunAtLoad must come through unchanged in
        // the job that is written.
        writePlist(m_template, QVariantMap{{"Label", "login-item"},
                                           {"ProgramArguments", QVariantList{"executable", "--launched-at-login"}},
                                           {"RunAtLoad", true}});
        m_app = bundle(m_root + QStringLiteral("/Applications/Note Pad.app"), "com.example.notepad", "NotePad");
        // The helper lies inside m_app, so what happens to its login item can be accounted to the
        // application that holds it.
        m_loginItem = bundle(m_app + QStringLiteral("/Contents/Library/LoginItems/Note Pad Helper.app"),
                             "com.example.notepad.helper", "NotePadHelper");
        // A login item's job is made from an identifier alone, so the helper has to be registered
        // to be found. Without this it would be refused like the unknown identifier.
        ASSERT_TRUE(platform::LaunchServices::registerApplication(m_loginItem).ok());
    }

    QString bundle(const QString &path, const QString &identifier, const QString &executable)
    {
        // CFBundleExecutable names the file created next under Contents/MacOS; the job's program
        // path is expected to be put together from the two.
        writePlist(path + QStringLiteral("/Contents/Info.plist"),
                   QVariantMap{{"CFBundleIdentifier", identifier}, {"CFBundleExecutable", executable}});
        purgo::test::writeFile(path + QStringLiteral("/Contents/MacOS/") + executable, "#!/bin/sh\n");
        return path;
    }

    /// Services that record each run and answer `m_succeed`; everything else real.
    EnableItemManagerServices recording()
    {
        // Starting from the defaults keeps the hooks not replaced below at work, among them the
        // search for an application by its identifier.
        auto services = EnableItemManagerServices::defaults();
        // The outer call fixes the rights, the inner function is the hook. Both hooks fill the
        // same m_runs, so the order of runs shows across them and the flag tells them apart.
        const auto record = [this](bool administrator) {
            return [this, administrator](const QStringList &arguments, EnableItemManagerServices::Done done) {
                m_runs.push_back({arguments, administrator});
                // The answer is settled when the tool is called: changing m_succeed afterwards
                // does not alter an answer still on its way.
                const bool succeed = m_succeed;
                platform::onMain([done, succeed] { done(succeed); });
            };
        };
        services.runLaunchctl = record(false);
        services.runLaunchctlAsAdministrator = record(true);
        // This hook and the next read the member at each call, so a test can change m_template or
        // m_old after the manager has been built.
        services.templatePath = [this] { return m_template; };
        services.is10_9andOlder = [this] { return m_old; };
        return services;
    }

    // Also writes a property list at `path`, with the label "com.example.agent" whatever the file
    // is called. A test that needs another label or a broken list has to write it after this call.
    std::shared_ptr<LaunchAgentExtItem> agent(const QString &path, bool system, bool daemon, bool enabled)
    {
        auto item = makeAgent(path, enabled);
        item->setIsSystem(system);
        item->setIsDaemon(daemon);
        return item;
    }
    // A new item at each call, for the helper inside m_app, so the state left by one case does not
    // reach the next.
    std::shared_ptr<LoginItemExtItem> loginItem(bool enabled)
    {
        auto item = std::make_shared<LoginItemExtItem>(m_group);
        item->initSandboxed(enabled, m_app, m_loginItem, true);
        item->setIsEnabled(enabled);
        return item;
    }

    /// Runs `call` with a completion and waits for it; the flag it got.
    std::optional<bool> complete(const std::function<void(EnableItemManager::Completion)> &call)
    {
        // Shared with the completion, so one that comes after the wait has given up still writes
        // to live memory.
        auto result = std::make_shared<std::optional<bool>>();
        call([result](bool success) { *result = success; });
        EXPECT_TRUE(purgo::test::spinUntil([result] { return result->has_value(); }));
        // Empty if no completion came. That equals neither true nor false, so the caller's
        // comparison fails as well and a lost answer cannot pass for a refusal.
        return *result;
    }

    // Where the job for a login item is expected: "com.example.notepad.helper" gives
    // Library/Caches/com.example.notepad.helper.plist in the test's home.
    QString jobPath(const QString &identifier) const
    {
        return m_home + QStringLiteral("/Library/Caches/") + identifier + QStringLiteral(".plist");
    }

    QString m_template;
    QString m_app;
    QString m_loginItem;
    std::vector<ToolRun> m_runs;
    // What the recording hooks answer for the runs that follow.
    bool m_succeed = true;
    // Answers is10_9andOlder, which decides whether a login item's job is run with -F.
    bool m_old = false;
};

TEST_F(EnableItemManagerTest, LaunchdJobsRunTheToolOnTheirPropertyListWithRightsOnlyForSystemDaemons)
{
    EnableItemManagerImp manager(recording());
    // Administrator rights take both flags. An agent of /Library is the system's but no daemon, a
    // daemon in the home is no system item, and both run with the user's rights.
    const struct
    {
        const char *name;
        QString path;
        bool system;
        bool daemon;
        bool administrator;
    } rows[] = {
        {"user agent", m_home + "/Library/LaunchAgents/com.example.a.plist", false, false, false},
        {"agent of /Library", m_root + "/Library/LaunchAgents/com.example.b.plist", true, false, false},
        {"system daemon", m_root + "/Library/LaunchDaemons/com.example.c.plist", true, true, true},
        {"daemon in the home", m_home + "/Library/LaunchDaemons/com.example.d.plist", false, true, false},
        {"hostile name", m_home + "/Library/LaunchAgents/a b \"q\" 'x' ;$(rm -rf ~)`id`\n.plist", false, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto item = agent(row.path, row.system, row.daemon, true);
        // Cleared for each row, so index 0 is this row's unload and index 1 its load.
        m_runs.clear();
        EXPECT_EQ(complete([&](auto done) { manager.disableLaunchAgentItem(item, done); }), true);
        EXPECT_EQ(complete([&](auto done) { manager.enableLaunchAgentItem(item, done); }), true);
        ASSERT_EQ(m_runs.size(), 2u);
        // The path is one element of the list, unchanged, so the quotes, the line break and the
        // `$(...)` of the last row reach the tool as part of a name. -F is expected here although
        // m_old is false; for a login item it depends on that flag.
        EXPECT_EQ(m_runs[0].arguments, QStringList({"unload", "-w", "-F", row.path}));
        EXPECT_EQ(m_runs[1].arguments, QStringList({"load", "-w", "-F", row.path}));
        EXPECT_EQ(m_runs[0].administrator, row.administrator);
        EXPECT_EQ(m_runs[1].administrator, row.administrator);
    }
}

TEST_F(EnableItemManagerTest, TheItemTakesTheOutcomeAsItsState)
{
    EnableItemManagerImp manager(recording());
    // A success gives the state asked for, a failure leaves the one before. In "off, failed" the
    // item starts on, the tool refuses, and it has to be on still.
    const struct
    {
        const char *name;
        bool enable;
        bool succeed;
        bool stateAfter;
    } rows[] = {
        {"on, done", true, true, true},
        {"on, failed", true, false, false},
        {"off, done", false, true, false},
        {"off, failed", false, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_succeed = row.succeed;
        // Both items start in the opposite of the state asked for, so a success shows as a change
        // and a failure as none.
        const auto launchAgent = agent(m_home + "/Library/LaunchAgents/com.example.a.plist", false, false, !row.enable);
        const auto login = loginItem(!row.enable);
        // Sends the same row through the launch agent pair or the login item pair, so both kinds
        // are held to one table.
        const auto call = [&](const GenericExtItemInterfacePtr &item, bool isAgent) {
            return complete([&](auto done) {
                if (isAgent)
                    row.enable ? manager.enableLaunchAgentItem(item, done) : manager.disableLaunchAgentItem(item, done);
                else
                    row.enable ? manager.enableSandboxedLoginItem(item, done) : manager.disableSandboxedLoginItem(item, done);
            });
        };
        EXPECT_EQ(call(launchAgent, true), row.succeed);
        EXPECT_EQ(launchAgent->isEnabled(), row.stateAfter);
        EXPECT_EQ(call(login, false), row.succeed);
        EXPECT_EQ(login->isEnabled(), row.stateAfter);
    }
    // A launch agent without a property list fails without running anything.
    auto bare = std::make_shared<LaunchAgentExtItem>(m_group);
    bare->setIsEnabled(true);
    m_runs.clear();
    EXPECT_EQ(complete([&](auto done) { manager.disableLaunchAgentItem(bare, done); }), false);
    // The refusal follows the rule of the table: a switch that did not happen leaves the item on.
    EXPECT_TRUE(bare->isEnabled());
    EXPECT_TRUE(m_runs.empty());
}

TEST_F(EnableItemManagerTest, WhatARemovalSwitchesOffIsKeptForTheRestoreOfItsFilesAndNothingElseIs)
{
    // Switched off while a removal runs, a launch agent and a login item inside an application
    // are kept for the restore of the files the removal takes; the restore of the application
    // says, once, that its login item stays off. A switch outside a removal keeps nothing.
    const QString records = m_home + QStringLiteral("/Library/Application Support/Purgo/DocumentEdits");
    // The folder is given as a function and set for the whole process, which is why the test takes
    // it away again at its end.
    SharedDocumentEdits::setFolder([records] { return std::optional<QString>(records); });
    EnableItemManagerImp manager(recording());
    const QString job = m_home + QStringLiteral("/Library/LaunchAgents/com.example.notepad.agent.plist");
    writePlist(job, QVariantMap{{"Label", "com.example.notepad.agent"}});
    // Each switch that is kept makes one file in the folder, so the count tells how many are
    // waiting for a restore.
    const auto kept = [&] { return QDir(records).entryList(QDir::Files).size(); };
    EXPECT_EQ(complete([&](auto done) { manager.disableLaunchAgentItem(agent(job, false, false, true), done); }), true);
    EXPECT_EQ(complete([&](auto done) { manager.disableSandboxedLoginItem(loginItem(true), done); }), true);
    EXPECT_EQ(kept(), 0) << "outside a removal";
    {
        // While this object lives, a removal of these two paths is running, and switches are kept
        // under the path they belong to: the job under its own file, the login item under the
        // application around it. The end of the block ends the removal.
        const SharedDocumentEdits::Owners removal({m_app, job});
        EXPECT_EQ(complete([&](auto done) { manager.disableLaunchAgentItem(agent(job, false, false, true), done); }), true);
        EXPECT_EQ(complete([&](auto done) { manager.disableSandboxedLoginItem(loginItem(true), done); }), true);
    }
    EXPECT_EQ(kept(), 2);
    // Restoring the application uses up the login item's record. The agent's belongs to the job
    // file, which is not restored here, so the count goes from 2 to 1.
    SharedDocumentEdits::Result result = SharedDocumentEdits::putBack({m_app});
    EXPECT_EQ(result.ownersStillOff, QSet<QString>{m_app}) << "its login item stays off, and the restore says so";
    EXPECT_TRUE(result.ownersNotPutBack.isEmpty()) << "no list failed";
    EXPECT_EQ(kept(), 1) << "said once";
    // The record was used up by the first restore, so the second has nothing to report.
    result = SharedDocumentEdits::putBack({m_app});
    EXPECT_TRUE(result.ownersStillOff.isEmpty());
    SharedDocumentEdits::setFolder({});
}

TEST_F(EnableItemManagerTest, AJobARemovalSwitchedOffIsLoadedAgainWhenItsFileIsBackWhereverItLies)
{
    // Each job runs, a removal switches it off through the real tool and takes its file away; the
    // restore of the file (or of the application that holds it) loads it again with the user's
    // rights, in her folders and inside an application alike. A daemon of the system's is never
    // loaded that way: it waits for an administrator, and stays off, and says so, when refused.
    const QString macos = QStringLiteral(PURGO_MACOS_DIR);
    // Set for the process; the default hook for the user's rights then runs this tool and the job
    // store really changes.
    platform::ScriptLauncher::setLaunchctlToolPath(macos + QStringLiteral("/purgo-launchctl"));
    // The tool is a child process, so it is told of the test's tree and home through its
    // environment.
    const EnvironmentGuard root("PURGO_ROOT", m_root);
    const EnvironmentGuard home("HOME", m_home);
    const QString records = m_home + QStringLiteral("/Library/Application Support/Purgo/DocumentEdits");
    SharedDocumentEdits::setFolder([records] { return std::optional<QString>(records); });
    auto services = EnableItemManagerServices::defaults();
    // The daemon's row has to be switched off before it can be restored. Using the user's hook for
    // it lets that happen without an administrator, so the row does not depend on root.
    services.runLaunchctlAsAdministrator = services.runLaunchctl;
    EnableItemManagerImp manager(services);
    using Domain = platform::LaunchdJobs::Domain;
    // The labels of the jobs in one domain's store, which is how the test sees whether a job is
    // loaded.
    const auto labels = [](Domain domain) {
        QStringList out;
        for (const QVariant &job : platform::LaunchdJobs::jobDictionaries(domain))
            out << job.toMap().value("Label").toString();
        return out;
    };
    const struct
    {
        const char *name;
        QString job;
        /// What the removal took and the restore brings back: the job file or its application.
        QString restored;
        bool system;
    } rows[] = {
        {"an agent of the user's", m_home + "/Library/LaunchAgents/com.example.mine.plist", QString(), false},
        {"an agent inside an application", m_app + "/Contents/Library/LaunchAgents/com.example.notepad.agent.plist", m_app, false},
        {"a daemon of the system's", m_root + "/Library/LaunchDaemons/com.example.notepad.daemon.plist", QString(), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // completeBaseName drops just the last suffix: "com.example.mine.plist" gives
        // "com.example.mine". Each row thus has a label of its own to look for.
        const QString label = QFileInfo(row.job).completeBaseName();
        const Domain domain = row.system ? Domain::system : Domain::user;
        // An empty `restored` means the job file itself is taken and brought back.
        const QString restored = row.restored.isEmpty() ? row.job : row.restored;
        const auto item = agent(row.job, row.system, row.system, false);
        // Comes after agent(), which has written a list labelled "com.example.agent" to the same
        // path. The other way round, the store would not hold the label looked for.
        writePlist(row.job, QVariantMap{{"Label", label}, {"Program", "/x"}});
        // The job has to be loaded first, or the removal would have nothing to switch off and the
        // checks below would prove nothing.
        ASSERT_EQ(complete([&](auto done) { manager.enableLaunchAgentItem(item, done); }), true);
        {
            // The owner is what the removal takes. For the agent inside the application that is
            // the application, although the job file lies deeper.
            const SharedDocumentEdits::Owners removal({restored});
            ASSERT_EQ(complete([&](auto done) { manager.disableLaunchAgentItem(item, done); }), true);
        }
        ASSERT_FALSE(labels(domain).contains(label));
        const QString away = m_home + QStringLiteral("/.Trash/") + QFileInfo(restored).fileName();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(away).path()));
        // The move away and back stands for the removal and the restore. putBack comes after it,
        // because a job can be loaded again only once its file is in place.
        ASSERT_TRUE(QDir().rename(restored, away));
        ASSERT_TRUE(QDir().rename(away, restored));

        SharedDocumentEdits::Result result = SharedDocumentEdits::putBack({restored});
        if (!row.system) {
            EXPECT_TRUE(labels(domain).contains(label)) << "loaded again";
            EXPECT_TRUE(result.ownersStillOff.isEmpty());
            EXPECT_TRUE(result.jobsForAdministrator.isEmpty());
        } else {
            EXPECT_FALSE(labels(domain).contains(label)) << "never with the user's rights";
            // The daemon comes back as a job for the caller to settle with an administrator; until
            // then it is neither loaded nor reported as still off.
            ASSERT_EQ(result.jobsForAdministrator.size(), 1);
            EXPECT_EQ(result.jobsForAdministrator.first().jobFile, row.job);
            EXPECT_TRUE(SharedDocumentEdits::isSystemJobFile(row.job));
            // `false` says that the administrator's load did not happen. The owner is then added
            // to the same result as still off.
            SharedDocumentEdits::settleJob(result.jobsForAdministrator.first(), false, result);
            EXPECT_EQ(result.ownersStillOff, QSet<QString>{restored}) << "refused, it says it is still off";
        }
        EXPECT_TRUE(result.ownersNotPutBack.isEmpty());
        // Loaded again or refused, the record is gone, so a later restore does not take the job up
        // a second time.
        EXPECT_TRUE(QDir(records).entryList(QDir::Files).isEmpty()) << "settled once";
    }
    SharedDocumentEdits::setFolder({});
}

TEST_F(EnableItemManagerTest, ALoginItemIsSwitchedThroughAJobWrittenForItsIdentifier)
{
    EnableItemManagerImp manager(recording());
    const QString identifier = QStringLiteral("com.example.notepad.helper");
    const auto item = loginItem(false);

    // The job written for a switch that fails stays for a look; the file has the three keys.
    m_succeed = false;
    EXPECT_EQ(complete([&](auto done) { manager.enableSandboxedLoginItem(item, done); }), false);
    ASSERT_EQ(m_runs.size(), 1u);
    // The job goes to the tool by the path of the file in Caches; the helper's own bundle is not
    // named in the arguments.
    EXPECT_EQ(m_runs[0].arguments, QStringList({"load", "-w", jobPath(identifier)})) << "no -F after 10.9";
    EXPECT_FALSE(m_runs[0].administrator);
    const auto job = platform::PropertyList::readDictionaryFile(jobPath(identifier));
    ASSERT_TRUE(job.ok());
    EXPECT_EQ(job->value("Label").toString(), identifier);
    // The job must carry the path as the system knows it, without the test's m_root in front.
    const QString logicalHelper = platform::SystemRoot::toLogical(m_loginItem);
    EXPECT_EQ(job->value("ProgramArguments").toList(),
              QVariantList({logicalHelper + "/Contents/MacOS/NotePadHelper", "--launched-at-login"}));
    // The folder that holds the helper's bundle, Contents/Library/LoginItems in the application,
    // not a folder inside the bundle.
    EXPECT_EQ(job->value("WorkingDirectory").toString(), QFileInfo(logicalHelper).path());
    EXPECT_TRUE(job->value("RunAtLoad").toBool()) << "the template's other keys stay";

    // After a switch that worked the file goes.
    m_succeed = true;
    m_old = true;
    EXPECT_EQ(complete([&](auto done) { manager.enableSandboxedLoginItem(item, done); }), true);
    EXPECT_EQ(m_runs.back().arguments, QStringList({"load", "-w", "-F", jobPath(identifier)})) << "-F on 10.9";
    EXPECT_FALSE(QFileInfo::exists(jobPath(identifier)));
    EXPECT_TRUE(item->isEnabled());
    // The file of the switch before is gone, so the job has to be written anew even to unload it.
    // No item is needed: the identifier is enough.
    EXPECT_EQ(complete([&](auto done) { manager.disableSandboxedLoginItemWithBundleID(identifier, done); }), true);
    EXPECT_EQ(m_runs.back().arguments.first(), "unload");
    EXPECT_FALSE(QFileInfo::exists(jobPath(identifier)));
}

TEST_F(EnableItemManagerTest, AJobIsWrittenOverWhateverWasThereWithoutTouchingALinksTarget)
{
    EnableItemManagerImp manager(recording());
    const QString identifier = QStringLiteral("com.example.notepad.helper");
    const QString target = m_home + QStringLiteral("/Documents/precious.plist");
    purgo::test::writeFile(target, "keep me");
    ASSERT_TRUE(QDir().mkpath(m_home + QStringLiteral("/Library/Caches")));
    // The link sits exactly where the job will be written. Writing through it would replace the
    // contents of precious.plist.
    ASSERT_TRUE(QFile::link(target, jobPath(identifier)));

    ASSERT_EQ(manager.createLoginItemSetupPlistForBundleID(identifier), jobPath(identifier));
    EXPECT_EQ(purgo::test::readFile(target), "keep me");
    // The link itself was replaced by a plain file, which is why its target kept its text.
    EXPECT_FALSE(QFileInfo(jobPath(identifier)).isSymLink());
    // The second case is an ordinary leftover that is no property list. Reading a dictionary
    // afterwards shows that it was replaced as a whole.
    purgo::test::writeFile(jobPath(identifier), "stale");
    ASSERT_TRUE(manager.createLoginItemSetupPlistForBundleID(identifier));
    EXPECT_TRUE(platform::PropertyList::readDictionaryFile(jobPath(identifier)).ok());
}

TEST_F(EnableItemManagerTest, NoJobAndNoRunForIdentifiersThatCannotBeTrusted)
{
    EnableItemManagerImp manager(recording());
    // Another application claims the login item's identifier: its job would start that one.
    const QString foreign = bundle(m_root + QStringLiteral("/Applications/Impostor.app"), "com.example.other", "Impostor");
    // Rewrites the identifier before the bundle is registered, so a search for
    // "com.example.claimed" leads to Impostor.app.
    writePlist(foreign + QStringLiteral("/Contents/Info.plist"),
               QVariantMap{{"CFBundleIdentifier", "com.example.claimed"}, {"CFBundleExecutable", "Impostor"}});
    ASSERT_TRUE(platform::LaunchServices::registerApplication(foreign).ok());
    // The item still points at the helper inside Note Pad, but its identifier now leads to a
    // bundle elsewhere. The switch must notice that the two disagree.
    const auto claimed = loginItem(false);
    claimed->setBundleID(QStringLiteral("com.example.claimed"));

    // Used as a file name, the separator row would leave Caches:
    // Library/Caches/com.example/../../x.plist is Library/x.plist. The NUL row equals the
    // registered helper up to its last character, so code that stops at the NUL would take it for
    // the real one.
    const struct
    {
        const char *name;
        QString identifier;
    } rows[] = {
        {"unknown", "com.example.unknown"}, {"empty", ""}, {"separator", "com.example/../../x"},
        {"NUL", QString("com.example.notepad.helper") + QChar(u'\0')},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(manager.createLoginItemSetupPlistForBundleID(row.identifier));
        // A refusal still has to call the completion; a caller waiting for the answer would
        // otherwise hang.
        EXPECT_EQ(complete([&](auto done) { manager.disableSandboxedLoginItemWithBundleID(row.identifier, done); }), false);
    }
    EXPECT_EQ(complete([&](auto done) { manager.enableSandboxedLoginItem(claimed, done); }), false);
    EXPECT_FALSE(claimed->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(jobPath(QStringLiteral("com.example.claimed"))));
    // Not cleared since the start of the test, so this covers the table's rows and the claimed
    // item together.
    EXPECT_TRUE(m_runs.empty());

    // No template: nothing to write.
    m_template = m_root + QStringLiteral("/none.plist");
    // The identifier is the good one, so the missing template is the one thing left to refuse it.
    EXPECT_FALSE(manager.createLoginItemSetupDictionaryForBundleID(QStringLiteral("com.example.notepad.helper")));
}

TEST_F(EnableItemManagerTest, AnIdentifiersJobIsMadeAwayFromTheMainThreadAndItsToolRunsInTheOrderAsked)
{
    // Finding the application reads the workspace's index of every bundle: not on the main thread.
    auto services = recording();
    // Atomic, because the lookups are expected on another thread while the test reads the counts
    // on the main one.
    std::atomic<int> lookupsOnMain{0};
    std::atomic<int> lookups{0};
    // The real search is taken out before its hook is replaced, so the wrapper can count a call
    // and still give the true answer.
    const auto find = services.applicationPathForBundleID;
    services.applicationPathForBundleID = [&, find](const QString &bundleId) {
        ++lookups;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++lookupsOnMain;
        return find(bundleId);
    };
    m_succeed = true;
    // Held by pointer so that it can be destroyed while its requests are still under way.
    auto manager = std::make_unique<EnableItemManagerImp>(services);
    const QString known = QStringLiteral("com.example.notepad.helper");
    QList<QString> answers;
    bool mainThreadOnly = true;
    // Makes a completion that notes its name, its outcome and its thread. The name is copied,
    // since the parameter is gone by the time the answer comes.
    const auto answer = [&](const QString &name) {
        return [&, name](bool ok) {
            mainThreadOnly = mainThreadOnly && QThread::currentThread() == QCoreApplication::instance()->thread();
            answers.append(name + (ok ? QStringLiteral(" ok") : QStringLiteral(" refused")));
        };
    };
    // The four requests are made without letting the event loop run in between, so they are all
    // waiting together when the manager goes.
    manager->disableSandboxedLoginItemWithBundleID(known, answer(QStringLiteral("first")));
    manager->disableSandboxedLoginItemWithBundleID(QStringLiteral("com.example.unknown"), answer(QStringLiteral("second")));
    manager->disableSandboxedLoginItemWithBundleID(known, answer(QStringLiteral("third")));
    // The manager that asked may go at once: the work holds what it needs.
    manager->disableSandboxedLoginItemWithBundleID(known, answer(QStringLiteral("fourth")));
    manager.reset();
    EXPECT_TRUE(answers.isEmpty()) << "answered before the caller returned";
    ASSERT_TRUE(purgo::test::spinUntil([&] { return answers.size() == 4; }));
    // A refusal needs no tool and may come before an earlier request's tool ends; the tool's
    // runs, and their answers, keep the order asked.
    EXPECT_EQ(answers.count(QStringLiteral("second refused")), 1);
    answers.removeAll(QStringLiteral("second refused"));
    // The three share one job file, which is deleted after a switch that worked. If their runs
    // overlapped, one could take away the file another is about to use.
    EXPECT_EQ(answers, QList<QString>({"first ok", "third ok", "fourth ok"}));
    EXPECT_TRUE(mainThreadOnly);
    // At least one search for each request. More are allowed; what counts is that none was on the
    // main thread.
    EXPECT_GE(lookups.load(), 4);
    EXPECT_EQ(lookupsOnMain.load(), 0);
    // Three runs for four requests: the unknown identifier is refused before the tool is reached.
    ASSERT_EQ(m_runs.size(), 3u);
    EXPECT_EQ(m_runs.front().arguments, QStringList({"unload", "-w", jobPath(known)}));
    EXPECT_FALSE(QFileInfo::exists(jobPath(known))) << "the job goes after the switch worked";
}

TEST_F(EnableItemManagerTest, SessionLoginItemsGoThroughTheScriptsAndEmptyOnesSucceedLater)
{
    auto services = recording();
    QStringList calls;
    services.removeUserLoginItemWithName = [&](const QString &name, EnableItemManagerServices::ErrorDone done) {
        calls << "remove " + name;
        // Answers before the call returns, unlike the launchctl recorders, so that the count taken
        // below separates these answers from the postponed ones.
        done(false, platform::Error::platform(platform::Error::ProcessFailed, "refused"));
    };
    services.addUserLoginItemWithPath = [&](const QString &path, EnableItemManagerServices::ErrorDone done) {
        calls << "add " + path;
        done(true, std::nullopt);
    };
    EnableItemManagerImp manager(services);
    std::vector<std::pair<bool, bool>> answers; // success, error
    // Keeps whether an error came with the answer, not which one: the refusal gives {false, true},
    // a success {true, false}.
    const auto answer = [&](bool success, std::optional<platform::Error> error) { answers.emplace_back(success, bool(error)); };
    manager.removeNonSandboxedLoginItemWithName(QStringLiteral("Note Pad"), answer);
    manager.addNonSandboxedLoginItem(QStringLiteral("/Applications/Note Pad.app"), answer);
    manager.removeNonSandboxedLoginItemWithName(QString(), answer);
    manager.addNonSandboxedLoginItem(QString(), answer);
    EXPECT_EQ(answers.size(), 2u) << "the empty ones answer later, on the main queue";
    ASSERT_TRUE(purgo::test::spinUntil([&] { return answers.size() == 4; }));
    // The empty name and the empty path do not reach the scripts, yet each is answered as a
    // success without an error.
    EXPECT_EQ(calls, QStringList({"remove Note Pad", "add /Applications/Note Pad.app"}));
    EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}, {true, false}, {true, false}}));
}

/// The real tool: the switch reaches the launchd stand-in's store, and a failing tool is never
/// a success, with the user's rights and with administrator rights.
TEST_F(EnableItemManagerTest, TheToolChangesTheStoreAndItsFailureIsAFailure)
{
    const QString macos = QStringLiteral(PURGO_MACOS_DIR);
    platform::ScriptLauncher::setLaunchctlToolPath(macos + QStringLiteral("/purgo-launchctl"));
    platform::AdminRunner::setRunnerPath(macos + QStringLiteral("/purgo-root-runner"));
    const EnvironmentGuard root("PURGO_ROOT", m_root);
    const EnvironmentGuard home("HOME", m_home);
    // Both launchctl hooks stay as they are, so the daemon below goes through the runner set
    // above.
    auto services = EnableItemManagerServices::defaults();
    EnableItemManagerImp manager(services);
    const auto labels = [](platform::LaunchdJobs::Domain domain) {
        QStringList out;
        for (const QVariant &job : platform::LaunchdJobs::jobDictionaries(domain))
            out << job.toMap().value("Label").toString();
        return out;
    };

    const auto user = agent(m_home + "/Library/LaunchAgents/it's \"mine\" $HOME.plist", false, false, false);
    EXPECT_EQ(complete([&](auto done) { manager.enableLaunchAgentItem(user, done); }), true);
    EXPECT_TRUE(user->isEnabled());
    // The store goes by the label inside the property list, not by the odd file name. Finding it
    // shows that the tool opened the right file.
    EXPECT_EQ(labels(platform::LaunchdJobs::Domain::user), QStringList({"com.example.agent"}));
    EXPECT_EQ(complete([&](auto done) { manager.disableLaunchAgentItem(user, done); }), true);
    EXPECT_FALSE(user->isEnabled());
    EXPECT_TRUE(labels(platform::LaunchdJobs::Domain::user).isEmpty());

    // A property list without a label: the tool fails, and so does the switch.
    const auto broken = agent(m_home + "/Library/LaunchAgents/broken.plist", false, false, false);
    // Has to follow agent(), which wrote a valid list with a label to this path.
    writePlist(m_home + "/Library/LaunchAgents/broken.plist", QVariantMap{{"Program", "/x"}});
    EXPECT_EQ(complete([&](auto done) { manager.enableLaunchAgentItem(broken, done); }), false);
    EXPECT_FALSE(broken->isEnabled());

    // The checks with the user's rights have run by now; what a skip leaves out is the daemon
    // part.
    if (!purgo::test::isRoot())
        GTEST_SKIP() << "the administrator switch needs root to start the root side here";
    // The script that runs as root takes the path as one word, whatever it holds: any other
    // reading names a file that is not there, and the tool fails.
    const auto daemon = agent(m_root + "/Library/LaunchDaemons/d \"q\" 'x' $(exit 7) `false` \\$HOME;\n.plist", true, true, true);
    EXPECT_EQ(complete([&](auto done) { manager.disableLaunchAgentItem(daemon, done); }), true);
    EXPECT_FALSE(daemon->isEnabled());
    // The daemon was not loaded in this test, so its absence from the store would prove nothing.
    // The disabled mark that `unload -w` leaves for its label does.
    EXPECT_EQ(platform::LaunchdJobs::overrideDisabled(platform::LaunchdJobs::Domain::system, "com.example.agent"), true);
    const auto brokenDaemon = agent(m_root + "/Library/LaunchDaemons/broken.plist", true, true, true);
    writePlist(m_root + "/Library/LaunchDaemons/broken.plist", QVariantMap{{"Program", "/x"}});
    EXPECT_EQ(complete([&](auto done) { manager.disableLaunchAgentItem(brokenDaemon, done); }), false);
    // The tool's failure has to come back through the runner as well: the item stays on, as it
    // does with the user's rights.
    EXPECT_TRUE(brokenDaemon->isEnabled());
}

} // namespace
} // namespace purgo::extensions
