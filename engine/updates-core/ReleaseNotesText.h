#pragma once

#include <QtCore/QString>

#include <optional>

namespace purgo {

/// Plain text from HTML (or plain text), for release notes.
///
/// The one reader of markup in the suite that is not the strict XML reader
/// (platform/XmlDocument.h), on purpose: release notes are HTML from web pages and feeds'
/// descriptions, which are not XML by nature (unclosed "p" and "br", HTML's named entities, bare
/// "&" in text), and a browser shows them all. Nothing read here decides what is offered or
/// installed; it only becomes the text shown beside an update.
class NSAttributedString final
{
public:
    NSAttributedString() = delete;

    /// The text of `html`: tags removed; the content of script, style and title dropped; named
    /// entities of HTML 4 (and "&apos;") and numeric references decoded; runs of white space
    /// folded into one space as a browser shows them (kept inside "pre"); a line break after every
    /// block ("p", "div", "li", headings, table rows, …) and for "br"; no break at the very start
    /// or end. Nothing is loaded: images, style sheets and frames are dropped with their tags.
    /// Nothing for a text over `MaxInputBytes` in UTF-8, or one that UTF-8 cannot hold (a lone
    /// surrogate).
    [[nodiscard]] static std::optional<QString> fromHTML(const QString &html);

    static constexpr qsizetype MaxInputBytes = 4 * 1024 * 1024;
};

} // namespace purgo
