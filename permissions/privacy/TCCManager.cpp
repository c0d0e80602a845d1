#include "permissions/privacy/TCCManager.h"

#include "platform/SystemRoot.h"

#include <QtCore/QLocale>

#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace purgo {

namespace {

// The one statement run against each database; it takes no outside input.
constexpr const char *kAccessQuery = "SELECT service, client, client_type, auth_value, auth_reason,\n"
                                     "       csreq, indirect_object_identifier, last_modified\n"
                                     "FROM access";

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

TCCManager::DatabaseRead TCCManager::readDatabase(const QString &path)
{
    DatabaseRead read;
    sqlite3 *rawDb = nullptr;
    const QByteArray nativePath = path.toUtf8();
    const int opened = sqlite3_open_v2(nativePath.constData(), &rawDb, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, SqliteCloser> db(rawDb);
    if (opened != SQLITE_OK) {
        read.error = TCCManagerError{TCCManagerError::Kind::databaseOpenFailed, path,
                                     QString::fromUtf8(rawDb ? sqlite3_errmsg(rawDb) : sqlite3_errstr(opened))};
        return read;
    }
    sqlite3_stmt *rawStatement = nullptr;
    if (sqlite3_prepare_v2(db.get(), kAccessQuery, -1, &rawStatement, nullptr) != SQLITE_OK) {
        // A file that is no database, or one of an older layout, fails here.
        sqlite3_finalize(rawStatement);
        read.error = TCCManagerError{TCCManagerError::Kind::queryFailed, path,
                                     QString::fromUtf8(sqlite3_errmsg(db.get()))};
        return read;
    }
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(rawStatement);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW)
        read.entries.append(tccEntryFromRow(statement.get()));
    if (step != SQLITE_DONE)
        read.error = TCCManagerError{TCCManagerError::Kind::queryFailed, path, QString::fromUtf8(sqlite3_errmsg(db.get()))};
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
