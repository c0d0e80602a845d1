/*
 * Connects the shared extensions manager to the scan, the removal engine, the settings reset and
 * the support report, mostly by registering callbacks and adapter objects.
 * installExtensionsManager is the entry point and ends by calling the startup-switching and
 * browser installers. The callbacks fetch the shared manager each time they run instead of
 * capturing it. Two adapters in the unnamed namespace translate between the startup controllers
 * and the shell's Trash monitor and helper. extensionReportGroups is separate: it copies the
 * manager's groups into plain report rows when called.
 */
#include "programs/purgo/wiring/ExtensionsWiring.h"

#include "screens/shell-alerts/WindowAlertSheetHost.h"
#include "engine/files/ExtensionSkipItems.h"
#include "engine/shell-core/LaunchdJobUnloader.h"
#include "engine/shell-core/WatcherMessage.h"
#include "screens/shell-ui/HelperLaunchManager.h"
#include "screens/shell-ui/MonitorTrashActivatorController.h"
#include "engine/extensions/browsers/BrowserExtensionsRemoveAlertManager.h"
#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/browsers/BrowserScanners.h"
#include "engine/extensions/browsers/ChromiumExtensions.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/startup/EnableItemManagerImp.h"
#include "engine/extensions/startup/StartupItemController.h"
#include "engine/removal-engine/PipelineServices.h"
#include "platform/Dispatch.h"
#include "engine/removal-engine/StartupPreUninstallDisabler.h"
#include "engine/history/model/HRStartupItems.h"
#include "engine/extensions/model/UserExtSkipList.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/removal-engine/PreOperationsCloseAlertManager.h"

#include <vector>

namespace purgo {

// The completion is moved to the manager when there is one. Without a manager the answer is false,
// given before this method returns, so a caller must be ready for its completion to run inside the
// call. An empty completion is accepted.
void EnableItemManagerUnloader::disableSandboxedLoginItemWithBundleID(const QString &bundleId, Completion completion)
{
    if (const auto manager = extensions::EnableItemManagerImp::sharedManager())
        manager->disableSandboxedLoginItemWithBundleID(bundleId, std::move(completion));
    else if (completion)
        completion(false);
}

namespace {

using SharedExtManager = extensions::ExtManager;
using SharedCover = extensions::ExtManagerUpdatableCover;

/// The helper's four notices as the startup controllers hear them: the two "will" notices say
/// its state changes, the two "did" notices that a switch ended.
class HelperNoticeForwarder final : public HelperLaunchManagerDelegate
{
public:
    // Takes the listener weakly, so registering for helper notices does not prolong a startup
    // controller's life.
    explicit HelperNoticeForwarder(std::weak_ptr<extensions::SuiteLoginItemSwitches::HelperListener> listener)
        : m_listener(std::move(listener))
    {
    }
    void helperLaunchWillStart() override { changed(); }
    void helperLaunchWillStop() override { changed(); }
    void helperLaunchDidStop(bool) override { ended(); }
    void helperLaunchDidStart(bool) override { ended(); }

    // Meant for null tests and address comparison: the strong reference from lock() ends with this
    // call, so the returned pointer does not keep the listener alive. Null means the listener is
    // gone.
    [[nodiscard]] const extensions::SuiteLoginItemSwitches::HelperListener *listener() const { return m_listener.lock().get(); }

private:
    void changed()
    {
        // The locked pointer keeps the listener alive until its handler returns; a notice for a
        // listener that is gone is dropped.
        if (const auto listener = m_listener.lock())
            listener->helperStateDidChange();
    }
    void ended()
    {
        if (const auto listener = m_listener.lock())
            listener->helperSwitchDidEnd();
    }
    std::weak_ptr<extensions::SuiteLoginItemSwitches::HelperListener> m_listener;
};

/// The suite's companions as the startup controllers switch them: the Trash monitor's activator
/// and the helper's launch manager of the application shell. Main thread.
class ShellSuiteLoginItemSwitches final : public extensions::SuiteLoginItemSwitches
{
public:
    QString monitorBundleID() const override { return WatcherSettings::GetInstance().getMonitorAppBundleID(); }
    bool isMonitorActivated() const override { return MonitorTrashActivatorController::shared().isActivated(); }
    void setMonitorActivated(bool on, const std::shared_ptr<AlertSheetHost> &window, bool offerMove,
                             std::function<void(MonitorResult)> done) override
    {
        // The callback takes over done, because the result is delivered through it and not by this
        // method's return. A host without a shell window passes a null window.
        MonitorTrashActivatorController::shared().setActivated(
            on, windowOf(window), offerMove, [done = std::move(done)](ActivationModificationResult result) {
                if (!done)
                    return;
                // The shell and the startup controllers use separate result enums, so each value
                // is translated by name and not cast; a new value on either side needs its own
                // case here.
                switch (result) {
                case ActivationModificationResult::activated:
                    done(MonitorResult::activated);
                    return;
                case ActivationModificationResult::deactivated:
                    done(MonitorResult::deactivated);
                    return;
                case ActivationModificationResult::notChanged:
                    done(MonitorResult::notChanged);
                    return;
                }
            });
    }
    QString helperBundleID() const override { return HelperLaunchManager::helperBundleIdentifier(); }
    bool isHelperEnabled() const override { return HelperLaunchManager::shared().isHelperEnabled(); }
    // The null last argument means that no completion is passed; the end of a switch reaches the
    // startup controllers through the forwarders' "did" notices instead.
    void changeHelperState(bool enable, bool offerMove) override
    {
        // The user asked for it: a switch-on starts the helper, not only the restart check.
        HelperLaunchManager::shared().changeHelperState(enable, true, offerMove, nullptr);
    }
    void addHelperListener(const std::weak_ptr<HelperListener> &listener) override
    {
        // The helper manager speaks its own delegate interface, so each listener gets its own
        // forwarder, registered there and also owned by m_forwarders.
        auto forwarder = std::make_shared<HelperNoticeForwarder>(listener);
        HelperLaunchManager::shared().listeners().add(forwarder);
        // Entries whose listener has died are dropped on each addition, which keeps the vector
        // from filling up with dead forwarders.
        std::erase_if(m_forwarders, [](const auto &entry) { return !entry->listener(); });
        m_forwarders.push_back(std::move(forwarder));
    }
    void removeHelperListener(const HelperListener *listener) override
    {
        // Removes the forwarders of the given listener and, in passing, those whose listener is
        // gone. With A and B alive and C dead, removing A erases A and C and keeps B. A null
        // argument clears out only the dead ones.
        std::erase_if(m_forwarders, [listener](const std::shared_ptr<HelperNoticeForwarder> &entry) {
            if (entry->listener() && entry->listener() != listener)
                return false;
            // Unregistering comes before the erase, while the vector still owns the forwarder and
            // its address is valid.
            HelperLaunchManager::shared().listeners().remove(entry.get());
            return true;
        });
    }

private:
    // Gives null both for a null host and for a host that is not a WindowAlertSheetHost.
    static QWidget *windowOf(const std::shared_ptr<AlertSheetHost> &host)
    {
        const auto window = std::dynamic_pointer_cast<WindowAlertSheetHost>(host);
        return window ? window->window() : nullptr;
    }
    // Owns the forwarders, so that a listener can later be matched to the forwarder registered for
    // it.
    std::vector<std::shared_ptr<HelperNoticeForwarder>> m_forwarders;
};

/// The switching of startup programs: the shared `EnableItemManager` with the hooks of the
/// removal engine, the login-item registration and the startup controllers' suite switches,
/// and the startup items the switch before a removal turns off.
void installStartupSwitching()
{
    EnableItemManager::setSharedManager(std::make_shared<extensions::EnableItemManagerImp>());
    SandboxedLoginItemsSwitch::setHandler(&extensions::EnableItemManagerImp::disableSandboxedLoginItemThroughSharedManager);
    LaunchdJobUnloader::setShared(std::make_shared<EnableItemManagerUnloader>());
    extensions::SuiteLoginItemSwitches::setShared(std::make_shared<ShellSuiteLoginItemSwitches>());
    // The items are read from the startup group when this source is called, so they reflect the
    // groups at that moment; if the group is not found, the list is empty.
    StartupPreUninstallDisabler::setStartupItems(std::make_shared<extensions::StartupPreUninstallItems>([] {
        const auto group = SharedExtManager::sharedManager()->groups()->findGroupWithType(extensions::ExtGroupStartupItems, true);
        return group ? group->allItems() : std::vector<extensions::GenericExtItemPtr>();
    }));
}

} // namespace

void installExtensionsManager(AppsListManager::Environment &environment)
{
    const auto manager = SharedExtManager::sharedManager();
    const auto cover = SharedCover::shared();

    // These three steps must be set on the environment passed in by reference, before it is
    // shared. The latter two hand the scan's done task on to the manager, which becomes
    // responsible for it.
    environment.prepareExtensionsForFutureRefresh = [] { SharedExtManager::sharedManager()->prepareForFutureRefresh(); };
    environment.refreshExtensionGroups = [](AppsListManager::Task done) {
        SharedExtManager::sharedManager()->refreshGroupsWithCompletion(std::move(done));
    };
    environment.searchExtensions = [](AppsListManager::Task done) {
        SharedExtManager::sharedManager()->searchDependenciesWithCompletion(std::move(done));
    };

    // Every other member of the engine's services keeps its default.
    DependenciesTreeSeparatorServices services;
    services.findSafariExtensionsForAppPath = [](const QString &appPath) {
        SharedExtManager::sharedManager()->findSafariExtensionsForAppPath(appPath);
    };
    DependenciesTreeSeparator::setSharedServices(std::move(services));

    // One manager object is registered under several interfaces. The leading ::purgo:: names the
    // program-level classes, which are distinct from the extensions::ExtManager and cover behind
    // the aliases above.
    ExtManagerProtocol::setShared(manager);
    ::purgo::ExtManager::setShared(manager);
    ::purgo::ExtManagerUpdatableCover::setShared(cover);
    HRStartupItems::setExtManager(manager);
    extensions::ExtModelServices::setCountOfExtensionsSource([] { return SharedExtManager::sharedManager()->countOfExtensions(); });
    // Forwards the flag as given, so a false clears what an earlier true set on the cover.
    DependencyModelServices::setStartupProgramsChangeHandler([](bool changed) {
        SharedCover::shared()->setStartupProgramsWasChanged(changed);
    });

    // The settings reset's extension steps; the other steps keep their owners' hooks.
    ShellResetHooks hooks = ShellResetHooks::current();
    // Works on a copy of the current hooks, which takes effect only with the set call below.
    // Starting from an empty ShellResetHooks would wipe the steps installed by others. Hidden
    // groups get their sort order reset too.
    hooks.resetExtensionGroupsSortKinds = [] {
        for (const auto &group : SharedExtManager::sharedManager()->groups()->allGroupsIncludeHidden())
            group->resetSortType();
    };
    hooks.clearExtensionSkipList = [] {
        // If the manager's list is missing or of another type, the cast gives null and this reset
        // step does nothing.
        if (const auto list = std::dynamic_pointer_cast<extensions::UserExtSkipList>(SharedExtManager::sharedManager()->userSkipList()))
            list->reset();
    };
    ShellResetHooks::set(std::move(hooks));

    // Each call of the factory makes a new alert manager, so no state carries over from one
    // removal's warning to the next.
    PreOperationsCloseAlertManager::setBrowserExtensionsAlertFactory(
        [] { return std::make_shared<extensions::BrowserExtensionsRemoveAlertManager>(); });
    installStartupSwitching();
    installBrowserExtensions();
}

void installBrowserExtensions()
{
    // Each request gets its own scanner, bound to the group it is asked for.
    extensions::ExtModelServices::setBrowserScannerFactory([](const std::shared_ptr<extensions::BrowserPluginsExtGroup> &group) {
        return std::make_shared<extensions::GlobalBrowserPluginScanner>(group);
    });
    SharedExtManager::setSafariAppExtensionAdder(&extensions::addSafariAppExtensionAtPath);
    V8Cleaner::setShared(std::make_shared<extensions::ChromiumPreferencesCleaner>());
}

QList<ReportExtensionGroup> extensionReportGroups()
{
    QList<ReportExtensionGroup> out;
    // Each group gives one report entry, even when it has no items; the result is a copy that
    // later changes to the groups do not touch.
    for (const auto &group : SharedExtManager::sharedManager()->groups()->allGroupsIncludeHidden()) {
        ReportExtensionGroup report;
        report.type = group->type();
        report.loggingName = group->loggingName();
        for (const auto &item : group->allItems()) {
            ReportExtensionItem row;
            row.displayName = item->name();
            // Missing optional values are written as empty strings, so the report does not
            // distinguish a missing value from an empty one.
            row.bundleIdentifier = item->bundleID().value_or(QString());
            row.displayPath = item->displayPath().value_or(QString());
            row.skipParametersText = createSkipParametersString(*item);
            row.executablePath = item->executablePath().value_or(QString());
            row.enabled = item->isEnabled();
            row.isSystem = item->isSystem();
            row.isDaemon = item->isDaemon();
            // Only items that implement the startup interface have a kind; for others both flags
            // keep their defaults. A login item gets isLoginItem true and isLaunchAgent false, and
            // any other kind but a launch agent gets false for both.
            if (const auto startup = std::dynamic_pointer_cast<GenericExtItemInterface>(item)) {
                row.isLoginItem = startup->extItemKind() == GenericExtItemInterface::Kind::loginItem;
                row.isLaunchAgent = startup->extItemKind() == GenericExtItemInterface::Kind::launchAgent;
            }
            report.items.append(row);
        }
        out.append(report);
    }
    return out;
}

} // namespace purgo
