/*
 * Writes SQLite privacy databases for tests and points the process at a temporary system tree. A
 * database takes two connections in turn: a script run creates the table, then a second connection
 * inserts the rows in one transaction. The fixture hands its root and home to SystemRoot in SetUp
 * and withdraws them in TearDown. Its path helpers only join names to those two folders, so they
 * are of use once SetUp has run.
 */
#include "engine/permissions-privacy/tests/TccFixtures.h"

#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <sqlite3.h>

namespace purgo::test {

namespace {

// Picks the SQLite storage class from the variant's type. Null is tested first, since an invalid
// variant would otherwise reach the last branch and be stored as empty text. Types not named here,
// bool included, are bound as text.
void bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        sqlite3_bind_int64(statement, index, value.toLongLong());
    } else if (value.typeId() == QMetaType::Double) {
        sqlite3_bind_double(statement, index, value.toDouble());
    } else {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes; `text` is gone before the statement is
        // stepped.
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

void runSqlScript(const QString &path, const QByteArray &script)
{
    // SQLite creates a missing file but not its folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char *message = nullptr;
    const int result = sqlite3_exec(db, script.constData(), nullptr, nullptr, &message);
    // The message is copied and the connection closed before the assertion, because a failing
    // ASSERT returns from the function at once.
    const QString error = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << error.toStdString();
}

void writeTccDatabase(const QString &path, const QList<TccRow> &rows)
{
    // The access table without NOT NULL constraints, so rows can hold NULL anywhere.
    runSqlScript(path, "CREATE TABLE IF NOT EXISTS access (service TEXT, client TEXT, client_type INTEGER,"
                       " auth_value INTEGER, auth_reason INTEGER, auth_version INTEGER, csreq BLOB,"
                       " policy_id INTEGER, indirect_object_identifier_type INTEGER,"
                       " indirect_object_identifier TEXT, indirect_object_code_identity BLOB, flags INTEGER,"
                       " last_modified INTEGER);");
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO access (service, client, client_type, auth_value, auth_reason, csreq,"
                                 " indirect_object_identifier, last_modified) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    // One statement serves all rows. Bindings survive a reset, so every row must bind all eight
    // parameters; columns missing from the INSERT become NULL.
    for (const TccRow &row : rows) {
        bindValue(statement, 1, optionalText(row.service));
        bindValue(statement, 2, optionalText(row.client));
        bindValue(statement, 3, row.clientType);
        bindValue(statement, 4, row.authValue);
        bindValue(statement, 5, row.authReason);
        if (row.csreq)
            sqlite3_bind_blob(statement, 6, row.csreq->constData(), int(row.csreq->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(statement, 6);
        bindValue(statement, 7, optionalText(row.indirectObjectIdentifier));
        bindValue(statement, 8, row.lastModified);
        // EXPECT lets the loop go on after a refused row, so the clean-up below still runs.
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_reset(statement);
    }
    // An unfinalized statement would make sqlite3_close fail as busy.
    sqlite3_finalize(statement);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TccRow grantedRow(const QString &service, const QString &bundleID)
{
    // The values follow the member order of TccRow.
    return TccRow{service, bundleID, 0, 2, 3, std::nullopt, std::nullopt, 1700000000};
}

void SystemTreeFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.path() + QStringLiteral("/root");
    m_home = m_root + QStringLiteral("/Users/tester");
    QDir().mkpath(m_home);
    platform::SystemRoot::set(m_root, m_home);
}

void SystemTreeFixture::TearDown()
{
    // The override is process-wide and must not outlast the temporary folder.
    platform::SystemRoot::reset();
}

QString SystemTreeFixture::userDatabase() const
{
    return m_home + QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");
}

QString SystemTreeFixture::systemDatabase() const
{
    return m_root + QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");
}

QString SystemTreeFixture::locationList() const
{
    return m_root + QStringLiteral("/var/db/locationd/clients.plist");
}

} // namespace purgo::test
