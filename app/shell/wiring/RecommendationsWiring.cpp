#include "app/shell/wiring/RecommendationsWiring.h"

#include "app/details/review/ReviewPanelServices.h"
#include "app/main-window/list/AppsListInterfaces.h"
#include "app/main-window/window/BottomBarVC.h"
#include "app/shell/core/RecommendationsManager.h"
#include "app/shell/ui/WatcherOfferWC.h"

namespace purgo {

void wireRecommendations()
{
    ReviewPanelServices::shared().setTryToShowRecommendationWithListener([](QObject *bottomBar) {
        const auto &manager = RecommendationsManager::sharedManager();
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
