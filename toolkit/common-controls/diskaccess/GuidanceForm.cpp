/*
 * Holds what the guidance forms share: setting up a button, drawing a button picture that
 * stretches to its title, and clearing a window's background. The first installs the drawer for
 * buttons whose picture lies behind the title.
 */
#include "toolkit/common-controls/diskaccess/GuidanceForm.h"

#include "toolkit/cocoa/FontsManager.h"
#include "toolkit/cocoa/Window.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace purgo::diskaccess_internal {

void prepareFormButton(HoverCustomButton &button, ImagePosition position)
{
    button.setFont(systemFont(13.0, SystemFontWeight::Medium));
    button.setAlignment(TextAlignment::center);
    button.setImagePosition(position);
    if (position == ImagePosition::imageOverlaps)
        button.setDrawer(std::make_shared<CappedImageDrawer>());
    // Comes last, because the button takes its style from the values set above.
    button.awakeFromNib();
}

// Returns false when the picture needs no stretching or cannot be split, and the button then draws
// it itself. Example: a picture of 100 by 40 points with a title 150 wide needs 150 + 40 = 190.
// Its ends are 20 points each, and the middle stretches to 150, the title's width.
bool CappedImageDrawer::drawImage(QPainter *painter, const QImage &image, const QRectF &buttonFrame, QWidget *view,
                                  bool, HoverCustomButton::State)
{
    if (!painter || image.isNull())
        return false;
    const QSizeF natural = image.deviceIndependentSize();
    if (natural.isEmpty())
        return false;
    // As wide as the title with an end's room on either side, never narrower than the picture
    // nor wider than the button.
    double needed = natural.width();
    if (const auto *button = qobject_cast<const Button *>(view))
        needed = std::max(needed, Button::attributedStringSize(button->attributedTitle(), button->font()).width()
                                      + natural.height());
    needed = std::min(needed, buttonFrame.width());
    // Also covers a button narrower than the picture; half a point of difference is not worth
    // stretching.
    if (needed <= natural.width() + 0.5)
        return false;
    const QRectF frame(buttonFrame.center().x() - needed / 2.0, buttonFrame.y(), needed, buttonFrame.height());
    const double height = std::min(natural.height(), frame.height());
    // In a button lower than the picture the ends shrink with the height: 40 points drawn at 30
    // turn an end of 20 into 15.
    const double scale = height / natural.height();
    // The ends in pixels of the image and in points of the frame.
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const double capPoints = std::min(natural.height() / 2.0, natural.width() / 2.0);
    const int capPixels = int(std::floor(capPoints * ratio));
    const double capDrawn = capPixels / ratio * scale;
    const double top = frame.y() + (frame.height() - height) / 2.0;
    const int middlePixels = image.width() - 2 * capPixels;
    // A picture no wider than it is high can leave no middle to stretch: 30 by 40 pixels at ratio
    // 1 gives ends of 15 and a middle of 0.
    if (capPixels <= 0 || middlePixels <= 0)
        return false;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(frame.x(), top, capDrawn, height), image, QRectF(0, 0, capPixels, image.height()));
    painter->drawImage(QRectF(frame.x() + capDrawn, top, frame.width() - 2 * capDrawn, height), image,
                       QRectF(capPixels, 0, middlePixels, image.height()));
    // QRectF::right is x + width, without the off-by-one of QRect, so the end meets the frame's
    // edge exactly.
    painter->drawImage(QRectF(frame.right() - capDrawn, top, capDrawn, height), image,
                       QRectF(image.width() - capPixels, 0, capPixels, image.height()));
    painter->restore();
    return true;
}

// A widget that is not a toolkit Window, or a null pointer, is left as it is.
void prepareGuidanceWindow(QWidget *window)
{
    if (auto *w = qobject_cast<Window *>(window)) {
        w->setBackgroundColor(QColor(Qt::transparent));
        w->setOpaque(false);
        w->setTitlebarAppearsTransparent(true);
    }
}

} // namespace purgo::diskaccess_internal
