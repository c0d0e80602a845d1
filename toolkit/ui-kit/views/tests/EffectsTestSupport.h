#pragma once

// Helpers of the effect-view tests: animation time driven by hand, and pictures of views.

#include "toolkit/cocoa/tests/AnimationTestSupport.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace purgo::test {

/// `widget` rendered on a transparent image of its size.
inline QImage renderedView(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace purgo::test
