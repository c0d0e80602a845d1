#pragma once

#include <QtCore/QString>

class QWidget;

namespace purgo {

class ButtonWithTrackingArea;

/// The image names of the main window's own close, minimise and full-screen buttons, for one
/// state of the pointer, the Option (Alt) key and the window. Every window that draws these
/// buttons asks this one function; a window whose images carry another name prefix than the
/// main window's ("main_window_") gives its own ("" gives "btn_red" and so on).
struct WindowButtonImages
{
    QString close;
    QString minimize;
    QString fullScreen;
    /// Outside full screen only: the minimise button works.
    bool minimizeEnabled = true;

    /// `hovered`: the pointer is over the buttons; `alt`: Option is held; `fullScreen`: the window
    /// is in full screen. With Option held outside full screen the green button zooms, and its
    /// hovered image says so.
    [[nodiscard]] static WindowButtonImages forState(bool hovered, bool alt, bool fullScreen,
                                                     const QString &prefix = mainWindowPrefix());
    /// The hovered image of the full-screen button alone.
    [[nodiscard]] static QString fullScreenHoveredImage(bool alt, bool fullScreen, const QString &prefix = mainWindowPrefix());
    [[nodiscard]] static QString mainWindowPrefix() { return QStringLiteral("main_window_"); }
    /// What a press of the full-screen button does: zoom (true) or toggle full screen (false).
    [[nodiscard]] static bool fullScreenButtonZooms(bool alt, bool fullScreen) { return alt && !fullScreen; }
};

/// The close, minimise and full-screen buttons a window draws itself, in a row in the top left
/// corner of its content: named "quitButton", "minimizeButton" and "fullScreenButton", tracking
/// the pointer, without images or actions (the window sets those).
struct WindowTitleButtons
{
    ButtonWithTrackingArea *close = nullptr;
    ButtonWithTrackingArea *minimize = nullptr;
    ButtonWithTrackingArea *fullScreen = nullptr;

    [[nodiscard]] static WindowTitleButtons makeIn(QWidget *content);
};

} // namespace purgo
