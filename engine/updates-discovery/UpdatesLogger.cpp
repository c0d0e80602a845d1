/*
 * Keeps two records of the updates feature: the latest search outcome for each application, held
 * in memory and rendered on request, and the progress of an update run, saved to a text file. One
 * mutex guards both records. A status change edits the current run under that mutex and then asks
 * for a delayed save on a serial queue, so a burst of changes ends in one write. Each save
 * rewrites the run's whole text. Runs are shared objects, so a save that was queued for an older
 * run keeps working on it after a new one has begun.
 */
#include "platform/Clock.h"
#include "engine/removal-protocols/DisplayItemSources.h"
#include "engine/updates-core/FeedResolvers.h"
#include "engine/updates-discovery/UpdatesLogger.h"

#include "engine/files/PathsGenerator.h"
#include "engine/updates-core/UpdaterItem.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QSaveFile>
#include <QtCore/QTimeZone>

namespace purgo {

namespace {

/// Choosing a run's file and creating it happen under one lock, so two runs of this process
/// never take the same name.
QMutex g_fileNameMutex;

// Converts to UTC first, so the text does not depend on the time zone of the machine. It is
// precise to the second, which is why two runs can get the same name and `saveProcessLog` has to
// number files.
QString utcText(const QDateTime &time)
{
    return time.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

UpdatesScanLogType UpdatesScanLogType::found(QString newVersion, QString installedVersion)
{
    return {Kind::found, std::move(newVersion), std::move(installedVersion), std::nullopt};
}

UpdatesScanLogType UpdatesScanLogType::noUpdates(QString installedVersion)
{
    return {Kind::noUpdates, {}, std::move(installedVersion), std::nullopt};
}

UpdatesScanLogType UpdatesScanLogType::failed(UpdaterReaderError error)
{
    return {Kind::error, {}, {}, std::move(error)};
}

QString UpdatesScanLogType::reportText() const
{
    switch (kind) {
    case Kind::found: return QStringLiteral("New version: ") + newVersion + QStringLiteral(", Installed version: ") + installedVersion;
    case Kind::noUpdates: return QStringLiteral("Installed version: ") + installedVersion;
    // `kind` and `error` are public fields that can be set apart, so a missing error gives an
    // empty text here instead of an invalid dereference.
    case Kind::error: return error ? updaterReaderErrorDescription(*error) : QString();
    case Kind::willSearch: return QStringLiteral("Loading..");
    case Kind::skipList: return {};
    }
    return {};
}

QString updaterReaderErrorDescription(const UpdaterReaderError &error)
{
    using K = UpdaterReaderError::Kind;
    switch (error.kind()) {
    case K::failedLoadData:
        // The underlying error is optional, and "?" stands in when there is none.
        return QStringLiteral("Failed load data: ") + (error.underlying() ? error.underlying()->message() : QStringLiteral("?"));
    case K::undefinedError: return QStringLiteral("Undefined error: ") + error.text();
    case K::brokenBundle: return QStringLiteral("Bundle doesn't have bundleID or application version");
    case K::invalidSUFeedURL: return QStringLiteral("Invallid SUFeedURL parameter");
    case K::urlNotFound: return QStringLiteral("we don't know url for this app");
    case K::attemptToGetJsonInfoSize: return QStringLiteral("we tried to get size of json info");
    case K::failedReadData: return QStringLiteral("Failed read json/xml");
    case K::failedReadDownloadURLFromYMLFile: return QStringLiteral("We did not file YML file with download URL");
    case K::emptyData: return QStringLiteral("Empty data");
    case K::wrongDataFormat: return QStringLiteral("Wrong json/xml format");
    case K::notSupportedAppType: return QStringLiteral("not supported app type");
    case K::skippedApp: return QStringLiteral("skipped app");
    case K::notSupportedForThisMacOSVersion: return QStringLiteral("not compatible with this macOS version");
    case K::testFlightApp: return QStringLiteral("Testflight app");
    }
    return {};
}

// The most specific text wins: the collected lines of a failed brew installation, then a non-empty
// message of the underlying error, then the name of the case. A brew failure without lines falls
// through to the other two.
QString updaterErrorDescription(const UpdaterError &error)
{
    if (error.kind() == UpdaterError::Kind::brewInstallationFailed && !error.errors().isEmpty())
        return error.errors().join(QLatin1Char('\n'));
    if (error.error() && !error.error()->message().isEmpty())
        return error.error()->message();
    return UpdaterError::kindName(error.kind());
}

std::shared_ptr<UpdatesLogger> UpdatesLogger::make(std::optional<std::optional<QString>> folder, platform::ClockPtr clock)
{
    // Two levels of optional give three cases: no argument selects the default folder, an argument
    // holding an empty optional turns files off, and an argument holding a path uses that path. If
    // the default folder cannot be determined, `resolved` stays empty and files are off as well.
    std::optional<QString> resolved;
    if (folder) {
        resolved = *folder;
    } else if (const auto support = PathsGenerator().buildApplicationFolderPathInApplicationSupport()) {
        resolved = *support + QStringLiteral("/Updated");
    }
    return std::make_shared<UpdatesLogger>(Private{}, std::move(resolved), clock ? std::move(clock) : platform::Clock::defaultClock());
}

UpdatesLogger::UpdatesLogger(Private, std::optional<QString> folder, platform::ClockPtr clock)
    : m_folder(std::move(folder))
    , m_clock(std::move(clock))
    , m_saveQueue(QStringLiteral("UpdateProcessLogger.saveQueue"), m_clock)
    , m_run(std::make_shared<Run>())
{
    // Statuses may be logged before `startProcessLog`, so the first run already needs a name. It
    // is the start time in seconds: 1700000000123 ms gives 1700000000.123.
    const double seconds = static_cast<double>(m_clock->now().toMSecsSinceEpoch()) / 1000.0;
    m_run->logName = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
}

void UpdatesLogger::resetScanLogs()
{
    QMutexLocker locker(&m_sync);
    m_scanLogs.clear();
}

void UpdatesLogger::logScanResult(const UpdatesScanLogType &type, const QString &path)
{
    QMutexLocker locker(&m_sync);
    // Inserting replaces the earlier entry of the path, so the "Loading.." entry gives way to the
    // outcome.
    m_scanLogs.insert(path, type);
}

QString UpdatesLogger::buildScanReport() const
{
    QHash<QString, UpdatesScanLogType> logs;
    {
        QMutexLocker locker(&m_sync);
        // The map is copied under the lock and the text is built outside it, so a long report does
        // not hold up the scan's workers.
        logs = m_scanLogs;
    }
    QString searching, found, upToDate, failed, skipped;
    // Within a section the lines come in hash order, so neither path order nor scan order can be
    // relied on.
    for (auto it = logs.cbegin(); it != logs.cend(); ++it) {
        const QString line = it.key() + QStringLiteral(" : ") + it.value().reportText() + QLatin1Char('\n');
        switch (it.value().kind) {
        case UpdatesScanLogType::Kind::willSearch: searching += line; break;
        case UpdatesScanLogType::Kind::found: found += line; break;
        case UpdatesScanLogType::Kind::noUpdates: upToDate += line; break;
        case UpdatesScanLogType::Kind::error: failed += line; break;
        case UpdatesScanLogType::Kind::skipList: skipped += line; break;
        }
    }
    return QStringLiteral("Searching:\n") + searching + QStringLiteral("\n\nFound update:\n") + found
        + QStringLiteral("\n\nUp to date:\n") + upToDate + QStringLiteral("\n\nCan't find update:\n") + failed
        + QStringLiteral("\n\nSkip list:\n") + skipped;
}

void UpdatesLogger::startProcessLog()
{
    {
        QMutexLocker locker(&m_sync);
        // A new object replaces the old run instead of clearing it, because a queued save may
        // still hold the old one and has to find its entries and file path intact.
        m_run = std::make_shared<Run>();
        m_run->logName = utcText(m_clock->now());
    }
    if (m_folder && !QFileInfo::exists(*m_folder))
        QDir().mkpath(*m_folder);
}

QString UpdatesLogger::statusText(const UpdateLogStatus &status, const std::pair<QString, QString> &versions) const
{
    using K = UpdateLogStatus::Kind;
    switch (status.kind) {
    case K::message: return status.text;
    case K::startInstalling: return QStringLiteral("Started Installing....") + status.text;
    case K::failed:
        // A failed status may come without an error object, so it gets a placeholder text.
        if (!status.error)
            return QStringLiteral("Failed with error code: ?? Description: ??");
        return QStringLiteral("Failed with error code: ") + status.error->errorCodeText() + QStringLiteral(" Description: ")
            + updaterErrorDescription(*status.error);
    case K::updated: return QStringLiteral("Updated from ") + versions.first + QStringLiteral(" to ") + versions.second;
    case K::started: return QStringLiteral("Started....");
    case K::startDownloading: return QStringLiteral("Started Downloading...");
    case K::startExtracting: return QStringLiteral("Started Extracting...");
    }
    return {};
}

void UpdatesLogger::logProcessStatus(const UpdateLogStatus &status, const UpdaterItemPtr &item)
{
    if (!item)
        return;
    const QString key = item->path();
    const QString text = statusText(status, versionChangeText(*item));
    std::shared_ptr<Run> run;
    {
        QMutexLocker locker(&m_sync);
        // The run is picked and edited under the same lock, so a `startProcessLog` on another
        // thread cannot fall between the two. The same pointer then goes to the save.
        run = m_run;
        auto it = run->logs.find(key);
        // The first status of a path fixes its date, bundle ID, type and place in the file. Later
        // ones change the result text alone, so an application that starts, downloads and finishes
        // has one block with the date of its start.
        if (it == run->logs.end()) {
            it = run->logs.insert(key, {m_clock->now(), item->bundleID(), updaterItemTypeLogName(item->type()), {}});
            run->order.append(key);
        }
        it->status = text;
    }
    // Called after the mutex is released, since the save takes the same mutex.
    scheduleSave(run);
}

void UpdatesLogger::scheduleSave(const std::shared_ptr<Run> &run)
{
    // `exchange` lets one caller through until the save clears the flag. Ten changes within 100 ms
    // therefore queue one write, which picks up all ten.
    if (run->scheduled.exchange(true))
        return;
    // The queued block does not keep the logger alive; if the logger is gone by then, the write is
    // dropped.
    std::weak_ptr<UpdatesLogger> weak = weak_from_this();
    (void)m_saveQueue.asyncAfter(100, [weak, run] {
        if (const auto self = weak.lock())
            self->saveProcessLog(run);
    });
}

void UpdatesLogger::saveProcessLog(const std::shared_ptr<Run> &run)
{
    // Cleared before the text is collected. A status that arrives during the write then queues
    // another save; cleared afterwards, that status could stay out of the file.
    run->scheduled.store(false);
    QString text;
    {
        QMutexLocker locker(&m_sync);
        // The hash has no order of its own, so `order` supplies the sequence in which applications
        // were first logged.
        for (const QString &key : std::as_const(run->order)) {
            const auto it = run->logs.constFind(key);
            if (it == run->logs.cend())
                continue;
            text += QStringLiteral("Path: ") + key + QLatin1Char('\n') + QStringLiteral("BundleID: ") + it->bundleID
                + QLatin1Char('\n') + QStringLiteral("Type: ") + it->type + QLatin1Char('\n') + QStringLiteral("Date: ")
                + utcText(it->time) + QLatin1Char('\n') + QStringLiteral("Result: ") + it->status + QStringLiteral("\n\n");
        }
    }
    // Without a folder the statuses stay in memory.
    if (!m_folder)
        return;
    QString path;
    {
        // Held from the search for a free name until the file is written, because the name counts
        // as taken once the file exists. This mutex is taken before `m_sync`; keep that order, or
        // two threads could block each other.
        QMutexLocker nameLocker(&g_fileNameMutex);
        {
            QMutexLocker locker(&m_sync);
            path = run->filePath;
        }
        // The name is chosen at the first write and kept, so later writes of the run replace the
        // same file.
        if (path.isEmpty()) {
            QDir().mkpath(*m_folder);
            const QString base = *m_folder + QLatin1Char('/') + run->logName;
            path = base + QStringLiteral(".log");
            // If "<name>.log" exists the next tries are "<name> 2.log" and "<name> 3.log". Links
            // are tested separately because `exists` follows them and reports false for one whose
            // target is missing.
            for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
                path = base + QStringLiteral(" %1.log").arg(n);
            QMutexLocker locker(&m_sync);
            run->filePath = path;
        }
        // `QSaveFile` writes to a temporary file and puts it in place on commit, so a reader sees
        // the old text or the new one, not half of it. A failed open or commit is silent; the next
        // status change tries again with the full text.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.toUtf8());
            (void)file.commit();
        }
    }
}

QString UpdatesLogger::currentLogFilePath() const
{
    QMutexLocker locker(&m_sync);
    return m_run->filePath;
}

void UpdatesLogger::waitForWrites() const
{
    m_saveQueue.sync([] {});
}

} // namespace purgo
