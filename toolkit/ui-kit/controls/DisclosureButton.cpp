/*
 * A press, by mouse or accessibility, flips the state, emits the action and then turns the old
 * picture by a quarter before the new one replaces it. While m_isUserActionPerforming is set,
 * further presses are ignored and picture changes are held back. A frame timer moves the layer's
 * animation on, and its delegate calls finishToggleAnimation, which clears the flag and shows the
 * picture for the state of that moment. Changes made from code skip the turn and show at once.
 */
#include "toolkit/ui-kit/controls/DisclosureButton.h"

#include "engine/texts/AppModelLocalizable.h"
#include "toolkit/ui-kit/views/SmallViews.h"

#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "platform/animation/LayerPainter.h"
#include "platform/animation/LayerTransform.h"
#include "platform/animation/MediaTiming.h"

#include <QtCore/QPointer>

#include <numbers>

namespace purgo {

namespace {

// Serves both as the animated property and as the key the animation is added under.
const QString TurnKey = QStringLiteral("transform");

} // namespace

// ---- inner button ------------------------------------------------------------------------------

DisclosureInnerButton::DisclosureInnerButton(QWidget *parent) : Button(parent)
{
    setImagePosition(ImagePosition::imageOnly);
    setWantsLayer(true);
}

void DisclosureInnerButton::setBackgroundStyle(BackgroundStyle style)
{
    // The cell must hold the new style before the signal goes out, because the listener reads it
    // back to choose the picture.
    cell()->setBackgroundStyle(style);
    emit backgroundStyleChanged();
}

void DisclosureInnerButton::showPicture(const QImage &image)
{
    // Both images are the same, so the button's own on and off states make no visible difference;
    // the layer's contents are what drawRect paints.
    setImage(image);
    setAlternateImage(image);
    if (layer()) {
        layer()->setContents(image);
        layer()->setContentsGravity(platform::ContentsGravity::Center);
    }
    update();
}

// Only the layer is painted, at the current media time, which is how a running turn becomes
// visible. Without a layer nothing is drawn.
void DisclosureInnerButton::drawRect(QPainter &painter, const QRectF &)
{
    if (layer())
        platform::LayerPainter::paint(painter, *layer(), platform::currentMediaTime());
}

// ---- disclosure button -------------------------------------------------------------------------

/// Ends the toggle when the turn stops, finished or not.
class CustomDisclosureButton::TurnDelegate final : public platform::AnimationDelegate
{
public:
    explicit TurnDelegate(CustomDisclosureButton *owner) : m_owner(owner) {}
    void animationDidStop(const platform::AnimationPtr &, bool) override
    {
        if (m_owner)
            m_owner->finishToggleAnimation();
    }

private:
    // Clears itself when the button is destroyed, so a stop reported afterwards does nothing.
    QPointer<CustomDisclosureButton> m_owner;
};

CustomDisclosureButton::CustomDisclosureButton(QWidget *parent) : CustomDisclosureButton(FromForm{}, parent)
{
    setUpButton();
}

// Builds the parts but connects nothing; a button from a form is completed in awakeFromNib. The
// active pictures start as copies of the plain ones, so their members must be declared after those
// they copy.
CustomDisclosureButton::CustomDisclosureButton(FromForm, QWidget *parent)
    : View(parent),
      m_btn(new DisclosureInnerButton(this)),
      m_colapsedImg(namedImage(QStringLiteral("collapsed_btn_icon"))),
      m_activeCollapsedImg(m_colapsedImg),
      m_expandedImge(namedImage(QStringLiteral("expanded_btn_icon"))),
      m_activeExpandedImg(m_expandedImge),
      m_turnDelegate(std::make_shared<TurnDelegate>(this))
{
    m_frameTimer.setInterval(16);
    connect(&m_frameTimer, &QTimer::timeout, this, &CustomDisclosureButton::advanceAnimation);
}

CustomDisclosureButton::~CustomDisclosureButton()
{
    // The observation of the inner button's background style ends with it.
    disconnect(m_btn, nullptr, this, nullptr);
}

void CustomDisclosureButton::setUpButton()
{
    // Both the plain constructor and awakeFromNib lead here; the guard keeps the signals from
    // being connected twice.
    if (m_setUp)
        return;
    m_setUp = true;
    m_btn->setGeometry(rect());
    setAutoresizingMask(m_btn, 18);
    connect(m_btn, &Button::activated, this, &CustomDisclosureButton::onBtnPressed);
    // The outer view carries the role, label, expanded state and press action in place of the
    // inner button.
    m_btn->setAccessibilityEnabled(false);
    connect(m_btn, &DisclosureInnerButton::backgroundStyleChanged, this, &CustomDisclosureButton::refreshImage);
    if (!m_isUserActionPerforming) {
        m_btn->layer()->setTransform(platform::LayerTransform());
        m_btn->showPicture(currentImage(m_isExpanded));
    }
}

void CustomDisclosureButton::awakeFromNib()
{
    View::awakeFromNib();
    setUpButton();
}

void CustomDisclosureButton::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    setProperty("accessibilityRole", QStringLiteral("AXButton"));
    setAccessibleName(AppModelLocalizable::disclosureButtonAccessibilityLabel());
    setProperty("accessibilityExpanded", m_isExpanded);
}

QImage CustomDisclosureButton::currentImage(bool expanded) const
{
    if (m_btn->cell() && m_btn->backgroundStyle() == BackgroundStyle::emphasized)
        return expanded ? m_activeExpandedImg : m_activeCollapsedImg;
    return expanded ? m_expandedImge : m_colapsedImg;
}

void CustomDisclosureButton::refreshImage()
{
    // During a turn the old picture must stay on the layer; finishToggleAnimation later picks up
    // any new state, style or images.
    if (m_isUserActionPerforming)
        return;
    if (m_btn->layer())
        m_btn->layer()->setTransform(platform::LayerTransform());
    m_btn->showPicture(currentImage(m_isExpanded));
}

void CustomDisclosureButton::setIsExpanded(bool expanded)
{
    m_isExpanded = expanded;
    refreshImage();
    setProperty("accessibilityExpanded", m_isExpanded);
}

void CustomDisclosureButton::setState(int state)
{
    m_mState = state;
    // Only 1 means expanded: 0 and −1 both collapse, while m_mState keeps the number as given.
    setIsExpanded(state == 1);
}

void CustomDisclosureButton::setImages(const QImage &collapsed, const QImage &activeCollapsed, const QImage &expanded,
                                       const QImage &activeExpanded)
{
    m_colapsedImg = collapsed;
    m_activeCollapsedImg = activeCollapsed;
    m_expandedImge = expanded;
    m_activeExpandedImg = activeExpanded;
    refreshImage();
}

void CustomDisclosureButton::onBtnPressed()
{
    toggleByUser();
}

bool CustomDisclosureButton::accessibilityPerformPress()
{
    toggleByUser();
    // Reported as handled even when a running turn made the press have no effect.
    return true;
}

void CustomDisclosureButton::toggleByUser()
{
    if (m_isUserActionPerforming)
        return;
    // Set before setIsExpanded, so that call stores the new value without swapping the picture
    // that is about to turn.
    m_isUserActionPerforming = true;
    const bool newValue = !m_isExpanded;
    setIsExpanded(newValue);
    // Listeners already read the new value. If one calls setIsExpanded here, its value is stored
    // and decides the picture shown when the turn ends.
    emit action();
    animateTriangle(newValue, true);
}

void CustomDisclosureButton::animateTriangle(bool expanded, bool animated)
{
    const platform::LayerPtr &layer = m_btn->layer();
    if (!animated) {
        if (layer)
            layer->setTransform(platform::LayerTransform());
        m_btn->showPicture(currentImage(expanded));
        return;
    }
    if (!layer) {
        // With no layer there is no animation to report a stop, so the toggle ends here; otherwise
        // the flag would stay set and block every later press.
        finishToggleAnimation();
        return;
    }
    layer->setAnchorPoint(QPointF(0.5, 0.5));
    // The centre in the button's own coordinates: a 16 by 16 button at (4, 2) has its centre at
    // (12, 10), less (4, 2) gives (8, 8). Together with the middle anchor this makes the picture
    // spin in place.
    layer->setPosition(QRectF(m_btn->geometry()).center() - QPointF(m_btn->geometry().topLeft()));
    // Qt's y grows downwards: a positive turn is clockwise on screen.
    const double quarter = std::numbers::pi / 2.0;
    // Expanding turns the collapsed picture by about +1.57 radians, collapsing turns the expanded
    // one by −1.57.
    const platform::LayerTransform turned = platform::LayerTransform::rotation(expanded ? quarter : -quarter);
    layer->setTransform(turned);
    auto turn = platform::BasicAnimation::create(TurnKey);
    turn->setFromValue(QVariant::fromValue(platform::LayerTransform()));
    turn->setToValue(QVariant::fromValue(turned));
    turn->setDuration(0.2);
    turn->setDelegate(m_turnDelegate);
    layer->addAnimation(turn, TurnKey);
    // At 16 ms a tick, the 0.2 second turn gets about 12 frames.
    m_frameTimer.start();
}

void CustomDisclosureButton::advanceAnimation()
{
    if (const platform::LayerPtr &layer = m_btn->layer())
        layer->advance(platform::currentMediaTime());
    m_btn->update();
    // The flag is read after the layer has advanced, since that step may have ended the turn.
    if (!m_isUserActionPerforming)
        m_frameTimer.stop();
}

void CustomDisclosureButton::finishToggleAnimation()
{
    m_isUserActionPerforming = false;
    // The turn must be undone together with the picture swap, or the new picture would be drawn a
    // quarter turn off.
    if (m_btn->layer())
        m_btn->layer()->setTransform(platform::LayerTransform());
    m_btn->showPicture(currentImage(m_isExpanded));
    m_frameTimer.stop();
}

} // namespace purgo
