#include "app/ui-kit/core/MainQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

namespace purgo::internal {

void postToMain(std::function<void()> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return; // no event loop to run it on: the process is going away
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

} // namespace purgo::internal
