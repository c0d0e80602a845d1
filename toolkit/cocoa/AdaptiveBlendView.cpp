/*
 * Builds a blurred background from a registered form and embeds it in a container view. The form
 * creates the view tree, hands it to the controller and wakes it, and the controller then reveals
 * the blur and clears the colour behind it. The container pins the finished view to its own edges
 * when it is woken in turn.
 */
#include "toolkit/cocoa/AdaptiveBlendView.h"

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/VisualEffectView.h"
#include "toolkit/cocoa/ViewExtensions.h"

namespace purgo {

AdaptiveBlendViewController::AdaptiveBlendViewController(const QString &nibName, QObject *parent)
    : ViewController(nibName, parent)
{}

void AdaptiveBlendViewController::setOldOSBackgroundColor(const DynamicColor &colour)
{
    m_oldOSBackgroundColor = colour;
    applyClearBackground();
}

void AdaptiveBlendViewController::applyClearBackground()
{
    // A root of another type, or none, is left alone.
    if (auto *root = qobject_cast<ColoredView *>(view()))
        root->setBackgroundColor(DynamicColor(QColor(Qt::transparent)));
}

void AdaptiveBlendViewController::awakeFromNib()
{
    QWidget *root = view();
    const QList<QWidget *> subviews = root ? root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly) : QList<QWidget *>{};
    if (subviews.isEmpty())
        return;
    // Only the first direct child is looked at. If it is not an effect view, the root keeps its
    // colour, so the area does not end up without any background.
    auto *effect = qobject_cast<VisualEffectView *>(subviews.first());
    if (!effect)
        return;
    effect->setHidden(false);
    applyClearBackground();
}

AdaptiveBlendViewControllerContainer::AdaptiveBlendViewControllerContainer(QWidget *parent)
    : View(parent), m_contentController(std::make_unique<AdaptiveBlendViewController>())
{}

void AdaptiveBlendViewControllerContainer::awakeFromNib()
{
    View::awakeFromNib();
    addSubviewWithEqualConstraints(this, m_contentController->view(),
                                   {LayoutAttribute::width, LayoutAttribute::height, LayoutAttribute::leading,
                                    LayoutAttribute::top});
}

void registerAdaptiveBlendForm()
{
    NibRegistry::registerNib(QStringLiteral("AdaptiveBlendViewController"), [](QObject *owner) {
        auto *controller = qobject_cast<AdaptiveBlendViewController *>(owner);
        // An owner of another type is refused before anything is created.
        if (!controller)
            return false;
        auto *root = new ColoredView;
        root->setBackgroundColor(DynamicColor(QColor(0xF4, 0xF4, 0xF4), QColor(0x24, 0x24, 0x24)));
        // Parenting the effect to the root makes it the first child, which awakeFromNib relies on,
        // and lets the root delete it.
        auto *effect = new VisualEffectView(root);
        effect->setHidden(true);
        effect->setBlendingMode(VisualEffectView::BlendingMode::withinWindow);
        setAutoresizingMask(effect, AutoresizingMask::widthSizable | AutoresizingMask::heightSizable);
        // The view must be set before the wake-up, because awakeFromNib starts from view().
        controller->setView(root);
        controller->awakeFromNib();
        return true;
    });
}

} // namespace purgo
