/*
 * Turns text marked up as «tag»…«/tag» into plain text with decorated ranges, then paints rounded
 * backgrounds, borders and images for those ranges beneath the glyphs. `applyTagStyles` does the
 * preparation: it starts from the cached tagged text, puts in images and margin spacers while the
 * tags still mark the spans, strips the tags and records the content ranges. `drawRect` later
 * looks up each recorded range's style by tag name. The ranges index the laid-out text, so a step
 * that inserts or removes characters after they are recorded must shift them too.
 */
#include "packages/cocoa/DecorativeTextView.h"

#include "packages/cocoa/StyledText.h"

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
    // A `length` of 0 makes this a pure insertion, and an empty `insert` a pure deletion; callers
    // use both.
    const qsizetype size = text.string.size();
    const AttributedString head = attributedSubstring(text, 0, start);
    const AttributedString tail = attributedSubstring(text, start + length, size - start - length);
    return concatenated(concatenated(head, insert), tail);
}

// The spacer that makes room before or after a span: one no-break space in a 1-point font whose
// letter spacing is the room wanted.
AttributedString decorativeSpacer(double kern)
{
    QFont font;
    font.setPointSizeF(1.0);
    AttributedString spacer{QString(decorativeNoBreakSpace), {}};
    // The letter spacing is added to the space's own advance, which the 1-point font keeps tiny,
    // so the room is very nearly `kern` and the line does not grow taller.
    addAttribute(spacer, TextAttribute::kern, kern);
    addAttribute(spacer, TextAttribute::font, font);
    return spacer;
}

} // namespace internal

TQDecorativeTextView::TQDecorativeTextView(QWidget *parent) : TQTextView(parent) {}

// The key under which `insertTagImages` stores an image and `drawAttachments` finds it again; both
// have to use this one string.
const QString &TQDecorativeTextView::attachmentAttribute()
{
    static const QString name = QStringLiteral("attachment");
    return name;
}

// A second style for the same tag replaces the first. Colours, border and insets are read at each
// paint, but images, margins and line-break integrity change the text and take effect at the next
// `applyTagStyles`.
void TQDecorativeTextView::setStyle(const TQDecorativeTextViewTagStyle &style, const QString &tag)
{
    m_customAttrs.insert(tag, style);
}

// Only stored here; `applyTagStyles` hands it to the text view.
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

// Can be called again after a style change, because each call rebuilds the text from the tagged
// original. Images and margins must go in before the last `findTaggedSpans` call, which removes
// the tags that locate the spans.
void TQDecorativeTextView::applyTagStyles()
{
    setTextContainerInset(m_customTextContainerInset);
    // Keeps the text as it was before any processing. Reading the current text on a later call
    // would find no tags, as they have been stripped by then.
    if (!m_cachedStringWithTags && !attributedString().string.isEmpty())
        m_cachedStringWithTags = attributedString();
    setAttributedString(m_cachedStringWithTags.value_or(AttributedString{}));

    insertTagImages();
    insertTagMargins();

    // With the tags removed, `contentRange` refers to the stripped text, which is what the layout
    // and the drawing code index.
    const QList<TaggedSpan> spans = findTaggedSpans(m_customAttrs.keys(), true);
    m_styledRanges.clear();
    for (const TaggedSpan &span : spans)
        m_styledRanges.append({span.tagName, span.contentRange});

    // Setting the text laid it out again; the line-break rule reads that layout.
    applyLineBreakIntegrity();
    setNeedsDisplay();
}

// Returns the spans from last to first, so that a caller can edit the text at each one without
// moving those still to come. When `removingTags` is set, the tags are also cut from the view's
// text and `contentRange` is given in the shortened text; the two tag ranges keep their positions
// in the text that still had tags.
QList<TQDecorativeTextView::TaggedSpan> TQDecorativeTextView::findTaggedSpans(const QStringList &tags,
                                                                             bool removingTags)
{
    const QString text = attributedString().string;
    QList<TaggedSpan> matches;
    for (const QString &name : tags) {
        const QString opening = QStringLiteral("«") + name + QStringLiteral("»");
        const QString closing = QStringLiteral("«/") + name + QStringLiteral("»");
        // The lazy group stops at the nearest closing tag. The dot does not match a line feed by
        // default, so a span with one inside is not found and its tags stay in the text.
        const QRegularExpression pattern(opening + QStringLiteral("(.*?)") + closing);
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
    // Matches were collected tag by tag; the running count below needs them in text order.
    std::stable_sort(matches.begin(), matches.end(), [](const TaggedSpan &a, const TaggedSpan &b) {
        return a.openingTagRange.location < b.openingTagRange.location;
    });

    // The positions below hold only for spans that follow each other. A span that starts before
    // the previous kept span has ended (nested in it or overlapping it) is left out, tags and all.
    QList<TaggedSpan> spans;
    // `keptEnd` is where the last kept span ends, `removed` how many tag characters have been cut
    // before the current position.
    qsizetype keptEnd = 0;
    qsizetype removed = 0;
    for (TaggedSpan span : matches) {
        if (span.openingTagRange.location < keptEnd)
            continue;
        keptEnd = span.closingTagRange.location + span.closingTagRange.length;
        if (removingTags)
            removed += span.openingTagRange.length;
        // For "a«b»cd«/b»e" the opening tag is at 1 with length 3 and the closing tag at 6. With
        // removal the content starts at 1 + 3 - 3 = 1 and has length 6 - 1 - 3 = 2, which is "cd"
        // in "acde"; without removal it starts at 4.
        span.contentRange.location = span.openingTagRange.location + span.openingTagRange.length - removed;
        span.contentRange.length =
            span.closingTagRange.location - span.openingTagRange.location - span.openingTagRange.length;
        // Counted after the content range is set, since the closing tag lies behind the content
        // and shifts only the spans that follow.
        if (removingTags)
            removed += span.closingTagRange.length;
        spans.append(span);
    }

    if (removingTags && !spans.isEmpty()) {
        AttributedString mutableText = attributedString();
        // Cuts from the end of the text to the start, closing tag before opening tag, so the
        // positions still to be used stay valid.
        for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
            for (const TextRange &tag : {it->closingTagRange, it->openingTagRange}) {
                if (tag.location < 0 || tag.location + tag.length > mutableText.string.size())
                    continue;
                mutableText = internal::replacedCharacters(mutableText, tag.location, tag.length, {});
            }
        }
        setAttributedString(mutableText);
    }

    std::stable_sort(spans.begin(), spans.end(), [](const TaggedSpan &a, const TaggedSpan &b) {
        return a.contentRange.location > b.contentRange.location;
    });
    return spans;
}

// Replaces the whole content of a span that has an image with one attachment character:
// "«b»xyz«/b»" keeps its tags and loses "xyz". The tags must stay so that the margin pass and the
// final pass find the span again.
void TQDecorativeTextView::insertTagImages()
{
    const QList<TaggedSpan> spans = findTaggedSpans(m_customAttrs.keys(), false);
    // From the last span to the first: the ranges of the spans still to do stay valid. The text
    // is set once at the end.
    AttributedString text = attributedString();
    bool changed = false;
    for (const TaggedSpan &span : spans) {
        const auto style = m_customAttrs.constFind(span.tagName);
        if (style == m_customAttrs.cend() || style->image.isNull())
            continue;
        // The attachment character is laid out without a width of its own; its letter spacing makes
        // the room for the image.
        const QVariant fontValue = attributeAt(text, span.contentRange.location, TextAttribute::font);
        // Taken from the first content character before it is replaced, so the attachment keeps
        // the font of the text it stands for. In an empty span that position is the first
        // character of the closing tag.
        const QFont font = fontValue.metaType() == QMetaType::fromType<QFont>() ? fontValue.value<QFont>()
                                                                               : textLayout().defaultFont();
        // The size in logical units: an image 32 pixels wide with a device pixel ratio of 2
        // reserves a width of 16.
        const QSizeF imageSize = style->image.deviceIndependentSize();
        AttributedString attachment{QString(internal::decorativeAttachmentCharacter), {}};
        addAttribute(attachment, attachmentAttribute(), style->image);
        addAttribute(attachment, TextAttribute::font, font);
        addAttribute(attachment, TextAttribute::kern, imageSize.width());
        text = internal::replacedCharacters(text, span.contentRange.location, span.contentRange.length, attachment);
        changed = true;
    }
    if (changed)
        setAttributedString(text);
}

// Puts the spacers outside the tags, so they are not part of `contentRange` and the decoration
// does not extend over the margins. A margin of zero or less adds nothing.
void TQDecorativeTextView::insertTagMargins()
{
    const QList<TaggedSpan> spans = findTaggedSpans(m_customAttrs.keys(), false);
    AttributedString text = attributedString();
    bool changed = false;
    for (const TaggedSpan &span : spans) {
        const auto style = m_customAttrs.constFind(span.tagName);
        if (style == m_customAttrs.cend())
            continue;
        const bool left = style->leftMargin > 0;
        if (left) {
            text = internal::replacedCharacters(text, span.openingTagRange.location, 0,
                                                internal::decorativeSpacer(style->leftMargin));
            changed = true;
        }
        if (style->rightMargin > 0) {
            // The left spacer has already moved the closing tag by one character. If that tag
            // ended at 10, the right spacer goes in at 11 when there is a left margin and at 10
            // when there is none.
            const qsizetype after = span.closingTagRange.location + span.closingTagRange.length + (left ? 1 : 0);
            text = internal::replacedCharacters(text, after, 0, internal::decorativeSpacer(style->rightMargin));
            changed = true;
        }
    }
    if (changed)
        setAttributedString(text);
}

// Moves a span that would wrap to a new line by putting a line feed before it. Spans are handled
// from first to last because a break changes the layout of what follows, and each check reads the
// layout left by the breaks before it.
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
        // Nothing to do when both ends share a line, or when the layout has no position for one of
        // them. A span is tested once, so one wider than a line gets its break and still wraps.
        if (!firstLine || !lastLine || firstLine->line == lastLine->line)
            continue;
        if (first >= 0) {
            // A left margin has its spacer directly before the content, and the break goes before
            // that spacer so the margin moves along. With content at 5 the line feed lands at 4
            // and the content moves to 6.
            const qsizetype at = style->leftMargin > 0 ? first - 1 : first;
            if (at >= 0) {
                setAttributedString(internal::replacedCharacters(attributedString(), at, 0,
                                                                 AttributedString{QStringLiteral("\n"), {}}));
            }
        }
        // Starts at `i` itself: the line feed went in before this span, so its own range moves by
        // one as well as the later ones.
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
            // The font at the start of the range sets the height of the decoration for all its
            // boxes, even if the font changes further on.
            const QVariant fontValue = attributeAt(text, range.contentRange.location, TextAttribute::font);
            const QFont font = fontValue.metaType() == QMetaType::fromType<QFont>() ? fontValue.value<QFont>()
                                                                                   : layout.defaultFont();
            const QFontMetricsF metrics(font);
            const double lineHeight = metrics.ascent() + metrics.descent();
            // Each box gets a complete decoration of its own, with rounded corners at both ends,
            // when a range yields several.
            for (const QRectF &box : layout.rectsForRange(range.contentRange.location, range.contentRange.length)) {
                // The baseline of the line this box lies on.
                const qsizetype index = layout.characterIndexForPoint(box.center()).value_or(range.contentRange.location);
                const auto position = layout.linePosition(index);
                // Falls back to the top of the box plus the ascent when the layout gives no line
                // for the character.
                const double baseline = position ? position->baseline : box.y() + metrics.ascent();
                // Text coordinates to container coordinates: the line-fragment padding.
                drawDecoration(painter, box.translated(lineFragmentPadding(), 0), *style,
                               metrics.ascent(), lineHeight, baseline);
            }
        }
        // Images go over the decorations, and the base class paints the text last so that no
        // background covers the glyphs.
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
    // A stroke is centred on its path, so half the border width is taken off each side to keep it
    // within the insets. With a width of 50, side insets of 2 and a border of 2, the path runs
    // from 3 to 47 and the stroke covers 2 to 48. The vertical position comes from the baseline
    // and font metrics, not from the box.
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
    // Runs on top of fill and border with the same path. Its own save and restore keep painter
    // changes made by the callback from reaching later drawing.
    if (style.customDraw) {
        painter.save();
        style.customDraw(painter, path);
        painter.restore();
    }
}

// Finds images through the attribute runs of the text, not through `m_styledRanges`.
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
            // An attribute run may cover other characters too; the image is drawn just for the
            // attachment character.
            if (text.string.at(i) != internal::decorativeAttachmentCharacter)
                continue;
            const auto position = layout.linePosition(i);
            if (!position)
                continue;
            // An attachment stands on the baseline.
            const QRectF box = layout.glyphRect(i);
            const QSizeF size = image.deviceIndependentSize();
            // With the baseline at 20 and an image 16 high, the top is at 4 before `origin` is
            // added. The image starts at the glyph's left edge and fills the room its letter
            // spacing reserved.
            painter.drawImage(QRectF(QPointF(box.x(), position->baseline - size.height()) + origin, size), image);
        }
    }
}

} // namespace purgo
