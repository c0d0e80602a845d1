#include "app/shell/wiring/InstallWiring.h"

#include "updates/core/UpdatePerformer.h"
#include "updates/install/CustomUpdatePerformer.h"

namespace purgo {

void wireInstall()
{
    UpdatePerformerFactory::registerMaker(UpdatePerformerKind::custom,
                                          [](const UpdaterItemPtr &item, const std::shared_ptr<UpdateProcessLogger> &logger) {
                                              return CustomUpdatePerformer::make(item, logger);
                                          });
}

} // namespace purgo
