// The appcast reader against the local server: candidates, channels, systems, dates, sizes, notes
// and their fallbacks, the feed selection's resolver, errors, and the program's own feed.
#include "engine/updates-discovery/readers/SparkleUpdateReader.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/SUFeedURLReplacer.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "foundation/utilities/SystemUtilities.h"
#include "tests/common/HostileXml.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using test::kindOf;

/// Reads no pages: for the shared samples, whose notes links name real hosts.
class OfflineSparkleReader final : public SparkleUpdateReader
{
public:
    using SparkleUpdateReader::SparkleUpdateReader;

protected:
    // Gives the answer of an unreadable page for every address, so parsing a sample does not fetch
    // its notes.
    std::optional<QString> readNotesPage(const QUrl &) const override { return std::nullopt; }
};

// Fixture for reads of an appcast. makeEditor() builds an application whose feed address is on the
// local server, readWith() publishes a feed there and reads it, and updateFrom() turns the result
// into the offered update. item() wraps a fragment into a feed with a single item, so a test can
// state just the elements it is about.
class SparkleReaderTest : public test::ReaderFixture
{
protected:
    void TearDown() override
    {
        // The resolver is set on the class and not on a reader, so it would go on choosing feeds
        // in later tests. An empty function takes it away.
        SUFeedURLReplacer::setKnownApplicationResolver({});
        ReaderFixture::TearDown();
    }

    /// An application whose own feed is the server's "/appcast.xml".
    QString makeEditor(const QString &identifier = QStringLiteral("com.example.editor"), const QString &version = QStringLiteral("1.0"),
                       const QString &build = QStringLiteral("100"))
    {
        // The identifier is a parameter because some rules hold for single applications, such as
        // those for Prism, Nova and Tunnelblick. The name "Editor" and the version come back in
        // the request's user agent.
        return makeBundle(QStringLiteral("Editor.app"), {{QStringLiteral("CFBundleIdentifier"), identifier},
                                                         {QStringLiteral("CFBundleShortVersionString"), version},
                                                         {QStringLiteral("CFBundleVersion"), build},
                                                         {QStringLiteral("CFBundleName"), QStringLiteral("Editor")},
                                                         {QStringLiteral("SUFeedURL"), m_server.url(QStringLiteral("/appcast.xml"))}});
    }
    /// Reads `appcast` for the application at `app`.
    platform::Result<UpdaterItemPtr> readWith(const QByteArray &appcast, const QString &app)
    {
        // Each call replaces the feed at the same path, so several feeds can be read in turn for
        // one application.
        m_server.put(QStringLiteral("/appcast.xml"), appcast, 200, "application/rss+xml");
        auto reader = SparkleUpdateReader::make(platform::Bundle::atPath(app));
        // A fatal assertion is not possible here, as the function returns a value.
        EXPECT_TRUE(reader.ok());
        return (*reader)->read();
    }
    // Returns null both for a failed read, which also fails the test, and for a successful read
    // without an update. Callers that expect an update therefore check the pointer, and tests that
    // expect none look at the result itself.
    std::shared_ptr<ApplicationUpdate> updateFrom(const platform::Result<UpdaterItemPtr> &result)
    {
        // The error is asked for only when the read failed, because a successful result has none
        // to give.
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message().toStdString());
        return result.ok() ? std::dynamic_pointer_cast<ApplicationUpdate>(result.value()) : nullptr;
    }
    // The root element binds the "sparkle" prefix, so the fragment may use it freely. The fragment
    // is inserted as markup and not escaped: it has to be well formed by itself, or the whole feed
    // is refused.
    static QByteArray item(const QString &inner)
    {
        return (QStringLiteral("<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                               "<channel><title>t</title><item>")
                + inner + QStringLiteral("</item></channel></rss>"))
            .toUtf8();
    }
};

TEST_F(SparkleReaderTest, TheNewestAcceptableItemOfTheFeedIsOffered)
{
    struct Row
    {
        const char *fixture;
        const char *installedVersion;
        const char *build;
        const char *version;
        quint64 size;
    };
    // The same feed, appcast-channels.xml, gives two answers: an installed 1.0 is offered 1.4, and
    // an installed 1.0-rc1 is offered 1.5-RC2, because a pre-release may move on to another one.
    // Where build and version are the same text, as in 200 and 200, the interface shows the build
    // number.
    const Row rows[] = {
        {"appcast-oldest-first.xml", "1.0", "120", "1.2", 2048},
        {"appcast-newest-first.xml", "1.0", "130", "1.3", 4096},
        // Every item counts: 2.0 sits between the first and the last item.
        {"appcast-newest-middle.xml", "1.0", "200", "200", 9000},
        // Beta and QA channels are skipped; "1.5-RC2" is no candidate for an installed release.
        {"appcast-channels.xml", "1.0", "140", "1.4", 1400},
        {"appcast-channels.xml", "1.0-rc1", "150", "1.5-RC2", 1},
        {"appcast-systems.xml", "1.0", "160", "160", 1600},
        {"appcast-ns0-lang.xml", "1.0", "41", "4.1", 31337},
    };
    for (const Row &row : rows) {
        // The installed build is 5 in each row, below the lowest expected build, 41, so a row is
        // decided by the choice among the feed's items and not by the installed build.
        const QString app = makeEditor(QStringLiteral("com.example.editor"), QString::fromLatin1(row.installedVersion), QStringLiteral("5"));
        const auto update = updateFrom(readWith(fixture(QString::fromLatin1(row.fixture)), app));
        ASSERT_TRUE(update) << row.fixture;
        EXPECT_EQ(update->updateBuild(), QString::fromLatin1(row.build)) << row.fixture;
        EXPECT_EQ(update->updateVersion(), QString::fromLatin1(row.version)) << row.fixture;
        EXPECT_EQ(update->updateSize(), row.size) << row.fixture;
        EXPECT_EQ(update->type(), UpdaterItemType::sparkle);
        EXPECT_EQ(update->path(), app);
        EXPECT_EQ(update->currentBuild(), QStringLiteral("5"));
        EXPECT_TRUE(update->canBeUpdated());
        // The update can be installed although it carries no download address: for this type the
        // address is left empty.
        EXPECT_FALSE(update->updateDownloadURL());
        EXPECT_EQ(update->useBuildNumberInUI(), update->updateVersion() == update->updateBuild()) << row.fixture;
    }

    // Installed as the newest item: nothing, and no error.
    const auto current = readWith(fixture(QStringLiteral("appcast-oldest-first.xml")), makeEditor(QStringLiteral("com.example.editor"), QStringLiteral("1.2"), QStringLiteral("120")));
    // Being up to date is a success with a null value, which callers must keep apart from a failed
    // read.
    ASSERT_TRUE(current.ok());
    EXPECT_EQ(current.value(), nullptr);
}

TEST_F(SparkleReaderTest, APlainHttpFeedIsInstallableOnlyWithTheApplicationsKey)
{
    const QByteArray feed = fixture(QStringLiteral("appcast-oldest-first.xml"));
    // The local server speaks plain http on the loopback address, which the tests otherwise allow.
    // With the allowance off, its feed is treated like any other http feed.
    setAllowLoopbackHttpUpdatesForTesting(false);
    // makeEditor() gives the application no key. The update is still reported, and just its
    // installation is refused, so the user can learn of it.
    const auto keyless = updateFrom(readWith(feed, makeEditor()));
    ASSERT_TRUE(keyless);
    EXPECT_FALSE(keyless->canBeUpdated());
    EXPECT_EQ(keyless->installRefusal(), UpdateInstallRefusal::insecureOffer);

    // Any one of these entries is enough. The text "a key" is accepted here because the reader
    // does not verify anything with it.
    for (const char *key : {"SUPublicEDKey", "SUPublicDSAKeyFile", "SUPublicDSAKey"}) {
        const QString app = makeBundle(QStringLiteral("Signed.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.signed")},
                                                                      {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                                                      {QStringLiteral("CFBundleVersion"), QStringLiteral("100")},
                                                                      {QStringLiteral("SUFeedURL"), m_server.url(QStringLiteral("/appcast.xml"))},
                                                                      {QString::fromLatin1(key), QStringLiteral("a key")}});
        const auto signedUpdate = updateFrom(readWith(feed, app));
        ASSERT_TRUE(signedUpdate) << key;
        EXPECT_TRUE(signedUpdate->canBeUpdated()) << key << ": the installer verifies the archive with it";
        // The next round makes a bundle of the same name; removing this one keeps the previous key
        // from being there as well.
        QDir(app).removeRecursively();
    }
    // Other tests expect installable updates from the same http server, so the allowance is put
    // back.
    setAllowLoopbackHttpUpdatesForTesting(true);
}

// Addresses in a feed are read as the update framework reads them: relative to where the feed
// was answered from, after redirects; the https rule applies to the address so resolved.
TEST_F(SparkleReaderTest, RelativeAddressesFollowTheFeedsFinalAddress)
{
    // The feed is answered from /cdn/feeds/appcast.xml, so "notes/1.0.7.html" means
    // /cdn/feeds/notes/1.0.7.html. Resolved against the address first asked for, it would be
    // /notes/1.0.7.html, where nothing is served, and the notes would be missing.
    m_server.redirect(QStringLiteral("/appcast.xml"), QStringLiteral("/cdn/feeds/appcast.xml"));
    m_server.put(QStringLiteral("/cdn/feeds/appcast.xml"),
                 item(QStringLiteral("<sparkle:version>107</sparkle:version><sparkle:shortVersionString>1.0.7</sparkle:shortVersionString>"
                                     "<sparkle:releaseNotesLink>notes/1.0.7.html</sparkle:releaseNotesLink>"
                                     "<enclosure url=\"App_1.0.7.dmg\" length=\"10\"/>")),
                 200, "application/rss+xml");
    m_server.put(QStringLiteral("/cdn/feeds/notes/1.0.7.html"), "<p>Relative notes.</p>", 200, "text/html");
    // readWith() cannot be used here: it would put a document at /appcast.xml, where the redirect
    // has to stay.
    auto reader = SparkleUpdateReader::make(platform::Bundle::atPath(makeEditor()));
    ASSERT_TRUE(reader.ok());
    const auto update = updateFrom((*reader)->read());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("1.0.7"));
    EXPECT_TRUE(update->canBeUpdated());
    EXPECT_EQ(update->installRefusal(), std::nullopt);
    EXPECT_EQ(update->description(), QStringLiteral("Relative notes."));
    // make() hands out the general reader type, and feedAddress() belongs to this class. The
    // pointer is borrowed from `reader`, which has to outlive it.
    const auto *sparkle = dynamic_cast<const SparkleUpdateReader *>(reader->get());
    ASSERT_TRUE(sparkle);
    // After a read, the feed address is the one that answered and not the one in the bundle.
    EXPECT_EQ(sparkle->feedAddress(), QUrl(m_server.url(QStringLiteral("/cdn/feeds/appcast.xml"))));

    // An absolute plain-http archive is not installed, whatever key the application ships.
    const QString app = makeBundle(QStringLiteral("Signed.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.signed")},
                                                                  {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                                                  {QStringLiteral("CFBundleVersion"), QStringLiteral("100")},
                                                                  {QStringLiteral("SUFeedURL"), m_server.url(QStringLiteral("/appcast.xml"))},
                                                                  {QStringLiteral("SUPublicEDKey"), QStringLiteral("a key")}});
    // Replaces the document behind the redirect, which still leads here from /appcast.xml. This
    // enclosure's address is absolute, so the feed's own address plays no part in it.
    m_server.put(QStringLiteral("/cdn/feeds/appcast.xml"),
                 item(QStringLiteral("<sparkle:version>107</sparkle:version><enclosure url=\"http://downloads.example.org/App_1.0.7.dmg\"/>")), 200,
                 "application/rss+xml");
    auto signedReader = SparkleUpdateReader::make(platform::Bundle::atPath(app));
    ASSERT_TRUE(signedReader.ok());
    const auto plain = updateFrom((*signedReader)->read());
    ASSERT_TRUE(plain);
    // The host is not a loopback one, so the tests' allowance for local http does not cover it. A
    // key makes up for a feed read over http, as the test before shows, but not for an archive
    // fetched over http.
    EXPECT_FALSE(plain->canBeUpdated());
    EXPECT_EQ(plain->installRefusal(), UpdateInstallRefusal::insecureOffer);
}

TEST_F(SparkleReaderTest, AnInformationalItemIsShownAsANoteOnly)
{
    // Build 300 is newer than the installed 100, so the item is offered although it has no
    // enclosure to install from.
    const QByteArray feed = item(QStringLiteral("<sparkle:version>300</sparkle:version><sparkle:informationalUpdate/>"
                                                "<description>Read about 3.0.</description>"));
    const auto note = updateFrom(readWith(feed, makeEditor()));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->updateBuild(), QStringLiteral("300"));
    EXPECT_FALSE(note->canBeUpdated());
    // The refusal names its own reason, so the interface can tell a mere note from an update that
    // was refused as insecure.
    EXPECT_EQ(note->installRefusal(), UpdateInstallRefusal::informationalOnly);
    EXPECT_EQ(note->description(), QStringLiteral("Read about 3.0."));
}

// An item whose build needs Apple silicon is shown on an Intel Mac with that reason, never as an
// update to install; on Apple silicon it is installed like any other.
TEST_F(SparkleReaderTest, ABuildForAppleSiliconAloneIsShownOnAnIntelMacWithTheReason)
{
    struct Row
    {
        const char *name;
        QString inner;
    };
    // The processor is recognised in two independent ways: by the item's requirement element,
    // where the file name says nothing, and by "arm64" in the file name, where the item states no
    // requirement.
    const Row rows[] = {
        {"by its hardware requirement",
         QStringLiteral("<sparkle:version>300</sparkle:version><sparkle:hardwareRequirements>arm64</sparkle:hardwareRequirements>"
                        "<enclosure url=\"Editor-3.zip\" length=\"9\"/>")},
        {"by its file's name", QStringLiteral("<sparkle:version>300</sparkle:version><enclosure url=\"Editor-3.0-arm64.zip\" length=\"9\"/>")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool appleSilicon : {false, true}) {
            // The processor is set before each read, because the refusal is worked out while the
            // feed is read.
            MachineInfo::setAppleSiliconForTesting(appleSilicon);
            const auto update = updateFrom(readWith(item(row.inner), makeEditor()));
            ASSERT_TRUE(update);
            EXPECT_EQ(update->updateBuild(), QStringLiteral("300"));
            // The update is there in both rounds with the same build. On Intel the reason is
            // otherProcessor; on Apple silicon there is no reason and the update can be installed.
            EXPECT_EQ(update->installRefusal(), appleSilicon ? std::nullopt : std::optional(UpdateInstallRefusal::otherProcessor));
            EXPECT_EQ(update->canBeUpdated(), appleSilicon);
        }
    }
}

// An item that states no version is read with the one its enclosure's file name carries after its
// last "_"; one that states a version keeps it.
TEST_F(SparkleReaderTest, AnItemWithoutVersionTakesTheOneOfItsFilesName)
{
    struct Row
    {
        const char *inner;
        const char *build; // nullptr: nothing offered
    };
    // The installed version is 0.3. "Yarg_0.3.1.dmg" gives 0.3.1, which is newer. In "Tool_0.9.7z"
    // the extension is ".7z", which leaves 0.9 and not 0.9.7. A leading "v" is kept, so "v0.4" is
    // reported as such and still compares as newer. "Viewer_6.0-beta_7.1.dmg" is cut at its last
    // "_" and gives 7.1. In the final two rows a stated version, as an element or on the
    // enclosure, wins over the 9.9 in the name.
    const Row rows[] = {
        {"<enclosure url=\"https://example.org/Yarg_0.3.1.dmg\" length=\"9\"/>", "0.3.1"},
        {"<enclosure url=\"XStreamRipper_1.1.4.zip\" length=\"9\"/>", "1.1.4"},
        {"<enclosure url=\"https://example.org/Tool_0.9.7z\" length=\"9\"/>", "0.9"},
        {"<enclosure url=\"https://example.org/Yarg_v0.4.dmg\" length=\"9\"/>", "v0.4"},
        {"<enclosure url=\"https://example.org/Yarg_5.dmg\" length=\"9\"/>", "5"},
        {"<enclosure url=\"https://example.org/Yarg_0.2.dmg\" length=\"9\"/>", nullptr}, // older than 0.3
        // Only what follows the file name's last "_" is its version: without one there is none.
        {"<enclosure url=\"https://example.org/Yarg-5.0.dmg\" length=\"9\"/>", nullptr},
        {"<enclosure url=\"https://example.org/App-2.0.1-arm64-mac.tar.gz\" length=\"9\"/>", nullptr},
        {"<enclosure url=\"https://example.org/Viewer-1.3.0-Win64.exe\" length=\"9\"/>", nullptr},
        {"<enclosure url=\"https://example.org/Viewer-6.0.0.zip\" length=\"9\"/><enclosure url=\"https://example.org/Viewer_6.0.0.dmg\" length=\"9\"/>",
         nullptr}, // the first enclosure's name counts
        {"<enclosure url=\"https://example.org/builds_2.0/Viewer-6.0.0.dmg\" length=\"9\"/>", nullptr}, // an "_" in a folder
        {"<enclosure url=\"https://example.org/Viewer_6.0-beta_7.1.dmg\" length=\"9\"/>", "7.1"},
        {"<enclosure url=\"https://example.org/Viewer_1.0_mac.zip\" length=\"9\"/>", nullptr}, // "mac" is no version
        {"<enclosure url=\"https://example.org/Viewer_.zip\" length=\"9\"/>", nullptr},
        {"<sparkle:version>0.3.5</sparkle:version><enclosure url=\"https://example.org/Yarg_9.9.dmg\" length=\"9\"/>", "0.3.5"},
        {"<enclosure url=\"https://example.org/Yarg_9.9.dmg\" sparkle:version=\"0.3.6\" length=\"9\"/>", "0.3.6"},
    };
    // Fixes the processor, as some file names here carry one, so the rows do not depend on the
    // machine running the test.
    MachineInfo::setAppleSiliconForTesting(true);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.inner);
        // Version and build are both 0.3, so the text from the file name is compared with the same
        // value whichever of the two is used.
        const auto result = readWith(item(QString::fromLatin1(row.inner)), makeEditor(QStringLiteral("com.example.editor"), QStringLiteral("0.3"),
                                                                                      QStringLiteral("0.3")));
        // An item without a usable version is passed over and is no error, so the rows without an
        // offer must succeed as well.
        ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
        const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
        if (!row.build) {
            EXPECT_FALSE(update);
            continue;
        }
        ASSERT_TRUE(update);
        EXPECT_EQ(update->updateBuild(), QLatin1String(row.build));
    }
}

TEST_F(SparkleReaderTest, DatesNotesAndTheRequestFollowTheItem)
{
    const auto update = updateFrom(readWith(fixture(QStringLiteral("appcast-oldest-first.xml")), makeEditor()));
    ASSERT_TRUE(update);
    ASSERT_TRUE(update->updateDate());
    // QDateTime compares moments, so a feed date written with another offset would match if it
    // meant the same time.
    EXPECT_EQ(*update->updateDate(), QDateTime(QDate(2024, 4, 1), QTime(10, 0), Qt::UTC));
    ASSERT_TRUE(update->description());
    // The notes arrive as plain text: the words of the markup are there, and the next checks show
    // that the tags are gone.
    EXPECT_TRUE(update->description()->contains(QLatin1String("What's new"))) << update->description()->toStdString();
    EXPECT_TRUE(update->description()->contains(QLatin1String("Faster saving.")));
    EXPECT_FALSE(update->description()->contains(QLatin1String("<p>")));

    // Asks for the feed's own request by path, since reading the notes may have sent further
    // requests to the server.
    const auto request = m_server.lastRequest(QStringLiteral("/appcast.xml"));
    ASSERT_TRUE(request);
    // The agent starts with the application's name and version, "Editor/1.0" from makeEditor(), so
    // the feed's server sees the application it belongs to.
    EXPECT_EQ(request->headers.value("user-agent"), QByteArray("Editor/1.0 Sparkle/2.2.2"));
    EXPECT_EQ(request->headers.value("accept"), QByteArray("application/rss+xml,*/*;q=0.1"));

    // Notes in the user's language, else English, else the one without a language.
    const QString viewer = makeEditor(QStringLiteral("com.example.viewer"), QStringLiteral("4.0"), QStringLiteral("40"));
    // "de" has notes of its own in the feed. "fr" has none, so the English ones are taken. The
    // installed build 40 is just below the feed's 41, which keeps the item on offer.
    for (const auto &[language, expected] : {std::pair{"de", "Neue Funktionen."}, std::pair{"fr", "New features."}}) {
        // The language is set on the class and must be in place before the read, as the notes are
        // chosen during it.
        SparkleUpdateReader::setLanguageCodeForTesting(QString::fromLatin1(language));
        const auto localized = updateFrom(readWith(fixture(QStringLiteral("appcast-ns0-lang.xml")), viewer));
        ASSERT_TRUE(localized && localized->description());
        EXPECT_EQ(localized->description()->trimmed(), QString::fromLatin1(expected)) << language;
        ASSERT_TRUE(localized->updateDate());
        EXPECT_EQ(*localized->updateDate(), QDateTime(QDate(2024, 5, 15), QTime(8, 30), Qt::UTC));
    }
}

TEST_F(SparkleReaderTest, ReleaseNotesFallBackFromLinkToDescription)
{
    m_server.put(QStringLiteral("/notes.html"), "<html><body><p>Notes from the page.</p></body></html>", 200, "text/html; charset=utf-8");
    const QString link = m_server.url(QStringLiteral("/notes.html"));
    // Nothing is put at this address, so a link to it is one that cannot be read.
    const QString missing = m_server.url(QStringLiteral("/missing.html"));
    struct Row
    {
        QString name;
        QString inner;
        std::optional<QString> notes;
    };
    // Build 200 is newer than the installed 100, so each row gets an update and the rows differ in
    // their notes alone.
    const QString version = QStringLiteral("<sparkle:version>200</sparkle:version>");
    // A link that can be read wins; otherwise the description is used. A description that begins
    // with an address is itself taken as a link: the page's text replaces it and "more words" is
    // dropped. If that page cannot be read there are no notes at all, and the bare address is not
    // shown. An empty description also counts as no notes, not as empty ones.
    const QList<Row> rows = {
        {QStringLiteral("link read"), version + QStringLiteral("<sparkle:releaseNotesLink>") + link + QStringLiteral("</sparkle:releaseNotesLink>"),
         QStringLiteral("Notes from the page.")},
        {QStringLiteral("unreadable link falls back"),
         version + QStringLiteral("<sparkle:releaseNotesLink>") + missing + QStringLiteral("</sparkle:releaseNotesLink><description>Plain words</description>"),
         QStringLiteral("Plain words")},
        {QStringLiteral("description that is an address, then words"),
         version + QStringLiteral("<description>") + link + QStringLiteral(" more words</description>"), QStringLiteral("Notes from the page.")},
        {QStringLiteral("description address unreadable"), version + QStringLiteral("<description>") + missing + QStringLiteral("</description>"),
         std::nullopt},
        {QStringLiteral("empty description"), version + QStringLiteral("<description></description>"), std::nullopt},
        {QStringLiteral("markdown description"), version + QStringLiteral("<markdownDescription>Short list</markdownDescription>"),
         QStringLiteral("Short list")},
    };
    const QString app = makeEditor();
    for (const Row &row : rows) {
        const auto update = updateFrom(readWith(item(row.inner), app));
        ASSERT_TRUE(update) << row.name.toStdString();
        // Space around the text is ignored, but a missing description stays distinct from an empty
        // one.
        EXPECT_EQ(update->description() ? std::optional<QString>(update->description()->trimmed()) : std::nullopt, row.notes) << row.name.toStdString();
    }

    // One vendor's notes keep only what follows their history heading.
    const QString nova = makeEditor(QStringLiteral("com.panic.Nova"));
    // The CDATA section hands the reader the markup as one text. "Intro" and the heading "Version
    // History" are both cut, so the notes begin with the first entry.
    const auto update = updateFrom(readWith(item(version + QStringLiteral("<description><![CDATA[<p>Intro</p><p>Version History</p><p>Entry one</p>]]></description>")), nova));
    ASSERT_TRUE(update && update->description());
    EXPECT_TRUE(update->description()->startsWith(QLatin1String("Entry one"))) << update->description()->toStdString();
}

TEST_F(SparkleReaderTest, SystemsVersionsAndSizesDecideTheItem)
{
    // One item read for one application on one system. The size does double duty: a number means
    // the item was offered, and 0 means it was offered with a length that is missing or cannot be
    // used.
    struct Row
    {
        const char *name;
        const char *identifier;
        const char *system;
        QString inner;
        std::optional<quint64> size; ///< nothing: no update
    };
    // Newer than the installed build 100, so in the rows using it a missing update has to come
    // from the other elements.
    const QString v = QStringLiteral("<sparkle:version>200</sparkle:version>");
    // An empty element is not treated alike everywhere: an empty minimum lets the enclosure's 15.0
    // count, which rules the item out on 14.4.1, while an empty os hides the enclosure's "linux"
    // and the item passes. The lengths "x", "-5" and 18446744073709551616, which is one more than
    // 64 bits can hold, all become 0 and do not cost the item its place. "2.0beta" is rejected as
    // a pre-release, but "2.0 Beta", with a space and a capital, is not.
    const QList<Row> rows = {
        {"minimum met", "com.example.editor", "14.4.1", v + QStringLiteral("<sparkle:minimumSystemVersion>14.0</sparkle:minimumSystemVersion><enclosure length=\"7\"/>"), 7},
        {"minimum not met", "com.example.editor", "14.4.1", v + QStringLiteral("<sparkle:minimumSystemVersion>15.0</sparkle:minimumSystemVersion>"), std::nullopt},
        {"empty minimum element, enclosure minimum", "com.example.editor", "14.4.1",
         v + QStringLiteral("<sparkle:minimumSystemVersion></sparkle:minimumSystemVersion><enclosure sparkle:minimumSystemVersion=\"15.0\"/>"), std::nullopt},
        {"maximum passed", "com.example.editor", "14.4.1", v + QStringLiteral("<sparkle:maximumSystemVersion>13.6</sparkle:maximumSystemVersion>"), std::nullopt},
        {"maximum on the enclosure met", "com.example.editor", "14.4.1", v + QStringLiteral("<enclosure sparkle:maximumSystemVersion=\"15\" length=\"x\"/>"), 0},
        {"tunnelblick 10.16 is 11.0", "net.tunnelblick.tunnelblick", "10.15.7", v + QStringLiteral("<enclosure sparkle:minimumSystemVersion=\"10.16\"/>"), std::nullopt},
        {"tunnelblick 10.15 stays", "net.tunnelblick.tunnelblick", "10.15.7", v + QStringLiteral("<enclosure sparkle:minimumSystemVersion=\"10.15\"/>"), 0},
        {"a windows item", "com.example.editor", "14.4.1", v + QStringLiteral("<sparkle:os>windows</sparkle:os>"), std::nullopt},
        {"an empty os element hides the enclosure's", "com.example.editor", "14.4.1",
         v + QStringLiteral("<sparkle:os></sparkle:os><enclosure sparkle:os=\"linux\" length=\"-5\"/>"), 0},
        {"an empty version element is compared", "com.example.editor", "14.4.1", QStringLiteral("<sparkle:version></sparkle:version>"), std::nullopt},
        {"no version at all", "com.example.editor", "14.4.1", QStringLiteral("<title>x</title><enclosure length=\"5\"/>"), std::nullopt},
        {"beta short version", "com.example.editor", "14.4.1", v + QStringLiteral("<sparkle:shortVersionString>2.0beta</sparkle:shortVersionString>"), std::nullopt},
        {"Beta short version passes", "com.example.editor", "14.4.1", v + QStringLiteral("<sparkle:shortVersionString>2.0 Beta</sparkle:shortVersionString><enclosure length=\"18446744073709551616\"/>"), 0},
        {"prism title", "com.GraphPad.Prism", "14.4.1", QStringLiteral("<title>Version 10.1.2 (1234)</title><enclosure length=\"3\"/>"), 3},
    };
    for (const Row &row : rows) {
        // The system has to be set before the read, because the minimum and maximum are compared
        // with it while items are chosen.
        setSystemVersion(QString::fromLatin1(row.system));
        // The identifier switches on the rules of single applications: the Tunnelblick conversion
        // and the Prism title.
        const auto result = readWith(item(row.inner), makeEditor(QString::fromLatin1(row.identifier)));
        // An item that does not fit is no error, so every row succeeds and only the value may be
        // null.
        ASSERT_TRUE(result.ok()) << row.name;
        const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
        EXPECT_EQ(update ? std::optional<quint64>(update->updateSize()) : std::nullopt, row.size) << row.name;
    }
    // For this application the title supplies what the item leaves out: "Version 10.1.2 (1234)"
    // gives version 10.1.2 and, from the brackets, build 1234. The same kind of item without a
    // version element is not offered to other applications.
    const auto prism = updateFrom(readWith(item(QStringLiteral("<title>Version 10.1.2 (1234)</title>")), makeEditor(QStringLiteral("com.GraphPad.Prism"))));
    ASSERT_TRUE(prism);
    EXPECT_EQ(prism->updateVersion(), QStringLiteral("10.1.2"));
    EXPECT_EQ(prism->updateBuild(), QStringLiteral("1234"));

    struct Conversion
    {
        const char *in;
        const char *out;
    };
    // From 10.16 on, the second number less 5 becomes the main version: 16 gives 11.0 and 17 gives
    // 12.0. Smaller ones stay, as do texts that are not exactly two numbers, such as 10.16.1 and
    // 10.x.
    for (const Conversion &row : {Conversion{"10.16", "11.0"}, Conversion{"10.17", "12.0"}, Conversion{"10.15", "10.15"}, Conversion{"10.14", "10.14"},
                                  Conversion{"12.1", "12.1"}, Conversion{"10.16.1", "10.16.1"}, Conversion{"10.x", "10.x"}})
        EXPECT_EQ(SparkleUpdateReader::tunnelblickSystemVersion(QString::fromLatin1(row.in)), QString::fromLatin1(row.out)) << row.in;
}

TEST_F(SparkleReaderTest, TheFeedSelectionsResolverFiltersAndCompares)
{
    using Condition = SparkleUpdateItemCondition;
    const QUrl feed(m_server.url(QStringLiteral("/chosen.xml")));
    // The feed address is captured by value, as the function stays registered until TearDown. Null
    // means that nothing special is known about the application.
    SUFeedURLReplacer::setKnownApplicationResolver([feed](const QString &identifier, const platform::Bundle &, const AppVersion &) -> SparkleSUFeedURLResolverPtr {
        if (identifier != QLatin1String("com.example.known"))
            return nullptr;
        // The comparator orders texts by length and not by version, which makes its use visible:
        // "yyy" beats the installed "1" and "aa" because it is longer. The condition follows a
        // path, the enclosure and then its architectures attribute, and keeps items whose value
        // equals "x86_64".
        return std::make_shared<const SUFeedURLResolver>(
            feed, [](const QString &a, const QString &b) { return a.size() > b.size() ? 1 : (a.size() < b.size() ? -1 : 0); }, false,
            QList<Condition>{{{QStringLiteral("enclosure"), QStringLiteral("sparkle:architectures")}, Condition::Type::equal, QStringLiteral("x86_64")}});
    });
    // "zzzz" is the longest version and would win if the condition were not applied before the
    // comparison. The feed also uses the "sparkle" prefix without binding it, and is read all the
    // same.
    m_server.put(QStringLiteral("/chosen.xml"), R"(<rss><channel>
        <item><sparkle:version>zzzz</sparkle:version><enclosure sparkle:architectures="arm64" length="1"/></item>
        <item><sparkle:version>yyy</sparkle:version><enclosure sparkle:architectures="x86_64" length="2"/></item>
        </channel></rss>)");
    const QString app = makeEditor(QStringLiteral("com.example.known"), QStringLiteral("aa"), QStringLiteral("1"));
    auto reader = SparkleUpdateReader::make(platform::Bundle::atPath(app));
    ASSERT_TRUE(reader.ok());
    const auto update = updateFrom((*reader)->read());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateBuild(), QStringLiteral("yyy")) << "the arm64 item is filtered; the comparator compares lengths";
    EXPECT_FALSE(update->useBuildNumberInUI());
    ASSERT_TRUE(update->sparklerSUFeedURLResolver());
    // The update carries the resolver along, so whoever handles it later can use the same feed
    // address.
    EXPECT_EQ(update->sparklerSUFeedURLResolver()->url(), feed);
    // The bundle names a feed of its own, but the selected one takes its place and is not merely
    // tried in addition.
    EXPECT_EQ(m_server.requests(QStringLiteral("/appcast.xml")), 0);
}

TEST_F(SparkleReaderTest, FailuresNameTheirCause)
{
    const QString app = makeEditor();
    struct Row
    {
        const char *name;
        QByteArray body;
        int status;
        Kind kind;
    };
    // The body decides the kind, not the status: both 404 pages are parsed. The unclosed "<br>"
    // makes the first one no XML, hence failedReadData. The second parses but holds no feed, hence
    // wrongDataFormat, the same as an rss root without a channel.
    const Row rows[] = {
        {"an HTML error page", "<html><body><h1>Not found</h1><br></body></html>", 404, Kind::failedReadData},
        {"well-formed HTML", "<html><body><p>Gone</p></body></html>", 404, Kind::wrongDataFormat},
        {"no channel", "<rss version=\"2.0\"><item/></rss>", 200, Kind::wrongDataFormat},
        {"not XML at all", "version: 2.0", 200, Kind::failedReadData},
    };
    for (const Row &row : rows) {
        // Served as text/html in each row, including the one with an rss root, so the content type
        // does not settle the outcome either.
        m_server.put(QStringLiteral("/appcast.xml"), row.body, row.status, "text/html");
        auto reader = SparkleUpdateReader::make(platform::Bundle::atPath(app));
        const auto result = (*reader)->read();
        ASSERT_FALSE(result.ok()) << row.name;
        EXPECT_EQ(kindOf(result.error()), row.kind) << row.name;
    }

    m_server.remove(QStringLiteral("/appcast.xml"));
    const QString closed = makeBundle(QStringLiteral("Closed.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.closed")},
                                                                     {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                                                     {QStringLiteral("CFBundleVersion"), QStringLiteral("1")},
                                                                     {QStringLiteral("SUFeedURL"), QStringLiteral("http://127.0.0.1:9/appcast.xml")}});
    // Here no answer arrives at all, as nothing is expected to listen on that port, and the kind
    // is failedLoadData. The reader is a temporary that lives to the end of the statement, which
    // is long enough for the read.
    const auto unreachable = (*SparkleUpdateReader::make(platform::Bundle::atPath(closed)))->read();
    ASSERT_FALSE(unreachable.ok());
    EXPECT_EQ(kindOf(unreachable.error()), Kind::failedLoadData);

    // makeApp() takes no feed address, so the bundle has none, and the read fails on that before
    // it can ask a server.
    const QString noFeed = makeApp(QStringLiteral("NoFeed.app"), QStringLiteral("com.example.nofeed"), QStringLiteral("1.0"), QStringLiteral("1"));
    const auto withoutFeed = (*SparkleUpdateReader::make(platform::Bundle::atPath(noFeed)))->read();
    ASSERT_FALSE(withoutFeed.ok());
    EXPECT_EQ(kindOf(withoutFeed.error()), Kind::invalidSUFeedURL);
}

// A feed the one strict XML reader refuses is no feed: a bare "&" in an enclosure's address (the
// framework's parser refuses it), a mismatched tag, a second root, an entity of its own or an
// undefined one. Nothing is offered, and the reader says it could not read the data.
TEST_F(SparkleReaderTest, AFeedThatIsNotStrictlyWellFormedIsNoFeed)
{
    const QString app = makeEditor();
    // The feed is complete and offers 2.0, build 200. The markers @TEXT@ and @ATTR@ give the
    // shared check one place in an element's text and one in an attribute's value.
    const QByteArray valid = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel><title>Editor</title>
<item><title>@TEXT@</title><sparkle:version>200</sparkle:version><sparkle:shortVersionString>2.0</sparkle:shortVersionString>
<enclosure url="https://example.org/dl/Editor_2.0.zip?from=@ATTR@" length="10" type="application/octet-stream"/></item>
</channel></rss>
)";
    // The function tells the shared check whether the bytes were accepted as a feed. A refusal
    // also has to be of the kind failedReadData, so a refusal for some other reason fails the
    // test.
    test::expectReadsXmlStrictly(valid, [&](const QByteArray &bytes) {
        const auto result = readWith(bytes, app);
        if (!result.ok()) {
            EXPECT_EQ(kindOf(result.error()), Kind::failedReadData);
            return false;
        }
        const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
        // Acceptance means the full offer, with both build and version. A feed that was read only
        // in part, or gave no update, counts as not accepted.
        return update && update->updateBuild() == QStringLiteral("200") && update->updateVersion() == QStringLiteral("2.0");
    });
}

TEST_F(SparkleReaderTest, TheProgramAsksItsOwnFeed)
{
    const QString self = makeEditor(QStringLiteral("com.example.self"), QStringLiteral("1.0"), QStringLiteral("100"));
    // SelfSparkleUpdateReader takes no bundle and looks at the main one, so the test makes its own
    // application the main bundle. This is shared by the whole process and is undone at the end.
    platform::Bundle::setMainBundlePath(self);
    m_server.put(QStringLiteral("/appcast.xml"), fixture(QStringLiteral("appcast-oldest-first.xml")));
    // The feed's newest build is 120 and the installed one is 100, so there is an update. The feed
    // put in its place below has build 50 and gives none.
    EXPECT_TRUE(SelfSparkleUpdateReader::hasUpdateIgnoreErrors());
    m_server.put(QStringLiteral("/appcast.xml"), item(QStringLiteral("<sparkle:version>50</sparkle:version>")));
    EXPECT_FALSE(SelfSparkleUpdateReader::hasUpdateIgnoreErrors()) << "an older feed";
    m_server.remove(QStringLiteral("/appcast.xml"));
    // This call has no way to report a failure: a missing feed, an unreachable server and a bundle
    // without a feed address all read as "no update".
    EXPECT_FALSE(SelfSparkleUpdateReader::hasUpdateIgnoreErrors()) << "no feed on the server";

    const QString offline = makeBundle(QStringLiteral("Offline.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.self")},
                                                                       {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                                                       {QStringLiteral("CFBundleVersion"), QStringLiteral("1")},
                                                                       {QStringLiteral("SUFeedURL"), QStringLiteral("http://127.0.0.1:9/appcast.xml")}});
    platform::Bundle::setMainBundlePath(offline);
    EXPECT_FALSE(SelfSparkleUpdateReader::hasUpdateIgnoreErrors()) << "no server";
    platform::Bundle::setMainBundlePath(makeApp(QStringLiteral("Plain.app"), QStringLiteral("com.example.plain"), QStringLiteral("1.0"), QStringLiteral("1")));
    EXPECT_FALSE(SelfSparkleUpdateReader::hasUpdateIgnoreErrors()) << "no feed address";
    // Withdraws the test's main bundle, so later tests do not run as this application.
    platform::Bundle::setMainBundlePath(QString());
}

TEST_F(SparkleReaderTest, TheOwnFeedAnswerPassesErrorsOn)
{
    const QString self = makeEditor(QStringLiteral("com.example.self"), QStringLiteral("1.0"), QStringLiteral("100"));
    platform::Bundle::setMainBundlePath(self);
    m_server.put(QStringLiteral("/appcast.xml"), fixture(QStringLiteral("appcast-oldest-first.xml")));
    // Unlike the variant that ignores errors, this one has three outcomes: true, false, and an
    // error with its kind. A caller must check ok() before it takes the value.
    auto answer = SelfSparkleUpdateReader::hasUpdate();
    ASSERT_TRUE(answer.ok());
    EXPECT_TRUE(answer.value());
    m_server.put(QStringLiteral("/appcast.xml"), item(QStringLiteral("<sparkle:version>50</sparkle:version>")));
    answer = SelfSparkleUpdateReader::hasUpdate();
    ASSERT_TRUE(answer.ok());
    // Build 50 is older than the installed 100: a proper answer of "no", not an error.
    EXPECT_FALSE(answer.value());

    // No identifier: no reader can be made.
    platform::Bundle::setMainBundlePath(makeBundle(QStringLiteral("Nameless.app"), {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")}}));
    answer = SelfSparkleUpdateReader::hasUpdate();
    ASSERT_FALSE(answer.ok());
    // The error comes from making the reader, before any feed is looked for; that is why it is
    // brokenBundle and not invalidSUFeedURL, although this bundle has no feed address either.
    EXPECT_EQ(kindOf(answer.error()), Kind::brokenBundle);
    // The same failure through the other call is a plain false.
    EXPECT_FALSE(SelfSparkleUpdateReader::hasUpdateIgnoreErrors());

    // The read's own error, unchanged.
    platform::Bundle::setMainBundlePath(makeApp(QStringLiteral("Plain.app"), QStringLiteral("com.example.plain"), QStringLiteral("1.0"), QStringLiteral("1")));
    answer = SelfSparkleUpdateReader::hasUpdate();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(kindOf(answer.error()), Kind::invalidSUFeedURL);
    EXPECT_FALSE(SelfSparkleUpdateReader::hasUpdateIgnoreErrors());
    // Withdraws the main bundle set above, which would otherwise stay in force for the whole
    // process.
    platform::Bundle::setMainBundlePath(QString());
}

TEST_F(SparkleReaderTest, SharedSampleAppcastsParseWithoutFailing)
{
    PURGO_REQUIRE_SAMPLES();
    const QDir samples(test::samplesDir() + QStringLiteral("/sparkle-appcasts"));
    if (!samples.exists())
        GTEST_SKIP() << "no sparkle-appcasts samples";
    // Counts the samples that offered an update, so that the final check can tell a real pass from
    // a loop that found no files or no candidates.
    int parsed = 0;
    for (const QString &name : samples.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile file(samples.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Built directly from its fields, with no bundle, because the samples belong to no
        // installed application. The installed version 0.1, build 1, is low, so ordinary items
        // count as newer. Each file gets a reader of its own and nothing carries over from the one
        // before.
        OfflineSparkleReader reader(BaseUpdateReader::Fields{nullptr, QStringLiteral("com.example.sample"), AppVersion{QStringLiteral("0.1"), QStringLiteral("1")}});
        // Hands the bytes straight to the parser, so no feed is requested; together with the
        // overridden notes page the samples are read without a network.
        const auto info = reader.parseAppcast(file.readAll());
        ASSERT_TRUE(info.ok()) << name.toStdString();
        // A sample may parse well and still have no acceptable item, so a missing offer is allowed
        // here; an offer, though, must have a build.
        if (info.value()) {
            EXPECT_FALSE(info.value()->build.isEmpty()) << name.toStdString();
            ++parsed;
        }
    }
    EXPECT_GT(parsed, 0);
}

} // namespace
} // namespace purgo
