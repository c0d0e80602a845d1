#include "app/shell/wiring/HistoryWiring.h"

#include "history/ui/HRRestorationPresenter.h"

namespace purgo {

void wireHistory()
{
    HRRestorationManager::setPresenterFactory(std::make_shared<HRRestorationPresenterFactoryImpl>());
}

} // namespace purgo
