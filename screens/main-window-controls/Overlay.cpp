/*
 * Dims a host view and cuts soft-edged holes in the dimming around chosen controls, until a key or
 * a notification closes it. The controller creates the view when first needed, lays it over the
 * host, and follows the sizes of host and window through event filters. Hole rectangles are stored
 * by key in bottom-up coordinates and are turned to Qt's top-down ones only while painting.
 * Closing takes the view off its host but keeps it, with its rectangles, for the next showing.
 */
#include "screens/main-window-controls/Overlay.h"

#include "screens/main-window-controls/FrameSettableOverlayView.h"
#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

namespace purgo {

// ---------------------------------------------------------------------------------------------
// OverlayView

OverlayView::OverlayView(QWidget *parent) : QWidget(parent)
{
    // Without a focus policy the view wouldn't take part in normal focus handling; its closing
    // keys arrive only while it has the focus.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void OverlayView::setRect(const QRectF &rect, const QString &key)
{
    // A key is stored once: setting it again replaces the rectangle in its old place. No repaint
    // is asked for here; the controller does that.
    for (auto &[own, stored] : m_rects) {
        if (own == key) {
            stored = rect;
            return;
        }
    }
    m_rects.append({key, rect});
}

QRectF OverlayView::rectForKey(const QString &key) const
{
    for (const auto &[own, stored] : m_rects)
        if (own == key)
            return stored;
    // An unknown key gives a null rectangle, which can't be told from a null one stored under that
    // key.
    return {};
}

bool OverlayView::shouldHighlightRectForKey(const QString &key) const
{
    static_cast<void>(key);
    return true;
}

QRectF OverlayView::getBiggerRectFrom(const QRectF &rect, double radius)
{
    return {rect.x() - radius, rect.y() - radius, rect.width() + 2 * radius, rect.height() + 2 * radius};
}

// Trims each side that comes nearer than `minOffset` to the border and leaves the other sides
// where they are. With offset 4 in a 400 x 300 view, (-5, 10, 50, 20) becomes (4, 10, 41, 20): the
// right edge stays at 45. A rectangle wholly outside ends with a width or height of 0. A view
// without any size yet returns the rectangle untouched.
QRectF OverlayView::safeRectWithRect(const QRectF &rect, const QSizeF &viewSize, double minOffset)
{
    if (viewSize.width() == 0 && viewSize.height() == 0)
        return rect;
    double x = rect.x();
    double y = rect.y();
    double width = rect.width();
    double height = rect.height();
    if (x < minOffset) {
        width -= minOffset - x;
        x = minOffset;
    }
    if (y < minOffset) {
        height -= minOffset - y;
        y = minOffset;
    }
    if (const double above = viewSize.height() - y - height; above < minOffset)
        height -= minOffset - above;
    if (const double right = viewSize.width() - x - width; right < minOffset)
        width -= minOffset - right;
    return {x, y, std::max(width, 0.0), std::max(height, 0.0)};
}

QRectF OverlayView::holeRect(const QRectF &rect, const QSizeF &viewSize, double minOffset)
{
    // Growing comes before trimming, so the added margin can't push the hole over the border.
    return safeRectWithRect(getBiggerRectFrom(rect, holeGrowth), viewSize, minOffset);
}

// Its own inverse: in a height of 300, y = 10 with height 20 becomes 270, and 270 becomes 10
// again.
QRectF OverlayView::flipped(const QRectF &rect, double height)
{
    return {rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height()};
}

bool OverlayView::isClosingKey(const QString &characters, bool isAutoRepeat)
{
    // A key held down from before the overlay appeared must not close it, so repeats don't count.
    if (isAutoRepeat || characters.size() != 1)
        return false;
    // Return, Escape, Space and the right arrow.
    const char16_t character = characters.at(0).unicode();
    return character == 13 || character == 27 || character == 32 || character == rightArrowCharacter;
}

QString OverlayView::characters(const QKeyEvent &event)
{
    // Qt delivers arrow keys without text, so they get characters of their own to pass through the
    // same one-character path as typed keys.
    if (event.key() == Qt::Key_Right && event.text().isEmpty())
        return QString(QChar(rightArrowCharacter));
    if (event.key() == Qt::Key_Left && event.text().isEmpty())
        return QString(QChar(leftArrowCharacter));
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return event.text().isEmpty() ? QStringLiteral("\r") : event.text();
    if (event.key() == Qt::Key_Escape && event.text().isEmpty())
        return QString(QChar(27));
    return event.text();
}

void OverlayView::drawOverlay(QPainter &painter)
{
    painter.fillRect(rect(), AppColors::overlayBackgroundColor());
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1.5, 1.5, width() - 2, height() - 2));
    // Holes come last, so they cut through the dimming and the white frame alike.
    for (const auto &[key, stored] : m_rects) {
        if (shouldHighlightRectForKey(key) && stored.height() != 0)
            drawTransparentRectWithDefaultMinOffsetFromBorder(painter, stored);
    }
}

void OverlayView::drawTransparentRectWithDefaultMinOffsetFromBorder(QPainter &painter, const QRectF &rect) const
{
    const QSizeF viewSize(width(), height());
    const QRectF hole = flipped(holeRect(rect, viewSize), viewSize.height());
    // Trimming can leave nothing of a rectangle near or beyond the border.
    if (hole.isEmpty())
        return;
    // The hole erases the layer fully inside and fades out over the soft edge.
    painter.save();
    // This mode takes away what is already painted in proportion to the source's alpha; the
    // source's colour doesn't matter.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(Qt::NoPen);
    const int steps = int(holeSoftEdge);
    // Nested shapes shrink by a point per step while their alpha rises, and their effects
    // multiply. For a soft edge of 4 the insets are 2, 1, 0, -1 and the alphas 51, 102, 153, 204,
    // so about 80, 48, 19 and 4 percent of the dimming remain from the outside in. The core then
    // clears the rest.
    for (int step = 0; step < steps; ++step) {
        const double inset = holeSoftEdge / 2 - step;
        QPainterPath path;
        path.addRoundedRect(hole.adjusted(-inset, -inset, inset, inset), holeCornerRadius, holeCornerRadius);
        painter.fillPath(path, QColor(0, 0, 0, 255 * (step + 1) / (steps + 1)));
    }
    QPainterPath core;
    const double half = holeSoftEdge / 2;
    core.addRoundedRect(hole.adjusted(half, half, -half, -half), holeCornerRadius, holeCornerRadius);
    painter.fillPath(core, Qt::black);
    painter.restore();
}

void OverlayView::paintEvent(QPaintEvent *event)
{
    static_cast<void>(event);
    // The dimming and its holes are made in a layer of their own: erasing there lets the content
    // underneath show through when the layer is laid over it.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels, so the frame and the soft edges stay sharp on high-resolution
    // screens.
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn onto the widget.
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        drawOverlay(painter);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), layer);
}

void OverlayView::keyPressEvent(QKeyEvent *event)
{
    // With key handling off, the base class ignores the key and Qt offers it to the parent.
    if (!m_shouldKeyEventsBeHandled) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted before it is looked at: keys that don't close the overlay mustn't reach the covered
    // content either.
    event->accept();
    const QString typed = characters(*event);
    if (event->isAutoRepeat() || typed.size() != 1)
        return;
    keyPressedWithCharacter(typed.at(0).unicode());
}

void OverlayView::keyPressedWithCharacter(char16_t character)
{
    // The delegate may drop the overlay's controller during this call, so nothing of the view is
    // used afterwards.
    if (isClosingKey(QString(QChar(character)), false) && m_delegate)
        m_delegate->overlayViewMustBeClosed(*this);
}

void OverlayView::wheelEvent(QWheelEvent *event)
{
    // Keeps the content below from scrolling away from under its holes.
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// OverlayVC

OverlayVC::OverlayVC()
{
    // The block runs on the main queue, possibly after the controller has gone; the guarded
    // pointer is null by then.
    m_closeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        closeOverlayNotification(), {},
        [guard = QPointer<OverlayVC>(this)](const platform::Notification &) {
            if (guard)
                guard->removeOverlayViewFromSuperview();
        },
        platform::DispatchQueue::main());
}

OverlayVC::~OverlayVC()
{
    m_closeObserver.reset();
    if (m_host)
        m_host->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    // Later: the overlay may go from inside its own view's key or click (a delegate that drops it
    // once it closed).
    if (m_view) {
        // The delegate is cleared first, because the view lives on until the event loop deletes it
        // and mustn't call back into a destroyed controller.
        m_view->setDelegate(nullptr);
        m_view->hide();
        m_view->setParent(nullptr);
        m_view->deleteLater();
    }
}

void OverlayVC::postCloseOverlayNotification()
{
    platform::NotificationCenter::defaultCenter().post(closeOverlayNotification());
}

OverlayView *OverlayVC::view()
{
    // Created on first use, so rectangles can be set before the overlay is shown.
    if (!m_view) {
        m_view = viewFactoryMethod();
        m_view->setDelegate(this);
    }
    return m_view;
}

OverlayView *OverlayVC::viewFactoryMethod()
{
    return new OverlayView;
}

bool OverlayVC::canBeShownOnView(QWidget *view) const
{
    // A window that already has a sheet refuses the overlay, as does a null view.
    return view && !tq_hasAnySheet(view->window());
}

void OverlayVC::showOverlayOnView(QWidget *target, bool animated)
{
    if (!canBeShownOnView(target))
        return;
    overlayViewWillAppear();
    OverlayView *overlay = view();
    auto *opacity = new QGraphicsOpacityEffect(overlay);
    // Set before `show`, so an animated overlay starts invisible. `setGraphicsEffect` deletes the
    // effect of the previous showing.
    opacity->setOpacity(animated ? 0.0 : 1.0);
    overlay->setGraphicsEffect(opacity);
    overlay->setParent(target);
    overlay->setGeometry(target->rect());
    overlay->raise();
    overlay->show();

    // Shown again on another host, the overlay must stop following the old host and window.
    if (m_host)
        m_host->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    m_host = target;
    m_window = target->window();
    m_host->installEventFilter(this);
    // When the target is the window itself, one filter serves both roles.
    if (m_window != m_host)
        m_window->installEventFilter(this);

    overlayViewDidAppear();
    // Queued, so the fade starts only after this call has returned to the event loop.
    if (animated)
        QMetaObject::invokeMethod(this, &OverlayVC::animateIt, Qt::QueuedConnection);
    overlay->setFocus(Qt::OtherFocusReason);
}

void OverlayVC::animateIt()
{
    // The overlay may have been closed between the queueing and this call.
    if (!m_view || !m_isVisibleForUser)
        return;
    if (m_delegate)
        m_delegate->overlayVCWillBeShown(*this);
    auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(m_view->graphicsEffect());
    if (!opacity)
        return;
    // Owned by the effect, the animation goes with it if a new showing replaces the effect. No
    // start value is set, so it runs from the current opacity.
    auto *fade = new QPropertyAnimation(opacity, "opacity", opacity);
    fade->setDuration(fadeInMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, opacity, [opacity] { opacity->setOpacity(1.0); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void OverlayVC::removeOverlayViewFromSuperview()
{
    // A view without a parent isn't showing, which makes a second close harmless and keeps the
    // delegate from hearing of it twice.
    if (!m_view || !m_view->parentWidget())
        return;
    overlayViewWillDisappear();
    if (m_host)
        m_host->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    m_view->hide();
    m_view->setParent(nullptr);
    m_host = nullptr;
    m_window = nullptr;
    // Comes last, with the state already cleared, because the delegate may delete this controller
    // or show the overlay again.
    if (m_delegate)
        m_delegate->overlayVCWasClosed(*this);
}

void OverlayVC::setRect(const QRectF &rect, const QString &key)
{
    // An empty rectangle is ignored and doesn't clear the key: the earlier hole stays.
    if (rect.width() == 0 || rect.height() == 0)
        return;
    view()->setRect(rect, key);
    view()->update();
}

void OverlayVC::setViewRect(QWidget *target, const QString &key)
{
    if (!target)
        return;
    // Measured against the overlay's present position and height, so the overlay has to lie on its
    // host already for the hole to match.
    setRect(bottomUpBoundsOf(target, view()), key);
}

void OverlayVC::removeAllRectValues()
{
    // Doesn't create a view just to clear it.
    if (m_view) {
        m_view->removeAllRectValues();
        m_view->update();
    }
}

void OverlayVC::overlayViewMustBeClosed(OverlayView &view)
{
    static_cast<void>(view);
    removeOverlayViewFromSuperview();
}

bool OverlayVC::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The overlay takes its new size before `screenDidResize` runs, which matters when host
        // and window are the same widget.
        if (watched == m_host && m_view)
            m_view->setGeometry(m_host->rect());
        if (watched == m_window) {
            screenDidResize();
            // The window lays its content out after this event: the holes follow once more then.
            if (!m_resizeFollowUpPending) {
                // A burst of resize events shares one follow-up; the flag is cleared before the
                // work, so a resize during it can queue another.
                m_resizeFollowUpPending = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_resizeFollowUpPending = false;
                        if (m_window)
                            screenDidResize();
                    },
                    Qt::QueuedConnection);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace purgo
