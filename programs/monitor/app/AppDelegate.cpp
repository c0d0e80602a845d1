/*
 * Turns a bundle reported from the Trash into a distributed notification and then a call to the
 * presenter, unless the monitor's own bundle is gone or an exclusion matches. Files opened from
 * outside go to the same MonitorCommands object that is later asked about exclusions, so a command
 * processed before the report can silence it. Watching begins in applicationDidFinishLaunching, so
 * the presenter should be set before that call.
 */
#include "programs/monitor/app/AppDelegate.h"

#include "engine/files/PathsGenerator.h"
#include "engine/monitor/UpdateRestarter.h"
#include "foundation/cocoa-core/FullDiskAccessManager.h"
#include "platform/DistributedNotificationCenter.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace purgo::monitor {

namespace {
Q_LOGGING_CATEGORY(lcMonitor, "purgo.monitor")
}

// m_env is declared before m_trash, so the moved-in environment is already in place when the Trash
// path is read from it.
AppDelegate::AppDelegate(Environment environment)
    : m_env(std::move(environment))
    , m_trash(m_env.trashDirectory.isEmpty() ? PathsGenerator::GetInstance().buildTrashDirectory() : m_env.trashDirectory)
    , m_commands(std::make_unique<MonitorCommands>())
{
    if (!m_env.ownBundlePath)
        m_env.ownBundlePath = [] { return platform::Bundle::mainBundle()->bundlePath(); };
    if (!m_env.fullAccessGranted)
        m_env.fullAccessGranted = [] { return TQFullDiskAccessManager::fullAccessGranted(); };
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    m_commands->setExcluders({});
    if (m_env.quitOnBundleChange)
        (void)UpdateRestarter::GetInstance();
    startWatching();
}

void AppDelegate::startWatching()
{
    m_pTrashWatcher = std::make_unique<AppsInTrashWatcher>(
        [this](const platform::BundlePtr &bundle) { onAppMovedToTrash(bundle); }, m_env.fullAccessGranted(), m_trash);
}

bool AppDelegate::openFile(const QString &path)
{
    m_commands->processOpenFileWithPath(path);
    return true;
}

void AppDelegate::openFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        m_commands->processOpenFileWithPath(path);
}

void AppDelegate::onAppMovedToTrash(const platform::BundlePtr &bundle)
{
    const QString own = m_env.ownBundlePath();
    // Looked up at each report, because the bundle can vanish while the monitor runs.
    if (own.isEmpty() || !QFileInfo::exists(own))
        return; // the self-quit follows
    // A null bundle gives an empty path: nothing is posted for it, but unless excluded it still
    // reaches the presenter.
    const QString path = bundle ? bundle->bundlePath() : QString();
    if (m_commands->isExcludedReport(path, m_trash))
        return;
    if (!path.isEmpty()) {
        const auto posted = platform::DistributedNotificationCenter::defaultCenter().post(
            QLatin1String(AppMovedToTrashNotification), path);
        // A failed post is only logged; the presenter is called all the same.
        if (!posted)
            qCWarning(lcMonitor) << "cannot post the trashed-application notification:" << posted.error().message();
    }
    if (m_presenter)
        m_presenter(bundle);
}

} // namespace purgo::monitor
