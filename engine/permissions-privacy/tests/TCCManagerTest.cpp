// The privacy-database reader: row parsing with NULL and unknown columns, the two indexes and
// their letter-case rules, granted kinds, the code-requirement filter, and databases that cannot
// be read (recorded, the load going on with the other one).
#include "engine/permissions-privacy/TCCManager.h"

#include "engine/permissions-privacy/tests/TccFixtures.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace purgo {
namespace {

using test::TccRow;

// Drives the reader from database files to answers: rows are written into the fixture's user and
// system databases, a load turns them into entries and indexes, and the look-ups or `loadErrors()`
// show the result. Tests of a single database call the static `readDatabase` instead, which
// returns rows and error together and involves no manager. A file has to be written before the
// load that should see it, since look-ups work on what was loaded. Writing rows to an existing
// database adds to it, so tests that need a fresh schema remove the file first.
class TCCManagerTest : public test::SystemTreeFixture
{
};

TEST_F(TCCManagerTest, RowsBecomeEntriesWithAbsentFieldsForUnknownValues)
{
    // The fields follow the columns: service, client, client type, decision, reason, code
    // requirement, indirect object, last modified. In the first row 0, 2 and 3 become `bundleID`,
    // `allowed` and `userSet`. In the second row decision 7, reason 0 and the text "12abc" are
    // outside what the parsers accept.
    test::writeTccDatabase(userDatabase(), {
        TccRow{QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.Example.App"), 0, 2, 3,
               QByteArray("\xfa\xde\x0c\x00", 4), QStringLiteral("UNUSED"), 1700000000},
        TccRow{QStringLiteral("kTCCServiceUbiquity"), QStringLiteral("/Applications/Tool"), 1, 7, 0,
               QByteArray(), std::nullopt, QStringLiteral("12abc")},
        TccRow{std::nullopt, std::nullopt, QVariant(), QVariant(), QVariant(), std::nullopt, std::nullopt, QVariant()},
    });
    TCCManager manager;
    manager.loadAllEntries();
    // Even the row made up of NULLs becomes an entry; a row is not dropped because its values are
    // unknown. The ASSERT also guards the `at()` calls below.
    ASSERT_EQ(manager.allEntries().size(), 3);
    const TCCEntry &first = manager.allEntries().at(0);
    EXPECT_EQ(first.service, QStringLiteral("kTCCServiceCamera"));
    EXPECT_EQ(first.accessType, AppPermissionType::camera);
    EXPECT_EQ(first.client, QStringLiteral("com.Example.App"));
    EXPECT_EQ(first.clientType, TCCClientType::bundleID);
    EXPECT_EQ(first.authValue, TCCAuthValue::allowed);
    EXPECT_EQ(first.authReason, TCCAuthReason::userSet);
    // The length is given because the bytes include a zero, at which a plain C string would end
    // after three bytes.
    EXPECT_EQ(first.csreq, QByteArray("\xfa\xde\x0c\x00", 4));
    EXPECT_EQ(first.indirectObjectIdentifier, QStringLiteral("UNUSED"));
    EXPECT_EQ(first.lastModified, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));

    const TCCEntry &second = manager.allEntries().at(1);
    // A service without a kind keeps its entry and only lacks the kind, so it stays in
    // `allEntries()` but can add nothing to a look-up.
    EXPECT_EQ(second.accessType, std::nullopt);
    EXPECT_EQ(second.clientType, TCCClientType::absolutePath);
    EXPECT_EQ(second.authValue, std::nullopt);
    EXPECT_EQ(second.authReason, std::nullopt);
    EXPECT_EQ(second.csreq, std::nullopt) << "a blob of length 0 is absent";
    EXPECT_EQ(second.lastModified, std::nullopt);

    const TCCEntry &third = manager.allEntries().at(2);
    // NULL in the service or client column becomes an empty string, whereas the other columns
    // become absent values.
    EXPECT_TRUE(third.service.isEmpty());
    EXPECT_TRUE(third.client.isEmpty());
    EXPECT_EQ(third.clientType, std::nullopt);
    EXPECT_EQ(third.indirectObjectIdentifier, std::nullopt);
    EXPECT_NE(first.id, second.id);

    // Reading the same rows again gives unequal entries (new identities).
    TCCManager again;
    again.loadAllEntries();
    // Equality includes the identity made when a row is read. A second manager does the reading
    // because `first` refers into the list of `manager`, which a reload there would replace.
    EXPECT_NE(again.allEntries().at(0), first);
}

TEST_F(TCCManagerTest, LastModifiedTexts)
{
    struct Row { const char *text; std::optional<qint64> msecs; };
    // Fractions are kept to the millisecond, so "12.5" gives 12500, and negative numbers give
    // times before 1970. Trailing letters or surrounding spaces refuse the whole text. "nan" and
    // "inf" are refused as well, and so is "1e400", which is too large for a double; no such value
    // may reach the conversion to a date.
    const Row rows[] = {
        {"1700000000", 1700000000000}, {"12.5", 12500}, {"0", 0}, {"-1", -1000},
        {"abc", std::nullopt}, {"12abc", std::nullopt}, {" 12", std::nullopt}, {"12 ", std::nullopt},
        {"", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e400", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const auto date = TCCManager::parseLastModified(QString::fromLatin1(row.text));
        // Both sides must agree on having a value before `*row.msecs` is read below.
        ASSERT_EQ(date.has_value(), row.msecs.has_value());
        if (date) {
            EXPECT_EQ(date->toMSecsSinceEpoch(), *row.msecs);
        }
    }
}

TEST_F(TCCManagerTest, LookupsFollowTheIndexRules)
{
    // One row for each rule: decision 3 (limited) counts as granted; 0, 1 and NULL do not; an
    // allowed service without a kind adds nothing; client type 1 is found by path; and client type
    // 2 is found by neither key.
    test::writeTccDatabase(userDatabase(), {
        test::grantedRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.Example.App")),
        TccRow{QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.app"), 0, 3, 2, {}, {}, {}},
        TccRow{QStringLiteral("kTCCServicePhotos"), QStringLiteral("com.example.app"), 0, 0, 2, {}, {}, {}},
        TccRow{QStringLiteral("kTCCServiceCalendar"), QStringLiteral("com.example.app"), 0, 1, 2, {}, {}, {}},
        TccRow{QStringLiteral("kTCCServiceReminders"), QStringLiteral("com.example.app"), 0, QVariant(), 2, {}, {}, {}},
        TccRow{QStringLiteral("kTCCServiceUbiquity"), QStringLiteral("com.example.app"), 0, 2, 2, {}, {}, {}},
        TccRow{QStringLiteral("kTCCServiceAccessibility"), QStringLiteral("/Applications/Tool"), 1, 2, 2, {}, {}, {}},
        TccRow{QStringLiteral("kTCCServiceBluetoothAlways"), QStringLiteral("com.example.other"), 2, 2, 2, {}, {}, {}},
    });
    test::writeTccDatabase(systemDatabase(), {
        test::grantedRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.app")),
    });
    TCCManager manager;
    manager.loadAllEntries();
    // Eight user rows and one system row. The list keeps refused rows and the second camera grant;
    // filtering and merging happen in the look-ups.
    EXPECT_EQ(manager.allEntries().size(), 9);
    EXPECT_TRUE(manager.loadErrors().isEmpty());
    const AppPermissionTypeSet expected{AppPermissionType::camera, AppPermissionType::microphone};
    // Bundle IDs match without regard to letter case, so the rows stored as "com.Example.App" and
    // "com.example.app" answer together. The camera grant from both databases appears once in the
    // set.
    EXPECT_EQ(manager.accessTypesForBundleID(QStringLiteral("COM.EXAMPLE.APP")), expected);
    EXPECT_EQ(manager.accessTypesForBundleID(QStringLiteral("com.example.app")), expected);
    EXPECT_TRUE(manager.accessTypesForBundleID(QStringLiteral("com.example.other")).isEmpty())
        << "client type 2 is in neither index";
    // A client stored as a path is not found through the bundle ID look-up, even when the text is
    // the same.
    EXPECT_TRUE(manager.accessTypesForBundleID(QStringLiteral("/Applications/Tool")).isEmpty());
    EXPECT_EQ(manager.accessTypesForBundleIDAndPath(QStringLiteral("none"), QStringLiteral("/Applications/Tool")),
              AppPermissionTypeSet{AppPermissionType::accessibility});
    // Paths, unlike bundle IDs, are compared with their letter case.
    EXPECT_TRUE(manager.accessTypesForBundleIDAndPath(QStringLiteral("none"), QStringLiteral("/applications/tool")).isEmpty());
    // The answer joins both indexes: camera and microphone come from the bundle ID, accessibility
    // from the path.
    EXPECT_EQ(manager.accessTypesForBundleIDAndPath(QStringLiteral("com.example.APP"), QStringLiteral("/Applications/Tool")),
              (AppPermissionTypeSet{AppPermissionType::camera, AppPermissionType::microphone, AppPermissionType::accessibility}));
    // Without a code requirement the application look-up answers as the bundle look-up.
    EXPECT_EQ(manager.accessTypesForApplication(QStringLiteral("com.example.app"), QUrl::fromLocalFile(QStringLiteral("/x.app"))),
              expected);
}

TEST_F(TCCManagerTest, CodeRequirementFilter)
{
    // Four bytes, one of them zero, and the four letters make 8. Without the length the array
    // would end before the zero.
    const QByteArray mine("\xfa\xde\x0c\x00mine", 8);
    // Four cases for the filter: an equal requirement, a different one, none stored, and one that
    // merely begins with the right bytes. The first and third pass, so a row without a requirement
    // is not held against the application, and a matching beginning is not enough.
    test::writeTccDatabase(userDatabase(), {
        TccRow{QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.app"), 0, 2, 2, mine, {}, {}},
        TccRow{QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.app"), 0, 2, 2, QByteArray("other"), {}, {}},
        TccRow{QStringLiteral("kTCCServiceCalendar"), QStringLiteral("com.example.app"), 0, 2, 2, QByteArray(), {}, {}},
        TccRow{QStringLiteral("kTCCServicePhotos"), QStringLiteral("com.example.app"), 0, 2, 2, mine + 'x', {}, {}},
    });
    TCCManager manager;
    manager.loadAllEntries();
    // The provider is set after the load and still takes effect, since the filter works at look-up
    // time and the stored entries stay complete. It captures `mine` by reference, which holds
    // because `mine` is declared before `manager` and so outlives it.
    manager.setDesignatedRequirementProvider([&](const QUrl &) { return std::optional<QByteArray>(mine); });
    EXPECT_EQ(manager.accessTypesForApplication(QStringLiteral("com.example.app"), QUrl::fromLocalFile(QStringLiteral("/a.app"))),
              (AppPermissionTypeSet{AppPermissionType::camera, AppPermissionType::calendar}));
    // A provider that has no requirement to give switches the filter off; it does not refuse the
    // rows. The answer is then the four kinds of the bundle ID look-up.
    manager.setDesignatedRequirementProvider([](const QUrl &) { return std::optional<QByteArray>(); });
    EXPECT_EQ(manager.accessTypesForApplication(QStringLiteral("com.example.app"), QUrl()),
              manager.accessTypesForBundleID(QStringLiteral("com.example.app")));
}

TEST_F(TCCManagerTest, UnreadableDatabasesAreRecordedAndTheLoadGoesOn)
{
    // No user database; a system database that is no SQLite file at all.
    test::writeTccDatabase(systemDatabase(), {test::grantedRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a"))});
    TCCManager manager;
    manager.loadAllEntries();
    // The missing user database comes first in the load and must not keep the system's rows out.
    EXPECT_EQ(manager.allEntries().size(), 1) << "the system rows only";
    ASSERT_EQ(manager.loadErrors().size(), 1);
    EXPECT_EQ(manager.loadErrors().at(0).kind, TCCManagerError::Kind::databaseOpenFailed);
    EXPECT_EQ(manager.loadErrors().at(0).path, userDatabase());
    EXPECT_FALSE(QFile::exists(userDatabase())) << "a read-only open never creates the file";

    // A pipe in the database's place is refused at once instead of blocking the reader.
    QDir().mkpath(QFileInfo(userDatabase()).absolutePath());
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a reader that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(userDatabase()).constData(), 0600), 0);
    const TCCManager::DatabaseRead pipe = TCCManager::readDatabase(userDatabase());
    ASSERT_TRUE(pipe.error.has_value());
    EXPECT_EQ(pipe.error->kind, TCCManagerError::Kind::databaseOpenFailed);
    // With the pipe gone the user database is missing again, which accounts for one of the two
    // errors expected from the next load.
    ASSERT_TRUE(QFile::remove(userDatabase()));

    QFile::remove(systemDatabase());
    // SQLite does not look at a file's content until the first statement needs it. Plain text
    // therefore passes the open and fails at the query, which is why `queryFailed` is expected
    // below and not `databaseOpenFailed`.
    test::writeFile(systemDatabase(), QByteArray("not a database at all, just text"));
    manager.loadAllEntries();
    EXPECT_TRUE(manager.allEntries().isEmpty());
    EXPECT_EQ(manager.loadErrors().size(), 2);
    ASSERT_TRUE(manager.lastError().has_value());
    // The user's database is read before the system's, so the last error is that of the text file.
    EXPECT_EQ(manager.lastError()->kind, TCCManagerError::Kind::queryFailed);
    EXPECT_FALSE(manager.lastError()->localizedDescription().isEmpty());
    // The first load did find this client. A load that reads nothing must empty the indexes along
    // with the list, or old grants would still be answered.
    EXPECT_TRUE(manager.accessTypesForBundleID(QStringLiteral("a")).isEmpty());
}

TEST_F(TCCManagerTest, LoadIfNeededReloadsOnlyWhileEmpty)
{
    TCCManager manager;
    // With no database present this load leaves no entries, so the next call has to try again.
    manager.loadIfNeeded();
    EXPECT_TRUE(manager.allEntries().isEmpty());
    test::writeTccDatabase(userDatabase(), {test::grantedRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a"))});
    manager.loadIfNeeded();
    EXPECT_EQ(manager.allEntries().size(), 1);
    // This adds a second row to the existing file; the count of 2 at the end relies on it.
    test::writeTccDatabase(userDatabase(), {test::grantedRow(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a"))});
    manager.loadIfNeeded();
    // One entry is enough for `loadIfNeeded` to keep what it has. It notices neither the new row
    // nor that the system database could not be read; only `loadAllEntries` reads again
    // regardless.
    EXPECT_EQ(manager.allEntries().size(), 1);
    manager.loadAllEntries();
    EXPECT_EQ(manager.allEntries().size(), 2);
}

TEST_F(TCCManagerTest, PlantedSchemasEndTheReadAsAFailure)
{
    // A planted database may shape `access` so that reading it never ends or fills the memory.
    const QByteArray endless = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                               "SELECT 'kTCCServiceCamera' AS service, 'com.example.app' AS client, 0 AS client_type,"
                               " 2 AS auth_value, 2 AS auth_reason, NULL AS csreq, NULL AS indirect_object_identifier,"
                               " n AS last_modified FROM r";
    struct Row
    {
        const char *name;
        QByteArray script;
    };
    // The second view never yields a row, so a bound checked once per row would never be reached.
    // The cell of 300,000,000 bytes is far past the 65,536 allowed. The last script makes a real
    // table, which gets past a check for views; its virtual generated column is computed on
    // reading, so the file itself stays small and the cell bound has to stop it.
    const Row rows[] = {
        {"a view over an endless query", "CREATE VIEW access AS " + endless + ";"},
        {"the same filtered to no rows", "CREATE VIEW access AS " + endless + " WHERE n < 0;"},
        {"a view of huge cells",
         "CREATE VIEW access AS SELECT zeroblob(300000000) AS service, 'com.example.app' AS client, 0 AS client_type,"
         " 2 AS auth_value, 2 AS auth_reason, NULL AS csreq, NULL AS indirect_object_identifier, 0 AS last_modified;"},
        {"a table with a huge generated cell",
         "CREATE TABLE access (service TEXT, client BLOB GENERATED ALWAYS AS (zeroblob(300000000)) VIRTUAL,"
         " client_type INTEGER, auth_value INTEGER, auth_reason INTEGER, csreq BLOB, indirect_object_identifier TEXT,"
         " last_modified INTEGER);"
         "INSERT INTO access (service, client_type, auth_value, auth_reason) VALUES ('kTCCServiceCamera', 0, 2, 2);"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each script creates its own `access`, which would fail if the one from the previous row
        // were still in the file.
        QFile::remove(userDatabase());
        test::runSqlScript(userDatabase(), row.script);
        const TCCManager::DatabaseRead read = TCCManager::readDatabase(userDatabase());
        ASSERT_TRUE(read.error.has_value());
        EXPECT_EQ(read.error->kind, TCCManagerError::Kind::queryFailed);
        EXPECT_FALSE(read.error->detail.isEmpty());
    }

    // The guard refuses no real database: an ordinary table reads whole (a trigger of the same
    // name, placed before it in the schema, does not count).
    QFile::remove(userDatabase());
    // SQLite lists triggers and tables in the same schema table, and this trigger comes before the
    // real `access`. A check that took the first object of that name without looking at its type
    // would refuse the database.
    test::runSqlScript(userDatabase(), "CREATE TABLE other (x INTEGER);"
                                       "CREATE TRIGGER access AFTER INSERT ON other BEGIN SELECT 1; END;");
    test::writeTccDatabase(userDatabase(), {
        test::grantedRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.one")),
        test::grantedRow(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.two")),
        test::grantedRow(QStringLiteral("kTCCServicePhotos"), QStringLiteral("com.example.three")),
    });
    const TCCManager::DatabaseRead read = TCCManager::readDatabase(userDatabase());
    EXPECT_FALSE(read.error.has_value());
    EXPECT_EQ(read.entries.size(), 3);
}

TEST_F(TCCManagerTest, EachBoundEndsTheRead)
{
    // An ordinary table of 2,000 rows: read whole within the bounds, refused past each of them.
    test::writeTccDatabase(userDatabase(), {test::grantedRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a"))});
    // The recursive part counts from 2 and stops after 1,999 rows, that is at 2,000. With the row
    // written before, the table holds 2,000.
    test::runSqlScript(userDatabase(),
                       "INSERT INTO access (service, client, client_type, auth_value, auth_reason, last_modified)"
                       " WITH RECURSIVE r(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM r LIMIT 1999)"
                       " SELECT 'kTCCServiceCamera', 'com.example.app' || n, 0, 2, 2, 1700000000 FROM r;");
    const TCCManager::DatabaseRead whole = TCCManager::readDatabase(userDatabase());
    EXPECT_FALSE(whole.error.has_value());
    EXPECT_EQ(whole.entries.size(), 2000);

    struct Row
    {
        const char *name;
        TCCReadLimits limits;
        qsizetype keptAtMost;
    };
    // Each of these limits changes one field and keeps the other defaults, so a failure below can
    // be put down to that one bound.
    TCCReadLimits fewRows;
    fewRows.maxRows = 1000;
    TCCReadLimits fewBytes;
    fewBytes.maxTotalBytes = 1000;
    TCCReadLimits noTime;
    noTime.deadline = std::chrono::milliseconds(0);
    // The caps on kept rows are loose on purpose. For bytes, an inserted row has 17 characters of
    // service and at least 16 of client, so 1,000 bytes are used up after about 30 rows, well
    // under 100. How many rows come through before a deadline of zero is noticed is left open.
    const Row rows[] = {{"rows", fewRows, 1000}, {"bytes", fewBytes, 100}, {"time", noTime, 2000}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const TCCManager::DatabaseRead read = TCCManager::readDatabase(userDatabase(), row.limits);
        ASSERT_TRUE(read.error.has_value());
        EXPECT_EQ(read.error->kind, TCCManagerError::Kind::queryFailed);
        // Rows read before the bound may be kept, but the list must be short of the full 2,000: a
        // read reported as failed may not have delivered everything.
        EXPECT_LT(read.entries.size(), 2000);
        EXPECT_LE(read.entries.size(), row.keptAtMost);
    }

    // A stored cell longer than any privacy row holds.
    QFile::remove(userDatabase());
    // 70,000 bytes is just over the 65,536 allowed for a cell and far below the total for a
    // database, so the cell bound alone decides.
    test::writeTccDatabase(userDatabase(), {TccRow{QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.app"),
                                                   0, 2, 2, QByteArray(70000, 'x'), {}, {}}});
    const TCCManager::DatabaseRead longCell = TCCManager::readDatabase(userDatabase());
    ASSERT_TRUE(longCell.error.has_value());
    EXPECT_EQ(longCell.error->kind, TCCManagerError::Kind::queryFailed);
    // The row with the long cell is dropped whole rather than kept with a shortened requirement.
    EXPECT_TRUE(longCell.entries.isEmpty());
}

TEST_F(TCCManagerTest, SampleSchemas)
{
    PURGO_REQUIRE_SAMPLES();
    const QString tcc = test::samplesDir() + QStringLiteral("/tcc/");
    // The layouts of macOS 11 and later answer.
    for (const char *schema : {"tcc-v20-macos11-13.sql", "tcc-v29-macos14-later.sql"}) {
        SCOPED_TRACE(schema);
        // Each layout starts without a file, so the second schema is not laid over the first.
        QFile::remove(userDatabase());
        test::runSqlScript(userDatabase(), test::readFile(tcc + QString::fromLatin1(schema)));
        // The columns are named, so one statement fits both layouts whatever other columns they
        // have or in which order.
        test::runSqlScript(userDatabase(),
                           "INSERT INTO access (service, client, client_type, auth_value, auth_reason, auth_version, csreq,"
                           " indirect_object_identifier, last_modified) VALUES ('kTCCServiceCamera', 'com.example.cam', 0, 2, 2,"
                           " 1, NULL, 'UNUSED', 1600000000)");
        TCCManager manager;
        manager.loadAllEntries();
        EXPECT_EQ(manager.accessTypesForBundleID(QStringLiteral("com.example.cam")),
                  AppPermissionTypeSet{AppPermissionType::camera});
        EXPECT_EQ(manager.loadErrors().size(), 1) << "only the missing system database";
    }
    // The 10.15 layout has no decision column: its read fails and is recorded.
    const TCCManager::DatabaseRead old = TCCManager::readDatabase(tcc + QStringLiteral("plaso-TCC-test.db"));
    // The failure comes before the first row, so there are no entries to keep beside the error.
    EXPECT_TRUE(old.entries.isEmpty());
    ASSERT_TRUE(old.error.has_value());
    EXPECT_EQ(old.error->kind, TCCManagerError::Kind::queryFailed);
}

} // namespace
} // namespace purgo
