/*
 * Converts small marked-up texts with convertTaggedText and checks two things in the result: the
 * string left once markup is read, and which style won at each character. Most tests go through
 * convert, which uses styles that differ in a single attribute, and then owners, which turns the
 * result back into a string of letters to compare with a literal. The remaining tests check how
 * attributes merge, that prepareString undoes the effect of markup in a value, how very large or
 * random inputs behave, and that TagStyle values stay unchanged when new ones are built from them.
 */
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TaggedText.h"
#include "foundation/base/TextAttributes.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

namespace purgo {
namespace {

// Key of the single attribute that the letter styles and the whole-text style both set, so at each
// character the value found there tells which of them won.
const QString Owner = QStringLiteral("owner");

// Styles whose one attribute names them by a letter, so a converted text can be read back as
// one letter per character: '.' the whole-text style only, ' ' nothing at all.
QHash<QString, TagStyle> letterStyles()
{
    QHash<QString, TagStyle> styles;
    // The letter is the first one of the tag name, so a "link" span reads back as 'l'. A further
    // tag needs a different first letter, or owners could not tell the two apart.
    for (const char *tag : {"b", "i", "link"}) {
        const QString name = QString::fromLatin1(tag);
        styles.insert(name, TagStyle{name, {{Owner, name.left(1)}}});
    }
    // Registered but without attributes: its text still reads '.', because nothing in the style
    // replaces the whole-text value.
    styles.insert(QStringLiteral("empty"), TagStyle{QStringLiteral("empty"), {}});
    return styles;
}

const TagStyle &wholeStyle()
{
    static const TagStyle style{QString(), {{Owner, QStringLiteral(".")}}};
    return style;
}

// Gives one letter per UTF-16 code unit, so the result has the same length as text.string and a
// character outside the basic plane counts twice. A blank means that the attribute is missing
// there, which would show that the whole-text style left a gap.
QString owners(const AttributedString &text)
{
    QString letters;
    for (qsizetype i = 0; i < text.string.size(); ++i) {
        const QVariant owner = attributeAt(text, i, Owner);
        letters += owner.isValid() ? owner.toString() : QStringLiteral(" ");
    }
    return letters;
}

AttributedString convert(const QString &text)
{
    return convertTaggedText(text, letterStyles(), lineBreakTransformer(), wholeStyle());
}

// Every run lies inside the text.
void expectRunsInside(const AttributedString &text)
{
    // The length must be above zero, so a span around nothing, as in "<b></b>", may not leave an
    // empty run behind.
    for (const AttributedString::Run &run : text.runs) {
        EXPECT_GE(run.start, 0);
        EXPECT_GT(run.length, 0);
        EXPECT_LE(run.start + run.length, text.string.size());
    }
}

TEST(TaggedText, ReadsTagsReferencesAndStrayMarkup)
{
    struct Row
    {
        const char *name;
        QString input;
        QString shown;
        QString owners;
    };
    // Markup that cannot be read stays as literal text, while a well-formed tag that is unknown or
    // stray vanishes and its content remains. In "<b>1<i>2</b>3</i>" the closing b also ends the i
    // opened inside it, so 3 falls back to '.', and the later closing i matches nothing and is
    // dropped: "bi.". In "<b<i>x</i>" the second '<' ends the attempt to read the first tag, so
    // "<b" is shown and only x gets 'i'.
    const Row rows[] = {
        {"plain text", QStringLiteral("hello"), QStringLiteral("hello"), QStringLiteral(".....")},
        {"a styled span", QStringLiteral("<b>bold</b> x"), QStringLiteral("bold x"), QStringLiteral("bbbb..")},
        {"unknown tag keeps its content, default style only", QStringLiteral("a<u>hi</u>"), QStringLiteral("ahi"),
         QStringLiteral("...")},
        {"a style without attributes adds nothing", QStringLiteral("<empty>e</empty>"), QStringLiteral("e"),
         QStringLiteral(".")},
        {"br between two words", QStringLiteral("x<br>y"), QStringLiteral("x\ny"), QStringLiteral("...")},
        {"self-closing br", QStringLiteral("x<br/>y<br />z"), QStringLiteral("x\ny\nz"), QStringLiteral(".....")},
        {"closing br is dropped", QStringLiteral("x</br>y"), QStringLiteral("xy"), QStringLiteral("..")},
        {"br inside a span", QStringLiteral("<b>x<br>y</b>"), QStringLiteral("x\ny"), QStringLiteral("bbb")},
        {"references", QStringLiteral("&lt;b&gt; &amp; &quot;&apos;"), QStringLiteral("<b> & \"'"),
         QStringLiteral("........")},
        {"an escaped reference reads back once", QStringLiteral("&amp;lt;"), QStringLiteral("&lt;"),
         QStringLiteral("....")},
        {"unknown references stay", QStringLiteral("&nbsp;&#60;&"), QStringLiteral("&nbsp;&#60;&"),
         QStringLiteral("............")},
        {"a lone less-than sign", QStringLiteral("a < b"), QStringLiteral("a < b"), QStringLiteral(".....")},
        {"an unterminated tag", QStringLiteral("a<b"), QStringLiteral("a<b"), QStringLiteral("...")},
        {"a name must start with a letter", QStringLiteral("<1>x"), QStringLiteral("<1>x"), QStringLiteral("....")},
        {"a space before the name", QStringLiteral("< b>x"), QStringLiteral("< b>x"), QStringLiteral(".....")},
        {"a tag broken by the next one", QStringLiteral("<b<i>x</i>"), QStringLiteral("<bx"), QStringLiteral("..i")},
        {"unclosed tag runs to the end", QStringLiteral("a<b>xy"), QStringLiteral("axy"), QStringLiteral(".bb")},
        {"stray closing tag", QStringLiteral("x</b>y"), QStringLiteral("xy"), QStringLiteral("..")},
        {"nested spans: the inner one wins", QStringLiteral("<b>1<i>2</i>3</b>"), QStringLiteral("123"),
         QStringLiteral("bib")},
        {"mis-nested spans end together", QStringLiteral("<b>1<i>2</b>3</i>"), QStringLiteral("123"),
         QStringLiteral("bi.")},
        {"names are case-sensitive", QStringLiteral("<B>x</B>"), QStringLiteral("x"), QStringLiteral(".")},
        {"empty text", QString(), QString(), QString()},
        {"an empty span", QStringLiteral("<b></b>"), QString(), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const AttributedString result = convert(row.input);
        EXPECT_EQ(result.string, row.shown);
        EXPECT_EQ(owners(result), row.owners);
        expectRunsInside(result);
    }
}

TEST(TaggedText, MarkupChoosesOnlyRegisteredStyles)
{
    // Attributes written in the text never become attributes of the result.
    const AttributedString result = convert(
        QStringLiteral("<b color=\"red\" font='x'>bold</b> <a href=\"https://evil.example\">link</a>"));
    EXPECT_EQ(result.string, QStringLiteral("bold link"));
    // Checks the full key list at each character, so a color, font or href taken over from the
    // markup would fail here even if the letters below were right.
    for (qsizetype i = 0; i < result.string.size(); ++i) {
        const QVariantMap attributes = attributesAt(result, i);
        EXPECT_EQ(attributes.keys(), QStringList{Owner}) << i;
    }
    // The a tag is not among the registered styles, so "link" and the space before it carry only
    // the whole-text style.
    EXPECT_EQ(owners(result), QStringLiteral("bbbb....."));
}

TEST(TaggedText, TagStylesBeatTheWholeTextStyleAndTheWholeTextCoversEverything)
{
    // Both styles set kern but only the whole-text one sets baselineOffset. This shows that
    // merging works attribute by attribute: the b span replaces kern, 1.0 by 2.0, and still keeps
    // the offset of 3.0.
    QHash<QString, TagStyle> styles;
    styles.insert(QStringLiteral("b"), TagStyle{QStringLiteral("b"), {{TextAttribute::kern, 2.0}}});
    const TagStyle whole{QString(), {{TextAttribute::kern, 1.0}, {TextAttribute::baselineOffset, 3.0}}};
    const AttributedString result =
        convertTaggedText(QStringLiteral("a<b>b</b>c"), styles, lineBreakTransformer(), whole);
    // Must stop the test on a mismatch, because the loop below reads the positions 0 to 2.
    ASSERT_EQ(result.string, QStringLiteral("abc"));
    const double kerns[] = {1.0, 2.0, 1.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(attributeAt(result, i, TextAttribute::kern).toDouble(), kerns[i]) << i;
        EXPECT_EQ(attributeAt(result, i, TextAttribute::baselineOffset).toDouble(), 3.0) << i;
    }
    // Without transformers "br" is just an unknown tag.
    EXPECT_EQ(convertTaggedText(QStringLiteral("x<br>y"), styles, {}, whole).string, QStringLiteral("xy"));
}

TEST(TaggedText, EscapedValuesReadBackExactlyInsideTheirTag)
{
    // Each value is put inside a b span after prepareString, so one that contains "</b>" or "<br>"
    // would end the span early or turn into a line break if its escaping failed.
    QStringList values = test::hostileNames();
    values << QStringLiteral("a<b&c") << QStringLiteral("</b><i>x") << QStringLiteral("&amp;&lt;")
           << QStringLiteral("<br>") << QStringLiteral("x>y") << QStringLiteral("&") << QStringLiteral("<");
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        const AttributedString result =
            convert(QStringLiteral("Remove <b>") + prepareString(value) + QStringLiteral("</b>?"));
        EXPECT_EQ(result.string, QStringLiteral("Remove ") + value + QStringLiteral("?"));
        // "Remove " has 7 characters and the question mark one, all outside the span. The value
        // "</b><i>x" must therefore give 7 dots, 8 times 'b' and one dot.
        EXPECT_EQ(owners(result), QString(7, QLatin1Char('.')) + QString(value.size(), QLatin1Char('b'))
                                      + QStringLiteral("."));
    }
    EXPECT_EQ(prepareString(QStringLiteral("a<b&c")), QStringLiteral("a&lt;b&amp;c"));
}

TEST(TaggedText, HostileShapesEndWithTextsInsideTheirBounds)
{
    // Large enough that a conversion that recursed per open tag, or did work for each pair of
    // tags, would be likely to show it as a crash or a very long run.
    const int depth = 100000;
    struct Row
    {
        const char *name;
        QString input;
        qsizetype shownLength;
    };
    // The lengths follow from what stays literal. The piece <b x=" has 6 characters and never
    // reaches a '>', so all 600000 are shown; "&amp" without its semicolon is no reference and
    // adds 4 to the 100000 ampersands; each "<br>" shrinks from 4 characters to 1.
    const Row rows[] = {
        {"deep nesting", QStringLiteral("<b>").repeated(depth) + QStringLiteral("x"), 1},
        {"deep nesting closed by one tag", QStringLiteral("<i>").repeated(depth) + QStringLiteral("<b>x</b>"), 1},
        {"many stray closing tags", QStringLiteral("<b>").repeated(depth) + QStringLiteral("</i>").repeated(depth), 0},
        {"many less-than signs", QStringLiteral("<").repeated(3 * depth), 3 * depth},
        {"open tags never ended", QStringLiteral("<b x=\"").repeated(depth), 6 * depth},
        {"ampersands", QStringLiteral("&").repeated(depth) + QStringLiteral("&amp"), depth + 4},
        {"line breaks", QStringLiteral("<br>").repeated(depth), depth},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const AttributedString result = convert(row.input);
        EXPECT_EQ(result.string.size(), row.shownLength);
        expectRunsInside(result);
        // Bounds the number of runs by the number of repeats plus two, so nested or unclosed tags
        // may not multiply them.
        EXPECT_LE(result.runs.size(), depth + 2);
    }

    // Random markup-heavy texts: the result is never longer than the input.
    QRandomGenerator random(20);
    // The letters suffice to form b, i and br tags as well as "&lt;", so random texts hit real
    // markup and not just broken pieces. The b and the space appear twice and are drawn twice as
    // often.
    const QString alphabet = QStringLiteral("<>/&;ab br ilt=\"'");
    for (int round = 0; round < 2000; ++round) {
        QString input;
        // The upper bound is exclusive, so lengths run from 1 to 63 and the input is never empty.
        const int length = int(random.bounded(1, 64));
        for (int i = 0; i < length; ++i)
            input += alphabet[random.bounded(int(alphabet.size()))];
        const AttributedString result = convert(input);
        // Holds because reading markup only removes or shortens: "&lt;" goes from 4 characters to
        // 1, a tag to none or to one line break, and anything unreadable is kept as it is.
        EXPECT_LE(result.string.size(), input.size()) << input.toStdString();
        expectRunsInside(result);
    }
}

TEST(TaggedText, StyleValuesCopyOnChange)
{
    // withAttribute and merged return new values. The test keeps each earlier value and looks at
    // it again after the later call, since a shared attribute map that was not detached would
    // change them all.
    const TagStyle empty{QStringLiteral("b"), {}};
    const TagStyle bold = empty.withAttribute(TextAttribute::kern, 1.0);
    EXPECT_TRUE(empty.attributes.isEmpty());
    EXPECT_EQ(bold.name, QStringLiteral("b"));
    // On a key that both sides have, the argument wins: kern becomes 2.0 in merged while bold
    // keeps 1.0.
    const TagStyle merged = bold.merged({{TextAttribute::kern, 2.0}, {TextAttribute::cursor, 13}});
    EXPECT_EQ(merged.attributes.value(TextAttribute::kern).toDouble(), 2.0);
    EXPECT_EQ(merged.attributes.value(TextAttribute::cursor).toInt(), 13);
    EXPECT_EQ(bold.attributes.value(TextAttribute::kern).toDouble(), 1.0);
}

} // namespace
} // namespace purgo
