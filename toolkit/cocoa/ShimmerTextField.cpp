/*
 * Shows one line of text in two exclusive ways: drawRect paints it while the shine is off, and
 * while it is on a gradient layer, masked by the text's shape, shows inside a child host view. The
 * setters store a value and request a redraw; a new text also rebuilds the mask of a running
 * shine. Starting builds a fresh gradient, mask and endless sweep from the current settings, and
 * stopping discards them. Layout keeps the host, the gradient and its mask at the field's size.
 */
#include "toolkit/cocoa/ShimmerTextField.h"

#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "platform/animation/MediaTiming.h"

#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <limits>

namespace purgo {

TQShimmerTextField::TQShimmerTextField(QWidget *parent) : View(parent), m_host(new LayerHostView(this))
{
    m_host->setFlipped(true);
    // The host covers the whole field while it shows, so mouse events have to pass through it to
    // reach the field.
    m_host->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_host->setAttribute(Qt::WA_TranslucentBackground);
    m_host->hide();
}

void TQShimmerTextField::setStringValue(const QString &text)
{
    setAttributedStringValue(AttributedString{text, {}});
}

void TQShimmerTextField::setAttributedStringValue(const AttributedString &text)
{
    m_text = text;
    // Does nothing unless a shine is running; without it the sweep would go on over the old
    // letters.
    updateMask();
    setNeedsDisplay();
}

void TQShimmerTextField::setTextColor(const std::optional<QColor> &colour)
{
    m_textColor = colour;
    setNeedsDisplay();
}

void TQShimmerTextField::setAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void TQShimmerTextField::setShimmering(bool on)
{
    if (on)
        startShimmering();
    else
        stopShimmering();
}

QColor TQShimmerTextField::derivedShineColor(const QColor &base, double factor)
{
    // An invalid base skips the conversion and is read as it is. With a valid one, a red of 200
    // and a factor of 0.35 give a red of 70.
    const QColor rgb = base.isValid() ? base.toRgb() : base;
    const double f = std::clamp(factor, 0.0, 1.0);
    return QColor::fromRgbF(float(rgb.redF() * f), float(rgb.greenF() * f), float(rgb.blueF() * f), rgb.alphaF());
}

QColor TQShimmerTextField::currentBaseColor() const
{
    if (m_shimmerBaseColor)
        return *m_shimmerBaseColor;
    if (m_textColor)
        return *m_textColor;
    return palette().color(QPalette::WindowText);
}

platform::LayerPtr TQShimmerTextField::makeTextMaskLayer(const QRectF &frame) const
{
    auto mask = platform::Layer::create(QStringLiteral("textMask"));
    mask->setFrame(frame);
    QFont maskFont = font();
    // The font of the first character serves the whole mask, so fonts of later runs have no effect
    // while shining. Only a value holding exactly a QFont replaces the widget's font.
    const QVariant runFont = attributeAt(m_text, 0, TextAttribute::font);
    if (runFont.metaType() == QMetaType::fromType<QFont>())
        maskFont = runFont.value<QFont>();
    mask->setFont(maskFont);
    // A font sized in points reports a pixel size of -1; QFontInfo then gives the size in pixels
    // of the font really used.
    mask->setFontSize(maskFont.pixelSize() > 0 ? maskFont.pixelSize() : QFontInfo(maskFont).pixelSize());
    // One line, cut at the end.
    mask->setWrapped(false);
    // The cut depends on the frame's width, so a mask is right for one width only and layoutView
    // has to make a new one after a resize.
    mask->setString(QFontMetricsF(maskFont).elidedText(m_text.string, Qt::ElideRight, frame.width()));
    Qt::Alignment horizontal = Qt::AlignLeft;
    switch (m_alignment) {
    case TextAlignment::left:
        horizontal = Qt::AlignLeft;
        break;
    case TextAlignment::center:
        horizontal = Qt::AlignHCenter;
        break;
    case TextAlignment::right:
        horizontal = Qt::AlignRight;
        break;
    case TextAlignment::justified:
        horizontal = Qt::AlignJustify;
        break;
    case TextAlignment::natural:
        // Natural alignment follows the widget's layout direction, not the direction of the text
        // itself.
        horizontal = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        break;
    }
    mask->setAlignment(horizontal | Qt::AlignVCenter);
    mask->setForegroundColor(Qt::white);
    return mask;
}

void TQShimmerTextField::startShimmering()
{
    m_isShimmering = true;
    m_host->setGeometry(rect());
    m_host->show();
    const platform::LayerPtr &root = m_host->rootLayer();
    // Starting again while already shining replaces the old gradient. Without this two gradients
    // would lie over each other, and the older one could no longer be reached to stop it.
    if (m_shimmerLayer)
        m_shimmerLayer->removeFromSuperlayer();
    const QColor base = currentBaseColor();
    const QColor shine = m_shimmerHighlightColor ? *m_shimmerHighlightColor
                                                 : derivedShineColor(base, m_shimmerDarkeningFactor);
    auto gradient = platform::Layer::createGradient(QStringLiteral("shimmer"));
    gradient->setFrame(QRectF(rect()));
    gradient->setStartPoint(QPointF(0, 0.5));
    gradient->setEndPoint(QPointF(1, 0.5));
    gradient->setLocations(QList<double>{0.0, 0.2, 0.4});
    gradient->setColors({base, shine, base});
    gradient->setMask(makeTextMaskLayer(QRectF(rect())));
    root->addSublayer(gradient);

    auto sweep = platform::BasicAnimation::create(QStringLiteral("locations"));
    // The stops travel from wholly at or before the left edge to wholly at or past the right one.
    // Halfway they stand at 0, 0.5 and 1, with the shine in the middle. At both ends only the base
    // colour is visible, so the jump back to the start of each round does not show.
    sweep->setFromValue(QVariantList{-1.0, -0.5, 0.0});
    sweep->setToValue(QVariantList{1.0, 1.5, 2.0});
    sweep->setDuration(m_shimmerDuration);
    sweep->setRepeatCount(std::numeric_limits<double>::infinity());
    sweep->setTimingFunction(platform::TimingFunction::named(platform::TimingFunction::Name::EaseInEaseOut));
    gradient->addAnimation(sweep, QStringLiteral("shimmer"));

    m_shimmerLayer = gradient;
    setNeedsDisplay();
}

void TQShimmerTextField::stopShimmering()
{
    m_isShimmering = false;
    if (m_shimmerLayer) {
        m_shimmerLayer->removeAllAnimations();
        m_shimmerLayer->removeFromSuperlayer();
    }
    // An empty pointer is what tells updateMask and layoutView that there is no shine to maintain.
    m_shimmerLayer.reset();
    m_host->hide();
    setNeedsDisplay();
}

void TQShimmerTextField::updateMask()
{
    if (m_shimmerLayer && m_shimmerLayer->mask())
        m_shimmerLayer->setMask(makeTextMaskLayer(QRectF(rect())));
}

void TQShimmerTextField::layoutView()
{
    View::layoutView();
    m_host->setGeometry(rect());
    if (m_shimmerLayer) {
        // The frame is set before the mask is rebuilt, and both come from the same rectangle, so
        // the letters stay in place over the gradient.
        m_shimmerLayer->setFrame(QRectF(rect()));
        updateMask();
    }
}

void TQShimmerTextField::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    // The masked gradient already shows the letters; painting them here too would put still text
    // under the moving one.
    if (m_isShimmering)
        return;
    AttributedString text = m_text;
    ParagraphStyle paragraph;
    paragraph.alignment = m_alignment;
    paragraph.lineBreakMode = LineBreakMode::byTruncatingTail;
    text.runs.prepend({0, text.string.size(), {{TextAttribute::paragraphStyle, QVariant::fromValue(paragraph)}}});
    StyledTextLayout layout(text, font(), m_textColor.value_or(palette().color(QPalette::WindowText)));
    layout.layout(width());
    // Centres the text vertically: in a field 30 high, text 18 high starts at y = 6. The size is
    // valid only after layout() has received the width.
    layout.draw(painter, QPointF(0, (height() - layout.size().height()) / 2));
}

} // namespace purgo
