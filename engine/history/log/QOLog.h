#pragma once

#include "engine/history/log/LogDocuments.h"
#include "engine/files/FileItemStateFootPrint.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/// The removal-log front end: log items that note where a file is before a removal and look
/// where it went afterwards, the groups that hold them, and `QOLog`, which writes one log per
/// run of groups into the folder "Removed" of the application's support folder.
///
///     auto group = std::make_shared<QOLogGroup>(u"com.example.app"_s);
///     group->add(std::make_shared<QOLogRemoveItem>(path, size)); // before the file is touched
///     auto run = QOLog::shared()->beginLogOfGroups({group});
///     ... remove the files ...
///     QOLog::shared()->endLog(run);                              // writes the log
///
/// Each run belongs to its caller: a second removal or a custom action begun meanwhile has runs
/// of its own and never writes or forgets another run's groups. Begin and end are serialised by
/// the front end's lock.
namespace purgo {

/// An item of a log group.
class BaseLogItem
{
public:
    virtual ~BaseLogItem() = default;
    /// True when the item has something to log (computed on first need, kept until `clearCache`).
    [[nodiscard]] virtual bool isModified() = 0;
    virtual void clearCache() = 0;
    /// Identifies the item within its group.
    [[nodiscard]] virtual QString uniqueKey() const = 0;
    /// Adds the item's entry to `log` (nothing for an unmodified item).
    virtual void writeWithLog(Log &log, const QString &groupID) = 0;
    /// Lets the item read folders through a listing shared by the whole run.
    virtual void useReferenceLookup(const std::shared_ptr<FileReferenceLookup> &) {}
};
using BaseLogItemPtr = std::shared_ptr<BaseLogItem>;

/// One file or folder of a removal: its path, the size taken when the item was made, and a
/// reference that follows the file when it is moved.
class QOLogRemoveItem final : public BaseLogItem
{
public:
    /// Takes the file's reference now (none when nothing is at the path).
    QOLogRemoveItem(QString sourcePath, quint64 size);

    [[nodiscard]] const QString &sourcePath() const { return m_sourcePath; }
    [[nodiscard]] quint64 size() const { return m_size; }
    [[nodiscard]] const std::optional<FileReference> &sourceReferenceUrl() const { return m_sourceReferenceUrl; }
    [[nodiscard]] const std::optional<QString> &context() const { return m_context; }
    void setContext(std::optional<QString> context) { m_context = std::move(context); }
    /// Where the file is now compared with its source path (computed once until `clearCache`).
    [[nodiscard]] const FileItemStateFootPrint &fileItemStateFootPrint();

    /// Removed or moved.
    [[nodiscard]] bool isModified() override;
    void clearCache() override;
    [[nodiscard]] QString uniqueKey() const override { return m_sourcePath; }
    /// A "moved to trash" entry with the new place (whose bookmark is saved), or a "removed"
    /// entry when the file is gone.
    void writeWithLog(Log &log, const QString &groupID) override;
    void useReferenceLookup(const std::shared_ptr<FileReferenceLookup> &lookup) override { m_lookup = lookup; }

    /// Tells where the removal put the file in the Trash, once it did (nothing before or when it
    /// went some other way). That place wins over a search by identity, which cannot find a
    /// file that was copied into the Trash across devices.
    void setPathInTrashSource(std::function<std::optional<QString>()> source) { m_pathInTrash = std::move(source); }

private:
    std::optional<QString> m_context;
    const QString m_sourcePath;
    const quint64 m_size;
    const std::optional<FileReference> m_sourceReferenceUrl;
    std::optional<FileItemStateFootPrint> m_fileItemStateFootPrint;
    std::shared_ptr<FileReferenceLookup> m_lookup;
    std::function<std::optional<QString>()> m_pathInTrash;
};
using QOLogRemoveItemPtr = std::shared_ptr<QOLogRemoveItem>;

/// One custom action (a Dock backup, a startup program switched): always has something to log.
class QOLogCustomActionItem final : public BaseLogItem
{
public:
    /// An absent bundle identifier becomes "-".
    QOLogCustomActionItem(QString type, std::optional<QString> path, const std::optional<QString> &bundleID);

    [[nodiscard]] const QString &type() const { return m_type; }
    [[nodiscard]] const std::optional<QString> &path() const { return m_path; }
    [[nodiscard]] const QString &bundleID() const { return m_bundleID; }

    [[nodiscard]] bool isModified() override { return true; }
    void clearCache() override {}
    /// The path, or the type without one.
    [[nodiscard]] QString uniqueKey() const override { return m_path.value_or(m_type); }
    void writeWithLog(Log &log, const QString &groupID) override;

    /// The type of a Dock backup.
    static inline const QString DockStateType = QStringLiteral("dockState");

private:
    const QString m_type;
    const std::optional<QString> m_path;
    const QString m_bundleID;
};

/// The items of one group identifier, by unique key (a later item replaces one of the same key;
/// items keep the order in which their keys were first added).
class QOLogGroup final
{
public:
    explicit QOLogGroup(QString identifier) : m_identifier(std::move(identifier)) {}

    [[nodiscard]] const QString &identifier() const { return m_identifier; }
    [[nodiscard]] const QList<BaseLogItemPtr> &items() const { return m_items; }
    void add(const BaseLogItemPtr &item);
    [[nodiscard]] bool hasModifiedItems() const;
    /// Writes every item's entry under the identifier, then saves the bookmark store.
    void writeTo(const WritableLogPtr &log) const;
    void clearCache() const;

    /// The group of custom actions.
    static inline const QString customActionsGroupID = QStringLiteral("customActions");

private:
    const QString m_identifier;
    QList<BaseLogItemPtr> m_items;
    QHash<QString, qsizetype> m_indexByKey;
};
using QOLogGroupPtr = std::shared_ptr<QOLogGroup>;

/// The groups of one run, by identifier (a later group replaces one of the same identifier).
class QOLogRun final
{
public:
    void addGroup(const QOLogGroupPtr &group);
    [[nodiscard]] QList<QOLogGroupPtr> groups() const;
    /// True when a group has a modified item.
    [[nodiscard]] bool hasRemovedItems() const;
    void clearCache() const;
    void removeAllGroups();

private:
    friend class QOLog;
    QList<QOLogGroupPtr> m_groups;
};
using QOLogRunPtr = std::shared_ptr<QOLogRun>;

/// Chooses the folder, the name, the provider and the writer of removal logs and makes the
/// documents.
class QOLogFactory final : public WritableLogDelegate,
                           public WriteToFileProviderDelegate,
                           public WritableLogFactory,
                           public std::enable_shared_from_this<QOLogFactory>
{
public:
    /// The application folder (under the system root as it is now) joined with "Removed";
    /// nothing when there is no application folder (for example an unsafe bundle identifier).
    /// Every program of the suite writes there: a companion that the main program's bundle
    /// holds among its login items takes the main program's folder, so that one history shows
    /// what any of them did.
    [[nodiscard]] std::optional<QString> logFolderPath() const;
    /// The log folders the companions wrote into before they shared the main program's: their
    /// own application folders joined with "Removed", those that exist. Read with the others.
    [[nodiscard]] QStringList formerLogFolderPaths() const;
    /// The date as file names show it, with ".log" added.
    [[nodiscard]] static QString fileNameOfLogCreatedOnDate(const QDateTime &date);

    [[nodiscard]] WritableLogPtr createEmptyLog() override;
    [[nodiscard]] WriteProviderPtr generateWriteProviderForLog(const WritableLog &log) override;
    [[nodiscard]] JWriterPtr generateWriterForLog(const WritableLog &log) override;
    /// The root when it has changes; null otherwise (nothing is written).
    [[nodiscard]] JValuePtr prepareForWriteRootObject(const JObjectPtr &root, const WritableLog &log) override;
    /// `logFolderPath`; logs a warning when there is none.
    [[nodiscard]] std::optional<QString> logFolderPathForWriteProvider(const WriteToFileProvider &provider) override;
    /// Named by the removal log's creation moment (or now for another document).
    [[nodiscard]] std::optional<QString> logFileNameForObject(const JValuePtr &value, const Log &ofLog,
                                                              const WriteToFileProvider &forWriter) override;

    static inline const QString LogFolderName = QStringLiteral("Removed");
    static inline const QString DockBackupsFolderName = QStringLiteral("DockBackups");
};
using QOLogFactoryPtr = std::shared_ptr<QOLogFactory>;

/// The process-wide front end.
class QOLog final
{
public:
    /// The shared front end, made on first use; it gives its factory to the log manager.
    [[nodiscard]] static const std::shared_ptr<QOLog> &shared();
    QOLog();

    [[nodiscard]] const QOLogFactoryPtr &factory() const { return m_factory; }
    [[nodiscard]] std::optional<QString> logFolderPath() const;
    /// See QOLogFactory::formerLogFolderPaths.
    [[nodiscard]] QStringList formerLogFolderPaths() const;
    /// The log folder joined with "DockBackups".
    [[nodiscard]] std::optional<QString> dockBackupsFolderPath() const;
    /// A new Dock backup file's path: the folder (made when missing) joined with the date text of
    /// now and ".plist". A name taken already gets the first free "… 2.plist"; the free name is
    /// reserved by creating the file empty (the backup then replaces it). Nothing without a log folder.
    [[nodiscard]] std::optional<QString> buildDockBackupPlistFilePath() const;

    /// Begins a run of `groups` (null groups are left out).
    [[nodiscard]] QOLogRunPtr beginLogOfGroups(const QList<QOLogGroupPtr> &groups);
    /// Looks at every item of the run anew; when one of them has something to log, writes one
    /// log with all groups of the run. The run is empty afterwards. Holds the lock throughout.
    void endLog(const QOLogRunPtr &run);

private:
    const QOLogFactoryPtr m_factory;
    std::mutex m_lock;
};

} // namespace purgo
