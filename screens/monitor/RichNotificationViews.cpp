/*
 * Provides the pieces the leftovers window is built from: a frameless window that reports resizes
 * and Escape as signals, a rounded background, and a button that recolours its title. None of them
 * decides anything about the offer; that is left to whoever connects to the signals. The button
 * colours the attributed title it has at that moment, so the colour has to be applied again after
 * each new title.
 */
#include "screens/monitor/RichNotificationViews.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/cocoa/ColourAttribute.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace purgo::monitor {

RichNotificationWindow::RichNotificationWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    // Without it the area outside the rounded corners would show as an opaque rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    // An offer comes by itself: it never takes the keyboard from what the user types in.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void RichNotificationWindow::setFloating(bool floating)
{
    if (floating == m_floating)
        return;
    m_floating = floating;
    // Read before the flag changes: setWindowFlag hides the window, after which this would be
    // false and a shown window would stay hidden.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    if (visible)
        show(); // changing the flags hides a window
}

void RichNotificationWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit didResize();
}

// Only a bare Escape counts: the keypad flag is masked out, while Shift+Escape falls through to
// QWidget.
void RichNotificationWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape reaches here from whichever of its controls has the keyboard.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        emit cancelRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RichNotificationView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    const QRectF bounds(rect());
    const double radius = CommonComponentsDrawer::richNotificationCornerRadius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(bounds, radius, radius);
    // Set before the fill, which covers the whole rectangle and would otherwise paint square
    // corners.
    painter.setClipPath(corners);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(bounds, color(FigmaColor::stroke_1).resolved());
    CommonComponentsDrawer::drawRectWithGradiendBorderInRect(painter, bounds, radius, color(FigmaColor::bg_10),
                                                             color(FigmaColor::stroke_1), color(FigmaColor::stroke_1));
    painter.restore();
}

QColor GrayTextButton::grayColor()
{
    // setColor recognises the default grey by comparing with this value, so passing the same
    // colour explicitly also gets the dark variant.
    return QColor::fromRgbF(76 / 255.0F, 78 / 255.0F, 84 / 255.0F, 1.0F);
}

GrayTextButton::GrayTextButton(QWidget *parent) : Button(parent)
{
}

void GrayTextButton::setColor(const QColor &colour)
{
    AttributedString title = attributedTitle();
    // The grey of the light look reads on the offer's light ground only; in dark the title takes
    // a light grey.
    addAttribute(title, TextAttribute::foregroundColor,
                 colour == grayColor() ? colourAttribute(DynamicColor(colour, QColor(0xA9, 0xAD, 0xB5))) : QVariant(colour));
    addAttribute(title, TextAttribute::baselineOffset, 2.0);
    setAttributedTitle(title);
}

void GrayTextButton::setTitle(const QString &title)
{
    // The order matters: setColor reads the title back and would otherwise colour the old one.
    Button::setTitle(title);
    setColor(grayColor());
}

void GrayTextButton::awakeFromNib()
{
    Button::awakeFromNib();
    setColor(grayColor());
}

} // namespace purgo::monitor
