// The simple JSON vendor reader: its table's request addresses on both processors, the members
// it reads, and whole reads against the local server.
#include "engine/updates-discovery/readers/SimpleJsonUpdateReader.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using test::kindOf;

// Fixture that runs SimpleJsonUpdateReader from end to end. SetUp points the vendors' hosts at the
// local server, a test puts JSON documents on that server, and read() builds an application
// bundle, makes a reader for it and returns what the reader found. The processor that a test
// forces through MachineInfo outlives the test object, so TearDown has to withdraw it.
class SimpleJsonReaderTest : public test::ReaderFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before its server and host table are used below.
        ReaderFixture::SetUp();
        for (const QString &name : {VendorEndpoints::jabra, VendorEndpoints::ppTube, VendorEndpoints::zed, VendorEndpoints::qoder})
            setHost(name, m_server.origin());
    }
    void TearDown() override
    {
        // std::nullopt ends the forcing, so a processor chosen by one test does not decide the
        // request addresses of the next.
        MachineInfo::setAppleSiliconForTesting(std::nullopt);
        ReaderFixture::TearDown();
    }

    platform::Result<UpdaterItemPtr> read(const QString &identifier, const QString &version = QStringLiteral("1.0"))
    {
        // The build is fixed at "1", so a test steers the outcome through the version alone: the
        // default 1.0 is older than the versions served here, and 2.0 equals the one served for
        // PPTube.
        const QString app = makeApp(identifier + QStringLiteral(".app"), identifier, version, QStringLiteral("1"));
        auto reader = SimpleJsonUpdateReader::make(platform::Bundle::atPath(app));
        // An EXPECT and not an ASSERT, because a fatal assertion can only be used in a function
        // that returns void.
        EXPECT_TRUE(reader.ok());
        return reader.value()->read();
    }
};

TEST_F(SimpleJsonReaderTest, RequestAddressesOnBothProcessors)
{
    struct Case
    {
        const char *identifier;
        bool arm;
        const char *pathAndQuery; // null: outside the table
    };
    // Identifiers are matched with their case: "dev.zed.Zed" has a row, "dev.zed.zed" has none.
    // The Jabra address ends in a bare "?", since QUrl keeps an empty query apart from a missing
    // one.
    const Case cases[] = {
        {"com.jabra.directonline", true, "/jdo/jdo.json?"},
        {"test.PPTube", false, "/updateinfo/pptube_update_mac.json"},
        {"dev.zed.Zed", false, "/api/releases/latest?asset=zed&os=macos&arch=x86_64"},
        {"dev.zed.Zed", true, "/api/releases/latest?asset=zed&os=macos&arch=aarch64"},
        {"dev.zed.Zed-Preview", true, "/api/releases/latest?asset=zed&os=macos&arch=aarch64&preview=1"},
        {"com.qoder.ide", true, "/algo/api/update/darwin-arm64/stable/0.2.1"},
        {"com.qoder.ide", false, "/algo/api/update/darwin/stable/0.2.1"},
        {"dev.zed.zed", true, nullptr},
        {"com.example.other", true, nullptr},
    };
    for (const Case &c : cases) {
        // Set before the address is built, because the address depends on it: Zed gets
        // arch=aarch64 or arch=x86_64, Qoder gets darwin-arm64 or darwin.
        MachineInfo::setAppleSiliconForTesting(c.arm);
        // The version passed in shows up in the Qoder path alone; the other expected addresses do
        // not contain it.
        const auto url = SimpleJsonUpdateReader::requestAddress(QString::fromLatin1(c.identifier), QStringLiteral("0.2.1"));
        if (!c.pathAndQuery) {
            EXPECT_EQ(url, std::nullopt) << c.identifier;
            continue;
        }
        ASSERT_TRUE(url) << c.identifier;
        // Scheme and authority are removed because SetUp replaced the vendors' hosts with the
        // local server's origin.
        EXPECT_EQ(url->toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded), QString::fromLatin1(c.pathAndQuery))
            << c.identifier;
    }
    // The installed version stays one component of the path.
    const auto hostile = SimpleJsonUpdateReader::requestAddress(QStringLiteral("com.qoder.ide"), QStringLiteral("../1?x#y"));
    ASSERT_TRUE(hostile);
    // "/", "?" and "#" become %2F, %3F and %23, so "../1?x#y" cannot climb to another folder,
    // start a query or start a fragment.
    EXPECT_TRUE(hostile->path(QUrl::FullyEncoded).endsWith(QStringLiteral("/stable/..%2F1%3Fx%23y")));
    EXPECT_FALSE(hostile->hasQuery());
}

TEST_F(SimpleJsonReaderTest, ReadsTheRowsMembers)
{
    const auto download = m_server.url(QStringLiteral("/PPTube.dmg"));
    m_server.put(QStringLiteral("/PPTube.dmg"), QByteArray(321, 'p'));
    m_server.put(QStringLiteral("/updateinfo/pptube_update_mac.json"),
                 QStringLiteral(R"({"Version":"2.0","Download URL":"%1","What's New":"Faster","Release Date":"2024-05-01"})").arg(download).toUtf8(),
                 200, "application/json");
    const auto found = read(QStringLiteral("test.PPTube"));
    ASSERT_TRUE(found.ok()) << found.error().toString().toStdString();
    const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(found.value());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("2.0"));
    EXPECT_EQ(update->description(), QStringLiteral("Faster"));
    EXPECT_EQ(update->updateDateString(), QStringLiteral("2024-05-01"));
    // The date is kept as the vendor's text and is not turned into a date value.
    EXPECT_EQ(update->updateDate(), std::nullopt);
    // The JSON document states no size; 321 is the length of the file served at the download
    // address.
    EXPECT_EQ(update->updateSize(), 321u);
    EXPECT_EQ(update->type(), UpdaterItemType::custom);

    // This row has its own member names, MacVersion and MacDownload. "What's New" is in the
    // document too, but the row does not read it, so the description stays empty.
    m_server.put(QStringLiteral("/jdo/jdo.json"),
                 QStringLiteral(R"({"MacVersion":"6.0","MacDownload":"%1","?x":"n","What's New":"ignored"})").arg(download).toUtf8(), 200,
                 "application/json");
    const auto jabra = read(QStringLiteral("com.jabra.directonline"));
    ASSERT_TRUE(jabra.ok());
    EXPECT_EQ(jabra.value()->description(), std::nullopt);
    EXPECT_EQ(m_server.lastRequest(QStringLiteral("/jdo/jdo.json"))->rawQuery, QString());

    // Not newer: no update.
    EXPECT_EQ(read(QStringLiteral("test.PPTube"), QStringLiteral("2.0")).value(), nullptr);
}

TEST_F(SimpleJsonReaderTest, EveryUnusableLookupIsUrlNotFound)
{
    // Fixes the processor, so the address asked for does not depend on the machine running the
    // test.
    MachineInfo::setAppleSiliconForTesting(true);
    const QString path = QStringLiteral("/api/releases/latest");
    // In order: an address that is none, a version that is a number and not text, a missing
    // version, and a body that is not JSON. They all end in the same error kind.
    for (const QByteArray &document : {QByteArray(R"({"version":"9.0","url":"not a url"})"), QByteArray(R"({"version":9,"url":"https://h/z.dmg"})"),
                                       QByteArray(R"({"url":"https://h/z.dmg"})"), QByteArray("not json")}) {
        m_server.put(path, document, 200, "application/json");
        // The reader caches nothing, so every read asks the server.
        const auto result = read(QStringLiteral("dev.zed.Zed"));
        ASSERT_FALSE(result.ok()) << document.constData();
        EXPECT_EQ(kindOf(result.error()), Kind::urlNotFound) << document.constData();
    }
    // An identifier outside the table has to fail before anything is sent; the unchanged request
    // count shows that.
    const int before = m_server.totalRequests();
    EXPECT_EQ(kindOf(read(QStringLiteral("com.example.other")).error()), Kind::urlNotFound);
    EXPECT_EQ(m_server.totalRequests(), before);
}

TEST(SimpleJsonDocument, MembersByRow)
{
    // Gives infoFrom() the map it takes, so the members can be tested without a server or a
    // bundle.
    const auto doc = [](const char *text) { return QJsonDocument::fromJson(text).toVariant().toMap(); };
    const auto zed = SimpleJsonUpdateReader::infoFrom(QStringLiteral("dev.zed.Zed"), doc(R"({"version":"0.150.1","url":"https://h/Zed.dmg"})"));
    ASSERT_TRUE(zed);
    EXPECT_EQ(zed->version, QStringLiteral("0.150.1"));
    EXPECT_EQ(zed->releaseNotes, std::nullopt);
    // The Qoder row reads "productVersion". A document with "version" yields nothing, and the next
    // line's document, which differs in that member name, is accepted.
    EXPECT_FALSE(SimpleJsonUpdateReader::infoFrom(QStringLiteral("com.qoder.ide"), doc(R"({"version":"1","url":"https://h/q.dmg"})")));
    EXPECT_TRUE(SimpleJsonUpdateReader::infoFrom(QStringLiteral("com.qoder.ide"), doc(R"({"productVersion":"1","url":"https://h/q.dmg"})")));
    // The address must be absolute: "relative.dmg" has neither scheme nor host.
    EXPECT_FALSE(SimpleJsonUpdateReader::infoFrom(QStringLiteral("dev.zed.Zed"), doc(R"({"version":"1","url":"relative.dmg"})")));
}

} // namespace
} // namespace purgo
