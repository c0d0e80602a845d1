/*
 * Computes the bottom bar's title, enabled state and analytics number on each call from the shared
 * managers and the weakly held screen, keeping no answer of its own. One predicate, single
 * uninstall, decides both the title and the analytics number, so the two agree. Uninstall requests
 * by path are resolved to a list entry first and then passed on to the screen.
 */
#include "engine/main-window-core/AppsBottomBarState.h"

#include "engine/texts/AppsListLocalizable.h"
#include "engine/texts/BottomBarLocalizable.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/removal-review/TrashManager.h"

namespace purgo {

namespace {

bool hasSelection(std::uint32_t screenState)
{
    // An empty optional counts as no selection, just like a count of 0.
    const std::optional<CategorySelectionInfo> info = TrashManager::sharedInstance()->selectionInfoForScreenState(screenState);
    return info && info->count > 0;
}

} // namespace

AppsBottomBarState::AppsBottomBarState(std::weak_ptr<AppsListScreen> screen) : m_screen(std::move(screen)) {}

QSet<QString> AppsBottomBarState::possibleActionTitles()
{
    return {BottomBarLocalizable::remove(), AppsListLocalizable::uninstallButtonTitle()};
}

bool AppsBottomBarState::isSingleUninstall() const
{
    const std::shared_ptr<AppsListScreen> screen = m_screen.lock();
    // A screen that is gone gives false, so the title falls back to "Remove" and the identifier to
    // 0.
    return screen && screen->isApplicationsOnScreen() && !AppsRemoveModeManager::shared()->isExpertModeTurnOn();
}

QString AppsBottomBarState::actionTitle()
{
    return isSingleUninstall() ? AppsListLocalizable::uninstallButtonTitle() : BottomBarLocalizable::remove();
}

bool AppsBottomBarState::isActionEnabled()
{
    // Checked first: while a scan runs the action is off whatever is selected.
    if (AppsListManager::sharedManager()->isScanning())
        return false;
    const std::shared_ptr<AppsListScreen> screen = m_screen.lock();
    // Decided before the mode is looked at, so expert mode makes no difference to the remains
    // screen.
    if (screen && screen->isLeftoversOnScreen())
        return hasSelection(ScreenStateRemains);
    // Also reached when the screen is gone. Outside expert mode one application is the target, and
    // a missing application, a missing container or unfinished sizes each disable the action.
    if (!AppsRemoveModeManager::shared()->isExpertModeTurnOn()) {
        const AppsContainerPtr app = TrashManager::sharedInstance()->applicationToUninstall();
        const auto container = app ? app->dependenciesContainer() : nullptr;
        return container && container->isSizeCalculated();
    }
    return hasSelection(ScreenStateApplications);
}

bool AppsBottomBarState::selectedFilesInfoIsVisible()
{
    return !AppsListManager::sharedManager()->isScanning();
}

std::int64_t AppsBottomBarState::bottomBarBottomAnalyticsIdentifier()
{
    return isSingleUninstall() ? 1 : 0;
}

void AppsBottomBarState::onUpdaterUninstallAppAt(const QString &appPath, bool fullUninstall)
{
    const AppsContainerPtr item = AppsListManager::sharedManager()->findAppItemByAppPath(appPath);
    // An entry without a list is dropped here, before either way of uninstalling can start.
    if (!item || !item->getList())
        return;
    // The locked pointer keeps the screen alive until the chosen call returns.
    const std::shared_ptr<AppsListScreen> screen = m_screen.lock();
    if (!screen)
        return;
    if (fullUninstall)
        screen->performQuickUninstall(item);
    else
        screen->deleteBinary(appPath, item);
}

} // namespace purgo
