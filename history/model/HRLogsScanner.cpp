#include "history/model/HRLogsScanner.h"

#include "history/log/HRFileManager.h"
#include "history/log/LogDocuments.h"
#include "history/log/QOLog.h"
#include "history/model/HRCustomLogs.h"
#include "packages/foundation/base/VersionStrings.h"

#include <QtCore/QDateTime>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>

#include <limits>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcHistoryScan, "purgo.history.scan")

/// Logs written by versions below this one recorded sizes that do not match a measurement.
const QString FirstSizeCheckedVersion = QStringLiteral("8.5.1");

/// The status of one Trash entry from what the file system shows.
HRRemovalLogStatus trashEntryStatus(HRFileManager &files, const HRRemovalLog &item, bool oldLog,
                                    HRRemovalSessionsBuilderErrorsReportMutable *errorsReport)
{
    using Reason = HRRestorationNotAvailableReason;
    const bool inTrash = files.fileExists(item.sourceURL());
    const bool placeTaken = files.fileExists(item.destURL());
    if (!inTrash)
        return placeTaken ? HRRemovalLogStatus::restored() : HRRemovalLogStatus::rastorationNotAvailable(Reason::sourceNotAvailable);
    // Still in the Trash: it was not restored, whatever occupies its former place now.
    if (placeTaken)
        return HRRemovalLogStatus::rastorationNotAvailable(Reason::destinationUsed);
    if (oldLog)
        return HRRemovalLogStatus::canBeRestored();
    quint64 measured = 0;
    if (const platform::Result<quint64> size = files.size(item.sourceURL())) {
        measured = *size;
    } else if (errorsReport) {
        errorsReport->add(size.error());
    }
    return measured == item.size() ? HRRemovalLogStatus::canBeRestored()
                                   : HRRemovalLogStatus::rastorationNotAvailable(Reason::sourceHasIncorrectSize);
}

QList<HRLogItemPtr> buildSessionItems(HRFileManager &files, const HRDecodedRemoveLog &removeLog,
                                      HRRemovalSessionsBuilderErrorsReportMutable *errorsReport)
{
    const bool oldLog = HRRemovalSessionsBuilderManagerImpl::isOldLog(removeLog.application);
    QList<HRLogItemPtr> items;
    for (const HRChange &change : removeLog.changes) {
        for (const HRRemovedFileItem &entry : change.movedToTrash) {
            const std::optional<quint64> size = HRRemovalSessionsBuilderManagerImpl::parseSize(entry.size);
            if (!size)
                continue;
            auto item = std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(entry.originalPath),
                                                           QUrl::fromLocalFile(entry.pathInTrash), *size);
            item->updateStatus(trashEntryStatus(files, *item, oldLog, errorsReport));
            items.append(item);
        }
    }
    const QList<HRCustomLogPtr> custom = HRCustomLogBuilder::buildCustomLogs(removeLog.customChanges.value_or(QList<HRCustomChange>{}));
    for (const HRCustomLogPtr &record : custom)
        items.append(record);
    return items;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// HRRemovalSessionsBuilderErrorsReportImp

void HRRemovalSessionsBuilderErrorsReportImp::add(const platform::Error &error)
{
    QList<platform::Error> &set = m_dict[error.code()];
    if (!set.contains(error))
        set.append(error);
}

// ---------------------------------------------------------------------------------------------
// LogsFilesRemoverImpl

LogsFilesRemoverImpl::LogsFilesRemoverImpl() : m_internalSerialQ(1, QStringLiteral("LogsFilesRemover")) {}

void LogsFilesRemoverImpl::removeLogFiles(const QList<HRRemovalLogSessionPtr> &of, Completion completion)
{
    m_internalSerialQ.addOperation([of, completion = std::move(completion)] {
        HRFileManagerImpl files;
        QList<HRRemovalLogSessionPtr> stayed;
        for (const HRRemovalLogSessionPtr &session : of) {
            if (!session)
                continue;
            const QUrl url = session->logsFileURL();
            files.moveToTrash(url);
            if (files.fileExists(url)) {
                qCWarning(lcHistoryScan) << "the log file could not be moved to the Trash:" << url.toLocalFile();
                stayed.append(session);
            }
        }
        if (completion)
            completion(stayed);
    });
}

// ---------------------------------------------------------------------------------------------
// HRLogScanninResultImpl

std::shared_ptr<HRLogScanninResultImpl> HRLogScanninResultImpl::create(const QList<HRRemovalLogSessionPtr> &sessions,
                                                                       bool needsFullDiskAccess, LogsFilesRemoverPtr remover,
                                                                       bool logFolderUnavailable)
{
    return std::make_shared<HRLogScanninResultImpl>(Private{}, sessions, needsFullDiskAccess, std::move(remover),
                                                    logFolderUnavailable);
}

HRLogScanninResultImpl::HRLogScanninResultImpl(Private, const QList<HRRemovalLogSessionPtr> &sessions,
                                               bool needsFullDiskAccess, LogsFilesRemoverPtr remover,
                                               bool logFolderUnavailable)
    : m_needsFullDiskAccess(needsFullDiskAccess), m_logFolderUnavailable(logFolderUnavailable),
      m_logsFilesRemover(remover ? std::move(remover) : std::make_shared<LogsFilesRemoverImpl>())
{
    for (const HRRemovalLogSessionPtr &session : sessions) {
        if (session)
            m_sessionsDict.insert(session->uniqueID(), session);
    }
}

void HRLogScanninResultImpl::removeSessions(const QList<HRRemovalLogSessionPtr> &sessions, RemoveCompletion completion)
{
    const std::weak_ptr<HRLogScanninResultImpl> weakSelf = weak_from_this();
    m_logsFilesRemover->removeLogFiles(
        sessions, [weakSelf, sessions, completion = std::move(completion)](const QList<HRRemovalLogSessionPtr> &stayed) {
            platform::onMain([weakSelf, sessions, stayed, completion] {
                if (const auto self = weakSelf.lock()) {
                    for (const HRRemovalLogSessionPtr &session : sessions) {
                        if (session && !stayed.contains(session))
                            self->m_sessionsDict.remove(session->uniqueID());
                    }
                }
                if (completion)
                    completion(stayed);
            });
        });
}

// ---------------------------------------------------------------------------------------------
// HRRemovalSessionsBuilderManagerImpl

HRRemovalSessionsBuilderManagerImpl::HRRemovalSessionsBuilderManagerImpl(std::shared_ptr<HRFileManager> files)
    : m_files(files ? std::move(files) : std::make_shared<HRFileManagerImpl>())
{
}

std::optional<quint64> HRRemovalSessionsBuilderManagerImpl::parseSize(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QStringView digits(text);
    bool negative = false;
    if (digits.front() == QLatin1Char('+')) {
        digits = digits.mid(1);
    } else if (digits.front() == QLatin1Char('-')) {
        negative = true;
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const quint64 digit = quint64(c.unicode() - u'0');
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

std::optional<QString> HRRemovalSessionsBuilderManagerImpl::logVersion(const QString &application)
{
    static const QRegularExpression pattern(QStringLiteral("v(\\d+\\.\\d+(?:\\.\\d+)?)"));
    const QRegularExpressionMatch match = pattern.match(application);
    if (!match.hasMatch())
        return std::nullopt;
    const QString captured = match.captured(1);
    if (captured.isEmpty())
        return std::nullopt;
    return captured;
}

bool HRRemovalSessionsBuilderManagerImpl::isOldLog(const QString &application)
{
    const std::optional<QString> version = logVersion(application);
    // compareVersionStrings answers 1 when its second text is the later version.
    return version && compareVersionStrings(*version, FirstSizeCheckedVersion) == 1;
}

bool HRRemovalSessionsBuilderManagerImpl::hasOnlyRemoval(const HRDecodedRemoveLog &removeLog)
{
    if (!removeLog.customChanges)
        return true;
    for (const HRCustomChange &change : *removeLog.customChanges) {
        const std::optional<HRCustomLogType> type = HRCustomLogType::fromRawValue(change.type);
        if (!type)
            continue;
        switch (type->kind) {
        case HRCustomLogType::Kind::startupProgram:
        case HRCustomLogType::Kind::userLoginItem:
            return false;
        case HRCustomLogType::Kind::dockState:
            break;
        }
    }
    return true;
}

QList<HRRemovalLogSessionPtr> HRRemovalSessionsBuilderManagerImpl::buildSessions(
    const QList<HRDecodedRemoveLog> &from, HRRemovalSessionsBuilderErrorsReportMutable *errorsReport)
{
    QList<HRRemovalLogSessionPtr> sessions;
    if (from.isEmpty())
        return sessions;
    const LogDateFormatter formatter = Log::dateFormatter();
    qint64 counter = 0;
    for (const HRDecodedRemoveLog &removeLog : from) {
        const QDateTime date = formatter.dateFromString(removeLog.date);
        if (!date.isValid())
            continue;
        if (!removeLog.logsFileURL || removeLog.logsFileURL->isEmpty())
            continue;
        QList<HRLogItemPtr> items = buildSessionItems(*m_files, removeLog, errorsReport);
        sessions.append(std::make_shared<HRRemovalLogSessionImpl>(date, *removeLog.logsFileURL, std::move(items), counter,
                                                                  hasOnlyRemoval(removeLog)));
        ++counter;
    }
    return sessions;
}

// ---------------------------------------------------------------------------------------------
// HRLogsScannerImpl

HRLogsScannerImpl::HRLogsScannerImpl(std::shared_ptr<HRFileManager> files)
    : m_internalSerialQ(1, QStringLiteral("HRLogsScanner")), m_files(std::move(files))
{
}

void HRLogsScannerImpl::scan(Completion completion)
{
    m_internalSerialQ.addOperation([files = m_files, completion = std::move(completion)] {
        const std::shared_ptr<QOLog> &front = QOLog::shared();
        const std::optional<QString> folder = front ? front->logFolderPath() : std::nullopt;
        if (!folder) {
            // The window must still leave its scanning state.
            qCWarning(lcHistoryScan) << "no removal-log folder: the history is empty";
            if (completion)
                completion(HRLogScanninResultImpl::create({}, false, nullptr, true));
            return;
        }
        const QList<QUrl> entries = HRFileManagerImpl().contentsOfDirectory(QUrl::fromLocalFile(*folder));
        const QList<HRDecodedRemoveLog> decoded = HRRemoveLogDecoderImpl().decode(entries);
        HRRemovalSessionsBuilderErrorsReportImp errorsReport;
        const QList<HRRemovalLogSessionPtr> sessions = HRRemovalSessionsBuilderManagerImpl(files).buildSessions(decoded, &errorsReport);
        if (completion)
            completion(HRLogScanninResultImpl::create(sessions, !errorsReport.errorCodes().isEmpty()));
    });
}

} // namespace purgo
