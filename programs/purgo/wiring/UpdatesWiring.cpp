/*
 * Builds an updates manager, makes it the shared one and points the hooks of other libraries at
 * it. The order matters: readers are installed first, the environment is completed before it moves
 * into the manager, and the hooks follow because they need the manager. Hooks that use the manager
 * hold it weakly and do nothing, or return an empty result, once it is gone. The applications
 * list's environment and the report's sources are extended and written back, so what other wiring
 * set stays.
 */
#include "programs/purgo/wiring/UpdatesWiring.h"

#include "programs/purgo/wiring/UpdatesScreenWiring.h"

#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/BundleChangeRefresh.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/leftovers-separation/SupportReportSources.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/desktop/ApplicationActivation.h"
#include "engine/removal-review/ReviewServices.h"
#include "engine/updates-core/SUFeedURLReplacer.h"
#include "engine/updates-discovery/readers/InstallUpdateReaders.h"
#include "engine/updates-discovery/readers/KnownApplicationFeeds.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"
#include "foundation/utilities/AppNotification.h"

namespace purgo {

namespace {

// Keeps the activation observer's token after `wireUpdates` returns. A later call assigns over it,
// so one token is held at a time.
platform::ObserverToken &activationObserver()
{
    static platform::ObserverToken token;
    return token;
}

/// The readers of the public feed formats and the list of known applications' feeds.
void wireFeedReaders()
{
    VendorEndpoints::registerDefaults();
    // Works on a copy of the installed makers and puts it back, so makers that
    // `installUpdateReaders` leaves alone are kept.
    UpdateReaderMakers makers = UpdateReaderMakers::installed();
    installUpdateReaders(makers);
    UpdateReaderMakers::install(std::move(makers));
    SUFeedURLReplacer::setKnownApplicationResolver(KnownApplicationFeeds::knownAppResolver);
}

} // namespace

void wireUpdates(const UpdatesWiringOptions &options)
{
    wireFeedReaders();
    UpdatesManager::Environment environment;
    environment.displayList = makeUpdatesDisplayList();
    environment.refreshApplicationAfterBundleChange = [](const QString &path) { refreshApplicationAfterBundleChange(path); };
    environment.postItemSelectionChanged = [] { AppNotification::CreateItemSelectionChangedNotification(); };
    // Runs after the defaults are filled, so a caller can replace them, and before the move into
    // the manager, when changes here would no longer reach it.
    if (options.adjustEnvironment)
        options.adjustEnvironment(environment);
    const auto manager = UpdatesManager::make(std::move(environment));
    UpdatesManager::setShared(manager);
    // The closures below are stored in long-lived shared objects; a strong pointer in them would
    // keep a replaced manager alive.
    const std::weak_ptr<UpdatesManager> weak = manager;

    auto listEnvironment = AppsListManager::sharedManager()->environment();
    listEnvironment.updateUpdates = [weak] {
        if (const auto updates = weak.lock())
            updates->update();
    };
    AppsListManager::setSharedEnvironment(std::move(listEnvironment));

    SkipListManager::shared()->setResetUpdatesSkipList([weak] {
        if (const auto updates = weak.lock())
            updates->updaterSkipList()->reset();
    });

    activationObserver() = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationActivation::didBecomeActiveNotification, {}, [weak](const platform::Notification &) {
            if (const auto updates = weak.lock())
                updates->applicationWillBecomeActive();
        });

    // The pointers are copied, not the items, so the review works on the manager's own objects.
    ReviewServices::setUpdateItemsSource([weak] {
        QList<std::shared_ptr<UpdaterItem>> items;
        if (const auto updates = weak.lock()) {
            for (const auto &item : updates->items())
                items.append(item);
        }
        return items;
    });
    ReviewServices::setValidateUpdateItemsOnExists([weak] {
        if (const auto updates = weak.lock())
            updates->validateItemsOnExists();
    });

    auto sources = SupportReportSources::shared();
    sources.updatesScanReport = [weak] {
        const auto updates = weak.lock();
        return updates ? updates->buildScanInfoReport() : QString();
    };
    // With no manager the folder is none, while the report above becomes an empty string.
    sources.updateLogsFolder = [weak]() -> std::optional<QString> {
        const auto updates = weak.lock();
        return updates ? updates->updateLogsFolderURL() : std::nullopt;
    };
    SupportReportSources::setShared(std::move(sources));

    // Without these a changed bundle's sizes would never be measured again.
    DependencyModelServices::setAppsListScanningTest([] { return AppsListManager::sharedManager()->isScanning(); });
    // The start is queued on the main queue, so the dependency model's call does not wait for it.
    // The calculation is looked up when the block runs, and without one nothing starts.
    DependencyModelServices::setSizeCalculationStarter([] {
        platform::DispatchQueue::main().async([] {
            if (const auto calculation = AppsListManager::sharedManager()->sizeCalculation())
                calculation->startCalculate();
        });
    });
}

} // namespace purgo
