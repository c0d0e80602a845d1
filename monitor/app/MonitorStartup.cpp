#include "monitor/app/MonitorStartup.h"

#include "app/shell/core/WatcherMessage.h"
#include "apps/ApplicationDirectoryHooks.h"

#include <QtCore/QLoggingCategory>

namespace purgo::monitor {

namespace {
Q_LOGGING_CATEGORY(lcStartup, "purgo.monitor.startup")
}

void wireMonitor()
{
    installApplicationDirectoryUtils();
}

std::unique_ptr<RunningMonitor> startMonitor(const QStringList &arguments, AppDelegate::Environment environment)
{
    auto running = std::make_unique<RunningMonitor>();
    running->delegate = std::make_unique<AppDelegate>(std::move(environment));
    AppDelegate *delegate = running->delegate.get();
    auto server = platform::DocumentOpenServer::listen(WatcherSettings::GetInstance().getMonitorAppBundleID(),
                                                       [delegate](const QString &path) { delegate->openFile(path); });
    if (!server) {
        qCInfo(lcStartup) << "not starting:" << server.error().message();
        return nullptr;
    }
    running->server = std::move(*server);
    delegate->applicationDidFinishLaunching();
    delegate->openFiles(arguments);
    return running;
}

} // namespace purgo::monitor
