// Reading the log folder into sessions: each Trash entry's status on a fixture Trash (the row of
// a file still in the Trash whose place is taken reads "destination used", never "restored"),
// the version threshold of the size check, the size texts, session IDs without gaps, whether a
// session records only removals, the errors report, the scanner's folder cases and its queue.
#include "engine/history/log/HRFileManager.h"
#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/history/model/HRCustomLogs.h"
#include "engine/history/model/HRLogsScanner.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>

#include <atomic>
#include <mutex>

namespace purgo {
namespace {

using Reason = HRRestorationNotAvailableReason;

/// The real file service, except that measuring the paths in `failing` fails.
class FailingSizeFiles final : public HRFileManager
{
public:
    platform::Result<quint64> sizeOfPath(const std::optional<QString> &path) override { return m_real.sizeOfPath(path); }
    QList<QUrl> contentsOfDirectory(const QUrl &at) override { return m_real.contentsOfDirectory(at); }
    bool fileExists(const QUrl &at) override { return m_real.fileExists(at); }
    // Only this measurement can be made to fail. The other calls, sizeOfPath among them, go
    // straight to the real service, so the rest of a scan sees the true disk.
    platform::Result<quint64> size(const QUrl &of) override
    {
        // The lookup compares whole local path strings, so an entry matches only when it is
        // spelled just as the URL's local path.
        if (failing.contains(of.toLocalFile()))
            return platform::Error::platform(platform::Error::PermissionDenied, QStringLiteral("not readable"));
        return m_real.size(of);
    }
    void moveToTrash(const QUrl &url) override { m_real.moveToTrash(url); }

    // Local paths whose size cannot be read. There is no lock, so a test changes the list only
    // between scans, not while one may be reading it.
    QStringList failing;

private:
    HRFileManagerImpl m_real;
};

class HRLogsScannerTest : public test::LogFixture
{
protected:
    QString trash() const { return home() + QStringLiteral("/.Trash"); }

    /// A Trash entry of `bytes` bytes; its allocated size is what a measurement gives.
    QString trashFile(const QString &name, qint64 bytes)
    {
        const QString path = trash() + QLatin1Char('/') + name;
        test::writeFile(path, QByteArray(bytes, 'x'));
        return path;
    }
    // The expected sizes come from the real service and not from a literal, because allocated size
    // depends on the file system: a 10-byte file may take up a whole block. A failed measurement
    // reads as 0 here.
    static quint64 measured(const QString &path) { return HRFileManagerImpl().size(QUrl::fromLocalFile(path)).valueOr(0); }

    // The modification date and the directory flag are the same for each entry, so the tests built
    // on this differ only in the two paths and the size text.
    static HRRemovedFileItem entry(const QString &inTrash, const QString &original, const QString &size)
    {
        return HRRemovedFileItem{inTrash, original, size, QStringLiteral("2025-03-14 09:00:00 GMT+1"), QStringLiteral("0")};
    }
    // A decoded log as the builder takes it, made without a file on disk. The defaults give a
    // readable date, a file URL and version 8.6, so such a log yields a session and its sizes are
    // checked. An empty entry list still leaves one change, with no files in it.
    static HRDecodedRemoveLog decoded(const QList<HRRemovedFileItem> &entries, const QString &application = QStringLiteral("Purgo v8.6"),
                                      const QString &date = QStringLiteral("2025-03-14 09:26:53 GMT+1"),
                                      const QString &file = QStringLiteral("/logs/a.log"))
    {
        HRDecodedRemoveLog log;
        log.application = application;
        log.date = date;
        log.changes.insert(QStringLiteral("com.example.app"), HRChange{entries});
        log.logsFileURL = QUrl::fromLocalFile(file);
        return log;
    }
    // The session's file items in their own order. Custom records such as a Dock state share the
    // same list and are skipped, because the cast gives null for them.
    static QList<HRRemovalLogPtr> fileItems(const HRRemovalLogSessionPtr &session)
    {
        QList<HRRemovalLogPtr> items;
        for (const HRLogItemPtr &item : session->logs()) {
            if (auto file = std::dynamic_pointer_cast<HRRemovalLog>(item))
                items.append(file);
        }
        return items;
    }

    /// Writes a log file of one Trash entry into the log folder.
    void writeLog(const QString &name, const QString &inTrash, const QString &original, const QString &size)
    {
        // The keys are written out by hand instead of being taken from HRRemovedFileItem, so
        // reading such a file also tests the names used on disk.
        const QJsonObject file{{"path in trash", inTrash}, {"original path", original}, {"size", size},
                               {"date_mod", "2025-03-14 09:00:00 GMT+1"}, {"isDirectory", "0"}};
        // The nesting the decoder expects: changes, then the application's identifier, then "moved
        // to trash" with an array of files.
        const QJsonObject root{{"application", "Purgo v8.6"},
                               {"date", "2025-03-14 09:26:53 GMT+1"},
                               {"changes", QJsonObject{{"com.example.app", QJsonObject{{"moved to trash", QJsonArray{file}}}}}}};
        test::writeFile(logFolder() + QLatin1Char('/') + name, QJsonDocument(root).toJson());
    }

    // Runs one scan and blocks until its completion has been called. The result stays null if the
    // wait runs out, which is why callers check it before use. The wait is tested with EXPECT
    // because the ASSERT macros cannot be used in a function that returns a value.
    static HRLogScanningResultPtr scanAndWait(HRLogsScanner &scanner)
    {
        std::mutex lock;
        HRLogScanningResultPtr result;
        std::atomic_bool done = false;
        scanner.scan([&](const HRLogScanningResultPtr &r) {
            // The flag is set last and under the lock, so whoever sees it set will also find the
            // result stored.
            std::lock_guard guard(lock);
            result = r;
            done = true;
        });
        EXPECT_TRUE(test::waitUntil([&] { return done.load(); }));
        // Taking the lock again waits until the completion has released it. Without this the
        // function could return, and destroy the mutex, while the completion still holds it.
        std::lock_guard guard(lock);
        return result;
    }
};

TEST_F(HRLogsScannerTest, StatusOfEachTrashEntryOnAFixtureTrash)
{
    const QString places = home() + QStringLiteral("/Documents");
    QDir().mkpath(places);
    struct Row
    {
        const char *name;
        bool inTrash;
        bool placeTaken;
        bool oldLog;
        bool sizeMatches;
        HRRemovalLogStatus expected;
    };
    // The rows fix the order of the questions. A file gone from the Trash is "restored" if its
    // place is taken, otherwise its source is not available. For a file still in the Trash a taken
    // place decides first, then an old log skips the size check, and only then does the size
    // count. The fifth row has a wrong size as well and must still read "destination used".
    const Row rows[] = {
        {"gone, place free", false, false, false, true, HRRemovalLogStatus::restorationNotAvailable(Reason::sourceNotAvailable)},
        {"gone, place taken", false, true, false, true, HRRemovalLogStatus::restored()},
        {"gone, place taken, old", false, true, true, true, HRRemovalLogStatus::restored()},
        {"in the Trash, place taken", true, true, false, true, HRRemovalLogStatus::restorationNotAvailable(Reason::destinationUsed)},
        {"in the Trash, place taken, old", true, true, true, false, HRRemovalLogStatus::restorationNotAvailable(Reason::destinationUsed)},
        {"in the Trash, free, old, size differs", true, false, true, false, HRRemovalLogStatus::canBeRestored()},
        {"in the Trash, free, size matches", true, false, false, true, HRRemovalLogStatus::canBeRestored()},
        {"in the Trash, free, size differs", true, false, false, false, HRRemovalLogStatus::restorationNotAvailable(Reason::sourceHasIncorrectSize)},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one home folder, so each gets its own name, file1.txt to file8.txt. With
        // a shared name the files of one row would change the status of the next.
        const QString name = QStringLiteral("file%1.txt").arg(++n);
        const QString inTrash = trash() + QLatin1Char('/') + name;
        const QString original = places + QLatin1Char('/') + name;
        // Stands for the size of a file that is gone: nothing can be measured then, and the item
        // must still report the 7 from the log.
        quint64 logged = 7;
        if (row.inTrash) {
            trashFile(name, 5000);
            // One byte too many is the smallest mismatch, so the comparison has to be exact, with
            // no tolerance.
            logged = row.sizeMatches ? measured(inTrash) : measured(inTrash) + 1;
        }
        if (row.placeTaken)
            test::writeFile(original, "occupant");
        // Version 8.5 lies just below the threshold and 8.6 above it, so the application text
        // alone switches the size check off or on.
        const auto sessions = HRRemovalSessionsBuilderManagerImpl().buildSessions(
            {decoded({entry(inTrash, original, QString::number(logged))}, row.oldLog ? "Purgo v8.5" : "Purgo v8.6")}, nullptr);
        // The counts are asserted, not just expected, because first() on an empty list is
        // undefined.
        ASSERT_EQ(sessions.size(), 1);
        const auto items = fileItems(sessions.first());
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.first()->status(), row.expected);
        EXPECT_EQ(items.first()->sourceURL(), QUrl::fromLocalFile(inTrash));
        EXPECT_EQ(items.first()->destURL(), QUrl::fromLocalFile(original));
        // The item carries the logged size, not the measured one. In the last row the two differ
        // by one.
        EXPECT_EQ(items.first()->size(), logged);
    }
}

TEST_F(HRLogsScannerTest, ALinkInTheTrashOrAtThePlaceIsAnItemDanglingOrNot)
{
    const QString inTrash = trash() + QStringLiteral("/link");
    // The target does not exist. A check that follows links would call this entry gone and give
    // "source not available", so the link itself has to be looked at.
    ASSERT_TRUE(QFile::link(home() + QStringLiteral("/nowhere"), inTrash));
    const QString original = home() + QStringLiteral("/Documents/link");
    // QFile::link does not create missing parent folders, so the folder for the second link is
    // made beforehand.
    QDir().mkpath(home() + QStringLiteral("/Documents"));
    // A link measures as itself (its own allocated size, 0 for a short link on most systems).
    const QString size = QString::number(measured(inTrash));
    auto sessions = HRRemovalSessionsBuilderManagerImpl().buildSessions({decoded({entry(inTrash, original, size)})}, nullptr);
    EXPECT_EQ(fileItems(sessions.first()).first()->status(), HRRemovalLogStatus::canBeRestored());

    // Now a dangling link sits at the original place. It must count as an occupant although it
    // leads nowhere, and the entry in the Trash is unchanged, so only the place can have altered
    // the status.
    ASSERT_TRUE(QFile::link(home() + QStringLiteral("/nowhere-else"), original));
    sessions = HRRemovalSessionsBuilderManagerImpl().buildSessions({decoded({entry(inTrash, original, size)})}, nullptr);
    EXPECT_EQ(fileItems(sessions.first()).first()->status(), HRRemovalLogStatus::restorationNotAvailable(Reason::destinationUsed));
}

TEST_F(HRLogsScannerTest, OnlyLogsFromVersion851OnAreSizeChecked)
{
    struct Row
    {
        const char *application;
        bool old;
    };
    // Versions compare number by number: 8.10 is newer than 8.5.1, though as text it would sort
    // before it. 8.5 lacks the third number and is older than 8.5.1, while 08.05.01 equals it. The
    // first "v" version in the text counts, so "x v8.4 and v9.0" is old. Text without a "v"
    // version is not old, so its sizes are checked.
    const Row rows[] = {
        {"Purgo v8.4.9 (800)", true}, {"Purgo v8.5", true},       {"Purgo v8.5.1", false}, {"Purgo v8.5.2", false},
        {"Purgo v8.6 (840)", false},  {"Purgo v8.10", false},     {"Purgo", false},        {"Purgo 8.4", false},
        {"Purgo v1.0.0", true},       {"x v8.4 and v9.0", true},  {"Purgo v08.05.01", false},
    };
    const QString inTrash = trashFile(QStringLiteral("sized.bin"), 9000);
    const QString original = home() + QStringLiteral("/sized.bin");
    // The size is wrong in each row on purpose: "can be restored" then means that the check was
    // skipped, and "incorrect size" that it ran.
    const QString wrongSize = QString::number(measured(inTrash) + 100);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.application);
        // The predicate is tested by itself and then through the status it leads to, so a failure
        // shows which of the two went wrong.
        EXPECT_EQ(HRRemovalSessionsBuilderManagerImpl::isOldLog(QString::fromUtf8(row.application)), row.old);
        const auto sessions = HRRemovalSessionsBuilderManagerImpl().buildSessions(
            {decoded({entry(inTrash, original, wrongSize)}, QString::fromUtf8(row.application))}, nullptr);
        EXPECT_EQ(fileItems(sessions.first()).first()->status(),
                  row.old ? HRRemovalLogStatus::canBeRestored()
                          : HRRemovalLogStatus::restorationNotAvailable(Reason::sourceHasIncorrectSize));
    }
    // The bracketed number after the version is not part of it.
    EXPECT_EQ(HRRemovalSessionsBuilderManagerImpl::logVersion(QStringLiteral("Purgo v8.6 (840)")), QStringLiteral("8.6"));
    // At most three numbers are kept, so a fourth cannot affect the comparison with 8.5.1.
    EXPECT_EQ(HRRemovalSessionsBuilderManagerImpl::logVersion(QStringLiteral("Purgo v8.5.1.7")), QStringLiteral("8.5.1"));
}

TEST_F(HRLogsScannerTest, SizeTextsThatReadAndThoseThatDropTheEntry)
{
    struct Row
    {
        const char *text;
        std::optional<quint64> value;
    };
    // A size is one optional sign followed by ASCII digits and nothing else: no spaces, no
    // fraction, no hexadecimal, no digits of other scripts. A minus is accepted only for zero. The
    // largest 64-bit value, 18446744073709551615, still reads; one more gives no value instead of
    // wrapping round to 0.
    const Row rows[] = {
        {"42", 42},        {"+42", 42},       {"-0", 0},           {"0", 0},
        {"007", 7},        {"-1", {}},        {"4.2", {}},         {" 42", {}},
        {"42 ", {}},       {"", {}},          {"+", {}},           {"-", {}},
        {"0x10", {}},      {"١٢", {}},        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", {}},         {"99999999999999999999", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(HRRemovalSessionsBuilderManagerImpl::parseSize(QString::fromUtf8(row.text)), row.value);
    }

    // An entry whose size does not read is left out; the others stay, in order.
    const QString kept = trashFile(QStringLiteral("kept"), 10);
    // The plus sign in the middle entry must not spoil the match with the measured size. The
    // entries around it have a fraction and an empty text as size, so one is dropped before the
    // kept entry and one after it.
    const auto sessions = HRRemovalSessionsBuilderManagerImpl().buildSessions(
        {decoded({entry(trash() + QStringLiteral("/a"), home() + QStringLiteral("/a"), QStringLiteral("4.2")),
                  entry(kept, home() + QStringLiteral("/kept"), QStringLiteral("+") + QString::number(measured(kept))),
                  entry(trash() + QStringLiteral("/b"), home() + QStringLiteral("/b"), QString())})},
        nullptr);
    const auto items = fileItems(sessions.first());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->sourceURL(), QUrl::fromLocalFile(kept));
    EXPECT_EQ(items.first()->status(), HRRemovalLogStatus::canBeRestored());
}

TEST_F(HRLogsScannerTest, SessionsNumberTheReadableLogsWithoutGaps)
{
    HRDecodedRemoveLog first = decoded({}, QStringLiteral("Purgo v8.6"), QStringLiteral("2025-03-14 09:26:53 GMT+1"), QStringLiteral("/l/1.log"));
    // A date in another format than the log's makes the whole log unreadable.
    HRDecodedRemoveLog badDate = decoded({}, QStringLiteral("Purgo v8.6"), QStringLiteral("14.03.2025"), QStringLiteral("/l/2.log"));
    HRDecodedRemoveLog noFile = decoded({});
    // A missing file URL and, below, an empty one are separate cases, since an optional that holds
    // an empty URL still has a value.
    noFile.logsFileURL = std::nullopt;
    HRDecodedRemoveLog emptyFile = decoded({});
    emptyFile.logsFileURL = QUrl();
    HRDecodedRemoveLog third = decoded({}, QStringLiteral("Purgo v8.6"), QStringLiteral("2025-03-15 10:00:00 GMT"), QStringLiteral("/l/3.log"));

    EXPECT_TRUE(HRRemovalSessionsBuilderManagerImpl().buildSessions({}, nullptr).isEmpty());
    // Three of the five logs are dropped. The last one stands at index 4 but gets ID 1, so IDs
    // count the sessions made and not the logs passed in.
    const auto sessions = HRRemovalSessionsBuilderManagerImpl().buildSessions({first, badDate, noFile, emptyFile, third}, nullptr);
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0]->uniqueID(), 0);
    EXPECT_EQ(sessions[0]->logsFileURL(), QUrl::fromLocalFile(QStringLiteral("/l/1.log")));
    EXPECT_EQ(sessions[0]->removalDate(), test::fixedMoment());
    EXPECT_EQ(sessions[1]->uniqueID(), 1);
    EXPECT_EQ(sessions[1]->logsFileURL(), QUrl::fromLocalFile(QStringLiteral("/l/3.log")));
    // "GMT" without an offset reads as UTC.
    EXPECT_EQ(sessions[1]->removalDate(), QDateTime(QDate(2025, 3, 15), QTime(10, 0), Qt::UTC));
}

TEST_F(HRLogsScannerTest, WhetherASessionRecordsOnlyRemovals)
{
    // Only type and path vary. The default path suits the Dock rows, and the startup rows pass an
    // application instead.
    const auto change = [](const char *type, std::optional<QString> path = QStringLiteral("/Users/ann/Library/Dock.plist")) {
        return HRCustomChange{QString::fromUtf8(type), QStringLiteral("2025-03-14 09:00:00 GMT+1"), path, std::nullopt};
    };
    struct Row
    {
        const char *name;
        std::optional<QList<HRCustomChange>> changes;
        bool onlyRemoval;
        qsizetype records;
    };
    // A Dock state still counts as removal only, while switching a startup program off or on does
    // not. One such change is enough, even next to a Dock state. An unknown type makes no record
    // and leaves the answer true, so the last row has two changes but 0 records.
    const Row rows[] = {
        {"no custom changes", std::nullopt, true, 0},
        {"empty custom changes", QList<HRCustomChange>{}, true, 0},
        {"a Dock state", QList<HRCustomChange>{change("dockState")}, true, 1},
        {"a startup program switched off", QList<HRCustomChange>{change("startupProgram_disable", QStringLiteral("/Applications/A.app"))}, false, 1},
        {"a user login item switched on",
         QList<HRCustomChange>{change("dockState"), change("startupProgram_user_login_enable", QStringLiteral("/Applications/B.app"))}, false, 2},
        {"only texts that are no type", QList<HRCustomChange>{change("dockStateX"), change("")}, true, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HRDecodedRemoveLog log = decoded({});
        // Without file changes the session's list holds custom records alone, so its size can be
        // compared with the expected number directly.
        log.changes.clear();
        log.customChanges = row.changes;
        // The answer is asked of the decoded log first and then of the session built from it; both
        // must agree.
        EXPECT_EQ(HRRemovalSessionsBuilderManagerImpl::hasOnlyRemoval(log), row.onlyRemoval);
        const auto sessions = HRRemovalSessionsBuilderManagerImpl().buildSessions({log}, nullptr);
        ASSERT_EQ(sessions.size(), 1);
        EXPECT_EQ(sessions.first()->hasOnlyRemoval(), row.onlyRemoval);
        EXPECT_EQ(sessions.first()->logs().size(), row.records);
    }
}

TEST_F(HRLogsScannerTest, CustomRecordsFollowTheFileItems)
{
    const QString inTrash = trashFile(QStringLiteral("f"), 10);
    HRDecodedRemoveLog log = decoded({entry(inTrash, home() + QStringLiteral("/f"), QString::number(measured(inTrash)))});
    // The text "d" is no date, yet the record must still be made.
    log.customChanges = QList<HRCustomChange>{
        HRCustomChange{QStringLiteral("dockState"), QStringLiteral("d"), QStringLiteral("/Users/ann/Dock.plist"), std::nullopt}};
    const auto logs = HRRemovalSessionsBuilderManagerImpl().buildSessions({log}, nullptr).first()->logs();
    ASSERT_EQ(logs.size(), 2);
    // The order matters to whoever reads the list by position: file items first, then custom
    // records.
    EXPECT_TRUE(std::dynamic_pointer_cast<HRRemovalLog>(logs[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<HRDockStateLog>(logs[1]));
}

TEST_F(HRLogsScannerTest, TheErrorsReportKeepsEachErrorOncePerCode)
{
    HRRemovalSessionsBuilderErrorsReportImp report;
    EXPECT_TRUE(report.errorCodes().isEmpty());
    EXPECT_TRUE(report.errors(5).isEmpty());
    const auto denied = platform::Error::platform(platform::Error::PermissionDenied, QStringLiteral("a"));
    report.add(denied);
    // Differs from the first error only in its message, so it counts as the same error and is not
    // added again.
    report.add(platform::Error::platform(platform::Error::PermissionDenied, QStringLiteral("b")));
    // Same code but another domain, so this is an error of its own.
    report.add(platform::Error(QStringLiteral("other"), platform::Error::PermissionDenied, QStringLiteral("c")));
    report.add(platform::Error::platform(platform::Error::NotFound, QStringLiteral("d")));
    // Four errors were added. Two codes remain: permission denied with one error for each of the
    // two domains, and not found with one.
    EXPECT_EQ(report.errorCodes().size(), 2);
    EXPECT_EQ(report.errors(platform::Error::PermissionDenied).size(), 2);
    EXPECT_EQ(report.errors(platform::Error::NotFound).size(), 1);
}

TEST_F(HRLogsScannerTest, AFailedMeasurementAsksForFullDiskAccess)
{
    const QString inTrash = trashFile(QStringLiteral("locked"), 10);
    const QString zeroInTrash = trashFile(QStringLiteral("zero"), 10);
    // These logs go through the real folder, decoder and builder. The file names differ because a
    // second log of the same name would overwrite the first.
    writeLog(QStringLiteral("2025-03-14 09:26:53.log"), inTrash, home() + QStringLiteral("/locked"), QStringLiteral("10"));
    writeLog(QStringLiteral("2025-03-14 09:27:53.log"), zeroInTrash, home() + QStringLiteral("/zero"), QStringLiteral("0"));
    auto files = std::make_shared<FailingSizeFiles>();
    // Both files exist and are in the Trash, so only the failed measurement can change their
    // status.
    files->failing = QStringList{inTrash, zeroInTrash};
    HRLogsScannerImpl scanner(files);
    const HRLogScanningResultPtr result = scanAndWait(scanner);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->needsFullDiskAccess());
    EXPECT_FALSE(result->logFolderUnavailable());
    ASSERT_EQ(result->sessions().size(), 2);
    // The statuses are gathered and searched with contains, so the test does not depend on the
    // order in which the logs are read.
    QList<HRRemovalLogStatus> statuses;
    for (const auto &session : result->sessions())
        statuses << fileItems(session).first()->status();
    // A failed measurement counts as 0: only a logged size of 0 still matches.
    EXPECT_TRUE(statuses.contains(HRRemovalLogStatus::restorationNotAvailable(Reason::sourceHasIncorrectSize)));
    EXPECT_TRUE(statuses.contains(HRRemovalLogStatus::canBeRestored()));

    // The scanner shares this file service, so the next scan measures normally. The request for
    // disk access must not carry over from the scan before.
    files->failing.clear();
    EXPECT_FALSE(scanAndWait(scanner)->needsFullDiskAccess());
}

TEST_F(HRLogsScannerTest, EmptyMissingAndUnavailableLogFolders)
{
    // The test has written no log yet. A missing folder is an ordinary empty history, not an
    // unavailable one.
    HRLogsScannerImpl scanner;
    // Missing.
    HRLogScanningResultPtr result = scanAndWait(scanner);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->sessions().isEmpty());
    EXPECT_FALSE(result->needsFullDiskAccess());
    EXPECT_FALSE(result->logFolderUnavailable());
    // Empty but for things that are no logs.
    QDir().mkpath(logFolder() + QStringLiteral("/DockBackups"));
    // Neither the folder nor the text file may become a session or raise a request for disk
    // access.
    test::writeFile(logFolder() + QStringLiteral("/notes.txt"), "not a log");
    result = scanAndWait(scanner);
    EXPECT_TRUE(result->sessions().isEmpty());
    EXPECT_FALSE(result->needsFullDiskAccess());
    // Without an application folder there is no log folder: the completion still comes.
    writeMainBundle(QStringLiteral("a/b"));
    // The scanner is the same object as before, so the log folder has to be looked up at each scan
    // and not once when the scanner is made.
    result = scanAndWait(scanner);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->logFolderUnavailable());
    EXPECT_TRUE(result->sessions().isEmpty());
}

TEST_F(HRLogsScannerTest, ScansOfOneScannerRunOneAfterAnother)
{
    HRLogsScannerImpl scanner;
    EXPECT_EQ(scanner.internalSerialQ().maxConcurrentOperationCount(), 1);
    std::mutex lock;
    QStringList events;
    // Completions do not run on the test's thread, so the event list is written and read under one
    // lock.
    const auto record = [&](const QString &event) {
        std::lock_guard guard(lock);
        events << event;
    };
    std::atomic_int finished = 0;
    scanner.scan([&](const HRLogScanningResultPtr &) {
        record(QStringLiteral("first begins"));
        // Holds the first scan open inside its completion. If the second could overlap it, its
        // event would land between "begins" and "ends".
        QThread::msleep(100);
        record(QStringLiteral("first ends"));
        ++finished;
    });
    scanner.scan([&](const HRLogScanningResultPtr &) {
        record(QStringLiteral("second"));
        ++finished;
    });
    // Each completion counts itself only after recording its events, so at 2 the list is complete.
    ASSERT_TRUE(test::waitUntil([&] { return finished == 2; }));
    std::lock_guard guard(lock);
    EXPECT_EQ(events, (QStringList{"first begins", "first ends", "second"}));
}

TEST_F(HRLogsScannerTest, ScansOfTwoScannersMayRunAtTheSameTime)
{
    HRLogsScannerImpl a;
    HRLogsScannerImpl b;
    // Signalled from inside a's completion and kept until somebody waits, so it does not matter
    // which scan gets there first.
    platform::DispatchSemaphore aRuns;
    std::atomic_bool bSawA = false;
    std::atomic_int finished = 0;
    a.scan([&](const HRLogScanningResultPtr &) {
        aRuns.signal();
        QThread::msleep(200);
        ++finished;
    });
    // With one shared queue this fails either way. If a ran first, finished would already be 1; if
    // b ran first, its wait would time out after 5000 ms.
    b.scan([&](const HRLogScanningResultPtr &) {
        // Waits for a's scan while a's scan still runs: only possible with two queues.
        bSawA = aRuns.wait(5000) && finished == 0;
        ++finished;
    });
    ASSERT_TRUE(test::waitUntil([&] { return finished == 2; }));
    EXPECT_TRUE(bSawA);
}

TEST_F(HRLogsScannerTest, TheKeysOfARemovedFile)
{
    using Key = HRRemovedFileItem::CodingKeys;
    // These texts are the keys inside log files already on users' disks, so changing one would
    // make older logs unreadable.
    EXPECT_EQ(HRRemovedFileItem::stringValue(Key::pathInTrash), QStringLiteral("path in trash"));
    EXPECT_EQ(HRRemovedFileItem::stringValue(Key::originalPath), QStringLiteral("original path"));
    EXPECT_EQ(HRRemovedFileItem::stringValue(Key::size), QStringLiteral("size"));
    EXPECT_EQ(HRRemovedFileItem::stringValue(Key::modificationDate), QStringLiteral("date_mod"));
    EXPECT_EQ(HRRemovedFileItem::stringValue(Key::isDirectory), QStringLiteral("isDirectory"));

    // Written under those keys, read back with every field.
    writeLog(QStringLiteral("keys.log"), QStringLiteral("/T/x"), QStringLiteral("/A/x"), QStringLiteral("42"));
    const auto logs = HRRemoveLogDecoderImpl().decode({QUrl::fromLocalFile(logFolder() + QStringLiteral("/keys.log"))});
    ASSERT_EQ(logs.size(), 1);
    const HRRemovedFileItem item = logs.first().changes.first().movedToTrash.first();
    // The values stand in the order of the fields: path in the Trash, original path, size,
    // modification date, directory flag. The size stays text here; turning it into a number is
    // left to the builder.
    EXPECT_EQ(item, (HRRemovedFileItem{"/T/x", "/A/x", "42", "2025-03-14 09:00:00 GMT+1", "0"}));
}

} // namespace
} // namespace purgo
