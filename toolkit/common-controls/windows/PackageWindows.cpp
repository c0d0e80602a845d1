#include "toolkit/common-controls/windows/PackageWindows.h"

#include <QtGui/QColor>

namespace purgo {

void applyTransparentWindowLook(Window &window, bool movable, bool clearTitledBit)
{
    window.setHasShadow(true);
    window.setTitlebarAppearsTransparent(true);
    window.setTitleVisibility(WindowTitleVisibility::hidden);
    if (clearTitledBit)
        window.setStyleMask(window.styleMask() & ~WindowStyleMask::titled);
    window.setOpaque(false);
    window.setBackgroundColor(QColor(Qt::transparent));
    if (movable)
        window.setMovableByWindowBackground(true);
}

WindowWithCustomControlsCanBecomeKeyWindow::WindowWithCustomControlsCanBecomeKeyWindow(const QRect &contentRect,
                                                                                       quint64 /*styleMask*/,
                                                                                       QWidget *parent)
    : WindowWithCustomControls(contentRect, WindowStyleMask::titled | WindowStyleMask::closable, parent)
{
    applyTransparentWindowLook(*this, true);
}

TQPopupWindow::TQPopupWindow(const QRect &contentRect, quint64 /*styleMask*/, QWidget *parent)
    : Window(contentRect, WindowStyleMask::titled, parent)
{
    applyTransparentWindowLook(*this, false, true);
}

TQPreferencesWindowBaseLocal::TQPreferencesWindowBaseLocal(const QRect &contentRect, quint64 styleMask,
                                                           QWidget *parent)
    : WindowWithCustomControls(contentRect, styleMask, parent)
{
    applyTransparentWindowLook(*this, true);
}

void TQPreferencesWindow::awakeFromNib()
{
    setControlsLeading(18.0);
    setControlsTop(18.0);
}

void prepareTransparentWindow(Window *window)
{
    if (!window)
        return;
    disableTitledFor10_14(window);
    window->setBackgroundColor(QColor(Qt::transparent));
    window->setOpaque(false);
    window->setHasShadow(true);
    window->setMovableByWindowBackground(true);
    window->setTitlebarAppearsTransparent(true);
}

} // namespace purgo
