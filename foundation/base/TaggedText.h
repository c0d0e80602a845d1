#pragma once

#include "foundation/base/SmallUtilities.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

/// Tagged text: a localised text whose spans are enclosed in tags ("Remove <b>%@</b>?") turned
/// into styled text (`AttributedString`, attribute names of TextAttributes.h).
///
/// Texts come from downloaded translations, so the reader takes any input: it never fails,
/// works in one pass (time and memory linear in the text) and never recurses.
///
/// Reading rules:
/// - A tag is "<" [ "/" ] name [ space attributes ] [ "/" ] ">", the name starting with a letter
///   or "_" and going on with letters, digits, "_", "-", "." or ":". A "<" that does not start
///   such a tag (a space after it, no ">" before the next "<" or the end) is plain text.
/// - Tags never show. A tag named like a style gives that style's attributes to the text it
///   encloses; other tags are dropped with their markup only. Attributes written inside a tag are
///   ignored: markup only chooses registered styles, a text never brings a link, font or colour of
///   its own.
/// - An opening tag named by a transformer ("br") becomes the transformer's text and opens
///   nothing; a self-closing tag ("<x/>") opens nothing.
/// - A closing tag closes the innermost open tag of its name and, with it, every tag opened after
///   that one (mis-nested tags end together); a closing tag with no open tag of its name is
///   dropped; tags still open at the end run to the end of the text.
/// - Where spans overlap, the span opened later wins for attributes both set; every span beats
///   the whole-text style.
/// - The character references "&amp;", "&lt;", "&gt;", "&quot;" and "&apos;" become "&", "<",
///   ">", '"' and "'"; any other "&" is plain text. So a value escaped with `prepareString` reads
///   back exactly as it was.
namespace purgo {

/// A named set of text attributes: the style a tag (or the whole text) receives.
struct TagStyle
{
    QString name;
    QVariantMap attributes;

    /// A copy with `key` set to `value`.
    [[nodiscard]] TagStyle withAttribute(const QString &key, const QVariant &value) const;
    /// A copy with `attributes` merged in (their values win).
    [[nodiscard]] TagStyle merged(const QVariantMap &attributes) const;

    friend bool operator==(const TagStyle &, const TagStyle &) = default;
};

/// Opening tags that are replaced by a text, by tag name ("br" → "\n").
using TagTransformers = QHash<QString, QString>;

/// The transformer set of the markup bridges: "br" becomes a line feed.
[[nodiscard]] const TagTransformers &lineBreakTransformer();

/// Reads `text` by the rules above: `styles` by tag name, `wholeText` over every character
/// (below the tags' styles; nothing when it has no attributes).
[[nodiscard]] AttributedString convertTaggedText(const QString &text, const QHash<QString, TagStyle> &styles,
                                                 const TagTransformers &transformers, const TagStyle &wholeText);

} // namespace purgo
