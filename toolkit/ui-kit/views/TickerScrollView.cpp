/*
 * Shows one line of text that is cut at rest and slides to and fro under the pointer. Painting
 * reads shared state (text, attributes, label frame, full-width flag, offset), while the timers
 * and setters change that state and ask for a repaint. Entering returns to rest and arms a
 * one-shot timer; its timeout measures the text at its fitted width and starts the scroll timer
 * only if the text overflows. Leaving, resizing and setting a text or attributes all pass through
 * stopAnimation, which puts offset, flag and frame back to rest.
 */
#include "toolkit/ui-kit/views/TickerScrollView.h"

#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "platform/animation/Animation.h"

#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace purgo {

TKTickerScrollView::TKTickerScrollView(QWidget *parent) : View(parent), m_attributes(defaultAttributes())
{
    setAutoFillBackground(false);
    m_scrollTimer.setInterval(25);
    connect(&m_scrollTimer, &QTimer::timeout, this, &TKTickerScrollView::tick);
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(500);
    // The text is read at the timeout, so one set during the wait is the one that scrolls.
    connect(&m_startTimer, &QTimer::timeout, this, [this] { startAnimationWithText(m_text); });
    m_labelFrame = QRectF(rect());
}

QVariantMap TKTickerScrollView::defaultAttributes()
{
    ParagraphStyle paragraph;
    paragraph.alignment = TextAlignment::left;
    paragraph.lineBreakMode = LineBreakMode::byTruncatingHead;
    return {{TextAttribute::font, FontsFactory::fontWithName(FontsFactory::FontName::systemMedium, 11.0)},
            {TextAttribute::foregroundColor, AppColors::properColorWithRed(0.6039216f, 0.6117647f, 0.6313726f, 1.0f)},
            {TextAttribute::paragraphStyle, QVariant::fromValue(paragraph)}};
}

AttributedString TKTickerScrollView::shownText() const
{
    AttributedString text{m_text, {}};
    QVariantMap attributes = m_attributes;
    // At full width nothing is cut; at rest the break mode of the moment applies.
    ParagraphStyle paragraph = attributes.value(TextAttribute::paragraphStyle).value<ParagraphStyle>();
    // The style's own break mode is replaced in both states, so at rest m_lineBreakMode alone
    // decides the cut.
    paragraph.lineBreakMode = m_fullWidth ? LineBreakMode::byClipping : m_lineBreakMode;
    attributes.insert(TextAttribute::paragraphStyle, QVariant::fromValue(paragraph));
    if (!m_text.isEmpty())
        text.runs.append({0, m_text.size(), attributes});
    return text;
}

double TKTickerScrollView::fittedWidth() const
{
    StyledTextLayout layout(shownText(), font());
    layout.layout(0);
    // Rounded up so that a fraction of a point is not lost: 120.3 gives 121.
    return std::ceil(layout.size().width());
}

void TKTickerScrollView::setStringValue(const QString &text)
{
    m_text = text;
    // What it shows, also to assistive tools (and the desktop test's probe).
    setAccessibleName(text);
    updateTextLabelSize();
    stopAnimation();
}

void TKTickerScrollView::setAttributes(const QVariantMap &attributes)
{
    m_attributes = attributes;
    const QVariant paragraph = attributes.value(TextAttribute::paragraphStyle);
    // Attributes without a paragraph style leave the former break mode in force.
    if (paragraph.metaType() == QMetaType::fromType<ParagraphStyle>())
        m_lineBreakMode = paragraph.value<ParagraphStyle>().lineBreakMode;
    setStringValue(m_text);
}

void TKTickerScrollView::setTextColor(const std::optional<QColor> &colour)
{
    if (!colour)
        return;
    QVariantMap attributes = m_attributes;
    attributes.insert(TextAttribute::foregroundColor, *colour);
    setAttributes(attributes);
    setStringValue(m_text);
}

void TKTickerScrollView::updateTextLabelSize()
{
    m_labelFrame.setSize(QSizeF(fittedWidth(), height()));
    setNeedsDisplay();
}

void TKTickerScrollView::setInitialPosition()
{
    m_currentX = 0.0;
    setNeedsDisplay();
}

void TKTickerScrollView::startAnimationWithText(const QString &text)
{
    setStringValue(text);
    // setStringValue ends in stopAnimation, which clears this flag. It is therefore set
    // afterwards, and the width is measured again with clipping in place of truncation.
    m_fullWidth = true;
    updateTextLabelSize();
    beginAnimation();
}

void TKTickerScrollView::beginAnimation()
{
    const double labelWidth = m_labelFrame.width();
    const double viewWidth = width();
    if (labelWidth <= viewWidth) {
        m_fullWidth = false;
        m_labelFrame = QRectF(rect());
        setNeedsDisplay();
        return;
    }
    // Starts with the end of the text in view, as at rest with a cut head: a 150-point label in a
    // 100-point view begins at offset 50 and first moves towards its beginning.
    m_currentX = labelWidth - viewWidth;
    m_shiftForX = -1.0;
    m_scrollTimer.start();
    tick();
}

void TKTickerScrollView::tick()
{
    m_currentX += m_shiftForX;
    const double labelWidth = m_labelFrame.width();
    // The direction turns slightly past either end. With a 150-point label in a 100-point view the
    // offset climbs to 52 (100 + 51 > 150) or falls to -2 before the sign changes.
    if (width() + (m_currentX - 1) > labelWidth)
        m_shiftForX = -1.0;
    else if (m_currentX < -1.0)
        m_shiftForX = 1.0;
    setNeedsDisplay();
}

void TKTickerScrollView::stopAnimation()
{
    m_scrollTimer.stop();
    setInitialPosition();
    m_fullWidth = false;
    m_labelFrame = QRectF(rect());
    setNeedsDisplay();
}

void TKTickerScrollView::mouseEntered()
{
    stopAnimation();
    m_startTimer.start();
}

void TKTickerScrollView::mouseExited()
{
    stopAnimation();
    // stopAnimation leaves the start timer alone, so it is stopped here; otherwise a pointer gone
    // within the half second would still set the line scrolling.
    m_startTimer.stop();
}

QSize TKTickerScrollView::textSizeForWidth(int) const
{
    return QSize(int(fittedWidth()), lineHeight());
}

QString TKTickerScrollView::truncation() const
{
    // Names the mode used at rest, even while the scrolling text is laid out with clipping.
    return truncationName(m_lineBreakMode);
}

int TKTickerScrollView::lineHeight() const
{
    StyledTextLayout layout(shownText(), font());
    layout.layout(std::max(1.0, m_labelFrame.width()));
    return int(std::ceil(layout.size().height()));
}

void TKTickerScrollView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    StyledTextLayout layout(shownText(), font());
    layout.layout(m_labelFrame.width());
    painter.save();
    painter.setClipRect(rect());
    drawWithDisabledFontSmoothing(painter, [&] {
        const double y = (height() - layout.size().height()) / 2;
        // The offset is subtracted, so a growing m_currentX moves the text left; the clip above
        // cuts what then lies outside the view.
        layout.draw(painter, QPointF(m_labelFrame.x() - m_currentX, y));
    });
    painter.restore();
}

void TKTickerScrollView::enterEvent(QEnterEvent *event)
{
    View::enterEvent(event);
    mouseEntered();
}

void TKTickerScrollView::leaveEvent(QEvent *event)
{
    View::leaveEvent(event);
    mouseExited();
}

void TKTickerScrollView::wheelEvent(QWheelEvent *event)
{
    // The enclosing view (a list) scrolls.
    event->ignore();
}

void TKTickerScrollView::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    stopAnimation();
}

} // namespace purgo
