#pragma once

#include "engine/history/log/JValue.h"
#include "engine/history/log/LogDateFormatter.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/// Log documents: a value tree with its own serial work queue and the operations that add file
/// and custom-action entries; the removal log with its fixed root members; the write providers
/// that hand the writer a destination; and the manager of the log being written.
///
///     auto log = RemoveLog::initWithDelegate(delegate);     // queues the root members
///     log->inGroupWithId(u"com.example.app"_s, removedFile); // queued too
///     log->save();                                           // written after the entries
///
/// Every change and the write run one at a time on the document's "LogQueue", in call order;
/// callers return at once.
namespace purgo {

class Log;
class WritableLog;
class WriteProvider;
class WriteToFileProvider;
using LogPtr = std::shared_ptr<Log>;
using WritableLogPtr = std::shared_ptr<WritableLog>;
using WriteProviderPtr = std::shared_ptr<WriteProvider>;

/// The data of one file entry.
struct LogConfigurator
{
    std::optional<QString> path;
    std::optional<QString> bundleID;
    quint64 size = 0;
    bool isDirectory = false;
    QDateTime modificationDate; // invalid: absent
    std::optional<QString> context;
};

/// The data of one custom-action entry.
struct CustomActionConfigurator
{
    std::optional<QString> errorKey;
    std::optional<QString> type;
    std::optional<QString> path;
    std::optional<QString> bundleID;
    QDateTime modificationDate; // invalid: absent
    std::optional<QString> context;
};

/// The members and sort numbers of the log format.
namespace LogKeys {
inline const QString application = QStringLiteral("application");
inline const QString date = QStringLiteral("date");
inline const QString changes = QStringLiteral("changes");
inline const QString customChanges = QStringLiteral("custom_changes");
inline const QString removed = QStringLiteral("removed");
inline const QString movedToTrash = QStringLiteral("moved to trash");
inline const QString path = QStringLiteral("path");
inline const QString pathInTrash = QStringLiteral("path in trash");
inline const QString originalPath = QStringLiteral("original path");
inline const QString size = QStringLiteral("size");
inline const QString dateMod = QStringLiteral("date_mod");
inline const QString isDirectory = QStringLiteral("isDirectory");
inline const QString context = QStringLiteral("context");
inline const QString bundleId = QStringLiteral("bundle_id");
inline const QString type = QStringLiteral("type");
inline const QString errorKey = QStringLiteral("error_key");
} // namespace LogKeys

/// A document: a root object changed only on the document's own serial queue.
class Log : public std::enable_shared_from_this<Log>
{
public:
    using RootBlock = std::function<void(const JObjectPtr &root)>;

    Log();
    virtual ~Log();
    Log(const Log &) = delete;
    Log &operator=(const Log &) = delete;

    /// Queues `block` on the work queue, where it is called with the root; an empty block does
    /// nothing. Every other change goes through here.
    void modify(RootBlock block);

    /// Queues one "removed" entry into the group `groupId`.
    void inGroupWithId(const QString &groupId, const LogConfigurator &fileRemovedWithConfigurator);
    /// Queues one "moved to trash" entry; "path in trash" only when `fileMovedToTrashWithPath` is given.
    void inGroupWithId(const QString &groupId, const std::optional<QString> &fileMovedToTrashWithPath,
                       const LogConfigurator &withConfigurator);
    /// Queues one "custom_changes" entry.
    void addCustomAction(const CustomActionConfigurator &configurator);

    /// The group object under the root's "changes", made (with its sort numbers) when missing;
    /// null when the root has no "changes" object. Runs on the work queue.
    [[nodiscard]] static JObjectPtr groupWithIdentifier(const QString &groupId, const JObjectPtr &fromRoot);
    /// The date through `dateFormatter`; nothing for an invalid date.
    [[nodiscard]] static std::optional<QString> stringWithDate(const QDateTime &date);
    /// The formatter of dates inside a document (writer and reader share it).
    [[nodiscard]] static LogDateFormatter dateFormatter() { return {}; }

    [[nodiscard]] const platform::SerialQueue &workQueue() const { return m_workQueue; }

    /// Waits until every queued change and write of every document has run; `timeoutMs` < 0
    /// waits without limit. For the program's end and for tests. True when all ran.
    static bool waitForPendingWork(qint64 timeoutMs = -1);

    /// The work queue's label.
    static inline const QString WorkQueueName = QStringLiteral("LogQueue");

protected:
    [[nodiscard]] const JObjectPtr &root() const { return m_root; }

private:
    platform::SerialQueue m_workQueue;
    const JObjectPtr m_root;
};

/// Chooses where and how a document is written.
class WritableLogDelegate
{
public:
    virtual ~WritableLogDelegate() = default;
    [[nodiscard]] virtual WriteProviderPtr generateWriteProviderForLog(const WritableLog &log) = 0;
    [[nodiscard]] virtual JWriterPtr generateWriterForLog(const WritableLog &log) = 0;
    /// The value to write, or null to write nothing. Called on the document's queue.
    [[nodiscard]] virtual JValuePtr prepareForWriteRootObject(const JObjectPtr &root, const WritableLog &log) = 0;
};
using WritableLogDelegatePtr = std::shared_ptr<WritableLogDelegate>;

/// Opens a destination and lends the writer a write command for it.
class WriteProvider
{
public:
    using Completion = std::function<void(const WriteCommand &write)>;
    virtual ~WriteProvider() = default;
    /// Calls `completion` with a command while the destination is open (or not at all when
    /// there is no destination).
    virtual void provideWriteCommandForObject(const JValuePtr &value, const Log &ofLog, const Completion &completion) = 0;
};

/// The folder and file name of a file provider.
class WriteToFileProviderDelegate
{
public:
    virtual ~WriteToFileProviderDelegate() = default;
    [[nodiscard]] virtual std::optional<QString> logFolderPathForWriteProvider(const WriteToFileProvider &provider) = 0;
    [[nodiscard]] virtual std::optional<QString> logFileNameForObject(const JValuePtr &value, const Log &ofLog,
                                                                      const WriteToFileProvider &forWriter) = 0;
};

/// Makes the documents of the log manager.
class WritableLogFactory
{
public:
    virtual ~WritableLogFactory() = default;
    [[nodiscard]] virtual WritableLogPtr createEmptyLog() = 0;
};
using WritableLogFactoryPtr = std::shared_ptr<WritableLogFactory>;

/// A document that saves itself through its delegate (held strongly).
class WritableLog : public Log
{
public:
    explicit WritableLog(WritableLogDelegatePtr delegate);

    /// Asks the delegate for provider and writer now, then queues the write behind every entry
    /// queued so far. The document must be owned by a std::shared_ptr.
    void save();

    [[nodiscard]] const WritableLogDelegatePtr &delegate() const { return m_delegate; }

private:
    const WritableLogDelegatePtr m_delegate;
};

/// The removal log: "application", "date", "changes" and "custom_changes" in that order.
class RemoveLog final : public WritableLog
{
public:
    /// A document created now (or at `creationDate`), with its root members queued first.
    [[nodiscard]] static std::shared_ptr<RemoveLog> initWithDelegate(WritableLogDelegatePtr delegate,
                                                                     const QDateTime &creationDate = {});
    explicit RemoveLog(WritableLogDelegatePtr delegate, const QDateTime &creationDate = {});

    [[nodiscard]] const QDateTime &creationDate() const { return m_creationDate; }
    /// The main bundle's name with version ("Purgo v8.6 (840)"); nothing without a main bundle.
    [[nodiscard]] static std::optional<QString> appName();

    static void setSortOrdersOfRootObject(const JObjectPtr &root);
    /// True when "changes" holds a member or "custom_changes" an element.
    [[nodiscard]] static bool isHasChangesRootObject(const JObjectPtr &root);

private:
    const QDateTime m_creationDate;
};

/// Finds the destination file through its delegate (held weakly) and leaves the writing to
/// `_provideWriteCommandToFileAtPath`.
class WriteToFileProvider : public WriteProvider
{
public:
    explicit WriteToFileProvider(std::weak_ptr<WriteToFileProviderDelegate> delegate) : m_delegate(std::move(delegate)) {}

    /// Stops without calling `completion` when the delegate gives no folder or no name; creates
    /// the folder (a failure is ignored), then writes to the folder joined with the name.
    void provideWriteCommandForObject(const JValuePtr &value, const Log &ofLog, const Completion &completion) override;
    virtual void _provideWriteCommandToFileAtPath(const QString &path, const Completion &completion) = 0;

    [[nodiscard]] std::shared_ptr<WriteToFileProviderDelegate> delegate() const { return m_delegate.lock(); }

private:
    std::weak_ptr<WriteToFileProviderDelegate> m_delegate;
};

/// Collects the text in memory, then writes it as UTF-8 in one piece: to a new temporary file
/// beside the destination, then moved into place. A reader never sees a partial file, and an
/// existing file is never replaced: when the name is taken the file gets the first free name
/// of "name 2.ext", "name 3.ext", …
class AtomicWriteToFileProvider final : public WriteToFileProvider
{
public:
    using WriteToFileProvider::WriteToFileProvider;
    void _provideWriteCommandToFileAtPath(const QString &path, const Completion &completion) override;

    /// Writes `data` under `path` or its first free numbered name, never replacing a file; the
    /// path written.
    [[nodiscard]] static platform::Result<QString> writeNewFile(const QString &path, const QByteArray &data);
};

/// The process-wide holder of the log being written. Its callers serialise their calls.
class LogManager final
{
public:
    [[nodiscard]] static LogManager &shared();

    void setLogFactory(WritableLogFactoryPtr factory);
    [[nodiscard]] WritableLogFactoryPtr factory() const;
    [[nodiscard]] WritableLogPtr currentLog() const;

    /// Saves a current log first, then makes a new one with the factory (none without a factory).
    void beginLog();
    /// Clears the current log and saves it; nothing without one.
    void endLog();
    /// Clears the current log without saving it.
    void deleteLog();
    void save(const WritableLogPtr &log);

private:
    mutable std::mutex m_lock;
    WritableLogPtr m_currentLog;
    WritableLogFactoryPtr m_factory;
};

} // namespace purgo
