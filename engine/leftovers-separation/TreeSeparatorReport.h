#pragma once

#include "engine/apps-list/AppsList.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-separation/SupportReportSources.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

namespace purgo {
class BundleTreeNode;
using BundleTreeNodePtr = std::shared_ptr<BundleTreeNode>;
} // namespace purgo

namespace purgo {

/// The first block of "GeneralInfo.txt".
struct ReportGeneralInfo
{
    /// The application's name with its release version and build number.
    QString applicationLine;
    QString bundlePath;
    /// `TreeSeparatorReport::longTimestamp` of the report's making.
    QString creationDate;
    QString osVersion;
    /// "arm64" or "intel".
    QString architecture;
    bool fullDiskAccess = false;
    QString knowledgeBaseVersion;
    /// Every version the application was launched in, in the store's order.
    QStringList launchedVersions;
    /// The extension groups; the startup programs (type 0) are counted.
    QList<ReportExtensionGroup> extensionGroups;
};

/// A scan location with its source; none when the stored source is not a text.
struct ReportScanLocation
{
    QString path;
    std::optional<QString> source;
};

/// An application group made by the last separation.
struct ReportGroupRecord
{
    QString uniqueIdentifier;
    /// Path and bundle identifier of every member bundle.
    QList<std::pair<QString, QString>> bundles;
    /// The group's folder, if it has one, with the paths its folder combining made.
    std::optional<QString> groupFolder;
    QStringList folderCombiningPaths;
    QStringList extraDependencies;
};

/// The section texts of the support report. Each operation appends its section to the text the
/// report was made on, exactly as support reads it; every name and path is written as it is.
///
///     QString text;
///     TreeSeparatorReport report(text);
///     report.appendSkipPaths(paths, identifiers);
///     report.appendLocations(locations);
class TreeSeparatorReport final
{
public:
    /// Appends to `text`, which must outlive the report.
    explicit TreeSeparatorReport(QString &text) : m_text(text) {}

    /// The date and time in the long formats of the locale.
    [[nodiscard]] static QString longTimestamp(const QDateTime &when, const QLocale &locale = QLocale::system());

    void appendGlobalInfo(const ReportGeneralInfo &info);
    void appendApplicationsInfo(const AppsListPtr &applications);
    void appendRemainsInfo(const AppsListPtr &leftovers);
    void appendExtensionsInfo(const QList<ReportExtensionGroup> &groups);
    void appendModelContentOfAppsList(const AppsListPtr &list);
    void appendModelContentOfApp(const AppsContainerPtr &item);
    void appendModelContentOfAppDependecies(const std::shared_ptr<AppDependenciesList> &dependencies);
    /// The startup programs (type 0) with the flag, every other group without it.
    void appendModelContentOfExtensionsWithOnlySPInfo(const QList<ReportExtensionGroup> &groups, bool onlyStartupPrograms);
    void appendDatailedStartupProgramsInfo(const QList<ReportExtensionGroup> &groups);
    void appendModelContentOfExtensions(const QList<ReportExtensionGroup> &groups);
    void appendSkipPaths(const QStringList &paths, const QStringList &andSkipUniqueIdentifiers);
    /// The node blocks of the tree below `root`, depth first, children by name; the header only
    /// without a root.
    void appendTreeSeparation(const BundleTreeNodePtr &root);
    void appendSystemPaths(const QStringList &paths);
    /// Parent path to the paths not separated below it.
    void appendPartlyNotSeparatedPaths(const QMap<QString, QStringList> &pathsByParent);
    void appendFullyNotSeparatedPaths(const QStringList &paths);
    void appendStatusHistory(const QStringList &lines);
    void appendGroups(const QList<ReportGroupRecord> &groups);
    /// Nothing without a startup-programs group.
    void appendLoginItems(const QList<ReportExtensionGroup> &groups);
    /// The authorisation database's entry for the login console, or the error sentence when
    /// there is no output.
    void appendAuthorizationDBContent(const std::optional<QString> &output);
    void appendLocations(const QList<ReportScanLocation> &locations);
    void appendUserPreferences(const ReportPreferenceValues &values);

    /// The title followed by " [✓]" when on, " [x]" when off.
    [[nodiscard]] static QString buildPreferencesLog(const QString &title, bool state);
    /// The paths sorted as the reader's language sorts them, one line each.
    static void printPathsInSet(const QStringList &paths, QString &text);
    /// The node's block, then its children's trees in ascending order of their names.
    static void printInfoOfTree(const BundleTreeNodePtr &node, QString &text);

    /// "An error occurred while retrieving the contents of AuthorizationDB".
    [[nodiscard]] static QString authorizationDBErrorText();

private:
    QString &m_text;
};

} // namespace purgo
