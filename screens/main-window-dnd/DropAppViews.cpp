/*
 * Builds and animates two overlays shown while an application is dragged over a window: one
 * covering the whole frame, one whose hint grows out of a small area. Both hang on the base
 * class's layer, which holds the background painted in drawRect and receives the animations;
 * without a layer, show and dispose do nothing. The first overlay only animates its layer, fading,
 * scaling and shifting it. The second also moves a top constraint step by step, and the hint's
 * geometry and the drop rectangle are both derived from that one value. Neither dispose hides or
 * deletes the widget, which is left to the owner once animationDuration has passed.
 */
#include "screens/main-window-dnd/DropAppViews.h"

#include "engine/texts/DragAndDropLocalizable.h"
#include "toolkit/ui-kit/style/AnimationManager.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/ui-kit/views/ViewAnimationGroup.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/common-controls/TextField.h"
#include "screens/permissions/DnDHintViewController.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"

#include <QtGui/QPainter>

namespace purgo {

namespace {

const QColor OverlayBackground = QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.6f);

// The result is only configured; it has no effect until a caller adds it to a layer under a key.
std::shared_ptr<platform::BasicAnimation> translation(const QString &keyPath, double from, double to, double duration)
{
    auto animation = platform::BasicAnimation::create(keyPath);
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(duration);
    return animation;
}

} // namespace

// --- base --------------------------------------------------------------------------------------

DropAppView::DropAppView(QWidget *parent) : View(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

DropAppView::~DropAppView() = default;

// Asking again for a layer keeps the existing one with its background and animations. Passing
// false drops it, after which layer() is null and must not be dereferenced.
void DropAppView::setWantsLayer(bool wants)
{
    if (wants && !m_layer)
        m_layer = platform::Layer::create();
    else if (!wants)
        m_layer.reset();
}

// Fills the whole widget rather than the dirty part. An unset background yields an invalid colour,
// so a fresh layer paints nothing.
void DropAppView::drawRect(QPainter &painter, const QRectF &)
{
    if (!m_layer)
        return;
    const QColor background = m_layer->value(QStringLiteral("backgroundColor")).value<QColor>();
    if (background.isValid() && background.alpha() > 0)
        painter.fillRect(rect(), background);
}

// --- whole window ------------------------------------------------------------------------------

DropAppToUninstallViewInner::DropAppToUninstallViewInner(const QRect &frame, QWidget *parent) : DropAppView(parent)
{
    setGeometry(frame);
    // Comes before the icon check, so that even an overlay without its icon has a layer and show()
    // gets past its guard to make the widget visible.
    setWantsLayer(true);
    const QImage image = namedImage(QStringLiteral("icon_drop_big"));
    if (image.isNull())
        return;
    const double W = frame.width(), H = frame.height();
    const QSizeF points = image.deviceIndependentSize(); // the image's size in points
    const double w = points.width(), h = points.height();
    // Placed as on a bottom-up canvas: the icon 30 points above the centre, the label below it.
    imageView = new ImageView(this);
    imageView->setImage(image);
    // The inner bracket is the bottom-up y, and subtracting it and h from H flips it to Qt's
    // top-down y. With H = 600 and h = 100 it is 280, giving a top of 220, where exact centring
    // would give 250.
    imageView->setGeometry(QRectF(W / 2 - w / 2, H - (H / 2 - h / 2 + 30) - h, w, h).toRect());
    dashedView = new DashedBorderedView(this);
    dashedView->borderColor = QColor::fromRgbF(244 / 255.0f, 245 / 255.0f, 250 / 255.0f, 1.0f);
    dashedView->setGeometry(rect().adjusted(32, 32, -32, -32));
    label = new TQTextField(this);
    label->setDefaultFont(FontsFactory::regularFontWithSize(19));
    label->setTextColor(QColor(Qt::white));
    AttributedString text{DragAndDropLocalizable::autoAppearingOverlayWithAbleToRemoveApps(true), {}};
    ParagraphStyle centred;
    centred.alignment = TextAlignment::center;
    addAttribute(text, TextAttribute::paragraphStyle, QVariant::fromValue(centred));
    label->setPreferredMaxLayoutWidth(W - 256);
    label->setAttributedStringValue(text);
    // The same flip with a fixed height of 100: for H = 600 and h = 100 the top is 600 - 66 - 100
    // = 434, below the icon's bottom edge at 320. The margins of 128 on both sides match the
    // wrapping width of W - 256.
    const QRectF labelFrame(128, H - (H / 2 - 2.5 * h + 16) - 100, W - 256, 100);
    label->setGeometry(labelFrame.toRect());
    // Mixed units: x and y are fractions of the overlay's size, width and height stay in points.
    // At W = 800 the x is 0.16, so a resize to 1000 puts the label at 160 with its width still
    // 544.
    m_labelFraction = QRectF(labelFrame.x() / W, labelFrame.y() / H, labelFrame.width(), labelFrame.height());
    layer()->setBackgroundColor(OverlayBackground);
}

// Without an icon there is no label, hence the null check before anything is moved.
void DropAppToUninstallViewInner::resizeEvent(QResizeEvent *event)
{
    DropAppView::resizeEvent(event);
    // Flexible margins: the label keeps its size and its relative place.
    if (label && !m_labelFraction.isNull())
        label->setGeometry(QRectF(m_labelFraction.x() * width(), m_labelFraction.y() * height(), m_labelFraction.width(),
                                  m_labelFraction.height())
                               .toRect());
}

void DropAppToUninstallViewInner::show()
{
    if (!layer())
        return;
    // One hundredth of the size, towards the top left: an 800 wide overlay starts 8 points to the
    // left and slides to 0. The value is kept because dispose() slides back by the same amount.
    m_shift = -0.01;
    const double duration = animationDuration();
    layer()->addAnimation(AnimationManager::revealAnimationWithDuration(duration), QStringLiteral("rise"));
    layer()->addAnimation(AnimationManager::uniformScaleFrom(1.0 + scaleBoost, 1.0, duration), QStringLiteral("scaleUp"));
    layer()->addAnimation(translation(QStringLiteral("transform.translation.x"), width() * m_shift, 0, duration), QStringLiteral("shifting"));
    layer()->addAnimation(translation(QStringLiteral("transform.translation.y"), height() * m_shift, 0, duration), QStringLiteral("shifting1"));
    layer()->setOpacity(1);
    QWidget::show();
}

void DropAppToUninstallViewInner::dispose()
{
    if (!layer())
        return;
    const double duration = animationDuration();
    layer()->addAnimation(AnimationManager::hideAnimationWithDuration(duration), QStringLiteral("dawn"));
    layer()->addAnimation(AnimationManager::uniformScaleFrom(1.0, 1.0 + scaleBoost, duration), QStringLiteral("scaleDown"));
    layer()->addAnimation(translation(QStringLiteral("transform.translation.x"), 0, width() * m_shift, duration), QStringLiteral("shifting"));
    layer()->addAnimation(translation(QStringLiteral("transform.translation.y"), 0, height() * m_shift, duration), QStringLiteral("shifting1"));
    // Sets the final opacity to match the end of the fade, as show() does with 1.
    layer()->setOpacity(0);
}

// --- small area --------------------------------------------------------------------------------

DropAppInSmallAreaView::DropAppInSmallAreaView(const QRect &frame, const QRectF &smallAreaRect, QWidget *parent) : DropAppView(parent)
{
    setGeometry(frame);
    setAnimationDuration(0.3);
    setUp(smallAreaRect);
}

DropAppInSmallAreaView::~DropAppInSmallAreaView() = default;

// Runs its body once; the existing controller marks it as done. The area and the controller must
// both be set before setTopConstraint(), which otherwise stores the value without placing the
// hint.
void DropAppInSmallAreaView::setUp(const QRectF &r)
{
    if (m_dndAreaVC)
        return;
    // From the small area's bottom edge up to the top of the overlay.
    m_areaToDrop = QRectF(r.x(), 0, r.width(), r.bottom());
    // For a small area at y 300 with height 100, the drop area spans 0 to 400 and the constraint
    // starts at 300, so the collapsed hint covers exactly the small area.
    m_minSizeTopConstraint = r.top();
    m_dndAreaVC = std::make_shared<DnDHintViewController>();
    m_dndAreaVC->view()->setParent(this);
    m_topConstraint = m_minSizeTopConstraint;
    setTopConstraint(m_minSizeTopConstraint);
    setWantsLayer(true);
    layer()->setBackgroundColor(OverlayBackground);
}

void DropAppInSmallAreaView::setTopConstraint(double value)
{
    m_topConstraint = value;
    if (!m_dndAreaVC || !m_areaToDrop)
        return;
    // The hint spans from the constraint down to the small area's bottom edge.
    const QRectF &area = *m_areaToDrop;
    // The bottom edge stays fixed while the top moves: with a bottom of 400, a constraint of 39
    // gives a height of 361. The clamp keeps the height from going negative if the constraint
    // passes the bottom.
    m_dndAreaVC->view()->setGeometry(QRectF(area.x(), value, area.width(), qMax(0.0, area.bottom() - value)).toRect());
}

// Follows the current constraint, so the accepted area grows and shrinks with the hint during an
// animation.
QRectF DropAppInSmallAreaView::dropRect() const
{
    const QRectF area = m_areaToDrop.value_or(QRectF(rect()));
    return QRectF(area.x(), area.y() + m_topConstraint, area.width(), area.height() - m_topConstraint);
}

void DropAppInSmallAreaView::show()
{
    if (!layer())
        return;
    m_dndAreaVC->setIsExpanded(true);
    m_dndAreaVC->setYOffset(0);
    layer()->addAnimation(AnimationManager::revealAnimationWithDuration(animationDuration()), QStringLiteral("rise"));
    // Each show or dispose takes a new number, and steps of an earlier group that carry an old one
    // are ignored, so two groups never pull the hint in different directions. Starting from the
    // current constraint lets a reversal continue from where the hint stands.
    const int generation = ++m_generation;
    // The group's callbacks can run after the overlay is deleted, so they hold a guarded pointer
    // instead of a bare this.
    QPointer<DropAppInSmallAreaView> self(this);
    ViewAnimationGroup::run(animationDuration(), {{m_topConstraint, expandedTop, [self, generation](double v) {
                                                        if (self && self->m_generation == generation)
                                                            self->setTopConstraint(v);
                                                    }}});
    layer()->setOpacity(1);
    QWidget::show();
}

void DropAppInSmallAreaView::dispose()
{
    if (!layer())
        return;
    layer()->addAnimation(AnimationManager::hideAnimationWithDuration(animationDuration()), QStringLiteral("dawn"));
    const int generation = ++m_generation;
    QPointer<DropAppInSmallAreaView> self(this);
    ViewAnimationGroup::run(
        animationDuration(),
        {{m_topConstraint, m_minSizeTopConstraint,
          [self, generation](double v) {
              if (self && self->m_generation == generation)
                  self->setTopConstraint(v);
          }}},
        [self] {
            // The owner removes the overlay after the same duration as this group runs, so it may
            // already be gone here.
            if (!self)
                return;
            self->m_dndAreaVC->setIsExpanded(false);
            self->m_dndAreaVC->setYOffset(0);
        });
    layer()->setOpacity(0);
}

} // namespace purgo
