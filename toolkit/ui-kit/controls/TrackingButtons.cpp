/*
 * Implements buttons that react to the pointer: one that swaps picture and title style with its
 * enabled state, and two that show a pointing hand. In the two-styled button, `configure` stores
 * pictures and styles, and `updateAppearance` picks from them whenever the enabled state or the
 * application's appearance changes. Its cell then draws the title that fits the state.
 */
#include "toolkit/ui-kit/controls/TrackingButtons.h"

#include "toolkit/cocoa/AppearanceObserver.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"

#include <QtGui/QPainter>

namespace purgo {

namespace {

/// `image`'s shape in `colour`: a disabled button's picture takes the disabled colour of the
/// appearance shown, whatever colour the picture's file gives it.
QImage tinted(const QImage &image, const QColor &colour)
{
    // A null image has no pixels to paint on and is handed back as it is.
    if (image.isNull())
        return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    // SourceIn keeps the picture's alpha and replaces its colour: a half-transparent pixel filled
    // with an opaque colour ends up as that colour at half opacity. This needs a format with an
    // alpha channel, hence the conversion.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in device-independent units: a 40-pixel picture with a pixel ratio of 2 is
    // covered by a 20-point rectangle.
    painter.fillRect(QRectF(QPointF(0, 0), out.deviceIndependentSize()), colour);
    painter.end();
    return out;
}

} // namespace

// ---- two-styled button ------------------------------------------------------------------------

QRectF TwoStyledButtonCellWithTrackingArea::drawTitle(QPainter *painter, const AttributedString &title,
                                                      const QRectF &frame, QWidget *controlView)
{
    if (!painter)
        return frame;
    // While disabled, the cell's own attributed title is drawn in place of the one passed in, so
    // the disabled style's colours reach the screen.
    drawWithDisabledFontSmoothing(*painter, [&] {
        (void)ButtonCell::drawTitle(painter, isEnabled() ? title : attributedTitle(), frame, controlView);
    });
    return frame;
}

TwoStyledButtonWithTrackingArea::TwoStyledButtonWithTrackingArea(QWidget *parent) : ButtonWithTrackingArea(parent)
{
    // Must come before `configure`, which sets the dimming on this cell.
    setCell(std::make_unique<TwoStyledButtonCellWithTrackingArea>());
    // Picture and title in the colours of the appearance shown, again after each switch.
    followAppAppearance(this, [this] {
        // Until a style or a disabled picture is configured there is nothing to refresh, and
        // `updateAppearance` would replace the button's picture with an empty one.
        if (m_activeStyle || m_disabledStyle || !m_disabledImage.isNull())
            updateAppearance();
    });
}

TwoStyledButtonWithTrackingArea::~TwoStyledButtonWithTrackingArea() = default;

// Stores the set without restyling the title; that happens at the next `setEnabled` or appearance
// change. Without a hover picture the active one is used, so the picture stays under the pointer.
void TwoStyledButtonWithTrackingArea::configure(const QImage &activeImage, const QImage &disabledImage,
                                                MarkupStyleBridgePtr activeStyle, MarkupStyleBridgePtr disabledStyle,
                                                bool dimsImage, const QImage &hoverImage)
{
    m_activeImage = activeImage;
    m_disabledImage = disabledImage;
    m_activeStyle = std::move(activeStyle);
    m_disabledStyle = std::move(disabledStyle);
    setMainImage(activeImage);
    setHoveredImage(hoverImage.isNull() ? activeImage : hoverImage);
    cell()->setImageDimsWhenDisabled(dimsImage);
}

// `text` is read as markup, so plain text has to go through `prepareString` first, as
// `updateAppearance` does.
void TwoStyledButtonWithTrackingArea::updateAttributedTitle(const QString &text, const MarkupStyleBridge &style)
{
    setBothStatesAttributedTitle(*this, style.convertString(text));
}

// Without a style for the current state the title stays as it was and `text` is not shown.
void TwoStyledButtonWithTrackingArea::updateAttributedTitle(const QString &text)
{
    if (const MarkupStyleBridgePtr &style = currentStyle())
        updateAttributedTitle(text, *style);
}

// The base class goes first because `updateAppearance` reads the new state through `isEnabled`.
void TwoStyledButtonWithTrackingArea::setEnabled(bool enabled)
{
    ButtonWithTrackingArea::setEnabled(enabled);
    updateAppearance();
}

const MarkupStyleBridgePtr &TwoStyledButtonWithTrackingArea::currentStyle() const
{
    return isEnabled() ? m_activeStyle : m_disabledStyle;
}

void TwoStyledButtonWithTrackingArea::updateAppearance()
{
    const bool enabled = isEnabled();
    if (const MarkupStyleBridgePtr &style = currentStyle()) {
        // The shown text is plain: escaped, so that a "<" or "&" of a name is not read as markup.
        updateAttributedTitle(MarkupStyleBridge::prepareString(attributedTitle().string), *style);
    }
    setImage(enabled ? m_activeImage : tinted(m_disabledImage, color(FigmaColor::button_main_disabled).resolved()));
    // Tracking follows the enabled state, so hovering is tracked for an enabled button and not for
    // a disabled one.
    setTrackingEnabled(enabled);
}

// ---- pointing-hand hover button ---------------------------------------------------------------

void ButtonWithPointingHandCursorAndHover::resetCursorRects()
{
    addCursorRect(QRectF(QPointF(0, 0), QSizeF(size())), Qt::PointingHandCursor);
}

// ---- link button ------------------------------------------------------------------------------

LinkButton::LinkButton(QWidget *parent) : Button(parent) {}

LinkButton::~LinkButton() = default;

void LinkButton::resetCursorRects()
{
    Button::resetCursorRects();
    addCursorRect(QRectF(QPointF(0, 0), QSizeF(size())), Qt::PointingHandCursor);
}

void LinkButton::mouseEntered(QEvent *event)
{
    Button::mouseEntered(event);
    setCursor(Qt::PointingHandCursor);
}

void LinkButton::mouseExited(QEvent *event)
{
    Button::mouseExited(event);
    setCursor(Qt::ArrowCursor);
}

void LinkButton::updateTrackingAreas()
{
    Button::updateTrackingAreas();
    rebuildTrackingArea();
}

// The area's rectangle is fixed when it is made, so a new size needs a new area. The old one is
// removed first; otherwise areas would pile up on the button.
void LinkButton::rebuildTrackingArea()
{
    if (m_trackingArea) {
        removeTrackingArea(m_trackingArea);
        m_trackingArea.reset();
    }
    m_trackingArea = std::make_shared<TrackingArea>(QRectF(QPointF(0, 0), QSizeF(size())), trackingOptions);
    addTrackingArea(m_trackingArea);
}

} // namespace purgo
