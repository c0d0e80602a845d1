#include "toolkit/common-controls/LinkButton.h"

#include "toolkit/cocoa/ViewExtensions.h"

namespace purgo {

void TQCustomLinkButton::setTitle(const QString &title)
{
    Button::setTitle(title);
    if (m_style)
        setAttributedTitle(m_style->attributedString(Button::title()));
}

void TQCustomLinkButton::resetCursorRects()
{
    addCursorRect(QRectF(rect()), Qt::PointingHandCursor);
}

void addSubviewPinning(QWidget *container, QWidget *subview, const QList<LayoutAttribute> &attributes)
{
    addFillingSubview(container, subview, attributes);
}

} // namespace purgo
