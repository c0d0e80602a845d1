/*
 * Connects the review panel, the applications list and the bottom bar to the shared
 * recommendations manager and the offer window. The stored functions fetch the shared objects on
 * each call and keep no state.
 */
#include "programs/purgo/wiring/RecommendationsWiring.h"

#include "screens/details-review/ReviewPanelServices.h"
#include "screens/main-window-list/AppsListInterfaces.h"
#include "screens/main-window/BottomBarVC.h"
#include "engine/shell-core/RecommendationsManager.h"
#include "screens/shell-ui/WatcherOfferWC.h"

namespace purgo {

void wireRecommendations()
{
    ReviewPanelServices::shared().setTryToShowRecommendationWithListener([](QObject *bottomBar) {
        const auto &manager = RecommendationsManager::sharedManager();
        // The date moves back first, so that the check that follows finds the last recommendation
        // long past. The bottom bar's own check below leaves the date as it is.
        manager->setLastRecommendationDateToPast();
        manager->tryToShowRecommendationWithListener(bottomBar);
    });
    AppsListHooks::shared().setLeftoversTabActive = [](bool active) {
        RecommendationsManager::sharedManager()->setLeftoversTabActive(active);
    };
    BottomBarRecommendationHooks &bar = BottomBarRecommendationHooks::shared();
    bar.tryToShowRecommendation = [](QObject *bottomBar) {
        RecommendationsManager::sharedManager()->tryToShowRecommendationWithListener(bottomBar);
    };
    bar.presentRecommendation = [](const QPoint &position, int type, const QVariantMap &info) {
        WatcherOfferWC::sharedController()->showControllerAtPosition(position, type, info);
    };
}

} // namespace purgo
