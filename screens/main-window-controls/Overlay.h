#pragma once

#include "platform/NotificationCenter.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <utility>

namespace purgo {

class OverlayView;
class OverlayVC;

class OverlayViewDelegate
{
public:
    virtual ~OverlayViewDelegate() = default;
    virtual void overlayViewMustBeClosed(OverlayView &view) = 0;
};

class OverlayVCDelegate
{
public:
    virtual ~OverlayVCDelegate() = default;
    /// The fade-in starts (animated showing only).
    virtual void overlayVCWillBeShown(OverlayVC &overlay) = 0;
    virtual void overlayVCWasClosed(OverlayVC &overlay) = 0;
};

/// The dimming layer with soft-edged holes at chosen rectangles. Hole rectangles are kept in
/// bottom-up coordinates (origin at the lower-left corner, as the overlays compute them) and
/// flipped only when drawn. Return, Escape, Space and the right arrow ask the delegate to close;
/// held-down keys and keys that type several characters do nothing; the wheel does not reach the
/// content underneath. While key handling is off, keys go on to the enclosing views.
class OverlayView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double defaultMinOffestFromBorder = 5.0;
    static constexpr double holeGrowth = 6.0;
    static constexpr double holeCornerRadius = 6.0;
    static constexpr double holeSoftEdge = 5.0;
    /// The arrow function keys' characters.
    static constexpr char16_t leftArrowCharacter = 0xF702;
    static constexpr char16_t rightArrowCharacter = 0xF703;

    explicit OverlayView(QWidget *parent = nullptr);

    [[nodiscard]] OverlayViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(OverlayViewDelegate *delegate) { m_delegate = delegate; }
    [[nodiscard]] bool shouldKeyEventsBeHandled() const { return m_shouldKeyEventsBeHandled; }
    void setShouldKeyEventsBeHandled(bool handled) { m_shouldKeyEventsBeHandled = handled; }

    /// Stores (or replaces) the hole of `key`, bottom-up.
    virtual void setRect(const QRectF &rect, const QString &key);
    /// The stored rectangle, or the zero rectangle.
    [[nodiscard]] QRectF rectForKey(const QString &key) const;
    void removeAllRectValues() { m_rects.clear(); }
    [[nodiscard]] const QList<std::pair<QString, QRectF>> &rectsToHighlight() const { return m_rects; }
    /// Subclasses may leave keys out; the base cuts every one.
    [[nodiscard]] virtual bool shouldHighlightRectForKey(const QString &key) const;

    /// `rect` grown by `radius` on every side.
    [[nodiscard]] static QRectF getBiggerRectFrom(const QRectF &rect, double radius);
    /// `rect` kept at least `minOffset` inside a view of `viewSize` (bottom-up); unchanged for a
    /// view of size zero; a negative width or height becomes 0.
    [[nodiscard]] static QRectF safeRectWithRect(const QRectF &rect, const QSizeF &viewSize, double minOffset);
    /// The hole drawn for a stored rectangle: grown, then clamped (bottom-up).
    [[nodiscard]] static QRectF holeRect(const QRectF &rect, const QSizeF &viewSize,
                                         double minOffset = defaultMinOffestFromBorder);
    /// A bottom-up rectangle in the widget's top-down coordinates of a view `height` tall.
    [[nodiscard]] static QRectF flipped(const QRectF &rect, double height);
    /// Whether a key press closes the overlay: one typed character among Return, Escape, Space and
    /// the right arrow, not repeated.
    [[nodiscard]] static bool isClosingKey(const QString &characters, bool isAutoRepeat);
    /// The characters a key event types, the arrows as their function-key characters.
    [[nodiscard]] static QString characters(const QKeyEvent &event);

protected:
    /// One typed, not repeated character while key handling is on: Return, Escape, Space and the
    /// right arrow ask the delegate to close; other characters do nothing.
    virtual void keyPressedWithCharacter(char16_t character);
    /// Draws the dimming into `painter` (the overlay's own layer, top-down): the fill, the white
    /// frame and the holes of the stored rectangles that may be cut out.
    virtual void drawOverlay(QPainter &painter);
    /// Erases one hole for `rect` (bottom-up): grown, kept inside the view, rounded, soft-edged.
    void drawTransparentRectWithDefaultMinOffsetFromBorder(QPainter &painter, const QRectF &rect) const;

    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    OverlayViewDelegate *m_delegate = nullptr;
    bool m_shouldKeyEventsBeHandled = true;
    QList<std::pair<QString, QRectF>> m_rects;
};

/// Shows an overlay over a view and closes it on a key, on "OVL:closeOverlayNotification" (from
/// anywhere, for every open overlay) or when asked. Subclasses give their view and recompute their
/// holes in `resetOverlayKeyFrames`, which runs after showing and when the overlay's window is
/// resized.
///
///     auto overlay = std::make_unique<OverlayVC>();
///     overlay->setViewRect(removeButton, QStringLiteral("remove"));
///     overlay->showOverlayOnView(window->centralWidget(), true);
///     OverlayVC::postCloseOverlayNotification();   // closes every overlay
class OverlayVC : public QObject, public OverlayViewDelegate
{
    Q_OBJECT

public:
    static constexpr int fadeInMs = 500;

    OverlayVC();
    ~OverlayVC() override;

    [[nodiscard]] static QString closeOverlayNotification() { return QStringLiteral("OVL:closeOverlayNotification"); }
    static void postCloseOverlayNotification();

    /// Made on first use by `viewFactoryMethod`.
    [[nodiscard]] OverlayView *view();
    [[nodiscard]] OverlayVCDelegate *delegate() const { return m_delegate; }
    /// Not owned; must outlive the overlay or be reset.
    void setDelegate(OverlayVCDelegate *delegate) { m_delegate = delegate; }
    [[nodiscard]] bool isVisibleForUser() const { return m_isVisibleForUser; }

    /// Over `view`, unless its window shows a sheet; fades in when `animated`.
    virtual void showOverlayOnView(QWidget *view, bool animated);
    /// The animated form.
    virtual void showOverlayOnView(QWidget *view) { showOverlayOnView(view, true); }
    void removeOverlayViewFromSuperview();

    /// Stores a hole (bottom-up, in the overlay view's coordinates) unless it is empty.
    void setRect(const QRectF &rect, const QString &key);
    /// The view's bounds as a hole; nothing for no view.
    void setViewRect(QWidget *view, const QString &key);
    void removeAllRectValues();

    void overlayViewMustBeClosed(OverlayView &view) override;

protected:
    [[nodiscard]] virtual OverlayView *viewFactoryMethod();
    /// No overlay over a window that shows a sheet.
    [[nodiscard]] virtual bool canBeShownOnView(QWidget *view) const;
    virtual void overlayViewWillAppear() { m_isVisibleForUser = true; }
    virtual void overlayViewDidAppear() { resetOverlayKeyFrames(); }
    /// The overlay's window resized: the holes follow at once and again once the window has laid
    /// its content out.
    virtual void screenDidResize() { resetOverlayKeyFrames(); }
    /// The base forgets every hole; subclasses compute theirs.
    virtual void resetOverlayKeyFrames() { removeAllRectValues(); }
    virtual void overlayViewWillDisappear() { m_isVisibleForUser = false; }
    virtual void animateIt();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<OverlayView> m_view;
    OverlayVCDelegate *m_delegate = nullptr;
    bool m_isVisibleForUser = false;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_window;
    bool m_resizeFollowUpPending = false;
    platform::ObserverToken m_closeObserver;
};

} // namespace purgo
