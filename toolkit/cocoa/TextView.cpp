#include "toolkit/cocoa/TextView.h"

#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/StyledText.h"

#include <QtCore/QMetaObject>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace purgo {

TQTextView::TQTextView(QWidget *parent) : View(parent), m_layout(std::make_unique<StyledTextLayout>())
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_layout->setDefaultFont(font());
    relayout();
}

TQTextView::~TQTextView() = default;

const AttributedString &TQTextView::attributedString() const
{
    return m_layout->text();
}

void TQTextView::setAttributedString(const AttributedString &text)
{
    m_layout->setText(text);
    relayout();
}

void TQTextView::setString(const QString &text)
{
    setAttributedString(AttributedString{text, {}});
}

void TQTextView::setDefaultFont(const QFont &font)
{
    m_layout->setDefaultFont(font);
    relayout();
}

void TQTextView::setDefaultTextColor(const QColor &colour)
{
    m_layout->setDefaultColour(colour);
    setNeedsDisplay();
}

void TQTextView::setTextContainerInset(const QSizeF &inset)
{
    m_inset = inset;
    relayout();
}

void TQTextView::setLineFragmentPadding(double padding)
{
    m_padding = padding;
    relayout();
}

TextRange TQTextView::selectionRangeForProposedRange(TextRange proposed, SelectionGranularity)
{
    return {proposed.location, 0};
}

const StyledTextLayout &TQTextView::textLayout() const
{
    return *m_layout;
}

QPointF TQTextView::textContainerOrigin() const
{
    return QPointF(m_inset.width(), m_inset.height());
}

double TQTextView::containerWidth(double viewWidth) const
{
    return std::max(1.0, viewWidth - 2 * m_inset.width() - 2 * m_padding);
}

void TQTextView::relayout()
{
    m_layout->layout(containerWidth(width()));
    updateGeometry();
    setNeedsDisplay();
}

bool TQTextView::isPointOverLink(const QPointF &point) const
{
    // Container coordinates: the inset off; the padding is part of the container.
    const QPointF inContainer = point - textContainerOrigin();
    const QPointF inText = inContainer - QPointF(m_padding, 0);
    const QRectF used = m_layout->usedRect();
    if (!used.isValid() || !used.contains(inText))
        return false;
    const std::optional<qsizetype> index = m_layout->characterIndexForPoint(inText);
    if (!index || *index >= m_layout->text().string.size())
        return false;
    const QRectF glyph = m_layout->glyphRect(*index);
    const QVariant link = attributeAt(m_layout->text(), *index, TextAttribute::link);
    if (!link.isValid() || link.isNull())
        return false;
    return glyph.contains(inText);
}

QPointF TQTextView::mouseLocationInView() const
{
    return mapFromGlobal(Screens::mouseLocation());
}

void TQTextView::updateCursorForMouseLocation()
{
    if (!windowOf(this))
        return;
    const bool over = isPointOverLink(mouseLocationInView());
    m_selectable = over;
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TQTextView::refreshAfterBecomingKey()
{
    if (!windowOf(this))
        return;
    if (!isPointOverLink(mouseLocationInView()))
        return;
    m_selectable = true;
    setCursor(Qt::PointingHandCursor);
}

void TQTextView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    m_layout->draw(painter, textContainerOrigin() + QPointF(m_padding, 0));
}

int TQTextView::heightForWidth(int w) const
{
    StyledTextLayout measure(m_layout->text(), m_layout->defaultFont(), m_layout->defaultColour());
    measure.layout(containerWidth(w));
    return int(std::ceil(measure.size().height() + 2 * m_inset.height()));
}

QSize TQTextView::sizeHint() const
{
    const QSizeF text = m_layout->size();
    return QSize(int(std::ceil(text.width() + 2 * m_inset.width() + 2 * m_padding)),
                 int(std::ceil(text.height() + 2 * m_inset.height())));
}

void TQTextView::mouseMoveEvent(QMouseEvent *event)
{
    View::mouseMoveEvent(event);
    updateCursorForMouseLocation();
}

void TQTextView::mousePressEvent(QMouseEvent *event)
{
    m_pressedLinkIndex.reset();
    if (event->button() == Qt::LeftButton && m_selectable && isPointOverLink(event->position())) {
        const QPointF inText = event->position() - textContainerOrigin() - QPointF(m_padding, 0);
        m_pressedLinkIndex = m_layout->characterIndexForPoint(inText);
        event->accept();
        return;
    }
    View::mousePressEvent(event);
}

void TQTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressedLinkIndex || event->button() != Qt::LeftButton) {
        View::mouseReleaseEvent(event);
        return;
    }
    const qsizetype index = *m_pressedLinkIndex;
    m_pressedLinkIndex.reset();
    event->accept();
    if (!isPointOverLink(event->position()))
        return;
    const QVariant link = attributeAt(m_layout->text(), index, TextAttribute::link);
    emit linkClicked(link, index);
    if (m_linkHandler && m_linkHandler(link, index))
        return;
    const QUrl url = link.metaType() == QMetaType::fromType<QUrl>() ? link.toUrl() : QUrl(link.toString());
    if (url.isValid() && !url.isRelative())
        QDesktopServices::openUrl(url);
}

void TQTextView::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    relayout();
}

bool TQTextView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        // One turn of the event loop later, after the activation has been delivered everywhere.
        QMetaObject::invokeMethod(this, &TQTextView::refreshAfterBecomingKey, Qt::QueuedConnection);
    }
    return View::event(event);
}

} // namespace purgo
