/*
 * Lays out a window's three title buttons and picks their image names from the pointer, the Option
 * key and the full-screen state. A name is a prefix plus a fixed suffix, and the choice between
 * zoom and full screen comes from fullScreenButtonZooms(), so picture and action can follow one
 * rule.
 */
#include "screens/main-window/WindowButtonImages.h"

#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"

namespace purgo {

namespace {

constexpr int kButtonSize = 12;
constexpr int kButtonLeft = 14;
constexpr int kButtonTop = 14;
constexpr int kButtonGap = 8;

} // namespace

WindowTitleButtons WindowTitleButtons::makeIn(QWidget *content)
{
    const auto make = [content](const char *name, int index) {
        auto *button = new ButtonWithTrackingArea(content);
        button->setObjectName(QString::fromLatin1(name));
        // Each button starts 12 + 8 = 20 pixels right of the one before, so the left edges are 14,
        // 34 and 54.
        button->setGeometry(kButtonLeft + index * (kButtonSize + kButtonGap), kButtonTop, kButtonSize, kButtonSize);
        button->setTrackingEnabled(true);
        button->createTrackingArea();
        return button;
    };
    return {make("quitButton", 0), make("minimizeButton", 1), make("fullScreenButton", 2)};
}

QString WindowButtonImages::fullScreenHoveredImage(bool alt, bool fullScreen, const QString &prefix)
{
    if (fullScreenButtonZooms(alt, fullScreen))
        return prefix + QStringLiteral("btn_green_select");
    // In full screen Option makes no difference: the name ends in -2 with or without it.
    return prefix + (fullScreen ? QStringLiteral("btn_green_select-2") : QStringLiteral("btn_green_select-1"));
}

WindowButtonImages WindowButtonImages::forState(bool hovered, bool alt, bool fullScreen, const QString &prefix)
{
    WindowButtonImages images;
    images.minimizeEnabled = !fullScreen;
    // Away from the pointer the names ignore Option and full screen; minimizeEnabled is already
    // set by then.
    if (!hovered) {
        images.close = prefix + QStringLiteral("btn_red");
        images.minimize = prefix + QStringLiteral("btn_yellow");
        images.fullScreen = prefix + QStringLiteral("btn_green");
        return images;
    }
    images.close = prefix + QStringLiteral("btn_red_select");
    // A disabled minimise button keeps its normal look under the pointer.
    images.minimize = prefix + (fullScreen ? QStringLiteral("btn_yellow") : QStringLiteral("btn_yellow_select"));
    images.fullScreen = fullScreenHoveredImage(alt, fullScreen, prefix);
    return images;
}

} // namespace purgo
