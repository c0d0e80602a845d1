/*
 * Registers the makers the update job is built from: one turns the chosen items into the operation
 * the review displays, the others each make the performer for one kind of update. The makers run
 * later, when an item and its logger are passed in, so no update starts here.
 */
#include "programs/purgo/wiring/UpdateJobWiring.h"

#include "engine/removal-review/ReviewServices.h"
#include "engine/updates-job/ApplicationsUpdater.h"
#include "engine/updates-performers/AppStoreUpdatePerformer.h"
#include "engine/updates-performers/AppcastUpdateDriver.h"
#include "engine/updates-performers/HomeBrewUpdatePerformer.h"
#include "engine/updates-performers/SparkleUpdatePerformer.h"

namespace purgo {

void wireUpdateJob()
{
    ReviewServices::setApplicationsUpdaterFactory([](const QList<std::shared_ptr<UpdaterItem>> &items) -> OperationsDisplayInfoPtr {
        return ApplicationsUpdater::initWithItems(items);
    });
    // The kind alone decides which performer is made. All these makers take the same arguments, so
    // the compiler would not notice two of them swapped.
    UpdatePerformerFactory::registerMaker(UpdatePerformerKind::appStore,
                                          [](const UpdaterItemPtr &item, const std::shared_ptr<UpdateProcessLogger> &logger) {
                                              return AppStoreUpdatePerformer::make(item, logger);
                                          });
    UpdatePerformerFactory::registerMaker(UpdatePerformerKind::sparkle,
                                          [](const UpdaterItemPtr &item, const std::shared_ptr<UpdateProcessLogger> &logger) {
                                              // The driver factory is asked for at each make, not
                                              // once at registration.
                                              return SparkleUpdatePerformer::make(item, logger, AppcastUpdateDriver::factory());
                                          });
    UpdatePerformerFactory::registerMaker(UpdatePerformerKind::homebrew,
                                          [](const UpdaterItemPtr &item, const std::shared_ptr<UpdateProcessLogger> &logger) {
                                              return HomeBrewUpdatePerformer::make(item, logger);
                                          });
}

} // namespace purgo
