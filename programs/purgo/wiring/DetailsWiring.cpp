#include "programs/purgo/wiring/DetailsWiring.h"

#include "screens/details/QuickLookController.h"
#include "screens/selection-info/SelectionCounters.h"
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "toolkit/quicklook/PreviewPanel.h"
#include "screens/main-window-panels/ContactUsAndNewsPanelViewController.h"

#include <QtWidgets/QApplication>

namespace purgo {

void wireDetails()
{
    ContactUsAndNewsPanelPresenterImpl::setPanelFactory([] { return std::make_unique<ContactUsAndNewsPanelViewController>(); });
    ConcurrentSelectionAlertManager::setMainWindowProvider([]() -> QWidget * { return QApplication::activeWindow(); });
    // The preview panel asks who controls it; the one controller of the process always accepts.
    platform::PreviewPanel::setControlHook([](platform::PreviewPanel &panel) {
        QuickLookController &controller = QuickLookController::sharedQuickLookController();
        if (controller.acceptsPreviewPanelControl(panel))
            controller.beginPreviewPanelControl(panel);
    });
    // The offer of the selection manager listens from start-up; its presenter factory is the
    // promotion package's, set there.
    (void)SelectionManager::shared();
}

} // namespace purgo
