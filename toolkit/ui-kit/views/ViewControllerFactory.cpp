/*
 * Maps class names to makers in one process-wide table and builds controllers from it. Lookup,
 * making and view loading happen in instantiateFromNib, which returns a controller even for an
 * unknown name.
 */
#include "toolkit/ui-kit/views/ViewControllerFactory.h"

#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcFactory, "purgo.uikit.viewcontrollers")

QHash<QString, ViewControllerFactory::Maker> &makers()
{
    // Created on first use, so registrations made during static initialisation find it ready.
    static QHash<QString, ViewControllerFactory::Maker> registered;
    return registered;
}

} // namespace

QString bareClassName(const QMetaObject &metaObject)
{
    const QString name = QString::fromLatin1(metaObject.className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    // Skips both colons: in "purgo::Name" the last "::" is at 5 and the name starts at 7.
    return colon < 0 ? name : name.mid(colon + 2);
}

void ViewControllerFactory::registerClass(const QString &className, Maker maker)
{
    makers().insert(className, std::move(maker));
}

void ViewControllerFactory::unregisterClass(const QString &className)
{
    makers().remove(className);
}

bool ViewControllerFactory::hasClass(const QString &className)
{
    return makers().contains(className);
}

ViewControllerPtr ViewControllerFactory::instantiateFromNib(const QString &className, bool loadView)
{
    ViewControllerPtr controller;
    const auto it = makers().constFind(className);
    if (it != makers().cend() && it.value())
        controller = it.value()(className);
    // Covers an unregistered name, an empty maker and a maker that returned null.
    if (!controller) {
        qCWarning(lcFactory) << "no view-controller class named" << className << "; an empty one stands in";
        controller = std::make_shared<ViewController>();
    }
    // The call is made for its effect of loading the view; the result is not needed.
    if (loadView)
        static_cast<void>(controller->view());
    return controller;
}

} // namespace purgo
