/*
 * Checks three helpers that turn loose text into values: a web address found in a string, plain
 * text made from HTML, and a date read from many spellings. Most tests walk a table of UTF-8
 * inputs in which a null expectation means the helper must return nullopt, and SCOPED_TRACE names
 * the failing row. The last group feeds the same helpers from appcast XML samples on disk: one
 * function lists the files, another parses a file and hands matching elements to a lambda.
 * Counters or size checks after the walk make sure that elements were really visited.
 */
#include "engine/updates-core/LooseUrl.h"
#include "engine/updates-core/ReleaseNotesText.h"
#include "engine/updates-core/SparklePubDateParser.h"

#include "tests/common/TestSupport.h"

#include <pugixml.hpp>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace purgo {
namespace {

TEST(UrlFromLooseStringTest, FindsOnlyAbsoluteWebAddresses)
{
    struct Row
    {
        const char *text; // UTF-8
        const char *expected; // nullptr: nothing
    };
    const Row rows[] = {
        {"https://example.org/notes.html", "https://example.org/notes.html"},
        {"http://example.org", "http://example.org"},
        {"See https://example.org/a?b=1#c for details", "https://example.org/a?b=1#c"},
        {"Notes: https://example.org/x", "https://example.org/x"},
        {"<a href=\"https://example.org/q\">notes</a>", "https://example.org/q"},
        {"https://example.org/a\"onmouseover=\"x", "https://example.org/a"},
        {"(https://example.org/b>)", "https://example.org/b"},
        {"'https://example.org/c'", "https://example.org/c"},
        {"\n   https://example.org/2.0.html\n  ", "https://example.org/2.0.html"},
        {"HTTPS://EXAMPLE.ORG/Upper", "https://EXAMPLE.ORG/Upper"},
        {"no address here", nullptr},
        {"", nullptr},
        {"notes", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.org/file", nullptr},
        {"mailto:a@example.org", nullptr},
        {"example.org/notes", nullptr},
        {"//example.org/notes", nullptr},
        {"https://", nullptr},
        {"https:// example.org", nullptr},
        {"data:text/html,<script>alert(1)</script>", nullptr},
        {"text then file:///etc/passwd and http://", nullptr},
        {"x https://exa mple.org", "https://exa"},
        {"https://example.org/a\u3000more", "https://example.org/a"},
        {"https://example.org/b\u00A0more", "https://example.org/b"},
        {"https://exa%zzmple.org then https://example.org/ok", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<QUrl> url = urlFromLooseString(QString::fromUtf8(row.text));
        if (!row.expected) {
            // value_or only feeds the failure message, which then shows the address that should
            // not have been found.
            EXPECT_EQ(url, std::nullopt) << url.value_or(QUrl()).toString().toStdString();
            continue;
        }
        // ASSERT ends the whole test here, because the next line dereferences the optional.
        ASSERT_TRUE(url);
        // Both sides pass through QUrl, which lower-cases the host, so the EXAMPLE.ORG row matches
        // whatever the case of its host. The case of the path still counts.
        EXPECT_EQ(url->toString(), QUrl(QString::fromUtf8(row.expected)).toString());
    }
}

// White space folds to one space and is trimmed at the ends, except inside pre. Touching block
// edges give a single newline, so "</p><p>" breaks once, while each br adds its own:
// "break<br/><br>twice" leaves an empty line. Table cells are parted by a space and rows by a
// newline.
TEST(FromHtmlTest, MarkupGoesEntitiesAreDecodedBlocksBreakLines)
{
    struct Row
    {
        const char *html; // UTF-8
        const char *text;
    };
    // An entity needs a known name and a closing semicolon, otherwise it stays as typed. Numeric
    // references to zero, a surrogate or a value beyond Unicode become U+FFFD; 99999999999 would
    // also overflow 32 bits. A "<" followed by a space or digit is text, and a ">" inside a quoted
    // attribute does not end the tag.
    const Row rows[] = {
        {"Plain text stays", "Plain text stays"},
        {"  runs   of\twhite\nspace  fold  ", "runs of white space fold"},
        {"<p>First</p><p>Second</p>", "First\nSecond"},
        {"<ul><li>One</li><li>Two</li></ul>", "One\nTwo"},
        {"line<br>break<br/><br>twice", "line\nbreak\n\ntwice"},
        {"<b>bold</b> and <i>italic</i>", "bold and italic"},
        {"<h1>Title</h1>Body", "Title\nBody"},
        {"a &amp; b &lt;tag&gt; &quot;q&quot; &apos;s&apos;", "a & b <tag> \"q\" 's'"},
        {"&copy; &eacute;&Eacute; &euro;&mdash;&hellip; &hearts;", "\u00A9 \u00E9\u00C9 \u20AC\u2014\u2026 \u2665"},
        {"&#65;&#x42;&#X43; &#128512;", "ABC \U0001F600"},
        {"&#0; &#xD800; &#99999999999;", "\uFFFD \uFFFD \uFFFD"},
        {"&unknown; &amp &#; &#x;", "&unknown; &amp &#; &#x;"},
        {"a&nbsp;&nbsp;b", "a\u00A0\u00A0b"},
        {"<script>alert('<p>x</p>')</script>shown", "shown"},
        {"<STYLE>p { color: red }</STYLE><Title>t</title>shown", "shown"},
        {"<!-- <p>hidden</p> -->shown<!DOCTYPE html><?xml x?>", "shown"},
        {"<a href=\"x>y\" title='a>b'>link</a>", "link"},
        {"1 < 2 and 3 <4", "1 < 2 and 3 <4"},
        {"<pre>  keep\n    this</pre>after", "  keep\n    this\nafter"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
        {"<img src=\"/dev/zero\"><img src=\"file:///etc/passwd\">text", "text"},
        {"<iframe src=\"https://example.org\"></iframe><link rel=stylesheet href=/dev/zero>text", "text"},
        {"unterminated <b", "unterminated"},
        {"<script>never closed", ""},
        {"", ""},
        {"\U0001F600 outside the basic plane", "\U0001F600 outside the basic plane"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.html);
        // An empty optional never equals a string, so rows that expect "" demand a present but
        // empty result, not nullopt.
        EXPECT_EQ(NSAttributedString::fromHTML(QString::fromUtf8(row.html)), QString::fromUtf8(row.text));
    }
}

TEST(FromHtmlTest, RefusesWhatIsTooLargeOrNoText)
{
    QString lone = QStringLiteral("ab");
    // Goes between "a" and "b", so no low surrogate follows to complete the pair.
    lone.insert(1, QChar(char16_t(0xD800)));
    EXPECT_EQ(NSAttributedString::fromHTML(lone), std::nullopt) << "a lone surrogate cannot be UTF-8";
    // The limit is inclusive: exactly MaxInputBytes is accepted and one byte more is refused.
    const QString atLimit(NSAttributedString::MaxInputBytes, QLatin1Char('x'));
    EXPECT_TRUE(NSAttributedString::fromHTML(atLimit).has_value());
    EXPECT_EQ(NSAttributedString::fromHTML(atLimit + QLatin1Char('x')), std::nullopt);
    // Shows that the limit counts UTF-8 bytes, not QChars. This string has half as many characters
    // as the limit, yet one more two-byte character must be refused. The rounding keeps that true
    // for an odd limit too.
    const QString multiByte(NSAttributedString::MaxInputBytes / 2, QChar(0x00E9)); // two bytes each
    EXPECT_TRUE(NSAttributedString::fromHTML(multiByte).has_value());
    EXPECT_EQ(NSAttributedString::fromHTML(multiByte + QChar(0x00E9)), std::nullopt);
}

TEST(FromHtmlTest, DeepAndRepetitiveMarkupStaysLinear)
{
    // 200000 open levels would strain the stack of a parser that recurses per element. The input
    // is 2200001 bytes long and has to stay within MaxInputBytes.
    const QString nested = QStringLiteral("<div>").repeated(200000) + QStringLiteral("x") + QStringLiteral("</div>").repeated(200000);
    // The quote never closes, so each ">" belongs to the attribute value and the whole input is
    // one unfinished tag, which yields an empty text.
    const QString unclosed = QStringLiteral("<a title=\"") + QString(1000000, QLatin1Char('>'));
    EXPECT_EQ(NSAttributedString::fromHTML(nested), QStringLiteral("x"));
    EXPECT_EQ(NSAttributedString::fromHTML(unclosed), QString());
    // No semicolon ever comes, so each "&" stays literal. Searching to the end of the input from
    // each one would take about 5 * 10^11 steps.
    EXPECT_EQ(NSAttributedString::fromHTML(QStringLiteral("&").repeated(1000000)), QStringLiteral("&").repeated(1000000));
}

// ---------------------------------------------------------------------------------------------

TEST(PubDateTest, ReadsTheVendorForms)
{
    struct Row
    {
        const char *text; // UTF-8
        const char *utc;  // ISO 8601, nullptr: nothing
    };
    // A missing zone is read as UTC and a missing time as midnight. Zones are applied: 10:00 PST
    // becomes 18:00Z and 10:00 +0100 becomes 09:00Z. With slashes the day comes first, so
    // 05/03/2024 is 5 March. Impossible days are refused, not rolled over: 2024-02-30 does not
    // become 1 March.
    const Row rows[] = {
        {"Tue, 05 Mar 2024 10:00:00 +0000", "2024-03-05T10:00:00Z"},
        {"Tue, 05, Mar 2024 10:00:00 +0000", "2024-03-05T10:00:00Z"},
        {"2024-03-05 10:00:00 GMT", "2024-03-05T10:00:00Z"},
        {"2024-03-05 10:00:00 PST", "2024-03-05T18:00:00Z"},
        {"05 Mar 2024", "2024-03-05T00:00:00Z"},
        {"05/03/2024 02:30 PM", "2024-03-05T14:30:00Z"},
        {"March 05, 2024 10:00:00 +0100", "2024-03-05T09:00:00Z"},
        {"2024-03-05 2:15:00 PM +0000", "2024-03-05T14:15:00Z"},
        {"Tue, Mar 05 2024 10:00:00 -0500", "2024-03-05T15:00:00Z"},
        {"05.03.2024", "2024-03-05T00:00:00Z"},
        {"2024-03-05T10:00:00+0200", "2024-03-05T08:00:00Z"},
        {"2024-03-05", "2024-03-05T00:00:00Z"},
        {"2026-08-10", "2026-08-10T00:00:00Z"},
        {"Fri, 09 Sep 2023 16:00:00 +0200", "2023-09-09T14:00:00Z"}, // the weekday is wrong and ignored
        {"mar., 05 mars 2024 10:00:00 +0100", "2024-03-05T09:00:00Z"},
        {"\u5468\u4E8C, 05 3\u6708 2024 10:00:00 +0800", "2024-03-05T02:00:00Z"},
        {"Tue, 5 Mar 2024 10:00:00 +0000", nullptr}, // one-digit day
        {"Tue, 05 Mar 2024 10:00:00 +0000 ", nullptr}, // the whole text must be read
        {"2024-02-30", nullptr},
        {"2024-13-01", nullptr},
        {"31.04.2024", nullptr},
        {"yesterday", nullptr},
        {"", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<QDateTime> date = SparklePubDateParser::parse(QString::fromUtf8(row.text));
        if (!row.utc) {
            EXPECT_EQ(date, std::nullopt) << date.value_or(QDateTime()).toString(Qt::ISODate).toStdString();
            continue;
        }
        ASSERT_TRUE(date);
        EXPECT_EQ(date->toUTC(), QDateTime::fromString(QString::fromLatin1(row.utc), Qt::ISODate));
        // Both entry points must agree on each accepted row, although parse has already worked
        // through the rows before it.
        EXPECT_EQ(SparklePubDateParser::parseWithNewFormatters(QString::fromUtf8(row.text)), date);
    }
}

TEST(PubDateTest, ThreadsKeepTheirOwnFormatters)
{
    std::vector<std::thread> threads;
    // Shared by all the threads, hence atomic; it is judged once, after they have ended.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        // t is copied because the loop variable changes while the thread runs. wrong can be a
        // reference because the threads are joined before it goes out of scope.
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 200; ++i) {
                // The day runs from 10 to 27, so it always has the two digits the parser demands
                // and exists in March. Threads at the same i ask for different days, so a result
                // mixed up between them is noticed: t = 7, i = 199 gives 206 % 18 = 8, day 18.
                const QString text = QStringLiteral("Tue, %1 Mar 2024 10:00:00 +0000").arg(10 + (t + i) % 18);
                const std::optional<QDateTime> date = SparklePubDateParser::parse(text);
                if (!date || date->date().day() != 10 + (t + i) % 18)
                    ++wrong;
            }
        });
    }
    // A std::thread destroyed while still joinable ends the program.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// ---------------------------------------------------------------------------------------------

/// Calls `visit` for every element named `name` (any of the names) in an appcast sample.
void forEachElement(const QString &file, const std::vector<std::string> &names,
                    const std::function<void(const pugi::xml_node &)> &visit)
{
    // Owns the nodes, so a node given to visit must not be kept after this function returns.
    pugi::xml_document document;
    // A failed load leaves only this helper, and the calling test goes on with no visits. The
    // default flags keep CDATA and drop text that is only white space.
    ASSERT_TRUE(document.load_file(QFile::encodeName(file).constData(), pugi::parse_default))
        << file.toStdString();
    // A local struct cannot capture the parameters, so it holds pointers to them, which must be
    // set before traverse.
    struct Walker : pugi::xml_tree_walker
    {
        const std::vector<std::string> *names;
        const std::function<void(const pugi::xml_node &)> *visit;
        bool for_each(pugi::xml_node &node) override
        {
            // pugixml does not resolve namespaces: names are compared as written, prefix included.
            if (node.type() == pugi::node_element
                && std::find(names->begin(), names->end(), node.name()) != names->end())
                (*visit)(node);
            // Returning false would stop the whole walk.
            return true;
        }
    } walker;
    walker.names = &names;
    walker.visit = &visit;
    document.traverse(walker);
}

// Returns paths including the directory. A missing directory gives an empty list, not an error, so
// callers need a minimum count to notice it.
QStringList appcastSamples()
{
    const QDir dir(test::samplesDir() + QStringLiteral("/sparkle-appcasts"));
    QStringList files;
    for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files))
        files << dir.filePath(name);
    return files;
}

TEST(AppcastSamplesTest, EveryPublicationDateParses)
{
    PURGO_REQUIRE_SAMPLES();
    int dates = 0;
    for (const QString &file : appcastSamples()) {
        forEachElement(file, {"pubDate"}, [&](const pugi::xml_node &node) {
            const QString text = QString::fromUtf8(node.text().get());
            SCOPED_TRACE(file.toStdString() + ": " + text.toStdString());
            const std::optional<QDateTime> date = SparklePubDateParser::parse(text);
            // Leaves only the lambda, so later elements are still checked; a failed one is not
            // counted.
            ASSERT_TRUE(date);
            EXPECT_GE(date->date().year(), 2005);
            ++dates;
        });
    }
    // Without this, a run that found no elements would pass.
    EXPECT_GT(dates, 20);
}

TEST(AppcastSamplesTest, EveryReleaseNotesLinkGivesItsAddress)
{
    PURGO_REQUIRE_SAMPLES();
    int links = 0;
    for (const QString &file : appcastSamples()) {
        forEachElement(file, {"sparkle:releaseNotesLink", "releaseNotesLink", "sparkle:fullReleaseNotesLink"},
                       [&](const pugi::xml_node &node) {
                           const QString text = QString::fromUtf8(node.text().get());
                           SCOPED_TRACE(file.toStdString() + ": " + text.toStdString());
                           const std::optional<QUrl> url = urlFromLooseString(text);
                           ASSERT_TRUE(url);
                           // Compares with the whole trimmed text, so an address cut short fails
                           // as well.
                           EXPECT_EQ(*url, QUrl(text.trimmed()));
                           ++links;
                       });
    }
    EXPECT_GT(links, 10);
}

TEST(AppcastSamplesTest, CdataListOfReleaseNotesGivesItsItems)
{
    PURGO_REQUIRE_SAMPLES();
    QString notes;
    forEachElement(test::samplesDir() + QStringLiteral("/sparkle-appcasts/maccy-appcast.xml"), {"description"},
                   [&](const pugi::xml_node &node) {
                       // Takes only a description directly under an item, not one belonging to the
                       // channel. If several match, the last one wins.
                       if (node.parent().name() == std::string("item"))
                           notes = QString::fromUtf8(node.child_value());
                   });
    const std::optional<QString> text = NSAttributedString::fromHTML(notes);
    ASSERT_TRUE(text);
    const QStringList lines = text->split(QLatin1Char('\n'));
    // Must stop the test on a mismatch, since at(9) below needs at least ten lines.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.first(), QStringLiteral("Updated app icon for Liquid Glass."));
    EXPECT_EQ(lines.at(9), QStringLiteral("Fixed height increasing upon preview open, even though it's sufficient."));
    EXPECT_EQ(lines.last(), QStringLiteral("Fixed preview text not taking up the width."));
}

} // namespace
} // namespace purgo
