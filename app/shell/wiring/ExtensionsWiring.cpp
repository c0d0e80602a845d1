#include "app/shell/wiring/ExtensionsWiring.h"

#include "extensions/browsers/BrowserExtensionsRemoveAlertManager.h"
#include "extensions/browsers/BrowserItems.h"
#include "extensions/browsers/BrowserScanners.h"
#include "extensions/browsers/ChromiumExtensions.h"
#include "extensions/manager/ExtManager.h"
#include "history/model/HRStartupItems.h"
#include "extensions/model/UserExtSkipList.h"
#include "leftovers/engine/DependencyModelServices.h"
#include "preferences/ShellDefaults.h"
#include "leftovers/separation/DependenciesTreeSeparator.h"
#include "removal/engine/PreOperationsCloseAlertManager.h"

namespace purgo {

namespace {

using SharedExtManager = extensions::ExtManager;
using SharedCover = extensions::ExtManagerUpdatableCover;

} // namespace

void installExtensionsManager(AppsListManager::Environment &environment)
{
    const auto manager = SharedExtManager::sharedManager();
    const auto cover = SharedCover::shared();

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

    ExtManagerProtocol::setShared(manager);
    ::purgo::ExtManager::setShared(manager);
    ::purgo::ExtManagerUpdatableCover::setShared(cover);
    HRStartupItems::setExtManager(manager);
    extensions::ExtModelServices::setCountOfExtensionsSource([] { return SharedExtManager::sharedManager()->countOfExtensions(); });
    DependencyModelServices::setStartupProgramsChangeHandler([](bool changed) {
        SharedCover::shared()->setStartupProgramsWasChanged(changed);
    });

    // The settings reset's extension steps; the other steps keep their owners' hooks.
    ShellResetHooks hooks = ShellResetHooks::current();
    hooks.resetExtensionGroupsSortKinds = [] {
        for (const auto &group : SharedExtManager::sharedManager()->groups()->allGroupsIncludeHidden())
            group->resetSortType();
    };
    hooks.clearExtensionSkipList = [] {
        if (const auto list = std::dynamic_pointer_cast<extensions::UserExtSkipList>(SharedExtManager::sharedManager()->userSkipList()))
            list->reset();
    };
    ShellResetHooks::set(std::move(hooks));

    PreOperationsCloseAlertManager::setBrowserExtensionsAlertFactory(
        [] { return std::make_shared<extensions::BrowserExtensionsRemoveAlertManager>(); });
    installBrowserExtensions();
}

void installBrowserExtensions()
{
    extensions::ExtModelServices::setBrowserScannerFactory([](const std::shared_ptr<extensions::BrowserPluginsExtGroup> &group) {
        return std::make_shared<extensions::GlobalBrowserPluginScanner>(group);
    });
    SharedExtManager::setSafariAppExtensionAdder(&extensions::addSafariAppExtensionAtPath);
    V8Cleaner::setShared(std::make_shared<extensions::ChromiumPreferencesCleaner>());
}

QList<ReportExtensionGroup> extensionReportGroups()
{
    QList<ReportExtensionGroup> out;
    for (const auto &group : SharedExtManager::sharedManager()->groups()->allGroupsIncludeHidden()) {
        ReportExtensionGroup report;
        report.type = group->type();
        report.loggingName = group->loggingName();
        for (const auto &item : group->allItems()) {
            ReportExtensionItem row;
            row.displayName = item->name();
            row.bundleIdentifier = item->bundleID().value_or(QString());
            row.displayPath = item->displayPath().value_or(QString());
            row.executablePath = item->executablePath().value_or(QString());
            row.enabled = item->isEnabled();
            row.isSystem = item->isSystem();
            row.isDaemon = item->isDaemon();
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
