#include "platform/XmlDocument.h"

#include "tests/common/HostileXml.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QStringDecoder>

#include <gtest/gtest.h>

#include <string>

using purgo::platform::Error;
using purgo::platform::readXmlDocument;

namespace {

constexpr const char *PlistDoctype =
    R"(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">)";

/// The tree written back compactly: elements with their attributes, text as [text], CDATA as {text}.
std::string shape(const pugi::xml_node &node)
{
    std::string out;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_element:
            out += '<';
            out += child.name();
            for (const pugi::xml_attribute &a : child.attributes())
                out += std::string(" ") + a.name() + "='" + a.value() + "'";
            out += '>' + shape(child) + "</" + child.name() + '>';
            break;
        case pugi::node_pcdata:
            out += std::string("[") + child.value() + "]";
            break;
        case pugi::node_cdata:
            out += std::string("{") + child.value() + "}";
            break;
        default:
            out += "?";
        }
    }
    return out;
}

TEST(XmlDocument, ReadsWellFormedDocumentsIntoTheTreeTheReadersQuery)
{
    const struct
    {
        const char *what;
        QByteArray xml;
        std::string tree;
    } cases[] = {
        {"names as written, attributes in order, predefined entities and character references resolved",
         R"(<?xml version="1.0" encoding="UTF-8"?><rss xmlns:sparkle="http://example.com/ns"><item sparkle:version="2" url="a?x=1&amp;y=&#50;">T &lt;&gt; &quot;&apos; &#x263A;</item></rss>)",
         "<rss xmlns:sparkle='http://example.com/ns'><item sparkle:version='2' url='a?x=1&y=2'>[T <> \"' \xE2\x98\xBA]</item></rss>"},
        {"the property list's standard DOCTYPE is accepted and never loaded",
         QByteArray("<?xml version=\"1.0\"?>\n") + PlistDoctype + "\n<plist version=\"1.0\"><string>v</string></plist>",
         "<plist version='1.0'><string>[v]</string></plist>"},
        {"white-space text between elements dropped, comments and processing instructions left out",
         "<a>\n  <!-- note --><?pi x?>\n  <b/>\n</a>", "<a><b></b></a>"},
        {"CDATA kept apart from the text around it", "<a>x<![CDATA[<y> & z]]>w</a>", "<a>[x]{<y> & z}[w]</a>"},
        {"line ends normalised", "<a>1\r\n2\r3</a>", "<a>[1\n2\n3]</a>"},
    };
    for (const auto &c : cases) {
        pugi::xml_document document;
        const auto read = readXmlDocument(c.xml, document);
        ASSERT_TRUE(read.ok()) << c.what << ": " << read.error().message().toStdString();
        EXPECT_EQ(shape(document), c.tree) << c.what;
    }
}

TEST(XmlDocument, KeepsWhiteSpaceTextWhenAsked)
{
    pugi::xml_document document;
    ASSERT_TRUE(readXmlDocument("<a> <b> </b>\n</a>", document, {.keepWhitespaceText = true}).ok());
    EXPECT_EQ(shape(document), "<a>[ ]<b>[ ]</b>[\n]</a>");
}

TEST(XmlDocument, ReadsUtf16WithItsByteOrderMark)
{
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a k=\"&amp;\u00e9\">\u00e9</a>");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    pugi::xml_document document;
    const auto read = readXmlDocument(utf16, document);
    ASSERT_TRUE(read.ok()) << read.error().message().toStdString();
    EXPECT_EQ(shape(document), "<a k='&\xC3\xA9'>[\xC3\xA9]</a>");
}

TEST(XmlDocument, RefusesEveryDocumentThatIsNotStrictlyWellFormed)
{
    const QByteArray valid = R"(<?xml version="1.0"?><rss><item url="@ATTR@">@TEXT@</item></rss>)";
    QList<purgo::test::HostileXml> cases = purgo::test::hostileXmlVariants(valid);
    cases.append(purgo::test::HostileXml{"an internal subset without entities", "<!DOCTYPE rss [<!ELEMENT rss ANY>]><rss/>"});
    cases.append(purgo::test::HostileXml{"a parameter entity", "<!DOCTYPE rss [<!ENTITY % p SYSTEM \"http://example.com/p\"> %p;]><rss/>"});
    cases.append(purgo::test::HostileXml{"text after the root", "<rss/>tail"});
    cases.append(purgo::test::HostileXml{"no root at all", "<?xml version=\"1.0\"?>"});
    cases.append(purgo::test::HostileXml{"an attribute twice", "<rss a=\"1\" a=\"2\"/>"});
    cases.append(purgo::test::HostileXml{"an undefined entity in an attribute under a DOCTYPE (UTF-16)", [] {
                      const QString text = QStringLiteral(
                          "<!DOCTYPE rss SYSTEM \"http://example.com/x.dtd\"><rss a=\"&amp;&nbsp;\"/>");
                      QByteArray utf16("\xFE\xFF", 2);
                      for (const QChar c : text) {
                          utf16.append(char(c.unicode() >> 8));
                          utf16.append(char(c.unicode() & 0xFF));
                      }
                      return utf16;
                  }()});
    for (const auto &c : cases) {
        pugi::xml_document document;
        const auto read = readXmlDocument(c.document, document);
        ASSERT_FALSE(read.ok()) << c.what;
        EXPECT_EQ(read.error().code(), Error::InvalidData) << c.what;
        EXPECT_TRUE(read.error().message().startsWith(QLatin1String("not well-formed XML"))) << c.what;
        EXPECT_FALSE(document.first_child()) << c.what << ": the tree is left empty";
    }
    // The same document with the placeholders filled plainly reads: the refusals are the variants'.
    pugi::xml_document document;
    EXPECT_TRUE(readXmlDocument(purgo::test::xmlWith(valid, "x"), document).ok());
}

TEST(XmlDocument, OneElementWithAHundredThousandAttributesIsReadInLinearTime)
{
    const QByteArray document = purgo::test::xmlWithManyAttributes(R"(<rss><item>@TEXT@</item></rss>)");
    ASSERT_GT(document.size(), 1000 * 1000);
    QElapsedTimer clock;
    clock.start();
    pugi::xml_document tree;
    ASSERT_TRUE(readXmlDocument(document, tree).ok());
    // A guard against a reader that grows with the square of the attributes (minutes), not a
    // measurement: the read takes a few hundredths of a second.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(std::distance(tree.document_element().attributes_begin(), tree.document_element().attributes_end()), 100000);
    EXPECT_STREQ(tree.document_element().last_attribute().name(), "a99999");
}

TEST(XmlDocument, AnErrorOfTheReaderStopsTheReadingAndIsTheAnswer)
{
    struct StopAtB final : purgo::platform::XmlEvents
    {
        int elements = 0;
        qint64 lineOfB = 0;
        std::optional<Error> startElement(const char *name, const char **) override
        {
            ++elements;
            if (std::string(name) != "b")
                return std::nullopt;
            lineOfB = line();
            return Error::platform(Error::Unsupported, QStringLiteral("no b"));
        }
        std::optional<Error> endElement(const char *) override { return std::nullopt; }
        std::optional<Error> text(std::string_view) override { return std::nullopt; }
    } events;
    const auto read = purgo::platform::readXml("<a>\n<x/>\n<b/><c/></a>", events);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code(), Error::Unsupported);
    EXPECT_EQ(events.elements, 3);
    EXPECT_EQ(events.lineOfB, 3);
}

} // namespace
