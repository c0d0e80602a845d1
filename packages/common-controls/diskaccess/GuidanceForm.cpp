#include "packages/common-controls/diskaccess/GuidanceForm.h"

#include "packages/cocoa/FontsManager.h"
#include "packages/cocoa/Window.h"

namespace purgo::diskaccess_internal {

void prepareFormButton(HoverCustomButton &button, ImagePosition position)
{
    button.setFont(systemFont(13.0, SystemFontWeight::Medium));
    button.setAlignment(TextAlignment::center);
    button.setImagePosition(position);
    button.awakeFromNib();
}

void prepareGuidanceWindow(QWidget *window)
{
    if (auto *w = qobject_cast<Window *>(window)) {
        w->setBackgroundColor(QColor(Qt::transparent));
        w->setOpaque(false);
        w->setTitlebarAppearsTransparent(true);
    }
}

} // namespace purgo::diskaccess_internal
