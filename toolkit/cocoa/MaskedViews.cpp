/*
 * Draws an image or a text twice, in two colours, with the clip changing at the frame of another
 * view. The observer is an event filter on the mask view: a change of its frame is converted to
 * the owner's coordinates and passed to the callback that `awakeFromNib` installs, which stores
 * the rectangle and asks for a redraw. `layoutView` works out the same rectangle directly, so the
 * stored one also follows the owner's own layout. `drawRect` then only reads that stored rectangle
 * and the two colours.
 */
#include "toolkit/cocoa/MaskedViews.h"

#include "toolkit/cocoa/StyledText.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace purgo {

// ---- observer ----------------------------------------------------------------------------------

TQMaskViewObserver::~TQMaskViewObserver()
{
    if (m_maskView)
        m_maskView->removeEventFilter(this);
}

// The filter comes off the old view first, so that view's later moves no longer reach this
// observer. Null just stops the following.
void TQMaskViewObserver::setMaskView(QWidget *view)
{
    if (m_maskView)
        m_maskView->removeEventFilter(this);
    m_maskView = view;
    if (view) {
        view->installEventFilter(this);
        report();
    }
}

std::optional<QRectF> TQMaskViewObserver::maskRectIn(const QWidget *maskView, const QWidget *owner)
{
    if (!maskView || !owner || !maskView->parentWidget())
        return std::nullopt;
    // `pos()` is in the coordinates of the mask's superview, so that superview maps it. Going
    // through global coordinates lets mask and owner sit in different superviews. With both in one
    // window, a mask at x 80, 50 wide, and an owner at x 100 give x -20: the mask covers the
    // owner's first 30 points.
    const QPoint origin = owner->mapFromGlobal(maskView->parentWidget()->mapToGlobal(maskView->pos()));
    return QRectF(QPointF(origin), QSizeF(maskView->size()));
}

void TQMaskViewObserver::report()
{
    if (!m_onMaskFrameChanged)
        return;
    // Without a rectangle the callback is not run, so the receiver keeps its last one.
    if (const std::optional<QRectF> rect = maskRectIn(m_maskView, m_ownerView))
        m_onMaskFrameChanged(*rect);
}

bool TQMaskViewObserver::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_maskView) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ParentChange:
            report();
            break;
        default:
            break;
        }
    }
    // The event is only watched, not consumed; the mask view still handles it itself.
    return QObject::eventFilter(watched, event);
}

// ---- drawing helpers ---------------------------------------------------------------------------

namespace {

/// `image` with every pixel in `colour`, keeping its alpha (times the colour's, so a clear colour
/// shows nothing).
QImage maskedTint(const QImage &image, const QColor &colour)
{
    QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
    // The ratio must match before painting: a 40 pixel image at ratio 2 draws 20 points wide,
    // which fills the 40 pixels only if the target has ratio 2 as well.
    tinted.setDevicePixelRatio(image.devicePixelRatio());
    tinted.fill(colour);
    QPainter painter(&tinted);
    // Keeps the fill colour but multiplies it by the image's alpha: an opaque colour under a half
    // transparent pixel comes out half transparent.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(0, 0), image);
    painter.end();
    return tinted;
}

/// Runs `draw` clipped to `bounds` without `mask` (masked false), then to `mask` (masked true).
void drawSplit(QPainter &painter, const QRectF &bounds, const QRectF &mask, const std::function<void(bool masked)> &draw)
{
    QPainterPath rest;
    // With the odd-even rule a point inside both rectangles counts as outside. Bounds from 0 to
    // 100 and a mask from 20 to 60 leave 0 to 20 and 60 to 100. An empty mask leaves the whole
    // bounds to the first pass.
    rest.setFillRule(Qt::OddEvenFill);
    rest.addRect(bounds);
    rest.addRect(mask);
    painter.save();
    painter.setClipPath(rest, Qt::IntersectClip);
    draw(false);
    painter.restore();
    // Each pass has its own save and restore because the clips intersect: on top of the first
    // clip, the second would leave nothing.
    painter.save();
    painter.setClipRect(mask, Qt::IntersectClip);
    draw(true);
    painter.restore();
}

} // namespace

// ---- image view --------------------------------------------------------------------------------

TQMaskedImageView::TQMaskedImageView(QWidget *parent) : ImageView(parent) {}

void TQMaskedImageView::setDefaultColor(const QColor &colour)
{
    m_defaultColor = colour;
    setNeedsDisplay();
}

void TQMaskedImageView::setMaskedColor(const QColor &colour)
{
    m_maskedColor = colour;
    setNeedsDisplay();
}

void TQMaskedImageView::awakeFromNib()
{
    ImageView::awakeFromNib();
    // Until this has run the observer has neither owner nor callback, so a mask view set earlier
    // is first picked up by `layoutView`.
    m_maskObserver.setOwnerView(this);
    QPointer<TQMaskedImageView> self(this);
    m_maskObserver.setOnMaskFrameChanged([self](const QRectF &rect) {
        if (!self)
            return;
        self->m_maskRect = rect;
        self->setNeedsDisplay();
    });
}

void TQMaskedImageView::layoutView()
{
    ImageView::layoutView();
    // The mask's place in this view's coordinates can change while the mask view itself stays put
    // and sends no event, so it is worked out again at layout.
    if (const std::optional<QRectF> rect = TQMaskViewObserver::maskRectIn(maskView(), this)) {
        m_maskRect = *rect;
        setNeedsDisplay();
    }
}

void TQMaskedImageView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    if (image().isNull()) {
        ImageView::drawRect(painter, dirtyRect);
        return;
    }
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    // Both tints are made afresh at each draw, so a new image or colour needs only a redraw. Each
    // is stretched over the full bounds, so the two halves line up at the mask's edge.
    const QImage inDefault = maskedTint(image(), m_defaultColor);
    const QImage inMask = maskedTint(image(), m_maskedColor);
    drawSplit(painter, bounds, m_maskRect, [&](bool masked) { painter.drawImage(bounds, masked ? inMask : inDefault); });
}

// ---- text field --------------------------------------------------------------------------------

TQMaskedTextField::TQMaskedTextField(QWidget *parent) : View(parent) {}

void TQMaskedTextField::setAttributedStringValue(const AttributedString &text)
{
    m_text = text;
    setNeedsDisplay();
}

void TQMaskedTextField::setDefaultColor(const QColor &colour)
{
    m_defaultColor = colour;
    setNeedsDisplay();
}

void TQMaskedTextField::setMaskedColor(const QColor &colour)
{
    m_maskedColor = colour;
    setNeedsDisplay();
}

void TQMaskedTextField::awakeFromNib()
{
    View::awakeFromNib();
    m_maskObserver.setOwnerView(this);
    QPointer<TQMaskedTextField> self(this);
    m_maskObserver.setOnMaskFrameChanged([self](const QRectF &rect) {
        if (!self)
            return;
        self->m_maskRect = rect;
        self->setNeedsDisplay();
    });
}

void TQMaskedTextField::layoutView()
{
    View::layoutView();
    if (const std::optional<QRectF> rect = TQMaskViewObserver::maskRectIn(maskView(), this)) {
        m_maskRect = *rect;
        setNeedsDisplay();
    }
}

void TQMaskedTextField::drawRect(QPainter &painter, const QRectF &)
{
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    drawSplit(painter, bounds, m_maskRect, [&](bool masked) {
        // Each pass colours its own copy and leaves `m_text` as it was set. Both lay the text out
        // at the same width, so a glyph cut by the mask's edge continues in the other colour.
        AttributedString text = m_text;
        addAttribute(text, TextAttribute::foregroundColor, masked ? m_maskedColor : m_defaultColor);
        StyledTextLayout layout(text, font());
        layout.layout(bounds.width());
        layout.draw(painter, bounds.topLeft());
    });
}

} // namespace purgo
