/*
 * Turns text with inline tags into plain text plus runs of attributes. `convertTaggedText` walks
 * the source once, using `scanTag` and `scanReference` to recognise markup, and keeps the open
 * tags on a stack. Closing a tag turns it into a span, and at the end the spans are sorted and
 * appended as runs. All stored positions count characters of the output, not of the source.
 */
#include "foundation/base/TaggedText.h"

#include <QtCore/QStringView>

#include <algorithm>
#include <vector>

namespace purgo {

TagStyle TagStyle::withAttribute(const QString &key, const QVariant &value) const
{
    TagStyle copy = *this;
    copy.attributes.insert(key, value);
    return copy;
}

TagStyle TagStyle::merged(const QVariantMap &more) const
{
    TagStyle copy = *this;
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        copy.attributes.insert(it.key(), it.value());
    return copy;
}

// Built on the first call and kept for the rest of the program, so callers may hold the reference.
const TagTransformers &lineBreakTransformer()
{
    static const TagTransformers transformers{{QStringLiteral("br"), QStringLiteral("\n")}};
    return transformers;
}

namespace {

bool isTagNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isTagNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')
        || c == QLatin1Char(':');
}

// `name` is a view into the scanned text and must not outlive it. The other fields count only when
// `valid` is set.
struct ScannedTag
{
    bool valid = false;
    bool closing = false;
    bool selfClosing = false;
    QStringView name;
    qsizetype end = 0; // index of the closing ">"
};

// Reads the tag starting with the "<" at `at`. The scan stops at the first ">" or "<", so the
// stretches scanned by failed tags never overlap and the whole read stays linear.
ScannedTag scanTag(QStringView text, qsizetype at)
{
    // `valid` stays false until the last check has passed, so each early return means that the "<"
    // is plain text.
    ScannedTag tag;
    const qsizetype n = text.size();
    qsizetype i = at + 1;
    if (i < n && text[i] == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    // Texts such as "a < b" or "<3" are turned away here.
    if (i >= n || !isTagNameStart(text[i]))
        return tag;
    while (i < n && isTagNameChar(text[i]))
        ++i;
    tag.name = text.sliced(nameStart, i - nameStart);
    qsizetype k = i;
    // Quotes are not considered, so a ">" inside an attribute value ends the tag.
    while (k < n && text[k] != QLatin1Char('>') && text[k] != QLatin1Char('<'))
        ++k;
    if (k >= n || text[k] != QLatin1Char('>'))
        return tag;
    const QStringView rest = text.sliced(i, k - i);
    // The name must be followed by a space, a "/" or the end of the tag; "<b!>" stays plain text.
    if (!rest.isEmpty() && !rest.front().isSpace() && rest.front() != QLatin1Char('/'))
        return tag;
    tag.selfClosing = rest.trimmed().endsWith(QLatin1Char('/'));
    tag.end = k;
    tag.valid = true;
    return tag;
}

struct Reference
{
    QLatin1String text;
    QChar character;
};

// The character reference at `at` (an "&"): its length and character, or length 0.
std::pair<qsizetype, QChar> scanReference(QStringView text, qsizetype at)
{
    static const Reference references[] = {
        {QLatin1String("&amp;"), QLatin1Char('&')},  {QLatin1String("&lt;"), QLatin1Char('<')},
        {QLatin1String("&gt;"), QLatin1Char('>')},   {QLatin1String("&quot;"), QLatin1Char('"')},
        {QLatin1String("&apos;"), QLatin1Char('\'')},
    };
    const QStringView tail = text.sliced(at);
    for (const Reference &reference : references) {
        if (tail.startsWith(reference.text))
            return {reference.text.size(), reference.character};
    }
    return {0, QChar()};
}

// `start` is the length of the output when the tag opened, and `order` its rank among opened tags.
struct OpenTag
{
    QString name;
    qsizetype start = 0;
    qsizetype order = 0;
};

// `style` points into the caller's `styles`, which must stay unchanged until the runs have been
// built.
struct Span
{
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype order = 0;
    const TagStyle *style = nullptr;
};

} // namespace

AttributedString convertTaggedText(const QString &source, const QHash<QString, TagStyle> &styles,
                                   const TagTransformers &transformers, const TagStyle &wholeText)
{
    const QStringView text(source);
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    std::vector<OpenTag> open;
    QHash<QString, qsizetype> openCount; // open tags per name, so a stray closing tag costs O(1)
    std::vector<Span> spans;
    qsizetype order = 0;

    // Needs a non-empty stack. Keeps the counts in step with it, and records a span only if the
    // tag has a style with attributes and encloses some output.
    auto closeTop = [&] {
        OpenTag top = std::move(open.back());
        open.pop_back();
        auto count = openCount.find(top.name);
        if (--count.value() == 0)
            openCount.erase(count);
        const auto style = styles.constFind(top.name);
        if (style != styles.cend() && out.size() > top.start && !style->attributes.isEmpty())
            spans.push_back({top.start, out.size(), top.order, &style.value()});
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('<')) {
            const ScannedTag tag = scanTag(text, i);
            if (!tag.valid) {
                out.append(c);
                ++i;
                continue;
            }
            const QString name = tag.name.toString();
            if (tag.closing) {
                // The count proves that the name is on the stack, so the loop cannot empty it. In
                // "<b>x<i>y</b>z" the "</b>" ends "i" (1 to 2) and then "b" (0 to 2), leaving "z"
                // unstyled.
                if (openCount.value(name) > 0) {
                    while (open.back().name != name)
                        closeTop();
                    closeTop();
                }
            } else if (const auto replacement = transformers.constFind(name); replacement != transformers.cend()) {
                // Transformers come before the self-closing test, so "<br>" and "<br/>" give the
                // same text. Such a name is never opened, and a "</br>" is therefore dropped.
                out.append(replacement.value());
            } else if (!tag.selfClosing) {
                open.push_back({name, out.size(), order++});
                ++openCount[name];
            }
            i = tag.end + 1;
            continue;
        }
        if (c == QLatin1Char('&')) {
            const auto [length, character] = scanReference(text, i);
            if (length > 0) {
                out.append(character);
                // Moves on past the reference in the source, so its result is not read again:
                // "&amp;lt;" gives "&lt;" and not "<".
                i += length;
                continue;
            }
            out.append(c);
            ++i;
            continue;
        }
        // A stretch of plain text up to the next markup character.
        qsizetype j = i + 1;
        while (j < n && text[j] != QLatin1Char('<') && text[j] != QLatin1Char('&'))
            ++j;
        out.append(text.sliced(i, j - i));
        i = j;
    }
    // Tags without a closing tag end here, at the end of the output; this has to happen before the
    // spans are sorted.
    while (!open.empty())
        closeTop();

    AttributedString result{out, {}};
    // The whole-text run goes in first, below the runs of all tags.
    if (!wholeText.attributes.isEmpty() && !out.isEmpty())
        result.runs.append({0, out.size(), wholeText.attributes});
    // Outer spans first, so that a span opened later (nested inside) wins where both set a value.
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.order < b.order; });
    // Spans were collected in closing order, inner before outer, hence the sort. Each `order` is
    // unique, so it has no ties to settle.
    result.runs.reserve(result.runs.size() + qsizetype(spans.size()));
    // A span holds start and end, a run start and length.
    for (const Span &span : spans)
        result.runs.append({span.start, span.end - span.start, span.style->attributes});
    return result;
}

} // namespace purgo
