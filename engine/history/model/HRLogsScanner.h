#pragma once

#include "engine/history/log/HRFileManager.h"
#include "engine/history/model/HRRemovalSessions.h"
#include "engine/history/model/HRRemoveLogDecoder.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

/// Reading the removal-log folder into sessions: the scanner lists the folder and decodes every
/// log; the sessions builder turns each decoded log into a session with one file item per Trash
/// entry (its restoration status decided on the file system) and the log's custom actions.
///
///     HRLogsScannerImpl scanner;
///     scanner.scan([](const HRLogScanningResultPtr &result) { ... }); // on the scanner's queue
namespace purgo {

/// The failures met while the builder measured files in the Trash, by error code.
class HRRemovalSessionsBuilderErrorsReport
{
public:
    virtual ~HRRemovalSessionsBuilderErrorsReport() = default;
    /// The codes that have at least one error.
    [[nodiscard]] virtual QList<qint64> errorCodes() const = 0;
    /// The errors recorded under `code` (each equal error once); empty when none.
    [[nodiscard]] virtual QList<platform::Error> errors(qint64 forCode) const = 0;
};

class HRRemovalSessionsBuilderErrorsReportMutable : public HRRemovalSessionsBuilderErrorsReport
{
public:
    virtual void add(const platform::Error &error) = 0;
};

/// Used by one scan on one thread.
class HRRemovalSessionsBuilderErrorsReportImp final : public HRRemovalSessionsBuilderErrorsReportMutable
{
public:
    [[nodiscard]] QList<qint64> errorCodes() const override { return m_dict.keys(); }
    [[nodiscard]] QList<platform::Error> errors(qint64 forCode) const override { return m_dict.value(forCode); }
    void add(const platform::Error &error) override;

private:
    QMap<qint64, QList<platform::Error>> m_dict;
};

/// Deletes the log files of sessions (moves them to the Trash).
class LogsFilesRemover
{
public:
    using Completion = std::function<void(const QList<HRRemovalLogSessionPtr> &stayed)>;
    virtual ~LogsFilesRemover() = default;
    /// Returns at once; `completion` runs on the remover's queue once every file was handled,
    /// with the sessions whose log file is still in place (it could not be moved).
    virtual void removeLogFiles(const QList<HRRemovalLogSessionPtr> &of, Completion completion) = 0;
};
using LogsFilesRemoverPtr = std::shared_ptr<LogsFilesRemover>;

/// Moves each session's log file to the Trash through the history's file service, one
/// operation at a time on its own queue. A file that cannot be moved stays where it is.
class LogsFilesRemoverImpl final : public LogsFilesRemover
{
public:
    LogsFilesRemoverImpl();
    void removeLogFiles(const QList<HRRemovalLogSessionPtr> &of, Completion completion) override;

private:
    platform::OperationQueue m_internalSerialQ;
};

/// The sessions of one scan of the log folder.
class HRLogScanningResult
{
public:
    using RemoveCompletion = std::function<void(const QList<HRRemovalLogSessionPtr> &stayed)>;
    virtual ~HRLogScanningResult() = default;
    /// Some file in the Trash could not be measured (the Trash is not readable to us).
    [[nodiscard]] virtual bool needsFullDiskAccess() const = 0;
    /// The log folder's path could not be determined: nothing was read.
    [[nodiscard]] virtual bool logFolderUnavailable() const = 0;
    [[nodiscard]] virtual QList<HRRemovalLogSessionPtr> sessions() const = 0;
    /// Moves the sessions' log files to the Trash and forgets the sessions whose file went.
    /// Returns at once; `completion` runs on the main queue with the sessions whose file stayed
    /// (they are kept).
    virtual void removeSessions(const QList<HRRemovalLogSessionPtr> &sessions, RemoveCompletion completion) = 0;
};
using HRLogScanningResultPtr = std::shared_ptr<HRLogScanningResult>;

/// Keeps the sessions by their `uniqueID` (a later session with the same ID replaces the
/// earlier one). Used on the main thread once handed over.
class HRLogScanninResultImpl final : public HRLogScanningResult,
                                     public std::enable_shared_from_this<HRLogScanninResultImpl>
{
    struct Private
    {
    };

public:
    [[nodiscard]] static std::shared_ptr<HRLogScanninResultImpl>
    create(const QList<HRRemovalLogSessionPtr> &sessions, bool needsFullDiskAccess,
           LogsFilesRemoverPtr remover = nullptr, bool logFolderUnavailable = false);
    HRLogScanninResultImpl(Private, const QList<HRRemovalLogSessionPtr> &sessions, bool needsFullDiskAccess,
                           LogsFilesRemoverPtr remover, bool logFolderUnavailable);

    [[nodiscard]] bool needsFullDiskAccess() const override { return m_needsFullDiskAccess; }
    [[nodiscard]] bool logFolderUnavailable() const override { return m_logFolderUnavailable; }
    /// In the order of the IDs.
    [[nodiscard]] QList<HRRemovalLogSessionPtr> sessions() const override { return m_sessionsDict.values(); }
    void removeSessions(const QList<HRRemovalLogSessionPtr> &sessions, RemoveCompletion completion) override;

private:
    const bool m_needsFullDiskAccess;
    const bool m_logFolderUnavailable;
    QMap<qint64, HRRemovalLogSessionPtr> m_sessionsDict;
    const LogsFilesRemoverPtr m_logsFilesRemover;
};

/// Turns decoded logs into sessions.
class HRRemovalSessionsBuilderManager
{
public:
    virtual ~HRRemovalSessionsBuilderManager() = default;
    /// Never fails; runs on the caller's thread.
    [[nodiscard]] virtual QList<HRRemovalLogSessionPtr> buildSessions(const QList<HRDecodedRemoveLog> &from,
                                                                      HRRemovalSessionsBuilderErrorsReportMutable *errorsReport) = 0;
};

/// Stateless. A log whose date does not read, or that names no file, is left out; the others
/// get `uniqueID` 0, 1, 2, … in order. A Trash entry's status comes from existence tests (links
/// are items of their own, never followed) and, for logs of version 8.5.1 and later, a
/// measurement of the Trash item against the logged size. The entries' file-system tests run in
/// batches side by side; the call returns when all are decided. `files` must allow calls from
/// several threads.
class HRRemovalSessionsBuilderManagerImpl final : public HRRemovalSessionsBuilderManager
{
public:
    /// `files` answers the existence tests and measurements; null: the real file system.
    explicit HRRemovalSessionsBuilderManagerImpl(std::shared_ptr<HRFileManager> files = nullptr);
    [[nodiscard]] QList<HRRemovalLogSessionPtr> buildSessions(const QList<HRDecodedRemoveLog> &from,
                                                              HRRemovalSessionsBuilderErrorsReportMutable *errorsReport) override;

    /// A logged size: decimal digits with an optional "+" ("-" only before a zero value), at most
    /// 18446744073709551615; none for anything else.
    [[nodiscard]] static std::optional<quint64> parseSize(const QString &text);
    /// The first "v<major>.<minor>[.<patch>]" of an application text, without the "v".
    [[nodiscard]] static std::optional<QString> logVersion(const QString &application);
    /// Logs of versions below 8.5.1 are not size-checked; a text without a version is not old.
    [[nodiscard]] static bool isOldLog(const QString &application);
    /// Whether `removeLog`'s custom changes record only Dock states (or nothing recognised).
    [[nodiscard]] static bool hasOnlyRemoval(const HRDecodedRemoveLog &removeLog);

private:
    const std::shared_ptr<HRFileManager> m_files;
};

/// Reads the log folder.
class HRLogsScanner
{
public:
    using Completion = std::function<void(const HRLogScanningResultPtr &)>;
    virtual ~HRLogsScanner() = default;
    /// Returns at once; `completion` runs on the scanner's queue.
    virtual void scan(Completion completion) = 0;
};

/// Scans run one after another on the scanner's own queue (one operation at a time). The log
/// folder is the shared log front end's; without one, the result is empty and says
/// `logFolderUnavailable`.
class HRLogsScannerImpl final : public HRLogsScanner
{
public:
    /// `files` is handed to the sessions builder of every scan; null: the real file system.
    explicit HRLogsScannerImpl(std::shared_ptr<HRFileManager> files = nullptr);
    void scan(Completion completion) override;

    [[nodiscard]] platform::OperationQueue &internalSerialQ() { return m_internalSerialQ; }

private:
    platform::OperationQueue m_internalSerialQ;
    const std::shared_ptr<HRFileManager> m_files;
};

} // namespace purgo
