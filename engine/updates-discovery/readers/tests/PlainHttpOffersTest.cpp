// One rule for an offer found over plain http, whichever reader found it: every kind of reader
// against the local server, once with its plain http counted as authenticated (the tests'
// switch) and once as what it is.
#include "engine/updates-discovery/readers/BrewUpdateReader.h"
#include "engine/updates-discovery/readers/ElectronYmlUpdateReader.h"
#include "engine/updates-discovery/readers/GitHubBasedUpdateReader.h"
#include "engine/updates-discovery/readers/OmniAppsReader.h"
#include "engine/updates-discovery/readers/SimpleJsonUpdateReader.h"
#include "engine/updates-discovery/readers/SparkleUpdateReader.h"
#include "engine/updates-discovery/readers/SquirrelUpdateReader.h"
#include "engine/updates-discovery/readers/SyncTwoFoldersUpdateReader.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"
#include "engine/updates-discovery/readers/VendorPropertyListReaders.h"
#include "engine/updates-discovery/readers/VendorXmlReaders.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/UpdateOffer.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace purgo {
namespace {

class PlainHttpOffersTest : public test::ReaderFixture
{
protected:
    void SetUp() override
    {
        ReaderFixture::SetUp();
        setSystemVersion(QStringLiteral("14.5"));
        for (const QString &name : {VendorEndpoints::omni, VendorEndpoints::koingo, VendorEndpoints::syncTwoFolders, VendorEndpoints::ppTube,
                                    VendorEndpoints::cCommand, VendorEndpoints::homebrewCasks})
            setHost(name, m_server.origin());
    }

    /// The fixture with its download placeholder on the server.
    [[nodiscard]] QByteArray served(const QString &name) const
    {
        QByteArray bytes = fixture(name);
        bytes.replace("DOWNLOAD/", (m_server.origin() + QStringLiteral("/download/")).toUtf8());
        return bytes;
    }

    struct Kind
    {
        const char *name;
        std::function<QString()> prepare; ///< serves the documents, gives the installed application
        std::function<platform::Result<std::unique_ptr<UpdateReader>>(const platform::BundlePtr &)> make;
    };
};

TEST_F(PlainHttpOffersTest, EveryReaderKindIsRefusedByTheOneRule)
{
    const QString origin = m_server.origin();
    const Kind kinds[] = {
        {"appcast",
         [&] {
             m_server.put(QStringLiteral("/appcast.xml"),
                          QStringLiteral("<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
                                         "<sparkle:version>200</sparkle:version><enclosure url=\"Editor-2.zip\" length=\"9\"/></item></channel></rss>")
                              .toUtf8());
             return makeBundle(QStringLiteral("Editor.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.editor")},
                                                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                                              {QStringLiteral("CFBundleVersion"), QStringLiteral("100")},
                                                              {QStringLiteral("SUFeedURL"), m_server.url(QStringLiteral("/appcast.xml"))}});
         },
         SparkleUpdateReader::make},
        {"electron-builder feed",
         [&] {
             m_server.put(QStringLiteral("/notes/latest-mac.yml"), "version: 2.0.0\nfiles:\n  - url: Notes-2.0.0.zip\n    sha512: A\n    size: 9\n");
             const QString app = makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("1.0.0"), QStringLiteral("1"));
             writeInto(app, QStringLiteral("Contents/Resources/app-update.yml"),
                       QStringLiteral("provider: generic\nurl: %1/notes/\n").arg(origin).toUtf8());
             return app;
         },
         ElectronYmlUpdateReader::make},
        {"Squirrel endpoint",
         [&] {
             KBSquirrelItem item;
             item.url = QUrl(m_server.url(QStringLiteral("/squirrel")));
             m_kb->squirrelItems.insert(QStringLiteral("com.example.chat"), item);
             m_server.put(QStringLiteral("/squirrel"), QStringLiteral(R"({"version":"2.0.0","url":"%1/Chat.zip","size":9})").arg(origin).toUtf8(), 200,
                          "application/json");
             return makeApp(QStringLiteral("Chat.app"), QStringLiteral("com.example.chat"), QStringLiteral("1.0.0"), QStringLiteral("1"));
         },
         SquirrelUpdateReader::make},
        {"GitHub release",
         [&] {
             KBGitHubBasedItem entry;
             entry.bundleID = QStringLiteral("com.example.tool");
             entry.owner = QStringLiteral("example-org");
             entry.repo = QStringLiteral("tool");
             entry.name = QStringLiteral("Tool-{version}.zip");
             entry.useVPrefix = true;
             m_kb->githubBasedItems.insert(entry.bundleID, entry);
             m_server.redirect(QStringLiteral("/example-org/tool/releases/latest"), QStringLiteral("/example-org/tool/releases/tag/v2.0"));
             m_server.put(QStringLiteral("/example-org/tool/releases/tag/v2.0"), "<html>release</html>", 200, "text/html");
             return makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.0"), QStringLiteral("1"));
         },
         GitHubBasedUpdateReader::make},
        {"Homebrew cask, installed without Homebrew",
         [&] {
             m_kb->brewUpdateTokens.insert(QStringLiteral("com.example.caffeine"), BrewKBItem{QStringLiteral("caffeine"), false, false, false});
             m_server.put(QStringLiteral("/api/cask/caffeine.json"),
                          QStringLiteral(R"({"token":"caffeine","version":"2.0","url":"%1/dl/Caffeine.zip","size":9})").arg(origin).toUtf8(), 200,
                          "application/json");
             return makeApp(QStringLiteral("Caffeine.app"), QStringLiteral("com.example.caffeine"), QStringLiteral("1.0"), QStringLiteral("1"));
         },
         BrewUpdateReader::make},
        {"vendor JSON",
         [&] {
             m_server.put(QStringLiteral("/updateinfo/pptube_update_mac.json"),
                          QStringLiteral(R"({"Version":"2.0","Download URL":"%1/PPTube.dmg"})").arg(origin).toUtf8(), 200, "application/json");
             return makeApp(QStringLiteral("PPTube.app"), QStringLiteral("test.PPTube"), QStringLiteral("1.0"), QStringLiteral("1"));
         },
         SimpleJsonUpdateReader::make},
        {"vendor property list",
         [&] {
             m_server.put(QStringLiteral("/versions.plist"), served(QStringLiteral("ccommand-versions.plist")));
             return makeApp(QStringLiteral("SpamSieve.app"), QStringLiteral("com.c-command.SpamSieve"), QStringLiteral("3.0.3"), QStringLiteral("1"));
         },
         CCommandAppsUpdateReader::make},
        {"vendor XML",
         [&] {
             m_server.put(QStringLiteral("/postback/versioncheck.php"), served(QStringLiteral("koingo-answer.xml")), 200, "text/xml");
             return makeApp(QStringLiteral("AirRadar.app"), QStringLiteral("com.koingosw.AirRadar"), QStringLiteral("7.1"), QStringLiteral("1"));
         },
         KoingoAppsUpdateReader::make},
        {"vendor appcast",
         [&] {
             m_server.put(QStringLiteral("/appcast/com.omnigroup.OmniFocus4/4.0"),
                          QStringLiteral(R"(<rss xmlns:omniappcast="https://example.com/omniappcast"><channel><item>)"
                                         R"(<omniappcast:buildVersion>200</omniappcast:buildVersion><enclosure url="%1/OF.dmg" length="9"/>)"
                                         R"(</item></channel></rss>)")
                              .arg(origin)
                              .toUtf8());
             return makeApp(QStringLiteral("OmniFocus.app"), QStringLiteral("com.omnigroup.OmniFocus4"), QStringLiteral("4.0"), QStringLiteral("100"));
         },
         OmniAppsReader::make},
        {"version page",
         [&] {
             m_server.put(QStringLiteral("/Xojo/NtVers/SyncTwoFolders_V.txt"), fixture(QStringLiteral("synctwofolders-version.txt")), 200, "text/plain");
             return makeApp(QStringLiteral("SyncTwoFolders.app"), QStringLiteral("com.example.synctwofolders"), QStringLiteral("1.0"),
                            QStringLiteral("1"));
         },
         SyncTwoFoldersUpdateReader::make},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString app = kind.prepare();
        for (const bool authenticated : {true, false}) {
            SCOPED_TRACE(authenticated ? "as if over https" : "over plain http");
            setAllowLoopbackHttpUpdatesForTesting(authenticated);
            auto reader = kind.make(platform::Bundle::atPath(app));
            ASSERT_TRUE(reader.ok());
            const auto result = (*reader)->read();
            ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
            const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
            ASSERT_TRUE(update) << "no offer";
            EXPECT_EQ(update->installRefusal(), authenticated ? std::nullopt : std::optional(UpdateInstallRefusal::insecureOffer));
            EXPECT_EQ(update->canBeUpdated(), authenticated);
        }
    }
}

// The rule itself, over how an offer can be found.
TEST(InstallRefusalTest, WhatTheOfferWasFoundThroughDecides)
{
    setAllowLoopbackHttpUpdatesForTesting(false);
    const QUrl https(QStringLiteral("https://updates.example.org/feed"));
    const QUrl http(QStringLiteral("http://updates.example.org/feed"));
    const QUrl httpsFile(QStringLiteral("https://downloads.example.org/App.zip"));
    const QUrl httpFile(QStringLiteral("http://downloads.example.org/App.zip"));
    using T = UpdaterItemType;
    const auto insecure = std::optional(UpdateInstallRefusal::insecureOffer);
    struct Row
    {
        const char *name;
        T type;
        UpdateOfferSource source;
        std::optional<UpdateInstallRefusal> expected;
    };
    const Row rows[] = {
        {"a download over https from an https document", T::custom, {{https}, httpsFile}, std::nullopt},
        {"an https document redirected to plain http", T::custom, {{https, http}, httpsFile}, insecure},
        {"a plain-http download", T::custom, {{https}, httpFile}, insecure},
        {"electron and squirrel install as downloads do", T::electron, {{http}, httpsFile}, insecure},
        {"", T::squirrel, {{http}, httpsFile}, insecure},
        {"no document noted, no download", T::custom, {}, std::nullopt},
        {"an appcast over plain http", T::sparkle, {{http}, httpsFile}, insecure},
        {"an appcast over plain http, verified by the application's key", T::sparkle, {{http}, httpsFile, true}, std::nullopt},
        {"a plain-http archive, even with the key", T::sparkle, {{https}, httpFile, true}, insecure},
        {"the App Store installs what it checks", T::appStore, {{http}, httpFile}, std::nullopt},
        {"", T::iOS, {{http}}, std::nullopt},
        {"so does Homebrew", T::homebrew, {{http}, httpFile}, std::nullopt},
        {"a release note names nothing to install", T::sparkle, {{https}, std::nullopt, false, true}, UpdateInstallRefusal::informationalOnly},
        {"a build for the other processor", T::custom, {{http}, std::nullopt, false, false, true}, UpdateInstallRefusal::otherProcessor},
        {"a download that is no web address", T::custom, {{https}, QUrl(QStringLiteral("App.zip"))}, insecure},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(installRefusal(row.type, row.source), row.expected);
    }
    setAllowLoopbackHttpUpdatesForTesting(true);
    EXPECT_EQ(installRefusal(T::custom, {{QUrl(QStringLiteral("http://127.0.0.1:8080/feed"))}}), std::nullopt) << "the tests' switch";
    setAllowLoopbackHttpUpdatesForTesting(false);
}

} // namespace
} // namespace purgo
