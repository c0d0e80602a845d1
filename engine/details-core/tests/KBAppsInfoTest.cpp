// The apps-info table and its updater against a local server: the manifest, the day between
// checks on a manual clock, the choice between the shipped and the downloaded copy, downloads
// that fail their signature or do not decode, and the table's own rules.
#include "engine/details-core/KBAppsInfoManager.h"

#include "engine/details-core/tests/LocalServer.h"
#include "engine/kb/store/DataDecompressor.h"
#include "engine/kb/store/RuleFileSignature.h"
#include "platform/Clock.h"
#include "tests/common/HostileXml.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace purgo::test {
namespace {

// ASSERT_* cannot be used in a function that returns a value, so a failed compression is only
// recorded here and the test goes on with an empty array.
QByteArray packed(const QByteArray &json)
{
    const std::optional<QByteArray> data = DataCompressor::compressData(json);
    EXPECT_TRUE(data.has_value());
    return data.value_or(QByteArray());
}

// The version is passed as text so that a test can announce forms such as "+5". The two-argument
// arg() fills both places in one pass, so a percent sign in the address is not taken for a place
// marker.
QByteArray manifest(const QString &version, const QString &url)
{
    return QStringLiteral("<?xml version=\"1.0\"?><apps_info><version>%1</version><url>%2</url></apps_info>")
        .arg(version, url)
        .toUtf8();
}

// The first two identifiers differ only in letter case and fall on one key, com.acme.notes. The
// first record has to win, so "Shipped notes." is the text that shows the shipped copy is in use,
// and "A second record." must not turn up.
const QByteArray ShippedJson = R"([{"bundleId":"com.acme.Notes","description":"Shipped notes."},
                                   {"bundleId":"COM.ACME.NOTES","description":"A second record."},
                                   {"bundleId":"com.acme.Timer","description":"Shipped timer."}])";
// Same identifier as in the shipped table but another text, so one look-up tells which of the two
// copies was loaded.
const QByteArray NewJson = R"([{"bundleId":"com.acme.Notes","description":"Downloaded notes."}])";

// Plays the program's installed state: a bundle with the shipped table, a support folder for
// downloads, stored defaults and a clock that moves only when told. A test simulates successive
// runs by calling newRun() repeatedly; the runs share the files, the defaults and the clock, while
// each gets its own manager and updater.
class KBAppsInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_bundlePath = m_dir.filePath(QStringLiteral("Purgo.app"));
        writeFile(m_bundlePath + QStringLiteral("/Contents/Info.plist"), "");
        writeFile(m_bundlePath + QStringLiteral("/Contents/Resources/apps_info.cer"), packed(ShippedJson));
        m_support = m_dir.filePath(QStringLiteral("Support"));
        // Each test makes its own key pair: publish() signs with the private half, and the updater
        // reads the public half from the file written here.
        const auto pair = RuleFileSignature::generateKeyPair();
        ASSERT_TRUE(pair.ok());
        m_privateKey = pair->privateKeyPem;
        m_publicKeyPath = m_dir.filePath(QStringLiteral("key.pem"));
        writeFile(m_publicKeyPath, RuleFileSignature::publicKeyPem(pair->publicKey));
        // The defaults live in the temporary folder, so the last check time and the downloaded
        // version pass from run to run within a test but not from one test to another.
        m_defaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("defaults.plist")));
        m_clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
    }
    void TearDown() override { m_clock->cancelAllTimers(); }

    KBCerUpdaterOptions options() const
    {
        KBCerUpdaterOptions options;
        options.defaults = m_defaults;
        options.clock = m_clock;
        // This function reads the fixture through its pointer, so managers made from these options
        // must not be used after the fixture is gone. The bundle function below holds its own copy
        // of the path.
        options.applicationSupportFolder = [this] { return std::optional<QString>(m_support); };
        const QString bundle = m_bundlePath;
        options.bundle = [bundle] { return platform::Bundle::atPath(bundle); };
        options.publicKeyPath = m_publicKeyPath;
        // A correct signature is not enough for a download to be kept: its data must also decode
        // to a table. Three of the rows in BadDownloadsAreNeverKept depend on this check.
        options.acceptDownload = [](const QByteArray &data) { return KBAppsInfoManager::tableFromFileData(data).ok(); };
        options.timeout = std::chrono::milliseconds(3000);
        // The local server speaks plain HTTP. Without this switch the updater sends it no request
        // at all, as PlainHttpIsRefusedWithoutTheTestSwitch shows.
        options.allowLoopbackHttp = true;
        return options;
    }
    std::shared_ptr<KBCerUpdater> updater() const
    {
        return std::make_shared<KBCerUpdater>(QUrl(m_server.url("/apps_info.xml")), KBAppsInfoManager::EmbededVersion,
                                              KBAppsInfoManager::CerName, options());
    }
    /// A manager as a new run of the program makes it.
    std::shared_ptr<KBAppsInfoManager> newRun() const { return KBAppsInfoManager::make(updater(), options()); }

    /// Publishes a data file (signed unless told otherwise) and a manifest naming it.
    void publish(const QString &version, const QByteArray &file, bool sign = true)
    {
        const QByteArray body = file;
        m_server.answer("/apps_info_new.cer", body);
        // For a wrong signature the body plus one byte is signed. The signature is then well
        // formed and made with the right key, but belongs to other data, so only verification can
        // tell.
        const platform::Result<QByteArray> signature = RuleFileSignature::sign(sign ? body : body + "x", m_privateKey);
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(signature.ok());
        // The signature is served at the data file's address with ".sig" added; the saved copy has
        // its signature beside it under the same ending.
        m_server.answer("/apps_info_new.cer.sig", *signature);
        m_server.answer("/apps_info.xml", manifest(version, m_server.url("/apps_info_new.cer")));
    }
    QString downloadedPath() const { return m_support + QStringLiteral("/apps_info.cer"); }
    static std::optional<QString> notes(const std::shared_ptr<KBAppsInfoManager> &manager)
    {
        return manager->descriptionForBundleId(QStringLiteral("com.acme.notes"));
    }

    // Members are destroyed in reverse order, so the server stops first and the folder is removed
    // last, after everything that has files in it.
    QTemporaryDir m_dir;
    QString m_bundlePath;
    QString m_support;
    QByteArray m_privateKey;
    QString m_publicKeyPath;
    platform::UserDefaultsPtr m_defaults;
    std::shared_ptr<platform::ManualClock> m_clock;
    LocalServer m_server;
};

TEST(KBCerManifestTest, ReadsTheFirstVersionAndUrl)
{
    struct Row
    {
        const char *name;
        QByteArray xml;
        // No value means that reading this manifest must fail.
        std::optional<qint64> version;
    };
    // A sign is allowed but blanks are not trimmed, and just direct children of the root count. In
    // "first of each" the later 9 and the relative address "x" must be ignored; taking the last of
    // each would give a wrong version and a refused address. The 20-digit number does not fit
    // qint64, whose largest value has 19 digits, and must fail rather than wrap.
    const Row rows[] = {
        {"plain", "<m><version>5</version><url>https://h.example/a.cer</url></m>", 5},
        {"plus sign", "<m><version>+7</version><url>https://h.example/a.cer</url></m>", 7},
        {"minus sign", "<m><version>-2</version><url>https://h.example/a.cer</url></m>", -2},
        {"first of each", "<m><version>3</version><x/><version>9</version><url>https://h.example/a.cer</url><url>x</url></m>", 3},
        {"a letter", "<m><version>5a</version><url>https://h.example/a.cer</url></m>", std::nullopt},
        {"blanks", "<m><version> 5</version><url>https://h.example/a.cer</url></m>", std::nullopt},
        {"empty version", "<m><version></version><url>https://h.example/a.cer</url></m>", std::nullopt},
        {"no version", "<m><url>https://h.example/a.cer</url></m>", std::nullopt},
        {"version nested deeper", "<m><v><version>5</version></v><url>https://h.example/a.cer</url></m>", std::nullopt},
        {"no url", "<m><version>5</version></m>", std::nullopt},
        {"relative url", "<m><version>5</version><url>a.cer</url></m>", std::nullopt},
        {"url not an address", "<m><version>5</version><url>ht tp://a b</url></m>", std::nullopt},
        {"too large a number", "<m><version>99999999999999999999</version><url>https://h.example/a.cer</url></m>", std::nullopt},
        {"not XML", "{\"version\":5}", std::nullopt},
        {"unclosed", "<m><version>5</version><url>https://h.example/a.cer</url>", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const platform::Result<KBCerUpdater::Manifest> manifest = KBCerUpdater::readManifest(row.xml);
        // This has to be an ASSERT: after a mismatch the lines below would read a version or a
        // manifest that is not there.
        ASSERT_EQ(manifest.ok(), row.version.has_value());
        if (manifest.ok()) {
            EXPECT_EQ(manifest->version, *row.version);
            EXPECT_EQ(manifest->cerDownlodURL, QUrl(QStringLiteral("https://h.example/a.cer")));
        } else {
            EXPECT_EQ(manifest.error().domain(), PromptInformationErrors::Domain);
        }
    }
}

// The manifest is read by the one strict XML reader: one it refuses announces nothing.
TEST(KBCerManifestTest, AManifestThatIsNotStrictlyWellFormedAnnouncesNothing)
{
    // The text under test sits in an element that is neither the version nor the address, so it
    // can make the document unreadable but cannot change what a readable one announces.
    const QByteArray valid = "<?xml version=\"1.0\"?><manifest><version>5</version><note>@TEXT@</note>"
                             "<url>https://h.example/a.cer</url></manifest>";
    // True means accepted with both values intact. A manifest that is accepted with other values
    // counts as not read, just like a refused one.
    test::expectReadsXmlStrictly(valid, [](const QByteArray &bytes) {
        const platform::Result<KBCerUpdater::Manifest> manifest = KBCerUpdater::readManifest(bytes);
        if (manifest.ok())
            return manifest->version == 5 && manifest->cerDownlodURL == QUrl(QStringLiteral("https://h.example/a.cer"));
        EXPECT_EQ(manifest.error().domain(), PromptInformationErrors::Domain);
        return false;
    });
}

// Each newRun() starts without a table, so the request counts show whether the stored check time
// alone keeps it from asking the server again.
TEST_F(KBAppsInfoTest, ChecksAtMostOnceADay)
{
    publish(QStringLiteral("4"), packed(NewJson)); // the shipped version: nothing to download
    const auto first = newRun();
    EXPECT_FALSE(notes(first)) << "nothing before a load";
    ASSERT_TRUE(first->ensureLoaded().ok());
    EXPECT_EQ(notes(first), QStringLiteral("Shipped notes."));
    EXPECT_EQ(m_server.requests("/apps_info.xml"), 1);
    EXPECT_EQ(m_server.requests("/apps_info_new.cer"), 0);
    // The manual clock has not moved since the load, so the stored time can be compared for
    // equality.
    EXPECT_EQ(first->updater()->lastCheckDate(), m_clock->now());

    // 86399 seconds is one second short of a day, so no check is due. The next second makes it
    // exactly 86400, and the check is made: the limit itself counts as a full day.
    m_clock->advance(86399 * 1000);
    ASSERT_TRUE(newRun()->ensureLoaded().ok());
    EXPECT_EQ(m_server.requests("/apps_info.xml"), 1);
    m_clock->advance(1000);
    ASSERT_TRUE(newRun()->ensureLoaded().ok());
    EXPECT_EQ(m_server.requests("/apps_info.xml"), 2);

    // A check time in the future (the clock was set back) waits for a day after it.
    m_defaults->set(QStringLiteral("apps_info:lastCheckDate"), m_clock->now().addSecs(3600));
    // The stored time lies 3600 seconds ahead, so after this step just 82800 seconds have passed
    // since it and the count stays at 2. The 3600 seconds added below complete the day.
    m_clock->advance(86400 * 1000);
    ASSERT_TRUE(newRun()->ensureLoaded().ok());
    EXPECT_EQ(m_server.requests("/apps_info.xml"), 2);
    m_clock->advance(3600 * 1000);
    ASSERT_TRUE(newRun()->ensureLoaded().ok());
    EXPECT_EQ(m_server.requests("/apps_info.xml"), 3);
}

TEST_F(KBAppsInfoTest, HigherVersionIsDownloadedVerifiedAndPreferred)
{
    // Version 5 is above the shipped 4, which is what triggers the download; the plus sign must
    // not get in the way.
    publish(QStringLiteral("+5"), packed(NewJson));
    const auto manager = newRun();
    ASSERT_TRUE(manager->ensureLoaded().ok());
    EXPECT_EQ(notes(manager), QStringLiteral("Downloaded notes."));
    EXPECT_EQ(manager->updater()->downloadedVerision(), 5);
    EXPECT_TRUE(QFile::exists(downloadedPath()));
    // The signature has to stay beside the data, because a saved copy is verified again when a
    // later run loads it.
    EXPECT_TRUE(QFile::exists(downloadedPath() + QStringLiteral(".sig")));

    // The same day, a manifest that is no manifest: no check is even made, the download is used.
    m_server.answer("/apps_info.xml", QByteArray("<m><version>x</version></m>"));
    const auto sameDay = newRun();
    ASSERT_TRUE(sameDay->ensureLoaded().ok());
    EXPECT_EQ(notes(sameDay), QStringLiteral("Downloaded notes."));
    EXPECT_EQ(m_server.requests("/apps_info.xml"), 1);

    // The next day the bad manifest fails the check: that run takes the shipped copy, and the
    // run after it, within the day, the download again.
    m_clock->advance(86400 * 1000);
    const auto failedCheck = newRun();
    ASSERT_TRUE(failedCheck->ensureLoaded().ok());
    EXPECT_EQ(notes(failedCheck), QStringLiteral("Shipped notes."));
    // The failed check still counts as the day's check. If this run asked again, it would meet the
    // same bad manifest and end up with the shipped copy too.
    const auto later = newRun();
    ASSERT_TRUE(later->ensureLoaded().ok());
    EXPECT_EQ(notes(later), QStringLiteral("Downloaded notes."));
    EXPECT_EQ(m_server.requests("/apps_info_new.cer"), 1);

    // A version equal to the download's is not fetched again.
    m_clock->advance(86400 * 1000);
    // This also puts a readable manifest back, so the unchanged count below comes from comparing 5
    // with 5 and not from another failed check.
    publish(QStringLiteral("5"), packed(NewJson));
    ASSERT_TRUE(newRun()->ensureLoaded().ok());
    EXPECT_EQ(m_server.requests("/apps_info_new.cer"), 1);
}

TEST_F(KBAppsInfoTest, BadDownloadsAreNeverKept)
{
    struct Row
    {
        const char *name;
        QByteArray file;
        bool signedRight;
    };
    // The first row holds a good table and can fail by its signature alone. The other three are
    // signed correctly and must be stopped by decoding: no packed data, an object instead of an
    // array, and a record that lacks its description.
    const Row rows[] = {
        {"tampered", packed(NewJson), false},
        {"undecodable", QByteArray("plain bytes, not the data format"), true},
        {"not a table", packed(R"({"bundleId":"x"})"), true},
        {"record without description", packed(R"([{"bundleId":"x"}])"), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Without a new day the second and later rows would make no check, download nothing and
        // pass without testing anything.
        m_clock->advance(86400 * 1000);
        publish(QStringLiteral("6"), row.file, row.signedRight);
        const auto manager = newRun();
        ASSERT_TRUE(manager->ensureLoaded().ok());
        EXPECT_EQ(notes(manager), QStringLiteral("Shipped notes."));
        // The refused version must not be remembered. Every row announces 6, so a stored 6 would
        // make the following rows look up to date and skip their downloads.
        EXPECT_EQ(manager->updater()->downloadedVerision(), 0);
        EXPECT_FALSE(QFile::exists(downloadedPath()));
    }
}

TEST_F(KBAppsInfoTest, DownloadedCopyThatNoLongerVerifiesIsDeleted)
{
    publish(QStringLiteral("5"), packed(NewJson));
    ASSERT_TRUE(newRun()->ensureLoaded().ok());
    ASSERT_TRUE(QFile::exists(downloadedPath()));

    // The replacement decodes well, but the signature beside it still belongs to the first
    // download, so only verifying again at load can reject it.
    writeFile(downloadedPath(), packed(R"([{"bundleId":"com.acme.Notes","description":"Swapped."}])"));
    const auto manager = newRun(); // within the day: no check, the download is chosen
    ASSERT_TRUE(manager->ensureLoaded().ok());
    EXPECT_EQ(notes(manager), QStringLiteral("Shipped notes."));
    EXPECT_FALSE(QFile::exists(downloadedPath()));
    // The remembered version is reset together with the file, so the defaults do not claim a copy
    // that is gone.
    EXPECT_EQ(manager->updater()->downloadedVerision(), 0);
}

TEST_F(KBAppsInfoTest, TableRules)
{
    // Letter case: the first record wins; look-ups lower-case, prompt information does not.
    const auto manager = newRun();
    // No manifest was published in this test, so the server answers 404, the check fails and the
    // shipped copy is loaded.
    ASSERT_TRUE(manager->ensureLoaded().ok());
    EXPECT_EQ(manager->descriptionForBundleId(QStringLiteral("COM.Acme.NOTES")), QStringLiteral("Shipped notes."));
    const platform::Result<PromptInfo> info = manager->promptInfo(QStringLiteral("com.acme.timer"));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(*info, (PromptInfo{{PromptInformationType::kbDescription, QStringLiteral("Shipped timer.")}}));
    // The shipped record is spelled exactly like this, yet nothing is found: keys are stored in
    // lower case and promptInfo() compares the identifier as given. An unknown identifier gives an
    // empty result, not an error.
    EXPECT_TRUE(manager->promptInfo(QStringLiteral("com.acme.Timer"))->empty());
    EXPECT_TRUE(manager->promptInfo(QStringLiteral("com.unknown"))->empty());
    EXPECT_EQ(manager->loadCount(), 1);

    // An empty table loads again at the next call; no shipped copy at all is an error.
    writeFile(m_bundlePath + QStringLiteral("/Contents/Resources/apps_info.cer"), packed("[]"));
    const auto empty = newRun();
    ASSERT_TRUE(empty->ensureLoaded().ok());
    ASSERT_TRUE(empty->ensureLoaded().ok());
    EXPECT_EQ(empty->loadCount(), 2);
    EXPECT_FALSE(empty->isLoaded());
    // There is no downloaded copy either, so this run has nothing to fall back on.
    ASSERT_TRUE(QFile::remove(m_bundlePath + QStringLiteral("/Contents/Resources/apps_info.cer")));
    const platform::Result<void> missing = newRun()->ensureLoaded();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code(), int(PromptInformationError::fileNotFound));
}

TEST_F(KBAppsInfoTest, LookupsOfEscapedNonAsciiAndUnusualRecords)
{
    // Identifiers and descriptions with escapes or non-ASCII letters, letter-case twins written
    // both plainly and escaped (the first record still wins), and a record with a nested member
    // (read by the full JSON reader).
    const QByteArray usual = R"([{"bundleId":"com.\u0041cme.Escaped","description":"caf\u00e9 \"quoted\""},
        {"bundleId":"com.acme.escaped","description":"Second, loses."},
        {"bundleId":"COM.ÄCME.UMLAUT","description":"Ümlaut."},
        {"bundleId":"com.äcme.umlaut","description":"Loses too."},
        {"bundleId":"com.acme.First","description":"First.","rank":3},
        {"bundleId":"com.\u0061cme.first","description":"Loses as well."}])";
    const QByteArray nested = R"([{"bundleId":"com.acme.Nested","description":"Nested.","tags":["a"]}])";
    // Two of the identifiers are com.acme.first with its last letter missing or with a dot added;
    // they must find nothing, so a look-up may not match on a common beginning.
    const struct
    {
        QByteArray json;
        QString identifier;
        std::optional<QString> description;
    } cases[] = {
        {usual, QStringLiteral("COM.ACME.ESCAPED"), QStringLiteral("caf\u00e9 \"quoted\"")},
        {usual, QStringLiteral("com.äcme.umlaut"), QStringLiteral("Ümlaut.")},
        {usual, QStringLiteral("COM.ÄCME.UMLAUT"), QStringLiteral("Ümlaut.")},
        {usual, QStringLiteral("com.acme.first"), QStringLiteral("First.")},
        {usual, QStringLiteral("com.acme.firs"), std::nullopt},
        {usual, QStringLiteral("com.acme.first."), std::nullopt},
        {nested, QStringLiteral("com.acme.nested"), QStringLiteral("Nested.")},
        {nested, QStringLiteral("com.acme.other"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identifier.toStdString());
        // Each case replaces the shipped copy and needs a new manager, since one that has loaded a
        // table keeps it.
        writeFile(m_bundlePath + QStringLiteral("/Contents/Resources/apps_info.cer"), packed(c.json));
        const auto manager = newRun();
        ASSERT_TRUE(manager->ensureLoaded().ok());
        EXPECT_EQ(manager->descriptionForBundleId(c.identifier), c.description);
        // The same document also goes through decodeTable(), and both ways must give the same
        // answer. Its keys are in lower case, so the identifier is lowered here by hand, Ä
        // included.
        const platform::Result<AppsInfoTable> table = KBAppsInfoManager::decodeTable(c.json);
        ASSERT_TRUE(table.ok());
        const auto it = table->constFind(c.identifier.toLower());
        EXPECT_EQ(it == table->constEnd() ? std::nullopt : std::optional<QString>(it->description), c.description);
    }
}

TEST_F(KBAppsInfoTest, ConcurrentCallersShareOneLoad)
{
    // Version 4 is not above the shipped one, so the address in this manifest is never requested.
    m_server.answer("/apps_info.xml", LocalServer::Answer{200, manifest(QStringLiteral("4"), QStringLiteral("https://h/x")).toStdString(), false});
    const auto manager = newRun();
    std::vector<std::thread> callers;
    // Atomic because twelve threads may add to it at the same time.
    std::atomic_int succeeded{0};
    for (int i = 0; i < 12; ++i)
        callers.emplace_back([&] {
            if (manager->ensureLoaded().ok())
                ++succeeded;
        });
    for (std::thread &caller : callers)
        caller.join();
    EXPECT_EQ(succeeded.load(), 12);
    EXPECT_EQ(manager->loadCount(), 1);
    EXPECT_EQ(m_server.requests("/apps_info.xml"), 1);
}

TEST_F(KBAppsInfoTest, PlainHttpIsRefusedWithoutTheTestSwitch)
{
    // The announced version is higher, signed and decodable, so the refused plain HTTP address is
    // the sole reason for ending up with the shipped copy.
    publish(QStringLiteral("5"), packed(NewJson));
    KBCerUpdaterOptions plain = options();
    plain.allowLoopbackHttp = false;
    const auto manager = KBAppsInfoManager::make(
        std::make_shared<KBCerUpdater>(QUrl(m_server.url("/apps_info.xml")), 4, QStringLiteral("apps_info"), plain), plain);
    ASSERT_TRUE(manager->ensureLoaded().ok());
    EXPECT_EQ(notes(manager), QStringLiteral("Shipped notes."));
    // Not even the manifest was asked for: the address is refused before a request goes out.
    EXPECT_EQ(m_server.totalRequests(), 0);
}

// Works on the real files instead of the fixture's, so the application bundle must have been built
// before this test runs.
TEST(KBAppsInfoShippedTableTest, ShippedTableDecodes)
{
    const QByteArray json = readFile(QStringLiteral(PURGO_SOURCE_DIR "/resources/apps-info/apps_info.json"));
    const platform::Result<AppsInfoTable> table = KBAppsInfoManager::decodeTable(json);
    ASSERT_TRUE(table.ok());
    EXPECT_TRUE(table->contains(QStringLiteral("com.acme.notes")));
    const QByteArray packedFile = readFile(QStringLiteral(PURGO_BINARY_DIR "/Purgo.app/Contents/Resources/apps_info.cer"));
    const platform::Result<AppsInfoTable> shipped = KBAppsInfoManager::tableFromFileData(packedFile);
    ASSERT_TRUE(shipped.ok());
    // Equal sizes show that packing the source table into the bundle neither lost nor added a
    // record.
    EXPECT_EQ(shipped->size(), table->size());
}

} // namespace
} // namespace purgo::test
