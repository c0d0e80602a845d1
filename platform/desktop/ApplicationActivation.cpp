#include "platform/desktop/ApplicationActivation.h"

#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

namespace purgo::platform {

namespace {

// The forwarding connection's context: a child of the application, so that it goes with it and
// a later application (tests make several) can be joined again.
QPointer<QObject> &forwarder()
{
    static QPointer<QObject> object;
    return object;
}

} // namespace

bool ApplicationActivation::install()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return false;
    if (forwarder())
        return true;
    auto *context = new QObject(application);
    context->setObjectName(QStringLiteral("ApplicationActivation"));
    QObject::connect(application, &QGuiApplication::applicationStateChanged, context, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            NotificationCenter::defaultCenter().post(didBecomeActiveNotification);
    });
    forwarder() = context;
    return true;
}

bool ApplicationActivation::isInstalled()
{
    return !forwarder().isNull();
}

} // namespace purgo::platform
