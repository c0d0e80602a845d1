#pragma once

#include <QtGui/QRegion>

class QWidget;

namespace purgo {

/// Translucent windows where no compositor runs. A translucent top-level window (rounded
/// corners, a sheet's clear stage) relies on the display to draw what lies beneath its clear
/// pixels; without a compositor those pixels show black. Where none runs, every translucent
/// window that shows is cut, with a window shape, to the pixels it paints (their alpha at least
/// half), again whenever it is resized, and a window that paints nothing shows nothing (it still
/// is there for the windows that hang on it). Where a compositor runs, nothing is cut.
///
///     TranslucentWindowShapes::startWithApplication();   // in main, before the application object
class TranslucentWindowShapes final
{
public:
    TranslucentWindowShapes() = delete;

    /// Watches the program's windows once its application object exists.
    static void startWithApplication();
    /// Watches them from now on (the application object exists).
    static void start();
    /// What `window` paints now, in its own coordinates: the pixels whose alpha is at least half.
    [[nodiscard]] static QRegion paintedRegion(QWidget *window);
    /// Cuts `window` to what it paints when no compositor runs and it is translucent; removes a
    /// cut made earlier otherwise.
    static void shape(QWidget *window);
};

} // namespace purgo
