#pragma once

#include "engine/permissions-privacy/TCCEntry.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace purgo {

using AppPermissionTypeSet = QSet<AppPermissionType>;

/// How far one read of a privacy database may go. Anyone who can write the file shapes it, so a
/// read is bounded in time, in rows and in bytes; each bound is far above any real database.
struct TCCReadLimits
{
    /// The longest text or blob of a cell (a code requirement is a few kilobytes).
    int maxCellBytes = 64 * 1024;
    /// The rows of one database.
    qsizetype maxRows = 100000;
    /// The bytes of all cells read from one database.
    qint64 maxTotalBytes = 64ll * 1024 * 1024;
    /// The time one read may take, from opening the file to its last row.
    std::chrono::milliseconds deadline{5000};
};

/// Why a load of the privacy databases was not complete.
struct TCCManagerError
{
    enum class Kind { databaseOpenFailed, noFullDiskAccess, queryFailed };
    Kind kind = Kind::databaseOpenFailed;
    /// The database concerned (physical path).
    QString path;
    /// SQLite's own message, for logs.
    QString detail;

    /// A sentence for people.
    [[nodiscard]] QString localizedDescription() const;
};

/// What the permissions manager asks of the privacy-database reader.
class TCCManagerProtocol
{
public:
    virtual ~TCCManagerProtocol() = default;
    virtual void loadIfNeeded() = 0;
    virtual void loadAllEntries() = 0;
    [[nodiscard]] virtual AppPermissionTypeSet accessTypesForBundleID(const QString &bundleID) const = 0;
    [[nodiscard]] virtual AppPermissionTypeSet accessTypesForBundleIDAndPath(const QString &bundleID,
                                                                             const QString &path) const = 0;
    [[nodiscard]] virtual AppPermissionTypeSet accessTypesForApplication(const QString &bundleID,
                                                                         const QUrl &applicationURL) const = 0;
};

/// Reads the access tables of the user's and the system's privacy databases (read-only), indexes
/// the rows by client and answers which permission kinds an application was granted.
///
/// Loads replace everything the look-ups read: the caller keeps them apart (look-ups may run on
/// several threads at once).
///
///     TCCManager tcc;
///     tcc.loadAllEntries();
///     const auto kinds = tcc.accessTypesForBundleID(u"com.example.App"_s);
class TCCManager final : public TCCManagerProtocol
{
public:
    /// The code requirement of the application at a URL, as bytes; nothing when it cannot be had.
    using DesignatedRequirementProvider = std::function<std::optional<QByteArray>(const QUrl &applicationURL)>;

    static inline const QString DatabaseSubpath = QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");

    TCCManager();

    void loadIfNeeded() override;
    void loadAllEntries() override;
    [[nodiscard]] AppPermissionTypeSet accessTypesForBundleID(const QString &bundleID) const override;
    [[nodiscard]] AppPermissionTypeSet accessTypesForBundleIDAndPath(const QString &bundleID,
                                                                     const QString &path) const override;
    [[nodiscard]] AppPermissionTypeSet accessTypesForApplication(const QString &bundleID,
                                                                 const QUrl &applicationURL) const override;

    /// The user's database: the home folder followed by `DatabaseSubpath`.
    [[nodiscard]] static QString userDatabasePath();
    /// The system's database under the system root.
    [[nodiscard]] static QString systemDatabasePath();

    /// The rows of one database, or the error that kept it from being read. Rows read before a
    /// failed step are kept and the failure is given beside them.
    struct DatabaseRead
    {
        QList<TCCEntry> entries;
        std::optional<TCCManagerError> error;
    };
    /// Reads the rows of the database's `access` table. Something other than a regular file at
    /// `path` (a pipe) gives `databaseOpenFailed`; an `access` that is no table stored in the file
    /// (a view, a virtual table), and a read that passes one of `limits`, end as `queryFailed`.
    [[nodiscard]] static DatabaseRead readDatabase(const QString &path, const TCCReadLimits &limits = {});

    [[nodiscard]] const QList<TCCEntry> &allEntries() const { return m_allEntries; }
    /// The last failure of the last load (nothing when both databases were read whole).
    [[nodiscard]] const std::optional<TCCManagerError> &lastError() const { return m_lastError; }
    /// Every failure of the last load.
    [[nodiscard]] const QList<TCCManagerError> &loadErrors() const { return m_loadErrors; }

    /// Sets where code requirements come from (default: none, so `accessTypesForApplication`
    /// answers as `accessTypesForBundleID`).
    void setDesignatedRequirementProvider(DesignatedRequirementProvider provider);

    /// The whole text as a number of seconds since 1970 in the C locale's syntax, or nothing.
    [[nodiscard]] static std::optional<QDateTime> parseLastModified(const QString &text);

private:
    void rebuildIndexes();
    [[nodiscard]] static AppPermissionTypeSet grantedKinds(const QList<TCCEntry> &entries);

    QList<TCCEntry> m_allEntries;
    QHash<QString, QList<TCCEntry>> m_bundleIDIndex;
    QHash<QString, QList<TCCEntry>> m_absolutePathIndex;
    std::optional<TCCManagerError> m_lastError;
    QList<TCCManagerError> m_loadErrors;
    DesignatedRequirementProvider m_requirementProvider;
};

} // namespace purgo
