#include "engine/permissions-privacy/TCCManager.h"

#include "platform/SystemRoot.h"

#include <QtCore/QLocale>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace purgo {

namespace {

// The statements run against each database; they take no outside input. The first tells what
// `access` is: the rows are read only from a table stored in the file, since a view runs whatever
// query the file's author wrote and a virtual table (root page 0) runs a module's code.
// Tables and views share one name space, so at most one row answers.
constexpr const char *kAccessKindQuery = "SELECT type = 'table' AND rootpage > 0 FROM sqlite_schema\n"
                                         "WHERE type IN ('table', 'view') AND name = 'access' COLLATE NOCASE";
constexpr int kAccessColumnCount = 8;
constexpr const char *kAccessQuery = "SELECT service, client, client_type, auth_value, auth_reason,\n"
                                     "       csreq, indirect_object_identifier, last_modified\n"
                                     "FROM access";
// How many virtual-machine steps pass between two looks at the clock.
constexpr int kProgressPeriod = 1000;

std::optional<QString> tccColumnText(sqlite3_stmt *statement, int column)
{
    const unsigned char *text = sqlite3_column_text(statement, column);
    if (!text)
        return std::nullopt;
    const int bytes = sqlite3_column_bytes(statement, column);
    return QString::fromUtf8(reinterpret_cast<const char *>(text), bytes);
}

TCCEntry tccEntryFromRow(sqlite3_stmt *statement)
{
    TCCEntry entry;
    entry.id = QUuid::createUuid();
    if (const auto service = tccColumnText(statement, 0)) {
        entry.service = *service;
        entry.accessType = AppPermissionTypes::fromService(*service);
    }
    entry.client = tccColumnText(statement, 1).value_or(QString());
    if (const auto text = tccColumnText(statement, 2))
        entry.clientType = tccClientTypeFromRaw(*text);
    if (const auto text = tccColumnText(statement, 3))
        entry.authValue = tccAuthValueFromRaw(*text);
    if (const auto text = tccColumnText(statement, 4))
        entry.authReason = tccAuthReasonFromRaw(*text);
    const void *blob = sqlite3_column_blob(statement, 5);
    const int blobSize = sqlite3_column_bytes(statement, 5);
    if (blob && blobSize > 0)
        entry.csreq = QByteArray(static_cast<const char *>(blob), blobSize);
    entry.indirectObjectIdentifier = tccColumnText(statement, 6);
    if (const auto text = tccColumnText(statement, 7))
        entry.lastModified = TCCManager::parseLastModified(*text);
    return entry;
}

/// True when something other than a regular file stands at `path` (a link is followed, as SQLite
/// follows it): a pipe would keep SQLite's open waiting for a writer without end.
bool isNoRegularFile(const QByteArray &nativePath)
{
    struct stat facts {};
    return ::stat(nativePath.constData(), &facts) == 0 && !S_ISREG(facts.st_mode);
}

/// The bytes of a row's cells as read (texts in UTF-8).
qint64 rowBytes(sqlite3_stmt *statement)
{
    qint64 bytes = 0;
    for (int column = 0; column < kAccessColumnCount; ++column)
        bytes += sqlite3_column_bytes(statement, column);
    return bytes;
}

/// SQLite's progress handler: a nonzero answer interrupts the running statement.
int pastDeadline(void *context)
{
    const auto *end = static_cast<const std::chrono::steady_clock::time_point *>(context);
    return std::chrono::steady_clock::now() >= *end ? 1 : 0;
}

/// Sets a connection up for a file anyone may have shaped: its schema is not trusted (no function
/// with side effects runs from a view, trigger or generated column), it cannot be changed, no cell
/// is longer than `maxCellBytes`, and every statement stops at `end`.
void guardConnection(sqlite3 *db, int maxCellBytes, std::chrono::steady_clock::time_point *end)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, maxCellBytes);
    sqlite3_progress_handler(db, kProgressPeriod, pastDeadline, end);
}

struct SqliteCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

} // namespace

QString TCCManagerError::localizedDescription() const
{
    switch (kind) {
    case Kind::databaseOpenFailed:
        return QStringLiteral("The privacy database “%1” could not be opened.").arg(path);
    case Kind::noFullDiskAccess:
        return QStringLiteral("The privacy database “%1” cannot be read without Full Disk Access.").arg(path);
    case Kind::queryFailed:
        return QStringLiteral("The privacy database “%1” could not be read.").arg(path);
    }
    return QString();
}

TCCManager::TCCManager() = default;

QString TCCManager::userDatabasePath()
{
    return platform::SystemRoot::home() + DatabaseSubpath;
}

QString TCCManager::systemDatabasePath()
{
    return platform::SystemRoot::resolve(DatabaseSubpath);
}

void TCCManager::setDesignatedRequirementProvider(DesignatedRequirementProvider provider)
{
    m_requirementProvider = std::move(provider);
}

std::optional<QDateTime> TCCManager::parseLastModified(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double seconds = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    // Milliseconds keep the fraction a row may carry; values beyond what a date can hold give none.
    const double millis = seconds * 1000.0;
    if (std::fabs(millis) > 8.64e18)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(millis)), Qt::UTC);
}

TCCManager::DatabaseRead TCCManager::readDatabase(const QString &path, const TCCReadLimits &limits)
{
    DatabaseRead read;
    auto end = std::chrono::steady_clock::now() + limits.deadline;
    sqlite3 *rawDb = nullptr;
    const QByteArray nativePath = path.toUtf8();
    if (isNoRegularFile(nativePath)) {
        read.error = TCCManagerError{TCCManagerError::Kind::databaseOpenFailed, path,
                                     QStringLiteral("not a regular file")};
        return read;
    }
    const int opened = sqlite3_open_v2(nativePath.constData(), &rawDb, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, SqliteCloser> db(rawDb);
    if (opened != SQLITE_OK) {
        read.error = TCCManagerError{TCCManagerError::Kind::databaseOpenFailed, path,
                                     QString::fromUtf8(rawDb ? sqlite3_errmsg(rawDb) : sqlite3_errstr(opened))};
        return read;
    }
    guardConnection(db.get(), limits.maxCellBytes, &end);
    const auto fail = [&](const QString &detail) {
        read.error = TCCManagerError{TCCManagerError::Kind::queryFailed, path, detail};
        return read;
    };
    const auto sqliteMessage = [&] { return QString::fromUtf8(sqlite3_errmsg(db.get())); };
    const auto prepare = [&](const char *query) {
        sqlite3_stmt *rawStatement = nullptr;
        if (sqlite3_prepare_v2(db.get(), query, -1, &rawStatement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(rawStatement);
            rawStatement = nullptr;
        }
        return std::unique_ptr<sqlite3_stmt, StatementFinalizer>(rawStatement);
    };

    // A file that is no database fails here, when its schema is first read.
    const auto kind = prepare(kAccessKindQuery);
    if (!kind)
        return fail(sqliteMessage());
    const int kindStep = sqlite3_step(kind.get());
    if (kindStep != SQLITE_ROW && kindStep != SQLITE_DONE)
        return fail(sqliteMessage());
    if (kindStep == SQLITE_DONE || sqlite3_column_int(kind.get(), 0) != 1)
        return fail(QStringLiteral("“access” is not a table stored in the file"));

    // A database of an older layout fails here.
    const auto statement = prepare(kAccessQuery);
    if (!statement)
        return fail(sqliteMessage());
    qint64 totalBytes = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (read.entries.size() >= limits.maxRows)
            return fail(QStringLiteral("more than %1 rows").arg(limits.maxRows));
        read.entries.append(tccEntryFromRow(statement.get()));
        totalBytes += rowBytes(statement.get());
        if (totalBytes > limits.maxTotalBytes)
            return fail(QStringLiteral("more than %1 bytes in its rows").arg(limits.maxTotalBytes));
    }
    if (step != SQLITE_DONE)
        return fail(sqliteMessage());
    return read;
}

void TCCManager::loadIfNeeded()
{
    if (m_allEntries.isEmpty())
        loadAllEntries();
}

void TCCManager::loadAllEntries()
{
    m_lastError.reset();
    m_loadErrors.clear();
    QList<TCCEntry> entries;
    for (const QString &path : {userDatabasePath(), systemDatabasePath()}) {
        DatabaseRead read = readDatabase(path);
        entries.append(std::move(read.entries));
        if (read.error) {
            m_loadErrors.append(*read.error);
            m_lastError = read.error;
        }
    }
    m_allEntries = std::move(entries);
    rebuildIndexes();
}

void TCCManager::rebuildIndexes()
{
    QHash<QString, QList<TCCEntry>> byBundleID;
    QHash<QString, QList<TCCEntry>> byPath;
    for (const TCCEntry &entry : std::as_const(m_allEntries)) {
        if (!entry.clientType)
            continue;
        switch (*entry.clientType) {
        case TCCClientType::bundleID:
            byBundleID[entry.client.toLower()].append(entry);
            break;
        case TCCClientType::absolutePath:
            byPath[entry.client].append(entry);
            break;
        }
    }
    m_bundleIDIndex = std::move(byBundleID);
    m_absolutePathIndex = std::move(byPath);
}

AppPermissionTypeSet TCCManager::grantedKinds(const QList<TCCEntry> &entries)
{
    AppPermissionTypeSet kinds;
    for (const TCCEntry &entry : entries) {
        if (entry.isGranted() && entry.accessType)
            kinds.insert(*entry.accessType);
    }
    return kinds;
}

AppPermissionTypeSet TCCManager::accessTypesForBundleID(const QString &bundleID) const
{
    const auto found = m_bundleIDIndex.constFind(bundleID.toLower());
    return found == m_bundleIDIndex.cend() ? AppPermissionTypeSet() : grantedKinds(*found);
}

AppPermissionTypeSet TCCManager::accessTypesForBundleIDAndPath(const QString &bundleID, const QString &path) const
{
    QList<TCCEntry> entries = m_bundleIDIndex.value(bundleID.toLower());
    entries.append(m_absolutePathIndex.value(path));
    return grantedKinds(entries);
}

AppPermissionTypeSet TCCManager::accessTypesForApplication(const QString &bundleID, const QUrl &applicationURL) const
{
    std::optional<QByteArray> requirement;
    if (m_requirementProvider)
        requirement = m_requirementProvider(applicationURL);
    if (!requirement || requirement->isEmpty())
        return accessTypesForBundleID(bundleID);
    QList<TCCEntry> matching;
    for (const TCCEntry &entry : m_bundleIDIndex.value(bundleID.toLower())) {
        if (!entry.csreq || *entry.csreq == *requirement)
            matching.append(entry);
    }
    return grantedKinds(matching);
}

} // namespace purgo
