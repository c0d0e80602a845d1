/*
 * Shows a bubble with an arrow next to a target widget, keeps it there while the window changes or
 * the content scrolls, and takes it away again. A show request stores the target and queues a
 * placement; that step computes a frame, attaches the view to the window's content view and brings
 * it in through a graphics effect that also draws the shadow. The placement works bottom-up, with
 * y growing upwards, and is turned into Qt's top-down coordinates when the geometry is set. The
 * stored target is the shared switch: removal clears it first, and a placement for a target that
 * no longer matches does nothing.
 */
#include "toolkit/common-controls/hint/TQHint.h"

#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/cocoa/Window.h"
#include "toolkit/common-controls/LinkButton.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QColor>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace purgo {

// ---------------------------------------------------------------------------------------------
// Placement (bottom-up, in the content view)

namespace {

using D = TQHintArrowDirection;

// Decides along which axis the arrow adds to the bubble's size and along which one the bubble can
// be shifted.
bool isHorizontal(D d)
{
    return d == D::left || d == D::right;
}

/// The direction that moves the bubble away from a crossed side.
D directionOf(CollisionSide side)
{
    // A direction names the side of the bubble that carries the arrow. A bubble that crosses the
    // top gets its arrow on top and so hangs below the point.
    switch (side) {
    case CollisionSide::top:
        return D::top;
    case CollisionSide::bottom:
        return D::bottom;
    case CollisionSide::left:
        return D::left;
    case CollisionSide::right:
        return D::right;
    }
    return D::top;
}

// True when the crossed side lies on the arrow's axis: for an arrow on the left, the left and
// right sides do and the top and bottom do not. Sides off the axis can be cured by a shift.
bool onAxisOf(CollisionSide side, D d)
{
    const bool horizontalSide = side == CollisionSide::left || side == CollisionSide::right;
    return horizontalSide == isHorizontal(d);
}

// True when the bubble crosses the side it extends towards. With the arrow on the left it lies to
// the right of the point, so its opposite side is the right one.
bool opposite(D d, CollisionSide side)
{
    return (d == D::left && side == CollisionSide::right) || (d == D::right && side == CollisionSide::left)
           || (d == D::bottom && side == CollisionSide::top) || (d == D::top && side == CollisionSide::bottom);
}

/// The shift that keeps the bubble 10 points inside `side`.
double shiftFrom(CollisionSide side, const QPointF &p, const QSizeF &size, const QRectF &c)
{
    // A positive shift moves the frame down or to the left. With a container 400 high, the point
    // at y 380 and a bubble 100 high, top gives 380 + 50 + 10 - 400 = 40; the frame then starts at
    // 380 - 50 - 40 = 290 and ends at 390.
    switch (side) {
    case CollisionSide::top:
        return p.y() + size.height() * 0.5 + 10 - (c.y() + c.height());
    case CollisionSide::bottom:
        return p.y() - size.height() * 0.5 - 10 + c.y();
    case CollisionSide::right:
        return p.x() + size.width() * 0.5 + 10 - (c.x() + c.width());
    case CollisionSide::left:
        return p.x() - size.width() * 0.5 - 10 + c.x();
    }
    return 0;
}

/// The bubble's size: the content and the arrow's reach on its side.
QSizeF bubbleSize(const QSizeF &content, D d, double arrowWidth, double arrowHeight)
{
    // The arrow's width and height are measured along x and y, not along the arrow. Content of 200
    // by 80 with an arrow of 20 by 10 gives 220 by 80 for an arrow on the left and 200 by 90 for
    // one on top.
    return {content.width() + (isHorizontal(d) ? arrowWidth : 0), content.height() + (isHorizontal(d) ? 0 : arrowHeight)};
}

} // namespace

// Computes one frame without looking at the container. The edge that carries the arrow touches the
// point, and the bubble is centred on the point along the other axis before the shift.
TQHintPlacement TQHintPlacement::placeOnce(const QPointF &point, const QSizeF &contentSize, D direction, double shift,
                                           double offsetX, double offsetY, double arrowWidth, double arrowHeight)
{
    TQHintPlacement placed;
    placed.direction = direction;
    placed.arrowWidth = arrowWidth;
    placed.arrowHeight = arrowHeight;
    const QSizeF size = bubbleSize(contentSize, direction, arrowWidth, arrowHeight);
    const double w = size.width();
    const double h = size.height();
    // The arrow must stay within its edge, so the shift ends half an arrow short of the corner: an
    // edge 80 long and an arrow 10 wide along it allow 35 either way.
    const double limit = isHorizontal(direction) ? std::abs(h * 0.5 - arrowHeight * 0.5) : std::abs(w * 0.5 - arrowWidth * 0.5);
    // Limits the amount and keeps the sign: -50 with a limit of 35 becomes -35.
    const double t = std::copysign(std::min(std::abs(shift), limit), shift);
    // The limited value is kept, not the requested one, since it is what the frame really moved
    // by.
    placed.arrowShift = t;
    QPointF origin;
    switch (direction) {
    case D::left:
        origin = {point.x(), point.y() - h * 0.5 - t};
        break;
    case D::right:
        origin = {point.x() - w, point.y() - h * 0.5 - t};
        break;
    case D::bottom:
        origin = {point.x() - w * 0.5 - t, point.y()};
        break;
    case D::top:
        origin = {point.x() - w * 0.5 - t, point.y() - h};
        break;
    }
    // The offsets come after the limit, so they move the whole frame off the point and leave the
    // arrow's shift as it is.
    placed.frame = QRectF(origin + QPointF(offsetX, offsetY), size);
    return placed;
}

// Lists the crossed sides in a fixed order, top and bottom before left and right, which place
// relies on. The comparisons are strict: a bubble that just touches an edge does not cross it.
QList<CollisionSide> TQHintPlacement::collisionSides(const QRectF &c, const QRectF &f)
{
    QList<CollisionSide> sides;
    if (c.y() + c.height() < f.y() + f.height())
        sides.append(CollisionSide::top);
    if (f.y() < c.y())
        sides.append(CollisionSide::bottom);
    if (f.x() < c.x())
        sides.append(CollisionSide::left);
    if (c.x() + c.width() < f.x() + f.width())
        sides.append(CollisionSide::right);
    return sides;
}

// Tries up to three placements and notes in placements which one was used. The first follows the
// request, the second drops shift and offsets, and the third turns, shifts or centres the bubble.
// The third is returned without another collision test.
TQHintPlacement TQHintPlacement::place(const QSizeF &container, const QPointF &point, const QSizeF &contentSize, D direction,
                                       double shift, double offsetX, double offsetY, double arrowWidth, double arrowHeight)
{
    const QRectF c(QPointF(0, 0), container);
    TQHintPlacement first = placeOnce(point, contentSize, direction, shift, offsetX, offsetY, arrowWidth, arrowHeight);
    if (collisionSides(c, first.frame).isEmpty())
        return first;

    // The requested shift or offsets may themselves have caused the collision, so the plain
    // position is tried before the direction is changed.
    TQHintPlacement second = placeOnce(point, contentSize, direction, 0, 0, 0, arrowWidth, arrowHeight);
    second.placements = 2;
    const QList<CollisionSide> sides = collisionSides(c, second.frame);
    if (sides.isEmpty())
        return second;

    const QSizeF size = second.frame.size();
    D newDirection = direction;
    double newShift = 0;
    QPointF target = point;
    bool centred = false;
    // A single crossing off the arrow's axis needs only a shift, so it is handled as such even in
    // a small container.
    const bool oneOnOtherAxis = sides.size() == 1 && !onAxisOf(sides.first(), direction);
    // Small means that two bubbles with a margin of 10 each do not fit next to each other: a
    // bubble 200 wide needs a container of at least 420.
    const bool small = container.width() < 2 * (size.width() + 10) || container.height() < 2 * (size.height() + 10);
    if (!oneOnOtherAxis && small) {
        newDirection = D::top;
        newShift = 0;
        // With the arrow on top the frame hangs below the target, so half a bubble is added to
        // reach the middle. In a container of 300 by 200, a bubble of 200 by 90 gets the target
        // (150, 145) and the frame starts at (50, 55).
        target = {container.width() * 0.5, container.height() * 0.5 + size.height() * 0.5};
        centred = true;
    } else if (sides.size() == 1) {
        const CollisionSide side = sides.first();
        // Turning moves the bubble to the other side of the point: with the arrow on the left and
        // the right side crossed, the arrow goes to the right.
        if (opposite(direction, side))
            newDirection = directionOf(side);
        else
            newShift = shiftFrom(side, point, size, c);
    } else if (sides.size() == 2) {
        // Two opposite sides can be crossed only by a bubble larger than the container, which was
        // centred above. So the first entry here is top or bottom and sets the direction, and the
        // second is left or right and sets the shift.
        newDirection = directionOf(sides[0]);
        newShift = shiftFrom(sides[1], point, size, c);
    } else {
        return second;
    }

    double aW = arrowWidth;
    double aH = arrowHeight;
    // Sizes are measured along x and y, so a quarter turn makes 20 by 10 into 10 by 20.
    if (isHorizontal(newDirection) != isHorizontal(direction))
        std::swap(aW, aH); // the arrow keeps its shape as it turns
    TQHintPlacement third = placeOnce(target, contentSize, newDirection, newShift, 0, 0, aW, aH);
    third.placements = 3;
    third.centred = centred;
    return third;
}

// ---------------------------------------------------------------------------------------------
// TQHintEffect

namespace {

/// `image`'s alpha, blurred over `radius` points (three box passes) and filled with `colour`.
QImage blurredShadow(const QImage &image, double radius, const QColor &colour)
{
    // Only the alpha is used, so the shadow follows the outline of the picture whatever its
    // colours. The image must not be empty, since the clamping below needs at least one row and
    // one column; draw returns early on a null pixmap.
    QImage alpha = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = alpha.width();
    const int h = alpha.height();
    std::vector<int> values(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(alpha.constScanLine(y));
        for (int x = 0; x < w; ++x)
            values[size_t(y) * size_t(w) + size_t(x)] = qAlpha(line[x]);
    }
    // Half the radius in device pixels, and at least 1. A radius of 6 gives 3 at a ratio of 1, a
    // window of 7 pixels, and 6 at a ratio of 2, a window of 13.
    const int r = std::max(1, int(std::lround(radius * image.devicePixelRatio() / 2)));
    std::vector<int> scratch(values.size());
    // Repeated box blurs come close to a Gaussian one, and each costs the same for a large radius
    // as for a small one.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            int sum = 0;
            // The sum starts with the window around the first pixel; positions outside the row
            // repeat its edge pixel.
            for (int x = -r; x <= r; ++x)
                sum += values[size_t(y) * size_t(w) + size_t(std::clamp(x, 0, w - 1))];
            for (int x = 0; x < w; ++x) {
                scratch[size_t(y) * size_t(w) + size_t(x)] = sum / (2 * r + 1);
                // The window slides by one: the pixel that enters is added and the one that leaves
                // is taken off. With r = 1 the step from 4 to 5 adds pixel 6 and drops pixel 3.
                sum += values[size_t(y) * size_t(w) + size_t(std::min(x + r + 1, w - 1))];
                sum -= values[size_t(y) * size_t(w) + size_t(std::max(x - r, 0))];
            }
        }
        // The columns read scratch and write back to values, so the next pass finds its input
        // where the first one did.
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int y = -r; y <= r; ++y)
                sum += scratch[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(x)];
            for (int y = 0; y < h; ++y) {
                values[size_t(y) * size_t(w) + size_t(x)] = sum / (2 * r + 1);
                sum += scratch[size_t(std::min(y + r + 1, h - 1)) * size_t(w) + size_t(x)];
                sum -= scratch[size_t(std::max(y - r, 0)) * size_t(w) + size_t(x)];
            }
        }
    }
    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    // Without the ratio the painter would draw the shadow at another size than the picture it
    // belongs to.
    shadow.setDevicePixelRatio(image.devicePixelRatio());
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Scales the blurred alpha by that of the colour: with a colour alpha of 64, full
            // coverage gives 64 and a coverage of 128 gives 32.
            const int a = values[size_t(y) * size_t(w) + size_t(x)] * colour.alpha() / 255;
            line[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), a));
        }
    }
    return shadow;
}

} // namespace

void TQHintEffect::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void TQHintEffect::setShadow(const std::optional<Shadow> &shadow)
{
    m_shadow = shadow;
    // boundingRectFor depends on the shadow, and Qt has to be told when its result changes;
    // otherwise the old area would go on clipping the new shadow.
    updateBoundingRect();
    update();
}

QRectF TQHintEffect::boundingRectFor(const QRectF &rect) const
{
    if (!m_shadow)
        return rect;
    // For a rectangle of 100 by 50 at the origin, an offset of (0, -2) and a blur of 6, the result
    // runs from -6 to 106 across and from -8 to 54 down.
    const double blur = m_shadow->blurRadius;
    return rect.united(rect.translated(m_shadow->offset).adjusted(-blur, -blur, blur, blur));
}

void TQHintEffect::draw(QPainter *painter)
{
    if (m_opacity <= 0)
        return;
    QPoint offset;
    // The padding gives the pixmap a transparent margin in which the shadow can spread.
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull())
        return;
    painter->save();
    // The pixmap is already in device coordinates, so the painter's transform would be applied a
    // second time if it stayed.
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * m_opacity);
    if (m_shadow && m_shadow->color.alpha() > 0) {
        const QImage shadow = blurredShadow(source.toImage(), m_shadow->blurRadius, m_shadow->color);
        // The shadow is drawn first and so lies under the bubble. Its offset is in points and is
        // scaled to device pixels here.
        painter->drawImage(QPointF(offset) + m_shadow->offset * source.devicePixelRatio(), shadow);
    }
    painter->drawPixmap(offset, source);
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// The form

struct TQHintForm
{
    static void registerOnce()
    {
        const QString name = QStringLiteral("TQHintVC");
        // Called by each new controller, but the form is registered once.
        if (NibRegistry::hasNib(name))
            return;
        NibRegistry::registerNib(name, [](QObject *owner) {
            auto *controller = qobject_cast<TQHintVC *>(owner);
            // The form fills in the fields of a hint controller, so it refuses an owner of another
            // kind.
            if (!controller)
                return false;
            auto *view = new QWidget;
            view->setAttribute(Qt::WA_TranslucentBackground);
            // Created before the container and therefore stacked below it, so the bubble does not
            // cover the content.
            auto *bubble = new TQHintContentView(view);
            auto *container = new QWidget(view);
            container->setAttribute(Qt::WA_TranslucentBackground);
            using A = LayoutAttribute;
            setTranslatesAutoresizingMaskIntoConstraints(bubble, false);
            setTranslatesAutoresizingMaskIntoConstraints(container, false);
            const QList<A> edgesOf = {A::leading, A::trailing, A::top, A::bottom};
            activateEqualConstraints(bubble, edgesOf, view);
            // The constraints come back in the order of edgesOf, and the indices below depend on
            // it.
            const QList<LayoutConstraintPtr> edges = activateEqualConstraints(container, edgesOf, view);
            controller->m_view = view;
            controller->m_hintContentView = bubble;
            controller->m_contentContainerView = container;
            controller->m_containerLeadingConstraint = edges[0];
            controller->m_containerTrailingConstraint = edges[1];
            controller->m_containerTopConstraint = edges[2];
            controller->m_containerBottomConstraint = edges[3];
            // Resizes of the view reach viewDidLayout through this filter.
            view->installEventFilter(controller);
            // Must be in place before awakeFromNib, which hands the shadow to it. The view owns
            // the effect.
            view->setGraphicsEffect(new TQHintEffect);
            controller->awakeFromNib();
            return true;
        });
    }
};

// ---------------------------------------------------------------------------------------------
// TQHintVC

TQHintVC::TQHintVC()
{
    TQHintForm::registerOnce();
    NibRegistry::loadNib(QStringLiteral("TQHintVC"), this);
    m_debounce.setSingleShot(true);
    // An interval of 0 fires when the event loop has worked off what is waiting, so a burst of
    // resizes ends in one placement.
    m_debounce.setInterval(0);
    connect(&m_debounce, &QTimer::timeout, this, &TQHintVC::reanchorDebounced);
}

TQHintVC::~TQHintVC()
{
    // Destroying the hint is not the same as closing it, so the action is dropped and cannot run
    // from here.
    actionOnClose = nullptr;
    m_relativeView = nullptr;
    if (m_eventsMonitor)
        LocalEventMonitor::removeMonitor(m_eventsMonitor);
    stopTrackingWindow();
    setParentScrollView(nullptr);
    // stopTrackingWindow leaves the filter on a window that is also the key window, so it is taken
    // off separately.
    if (m_keyWindow)
        m_keyWindow->removeEventFilter(this);
    if (m_view) {
        m_view->hide();
        // Detached first, since the deletion comes later and the window should not keep the view
        // as a child until then.
        m_view->setParent(nullptr);
        m_view->deleteLater();
    }
}

void TQHintVC::awakeFromNib()
{
    // Black at a quarter, offset (0, 2) bottom-up (2 points up), blurred over 6.
    setShadow(Shadow{QColor(0, 0, 0, 64), QPointF(0, -2), 6});
}

TQHintEffect *TQHintVC::effect() const
{
    return m_view ? qobject_cast<TQHintEffect *>(m_view->graphicsEffect()) : nullptr;
}

void TQHintVC::setShadow(const std::optional<Shadow> &shadow)
{
    m_shadow = shadow;
    if (TQHintEffect *look = effect())
        look->setShadow(shadow);
}

void TQHintVC::setContent(QWidget *content)
{
    // The previous content is detached and not deleted.
    if (m_content && m_content != content)
        m_content->setParent(nullptr);
    m_content = content;
    if (!content || !m_contentContainerView)
        return;
    content->setParent(nullptr);
    // Measured before the content is pinned, because from then on its size follows the container.
    // A widget without a valid size hint counts with its current size. placeHint reads the value
    // back from the property.
    const QSize natural = content->sizeHint().isValid() ? content->sizeHint() : content->size();
    content->setProperty("purgo.hintNaturalSize", natural);
    addSubviewPinning(m_contentContainerView, content,
                      {LayoutAttribute::left, LayoutAttribute::top, LayoutAttribute::width, LayoutAttribute::height});
    content->show();
}

void TQHintVC::setParentScrollView(QAbstractScrollArea *scrollView)
{
    // The old scroll bars are let go first, so null is enough to stop following, and repeated
    // calls do not double the connections.
    for (const QMetaObject::Connection &connection : std::as_const(m_scrollConnections))
        disconnect(connection);
    m_scrollConnections.clear();
    m_parentScrollView = scrollView;
    if (!scrollView)
        return;
    for (QScrollBar *bar : {scrollView->horizontalScrollBar(), scrollView->verticalScrollBar()})
        m_scrollConnections.append(connect(bar, &QScrollBar::valueChanged, this, &TQHintVC::onScroll));
}

QWidget *TQHintVC::contentViewOf(QWidget *window)
{
    if (auto *platformWindow = qobject_cast<Window *>(window); platformWindow && platformWindow->contentView())
        return platformWindow->contentView();
    return window;
}

void TQHintVC::viewWillAppear()
{
    // A monitor may be left from an earlier appearance; two of them would hide the hint twice.
    if (m_eventsMonitor)
        LocalEventMonitor::removeMonitor(m_eventsMonitor);
    const QPointer<TQHintVC> guard(this);
    m_eventsMonitor = LocalEventMonitor::addLocalMonitorForEvents(hidingEvents, [guard](const Event &event) -> std::optional<Event> {
        // The event is handed on unchanged and the hint goes a moment later, so the click or key
        // still does its work. By then the controller may be gone, hence the guard.
        platform::DispatchQueue::main().asyncAfter(hidingDelayMs, [guard] {
            if (guard)
                guard->removeHint();
        });
        return event;
    });
}

void TQHintVC::viewDidAppear()
{
    // Needs the view to be attached already, which is why placeHint calls this after setParent and
    // show.
    QWidget *window = m_view ? m_view->window() : nullptr;
    if (!window)
        return;
    if (trackWindowChanges)
        startTrackingWindow(window);
    if (m_keyWindow != window) {
        if (m_keyWindow)
            m_keyWindow->removeEventFilter(this);
        m_keyWindow = window;
        window->installEventFilter(this);
    }
}

void TQHintVC::viewDidDisappear()
{
    stopTrackingWindow();
    if (m_eventsMonitor) {
        LocalEventMonitor::removeMonitor(m_eventsMonitor);
        m_eventsMonitor.reset();
    }
    if (m_keyWindow) {
        m_keyWindow->removeEventFilter(this);
        m_keyWindow = nullptr;
    }
}

void TQHintVC::viewDidLayout()
{
    if (!m_view || !m_view->parentWidget())
        return;
    const QRect bounds = m_view->rect();
    // Stops the circle of placing, resizing and placing again: placeHint notes the size it is
    // about to set, so the resize it causes ends here.
    if (m_oldBounds && *m_oldBounds == bounds)
        return;
    m_oldBounds = bounds;
    reanchor();
}

// Keeps the content off the arrow by moving in the edge that carries it. Trailing and bottom move
// inwards with negative values: an arrow 20 wide on the right gives a trailing constant of -20 and
// 0 for the other three.
void TQHintVC::applyArrowDirection(TQHintArrowDirection direction)
{
    TQHintContentView *bubble = m_hintContentView;
    const auto set = [](const LayoutConstraintPtr &c, double value) {
        if (c)
            c->setConstant(value);
    };
    set(containerLeadingConstraint(), direction == D::left ? bubble->arrowWidth : 0);
    set(containerTrailingConstraint(), direction == D::right ? -bubble->arrowWidth : 0);
    set(containerTopConstraint(), direction == D::top ? bubble->arrowHeight : 0);
    set(containerBottomConstraint(), direction == D::bottom ? -bubble->arrowHeight : 0);
    if (bubble->arrowDirection != direction) {
        bubble->arrowDirection = direction;
        bubble->update();
    }
}

void TQHintVC::placeHint(QWidget *window, QWidget *target, TQHintArrowDirection direction, bool addsSubview,
                         const QPointF &point, double arrowShift, double offsetX, double offsetY)
{
    QWidget *container = contentViewOf(window);
    // A queued placement may arrive after the hint was removed or given another target; the
    // comparison with m_relativeView drops it.
    if (!container || !target || !m_view || !m_hintContentView || target != m_relativeView)
        return;
    TQHintContentView *bubble = m_hintContentView;
    // The target point in the content view, bottom-up.
    const QPointF inTarget(point.x(), target->height() - point.y());
    // The point is flipped to top-down within the target, mapped through the screen and flipped
    // back in the container. In a target 30 high, y 30 is its upper edge and becomes 0 for Qt.
    const QPointF mapped = container->mapFromGlobal(target->mapToGlobal(inTarget));
    const QPointF p(mapped.x(), container->height() - mapped.y());
    const QSizeF contentSize = m_content ? QSizeF(m_content->property("purgo.hintNaturalSize").toSize()) : QSizeF();

    const TQHintPlacement placed = TQHintPlacement::place(QSizeF(container->size()), p, contentSize, direction, arrowShift,
                                                          offsetX, offsetY, bubble->arrowWidth, bubble->arrowHeight);
    // Invisible while parent, size and arrow change one after the other; showPlaced brings it
    // back.
    if (TQHintEffect *look = effect())
        look->setOpacity(0);
    // Only a request to show attaches the view. Later placements pass false and just move it.
    const bool adding = addsSubview && m_view->parentWidget() != container;
    if (adding) {
        viewWillAppear();
        m_view->setParent(container);
    }
    if (bubble->arrowWidth != placed.arrowWidth || bubble->arrowHeight != placed.arrowHeight) {
        bubble->arrowWidth = placed.arrowWidth;
        bubble->arrowHeight = placed.arrowHeight;
        bubble->update();
    }
    applyArrowDirection(placed.direction);
    if (bubble->arrowShift != placed.arrowShift) {
        bubble->arrowShift = placed.arrowShift;
        bubble->update();
    }
    const QRectF &f = placed.frame;
    // Noted before setGeometry, as the resize event can arrive during that call.
    m_oldBounds = QRect(QPoint(0, 0), f.size().toSize());
    // Back to top-down: in a container 400 high, a frame at y 290 with a height of 100 starts 10
    // below the upper edge.
    m_view->setGeometry(QRectF(f.x(), container->height() - f.y() - f.height(), f.width(), f.height()).toRect());
    m_view->raise();
    // Needed after setParent, which hides a widget.
    m_view->show();
    if (adding)
        viewDidAppear();
    showPlaced();
}

void TQHintVC::showPlaced()
{
    TQHintEffect *opacity = effect();
    if (!opacity)
        return;
    if (!animationDuration) {
        opacity->setOpacity(1);
        return;
    }
    // No start value is given, so the fade begins at the present opacity, which placeHint has set
    // to 0. The duration is in seconds: 0.25 becomes 250 ms.
    auto *fade = new QPropertyAnimation(opacity, "opacity", opacity);
    fade->setDuration(int(*animationDuration * 1000));
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TQHintVC::reanchor()
{
    QWidget *target = m_relativeView;
    QWidget *window = m_view ? m_view->window() : nullptr;
    // A view without a parent is its own window, which means that the hint is not attached now.
    if (!target || !window || window == m_view)
        return;
    // Starts from the preferred direction each time, not from the one last used. The shift and
    // offsets given to showHint count for the first placement only.
    placeHint(window, target, prefferedArrowDirection, false, prefferedTargetPoint, 0, 0, 0);
}

void TQHintVC::onWindowGeometryChanged(bool liveResize)
{
    if (!m_relativeView || !m_view || m_view->window() == m_view)
        return;
    if (liveResize)
        m_debounce.start(); // one re-placement per pass of the event loop
    else
        reanchor();
}

void TQHintVC::onScroll()
{
    QAbstractScrollArea *scroll = m_parentScrollView;
    QWidget *target = m_relativeView;
    if (!scroll || !target || !scroll->window())
        return;
    const QPointF inTarget(prefferedTargetPoint.x(), target->height() - prefferedTargetPoint.y());
    const QPointF inViewport = scroll->viewport()->mapFromGlobal(target->mapToGlobal(inTarget));
    // The hint follows while its target point is within the visible part and is removed once the
    // point has scrolled out.
    if (QRectF(scroll->viewport()->rect()).contains(inViewport)) {
        placeHint(scroll->window(), target, prefferedArrowDirection, false, prefferedTargetPoint, 0, 0, 0);
    } else {
        removeHint();
        setParentScrollView(nullptr);
    }
}

void TQHintVC::dismissHint(bool animated)
{
    // Cleared before the fade, so a scroll or resize meanwhile does not place the hint again, and
    // the same target can be given to showHint anew.
    m_relativeView = nullptr;
    TQHintEffect *opacity = effect();
    if (animated && animationDuration && opacity) {
        auto *fade = new QPropertyAnimation(opacity, "opacity", opacity);
        fade->setDuration(int(*animationDuration * 1000));
        fade->setEndValue(0.0);
        const QPointer<TQHintVC> guard(this);
        connect(fade, &QPropertyAnimation::finished, this, [guard] {
            if (guard)
                guard->finishRemoval();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    finishRemoval();
}

void TQHintVC::removeHint()
{
    m_relativeView = nullptr;
    finishRemoval();
}

void TQHintVC::finishRemoval()
{
    // A hint that is closed before its delayed placement has no parent yet; this part is then
    // skipped and the close action still runs.
    if (m_view && m_view->parentWidget()) {
        m_view->hide();
        m_view->setParent(nullptr);
        viewDidDisappear();
    }
    // A copy: the action may drop the hint and this controller with it.
    if (const std::function<void()> action = actionOnClose)
        action();
}

void TQHintVC::startTrackingWindow(QWidget *window)
{
    if (m_observedWindow == window)
        return;
    stopTrackingWindow();
    m_observedWindow = window;
    window->installEventFilter(this);
    // The content view can change its size on its own, so it is watched too, unless it is the
    // window itself.
    if (QWidget *content = contentViewOf(window); content && content != window) {
        m_observedContent = content;
        content->installEventFilter(this);
    }
}

void TQHintVC::stopTrackingWindow()
{
    if (m_observedContent)
        m_observedContent->removeEventFilter(this);
    // The object has one filter entry for both roles. While the window is also the key window the
    // filter must stay, or its deactivation would go unnoticed.
    if (m_observedWindow && m_observedWindow != m_keyWindow)
        m_observedWindow->removeEventFilter(this);
    m_observedContent = nullptr;
    m_observedWindow = nullptr;
    // A placement that was still waiting belongs to the window just let go.
    m_debounce.stop();
}

bool TQHintVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize) {
        viewDidLayout();
    } else if (watched == m_keyWindow && event->type() == QEvent::WindowDeactivate) {
        // Queued, because the removal takes filters off the window that is delivering this event
        // and the close action may destroy the controller.
        QMetaObject::invokeMethod(this, &TQHintVC::removeHint, Qt::QueuedConnection);
    }
    // Not an else branch, since one window can be both the key window and the observed one.
    if (m_observedWindow && (watched == m_observedWindow || watched == m_observedContent)) {
        if (event->type() == QEvent::Resize)
            onWindowGeometryChanged(true);
        else if (event->type() == QEvent::Move && watched == m_observedWindow)
            onWindowGeometryChanged(false);
    }
    // The event is watched and not consumed, so the window still handles it.
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// TQHint

TQHint::TQHint(quint64 hidingEvents, QWidget *content, bool trackWindowChanges, double arrowHeight, double arrowWidth)
    : m_vc(std::make_unique<TQHintVC>())
{
    m_vc->trackWindowChanges = trackWindowChanges;
    if (TQHintContentView *bubble = m_vc->hintContentView()) {
        bubble->arrowHeight = arrowHeight;
        bubble->arrowWidth = arrowWidth;
    }
    // Read each time the view appears, when the event monitor is installed.
    m_vc->hidingEvents = hidingEvents;
    m_vc->setContent(content);
}

namespace {

// Writes one property of the bubble and redraws it only when the value changes. It does nothing
// without a bubble.
template<typename T>
void setOnBubble(TQHintVC &vc, T TQHintContentView::*member, const T &value)
{
    TQHintContentView *bubble = vc.hintContentView();
    if (!bubble || bubble->*member == value)
        return;
    bubble->*member = value;
    bubble->update();
}

} // namespace

void TQHint::setActionOnClose(std::function<void()> action)
{
    m_vc->actionOnClose = std::move(action);
}

void TQHint::setRectInset(const EdgeInsets &inset)
{
    if (TQHintContentView *bubble = m_vc->hintContentView()) {
        bubble->rectInset = inset;
        bubble->update(); // always
    }
}

void TQHint::setCornerRadius(double radius) { setOnBubble(*m_vc, &TQHintContentView::cornerRadius, radius); }
void TQHint::setBorderWidth(double width) { setOnBubble(*m_vc, &TQHintContentView::borderWidth, width); }
void TQHint::setFillColor(const DynamicColor &colour) { setOnBubble(*m_vc, &TQHintContentView::fillColor, colour); }
void TQHint::setStrokeColor(const DynamicColor &colour) { setOnBubble(*m_vc, &TQHintContentView::strokeColor, colour); }
void TQHint::setArrowCornerRadius(double radius) { setOnBubble(*m_vc, &TQHintContentView::arrowCornerRadius, radius); }
void TQHint::setCustomCornersRadius(const QMap<TQHintCorner, double> &radii)
{
    setOnBubble(*m_vc, &TQHintContentView::customCornersRadius, radii);
}
// This redraws the bubble but does not place it again; the frame takes in a new arrow size at the
// next placement.
void TQHint::setArrowHeight(double height) { setOnBubble(*m_vc, &TQHintContentView::arrowHeight, height); }
void TQHint::setArrowWidth(double width) { setOnBubble(*m_vc, &TQHintContentView::arrowWidth, width); }

void TQHint::setShadow(const std::optional<Shadow> &shadow)
{
    m_vc->setShadow(shadow);
}

void TQHint::showHint(QWidget *window, QWidget *target, TQHintArrowDirection arrowDirection,
                      std::optional<double> animationDuration, const QPointF &targetPoint, double arrowShift,
                      double offsetX, double offsetY, double delaySeconds)
{
    TQHintVC *vc = m_vc.get();
    // A repeated call for the target already shown or waiting changes nothing; another target
    // takes over the hint.
    if (!vc || !window || !target || vc->relativeView() == target)
        return;
    // Set now and not in the queued step, because placeHint compares its target with this one.
    vc->setRelativeView(target);
    vc->animationDuration = animationDuration;
    vc->prefferedTargetPoint = targetPoint;
    vc->prefferedArrowDirection = arrowDirection;
    QAbstractScrollArea *scroll = nullptr;
    // Takes the nearest scroll area around the target, the target itself included. If there is
    // none, null ends the following of an earlier one.
    for (QWidget *w = target; w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QAbstractScrollArea *>(w);
    vc->setParentScrollView(scroll);
    const QPointer<TQHintVC> guard(vc);
    const QPointer<QWidget> windowGuard(window);
    const QPointer<QWidget> targetGuard(target);
    // The delay is in seconds, so 0.25 becomes 250 ms. The hint, the window and the target can
    // each be gone when it ends, so the placement runs only if all three guards still hold.
    platform::DispatchQueue::main().asyncAfter(qint64(std::lround(delaySeconds * 1000)), [=] {
        if (guard && windowGuard && targetGuard)
            guard->placeHint(windowGuard, targetGuard, arrowDirection, true, targetPoint, arrowShift, offsetX, offsetY);
    });
}

void TQHint::closeHint()
{
    // Fades only if showHint was given a duration; otherwise the hint goes at once.
    m_vc->dismissHint(true);
}

} // namespace purgo
