// End to end: the update scan, with the real readers, finds the updates of a Sparkle, an
// electron-builder and a knowledge-base GitHub application against the local server; and with
// every reader this library installs, those of a Squirrel, a Homebrew-installed, an App Store,
// a vendor-dispatched and a plain application, the last one through the Homebrew fallback.
#include "engine/updates-discovery/UpdatesManager.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/AppUpdateReaderBuilder.h"
#include "engine/updates-discovery/UpdatesLogger.h"
#include "engine/updates-discovery/readers/ElectronYmlUpdateReader.h"
#include "engine/updates-discovery/readers/GitHubBasedUpdateReader.h"
#include "engine/updates-discovery/readers/InstallUpdateReaders.h"
#include "engine/updates-discovery/readers/AppStoreUpdateReader.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"
#include "engine/updates-discovery/readers/SparkleUpdateReader.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "platform/UserDefaults.h"
#include "engine/homebrew/HomebrewManager.h"
#include "tests/common/TestSupport.h"
#include "engine/updates-core/AppStoreApiRequestsLimit.h"
#include "foundation/utilities/NetworkMonitor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <QtCore/QCryptographicHash>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Drops the handler it is given, so the monitor built on it gets no path change from here and the
// machine's real network state stays out of the scan.
class QuietPathSource final : public NetworkPathSource
{
public:
    void start(std::function<void(const NetworkPath &)>) override {}
    void stop() override {}
};

// Stands in for the window's list: it keeps the items of the latest setItems call, so that scan()
// can compare what was shown with what the manager holds.
class ShownList final : public UpdatesDisplayList
{
public:
    void setItems(const std::vector<UpdaterItemPtr> &items) override { shown = items; }
    QString searchQuery() const override { return {}; }
    void selectAll() override {}
    void deselectAll() override {}
    std::vector<UpdaterItemPtr> shown;
};

class ReadersEndToEndTest : public test::ReaderFixture
{
protected:
    /// One scan of the root's applications with `makers`; the updates found, by bundle identifier.
    std::map<QString, std::shared_ptr<ApplicationUpdate>> scan(const UpdateReaderMakers &makers, AppUpdateReaderBuilder::Environment environment)
    {
        // The program's own bundle lies among the scanned applications and is also passed as
        // ownBundlePath. The tests expect exactly 3 and 5 updates without it, so it must not turn
        // up in the result.
        const QString own = makeApp(QStringLiteral("Purgo.app"), QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("1"), QStringLiteral("1"));
        // Overwrites any makers function the caller put in the environment. The lambda holds its
        // own copy of the makers, and it has to be set before the environment is moved into the
        // builder.
        environment.makers = [makers] { return makers; };
        auto builder = std::make_shared<AppUpdateReaderBuilder>(std::move(environment));
        auto list = std::make_shared<ShownList>();
        auto manager = UpdatesManager::make({.displayList = list,
                                             .refreshApplicationAfterBundleChange = [](const QString &) {},
                                             .postItemSelectionChanged = [] {},
                                             .ownBundlePath = own,
                                             .networkMonitor = NetworkMonitor::make(std::make_shared<QuietPathSource>()),
                                             .reader = builder,
                                             .logger = UpdatesLogger::make(std::optional<QString>()),
                                             .isKnowledgeBaseUpdating = [] { return false; },
                                             .isHomebrewReady = [] { return true; },
                                             .knowledgeBaseFile = [] { return std::optional<QString>(); },
                                             .pollIntervalMs = 10});
        // The order matters: update() starts the scan, waitUntilIdle() lets it finish, and
        // processing events afterwards gives anything still queued for this thread's event loop a
        // chance to run before items() is read.
        manager->update();
        manager->waitUntilIdle();
        test::processEventsFor(50);
        std::map<QString, std::shared_ptr<ApplicationUpdate>> byIdentifier;
        for (const auto &item : manager->items()) {
            // Items of other classes are skipped, and a second update with the same bundle
            // identifier replaces the first.
            if (auto update = std::dynamic_pointer_cast<ApplicationUpdate>(item))
                byIdentifier[update->bundleID()] = update;
        }
        // Catches what the map would hide: with two updates for one identifier the list shows two
        // items while the map holds one, so the sizes differ.
        EXPECT_EQ(list->shown.size(), byIdentifier.size());
        return byIdentifier;
    }
};

TEST_F(ReadersEndToEndTest, TheScanFindsEachFormatsUpdate)
{
    // A Sparkle application, an electron-builder one and one the knowledge base knows on GitHub.
    m_server.put(QStringLiteral("/editor/appcast.xml"), fixture(QStringLiteral("appcast-oldest-first.xml")), 200, "application/rss+xml");
    // The feed address comes from the bundle's own SUFeedURL key, so this application needs no
    // knowledge base entry. Its installed version 1.0 lies below the 1.2 expected from the feed.
    makeBundle(QStringLiteral("Editor.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.editor")},
                                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                              {QStringLiteral("CFBundleVersion"), QStringLiteral("100")},
                                              {QStringLiteral("SUFeedURL"), m_server.url(QStringLiteral("/editor/appcast.xml"))}});
    // The name latest-mac.yml appears only on the server. The application's app-update.yml gives
    // just the folder /notes/, and the reader has to append the file name to it.
    m_server.put(QStringLiteral("/notes/latest-mac.yml"), fixture(QStringLiteral("latest-mac.yml")));
    const QString notes = makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("2.0.0"), QStringLiteral("200"));
    writeInto(notes, QStringLiteral("Contents/Resources/app-update.yml"),
              QStringLiteral("provider: generic\nurl: %1\n").arg(m_server.url(QStringLiteral("/notes/"))).toUtf8());
    // With useVPrefix the tag v2.4.1 stands for version 2.4.1. The version fills the name
    // template, giving Tool-2.4.1.zip, while the download path keeps the tag:
    // releases/download/v2.4.1/Tool-2.4.1.zip.
    KBGitHubBasedItem entry;
    entry.owner = QStringLiteral("example-org");
    entry.repo = QStringLiteral("tool");
    entry.name = QStringLiteral("Tool-{version}.zip");
    entry.useVPrefix = true;
    m_kb->githubBasedItems.insert(QStringLiteral("com.example.tool"), entry);
    makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("2.0"), QStringLiteral("20"));
    // The version can be learnt only from where this redirect leads, whose last path segment is
    // v2.4.1; the page served there is an empty html element.
    m_server.redirect(QStringLiteral("/example-org/tool/releases/latest"), QStringLiteral("/example-org/tool/releases/tag/v2.4.1"));
    m_server.put(QStringLiteral("/example-org/tool/releases/tag/v2.4.1"), "<html/>", 200, "text/html");
    // Only header fields are registered for the archive, no body. The 777 of Content-Length is
    // what the test later expects as the update's size.
    m_server.setHeadFields(QStringLiteral("/example-org/tool/releases/download/v2.4.1/Tool-2.4.1.zip"),
                           {{"Content-Type", "application/zip"}, {"Content-Length", "777"}});
    UpdateReaderMakers makers;
    makers.set(int(UpdaterItemType::sparkle), SparkleUpdateReader::make);
    makers.set(int(UpdaterItemType::electron), ElectronYmlUpdateReader::make);
    // The vendor dispatch tries the GitHub reader first; here it is the only candidate.
    makers.set(int(UpdaterItemType::custom), GitHubBasedUpdateReader::make);
    // The lookup answers that no application has a cask name, which keeps Homebrew out of this
    // test.
    const auto byIdentifier = scan(makers, {.caskNameFor = [](const QString &) { return std::optional<QString>(); }});
    // Stops the test on a wrong count, since at() below would throw for a missing identifier.
    ASSERT_EQ(byIdentifier.size(), 3u);

    const auto &editor = byIdentifier.at(QStringLiteral("com.example.editor"));
    EXPECT_EQ(editor->type(), UpdaterItemType::sparkle);
    EXPECT_EQ(editor->updateVersion(), QStringLiteral("1.2"));
    EXPECT_EQ(editor->updateSize(), 2048u);
    // The description is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(editor->description());
    EXPECT_TRUE(editor->description()->contains(QLatin1String("Faster saving.")));

    const auto &notesUpdate = byIdentifier.at(QStringLiteral("com.example.notes"));
    // The reader is registered under the electron type, yet the update it yields carries the
    // custom type.
    EXPECT_EQ(notesUpdate->type(), UpdaterItemType::custom);
    EXPECT_EQ(notesUpdate->updateVersion(), QStringLiteral("2.4.1"));
    EXPECT_EQ(notesUpdate->updateSize(), 200000000u);
    ASSERT_TRUE(notesUpdate->downloadDigest());
    // The expected value is the raw 64-byte SHA-512 of the single character c, so the digest must
    // arrive decoded to bytes, not as the text written in the yml file.
    EXPECT_EQ(notesUpdate->downloadDigest()->expected, QCryptographicHash::hash("c", QCryptographicHash::Sha512));
    EXPECT_EQ(notesUpdate->description(), QStringLiteral("Bug fixes and improvements."));

    const auto &tool = byIdentifier.at(QStringLiteral("com.example.tool"));
    EXPECT_EQ(tool->updateVersion(), QStringLiteral("2.4.1"));
    EXPECT_EQ(tool->updateSize(), 777u);
    EXPECT_EQ(tool->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/example-org/tool/releases/download/v2.4.1/Tool-2.4.1.zip"))));
}

// All five applications and their server replies are set up first, because a single scan with the
// full set of readers has to find every one of them.
TEST_F(ReadersEndToEndTest, EveryInstalledReaderFindsItsApplicationsUpdate)
{
    setSystemVersion(QStringLiteral("14.5"));
    // Both vendor hosts lead to the same local server, so the replies are told apart by path
    // alone: /api/cask/ for the catalogue and /appcast/ for the vendor's feed.
    for (const QString &name : {VendorEndpoints::homebrewCasks, VendorEndpoints::omni})
        setHost(name, m_server.origin());
    // The App Store lookup address has a settings key of its own and does not go through
    // setHost().
    platform::UserDefaults::standard()->set(AppStoreLookupEndpoint::AddressKey, m_server.origin());
    // This switch is separate from the loopback setting made in SetUp, and TearDown does not touch
    // it, so the test turns it off itself at the end.
    AppStoreUpdateReader::setLoopbackAllowedForTesting(true);
    // Registers the header fields of a download and returns its address, so one call inside a JSON
    // reply does both. The size given here, such as 1400 for the chat archive, is the one expected
    // in the table below.
    const auto download = [this](const QString &path, const char *size) {
        m_server.setHeadFields(path, {{"Content-Type", "application/octet-stream"}, {"Content-Length", size}});
        return m_server.url(path);
    };

    // Squirrel: the framework inside, the endpoint from the knowledge base.
    const QString chat = makeApp(QStringLiteral("Chat.app"), QStringLiteral("com.example.chat"), QStringLiteral("1.0.0"), QStringLiteral("100"));
    // An empty folder with the framework's name is enough to mark the application as a Squirrel
    // one.
    QDir().mkpath(chat + QStringLiteral("/Contents/Frameworks/Squirrel.framework"));
    KBSquirrelItem squirrel;
    squirrel.url = QUrl(m_server.url(QStringLiteral("/chat/update")));
    m_kb->squirrelItems.insert(QStringLiteral("com.example.chat"), squirrel);
    // The reply holds a version and an address but no size, so the 1400 has to come from the
    // Content-Length of the archive.
    m_server.put(QStringLiteral("/chat/update"),
                 QStringLiteral(R"({"version":"1.4.0","url":"%1"})").arg(download(QStringLiteral("/chat/Chat-1.4.0.zip"), "1400")).toUtf8(), 200,
                 "application/json");

    // Installed with Homebrew: the Caskroom links the application.
    const QString caskApp = makeApp(QStringLiteral("Cask Tool.app"), QStringLiteral("com.example.casktool"), QStringLiteral("3.0"), QStringLiteral("30"));
    // Follows Homebrew's layout of token, version and a link to the installed application. The
    // link's target is the plain /Applications path without m_root in front, and the manager still
    // has to match it to caskApp.
    const QString caskroom = m_root + QStringLiteral("/opt/homebrew/Caskroom");
    QDir().mkpath(caskroom + QStringLiteral("/cask-tool/3.0"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/Applications/Cask Tool.app"), caskroom + QStringLiteral("/cask-tool/3.0/Cask Tool.app")));
    // The Homebrew manager is shared by the whole process and scans on request. The wait is needed
    // before nameFor() is asked, and the assertion ends the test early if the link was not matched
    // to its token.
    HomebrewManager::shared().startScan();
    HomebrewManager::shared().waitForScans();
    ASSERT_EQ(HomebrewManager::shared().nameFor(caskApp), QStringLiteral("cask-tool"));
    // The digest is given as 64 hexadecimal digits, all a, which decode to the 32 bytes of 0xaa
    // checked at the end.
    m_server.put(QStringLiteral("/api/cask/cask-tool.json"),
                 QStringLiteral(R"({"version":"3.2","url":"%1","sha256":"%2"})")
                     .arg(download(QStringLiteral("/casks/CaskTool-3.2.dmg"), "3200"), QString(64, QLatin1Char('a')))
                     .toUtf8(),
                 200, "application/json");

    // From the App Store, with its receipt.
    const QString store = makeApp(QStringLiteral("Store.app"), QStringLiteral("com.example.store"), QStringLiteral("5.0"), QStringLiteral("50"));
    // The receipt is only a word of text, so the application has to count as an App Store one
    // without a readable receipt.
    test::writeFile(store + QStringLiteral("/Contents/_MASReceipt/receipt"), "receipt");
    // fileSizeBytes is a JSON string, not a number, so the reader must convert it to get 5100.
    m_server.put(QStringLiteral("/lookup"), R"({"results":[{"version":"5.1","trackId":42,"fileSizeBytes":"5100"}]})", 200, "application/json");

    // A vendor of the dispatch table.
    makeApp(QStringLiteral("OmniFocus.app"), QStringLiteral("com.omnigroup.OmniFocus3"), QStringLiteral("3.1"), QStringLiteral("1000"));
    // The requested path is made of the bundle identifier and the installed version 3.1. The feed
    // names build 1005 and marketing version 3.2, and the latter is expected as the update's
    // version. The size comes from the enclosure's length, so no header fields are registered for
    // this download.
    m_server.put(QStringLiteral("/appcast/com.omnigroup.OmniFocus3/3.1"),
                 QStringLiteral(R"(<rss xmlns:omniappcast="https://x/ns"><channel><item><omniappcast:buildVersion>1005</omniappcast:buildVersion>)"
                                R"(<omniappcast:marketingVersion>3.2</omniappcast:marketingVersion><enclosure url="%1" length="3300"/></item></channel></rss>)")
                     .arg(m_server.url(QStringLiteral("/omni/OmniFocus-3.2.dmg")))
                     .toUtf8(),
                 200, "application/rss+xml");

    // A plain application that only the knowledge base's Homebrew entry describes.
    makeApp(QStringLiteral("Plain.app"), QStringLiteral("com.example.plain"), QStringLiteral("1.0"), QStringLiteral("10"));
    // Links the bundle identifier to the cask token plain, which becomes the last part of the
    // catalogue path below. Nothing in the Caskroom points to this application, and its catalogue
    // reply has no sha256.
    m_kb->brewUpdateTokens.insert(QStringLiteral("com.example.plain"), BrewKBItem{QStringLiteral("plain"), false, false, false});
    m_server.put(QStringLiteral("/api/cask/plain.json"),
                 QStringLiteral(R"({"version":"1.1","url":"%1"})").arg(download(QStringLiteral("/casks/Plain-1.1.zip"), "1100")).toUtf8(), 200,
                 "application/json");

    // The makers the program's start-up installs.
    UpdateReaderMakers makers;
    // Using the real installer instead of a list made by hand means the test also fails when a
    // reader it relies on is no longer installed.
    installUpdateReaders(makers);
    // Unlike in the first test, the environment has no caskNameFor that denies cask names, so Cask
    // Tool can be recognised as installed with Homebrew.
    const auto found = scan(makers, {});

    struct Expected
    {
        const char *identifier;
        UpdaterItemType type;
        const char *version;
        quint64 size;
    };
    // Two rows are served by the same cask catalogue but differ in type: Cask Tool, linked in the
    // Caskroom, is a Homebrew update, while the plain application gets the custom type. The sizes
    // all differ, so a mix-up between applications shows even where two versions are both 3.2.
    const Expected expected[] = {
        {"com.example.chat", UpdaterItemType::custom, "1.4.0", 1400}, // Squirrel updates install as downloads
        {"com.example.casktool", UpdaterItemType::homebrew, "3.2", 3200},
        {"com.example.store", UpdaterItemType::appStore, "5.1", 5100},
        {"com.omnigroup.OmniFocus3", UpdaterItemType::custom, "3.2", 3300},
        {"com.example.plain", UpdaterItemType::custom, "1.1", 1100},
    };
    // Does not stop the test on a wrong count, so the loop below can still name the application
    // that is missing.
    EXPECT_EQ(found.size(), std::size(expected));
    for (const Expected &e : expected) {
        const auto it = found.find(QString::fromLatin1(e.identifier));
        // Has to be fatal, because the next checks dereference the iterator.
        ASSERT_NE(it, found.end()) << e.identifier;
        EXPECT_EQ(it->second->type(), e.type) << e.identifier;
        EXPECT_EQ(it->second->updateVersion(), QString::fromLatin1(e.version)) << e.identifier;
        EXPECT_EQ(it->second->updateSize(), e.size) << e.identifier;
    }
    ASSERT_TRUE(found.at(QStringLiteral("com.example.casktool"))->downloadDigest());
    EXPECT_EQ(found.at(QStringLiteral("com.example.casktool"))->downloadDigest()->expected, QByteArray(32, char(0xaa)));
    // The plain application went through the dispatch to the cask catalogue.
    EXPECT_EQ(m_server.requests(QStringLiteral("/api/cask/plain.json")), 1);

    AppStoreUpdateReader::setLoopbackAllowedForTesting(false);
    // The shared Homebrew manager outlives this test. Emptying the Caskroom and scanning again
    // makes it forget cask-tool, so later tests in the same process do not see it; the folder
    // itself is recreated for that scan.
    QDir(caskroom).removeRecursively();
    QDir().mkpath(caskroom);
    HomebrewManager::shared().startScan();
    HomebrewManager::shared().waitForScans();
}

} // namespace
} // namespace purgo
