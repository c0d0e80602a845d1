// The Homebrew cask reader: the version split, the variant choice and the download markers as
// tables, the system bounds, the digest of real cask documents, and whole reads against the local
// server with the three-hour cache on an injected clock.
#include "engine/updates-discovery/readers/BrewUpdateReader.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "platform/Clock.h"
#include "tests/common/TestSupport.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using Variation = BrewUpdateReader::BrewUpdateVariation;
using test::kindOf;

// The table tests pass literal JSON through this helper to the reader's static functions; text
// that is not a JSON object becomes an empty map. The fixture tests put a cask document on the
// local server, tie a bundle to its token through m_tokens or a knowledge base item, and run a
// whole read. Each read uses a new reader, so the request counts show what is kept between
// readers. Kept documents age by m_clock, which moves when a test advances it.
QVariantMap json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).toVariant().toMap();
}

// The split depends on the installed version and build as well as on the cask's text, so the same
// text can split differently: 3.1.0014 gives build 0014, or the whole text as build when builds
// are compared.
TEST(CaskVersion, SplitsAsOneTable)
{
    struct Case
    {
        const char *identifier;
        const char *cask;
        const char *installedVersion;
        const char *installedBuild;
        // Set when the application is compared by build, which needs a full build text on the
        // cask's side.
        bool useBuild;
        const char *version;
        const char *build; // null: none
    };
    // A comma wins over a hyphen, and a hyphen over an underscore. For "2.1-rc2,123" the comma
    // gives "2.1-rc2" and "123", and the candidate suffix is then cut because the installed 2.0
    // has none. Pieces after the second are dropped, as in "4.2,100,abc". "456" equals the
    // installed build 4.5.6 without its dots, so the installed pair comes back, with the "v" of
    // v1.2.3 removed; "2024" matches neither installed text and stays.
    const Case cases[] = {
        {"", "1.2.3,456", "1.2.3", "456", false, "1.2.3", "456"},
        // Separators in their order of preference, whatever their place.
        {"", "2.1-rc2", "2.0", "", false, "2.1", "rc2"},
        {"", "2.1-rc2,123", "2.0", "", false, "2.1", "123"},
        {"", "1.0-beta_2", "1.0", "", false, "1.0", "beta_2"},
        {"", "4.2+7", "4.0", "", false, "4.2", "7"},
        {"", "4.2,100,abc", "4.0", "", false, "4.2", "100"},
        // Two pieces, and the installed version splits the same way: the whole text.
        {"", "1.0_7", "1.0_6", "", false, "1.0_7", nullptr},
        // One piece without a dot that names the installed application itself.
        {"", "456", "v1.2.3", "4.5.6", false, "1.2.3", "4.5.6"},
        {"", "123", "1.2.3", "9", false, "1.2.3", "9"},
        {"", "2024", "1.0", "7", false, "2024", nullptr},
        // Release candidates: cut unless the installed one is a candidate too.
        {"", "2.1-rc3,9", "2.1-rc2", "", false, "2.1-rc3", "9"},
        {"", "3.0-RC1,5", "2.0", "", false, "3.0", "5"},
        // Dot counts.
        {"", "5.1.2.1234", "5.1", "9", false, "5.1", nullptr},
        {"", "5.1.2.1234", "5.1", "2.1234", false, "5.1", "2.1234"},
        {"", "3.1.0014", "3.0", "", false, "3.1", "0014"},
        {"", "1.2.3", "1.2", "", false, "1.2.3", nullptr},
        {"", "3.1.0014", "3.0", "", true, "3.1", "3.1.0014"},
        {"", "1.2", "1.2.3", "", false, "1.2", nullptr},
        // Per-application rules.
        {"tv.parsec.www", "150-91c", "150.90", "", false, "150.91", nullptr},
        {"com.microsoft.OneDrive", "25.100.0526.0002", "25.090", "", false, "25100.0526", "25100.0526.0002"},
        {"com.microsoft.OneDrive-mac", "25", "24", "", false, "25", "25"},
        {"com.microsoft.onedrive", "25.100.0526.0002", "25.100.0526.0002", "", false, "25.100.0526.0002", nullptr},
    };
    for (const Case &c : cases) {
        // Arguments are the identifier, the cask's text, the installed version and build, and the
        // comparison mode; the identifier matters just for the per-application rows.
        const auto split = BrewUpdateReader::splitCaskVersion(QString::fromLatin1(c.identifier), QString::fromLatin1(c.cask),
                                                              QString::fromLatin1(c.installedVersion), QString::fromLatin1(c.installedBuild), c.useBuild);
        EXPECT_EQ(split.version, QString::fromLatin1(c.version)) << c.cask << " against " << c.installedVersion;
        // No build is a separate answer from an empty one, so null in the table becomes nullopt
        // here.
        EXPECT_EQ(split.build, c.build ? std::optional<QString>(QString::fromLatin1(c.build)) : std::nullopt)
            << c.cask << " against " << c.installedVersion;
    }
}

TEST(CaskVariants, ChoiceBySystemAndProcessor)
{
    // The gaps are deliberate: big_sur has no arm64 partner, arm64_sequoia has a version but no
    // address, and there is no entry for system 13. Each address repeats its key, so the address
    // found reveals the entry chosen.
    const QVariantMap document = json(R"({"variations":{
        "big_sur":{"url":"https://h/big_sur.zip"},
        "arm64_sonoma":{"url":"https://h/arm64_sonoma.zip","version":"2.0"},
        "sonoma":{"url":"https://h/sonoma.zip"},
        "arm64_sequoia":{"version":"3.0"},
        "sequoia":{"url":"https://h/sequoia.zip"},
        "arm64_tahoe":{"url":"https://h/arm64_tahoe.zip"},
        "tahoe":{"url":"https://h/tahoe.zip"},
        "catalina":{"url":"https://h/catalina.zip"}}})");
    struct Case
    {
        const char *system;
        bool arm;
        const char *file; // null: no variant
        // Describes the chosen entry, not the machine: system 11.7.1 on Apple silicon falls back
        // to big_sur and expects false.
        bool isArm;
    };
    // System 13.6 finds nothing even though entries for older and newer systems exist, so a
    // neighbour is not borrowed. Above the newest known codename the rule differs: 27.0 still gets
    // tahoe. For 10.15.7 the second number takes part in the choice, and an empty system version
    // matches nothing.
    const Case cases[] = {
        {"11.7.1", true, "big_sur", false},
        {"14.5", true, "arm64_sonoma", true},
        {"14.5", false, "sonoma", false},
        // An arm64 variant without a valid address does not exist.
        {"15.1", true, "sequoia", false},
        // A system that reports 16 is 26; a newer one uses the newest codename.
        {"16.0", true, "arm64_tahoe", true},
        {"26.1", false, "tahoe", false},
        {"27.0", false, "tahoe", false},
        {"10.15.7", false, "catalina", false},
        {"13.6", true, nullptr, false},
        {"10.9", false, nullptr, false},
        {"", true, nullptr, false},
    };
    for (const Case &c : cases) {
        const auto variation = BrewUpdateReader::variationFor(document, QString::fromLatin1(c.system), c.arm);
        if (!c.file) {
            EXPECT_EQ(variation, std::nullopt) << c.system;
            continue;
        }
        ASSERT_TRUE(variation) << c.system;
        EXPECT_EQ(variation->url, QUrl(QStringLiteral("https://h/%1.zip").arg(QLatin1String(c.file)))) << c.system;
        EXPECT_EQ(variation->isArmArch, c.isArm) << c.system;
    }
    // The variant's own version travels with it; later it can replace the version of the document.
    EXPECT_EQ(BrewUpdateReader::variationFor(document, QStringLiteral("14.5"), true)->version, QStringLiteral("2.0"));
    // Variations of another form, or none at all.
    for (const char *other : {R"({"variations":{"sonoma":"https://h/x.zip"}})", R"({"variations":[]})", R"({"variations":{}})", "{}"})
        EXPECT_EQ(BrewUpdateReader::variationFor(json(other), QStringLiteral("14.5"), false), std::nullopt) << other;
}

TEST(CaskVariants, DownloadAddressAcceptedForThisProcessor)
{
    // An Intel and an arm64 variant, each with and without a version of its own, because a version
    // of its own changes which processor may take the top-level address.
    const Variation intel{QUrl(QStringLiteral("https://h/i.zip")), false, std::nullopt};
    const Variation arm{QUrl(QStringLiteral("https://h/a.zip")), true, std::nullopt};
    const Variation intelVersioned{QUrl(QStringLiteral("https://h/i.zip")), false, QStringLiteral("2.0")};
    const Variation armVersioned{QUrl(QStringLiteral("https://h/a.zip")), true, QStringLiteral("2.0")};
    struct Case
    {
        const char *address;
        std::optional<Variation> variation;
        // The processor of the asking Mac. Together with the variant it decides whether the
        // address may be used.
        bool appleSilicon;
        bool accepted;
    };
    // Markers are found in any letter case and anywhere in the address, including the folder and
    // the query, as in "dl?cpu=arm". "arm" has to stand apart, so "charming.dmg" passes on Intel.
    // On Apple silicon a marker is no obstacle, and an address without one is accepted too.
    const Case cases[] = {
        {"https://h/App-universal-arm64.dmg", std::nullopt, false, false},
        {"https://h/App.dmg", std::nullopt, false, true},
        {"https://h/App.dmg", std::nullopt, true, true},
        {"https://h/App-universal-arm64.dmg", std::nullopt, true, true},
        {"https://h/App-AARCH64.dmg", std::nullopt, false, false},
        {"https://h/arm/App.dmg", std::nullopt, false, false},
        {"https://h/App.arm.dmg", std::nullopt, false, false},
        {"https://h/App_arm_x.dmg", std::nullopt, false, false},
        {"https://h/dl?cpu=arm", std::nullopt, false, false},
        {"https://h/App-arm.dmg", std::nullopt, false, false},
        {"https://h/Apple-Chip/App.dmg", std::nullopt, false, false},
        {"https://h/App-Silicon.dmg", std::nullopt, false, false},
        {"https://h/charming.dmg", std::nullopt, false, true},
        // A marker with an Intel variant of the system is accepted; with an arm64 one it is not.
        {"https://h/App-arm64.dmg", intel, false, true},
        {"https://h/App-arm64.dmg", arm, false, false},
        // A variant with its own version: only on its own processor.
        {"https://h/App.dmg", armVersioned, true, true},
        {"https://h/App.dmg", armVersioned, false, false},
        {"https://h/App.dmg", intelVersioned, true, false},
        {"https://h/App.dmg", intelVersioned, false, true},
    };
    for (const Case &c : cases) {
        const QUrl address(QString::fromLatin1(c.address));
        const auto accepted = BrewUpdateReader::acceptedURLFor(address, c.variation, c.appleSilicon);
        // An accepted address comes back unchanged; the variant influences the decision but its
        // own address is not returned.
        EXPECT_EQ(accepted, c.accepted ? std::optional<QUrl>(address) : std::nullopt) << c.address << " arm " << c.appleSilicon;
    }
}

TEST(CaskDigest, OnlySixtyFourHexadecimalDigits)
{
    // A SHA-256 digest has 32 bytes, which makes 64 hexadecimal digits.
    const QByteArray hex("67cdb8a02803ef37fdbf7e0be205863172e41a561ca446cd84f0d7ab35a99d94");
    const auto digest = BrewUpdateReader::caskDigest(json(R"({"sha256":")" + hex + R"("})"));
    ASSERT_TRUE(digest);
    EXPECT_EQ(digest->algorithm, QStringLiteral("sha256"));
    EXPECT_EQ(digest->expected, QByteArray::fromHex(hex));
    // Upper-case digits decode to the same bytes, so the letter case of the document does not
    // matter.
    EXPECT_EQ(BrewUpdateReader::caskDigest(json(R"({"sha256":")" + hex.toUpper() + R"("})"))->expected, QByteArray::fromHex(hex));
    // The texts are a word, 63 digits, 65 digits and 64 characters ending in "g"; then come a
    // number and a missing member. QByteArray::fromHex skips invalid characters instead of
    // failing, so the text must be checked before it is decoded, or a damaged digest would turn
    // into a shorter one.
    for (const QByteArray &other : {QByteArray(R"({"sha256":"no_check"})"), QByteArray(R"({"sha256":")" + hex.left(63) + R"("})"),
                                    QByteArray(R"({"sha256":")" + hex + R"(0"})"), QByteArray(R"({"sha256":")" + hex.left(63) + R"(g"})"),
                                    QByteArray(R"({"sha256":7})"), QByteArray("{}")})
        EXPECT_EQ(BrewUpdateReader::caskDigest(json(other)), std::nullopt) << other.constData();
}

TEST(CaskDigest, RealCaskDocumentsCarryTheirDigestIntoTheCachedForm)
{
    PURGO_REQUIRE_SAMPLES();
    const QDir samples(test::samplesDir() + QStringLiteral("/homebrew"));
    int read = 0;
    for (const QString &name : samples.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const auto document = BaseLatestUpdateFetcher::decodeJsonDictionary(test::readFile(samples.filePath(name)), false);
        ASSERT_TRUE(document.ok()) << name.toStdString();
        const auto text = document->value(QStringLiteral("sha256")).toString();
        // Other documents may lie among the samples; those without a version are passed over and
        // not counted.
        if (!document->contains(QStringLiteral("version")))
            continue; // a receipt, not a cask
        ++read;
        const auto digest = BrewUpdateReader::caskDigest(*document);
        ASSERT_TRUE(digest) << name.toStdString();
        // toHex writes lower-case digits, so the document's text is lowered before the comparison.
        EXPECT_EQ(digest->expected.toHex(), text.toLower().toLatin1()) << name.toStdString();
        // The stripped copy a later read finds gives the same digest.
        const QVariantMap cached = BrewUpdateReader::cachedForm(*document);
        EXPECT_EQ(BrewUpdateReader::caskDigest(cached), digest) << name.toStdString();
        // The cached form leaves out the artifacts but must keep the address and the digest, since
        // a later read builds its update from this copy alone.
        EXPECT_FALSE(cached.contains(QStringLiteral("artifacts"))) << name.toStdString();
        EXPECT_EQ(cached.value(QStringLiteral("url")), document->value(QStringLiteral("url"))) << name.toStdString();
    }
    // Without this check, a folder that holds no cask would let the test pass without having
    // compared anything.
    EXPECT_GE(read, 1);
}

// ---------------------------------------------------------------------------------------------
// Whole reads

class BrewReaderTest : public test::ReaderFixture
{
protected:
    void SetUp() override
    {
        ReaderFixture::SetUp();
        // Redirects cask requests to the local server; this needs the base class set up first, as
        // the server belongs to it.
        setHost(VendorEndpoints::homebrewCasks, m_server.origin());
        // System 14.5 is the reference for the tests below: its codename is sonoma, and the bounds
        // of the casks are measured against it.
        setSystemVersion(QStringLiteral("14.5"));
        // Stands in for the lookup of installed casks. The lambda reads m_tokens at each call, so
        // a test may add or clear tokens between reads; a path without an entry counts as not
        // installed with Homebrew.
        BrewUpdateReader::setLocalTokenSourceForTesting([this](const QString &path) {
            return m_tokens.contains(path) ? std::optional<QString>(m_tokens.value(path)) : std::nullopt;
        });
    }
    void TearDown() override
    {
        // The lambda captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        BrewUpdateReader::setLocalTokenSourceForTesting(nullptr);
        ReaderFixture::TearDown();
    }

    /// A cask document offering `version` with a download on the local server.
    QByteArray cask(const QString &version, const QString &extra = QString()) const
    {
        // `extra` is raw JSON placed before the closing brace, so it has to begin with a comma;
        // when empty, the document stays valid. One call of arg with four texts replaces the
        // markers in a single pass, so a percent sign inside an argument is not taken for a
        // marker.
        return QStringLiteral(R"({"token":"x","version":"%1","url":"%2","sha256":"%3","artifacts":[{"app":["X.app"]}]%4})")
            .arg(version, m_server.url(QStringLiteral("/dl/App.zip")), QString::fromLatin1(kHex), extra)
            .toUtf8();
    }

    platform::Result<UpdaterItemPtr> read(const QString &app)
    {
        auto fields = BaseUpdateReader::fieldsFor(platform::Bundle::atPath(app));
        EXPECT_TRUE(fields.ok());
        // The reader is new for each read but shares the fixture's clock, so anything a second
        // read finds was kept outside the reader object.
        BrewUpdateReader reader(fields.value(), m_clock);
        return reader.read();
    }

    // Null stands for a failed read, for a read without an update and for an item of another type;
    // callers therefore assert the pointer before using it.
    static std::shared_ptr<ApplicationUpdate> updateOf(const platform::Result<UpdaterItemPtr> &result)
    {
        // The error is touched only when the read failed, because a successful result has none to
        // describe.
        EXPECT_TRUE(result.ok()) << (result.ok() ? std::string() : result.error().toString().toStdString());
        return result.ok() ? std::dynamic_pointer_cast<ApplicationUpdate>(result.value()) : nullptr;
    }

    static constexpr const char *kHex = "67cdb8a02803ef37fdbf7e0be205863172e41a561ca446cd84f0d7ab35a99d94";
    QHash<QString, QString> m_tokens;
    // Starts at the present time and then stands still until a test advances it, in milliseconds.
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>(QDateTime::currentDateTimeUtc());
};

TEST_F(BrewReaderTest, SystemBoundsOfTheCask)
{
    struct Case
    {
        const char *document;
        bool supported;
    };
    // Measured against 14.5, a bound "14" is met and "15" is not. A second entry in the ">=" list
    // does not help: with "15" and "12" the cask stays unsupported. For "==" one match is enough,
    // so "13" and "14" pass. The two kinds of bound are independent, so an empty ">=" list does
    // not cancel an exact "15".
    const Case cases[] = {
        {"{}", true},
        {R"({"depends_on":{}})", true},
        {R"({"depends_on":{"macos":{">=":["14"]}}})", true},
        {R"({"depends_on":{"macos":{">=":["15"]}}})", false},
        {R"({"depends_on":{"macos":{">=":["15","12"]}}})", false},
        {R"({"depends_on":{"macos":{">=":[""]}}})", true},
        {R"({"depends_on":{"macos":{"==":["13","14"]}}})", true},
        {R"({"depends_on":{"macos":{"==":["12","13"]}}})", false},
        {R"({"depends_on":{"macos":{"==":["15"]}}})", false},
        // An empty exact list is no requirement.
        {R"({"depends_on":{"macos":{"==":[]}}})", true},
        {R"({"depends_on":{"macos":{">=":[],"==":["15"]}}})", false},
        // Lists of another form are no requirement.
        {R"({"depends_on":{"macos":{">=":[15]}}})", true},
        {R"({"depends_on":{"macos":">= 15"}})", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BrewUpdateReader::isSupportedOnThisMacOS(json(c.document)), c.supported) << c.document;
}

TEST_F(BrewReaderTest, InstalledWithHomebrewReadsOnceInThreeHours)
{
    const QString app = makeApp(QStringLiteral("Caffeine.app"), QStringLiteral("com.example.caffeine"), QStringLiteral("1.0"), QStringLiteral("10"));
    // The token, not the bundle identifier, names the document to ask for, and it also makes the
    // update a Homebrew one.
    m_tokens.insert(app, QStringLiteral("caffeine"));
    const QString document = QStringLiteral("/api/cask/caffeine.json");
    m_server.put(document, cask(QStringLiteral("1.2.3")), 200, "application/json");
    // The size of the update comes from these response fields, as the cask document itself carries
    // none.
    m_server.setHeadFields(QStringLiteral("/dl/App.zip"), {{"Content-Type", "application/zip"}, {"Content-Length", "5000"}});

    // The same checks run after a fresh read and after a cached one, so what is kept must carry as
    // much as the server's answer, including size and digest.
    const auto check = [&](const std::shared_ptr<ApplicationUpdate> &update) {
        ASSERT_TRUE(update);
        EXPECT_EQ(update->type(), UpdaterItemType::homebrew);
        EXPECT_EQ(update->updateVersion(), QStringLiteral("1.2.3"));
        EXPECT_EQ(update->updateSize(), 5000u);
        EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/dl/App.zip"))));
        EXPECT_TRUE(update->canBeUpdated());
        ASSERT_TRUE(update->downloadDigest());
        EXPECT_EQ(update->downloadDigest()->expected, QByteArray::fromHex(kHex));
    };
    check(updateOf(read(app)));
    EXPECT_EQ(m_server.requests(document), 1);
    EXPECT_EQ(m_server.requests(QStringLiteral("/dl/App.zip")), 1);

    // Within three hours: neither the document nor the size is asked again.
    m_clock->advance(2 * 3600 * 1000);
    check(updateOf(read(app)));
    EXPECT_EQ(m_server.requests(document), 1);
    EXPECT_EQ(m_server.requests(QStringLiteral("/dl/App.zip")), 1);

    // With the two hours before, this makes three hours and one second, just past the limit, so
    // the document is asked for a second time.
    m_clock->advance(3600 * 1000 + 1000);
    check(updateOf(read(app)));
    EXPECT_EQ(m_server.requests(document), 2);
}

TEST_F(BrewReaderTest, RealCaskDocumentGivesItsDigestThroughTheReadAndTheCache)
{
    PURGO_REQUIRE_SAMPLES();
    auto document = BaseLatestUpdateFetcher::decodeJsonDictionary(test::readFile(test::samplesDir() + QStringLiteral("/homebrew/caffeine.json")), false);
    ASSERT_TRUE(document.ok());
    const QString sha = document->value(QStringLiteral("sha256")).toString();
    // The sample's download address is not ours to ask: the local server stands in for it.
    document->insert(QStringLiteral("url"), m_server.url(QStringLiteral("/dl/caffeine.zip")));
    m_server.put(QStringLiteral("/api/cask/caffeine.json"), QJsonDocument::fromVariant(*document).toJson(), 200, "application/json");
    const QString app = makeApp(QStringLiteral("Caffeine.app"), QStringLiteral("org.example.caffeine"), QStringLiteral("1.0"), QStringLiteral("1"));
    m_tokens.insert(app, QStringLiteral("caffeine"));
    // The first round reads from the server and the second from the cache; the count after the
    // loop proves it, and the digest must be equal in both.
    for (int round = 0; round < 2; ++round) {
        const auto update = updateOf(read(app));
        ASSERT_TRUE(update);
        EXPECT_EQ(update->updateVersion(), document->value(QStringLiteral("version")).toString());
        ASSERT_TRUE(update->downloadDigest());
        // Unlike the test over all samples, this compares without lowering the text, so the sample
        // has to carry its digest in lower case.
        EXPECT_EQ(update->downloadDigest()->expected.toHex(), sha.toLatin1());
    }
    EXPECT_EQ(m_server.requests(QStringLiteral("/api/cask/caffeine.json")), 1);
}

TEST_F(BrewReaderTest, KnowledgeBaseItemsDecideTheRead)
{
    const QString app = makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("2.0"), QStringLiteral("200"));
    m_server.put(QStringLiteral("/api/cask/tool.json"), cask(QStringLiteral("2.1")), 200, "application/json");

    // Neither an entry nor a Caskroom token.
    auto result = read(app);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(kindOf(result.error()), Kind::notSupportedAppType);

    // A skipped entry wins over a Caskroom token.
    m_tokens.insert(app, QStringLiteral("tool"));
    // The flags after the token are, in order: compare by build, installer package, skip the
    // application.
    m_kb->brewUpdateTokens.insert(QStringLiteral("com.example.tool"), BrewKBItem{QStringLiteral("tool"), false, false, true});
    result = read(app);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(kindOf(result.error()), Kind::skippedApp);
    // Both refusals above happen before any request, so an application that is unsupported or
    // skipped costs no network traffic.
    EXPECT_EQ(m_server.totalRequests(), 0);

    // An installer package: shown, not installable by the program; from the knowledge base alone
    // the update is a custom one.
    m_tokens.clear();
    m_kb->brewUpdateTokens.insert(QStringLiteral("com.example.tool"), BrewKBItem{QStringLiteral("tool"), false, true, false});
    auto update = updateOf(read(app));
    ASSERT_TRUE(update);
    EXPECT_FALSE(update->canBeUpdated());
    EXPECT_EQ(update->type(), UpdaterItemType::custom);

    // Builds compared: the cask's build against the installed one.
    m_server.put(QStringLiteral("/api/cask/build.json"), cask(QStringLiteral("2.0,201")), 200, "application/json");
    m_kb->brewUpdateTokens.insert(QStringLiteral("com.example.tool"), BrewKBItem{QStringLiteral("build"), true, false, false});
    update = updateOf(read(app));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("2.0"));
    EXPECT_EQ(update->updateBuild(), QStringLiteral("201"));
    EXPECT_TRUE(update->useBuildNumberInUI());
    // A token of its own gives this document an address that has not been read yet. Version and
    // build now equal the installed ones, which is a success without an update and not an error.
    m_server.put(QStringLiteral("/api/cask/same.json"), cask(QStringLiteral("2.0,200")), 200, "application/json");
    m_kb->brewUpdateTokens.insert(QStringLiteral("com.example.tool"), BrewKBItem{QStringLiteral("same"), true, false, false});
    result = read(app);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), nullptr);
}

TEST_F(BrewReaderTest, FailuresAndBoundsOfTheOffer)
{
    const QString app = makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.0"), QStringLiteral("1"));
    m_tokens.insert(app, QStringLiteral("tool"));
    const QString document = QStringLiteral("/api/cask/tool.json");

    // A newer version whose address names Apple silicon, on an Intel Mac: refused, not cached.
    m_server.put(document, QByteArrayLiteral(R"({"version":"2.0","url":"https://h/App-arm64.zip"})"), 200, "application/json");
    // The expected number of requests grows with the round, which shows that a refused document is
    // asked for again at the next read.
    for (int round = 1; round <= 2; ++round) {
        const auto result = read(app);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(kindOf(result.error()), Kind::failedReadData);
        EXPECT_EQ(m_server.requests(document), round);
    }

    // Outside the system bounds: no update, and the document is kept.
    m_server.put(document, cask(QStringLiteral("2.0"), QStringLiteral(R"(,"depends_on":{"macos":{">=":["15"]}})")), 200, "application/json");
    for (int round = 0; round < 2; ++round) {
        const auto result = read(app);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value(), nullptr);
    }
    // Two requests came from the refused rounds and one from the first round here; the second
    // round used the kept document. Being unsupported is a valid answer, so it is cached, unlike
    // the refusal.
    EXPECT_EQ(m_server.requests(document), 3);

    // Documents without a usable version.
    m_clock->advance(4 * 3600 * 1000);
    // No version at all, a version given as a number, and an address without a version all lead to
    // the same kind of error.
    for (const QByteArray &body : {QByteArray("{}"), QByteArray(R"({"version":2})"), QByteArray(R"({"url":"https://h/x.zip"})")}) {
        m_server.put(document, body, 200, "application/json");
        const auto result = read(app);
        ASSERT_FALSE(result.ok()) << body.constData();
        EXPECT_EQ(kindOf(result.error()), Kind::failedReadData) << body.constData();
    }
    // A missing document counts as a failed load, which callers can tell apart from one that
    // arrived but could not be read.
    m_server.put(document, "no", 404);
    const auto missing = read(app);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(kindOf(missing.error()), Kind::failedLoadData);
}

TEST_F(BrewReaderTest, VariantVersionOnAppleSilicon)
{
    // Together with system 14.5 from SetUp, this makes the reader look for arm64_sonoma first and
    // sonoma second.
    MachineInfo::setAppleSiliconForTesting(true);
    const QString app = makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.0"), QStringLiteral("1"));
    m_tokens.insert(app, QStringLiteral("tool"));
    // The marker takes the codename and is filled before the text goes into cask, so both halves
    // of the test differ in this key alone.
    const QString variations = QStringLiteral(R"(,"variations":{"%1":{"url":"https://h/v.zip","version":"3.0"}})");
    // The arm64 variant's own version replaces the document's; the top-level address is offered.
    m_server.put(QStringLiteral("/api/cask/tool.json"), cask(QStringLiteral("2.0"), variations.arg(QStringLiteral("arm64_sonoma"))), 200,
                 "application/json");
    auto update = updateOf(read(app));
    ASSERT_TRUE(update);
    // The document says 2.0 and the variant 3.0; both are newer than the installed 1.0, so the
    // number shows which of them was used.
    EXPECT_EQ(update->updateVersion(), QStringLiteral("3.0"));
    EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/dl/App.zip"))));

    // Only the Intel variant of the system, with a newer version of its own: the top-level
    // address is for the other processor.
    m_tokens.insert(app, QStringLiteral("intel"));
    m_server.put(QStringLiteral("/api/cask/intel.json"), cask(QStringLiteral("2.0"), variations.arg(QStringLiteral("sonoma"))), 200,
                 "application/json");
    const auto result = read(app);
    ASSERT_FALSE(result.ok());
    // This is the case of an Intel variant with its own version from the address table, seen
    // through a whole read: the address is refused, and the read fails instead of reporting no
    // update.
    EXPECT_EQ(kindOf(result.error()), Kind::failedReadData);
}

} // namespace
} // namespace purgo
