#include "engine/history/model/HRLogsScanner.h"

#include "engine/history/log/HRFileManager.h"
#include "engine/history/log/LogDocuments.h"
#include "engine/history/log/QOLog.h"
#include "engine/history/model/HRCustomLogs.h"
#include "foundation/base/VersionStrings.h"

#include <QtCore/QDateTime>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcHistoryScan, "purgo.history.scan")

/// Logs written by versions below this one recorded sizes that do not match a measurement.
const QString FirstSizeCheckedVersion = QStringLiteral("8.5.1");

/// The status of one Trash entry from what the file system shows. When the former place is
/// free and the log is size-checked, the measurement itself tells whether the file is still in
/// the Trash (one look at the Trash item instead of two).
HRRemovalLogStatus trashEntryStatus(HRFileManager &files, const HRRemovalLog &item, bool oldLog,
                                    HRRemovalSessionsBuilderErrorsReportMutable *errorsReport)
{
    using Reason = HRRestorationNotAvailableReason;
    const bool placeTaken = files.fileExists(item.destURL());
    if (placeTaken || oldLog) {
        const bool inTrash = files.fileExists(item.sourceURL());
        if (!inTrash)
            return placeTaken ? HRRemovalLogStatus::restored() : HRRemovalLogStatus::restorationNotAvailable(Reason::sourceNotAvailable);
        // Still in the Trash: it was not restored, whatever occupies its former place now.
        return placeTaken ? HRRemovalLogStatus::restorationNotAvailable(Reason::destinationUsed) : HRRemovalLogStatus::canBeRestored();
    }
    quint64 measured = 0;
    if (const platform::Result<quint64> size = files.size(item.sourceURL())) {
        measured = *size;
    } else if (size.error().code() == platform::Error::NotFound && !files.fileExists(item.sourceURL())) {
        return HRRemovalLogStatus::restorationNotAvailable(Reason::sourceNotAvailable);
    } else if (errorsReport) {
        errorsReport->add(size.error());
    }
    return measured == item.size() ? HRRemovalLogStatus::canBeRestored()
                                   : HRRemovalLogStatus::restorationNotAvailable(Reason::sourceHasIncorrectSize);
}

/// A Trash entry whose status is still to be decided.
struct PendingTrashEntry
{
    std::shared_ptr<HRRemovalLogImpl> item;
    bool oldLog = false;
};

/// Runs `work(first, end)` over `count` elements in contiguous runs side by side on the global
/// queue (inline when there is only one run) and returns when every run is done. `weight(i)`
/// is the cost of element i; a run closes once it reaches `runWeight`.
void inRunsSideBySide(std::size_t count, const std::function<std::size_t(std::size_t)> &weight, std::size_t runWeight,
                      const std::function<void(std::size_t, std::size_t)> &work)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t first = 0;
    std::size_t gathered = 0;
    for (std::size_t i = 0; i < count; ++i) {
        gathered += weight(i);
        if (gathered >= runWeight) {
            runs.emplace_back(first, i + 1);
            first = i + 1;
            gathered = 0;
        }
    }
    if (first < count)
        runs.emplace_back(first, count);
    if (runs.size() <= 1) {
        if (!runs.empty())
            work(runs.front().first, runs.front().second);
        return;
    }
    const platform::DispatchGroup group;
    const platform::DispatchQueue queue = platform::DispatchQueue::global(platform::QualityOfService::UserInitiated);
    for (const auto &[begin, end] : runs)
        group.async(queue, [&work, begin = begin, end = end] { work(begin, end); });
    group.wait();
}

/// One log on its way to a session.
struct SessionDraft
{
    const HRDecodedRemoveLog *log = nullptr;
    QDateTime date;
    bool oldLog = false;
    /// The Trash entries' items, in the log's order (statuses decided later, see `decideStatuses`).
    QList<HRLogItemPtr> items;
    std::vector<PendingTrashEntry> pending;
};

/// The items of a log's Trash entries. Touches nothing shared, so that the logs of one scan are
/// turned into items side by side (making the entries' URLs is the costly part).
void buildTrashEntryItems(SessionDraft &draft)
{
    qsizetype count = 0;
    for (const HRChange &change : draft.log->changes)
        count += change.movedToTrash.size();
    draft.items.reserve(count);
    draft.pending.reserve(std::size_t(count));
    for (const HRChange &change : draft.log->changes) {
        for (const HRRemovedFileItem &entry : change.movedToTrash) {
            const std::optional<quint64> size = HRRemovalSessionsBuilderManagerImpl::parseSize(entry.size);
            if (!size)
                continue;
            auto item = std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(entry.originalPath),
                                                           QUrl::fromLocalFile(entry.pathInTrash), *size);
            draft.pending.push_back({item, draft.oldLog});
            draft.items.append(std::move(item));
        }
    }
}

/// Decides the entries' statuses: the file-system tests of many entries run side by side in
/// batches on the global queue (they only block on the disk); the errors are reported in the
/// entries' order once every batch is done.
void decideStatuses(HRFileManager &files, const std::vector<PendingTrashEntry> &pending,
                    HRRemovalSessionsBuilderErrorsReportMutable *errorsReport)
{
    constexpr std::size_t BatchSize = 256;
    const std::size_t batches = (pending.size() + BatchSize - 1) / BatchSize;
    std::vector<HRRemovalSessionsBuilderErrorsReportImp> reports(batches);
    const auto decideBatch = [&](std::size_t batch) {
        const std::size_t end = std::min(pending.size(), (batch + 1) * BatchSize);
        for (std::size_t i = batch * BatchSize; i < end; ++i)
            pending[i].item->updateStatus(trashEntryStatus(files, *pending[i].item, pending[i].oldLog, &reports[batch]));
    };
    if (batches <= 1) {
        if (batches == 1)
            decideBatch(0);
    } else {
        const platform::DispatchGroup group;
        const platform::DispatchQueue queue = platform::DispatchQueue::global(platform::QualityOfService::UserInitiated);
        for (std::size_t batch = 0; batch < batches; ++batch)
            group.async(queue, [&decideBatch, batch] { decideBatch(batch); });
        group.wait();
    }
    if (!errorsReport)
        return;
    for (const HRRemovalSessionsBuilderErrorsReportImp &report : reports) {
        for (const qint64 code : report.errorCodes()) {
            for (const platform::Error &error : report.errors(code))
                errorsReport->add(error);
        }
    }
}

/// The logs of `entries` in their order; the files are read and decoded in a few batches side
/// by side (each log is read whole and on its own).
QList<HRDecodedRemoveLog> decodeSideBySide(const QList<QUrl> &entries)
{
    constexpr qsizetype BatchSize = 16;
    if (entries.size() <= BatchSize)
        return HRRemoveLogDecoderImpl().decode(entries);
    const qsizetype batches = (entries.size() + BatchSize - 1) / BatchSize;
    std::vector<QList<HRDecodedRemoveLog>> decoded(static_cast<std::size_t>(batches));
    const platform::DispatchGroup group;
    const platform::DispatchQueue queue = platform::DispatchQueue::global(platform::QualityOfService::UserInitiated);
    for (qsizetype batch = 0; batch < batches; ++batch) {
        group.async(queue, [&entries, &decoded, batch] {
            decoded[std::size_t(batch)] = HRRemoveLogDecoderImpl().decode(entries.mid(batch * BatchSize, BatchSize));
        });
    }
    group.wait();
    QList<HRDecodedRemoveLog> logs;
    for (QList<HRDecodedRemoveLog> &part : decoded)
        logs.append(std::move(part));
    return logs;
}

/// Frees decoded logs side by side: each holds a few texts per Trash entry, and a scan lets go
/// of them before it hands its result over.
void releaseSideBySide(QList<HRDecodedRemoveLog> &&logs)
{
    std::vector<HRDecodedRemoveLog> parts;
    parts.reserve(std::size_t(logs.size()));
    for (HRDecodedRemoveLog &log : logs)
        parts.push_back(std::move(log));
    logs = {};
    inRunsSideBySide(
        parts.size(),
        [&parts](std::size_t i) {
            std::size_t entries = 0;
            for (const HRChange &change : parts[i].changes)
                entries += std::size_t(change.movedToTrash.size());
            return entries + 1;
        },
        4096, [&parts](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                parts[i] = HRDecodedRemoveLog{};
        });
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
    // What each log needs of shared objects (the date formatter, the version pattern) is read
    // here; the entries' items are then made side by side, log by log.
    const LogDateFormatter formatter = Log::dateFormatter();
    std::vector<SessionDraft> drafts;
    drafts.reserve(std::size_t(from.size()));
    for (const HRDecodedRemoveLog &removeLog : from) {
        const QDateTime date = formatter.dateFromString(removeLog.date);
        if (!date.isValid())
            continue;
        if (!removeLog.logsFileURL || removeLog.logsFileURL->isEmpty())
            continue;
        SessionDraft draft;
        draft.log = &removeLog;
        draft.date = date;
        draft.oldLog = isOldLog(removeLog.application);
        drafts.push_back(std::move(draft));
    }
    inRunsSideBySide(
        drafts.size(),
        [&drafts](std::size_t i) {
            std::size_t entries = 0;
            for (const HRChange &change : drafts[i].log->changes)
                entries += std::size_t(change.movedToTrash.size());
            return entries + 1;
        },
        2048, [&drafts](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                buildTrashEntryItems(drafts[i]);
        });

    std::vector<PendingTrashEntry> pending;
    std::size_t pendingCount = 0;
    for (const SessionDraft &draft : drafts)
        pendingCount += draft.pending.size();
    pending.reserve(pendingCount);
    qint64 counter = 0;
    for (SessionDraft &draft : drafts) {
        const HRDecodedRemoveLog &removeLog = *draft.log;
        QList<HRLogItemPtr> items = std::move(draft.items);
        const QList<HRCustomLogPtr> custom =
            HRCustomLogBuilder::buildCustomLogs(removeLog.customChanges.value_or(QList<HRCustomChange>{}));
        for (const HRCustomLogPtr &record : custom)
            items.append(record);
        std::move(draft.pending.begin(), draft.pending.end(), std::back_inserter(pending));
        sessions.append(std::make_shared<HRRemovalLogSessionImpl>(draft.date, *removeLog.logsFileURL, std::move(items), counter,
                                                                  hasOnlyRemoval(removeLog)));
        ++counter;
    }
    drafts.clear();
    decideStatuses(*m_files, pending, errorsReport);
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
        QList<QUrl> entries = HRFileManagerImpl().contentsOfDirectory(QUrl::fromLocalFile(*folder));
        // What a companion logged in a folder of its own before it wrote into this one.
        for (const QString &former : front->formerLogFolderPaths())
            entries += HRFileManagerImpl().contentsOfDirectory(QUrl::fromLocalFile(former));
        QList<HRDecodedRemoveLog> decoded = decodeSideBySide(entries);
        HRRemovalSessionsBuilderErrorsReportImp errorsReport;
        const QList<HRRemovalLogSessionPtr> sessions = HRRemovalSessionsBuilderManagerImpl(files).buildSessions(decoded, &errorsReport);
        releaseSideBySide(std::move(decoded));
        if (completion)
            completion(HRLogScanninResultImpl::create(sessions, !errorsReport.errorCodes().isEmpty()));
    });
}

} // namespace purgo
