/*
 * Fills the hooks through which the default-applications window and its collector reach the
 * applications list, the AppleScript layer and the documents-by-type window. The two adapter
 * classes keep no state: they ask the shared managers at the moment of a call, so their answers
 * follow the list and the permission as they are then.
 */
#include "programs/purgo/wiring/OpenWithWiring.h"

#include "screens/details/AppDependenciesVC.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/default-apps/DefaultApplicationItem.h"
#include "engine/default-apps/DefaultApplicationsCollector.h"
#include "screens/default-apps/window/DefaultApplicationsVC.h"
#include "screens/default-apps/window/OpenWithWindowController.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"

namespace purgo {

namespace {

/// The listed application's main bundle, searched inside groups too.
class ListedAppLocator final : public DefaultApplicationsAppLocator
{
public:
    QString mainBundlePathOfListedApp(const QString &bundleID) const override
    {
        // Any link of this chain may be null, and each step passes the null on; without a manager,
        // a list, a matching application or a main bundle the answer is an empty string.
        const auto manager = AppsListManager::sharedManager();
        const AppsListPtr list = manager ? manager->getList() : nullptr;
        const AppsContainerPtr app = list ? list->getAppWithBundleID(bundleID, true) : nullptr;
        const auto bundle = app ? app->getMainBundleDependencyItem() : nullptr;
        return bundle ? bundle->getPathOfItem() : QString();
    }
};

/// The AppleScript layer's answer.
class AppleScriptFinderCheck final : public FinderAutomationCheck
{
public:
    bool canAutomateFinder() override { return PermissionToAutomateValidator::isPermittedToAutomateFinder(); }
};

} // namespace

void wireDefaultApplications()
{
    registerOpenWithWindow();
    DefaultApplicationsCollector::installBundleExtensionsHook();
    DefaultApplicationsAppLocator::setShared(std::make_shared<ListedAppLocator>());
    FinderAutomationCheck::setShared(std::make_shared<AppleScriptFinderCheck>());
    // The documents-by-type window the remains view's document-type rows open too.
    FileSearchWindow::setShared(std::make_shared<DocumentsByTypeFileSearch>([](const QPoint &position, const QStringList &extensions) {
        // The action is read when a search is opened, not when this wiring runs, so it may be set
        // later; while it is empty the request is dropped.
        if (const auto &present = AppDependenciesVC::defaultFileActions().showDocumentsByType)
            present(position, extensions);
    }));
}

} // namespace purgo
