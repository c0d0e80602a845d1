#include "toolkit/ui-kit/alerts/CustomAlertWindow.h"

#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "toolkit/cocoa/VisualEffectView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

namespace purgo {

void CustomAlertWindow::applyVibrantDarkBackground()
{
    m_appearanceName = vibrantDarkAppearanceName;
    setPalette(PaletteAppearanceApplier::darkPalette());
    QWidget *previous = contentView();
    auto *effect = new VisualEffectView();
    effect->setBlendingMode(VisualEffectView::BlendingMode::behindWindow);
    effect->resize(size());
    setContentView(effect);
    if (!previous)
        return;
    // The window lets a replaced content view go; this one lives on inside the effect view.
    QCoreApplication::removePostedEvents(previous, QEvent::DeferredDelete);
    previous->setParent(effect);
    previous->setGeometry(effect->rect());
    applyAllMasks(previous);
    previous->show();
}

} // namespace purgo
