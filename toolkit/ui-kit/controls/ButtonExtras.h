#pragma once

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/TrackingArea.h"
#include "toolkit/cocoa/ButtonCell.h"

#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>

/// Button classes of the older screens: the button that tracks the pointer from its creation, the
/// pulsing button, the cell that draws control-text titles dimmed, and check-box pictures by state.
namespace purgo {

/// A button with one tracking area over its bounds at creation (enter and exit, moves, in the key
/// window: 35) that reports the pointer's position to itself at once (a made-up entry or exit).
/// `trackingEnabled` is kept for owners; the button never reads it.
class ShowButton : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShowButton)

public:
    static constexpr quint32 trackingOptions = TrackingAreaOption::mouseEnteredAndExited
        | TrackingAreaOption::mouseMoved | TrackingAreaOption::activeInKeyWindow;

    explicit ShowButton(QWidget *parent = nullptr);

    [[nodiscard]] bool trackingEnabled() const { return m_trackingEnabled; }
    void setTrackingEnabled(bool enabled) { m_trackingEnabled = enabled; }
    [[nodiscard]] const TrackingAreaPtr &trackingArea() const { return m_trackingArea; }
    void createTrackingArea();

private:
    TrackingAreaPtr m_trackingArea;
    bool m_trackingEnabled = false;
};

/// A button that pulses while visible: every 2 seconds (the first at once when shown) its opacity
/// fades over 1.5 seconds to 0.3 when above 0.5, else back to 1.0. `blinkWhileNotHidden` chains
/// 2-second fades instead, until the button is hidden.
class BlinkingButton : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BlinkingButton)
    Q_PROPERTY(double alphaValue READ alphaValue WRITE setAlphaValue)

public:
    explicit BlinkingButton(QWidget *parent = nullptr);

    /// The repeating 2-second timer, running while the button is visible.
    [[nodiscard]] const QTimer &timer() const { return m_timer; }
    void blink();
    void blinkWhileNotHidden();
    void setVisible(bool visible) override;

private:
    void fade(int milliseconds, bool chain);

    QTimer m_timer;
    QPointer<QPropertyAnimation> m_fade;
};

/// A cell that draws a title in the system's control-text colour with the disabled control-text
/// colour instead (other titles as they are).
class EnableButtonCell : public ButtonCell
{
public:
    QRectF drawTitle(QPainter *painter, const AttributedString &title, const QRectF &frame,
                     QWidget *controlView) override;
    /// The system's control-text colour and its disabled form (the palette's button text).
    [[nodiscard]] static QColor controlTextColor();
    [[nodiscard]] static QColor disabledControlTextColor();
};

/// States 0 and 1: sets the state, the image named `offState` and the alternate image named
/// `onState`. State −1: state 0 with the image named `mixedState` and the alternate `onState`.
/// Other states change nothing. Images are the application's (main bundle) images.
void setImageBasedOnState(Button &button, qint64 state, const QString &onState, const QString &offState,
                          const QString &mixedState);
/// The same with "checkbox1" (on), "checkbox0" (off) and "checkbox2" (mixed).
void setCustomCheckboxImageBasedOnState(Button &button, qint64 state);

} // namespace purgo
