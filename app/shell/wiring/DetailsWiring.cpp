#include "app/shell/wiring/DetailsWiring.h"

#include "app/main-window/selection/ConcurrentSelectionAlertManager.h"
#include "app/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "preferences/ui/ContactUsAndNewsPanelViewController.h"

#include <QtWidgets/QApplication>

namespace purgo {

void wireDetails()
{
    ContactUsAndNewsPanelPresenterImpl::setPanelFactory([] { return std::make_unique<ContactUsAndNewsPanelViewController>(); });
    ConcurrentSelectionAlertManager::setMainWindowProvider([]() -> QWidget * { return QApplication::activeWindow(); });
}

} // namespace purgo
