/*
 * Draws onboarding arrows by stretching a single picture between two points. At each paint the
 * base class asks the virtual startPoint and endPoint, turns them from bottom-up into painter
 * coordinates and hands them to the drawing helper. The subclasses override just those points and
 * the wanted size, so a new direction needs no painting code of its own.
 */
#include "screens/onboarding/HintArrows.h"

#include "toolkit/ui-kit/views/SmallViews.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

/// To the nearest integer, halves away from zero.
double rounded(double value)
{
    return std::round(value);
}

} // namespace

BaseArrowView::BaseArrowView(QWidget *parent) : View(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSizeF BaseArrowView::imageSize() const
{
    // A size given through setImageSize fills the same cache, so the picture is then not read for
    // its size. The 20 × 20 fallback is kept too, and a picture that turns up later does not
    // replace it.
    if (!m_imageSize) {
        const QImage image = namedImage(imageName());
        m_imageSize = image.isNull() ? QSizeF(20, 20) : image.deviceIndependentSize();
    }
    return *m_imageSize;
}

QPointF BaseArrowView::startPoint() const
{
    return {0, 0};
}

QPointF BaseArrowView::endPoint() const
{
    return {double(width()), double(height())};
}

QString BaseArrowView::imageName() const
{
    return QStringLiteral("overlay_stretch_arrow");
}

QSizeF BaseArrowView::intrinsicContentSize() const
{
    const double side = imageSize().width();
    return {side, side};
}

QSize BaseArrowView::sizeHint() const
{
    const QSizeF size = intrinsicContentSize();
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void BaseArrowView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    // Flipped once here: the points are bottom-up, the painter is top-down.
    const auto flip = [this](const QPointF &p) { return QPointF(p.x(), height() - p.y()); };
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawArrowWithStratchableImageName(painter, imageName(), flip(startPoint()), flip(endPoint()));
}

QPointF ArrowLeftView::startPoint() const
{
    // Start and tip share one rounded y, which keeps the shaft level: a height of 25 gives 13 for
    // both.
    return {width() - padding, rounded(height() / 2.0)};
}

QPointF ArrowLeftView::endPoint() const
{
    return {padding, rounded(height() / 2.0)};
}

QSizeF ArrowLeftView::intrinsicContentSize() const
{
    const QSizeF image = imageSize();
    // The picture lies on its side here, so its height runs along the view's width: 20 × 40 with
    // padding 5 asks for 50 × 20.
    return {image.height() + 2 * padding, image.width()};
}

QPointF ArrowUpView::startPoint() const
{
    return {rounded(width() / 2.0), padding};
}

QPointF ArrowUpView::endPoint() const
{
    return {rounded(width() / 2.0), height() - padding};
}

QSizeF ArrowUpView::intrinsicContentSize() const
{
    const QSizeF image = imageSize();
    return {image.width() + 2 * padding, image.height()};
}

QPointF ArrowUpAndLeftView::startPoint() const
{
    return {width() - padding, padding};
}

QPointF ArrowUpAndLeftView::endPoint() const
{
    return {padding, height() - padding};
}

QSizeF ArrowUpAndLeftView::intrinsicContentSize() const
{
    const QSizeF image = imageSize();
    const double side = std::max(image.width(), image.height()) + 2 * padding;
    return {side, side};
}

QPointF ArrowLeftLeftUpView::startPoint() const
{
    return {width() - padding, imageSize().height() / 2 + padding};
}

QPointF ArrowLeftLeftUpView::endPoint() const
{
    // At the wanted height the arrow is level: a picture 20 high gives a view of 30, a start at 15
    // and a tip at 30 - 15 = 15. It climbs only in a taller view.
    return {padding, height() - (imageSize().height() / 2 + padding)};
}

QSizeF ArrowLeftLeftUpView::intrinsicContentSize() const
{
    const QSizeF image = imageSize();
    return {std::max(image.width(), image.height()) + 2 * padding, image.height() + 2 * padding};
}

} // namespace purgo
