/*
 * Registers the restoration presenter factory and the startup item factory as shared objects,
 * which later history code picks up.
 */
#include "programs/purgo/wiring/HistoryWiring.h"

#include "engine/extensions/scanners/StartupItemFactoryImpl.h"
#include "screens/history/HRRestorationPresenter.h"

namespace purgo {

void wireHistory()
{
    HRRestorationManager::setPresenterFactory(std::make_shared<HRRestorationPresenterFactoryImpl>());
    StartupItemFactory::setShared(extensions::makeStartupItemFactory());
}

} // namespace purgo
