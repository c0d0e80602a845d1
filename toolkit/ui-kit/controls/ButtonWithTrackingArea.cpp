/*
 * Entry and exit events drive the hover look once tracking is enabled: each swaps the image and
 * passes the state to setIsHovered, which picks the shadow. Creating the tracking area calls one
 * of these handlers directly, so no real event is needed to learn where the pointer is. Losing key
 * status undoes the look through resetButton, and every title change passes through setSelfColor.
 */
#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"

#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/ui-kit/views/SmallViews.h"

#include <QtGui/QFontInfo>

namespace purgo {

ButtonWithTrackingArea::ButtonWithTrackingArea(QWidget *parent) : Button(parent)
{
    // Tracking is still off at this point, so the made-up entry or exit changes no image or
    // shadow.
    createTrackingArea();
    setIsHovered(false);
}

ButtonWithTrackingArea::~ButtonWithTrackingArea() = default;

void ButtonWithTrackingArea::createTrackingArea()
{
    m_trackingArea = std::make_shared<TrackingArea>(QRectF(QPointF(0, 0), QSizeF(size())), trackingOptions);
    addTrackingArea(m_trackingArea);
    if (isMouseOverViewOldObjc(this))
        mouseEntered(nullptr);
    else
        mouseExited(nullptr);
}

void ButtonWithTrackingArea::setIsHovered(bool hovered)
{
    m_isHovered = hovered;
    // The shadow is read at this moment; one given later to setHoveredShadow shows at the next
    // call.
    setShadow(hovered ? m_hoveredShadow : std::nullopt);
}

void ButtonWithTrackingArea::mouseEntered(QEvent *event)
{
    Button::mouseEntered(event);
    if (!m_trackingEnabled)
        return;
    setImage(m_hoveredImage);
    setIsHovered(true);
}

void ButtonWithTrackingArea::mouseExited(QEvent *event)
{
    Button::mouseExited(event);
    if (!m_trackingEnabled)
        return;
    setImage(m_mainImage);
    setIsHovered(false);
}

void ButtonWithTrackingArea::mouseDown(QMouseEvent *event)
{
    if (!m_disabled)
        Button::mouseDown(event);
}

void ButtonWithTrackingArea::mouseDragged(QMouseEvent *) {}

void ButtonWithTrackingArea::windowDidResignKey(QWidget *window)
{
    Button::windowDidResignKey(window);
    userWindowDidResignKey(window);
}

void ButtonWithTrackingArea::userWindowDidResignKey(QWidget *window)
{
    if (window && window == windowOf(this))
        resetButton();
}

void ButtonWithTrackingArea::resetButton()
{
    // This asks for the widget's enabled state, not `disabled`: a button that merely swallows
    // clicks still resets.
    if (!isEnabled())
        return;
    setIsHovered(false);
    setImage(m_mainImage);
}

void ButtonWithTrackingArea::awakeFromNib()
{
    setSelfColor(AppColors::toolbarButtonsTextColor());
}

void ButtonWithTrackingArea::setTitle(const QString &title)
{
    // The base must store the text first, because setSelfColor reads the attributed title back and
    // restyles it.
    Button::setTitle(title);
    setSelfColor(AppColors::toolbarButtonsTextColor());
}

void ButtonWithTrackingArea::setSelfColor(const QColor &colour)
{
    AttributedString title = attributedTitle();
    // A font sized in pixels reports −1 points, so the resolved size is taken instead.
    const double size = font().pointSizeF() > 0 ? font().pointSizeF() : QFontInfo(font()).pointSizeF();
    addAttribute(title, TextAttribute::foregroundColor, colour);
    addAttribute(title, TextAttribute::font, FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeue, size));
    setAttributedTitle(title);
}

} // namespace purgo
