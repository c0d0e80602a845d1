#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

/// The vocabulary of styled text (`AttributedString`): the attribute names, the value each one
/// holds, and the paragraph style. Every producer of styled text (markup bridges, buttons,
/// labels, text views) uses these names; `toolkit/cocoa/StyledText.h` turns such a text into a
/// `QTextLayout` and draws it.
///
/// | name (`TextAttribute::…`) | key text          | value in the QVariant                           |
/// |---------------------------|-------------------|-------------------------------------------------|
/// | `font`                    | "font"            | QFont                                           |
/// | `foregroundColor`         | "foregroundColor" | QColor (an invalid colour: the default colour)  |
/// | `backgroundColor`         | "backgroundColor" | QColor, filled behind the glyphs                |
/// | `paragraphStyle`          | "paragraphStyle"  | `ParagraphStyle`                                |
/// | `kern`                    | "kern"            | double: extra space after each character, in    |
/// |                           |                   | points (absolute letter spacing; may be < 0)    |
/// | `baselineOffset`          | "baselineOffset"  | double: points above the baseline (< 0 lowers)  |
/// | `underlineStyle`          | "underlineStyle"  | int, `UnderlineStyle` (0: none)                 |
/// | `strikethroughStyle`      | "strikethroughStyle" | int, `UnderlineStyle` (0: none)              |
/// | `link`                    | "link"            | QUrl or QString; any valid value marks a link   |
/// | `cursor`                  | "cursor"          | int, a `Qt::CursorShape` shown over the range   |
/// | `shadow`                  | "shadow"          | `Shadow` (toolkit/cocoa/Shadow.h), drawn under |
/// |                           |                   | the glyphs                                      |
///
/// A run that sets a name overrides earlier runs for its characters (`attributesAt`). Qt Gui
/// types (QFont, QColor) are only stored here; this header needs Qt Core alone.
namespace purgo {

struct AttributedString;

namespace TextAttribute {
inline const QString font = QStringLiteral("font");
inline const QString foregroundColor = QStringLiteral("foregroundColor");
inline const QString backgroundColor = QStringLiteral("backgroundColor");
inline const QString paragraphStyle = QStringLiteral("paragraphStyle");
inline const QString kern = QStringLiteral("kern");
inline const QString baselineOffset = QStringLiteral("baselineOffset");
inline const QString underlineStyle = QStringLiteral("underlineStyle");
inline const QString strikethroughStyle = QStringLiteral("strikethroughStyle");
inline const QString link = QStringLiteral("link");
inline const QString cursor = QStringLiteral("cursor");
inline const QString shadow = QStringLiteral("shadow");
} // namespace TextAttribute

/// Horizontal alignment of a paragraph. Always named, never numbered: the platform's raw values
/// differ between processor architectures.
enum class TextAlignment { left, center, right, justified, natural };

/// What happens to text wider than its box.
enum class LineBreakMode { byWordWrapping, byCharWrapping, byClipping, byTruncatingHead, byTruncatingTail,
                           byTruncatingMiddle };

/// Where a mode shortens a text too wide for its box: "head", "middle" or "tail"; empty for the
/// modes that wrap or cut it.
[[nodiscard]] QString truncationName(LineBreakMode mode);

/// Line styles of `underlineStyle` and `strikethroughStyle`.
enum UnderlineStyle : int { underlineStyleNone = 0, underlineStyleSingle = 1, underlineStyleThick = 2,
                            underlineStyleDouble = 9 };

/// Paragraph attributes. Line heights of 0 mean "the font's natural height".
///
/// Indents apply where the text has a box width: `firstLineHeadIndent` and `headIndent` move the
/// first and the other lines in from the leading edge; a `tailIndent` of 0 or less is measured in
/// from the trailing edge (−5: the lines end 5 points before it), a positive one from the leading
/// edge (the lines end there).
struct ParagraphStyle
{
    TextAlignment alignment = TextAlignment::natural;
    LineBreakMode lineBreakMode = LineBreakMode::byWordWrapping;
    double firstLineHeadIndent = 0.0;
    double headIndent = 0.0;
    double tailIndent = 0.0;
    double minimumLineHeight = 0.0;
    double maximumLineHeight = 0.0;
    /// Extra space between the lines of a paragraph, in points.
    double lineSpacing = 0.0;
    /// Extra space after the paragraph, in points.
    double paragraphSpacing = 0.0;
    bool allowsDefaultTighteningForTruncation = false;
    /// How far glyphs may be pushed together before a line is truncated (kept for callers that
    /// read it back; the layout here does not tighten).
    float tighteningFactorForTruncation = 0.05f;

    friend bool operator==(const ParagraphStyle &, const ParagraphStyle &) = default;
};

/// The attributes in effect at character `index` (later runs win); empty outside the text.
[[nodiscard]] QVariantMap attributesAt(const AttributedString &text, qsizetype index);
/// The value of `name` at `index`, or an invalid QVariant.
[[nodiscard]] QVariant attributeAt(const AttributedString &text, qsizetype index, const QString &name);
/// The paragraph style at `index`, or none.
[[nodiscard]] std::optional<ParagraphStyle> paragraphStyleAt(const AttributedString &text, qsizetype index);

/// Appends a run setting `name` to `value` over [start, start + length), clipped to the text.
void addAttribute(AttributedString &text, const QString &name, const QVariant &value, qsizetype start,
                  qsizetype length);
/// The same over the whole text.
void addAttribute(AttributedString &text, const QString &name, const QVariant &value);

/// The characters [start, start + length) with the runs that cover them, moved to start at 0.
[[nodiscard]] AttributedString attributedSubstring(const AttributedString &text, qsizetype start,
                                                   qsizetype length);
/// `a` followed by `b`.
[[nodiscard]] AttributedString concatenated(const AttributedString &a, const AttributedString &b);

} // namespace purgo

Q_DECLARE_METATYPE(purgo::ParagraphStyle)
