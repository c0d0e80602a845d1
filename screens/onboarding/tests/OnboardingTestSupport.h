#pragma once

// What the onboarding tests share: a plain host window to lay overlays over, the event loop
// turned a few times, and pictures saved to the build folder's artefacts.

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace purgo::test {

/// Runs the event loop for `ms` milliseconds.
inline void spin(int ms = 30)
{
    QElapsedTimer timer;
    timer.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    while (timer.elapsed() < ms);
}

/// Saves `image` as build/artefacts/<name>.png and answers the path.
inline QString saveArtefact(const QImage &image, const QString &name)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

/// The alpha of the overlay's own picture at `point` (top-down): 0 in a hole, high on the dim.
inline int overlayAlphaAt(QWidget *overlay, QPoint point)
{
    return qAlpha(overlay->grab().toImage().pixel(point));
}

} // namespace purgo::test
