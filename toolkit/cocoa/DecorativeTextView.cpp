#include "toolkit/cocoa/DecorativeTextView.h"

#include "toolkit/cocoa/StyledText.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>

namespace purgo {

namespace internal {

constexpr QChar decorativeNoBreakSpace(0x00A0);
constexpr QChar decorativeAttachmentCharacter(0xFFFC);

// `text` with [start, start + length) replaced by `insert`; runs after the range move along.
AttributedString replacedCharacters(const AttributedString &text, qsizetype start, qsizetype length,
                                    const AttributedString &insert)
{
    const qsizetype size = text.string.size();
    const AttributedString head = attributedSubstring(text, 0, start);
    const AttributedString tail = attributedSubstring(text, start + length, size - start - length);
    return concatenated(concatenated(head, insert), tail);
}

// One change of `decorativeSpliced`: [location, location + length) becomes `insert`.
struct DecorativeEdit
{
    qsizetype location = 0;
    qsizetype length = 0;
    AttributedString insert;
};

// `text` with every edit made, in one pass. The edits come in ascending order of location and do
// not overlap (edits at one location are made in the order given). The result, runs included,
// is the one `replacedCharacters` gives when the edits are made one by one from the last to the
// first; it costs one copy of the text instead of one per edit.
AttributedString decorativeSpliced(const AttributedString &text, const QList<DecorativeEdit> &edits)
{
    const qsizetype size = text.string.size();
    AttributedString result;
    result.string.reserve(size);
    // The characters [begin, end) of `text` with the parts of its runs that cover them, in the
    // runs' order.
    const auto appendRange = [&](qsizetype begin, qsizetype end) {
        begin = std::clamp<qsizetype>(begin, 0, size);
        end = std::clamp<qsizetype>(end, begin, size);
        if (end == begin)
            return;
        const qsizetype offset = result.string.size() - begin;
        result.string += QStringView(text.string).sliced(begin, end - begin);
        for (const AttributedString::Run &run : text.runs) {
            const qsizetype runBegin = std::max(run.start, begin);
            const qsizetype runEnd = std::min(run.start + run.length, end);
            if (runEnd > runBegin)
                result.runs.append({runBegin + offset, runEnd - runBegin, run.attributes});
        }
    };
    qsizetype from = 0;
    for (const DecorativeEdit &edit : edits) {
        appendRange(from, edit.location);
        const qsizetype offset = result.string.size();
        result.string += edit.insert.string;
        for (const AttributedString::Run &run : edit.insert.runs)
            result.runs.append({run.start + offset, run.length, run.attributes});
        from = std::max(from, edit.location + edit.length);
    }
    appendRange(from, size);
    return result;
}

// The spacer that makes room before or after a span: one no-break space in a 1-point font whose
// letter spacing is the room wanted.
AttributedString decorativeSpacer(double kern)
{
    QFont font;
    font.setPointSizeF(1.0);
    AttributedString spacer{QString(decorativeNoBreakSpace), {}};
    addAttribute(spacer, TextAttribute::kern, kern);
    addAttribute(spacer, TextAttribute::font, font);
    return spacer;
}

} // namespace internal

TQDecorativeTextView::TQDecorativeTextView(QWidget *parent) : TQTextView(parent) {}

const QString &TQDecorativeTextView::attachmentAttribute()
{
    static const QString name = QStringLiteral("attachment");
    return name;
}

void TQDecorativeTextView::setStyle(const TQDecorativeTextViewTagStyle &style, const QString &tag)
{
    m_customAttrs.insert(tag, style);
}

void TQDecorativeTextView::setCustomTextContainerInset(const QSizeF &inset)
{
    m_customTextContainerInset = inset;
}

void TQDecorativeTextView::configureTextSystem()
{
    setAttributedString({});
    setSelectable(true);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TQDecorativeTextView::applyTagStyles()
{
    setTextContainerInset(m_customTextContainerInset);
    if (!m_cachedStringWithTags && !attributedString().string.isEmpty())
        m_cachedStringWithTags = attributedString();
    setAttributedString(m_cachedStringWithTags.value_or(AttributedString{}));

    insertTagImages();
    insertTagMargins();

    const QList<TaggedSpan> spans = findTaggedSpans(m_customAttrs.keys(), true);
    m_styledRanges.clear();
    for (const TaggedSpan &span : spans)
        m_styledRanges.append({span.tagName, span.contentRange});

    // Setting the text laid it out again; the line-break rule reads that layout.
    applyLineBreakIntegrity();
    setNeedsDisplay();
}

QList<TQDecorativeTextView::TaggedSpan> TQDecorativeTextView::findTaggedSpans(const QStringList &tags,
                                                                             bool removingTags)
{
    const QString text = attributedString().string;
    QList<TaggedSpan> matches;
    for (const QString &name : tags) {
        const QString opening = QStringLiteral("«") + name + QStringLiteral("»");
        const QString closing = QStringLiteral("«/") + name + QStringLiteral("»");
        // A pass looks for the spans three times: each tag's pattern is compiled once and kept.
        auto known = m_tagPatterns.constFind(name);
        if (known == m_tagPatterns.cend())
            known = m_tagPatterns.insert(name, QRegularExpression(opening + QStringLiteral("(.*?)") + closing));
        const QRegularExpression &pattern = *known;
        if (!pattern.isValid())
            continue;
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype location = match.capturedStart(0);
            const qsizetype length = match.capturedLength(0);
            TaggedSpan span;
            span.tagName = name;
            span.openingTagRange = {location, opening.size()};
            span.closingTagRange = {location + length - closing.size(), closing.size()};
            matches.append(span);
        }
    }
    std::stable_sort(matches.begin(), matches.end(), [](const TaggedSpan &a, const TaggedSpan &b) {
        return a.openingTagRange.location < b.openingTagRange.location;
    });

    // The positions below hold only for spans that follow each other. A span that starts before
    // the previous kept span has ended (nested in it or overlapping it) is left out, tags and all.
    QList<TaggedSpan> spans;
    qsizetype keptEnd = 0;
    qsizetype removed = 0;
    for (TaggedSpan span : matches) {
        if (span.openingTagRange.location < keptEnd)
            continue;
        keptEnd = span.closingTagRange.location + span.closingTagRange.length;
        if (removingTags)
            removed += span.openingTagRange.length;
        span.contentRange.location = span.openingTagRange.location + span.openingTagRange.length - removed;
        span.contentRange.length =
            span.closingTagRange.location - span.openingTagRange.location - span.openingTagRange.length;
        if (removingTags)
            removed += span.closingTagRange.length;
        spans.append(span);
    }

    if (removingTags && !spans.isEmpty()) {
        const qsizetype size = attributedString().string.size();
        QList<internal::DecorativeEdit> removals;
        removals.reserve(2 * spans.size());
        for (const TaggedSpan &span : std::as_const(spans)) {
            for (const TextRange &tag : {span.openingTagRange, span.closingTagRange}) {
                if (tag.location < 0 || tag.location + tag.length > size)
                    continue;
                removals.append({tag.location, tag.length, {}});
            }
        }
        setAttributedString(internal::decorativeSpliced(attributedString(), removals));
    }

    std::stable_sort(spans.begin(), spans.end(), [](const TaggedSpan &a, const TaggedSpan &b) {
        return a.contentRange.location > b.contentRange.location;
    });
    return spans;
}

void TQDecorativeTextView::insertTagImages()
{
    const QList<TaggedSpan> spans = findTaggedSpans(m_customAttrs.keys(), false);
    // The ranges are those of the text as it is; the text is set once at the end.
    const AttributedString &text = attributedString();
    QList<internal::DecorativeEdit> edits;
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        const TaggedSpan &span = *it;
        const auto style = m_customAttrs.constFind(span.tagName);
        if (style == m_customAttrs.cend() || style->image.isNull())
            continue;
        // The attachment character is laid out without a width of its own; its letter spacing makes
        // the room for the image.
        const QVariant fontValue = attributeAt(text, span.contentRange.location, TextAttribute::font);
        const QFont font = fontValue.metaType() == QMetaType::fromType<QFont>() ? fontValue.value<QFont>()
                                                                               : textLayout().defaultFont();
        const QSizeF imageSize = style->image.deviceIndependentSize();
        AttributedString attachment{QString(internal::decorativeAttachmentCharacter), {}};
        addAttribute(attachment, attachmentAttribute(), style->image);
        addAttribute(attachment, TextAttribute::font, font);
        addAttribute(attachment, TextAttribute::kern, imageSize.width());
        edits.append({span.contentRange.location, span.contentRange.length, attachment});
    }
    if (!edits.isEmpty())
        setAttributedString(internal::decorativeSpliced(text, edits));
}

void TQDecorativeTextView::insertTagMargins()
{
    const QList<TaggedSpan> spans = findTaggedSpans(m_customAttrs.keys(), false);
    // A spacer before each span's opening tag and one after its closing tag, at the positions of
    // the text as it is; the text is set once at the end.
    QList<internal::DecorativeEdit> edits;
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        const auto style = m_customAttrs.constFind(it->tagName);
        if (style == m_customAttrs.cend())
            continue;
        if (style->leftMargin > 0)
            edits.append({it->openingTagRange.location, 0, internal::decorativeSpacer(style->leftMargin)});
        if (style->rightMargin > 0) {
            edits.append({it->closingTagRange.location + it->closingTagRange.length, 0,
                          internal::decorativeSpacer(style->rightMargin)});
        }
    }
    if (!edits.isEmpty())
        setAttributedString(internal::decorativeSpliced(attributedString(), edits));
}

void TQDecorativeTextView::applyLineBreakIntegrity()
{
    QList<StyledRange> ranges = m_styledRanges;
    std::stable_sort(ranges.begin(), ranges.end(), [](const StyledRange &a, const StyledRange &b) {
        return a.contentRange.location < b.contentRange.location;
    });
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const StyledRange &range = ranges[i];
        const auto style = m_customAttrs.constFind(range.tagName);
        if (style == m_customAttrs.cend() || !style->hasLineBreakIntegrity || range.contentRange.length <= 0)
            continue;
        const qsizetype first = range.contentRange.location;
        const qsizetype last = first + range.contentRange.length - 1;
        const auto firstLine = textLayout().linePosition(first);
        const auto lastLine = textLayout().linePosition(last);
        if (!firstLine || !lastLine || firstLine->line == lastLine->line)
            continue;
        if (first >= 0) {
            const qsizetype at = style->leftMargin > 0 ? first - 1 : first;
            if (at >= 0) {
                setAttributedString(internal::replacedCharacters(attributedString(), at, 0,
                                                                 AttributedString{QStringLiteral("\n"), {}}));
            }
        }
        for (qsizetype later = i; later < ranges.size(); ++later)
            ranges[later].contentRange.location += 1;
    }
    m_styledRanges = ranges;
}

void TQDecorativeTextView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    drawWithDisabledFontSmoothing(painter, [&] {
        const StyledTextLayout &layout = textLayout();
        const AttributedString &text = layout.text();
        for (const StyledRange &range : std::as_const(m_styledRanges)) {
            const auto style = m_customAttrs.constFind(range.tagName);
            if (style == m_customAttrs.cend())
                continue;
            const QVariant fontValue = attributeAt(text, range.contentRange.location, TextAttribute::font);
            const QFont font = fontValue.metaType() == QMetaType::fromType<QFont>() ? fontValue.value<QFont>()
                                                                                   : layout.defaultFont();
            const QFontMetricsF metrics(font);
            const double lineHeight = metrics.ascent() + metrics.descent();
            for (const QRectF &box : layout.rectsForRange(range.contentRange.location, range.contentRange.length)) {
                // The baseline of the line this box lies on.
                const qsizetype index = layout.characterIndexForPoint(box.center()).value_or(range.contentRange.location);
                const auto position = layout.linePosition(index);
                const double baseline = position ? position->baseline : box.y() + metrics.ascent();
                // Text coordinates to container coordinates: the line-fragment padding.
                drawDecoration(painter, box.translated(lineFragmentPadding(), 0), *style,
                               metrics.ascent(), lineHeight, baseline);
            }
        }
        drawAttachments(painter);
        TQTextView::drawRect(painter, dirtyRect);
    });
}

void TQDecorativeTextView::drawDecoration(QPainter &painter, const QRectF &enclosing,
                                          const TQDecorativeTextViewTagStyle &style, double ascender,
                                          double lineHeight, double baseline) const
{
    const QMarginsF &inset = style.backgroundInset;
    const double b = style.borderWidth;
    const QSizeF containerInset = textContainerInset();
    const QRectF shape(enclosing.x() + inset.left() + b / 2 + containerInset.width(),
                       baseline - ascender + inset.bottom() + b / 2 + containerInset.height(),
                       enclosing.width() - (inset.left() + inset.right()) - b,
                       lineHeight - (inset.top() + inset.bottom()) - b);
    QPainterPath path;
    path.addRoundedRect(shape, style.cornerRadius, style.cornerRadius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style.backgroundColor)
        painter.fillPath(path, style.backgroundColor->resolved());
    if (style.borderColor) {
        QPen pen(style.borderColor->resolved());
        pen.setWidthF(b);
        painter.strokePath(path, pen);
    }
    painter.restore();
    if (style.customDraw) {
        painter.save();
        style.customDraw(painter, path);
        painter.restore();
    }
}

void TQDecorativeTextView::drawAttachments(QPainter &painter) const
{
    const StyledTextLayout &layout = textLayout();
    const AttributedString &text = layout.text();
    const QPointF origin = textContainerOrigin() + QPointF(lineFragmentPadding(), 0);
    for (const AttributedString::Run &run : text.runs) {
        const QVariant value = run.attributes.value(attachmentAttribute());
        if (value.metaType() != QMetaType::fromType<QImage>())
            continue;
        const QImage image = value.value<QImage>();
        for (qsizetype i = run.start; i < run.start + run.length && i < text.string.size(); ++i) {
            if (text.string.at(i) != internal::decorativeAttachmentCharacter)
                continue;
            const auto position = layout.linePosition(i);
            if (!position)
                continue;
            // An attachment stands on the baseline.
            const QRectF box = layout.glyphRect(i);
            const QSizeF size = image.deviceIndependentSize();
            painter.drawImage(QRectF(QPointF(box.x(), position->baseline - size.height()) + origin, size), image);
        }
    }
}

} // namespace purgo
