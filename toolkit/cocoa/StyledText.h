#pragma once

#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTextLayout>
#include <QtGui/QTextOption>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

/// Styled text on screen: the one conversion of an `AttributedString` (attribute names in
/// `foundation/base/TextAttributes.h`) into `QTextLayout`s, their drawing and hit
/// testing, and the drawing block without font smoothing.
///
/// Conversion rules (`charFormat`, `StyledTextLayout`):
/// - `font` gives the character format's font (else the default font); `kern` becomes the font's
///   absolute letter spacing; `foregroundColor` the text colour (else the default colour);
///   `underlineStyle` / `strikethroughStyle` other than 0 switch underline / strike-out on;
///   `baselineOffset` raises the characters by that many points; `link` marks an anchor whose
///   href is the link's text; `backgroundColor` is filled behind the characters' boxes;
///   `shadow` (`Shadow`) draws a blurred copy of the characters' glyphs under them.
/// - The text is split into paragraphs at "\n" (and "\r\n", U+2029); each paragraph takes the
///   `paragraphStyle` of its first character: alignment, line-break mode (word or character
///   wrapping; clipping and the three truncations keep one line, truncations put "…" where text
///   is left out), minimum and maximum line height, line spacing and paragraph spacing, and,
///   where a width limits the text, the head, first-line and tail indents. Without a width
///   limit the indents are left out: the text's size is its natural size.
/// - Lines stack from the top; a line taller than its natural height through the minimum line
///   height keeps its glyphs at the bottom of the line box.
namespace purgo {

/// Runs `block` with font smoothing off for everything it draws with `painter` (text drawn
/// through `StyledTextLayout`, and the painter's own font), then restores the painter's state.
void drawWithDisabledFontSmoothing(QPainter &painter, const std::function<void()> &block);
/// True while `painter` is inside `drawWithDisabledFontSmoothing`.
[[nodiscard]] bool isFontSmoothingDisabled(const QPainter &painter);

/// The character format for one set of attributes.
[[nodiscard]] QTextCharFormat charFormat(const QVariantMap &attributes, const QFont &defaultFont,
                                         const QColor &defaultColour, bool unsmoothed = false);
/// The format ranges of `text` (one range per stretch of equal attributes).
[[nodiscard]] QList<QTextLayout::FormatRange> formatRanges(const AttributedString &text, const QFont &defaultFont,
                                                           const QColor &defaultColour, bool unsmoothed = false);
/// The text option of a paragraph style (alignment; wrapping on when `width` limits the text).
[[nodiscard]] QTextOption textOption(const ParagraphStyle &style, bool limitedWidth);
/// `Qt::Alignment` of an alignment (natural: the leading edge).
[[nodiscard]] Qt::Alignment qtAlignment(TextAlignment alignment);

/// The laid-out form of a styled text, in its own coordinates (origin at the top left of the
/// text box).
///
///     StyledTextLayout layout(text, font, Qt::black);
///     layout.layout(200);
///     layout.draw(painter, QPointF(8, 4));
class StyledTextLayout
{
public:
    explicit StyledTextLayout(AttributedString text = {}, QFont defaultFont = QFont(),
                              QColor defaultColour = QColor(Qt::black));
    ~StyledTextLayout();
    StyledTextLayout(const StyledTextLayout &) = delete;
    StyledTextLayout &operator=(const StyledTextLayout &) = delete;

    void setText(AttributedString text);
    [[nodiscard]] const AttributedString &text() const { return m_text; }
    void setDefaultFont(const QFont &font);
    [[nodiscard]] const QFont &defaultFont() const { return m_font; }
    void setDefaultColour(const QColor &colour);
    [[nodiscard]] const QColor &defaultColour() const { return m_colour; }

    /// Lays the text out in a box `width` wide; 0 or less: one line per paragraph, no limit.
    void layout(double width);
    [[nodiscard]] double layoutWidth() const { return m_width; }

    /// The union of the lines' used rectangles (glyph extents, not the whole box width).
    [[nodiscard]] QRectF usedRect() const;
    /// The height of all lines and the widest line's width.
    [[nodiscard]] QSizeF size() const;
    [[nodiscard]] int lineCount() const;

    /// Draws at `origin` (honours `drawWithDisabledFontSmoothing`).
    void draw(QPainter &painter, const QPointF &origin) const;

    /// The character whose glyph box lies under or nearest to `point`, by line then by x; the
    /// text's length when the point lies past the end of the last line, none for an empty text.
    [[nodiscard]] std::optional<qsizetype> characterIndexForPoint(const QPointF &point) const;
    /// The box of the glyph of character `index` (line height, the character's advance).
    [[nodiscard]] QRectF glyphRect(qsizetype index) const;
    /// The boxes covering [start, start + length), one per line touched.
    [[nodiscard]] QList<QRectF> rectsForRange(qsizetype start, qsizetype length) const;

    /// Where character `index` was laid out: its line (counted through the whole text from 0)
    /// and that line's baseline, in the text's coordinates.
    struct LinePosition
    {
        int line = 0;
        double baseline = 0.0;
    };
    /// None for an index outside the text, a paragraph break, or a truncated paragraph.
    [[nodiscard]] std::optional<LinePosition> linePosition(qsizetype index) const;

private:
    struct Paragraph;
    struct Laid;
    [[nodiscard]] std::unique_ptr<Laid> build(bool unsmoothed) const;
    [[nodiscard]] const Laid &laid() const;
    [[nodiscard]] const Laid &unsmoothedLaid() const;
    void drawShadows(QPainter &painter, const QPointF &origin) const;

    AttributedString m_text;
    QFont m_font;
    QColor m_colour;
    double m_width = 0.0;
    mutable std::unique_ptr<Laid> m_laid;
    mutable std::unique_ptr<Laid> m_unsmoothed;
};

} // namespace purgo
