#include "programs/purgo/wiring/InstallWiring.h"

#include "engine/updates-core/UpdatePerformer.h"
#include "engine/updates-install/CustomUpdatePerformer.h"
#include "engine/updates-install/PrivilegedUpdateInstaller.h"

namespace purgo {

void wireInstall()
{
    UpdatePerformerFactory::registerMaker(UpdatePerformerKind::custom,
                                          [](const UpdaterItemPtr &item, const std::shared_ptr<UpdateProcessLogger> &logger) {
                                              return CustomUpdatePerformer::make(item, logger);
                                          });
    // Packages, and bundles the user cannot put in place alone, go through the privileged helper.
    UpdateInstallerFactory::setPrivilegedMaker([] { return std::make_shared<PrivilegedUpdateInstaller>(); });
}

} // namespace purgo
