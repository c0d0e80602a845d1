/*
 * Finds the main application for the helper, starts it or brings it forward at a chosen section,
 * and offers a download page when it cannot be found. A launch asks the environment for a running
 * copy, posts the section to that copy, resolves a bundle URL and hands it to the workspace with
 * the same section as arguments. Desktop access goes through one shared environment object, made
 * on first use and replaceable under a lock. The alert is separate: a caller shows it after a
 * launch answers false.
 */
#include "screens/helper/ui/PGLauncher.h"

#include "engine/main-window-core/AppGroupCommandsStrings.h"
#include "foundation/links/PGLink.h"
#include "foundation/helper-texts/HelperLocalizable.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/WindowRelations.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/LaunchServices.h"
#include "platform/ProcessTable.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <sys/stat.h>

#include <mutex>

namespace purgo::helper {

namespace {

Q_LOGGING_CATEGORY(lcLauncher, "purgo.helper.launcher")

class ProgramMainAppEnvironment final : public MainAppEnvironment
{
public:
    // The first exact match in the process table wins. A match without a bundle still answers a
    // RunningApp, with an empty path, which mainAppURL treats differently from no running copy.
    std::optional<RunningApp> runningApplication(const QString &bundleIdentifier) const override
    {
        for (const platform::RunningApplicationInfo &app : platform::ProcessTable::runningApplications()) {
            if (app.bundleIdentifier == bundleIdentifier)
                return RunningApp{app.bundlePath};
        }
        return std::nullopt;
    }
    platform::BundlePtr bundleAtPath(const QString &path) const override { return platform::Bundle::atPath(path); }
    std::optional<QString> registeredPath(const QString &bundleIdentifier) const override
    {
        // Only the registry's first URL counts; when it is not a local file the answer is none,
        // even if later entries are.
        const QList<QUrl> urls = platform::LaunchServices::applicationURLsForBundleIdentifier(bundleIdentifier);
        if (urls.isEmpty() || !urls.constFirst().isLocalFile())
            return std::nullopt;
        return urls.constFirst().toLocalFile();
    }
    bool fileExists(const QString &path) const override
    {
        // lstat looks at the path itself and does not follow a symbolic link, so a link counts as
        // existing even when its target is gone.
        struct stat info;
        return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    }
    QString ownBundlePath() const override
    {
        const platform::BundlePtr own = platform::Bundle::mainBundle();
        return own ? own->bundlePath() : QString();
    }
    bool launchApplication(const QUrl &bundleUrl, const QStringList &arguments) override
    {
        // A running copy takes the new start as "come to the front" and drops the arguments.
        return platform::Workspace::launchApplication(bundleUrl, arguments).ok();
    }
    void postSectionSelection(const QVariantMap &userInfo) override
    {
        // A failed post is only logged, so the launch that follows still goes ahead.
        if (const auto posted = platform::DistributedNotificationCenter::defaultCenter().post(
                PGLauncher::sectionSelectionNotificationName, QString(), userInfo);
            !posted)
            qCInfo(lcLauncher) << "the section request was not posted:" << posted.error().message();
    }
    bool openURL(const QUrl &url) override { return platform::Workspace::openURL(url); }
};

// Guards the pointer, not the calls made through it: those run after the lock is released.
std::mutex g_lock;
std::shared_ptr<MainAppEnvironment> g_environment; // guarded by g_lock

} // namespace

std::shared_ptr<MainAppEnvironment> MainAppEnvironment::program()
{
    return std::make_shared<ProgramMainAppEnvironment>();
}

std::shared_ptr<MainAppEnvironment> PGLauncher::environment()
{
    std::lock_guard guard(g_lock);
    if (!g_environment)
        g_environment = MainAppEnvironment::program();
    // The caller gets its own reference, so an environment replaced meanwhile stays alive until
    // that caller is done.
    return g_environment;
}

void PGLauncher::setEnvironment(std::shared_ptr<MainAppEnvironment> environment)
{
    std::lock_guard guard(g_lock);
    g_environment = std::move(environment);
}

QString PGLauncher::enclosingMainAppPath(const QString &helperBundlePath)
{
    // Cleaning drops a trailing slash, which would otherwise use up one of the four cuts.
    QString path = QDir::cleanPath(helperBundlePath);
    for (int level = 0; level < 4; ++level) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // Stops at a root-level or relative remainder. "/a/b/c/d/e" is cut to "/a", while
        // "/a/b/c/d" reaches "/a" after three cuts and the fourth answers empty.
        if (slash <= 0)
            return {};
        path.truncate(slash);
    }
    return path;
}

QString PGLauncher::sectionCommand(quint64 section)
{
    return AppGroupCommandsStrings::initialSectionCommand() + QString::number(section);
}

QVariantMap PGLauncher::sectionUserInfo(std::optional<quint64> initialSection, bool useUnusedGrouping)
{
    // The grouping flag means nothing alone: without a section it is ignored, here and in
    // launchArguments.
    if (!initialSection)
        return {};
    // Section 3 with grouping gives two entries: the selection key with the section command, and
    // the grouping command as both key and value.
    QVariantMap info{{AppGroupCommandsStrings::customSelectionCommand(), sectionCommand(*initialSection)}};
    if (useUnusedGrouping)
        info.insert(AppGroupCommandsStrings::useUnusedAppsGroupingCommand(), AppGroupCommandsStrings::useUnusedAppsGroupingCommand());
    return info;
}

QStringList PGLauncher::launchArguments(std::optional<quint64> initialSection, bool useUnusedGrouping)
{
    if (!initialSection)
        return {};
    QStringList arguments{sectionCommand(*initialSection)};
    if (useUnusedGrouping)
        arguments.append(AppGroupCommandsStrings::useUnusedAppsGroupingCommand());
    return arguments;
}

std::optional<QUrl> PGLauncher::mainAppURL(const std::optional<MainAppEnvironment::RunningApp> &runningApp)
{
    const auto env = environment();
    if (runningApp) {
        // A running copy without a bundle ends the search here, so no other installed copy is
        // started beside it.
        if (runningApp->bundlePath.isEmpty())
            return std::nullopt;
        return QUrl::fromLocalFile(runningApp->bundlePath);
    }
    // The helper lives in "Contents/Library/LoginItems" of the main application.
    if (const QString above = enclosingMainAppPath(env->ownBundlePath()); !above.isEmpty())
        if (const platform::BundlePtr bundle = env->bundleAtPath(above); bundle && bundle->bundleIdentifier() == mainAppBundleIdentifier)
            return QUrl::fromLocalFile(bundle->bundlePath());
    // A registry entry may outlive its bundle, so the path must still exist. Its identifier is not
    // read again, unlike that of the enclosing bundle.
    if (const std::optional<QString> registered = env->registeredPath(mainAppBundleIdentifier);
        registered && env->fileExists(*registered))
        return QUrl::fromLocalFile(*registered);
    return std::nullopt;
}

bool PGLauncher::launchMainApp(std::optional<quint64> initialSection, bool useUnusedGrouping)
{
    const auto env = environment();
    const std::optional<MainAppEnvironment::RunningApp> running = env->runningApplication(mainAppBundleIdentifier);
    // A running copy would drop the launch arguments, so the section reaches it by this post, sent
    // before the launch. Without a section the post carries an empty map.
    if (running)
        env->postSectionSelection(sectionUserInfo(initialSection, useUnusedGrouping));
    const std::optional<QUrl> url = mainAppURL(running);
    if (!url)
        return false;
    return env->launchApplication(*url, launchArguments(initialSection, useUnusedGrouping));
}

SystemAlertPtr PGLauncher::showMainAppNotFoundAlert(QWidget *window)
{
    if (!window)
        return nullptr;
    SystemAlertPtr alert = SystemAlert::make();
    alert->setMessageText(HelperLocalizable::appDidNotFoundAlertTitle());
    alert->setInformativeText(HelperLocalizable::appDidNotFoundAlertDescription());
    alert->setShowsSuppressionButton(false);
    // Button order matters: the handler below acts on response 1000, the first button's, and
    // ignores the others.
    alert->addButtonWithTitle(HelperLocalizable::downloadAndInstallButtonTitle());
    alert->addButtonWithTitle(HelperLocalizable::cancelButtonTitle());
    alert->beginSheetModalForWindow(window, [](ModalResponse response) {
        if (response != ModalResponse(1000))
            return;
        const PGLinkInfo link = PGLinkItem::info(PGLink::downloadPage);
        if (link.url)
            environment()->openURL(*link.url);
    });
    return alert;
}

} // namespace purgo::helper
