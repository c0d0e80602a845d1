#include "toolkit/common-controls/TextViewContainer.h"

#include "toolkit/cocoa/Unsmoothable.h"

#include <QtGui/QPainter>

#include <cmath>

namespace purgo {

namespace {

const char *const LinkTextAttributesProperty = "linkTextAttributes";
const char *const DisplaysLinkToolTipsProperty = "displaysLinkToolTips";

// Widths from here on are "unbounded": the text keeps one line per paragraph.
constexpr double UnboundedContainerWidth = 1.0e7;

} // namespace

// ---- TQTextViewContainerSizeCalculator

TQTextViewContainerSizeCalculator::TQTextViewContainerSizeCalculator() = default;

void TQTextViewContainerSizeCalculator::setDefaultFont(const QFont &font)
{
    m_font = font;
    m_layout.setDefaultFont(font);
}

std::optional<QSizeF> TQTextViewContainerSizeCalculator::measureSingleParagraph(const AttributedString &text,
                                                                                double lineWidth)
{
    const QString &s = text.string;
    if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) || s.contains(QChar(0x2029)))
        return std::nullopt;
    const ParagraphStyle style = paragraphStyleAt(text, 0).value_or(ParagraphStyle{});
    const bool limited = lineWidth > 0;
    const bool wraps = style.lineBreakMode == LineBreakMode::byWordWrapping
                       || style.lineBreakMode == LineBreakMode::byCharWrapping;
    // One line without a limit, or a clipped or truncated line: its natural size, the width at
    // most what the line offers.
    const bool oneLine = !limited || !wraps;
    if (!m_lineLayoutText || m_lineLayoutFont != m_font || *m_lineLayoutText != text) {
        m_lineLayout.setText(s);
        m_lineLayout.setFont(m_font);
        m_lineLayout.setFormats(formatRanges(text, m_font, QColor(Qt::black)));
        m_lineLayout.setCacheEnabled(true);
        m_lineLayoutText = text;
        m_lineLayoutFont = m_font;
    }
    m_lineLayout.setTextOption(textOption(style, limited && !oneLine));
    const auto lineHeight = [&](const QTextLine &line) {
        double height = line.ascent() + line.descent();
        if (style.minimumLineHeight > 0)
            height = std::max(height, style.minimumLineHeight);
        // As the styled text lays it out: a maximum below the font's own height keeps the
        // line's natural height, so the measured box holds every line drawn in it.
        if (style.maximumLineHeight > 0)
            height = std::min(height, std::max(style.maximumLineHeight, line.ascent() + line.descent()));
        return height;
    };
    double right = 0.0;
    double height = 0.0;
    m_lineLayout.beginLayout();
    if (oneLine) {
        QTextLine line = m_lineLayout.createLine();
        if (line.isValid()) {
            line.setLineWidth(UnboundedContainerWidth);
            const double left = limited ? style.firstLineHeadIndent : 0.0;
            const double trailingEdge = style.tailIndent > 0 ? style.tailIndent : lineWidth + style.tailIndent;
            right = limited ? std::min(left + line.naturalTextWidth(), std::max(left + 1.0, trailingEdge))
                            : line.naturalTextWidth();
            height = lineHeight(line);
        }
    } else {
        const double trailingEdge = style.tailIndent > 0 ? style.tailIndent : lineWidth + style.tailIndent;
        bool first = true;
        while (true) {
            QTextLine line = m_lineLayout.createLine();
            if (!line.isValid())
                break;
            const double left = first ? style.firstLineHeadIndent : style.headIndent;
            line.setLineWidth(std::max(1.0, trailingEdge - left));
            const double natural = line.ascent() + line.descent();
            const double h = lineHeight(line);
            if (!first)
                height += style.lineSpacing;
            line.setPosition(QPointF(left, height + (h - natural)));
            right = std::max(right, line.naturalTextRect().x() + line.naturalTextWidth());
            height += h;
            first = false;
        }
    }
    m_lineLayout.endLayout();
    return QSizeF(std::max(right, 0.0), height + style.paragraphSpacing);
}

QSizeF TQTextViewContainerSizeCalculator::measure(const AttributedString &text, double lineWidth)
{
    if (text.string.isEmpty())
        return QSizeF(0, 0);
    if (const std::optional<QSizeF> single = measureSingleParagraph(text, lineWidth))
        return *single;
    m_layout.setText(text);
    m_layout.layout(lineWidth);
    const QRectF used = m_layout.usedRect();
    return QSizeF(used.isValid() ? std::max(used.right(), 0.0) : 0.0, m_layout.size().height());
}

QSizeF TQTextViewContainerSizeCalculator::sizeOfText(const AttributedString &text, double width, double insetHeight)
{
    // The line fragments keep the padding free on both sides; the used rectangle includes it.
    const double lineWidth = width >= UnboundedContainerWidth ? 0.0 : std::max(1.0, width - 2 * m_padding);
    const QSizeF used = measure(text, lineWidth);
    return QSizeF(std::ceil(used.width() + 2 * m_padding), std::ceil(used.height() + 2 * insetHeight));
}

QSizeF TQTextViewContainerSizeCalculator::sizeOfTextInTextView(const TQTextView &textView, double width)
{
    setDefaultFont(textView.textLayout().defaultFont());
    m_padding = textView.lineFragmentPadding();
    return sizeOfText(textView.attributedString(), width, textView.textContainerInset().height());
}

// ---- TQTextViewContainer

TQTextViewContainer::TQTextViewContainer(QWidget *parent)
    : View(parent), m_sizeCalculator(std::make_unique<TQTextViewContainerSizeCalculator>()),
      m_textView(new TQTextView)
{
    m_textView->setGeometry(0, 0, 1, 1);
    m_textView->setProperty(LinkTextAttributesProperty, defaultLinkTextAttributes());
}

TQTextViewContainer::~TQTextViewContainer()
{
    if (m_textView) {
        m_textView->setLinkHandler({});
        if (!m_setUp)
            delete m_textView;
    }
}

QVariantMap TQTextViewContainer::defaultLinkTextAttributes()
{
    return {{TextAttribute::foregroundColor, QColor(Qt::blue)},
            {TextAttribute::underlineStyle, int(underlineStyleSingle)},
            {TextAttribute::cursor, int(Qt::PointingHandCursor)}};
}

QVariantMap TQTextViewContainer::linkTextAttributes() const
{
    return m_textView->property(LinkTextAttributesProperty).toMap();
}

void TQTextViewContainer::setLinkTextAttributes(const QVariantMap &attributes)
{
    m_textView->setProperty(LinkTextAttributesProperty, attributes);
    m_textView->setAttributedString(displayedText());
}

void TQTextViewContainer::setDisplaysLinkToolTips(bool displays)
{
    if (displays == m_displaysLinkToolTips)
        return;
    m_displaysLinkToolTips = displays;
    m_textView->setProperty(DisplaysLinkToolTipsProperty, displays);
}

void TQTextViewContainer::setBgColor(const std::optional<QColor> &colour)
{
    m_bgColor = colour;
    setNeedsDisplay();
}

void TQTextViewContainer::awakeFromNib()
{
    View::awakeFromNib();
    if (m_setUp)
        return;
    if (TQTextView *custom = makeCustomTextView(); custom && custom != m_textView) {
        delete m_textView;
        m_textView = custom;
    }
    m_setUp = true;
    setTranslatesAutoresizingMaskIntoConstraints(m_textView, false);
    m_textView->setSelectable(true);
    m_textView->setContextMenuPolicy(Qt::NoContextMenu);
    m_textView->setLinkHandler(
        [this](const QVariant &link, qsizetype characterIndex) { return clickedOnLink(link, characterIndex); });
    m_textView->setParent(this);
    m_textView->setAttributedString(displayedText());
    m_textView->show();
    LayoutConstraint::activate(
        {LayoutConstraint::make(m_textView, LayoutAttribute::left, LayoutRelation::equal, this, LayoutAttribute::left,
                                1.0, 0.0),
         LayoutConstraint::make(m_textView, LayoutAttribute::top, LayoutRelation::equal, this, LayoutAttribute::top,
                                1.0, 0.0)});
    m_textViewWidth = LayoutConstraint::make(m_textView, LayoutAttribute::width, LayoutRelation::equal, nullptr,
                                             LayoutAttribute::notAnAttribute, 1.0, width());
    m_textViewHeight = LayoutConstraint::make(m_textView, LayoutAttribute::height, LayoutRelation::equal, nullptr,
                                              LayoutAttribute::notAnAttribute, 1.0, height());
    LayoutConstraint::activate({m_textViewWidth, m_textViewHeight});
    m_textView->setNeedsDisplay();
}

AttributedString TQTextViewContainer::displayedText() const
{
    const QVariantMap linkAttributes = linkTextAttributes();
    if (linkAttributes.isEmpty())
        return m_text;
    AttributedString shown = m_text;
    for (const AttributedString::Run &run : m_text.runs) {
        const QVariant link = run.attributes.value(TextAttribute::link);
        if (!link.isValid() || link.isNull())
            continue;
        for (auto it = linkAttributes.cbegin(); it != linkAttributes.cend(); ++it)
            addAttribute(shown, it.key(), it.value(), run.start, run.length);
    }
    return shown;
}

void TQTextViewContainer::setText(const AttributedString &text)
{
    m_usePreferredMaxLayoutWidth = false;
    if (!text.string.isEmpty()) {
        if (const std::optional<ParagraphStyle> style = paragraphStyleAt(text, 0)) {
            m_usePreferredMaxLayoutWidth = style->lineBreakMode == LineBreakMode::byWordWrapping
                                           || style->lineBreakMode == LineBreakMode::byCharWrapping;
        }
    }
    m_text = text;
    m_textView->setAttributedString(displayedText());
    m_preferredMaxLayoutWidth.reset();
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

QSizeF TQTextViewContainer::sizeForWidth(double width)
{
    return m_sizeCalculator->sizeOfTextInTextView(*m_textView, width);
}

void TQTextViewContainer::invalidateIntrinsicContentSize()
{
    ++m_invalidations;
    updateGeometry();
}

QSizeF TQTextViewContainer::intrinsicContentSize()
{
    return m_sizeCalculator->sizeOfTextInTextView(
        *m_textView, m_preferredMaxLayoutWidth.value_or(TQTextViewContainerSizeCalculator::greatestWidth));
}

QSize TQTextViewContainer::sizeHint() const
{
    const QSizeF size = const_cast<TQTextViewContainer *>(this)->intrinsicContentSize();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void TQTextViewContainer::layoutView()
{
    bool invalidate = false;
    if (m_usePreferredMaxLayoutWidth
        && (!m_preferredMaxLayoutWidth || *m_preferredMaxLayoutWidth != double(width()))) {
        m_preferredMaxLayoutWidth = double(width());
        invalidate = true;
    }
    if (m_textViewWidth)
        m_textViewWidth->setConstant(width());
    if (m_textViewHeight)
        m_textViewHeight->setConstant(height());
    m_textView->setNeedsDisplay();
    View::layoutView();
    if (invalidate)
        invalidateIntrinsicContentSize();
}

void TQTextViewContainer::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    if (m_bgColor)
        painter.fillRect(dirtyRect, *m_bgColor);
}

void TQTextViewContainer::textDidChange()
{
    m_preferredMaxLayoutWidth.reset();
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

QList<TextRange> TQTextViewContainer::willChangeSelection(const QList<TextRange> &oldRanges,
                                                          const QList<TextRange> &proposed) const
{
    Q_UNUSED(oldRanges)
    if (!m_isTextSelectionEnabled)
        return {TextRange{0, 0}};
    return proposed;
}

bool TQTextViewContainer::clickedOnLink(const QVariant &link, qsizetype characterIndex)
{
    Q_UNUSED(characterIndex)
    if (const auto delegate = m_delegate.lock())
        return delegate->onTQTextViewContainer(*this, link);
    return false;
}

QMenu *TQTextViewContainer::menuForEvent(QMouseEvent *event, qsizetype characterIndex) const
{
    Q_UNUSED(event)
    Q_UNUSED(characterIndex)
    return nullptr;
}

TQTextView *TQUnsmoothableTextViewContainer::makeCustomTextView()
{
    auto *view = new NSUnsmoothableTextView;
    view->setGeometry(0, 0, 1, 1);
    return view;
}

} // namespace purgo
