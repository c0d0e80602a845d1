/*
 * Paints the whole bounds through the shared section drawer on each draw, with the border offset
 * as two opposite insets.
 */
#include "screens/main-window-controls/HeaderView.h"

#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"

namespace purgo {

void HeaderView::drawRect(QPainter &painter, const QRectF &)
{
    CommonComponentsDrawer::drawSectionInRect(painter, rect(), m_backgroundColor, m_fillColor, m_borderColor,
                                              EdgeInsets{0, m_borderOffset, 0, m_borderOffset});
}

} // namespace purgo
