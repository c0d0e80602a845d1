/*
 * Paints small views (images, rounded backgrounds, a separator, list rows) and runs a spinner. The
 * setters of the image and background views store a value and ask for a repaint; the painting then
 * reads the stored values and covers the whole bounds, whatever part is dirty. The spinner works
 * on a layer instead, adding and removing one animation object that it keeps. The dependency boxes
 * take their look once, when they wake from their form.
 */
#include "toolkit/ui-kit/views/DrawnViews.h"

#include "toolkit/cocoa/Gradient.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QPainter>

#include <cmath>
#include <limits>
#include <numbers>

namespace purgo {

namespace {
Q_LOGGING_CATEGORY(lcDrawnViews, "purgo.ui-kit.drawn-views")
} // namespace

// --- SelfDrawImgView -----------------------------------------------------------------------------

void SelfDrawImgView::setImageScaling(int scaling)
{
    // Any integer is stored; an unknown one is turned away only in drawingRect(), at each paint.
    m_imageScaling = scaling;
    setNeedsDisplay();
}

// Gives the centred target rectangle in the view's coordinates. The image size must not be zero,
// as the proportional cases divide by it; drawRect() sees to that by leaving early on a null
// image.
std::optional<QRectF> SelfDrawImgView::drawingRect(const QSizeF &imageSize, const QSizeF &boundsSize, int scaling)
{
    const double iw = imageSize.width();
    const double ih = imageSize.height();
    const double bw = boundsSize.width();
    const double bh = boundsSize.height();
    // Whole points, halves away from zero.
    const auto whole = [](double v) { return std::round(v); };
    const auto byWidth = [&] { return QSizeF(bw, whole(ih * bw / iw)); };
    const auto byHeight = [&] { return QSizeF(whole(iw * bh / ih), bh); };
    QSizeF size;
    switch (scaling) {
    case int(ImageScaling::proportionallyDown):
        // An image smaller than the bounds both ways keeps its size. Otherwise 100×50 in 60×60
        // goes by width to 60×30 at (0, 15), and 50×100 goes by height to 30×60 at (15, 0).
        if (iw < bw && ih < bh)
            size = imageSize;
        else
            size = bw < iw ? byWidth() : byHeight();
        break;
    case int(ImageScaling::axesIndependently):
        size = boundsSize;
        break;
    case int(ImageScaling::none):
        size = imageSize;
        break;
    case int(ImageScaling::proportionallyUpOrDown):
        // The image's own shape picks the side to fill, not that of the bounds: 40×20 in 100×100
        // becomes 100×50 at (0, 25).
        size = ih <= iw ? byWidth() : byHeight();
        break;
    default:
        // An unknown scaling is a mistake of the caller: draw nothing rather than stop.
        qCWarning(lcDrawnViews) << "unknown image scaling" << scaling << "- the image is not drawn";
        return std::nullopt;
    }
    // The origin is rounded as well: a width of 30 in 61 starts at 15.5, so at 16. An unscaled
    // image larger than the bounds gets a negative origin and sticks out equally on both sides, as
    // 100 in 60 starts at -20.
    return QRectF(whole(bw * 0.5 - size.width() * 0.5), whole(bh * 0.5 - size.height() * 0.5), size.width(),
                  size.height());
}

void SelfDrawImgView::drawRect(QPainter &painter, const QRectF &)
{
    if (image().isNull())
        return;
    // The size in points, not pixels, so a high-density image is not drawn too large.
    const std::optional<QRectF> target = drawingRect(image().deviceIndependentSize(), QSizeF(size()), m_imageScaling);
    if (target)
        painter.drawImage(*target, image());
}

// --- rounded backgrounds -----------------------------------------------------------------------

void ViewBGWithRoundedCorners::setRadius(double radius)
{
    m_radius = radius;
    setNeedsDisplay();
}

void ViewBGWithRoundedCorners::setBorderColor(std::optional<DynamicColor> colour)
{
    m_borderColor = std::move(colour);
    setNeedsDisplay();
}

void ViewBGWithRoundedCorners::setFillColor(std::optional<DynamicColor> colour)
{
    m_fillColor = std::move(colour);
    setNeedsDisplay();
}

void ViewBGWithRoundedCorners::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // The base paints first, so that the rounded rectangle lies over it. A colour that is unset
    // leaves out its fill or its stroke.
    View::drawRect(painter, dirtyRect);
    CommonComponentsDrawer::drawRectangleWithRect(painter, QRectF(rect()), m_radius, m_fillColor, m_borderColor, 1.0);
}

void StackViewBGWithRoundedCorners::setRadius(double radius)
{
    m_radius = radius;
    setNeedsDisplay();
}

void StackViewBGWithRoundedCorners::setBorderColor(std::optional<DynamicColor> colour)
{
    m_borderColor = std::move(colour);
    setNeedsDisplay();
}

void StackViewBGWithRoundedCorners::setFillColor(std::optional<DynamicColor> colour)
{
    m_fillColor = std::move(colour);
    setNeedsDisplay();
}

void StackViewBGWithRoundedCorners::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    StackView::drawRect(painter, dirtyRect);
    CommonComponentsDrawer::drawRectangleWithRect(painter, QRectF(rect()), m_radius, m_fillColor, m_borderColor, 1.0);
}

// --- separator ---------------------------------------------------------------------------------

void GradientSeparatorView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    const double inset = CommonComponentsDrawer::tableViewBorderOffset;
    // A line one point high along the top edge, with the same side offset as the row cards: at a
    // width of 300 it runs from 18 to 282. The colour is resolved at each paint, so it follows the
    // appearance.
    painter.fillRect(QRectF(inset, 0, width() - 2 * inset, 1.0), color(FigmaColor::stroke_1).resolved());
}

// --- spinner -----------------------------------------------------------------------------------

PGProgressIndicator::PGProgressIndicator(QWidget *parent)
    : View(parent), m_host(new LayerHostView(this)), m_imageLayer(platform::Layer::create(QStringLiteral("image"))),
      m_animation(platform::BasicAnimation::create(QStringLiteral("transform.rotation")))
{
    m_host->setFlipped(true);
    m_host->setAttribute(Qt::WA_TransparentForMouseEvents);
    // One full turn clockwise (by −2π from the resting angle 0), for ever.
    m_animation->setFromValue(0.0);
    m_animation->setToValue(-2.0 * std::numbers::pi);
    m_animation->setRepeatCount(std::numeric_limits<double>::infinity());
    m_animation->setDuration(0.6);
    setUpLayers();
}

void PGProgressIndicator::setImage(const QImage &image)
{
    m_imageLayer->setContents(image);
}

// Runs in the constructor and again on waking, when the form may have given the view another size.
// If the named image exists, it replaces contents set earlier through setImage().
void PGProgressIndicator::setUpLayers()
{
    const QImage named = namedImage(QStringLiteral("circular_progress_image"));
    if (!named.isNull())
        m_imageLayer->setContents(named);
    m_imageLayer->setBounds(QRectF(QPointF(), QSizeF(size())));
    // Placed by centre and bounds rather than by frame, because the layer turns about its anchor
    // in the middle. The centre is taken from a QRectF since QRect's is a whole number: for 32×32
    // it would be (15, 15), not (16, 16).
    m_imageLayer->setPosition(QRectF(rect()).center());
    m_imageLayer->setAnchorPoint(QPointF(0.5, 0.5));
    m_imageLayer->setContentsGravity(platform::ContentsGravity::ResizeAspect);
    m_host->rootLayer()->addSublayer(m_imageLayer);
}

void PGProgressIndicator::awakeFromNib()
{
    View::awakeFromNib();
    setUpLayers();
}

void PGProgressIndicator::setAnimate(bool animate)
{
    // Comes before the early return, so stopping a spinner that is already idle still hides it.
    setVisible(animate);
    if (animate == m_animate)
        return;
    m_animate = animate;
    if (animate)
        m_imageLayer->addAnimation(m_animation, QStringLiteral("rotation"));
    else
        m_imageLayer->removeAllAnimations();
}

void PGProgressIndicator::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    // Adds the animation afresh in the new window. It must be switched off first, as
    // setAnimate(true) on a running spinner returns before it reaches the layer.
    if (m_animate) {
        setAnimate(false);
        setAnimate(true);
    }
}

void PGProgressIndicator::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    m_host->setGeometry(rect());
    // Only the bounds and centre change here, so a running turn goes on.
    m_imageLayer->setBounds(QRectF(QPointF(), QSizeF(size())));
    m_imageLayer->setPosition(QRectF(rect()).center());
}

// --- small views -------------------------------------------------------------------------------

MultilineWordWrapTextField::MultilineWordWrapTextField(QWidget *parent) : QLabel(parent)
{
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void StartupItemRowView::drawBackgroundInRect(QPainter &painter, const QRectF &)
{
    // The whole bounds whatever part is redrawn.
    CommonComponentsDrawer::drawCellBackgroundInRect(painter, QRectF(rect()), false,
                                                     CommonComponentsDrawer::defaultCellFillColor(),
                                                     CellBackgroundType::single);
}

void StartupItemRowView::drawSelectionInRect(QPainter &painter, const QRectF &)
{
    const bool emphasized = isEmphasized();
    // The long form is needed because the short one fills only with bg_4 or bg_6, and a selection
    // without emphasis uses other_5. The insets match those of the background card, so the
    // selection covers it exactly.
    CommonComponentsDrawer::drawCellBackgroundInRect(
        painter, QRectF(rect()), CommonComponentsDrawer::defaultCellFillColor(), CellBackgroundType::single,
        EdgeInsets{3.0, CommonComponentsDrawer::tableViewBorderOffset, 3.0, CommonComponentsDrawer::tableViewBorderOffset},
        color(FigmaColor::stroke_1), color(emphasized ? FigmaColor::bg_4 : FigmaColor::other_5), emphasized);
}

// Climbs to the nearest table view and asks that one alone: it must hold the focus itself and its
// window must be active. A row outside any table is not emphasized.
bool StartupItemRowView::isEmphasized() const
{
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<TableView *>(ancestor))
            return ancestor->hasFocus() && ancestor->isActiveWindow();
    }
    return false;
}

void StartupItemRowView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // Goes down first, so that whatever the base row draws lies over the card.
    drawBackgroundInRect(painter, dirtyRect);
    TableRowView::drawRect(painter, dirtyRect);
}

const QString &HRDatesTableRowView::identifier()
{
    static const QString name = QStringLiteral("HRDatesTableRowView");
    return name;
}

const DynamicColor &dependenciesBackgroundBorderColor()
{
    // Built at the first call and kept, so the returned reference stays valid for later callers.
    static const DynamicColor colour = color(FigmaColor::stroke_1);
    return colour;
}

const DynamicColor &dependenciesBackgroundFillColor()
{
    static const DynamicColor colour = color(FigmaColor::bg_6);
    return colour;
}

namespace internal {
// Shared by both dependency views, so that their boxes look the same.
void applyDependenciesBackground(ColoredView &view)
{
    view.setCornerRadius(dependenciesBackgroundCornerRadius);
    view.setBorderWidth(dependenciesBackgroundBorderWidth);
    // Dynamic colours: each paint resolves them for the appearance of that moment.
    view.setBorderColor(dependenciesBackgroundBorderColor());
    view.setBackgroundColor(dependenciesBackgroundFillColor());
}
} // namespace internal

void DependenciesBackgroundFill::awakeFromNib()
{
    ColoredView::awakeFromNib();
    // Applied after the base has woken, so these settings win over any made there.
    internal::applyDependenciesBackground(*this);
}

void DependenciesEmptySelectionBGView::awakeFromNib()
{
    ColoredView::awakeFromNib();
    internal::applyDependenciesBackground(*this);
}

} // namespace purgo
