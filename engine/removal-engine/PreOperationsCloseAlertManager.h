#pragma once

#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-protocols/RemoveAccumulator.h"
#include "engine/removal-tasks/AlertSheetHost.h"
#include "engine/removal-tasks/BashScript.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class BundleDepFileItem;

/// What the operation that asks is about; it selects the alert's texts.
enum class OperationType { remove = 0, update = 1 };

/// The user's answer about running applications.
enum class PreremovalCloseAlertResponse : std::uint32_t {
    nothingToClose = 0, ///< nothing blocks the operation: go on
    terminate = 1,      ///< kill what still runs, then go on
    cancel = 2,         ///< abandon the operation
    checkAgain = 3,     ///< the user says the applications were quit: check again
};

/// One running application as the alert lists it.
struct AppNameWithIcon
{
    QString name;
    QString iconPath;
    std::optional<QString> path;
    std::optional<QString> bundleId;
};

/// The accessory of the close alert: the list of applications and the text beneath it. The
/// user-interface layer makes it (see `PreOperationsCloseAlertManager::setAccessoryFactory`).
class PreremovalCloseAlertAccessory : public SheetAlertAccessory
{
public:
    virtual void configure(const QList<AppNameWithIcon> &apps, const QString &text) = 0;
};

/// The warning shown when only browser extensions are removed while their browsers run (the
/// extensions layer makes it). Answers 0 when nothing was shown, 3 for its first button, 2 for
/// the other.
class BrowserExtensionsRemoveAlert
{
public:
    virtual ~BrowserExtensionsRemoveAlert() = default;
    virtual void addInfoAboutExtensionItem(const BrowserPluginExtItemInterfacePtr &item) = 0;
    virtual void showAlertWithSheetWindow(const std::shared_ptr<AlertSheetHost> &window,
                                          std::function<void(int)> completion) = 0;
};

/// Kills processes by id, but only those that are still the processes they were found as: right
/// before the text is built, each id is checked against the start time and executable it had
/// when it was matched, and one that changed (an ended process whose id was reused) is dropped.
/// The text is the plain kill script's ("kill -9 " and every remaining id).
class VerifiedKillScript final : public BashScript
{
public:
    struct Process
    {
        qint32 pid = 0;
        QString executablePath;
        std::optional<quint64> startTime;
    };

    explicit VerifiedKillScript(QList<Process> processes) : m_processes(std::move(processes)) {}

    /// The ids as they were matched, in decimal.
    [[nodiscard]] QStringList processPIDs() const;
    /// The ids that are still the matched processes now.
    [[nodiscard]] QStringList verifiedProcessPIDs() const;

    [[nodiscard]] bool requireAdminPrivileges() const override { return true; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return true; }
    [[nodiscard]] QString buildScript() const override;

private:
    QList<Process> m_processes;
};

/// Collects what an operation will touch, finds the running applications that block it, asks
/// the user in a sheet that lists them and reports the answer. It never quits an application
/// itself: the caller kills what still runs with `makeKillScript()` after `terminate`. The
/// login-item agent of the suite's former edition is never listed; it is stopped silently.
///
///     manager->showAlertIfNeeded(window, false, [=](PreremovalCloseAlertResponse r) { ... });
///
/// Main thread only. Owned by a std::shared_ptr (the run's accumulator).
class PreOperationsCloseAlertManager final : public PreremovalAlertRegistry,
                                             public std::enable_shared_from_this<PreOperationsCloseAlertManager>
{
public:
    explicit PreOperationsCloseAlertManager(OperationType operationType);

    void addApplicationToRemove(const std::shared_ptr<BundleDepFileItem> &bundle) override;
    void addPath(const QString &path) override;
    void addInfoAboutExtension(const BrowserPluginExtItemInterfacePtr &extension) override;

    /// Calls `completion` exactly once on the main thread, at once or when the sheet ends.
    /// `isRepeatedCheck` is true when the caller asks again after `checkAgain`.
    void showAlertIfNeeded(const std::shared_ptr<AlertSheetHost> &window, bool isRepeatedCheck,
                           std::function<void(PreremovalCloseAlertResponse)> completion);

    /// The bundle identifiers of silent agents found running by the last check.
    [[nodiscard]] const QStringList &launchAgentsToTerminate() const { return m_launchAgentsToTerminate; }
    /// Those agents' applications as the check found them running, in the same order.
    [[nodiscard]] const QList<AppNameWithIcon> &launchAgentApplicationsToTerminate() const { return m_launchAgentApplications; }
    /// A kill script for the applications that still run from the registered paths and
    /// browsers; null when there is none.
    [[nodiscard]] std::shared_ptr<VerifiedKillScript> makeKillScript() const;
    /// The running applications that block the operation, sorted by name.
    [[nodiscard]] QList<AppNameWithIcon> findRunningApplications() const;

    [[nodiscard]] OperationType operationType() const { return m_operationType; }
    [[nodiscard]] const std::shared_ptr<PreremovalCloseAlertAccessory> &accessoryVC() const { return m_accessoryVC; }
    [[nodiscard]] const QSet<QString> &otherPaths() const { return m_otherPaths; }
    [[nodiscard]] const QSet<QString> &affectedBrowsers() const { return m_affectedBrowsers; }
    [[nodiscard]] QStringList applicationPaths() const { return m_applicationsToRemove.keys(); }

    /// "com.quillory.Purgo-Pro-Helper".
    [[nodiscard]] static const QSet<QString> &silentTerminateLaunchAgentsBundleIDS();

    /// The user-interface layer's accessory (none: the alert shows no list).
    static void setAccessoryFactory(std::function<std::shared_ptr<PreremovalCloseAlertAccessory>()> factory);
    [[nodiscard]] static bool hasAccessoryFactory();
    /// The extensions layer's browser warning (none: nothing is shown, the answer is 0).
    static void setBrowserExtensionsAlertFactory(std::function<std::shared_ptr<BrowserExtensionsRemoveAlert>()> factory);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasBrowserExtensionsAlertFactory();

private:
    struct Match
    {
        AppNameWithIcon entry;
        RunningApplicationInfo process;
    };
    /// `recordsForOtherPaths`: a registered path is matched with the bundle record of the same
    /// path, when there is one (the kill script does; the alert's list does not).
    [[nodiscard]] QList<Match> matchingApplications(const QList<RunningApplicationInfo> &running,
                                                    bool recordsForOtherPaths) const;
    void showAlert(const std::shared_ptr<AlertSheetHost> &window, const QList<AppNameWithIcon> &apps, bool isRepeatedCheck,
                   std::function<void(PreremovalCloseAlertResponse)> completion);

    QList<BrowserPluginExtItemInterfacePtr> m_extensionsToRemove;
    QSet<QString> m_affectedBrowsers;
    QSet<QString> m_otherPaths;
    QHash<QString, std::shared_ptr<BundleDepFileItem>> m_applicationsToRemove;
    const OperationType m_operationType;
    QStringList m_launchAgentsToTerminate;
    QList<AppNameWithIcon> m_launchAgentApplications;
    std::shared_ptr<PreremovalCloseAlertAccessory> m_accessoryVC;
};

} // namespace purgo
