#pragma once

#include "screens/shell-alerts/AlertsController.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace purgo {

class MacOSVersion;

/// Why the application needed to control Finder.
enum class AccessToFinderAlertPurpuse {
    removeApp,           ///< removing the application itself
    searchFilesInFinder, ///< showing a file in Finder
};

/// The owner of an `AppWindowAlertsController`: names the window that carries its sheets.
class AppWindowAlertsControllerDataSource : public AlertsControllerDataSource
{
};

/// Shows the main application's own alerts over the owner's window, each an `AlertWindow` of
/// layout 2 with its first button as the default one. An alert that cannot be shown (no data
/// source, no window) is dropped and none of its blocks runs. Main thread only.
class AppWindowAlertsController final
{
public:
    using Action = std::function<void()>;
    using UrlOpener = std::function<bool(const QUrl &url)>;

    AppWindowAlertsController();

    [[nodiscard]] const std::shared_ptr<AlertsController> &controller() const { return m_controller; }
    [[nodiscard]] std::shared_ptr<AppWindowAlertsControllerDataSource> controllerDataSource() const
    {
        return m_controllerDataSource.lock();
    }
    /// Held weakly; also the data source of `controller()`.
    void setControllerDataSource(const std::shared_ptr<AppWindowAlertsControllerDataSource> &dataSource);

    /// The application may not control Finder: open the Automation list of the privacy settings
    /// (a second time 0.5 s later on macOS 15 and later), or cancel; for `searchFilesInFinder`
    /// also a read-more link.
    void showAccessToFinderAlert(AccessToFinderAlertPurpuse purpose);
    /// The folder chosen for removal holds this application; one button, which (as Escape) runs
    /// `completion`.
    void showGroupContainsMainBundleAlertWithFolderName(const QString &folderName, Action completion);
    /// The application at `appAtPath` cannot be uninstalled (`uninstall`) or reset.
    void showAlertCanntDoUninstall(bool uninstall, const QString &appAtPath);
    /// The folder holds system or skip-listed applications: OK (and Escape) confirm, the second
    /// button shows the folder in Finder. 550 points wide.
    void showGroupContainsSkipOrSystemFilesAlertWithFolderName(const QString &folderName, Action showInFinderBlock,
                                                               Action confirmAction);
    /// Full disk access is needed to check whether files can be restored.
    void showFullDiskAccessToCheckRecoverabilityAlert(const QString &messageArgument, Action grantAccessBlock);

    /// The address of the Automation list of the privacy settings.
    static inline const QString automationPaneAddress =
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation");

    /// The system version the wordings follow (the running system's unless set; tests).
    void setSystemVersion(std::shared_ptr<const MacOSVersion> version) { m_version = std::move(version); }
    /// How addresses open (the workspace unless set; tests).
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

private:
    [[nodiscard]] const MacOSVersion &systemVersion() const;
    [[nodiscard]] bool usesSettingsWording() const;
    static void openUrl(const UrlOpener &opener, const QUrl &url);
    static void openProductLink(const UrlOpener &opener, qint64 rawValue);
    [[nodiscard]] QString uninstallInstruction(const QString &name) const;

    std::shared_ptr<AlertsController> m_controller;
    std::weak_ptr<AppWindowAlertsControllerDataSource> m_controllerDataSource;
    std::shared_ptr<const MacOSVersion> m_version;
    UrlOpener m_opener;
};

} // namespace purgo
