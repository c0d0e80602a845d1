#pragma once

#include "toolkit/cocoa/Shadow.h"
#include "toolkit/cocoa/View.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>
#include <QtGui/QKeySequence>

#include <memory>
#include <optional>

class QEnterEvent;
class QKeyEvent;
class QMouseEvent;

namespace purgo {

namespace platform {
class Layer;
using LayerPtr = std::shared_ptr<Layer>;
} // namespace platform

class ButtonCell;
class TrackingArea;
using TrackingAreaPtr = std::shared_ptr<TrackingArea>;

/// Where a button's image sits relative to its title.
enum class ImagePosition : int {
    noImage = 0,
    imageOnly = 1,
    imageLeft = 2,
    imageRight = 3,
    imageBelow = 4,
    imageAbove = 5,
    imageOverlaps = 6,
    imageLeading = 7,
    imageTrailing = 8,
};

/// Control state values: what a check box or toggle shows.
namespace ControlStateValue {
inline constexpr int off = 0;
inline constexpr int on = 1;
inline constexpr int mixed = -1;
} // namespace ControlStateValue

/// A cursor shown while the pointer is over a rectangle of a view.
struct CursorRect
{
    QRectF rect;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    friend bool operator==(const CursorRect &, const CursorRect &) = default;
};

/// The platform's push button on a view: a title (plain, attributed, and attributed for the
/// pressed look), an image and a pressed image placed by `imagePosition`, a cell that draws them,
/// an enabled state of the control, a key equivalent, an alpha value, a shadow, an optional
/// backing layer painted first, cursor rectangles and tracking areas.
///
/// Events arrive as the platform's: `mouseDown` on a press, `mouseDragged` on moves while held,
/// `mouseUp` on the release (the action fires when it lands inside), `mouseEntered` and
/// `mouseExited` from the tracking areas. A disabled button (`setEnabled(false)`) ignores presses,
/// key equivalents and accessibility presses and draws its title and (when the cell says so) its
/// image dimmed. The Qt widget itself stays enabled, so subclasses decide what a press does.
///
/// Cursor rectangles are rebuilt by `resetCursorRects` whenever they are invalidated (a resize,
/// showing, `invalidateCursorRects`); tracking areas are rebuilt by `updateTrackingAreas` after a
/// resize. A window that stops being key sends no exit event (`windowDidResignKey` runs instead).
class Button : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Button)

public:
    explicit Button(QWidget *parent = nullptr);
    ~Button() override;

    // ---- titles
    [[nodiscard]] virtual QString title() const;
    /// Sets the title; the attributed title becomes the plain text.
    virtual void setTitle(const QString &title);
    [[nodiscard]] const AttributedString &attributedTitle() const { return m_attributedTitle; }
    /// Sets the attributed title; the title becomes its text.
    void setAttributedTitle(const AttributedString &title);
    [[nodiscard]] const AttributedString &attributedAlternateTitle() const { return m_attributedAlternateTitle; }
    void setAttributedAlternateTitle(const AttributedString &title);
    [[nodiscard]] TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment);
    [[nodiscard]] LineBreakMode lineBreakMode() const { return m_lineBreakMode; }

    // ---- images
    [[nodiscard]] const QImage &image() const { return m_image; }
    void setImage(const QImage &image);
    [[nodiscard]] const QImage &alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage &image);
    [[nodiscard]] ImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(ImagePosition position);

    // ---- state
    /// The control's enabled state.
    [[nodiscard]] virtual bool isEnabled() const { return m_controlEnabled; }
    virtual void setEnabled(bool enabled);
    /// The control state (off 0, on 1, mixed −1); a plain push button stays off.
    [[nodiscard]] int state() const { return m_state; }
    virtual void setState(int state);
    /// A toggle (a check box, say) flips its state at each click before its action (mixed and off
    /// become on) and shows its alternate image and title while on.
    [[nodiscard]] bool isToggle() const { return m_toggle; }
    void setToggle(bool toggle);
    /// True while a press that began on the button is held over it.
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    [[nodiscard]] bool isAccessibilityEnabled() const { return m_accessibilityEnabled; }
    void setAccessibilityEnabled(bool enabled) { m_accessibilityEnabled = enabled; }
    [[nodiscard]] const QKeySequence &keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QKeySequence &key) { m_keyEquivalent = key; }
    /// True when the button or one of its ancestors (below the window) is hidden.
    [[nodiscard]] bool isHiddenOrHasHiddenAncestor() const;

    // ---- look
    [[nodiscard]] double alphaValue() const { return m_alphaValue; }
    void setAlphaValue(double alpha);
    [[nodiscard]] const std::optional<Shadow> &shadow() const { return m_shadow; }
    /// The shadow of the whole button; none removes it.
    void setShadow(const std::optional<Shadow> &shadow);
    [[nodiscard]] ButtonCell *cell() const { return m_cell.get(); }
    /// Replaces the cell (never null: null gives a plain `ButtonCell`).
    void setCell(std::unique_ptr<ButtonCell> cell);
    [[nodiscard]] bool wantsLayer() const { return m_layer != nullptr; }
    /// Gives the button a backing layer over its bounds, painted below the image and title.
    void setWantsLayer(bool wants);
    /// The backing layer, or null.
    [[nodiscard]] const platform::LayerPtr &layer() const { return m_layer; }

    // ---- actions
    /// Sends the action, as a click does.
    void performClick();
    /// Clicks the button when `event` matches its key equivalent and it is enabled.
    virtual bool performKeyEquivalent(QKeyEvent *event);
    /// An assistive technology presses the button: false when it cannot be pressed.
    virtual bool accessibilityPerformPress();

    // ---- platform events
    virtual void mouseDown(QMouseEvent *event);
    virtual void mouseUp(QMouseEvent *event);
    virtual void mouseDragged(QMouseEvent *event);
    /// `event` may be null (a made-up crossing).
    virtual void mouseEntered(QEvent *event);
    virtual void mouseExited(QEvent *event);
    /// The button's window stopped being key; `window` is that window.
    virtual void windowDidResignKey(QWidget *window);
    /// The button was hidden and is shown again.
    virtual void viewDidUnhide() {}

    // ---- cursor rectangles
    void addCursorRect(const QRectF &rect, Qt::CursorShape cursor);
    void discardCursorRects();
    [[nodiscard]] const QList<CursorRect> &cursorRects() const { return m_cursorRects; }
    /// Fills the cursor rectangles; the base adds none.
    virtual void resetCursorRects() {}
    /// Throws the cursor rectangles away and rebuilds them now.
    void invalidateCursorRects();

    // ---- tracking areas
    void addTrackingArea(const TrackingAreaPtr &area);
    void removeTrackingArea(const TrackingAreaPtr &area);
    [[nodiscard]] const QList<TrackingAreaPtr> &trackingAreas() const { return m_trackingAreas; }
    /// Rebuilds the tracking areas after the geometry changed; the base keeps them as they are.
    virtual void updateTrackingAreas() {}

    // ---- size
    /// The size the title and image need; views lay the button out with it.
    [[nodiscard]] virtual QSizeF intrinsicContentSize() const;
    [[nodiscard]] QSize sizeHint() const override;
    /// The drawing size of a styled text (its natural size, without a width limit).
    [[nodiscard]] static QSizeF attributedStringSize(const AttributedString &text, const QFont &defaultFont);

    void setVisible(bool visible) override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

signals:
    /// The button's action: a click released inside, a key equivalent, `performClick`.
    void activated();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

    /// The title as drawn: the alternate title while highlighted (when it has one), dimmed while
    /// the cell is disabled, with the button's alignment when it has no paragraph style.
    [[nodiscard]] AttributedString titleToDraw() const;

private:
    void evaluateTrackingAreas(QEvent *event, const std::optional<QPointF> &pointer);
    [[nodiscard]] bool isAreaActive(const TrackingArea &area) const;
    void applyCursor(const std::optional<QPointF> &pointer);
    void setHighlighted(bool highlighted);
    void syncLayerFrame();

    QString m_title;
    AttributedString m_attributedTitle;
    AttributedString m_attributedAlternateTitle;
    TextAlignment m_alignment = TextAlignment::center;
    LineBreakMode m_lineBreakMode = LineBreakMode::byClipping;
    QImage m_image;
    QImage m_alternateImage;
    ImagePosition m_imagePosition = ImagePosition::imageLeft;
    bool m_controlEnabled = true;
    int m_state = 0;
    bool m_toggle = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_accessibilityEnabled = true;
    QKeySequence m_keyEquivalent;
    double m_alphaValue = 1.0;
    std::optional<Shadow> m_shadow;
    std::unique_ptr<ButtonCell> m_cell;
    platform::LayerPtr m_layer;
    QList<CursorRect> m_cursorRects;
    QList<TrackingAreaPtr> m_trackingAreas;
};

/// Gives `button` the same attributed title in both states (title and alternate title).
void setBothStatesAttributedTitle(Button &button, const AttributedString &title);

} // namespace purgo
