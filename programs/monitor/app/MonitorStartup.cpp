/*
 * Brings the monitor up in a fixed order: the single-copy listener, the wiring, the leftovers
 * window, its link to the delegate, the appearance observer, then the Trash watch and the argument
 * files. The listener comes first because failing to get it ends the start before any other work
 * has begun. RunningMonitor owns all the parts, while the callbacks hold only raw or guarded
 * pointers to them, so the caller has to keep it for as long as the monitor runs.
 */
#include "programs/monitor/app/MonitorStartup.h"

#include "engine/shell-core/WatcherMessage.h"
#include "engine/apps/ApplicationDirectoryHooks.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/monitor/MonitorSystemDomains.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "platform/Dispatch.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

namespace purgo::monitor {

namespace {
Q_LOGGING_CATEGORY(lcStartup, "purgo.monitor.startup")
}

void wireMonitor()
{
    installApplicationDirectoryUtils();
    // The offer looks as the suite's other windows do, and follows a switch made in the main program.
    AppAppearanceManager::shared().setApplier(std::make_shared<PaletteAppearanceApplier>());
    // Comes after setApplier, so that the stored choice has something to apply it.
    AppAppearanceManager::shared().prepareBeforeAppWindowAppearsWithUserDefaults(UserDefaultsSettings::appGroupDefaults());
    // The main program's rule file, found through the path searcher; the monitor updates nothing.
    auto domains = std::make_shared<MonitorSystemDomains>([] {
        KnowledgeBaseOptions options;
        options.withUpdater = false;
        options.usePathSearcher = true;
        return std::static_pointer_cast<const SystemDomainsSource>(KnowledgeBase::make(options));
    });
    BundleExcludeList::setSharedSource(domains);
    // The job holds its own shared pointer, so the source stays alive even when loading starts
    // after this function has returned.
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([domains] { domains->load(); });
}

std::unique_ptr<RunningMonitor> startMonitor(const QStringList &arguments, AppDelegate::Environment environment,
                                             RichNotificationEnvironment windowEnvironment, const std::function<void()> &wire)
{
    auto running = std::make_unique<RunningMonitor>();
    running->delegate = std::make_unique<AppDelegate>(std::move(environment));
    // The delegate lives on the heap, so this pointer stays good when the RunningMonitor is handed
    // to the caller.
    AppDelegate *delegate = running->delegate.get();
    auto server = platform::DocumentOpenServer::listen(WatcherSettings::GetInstance().getMonitorAppBundleID(),
                                                       [delegate](const QString &path) { delegate->openFile(path); });
    // Both failures end the start; they differ only in the log level, as a copy already running is
    // an ordinary event.
    if (!server) {
        // Another copy runs (its listener answered), or none can be sure to be the only one.
        if (server.error().code() == platform::Error::AlreadyExists)
            qCInfo(lcStartup) << "not starting:" << server.error().message();
        else
            qCWarning(lcStartup) << "not starting, no single listener can be made:" << server.error().message();
        return nullptr;
    }
    running->server = std::move(*server);
    if (wire)
        wire();
    running->window = std::make_unique<RichNotificationWC>(std::move(windowEnvironment));
    // RunningMonitor declares the window before the delegate, and members are destroyed in reverse
    // order, so the delegate and its watcher are gone before the window this raw pointer names.
    delegate->setWindowPresenter([window = running->window.get()](const platform::BundlePtr &bundle) {
        window->showNotificationForApp(bundle);
    });
    // A switch of appearance in the main program is applied here too and reaches a shown offer.
    auto appearance = platform::DistributedNotificationCenter::defaultCenter().addObserver(
        AppAppearanceManager::appearanceChangedNotificationName,
        [window = QPointer<RichNotificationWC>(running->window.get())](const QString &, const QString &, const QVariantMap &,
                                                                      const platform::NotificationSender &) {
            platform::onMain([window] {
                AppAppearanceManager::shared().prepareBeforeAppWindowAppearsWithUserDefaults(UserDefaultsSettings::appGroupDefaults());
                // The block may run after the window was deleted, so the guarded pointer is tested
                // here, not when the notification arrives. The palette is already switched when
                // the window is told.
                if (window)
                    window->appearanceDidChange();
            });
        });
    if (appearance)
        running->appearanceObserver = std::move(*appearance);
    else
        qCInfo(lcStartup) << "the appearance of the main program is not followed:" << appearance.error().message();
    // Waits until the presenter is set, since a bundle reported earlier would be posted but not
    // shown.
    delegate->applicationDidFinishLaunching();
    delegate->openFiles(arguments);
    return running;
}

} // namespace purgo::monitor
