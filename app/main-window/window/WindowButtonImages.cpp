#include "app/main-window/window/WindowButtonImages.h"

namespace purgo {

QString WindowButtonImages::fullScreenHoveredImage(bool alt, bool fullScreen)
{
    if (fullScreenButtonZooms(alt, fullScreen))
        return QStringLiteral("main_window_btn_green_select");
    return fullScreen ? QStringLiteral("main_window_btn_green_select-2") : QStringLiteral("main_window_btn_green_select-1");
}

WindowButtonImages WindowButtonImages::forState(bool hovered, bool alt, bool fullScreen)
{
    WindowButtonImages images;
    images.minimizeEnabled = !fullScreen;
    if (!hovered) {
        images.close = QStringLiteral("main_window_btn_red");
        images.minimize = QStringLiteral("main_window_btn_yellow");
        images.fullScreen = QStringLiteral("main_window_btn_green");
        return images;
    }
    images.close = QStringLiteral("main_window_btn_red_select");
    // A disabled minimise button keeps its normal look under the pointer.
    images.minimize = fullScreen ? QStringLiteral("main_window_btn_yellow") : QStringLiteral("main_window_btn_yellow_select");
    images.fullScreen = fullScreenHoveredImage(alt, fullScreen);
    return images;
}

} // namespace purgo
