#include "toolkit/cocoa/ViewExtensions.h"

#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/View.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractScrollArea>

namespace purgo {

namespace {

LayoutConstraintPtr equality(QWidget *view, LayoutAttribute attribute, QWidget *other, double constant = 0.0)
{
    return LayoutConstraint::make(view, attribute, LayoutRelation::equal, other, attribute, 1.0, constant);
}

void addOverBounds(QWidget *container, QWidget *view)
{
    view->setParent(container);
    view->setGeometry(QRect(QPoint(0, 0), container->size()));
    setTranslatesAutoresizingMaskIntoConstraints(view, false);
    view->raise();
    if (container->isVisible())
        view->show();
}

} // namespace

void addToContainer(QWidget *view, QWidget *container)
{
    addFillingSubview(container, view,
                      {LayoutAttribute::left, LayoutAttribute::top, LayoutAttribute::width, LayoutAttribute::height});
}

void addFillingSubview(QWidget *container, QWidget *view, const QList<LayoutAttribute> &attributes)
{
    if (!container || !view)
        return;
    addOverBounds(container, view);
    QList<LayoutConstraintPtr> constraints;
    for (LayoutAttribute attribute :
         {LayoutAttribute::height, LayoutAttribute::width, LayoutAttribute::left, LayoutAttribute::top}) {
        if (attributes.contains(attribute))
            constraints.append(equality(view, attribute, container));
    }
    LayoutConstraint::activate(constraints);
}

void addFillingSubview(QWidget *container, QWidget *view, const std::optional<EdgeInsets> &insets)
{
    if (!container || !view)
        return;
    addOverBounds(container, view);
    const EdgeInsets e = insets.value_or(EdgeInsets{});
    LayoutConstraint::activate({equality(view, LayoutAttribute::leading, container, e.left),
                                equality(view, LayoutAttribute::trailing, container, e.right),
                                equality(view, LayoutAttribute::top, container, e.top),
                                equality(view, LayoutAttribute::bottom, container, e.bottom)});
}

void addPinnedSubview(QWidget *container, QWidget *view)
{
    addSubviewWithEqualConstraints(
        container, view, {LayoutAttribute::leading, LayoutAttribute::top, LayoutAttribute::width, LayoutAttribute::height});
}

void addSubviewWithEqualConstraints(QWidget *container, QWidget *view, const QList<LayoutAttribute> &attributes)
{
    if (!container || !view)
        return;
    view->setParent(container);
    setTranslatesAutoresizingMaskIntoConstraints(view, false);
    if (container->isVisible())
        view->show();
    activateEqualConstraints(view, attributes, container);
}

QList<LayoutConstraintPtr> activateEqualConstraints(QWidget *view, const QList<LayoutAttribute> &attributes, QWidget *other)
{
    QList<LayoutConstraintPtr> constraints;
    for (LayoutAttribute attribute : attributes)
        constraints.append(equality(view, attribute, other));
    LayoutConstraint::activate(constraints);
    return constraints;
}

void removeFromSuperview(QWidget *view)
{
    if (!view || !view->parentWidget())
        return;
    LayoutConstraint::deactivate(LayoutConstraint::constraintsAffecting(view));
    view->hide();
    view->setParent(nullptr);
}

void drawBorderWithWidth(QPainter &painter, const QRectF &bounds, double width, const QColor &colour, double radius)
{
    const double half = width * 0.5;
    const QRectF rect(half, half, bounds.width() - width, bounds.height() - width);
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    painter.save();
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

bool isMouseOverViewBounds(const QWidget *view)
{
    if (!windowOf(view))
        return false;
    // The point-in-rectangle test of the platform: the lower edges belong to the rectangle, the
    // upper ones do not.
    const QPointF local = view->mapFromGlobal(Screens::mouseLocation());
    return local.x() >= 0 && local.y() >= 0 && local.x() < view->width() && local.y() < view->height();
}

QWidget *enclosingScrollView(const QWidget *view)
{
    for (QWidget *w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            return area;
    }
    return nullptr;
}

bool isMouseOverVisiblePart(const QWidget *view)
{
    if (!isMouseOverViewBounds(view))
        return false;
    const QWidget *scrollView = enclosingScrollView(view);
    if (!scrollView || scrollView == view)
        return true;
    return isMouseOverViewBounds(scrollView);
}

std::optional<double> backingScaleFactor(const QWidget *view)
{
    std::optional<ScreenInfo> screen;
    if (QWidget *window = windowOf(view))
        screen = Screens::screenOfWindow(window);
    if (!screen)
        screen = Screens::mainScreen();
    if (!screen) {
        // With no key window the system still has screens: the first one is the main screen.
        const QList<ScreenInfo> all = Screens::screens();
        if (!all.isEmpty())
            screen = all.first();
    }
    if (!screen)
        return std::nullopt;
    return screen->backingScaleFactor;
}

bool isOnRetinaScreen(const QWidget *view)
{
    const std::optional<double> scale = backingScaleFactor(view);
    return !scale || *scale > 1.0;
}

double hairlineWidth(const QWidget *view, double width)
{
    if (width != 0.5)
        return width;
    const std::optional<double> scale = backingScaleFactor(view);
    if (!scale)
        return 0.5;
    return *scale > 1.0 ? 0.5 : 1.0;
}

} // namespace purgo
