#include "toolkit/cocoa/HoverCustomButton.h"

#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/PackageBundle.h"
#include "toolkit/cocoa/StateStyle.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/cocoa/ViewExtensions.h"

#include "platform/Bundle.h"
#include "platform/animation/Transaction.h"

namespace purgo {

// ---- the cell ---------------------------------------------------------------------------------

HoverCustomButtonCellDelegate *HoverCustomButtonCell::delegate() const
{
    return dynamic_cast<HoverCustomButtonCellDelegate *>(m_delegate.data());
}

void HoverCustomButtonCell::setDelegate(QObject *delegate)
{
    m_delegate = delegate;
}

void HoverCustomButtonCell::drawImage(QPainter *painter, const QImage &image, const QRectF &frame,
                                      QWidget *controlView)
{
    if (HoverCustomButtonCellDelegate *d = delegate();
        d && d->hoverCustomButtonCell(*this, painter, image, frame, controlView))
        return;
    NSUnsmoothableButtonCell::drawImage(painter, image, frame, controlView);
}

// ---- the button -------------------------------------------------------------------------------

const QList<HoverCustomButton::State> &HoverCustomButton::allStates()
{
    static const QList<State> states{State::normal, State::hovered, State::disabled};
    return states;
}

HoverCustomButton::HoverCustomButton(QWidget *parent) : CustomButton(parent)
{
    setCell(std::make_unique<HoverCustomButtonCell>());
}

HoverCustomButton::~HoverCustomButton() = default;

HoverCustomButtonCell *HoverCustomButton::hoverCell() const
{
    return dynamic_cast<HoverCustomButtonCell *>(cell());
}

bool HoverCustomButton::pointerTest() const
{
    const QWidget *window = windowOf(this);
    return isMouseOverVisiblePart(this) && window && window->isActiveWindow() && !isHiddenOrHasHiddenAncestor();
}

HoverCustomButton::State HoverCustomButton::currentState() const
{
    if (!isEnabled())
        return State::disabled;
    if (m_isHovered)
        return State::hovered;
    const QWidget *window = windowOf(this);
    if (isMouseOverVisiblePart(this) && window && window->isActiveWindow())
        return State::hovered;
    return State::normal;
}

void HoverCustomButton::applyState(State state)
{
    CustomButtonStyleModifierPtr modifier = m_stateModifiers.value(state);
    if (!modifier)
        modifier = m_stateModifiers.value(State::normal);
    if (!modifier)
        modifier = styleModifier();
    if (modifier)
        applyStyleModifier(*modifier);
    updateDrawState(true);
}

void HoverCustomButton::updateDrawState(bool animated)
{
    if (!layer())
        return;
    const auto style = m_drawStates.constFind(currentState());
    if (style == m_drawStates.cend())
        return;
    if (!animated) {
        platform::Transaction::begin();
        platform::Transaction::setDisableActions(true);
    }
    const StateDrawablePtr &item = m_isPressed ? style->alternate : style->regular;
    if (item)
        item->draw(*layer());
    if (!animated)
        platform::Transaction::commit();
    update();
}

void HoverCustomButton::setIsStyleChangeable(bool changeable)
{
    if (m_isStyleChangeable == changeable)
        return;
    m_isStyleChangeable = changeable;
    if (changeable) {
        applyState(currentState());
        return;
    }
    if (const CustomButtonStyleModifierPtr normal = m_stateModifiers.value(State::normal))
        applyStyleModifier(*normal);
    setAlternateImage(image()); // pressing no longer swaps the image
}

void HoverCustomButton::setIsHovered(bool hovered)
{
    if (m_isHovered == hovered)
        return;
    m_isHovered = hovered;
    if (!m_isStyleChangeable)
        return;
    update();
    applyState(currentState());
}

void HoverCustomButton::setIsPressed(bool pressed)
{
    const bool changed = m_isPressed != pressed;
    m_isPressed = pressed;
    updateDrawState(true);
    if (!changed)
        return;
    update();
    setIsHovered(pointerTest());
}

void HoverCustomButton::updateHoverState()
{
    setIsHovered(pointerTest());
}

void HoverCustomButton::setImages(const ImagesSet &images)
{
    setWithImage(images.image, images.hoverImage, images.alternativeImage);
}

void HoverCustomButton::setDrawState(const StateStyle &style, State state)
{
    setWantsLayer(true);
    m_drawStates.insert(state, style);
    applyState(currentState());
}

namespace {

CustomButtonStyleModifierPtr imagePair(const QImage &image, const QImage &alternate)
{
    return CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::customImage(image),
                                        CustomButtonStyleDefaultModifier::customAlternateImage(alternate)});
}

} // namespace

void HoverCustomButton::setWithImage(const QImage &image, const QImage &hoverImage, const QImage &alternativeImage)
{
    setWith(image, hoverImage, alternativeImage, std::nullopt);
}

void HoverCustomButton::setWith(const QImage &image, const QImage &hoverImage, const QImage &alternativeImage,
                                const std::optional<QImage> &disabledImage)
{
    const CustomButtonStyleModifierPtr normal = imagePair(image, alternativeImage);
    m_stateModifiers.insert(State::normal, normal);
    m_stateModifiers.insert(State::hovered, imagePair(hoverImage, alternativeImage));
    if (disabledImage)
        m_stateModifiers.insert(State::disabled, imagePair(*disabledImage, *disabledImage));
    applyStyleModifier(*normal);
}

void HoverCustomButton::setImagesNamed(const QString &base)
{
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    auto named = [&](const QString &name) { return bundle ? VOVevezEreziviBundle::image(*bundle, name) : QImage(); };
    const QImage disabled = named(base + QStringLiteral("_disabled"));
    setWith(named(base), named(base + QStringLiteral("_hover")), named(base + QStringLiteral("_click")),
            disabled.isNull() ? std::nullopt : std::optional<QImage>(disabled));
}

void HoverCustomButton::setStateModifiers(const CustomButtonStyleModifierPtr &normal,
                                          const CustomButtonStyleModifierPtr &hovered,
                                          const CustomButtonStyleModifierPtr &disabled)
{
    if (normal)
        m_stateModifiers.insert(State::normal, normal);
    if (hovered)
        m_stateModifiers.insert(State::hovered, hovered);
    if (disabled)
        m_stateModifiers.insert(State::disabled, disabled);
    applyState(currentState());
}

CustomButtonStyleModifierPtr HoverCustomButton::defaultStateModifier(State) const
{
    return nullptr;
}

void HoverCustomButton::userWindowDidResignKey(QWidget *window)
{
    if (window && window == windowOf(this))
        setIsHovered(false);
}

void HoverCustomButton::awakeFromNib()
{
    CustomButton::awakeFromNib();
    for (const State state : allStates()) {
        if (const CustomButtonStyleModifierPtr modifier = defaultStateModifier(state))
            m_stateModifiers.insert(state, modifier);
    }
    setIsTrackingEnable(true);
    applyState(currentState());
    if (HoverCustomButtonCell *hover = hoverCell())
        hover->setDelegate(this);
}

void HoverCustomButton::setEnabled(bool enabled)
{
    const bool before = isEnabled();
    CustomButton::setEnabled(enabled);
    if (before == isEnabled() || !m_isStyleChangeable)
        return;
    update();
    applyState(currentState());
}

void HoverCustomButton::setVisible(bool visible)
{
    const bool wasHidden = isHidden();
    CustomButton::setVisible(visible);
    if (wasHidden != isHidden() && m_resetHoverOnHiding)
        setIsHovered(pointerTest());
}

void HoverCustomButton::viewDidUnhide()
{
    CustomButton::viewDidUnhide();
    if (!m_resetHoverOnHiding)
        return;
    setIsHovered(pointerTest());
    applyState(currentState());
}

void HoverCustomButton::updateTrackingAreas()
{
    CustomButton::updateTrackingAreas();
    if (isTrackingEnable() && isEnabled())
        setIsHovered(pointerTest());
}

void HoverCustomButton::layoutView()
{
    CustomButton::layoutView();
    updateDrawState(false);
}

void HoverCustomButton::mouseEntered(QEvent *)
{
    setIsHovered(true);
}

void HoverCustomButton::mouseExited(QEvent *)
{
    setIsHovered(false);
}

void HoverCustomButton::mouseDown(QMouseEvent *event)
{
    setIsPressed(true);
    CustomButton::mouseDown(event);
    // The press is over at once when the button took no part in it (disabled).
    if (!isHighlighted())
        setIsPressed(false);
}

void HoverCustomButton::mouseUp(QMouseEvent *event)
{
    CustomButton::mouseUp(event);
    setIsPressed(false);
}

void HoverCustomButton::windowDidResignKey(QWidget *window)
{
    CustomButton::windowDidResignKey(window);
    userWindowDidResignKey(window);
}

bool HoverCustomButton::hoverCustomButtonCell(HoverCustomButtonCell &, QPainter *painter, const QImage &image,
                                              const QRectF &frame, QWidget *controlView)
{
    if (!m_drawer)
        return false;
    return m_drawer->drawImage(painter, image, frame, controlView, m_isPressed, currentState());
}

} // namespace purgo
