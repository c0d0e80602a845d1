/*
 * Forwards the request-window calls to a shared controller with their arguments unchanged. No
 * state is kept here besides the controller pointer, so what a request window shows or remembers
 * lies in the controller.
 */
#include "programs/purgo/delegate/RequestWindow.h"

#include "screens/shell-windows/RemoveFromNotificationWC.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/updates-core/UpdaterTypes.h"

namespace purgo {

// The controller is made once, here, while the show calls carry a `fromHelper` of their own: one
// window may be made for a request of one origin and later show a request of the other.
RequestWindow::RequestWindow(bool fromHelper, RequestWindowHost &host)
    : m_controller(RemoveFromNotificationWC::createWithisOpenedFromHelper(fromHelper, host))
{
}

RequestWindow::~RequestWindow() = default;

void RequestWindow::showRemoveWindowWithPaths(const QList<PathForRemovePtr> &paths, bool fromHelper)
{
    m_controller->showRemoveWindowWithPaths(paths, fromHelper);
}

void RequestWindow::showUpdateWindowWithItems(const QList<UpdaterItemPtr> &items, bool fromHelper)
{
    m_controller->showUpdateWindowWithItems(items, fromHelper);
}

void RequestWindow::showRemoveWindowWithAppItems(const QList<AppsContainerPtr> &items, bool fromHelper)
{
    m_controller->showRemoveWindowWithAppItems(items, fromHelper);
}

QWidget *RequestWindow::window() const
{
    return m_controller->requestWindow();
}

void RequestWindow::closeWithOkBlock(std::function<void()> okBlock)
{
    m_controller->closeWithOkBlock(std::move(okBlock));
}

void RequestWindow::minimizerButtonHandler()
{
    m_controller->minimizerButtonHandler();
}

void RequestWindow::fullScreenButtonHandler()
{
    m_controller->fullScreenButtonHandler();
}

} // namespace purgo
