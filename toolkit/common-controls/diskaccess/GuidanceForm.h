#pragma once

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/View.h"

#include "foundation/base/SmallUtilities.h"

#include <QtCore/QList>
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

/// The attributes a form pins an embedded view by: left, top, width and height.
[[nodiscard]] inline QList<LayoutAttribute> pinnedAttributes()
{
    return {LayoutAttribute::left, LayoutAttribute::top, LayoutAttribute::width, LayoutAttribute::height};
}

/// `text` through `style`, or plain without one.
[[nodiscard]] inline AttributedString styledText(const AttributedStringGeneratorPtr &style, const QString &text)
{
    return style ? style->attributedString(text) : AttributedString{text, {}};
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
/// and loaded (its style is taken from these). A picture behind the title stretches with the
/// button (`CappedImageDrawer`), so a long title never runs past it.
void prepareFormButton(HoverCustomButton &button, ImagePosition position);

/// Draws a button's picture wide enough for its title: when the title and an end's room on
/// either side need more than the picture's width, the picture's two ends (as wide as half its
/// height, the rounding of a pill) keep their size and its middle stretches between them, up to
/// the button's width, centred, at the picture's own height. Otherwise the cell draws it.
class CappedImageDrawer final : public HoverCustomButton::ImageDrawer
{
public:
    bool drawImage(QPainter *painter, const QImage &image, const QRectF &frame, QWidget *view, bool isPressed,
                   HoverCustomButton::State state) override;
};

/// The window of a guidance form once loaded: a clear, not opaque background and a transparent
/// title bar, so that the form's rounded background is the window's shape.
void prepareGuidanceWindow(QWidget *window);

} // namespace purgo::diskaccess_internal
