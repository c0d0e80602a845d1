/*
 * Supplies autoresizing shortcuts, image and path helpers, and a handful of small Qt widgets. The
 * edge and size shortcuts end in one function that rewrites part of a view's mask, and the arrow
 * drawing takes its picture from the bundle lookup. The scroll area and the split view leave
 * painting to a child widget, an overlay or a divider handle, which calls back into its owner, so
 * the colours are chosen in the owner. The split view also listens to the whole application's
 * events for as long as it lives.
 */
#include "toolkit/ui-kit/views/SmallViews.h"

#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "foundation/utilities/ImageFiles.h"

#include "platform/Bundle.h"
#include "platform/KeyCodes.h"
#include "platform/animation/Animation.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QApplication>

#include <cmath>

namespace purgo {

// --- masks -----------------------------------------------------------------------------------

void setAutoresizingBit(QWidget *view, unsigned mask, bool value)
{
    // Reads the whole mask and writes it back, so bits outside `mask` keep their values: clearing
    // 0b0010 in 0b0110 leaves 0b0100.
    const unsigned current = autoresizingMask(view);
    setAutoresizingMask(view, value ? (current | mask) : (current & ~mask));
}

// A set margin bit means the margin may stretch, so fixing an edge has to clear it; hence the
// `!fix` here and in the helpers below.
void fixLeftEdge(QWidget *view, bool fix)
{
    setAutoresizingBit(view, AutoresizingMask::minXMargin, !fix);
}

void fixRightEdge(QWidget *view, bool fix)
{
    setAutoresizingBit(view, AutoresizingMask::maxXMargin, !fix);
}

// The mask counts y upwards, as AppKit does by default, so the top margin is the maxY one and the
// bottom margin the minY one.
void fixTopEdge(QWidget *view, bool fix)
{
    setAutoresizingBit(view, AutoresizingMask::maxYMargin, !fix);
}

void fixBottomEdge(QWidget *view, bool fix)
{
    setAutoresizingBit(view, AutoresizingMask::minYMargin, !fix);
}

// The size bits work the same way: a set bit lets the width follow the superview, and fixing it
// clears the bit.
void fixWidth(QWidget *view, bool fix)
{
    setAutoresizingBit(view, AutoresizingMask::widthSizable, !fix);
}

void fixHeight(QWidget *view, bool fix)
{
    setAutoresizingBit(view, AutoresizingMask::heightSizable, !fix);
}

void applyAllMasks(QWidget *view)
{
    // The six calls cover the four margins and both sizes, so the result for these bits does not
    // depend on what the mask held before.
    fixLeftEdge(view, true);
    fixTopEdge(view, true);
    fixBottomEdge(view, true);
    fixRightEdge(view, true);
    fixWidth(view, false);
    fixHeight(view, false);
}

void removeAllMasks(QWidget *view)
{
    fixLeftEdge(view, false);
    fixTopEdge(view, false);
    fixBottomEdge(view, false);
    fixRightEdge(view, false);
    fixWidth(view, true);
    fixHeight(view, true);
}

void addSameSizeSubview(QWidget *container, QWidget *view)
{
    addSubviewWithEqualConstraints(
        container, view, {LayoutAttribute::leading, LayoutAttribute::trailing, LayoutAttribute::top, LayoutAttribute::bottom});
}

bool isMouseOverViewOldObjc(const QWidget *view)
{
    return isMouseOverVisiblePart(view);
}

QImage namedImage(const QString &name)
{
    // Without a main bundle or a name the result is a null image, so callers have to test for it
    // before drawing.
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    if (!bundle || name.isEmpty())
        return {};
    // The screens ask for the same images again and again: each file is read once while it stays
    // as it was.
    const QString png = bundle->pathForResource(name, QStringLiteral("png"));
    // A PNG that is found but reads as null does not end the search; the SVG of the same name is
    // tried next.
    if (!png.isEmpty()) {
        QImage image = ImageFiles::read(png);
        if (!image.isNull())
            return image;
    }
    const QString svg = bundle->pathForResource(name, QStringLiteral("svg"));
    if (svg.isEmpty())
        return {};
    static const QString twice = QStringLiteral("svg at twice its size");
    return ImageFiles::read(svg, twice, [](const QString &file) {
        QSvgRenderer renderer(file);
        if (!renderer.isValid())
            return QImage();
        // An SVG of 16 × 16 becomes 32 × 32 pixels with a ratio of 2, so it still counts as 16 ×
        // 16 in layout and stays sharp on dense screens. The ratio is set before the painter
        // starts, which makes the painter work in 16 × 16 units; that is why the target rectangle
        // is not doubled.
        QImage image(renderer.defaultSize() * 2, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels; without the clearing they would show wherever the
        // drawing is transparent.
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(2.0);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(), QSizeF(renderer.defaultSize())));
        // The painter was made after the image and would otherwise still be active on it while it
        // is being returned.
        painter.end();
        return image;
    });
}

void drawArrowWithStratchableImageName(QPainter &painter, const QString &imageName, const QPointF &startPoint,
                                       const QPointF &endPoint)
{
    // Equal points give no direction to turn to, so the function leaves before it touches the
    // painter.
    const float dx = float(endPoint.x() - startPoint.x());
    const float dy = float(endPoint.y() - startPoint.y());
    if (dx == 0.0f && dy == 0.0f)
        return;
    const float length = std::hypot(dx, dy);
    // The image's length runs along +y, which atan2 calls 90°, so 90 is taken off. A line straight
    // down, (0, 10), gives 90 - 90 = 0 and no turn; a line to the right, (10, 0), gives -90, which
    // turns +y onto +x.
    const float angle = float(double(std::atan2(dy, dx) * 180.0f) / M_PI + -90.0);
    QTransform transform;
    // QTransform applies the later call first: points are rotated around the origin and then moved
    // to `startPoint`. The other order would swing the start point itself around.
    transform.translate(startPoint.x(), startPoint.y());
    transform.rotate(angle);
    painter.setTransform(transform, true);
    const QImage image = namedImage(imageName);
    const double w = image.deviceIndependentSize().width();
    if (!image.isNull()) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1.0);
        painter.drawImage(QRectF(-w / 2, 0, w, length), image);
        painter.restore();
    }
    // Takes back the transform combined above, also when the image was missing. The save and
    // restore pair does not cover it, because the transform was set before the save.
    painter.setTransform(transform.inverted(), true);
}

std::optional<QPainterPath> quartzPath(const QList<PathElement> &elements)
{
    if (elements.isEmpty())
        return std::nullopt;
    QPainterPath path;
    // Starts as true so that a path made of moves alone gets no closing step. A line or curve sets
    // it to false, a close sets it back, and a move leaves it as it is.
    bool closed = true;
    for (const PathElement &e : elements) {
        switch (e.type) {
        case PathElement::Type::moveTo:
            path.moveTo(e.point);
            break;
        case PathElement::Type::lineTo:
            path.lineTo(e.point);
            closed = false;
            break;
        case PathElement::Type::curveTo:
            path.cubicTo(e.control1, e.control2, e.point);
            closed = false;
            break;
        case PathElement::Type::closePath:
            path.closeSubpath();
            closed = true;
            break;
        }
    }
    // Move, line, line ends open, so a third side is added back to the start; with an explicit
    // close at the end nothing is added.
    if (!closed)
        path.closeSubpath();
    return path;
}

// --- DashedBorderedView ------------------------------------------------------------------------

DashedBorderedView::DashedBorderedView(QWidget *parent) : View(parent)
{
    initValues();
}

void DashedBorderedView::initValues()
{
    // Components of 240 each on the 0…1 scale: white once clamped.
    borderColor = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 1.0f);
    dashWidth = 2.0;
    dashLength = 8.0;
    spaceBetweenDashes = 4.0;
}

void DashedBorderedView::awakeFromNib()
{
    View::awakeFromNib();
    // Runs last, so values set between creation and this call are lost; custom values have to be
    // set afterwards.
    initValues();
}

void DashedBorderedView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    painter.save();
    // `dashWidth` has to be above zero, as the pattern is divided by it. The defaults give 8 / 2 =
    // 4 and 4 / 2 = 2 line widths.
    QPen pen(borderColor, dashWidth);
    // Qt counts dashes in line widths.
    pen.setDashPattern({dashLength / dashWidth, spaceBetweenDashes / dashWidth});
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The line is centred on the bounds: of a width of 2, one point falls inside the view and one
    // outside.
    painter.drawRect(QRectF(rect()));
    painter.restore();
}

// --- TextContainerView -------------------------------------------------------------------------

QColor TextContainerView::defaultColor()
{
    return AppColors::properColorWithRed(0.69411767f, 0.7490196f, 0.83137256f, 1.0f);
}

TextContainerView::TextContainerView(QWidget *parent) : View(parent), m_backgroundColor(defaultColor()) {}

void TextContainerView::setBackgroundColor(const QColor &colour)
{
    m_backgroundColor = colour;
    setNeedsDisplay();
}

void TextContainerView::awakeFromNib()
{
    // The inherited wake-up is not run: the form's values give way to the defaults.
    m_backgroundColor = defaultColor();
}

void TextContainerView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(fill, m_backgroundColor);
    QPainterPath outline;
    // The half-point inset puts the 1-point line on whole points: at a width of 100 the path runs
    // from 0.5 to 99.5 and the line covers 0 to 1 and 99 to 100.
    outline.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 10, 10);
    // The outline keeps the default colour whatever `setBackgroundColor` was given; only the fill
    // changes.
    painter.setPen(QPen(defaultColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

// --- ScrollViewWithBorder ----------------------------------------------------------------------

namespace {

// Paints the scroll area's outline above its content; clicks go through.
class ScrollOutline final : public QWidget
{
public:
    explicit ScrollOutline(ScrollViewWithBorder *owner) : QWidget(owner), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The overlay is given the owner's `rect()` as its geometry, so the owner can draw in its
        // own coordinates.
        m_owner->drawBorder(painter);
    }

private:
    ScrollViewWithBorder *m_owner; // Parent.
};

} // namespace

ScrollViewWithBorder::ScrollViewWithBorder(QWidget *parent) : QScrollArea(parent), m_outline(new ScrollOutline(this))
{
    setFrameShape(QFrame::NoFrame);
    m_outline->raise();
}

void ScrollViewWithBorder::drawBorder(QPainter &painter) const
{
    // Two nested rectangles under the odd-even rule leave only the band between them. At a width
    // of 100 the band spans -1 to 1 and 99 to 101, and the overlay's edges cut it to 1 point on
    // each side.
    const QRectF bounds(rect());
    QPainterPath ring;
    ring.addRect(bounds.adjusted(-1, -1, 1, 1));
    ring.addRect(bounds.adjusted(1, 1, -1, -1));
    ring.setFillRule(Qt::OddEvenFill);
    painter.save();
    painter.setClipPath(ring);
    painter.fillRect(bounds.adjusted(-1, -1, 1, 1), AppColors::selectedFilesSeparatorColor());
    painter.restore();
}

void ScrollViewWithBorder::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The overlay is in no layout, so it follows the size only through this handler; raising it
    // again keeps it above siblings added or raised since.
    m_outline->setGeometry(rect());
    m_outline->raise();
}

// --- MyScroller --------------------------------------------------------------------------------

MyScroller::MyScroller(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

bool MyScroller::isCompatibleWithOverlayScrollers() const
{
    // Compares the meta-object of the actual class. A subclass has its own only if it declares
    // Q_OBJECT; without that it counts as this class.
    return metaObject() == &MyScroller::staticMetaObject;
}

QSize MyScroller::sizeHint() const
{
    const QSize base = QScrollBar::sizeHint();
    // The argument is ignored by the callee, so the breadth is 11 for any control size; only the
    // length comes from Qt.
    const int breadth = int(scrollerWidthForControlSize(0));
    return orientation() == Qt::Vertical ? QSize(breadth, base.height()) : QSize(base.width(), breadth);
}

// --- ViewWithClickHandler, PopoverWithMessageView ----------------------------------------------

void ViewWithClickHandler::mousePressEvent(QMouseEvent *event)
{
    // Accepting keeps the press from going on to the parent widget. The locked pointer keeps the
    // delegate alive during the call, and a delegate that is gone means no report.
    event->accept();
    if (const std::shared_ptr<ViewWithClickHandlerProtocol> d = m_delegate.lock())
        d->viewClicked(this);
}

PopoverWithMessageView::PopoverWithMessageView(QWidget *parent) : View(parent)
{
    // Key presses reach only the widget with focus, so without a focus policy Escape would not
    // arrive here by clicking or tabbing in.
    setFocusPolicy(Qt::StrongFocus);
}

void PopoverWithMessageView::keyPressEvent(QKeyEvent *event)
{
    // Accepted before the key is looked at, so other keys do not travel up to the parents either.
    // `popover` turns null when its window is destroyed, hence the test.
    event->accept();
    if (platform::macKeyCode(event->key(), event->modifiers()) == platform::MacKeyCode::escape && popover)
        popover->close();
}

// --- SplitViewWithDivider ----------------------------------------------------------------------

namespace {

class DividerHandle final : public QSplitterHandle
{
public:
    DividerHandle(Qt::Orientation orientation, SplitViewWithDivider *split) : QSplitterHandle(orientation, split), m_split(split)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_split->drawDividerInRect(painter, QRectF(rect()));
    }

private:
    SplitViewWithDivider *m_split; // Parent.
};

} // namespace

SplitViewWithDivider::SplitViewWithDivider(Qt::Orientation orientation, QWidget *parent) : QSplitter(orientation, parent)
{
    setHandleWidth(int(dividerThickness()));
    // Dragging stops at a pane's minimum size instead of folding the pane away.
    setChildrenCollapsible(false);
    setProperty("mouseDownCanMoveWindow", true);
    // Any window's resize redraws the divider.
    if (qApp)
        qApp->installEventFilter(this);
}

SplitViewWithDivider::~SplitViewWithDivider()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool SplitViewWithDivider::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and sees the events of its objects, so the cheap type
    // test comes first.
    if (event->type() == QEvent::Resize) {
        if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow())
            update();
    }
    // The event is only observed; whether it goes on is left to the base class.
    return QSplitter::eventFilter(watched, event);
}

void SplitViewWithDivider::setSeparatorColor(std::optional<DynamicColor> colour)
{
    // An empty value brings back the default fill with its gradient. The colour is resolved at
    // each paint, not here.
    m_separatorColor = std::move(colour);
    update();
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

QSplitterHandle *SplitViewWithDivider::createHandle()
{
    // QSplitter calls this for the panes it takes in and owns the result, so its dividers are
    // painted by `drawDividerInRect`.
    return new DividerHandle(orientation(), this);
}

void SplitViewWithDivider::drawDividerInRect(QPainter &painter, const QRectF &r) const
{
    // A version set on the view wins over the system's. If `version()` yields nothing, the divider
    // keeps the rect's width.
    const MacOSVersion &version = m_version ? *m_version : MacOSVersion::GetInstance();
    const bool thin = version.version() && version.isMacOSHasVersion(QStringLiteral("16.0"), false, true);
    const double w = thin ? 1.0 : r.width();
    const QRectF area(r.x(), r.y(), w, r.height());
    // The solid fill has to come first, since the gradient is drawn over the same area.
    if (!m_separatorColor) {
        painter.fillRect(area, colorForFigmaColor(13).resolved());
        CommonComponentsDrawer::drawGradientSeparatorWithRect(painter, area);
        return;
    }
    painter.fillRect(area, m_separatorColor->resolved());
}

QRectF SplitViewWithDivider::getFloorRect(const QRectF &rect)
{
    // Position and size are rounded separately, so the far edge can move by more than a point: x
    // 10.7 with width 5.6 ends at 16.3, the result at 10 + 5 = 15. Single precision matters just
    // below a whole number: 15.99999999 becomes 16 before the rounding down.
    return QRectF(std::floor(float(rect.x())), std::floor(float(rect.y())), std::floor(float(rect.width())),
                  std::floor(float(rect.height())));
}

std::shared_ptr<platform::BasicAnimation> SplitViewWithDivider::defaultAnimationForKey(const QString &key)
{
    if (key != QLatin1String("splitPosition"))
        return nullptr;
    auto animation = platform::BasicAnimation::create(key);
    animation->setDuration(0.3);
    return animation;
}

void SplitViewWithDivider::setSplitPosition(double position)
{
    if (count() < 2)
        return;
    // Handle 1 lies between the first two panes; QSplitter keeps handle 0 hidden. It also holds
    // the move within the panes' size limits, so `splitPosition` can differ from the value asked
    // for. Halves round away from zero: 120.5 becomes 121.
    moveSplitter(int(std::lround(position)), 1);
}

double SplitViewWithDivider::splitPosition() const
{
    if (count() == 0)
        return 0;
    // Adds x and width because QRect's `right()` is one less: a pane at 0 with width 120 ends at
    // 120, while `right()` gives 119.
    const QRect first = widget(0)->geometry();
    return orientation() == Qt::Horizontal ? first.x() + first.width() : first.y() + first.height();
}

} // namespace purgo
