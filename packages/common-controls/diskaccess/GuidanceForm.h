#pragma once

#include "packages/cocoa/Button.h"
#include "packages/cocoa/HoverCustomButton.h"
#include "packages/cocoa/Nib.h"
#include "packages/cocoa/View.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

/// What the forms of the guidance windows share. Folder-private.
namespace purgo::diskaccess_internal {

/// Registers, once, the builder of the form `name` for controllers of type `Controller`.
template<typename Controller, typename Build>
void registerForm(const QString &name, Build build)
{
    if (NibRegistry::hasNib(name))
        return;
    NibRegistry::registerNib(name, [build](QObject *owner) {
        auto *controller = qobject_cast<Controller *>(owner);
        if (!controller)
            return false;
        build(*controller);
        return true;
    });
}

/// A form's view that runs its owner's layout on every resize.
class FormView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormView)

public:
    explicit FormView(QWidget *parent = nullptr) : View(parent) {}
    std::function<void()> onLayout;
    void layoutView() override
    {
        if (onLayout)
            onLayout();
    }
};

/// A button as the form sets it up: the title font, a centred title, the place of its image,
/// and loaded (its style is taken from these).
void prepareFormButton(HoverCustomButton &button, ImagePosition position);

/// The window of a guidance form once loaded: a clear, not opaque background and a transparent
/// title bar, so that the form's rounded background is the window's shape.
void prepareGuidanceWindow(QWidget *window);

} // namespace purgo::diskaccess_internal
