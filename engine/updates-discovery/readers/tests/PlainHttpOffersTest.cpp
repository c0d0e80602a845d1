// One rule for an offer found over plain http, whichever reader found it: every kind of reader
// against the local servers, all over https (the tests' switch), all over plain http, through a
// plain-http feed that names an https download, and through an https feed redirected to plain
// http. The last two are refused by what the offer was found through alone.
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
#include "engine/updates-discovery/UpdateInfoCacheManager.h"
#include "engine/updates-discovery/UpdateOffer.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "foundation/utilities/SystemUtilities.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <functional>

namespace purgo {
namespace {

class PlainHttpOffersTest : public test::ReaderFixture
{
protected:
    void SetUp() override
    {
        ReaderFixture::SetUp();
        // Set after the base set-up, so that nothing done there can replace it.
        setSystemVersion(QStringLiteral("14.5"));
    }

    /// Where a row's documents are answered from and its download is named. With the tests'
    /// switch on, the server at 127.0.0.1 counts as https; the second server, asked as
    /// "localhost", is the plain http it is.
    struct Where
    {
        QString origin;   ///< where the reader is sent (its feed, its vendor's host)
        QString download; ///< the origin the offer's download is named on
        /// Serves a document at a path of `origin` (perhaps through a redirect to plain http).
        std::function<void(const QString &path, const QByteArray &body, const QByteArray &type)> put;
        /// Redirects a path of `origin` to another path (a release page's "latest").
        std::function<void(const QString &from, const QString &to)> redirect;
    };

    /// The fixture with its download placeholder naming `origin`.
    [[nodiscard]] static QByteArray served(const QString &name, const QString &origin)
    {
        // Works on a copy of the fixture. Every "DOWNLOAD/" in it becomes the origin followed by
        // "/download/", so one fixture file serves all transport cases.
        QByteArray bytes = fixture(name);
        bytes.replace("DOWNLOAD/", (origin + QStringLiteral("/download/")).toUtf8());
        return bytes;
    }

    // One reader kind. prepare() runs again for each transport case, since the addresses it writes
    // into documents, settings and the bundle change with the origin. make() then gets the bundle
    // that prepare() left on disk.
    struct Kind
    {
        const char *name;
        /// Serves the documents as `where` says, points the reader there, gives the installed application.
        std::function<QString(const Where &)> prepare;
        // The factories belong to different reader classes; the common signature returning the
        // base reader lets them share one table.
        std::function<platform::Result<std::unique_ptr<UpdateReader>>(const platform::BundlePtr &)> make;
        /// The download is named on the feed's own host by construction (no row with a plain feed
        /// naming an https download can exist for it).
        bool downloadOnFeedHost = false;
    };

    // Asked as "localhost", this server stays plain http even while the switch is on.
    test::FileServer m_plain;
};

TEST_F(PlainHttpOffersTest, EveryReaderKindIsRefusedByTheOneRule)
{
    // The entries inserted through this handle reach the object the fixture holds, so they must be
    // in place before the reader is made.
    const auto kb = m_kb;
    // Every kind offers something newer than what it installs. Without that the reader would have
    // no offer to judge, and the check for one further down would fail before the refusal is
    // looked at.
    const Kind kinds[] = {
        {"appcast",
         [&](const Where &where) {
             where.put(QStringLiteral("/appcast.xml"),
                       QStringLiteral("<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
                                      "<sparkle:version>200</sparkle:version><enclosure url=\"%1/Editor-2.zip\" length=\"9\"/></item></channel></rss>")
                           .arg(where.download)
                           .toUtf8(),
                       "application/rss+xml");
             // Build 200 in the feed stands against build 100 here. The feed address comes from
             // the bundle itself, so this kind needs no host setting.
             return makeBundle(QStringLiteral("Editor.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.editor")},
                                                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                                              {QStringLiteral("CFBundleVersion"), QStringLiteral("100")},
                                                              {QStringLiteral("SUFeedURL"), where.origin + QStringLiteral("/appcast.xml")}});
         },
         SparkleUpdateReader::make},
        {"electron-builder feed",
         [&](const Where &where) {
             where.put(QStringLiteral("/notes/latest-mac.yml"),
                       QStringLiteral("version: 2.0.0\nfiles:\n  - url: %1/Notes-2.0.0.zip\n    sha512: A\n    size: 9\n").arg(where.download).toUtf8(),
                       "text/yaml");
             const QString app = makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("1.0.0"), QStringLiteral("1"));
             // The reader adds the file name to this address, which is why the document above is
             // published as latest-mac.yml below /notes/.
             writeInto(app, QStringLiteral("Contents/Resources/app-update.yml"),
                       QStringLiteral("provider: generic\nurl: %1/notes/\n").arg(where.origin).toUtf8());
             return app;
         },
         ElectronYmlUpdateReader::make},
        {"Squirrel endpoint",
         [&](const Where &where) {
             KBSquirrelItem item;
             item.url = QUrl(where.origin + QStringLiteral("/squirrel"));
             // The item is stored under the bundle identifier, which has to match the application
             // made below or the endpoint is not found.
             kb->squirrelItems.insert(QStringLiteral("com.example.chat"), item);
             where.put(QStringLiteral("/squirrel"), QStringLiteral(R"({"version":"2.0.0","url":"%1/Chat.zip","size":9})").arg(where.download).toUtf8(),
                       "application/json");
             return makeApp(QStringLiteral("Chat.app"), QStringLiteral("com.example.chat"), QStringLiteral("1.0.0"), QStringLiteral("1"));
         },
         SquirrelUpdateReader::make},
        {"GitHub release",
         [&](const Where &where) {
             KBGitHubBasedItem entry;
             entry.bundleID = QStringLiteral("com.example.tool");
             entry.owner = QStringLiteral("example-org");
             entry.repo = QStringLiteral("tool");
             // The download's name is composed from this pattern. The page served below holds no
             // version and no link, so the version can only come from the address that "latest"
             // redirects to, whose tag is v2.0.
             entry.name = QStringLiteral("Tool-{version}.zip");
             entry.useVPrefix = true;
             kb->githubBasedItems.insert(entry.bundleID, entry);
             setHost(VendorEndpoints::gitHub, where.origin);
             where.redirect(QStringLiteral("/example-org/tool/releases/latest"), QStringLiteral("/example-org/tool/releases/tag/v2.0"));
             where.put(QStringLiteral("/example-org/tool/releases/tag/v2.0"), "<html>release</html>", "text/html");
             return makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.0"), QStringLiteral("1"));
         },
         GitHubBasedUpdateReader::make, true},
        {"Homebrew cask, installed without Homebrew",
         [&](const Where &where) {
             // The case needs an application that Homebrew did not install. Items of the Homebrew
             // type are not refused for plain http, as the rule's own test shows, so the expected
             // refusals would not come.
             kb->brewUpdateTokens.insert(QStringLiteral("com.example.caffeine"), BrewKBItem{QStringLiteral("caffeine"), false, false, false});
             setHost(VendorEndpoints::homebrewCasks, where.origin);
             where.put(QStringLiteral("/api/cask/caffeine.json"),
                       QStringLiteral(R"({"token":"caffeine","version":"2.0","url":"%1/dl/Caffeine.zip","size":9})").arg(where.download).toUtf8(),
                       "application/json");
             return makeApp(QStringLiteral("Caffeine.app"), QStringLiteral("com.example.caffeine"), QStringLiteral("1.0"), QStringLiteral("1"));
         },
         BrewUpdateReader::make},
        {"vendor JSON",
         [&](const Where &where) {
             setHost(VendorEndpoints::ppTube, where.origin);
             where.put(QStringLiteral("/updateinfo/pptube_update_mac.json"),
                       QStringLiteral(R"({"Version":"2.0","Download URL":"%1/PPTube.dmg"})").arg(where.download).toUtf8(), "application/json");
             return makeApp(QStringLiteral("PPTube.app"), QStringLiteral("test.PPTube"), QStringLiteral("1.0"), QStringLiteral("1"));
         },
         SimpleJsonUpdateReader::make},
        {"vendor property list",
         [&](const Where &where) {
             // This fixture carries the download placeholder, so it goes through served(); the
             // documents written out above take the download's origin as an argument instead.
             setHost(VendorEndpoints::cCommand, where.origin);
             where.put(QStringLiteral("/versions.plist"), served(QStringLiteral("ccommand-versions.plist"), where.download), "application/xml");
             return makeApp(QStringLiteral("SpamSieve.app"), QStringLiteral("com.c-command.SpamSieve"), QStringLiteral("3.0.3"), QStringLiteral("1"));
         },
         CCommandAppsUpdateReader::make},
        {"vendor XML",
         [&](const Where &where) {
             setHost(VendorEndpoints::koingo, where.origin);
             where.put(QStringLiteral("/postback/versioncheck.php"), served(QStringLiteral("koingo-answer.xml"), where.download), "text/xml");
             return makeApp(QStringLiteral("AirRadar.app"), QStringLiteral("com.koingosw.AirRadar"), QStringLiteral("7.1"), QStringLiteral("1"));
         },
         KoingoAppsUpdateReader::make},
        {"vendor appcast",
         [&](const Where &where) {
             // The path served below repeats the identifier and the version 4.0 of the
             // application, so these have to be changed together. The offer is newer by build, 200
             // against 100.
             setHost(VendorEndpoints::omni, where.origin);
             where.put(QStringLiteral("/appcast/com.omnigroup.OmniFocus4/4.0"),
                       QStringLiteral(R"(<rss xmlns:omniappcast="https://example.com/omniappcast"><channel><item>)"
                                      R"(<omniappcast:buildVersion>200</omniappcast:buildVersion><enclosure url="%1/OF.dmg" length="9"/>)"
                                      R"(</item></channel></rss>)")
                           .arg(where.download)
                           .toUtf8(),
                       "application/rss+xml");
             return makeApp(QStringLiteral("OmniFocus.app"), QStringLiteral("com.omnigroup.OmniFocus4"), QStringLiteral("4.0"), QStringLiteral("100"));
         },
         OmniAppsReader::make},
        {"version page",
         [&](const Where &where) {
             // The document goes out as the fixture has it, with no download origin put in. The
             // download is on the vendor's host, hence the flag at the end of this entry.
             setHost(VendorEndpoints::syncTwoFolders, where.origin);
             where.put(QStringLiteral("/Xojo/NtVers/SyncTwoFolders_V.txt"), fixture(QStringLiteral("synctwofolders-version.txt")), "text/plain");
             return makeApp(QStringLiteral("SyncTwoFolders.app"), QStringLiteral("com.example.synctwofolders"), QStringLiteral("1.0"),
                            QStringLiteral("1"));
         },
         SyncTwoFoldersUpdateReader::make, true},
    };

    // The server under its https stand-in name, and the plain one under its own.
    const QString https = m_server.origin();
    const QString plain = QStringLiteral("http://localhost:%1").arg(QUrl(m_plain.origin()).port());
    const auto direct = [](test::FileServer &server) {
        return [&server](const QString &path, const QByteArray &body, const QByteArray &type) { server.put(path, body, 200, type); };
    };
    // With an empty base the target is a bare path, so the client stays on the same server. With
    // the plain origin as base the client is sent to the other server.
    const auto redirectOn = [](test::FileServer &server, const QString &base) {
        return [&server, base](const QString &from, const QString &to) { server.redirect(from, base + to); };
    };
    // An https request the answer of which comes from plain http.
    const auto downgraded = [&](const QString &path, const QByteArray &body, const QByteArray &type) {
        // The body is stored on the plain server, and the https one has just the redirect to the
        // same path. The reader gets a complete document and can tell the downgrade only from the
        // addresses it passed through.
        m_plain.put(path, body, 200, type);
        m_server.redirect(path, plain + path);
    };
    struct Row
    {
        const char *name;
        Where where;
        bool loopbackCountsAsHttps;
        bool installable;
        // Set for the case whose point is a download on another origin than the feed.
        bool needsOwnDownloadHost = false;
    };
    // The first two cases have the same addresses and documents and differ only in the switch, so
    // the switch alone turns the answer. In the last two the download counts as https and the
    // refusal has to come from the feed.
    const Row rows[] = {
        {"all over https", {https, https, direct(m_server), redirectOn(m_server, QString())}, true, true},
        {"all over plain http", {https, https, direct(m_server), redirectOn(m_server, QString())}, false, false},
        {"a plain-http feed naming an https download", {plain, https, direct(m_plain), redirectOn(m_plain, QString())}, true, false, true},
        {"an https feed redirected to plain http", {https, https, downgraded, redirectOn(m_server, plain)}, true, false},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (const Row &row : rows) {
            // When the download is on the feed's host, a plain feed makes the download plain too,
            // and the case would no longer show that the feed alone is enough for a refusal.
            if (row.needsOwnDownloadHost && kind.downloadOnFeedHost)
                continue;
            SCOPED_TRACE(row.name);
            // Nothing kept from another row's answers.
            if (const auto folder = UpdateInfoCacheManager::cacheFolderURL())
                QDir(*folder).removeRecursively();
            // Has to come before the reader is made: it writes the bundle that make() opens and
            // the settings that say where to ask.
            const QString app = kind.prepare(row.where);
            setAllowLoopbackHttpUpdatesForTesting(row.loopbackCountsAsHttps);
            auto reader = kind.make(platform::Bundle::atPath(app));
            ASSERT_TRUE(reader.ok());
            const auto result = (*reader)->read();
            // Switched back on before the result is examined, since a failed ASSERT below leaves
            // the test at once.
            setAllowLoopbackHttpUpdatesForTesting(true);
            // A refused offer is not a failed check. The read succeeds and the update is there to
            // be shown; it just cannot be installed.
            ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
            const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
            ASSERT_TRUE(update) << "no offer";
            // The switch is on again by now, yet the all-plain case still expects a refusal. The
            // verdict therefore has to be reached during read() and kept with the update, not
            // worked out from the switch when asked.
            EXPECT_EQ(update->installRefusal(), row.installable ? std::nullopt : std::optional(UpdateInstallRefusal::insecureOffer));
            EXPECT_EQ(update->canBeUpdated(), row.installable);
        }
    }
}

// The rule itself, over how an offer can be found.
TEST(InstallRefusalTest, WhatTheOfferWasFoundThroughDecides)
{
    // Off, so that addresses are judged by their scheme. Nothing is fetched in this test: the rule
    // is a function of the item type and the noted source.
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
        // The rows fill this by position: the documents passed through, the download, verified by
        // the application's key, informational only, built for the other processor, and the
        // architectures required. A wrongly placed flag still compiles, so count the places when
        // adding a row.
        UpdateOfferSource source;
        std::optional<UpdateInstallRefusal> expected;
    };
    // One plain address among the documents is enough for a refusal. The key makes up for a plain
    // appcast but not for a plain archive. The row for the other processor also has a plain
    // document, so it fixes the order too: the processor is named as the reason before the
    // transport. An empty name continues the row above it.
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

    // Whatever found it, a build named or stated for Apple silicon alone does not run on an Intel
    // Mac, and runs on Apple silicon.
    const auto other = std::optional(UpdateInstallRefusal::otherProcessor);
    // Here the expected value is the answer on an Intel Mac. The architecture is found in a file
    // name, a folder or the stated list, in either letter case. Homebrew is not excused as it is
    // for plain http, because its build would not run either.
    const Row processors[] = {
        {"a download named for arm64", T::custom, {{https}, QUrl(QStringLiteral("https://downloads.example.org/App-2.0-arm64.zip"))}, other},
        {"a download in an aarch64 folder", T::squirrel, {{https}, QUrl(QStringLiteral("https://example.org/darwin-AARCH64/App.zip"))}, other},
        {"an appcast item's hardware requirement", T::sparkle, {{https}, httpsFile, false, false, false, {QStringLiteral("arm64")}}, other},
        {"a file's architecture key", T::custom, {{https}, httpsFile, false, false, false, {QStringLiteral("ARM64")}}, other},
        {"Homebrew's download named for arm64", T::homebrew, {{https}, QUrl(QStringLiteral("https://example.org/App-arm64.dmg"))}, other},
        {"a universal download", T::custom, {{https}, QUrl(QStringLiteral("https://example.org/App-universal.dmg")), false, false, false,
                                             {QStringLiteral("x64")}}, std::nullopt},
    };
    for (const bool appleSilicon : {false, true}) {
        MachineInfo::setAppleSiliconForTesting(appleSilicon);
        for (const Row &row : processors) {
            SCOPED_TRACE(std::string(row.name) + (appleSilicon ? " on Apple silicon" : " on an Intel Mac"));
            // The same source is judged again with only the processor changed, so on Apple silicon
            // each of these rows has to come out with no refusal.
            EXPECT_EQ(installRefusal(row.type, row.source), appleSilicon ? std::nullopt : row.expected);
        }
    }
    // Drops the processor set by the loop, so that it does not carry over into later tests.
    MachineInfo::setAppleSiliconForTesting(std::nullopt);
    setAllowLoopbackHttpUpdatesForTesting(true);
    // A plain loopback address passes while the switch is on. With the switch off the same scheme
    // was refused in the rows above.
    EXPECT_EQ(installRefusal(T::custom, {{QUrl(QStringLiteral("http://127.0.0.1:8080/feed"))}}), std::nullopt) << "the tests' switch";
    setAllowLoopbackHttpUpdatesForTesting(false);
}

} // namespace
} // namespace purgo
