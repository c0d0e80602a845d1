/*
 * Runs the Homebrew update performer against a shell script that stands in for brew, inside a
 * folder tree made for each test. The fixture makes an application at 1.0, a Caskroom folder that
 * links to it and the script; a test then runs the performer and compares its events with the ones
 * expected. Script and logger work in step through files in a shared work folder: the script
 * prints a piece and waits until the logger has created the matching file. The cask must be added
 * before the script is written, because the script contains the cask's path, and the script must
 * be written before the performer is run.
 */
#include "engine/updates-performers/HomeBrewUpdatePerformer.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include "foundation/preferences/WrongRemoteVersionChecker.h"
#include "engine/homebrew/HomebrewManager.h"
#include "platform/UserDefaults.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <mutex>

using namespace purgo;
using purgo::test::processEventsFor;
using purgo::test::waitUntil;
using Kind = UpdaterError::Kind;

namespace {

/// Records the log; each output piece it sees is acknowledged with a file, so the fake brew
/// writes its next piece only after the performer has handled the last one.
class AckLogger final : public UpdateProcessLogger
{
public:
    explicit AckLogger(QString dir) : m_dir(std::move(dir)) {}
    void logProcessStatus(const UpdateLogStatus &status, const UpdaterItemPtr &) override
    {
        // The performer may report from a thread other than the one on which the test reads the
        // statuses.
        std::lock_guard guard(m_lock);
        statuses.push_back(status);
        // Only messages are counted, so the first piece creates "ack1", the second "ack2", which
        // are the names the script waits for. Counting other kinds of status would shift the
        // numbers and release the script too early.
        if (status.kind == UpdateLogStatus::Kind::message)
            QFile(m_dir + QStringLiteral("/ack%1").arg(++m_messages)).open(QIODevice::WriteOnly);
    }
    std::mutex m_lock;
    std::vector<UpdateLogStatus> statuses;

private:
    const QString m_dir;
    int m_messages = 0;
};

/// What the fake brew does after its output: keep, replace or remove the version folder, hang.
enum class After { keep, newVersion, removeVersion, hang };

// Holds the paths that the script, the cask and the performer share, and gathers the performer's
// events under a lock.
class HomeBrewPerformerTest : public purgo::test::UpdatesFixture
{
protected:
    void SetUp() override
    {
        UpdatesFixture::SetUp();
        m_app = makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("1.0"), QStringLiteral("1"));
        // The property list of 2.0 is prepared outside the bundle, so the script can "install" the
        // release with a plain copy.
        m_upgradedInfo = m_root + QStringLiteral("/Notes-2.0-Info.plist");
        ASSERT_TRUE(platform::PropertyList::writeFile(m_upgradedInfo,
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.notes")},
                                                                  {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.0")},
                                                                  {QStringLiteral("CFBundleVersion"), QStringLiteral("2")}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        m_work = m_root + QStringLiteral("/work");
        m_caskroom = m_root + QStringLiteral("/opt/homebrew/Caskroom");
        m_brew = m_root + QStringLiteral("/opt/homebrew/bin/brew");
        ASSERT_TRUE(QDir().mkpath(m_work));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_brew).path()));
        addCask(QStringLiteral("notes"));
    }
    void TearDown() override
    {
        // The manager is one shared object that outlives the fixture, so what it learned here has
        // to be undone. Waiting for the last scan keeps it from running on into the next test.
        HomebrewManager::shared().resetCaskroomQuery();
        UpdatesFixture::TearDown();
        HomebrewManager::shared().startScan(); // forgets this root's casks
        HomebrewManager::shared().waitForScans();
    }

    /// A cask folder `token`/1.0 that links to the application; the manager scans again.
    void addCask(const QString &token)
    {
        // The whole Caskroom goes first, so one cask exists at a time and a 2.0 folder left by an
        // earlier row cannot be mistaken for the current version.
        QDir(m_caskroom).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_caskroom + QLatin1Char('/') + token + QStringLiteral("/1.0")));
        ASSERT_TRUE(QFile::link(QStringLiteral("/Applications/Notes.app"),
                                m_caskroom + QLatin1Char('/') + token + QStringLiteral("/1.0/Notes.app")));
        // Kept for writeBrew, which builds the cask's path from it.
        m_token = token;
        HomebrewManager::shared().resetCaskroomQuery();
        HomebrewManager::shared().startScan();
        // Without the wait a performer could look up its cask before the scan has found it.
        HomebrewManager::shared().waitForScans();
    }

    /// Writes the fake brew: it records its arguments and pid, prints `chunks` one by one (each
    /// after the last was acknowledged), does `after`, then exits with `status`.
    void writeBrew(const QStringList &chunks, int status, After after)
    {
        // The arguments are written one per line, so a test can compare them exactly, and their
        // file also proves that the script ran. The pid is written before any output, so it can be
        // read as soon as the first piece has arrived.
        QString script = QStringLiteral("#!/bin/sh\nW='%1'\nprintf '%s\\n' \"$@\" > \"$W/args\"\necho $$ > \"$W/pid\"\n").arg(m_work);
        for (int i = 0; i < chunks.size(); ++i) {
            QString quoted = chunks[i];
            // A single quote cannot be escaped inside single quotes, so each one closes the text,
            // adds an escaped quote and opens the text again: it's becomes it'\''s.
            quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
            // Without the pause two pieces could arrive in a single read and count as one. The
            // loop gives up after 500 rounds of 0.01 seconds, about 5 seconds, so a missing
            // acknowledgement slows the script but does not block it.
            script += QStringLiteral("printf '%s' '%1'\nn=0; while [ ! -e \"$W/ack%2\" ] && [ $n -lt 500 ]; do sleep 0.01; n=$((n+1)); done\n")
                          .arg(quoted)
                          .arg(i + 1);
        }
        const QString cask = m_caskroom + QLatin1Char('/') + m_token;
        switch (after) {
        case After::keep: break;
        case After::newVersion:
            // The new release in the cask's folder, and the application stating it.
            script += QStringLiteral("mv '%1/1.0' '%1/2.0'\ncp '%2' '%3/Contents/Info.plist'\n").arg(cask, m_upgradedInfo, m_app);
            break;
        // The cask's folder stays but holds no version any more, so there is nothing to compare
        // after the run.
        case After::removeVersion: script += QStringLiteral("rm -rf '%1/1.0'\n").arg(cask); break;
        // Far longer than the tests want to wait: they expect the performer to end the script.
        case After::hang: script += QStringLiteral("sleep 60\n"); break;
        }
        script += QStringLiteral("exit %1\n").arg(status);
        QFile file(m_brew);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(script.toUtf8());
        file.close();
        // The owner's execute bit is what lets the performer launch the script; one test takes it
        // away again.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Files of an earlier run must go: an old "ack1" would release the script before its piece
        // was handled, and an old "args" would look as if brew had run.
        for (const QString &entry : QDir(m_work).entryList(QDir::Files))
            QFile::remove(m_work + QLatin1Char('/') + entry);
    }

    std::shared_ptr<HomeBrewUpdatePerformer> makePerformer(std::chrono::milliseconds limit = HomeBrewUpdatePerformer::DefaultTimeLimit)
    {
        // A new logger counts from zero, in step with the work folder that writeBrew has just
        // emptied. The events are cleared as well, so a test can run one performer after another.
        m_logger = std::make_shared<AckLogger>(m_work);
        {
            std::lock_guard guard(m_lock);
            m_events.clear();
        }
        return HomeBrewUpdatePerformer::make(ApplicationUpdate::make({.path = m_app, .bundleID = QStringLiteral("com.example.notes"),
                                                                      .type = UpdaterItemType::homebrew, .currentVersion = QStringLiteral("1.0"),
                                                                      .currentBuild = QStringLiteral("1"), .updateVersion = QStringLiteral("2.0"),
                                                                      .updateBuild = QStringLiteral("2")}),
                                             m_logger, limit);
    }
    void run(const std::shared_ptr<HomeBrewUpdatePerformer> &performer)
    {
        performer->update([this](const UpdatePerformerEvent &event) {
            std::lock_guard guard(m_lock);
            m_events.push_back(event);
        });
    }
    std::vector<UpdatePerformerEvent> events()
    {
        // The copy lets callers walk the events without holding the lock while more arrive.
        std::lock_guard guard(m_lock);
        return m_events;
    }
    std::vector<UpdatePerformerEvent> finals()
    {
        std::vector<UpdatePerformerEvent> out;
        // Picks the two kinds that end an update, in the order they came, so a surplus or
        // contradictory ending shows up.
        for (const auto &e : events())
            if (e.kind == UpdatePerformerEvent::Kind::failed || e.kind == UpdatePerformerEvent::Kind::successfullyUpdated)
                out.push_back(e);
        return out;
    }
    std::vector<double> progressSent()
    {
        std::vector<double> out;
        for (const auto &e : events())
            if (e.kind == UpdatePerformerEvent::Kind::progress)
                out.push_back(e.progress);
        return out;
    }
    /// Runs a performer to its one final event.
    UpdatePerformerEvent runToEnd(const std::shared_ptr<HomeBrewUpdatePerformer> &performer)
    {
        run(performer);
        EXPECT_TRUE(waitUntil([&] { return !finals().empty(); }));
        // Events are processed a little longer after the first ending, so that a wrong second one
        // would arrive in time to be counted.
        processEventsFor(30);
        EXPECT_EQ(finals().size(), 1u);
        // With no ending at all the check above has already failed; an empty event then stands in,
        // as there is no first element to return.
        return finals().empty() ? UpdatePerformerEvent{} : finals().front();
    }
    QString work(const QString &name) const { return m_work + QLatin1Char('/') + name; }

    QString m_app, m_upgradedInfo, m_work, m_caskroom, m_brew, m_token;
    std::shared_ptr<AckLogger> m_logger;
    std::mutex m_lock;
    std::vector<UpdatePerformerEvent> m_events;
};

// The progress expected after `count` plain pieces: a tenth for each, never above 0.9. For twelve
// pieces the values climb for nine steps and then stay at 0.9.
std::vector<double> tenths(int count)
{
    std::vector<double> out;
    double progress = 0.0;
    for (int i = 0; i < count; ++i) {
        // Adding step by step matters, because the lists are compared exactly: 0.1 added three
        // times gives 0.30000000000000004 and not 0.3.
        progress = std::min(progress + 0.1, 0.9);
        out.push_back(progress);
    }
    return out;
}

// Shows how exit status, output and version folder together decide the result. A piece that
// contains "error" in any letter case fails the update, even beside a success message; without
// one, a new version folder means success even when brew reported none.
TEST_F(HomeBrewPerformerTest, OutcomesFromStatusOutputAndVersionFolder)
{
    const UpdatePerformerEvent updated = UpdatePerformerEvent::successfullyUpdated(QStringLiteral("2.0"));
    // The failure carries the error pieces as printed, line end included; the silent row expects
    // an empty list.
    auto failedWith = [](QStringList errors) { return UpdatePerformerEvent::failed(UpdaterError::brewInstallationFailed(std::move(errors))); };
    struct Row
    {
        const char *name;
        QStringList chunks;
        int status;
        After after;
        UpdatePerformerEvent expected;
        // Pieces that report an error or a success add nothing here. "upgraded to a new folder"
        // prints two pieces but expects the single value 0.1, from its "Downloading" line.
        std::vector<double> progress;
        // Whether the run should leave a value in the preferences under the key for this bundle
        // identifier.
        bool versionChecked = false;
    };
    // Twelve pieces are enough to reach the limit of 0.9 and stay on it for a few more.
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("==> step %1\n").arg(i);
    const Row rows[] = {
        {"error then status 1", {QStringLiteral("Error: Download failed\n")}, 1, After::keep, failedWith({QStringLiteral("Error: Download failed\n")}), {}},
        {"upgraded to a new folder", {QStringLiteral("==> Downloading\n"), QStringLiteral("notes was successfully upgraded!\n")}, 0,
         After::newVersion, updated, {0.1}},
        // Brew says there is nothing to do while the application states 1.0: the offer is not installed.
        {"already installed, folder unchanged", {QStringLiteral("Warning: latest version is already installed\n")}, 0, After::keep,
         UpdatePerformerEvent::failed(UpdaterError(
             Kind::updateError, platform::Error::platform(platform::Error::InvalidData,
                                                          QStringLiteral("The application still states version 1.0 (1) after the update to 2.0")))),
         {}, true},
        {"error in any case beats success", {QStringLiteral("eRRoR: notes was successfully upgraded\n")}, 0, After::keep,
         failedWith({QStringLiteral("eRRoR: notes was successfully upgraded\n")}), {}},
        {"a later error clears success", {QStringLiteral("notes was successfully upgraded\n"), QStringLiteral("ERROR: link\n")}, 0,
         After::keep, failedWith({QStringLiteral("ERROR: link\n")}), {}},
        {"silent, folder unchanged", {}, 0, After::keep, failedWith({}), {}},
        {"twelve plain pieces", twelve, 0, After::newVersion, updated, tenths(12)},
        {"version folder vanished", {QStringLiteral("notes was successfully upgraded\n")}, 0, After::removeVersion,
         UpdatePerformerEvent::failed(UpdaterError(Kind::failedToReasCaskInformation)), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // An earlier row may have put 2.0 into the application and renamed or removed the version
        // folder, so both are made anew at 1.0.
        makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("1.0"), QStringLiteral("1"));
        addCask(QStringLiteral("notes"));
        // Removed before the run, so a value found afterwards can only come from this row.
        platform::UserDefaults::standard()->remove(WrongRemoteVersionChecker::keyForBundleIdentifier(QStringLiteral("com.example.notes")));
        writeBrew(row.chunks, row.status, row.after);
        const UpdatePerformerEvent final = runToEnd(makePerformer());
        EXPECT_EQ(final, row.expected);
        EXPECT_EQ(progressSent(), row.progress);
        QFile args(work(QStringLiteral("args")));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        // Three lines mean three separate arguments, with the cask's token as the last.
        EXPECT_EQ(args.readAll(), QByteArray("upgrade\n--cask\nnotes\n"));
        EXPECT_EQ(platform::UserDefaults::standard()
                      ->value(WrongRemoteVersionChecker::keyForBundleIdentifier(QStringLiteral("com.example.notes")))
                      .isValid(),
                  row.versionChecked)
            << "the post-installation check runs only when the folder kept its version";
        std::lock_guard guard(m_logger->m_lock);
        const auto messages = std::count_if(m_logger->statuses.begin(), m_logger->statuses.end(),
                                            [](const UpdateLogStatus &s) { return s.kind == UpdateLogStatus::Kind::message; });
        EXPECT_EQ(messages, row.chunks.size()) << "every piece is logged";
    }
}

// Each row must fail before brew starts. The script would report success and install 2.0 if it
// ran, so neither the result nor the missing "args" file could come about by chance.
TEST_F(HomeBrewPerformerTest, RefusalsBeforeBrewRuns)
{
    struct Row
    {
        const char *name;
        QString token; // the Caskroom folder name; empty: no cask links to the application
        bool brewPresent;
        Kind expected;
    };
    // The token ends up as an argument of "upgrade --cask", where one that starts with a dash
    // would be read as an option. Each refused token gives the same error as having no cask at
    // all.
    const Row rows[] = {
        {"no brew", QStringLiteral("notes"), false, Kind::didNotFindBrewExecutable},
        {"no cask token", QString(), true, Kind::failedToReasCaskInformation},
        {"option-like token", QStringLiteral("--force"), true, Kind::failedToReasCaskInformation},
        {"dash token", QStringLiteral("-n"), true, Kind::failedToReasCaskInformation},
        {"upper-case token", QStringLiteral("Notes"), true, Kind::failedToReasCaskInformation},
        {"token with a space", QStringLiteral("notes x"), true, Kind::failedToReasCaskInformation},
        {"token with a semicolon", QStringLiteral("notes;id"), true, Kind::failedToReasCaskInformation},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.token.isEmpty()) {
            // The cask is first made in the usual way and then loses its link, which leaves a
            // folder that belongs to no application. The second scan makes the manager drop the
            // link it has just found.
            addCask(QStringLiteral("other"));
            QFile::remove(m_caskroom + QStringLiteral("/other/1.0/Notes.app"));
            HomebrewManager::shared().startScan();
            HomebrewManager::shared().waitForScans();
        } else {
            addCask(row.token);
        }
        writeBrew({QStringLiteral("notes was successfully upgraded\n")}, 0, After::newVersion);
        // This has to follow writeBrew, which creates the file.
        if (!row.brewPresent)
            QFile::remove(m_brew);
        const UpdatePerformerEvent final = runToEnd(makePerformer());
        EXPECT_EQ(final, UpdatePerformerEvent::failed(UpdaterError(row.expected)));
        EXPECT_FALSE(QFile::exists(work(QStringLiteral("args")))) << "brew never ran";
    }
    // The other side of the refusals: digits, dashes, "@", dots, "+" and "_" inside a token are
    // accepted.
    EXPECT_TRUE(HomeBrewUpdatePerformer::isCaskToken(QStringLiteral("font-fira-code@3.1+x_y.z")));
}

TEST_F(HomeBrewPerformerTest, BrewThatCannotBeLaunched)
{
    writeBrew({}, 0, After::keep);
    // The file is still there but cannot be executed, so the expected error is that of a failed
    // script and not that of a missing brew.
    QFile(m_brew).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const UpdatePerformerEvent final = runToEnd(makePerformer());
    ASSERT_TRUE(final.error);
    EXPECT_EQ(final.error->kind(), Kind::caskUpgradeScriptFailed);
    EXPECT_TRUE(final.error->error());
}

TEST_F(HomeBrewPerformerTest, StopEndsBrewWithOneCancelledEvent)
{
    writeBrew({QStringLiteral("==> Downloading\n")}, 0, After::hang);
    auto performer = makePerformer();
    // The run does not return while brew is going, so it gets its own thread and the test can call
    // stop meanwhile.
    std::thread worker([&] { run(performer); });
    // The first progress value proves that the script is running and has already written its pid.
    ASSERT_TRUE(waitUntil([&] { return !progressSent().empty(); }));
    QFile pidFile(work(QStringLiteral("pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const QString pid = QString::fromLatin1(pidFile.readAll()).trimmed();
    performer->stop();
    // A second stop must not add a second final event.
    performer->stop();
    worker.join(); // brew was ended, so the run returned
    processEventsFor(50);
    EXPECT_EQ(finals(), (std::vector{UpdatePerformerEvent::failed(UpdaterError(Kind::cancelled))}));
    // An ended process keeps its entry until its parent has collected it, so the entry's
    // disappearance shows that brew was both ended and waited for.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline")); }));
    // Hands a piece straight to the performer, as if output had still been on its way when the
    // stop came.
    performer->handleOutput(QStringLiteral("late piece"));
    processEventsFor(30);
    EXPECT_EQ(progressSent(), (std::vector{0.1})) << "pieces after the stop are ignored";
}

// The limit is 300 milliseconds while the script sleeps for 60 seconds. Running out of time counts
// as a failed script, not as a cancellation, and the inner error carries the performer's own
// domain.
TEST_F(HomeBrewPerformerTest, HungBrewIsStoppedAtTheTimeLimit)
{
    writeBrew({QStringLiteral("==> Downloading\n")}, 0, After::hang);
    const UpdatePerformerEvent final = runToEnd(makePerformer(std::chrono::milliseconds(300)));
    ASSERT_TRUE(final.error);
    EXPECT_EQ(final.error->kind(), Kind::caskUpgradeScriptFailed);
    ASSERT_TRUE(final.error->error());
    EXPECT_EQ(final.error->error()->domain(), HomeBrewUpdatePerformer::Domain);
}

} // namespace
