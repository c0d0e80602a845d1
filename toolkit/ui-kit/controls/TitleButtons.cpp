/*
 * Keeps a fixed look on button titles by reading the attributed title, adding attributes and
 * writing it back. Both classes do this again after each `setTitle` and on loading, so that new
 * text gets the look too.
 */
#include "toolkit/ui-kit/controls/TitleButtons.h"

#include "toolkit/ui-kit/style/FigmaColor.h"

#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

namespace purgo {

DarkBlueUnderlineTitleButton::DarkBlueUnderlineTitleButton(QWidget *parent) : Button(parent) {}

void DarkBlueUnderlineTitleButton::awakeFromNib()
{
    Button::awakeFromNib();
    m_needsUnderline = true;
    updateTitle();
}

// Turns the underline on again, even after `setTitleWithoutUnderline`.
void DarkBlueUnderlineTitleButton::setTitle(const QString &title)
{
    Button::setTitle(title);
    m_needsUnderline = true;
    updateTitle();
}

// The choice is stored, so later `updateTitle` calls keep the title plain until `setTitle` or
// `awakeFromNib` runs.
void DarkBlueUnderlineTitleButton::setTitleWithoutUnderline(const QString &title)
{
    Button::setTitle(title);
    m_needsUnderline = false;
    updateTitle();
}

// The colour is resolved at each call, and without a title colour the palette's link colour is
// used. Underline "none" is written explicitly, replacing one set earlier.
void DarkBlueUnderlineTitleButton::updateTitle()
{
    const DynamicColor colour = m_titleColor.value_or(colorForFigmaColor(qint64(FigmaColor::link_state)));
    AttributedString title = attributedTitle();
    addAttribute(title, TextAttribute::foregroundColor, colour.resolved());
    addAttribute(title, TextAttribute::underlineStyle, m_needsUnderline ? int(underlineStyleSingle) : int(underlineStyleNone));
    setAttributedTitle(title);
}

void DarkBlueUnderlineTitleButton::resetCursorRects()
{
    addCursorRect(QRectF(QPointF(0, 0), QSizeF(size())), Qt::PointingHandCursor);
}

void WhiteTitleButton::setColor(const QColor &colour)
{
    m_color = colour;
    AttributedString title = attributedTitle();
    addAttribute(title, TextAttribute::foregroundColor, colour);
    addAttribute(title, TextAttribute::baselineOffset, 2.0);
    setAttributedTitle(title);
}

void WhiteTitleButton::awakeFromNib()
{
    setColor(m_color);
}

// The base class takes the plain text first; `setColor` with the stored colour then puts colour
// and raise back on it.
void WhiteTitleButton::setTitle(const QString &title)
{
    Button::setTitle(title);
    setColor(m_color);
}

void WhiteTitleButton::mouseDown(QMouseEvent *event)
{
    if (!m_disabled)
        Button::mouseDown(event);
}

void WhiteTitleButton::mouseDragged(QMouseEvent *event)
{
    if (!m_disabled)
        Button::mouseDragged(event);
}

} // namespace purgo
