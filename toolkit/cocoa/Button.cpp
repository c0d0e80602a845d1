/*
 * Implements a push or toggle button on top of View, with the cell drawing the image and title. Qt
 * mouse events go through mouseDown, mouseDragged and mouseUp, and a completed press ends in
 * performClick, as do Space, the key equivalent and the accessibility press. Pointer moves also
 * feed the tracking areas and cursor rectangles. The highlight and toggle state choose between the
 * ordinary and alternate title and image when drawing. The cell holds copies of the title and
 * enabled state, so the setters update both sides.
 */
#include "toolkit/cocoa/Button.h"

#include "toolkit/cocoa/ColourAttribute.h"

#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/TrackingArea.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "platform/animation/Layer.h"
#include "platform/animation/LayerPainter.h"
#include "platform/animation/MediaTiming.h"

#include <QtGui/QCursor>
#include <QtGui/QEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsDropShadowEffect>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {
/// How deep Tab is in passing disabled buttons over: a window of disabled buttons only ends it.
int buttonTabSkipDepth = 0;
/// Set on a button while it holds the keyboard the keyboard gave it (Tab, a shortcut, the code).
constexpr const char *kButtonKeyboardReached = "purgoKeyboardReached";
} // namespace

Button::Button(QWidget *parent) : View(parent), m_cell(std::make_unique<ButtonCell>())
{
    // Moves must arrive with no button held too, because tracking areas and cursor rectangles are
    // evaluated from them.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    // The keyboard reaches an enabled button with Tab (a click leaves the keyboard where it
    // was), and Space presses the one that has it; a disabled one is passed over. A subclass that
    // sets a focus policy of its own keeps it.
    setFocusPolicy(Qt::TabFocus);
}

Button::~Button() = default;

QString Button::title() const
{
    return m_title;
}

void Button::setTitle(const QString &title)
{
    m_title = title;
    // Replaces the whole attributed title, so runs set through an earlier setAttributedTitle are
    // gone.
    m_attributedTitle = AttributedString{title, {}};
    m_cell->setAttributedTitle(m_attributedTitle);
    updateGeometry();
    update();
}

void Button::setAttributedTitle(const AttributedString &title)
{
    m_title = title.string;
    m_attributedTitle = title;
    m_cell->setAttributedTitle(title);
    updateGeometry();
    update();
}

void Button::setAttributedAlternateTitle(const AttributedString &title)
{
    m_attributedAlternateTitle = title;
    update();
}

void Button::setAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    update();
}

void Button::setImage(const QImage &image)
{
    m_image = image;
    updateGeometry();
    update();
}

void Button::setAlternateImage(const QImage &image)
{
    m_alternateImage = image;
    update();
}

void Button::setImagePosition(ImagePosition position)
{
    m_imagePosition = position;
    updateGeometry();
    update();
}

void Button::setEnabled(bool enabled)
{
    m_controlEnabled = enabled;
    // The button's own flag gates presses, while the cell's copy decides the dimmed look in
    // drawing; the two must change together.
    m_cell->setEnabled(enabled);
    if (!enabled)
        setHighlighted(false);
    update();
}



bool Button::isHiddenOrHasHiddenAncestor() const
{
    for (const QWidget *w = this; w; w = w->parentWidget()) {
        // The walk ends at the nearest window, whose own hidden flag counts just when the button
        // is that window. A button in a hidden window, with no hidden view in between, therefore
        // gives false.
        if (w->isWindow())
            return w == this && isHidden();
        if (w->isHidden())
            return true;
    }
    return false;
}

void Button::setAlphaValue(double alpha)
{
    m_alphaValue = std::clamp(alpha, 0.0, 1.0);
    update();
}

void Button::setShadow(const std::optional<Shadow> &shadow)
{
    m_shadow = shadow;
    if (!shadow) {
        // Qt deletes the installed effect when it is replaced or set to null, so no pointer to it
        // is kept.
        setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsDropShadowEffect; // owned by the button from here
    effect->setColor(shadow->color);
    effect->setOffset(shadow->offset);
    effect->setBlurRadius(shadow->blurRadius);
    setGraphicsEffect(effect);
}

void Button::setCell(std::unique_ptr<ButtonCell> cell)
{
    if (!cell)
        cell = std::make_unique<ButtonCell>();
    // A new cell knows nothing of the button, so the enabled state and title are handed over
    // before it is installed. Other settings of the old cell are lost with it. Null gives a plain
    // cell, which lets the other methods use m_cell without a check.
    cell->setEnabled(m_controlEnabled);
    cell->setAttributedTitle(m_attributedTitle);
    m_cell = std::move(cell);
    update();
}

void Button::setWantsLayer(bool wants)
{
    if (wants == wantsLayer())
        return;
    m_layer = wants ? platform::Layer::create() : nullptr;
    // A new layer needs the current size at once, since a resize event may not follow.
    syncLayerFrame();
    update();
}

void Button::syncLayerFrame()
{
    if (m_layer)
        m_layer->setFrame(QRectF(QPointF(0, 0), QSizeF(size())));
}

void Button::setState(int state)
{
    m_state = state;
    update();
}

void Button::setToggle(bool toggle)
{
    m_toggle = toggle;
    update();
}

void Button::performClick()
{
    // The state flips before the signal, so listeners read the new value. Any state other than on,
    // mixed included, turns on. Enabled is not checked here; the callers in this class do that
    // first.
    if (m_toggle)
        setState(m_state == ControlStateValue::on ? ControlStateValue::off : ControlStateValue::on);
    emit activated();
}

bool Button::performKeyEquivalent(QKeyEvent *event)
{
    if (!event || m_keyEquivalent.isEmpty() || !m_controlEnabled)
        return false;
    // The whole combination must match: with Ctrl+S as the equivalent, Ctrl+Shift+S is left for
    // others.
    if (QKeySequence(event->keyCombination()) != m_keyEquivalent)
        return false;
    performClick();
    return true;
}

bool Button::accessibilityPerformPress()
{
    if (!m_controlEnabled)
        return false;
    performClick();
    return true;
}

void Button::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void Button::mouseDown(QMouseEvent *)
{
    if (!m_controlEnabled)
        return;
    m_tracking = true;
    setHighlighted(true);
}

void Button::mouseDragged(QMouseEvent *event)
{
    // While the press lasts, leaving the button takes the highlight away and coming back restores
    // it.
    if (m_tracking && event)
        setHighlighted(rect().contains(event->position().toPoint()));
}

void Button::mouseUp(QMouseEvent *event)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    // A call without an event counts as a release inside the button.
    const bool inside = !event || rect().contains(event->position().toPoint());
    // Tracking and highlight are cleared before the click, so listeners find the button at rest.
    // Enabled is tested again because the button may have been disabled during the press.
    setHighlighted(false);
    if (inside && m_controlEnabled)
        performClick();
}

void Button::mouseEntered(QEvent *) {}

void Button::mouseExited(QEvent *) {}

void Button::windowDidResignKey(QWidget *) {}

void Button::setVisible(bool visible)
{
    const bool wasHidden = isHidden();
    View::setVisible(visible);
    // isHidden reads the button's own flag, so a repeated setVisible(true) does not run the hook
    // again.
    if (wasHidden && !isHidden()) {
        invalidateCursorRects();
        viewDidUnhide();
    }
}

// ---- cursor rectangles ------------------------------------------------------------------------

void Button::addCursorRect(const QRectF &rect, Qt::CursorShape cursor)
{
    m_cursorRects.append({rect, cursor});
}

void Button::discardCursorRects()
{
    m_cursorRects.clear();
}

void Button::invalidateCursorRects()
{
    // The old rectangles go first, so that those added by resetCursorRects do not pile up on them.
    discardCursorRects();
    resetCursorRects();
    std::optional<QPointF> pointer;
    // With the pointer elsewhere no position is passed, and a rectangle counts just when it covers
    // the whole button.
    if (underMouse())
        pointer = mapFromGlobal(QCursor::pos());
    applyCursor(pointer);
}

void Button::applyCursor(const std::optional<QPointF> &pointer)
{
    // The last rectangle under the pointer wins; one covering the whole button sets its cursor
    // whatever the pointer does.
    std::optional<Qt::CursorShape> shape;
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    for (const CursorRect &r : m_cursorRects) {
        if ((pointer && r.rect.contains(*pointer)) || r.rect.contains(bounds))
            shape = r.cursor;
    }
    if (shape)
        setCursor(*shape);
    else
        unsetCursor();
}

// ---- tracking areas ---------------------------------------------------------------------------

void Button::addTrackingArea(const TrackingAreaPtr &area)
{
    // An area listed twice would be evaluated twice on each move, so duplicates are dropped.
    if (area && !m_trackingAreas.contains(area))
        m_trackingAreas.append(area);
}

void Button::removeTrackingArea(const TrackingAreaPtr &area)
{
    m_trackingAreas.removeAll(area);
}

bool Button::isAreaActive(const TrackingArea &area) const
{
    return area.isActive(this);
}

void Button::evaluateTrackingAreas(QEvent *event, const std::optional<QPointF> &pointer)
{
    // Copies: a handler may replace the areas.
    const QList<TrackingAreaPtr> areas = m_trackingAreas;
    for (const TrackingAreaPtr &area : areas) {
        if (!(area->options() & TrackingAreaOption::mouseEnteredAndExited))
            continue;
        const bool inside = pointer && area->rect().contains(*pointer);
        if (inside == area->m_inside)
            continue;
        // An inactive area ignores the entry without marking it, so a later move can still report
        // it once the area is active. Leaving is reported even when the area has become inactive,
        // which keeps entries and exits paired.
        if (inside && !isAreaActive(*area))
            continue;
        // Updated before the call, so that a handler which causes another evaluation does not get
        // the same crossing twice.
        area->m_inside = inside;
        if (inside)
            mouseEntered(event);
        else
            mouseExited(event);
    }
}

// ---- size -------------------------------------------------------------------------------------

QSizeF Button::attributedStringSize(const AttributedString &text, const QFont &defaultFont)
{
    StyledTextLayout layout(text, defaultFont);
    layout.layout(0);
    return layout.size();
}

QSizeF Button::intrinsicContentSize() const
{
    // Measures the title as it would be drawn now, so the alternate title counts while the button
    // is highlighted or toggled on.
    QSizeF size = attributedStringSize(titleToDraw(), font());
    size.setWidth(size.width() + 4.0);
    if (m_image.isNull())
        return size;
    // The size in points, not pixels: an image of 32 pixels with a device pixel ratio of 2 counts
    // as 16.
    const QSizeF image = m_image.deviceIndependentSize();
    switch (m_imagePosition) {
    case ImagePosition::noImage:
        return size;
    case ImagePosition::imageOnly:
        return image;
    case ImagePosition::imageBelow:
    case ImagePosition::imageAbove:
        return {std::max(size.width(), image.width()), size.height() + image.height()};
    case ImagePosition::imageOverlaps:
        return {std::max(size.width(), image.width()), std::max(size.height(), image.height())};
    case ImagePosition::imageLeft:
    case ImagePosition::imageRight:
    case ImagePosition::imageLeading:
    case ImagePosition::imageTrailing:
        // Side by side the widths add and the taller part sets the height: a title 40 × 16,
        // widened to 44, and a 20 × 20 image need 64 × 20. Stacked, the same parts need 44 × 36.
        return {size.width() + image.width(), std::max(size.height(), image.height())};
    }
    return size;
}

QSize Button::sizeHint() const
{
    const QSizeF size = intrinsicContentSize();
    // Rounded up, since cutting 44.2 to 44 would leave the title short of room.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// ---- drawing ----------------------------------------------------------------------------------

AttributedString Button::titleToDraw() const
{
    const bool alternate = m_highlighted || (m_toggle && m_state == ControlStateValue::on);
    AttributedString title = alternate && !m_attributedAlternateTitle.string.isEmpty()
        ? m_attributedAlternateTitle
        : m_attributedTitle;
    // The button's alignment and line breaking fill in for a title without a paragraph style at
    // its start; a title that brings one keeps it.
    if (!paragraphStyleAt(title, 0)) {
        ParagraphStyle style;
        style.alignment = m_alignment;
        style.lineBreakMode = m_lineBreakMode;
        title.runs.prepend({0, title.string.size(), {{TextAttribute::paragraphStyle, QVariant::fromValue(style)}}});
    }
    if (!m_cell->isEnabled()) {
        // The disabled look: every colour at half its opacity.
        QColor plain = palette().color(QPalette::ButtonText);
        plain.setAlphaF(plain.alphaF() * 0.5f);
        // Works on the local copy, so the stored title keeps its full colours for when the button
        // is enabled again. A run at opacity 0.8 is drawn at 0.4, and a run without a colour of
        // its own is left alone.
        for (AttributedString::Run &run : title.runs) {
            if (const auto colour = resolvedColourAttribute(run.attributes.value(TextAttribute::foregroundColor))) {
                QColor dimmed = *colour;
                dimmed.setAlphaF(dimmed.alphaF() * 0.5f);
                run.attributes.insert(TextAttribute::foregroundColor, dimmed);
            }
        }
        // Added after the loop because this colour is already halved; inside it, the opacity would
        // drop to a quarter.
        title.runs.prepend({0, title.string.size(), {{TextAttribute::foregroundColor, plain}}});
    }
    return title;
}

void Button::drawRect(QPainter &painter, const QRectF &)
{
    painter.save();
    // Multiplied rather than set, so an opacity the caller put on the painter still counts: 0.5
    // with an alpha of 0.5 gives 0.25.
    painter.setOpacity(painter.opacity() * m_alphaValue);
    // The layer is painted first and so lies beneath the image and title.
    if (m_layer)
        platform::LayerPainter::paint(painter, *m_layer, platform::currentMediaTime());

    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    const bool alternate = m_highlighted || (m_toggle && m_state == ControlStateValue::on);
    const QImage &image = alternate && !m_alternateImage.isNull() ? m_alternateImage : m_image;
    QRectF titleFrame = bounds;
    QRectF imageFrame;
    const bool hasImage = !image.isNull() && m_imagePosition != ImagePosition::noImage;
    if (hasImage) {
        const QSizeF imageSize = image.deviceIndependentSize();
        // An image larger than the button is held to its bounds. A 60 wide image at the left of a
        // 50 wide button takes all 50 and leaves the title a width of 0, not a negative one.
        const double w = std::min(imageSize.width(), bounds.width());
        const double h = std::min(imageSize.height(), bounds.height());
        switch (m_imagePosition) {
        case ImagePosition::noImage:
            break;
        case ImagePosition::imageOnly:
        case ImagePosition::imageOverlaps:
            imageFrame = bounds;
            break;
        case ImagePosition::imageLeft:
        case ImagePosition::imageLeading:
            imageFrame = QRectF(0, 0, w, bounds.height());
            // setLeft moves one edge and keeps the other: in a 100 wide button with a 20 wide
            // image, the title gets 20 to 100.
            titleFrame.setLeft(w);
            break;
        case ImagePosition::imageRight:
        case ImagePosition::imageTrailing:
            imageFrame = QRectF(bounds.width() - w, 0, w, bounds.height());
            titleFrame.setRight(bounds.width() - w);
            break;
        case ImagePosition::imageAbove:
            imageFrame = QRectF(0, 0, bounds.width(), h);
            titleFrame.setTop(h);
            break;
        case ImagePosition::imageBelow:
            imageFrame = QRectF(0, bounds.height() - h, bounds.width(), h);
            titleFrame.setBottom(bounds.height() - h);
            break;
        }
        // An inner save keeps the halved opacity to the image; titleToDraw dims the title's
        // colours itself, and both together would dim it twice.
        painter.save();
        if (!m_cell->isEnabled() && m_cell->imageDimsWhenDisabled())
            painter.setOpacity(painter.opacity() * 0.5);
        m_cell->drawImage(&painter, image, imageFrame, this);
        painter.restore();
    }
    if (m_imagePosition != ImagePosition::imageOnly && !m_attributedTitle.string.isEmpty())
        m_cell->drawTitle(&painter, titleToDraw(), titleFrame, this);
    painter.restore();
}

// ---- Qt events --------------------------------------------------------------------------------

void Button::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        View::mousePressEvent(event);
        return;
    }
    event->accept();
    mouseDown(event);
}

void Button::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        View::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    mouseUp(event);
}

void Button::mouseMoveEvent(QMouseEvent *event)
{
    // A move event has no button of its own, so the held buttons tell a drag from a hover.
    // Tracking areas and the cursor are kept up to date during a drag as well.
    if (event->buttons() & Qt::LeftButton)
        mouseDragged(event);
    evaluateTrackingAreas(event, event->position());
    applyCursor(event->position());
    event->accept();
}

void Button::enterEvent(QEnterEvent *event)
{
    View::enterEvent(event);
    evaluateTrackingAreas(event, event->position());
    applyCursor(event->position());
}

void Button::leaveEvent(QEvent *event)
{
    View::leaveEvent(event);
    // No position counts as outside every area, so each one still marked as inside gets its exit.
    evaluateTrackingAreas(event, std::nullopt);
}

void Button::resizeEvent(QResizeEvent *event)
{
    // The layer takes the new size before the base class handles the resize; the cursor rectangles
    // are rebuilt last, as whether one covers the whole button depends on that size.
    syncLayerFrame();
    View::resizeEvent(event);
    updateTrackingAreas();
    invalidateCursorRects();
}

bool Button::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        // No exit event arrives once the window is no longer key: the areas start afresh.
        for (const TrackingAreaPtr &area : std::as_const(m_trackingAreas))
            area->m_inside = false;
        windowDidResignKey(windowOf(this));
        break;
    case QEvent::Show: {
        const bool result = View::event(event);
        invalidateCursorRects();
        return result;
    }
    case QEvent::FocusIn: {
        // Tab passes a disabled button over (whatever its subclass counts as disabled).
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Passing the focus on can land on another disabled button and enter this branch again
        // before the call returns. The depth count stops that at 32 levels, where a window with
        // nothing else to focus would otherwise recurse without end.
        if (!isEnabled() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && buttonTabSkipDepth < 32) {
            ++buttonTabSkipDepth;
            focusNextPrevChild(reason == Qt::TabFocusReason);
            --buttonTabSkipDepth;
            break;
        }
        // Window activation and a closing popup hand back earlier focus, so they do not mark the
        // button as reached by the keyboard.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            setProperty(kButtonKeyboardReached, true);
        } else if (reason == Qt::ActiveWindowFocusReason && !property(kButtonKeyboardReached).toBool()) {
            // A window coming to the front gives its first control the keyboard. A button is
            // given it by the keyboard alone: the first control after it that takes it
            // otherwise (a field, a list) has it, as before buttons took Tab, or none does.
            QWidget *next = nextInFocusChain();
            // Walks the focus chain, which is a ring, past windows, widgets of other windows,
            // hidden or disabled ones, those Tab does not reach and other buttons. Coming back to
            // this button means there was no candidate, and the focus is then cleared.
            while (next && next != this
                   && (next->isWindow() || next->window() != window() || !next->isVisible() || !next->isEnabled()
                       || !(next->focusPolicy() & Qt::TabFocus) || qobject_cast<Button *>(next)))
                next = next->nextInFocusChain();
            if (next && next != this)
                next->setFocus(Qt::ActiveWindowFocusReason);
            else
                clearFocus();
        }
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The mark survives a switch to another window or a popup, so a button reached with Tab
        // keeps the keyboard when its window returns.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            setProperty(kButtonKeyboardReached, QVariant());
        break;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // Space typed on the button with the keyboard is its press, before any shortcut of the
        // window that Space stands for.
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out, so it does not count as a modifier; Shift, Ctrl and the
        // like leave Space to the base class.
        if (hasFocus() && key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Accepting the ShortcutOverride makes Qt deliver Space as a KeyPress here instead of
            // triggering a shortcut; the click waits for that second event. Repeats from a held
            // key and presses on a disabled button are swallowed without a click.
            event->accept();
            if (event->type() == QEvent::KeyPress && isEnabled() && !key->isAutoRepeat())
                performClick();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return View::event(event);
}

void setBothStatesAttributedTitle(Button &button, const AttributedString &title)
{
    button.setAttributedTitle(title);
    // With both titles equal, the text stays the same when the button is highlighted or toggled
    // on, where an ordinary title alone could give way to an older alternate one.
    button.setAttributedAlternateTitle(title);
}

} // namespace purgo
