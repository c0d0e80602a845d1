// Three vendors' own documents: the Omni appcast, the QNAP release list and the Cisdem update
// service, each as a table of documents and as whole reads with the request asserted.
#include "platform/Clock.h"
#include "engine/updates-discovery/readers/CisdemUpdateReader.h"
#include "engine/updates-discovery/readers/OmniAppsReader.h"
#include "engine/updates-discovery/readers/QNAPAppsUpdateReader.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "tests/common/HostileXml.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using test::kindOf;

// A failed result is reported as a test failure and gives null. A success that holds no item also
// gives null, since casting an empty pointer leaves it empty. Callers therefore have to assert the
// pointer before they use it.
std::shared_ptr<ApplicationUpdate> updateOf(const platform::Result<UpdaterItemPtr> &result)
{
    EXPECT_TRUE(result.ok()) << (result.ok() ? std::string() : result.error().toString().toStdString());
    return result.ok() ? std::dynamic_pointer_cast<ApplicationUpdate>(result.value()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Omni appcast

QByteArray omniItem(const char *build, const char *extra = "", bool enclosure = true)
{
    // The build comes first and extra goes in as raw markup, so a row can add a minimum system, a
    // marketing version or a date to an otherwise complete item.
    QByteArray item = "<item><omniappcast:buildVersion>" + QByteArray(build) + "</omniappcast:buildVersion>" + extra;
    if (enclosure)
        item += R"(<enclosure url="https://h/)" + QByteArray(build) + R"(.dmg" length="77"/>)";
    return item + "</item>";
}

// Declares the prefix that omniItem uses, as XML namespaces require of a document with prefixed
// names. The items are inserted unescaped, and an empty value gives a channel without items, which
// is still a valid feed.
QByteArray omniFeed(const QByteArray &items)
{
    return R"(<?xml version="1.0"?><rss xmlns:omniappcast="https://x/ns"><channel>)" + items + "</channel></rss>";
}

// Sends the Omni reader's requests to the local server and fixes the running system at 14.5, so
// that the minimums v13.0 and v15.0 used below fall on either side of it, whatever machine runs
// the tests.
class OmniReaderTest : public test::ReaderFixture
{
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the inherited one, so the base has to be called by hand, and
        // before the server's origin is used on the next line.
        ReaderFixture::SetUp();
        setHost(VendorEndpoints::omni, m_server.origin());
        setSystemVersion(QStringLiteral("14.5"));
    }

    // Parses the feed and calls the static chooser directly, without a request. The installed
    // build defaults to 1000, so in the rows below 1001 and higher can be offered while 999 and
    // 1000 cannot.
    platform::Result<std::optional<OmniAppsReader::AppcastItem>> newest(const QByteArray &feed, const QString &installed = QStringLiteral("1000"))
    {
        const auto document = BaseLatestUpdateFetcher::parseXml(feed);
        EXPECT_TRUE(document) << feed.constData();
        return OmniAppsReader::newestAppcastItem(*document, installed);
    }
};

TEST_F(OmniReaderTest, ChoosesTheNewestRunnableItem)
{
    struct Case
    {
        QByteArray items;
        const char *build; // null: none
    };
    // The first two rows hold the same items in different order, so position must not decide. The
    // letter v before a minimum does not stop the comparison: v15.0 rules out 1005 on 14.5 and
    // v13.0 lets it through. An empty minimum restricts nothing, and an item without a build is
    // passed over.
    const Case cases[] = {
        {omniItem("999") + omniItem("1005") + omniItem("1003"), "1005"},
        {omniItem("1005") + omniItem("1003") + omniItem("999"), "1005"},
        // The newest needs a newer system: the next newest runnable one.
        {omniItem("1005", "<omniappcast:minimumSystemVersion>v15.0</omniappcast:minimumSystemVersion>") + omniItem("1003"), "1003"},
        {omniItem("1005", "<omniappcast:minimumSystemVersion>v13.0</omniappcast:minimumSystemVersion>") + omniItem("1003"), "1005"},
        {omniItem("1005", "<omniappcast:minimumSystemVersion></omniappcast:minimumSystemVersion>"), "1005"},
        // Without an enclosure an item does not count, even the newest.
        {omniItem("2000", "", false) + omniItem("1001"), "1001"},
        {omniItem("2000", "", false), nullptr},
        {"<item><enclosure url=\"https://h/x.dmg\"/></item>", nullptr},
        {omniItem("1000") + omniItem("999"), nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const auto item = newest(omniFeed(c.items));
        // Finding nothing to offer is a success with an empty optional, not an error, so this
        // holds for the rows with a null build too.
        ASSERT_TRUE(item.ok()) << c.items.constData();
        // Rows without an expected build end here, because the checks further down read through
        // the optional.
        if (!c.build) {
            EXPECT_EQ(*item, std::nullopt) << c.items.constData();
            continue;
        }
        ASSERT_TRUE(*item) << c.items.constData();
        EXPECT_EQ((*item)->build, QString::fromLatin1(c.build)) << c.items.constData();
        // Build and address are compared together, which shows that the enclosure was taken from
        // the same item as the build and not from a neighbour.
        EXPECT_EQ((*item)->downloadURL, QUrl(QStringLiteral("https://h/%1.dmg").arg(QLatin1String(c.build))));
        EXPECT_EQ((*item)->size, 77u);
    }

    // Equal builds keep the earlier item; a missing marketing version stays missing.
    const auto equal = newest(omniFeed(
        "<item><omniappcast:buildVersion>1005</omniappcast:buildVersion><enclosure url=\"https://h/first.dmg\" length=\"x\"/></item>"
        "<item><omniappcast:buildVersion>1005</omniappcast:buildVersion><enclosure url=\"https://h/second.dmg\"/></item>"));
    // Both conditions are needed before the fields are read: the call must have succeeded and the
    // optional must hold an item.
    ASSERT_TRUE(equal.ok() && *equal);
    EXPECT_EQ((*equal)->downloadURL, QUrl(QStringLiteral("https://h/first.dmg")));
    EXPECT_EQ((*equal)->version, std::nullopt);
    // The chosen item's length is the text x. A length that is no number gives size 0 and does not
    // disqualify the item.
    EXPECT_EQ((*equal)->size, 0u);

    // Both are well-formed XML, so they get past the parser: the first has a channel under the
    // wrong root, the second the right root without a channel. The chooser reports that as
    // wrongDataFormat, while the empty channel above was merely nothing to offer.
    for (const QByteArray &malformed : {QByteArray("<feed><channel/></feed>"), QByteArray("<rss><other/></rss>")}) {
        const auto item = newest(malformed);
        ASSERT_FALSE(item.ok()) << malformed.constData();
        EXPECT_EQ(kindOf(item.error()), Kind::wrongDataFormat) << malformed.constData();
    }
}

TEST_F(OmniReaderTest, ReadsTheFeedOfTheInstalledVersion)
{
    // The identifier and the short version become the last two components of the feed's path
    // below, and the build 1000 is what the offered 1005 is measured against.
    const QString app = makeApp(QStringLiteral("OmniFocus.app"), QStringLiteral("com.omnigroup.OmniFocus3"), QStringLiteral("3.1"), QStringLiteral("1000"));
    const QString feed = QStringLiteral("/appcast/com.omnigroup.OmniFocus3/3.1");
    // The address stands in the middle of a sentence. The description expected below can appear
    // only if the reader picks the address out of the surrounding words.
    const QByteArray notesLink = "<omniappcast:releaseNotesLink>See " + m_server.url(QStringLiteral("/notes.html")).toUtf8()
                                 + " for more</omniappcast:releaseNotesLink>";
    m_server.put(feed,
                 omniFeed(omniItem("1005", "<omniappcast:marketingVersion>3.2</omniappcast:marketingVersion>"
                                   "<pubDate>Tue, 07 May 2024 10:00:00 +0000</pubDate>"
                                           + notesLink)),
                 200, "application/rss+xml");
    m_server.put(QStringLiteral("/notes.html"), "<html><body><p>Faster sync.</p></body></html>", 200, "text/html");

    auto reader = OmniAppsReader::make(platform::Bundle::atPath(app));
    ASSERT_TRUE(reader.ok());
    auto update = updateOf(reader.value()->read());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->type(), UpdaterItemType::custom);
    // The version shown to the user comes from marketingVersion, while the build that decided the
    // comparison comes from buildVersion.
    EXPECT_EQ(update->updateVersion(), QStringLiteral("3.2"));
    EXPECT_EQ(update->updateBuild(), QStringLiteral("1005"));
    EXPECT_EQ(update->updateSize(), 77u);
    // The feed's date carries the offset +0000, so 10:00 in the text must be 10:00 UTC,
    // independent of the machine's time zone.
    EXPECT_EQ(update->updateDate(), QDateTime(QDate(2024, 5, 7), QTime(10, 0), QTimeZone::utc()));
    ASSERT_TRUE(update->description());
    // Only the sentence is looked for, so the exact white space left by turning the page into a
    // description stays open.
    EXPECT_TRUE(update->description()->contains(QLatin1String("Faster sync.")));

    // A notes page that cannot be read: no description. The feed is asked again (no cache).
    m_server.remove(QStringLiteral("/notes.html"));
    update = updateOf(OmniAppsReader::make(platform::Bundle::atPath(app)).value()->read());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->description(), std::nullopt);
    // One request from each of the two reads so far; an answer kept from the first read would
    // leave the count at 1.
    EXPECT_EQ(m_server.requests(feed), 2);

    // The identifier and version stay one path component each.
    const QString odd = makeApp(QStringLiteral("Odd.app"), QStringLiteral("com.omnigroup.a/b"), QStringLiteral("1?x#y"), QStringLiteral("1"));
    // Only the address is built here and no request is sent. The identifier and version hold a
    // slash, a question mark and a hash, characters that would otherwise split an address.
    const auto address = OmniAppsReader(BaseUpdateReader::fieldsFor(platform::Bundle::atPath(odd)).value()).appcastURL();
    ASSERT_TRUE(address);
    // The encoded form is compared because a fully decoded path would show a%2Fb as a/b, the same
    // as two separate components.
    EXPECT_EQ(address->path(QUrl::FullyEncoded), QStringLiteral("/appcast/com.omnigroup.a%2Fb/1%3Fx%23y"));
    // If the question mark in the version were left as it is, everything after it would become a
    // query.
    EXPECT_FALSE(address->hasQuery());

    // A body that does not parse is failedReadData. This differs from wrongDataFormat, which the
    // chooser gives for XML of the wrong shape.
    m_server.put(feed, "not xml", 200, "text/plain");
    const auto broken = OmniAppsReader::make(platform::Bundle::atPath(app)).value()->read();
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(kindOf(broken.error()), Kind::failedReadData);
}

// The Omni feed is read by the one strict XML reader: a feed it refuses is no feed.
TEST_F(OmniReaderTest, AFeedThatIsNotStrictlyWellFormedIsNoFeed)
{
    const QString app = makeApp(QStringLiteral("OmniFocus.app"), QStringLiteral("com.omnigroup.OmniFocus3"), QStringLiteral("3.1"), QStringLiteral("1000"));
    // The markers stand in element text and in an attribute value, two places the callback below
    // does not look at. Changing them can therefore affect only whether the feed is accepted, not
    // which build is expected.
    const QByteArray valid = R"(<?xml version="1.0"?><rss xmlns:omniappcast="https://x/ns"><channel><item>)"
                             R"(<omniappcast:buildVersion>1005</omniappcast:buildVersion><title>@TEXT@</title>)"
                             R"(<enclosure url="https://h/1005.dmg?from=@ATTR@" length="77"/></item></channel></rss>)";
    // The callback answers whether a document was accepted. True needs a complete read that ends
    // in an update with build 1005, and a refusal must also be of the kind failedReadData.
    test::expectReadsXmlStrictly(valid, [&](const QByteArray &bytes) {
        // The bytes are put in place anew on each call. The cache folder needs no clearing here,
        // because this reader asks for its feed on each read.
        m_server.put(QStringLiteral("/appcast/com.omnigroup.OmniFocus3/3.1"), bytes, 200, "application/rss+xml");
        const auto result = OmniAppsReader::make(platform::Bundle::atPath(app)).value()->read();
        if (!result.ok()) {
            EXPECT_EQ(kindOf(result.error()), Kind::failedReadData);
            return false;
        }
        // A success without an item leaves the pointer null, which counts as not accepted instead
        // of being dereferenced.
        const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
        return update && update->updateBuild() == QStringLiteral("1005");
    });
}

// ---------------------------------------------------------------------------------------------
// QNAP release list

QByteArray qnapList(const QByteArray &applications)
{
    // The reader looks for applications under docRoot and then utility. The malformed rows further
    // down break exactly this nesting.
    return "<?xml version=\"1.0\"?><docRoot><utility>" + applications + "</utility></docRoot>";
}

QByteArray qnapApplication(const char *product, const char *platform, const char *software)
{
    // A platform named Other with version 9.9 comes before the wanted one. A reader that took the
    // first platform, or ignored the names, would offer 9.9 and other.dmg instead of the expected
    // release.
    return "<application><applicationName>" + QByteArray(product) + "</applicationName>"
           + "<platform><platformName>Other</platformName><software><version>9.9</version><buildNumber>1</buildNumber>"
             "<downloadURL>https://h/other.dmg</downloadURL></software></platform>"
           + "<platform><platformName>" + QByteArray(platform) + "</platformName><software>" + software + "</software></platform></application>";
}

// The build number starts with a zero, and 5.1.0.0312 is expected later. It has to be joined on as
// text, since a conversion to a number would give 5.1.0.312.
constexpr const char *kQnapSoftware = "<version>5.1.0</version><buildNumber>0312</buildNumber><releaseDate>2024/03/12</releaseDate>"
                                      "<downloadURL>https://h/QNAPQfinderProMac-5.1.0.0312.dmg</downloadURL>";

// Does for the QNAP list what the Omni fixture does for its feed. The system 14.5 lies between the
// macOS requirements 13 and 15 in the table below.
class QNAPReaderTest : public test::ReaderFixture
{
protected:
    void SetUp() override
    {
        ReaderFixture::SetUp();
        setHost(VendorEndpoints::qnap, m_server.origin());
        setSystemVersion(QStringLiteral("14.5"));
    }

    // Goes the whole way from an application on disk through make and read to the server. The
    // bundle's build is fixed at 1, so a row changes only the identifier and the short version.
    platform::Result<UpdaterItemPtr> read(const QString &identifier, const QString &version = QStringLiteral("5.1.0"))
    {
        const QString app = makeApp(identifier + QStringLiteral(".app"), identifier, version, QStringLiteral("1"));
        auto reader = QNAPAppsUpdateReader::make(platform::Bundle::atPath(app));
        EXPECT_TRUE(reader.ok());
        return reader.value()->read();
    }
};

TEST_F(QNAPReaderTest, ProductsPlatformsAndVersions)
{
    struct Case
    {
        const char *identifier;
        const char *product;
        const char *platform;
        const char *version; // null: no update
        const char *installed;
        // Raw markup appended inside the software element; an empty text leaves the release
        // without a system requirement.
        const char *minimum;
    };
    // The bundle identifier is not the name in the list: qnap.com.qfinder is looked up as
    // com.qnap.qfinder, and com.qnap.jbodmanager as com.qnap.jbodmgr on Mac_2025. With the build
    // joined on, 5.1.0.0312 is newer than an installed 5.1.0. QuDedupExTool leaves the build out,
    // so the same list gives it 5.1.0 and an installed 5.1.0 gets nothing.
    const Case cases[] = {
        {"qnap.com.qfinder", "com.qnap.qfinder", "Mac_for_QT", "5.1.0.0312", "5.1.0", ""},
        {"com.qnap.qsync", "com.qnap.qsync", "Mac", "5.1.0.0312", "5.0", ""},
        {"com.qnap.jbodmanager", "com.qnap.jbodmgr", "Mac_2025", "5.1.0.0312", "5.0", ""},
        {"com.qnap.QVRProClient", "com.qnap.qvrproclient", "Mac", "5.1.0.0312", "5.0", ""},
        {"com.qnap.QuDedupExTool", "com.qnap.qudedupextool", "Mac", "5.1.0", "5.0", ""},
        {"com.qnap.QuDedupExTool", "com.qnap.qudedupextool", "Mac", nullptr, "5.1.0", ""},
        // The list's names are compared exactly.
        {"qnap.com.qfinder", "qnap.com.qfinder", "Mac_for_QT", nullptr, "5.0", ""},
        {"com.qnap.qsync", "com.qnap.qsync", "Mac_for_QT", nullptr, "5.0", ""},
        // System requirements.
        {"com.qnap.qsync", "com.qnap.qsync", "Mac", nullptr, "5.0", "<systemRequirements><macOS>15</macOS></systemRequirements>"},
        {"com.qnap.qsync", "com.qnap.qsync", "Mac", "5.1.0.0312", "5.0", "<systemRequirements><macOS>13</macOS></systemRequirements>"},
        {"com.qnap.qsync", "com.qnap.qsync", "Mac", nullptr, "5.1.0.0312", "<systemRequirements><macOS>13</macOS></systemRequirements>"},
    };
    for (const Case &c : cases) {
        // Another product with the same release on platform Mac stands first in the list. A reader
        // that took the first application would offer an update in the rows where the names must
        // not match.
        m_server.put(QStringLiteral("/SoftwareReleaseS.xml"),
                     qnapList(qnapApplication("com.example.first", "Mac", kQnapSoftware)
                              + qnapApplication(c.product, c.platform, QByteArray(kQnapSoftware) + c.minimum)),
                     200, "application/xml");
        QDir(m_home + QStringLiteral("/Library/Caches")).removeRecursively(); // each row asks the list again
        const auto result = read(QString::fromLatin1(c.identifier), QString::fromLatin1(c.installed));
        // Nothing to offer is a success for this reader as well, so it is asserted before the rows
        // divide.
        ASSERT_TRUE(result.ok()) << c.identifier << " " << c.product;
        const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
        if (!c.version) {
            EXPECT_EQ(update, nullptr) << c.identifier << " " << c.product << " " << c.minimum;
            continue;
        }
        ASSERT_TRUE(update) << c.identifier << " " << c.product;
        EXPECT_EQ(update->updateVersion(), QString::fromLatin1(c.version)) << c.identifier;
        EXPECT_EQ(update->bundleID(), QString::fromLatin1(c.identifier));
        // The address has to come from the matching platform's software element, not from the
        // Other platform that precedes it.
        EXPECT_EQ(update->updateDownloadURL(), QUrl(QStringLiteral("https://h/QNAPQfinderProMac-5.1.0.0312.dmg")));
        EXPECT_EQ(update->type(), UpdaterItemType::custom);
    }
    // This is the request of the last row. The table only looks at results, so the headers are
    // checked once here.
    const auto request = m_server.lastRequest(QStringLiteral("/SoftwareReleaseS.xml"));
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->headers.value("user-agent").contains(" CFNetwork/")) << request->headers.value("user-agent").constData();
}

// Separates two outcomes: a document of the wrong shape is an error, while a well-shaped list
// without a complete release for the product is a success with nothing in it.
TEST_F(QNAPReaderTest, IncompleteAndMalformedLists)
{
    struct Case
    {
        QByteArray list;
        bool malformed;
    };
    // The first two rows lack either utility or docRoot. The others have the right nesting but no
    // usable release: another product, no build number, no download address, or an empty version.
    // One incomplete entry must not turn the whole list into an error.
    const Case cases[] = {
        {"<docRoot><other/></docRoot>", true},
        {"<utility/>", true},
        {qnapList(qnapApplication("com.example.other", "Mac", kQnapSoftware)), false},
        {qnapList(qnapApplication("com.qnap.qsync", "Mac", "<version>5.2</version><downloadURL>https://h/x.dmg</downloadURL>")), false},
        {qnapList(qnapApplication("com.qnap.qsync", "Mac", "<version>5.2</version><buildNumber>1</buildNumber>")), false},
        {qnapList(qnapApplication("com.qnap.qsync", "Mac", "<version></version><buildNumber>1</buildNumber><downloadURL>x</downloadURL>")), false},
    };
    const auto document = [](const QByteArray &bytes) { return BaseLatestUpdateFetcher::parseXml(bytes); };
    for (const Case &c : cases) {
        const auto parsed = document(c.list);
        ASSERT_TRUE(parsed) << c.list.constData();
        // The list's own product and platform names are passed in, so the mapping from bundle
        // identifiers plays no part here.
        const auto release = QNAPAppsUpdateReader::findRelease(*parsed, QStringLiteral("com.qnap.qsync"), QStringLiteral("Mac"));
        if (c.malformed) {
            ASSERT_FALSE(release.ok()) << c.list.constData();
            EXPECT_EQ(kindOf(release.error()), Kind::wrongDataFormat);
        } else {
            ASSERT_TRUE(release.ok()) << c.list.constData();
            EXPECT_EQ(*release, std::nullopt) << c.list.constData();
        }
    }
    // Checks that the error found in the document's shape comes out of a complete read with its
    // kind unchanged.
    m_server.put(QStringLiteral("/SoftwareReleaseS.xml"), "<docRoot/>", 200, "application/xml");
    const auto result = read(QStringLiteral("com.qnap.qsync"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(kindOf(result.error()), Kind::wrongDataFormat);
}

// The QNAP list is read by the one strict XML reader: a list it refuses offers nothing.
TEST_F(QNAPReaderTest, AListThatIsNotStrictlyWellFormedOffersNothing)
{
    // The installed version defaults to 5.1.0, so a list that is accepted must lead to an offer of
    // 5.2.0.0401. No offer then means that the document was refused.
    const QByteArray valid = qnapList(qnapApplication("com.qnap.qsync", "Mac",
                                                      "<version>5.2.0</version><buildNumber>0401</buildNumber><note>@TEXT@</note>"
                                                      "<downloadURL>https://h/QsyncClientMac-5.2.0.0401.dmg</downloadURL>"));
    // Unlike the Omni callback, this one does not check the kind of failure; an error and a
    // missing item both count as refused.
    test::expectReadsXmlStrictly(valid, [&](const QByteArray &bytes) {
        m_server.put(QStringLiteral("/SoftwareReleaseS.xml"), bytes, 200, "application/xml");
        QDir(m_home + QStringLiteral("/Library/Caches")).removeRecursively(); // each document is asked for
        const auto result = read(QStringLiteral("com.qnap.qsync"));
        const auto update = result.ok() ? std::dynamic_pointer_cast<ApplicationUpdate>(result.value()) : nullptr;
        return update && update->updateVersion() == QStringLiteral("5.2.0.0401");
    });
}

// ---------------------------------------------------------------------------------------------
// Cisdem update service

class CisdemReaderTest : public test::ReaderFixture
{
protected:
    // Besides the host, these tests need a main bundle, because the reader keeps its device
    // identifier under Application Support in a folder named after the running application, here
    // com.example.purgo.
    void SetUp() override
    {
        ReaderFixture::SetUp();
        setHost(VendorEndpoints::cisdem, m_server.origin());
        const QString own = makeApp(QStringLiteral("Purgo.app"), QStringLiteral("com.example.purgo"), QStringLiteral("1"), QStringLiteral("1"));
        platform::Bundle::setMainBundlePath(own);
        m_folder = m_home + QStringLiteral("/Library/Application Support/com.example.purgo");
    }
    void TearDown() override
    {
        // The main bundle path is static state that outlives the fixture, so it is cleared before
        // the base class tears down and the next test does not inherit it.
        platform::Bundle::setMainBundlePath({});
        ReaderFixture::TearDown();
    }

    // Builds the reader directly and not through make, so that it runs on the manual clock. Each
    // call uses a new reader, so whatever a second call still knows was kept outside the object.
    platform::Result<UpdaterItemPtr> read(const QString &identifier = QStringLiteral("com.cisdem.focus"), const QString &version = QStringLiteral("2.0"))
    {
        const QString app = makeApp(QStringLiteral("Focus.app"), identifier, version, QStringLiteral("20"));
        auto fields = BaseUpdateReader::fieldsFor(platform::Bundle::atPath(app));
        EXPECT_TRUE(fields.ok());
        CisdemUpdateReader reader(fields.value(), m_clock);
        return reader.read();
    }
    QString deviceFile() const { return m_folder + QStringLiteral("/.cupdateid"); }

    static inline const QString kPath = QStringLiteral("/API/update_information/");
    QString m_folder;
    // Shared by the readers that read() creates, so a test that advances it changes how old the
    // next reader finds a cached answer.
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>(QDateTime::currentDateTimeUtc());
};

TEST_F(CisdemReaderTest, AsksWithProductAndDeviceAndCachesTheAnswer)
{
    // The line feed at the end must not reach the request: the query below carries the ten
    // characters alone.
    test::writeFile(deviceFile(), "AB12CD34EF\n");
    m_server.put(kPath, R"({"code":201})", 200, "application/json");
    auto result = read();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), nullptr);
    const auto request = m_server.lastRequest(kPath);
    ASSERT_TRUE(request);
    // The raw query fixes the order and spelling of the parameters. The product number 83 belongs
    // to com.cisdem.focus, and the version is the installed one.
    EXPECT_EQ(request->rawQuery, QStringLiteral("device_id=AB12CD34EF&product_id=83&version=2.0"));
    EXPECT_TRUE(request->headers.value("user-agent").contains("CFNetwork/"));
    // Within the cache's lifetime the service is not asked again.
    result = read();
    ASSERT_TRUE(result.ok());
    // The answer without an offer is cached too, so the second read adds no request.
    EXPECT_EQ(m_server.requests(kPath), 1);

    // An offer without a size: measured once, then kept in the cached answer.
    QDir(m_home + QStringLiteral("/Library/Caches")).removeRecursively();
    // The download address points at the local server so that the size request lands there, and
    // the answer itself carries no size.
    m_server.put(kPath,
                 QStringLiteral(R"({"code":200,"version":"2.1","download_url":"%1","update_content":"Sharper focus.","publish_time":"2024-05-01"})")
                     .arg(m_server.url(QStringLiteral("/Focus.dmg")))
                     .toUtf8(),
                 200, "application/json");
    m_server.setHeadFields(QStringLiteral("/Focus.dmg"), {{"Content-Type", "application/x-apple-diskimage"}, {"Content-Length", "4321"}});
    // The first round asks the service and measures the file; the second must give the same fields
    // from the cache, the size 4321 included.
    for (int round = 0; round < 2; ++round) {
        const auto update = updateOf(read());
        ASSERT_TRUE(update);
        EXPECT_EQ(update->updateVersion(), QStringLiteral("2.1"));
        EXPECT_EQ(update->updateSize(), 4321u);
        EXPECT_EQ(update->description(), QStringLiteral("Sharper focus."));
        EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/Focus.dmg"))));
        EXPECT_EQ(update->type(), UpdaterItemType::custom);
    }
    // One request from the code 201 part and one from the first round here. The file's own count
    // of 1 shows that the measured size was stored with the answer.
    EXPECT_EQ(m_server.requests(kPath), 2);
    EXPECT_EQ(m_server.requests(QStringLiteral("/Focus.dmg")), 1);
}

TEST_F(CisdemReaderTest, AnswersWithoutAnOffer)
{
    struct Case
    {
        const char *answer;
        const char *installed;
        std::optional<Kind> failure; // none: no update
    };
    // Only the first two rows are judged by version: 2.0 equals 2.0.0, and 1.9 is older than 2.0.
    // In the others the answer is unusable: an offer without address or version, a code that is a
    // text or a fraction, no code at all, or no JSON. Such an answer is an error and must not pass
    // for being up to date.
    const Case cases[] = {
        {R"({"code":200,"version":"2.0","download_url":"https://h/x.dmg"})", "2.0.0", std::nullopt},
        {R"({"code":200,"version":"1.9","download_url":"https://h/x.dmg"})", "2.0", std::nullopt},
        {R"({"code":200,"version":"2.1"})", "2.0", Kind::failedReadData},
        {R"({"code":200,"download_url":"https://h/x.dmg"})", "2.0", Kind::failedReadData},
        {R"({"code":"201"})", "2.0", Kind::failedReadData},
        {R"({"code":201.5})", "2.0", Kind::failedReadData},
        {R"({})", "2.0", Kind::failedReadData},
        {R"(not json)", "2.0", Kind::failedReadData},
    };
    for (const Case &c : cases) {
        // Moves the clock on by four hours, 14,400,000 milliseconds, so that a cached answer of an
        // earlier row has expired and the new one is really asked for.
        m_clock->advance(4 * 3600 * 1000);
        m_server.put(kPath, c.answer, 200, "application/json");
        const auto result = read(QStringLiteral("com.cisdem.focus"), QString::fromLatin1(c.installed));
        if (c.failure) {
            ASSERT_FALSE(result.ok()) << c.answer;
            EXPECT_EQ(kindOf(result.error()), *c.failure) << c.answer;
        } else {
            ASSERT_TRUE(result.ok()) << c.answer;
            EXPECT_EQ(result.value(), nullptr) << c.answer;
        }
    }
    // A "com.cisdem." application outside the table.
    const int before = m_server.totalRequests();
    const auto unknown = read(QStringLiteral("com.cisdem.unknown"));
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(kindOf(unknown.error()), Kind::notSupportedAppType);
    // The unchanged count shows that an unknown product is turned away before anything is sent.
    EXPECT_EQ(m_server.totalRequests(), before);
}

TEST_F(CisdemReaderTest, DeviceIdentifierFile)
{
    // The form of a newly made identifier: ten upper-case hexadecimal digits. Identifiers already
    // in the file are not held to it, as the next cases show.
    const QRegularExpression identifier(QStringLiteral("^[0-9A-F]{10}$"));
    // Missing: a new one, written.
    const QString made = CisdemUpdateReader::deviceIdentifier(m_folder);
    EXPECT_TRUE(identifier.match(made).hasMatch()) << made.toStdString();
    EXPECT_EQ(test::readFile(deviceFile()), made.toUtf8());
    // A second call must find the first one's file; otherwise the device would appear under a new
    // identifier each time.
    EXPECT_EQ(CisdemUpdateReader::deviceIdentifier(m_folder), made);

    // Thirteen characters: the first ten, written back.
    test::writeFile(deviceFile(), "ABCDEFGHIJKLM\n");
    // The letters G to J are no hexadecimal digits, so an existing identifier is cut to length but
    // its characters are not judged.
    EXPECT_EQ(CisdemUpdateReader::deviceIdentifier(m_folder), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(test::readFile(deviceFile()), QByteArray("ABCDEFGHIJ"));

    // Short ones are kept as they are; empty, binary or oversized files get a new identifier.
    test::writeFile(deviceFile(), " abc \n");
    // White space at both ends is removed, and the three characters left are not padded to ten.
    EXPECT_EQ(CisdemUpdateReader::deviceIdentifier(m_folder), QStringLiteral("abc"));
    // Blank after trimming, not valid UTF-8, and 5000 bytes long: in these cases the content is
    // dropped and the file is overwritten with the new identifier.
    for (const QByteArray &bytes : {QByteArray(" \n"), QByteArray("\xff\xfe"), QByteArray(5000, 'A')}) {
        test::writeFile(deviceFile(), bytes);
        const QString fresh = CisdemUpdateReader::deviceIdentifier(m_folder);
        EXPECT_TRUE(identifier.match(fresh).hasMatch()) << fresh.toStdString();
        EXPECT_EQ(test::readFile(deviceFile()), fresh.toUtf8());
    }

    // A folder that cannot be made: the identifier serves all the same, nothing is written.
    const QString blocked = m_home + QStringLiteral("/blocked");
    // A plain file at this path makes it impossible to create a folder beneath it.
    test::writeFile(blocked, "a file where the folder should be");
    EXPECT_TRUE(identifier.match(CisdemUpdateReader::deviceIdentifier(blocked + QStringLiteral("/app"))).hasMatch());
    EXPECT_TRUE(identifier.match(CisdemUpdateReader::deviceIdentifier(std::nullopt)).hasMatch());
    // The obstacle is still a file, so it was not replaced to make room for the folder.
    EXPECT_TRUE(QFileInfo(blocked).isFile());
}

} // namespace
} // namespace purgo
