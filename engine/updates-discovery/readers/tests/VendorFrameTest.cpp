// The frame every reader shares: vendor hosts as settings, addresses from parts, the update values,
// and the XML, JSON and page helpers.
#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "platform/UserDefaults.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using test::kindOf;

// The body is empty: the local server, `setHost` and `makeApp` used by the tests come from
// `ReaderFixture`. The first test expects an address at `m_server.origin()` without setting a
// host, so the fixture must already have pointed the GitHub host at the local server.
class VendorFrameTest : public test::ReaderFixture
{
};

TEST_F(VendorFrameTest, AddressesArePutTogetherFromEncodedParts)
{
    // Each part is encoded by itself before joining, so data can't turn into structure. The slash
    // in "a b/c" becomes %2F and stays inside one path component, and "1&x=2" becomes 1%26x%3D2, a
    // single value rather than two parameters. A key with an empty value keeps its equals sign,
    // and the pairs stay in the order given.
    const auto releases = VendorEndpoints::address(VendorEndpoints::gitHub, QStringLiteral("/") + VendorEndpoints::pathComponent(QStringLiteral("a b/c"))
                                                                                 + QStringLiteral("/releases"),
                                                   {{QStringLiteral("q"), QStringLiteral("1&x=2")}, {QStringLiteral("k v"), QString()}});
    ASSERT_TRUE(releases);
    EXPECT_EQ(releases->toString(QUrl::FullyEncoded), m_server.origin() + QStringLiteral("/a%20b%2Fc/releases?q=1%26x%3D2&k%20v="));

    // An empty setting counts as unset, so the built-in host comes back. Without this step the
    // origin would still be the local server's.
    setHost(VendorEndpoints::gitHub, QString());
    EXPECT_EQ(VendorEndpoints::origin(VendorEndpoints::gitHub), QUrl(QStringLiteral("https://github.com")));
    EXPECT_EQ(VendorEndpoints::text(VendorEndpoints::s3Domain), QStringLiteral("amazonaws.com"));
    // Some entries are plain text rather than an origin, and a setting overrides them in the same
    // way.
    setHost(VendorEndpoints::s3Domain, QStringLiteral("s3.example"));
    EXPECT_EQ(VendorEndpoints::text(VendorEndpoints::s3Domain), QStringLiteral("s3.example"));
    // A name with neither a setting nor a built-in value yields no origin, so callers have to test
    // the result before using it.
    EXPECT_FALSE(VendorEndpoints::origin(QStringLiteral("NoSuchVendor")));

    // Registering makes the built-in values readable straight from the user defaults, under the
    // vendor's name prefixed with "UpdaterHost.".
    VendorEndpoints::registerDefaults();
    EXPECT_EQ(platform::UserDefaults::standard()->string(QStringLiteral("UpdaterHost.Tunnelblick")), QStringLiteral("https://tunnelblick.net"));
    const auto defaults = VendorEndpoints::builtInDefaults();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        EXPECT_TRUE(it.key().startsWith(QLatin1String("UpdaterHost."))) << it.key().toStdString();

    // The component goes at the end of the path, ahead of the existing query, which is kept.
    EXPECT_EQ(appendingPathComponent(QUrl(QStringLiteral("https://d.example/a?x=1")), QStringLiteral("f g.yml")).toString(QUrl::FullyEncoded),
              QStringLiteral("https://d.example/a/f%20g.yml?x=1"));
    // A trailing slash isn't doubled, and the slash inside "../x" is encoded. The result is one
    // odd file name below /a/ instead of a step up to the parent directory.
    EXPECT_EQ(appendingPathComponent(QUrl(QStringLiteral("https://d.example/a/")), QStringLiteral("../x")).toString(QUrl::FullyEncoded),
              QStringLiteral("https://d.example/a/..%2Fx"));

    // Three dots are an ordinary name; just "." and ".." have a special meaning in a path.
    for (const char *good : {"tool", "v1.2", "a b", "..."})
        EXPECT_TRUE(VendorEndpoints::isSinglePathComponent(QString::fromLatin1(good))) << good;
    // Empty text, both kinds of slash and a control character are refused along with the two dot
    // names.
    for (const char *bad : {"", ".", "..", "a/b", "a\\b", "a\nb"})
        EXPECT_FALSE(VendorEndpoints::isSinglePathComponent(QString::fromLatin1(bad))) << bad;
}

TEST_F(VendorFrameTest, QueryParametersFollowTheirOrder)
{
    // The base already has a query, so each row shows whether that query is kept or replaced.
    const QUrl base(QStringLiteral("https://feed.example/updates.json?old=1"));
    const QMap<QString, QString> parameters = {{QStringLiteral("v"), QStringLiteral("1.0 beta")}, {QStringLiteral("arch"), QStringLiteral("arm64")},
                                               {QStringLiteral("extra"), QStringLiteral("x")}};
    struct Row
    {
        const char *name;
        QMap<QString, QString> parameters;
        QStringList order;
        QString result;
    };
    // An empty map or an empty order leaves the address untouched. Once both have entries the old
    // query is replaced, even when no named parameter exists: the last row loses old=1 and gains
    // nothing. A parameter the order doesn't name, such as "extra", is left out.
    const QList<Row> rows = {
        {"no parameters", {}, {QStringLiteral("v")}, QStringLiteral("https://feed.example/updates.json?old=1")},
        {"in order, missing skipped", parameters, {QStringLiteral("arch"), QStringLiteral("missing"), QStringLiteral("v")},
         QStringLiteral("https://feed.example/updates.json?arch=arm64&v=1.0%20beta")},
        {"empty order keeps the query", parameters, {}, QStringLiteral("https://feed.example/updates.json?old=1")},
        {"no named parameter present", parameters, {QStringLiteral("missing")}, QStringLiteral("https://feed.example/updates.json")},
    };
    for (const Row &row : rows) {
        const auto url = addingQueryParameters(base, row.parameters, row.order);
        ASSERT_TRUE(url) << row.name;
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), row.result) << row.name;
    }
}

TEST_F(VendorFrameTest, VendorUpdateFillsTheReadersFields)
{
    const QString app = makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.0"), QStringLiteral("10"));
    const BaseUpdateReader reader(BaseUpdateReader::fieldsFor(platform::Bundle::atPath(app)).value());
    // Path, identifier and current versions come from the reader, which took them from the bundle;
    // the braces give just what the vendor reported. What they omit keeps its default, hence the
    // missing update build and the track of 0 below.
    const auto update = vendorUpdate(reader, {.updateVersion = QStringLiteral("2.0"), .updateSize = 5});
    EXPECT_EQ(update->path(), app);
    EXPECT_EQ(update->bundleID(), QStringLiteral("com.example.tool"));
    EXPECT_EQ(update->currentVersion(), QStringLiteral("1.0"));
    EXPECT_EQ(update->currentBuild(), QStringLiteral("10"));
    EXPECT_EQ(update->type(), UpdaterItemType::custom);
    EXPECT_EQ(update->trackId(), 0u);
    EXPECT_FALSE(update->updateBuild());
    EXPECT_FALSE(update->useBuildNumberInUI());
    EXPECT_TRUE(update->canBeUpdated());
}

TEST_F(VendorFrameTest, XmlHelpersReadQualifiedNames)
{
    pugi::xml_document document;
    // The sparkle prefix is never declared here. pugixml doesn't resolve namespaces, so a prefix
    // is simply part of the name.
    ASSERT_TRUE(document.load_string(R"(<rss><channel><sparkle:version>1</sparkle:version><version>2</version><enclosure sparkle:os="macos"/></channel></rss>)"));
    const auto rss = ReaderXml::singleRootElement(document, QStringLiteral("/rss"));
    ASSERT_TRUE(rss.ok());
    const auto channel = ReaderXml::firstChildElement(*rss, QStringLiteral("channel"));
    ASSERT_TRUE(channel);
    // The order of the list decides, not the order in the document: sparkle:version comes first in
    // the XML with the text 1, yet "version" is listed earlier, so the answer is 2.
    EXPECT_EQ(ReaderXml::text(*ReaderXml::firstChildElementAmong(*channel, {QStringLiteral("missing"), QStringLiteral("version"),
                                                                             QStringLiteral("sparkle:version")})),
              QStringLiteral("2"))
        << "names are tried in their order";
    // A different prefix doesn't match on the local name "version" alone.
    EXPECT_FALSE(ReaderXml::firstChildElement(*channel, QStringLiteral("ns0:version")));
    EXPECT_EQ(ReaderXml::attribute(*ReaderXml::firstChildElement(*channel, QStringLiteral("enclosure")), QStringLiteral("sparkle:os")),
              QStringLiteral("macos"));
    EXPECT_FALSE(ReaderXml::attribute(*channel, QStringLiteral("os")));
    // Four ways to miss a single root element: no match, five matching elements, a path to an
    // attribute, and an expression that doesn't parse. They share one error kind, so callers
    // handle them alike.
    for (const char *xpath : {"/feed", "//*", "/rss/@x", "(("}) {
        const auto wrong = ReaderXml::singleRootElement(document, QString::fromLatin1(xpath));
        ASSERT_FALSE(wrong.ok()) << xpath;
        EXPECT_EQ(kindOf(wrong.error()), UpdaterReaderError::Kind::wrongDataFormat) << xpath;
    }
}

TEST_F(VendorFrameTest, JsonReadsAreTypedAndExact)
{
    const QVariantMap object = QJsonDocument::fromJson(R"({"name":"Tool","count":42,"half":2.5,"negative":-1,"big":1e30,"text":"7",
        "headers":{"a":"1","b":"2"},"mixed":{"a":"1","b":2},"assets":[{"n":1},{"n":2}],"bad":[{"n":1},3],"max":18446744073709551615})")
                                   .object()
                                   .toVariantMap();
    EXPECT_EQ(ReaderJson::textOf(object, QStringLiteral("name")), QStringLiteral("Tool"));
    EXPECT_FALSE(ReaderJson::textOf(object, QStringLiteral("count")));
    EXPECT_EQ(ReaderJson::unsignedOf(object, QStringLiteral("count")), 42u);
    // Nothing is rounded, clamped or converted from text. "max" would fit in 64 unsigned bits, but
    // Qt's JSON holds integers beyond the signed 64-bit range as doubles, where 2^64-1 rounds to
    // 2^64, so its exact value is gone.
    for (const char *key : {"half", "negative", "big", "text", "missing", "max"})
        EXPECT_FALSE(ReaderJson::unsignedOf(object, QString::fromLatin1(key))) << key;
    EXPECT_EQ(ReaderJson::objectOfTexts(object, QStringLiteral("headers")),
              (QMap<QString, QString>{{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}}));
    // One value of the wrong type rejects the whole map, and likewise the whole array below,
    // instead of being dropped silently.
    EXPECT_FALSE(ReaderJson::objectOfTexts(object, QStringLiteral("mixed")));
    EXPECT_EQ(ReaderJson::arrayOfObjects(object, QStringLiteral("assets"))->size(), 2);
    EXPECT_FALSE(ReaderJson::arrayOfObjects(object, QStringLiteral("bad")));
    EXPECT_FALSE(ReaderJson::arrayOfObjects(object, QStringLiteral("name")));

    // Text keeps every digit, so 2^64-1 is accepted here, while one more overflows and gives no
    // value rather than wrapping to 0. A leading plus needs digits after it.
    for (const auto &[text, value] : {std::pair{"0", std::optional<quint64>(0)}, std::pair{"+12", std::optional<quint64>(12)},
                                      std::pair{"18446744073709551615", std::optional<quint64>(18446744073709551615ull)},
                                      std::pair{"18446744073709551616", std::optional<quint64>()}, std::pair{"-1", std::optional<quint64>()},
                                      std::pair{"", std::optional<quint64>()}, std::pair{"+", std::optional<quint64>()},
                                      std::pair{"1 2", std::optional<quint64>()}, std::pair{"0x10", std::optional<quint64>()}})
        EXPECT_EQ(unsignedDecimal(QString::fromLatin1(text)), value) << text;
}

TEST_F(VendorFrameTest, PagesAreReadThroughTheClient)
{
    // The byte E9 is "é" in ISO-8859-1 but isn't valid UTF-8 before "<". The content type passed
    // here names no charset, so the page's own meta element has to be honoured for the text to
    // come out right.
    m_server.put(QStringLiteral("/notes.html"), "<html><head><meta charset=\"iso-8859-1\"></head><body><h1>Caf\xe9</h1><p>Fixed.</p></body></html>", 200,
                 "text/html");
    const auto notes = pageNotes(QUrl(m_server.url(QStringLiteral("/notes.html"))));
    ASSERT_TRUE(notes);
    EXPECT_TRUE(notes->contains(QStringLiteral("Caf\u00e9"))) << notes->toStdString();
    EXPECT_TRUE(notes->contains(QLatin1String("Fixed.")));
    // The body is readable HTML, so the 404 status alone must make the result empty; otherwise an
    // error page would be shown as release notes.
    m_server.put(QStringLiteral("/gone.html"), "<p>gone</p>", 404, "text/html");
    EXPECT_FALSE(pageNotes(QUrl(m_server.url(QStringLiteral("/gone.html")))));
    // A relative address names no host to ask, and the result is empty.
    EXPECT_FALSE(pageText(QUrl(QStringLiteral("relative.html"))));
}

} // namespace
} // namespace purgo
