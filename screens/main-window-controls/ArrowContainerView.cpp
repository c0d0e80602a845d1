/*
 * Turns the view's start and end points into painter coordinates and has the named picture drawn
 * between them.
 */
#include "screens/main-window-controls/ArrowContainerView.h"

#include "toolkit/ui-kit/views/SmallViews.h"

#include <QtGui/QPainter>

namespace purgo {

ArrowContainerView::ArrowContainerView(QWidget *parent) : View(parent)
{
    // Lets mouse events through to the widgets beneath the arrow.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::optional<std::pair<QPointF, QPointF>> ArrowContainerView::arrowLine() const
{
    if (!stratchableImageName)
        return std::nullopt;
    return std::pair{QPointF(startPositionX, startPositionY), QPointF(endPositionX, endPositionY)};
}

void ArrowContainerView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    const auto line = arrowLine();
    if (!line)
        return;
    // Flipped once here: the points are bottom-up, the painter is top-down.
    const auto flip = [this](const QPointF &p) { return QPointF(p.x(), height() - p.y()); };
    // Smooths the picture when it is scaled. With a height of 100, the default points (0, 0) and
    // (100, 100) become (0, 100) and (100, 0).
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawArrowWithStratchableImageName(painter, *stratchableImageName, flip(line->first), flip(line->second));
}

} // namespace purgo
