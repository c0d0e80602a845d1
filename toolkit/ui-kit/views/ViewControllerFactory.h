#pragma once

#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QMetaObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <type_traits>

namespace purgo {

/// The bare name of a class, without namespaces ("purgo::AppFileInfoViewController" →
/// "AppFileInfoViewController").
[[nodiscard]] QString bareClassName(const QMetaObject &metaObject);

/// Makes a view controller of class `C` whose interface is the form named after `C` itself (a
/// subclass gets its own form), and loads its view at once unless `loadView` is false. `C` needs a
/// constructor that takes the form's name.
///
///     auto info = instantiateFromNib<AppFileInfoViewController>();
template<typename C>
[[nodiscard]] std::shared_ptr<C> instantiateFromNib(bool loadView = true)
{
    static_assert(std::is_base_of_v<ViewController, C>, "instantiateFromNib makes view controllers");
    auto controller = std::make_shared<C>(bareClassName(C::staticMetaObject));
    if (loadView)
        static_cast<void>(controller->view());
    return controller;
}

/// View-controller classes by name, for code that knows a controller only by its class name.
class ViewControllerFactory final
{
public:
    using Maker = std::function<ViewControllerPtr(const QString &nibName)>;

    /// Registers (or replaces) how to make the class `className`.
    static void registerClass(const QString &className, Maker maker);
    /// Registers `C` under its bare name.
    template<typename C>
    static void registerClass()
    {
        registerClass(bareClassName(C::staticMetaObject),
                      [](const QString &nibName) -> ViewControllerPtr { return std::make_shared<C>(nibName); });
    }
    static void unregisterClass(const QString &className);
    [[nodiscard]] static bool hasClass(const QString &className);

    /// A controller of the class named `className` with the form of that name, its view loaded
    /// unless `loadView` is false. A class nobody registered is logged and gets a plain
    /// controller with an empty view.
    [[nodiscard]] static ViewControllerPtr instantiateFromNib(const QString &className, bool loadView = true);
};

} // namespace purgo
