/*
 * Lays out and draws attributed text with one QTextLayout per paragraph. Setters and layout() only
 * store values and drop the cached results; the first query or draw calls build(), which splits
 * the text, truncates and places the lines. Two results are cached, one for normal painters and
 * one for painters inside drawWithDisabledFontSmoothing, and each is rebuilt when the appearance
 * changes. Drawing puts shadows first, then backgrounds, then glyphs. Geometry queries use the
 * normal result and translate between positions in the whole text and in a paragraph.
 */
#include "toolkit/cocoa/StyledText.h"

#include "toolkit/cocoa/ColourAttribute.h"
#include "toolkit/cocoa/Shadow.h"

#include <QtCore/QSet>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace purgo {

// --- font smoothing --------------------------------------------------------------------------

namespace {

// The painters inside drawWithDisabledFontSmoothing, innermost last (GUI thread).
QList<const QPainter *> &unsmoothedPainters()
{
    static QList<const QPainter *> painters;
    return painters;
}

} // namespace

void drawWithDisabledFontSmoothing(QPainter &painter, const std::function<void()> &block)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = painter.font();
    // The render hint alone does not carry over to a QTextLayout, whose formats bring their own
    // fonts. The entry in the painter list is what makes draw() choose a layout built with such
    // fonts.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
    painter.setFont(font);
    unsmoothedPainters().append(&painter);
    // The cleanup sits in a destructor so that the list and the painter are restored even when the
    // block throws. The list must stay balanced, or a later call would remove another painter's
    // entry.
    struct Restore
    {
        QPainter &painter;
        ~Restore()
        {
            unsmoothedPainters().removeLast();
            painter.restore();
        }
    } restore{painter};
    if (block)
        block();
}

bool isFontSmoothingDisabled(const QPainter &painter)
{
    // Nested blocks on one painter add it more than once, so the answer stays true until the
    // outermost block ends.
    return unsmoothedPainters().contains(&painter);
}

// --- conversion ------------------------------------------------------------------------------

QTextCharFormat charFormat(const QVariantMap &attributes, const QFont &defaultFont, const QColor &defaultColour,
                           bool unsmoothed)
{
    QTextCharFormat format;
    QFont font = defaultFont;
    const QVariant fontValue = attributes.value(TextAttribute::font);
    // Compares the exact type, because a QVariant holding a string could otherwise be converted to
    // a font.
    if (fontValue.metaType() == QMetaType::fromType<QFont>())
        font = fontValue.value<QFont>();
    const QVariant kern = attributes.value(TextAttribute::kern);
    // Kerning is an absolute distance added after each character, not a percentage of its width.
    if (kern.isValid() && kern.canConvert<double>())
        font.setLetterSpacing(QFont::AbsoluteSpacing, kern.toDouble());
    // Applied after the font attribute has been read, since a font from the attributes replaces
    // the default one together with its strategy.
    if (unsmoothed)
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
    format.setFont(font, QTextCharFormat::FontPropertiesAll);

    QColor colour = defaultColour;
    // A colour that is missing, cannot be resolved or is invalid falls back to the default colour.
    if (const auto fg = resolvedColourAttribute(attributes.value(TextAttribute::foregroundColor)); fg && fg->isValid())
        colour = *fg;
    format.setForeground(colour);

    if (attributes.value(TextAttribute::underlineStyle).toInt() != underlineStyleNone)
        format.setFontUnderline(true);
    if (attributes.value(TextAttribute::strikethroughStyle).toInt() != underlineStyleNone)
        format.setFontStrikeOut(true);

    const double offset = attributes.value(TextAttribute::baselineOffset).toDouble();
    if (offset != 0.0) {
        // Qt takes the baseline offset as a percentage of the font height: an offset of 3 with a
        // height of 20 becomes 15. A height of 0 is skipped to avoid the division.
        const double height = QFontMetricsF(font).height();
        if (height > 0)
            format.setBaselineOffset(offset / height * 100.0);
    }

    const QVariant link = attributes.value(TextAttribute::link);
    if (link.isValid() && !link.isNull()) {
        format.setAnchor(true);
        format.setAnchorHref(link.metaType() == QMetaType::fromType<QUrl>() ? link.toUrl().toString()
                                                                             : link.toString());
    }
    return format;
}

QList<QTextLayout::FormatRange> formatRanges(const AttributedString &text, const QFont &defaultFont,
                                             const QColor &defaultColour, bool unsmoothed)
{
    // Cut the text at every run boundary; each piece has one set of attributes.
    QList<qsizetype> cuts{0, text.string.size()};
    for (const AttributedString::Run &run : text.runs) {
        // Runs may reach outside the text; clamping turns the excess into duplicate cuts, which
        // are dropped below.
        cuts.append(std::clamp<qsizetype>(run.start, 0, text.string.size()));
        cuts.append(std::clamp<qsizetype>(run.start + run.length, 0, text.string.size()));
    }
    // Ten characters with runs at 2 (length 3) and 4 (length 10) give the cuts 0, 2, 4, 5, 10 and
    // so four pieces. An empty text leaves the single cut 0 and no piece at all.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    QList<QTextLayout::FormatRange> ranges;
    // Pieces often repeat a few sets of attributes (plain text between equal decorations): the
    // format of each of the last few sets is made once.
    constexpr qsizetype knownFormats = 8;
    QList<std::pair<QVariantMap, QTextCharFormat>> known;
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        const qsizetype start = cuts[i];
        const qsizetype length = cuts[i + 1] - start;
        if (length <= 0)
            continue;
        const QVariantMap attributes = attributesAt(text, start);
        auto found = std::find_if(known.cbegin(), known.cend(),
                                  [&](const auto &entry) { return entry.first == attributes; });
        if (found == known.cend()) {
            // The oldest entry goes first, however often it was used; the small limit keeps the
            // linear search cheap.
            if (known.size() == knownFormats)
                known.removeFirst();
            known.append({attributes, charFormat(attributes, defaultFont, defaultColour, unsmoothed)});
            // The iterator is taken anew because append may move the list's storage.
            found = known.cend() - 1;
        }
        ranges.append({int(start), int(length), found->second});
    }
    return ranges;
}

Qt::Alignment qtAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::left:
        // Without AlignAbsolute, Qt would swap left and right in right-to-left text.
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case TextAlignment::center:
        return Qt::AlignHCenter;
    case TextAlignment::right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::justified:
        return Qt::AlignJustify;
    case TextAlignment::natural:
        return Qt::AlignLeading;
    }
    return Qt::AlignLeading;
}

QTextOption textOption(const ParagraphStyle &style, bool limitedWidth)
{
    QTextOption option(qtAlignment(style.alignment));
    QTextOption::WrapMode wrap = QTextOption::NoWrap;
    if (limitedWidth) {
        switch (style.lineBreakMode) {
        case LineBreakMode::byWordWrapping:
            wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
            break;
        case LineBreakMode::byCharWrapping:
            wrap = QTextOption::WrapAnywhere;
            break;
        case LineBreakMode::byClipping:
        case LineBreakMode::byTruncatingHead:
        case LineBreakMode::byTruncatingTail:
        case LineBreakMode::byTruncatingMiddle:
            // The truncating modes need no wrapping here, because build() has already shortened
            // the paragraph to fit one line.
            wrap = QTextOption::NoWrap;
            break;
        }
    }
    option.setWrapMode(wrap);
    // naturalWidthOf sets the same option; measuring and laying out must use the same metrics, or
    // a text found to fit could come out wider.
    option.setUseDesignMetrics(true);
    return option;
}

// --- layout ----------------------------------------------------------------------------------

struct StyledTextLayout::Paragraph
{
    qsizetype start = 0;  // first character in the whole text
    qsizetype length = 0; // characters of the paragraph in the whole text (without the break)
    AttributedString shown; // what is laid out (the paragraph, or its truncated form)
    // When set, positions in `shown` no longer match those in the whole text, so rectsForRange and
    // linePosition give no result for the paragraph.
    bool truncated = false;
    std::unique_ptr<QTextLayout> layout;
};

struct StyledTextLayout::Laid
{
    std::vector<Paragraph> paragraphs;
    QRectF used;
    QSizeF size;
    int lines = 0;
    /// The appearance its dynamic colours were resolved for.
    Appearance appearance = Appearance::Light;
};

namespace {

constexpr double UnlimitedWidth = 1.0e7;

// Measures the text as a single unwrapped line, with the same formats that build() lays out, so
// that the result can be compared with the room available.
double naturalWidthOf(const AttributedString &text, const QFont &font, const QColor &colour, bool unsmoothed)
{
    QTextLayout layout(text.string, font);
    layout.setFormats(formatRanges(text, font, colour, unsmoothed));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(UnlimitedWidth);
    layout.endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0.0;
}

// The paragraph shortened with "…" so that it fits `width`, keeping characters at the head, the
// tail or both ends as the mode says.
AttributedString truncatedToWidth(const AttributedString &paragraph, LineBreakMode mode, double width,
                                  const QFont &font, const QColor &colour, bool unsmoothed)
{
    const qsizetype n = paragraph.string.size();
    const QString ellipsis(QChar(0x2026));
    // Builds the shortened text with `keep` of the original characters left, for the search below
    // to measure.
    auto candidate = [&](qsizetype keep) {
        auto ellipsisWithAttributesOf = [&](qsizetype index) {
            AttributedString e{ellipsis, {}};
            // The ellipsis takes the attributes of a character beside the cut, so its font and
            // colour match its surroundings. The clamp covers keep = 0, where the index would be
            // -1 or n.
            if (n > 0)
                e.runs.append({0, 1, attributesAt(paragraph, std::clamp<qsizetype>(index, 0, n - 1))});
            return e;
        };
        switch (mode) {
        case LineBreakMode::byTruncatingHead:
            return concatenated(ellipsisWithAttributesOf(n - keep), attributedSubstring(paragraph, n - keep, keep));
        case LineBreakMode::byTruncatingMiddle: {
            // An odd count gives the extra character to the head: keeping 5 leaves 3 in front and
            // 2 behind.
            const qsizetype head = (keep + 1) / 2;
            const qsizetype tail = keep - head;
            return concatenated(concatenated(attributedSubstring(paragraph, 0, head), ellipsisWithAttributesOf(head)),
                                attributedSubstring(paragraph, n - tail, tail));
        }
        case LineBreakMode::byTruncatingTail:
        case LineBreakMode::byWordWrapping:
        case LineBreakMode::byCharWrapping:
        case LineBreakMode::byClipping:
            break;
        }
        return concatenated(attributedSubstring(paragraph, 0, keep), ellipsisWithAttributesOf(keep - 1));
    };
    qsizetype low = 0;
    qsizetype high = n;
    // Binary search for the largest number of characters that still fits, on the assumption that
    // keeping more never makes the text narrower. The midpoint is rounded up because `low = mid`
    // must make progress: with 3 and 4, rounding down would pick 3 forever. If not even the
    // ellipsis fits, low stays 0 and the ellipsis alone is returned.
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (naturalWidthOf(candidate(mid), font, colour, unsmoothed) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return candidate(low);
}

} // namespace

StyledTextLayout::StyledTextLayout(AttributedString text, QFont defaultFont, QColor defaultColour)
    : m_text(std::move(text)), m_font(std::move(defaultFont)), m_colour(std::move(defaultColour))
{
}

StyledTextLayout::~StyledTextLayout() = default;

void StyledTextLayout::setText(AttributedString text)
{
    m_text = std::move(text);
    m_laid.reset();
    m_unsmoothed.reset();
}

void StyledTextLayout::setDefaultFont(const QFont &font)
{
    m_font = font;
    m_laid.reset();
    m_unsmoothed.reset();
}

void StyledTextLayout::setDefaultColour(const QColor &colour)
{
    m_colour = colour;
    m_laid.reset();
    m_unsmoothed.reset();
}

// Only stores the width and drops both results; the work is done at the next query or draw. A
// width of 0 or less means no limit.
void StyledTextLayout::layout(double width)
{
    m_width = width;
    m_laid.reset();
    m_unsmoothed.reset();
}

// Works in order: split into paragraphs, find the box width, then for each paragraph truncate, lay
// out and stack its lines from the top. It changes no member, so the caller decides which of the
// two caches receives the result.
std::unique_ptr<StyledTextLayout::Laid> StyledTextLayout::build(bool unsmoothed) const
{
    auto laid = std::make_unique<Laid>();
    // Recorded so that laid() and unsmoothedLaid() can tell when the colours in the formats are
    // out of date.
    laid->appearance = AppAppearance::resolving();
    const bool limited = m_width > 0;
    QFont baseFont = m_font;
    if (unsmoothed)
        baseFont.setStyleStrategy(QFont::StyleStrategy(baseFont.styleStrategy() | QFont::NoAntialias));

    // Paragraph boundaries.
    const QString &s = m_text.string;
    qsizetype start = 0;
    // Runs one step past the last character to close the final paragraph, so an empty text still
    // yields one empty paragraph, and so does the end of a text that ends in a break.
    for (qsizetype i = 0; i <= s.size(); ++i) {
        const bool end = i == s.size();
        if (!end && s[i] != QLatin1Char('\n') && s[i] != QChar(0x2029) && s[i] != QLatin1Char('\r'))
            continue;
        Paragraph p;
        p.start = start;
        p.length = i - start;
        p.shown = attributedSubstring(m_text, start, p.length);
        laid->paragraphs.push_back(std::move(p));
        // Takes "\r\n" as one break: in "a\r\nb" the paragraphs start at 0 and 3, with no empty
        // one between them.
        if (!end && s[i] == QLatin1Char('\r') && i + 1 < s.size() && s[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
        if (end)
            break;
    }

    // Without a width limit every paragraph is one line and the widest line is the box.
    double boxWidth = m_width;
    if (!limited) {
        boxWidth = 0;
        for (const Paragraph &p : laid->paragraphs)
            boxWidth = std::max(boxWidth, naturalWidthOf(p.shown, baseFont, m_colour, unsmoothed));
    }

    double y = 0;
    QRectF used;
    bool first = true;
    for (Paragraph &p : laid->paragraphs) {
        // The style at the paragraph's first character governs all of it; a different style
        // further on has no effect.
        const ParagraphStyle style = paragraphStyleAt(m_text, p.start).value_or(ParagraphStyle{});
        const bool truncating = style.lineBreakMode == LineBreakMode::byTruncatingHead
                                || style.lineBreakMode == LineBreakMode::byTruncatingTail
                                || style.lineBreakMode == LineBreakMode::byTruncatingMiddle;
        // Where the lines of the paragraph may run: indents count only inside a box width.
        const double trailingEdge = !limited ? boxWidth
                                             : (style.tailIndent > 0 ? style.tailIndent : boxWidth + style.tailIndent);
        const auto lineLeft = [&](bool first) {
            return limited ? (first ? style.firstLineHeadIndent : style.headIndent) : 0.0;
        };
        // With a box of 200, a tail indent of -20 and a first indent of 10, the edge is at 180 and
        // the line is 170 wide. A positive tail indent of 150 would put the edge at 150 from the
        // left. The minimum of 1 guards against indents that leave no room.
        const double firstLineWidth = std::max(1.0, trailingEdge - lineLeft(true));
        if (limited && truncating && naturalWidthOf(p.shown, baseFont, m_colour, unsmoothed) > firstLineWidth) {
            p.shown = truncatedToWidth(p.shown, style.lineBreakMode, firstLineWidth, baseFont, m_colour, unsmoothed);
            p.truncated = true;
        }
        // An attachment character (U+FFFC) has no box of its own in a layout without a document:
        // it is laid out as a zero-width word joiner, so that its letter spacing gives it the room
        // its image takes (the view that set the attachment draws the image there).
        QString laidString = p.shown.string;
        // One character replaces one character, so the format ranges and all positions computed
        // from `shown` still hold.
        laidString.replace(QChar::ObjectReplacementCharacter, QChar(0x2060));
        p.layout = std::make_unique<QTextLayout>(laidString, baseFont);
        p.layout->setTextOption(textOption(style, limited));
        p.layout->setFormats(formatRanges(p.shown, baseFont, m_colour, unsmoothed));
        p.layout->setCacheEnabled(true);
        p.layout->beginLayout();
        bool firstLine = true;
        while (true) {
            QTextLine line = p.layout->createLine();
            if (!line.isValid())
                break;
            const double left = lineLeft(firstLine);
            line.setLineWidth(std::max(1.0, trailingEdge - left));
            const double natural = line.ascent() + line.descent();
            double height = natural;
            // The natural height is ascent plus descent. With a natural height of 16 and a minimum
            // of 20 the line gets 20; the 4 extra go above the glyphs, because the position below
            // is moved down by the difference.
            if (style.minimumLineHeight > 0)
                height = std::max(height, style.minimumLineHeight);
            // A maximum below the font's own height would put the line's top above its box,
            // cutting off the first line and running each line into the one above (design line
            // heights are set for a font the substitute here may exceed): the line keeps its
            // natural height then.
            if (style.maximumLineHeight > 0)
                height = std::min(height, std::max(style.maximumLineHeight, natural));
            // Line spacing comes between the lines of a paragraph, never before its first one.
            if (!firstLine)
                y += style.lineSpacing;
            line.setPosition(QPointF(left, y + (height - natural)));
            const QRectF lineUsed(line.naturalTextRect().x(), y, line.naturalTextWidth(), height);
            used = first ? lineUsed : used.united(lineUsed);
            first = false;
            y += height;
            firstLine = false;
            ++laid->lines;
        }
        p.layout->endLayout();
        // Added after the last paragraph too, so the reported height includes it.
        y += style.paragraphSpacing;
    }
    laid->used = used;
    // With a limit, the width is the right end of the widest reach of the lines, including their
    // left indents, rather than the width of the box.
    laid->size = QSizeF(limited ? std::max(used.right(), 0.0) : boxWidth, y);
    return laid;
}

// Builds on first use and after each change. The reference holds only until a setter, layout() or
// a change of appearance replaces the result.
const StyledTextLayout::Laid &StyledTextLayout::laid() const
{
    // A switch of appearance changes the colours of a text styled with dynamic colours.
    if (!m_laid || m_laid->appearance != AppAppearance::resolving())
        m_laid = build(false);
    return *m_laid;
}

// A cache of its own, so that drawing in turn on smoothed and unsmoothed painters does not rebuild
// the layout each time.
const StyledTextLayout::Laid &StyledTextLayout::unsmoothedLaid() const
{
    if (!m_unsmoothed || m_unsmoothed->appearance != AppAppearance::resolving())
        m_unsmoothed = build(true);
    return *m_unsmoothed;
}

QRectF StyledTextLayout::usedRect() const
{
    return laid().used;
}

QSizeF StyledTextLayout::size() const
{
    return laid().size;
}

int StyledTextLayout::lineCount() const
{
    return laid().lines;
}

namespace {

// One pass of a box blur of half-width `radius` along rows (`horizontal`) or columns of a
// premultiplied image.
void boxBlurPass(QImage &image, int radius, bool horizontal)
{
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // The pass writes into the image it reads, so each row or column is copied first; otherwise
    // pixels already blurred would enter the sums of their neighbours.
    std::vector<QRgb> source(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int i) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(line))[i]
                              : reinterpret_cast<QRgb *>(image.scanLine(i))[line];
        };
        for (int i = 0; i < length; ++i)
            source[size_t(i)] = pixel(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Positions beyond the edge add nothing and so count as transparent, while the divisor
            // stays the same; the blur fades out at the border.
            if (i < 0 || i >= length)
                return;
            const QRgb v = source[size_t(i)];
            sum[0] += sign * qAlpha(v);
            sum[1] += sign * qRed(v);
            sum[2] += sign * qGreen(v);
            sum[3] += sign * qBlue(v);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        const int count = 2 * radius + 1;
        // The window slides along by dropping one pixel and adding one, so the cost does not
        // depend on the radius. With radius 1, alphas of 0, 90, 0 have a sum of 90 at each
        // position and become 30, 30, 30.
        for (int i = 0; i < length; ++i) {
            pixel(i) = qRgba(sum[1] / count, sum[2] / count, sum[3] / count, sum[0] / count);
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

} // namespace

// Lays the whole text out again for each distinct shadow, with only the characters it covers
// visible, renders that to an image, blurs it and paints it at the shadow's offset.
void StyledTextLayout::drawShadows(QPainter &painter, const QPointF &origin) const
{
    // The distinct shadows of the text, each drawn from a silhouette of the characters it covers.
    QList<Shadow> shadows;
    for (const AttributedString::Run &run : m_text.runs) {
        const QVariant value = run.attributes.value(TextAttribute::shadow);
        if (value.metaType() == QMetaType::fromType<Shadow>() && !shadows.contains(value.value<Shadow>()))
            shadows.append(value.value<Shadow>());
    }
    if (shadows.isEmpty())
        return;
    QList<qsizetype> cuts{0, m_text.string.size()};
    for (const AttributedString::Run &run : m_text.runs) {
        cuts.append(std::clamp<qsizetype>(run.start, 0, m_text.string.size()));
        cuts.append(std::clamp<qsizetype>(run.start + run.length, 0, m_text.string.size()));
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const bool unsmoothed = isFontSmoothingDisabled(painter);
    // Device pixels per logical unit; the image is made at this density so that shadows stay sharp
    // on dense screens.
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;

    for (const Shadow &shadow : shadows) {
        AttributedString silhouette{m_text.string, {}};
        for (AttributedString::Run run : m_text.runs) {
            run.attributes.remove(TextAttribute::backgroundColor);
            // Besides keeping backgrounds out of the silhouette, this ends the recursion: the
            // silhouette is drawn with draw(), which calls drawShadows again and must find no
            // shadow there. Fonts and kerning remain, so the glyphs fall where the real ones do.
            run.attributes.remove(TextAttribute::shadow);
            silhouette.runs.append(run);
        }
        for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
            const QVariant here = attributeAt(m_text, cuts[i], TextAttribute::shadow);
            const bool covered = here.metaType() == QMetaType::fromType<Shadow>() && here.value<Shadow>() == shadow;
            // Uncovered characters turn transparent instead of being removed, because they must
            // still take up their room.
            silhouette.runs.append({cuts[i], cuts[i + 1] - cuts[i],
                                    {{TextAttribute::foregroundColor,
                                      covered ? shadow.color : QColor(Qt::transparent)}}});
        }
        StyledTextLayout layout(silhouette, m_font, m_colour);
        layout.layout(m_width);
        const QRectF used = layout.usedRect();
        if (!used.isValid())
            continue;
        // The blur radius is halved and turned into device pixels: 4 at scale 2 gives 4, and 4 at
        // scale 1 gives 2. A tiny positive radius still blurs by one pixel.
        const int radius = shadow.blurRadius > 0 ? std::max(1, int(std::lround(shadow.blurRadius * scale / 2))) : 0;
        // Each of the three passes spreads the colour by up to `radius` pixels, so the image needs
        // that much room on every side. A radius of 4 at scale 2 gives 6 + 2 = 8 logical units.
        const double margin = 3.0 * radius / scale + 2.0;
        const QRectF area = used.adjusted(-margin, -margin, margin, margin);
        QImage image((area.size() * scale).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        {
            // The enclosing block ends this painter before the blur reads and writes the pixels.
            QPainter imagePainter(&image);
            auto draw = [&] { layout.draw(imagePainter, -area.topLeft()); };
            if (unsmoothed)
                drawWithDisabledFontSmoothing(imagePainter, draw);
            else
                draw();
        }
        // Repeating a box blur three times comes close to a Gaussian one at a much lower cost.
        for (int pass = 0; radius > 0 && pass < 3; ++pass) {
            boxBlurPass(image, radius, true);
            boxBlurPass(image, radius, false);
        }
        painter.drawImage(origin + area.topLeft() + shadow.offset, image);
    }
}

void StyledTextLayout::draw(QPainter &painter, const QPointF &origin) const
{
    // Shadows go first so that no shadow falls over a background or a glyph of this text.
    drawShadows(painter, origin);
    const Laid &l = isFontSmoothingDisabled(painter) ? unsmoothedLaid() : laid();
    for (const Paragraph &p : l.paragraphs) {
        // Backgrounds first, behind the glyphs of their characters.
        for (const AttributedString::Run &run : p.shown.runs) {
            const QVariant bg = run.attributes.value(TextAttribute::backgroundColor);
            if (bg.metaType() != QMetaType::fromType<QColor>())
                continue;
            for (int i = 0; i < p.layout->lineCount(); ++i) {
                const QTextLine line = p.layout->lineAt(i);
                // Cuts the run to the part on this line. Both sides count from the start of the
                // paragraph as shown, which is why the runs of `shown` are used and not those of
                // the whole text.
                const qsizetype from = std::max<qsizetype>(run.start, line.textStart());
                const qsizetype to = std::min<qsizetype>(run.start + run.length, line.textStart() + line.textLength());
                if (to <= from)
                    continue;
                const double x1 = line.cursorToX(int(from));
                const double x2 = line.cursorToX(int(to));
                // In right-to-left text the later position has the smaller x, hence the minimum
                // and the absolute width.
                painter.fillRect(QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1),
                                        line.height()),
                                 bg.value<QColor>());
            }
        }
        // The same origin serves every paragraph, because the lines already carry their position
        // in the whole box.
        p.layout->draw(&painter, origin);
    }
}

std::optional<qsizetype> StyledTextLayout::characterIndexForPoint(const QPointF &point) const
{
    const Laid &l = laid();
    if (m_text.string.isEmpty())
        return std::nullopt;
    // The line whose box holds the point's y, else the nearest one.
    const Paragraph *bestParagraph = nullptr;
    int bestLine = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (const Paragraph &p : l.paragraphs) {
        for (int i = 0; i < p.layout->lineCount(); ++i) {
            const QTextLine line = p.layout->lineAt(i);
            const double top = line.y();
            const double bottom = line.y() + line.height();
            // The distance is 0 inside a line, and its bottom edge already belongs to what lies
            // below. With lines at 0 to 16 and 20 to 36, y = 17 is 1 from the first and 3 from the
            // second, so the first is taken.
            const double distance = point.y() < top ? top - point.y() : (point.y() >= bottom ? point.y() - bottom : 0);
            if (distance < bestDistance) {
                bestDistance = distance;
                bestParagraph = &p;
                bestLine = i;
            }
        }
    }
    if (!bestParagraph)
        return std::nullopt;
    const QTextLine line = bestParagraph->layout->lineAt(bestLine);
    const int lineEnd = line.textStart() + line.textLength();
    int index = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
    // Past the last glyph of the line: the character after the line (its break, or the end).
    if (point.x() >= line.cursorToX(lineEnd) && line.textLength() > 0)
        index = lineEnd;
    if (bestParagraph->truncated)
        index = std::min<int>(index, int(bestParagraph->length));
    // Goes from a position in the paragraph to one in the whole text. The result can be the
    // position of a break or equal the text's length, so a caller must check it before reading a
    // character there.
    return bestParagraph->start + std::clamp<qsizetype>(index, 0, bestParagraph->length);
}

// Empty for an index outside the text, on a paragraph break or in a truncated paragraph.
QRectF StyledTextLayout::glyphRect(qsizetype index) const
{
    const QList<QRectF> rects = rectsForRange(index, 1);
    return rects.isEmpty() ? QRectF() : rects.first();
}

QList<QRectF> StyledTextLayout::rectsForRange(qsizetype start, qsizetype length) const
{
    QList<QRectF> rects;
    const Laid &l = laid();
    for (const Paragraph &p : l.paragraphs) {
        // Cuts the range to this paragraph and counts from its start: for a paragraph at 10 of
        // length 5, the range from 8 to 13 becomes 0 to 3. A range that misses the paragraph ends
        // up with `to` not above `from`.
        const qsizetype from = std::max(start, p.start) - p.start;
        const qsizetype to = std::min(start + length, p.start + p.length) - p.start;
        if (to <= from || p.truncated)
            continue;
        for (int i = 0; i < p.layout->lineCount(); ++i) {
            const QTextLine line = p.layout->lineAt(i);
            const qsizetype a = std::max<qsizetype>(from, line.textStart());
            const qsizetype b = std::min<qsizetype>(to, line.textStart() + line.textLength());
            if (b <= a)
                continue;
            const double x1 = line.cursorToX(int(a));
            const double x2 = line.cursorToX(int(b));
            // One rectangle for each line the range touches, relative to the layout's own origin
            // rather than to where it is drawn.
            rects.append(QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height()));
        }
    }
    return rects;
}

std::optional<StyledTextLayout::LinePosition> StyledTextLayout::linePosition(qsizetype index) const
{
    int lineNumber = 0;
    for (const Paragraph &p : laid().paragraphs) {
        const int lines = p.layout->lineCount();
        // Breaks belong to no paragraph, so an index on one passes through the whole loop and
        // gives no position.
        if (index >= p.start && index < p.start + p.length) {
            if (p.truncated)
                return std::nullopt;
            for (int i = 0; i < lines; ++i) {
                const QTextLine line = p.layout->lineAt(i);
                const qsizetype inParagraph = index - p.start;
                if (inParagraph >= line.textStart() && inParagraph < line.textStart() + line.textLength())
                    return LinePosition{lineNumber + i, line.y() + line.ascent()};
            }
            return std::nullopt;
        }
        lineNumber += lines;
    }
    return std::nullopt;
}

} // namespace purgo
