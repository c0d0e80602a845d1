/*
 * Checks the two logs that `UpdatesLogger` keeps: a scan report built as text on request, and a
 * process log written to a file for each run. Process statuses are not written at once; they
 * gather until the clock has moved on, then go out in one write. The tests therefore log, advance
 * the manual clock, call `waitForWrites()` and only then read the file. Expected texts are
 * compared in full, so a change of wording or line breaks in either log shows up here.
 */
#include "platform/Clock.h"
#include "engine/updates-discovery/UpdatesLogger.h"

#include "engine/updates-core/ApplicationUpdate.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using ScanLog = UpdatesScanLogType;

// The marker text keeps a file that cannot be opened apart from one that is empty.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// The versions 1.0 and 1.1 come back in the process log as "Updated from 1.0 to 1.1".
UpdaterItemPtr updateOf(const QString &name)
{
    return ApplicationUpdate::make({.path = QStringLiteral("/Applications/") + name + QStringLiteral(".app"),
                                    .bundleID = QStringLiteral("com.example.") + name,
                                    .type = UpdaterItemType::sparkle,
                                    .currentVersion = QStringLiteral("1.0"),
                                    .updateVersion = QStringLiteral("1.1")});
}

TEST(UpdateLogsTest, ScanReportGroupsTheLatestOutcomeOfEveryPath)
{
    // No folder is given, as this test looks only at the report. All five headings appear even
    // when nothing has been logged.
    auto logger = UpdatesLogger::make(std::optional<QString>());
    EXPECT_EQ(logger->buildScanReport(),
              QStringLiteral("Searching:\n\n\nFound update:\n\n\nUp to date:\n\n\nCan't find update:\n\n\nSkip list:\n"));

    // A.app is logged twice and must show only under its later outcome; B.app has no second result
    // and stays under "Searching".
    logger->logScanResult(ScanLog::willSearch(), QStringLiteral("/A.app"));
    logger->logScanResult(ScanLog::found(QStringLiteral("2.0 (20)"), QStringLiteral("1.0 (10)")), QStringLiteral("/A.app"));
    logger->logScanResult(ScanLog::willSearch(), QStringLiteral("/B.app"));
    logger->logScanResult(ScanLog::noUpdates(QStringLiteral("?")), QStringLiteral("/C.app"));
    // Without an underlying error the report puts "?" where its message would stand.
    logger->logScanResult(ScanLog::failed(UpdaterReaderError::failedLoadData(std::nullopt)), QStringLiteral("/D.app"));
    logger->logScanResult(ScanLog::skipList(), QStringLiteral("/E.app"));
    EXPECT_EQ(logger->buildScanReport(),
              QStringLiteral("Searching:\n/B.app : Loading..\n\n\nFound update:\n/A.app : New version: 2.0 (20), Installed version: 1.0 (10)\n"
                             "\n\nUp to date:\n/C.app : Installed version: ?\n\n\nCan't find update:\n/D.app : Failed load data: ?\n"
                             "\n\nSkip list:\n/E.app : \n"));
    logger->resetScanLogs();
    EXPECT_FALSE(logger->buildScanReport().contains(QStringLiteral("/A.app")));

    struct Row { UpdaterReaderError error; QString text; };
    // An underlying error contributes its message, and the last two kinds have a fixed text.
    const Row rows[] = {
        {UpdaterReaderError::failedLoadData(platform::Error(QStringLiteral("net"), 1, QStringLiteral("timed out"))), QStringLiteral("Failed load data: timed out")},
        {UpdaterReaderError::undefinedError(QStringLiteral("x")), QStringLiteral("Undefined error: x")},
        {UpdaterReaderError(UpdaterReaderError::Kind::testFlightApp), QStringLiteral("Testflight app")},
        {UpdaterReaderError(UpdaterReaderError::Kind::invalidSUFeedURL), QStringLiteral("Invallid SUFeedURL parameter")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(updaterReaderErrorDescription(row.error), row.text);
}

TEST(UpdateLogsTest, ProcessLogKeepsFirstDateAndLatestStatusPerApplication)
{
    QTemporaryDir dir;
    // The subfolder is not created here, so the first write can succeed only if logging creates
    // it.
    const QString folder = dir.path() + QStringLiteral("/Updated");
    auto clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc()));
    auto logger = UpdatesLogger::make(std::optional<QString>(folder), clock);

    // Before any run the file is named by the seconds of construction, ending ".log".
    logger->logProcessStatus(UpdateLogStatus::started(), updateOf(QStringLiteral("Early")));
    // Advancing the clock makes the pending write due, and `waitForWrites()` then blocks until it
    // is done. Reading the file without both steps could come too early.
    clock->advance(100);
    logger->waitForWrites();
    // 1772600767 is 2026-03-04 05:06:07 UTC in seconds since 1970, the time the clock had when the
    // logger was made.
    EXPECT_EQ(QFileInfo(logger->currentLogFilePath()).fileName(), QStringLiteral("1772600767.log"));

    logger->startProcessLog();
    const auto a = updateOf(QStringLiteral("A"));
    logger->logProcessStatus(UpdateLogStatus::started(), a);
    // Half of the step used elsewhere, so A's first status is still waiting when the next two
    // arrive.
    clock->advance(50);
    logger->logProcessStatus({UpdateLogStatus::Kind::startInstalling, QStringLiteral("x"), std::nullopt}, updateOf(QStringLiteral("B")));
    // The text passed to `updated` does not reach the file; the result line is built from the
    // item's own versions.
    logger->logProcessStatus(UpdateLogStatus::updated(QStringLiteral("ignored")), a);
    clock->advance(50); // one write for all three
    logger->waitForWrites();
    const QString first = logger->currentLogFilePath();
    EXPECT_EQ(first, folder + QStringLiteral("/2026-03-04 05:06:07.log"));
    // A has one entry although it was logged twice: the later status replaced the earlier one in
    // place, so A still stands before B.
    EXPECT_EQ(readText(first),
              QStringLiteral("Path: /Applications/A.app\nBundleID: com.example.A\nType: sparkle\nDate: 2026-03-04 05:06:07\n"
                             "Result: Updated from 1.0 to 1.1\n\n"
                             "Path: /Applications/B.app\nBundleID: com.example.B\nType: sparkle\nDate: 2026-03-04 05:06:07\n"
                             "Result: Started Installing....x\n\n"));

    // A status pending when the next run starts goes to the old run's file; the new run, in the
    // same second, gets a file of its own.
    logger->logProcessStatus(UpdateLogStatus::failed(std::nullopt), a);
    // Starting a run must not lose or move what is pending, so A's failure is looked for in the
    // first file below.
    logger->startProcessLog();
    logger->logProcessStatus(UpdateLogStatus::failed(UpdaterError(UpdaterError::Kind::CIDownloadFailed,
                                                                   platform::Error(QStringLiteral("net"), 42, QStringLiteral("lost")))),
                             updateOf(QStringLiteral("C")));
    clock->advance(100);
    logger->waitForWrites();
    EXPECT_TRUE(readText(first).contains(QStringLiteral("Result: Failed with error code: ?? Description: ??\n")));
    // The name goes down to the second only, so a second run within it gets " 2" before the
    // extension instead of writing over the first file.
    EXPECT_EQ(logger->currentLogFilePath(), folder + QStringLiteral("/2026-03-04 05:06:07 2.log"));
    // The code joins both levels, 911 for the kind and 42 for the underlying error, while the
    // description is the underlying message alone.
    EXPECT_TRUE(readText(logger->currentLogFilePath()).contains(QStringLiteral("Result: Failed with error code: 911|42 Description: lost\n")));
}

TEST(UpdateLogsTest, ErrorCodesOfUpdateErrors)
{
    using K = UpdaterError::Kind;
    struct Row { UpdaterError error; QString code; QString description; };
    // The part after the bar is the underlying error's code when there is one, as in 902|3.
    // Without one, some kinds have a number of their own there (911|111, 903|1) and others have no
    // bar at all (920, 917). The description falls back to the name of the kind, and brew's error
    // lines are joined with line breaks.
    const Row rows[] = {
        {UpdaterError(K::CIDownloadFailed), QStringLiteral("911|111"), QStringLiteral("CIDownloadFailed")},
        {UpdaterError(K::updateError, platform::Error(QStringLiteral("d"), 3, QStringLiteral("bad"))), QStringLiteral("902|3"), QStringLiteral("bad")},
        {UpdaterError(K::cantContinueUpdate), QStringLiteral("903|1"), QStringLiteral("cantContinueUpdate")},
        {UpdaterError(K::didNotFindBrewExecutable), QStringLiteral("920"), QStringLiteral("didNotFindBrewExecutable")},
        {UpdaterError::brewInstallationFailed({QStringLiteral("e1"), QStringLiteral("e2")}), QStringLiteral("917"), QStringLiteral("e1\ne2")},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.error.errorCodeText(), row.code);
        EXPECT_EQ(updaterErrorDescription(row.error), row.description);
    }
}

} // namespace
} // namespace purgo
