#pragma once

#include "toolkit/cocoa/TrackingArea.h"
#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/cocoa/ButtonCell.h"

/// Buttons that add one behaviour each outside the style modifiers: the two-styled image button
/// (the main window's Remove button), the pointing-hand hover button and the link button. The
/// plain pointing-hand button is `ButtonWithPointingHandCursor` of the Cocoa kit, and
/// `setBothStatesAttributedTitle` gives any button one title for both states.
namespace purgo {

/// The cell of a two-styled button: titles always drawn without font smoothing; while disabled it
/// draws its own attributed title instead of the one handed to it (not a dimmed copy).
class TwoStyledButtonCellWithTrackingArea : public ButtonCell
{
public:
    /// Returns `frame` unchanged; draws nothing without a painter.
    QRectF drawTitle(QPainter *painter, const AttributedString &title, const QRectF &frame,
                     QWidget *controlView) override;
};

/// An image button with a hover image whose image and title style switch between an enabled and a
/// disabled look at every `setEnabled`: enabled shows the active image and style with hover
/// swapping on, disabled the disabled image and style with hover swapping off. A look without a
/// style keeps the title as it is.
///
/// Titles are tagged texts rendered by the style of the state. On a state change the shown text is
/// rendered again by the new style as plain text (escaped), so names with "<" or "&" keep them.
class TwoStyledButtonWithTrackingArea : public ButtonWithTrackingArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TwoStyledButtonWithTrackingArea)

public:
    explicit TwoStyledButtonWithTrackingArea(QWidget *parent = nullptr);
    ~TwoStyledButtonWithTrackingArea() override;

    [[nodiscard]] const QImage &activeImage() const { return m_activeImage; }
    [[nodiscard]] const QImage &disabledImage() const { return m_disabledImage; }
    [[nodiscard]] const MarkupStyleBridgePtr &activeStyle() const { return m_activeStyle; }
    [[nodiscard]] const MarkupStyleBridgePtr &disabledStyle() const { return m_disabledStyle; }

    /// Stores the looks; the hovered image is `hoverImage`, or the active image when that is null.
    /// Image and title change at the next `setEnabled`.
    void configure(const QImage &activeImage, const QImage &disabledImage, MarkupStyleBridgePtr activeStyle,
                   MarkupStyleBridgePtr disabledStyle, bool dimsImage, const QImage &hoverImage);
    /// Sets `text` rendered by `style` as title and alternate title, whatever the state.
    void updateAttributedTitle(const QString &text, const MarkupStyleBridge &style);
    /// The same with the style of the current state; nothing when that look has no style.
    void updateAttributedTitle(const QString &text);

    void setEnabled(bool enabled) override;

private:
    void updateAppearance();
    [[nodiscard]] const MarkupStyleBridgePtr &currentStyle() const;

    QImage m_activeImage;
    QImage m_disabledImage;
    MarkupStyleBridgePtr m_activeStyle;
    MarkupStyleBridgePtr m_disabledStyle;
};

/// A hover button (main and hovered image) with the pointing-hand cursor over its whole bounds,
/// whatever cursor a superclass would set.
class ButtonWithPointingHandCursorAndHover : public ButtonWithTrackingArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ButtonWithPointingHandCursorAndHover)

public:
    explicit ButtonWithPointingHandCursorAndHover(QWidget *parent = nullptr) : ButtonWithTrackingArea(parent) {}
    void resetCursorRects() override;
};

/// A button that behaves like a link under the pointer: the pointing hand while the pointer is
/// inside, the arrow when it leaves. It keeps exactly one tracking area of its own, replaced at
/// every tracking-area update (after a resize). It opens nothing itself.
class LinkButton : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkButton)

public:
    /// Enter and exit, moves, in the key window, also during drags.
    static constexpr quint32 trackingOptions = TrackingAreaOption::mouseEnteredAndExited
        | TrackingAreaOption::mouseMoved | TrackingAreaOption::activeInKeyWindow
        | TrackingAreaOption::enabledDuringMouseDrag;

    explicit LinkButton(QWidget *parent = nullptr);
    ~LinkButton() override;

    /// The tracking area installed last, or null.
    [[nodiscard]] const TrackingAreaPtr &trackingArea() const { return m_trackingArea; }

    void resetCursorRects() override;
    void mouseEntered(QEvent *event) override;
    void mouseExited(QEvent *event) override;
    void updateTrackingAreas() override;

private:
    void rebuildTrackingArea();

    TrackingAreaPtr m_trackingArea;
};

} // namespace purgo
