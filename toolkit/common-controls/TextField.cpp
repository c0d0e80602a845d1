#include "toolkit/common-controls/TextField.h"

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/StyledText.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace purgo {

TQTextField::TQTextField(QWidget *parent) : View(parent), m_font(QFont()), m_layout(std::make_unique<StyledTextLayout>()) {}

TQTextField::~TQTextField() = default;

void TQTextField::setAttributedStringValue(const AttributedString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    refresh();
}

void TQTextField::setTextColor(const std::optional<QColor> &colour)
{
    if (colour == m_textColor)
        return;
    m_textColor = colour;
    refresh();
}

void TQTextField::setDefaultFont(const QFont &font)
{
    m_font = font;
    refresh();
}

void TQTextField::setPreferredMaxLayoutWidth(double width)
{
    m_maxWidth = width;
    refresh();
}

void TQTextField::refresh()
{
    AttributedString shown = m_value;
    if (m_textColor)
        addAttribute(shown, TextAttribute::foregroundColor, *m_textColor);
    m_layout->setDefaultFont(m_font);
    m_layout->setText(shown);
    m_layout->layout(m_maxWidth);
    const std::optional<ParagraphStyle> style = paragraphStyleAt(shown, 0);
    m_lineBreakMode = style ? std::optional(style->lineBreakMode) : std::nullopt;
    m_alignsInBox = style && (style->alignment == TextAlignment::center || style->alignment == TextAlignment::right);
    m_truncates = style && (style->lineBreakMode == LineBreakMode::byTruncatingTail
                            || style->lineBreakMode == LineBreakMode::byTruncatingHead
                            || style->lineBreakMode == LineBreakMode::byTruncatingMiddle);
    m_fitted.reset();
    // Sizes itself to the text unless constraints or a layout place it.
    if (parentWidget() == nullptr || !parentWidget()->layout())
        resize(sizeHint());
    updateGeometry();
    setNeedsDisplay();
}

QSize TQTextField::sizeHint() const
{
    const QSizeF size = m_value.string.isEmpty() ? QSizeF(0, 0) : m_layout->size();
    // A centred or right-aligned text is placed in the field's width: a point more keeps the ink
    // a glyph draws past its advance (the bold "K" of "1.23K") inside the field.
    const int edge = m_alignsInBox && m_maxWidth <= 0 && !m_value.string.isEmpty() ? 1 : 0;
    return QSize(int(std::ceil(size.width())) + edge, int(std::ceil(size.height())));
}

const StyledTextLayout &TQTextField::layoutForWidth() const
{
    // Within a point of the text's width nothing is cut that shows, and nothing moves.
    const double textWidth = m_layout->size().width();
    const bool narrower = m_truncates && width() + 1.0 < textWidth;
    // A centred or right-aligned text without a wrapping width is laid out in the field's width,
    // which places it there; a text with a wrapping width is aligned within that width already.
    const bool wider = m_alignsInBox && m_maxWidth <= 0 && width() > textWidth;
    if (m_value.string.isEmpty() || (!narrower && !wider))
        return *m_layout;
    if (!m_fitted || m_fitted->layoutWidth() != double(width())) {
        m_fitted = std::make_unique<StyledTextLayout>(m_layout->text(), m_layout->defaultFont(), m_layout->defaultColour());
        m_fitted->layout(std::max(1, width()));
    }
    return *m_fitted;
}

bool TQTextField::drawsOnlyOverItsLines() const
{
    // Run backgrounds may cover trailing spaces past a line's text and shadows reach past it.
    return std::none_of(m_value.runs.cbegin(), m_value.runs.cend(), [](const AttributedString::Run &run) {
        return run.attributes.contains(TextAttribute::backgroundColor) || run.attributes.contains(TextAttribute::shadow);
    });
}

void TQTextField::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    // A text without a colour of its own shows in the label colour: black in light, the
    // palette's text colour in dark (black would vanish on a dark ground).
    const QColor label = AppAppearance::of(palette()) == Appearance::Dark ? palette().color(QPalette::WindowText)
                                                                          : QColor(Qt::black);
    if (m_layout->defaultColour() != label) {
        m_layout->setDefaultColour(label);
        m_fitted.reset();
    }
    const StyledTextLayout &layout = layoutForWidth();
    // A repaint of a part the text does not reach (the edge of a field beside a spinner, say)
    // leaves the glyphs out: they would all fall outside the part painted. A margin of the
    // text's height covers what a glyph draws beyond its line's box.
    if (!dirtyRect.isEmpty() && drawsOnlyOverItsLines()) {
        const QRectF used = layout.usedRect();
        const double margin = std::max(used.height(), 1.0);
        if (used.isValid() && !used.adjusted(-margin, -margin, margin, margin).intersects(dirtyRect))
            return;
    }
    layout.draw(painter, QPointF(0, 0));
}

} // namespace purgo
