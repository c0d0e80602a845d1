// The Firefox and Thunderbird corrections of the Homebrew cask reading: ESR detection, the
// installed locale read from "omni.ja", the localized download address, and whole reads.
#include "engine/updates-discovery/readers/FirefoxUpdateReader.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/readers/CustomUpdateReader.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "tests/common/ArchiveWriter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using test::kindOf;

// The decision is made from the text of the ini file alone, and it does not depend on a section
// header: a bare "URL=" or "Name=" line is enough.
TEST(FirefoxReader, NamesAnESRInstallation)
{
    struct Case
    {
        const char *ini;
        bool esr;
    };
    // The kinds of evidence differ in strictness. "mozilla-esr" in an update address and
    // "Thunderbird-ESR" as a name are accepted in other letter cases, whereas the remoting name
    // has to match exactly. Empty text means a regular installation.
    const Case cases[] = {
        {"[App]\nRemotingName=firefox-esr\n", true},
        {"[App]\nRemotingName=firefox\nVendor=Mozilla\n", false},
        {"[AppUpdate]\nURL=https://aus5.example/update/Firefox/mozilla-esr115/\n", true},
        {"URL=https://x/MOZILLA-ESR128/", true},
        {"[App]\nRemotingName=thunderbird-esr\n", true},
        {"Name=Thunderbird-ESR\n", true},
        {"[App]\nRemotingName=thunderbird\n", false},
        // The remoting name is compared exactly.
        {"remotingname=FIREFOX-esr\n", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FirefoxUpdateReader::namesESR(QString::fromUtf8(c.ini)), c.esr) << c.ini;
}

// The locale is swapped only where "en-US" is a path segment of its own; the rest of the address,
// such as the encoded space in "Firefox%20128.0.dmg", stays as it was.
TEST(FirefoxReader, LocalizedDownloadAddress)
{
    const QUrl cask(QStringLiteral("https://h/pub/firefox/releases/128.0/mac/en-US/Firefox%20128.0.dmg"));
    EXPECT_EQ(FirefoxUpdateReader::localizedAddress(cask, QStringLiteral("de")),
              QUrl(QStringLiteral("https://h/pub/firefox/releases/128.0/mac/de/Firefox%20128.0.dmg")));
    // Here "en-US" occurs only in the query, so the address comes back unchanged instead of being
    // altered in the wrong place.
    const QUrl plain(QStringLiteral("https://h/pub/Firefox.dmg?lang=en-US"));
    EXPECT_EQ(FirefoxUpdateReader::localizedAddress(plain, QStringLiteral("de")), plain);
}

class FirefoxReaderTest : public test::ReaderFixture
{
protected:
    // The base set-up goes first, before the server's origin is read. Cask requests are then
    // pointed at that server, and the system version is fixed so that results do not vary with the
    // machine.
    void SetUp() override
    {
        ReaderFixture::SetUp();
        setHost(VendorEndpoints::homebrewCasks, m_server.origin());
        setSystemVersion(QStringLiteral("14.5"));
        BrewUpdateReader::setLocalTokenSourceForTesting([](const QString &) { return std::optional<QString>(); });
    }
    void TearDown() override
    {
        // The override is set through a static function and would outlive this fixture, so it is
        // cleared before the base is torn down.
        BrewUpdateReader::setLocalTokenSourceForTesting(nullptr);
        ReaderFixture::TearDown();
    }

    // The installed version is 115.0, older than the 128 releases served below, so an update is
    // there to be offered. The Thunderbird test reuses the same bundle with another identifier.
    QString firefox(const QString &identifier = QStringLiteral("org.mozilla.firefox"))
    {
        return makeApp(QStringLiteral("Firefox.app"), identifier, QStringLiteral("115.0"), QStringLiteral("11500"));
    }
    // The archive is written to the same path each time, so a later call decides what the next
    // read sees. The assertion returns from this helper only, not from the calling test, though
    // the failure is still recorded.
    static void writeOmni(const QString &app, const QList<test::ArchiveMember> &members)
    {
        QDir().mkpath(app + QStringLiteral("/Contents/Resources"));
        ASSERT_TRUE(test::writeArchive(app + QStringLiteral("/Contents/Resources/omni.ja"), test::ArchiveFormat::zip, members));
    }
};

TEST_F(FirefoxReaderTest, InstalledLocaleFromOmniJa)
{
    const QString app = firefox();
    EXPECT_EQ(FirefoxUpdateReader::installedLocale(app), std::nullopt); // no archive
    // A file that exists but is no archive gives the same answer as a missing one: no locale, not
    // an error.
    writeInto(app, QStringLiteral("Contents/Resources/omni.ja"), "not a zip archive");
    EXPECT_EQ(FirefoxUpdateReader::installedLocale(app), std::nullopt);

    struct Case
    {
        QByteArray member;
        QByteArray data;
        std::optional<QString> locale;
    };
    // Surrounding white space is trimmed, "  pt-BR\n" giving "pt-BR", and what remains must look
    // like a locale. Since it becomes a segment of the download path, "../x" and "de/../../x" are
    // refused, as are an overlong name, a byte that is not ASCII and a member of 2048 bytes. The
    // member must sit at the archive's top level.
    const Case cases[] = {
        {"default.locale", "de", QStringLiteral("de")},
        {"default.locale", "  pt-BR\n", QStringLiteral("pt-BR")},
        {"other/default.locale", "de", std::nullopt},
        {"default.locale", "", std::nullopt},
        {"default.locale", " \n", std::nullopt},
        {"default.locale", "../x", std::nullopt},
        {"default.locale", "de/../../x", std::nullopt},
        {"default.locale", "a-very-long-locale-name", std::nullopt},
        {"default.locale", "d\xff", std::nullopt},
        {"default.locale", QByteArray(2048, 'a'), std::nullopt},
    };
    for (const Case &c : cases) {
        // Another member comes first, so the locale has to be found by name and not by position.
        writeOmni(app, {test::ArchiveMember::file("chrome.manifest", "x"), test::ArchiveMember::file(c.member, c.data)});
        // The data is cut to 40 bytes in the message, which matters for the row with 2048 of them.
        EXPECT_EQ(FirefoxUpdateReader::installedLocale(app), c.locale) << c.data.left(40).constData();
    }
}

// Both corrections meet in one read: the ini file turns the token "firefox" into "firefox@esr",
// and the locale "de" then turns the cask's English address into the German one.
TEST_F(FirefoxReaderTest, ESRTokenAndLocalizedDownload)
{
    m_kb->brewUpdateTokens.insert(QStringLiteral("org.mozilla.firefox"), BrewKBItem{QStringLiteral("firefox"), false, true, false});
    const QString app = firefox();
    writeInto(app, QStringLiteral("Contents/Resources/application.ini"), "[App]\nVendor=Mozilla\nRemotingName=firefox-esr\n");
    writeOmni(app, {test::ArchiveMember::file("default.locale", "de\n")});
    const QString english = QStringLiteral("/pub/firefox/releases/128.5.0esr/mac/en-US/Firefox-128.5.0esr.dmg");
    const QString german = QStringLiteral("/pub/firefox/releases/128.5.0esr/mac/de/Firefox-128.5.0esr.dmg");
    m_server.put(QStringLiteral("/api/cask/firefox@esr.json"),
                 QStringLiteral(R"({"version":"128.5.0esr","url":"%1","sha256":"%2"})").arg(m_server.url(english), QString(64, QLatin1Char('e'))).toUtf8(),
                 200, "application/json");
    // Only the German path is given these head fields, so the size of 1234 checked below shows
    // that the size was asked for after the address had been localized.
    m_server.setHeadFields(german, {{"Content-Type", "application/x-apple-diskimage"}, {"Content-Length", "1234"}});

    // Through the dispatch, as a scan reaches it.
    auto reader = CustomUpdateReader::makerWith({.vendorRows = CustomUpdateReader::builtInMakers().vendorRows})(platform::Bundle::atPath(app));
    ASSERT_TRUE(reader.ok());
    const auto result = reader.value()->read();
    ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
    const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(german)));
    EXPECT_EQ(update->updateSize(), 1234u);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("128.5")); // the extra dotted piece is the build
    EXPECT_EQ(update->updateBuild(), QStringLiteral("0esr"));
    // The cask's digest is the English file's: the German one would never match it.
    EXPECT_EQ(update->downloadDigest(), std::nullopt);
    // The ESR entry is a new one: not an installer, whatever the regular entry said.
    EXPECT_TRUE(update->canBeUpdated());
    // The token is corrected before anything is fetched, so the regular cask is not requested even
    // once.
    EXPECT_EQ(m_server.requests(QStringLiteral("/api/cask/firefox.json")), 0);
}

// No "omni.ja" is written here, so no locale is found and the cask's own address is kept. That is
// also why the digest survives: it still belongs to the file on offer.
TEST_F(FirefoxReaderTest, RegularThunderbirdWithoutLocaleKeepsTheCask)
{
    m_kb->brewUpdateTokens.insert(QStringLiteral("org.mozilla.thunderbird"), BrewKBItem{QStringLiteral("thunderbird"), false, false, false});
    const QString app = firefox(QStringLiteral("org.mozilla.thunderbird"));
    writeInto(app, QStringLiteral("Contents/Resources/application.ini"), "[App]\nRemotingName=thunderbird\n");
    const QString english = QStringLiteral("/pub/thunderbird/mac/en-US/Thunderbird.dmg");
    m_server.put(QStringLiteral("/api/cask/thunderbird.json"),
                 QStringLiteral(R"({"version":"128.0","url":"%1","sha256":"%2"})").arg(m_server.url(english), QString(64, QLatin1Char('e'))).toUtf8(),
                 200, "application/json");
    auto reader = FirefoxUpdateReader::make(platform::Bundle::atPath(app));
    ASSERT_TRUE(reader.ok());
    const auto result = reader.value()->read();
    ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
    const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(english)));
    ASSERT_TRUE(update->downloadDigest()) << "the cask's own address keeps its digest";
    // The 64 hexadecimal digits are decoded in pairs, each "ee" becoming the byte 0xee, which
    // leaves 32 bytes.
    EXPECT_EQ(update->downloadDigest()->expected, QByteArray(32, char(0xee)));

    // Without a knowledge-base entry neither correction runs: the read is not supported.
    writeInto(app, QStringLiteral("Contents/Resources/application.ini"), "RemotingName=thunderbird-esr\n");
    m_kb->brewUpdateTokens.clear();
    // The count is taken just before the read, so the comparison at the end proves that the
    // refusal came without any request.
    const int before = m_server.totalRequests();
    // Making the reader still succeeds without an entry; the refusal comes from the read. The ini
    // file now names an ESR installation, and even so no token is made up from it.
    const auto unsupported = FirefoxUpdateReader::make(platform::Bundle::atPath(app)).value()->read();
    ASSERT_FALSE(unsupported.ok());
    EXPECT_EQ(kindOf(unsupported.error()), Kind::notSupportedAppType);
    EXPECT_EQ(m_server.totalRequests(), before);
}

} // namespace
} // namespace purgo
