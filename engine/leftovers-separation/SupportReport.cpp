/*
 * Gathers the state of the engine, the application lists, the extensions and the settings into a
 * folder of text files, and can pack that folder into a ZIP. The constructor fills empty
 * environment members with live defaults, whose functions run only when a folder is written. The
 * texts are made on the calling thread through TreeSeparatorReport, which appends to the string it
 * is given. An archived report goes to a temporary folder first; a queued job then zips it,
 * removes that folder and calls the completion. A text file that cannot be written is logged and
 * the rest still follow.
 */
#include "engine/leftovers-separation/SupportReport.h"

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/texts/ConstStrings.h"
#include "engine/apps/ScanLocationManager.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/kb/core/CachedSubdomainAppsSearcher.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "foundation/base/MacOSVersion.h"
#include "foundation/guard/SecurityAndPrivacyAccessManager.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/ProcessRunner.h"
#include "platform/TempDir.h"
#include "engine/status-history/AppReport.h"
#include "foundation/utilities/BundleExtensions.h"
#include "foundation/utilities/LaunchedVersionsStore.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcSupportReport, "purgo.leftovers.report")

namespace purgo {

namespace {

using ReportWriteArchive = std::unique_ptr<archive, decltype(&archive_write_free)>;
using ReportArchiveEntry = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

/// The entry at `path` itself (a link is not followed) is a regular file.
bool isRegularFileItself(const QString &path)
{
    const auto facts = platform::FileSystem::facts(path);
    return facts.ok() && S_ISREG(facts->mode);
}

/// The entry at `path` itself is a real folder (not a link to one).
bool isRealFolder(const QString &path)
{
    const auto facts = platform::FileSystem::facts(path);
    return facts.ok() && S_ISDIR(facts->mode);
}

/// Every entry below `folder`, depth first; folders reached through links are not entered.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    if (!isRealFolder(folder))
        return entries;
    // Without FollowSymlinks a link is listed but not entered, so a link to a parent folder cannot
    // make the walk endless. Hidden and System bring in dot files, broken links and special files
    // too, which is why the callers check the type of each entry.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next());
    return entries;
}

// libarchive calls this with output that is ready; clientData is the QSaveFile given to
// archive_write_open2. A short write also returns -1, so the archive call in progress fails
// instead of leaving a gap.
la_ssize_t writeToSaveFile(archive *, void *clientData, const void *buffer, size_t length)
{
    auto *file = static_cast<QSaveFile *>(clientData);
    const qint64 written = file->write(static_cast<const char *>(buffer), qint64(length));
    return written == qint64(length) ? la_ssize_t(written) : -1;
}

// Adds libarchive's own message when there is one. The archive must not be freed yet, as the
// message belongs to it; a null archive, as after a failed archive_write_new, leaves the plain
// text.
platform::Error zipError(const QString &message, archive *a = nullptr)
{
    QString text = message;
    if (a && archive_error_string(a))
        text += QStringLiteral(": ") + QString::fromLocal8Bit(archive_error_string(a));
    return platform::Error::platform(platform::Error::IoError, text);
}

/// Adds the regular file at `path` to the archive as `name`.
bool addFileToZip(archive *a, const QString &path, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // gone or unreadable meanwhile: left out
    const auto facts = platform::FileSystem::facts(path);
    ReportArchiveEntry entry(archive_entry_new(), &archive_entry_free);
    if (!entry)
        return false;
    archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    // Members get fixed permissions, whatever the source file has.
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), file.size());
    // Without a known modification date the member's time is left unset.
    if (facts.ok() && facts->modificationDate.isValid())
        archive_entry_set_mtime(entry.get(), facts->modificationDate.toSecsSinceEpoch(), 0);
    if (archive_write_header(a, entry.get()) != ARCHIVE_OK)
        return false;
    // An unchanging file of 150000 bytes passes through in reads of 65536, 65536 and 18928 bytes;
    // the next read gives 0 and ends the loop.
    char chunk[65536];
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n <= 0)
            break;
        // A file that grew meanwhile is cut at the size the header announced.
        const qint64 take = std::min(n, file.size() - total);
        if (take <= 0)
            break;
        if (archive_write_data(a, chunk, size_t(take)) != take)
            return false;
        total += take;
    }
    return archive_write_finish_entry(a) == ARCHIVE_OK;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Texts of the engine's state

SeparationReportTexts SeparationReportTexts::build(const SeparationReportInputs &inputs)
{
    SeparationReportTexts texts;
    TreeSeparatorReport(texts.skipSection).appendSkipPaths(inputs.skipTreePaths, inputs.skipUniqueIdentifiers);
    // One writer over one string: the calls below append, so their order is the order of the
    // sections in the text.
    TreeSeparatorReport separation(texts.separationInfo);
    separation.appendTreeSeparation(inputs.rootTree);
    separation.appendGroups(inputs.groups);
    separation.appendSystemPaths(inputs.systemPaths);
    separation.appendPartlyNotSeparatedPaths(inputs.partlyNotSeparated);
    separation.appendFullyNotSeparatedPaths(inputs.fullyNotSeparated);
    return texts;
}

// ---------------------------------------------------------------------------------------------
// The report

SupportReport::SupportReport(Environment environment) : m_env(std::move(environment))
{
    // Settled at construction, so writeFolder can dereference the sources without a check. The
    // functions below are only stored here and read their data at writing time.
    if (!m_env.sources)
        m_env.sources = SupportReportSources::shared();
    else
        m_env.sources = m_env.sources->completed();
    if (!m_env.separationTexts)
        m_env.separationTexts = [] {
            // The engine is looked up when the report is written, not when it is constructed.
            // Without one, the texts are made from empty inputs.
            const auto engine = DependenciesTreeSeparator::currentInstance();
            return engine ? engine->reportTexts() : SeparationReportTexts::build({});
        };
    if (!m_env.applications)
        m_env.applications = [] { return AppsListManager::sharedManager()->getList(); };
    if (!m_env.leftovers)
        m_env.leftovers = [] { return AppsListManager::sharedManager()->getLeftovers(); };
    if (!m_env.generalInfo)
        m_env.generalInfo = &SupportReport::currentGeneralInfo;
    if (!m_env.statusHistory)
        m_env.statusHistory = [] { return AppReport::shared()->buildStatusHistory(); };
    if (!m_env.locations)
        m_env.locations = [] {
            const std::shared_ptr<ScanLocationManager> manager = ScanLocationManager::shared();
            const QHash<QString, QString> sources = manager->locationsSources();
            QList<ReportScanLocation> locations;
            for (const QString &path : manager->getLocations()) {
                // A location without a recorded source stays in the list: with locations "/A" and
                // "/B" and a source for "/A" only, "/B" is reported with nullopt, which differs
                // from an empty source.
                const auto found = sources.constFind(path);
                locations.append({path, found == sources.cend() ? std::nullopt : std::optional<QString>(*found)});
            }
            return locations;
        };
    // A lambda, not the function's address: a default argument is not part of a function's type,
    // so the address would not fit a std::function that takes none.
    if (!m_env.authorizationDBContent)
        m_env.authorizationDBContent = [] { return readAuthorizationDB(); };
    if (!m_env.subdomainAppsSearcherCacheFolder)
        m_env.subdomainAppsSearcherCacheFolder = [] { return CachedSubdomainAppsSearcher::chacheDirectory(); };
}

void SupportReport::saveReport()
{
    // Without a path, or with an empty one, nothing is built. The completion passed on is empty,
    // so a failure shows only in the log.
    const std::optional<QString> path = m_env.sources->chooseReportPath(ConstStrings::reportFolderName());
    if (path && !path->isEmpty())
        buildReportStructureAtPath(*path, true, {});
}

void SupportReport::saveUnarchivedReportToPath(const QString &path)
{
    buildReportStructureAtPath(path, false, {});
}

void SupportReport::buildReportStructureAtPath(const QString &path, bool archive, Completion completion)
{
    // An empty path ends here without a call to the completion.
    if (path.isEmpty())
        return;
    if (!archive) {
        writeFolder(path);
        // Called before this method returns, and also when single files could not be written,
        // since writeFolder gives no result.
        if (completion)
            completion(QUrl::fromLocalFile(path));
        return;
    }
    // The folder is made in our private temporary folder, never at the chosen place: only the
    // archive goes there, and the folder that is deleted afterwards is surely our own.
    const QString archivePath = path + QStringLiteral(".zip");
    const platform::Result<QString> scratch = platform::TempDir::createFolder(QStringLiteral("SupportReport-"));
    if (!scratch.ok()) {
        // Unlike the result of the zipping, this failure reaches the completion at once, on the
        // calling thread.
        qCWarning(lcSupportReport).noquote() << "no temporary folder for the report:" << scratch.error().toString();
        if (completion)
            completion(QUrl());
        return;
    }
    // For "/out/Report" the archive is "/out/Report.zip" and the folder is "Report" inside the
    // temporary one. Member names are relative to this folder, so its own name does not appear in
    // the archive.
    const QString folder = *scratch + QLatin1Char('/') + QFileInfo(path).fileName();
    writeFolder(folder);
    platform::SerialQueue queue(QStringLiteral("SaveReportQueue"));
    // The job captures values and not this object, which may be gone before the job runs;
    // zipReportFolderAtPath is static for the same use. The folder must be fully written before
    // the job is queued.
    queue.async([archivePath, folder, scratch = *scratch, completion = std::move(completion)] {
        // The temporary folder is removed whether or not the zipping worked, and before the
        // completion hears of it, so a callback must not expect to find it.
        const platform::Result<void> zipped = zipReportFolderAtPath(archivePath, folder);
        if (!zipped.ok())
            qCWarning(lcSupportReport).noquote() << "the report archive was not written:" << zipped.error().toString();
        (void)platform::FileSystem::removeItem(scratch);
        if (completion)
            completion(zipped.ok() ? QUrl::fromLocalFile(archivePath) : QUrl());
    });
}

void SupportReport::writeFolder(const QString &path)
{
    // Makes the report folder itself too, as mkpath creates missing parents. The files written
    // below depend on it, because saveReport makes no folders.
    QDir().mkpath(path + QStringLiteral("/ModelContent"));
    const SupportReportSources &sources = *m_env.sources;
    // Read once and used for the general information, the extensions and the startup programs, so
    // these files agree with each other.
    const QList<ReportExtensionGroup> groups = sources.extensionGroups();

    QString general;
    TreeSeparatorReport(general).appendGlobalInfo(m_env.generalInfo(groups));
    saveReport(general, path + QStringLiteral("/GeneralInfo.txt"));

    const SeparationReportTexts separation = m_env.separationTexts();
    // Starts from the skip section, not from an empty string; the writer appends, so the
    // locations, preferences and authorisation content follow it.
    QString preferences = separation.skipSection;
    TreeSeparatorReport preferencesReport(preferences);
    preferencesReport.appendLocations(m_env.locations());
    preferencesReport.appendUserPreferences(sources.preferenceValues());
    preferencesReport.appendAuthorizationDBContent(m_env.authorizationDBContent());
    saveReport(preferences, path + QStringLiteral("/Preferences.txt"));
    saveReport(separation.separationInfo, path + QStringLiteral("/SeparationInfo.txt"));

    QString status;
    TreeSeparatorReport(status).appendStatusHistory(m_env.statusHistory());
    saveReport(status, path + QStringLiteral("/StatusHistory.txt"));

    QString applications;
    TreeSeparatorReport(applications).appendApplicationsInfo(m_env.applications());
    saveReport(applications, path + QStringLiteral("/ModelContent/Applications.txt"));
    QString extensions;
    TreeSeparatorReport(extensions).appendExtensionsInfo(groups);
    saveReport(extensions, path + QStringLiteral("/ModelContent/Extensions.txt"));
    QString remains;
    TreeSeparatorReport(remains).appendRemainsInfo(m_env.leftovers());
    saveReport(remains, path + QStringLiteral("/ModelContent/Remains.txt"));
    QString startup;
    TreeSeparatorReport startupReport(startup);
    startupReport.appendLoginItems(groups);
    startupReport.appendDatailedStartupProgramsInfo(groups);
    saveReport(startup, path + QStringLiteral("/ModelContent/Startup programs.txt"));
    // Stored as the source gives it; a null text leaves the file out.
    saveReport(sources.updatesScanReport(), path + QStringLiteral("/ModelContent/Updates.txt"));

    // Made even when there are no logs to copy. An empty folder shows in an unarchived report but
    // not in the ZIP, which holds files only.
    const QString removed = path + QStringLiteral("/Removed");
    QDir().mkpath(removed);
    if (const std::optional<QString> logs = sources.removalLogFolder())
        copyLogFiles(*logs, removed);
    const QString updated = path + QStringLiteral("/Updated");
    QDir().mkpath(updated);
    if (const std::optional<QString> logs = sources.updateLogsFolder())
        copyLogFiles(*logs, updated);
    const QString cache = m_env.subdomainAppsSearcherCacheFolder();
    // The check comes before the copy folder is made, so a missing cache leaves no empty folder in
    // the report, unlike the two log folders above.
    if (!cache.isEmpty() && isRealFolder(cache)) {
        const QString copy = path + QStringLiteral("/SubdomainAppsSearcher");
        QDir().mkpath(copy);
        copyFolderContents(cache, copy);
    }
}

void SupportReport::saveReport(const QString &text, const QString &toFile)
{
    // Only a null text is turned down here; a text that is empty but not null still produces an
    // empty file.
    if (text.isNull() || toFile.isEmpty())
        return;
    QSaveFile file(toFile);
    // The steps run in order and stop at the first failure. Until commit succeeds, a file already
    // at this path keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        qCWarning(lcSupportReport).noquote() << "cannot write" << toFile << ":" << file.errorString();
}

platform::Result<void> SupportReport::zipReportFolderAtPath(const QString &archivePath, const QString &pathToReportFolder)
{
    if (!isRealFolder(pathToReportFolder))
        return platform::Error::platform(platform::Error::NotFound, QStringLiteral("no report folder at ") + pathToReportFolder);
    // Declared before the archive so that it is destroyed after it: freeing an unfinished archive
    // can still write through the callback into this file. On an early return the uncommitted file
    // is discarded and nothing appears at archivePath.
    QSaveFile out(archivePath);
    if (!out.open(QIODevice::WriteOnly))
        return zipError(QStringLiteral("cannot create ") + archivePath + QStringLiteral(": ") + out.errorString());
    ReportWriteArchive a(archive_write_new(), &archive_write_free);
    // The chain stops at the first call that fails. A last-block size of 1 turns off padding: if
    // 3000 bytes remain at the end, 3000 are written, not a full block.
    if (!a || archive_write_set_format_zip(a.get()) != ARCHIVE_OK
        || archive_write_zip_set_compression_deflate(a.get()) != ARCHIVE_OK
        // Member names are stored in UTF-8 and marked so, whatever the process's locale.
        || archive_write_set_options(a.get(), "zip:hdrcharset=UTF-8") != ARCHIVE_OK
        || archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK
        || archive_write_open2(a.get(), &out, nullptr, &writeToSaveFile, nullptr, nullptr) != ARCHIVE_OK)
        return zipError(QStringLiteral("cannot start the archive"), a.get());
    const QDir root(pathToReportFolder);
    for (const QString &entry : entriesBelow(pathToReportFolder)) {
        if (!isRegularFileItself(entry))
            continue;
        // For the folder "/t/Report", the entry "/t/Report/ModelContent/Remains.txt" is stored as
        // "ModelContent/Remains.txt".
        if (!addFileToZip(a.get(), entry, root.relativeFilePath(entry)))
            return zipError(QStringLiteral("cannot add ") + entry, a.get());
    }
    // Closing writes the ZIP's central directory, without which the archive cannot be read
    // normally. It has to succeed before the commit, and it is called here because the deleter's
    // result would be lost.
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        return zipError(QStringLiteral("cannot finish the archive"), a.get());
    // Only now does the archive appear under its final name.
    if (!out.commit())
        return zipError(QStringLiteral("cannot save ") + archivePath + QStringLiteral(": ") + out.errorString());
    return {};
}

void SupportReport::copyLogFiles(const QString &folder, const QString &destination)
{
    const QDir root(folder);
    for (const QString &entry : entriesBelow(folder)) {
        // The ending is compared with case, so "a.log" is copied and "a.LOG" is not.
        if (!entry.endsWith(QStringLiteral(".log")) || !isRegularFileItself(entry))
            continue;
        const QString target = destination + QLatin1Char('/') + root.relativeFilePath(entry);
        // Folders are not copied as entries here, so the target's parents are made on demand: for
        // "2024/a.log" the folder "2024" is created first. Folders without logs do not appear.
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy does not overwrite, so a file already at the target stays as it is and the
        // entry is logged as not copied.
        if (!QFile::copy(entry, target))
            qCInfo(lcSupportReport).noquote() << "log not copied:" << entry;
    }
}

void SupportReport::copyFolderContents(const QString &folder, const QString &destination)
{
    const QDir root(folder);
    for (const QString &entry : entriesBelow(folder)) {
        const QString target = destination + QLatin1Char('/') + root.relativeFilePath(entry);
        // Folders are made as entries of their own, so empty ones are kept, unlike in
        // copyLogFiles. Links and special files match neither branch and are left out.
        if (isRealFolder(entry))
            QDir().mkpath(target);
        else if (isRegularFileItself(entry)) {
            // Makes the copy of a file independent of whether its folder was listed and created
            // before it.
            QDir().mkpath(QFileInfo(target).path());
            (void)QFile::copy(entry, target);
        }
    }
}

ReportGeneralInfo SupportReport::currentGeneralInfo(const QList<ReportExtensionGroup> &groups)
{
    ReportGeneralInfo info;
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    // Without a main bundle both application fields keep their defaults and the rest is still
    // filled in.
    if (bundle) {
        info.applicationLine = BundleExtensions::appNameWithReleaseAndBuildNumber(*bundle).value_or(QString());
        info.bundlePath = bundle->bundlePath();
    }
    info.creationDate = TreeSeparatorReport::longTimestamp(QDateTime::currentDateTime());
    info.osVersion = MacOSVersion::GetInstance().version().value_or(QString());
    // The flag is turned into a processor name and then into the report's word: true gives
    // "arm64", false gives "x86_64" and so "intel".
    info.architecture = architectureName(MachineInfo::isAppleSilicon() ? QStringLiteral("arm64") : QStringLiteral("x86_64"));
    info.fullDiskAccess = SecurityAndPrivacyAccessManager::isFullDiskAccessGranted();
    info.knowledgeBaseVersion = KnowledgeBase::sharedInstance()->versionDescription();
    info.launchedVersions = LaunchedVersionsStore::shared().allVersions();
    info.extensionGroups = groups;
    return info;
}

QString SupportReport::architectureName(const QString &cpuArchitecture)
{
    return cpuArchitecture == QStringLiteral("arm64") ? QStringLiteral("arm64") : QStringLiteral("intel");
}

std::optional<QString> SupportReport::readAuthorizationDB(const QString &program)
{
    platform::ProcessOptions options;
    // The run blocks the calling thread, so the limit bounds how long a report can wait for the
    // tool.
    options.timeout = std::chrono::seconds(10);
    const platform::ProcessResult result = platform::ProcessRunner::run(
        program, {QStringLiteral("authorizationdb"), QStringLiteral("read"), QStringLiteral("system.login.console")}, options);
    // A start error, a timeout and an empty output all give nullopt, so output received before a
    // timeout is dropped, not reported as if it were whole.
    if (result.error || result.timedOut || result.standardOutput.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(result.standardOutput);
}

} // namespace purgo
