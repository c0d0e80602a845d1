#pragma once

#include "engine/apps-list/AppsList.h"
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-separation/SupportReportSources.h"
#include "engine/leftovers-separation/TreeSeparatorReport.h"
#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace purgo {

/// What the report reads of the separation engine's state.
struct SeparationReportInputs
{
    QStringList skipTreePaths;
    QStringList skipUniqueIdentifiers;
    BundleTreeNodePtr rootTree;
    QList<ReportGroupRecord> groups;
    QStringList systemPaths;
    /// Parent path to the paths not separated below it.
    QMap<QString, QStringList> partlyNotSeparated;
    QStringList fullyNotSeparated;
};

/// The report's texts made from the engine's state. The engine makes them under the read side
/// of its lock and, while a separation runs, from empty inputs.
struct SeparationReportTexts
{
    /// The skip-paths section that opens "Preferences.txt".
    QString skipSection;
    /// The whole of "SeparationInfo.txt".
    QString separationInfo;

    [[nodiscard]] static SeparationReportTexts build(const SeparationReportInputs &inputs);
};

/// The support report: a folder of plain-text files describing the machine, the settings, the
/// last separation and the applications model, optionally handed over as a ZIP archive.
///
///     SupportReport report;                          // the live program's sources
///     report.saveUnarchivedReportToPath(folder);     // "LastScanReport" in test mode
///     report.saveReport();                           // asks where, then writes "<path>.zip"
///
/// An archived report is built in a private temporary folder; only the archive reaches the
/// chosen place, under a temporary name renamed when complete, and the temporary folder is
/// removed. An unarchived report is built at the given path. Built on the calling thread (the
/// main thread: it reads the applications model); only the zipping runs on "SaveReportQueue".
class SupportReport final
{
public:
    using Completion = std::function<void(const QUrl &fileUrl)>;

    /// What the report reads. An empty member takes its default: the shared sources, the shared
    /// manager's lists, the running program's general information, the status history, the scan
    /// locations, the authorisation database read through "/usr/bin/security" (10 s at most),
    /// the sub-application searcher's cache folder, and the shared engine's last separation
    /// (headers only without an engine or while it runs).
    struct Environment
    {
        std::optional<SupportReportSources> sources;
        std::function<SeparationReportTexts()> separationTexts;
        std::function<AppsListPtr()> applications;
        std::function<AppsListPtr()> leftovers;
        std::function<ReportGeneralInfo(const QList<ReportExtensionGroup> &groups)> generalInfo;
        std::function<QStringList()> statusHistory;
        std::function<QList<ReportScanLocation>()> locations;
        std::function<std::optional<QString>()> authorizationDBContent;
        std::function<QString()> subdomainAppsSearcherCacheFolder;
    };

    explicit SupportReport(Environment environment = {});

    /// Asks the save panel for a place (proposing the report-folder name); when one is chosen,
    /// builds the archived report there.
    void saveReport();
    void saveUnarchivedReportToPath(const QString &path);
    /// Builds the report folder `path`; see the class comment. Without `archive` the completion
    /// hears the folder's URL at once; with it, later on "SaveReportQueue", the archive's URL
    /// ("<path>.zip"), or an empty URL when the archive could not be written.
    void buildReportStructureAtPath(const QString &path, bool archive, Completion completion);

    /// Writes `text` to `path` atomically in UTF-8; nothing when either is empty; a failure is
    /// only logged.
    static void saveReport(const QString &text, const QString &toFile);
    /// Writes a ZIP archive of the folder's contents to `archivePath` (under a temporary name,
    /// renamed when complete): regular files only, each under its path relative to the folder,
    /// links never followed.
    [[nodiscard]] static platform::Result<void> zipReportFolderAtPath(const QString &archivePath, const QString &pathToReportFolder);

    /// The running program's general information (application, system, knowledge base).
    [[nodiscard]] static ReportGeneralInfo currentGeneralInfo(const QList<ReportExtensionGroup> &groups);
    /// "arm64" on an arm64 processor, "intel" otherwise.
    [[nodiscard]] static QString architectureName(const QString &cpuArchitecture);
    /// The output of "/usr/bin/security authorizationdb read system.login.console"; none when it
    /// gives none (also when the program is absent or does not end within 10 seconds).
    [[nodiscard]] static std::optional<QString> readAuthorizationDB(const QString &program = QStringLiteral("/usr/bin/security"));

    /// Copies every regular file below `folder` whose name ends in ".log" to the same relative
    /// path below `destination`, making its folders; links are not followed, failures skipped.
    static void copyLogFiles(const QString &folder, const QString &destination);
    /// Copies the folders and regular files below `folder` into `destination`; links are not
    /// followed, failures skipped.
    static void copyFolderContents(const QString &folder, const QString &destination);

private:
    void writeFolder(const QString &path);

    Environment m_env;
};

} // namespace purgo
