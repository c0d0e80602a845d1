#include "app/shell/wiring/HistoryWiring.h"

#include "extensions/scanners/StartupItemFactoryImpl.h"
#include "history/ui/HRRestorationPresenter.h"

namespace purgo {

void wireHistory()
{
    HRRestorationManager::setPresenterFactory(std::make_shared<HRRestorationPresenterFactoryImpl>());
    StartupItemFactory::setShared(extensions::makeStartupItemFactory());
}

} // namespace purgo
