#pragma once

#include "platform/Bundle.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class QWidget;

namespace purgo {
class SystemAlert;
using SystemAlertPtr = std::shared_ptr<SystemAlert>;
} // namespace purgo

namespace purgo::helper {

/// What the launcher asks of the desktop about the main application; the program's form reads
/// the process table, the bundles and the application registry, and starts programs through the
/// workspace. Tests give their own.
class MainAppEnvironment
{
public:
    /// A running copy of the main application; `bundlePath` empty when it has no bundle.
    struct RunningApp
    {
        QString bundlePath;
    };

    virtual ~MainAppEnvironment() = default;
    /// The first running application with the identifier, or none.
    [[nodiscard]] virtual std::optional<RunningApp> runningApplication(const QString &bundleIdentifier) const = 0;
    /// The bundle at a path, or null.
    [[nodiscard]] virtual platform::BundlePtr bundleAtPath(const QString &path) const = 0;
    /// The registry's first path for an identifier, or none.
    [[nodiscard]] virtual std::optional<QString> registeredPath(const QString &bundleIdentifier) const = 0;
    [[nodiscard]] virtual bool fileExists(const QString &path) const = 0;
    /// The helper's own bundle.
    [[nodiscard]] virtual QString ownBundlePath() const = 0;
    /// Starts (or brings to the front) the application at `bundleUrl` with `arguments`.
    virtual bool launchApplication(const QUrl &bundleUrl, const QStringList &arguments) = 0;
    /// Posts the distributed section request.
    virtual void postSectionSelection(const QVariantMap &userInfo) = 0;
    /// Opens an address in the default browser.
    virtual bool openURL(const QUrl &url) = 0;

    /// The program's form.
    [[nodiscard]] static std::shared_ptr<MainAppEnvironment> program();
};

/// Opens the main application, optionally at one of its sections, and shows the alert that
/// offers its download page when it cannot be found. Main thread.
///
///     if (!PGLauncher::launchMainApp(3, false))
///         PGLauncher::showMainAppNotFoundAlert(window);
class PGLauncher final
{
public:
    PGLauncher() = delete;

    static inline const QString mainAppBundleIdentifier = QStringLiteral("com.quillory.Purgo-Tri");
    static inline const QString sectionSelectionNotificationName =
        QStringLiteral("PurgoCustomSectionSelectionFromExternalAppNotification");

    /// True when the workspace accepted the launch. A running copy first hears the section by
    /// the distributed notification (none without a section); a copy that is not running is
    /// started with the section command and, with a section and `useUnusedGrouping`, the
    /// grouping command.
    static bool launchMainApp(std::optional<quint64> initialSection, bool useUnusedGrouping);
    /// The alert of the failed launch, as a sheet on `window` (nothing without one). Its first
    /// button opens the download page. Answers the alert shown.
    static SystemAlertPtr showMainAppNotFoundAlert(QWidget *window);

    /// The bundle of the main application: a running copy's own (none when it has none), else
    /// the bundle four folders above the helper's when it is the main application, else the
    /// registry's path for the identifier when a file exists there.
    [[nodiscard]] static std::optional<QUrl> mainAppURL(const std::optional<MainAppEnvironment::RunningApp> &runningApp);
    /// The bundle four folders above a helper's bundle: "<main>.app" of
    /// "<main>.app/Contents/Library/LoginItems/<helper>.app"; empty for a shorter path.
    [[nodiscard]] static QString enclosingMainAppPath(const QString &helperBundlePath);
    /// The section command ("initialSection:3").
    [[nodiscard]] static QString sectionCommand(quint64 section);
    /// The user info of the section request; empty without a section.
    [[nodiscard]] static QVariantMap sectionUserInfo(std::optional<quint64> initialSection, bool useUnusedGrouping);
    /// The launch arguments.
    [[nodiscard]] static QStringList launchArguments(std::optional<quint64> initialSection, bool useUnusedGrouping);

    [[nodiscard]] static std::shared_ptr<MainAppEnvironment> environment();
    /// Replaces the environment (tests); null goes back to the program's.
    static void setEnvironment(std::shared_ptr<MainAppEnvironment> environment);
};

} // namespace purgo::helper
