/*
 * Checks the job lists that LaunchdJobs reads for the user and system domains, and the command
 * line tool that changes them. Most tests write job files into a temporary tree, run the tool as a
 * separate process with that tree as its root and home, and then read the resulting files through
 * LaunchdJobs. The state that matters is spread over a store of loaded jobs, an overrides file and
 * a file of parked jobs, which keeps the record of a job while it is switched off. Switching a job
 * off and on again has to bring all of them back to what they were, often byte for byte.
 */
#include "platform/LaunchdJobs.h"
#include "platform/ProcessRunner.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace purgo::platform {
namespace {

// Uses no tool: the files are written directly and only the reading side is checked.
TEST(LaunchdJobsTest, EachDomainReadsItsOwnFileAndSkipsWhatIsNotAJob)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SystemRoot::set(dir.path(), dir.filePath(QStringLiteral("Users/ann")));
    EXPECT_TRUE(LaunchdJobs::jobDictionaries(LaunchdJobs::Domain::user).isEmpty()) << "no file, no jobs";

    // The text among the jobs has to be left out of the result, which therefore has one entry and
    // not two.
    const QVariantList system{QVariantMap{{"Label", "com.example.daemon"}, {"PID", 12}}, QStringLiteral("stray")};
    ASSERT_TRUE(QDir().mkpath(QFileInfo(LaunchdJobs::standInFilePath(LaunchdJobs::Domain::system)).path()));
    ASSERT_TRUE(PropertyList::writeFile(LaunchdJobs::standInFilePath(LaunchdJobs::Domain::system), system,
                                        PropertyList::Format::Xml).ok());
    const auto jobs = LaunchdJobs::jobDictionaries(LaunchdJobs::Domain::system);
    // Has to end the test on failure, because the first entry is read next.
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].toMap().value("Label").toString(), "com.example.daemon");
    // The system's file now exists with a job in it, and the user's list must still be empty.
    EXPECT_TRUE(LaunchdJobs::jobDictionaries(LaunchdJobs::Domain::user).isEmpty());

    // A file that cannot be read gives an empty list, the same as no file.
    test::writeFile(LaunchdJobs::standInFilePath(LaunchdJobs::Domain::user), "not a list");
    EXPECT_TRUE(LaunchdJobs::jobDictionaries(LaunchdJobs::Domain::user).isEmpty());
    SystemRoot::reset();
}

/// A tree with the tool's view of it: the tool runs with the same root and home.
class LaunchctlToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SystemRoot::set(root(), home());
    }
    void TearDown() override { SystemRoot::reset(); }

    // Root and home are computed from the temporary folder each time, so the test process and the
    // tool are given the same paths.
    [[nodiscard]] QString root() const { return m_dir.path(); }
    [[nodiscard]] QString home() const { return m_dir.filePath(QStringLiteral("Users/ann")); }

    // Creates the folders on the way and returns the path, so that the call can stand directly in
    // a tool command. It uses EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    QString writeJob(const QString &path, const QVariantMap &plist)
    {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        EXPECT_TRUE(PropertyList::writeFile(path, plist, PropertyList::Format::Xml).ok());
        return path;
    }

    // SystemRoot::set acts only in the test's own process, so the tool gets its root and home
    // through its environment. Without these two variables it would not work on the temporary
    // tree.
    ProcessResult tool(const QStringList &arguments)
    {
        ProcessOptions options;
        options.environment.insert(QStringLiteral("PURGO_ROOT"), root());
        options.environment.insert(QStringLiteral("HOME"), home());
        // Keeps a tool that hangs from blocking the test run.
        options.timeout = std::chrono::seconds(30);
        return ProcessRunner::run(QStringLiteral(PURGO_LAUNCHCTL_TOOL), arguments, options);
    }

    // The labels come in the order of the store, so comparing them also checks where a job was
    // put.
    static QStringList labels(LaunchdJobs::Domain domain)
    {
        QStringList out;
        for (const QVariant &job : LaunchdJobs::jobDictionaries(domain))
            out << job.toMap().value(QStringLiteral("Label")).toString();
        return out;
    }

private:
    QTemporaryDir m_dir;
};

// Follows the same few jobs through loading, reloading, disabling and unloading; each step starts
// from the state the one before it left.
TEST_F(LaunchctlToolTest, LoadAndUnloadChangeTheDomainTheJobFileBelongsTo)
{
    using Domain = LaunchdJobs::Domain;
    const QVariantList arguments{QStringLiteral("/Applications/A.app/Contents/MacOS/A"), QStringLiteral("--agent")};
    // A hostile name: one argument all the same.
    const QString agent = writeJob(home() + QStringLiteral("/Library/LaunchAgents/a \"q\" ;$(x)\n.plist"),
                                   {{"Label", "com.example.agent"}, {"ProgramArguments", arguments}});
    const QString daemon = writeJob(root() + QStringLiteral("/Library/LaunchDaemons/com.example.daemon.plist"),
                                    {{"Label", "com.example.daemon"}, {"Program", "/usr/local/bin/d"}, {"KeepAlive", true}});
    // A LaunchDaemons folder inside the home: its job has to go to the user domain, so the place
    // of the file decides and not the name of the folder.
    const QString homeDaemon = writeJob(home() + QStringLiteral("/Library/LaunchDaemons/com.example.own.plist"),
                                        {{"Label", "com.example.own"}, {"Program", "/x"}});

    ASSERT_EQ(tool({"load", "-w", "-F", agent}).exitCode, 0);
    // The two flags are given as one argument, and the two files of this call belong to different
    // domains.
    ASSERT_EQ(tool({"load", "-wF", daemon, homeDaemon}).exitCode, 0);
    EXPECT_EQ(labels(Domain::user), QStringList({"com.example.agent", "com.example.own"}));
    EXPECT_EQ(labels(Domain::system), QStringList({"com.example.daemon"}));
    const QVariantMap job = LaunchdJobs::jobDictionaries(Domain::user).first().toMap();
    EXPECT_EQ(job.value("ProgramArguments").toList(), arguments);
    // The agent has no KeepAlive, so loading marks it as on demand. The daemon sets KeepAlive and
    // gets no such key at all.
    EXPECT_TRUE(job.value("OnDemand").toBool());
    EXPECT_FALSE(LaunchdJobs::jobDictionaries(Domain::system).first().toMap().contains("OnDemand"))
        << "a job that keeps itself alive is not on demand";
    // Loading with -w writes an explicit "not disabled". That is a record with the value false,
    // which differs from the empty answer for a job with no record.
    EXPECT_EQ(LaunchdJobs::overrideDisabled(Domain::user, "com.example.agent"), false);

    // Loading again replaces the entry; unloading with -w records the job as disabled.
    ASSERT_EQ(tool({"load", "-w", agent}).exitCode, 0);
    EXPECT_EQ(labels(Domain::user).count("com.example.agent"), 1);
    ASSERT_EQ(tool({"unload", "-w", "-F", agent}).exitCode, 0);
    EXPECT_EQ(labels(Domain::user), QStringList({"com.example.own"}));
    EXPECT_EQ(LaunchdJobs::overrideDisabled(Domain::user, "com.example.agent"), true);
    // A disabled job loads only with -w or -F.
    const ProcessResult refused = tool({"load", agent});
    // The unload above recorded the job as disabled, so this load without flags has to fail with
    // status 1 and give the reason.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.standardError.contains("disabled")) << refused.standardError.constData();
    EXPECT_EQ(tool({"load", "-F", agent}).exitCode, 0);
    EXPECT_EQ(LaunchdJobs::overrideDisabled(Domain::user, "com.example.agent"), true) << "-F alone records nothing";
    // Unloading what is not loaded leaves the store as it was.
    ASSERT_EQ(tool({"unload", daemon}).exitCode, 0);
    // The first unload removed the daemon; this one finds nothing to remove and still has to
    // succeed.
    ASSERT_EQ(tool({"unload", daemon}).exitCode, 0);
    EXPECT_TRUE(labels(Domain::system).isEmpty());

    // The stores' folders hold the stores and nothing the tool used on the way (no lock files).
    QStringList strays;
    // Looks in the folders of both stores, hidden files included, as a lock file could have a name
    // that starts with a dot.
    for (const QString &folder : {LaunchdJobs::standInFilePath(Domain::user), LaunchdJobs::standInFilePath(Domain::system)}) {
        const QDir dir = QFileInfo(folder).absoluteDir();
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            if (name.endsWith(QStringLiteral(".lock")))
                strays.append(dir.filePath(name));
    }
    EXPECT_TRUE(strays.isEmpty()) << strays.join(QLatin1Char(' ')).toStdString();
}

TEST_F(LaunchctlToolTest, AJobSwitchedOffAndOnAgainComesBackAsItWas)
{
    // Stores of several sizes, written by another program (binary, which the tool never writes),
    // each job with its running instance and keys of its own, with or without an overrides file:
    // some agents switched off and on again, in any order, give the very same files and leave
    // nothing beside them; a job loaded meanwhile stays, and each switched job still goes back at
    // its place among the others with every key it had; a job file changed meanwhile loads anew.
    using Domain = LaunchdJobs::Domain;
    const QString agents = home() + QStringLiteral("/Library/LaunchAgents/");
    // The seed fixes all the random choices of a round, and the trace shows it, so a failing round
    // can be run again by its number.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        // Clears the store's folder and the job files of the round before, so that what is checked
        // at the end comes from this round alone.
        QDir(QFileInfo(LaunchdJobs::standInFilePath(Domain::user)).path()).removeRecursively();
        QDir(agents).removeRecursively();
        // Gives one to six jobs.
        const int count = 1 + int(random.bounded(6));
        QVariantList loaded;
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString label = QStringLiteral("com.example.agent%1").arg(i);
            QVariantMap plist{{"Label", label}, {"ProgramArguments", QVariantList{QStringLiteral("/Applications/A%1.app/x").arg(i)}}};
            if (random.bounded(2))
                plist.insert("KeepAlive", true);
            files.append(writeJob(agents + label + QStringLiteral(".plist"), plist));
            // The PID is only in the loaded entry and not in the job file. If it is there again
            // after the round, the entry was put back from its parked record and not built anew
            // from the file.
            QVariantMap job{{"Label", label}, {"PID", qint64(400 + i)}, {"ProgramArguments", plist.value("ProgramArguments")}};
            // Another key that only the loaded entry has, present in some jobs and not in others.
            if (random.bounded(2))
                job.insert("LimitLoadToSessionType", QStringLiteral("Aqua"));
            loaded.append(job);
        }
        ASSERT_TRUE(QDir().mkpath(QFileInfo(LaunchdJobs::standInFilePath(Domain::user)).path()));
        // The store is binary on purpose: writing it in another format would lose the format even
        // with equal contents, and the comparison of bytes would show it.
        ASSERT_TRUE(PropertyList::writeFile(LaunchdJobs::standInFilePath(Domain::user), loaded, PropertyList::Format::Binary).ok());
        const bool hadOverrides = random.bounded(2);
        // The record is about a job outside this round, so it has to stay while the tool adds and
        // removes its own records.
        if (hadOverrides)
            ASSERT_TRUE(PropertyList::writeFile(LaunchdJobs::overridesFilePath(Domain::user),
                                                QVariantMap{{"com.example.other", QVariantMap{{"Disabled", true}}}},
                                                PropertyList::Format::Binary)
                            .ok());
        const QByteArray store = test::readFile(LaunchdJobs::standInFilePath(Domain::user));
        const QByteArray overrides = hadOverrides ? test::readFile(LaunchdJobs::overridesFilePath(Domain::user)) : QByteArray();

        QList<int> switched;
        // The first job is always taken, as the list is still empty then; each later one is taken
        // with a chance of one in three. So at least one job is switched in every round.
        for (int i = 0; i < count; ++i)
            if (switched.isEmpty() || random.bounded(3) == 0)
                switched.append(i);
        std::shuffle(switched.begin(), switched.end(), std::mt19937(seed));
        for (const int i : switched)
            ASSERT_EQ(tool({"unload", "-w", "-F", files.at(i)}).exitCode, 0);
        const int kind = int(random.bounded(4)); // 0, 1: nothing else; 2: a job loaded meanwhile; 3: a file changed
        // Taken before the second shuffle, so it keeps naming the same job when the order changes.
        // The list is never empty here, and -1 matches no job.
        const int changed = kind == 3 ? switched.first() : -1;
        if (kind == 2)
            ASSERT_EQ(tool({"load", "-w", writeJob(agents + "late.plist", {{"Label", "com.example.late"}})}).exitCode, 0);
        // The same label in the same file, but with other contents than when the job was switched
        // off, so its parked record no longer fits.
        if (kind == 3)
            writeJob(files.at(changed), {{"Label", QStringLiteral("com.example.agent%1").arg(changed)}, {"Program", "/y"}});
        // Another seed than for switching off, so the jobs usually come back in a different order.
        // Putting each one at its place must not depend on that order.
        std::shuffle(switched.begin(), switched.end(), std::mt19937(seed + 100));
        for (const int i : switched)
            ASSERT_EQ(tool({"load", "-w", "-F", files.at(i)}).exitCode, 0);

        // Every parked job has been loaded again by now, so the file has no record left to hold
        // and has to be gone.
        EXPECT_FALSE(QFileInfo::exists(LaunchdJobs::parkedJobsFilePath(Domain::user))) << "nothing left beside the store";
        const QVariantList now = LaunchdJobs::jobDictionaries(Domain::user);
        if (kind < 2) {
            EXPECT_EQ(test::readFile(LaunchdJobs::standInFilePath(Domain::user)), store) << "the very same store";
            // Each load with -w could have left a "not disabled" record behind. A file that did
            // not exist before has to be gone again, and one that did has to have its old bytes.
            EXPECT_EQ(QFileInfo::exists(LaunchdJobs::overridesFilePath(Domain::user)), hadOverrides) << "no overrides file left";
            if (hadOverrides)
                EXPECT_EQ(test::readFile(LaunchdJobs::overridesFilePath(Domain::user)), overrides) << "the very same overrides";
            // Equal bytes already cover the order and the keys, which the rest of the round checks
            // one by one.
            continue;
        }
        // The others in their order, each with every key it had; a changed job file loaded anew.
        QVariantList others;
        QVariantList expected;
        for (const QVariant &job : now) {
            const QString label = job.toMap().value("Label").toString();
            // The late job was not there at the start, so it is left out of the comparison; it
            // only must not move the others.
            if (label == QStringLiteral("com.example.late"))
                continue;
            if (changed >= 0 && label == QStringLiteral("com.example.agent%1").arg(changed)) {
                EXPECT_EQ(job.toMap().value("Program"), QStringLiteral("/y")) << "a changed job file loads anew";
                // The old PID belonged to the entry made from the earlier contents, so an entry
                // loaded anew must not carry it.
                EXPECT_FALSE(job.toMap().contains("PID"));
                continue;
            }
            others.append(job);
        }
        // What should remain is the list from the start without the changed job. With three jobs
        // and job 1 changed, these are jobs 0 and 2 in that order.
        for (int i = 0; i < count; ++i)
            if (i != changed)
                expected.append(loaded.at(i));
        EXPECT_EQ(others, expected) << "every job at its place with every key it had";
        // A job put back from its record has no override, as it had none before. The changed job
        // was loaded like a new one, so its -w leaves a record with the value false.
        for (const int i : switched)
            EXPECT_EQ(LaunchdJobs::overrideDisabled(Domain::user, QStringLiteral("com.example.agent%1").arg(i)),
                      i == changed ? std::optional<bool>(false) : std::optional<bool>())
                << "the override of " << i << " as it was";
    }
    // A job switched off whose file then went keeps its record through another job's switch; a
    // file of its label that is another job's replaces the record when switched off.
    const QString gone = writeJob(agents + QStringLiteral("gone.plist"), {{"Label", "com.example.gone"}});
    const QString other = writeJob(agents + QStringLiteral("other.plist"), {{"Label", "com.example.other"}});
    ASSERT_EQ(tool({"load", "-w", gone}).exitCode, 0);
    ASSERT_EQ(tool({"unload", "-w", gone}).exitCode, 0);
    // From here on the parked record has no job file behind it, which must not be taken as a
    // reason to drop it.
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_EQ(tool({"load", "-w", other}).exitCode, 0);
    // Without a parked file this gives an empty list, so a lost record shows as a failed
    // comparison and not as a failed read.
    const auto parkedLabels = [] {
        return PropertyList::readDictionaryFile(LaunchdJobs::parkedJobsFilePath(Domain::user)).valueOr(QVariantMap()).keys();
    };
    EXPECT_EQ(parkedLabels(), QStringList({"com.example.gone"}));
    // Has the label of the parked job but another path and program.
    const QString renamed = writeJob(agents + QStringLiteral("renamed.plist"), {{"Label", "com.example.gone"}, {"Program", "/z"}});
    ASSERT_EQ(tool({"load", "-w", renamed}).exitCode, 0);
    ASSERT_EQ(tool({"unload", "-w", renamed}).exitCode, 0);
    // There is one record for a label; its JobFile now has to name the renamed file, not the
    // deleted one.
    EXPECT_EQ(PropertyList::readDictionaryFile(LaunchdJobs::parkedJobsFilePath(Domain::user))
                  .valueOr(QVariantMap())
                  .value("com.example.gone")
                  .toMap()
                  .value("JobFile"),
              renamed);
}

// Each row leaves a job parked without its file while the tool works on another job, then brings
// everything back. The checks after the steps are the same for all rows.
TEST_F(LaunchctlToolTest, ASwitchChangesOnlyItsOwnJobsRecords)
{
    // The suite's helper, switched off through a job written for it that goes once unloaded (as
    // a login item's is), and agents whose files a removal took to the Trash: switching another
    // job, or loading one restored file, leaves every other record as it was, and each job then
    // comes back as it was (its running instance, its keys, its place).
    using Domain = LaunchdJobs::Domain;
    const QString agents = home() + QStringLiteral("/Library/LaunchAgents/");
    // Not one of the agents' folders, but inside the home, so the job belongs to the user domain
    // all the same.
    const QString helperJob = home() + QStringLiteral("/Library/Caches/com.quillory.PurgoHelper.plist");
    const QString trash = home() + QStringLiteral("/.Trash/");
    ASSERT_TRUE(QDir().mkpath(trash));
    const QVariantMap helperPlist{{"Label", "com.quillory.PurgoHelper"}, {"ProgramArguments", QVariantList{"/Applications/Purgo.app/h"}}};
    const QVariantMap aPlist{{"Label", "com.example.a"}, {"Program", "/a"}};
    const QVariantMap bPlist{{"Label", "com.example.b"}, {"Program", "/b"}};
    const QVariantMap cPlist{{"Label", "com.example.c"}, {"Program", "/c"}};
    // The PIDs and the helper's session key are in no job file, so only the parked records can
    // give them back. The order of the four entries is part of what is compared.
    const QVariantList loaded{QVariantMap{{"Label", "com.quillory.PurgoHelper"}, {"PID", 401}, {"LimitLoadToSessionType", "Aqua"}},
                              QVariantMap{{"Label", "com.example.a"}, {"PID", 402}, {"Program", "/a"}},
                              QVariantMap{{"Label", "com.example.b"}, {"PID", 403}, {"Program", "/b"}},
                              QVariantMap{{"Label", "com.example.c"}, {"PID", 404}, {"Program", "/c"}}};
    // Brings the store and the agents' files back to the same start for each row. It removes the
    // whole folder of the store, so that no record of the row before is left in it.
    const auto reset = [&] {
        QDir(QFileInfo(LaunchdJobs::standInFilePath(Domain::user)).path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(LaunchdJobs::standInFilePath(Domain::user)).path()));
        ASSERT_TRUE(PropertyList::writeFile(LaunchdJobs::standInFilePath(Domain::user), loaded, PropertyList::Format::Binary).ok());
        writeJob(agents + "a.plist", aPlist);
        writeJob(agents + "b.plist", bPlist);
        writeJob(agents + "c.plist", cPlist);
    };
    const auto parkedLabels = [] {
        return PropertyList::readDictionaryFile(LaunchdJobs::parkedJobsFilePath(Domain::user)).valueOr(QVariantMap()).keys();
    };
    // The ASSERT leaves only this lambda, so the steps after a failed move still run and report
    // failures of their own.
    const auto moveTo = [](const QString &from, const QString &to) { ASSERT_TRUE(QFile::rename(from, to)) << from.toStdString(); };

    struct Row
    {
        const char *name;
        std::function<void()> steps;
    };
    const std::vector<Row> rows = {
        {"the helper's job gone while another agent is switched off and on",
         [&] {
             ASSERT_EQ(tool({"unload", "-w", writeJob(helperJob, helperPlist)}).exitCode, 0);
             // The helper's record has to survive without its file while agent a is switched off
             // and on.
             ASSERT_TRUE(QFile::remove(helperJob));
             ASSERT_EQ(tool({"unload", "-w", "-F", agents + "a.plist"}).exitCode, 0);
             ASSERT_EQ(tool({"load", "-w", "-F", agents + "a.plist"}).exitCode, 0);
             // Agent a's own record is used up by its load, so the helper's is the only one left.
             EXPECT_EQ(parkedLabels(), QStringList({"com.quillory.PurgoHelper"})) << "the helper's record is still there";
             // Writes the job file again with the same contents at the same path, so the record
             // still fits and the helper returns to the first place with PID 401.
             ASSERT_EQ(tool({"load", "-w", writeJob(helperJob, helperPlist)}).exitCode, 0);
         }},
        {"two agents removed, then restored one after the other",
         [&] {
             ASSERT_EQ(tool({"unload", "-w", "-F", agents + "b.plist"}).exitCode, 0);
             moveTo(agents + "b.plist", trash + "b.plist");
             // Switching c off happens while b is parked and its file lies in the Trash, so this
             // write of the parked records has to keep b's.
             ASSERT_EQ(tool({"unload", "-w", "-F", agents + "c.plist"}).exitCode, 0);
             moveTo(agents + "c.plist", trash + "c.plist");
             moveTo(trash + "c.plist", agents + "c.plist");
             // Agent c comes back first, although b stood before it in the store. Later b has to
             // go between a and c and not to the end.
             ASSERT_EQ(tool({"load", "-w", "-F", agents + "c.plist"}).exitCode, 0);
             EXPECT_EQ(parkedLabels(), QStringList({"com.example.b"})) << "the other removed agent's record is still there";
             moveTo(trash + "b.plist", agents + "b.plist");
             ASSERT_EQ(tool({"load", "-w", "-F", agents + "b.plist"}).exitCode, 0);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        const QByteArray store = test::readFile(LaunchdJobs::standInFilePath(Domain::user));
        row.steps();
        // Compares all entries with their order and keys; the comparison of bytes after it adds
        // the format of the file.
        EXPECT_EQ(LaunchdJobs::jobDictionaries(Domain::user), loaded) << "every job back as it was, at its place";
        EXPECT_EQ(test::readFile(LaunchdJobs::standInFilePath(Domain::user)), store);
        EXPECT_FALSE(QFileInfo::exists(LaunchdJobs::parkedJobsFilePath(Domain::user)));
        // No overrides file existed at the start of the row, so none may be left by the -w flags.
        EXPECT_FALSE(QFileInfo::exists(LaunchdJobs::overridesFilePath(Domain::user)));
    }
}

// Exit status 1 stands for a path the tool refuses or cannot read, 2 for a command line it does
// not understand.
TEST_F(LaunchctlToolTest, RefusesWhatIsNoJobFileAndAWrongCommandLine)
{
    const QString noLabel = writeJob(home() + QStringLiteral("/Library/LaunchAgents/nolabel.plist"), {{"Program", "/x"}});
    const QString good = writeJob(home() + QStringLiteral("/Library/LaunchAgents/good.plist"), {{"Label", "com.example.good"}});
    const QString link = home() + QStringLiteral("/Library/LaunchAgents/link.plist");
    // The link leads to a valid job file, so the refusal has to come from its being a link.
    ASSERT_TRUE(QFile::link(good, link));
    const QString folder = home() + QStringLiteral("/Library/LaunchAgents/folder.plist");
    ASSERT_TRUE(QDir().mkpath(folder));
    test::writeFile(home() + QStringLiteral("/Library/LaunchAgents/text.plist"), "not a property list");

    // The relative path has the name of a file that exists among the agents, and the last rows use
    // the valid job or none at all, so each row has one reason to fail.
    const struct
    {
        const char *name;
        QStringList arguments;
        int status;
    } rows[] = {
        {"no label", {"load", "-w", noLabel}, 1},
        {"a link", {"load", "-w", link}, 1},
        {"a folder", {"load", "-w", folder}, 1},
        {"not a property list", {"unload", home() + "/Library/LaunchAgents/text.plist"}, 1},
        {"missing", {"load", home() + "/Library/LaunchAgents/none.plist"}, 1},
        {"relative", {"load", "good.plist"}, 1},
        {"unknown verb", {"start", good}, 2},
        {"unknown flag", {"load", "-x", good}, 2},
        {"no path", {"unload", "-w"}, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tool(row.arguments).exitCode, row.status);
    }
    // Two of the rows named the valid job with a wrong verb or flag; that it is not loaded shows
    // that the command line is checked before any file is handled.
    EXPECT_TRUE(labels(LaunchdJobs::Domain::user).isEmpty());
    // One bad path among good ones fails the call; the good ones are done.
    EXPECT_EQ(tool({"load", noLabel, good}).exitCode, 1);
    // The file without a label came first in that call, so the tool has to go on after a failure
    // and still return 1 at the end.
    EXPECT_EQ(labels(LaunchdJobs::Domain::user), QStringList({"com.example.good"}));
}

} // namespace
} // namespace purgo::platform
