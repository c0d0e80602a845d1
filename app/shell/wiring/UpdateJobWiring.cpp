#include "app/shell/wiring/UpdateJobWiring.h"

#include "removal/review/ReviewServices.h"
#include "updates/job/ApplicationsUpdater.h"

namespace purgo {

void wireUpdateJob()
{
    ReviewServices::setApplicationsUpdaterFactory([](const QList<std::shared_ptr<UpdaterItem>> &items) -> OperationsDisplayInfoPtr {
        return ApplicationsUpdater::initWithItems(items);
    });
}

} // namespace purgo
