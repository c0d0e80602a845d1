#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace purgo {

/// One item of an extension group as the support report lists it.
struct ReportExtensionItem
{
    QString displayName;
    QString bundleIdentifier;
    QString displayPath;
    /// The item's skip parameters as text; empty when it has none.
    QString skipParametersText;
    QString executablePath;
    bool enabled = false;
    bool isSystem = false;
    bool isLoginItem = false;
    bool isLaunchAgent = false;
    /// A launch agent that runs as a daemon.
    bool isDaemon = false;
};

/// One group of the extensions manager (hidden groups included); type 0 is the startup programs.
struct ReportExtensionGroup
{
    std::int32_t type = 0;
    QString loggingName;
    QList<ReportExtensionItem> items;
};

/// The user's settings that the report writes down.
struct ReportPreferenceValues
{
    /// The user chose to watch the Trash for removed applications.
    bool monitorTrash = false;
    /// The unsafe uninstall mode (system applications shown).
    bool unsafeUninstallMode = false;
    bool sendAnonymousUsageData = false;
    bool removeFilesPermanently = false;
    bool showConfirmationAfterRemoval = false;
    bool remindToCleanUpUnusedApps = false;
};

/// What the support report needs from the parts of the program above the separation engine.
/// The shell fills it at start-up (`setShared`); an empty member gives none: no save path (the
/// report is not made), no extension groups, an empty updates report, no log folders, every
/// setting off.
struct SupportReportSources
{
    /// The save panel, proposing `proposedName`: the chosen path, or none when cancelled.
    std::function<std::optional<QString>(const QString &proposedName)> chooseReportPath;
    /// The extension groups of the extensions manager in its order, hidden ones included.
    std::function<QList<ReportExtensionGroup>()> extensionGroups;
    /// The updates manager's report of its last scan.
    std::function<QString()> updatesScanReport;
    /// The updates manager's folder of update logs, if any.
    std::function<std::optional<QString>()> updateLogsFolder;
    /// The removal log's folder, if the removal log exists.
    std::function<std::optional<QString>()> removalLogFolder;
    std::function<ReportPreferenceValues()> preferenceValues;

    /// The process-wide sources (a copy, every member filled).
    [[nodiscard]] static SupportReportSources shared();
    static void setShared(SupportReportSources sources);

    /// This set with every empty member given its default.
    [[nodiscard]] SupportReportSources completed() const;
};

} // namespace purgo
