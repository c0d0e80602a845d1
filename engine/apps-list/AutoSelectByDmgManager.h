#pragma once

#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/AutoSelectByDmgConfig.h"
#include "engine/apps-list/AutoSelectByDmgSelection.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// One disk image in Downloads that names an application.
struct DMGFileForAppSelection
{
    QString url; ///< the file's path
    QString appName;
    QDateTime creationDate;
};

/// Pre-selects, once per application name, the application that a downloaded installer image
/// names ("purgo-rudivavevor_<name>_….dmg" in Downloads), that a launch argument gives
/// ("appToBeRemovedPath:<path>") or that another program of the suite asks for
/// ("PurgoProSelectAppNotification" with "appPath"). It only selects a row: nothing is marked
/// for removal and no review opens.
///
///     AutoSelectByDmgManager::shared()->scanDownloads();       // after the update step
///     AppsListManager::sharedManager()->rescan();              // the selection runs at its end
///
/// Main thread only.
class AutoSelectByDmgManager final : public std::enable_shared_from_this<AutoSelectByDmgManager>
{
    struct Private
    {
    };

public:
    static constexpr char kRememberedNamesKey[] = "DMG AutoSelection";
    static constexpr char kSelectAppNotification[] = "PurgoProSelectAppNotification";
    static constexpr char kFileNamePrefix[] = "purgo-rudivavevor_";
    static constexpr char kLaunchArgumentPrefix[] = "appToBeRemovedPath:";

    /// What the manager reads and whom it asks; every empty member takes its default.
    struct Settings
    {
        /// The user's Downloads folder. Default: the paths generator's.
        std::function<QString()> downloadsFolder;
        /// A file's creation date (invalid: unknown). Default: the file system's.
        std::function<QDateTime(const QString &path)> creationDate;
        /// Where the handled names are remembered. Default: the standard defaults.
        platform::UserDefaultsPtr defaults;
        AutoSelectByDmgConfigSources configSources;
        /// The lists, the extension groups and the main window. Defaults: the shared list
        /// manager's lists, the shared extension groups, no main window.
        AutoSelectByDmgSelectionContext selection;
        /// The programs whose notification is accepted (absolute paths). Default: the suite's
        /// three programs inside the running bundle.
        std::function<QStringList()> acceptedSenderPrograms;
        /// The bus to listen on; null: none is observed.
        platform::DistributedNotificationCenter *notificationCenter = nullptr;
    };

    AutoSelectByDmgManager(Private, Settings settings);
    ~AutoSelectByDmgManager();
    /// A manager that observes its settings' notification center.
    [[nodiscard]] static std::shared_ptr<AutoSelectByDmgManager> make(Settings settings);

    /// The shared manager; made with the default settings (without a bus) at the first call.
    [[nodiscard]] static std::shared_ptr<AutoSelectByDmgManager> shared();
    static void setShared(std::shared_ptr<AutoSelectByDmgManager> manager);

    /// The candidate of one file name; none when it does not name an application or has no date.
    [[nodiscard]] static std::optional<DMGFileForAppSelection> candidateForFile(
        const QString &path, const std::function<QDateTime(const QString &)> &creationDate);
    /// The request's "appPath" with its links resolved, when that is an application bundle
    /// inside the system root; none otherwise.
    [[nodiscard]] static std::optional<QString> applicationPathFromUserInfo(const QVariantMap &userInfo);
    /// The application paths of launch arguments "appToBeRemovedPath:<path>".
    [[nodiscard]] static QStringList appPathsFromLaunchArguments(const QStringList &arguments);

    void scanDownloads();
    void selectItemWithPath(const QString &path);
    /// The notification's handler: only from a suite program of our user, with an application
    /// bundle inside the system root.
    void onAppMustBeSelected(const QVariantMap &userInfo, const platform::NotificationSender &sender);
    /// Runs the pending selection when it can; `callback` is called once in any case.
    void tryToSelectSomeContent(std::function<void()> callback);
    void resetCurrentData();

    [[nodiscard]] const std::optional<QString> &currentDmgFileName() const { return m_currentDmgFileName; }
    [[nodiscard]] const AutoSelectByDmgConfigPtr &config() const { return m_config; }
    [[nodiscard]] bool shouldRetryAfterConfigIsLoaded() const { return m_shouldRetryAfterConfigIsLoaded; }
    [[nodiscard]] const std::shared_ptr<AutoSelectByDmgSelectionWorkflow> &performer() const { return m_performer; }

private:
    void makePending(const QString &name);
    [[nodiscard]] bool isAcceptedSender(const platform::NotificationSender &sender) const;
    void observe();

    Settings m_settings;
    std::optional<QString> m_currentDmgFileName;
    AutoSelectByDmgConfigPtr m_config;
    bool m_shouldRetryAfterConfigIsLoaded = false;
    std::shared_ptr<AutoSelectByDmgSelectionWorkflow> m_performer;
    platform::ObserverToken m_observer;
};

/// Fills the list manager's auto-selection hooks with the shared manager, which is made anew
/// with `settings` (and so observes their notification center).
void installAutoSelection(AppsListManager::Environment &environment, AutoSelectByDmgManager::Settings settings = {});

} // namespace purgo
