/*
 * Turns HTML into plain text in one forward pass over the UTF-16 units. fromHTML first checks size
 * and surrogates, then at each position decodes a character reference, skips markup or takes a
 * character; the helpers report where reading goes on. Characters and element boundaries go to an
 * HtmlTextWriter, which alone decides on spaces and newlines from its line-start, pending-space
 * and pre-depth state. The entity table and the set of block elements are built on first use and
 * only read afterwards.
 */
#include "engine/updates-core/ReleaseNotesText.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace purgo {

namespace {

// ---------------------------------------------------------------------------------------------
// HTML to text

struct HtmlEntity
{
    // The name as written between '&' and ';', in ASCII, which the Latin-1 conversion in
    // htmlEntityTable relies on.
    const char *name;
    char32_t codePoint;
};

/// The 252 named character references of HTML 4, and "apos".
constexpr HtmlEntity htmlEntities[] = {
    {"nbsp", 0x00A0}, {"iexcl", 0x00A1}, {"cent", 0x00A2}, {"pound", 0x00A3}, {"curren", 0x00A4},
    {"yen", 0x00A5}, {"brvbar", 0x00A6}, {"sect", 0x00A7}, {"uml", 0x00A8}, {"copy", 0x00A9}, {"ordf", 0x00AA},
    {"laquo", 0x00AB}, {"not", 0x00AC}, {"shy", 0x00AD}, {"reg", 0x00AE}, {"macr", 0x00AF}, {"deg", 0x00B0},
    {"plusmn", 0x00B1}, {"sup2", 0x00B2}, {"sup3", 0x00B3}, {"acute", 0x00B4}, {"micro", 0x00B5},
    {"para", 0x00B6}, {"middot", 0x00B7}, {"cedil", 0x00B8}, {"sup1", 0x00B9}, {"ordm", 0x00BA},
    {"raquo", 0x00BB}, {"frac14", 0x00BC}, {"frac12", 0x00BD}, {"frac34", 0x00BE}, {"iquest", 0x00BF},
    {"Agrave", 0x00C0}, {"Aacute", 0x00C1}, {"Acirc", 0x00C2}, {"Atilde", 0x00C3}, {"Auml", 0x00C4},
    {"Aring", 0x00C5}, {"AElig", 0x00C6}, {"Ccedil", 0x00C7}, {"Egrave", 0x00C8}, {"Eacute", 0x00C9},
    {"Ecirc", 0x00CA}, {"Euml", 0x00CB}, {"Igrave", 0x00CC}, {"Iacute", 0x00CD}, {"Icirc", 0x00CE},
    {"Iuml", 0x00CF}, {"ETH", 0x00D0}, {"Ntilde", 0x00D1}, {"Ograve", 0x00D2}, {"Oacute", 0x00D3},
    {"Ocirc", 0x00D4}, {"Otilde", 0x00D5}, {"Ouml", 0x00D6}, {"times", 0x00D7}, {"Oslash", 0x00D8},
    {"Ugrave", 0x00D9}, {"Uacute", 0x00DA}, {"Ucirc", 0x00DB}, {"Uuml", 0x00DC}, {"Yacute", 0x00DD},
    {"THORN", 0x00DE}, {"szlig", 0x00DF}, {"agrave", 0x00E0}, {"aacute", 0x00E1}, {"acirc", 0x00E2},
    {"atilde", 0x00E3}, {"auml", 0x00E4}, {"aring", 0x00E5}, {"aelig", 0x00E6}, {"ccedil", 0x00E7},
    {"egrave", 0x00E8}, {"eacute", 0x00E9}, {"ecirc", 0x00EA}, {"euml", 0x00EB}, {"igrave", 0x00EC},
    {"iacute", 0x00ED}, {"icirc", 0x00EE}, {"iuml", 0x00EF}, {"eth", 0x00F0}, {"ntilde", 0x00F1},
    {"ograve", 0x00F2}, {"oacute", 0x00F3}, {"ocirc", 0x00F4}, {"otilde", 0x00F5}, {"ouml", 0x00F6},
    {"divide", 0x00F7}, {"oslash", 0x00F8}, {"ugrave", 0x00F9}, {"uacute", 0x00FA}, {"ucirc", 0x00FB},
    {"uuml", 0x00FC}, {"yacute", 0x00FD}, {"thorn", 0x00FE}, {"yuml", 0x00FF}, {"fnof", 0x0192},
    {"Alpha", 0x0391}, {"Beta", 0x0392}, {"Gamma", 0x0393}, {"Delta", 0x0394}, {"Epsilon", 0x0395},
    {"Zeta", 0x0396}, {"Eta", 0x0397}, {"Theta", 0x0398}, {"Iota", 0x0399}, {"Kappa", 0x039A},
    {"Lambda", 0x039B}, {"Mu", 0x039C}, {"Nu", 0x039D}, {"Xi", 0x039E}, {"Omicron", 0x039F}, {"Pi", 0x03A0},
    {"Rho", 0x03A1}, {"Sigma", 0x03A3}, {"Tau", 0x03A4}, {"Upsilon", 0x03A5}, {"Phi", 0x03A6}, {"Chi", 0x03A7},
    {"Psi", 0x03A8}, {"Omega", 0x03A9}, {"alpha", 0x03B1}, {"beta", 0x03B2}, {"gamma", 0x03B3},
    {"delta", 0x03B4}, {"epsilon", 0x03B5}, {"zeta", 0x03B6}, {"eta", 0x03B7}, {"theta", 0x03B8},
    {"iota", 0x03B9}, {"kappa", 0x03BA}, {"lambda", 0x03BB}, {"mu", 0x03BC}, {"nu", 0x03BD}, {"xi", 0x03BE},
    {"omicron", 0x03BF}, {"pi", 0x03C0}, {"rho", 0x03C1}, {"sigmaf", 0x03C2}, {"sigma", 0x03C3},
    {"tau", 0x03C4}, {"upsilon", 0x03C5}, {"phi", 0x03C6}, {"chi", 0x03C7}, {"psi", 0x03C8}, {"omega", 0x03C9},
    {"thetasym", 0x03D1}, {"upsih", 0x03D2}, {"piv", 0x03D6}, {"bull", 0x2022}, {"hellip", 0x2026},
    {"prime", 0x2032}, {"Prime", 0x2033}, {"oline", 0x203E}, {"frasl", 0x2044}, {"weierp", 0x2118},
    {"image", 0x2111}, {"real", 0x211C}, {"trade", 0x2122}, {"alefsym", 0x2135}, {"larr", 0x2190},
    {"uarr", 0x2191}, {"rarr", 0x2192}, {"darr", 0x2193}, {"harr", 0x2194}, {"crarr", 0x21B5},
    {"lArr", 0x21D0}, {"uArr", 0x21D1}, {"rArr", 0x21D2}, {"dArr", 0x21D3}, {"hArr", 0x21D4},
    {"forall", 0x2200}, {"part", 0x2202}, {"exist", 0x2203}, {"empty", 0x2205}, {"nabla", 0x2207},
    {"isin", 0x2208}, {"notin", 0x2209}, {"ni", 0x220B}, {"prod", 0x220F}, {"sum", 0x2211}, {"minus", 0x2212},
    {"lowast", 0x2217}, {"radic", 0x221A}, {"prop", 0x221D}, {"infin", 0x221E}, {"ang", 0x2220},
    {"and", 0x2227}, {"or", 0x2228}, {"cap", 0x2229}, {"cup", 0x222A}, {"int", 0x222B}, {"there4", 0x2234},
    {"sim", 0x223C}, {"cong", 0x2245}, {"asymp", 0x2248}, {"ne", 0x2260}, {"equiv", 0x2261}, {"le", 0x2264},
    {"ge", 0x2265}, {"sub", 0x2282}, {"sup", 0x2283}, {"nsub", 0x2284}, {"sube", 0x2286}, {"supe", 0x2287},
    {"oplus", 0x2295}, {"otimes", 0x2297}, {"perp", 0x22A5}, {"sdot", 0x22C5}, {"lceil", 0x2308},
    {"rceil", 0x2309}, {"lfloor", 0x230A}, {"rfloor", 0x230B}, {"lang", 0x2329}, {"rang", 0x232A},
    {"loz", 0x25CA}, {"spades", 0x2660}, {"clubs", 0x2663}, {"hearts", 0x2665}, {"diams", 0x2666},
    {"quot", 0x0022}, {"amp", 0x0026}, {"lt", 0x003C}, {"gt", 0x003E}, {"OElig", 0x0152}, {"oelig", 0x0153},
    {"Scaron", 0x0160}, {"scaron", 0x0161}, {"Yuml", 0x0178}, {"circ", 0x02C6}, {"tilde", 0x02DC},
    {"ensp", 0x2002}, {"emsp", 0x2003}, {"thinsp", 0x2009}, {"zwnj", 0x200C}, {"zwj", 0x200D}, {"lrm", 0x200E},
    {"rlm", 0x200F}, {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"sbquo", 0x201A}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"permil", 0x2030}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC},
    {"apos", 0x0027},
};

const QHash<QString, char32_t> &htmlEntityTable()
{
    // Built once, on the first call; C++ makes the initialization of a local static thread-safe.
    // The keys keep their letter case because case tells entities apart: "dagger" and "Dagger" are
    // different characters.
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        for (const HtmlEntity &e : htmlEntities)
            t.insert(QString::fromLatin1(e.name), e.codePoint);
        return t;
    }();
    return table;
}

/// Elements whose start and end begin a new line.
const QSet<QString> &htmlBlockElements()
{
    static const QSet<QString> blocks = {
        QStringLiteral("address"), QStringLiteral("article"), QStringLiteral("aside"), QStringLiteral("blockquote"),
        QStringLiteral("body"), QStringLiteral("caption"), QStringLiteral("center"), QStringLiteral("dd"),
        QStringLiteral("details"), QStringLiteral("dir"), QStringLiteral("div"), QStringLiteral("dl"),
        QStringLiteral("dt"), QStringLiteral("fieldset"), QStringLiteral("figcaption"), QStringLiteral("figure"),
        QStringLiteral("footer"), QStringLiteral("form"), QStringLiteral("h1"), QStringLiteral("h2"),
        QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"),
        QStringLiteral("header"), QStringLiteral("hr"), QStringLiteral("html"), QStringLiteral("li"),
        QStringLiteral("main"), QStringLiteral("menu"), QStringLiteral("nav"), QStringLiteral("ol"),
        QStringLiteral("p"), QStringLiteral("pre"), QStringLiteral("section"), QStringLiteral("summary"),
        QStringLiteral("table"), QStringLiteral("tbody"), QStringLiteral("tfoot"), QStringLiteral("thead"),
        QStringLiteral("tr"), QStringLiteral("ul"),
    };
    return blocks;
}

/// Elements whose content is never shown as text.
bool isHiddenTextElement(const QString &name)
{
    return name == QLatin1String("script") || name == QLatin1String("style") || name == QLatin1String("title");
}

// The no-break space U+00A0 is left out on purpose of folding: "&nbsp;" reaches the text as a
// character of its own, and several in a row are all kept.
bool isHtmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiAlphanumeric(char16_t c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

/// Builds the text: folds white space outside "pre", and puts line breaks between blocks.
class HtmlTextWriter
{
public:
    void character(char32_t c)
    {
        // Inside "pre" every character is kept, white space included, and a carriage return is
        // written as a newline.
        if (m_preDepth > 0) {
            if (c == U'\r')
                c = U'\n';
            appendCodePoint(c);
            // Keeps the line state right for what follows, so that a "pre" whose text ends in a
            // newline gets no second one from its end tag.
            m_atLineStart = c == U'\n';
            m_pendingSpace = false;
            return;
        }
        // The range test must come before the cast, which keeps only the low 16 bits: U+10020
        // would turn into 0x0020 and be taken for a space.
        if (c < 0x10000 && isHtmlSpace(char16_t(c))) {
            // White space is only noted here and written when a visible character follows. A run
            // of it thus becomes one space, and none appears at the start or the end of a line.
            m_pendingSpace = !m_atLineStart;
            return;
        }
        if (m_pendingSpace)
            m_text.append(QLatin1Char(' '));
        m_pendingSpace = false;
        appendCodePoint(c);
        m_atLineStart = false;
    }
    void lineBreak()
    {
        // Adds a newline each time, so two "br" in a row leave an empty line. A noted space is
        // dropped, since it would end the line.
        m_text.append(QLatin1Char('\n'));
        m_atLineStart = true;
        m_pendingSpace = false;
    }
    void blockBoundary()
    {
        // Adjacent boundaries share one newline: in "</p><p>" the end tag breaks the line and the
        // start tag finds it already broken.
        if (!m_atLineStart)
            lineBreak();
        m_pendingSpace = false;
    }
    void cellBoundary()
    {
        // Separates table cells by one space. The end of one cell and the start of the next set
        // the same flag, so "<td>a</td><td>b</td>" gives "a b"; at the start of a line nothing is
        // noted.
        if (!m_atLineStart)
            m_pendingSpace = true;
    }
    void enterPre() { ++m_preDepth; }
    void leavePre()
    {
        // A stray end tag must not take the depth below zero, or the next "pre" would only bring
        // it back to zero and have its white space folded.
        if (m_preDepth > 0)
            --m_preDepth;
    }
    [[nodiscard]] QString result() const
    {
        // Cuts the newlines that the outer blocks leave at both ends. Spaces are cut at the end
        // only, so the indentation of a first line in "pre" survives. A text of nothing but
        // newlines gives an empty string.
        qsizetype begin = 0;
        qsizetype end = m_text.size();
        while (begin < end && (m_text.at(begin) == u'\n'))
            ++begin;
        while (end > begin && (m_text.at(end - 1) == u'\n' || m_text.at(end - 1) == u' '))
            --end;
        return m_text.mid(begin, end - begin);
    }

private:
    void appendCodePoint(char32_t c)
    {
        // QString holds UTF-16, so a code point beyond 0xFFFF is stored as two units, the high one
        // first: U+1F600 becomes D83D DE00.
        if (c >= 0x10000) {
            m_text.append(QChar(QChar::highSurrogate(c)));
            m_text.append(QChar(QChar::lowSurrogate(c)));
        } else {
            m_text.append(QChar(char16_t(c)));
        }
    }

    QString m_text;
    // White space has been read since the last visible character and is not yet written.
    bool m_pendingSpace = false;
    // Starts as true, so that white space and block tags before the first character write nothing.
    bool m_atLineStart = true;
    // A count, not a flag, because "pre" elements may be nested: folding resumes only when the
    // outermost one ends.
    int m_preDepth = 0;
};

/// Reads a character reference at `html[i]` ('&'); on success gives the character and moves `i`
/// past the ';'.
bool readCharacterReference(const QString &html, qsizetype &i, char32_t &out)
{
    // Reading goes on in j, and i moves only on success, so after a failure the caller still
    // stands on the '&' and can write it as plain text.
    const qsizetype n = html.size();
    qsizetype j = i + 1;
    if (j < n && html.at(j) == u'#') {
        ++j;
        int base = 10;
        if (j < n && (html.at(j) == u'x' || html.at(j) == u'X')) {
            base = 16;
            ++j;
        }
        // Remembered to tell "&#;" and "&#x;", which have no digits, from a real number.
        const qsizetype digitsStart = j;
        quint32 value = 0;
        bool tooLarge = false;
        for (; j < n; ++j) {
            const char16_t c = html.at(j).unicode();
            int digit = -1;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (base == 16 && c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (base == 16 && c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            if (digit < 0)
                break;
            // Tested before multiplying, so the value stays far below the 32-bit limit however
            // many digits follow. The remaining digits are still read, to find the ';'.
            if (value > 0x10FFFF)
                tooLarge = true;
            else
                value = value * quint32(base) + quint32(digit);
        }
        // The ';' is required: "&#65;" gives "A", while "&#65" stays in the text as written.
        if (j == digitsStart || j >= n || html.at(j) != u';')
            return false;
        // Zero, surrogates and numbers beyond Unicode become the replacement character U+FFFD. In
        // "&#x110000;" the last digit takes the value over the limit after the test in the loop,
        // so it is compared once more here.
        if (tooLarge || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            value = 0xFFFD;
        out = value;
        i = j + 1;
        return true;
    }
    const qsizetype nameStart = j;
    // The length bound keeps an '&' before a long run of letters from being scanned to its end; it
    // leaves room for every name in the table.
    while (j < n && j - nameStart <= 32 && isAsciiAlphanumeric(html.at(j).unicode()))
        ++j;
    // Here too the ';' is required, so "AT&T" and "&copy 2024" keep their '&'.
    if (j == nameStart || j >= n || html.at(j) != u';')
        return false;
    const auto found = htmlEntityTable().constFind(html.mid(nameStart, j - nameStart));
    if (found == htmlEntityTable().constEnd())
        return false;
    out = found.value();
    i = j + 1;
    return true;
}

/// The end of the tag that starts at `i` ('<'): the position after its '>', quotes respected;
/// the text's end when it is not closed.
qsizetype tagEnd(const QString &html, qsizetype i)
{
    const qsizetype n = html.size();
    char16_t quote = 0;
    for (qsizetype j = i + 1; j < n; ++j) {
        const char16_t c = html.at(j).unicode();
        // Inside a quoted value only the same quote ends it, so neither a '>' nor the other kind
        // of quote does: the tag <a title="x > y"> ends at its last '>'.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return j + 1;
        }
    }
    return n;
}

/// True when UTF-8 can hold the text (no lone surrogate) and it fits the limit.
bool fitsAsUtf8(const QString &text, qsizetype limit)
{
    qsizetype bytes = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // A valid pair is two UTF-16 units but one code point of four UTF-8 bytes, so the second
        // unit is stepped over here.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
            bytes += 4;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        } else {
            // UTF-8 takes one byte below 0x80, two below 0x800 and three for the rest of the
            // 16-bit range.
            bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
        // Checked at each character, so a text far over the limit is given up early.
        if (bytes > limit)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> NSAttributedString::fromHTML(const QString &html)
{
    // Nothing is returned only for this reason; malformed markup is read as well as it can be. The
    // check also means that each high surrogate met below has its low one after it.
    if (!fitsAsUtf8(html, MaxInputBytes))
        return std::nullopt;

    HtmlTextWriter writer;
    const qsizetype n = html.size();
    qsizetype i = 0;
    // Every branch must move i forward, or the loop would not end. As an example, "<p>A &amp;
    // B</p><p>C<br>D</p>" gives the lines "A & B", "C" and "D".
    while (i < n) {
        const char16_t c = html.at(i).unicode();
        if (c == u'&') {
            char32_t decoded = 0;
            if (readCharacterReference(html, i, decoded)) {
                // The decoded character goes straight to the writer and is not read again as
                // markup, so "&lt;b&gt;" appears as "<b>" in the text.
                writer.character(decoded);
                continue;
            }
            writer.character(U'&');
            ++i;
            continue;
        }
        // A '<' that is the very last character opens nothing and is written as text.
        if (c != u'<' || i + 1 >= n) {
            char32_t codePoint = c;
            // Joins the pair into one code point for the writer and skips its second unit.
            if (QChar::isHighSurrogate(c) && i + 1 < n) {
                codePoint = QChar::surrogateToUcs4(c, html.at(i + 1).unicode());
                ++i;
            }
            writer.character(codePoint);
            ++i;
            continue;
        }

        const char16_t next = html.at(i + 1).unicode();
        if (next == u'!') {
            // A comment runs to "-->"; a declaration to its '>'.
            if (html.mid(i, 4) == QLatin1String("<!--")) {
                // The search starts behind the four opening characters, so that their own dashes
                // cannot close the comment. A comment left open swallows the rest of the text.
                const qsizetype close = html.indexOf(QLatin1String("-->"), i + 4);
                i = close < 0 ? n : close + 3;
            } else {
                i = tagEnd(html, i);
            }
            continue;
        }
        if (next == u'?') {
            i = tagEnd(html, i);
            continue;
        }
        const bool closing = next == u'/';
        const qsizetype nameStart = i + (closing ? 2 : 1);
        // A tag needs a letter after '<' or '</'. In "1 < 2" the sign is therefore kept, and
        // reading goes on with the character after it.
        if (nameStart >= n || !isAsciiLetter(html.at(nameStart).unicode())) {
            writer.character(U'<');
            ++i;
            continue;
        }
        qsizetype nameEnd = nameStart;
        // Dashes and colons belong to the name, so "pre-view" is not taken for "pre". A slash ends
        // it, so "<br/>" is read as "br".
        while (nameEnd < n && (isAsciiAlphanumeric(html.at(nameEnd).unicode()) || html.at(nameEnd) == u'-'
                               || html.at(nameEnd) == u':'))
            ++nameEnd;
        const QString name = html.mid(nameStart, nameEnd - nameStart).toLower();
        // Moves past the whole tag, attributes included, before the name is acted on; for a tag
        // left open this is the end of the text.
        i = tagEnd(html, i);

        if (!closing && isHiddenTextElement(name)) {
            // Its text runs to the matching end tag.
            const QString endTag = QStringLiteral("</") + name;
            // The content is skipped without being parsed, so a '<' or a quote in a script cannot
            // be mistaken for markup. Without an end tag the rest of the text is dropped.
            const qsizetype close = html.indexOf(endTag, i, Qt::CaseInsensitive);
            i = close < 0 ? n : tagEnd(html, close);
            continue;
        }
        // Attributes play no part from here on, and a tag whose name matches no branch simply
        // vanishes while its content stays: "<b>new</b>" gives "new".
        if (name == QLatin1String("br")) {
            writer.lineBreak();
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            writer.cellBoundary();
        } else if (htmlBlockElements().contains(name)) {
            // The boundary comes before the change of depth, so the text of a "pre" begins on its
            // own line, and its end tag breaks the line while the depth still counts it.
            writer.blockBoundary();
            if (name == QLatin1String("pre")) {
                if (closing)
                    writer.leavePre();
                else
                    writer.enterPre();
            }
        }
    }
    return writer.result();
}

} // namespace purgo
