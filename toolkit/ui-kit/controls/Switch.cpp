/*
 * Draws and animates an on/off switch from two layers, a track and a knob, under a root layer that
 * exists once `awakeFromNib` has run. State changes, new colours and appearance changes meet in
 * `applyState`, which writes the final values into the layers and, for a user's flip, adds
 * animations towards them. A timer then advances the layers and asks for repaints until no
 * animation is left. `drawRect` first brings pending colours up to date, then paints the layers
 * and the knob's shadow for one single media time.
 */
#include "toolkit/ui-kit/controls/Switch.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/AppearanceObserver.h"
#include "toolkit/cocoa/BezierPath.h"

#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "platform/animation/LayerPainter.h"
#include "platform/animation/MediaTiming.h"
#include "platform/animation/Transaction.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace purgo {

// Elements are replayed in list order, so a curve starts at the point where the previous element
// ended. An empty list gives an empty path.
QPainterPath cgPath(const QList<PathElement> &elements)
{
    QPainterPath path;
    for (const PathElement &element : elements) {
        switch (element.type) {
        case PathElement::Type::moveTo:
            path.moveTo(element.point);
            break;
        case PathElement::Type::lineTo:
            path.lineTo(element.point);
            break;
        case PathElement::Type::curveTo:
            path.cubicTo(element.control1, element.control2, element.point);
            break;
        case PathElement::Type::closePath:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

// ---- knob --------------------------------------------------------------------------------------

TQSwitchKnob::TQSwitchKnob() : m_layer(platform::Layer::create(QStringLiteral("knob"))) {}

// The layer is untouched here: the flag makes the switch's next paint call `updateLayer`, which
// copies the colour over and clears it.
void TQSwitchKnob::setColor(const DynamicColor &colour)
{
    m_color = colour;
    m_needsDisplay = true;
}

void TQSwitchKnob::updateLayer()
{
    m_layer->setBackgroundColor(appropriateAppearance_cgColor(m_color));
    m_needsDisplay = false;
}

// `bounds` are in the knob's own coordinates, so the caller moves the painter to the knob before
// drawing the shadow path. A height of 16 gives a radius of 8, which makes both ends half circles.
void TQSwitchKnob::layout(const QRectF &bounds)
{
    const double radius = bounds.height() * 0.5;
    m_shadowPath = QPainterPath();
    m_shadowPath.addRoundedRect(bounds, radius, radius);
    m_layer->setCornerRadius(radius);
}

// ---- switch ------------------------------------------------------------------------------------

namespace {

const QString PositionKey = QStringLiteral("position");
const QString BackgroundColorKey = QStringLiteral("backgroundColor");

} // namespace

TQSwitch::TQSwitch(QWidget *parent)
    : View(parent),
      m_onStateTintColor(color(FigmaColor::bg_13)),
      m_offStateTintColor(color(FigmaColor::bg_8)),
      m_backgroundLayer(platform::Layer::create(QStringLiteral("track")))
{
    setFocusPolicy(Qt::NoFocus);
    // Lifts the knob above the track by depth, not just by the order in which the layers are
    // added.
    m_knob.layer()->setZPosition(11);
    // 16 ms is roughly 60 ticks a second; the timer runs from an animated `applyState` until
    // `tick` stops it.
    m_frameTimer.setInterval(16);
    connect(&m_frameTimer, &QTimer::timeout, this, &TQSwitch::tick);
    m_appearanceObserver = new AppearanceObserver(this, this);
    m_appearanceObserver->addApearanceUpdateHandlerFor(QStringLiteral("switch"),
                                                        [this] { viewDidChangeEffectiveAppearance(); });
}

// The registered handler captures `this`, so the observer is told first that its owner is going
// away.
TQSwitch::~TQSwitch()
{
    m_appearanceObserver->onDeinitParentController();
}

// Stores the flag and mirrors it for accessibility. The mouse handlers read it; `setIsOn` does
// not, so code can still change a disabled switch.
void TQSwitch::setControlEnabled(bool enabled)
{
    m_enabled = enabled;
    setProperty("accessibilityEnabled", enabled);
}

void TQSwitch::setColors(const DynamicColor &onStateTint, const DynamicColor &onKnob, const DynamicColor &offStateTint,
                         const DynamicColor &offKnob)
{
    m_onStateTintColor = onStateTint;
    m_onKnobColor = onKnob;
    m_offStateTintColor = offStateTint;
    m_offKnobColor = offKnob;
    applyState(false);
}

// The order matters: the layers must exist before the knob gets a frame, and `applyState` moves
// the knob only once `setUpKnobConstraints` has set its flag.
void TQSwitch::awakeFromNib()
{
    View::awakeFromNib();
    setUpLayers();
    setUpKnobConstraints();
    applyState(false);
}

void TQSwitch::setUpLayers()
{
    m_rootLayer = platform::Layer::create(QStringLiteral("root"));
    m_rootLayer->setMasksToBounds(true);
    // With the anchor at the top-left corner, position (0, 0) puts the layer's corner, not its
    // centre, on the view's origin. The track below does the same.
    m_rootLayer->setAnchorPoint(QPointF(0, 0));
    m_rootLayer->setPosition(QPointF(0, 0));
    m_rootLayer->setBounds(QRectF(QPointF(0, 0), QSizeF(size())));
    m_backgroundLayer->setAnchorPoint(QPointF(0, 0));
    m_backgroundLayer->setPosition(QPointF(0, 0));
    m_backgroundLayer->setBounds(m_rootLayer->bounds());
    m_backgroundLayer->setBorderWidth(0);
    m_backgroundLayer->setMasksToBounds(true);
    m_rootLayer->addSublayer(m_backgroundLayer);
    m_rootLayer->addSublayer(m_knob.layer());
}

// The offset 0 is provisional; the `applyState` call that follows in `awakeFromNib` replaces it
// with the one for the current state.
void TQSwitch::setUpKnobConstraints()
{
    m_knobConstrained = true;
    m_knobStateConstant = 0.0;
    m_knob.layer()->setFrame(knobFrame());
}

// The knob is 4 points lower than the switch and centred vertically. At a height of 20 it is 16
// high, 1.625 × 16 = 26 wide and starts at y = 2.
QRectF TQSwitch::knobFrameAt(double leading) const
{
    const double h = height() - 4.0;
    const double w = 1.625 * h;
    return QRectF(leading, (height() - h) / 2.0, w, h);
}

QRectF TQSwitch::knobFrame() const
{
    return knobFrameAt(m_knobStateConstant);
}

// The knob's animated position is its centre, so half the size is taken off to get the corner. The
// size comes from the layer model, as only the position is animated.
QRectF TQSwitch::presentedKnobFrame(double mediaTime) const
{
    const QPointF centre = m_knob.layer()->presentedValue(PositionKey, mediaTime).toPointF();
    const QRectF frame = knobFrame();
    return QRectF(centre - QPointF(frame.width() / 2.0, frame.height() / 2.0), frame.size());
}

QColor TQSwitch::presentedTrackColor(double mediaTime) const
{
    return m_backgroundLayer->presentedValue(BackgroundColorKey, mediaTime).value<QColor>();
}

// Brings track colour, knob colour and knob offset in line with `m_isOn`, which the caller must
// have set before. It runs under the application's appearance so that the dynamic colours resolve
// for it.
void TQSwitch::applyState(bool animated)
{
    AppAppearance::withAppAppearance([&] {
        // A 2-point margin is kept at either end. In a switch 40 wide and 20 high the knob is 26
        // wide, so it sits at 2 when off and at 40 − 26 − 2 = 12 when on.
        const double position = m_isOn ? width() - knobFrameAt(0).width() - 2.0 : 2.0;
        platform::Transaction::begin();
        platform::Transaction::setDisableActions(!animated);
        const double now = platform::currentMediaTime();
        const QColor track = (m_isOn ? m_onStateTintColor : m_offStateTintColor).resolved();
        if (animated) {
            auto fade = platform::BasicAnimation::create(BackgroundColorKey);
            // Starts from the colour on screen, read before the model value changes below, so a
            // flip during a running fade goes on without a jump.
            fade->setFromValue(m_backgroundLayer->presentedValue(BackgroundColorKey, now));
            fade->setToValue(track);
            fade->setDuration(0.3);
            fade->setTimingFunction(platform::TimingFunction::named(platform::TimingFunction::Name::Default));
            m_backgroundLayer->addAnimation(fade, BackgroundColorKey);
        }
        m_backgroundLayer->setBackgroundColor(track);
        m_knob.setColor(m_isOn ? m_onKnobColor : m_offKnobColor);
        if (m_knobConstrained) {
            // Read before `setFrame` moves the knob in the model; afterwards the position is the
            // end point, which the slide takes as its target.
            const QPointF from = m_knob.layer()->presentedValue(PositionKey, now).toPointF();
            m_knobStateConstant = position;
            m_knob.layer()->setFrame(knobFrame());
            if (animated) {
                auto slide = platform::BasicAnimation::create(PositionKey);
                slide->setFromValue(from);
                slide->setToValue(m_knob.layer()->position());
                slide->setDuration(0.3);
                slide->setTimingFunction(platform::TimingFunction::named(platform::TimingFunction::Name::Default));
                m_knob.layer()->addAnimation(slide, PositionKey);
            }
        }
        platform::Transaction::commit();
    });
    if (animated)
        m_frameTimer.start();
    update();
}

// Setting the current value again leaves the layers alone but still counts as a value-changed
// notice. `m_isOn` is stored before `applyState`, which reads it.
void TQSwitch::setIsOn(bool on)
{
    const bool changed = on != m_isOn;
    m_isOn = on;
    if (changed)
        applyState(m_animating);
    setProperty("accessibilityValue", on ? 1 : 0);
    ++m_valueChangedCount;
}

// The flag makes this one `setIsOn` animate. It is lowered before `action` is emitted, so a slot
// that sets the switch by code gets the unanimated change.
void TQSwitch::flipByUser()
{
    m_animating = true;
    setIsOn(!m_isOn);
    m_animating = false;
    emit action();
}

// Before `awakeFromNib` there is no root layer and nothing to lay out. Afterwards the corner
// radius and the on position are worked out again, as both depend on the size.
void TQSwitch::layoutView()
{
    View::layoutView();
    if (!m_rootLayer)
        return;
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    m_rootLayer->setBounds(bounds);
    m_rootLayer->setCornerRadius(bounds.height() * 0.5);
    m_backgroundLayer->setBounds(bounds);
    if (m_knobConstrained) {
        // The knob's constraints follow the new size; its leading stays the state's.
        m_knobStateConstant = m_isOn ? width() - knobFrameAt(0).width() - 2.0 : 2.0;
        m_knob.layer()->setFrame(knobFrame());
    }
}

// The last call overrides the stored flag, so a switch that should stay disabled must be disabled
// again after the move.
void TQSwitch::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    setProperty("accessibilityRole", QStringLiteral("AXButton"));
    setProperty("accessibilitySubrole", QStringLiteral("AXSwitch"));
    setProperty("accessibilityEnabled", m_enabled);
    setControlEnabled(true);
}

// Just marks the colours as stale; they are resolved again in `updateLayer` during the next paint.
void TQSwitch::viewDidChangeEffectiveAppearance()
{
    m_canUpdateLayer = true;
    update();
}

// The flag is cleared before `applyState`, which itself asks for another repaint; that repaint
// then finds nothing left to do. `applyState` merely stores the knob's colour, so the knob is
// updated once more to show it in this same paint.
void TQSwitch::updateLayer()
{
    if (m_knob.needsDisplay())
        m_knob.updateLayer();
    if (m_canUpdateLayer) {
        m_canUpdateLayer = false;
        applyState(false);
        m_knob.updateLayer();
    }
}

bool TQSwitch::accessibilityPerformPress()
{
    flipByUser();
    return true;
}

// Advances the layer tree to the current time and stops once neither layer has an animation. The
// update after the stop paints the resting state.
void TQSwitch::tick()
{
    if (!m_rootLayer) {
        m_frameTimer.stop();
        return;
    }
    m_rootLayer->advance(platform::currentMediaTime());
    if (m_knob.layer()->animationKeys().isEmpty() && m_backgroundLayer->animationKeys().isEmpty())
        m_frameTimer.stop();
    update();
}

void TQSwitch::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    updateLayer();
    if (!m_rootLayer)
        return;
    // One time for the knob's frame and the layers keeps the shadow aligned with the moving knob.
    const double now = platform::currentMediaTime();
    const QRectF knob = presentedKnobFrame(now);
    m_knob.layout(QRectF(QPointF(0, 0), knob.size()));
    platform::LayerPainter::paint(painter, *m_rootLayer, now);
    // The knob's shadow (black at 12 %, 1 point down), only where the knob does not cover it.
    const double radius = knob.height() / 2.0;
    QPainterPath outside;
    // Under the odd-even rule the knob's area lies inside both shapes and drops out, leaving the
    // switch minus the knob as the clip.
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(QRectF(QPointF(0, 0), QSizeF(size())));
    outside.addRoundedRect(knob, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(outside, Qt::IntersectClip);
    painter.translate(knob.topLeft() + QPointF(0, 1));
    painter.setOpacity(TQSwitchKnob::shadowOpacity);
    painter.setPen(QPen(Qt::black, TQSwitchKnob::shadowRadius / 3.0));
    painter.drawPath(m_knob.shadowPath());
    painter.restore();
}

// Accepting the press makes Qt deliver the matching release here, where the flip happens;
// otherwise the base class handles it.
void TQSwitch::mousePressEvent(QMouseEvent *event)
{
    if (m_enabled && m_enableUserInteraction) {
        event->accept();
        return;
    }
    View::mousePressEvent(event);
}

// Both flags are tested again, so a switch disabled between press and release does not flip.
void TQSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_enabled && m_enableUserInteraction) {
        event->accept();
        flipByUser();
        return;
    }
    View::mouseReleaseEvent(event);
}

} // namespace purgo
