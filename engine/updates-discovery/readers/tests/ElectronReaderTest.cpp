// The electron-builder reader against the local server: header fields, knowledge-base entries,
// the document cache, the size query, the digest and the failures.
#include "engine/updates-discovery/readers/ElectronYmlUpdateReader.h"
#include "engine/updates-discovery/readers/SparkleUpdateReader.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "foundation/base/tests/ReleaseOrderPairs.h"
#include "tests/common/TestSupport.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using test::kindOf;

// Puts small application bundles on disk, serves feeds from a local server, and checks which
// update the reader offers, refuses or fails with. The usual path is makeNotes, then read, then
// updateFrom, which turns the reader's result into an ApplicationUpdate. The server, knowledge
// base, home folder and machine settings come from the fixture, so a feed, entry or processor has
// to be set before the read it should affect. Feeds are cached per application identifier, so
// table rows take a new identifier, or clear the caches, to reach the server again.
class ElectronReaderTest : public test::ReaderFixture
{
protected:
    /// "Notes.app" whose publish configuration points at the server's "/notes/".
    QString makeNotes(const QString &identifier = QStringLiteral("com.example.notes"), const QString &version = QStringLiteral("2.0.0"),
                      bool withConfig = true)
    {
        // CFBundleVersion stays at 200 whatever version is asked for. The electron-builder reader
        // compares the short version, so that is the one value tests vary to make a feed newer or
        // older.
        const QString app = makeBundle(QStringLiteral("Notes.app"), {{QStringLiteral("CFBundleIdentifier"), identifier},
                                                                     {QStringLiteral("CFBundleShortVersionString"), version},
                                                                     {QStringLiteral("CFBundleVersion"), QStringLiteral("200")},
                                                                     {QStringLiteral("CFBundleName"), QStringLiteral("Notes")}});
        // The configuration names only the folder. The reader adds the feed's file name, which
        // gives feedPath, and relative file names in the feed resolve against the same folder.
        // Without this file, only a knowledge-base entry can supply an address.
        if (withConfig)
            writeInto(app, QStringLiteral("Contents/Resources/app-update.yml"),
                      QStringLiteral("provider: generic\nurl: %1\n").arg(m_server.url(QStringLiteral("/notes/"))).toUtf8());
        return app;
    }
    platform::Result<UpdaterItemPtr> read(const QString &app)
    {
        // A new reader is made for each read, so whatever carries over from one read to the next,
        // such as the cached feed, lives outside the reader object.
        auto reader = ElectronYmlUpdateReader::make(platform::Bundle::atPath(app));
        EXPECT_TRUE(reader.ok());
        return (*reader)->read();
    }
    // A null return has two quiet causes, no update on offer or an item of another type, and a
    // failed read, which is also recorded as a test failure. Callers therefore still have to
    // assert the pointer before using it.
    std::shared_ptr<ApplicationUpdate> updateFrom(const platform::Result<UpdaterItemPtr> &result)
    {
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message().toStdString());
        return result.ok() ? std::dynamic_pointer_cast<ApplicationUpdate>(result.value()) : nullptr;
    }
    // Where the configuration written by makeNotes leads once the default feed name is added.
    // Tests put, remove and count requests under this path.
    QString feedPath = QStringLiteral("/notes/latest-mac.yml");
};

TEST_F(ElectronReaderTest, TheFeedOffersTheUniversalFileWithItsDigest)
{
    m_server.put(feedPath, fixture(QStringLiteral("latest-mac.yml")));
    const QString app = makeNotes();
    const auto update = updateFrom(read(app));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->type(), UpdaterItemType::custom);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("2.4.1"));
    // The feed carries a version but no build number, so the build stays empty instead of
    // repeating the version.
    EXPECT_FALSE(update->updateBuild());
    EXPECT_EQ(update->currentVersion(), QStringLiteral("2.0.0"));
    EXPECT_EQ(update->updateSize(), 200000000u);
    EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/notes/Notes-2.4.1-universal.dmg"))));
    EXPECT_EQ(update->description(), QStringLiteral("Bug fixes and improvements."));
    ASSERT_TRUE(update->updateDate());
    ASSERT_TRUE(update->downloadDigest());
    EXPECT_EQ(update->downloadDigest()->algorithm, QStringLiteral("sha512"));
    // The expected digest is held as raw bytes, while the feed writes it in base64. The fixture's
    // digests are those of single letters, so "c" shows that the universal entry was picked and
    // "b", further down, the arm64 one.
    EXPECT_EQ(update->downloadDigest()->expected, QCryptographicHash::hash("c", QCryptographicHash::Sha512));
    EXPECT_TRUE(update->canBeUpdated());

    const auto request = m_server.lastRequest(feedPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->headers.value("user-agent"), QByteArray("electron-builder"));
    EXPECT_EQ(request->headers.value("cache-control"), QByteArray("no-cache"));
    EXPECT_EQ(request->headers.value("x-os-platform"), QByteArray("darwin"));
    // This is the Darwin kernel release, not the macOS version: macOS 14 runs on Darwin 23.
    EXPECT_EQ(request->headers.value("x-os-release"), QByteArray("23.0.0"));
    // No .updaterId file exists in this test, and the field is then left out altogether, not sent
    // empty.
    EXPECT_FALSE(request->headers.contains("x-user-staging-id"));
    ASSERT_EQ(request->query.size(), 1);
    EXPECT_EQ(request->query.front().first, QStringLiteral("noCache"));
    // The value is not fixed, so only its form is checked: exactly ten lower-case letters or
    // digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9]{10}$")).match(request->query.front().second).hasMatch());

    // A second read within the cache period sends no request.
    ASSERT_TRUE(updateFrom(read(app)));
    EXPECT_EQ(m_server.requests(feedPath), 1);

    // On Apple silicon the arm64 file, with its own digest and size.
    MachineInfo::setAppleSiliconForTesting(true);
    // The file has to be chosen anew on each read. If the earlier choice were stored along with
    // the cached feed, this read would still return the universal image.
    const auto arm = updateFrom(read(app));
    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/notes/Notes-2.4.1-arm64-mac.zip"))));
    EXPECT_EQ(arm->downloadDigest()->expected, QCryptographicHash::hash("b", QCryptographicHash::Sha512));
}

TEST_F(ElectronReaderTest, AFeedOverPlainHttpIsShownButNeverInstallable)
{
    // The same feed, now counted as what it is: plain http, whose answer anyone on the way may
    // write, version, address and digest alike.
    m_server.put(feedPath, fixture(QStringLiteral("latest-mac.yml")));
    const QString app = makeNotes();
    // The fixture's server speaks plain http on the loopback address, which the other tests count
    // as acceptable. Turning the allowance off makes the same address count as insecure.
    setAllowLoopbackHttpUpdatesForTesting(false);
    const auto update = updateFrom(read(app));
    // Restored before the first assertion that can leave the test, so later tests do not inherit
    // the strict setting. It also means the refusal checked below must have been settled during
    // the read and kept in the item.
    setAllowLoopbackHttpUpdatesForTesting(true);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("2.4.1"));
    EXPECT_FALSE(update->canBeUpdated());
    EXPECT_EQ(update->installRefusal(), UpdateInstallRefusal::insecureOffer);
    // Selecting is a request the item may decline: with an insecure offer it stays unselected even
    // when told otherwise.
    update->setWithSelected(true);
    EXPECT_FALSE(update->isSelected()) << "nothing to select for installation";
}

// An arm64-only feed gives an Intel Mac nothing to install, and says why; an x64-only one runs on
// both processors (translated on Apple silicon).
TEST_F(ElectronReaderTest, EachProcessorIsOfferedOnlyAFileThatRunsOnIt)
{
    const QByteArray digest = QCryptographicHash::hash("arm", QCryptographicHash::Sha512).toBase64();
    // The arm64 file is named twice, in the files list and in the top-level path. On an Intel Mac
    // the reader must not fall back to that path after rejecting the list entry.
    const QByteArray armOnly = "version: 2.5.0\nfiles:\n  - url: Notes-2.5.0-arm64.dmg\n    sha512: " + digest
                               + "\n    size: 70\npath: Notes-2.5.0-arm64.dmg\nsha512: " + digest + "\nreleaseDate: '2026-08-22T04:07:40Z'\n";
    // This feed has no top-level path, digest or date, so the entry in the files list must be
    // enough by itself.
    const QByteArray x64Only = "version: 2.5.0\nfiles:\n  - url: Notes-2.5.0-x64.dmg\n    sha512: " + digest + "\n    size: 80\n";
    struct Row
    {
        const char *name;
        QByteArray feed;
        bool appleSilicon;
        const char *file; // nullptr: nothing runs here
    };
    const Row rows[] = {
        {"arm64 only on an Intel Mac", armOnly, false, nullptr},
        {"arm64 only on Apple silicon", armOnly, true, "Notes-2.5.0-arm64.dmg"},
        {"x64 only on an Intel Mac", x64Only, false, "Notes-2.5.0-x64.dmg"},
        {"x64 only on Apple silicon", x64Only, true, "Notes-2.5.0-x64.dmg"},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the read, because the reader picks the file for the processor known at that
        // moment.
        MachineInfo::setAppleSiliconForTesting(row.appleSilicon);
        m_server.put(feedPath, row.feed);
        // Each its own application: the document cache keeps a feed per identifier.
        const auto update = updateFrom(read(makeNotes(QStringLiteral("com.example.notes%1").arg(++n))));
        ASSERT_TRUE(update);
        EXPECT_EQ(update->updateVersion(), QStringLiteral("2.5.0"));
        if (row.file) {
            EXPECT_TRUE(update->canBeUpdated());
            EXPECT_EQ(update->installRefusal(), std::nullopt);
            EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/notes/") + QLatin1String(row.file))));
        } else {
            EXPECT_FALSE(update->canBeUpdated());
            EXPECT_EQ(update->installRefusal(), UpdateInstallRefusal::otherProcessor);
            // With no file that runs here, address and digest stay empty, so nothing can be
            // downloaded by mistake. Version and date are still filled in, which lets the update
            // be shown together with its reason.
            EXPECT_FALSE(update->updateDownloadURL());
            EXPECT_FALSE(update->downloadDigest());
            // The trailing Z in the feed marks UTC, so 04:07:40Z must come out as 04:07:40 UTC
            // with no shift to local time.
            EXPECT_EQ(update->updateDate(), QDateTime(QDate(2026, 8, 22), QTime(4, 7, 40), Qt::UTC));
        }
    }
}

// Discovery offers exactly what the release order calls later, with the version compared (the
// electron-builder feed) and with the build (the appcast): what root then refuses as older or
// as not to be ordered is never offered, and a release is offered over its own candidate.
TEST_F(ElectronReaderTest, AnUpdateIsOfferedExactlyWhenTheReleaseOrderCallsItLater)
{
    int n = 0;
    for (const test::ReleaseOrderPair &pair : test::releaseOrderPairs) {
        SCOPED_TRACE(std::string(pair.installed) + " -> " + pair.offered);
        const QString installed = QString::fromLatin1(pair.installed);
        const QString offered = QString::fromLatin1(pair.offered);
        // Only 1 means that the offered release is later. Any other value, be it equal, older or
        // not comparable, must lead to no offer.
        const bool later = pair.order == 1;

        // The digest is a mere placeholder, as only the offer itself is checked. The size is not
        // 0, so the reader has no need to ask the server for it.
        m_server.put(feedPath, "version: " + offered.toUtf8() + "\nfiles:\n  - url: Notes.zip\n    sha512: A\n    size: 9\n");
        // A new identifier for each pair keeps the feed cached for the previous pair from
        // answering this one.
        const auto electron = read(makeNotes(QStringLiteral("com.example.notes%1").arg(++n), installed));
        // "No update" is a success with a null value, not an error. The result must be ok first;
        // only then does null or not null tell whether an update was offered.
        ASSERT_TRUE(electron.ok()) << electron.error().toString().toStdString();
        EXPECT_EQ(electron.value() != nullptr, later) << "electron-builder feed";

        // Here the installed release goes into CFBundleVersion and the short version stays at 1,
        // because the appcast item below gives only sparkle:version, which is compared with the
        // build.
        const QString app = makeBundle(QStringLiteral("Editor%1.app").arg(n), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.editor%1").arg(n)},
                                                                             {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1")},
                                                                             {QStringLiteral("CFBundleVersion"), installed},
                                                                             {QStringLiteral("SUFeedURL"), m_server.url(QStringLiteral("/appcast.xml"))}});
        // The same address is overwritten for each pair, so the appcast has to be in place before
        // the reader below runs.
        m_server.put(QStringLiteral("/appcast.xml"),
                     "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item><sparkle:version>"
                         + offered.toUtf8() + "</sparkle:version><enclosure url=\"Editor.zip\" length=\"9\"/></item></channel></rss>");
        auto reader = SparkleUpdateReader::make(platform::Bundle::atPath(app));
        ASSERT_TRUE(reader.ok());
        const auto appcast = (*reader)->read();
        ASSERT_TRUE(appcast.ok()) << appcast.error().toString().toStdString();
        EXPECT_EQ(appcast.value() != nullptr, later) << "appcast";
    }
}

TEST_F(ElectronReaderTest, VersionsSystemsSizesAndDigestsAsTable)
{
    // Answers the size query for the one row whose feed gives no size. The 123456 expected there
    // can come only from this Content-Length.
    m_server.setHeadFields(QStringLiteral("/notes/Legacy-1.9.0.zip"), {{"Content-Type", "application/zip"}, {"Content-Length", "123456"}});
    const QByteArray good = QCryptographicHash::hash("x", QCryptographicHash::Sha512).toBase64();
    struct Row
    {
        const char *name;
        QByteArray feed;
        const char *installed;
        const char *system;
        // A size of 0 differs from nothing: the update is offered, but neither the feed nor the
        // server told its size.
        std::optional<quint64> size; ///< nothing: no update
        std::optional<QString> download;
        // Length of the decoded digest: 64 bytes for SHA-512, or 0 when the feed's text could not
        // be used.
        int digestBytes;
    };
    // The minimum system version is compared with the Darwin release. macOS 14.4.1 counts as 23,
    // so 24.0.0 rules the update out; 10.15.7 counts as 19, so 19.0.0 is just met. In the last row
    // a SHA-256 digest decodes to 32 bytes, not 64, and is expected to be dropped to empty, not
    // kept at the wrong length.
    const QList<Row> rows = {
        {"same version", "version: 2.0.0\npath: a.zip\nsha512: " + good + "\n", "2.0.0", "14.4.1", std::nullopt, {}, 0},
        {"minimum above the kernel release", "version: 3.0.0\nminimumSystemVersion: 24.0.0\npath: a.zip\nsha512: " + good + "\n", "2.0.0", "14.4.1",
         std::nullopt, {}, 0},
        {"minimum met on an older system", "version: 3.0.0\nminimumSystemVersion: 19.0.0\npath: a.zip\nsha512: " + good + "\n", "2.0.0", "10.15.7", 0,
         m_server.url(QStringLiteral("/notes/a.zip")), 64},
        {"size asked only at 0", fixture(QStringLiteral("latest-mac-legacy.yml")), "1.0", "14.4.1", 123456, m_server.url(QStringLiteral("/notes/Legacy-1.9.0.zip")),
         64},
        {"a full address stays", "version: 3.0.0\nfiles:\n  - url: https://cdn.example/N-3.zip\n    sha512: " + good + "\n    size: 7\n", "2.0.0", "14.4.1", 7,
         QStringLiteral("https://cdn.example/N-3.zip"), 64},
        {"a digest that is no base64 is kept undecodable", "version: 3.0.0\nfiles:\n  - url: N.zip\n    sha512: not*base64\n    size: 7\n", "2.0.0",
         "14.4.1", 7, m_server.url(QStringLiteral("/notes/N.zip")), 0},
        {"a digest of other length", "version: 3.0.0\nfiles:\n  - url: N.zip\n    sha512: " + QCryptographicHash::hash("x", QCryptographicHash::Sha256).toBase64()
                                         + "\n    size: 7\n",
         "2.0.0", "14.4.1", 7, m_server.url(QStringLiteral("/notes/N.zip")), 0},
    };
    for (const Row &row : rows) {
        setSystemVersion(QString::fromLatin1(row.system));
        m_server.put(feedPath, row.feed);
        // The hash of the row's name only serves to give each row its own identifier, and with it
        // its own cached feed. Its value does not matter.
        const QString app = makeNotes(QStringLiteral("com.example.notes.") + QString::number(qHash(QByteArray(row.name))), QString::fromLatin1(row.installed));
        const auto result = read(app);
        ASSERT_TRUE(result.ok()) << row.name;
        const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
        // When both sides are empty they compare equal, so this line is the whole check for rows
        // that expect no update.
        EXPECT_EQ(update ? std::optional<quint64>(update->updateSize()) : std::nullopt, row.size) << row.name;
        if (!update)
            continue;
        EXPECT_EQ(update->updateDownloadURL() ? std::optional<QString>(update->updateDownloadURL()->toString()) : std::nullopt, row.download) << row.name;
        // A digest that cannot be used is still present, with empty expected bytes. That keeps
        // "the feed gave a bad digest" apart from "there is no digest".
        ASSERT_TRUE(update->downloadDigest()) << row.name;
        EXPECT_EQ(update->downloadDigest()->expected.size(), row.digestBytes) << row.name;
    }
}

TEST_F(ElectronReaderTest, TheStagingIdIsACleanHeaderValue)
{
    m_server.put(feedPath, fixture(QStringLiteral("latest-mac.yml")));
    const QString support = m_home + QStringLiteral("/Library/Application Support/");
    struct Row
    {
        const char *name;
        QString file;
        QByteArray content;
        // Empty means the field must be missing from the request, not sent with an empty value.
        std::optional<QByteArray> header;
    };
    // The id is looked up in a folder named after the application or after its identifier. Outer
    // white space is trimmed, but a line feed inside would start a second header field, so the
    // whole id is dropped and not cut short. 129 characters are already too many, and blanks alone
    // count as no id.
    const QList<Row> rows = {
        {"under the display name, trimmed", QStringLiteral("Notes/.updaterId"), "  3f1c-77aa \n", QByteArray("3f1c-77aa")},
        {"under the identifier", QStringLiteral("com.example.notes/.updaterId"), "id-2", QByteArray("id-2")},
        {"a line feed inside", QStringLiteral("Notes/.updaterId"), "a\nx-evil: 1", std::nullopt},
        {"not ASCII", QStringLiteral("Notes/.updaterId"), "caf\xc3\xa9", std::nullopt},
        {"too long", QStringLiteral("Notes/.updaterId"), QByteArray(129, 'a'), std::nullopt},
        {"empty", QStringLiteral("Notes/.updaterId"), "   ", std::nullopt},
    };
    for (const Row &row : rows) {
        // Removes the previous row's id file. Rows use different folders, and a leftover one could
        // supply the header in place of the file under test.
        QDir(support).removeRecursively();
        test::writeFile(support + row.file, row.content);
        m_server.put(feedPath, fixture(QStringLiteral("latest-mac.yml")));
        ASSERT_TRUE(updateFrom(read(makeNotes())) || true);
        // All rows share one identifier and one feed. Without clearing the cache, the next read
        // would send no request, and lastRequest would return the previous row's headers.
        QDir(m_home + QStringLiteral("/Library/Caches")).removeRecursively();
        const auto request = m_server.lastRequest(feedPath);
        ASSERT_TRUE(request) << row.name;
        EXPECT_EQ(request->headers.contains("x-user-staging-id") ? std::optional<QByteArray>(request->headers.value("x-user-staging-id")) : std::nullopt,
                  row.header)
            << row.name;
    }
    // The name must be a single folder below the support path. ".." would climb out of it and
    // "a/b" would reach a level deeper, so both give no id.
    EXPECT_FALSE(ElectronYmlUpdateReader::readUpdaterIdFile(QStringLiteral(".."), support));
    EXPECT_FALSE(ElectronYmlUpdateReader::readUpdaterIdFile(QStringLiteral("a/b"), support));
}

TEST_F(ElectronReaderTest, PerApplicationHeaderRules)
{
    m_server.put(feedPath, fixture(QStringLiteral("latest-mac.yml")));
    // The feed is available and the count is taken first, so the failure below can be traced to
    // the missing id file and not to the server.
    const int before = m_server.requests(feedPath);
    const auto evernote = read(makeNotes(QStringLiteral("com.evernote.Evernote")));
    ASSERT_FALSE(evernote.ok());
    EXPECT_EQ(kindOf(evernote.error()), Kind::failedLoadData);
    EXPECT_EQ(m_server.requests(feedPath), before) << "no request without the staging id";

    KBElectronItem entry;
    // "@appver" is replaced by the installed version when the request is built, so version 1.2.3
    // sends "x-client: 1.2.3".
    entry.httpHeaders = {{QStringLiteral("x-client"), QStringLiteral("@appver")}};
    entry.ymlFileName = QStringLiteral("latest-mac.yml");
    m_kb->electronItems.insert(QStringLiteral("com.nordsec.nordpass"), entry);
    ASSERT_TRUE(updateFrom(read(makeNotes(QStringLiteral("com.nordsec.nordpass"), QStringLiteral("1.2.3")))));
    const auto nordpass = m_server.lastRequest(feedPath);
    // The installed version and the system version are both filled in, here 1.2.3 and 14.4.1.
    EXPECT_EQ(nordpass->headers.value("user-agent"), QByteArray("NordPass electron-builder (1.2.3 mac 14.4.1"));
    EXPECT_FALSE(nordpass->headers.contains("x-client")) << "the entry's fields are not applied for this application";

    // The same entry under another identifier does send its field. This shows that the case above
    // depends on the application and not on the entry.
    m_kb->electronItems.insert(QStringLiteral("com.example.headers"), entry);
    ASSERT_TRUE(updateFrom(read(makeNotes(QStringLiteral("com.example.headers"), QStringLiteral("1.2.3")))));
    EXPECT_EQ(m_server.lastRequest(feedPath)->headers.value("x-client"), QByteArray("1.2.3"));
}

TEST_F(ElectronReaderTest, KnowledgeBaseEntriesChooseTheFeed)
{
    m_server.put(QStringLiteral("/kb/1.0.0/x64/latest-mac.yml"), fixture(QStringLiteral("latest-mac.yml")));
    m_server.put(QStringLiteral("/notes/custom.yml"), fixture(QStringLiteral("latest-mac.yml")));
    m_server.put(feedPath, fixture(QStringLiteral("latest-mac.yml")));

    KBElectronItem skipped;
    skipped.skip = true;
    m_kb->electronItems.insert(QStringLiteral("com.example.skipped"), skipped);
    const auto skip = read(makeNotes(QStringLiteral("com.example.skipped")));
    ASSERT_FALSE(skip.ok());
    EXPECT_EQ(kindOf(skip.error()), Kind::skippedApp);
    // This has to come before the other reads, since the count covers all paths. A skipped
    // application must fail without touching the network, although its feed is being served.
    EXPECT_EQ(m_server.totalRequests(), 0);

    KBElectronItem folder;
    folder.url = QUrl(m_server.url(QStringLiteral("/kb")));
    // The parts are filled in and appended in order: /kb, then 1.0.0 for the installed version,
    // then x64 for an Intel Mac, then the default feed name.
    folder.urlComponents = {QStringLiteral("@appver"), QStringLiteral("@arch_electron")};
    m_kb->electronItems.insert(QStringLiteral("com.example.kbfolder"), folder);
    // The bundle has no configuration of its own, so the address can come only from the entry.
    const auto fromFolder = updateFrom(read(makeNotes(QStringLiteral("com.example.kbfolder"), QStringLiteral("1.0.0"), false)));
    ASSERT_TRUE(fromFolder);
    // The relative file name resolves against the folder the feed was loaded from, not against the
    // entry's bare /kb address.
    EXPECT_EQ(fromFolder->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/kb/1.0.0/x64/Notes-2.4.1-universal.dmg"))));

    KBElectronItem named;
    named.ymlFileName = QStringLiteral("custom.yml");
    named.feedURLParameters = {{QStringLiteral("v"), QStringLiteral("@appver")}, {QStringLiteral("skip"), QStringLiteral("x")}};
    // The order also acts as a filter: "skip" has a value but is not listed, and "missing" is
    // listed but has no value, so neither is sent.
    named.parametersOrder = {QStringLiteral("v"), QStringLiteral("missing")};
    m_kb->electronItems.insert(QStringLiteral("com.example.named"), named);
    // The version contains "&" and "=" on purpose. Left unencoded, it would split into v=1.0 and a
    // second parameter b=c.
    ASSERT_TRUE(updateFrom(read(makeNotes(QStringLiteral("com.example.named"), QStringLiteral("1.0&b=c")))));
    const auto withParameters = m_server.lastRequest(QStringLiteral("/notes/custom.yml"));
    ASSERT_TRUE(withParameters);
    EXPECT_EQ(withParameters->rawQuery, QStringLiteral("v=1.0%26b%3Dc")) << "the entry's parameters, encoded, and no noCache";

    KBElectronItem unordered = named;
    // Parameters are taken by way of the order, so clearing it drops them all even though their
    // values are still in the entry.
    unordered.parametersOrder.clear();
    m_kb->electronItems.insert(QStringLiteral("com.example.unordered"), unordered);
    ASSERT_TRUE(updateFrom(read(makeNotes(QStringLiteral("com.example.unordered")))));
    EXPECT_TRUE(m_server.lastRequest(QStringLiteral("/notes/custom.yml"))->rawQuery.isEmpty()) << "an empty order leaves the query as it was";
}

TEST_F(ElectronReaderTest, FailuresNameTheirCause)
{
    struct Row
    {
        const char *name;
        std::optional<QByteArray> feed;
        // Used only when there is a feed to serve. In the row without one, the server itself
        // answers for the missing path.
        int status;
        bool withConfig;
        Kind kind;
    };
    // Failing to fetch the feed and failing to understand it are separate kinds. The 500 row has a
    // valid body, so the status alone must cause the failure. The bytes ff and fe never occur in
    // UTF-8, and the last feed names a version but no file to download.
    const QList<Row> rows = {
        {"no configuration and no entry", QByteArray("version: 3.0\npath: a.zip\n"), 200, false, Kind::failedReadDownloadURLFromYMLFile},
        {"no feed on the server", std::nullopt, 404, true, Kind::failedLoadData},
        {"an error page", QByteArray("version: 3.0\npath: a.zip\n"), 500, true, Kind::failedLoadData},
        {"not UTF-8", QByteArray("version: 3.0\npath: \xff\xfe.zip\n"), 200, true, Kind::failedReadData},
        {"no file in the feed", QByteArray("version: 3.0\n"), 200, true, Kind::failedReadData},
    };
    int n = 0;
    for (const Row &row : rows) {
        if (row.feed)
            m_server.put(feedPath, *row.feed, row.status);
        else
            m_server.remove(feedPath);
        // Each row takes its own identifier so that no cached feed can hide the failure. The
        // installed 2.0 is older than the 3.0 in the feeds, so "already up to date" cannot be the
        // outcome.
        const auto result = read(makeNotes(QStringLiteral("com.example.fail%1").arg(++n), QStringLiteral("2.0"), row.withConfig));
        ASSERT_FALSE(result.ok()) << row.name;
        EXPECT_EQ(kindOf(result.error()), row.kind) << row.name;
    }
}

} // namespace
} // namespace purgo
