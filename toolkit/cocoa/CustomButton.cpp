/*
 * Builds a button's titles, images, alpha and size from a style object instead of taking them from
 * callers. A change goes into the style, from there into the two title generators, and
 * updateAppearance then pushes the result onto the button and drops the cached size. Nothing is
 * pushed before awakeFromNib has marked the button as loaded. The button's own enabled flag gates
 * presses, key equivalents and hover tracking, so changing it refreshes both the look and the
 * tracking area.
 */
#include "toolkit/cocoa/CustomButton.h"

#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/TrackingArea.h"
#include "toolkit/cocoa/Unsmoothable.h"

#include <cmath>

namespace purgo {

// Tracking is off at first, so the options chosen here take effect only after
// setIsTrackingEnable(true).
CustomButton::CustomButton(QWidget *parent)
    : Button(parent),
      m_style(std::make_shared<CustomButtonStyle>()),
      m_normalTitleGenerator(std::make_shared<EmptyCustomButtonAttributedStringGenerator>()),
      m_alternateTitleGenerator(std::make_shared<EmptyCustomButtonAttributedStringGenerator>()),
      m_trackingAreaOptions(TrackingAreaOption::mouseEnteredAndExited | TrackingAreaOption::activeInKeyWindow)
{
}

CustomButton::~CustomButton() = default;

void CustomButton::setTrackingAreaOptions(quint32 options)
{
    // An area takes its options when it is constructed, so new options need a new area.
    m_trackingAreaOptions = options;
    updateTrackingArea();
}

void CustomButton::applyStyleModifier(const CustomButtonStyleModifier &modifier)
{
    // The style must change before the generators are filled from it, and both before the titles
    // are made. Before loading, the style and generators still take the change, but awakeFromNib
    // later overwrites font, alignment, both images and line breaking with the button's own
    // values.
    modifier.apply(*m_style);
    m_style->applyToGenerators(*m_normalTitleGenerator, *m_alternateTitleGenerator);
    updateAppearance();
}

CustomButtonStyleModifierPtr CustomButton::styleModifier() const
{
    return sharedModifier(CompoundCustomButtonStyleModifier());
}

void CustomButton::awakeFromNib()
{
    Button::awakeFromNib();
    // Set before the refresh at the end, which would otherwise return at once.
    m_isLoaded = true;
    m_style->font = font();
    m_style->alignment = alignment();
    m_style->image = image();
    m_style->alternateImage = alternateImage();
    m_style->lineBreakMode = lineBreakMode();
    // Runs after the form's values are copied, so the class's look wins where both set a field. An
    // override may return null to change nothing.
    if (const CustomButtonStyleModifierPtr modifier = styleModifier())
        modifier->apply(*m_style);
    m_style->applyToGenerators(*m_normalTitleGenerator, *m_alternateTitleGenerator);
    updateAppearance();
}

AttributedString CustomButton::generate(const CustomButtonAttributedStringGenerator &generator, const QString &text)
{
    return generator.attributedString(generator.prepare(text));
}

AttributedString CustomButton::makeAttributedTitle(const QString &text) const
{
    return generate(*m_normalTitleGenerator, text);
}

AttributedString CustomButton::makeAttributedAlternateTitle(const QString &text) const
{
    return generate(*m_alternateTitleGenerator, text);
}

// Overwrites titles and images set directly on a loaded button, so lasting changes have to go
// through the style.
void CustomButton::updateAppearance()
{
    if (!m_isLoaded)
        return;
    const QString text = title();
    setAttributedTitle(makeAttributedTitle(text));
    setAttributedAlternateTitle(makeAttributedAlternateTitle(text));
    setImage(m_style->image);
    setAlternateImage(m_style->alternateImage);
    setAlphaValue(isEnabled() ? 1.0 : m_style->alphaValueForDisabledState);
    if (ButtonCell *buttonCell = cell())
        buttonCell->setBackgroundStyle(m_style->backgroundStyle);
    // Cleared after the new titles and image are in place and before layout is told, so the next
    // size query measures the new content.
    m_intrinsicContentSizeCached.reset();
    updateGeometry();
    setNeedsLayout();
}

QString CustomButton::title() const
{
    return Button::title();
}

void CustomButton::setTitle(const QString &title)
{
    Button::setTitle(title);
    updateAppearance();
}

void CustomButton::setEnabled(bool enabled)
{
    // Passed on even when the flag is unchanged; only the costlier rebuild below is skipped.
    setAccessibilityEnabled(enabled);
    const bool changed = m_clickEnabled != enabled;
    m_clickEnabled = enabled;
    if (!changed)
        return;
    updateAppearance();
    updateTrackingArea();
}

bool CustomButton::performKeyEquivalent(QKeyEvent *event)
{
    if (!isEnabled())
        return false;
    return Button::performKeyEquivalent(event);
}

QSizeF CustomButton::titleDrawingSize(const AttributedString &title) const
{
    return attributedStringSize(title, font());
}

// For example, a title 50.3 by 16.2 with indents of 6 and 6 and a 12 by 18 image on the left gives
// 50.3 + 4 + 12 + 12 = 78.3 wide and 18 high, returned as 79 by 18.
QSizeF CustomButton::calculateContentSize(const AttributedString &title) const
{
    const QSizeF measured = titleDrawingSize(title);
    double width = measured.width() + 4.0 + m_style->headIndent + m_style->tailIndent;
    double height = measured.height();
    if (!image().isNull()) {
        const QSizeF picture = image().deviceIndependentSize();
        switch (imagePosition()) {
        case ImagePosition::noImage:
            break;
        case ImagePosition::imageOnly:
            // The title's width and the indents are dropped here, but the increase and minimum
            // width below still apply.
            width = picture.width();
            height = picture.height();
            break;
        case ImagePosition::imageBelow:
        case ImagePosition::imageAbove:
            width = std::max(width, picture.width());
            height += picture.height();
            break;
        case ImagePosition::imageOverlaps:
            width = std::max(width, picture.width());
            height = std::max(height, picture.height());
            break;
        case ImagePosition::imageLeft:
        case ImagePosition::imageRight:
        case ImagePosition::imageLeading:
        case ImagePosition::imageTrailing:
            width += picture.width();
            height = std::max(height, picture.height());
            break;
        }
    }
    width += m_style->horizontalContentSizeIncrease;
    if (m_style->minContentWidth && width < *m_style->minContentWidth)
        width = *m_style->minContentWidth;
    return {std::ceil(width), std::ceil(height)};
}

QSizeF CustomButton::contentSize(const QString &forTitle) const
{
    return calculateContentSize(makeAttributedTitle(forTitle));
}

QSizeF CustomButton::intrinsicContentSize() const
{
    // Measures the attributed title already on the button, whereas contentSize makes a new one
    // from plain text.
    if (!m_intrinsicContentSizeCached)
        m_intrinsicContentSizeCached = calculateContentSize(attributedTitle());
    return *m_intrinsicContentSizeCached;
}

void CustomButton::mouseDown(QMouseEvent *event)
{
    if (m_clickEnabled)
        Button::mouseDown(event);
}

void CustomButton::mouseUp(QMouseEvent *event)
{
    if (m_clickEnabled)
        Button::mouseUp(event);
}

bool CustomButton::accessibilityPerformPress()
{
    if (!m_clickEnabled)
        return false;
    return Button::accessibilityPerformPress();
}

void CustomButton::setUseCursor(const std::optional<Qt::CursorShape> &cursor)
{
    m_useCursor = cursor;
    // The rectangle itself is added only in resetCursorRects, so the present ones must be
    // invalidated for the change to show.
    invalidateCursorRects();
}

void CustomButton::resetCursorRects()
{
    Button::resetCursorRects();
    if (m_useCursor)
        addCursorRect(QRectF(QPointF(0, 0), QSizeF(size())), *m_useCursor);
}

void CustomButton::setIsTrackingEnable(bool enable)
{
    m_isTrackingEnable = enable;
    updateTrackingArea();
}

void CustomButton::updateTrackingArea()
{
    // The old area goes first, while the pointer still refers to it. The new one covers the size
    // the button has at this moment.
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea);
    if (!m_isTrackingEnable || !isEnabled())
        return;
    m_trackingArea = std::make_shared<TrackingArea>(QRectF(QPointF(0, 0), QSizeF(size())), m_trackingAreaOptions);
    addTrackingArea(m_trackingArea);
}

void CustomButton::updateTrackingAreas()
{
    if (m_trackingArea)
        updateTrackingArea();
    Button::updateTrackingAreas();
}

void CustomButtonImageModifier::applyTo(CustomButton &button) const
{
    // Going through the button, not straight to its style, also refills the generators and
    // refreshes the look.
    button.applyStyleModifier(*this);
}

void ButtonWithPointingHandCursor::resetCursorRects()
{
    addCursorRect(QRectF(QPointF(0, 0), QSizeF(size())), Qt::PointingHandCursor);
}

} // namespace purgo
