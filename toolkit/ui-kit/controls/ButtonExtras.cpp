/*
 * Implements button variants that react to the pointer, pulse their opacity or recolour their
 * title, plus helpers that pick check-box pictures by state. The pulsing button is driven by a
 * repeating timer, or by fades that each start the next, and both go through one fade routine that
 * allows a single running animation. The title cell only swaps a colour and leaves the drawing to
 * its base class.
 */
#include "toolkit/ui-kit/controls/ButtonExtras.h"

#include "toolkit/ui-kit/views/SmallViews.h"

#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"
#include "platform/animation/Animation.h"

#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

namespace purgo {

// ---- ShowButton --------------------------------------------------------------------------------

ShowButton::ShowButton(QWidget *parent) : Button(parent)
{
    createTrackingArea();
}

void ShowButton::createTrackingArea()
{
    // The rectangle is the button's size at this moment; from the constructor that is the size
    // before any layout.
    m_trackingArea = std::make_shared<TrackingArea>(QRectF(QPointF(0, 0), QSizeF(size())), trackingOptions);
    addTrackingArea(m_trackingArea);
    // The platform passes the application's current event; a made-up crossing carries none here.
    if (isMouseOverViewOldObjc(this))
        mouseEntered(nullptr);
    else
        mouseExited(nullptr);
}

// ---- BlinkingButton ----------------------------------------------------------------------------

BlinkingButton::BlinkingButton(QWidget *parent) : Button(parent)
{
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &BlinkingButton::blink);
}

void BlinkingButton::setVisible(bool visible)
{
    // The base class goes first so that `isHidden()` below reflects the new state. Showing an
    // already visible button restarts the interval and fades again at once.
    Button::setVisible(visible);
    m_timer.stop();
    if (!isHidden()) {
        m_timer.start();
        blink();
    }
}

void BlinkingButton::blink()
{
    // Shorter than the timer's 2000 ms, so each fade ends and rests for about half a second before
    // the next tick.
    fade(1500, false);
}

void BlinkingButton::blinkWhileNotHidden()
{
    fade(2000, true);
}

void BlinkingButton::fade(int milliseconds, bool chain)
{
    // Stopping a fade before its end does not emit `finished`, so an interrupted chain is not
    // continued. The pointer clears itself when the stopped animation is deleted.
    if (m_fade)
        m_fade->stop();
    auto *animation = new QPropertyAnimation(this, "alphaValue", this);
    animation->setDuration(milliseconds);
    animation->setStartValue(alphaValue());
    // The direction follows the current opacity: 1.0 fades to 0.3 and 0.3 back to 1.0. A fade cut
    // off at 0.45 turns back up to 1.0.
    animation->setEndValue(alphaValue() > 0.5 ? 0.3 : 1.0);
    if (chain)
        connect(animation, &QPropertyAnimation::finished, this, [this] {
            // Checked when each fade ends, so hiding the button ends the chain.
            if (!isHidden())
                blinkWhileNotHidden();
        });
    m_fade = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- EnableButtonCell --------------------------------------------------------------------------

QColor EnableButtonCell::controlTextColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
}

QColor EnableButtonCell::disabledControlTextColor()
{
    return QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
}

QRectF EnableButtonCell::drawTitle(QPainter *painter, const AttributedString &title, const QRectF &frame,
                                   QWidget *controlView)
{
    // Only the attribute at the first position decides. A title without a colour there is drawn
    // unchanged.
    const QVariant colour = attributeAt(title, 0, TextAttribute::foregroundColor);
    if (colour.isValid() && colour.value<QColor>() == controlTextColor()) {
        AttributedString dimmed = title;
        addAttribute(dimmed, TextAttribute::foregroundColor, disabledControlTextColor());
        return ButtonCell::drawTitle(painter, dimmed, frame, controlView);
    }
    return ButtonCell::drawTitle(painter, title, frame, controlView);
}

// ---- check-box pictures ------------------------------------------------------------------------

void setImageBasedOnState(Button &button, qint64 state, const QString &onState, const QString &offState,
                          const QString &mixedState)
{
    if (state == ControlStateValue::off || state == ControlStateValue::on) {
        button.setState(int(state));
        button.setImage(namedImage(offState));
        button.setAlternateImage(namedImage(onState));
    } else if (state == ControlStateValue::mixed) {
        // The button itself has only off and on here, so mixed is stored as off and shows only in
        // the picture; the state read back no longer tells the two apart.
        button.setState(ControlStateValue::off);
        button.setImage(namedImage(mixedState));
        button.setAlternateImage(namedImage(onState));
    }
}

void setCustomCheckboxImageBasedOnState(Button &button, qint64 state)
{
    setImageBasedOnState(button, state, QStringLiteral("checkbox1"), QStringLiteral("checkbox0"),
                         QStringLiteral("checkbox2"));
}

} // namespace purgo
