// The program as a user meets it, end to end: each case runs `runPurgo` on a demo tree of its own
// in a process of its own (`purgo-test-program`), driven through its windows and its main menu.
#include "platform/ProcessRunner.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace purgo {
namespace {

struct ProgramCase
{
    const char *name;
    /// What the case's program writes when it ends as it should.
    const char *ending;

    friend void PrintTo(const ProgramCase &programCase, std::ostream *out) { *out << programCase.name; }
};

class ProgramEndToEndTest : public ::testing::TestWithParam<ProgramCase>
{
};

// decline: a fresh home shows the privacy policy with only Quit enabled and no main window;
// declining ends the program with 0 before any main window exists.
// accept: accepting stores the acceptance, the main window shows the scanned list and the menu
// opens up once the start-up alerts are over; Quit ends with 0.
// guide: with the home's mail folder empty (no full disk access) accepting the policy shows the
// access guide alone, no main window and only Quit enabled; its "Use with Limited Access" leads to
// the main window with the access warning, whose "Proceed with notifications" leads to the scanned list.
// held: a first start handed a message of the Trash monitor shows the privacy policy alone: no
// request window, no main window, no scan, only Quit enabled, and a second message handed over
// waits too; Return accepts, the request window shows the first message with the second waiting,
// no main window opens, and Quit ends with 0.
// menu: with the policy accepted earlier the main window opens at once; the menu drives each
// screen of the View menu (its check mark following), Open With, Expert Mode there and back, Select All and
// Deselect All, Rescan, Create Report (its save panel answered, the archive written), Preferences
// (which lock the View menu), Removal History, Hide (every window put away) and
// opening the program again (its main window back), then Quit.
// watcher: a start whose only document is a message of the Trash monitor shows only the request
// window with the message's paths; a second message opened through the channel waits; Remove
// moves the offered files to the home's Trash and leaves the waiting ones; the close button asks the scan
// question, whose Yes opens the main window with the waiting request shown; Quit ends with 0.
// move: Remove in an application's review offers the move to the Applications folder; once the
// copy is made and started (it finds this copy no longer taking requests), this copy closes the
// review panel and ends with 0 by itself.
// second: with the tree so deep in a long folder that the home's message folder cannot hold a
// socket's name, and no runtime folder, a second start of the program itself (no screenshot) hands
// over to the running copy and ends with 0 instead of running beside it; Quit ends with 0.
TEST_P(ProgramEndToEndTest, RunsTheCaseToItsEnd)
{
    const ProgramCase &programCase = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The program has a limit of its own for the whole case; this only stops a hung process.
    platform::ProcessOptions options;
    options.timeout = std::chrono::seconds(290);
    const platform::ProcessResult program = platform::ProcessRunner::run(
        QStringLiteral(PURGO_TEST_PROGRAM), {QString::fromLatin1(programCase.name), folder.filePath(QStringLiteral("demo-root"))}, options);
    ASSERT_FALSE(program.error) << program.error->message().toStdString();
    ASSERT_FALSE(program.timedOut) << "the program did not end";
    const QString out = QString::fromLocal8Bit(program.standardOutput);
    const QString err = QString::fromLocal8Bit(program.standardError);
    const QString both = out + QStringLiteral("\n--- standard error ---\n") + err.right(20000);
    EXPECT_EQ(program.exitStatus, platform::ProcessResult::ExitStatus::NormalExit) << both.toStdString();
    EXPECT_EQ(program.exitCode, 0) << both.toStdString();
    EXPECT_TRUE(out.contains(QString::fromLatin1(programCase.ending))) << both.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramEndToEndTest,
                         ::testing::Values(ProgramCase{"decline", "status 0, main window never made, every step taken"},
                                           ProgramCase{"accept", "status 0, main window made, every step taken"},
                                           ProgramCase{"guide", "status 0, main window made, every step taken"},
                                           ProgramCase{"held", "status 0, main window never made, every step taken"},
                                           ProgramCase{"menu", "status 0, main window made, every step taken"},
                                           ProgramCase{"watcher", "status 0, main window made, every step taken"},
                                           ProgramCase{"move", "status 0, main window made, every step taken"},
                                           ProgramCase{"second", "status 0, main window made, every step taken"}),
                         [](const ::testing::TestParamInfo<ProgramCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace purgo
