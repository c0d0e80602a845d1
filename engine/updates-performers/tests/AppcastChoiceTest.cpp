// Finding an appcast update and installing it choose the same item from the same feed; the
// installer's keys: EdDSA first, DSA alone, none only over an authenticated feed.
#include "engine/updates-performers/AppcastUpdateDriver.h"
#include "engine/updates-performers/SparkleUpdatePerformer.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"
#include "engine/updates-discovery/readers/SparkleUpdateReader.h"
#include "engine/updates-performers/tests/AppcastDemoUpdate.h"
#include "engine/updates-performers/tests/AppcastTestSupport.h"
#include "engine/updates-install/CustomUpdatePerformer.h"
#include "engine/updates-install/UpdateInstaller.h"

#include "foundation/base/VersionStrings.h"
#include "foundation/utilities/SystemUtilities.h"
#include "platform/Bundle.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <mutex>

using namespace purgo;

namespace {

// XML readers tell namespaces apart by this string, not by the prefix. The feeds below therefore
// bind it to several prefixes, or to none.
const char *const kNamespace = "http://www.andymatuschak.org/xml-namespaces/sparkle";

// Wraps items in a minimal RSS feed. The namespace replaces %1 in the declaration before the items
// are added, so a percent sign in the items is left alone.
QByteArray feed(const QString &items, const QString &declaration = QStringLiteral("xmlns:sparkle=\"%1\""))
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" ") + declaration.arg(QLatin1String(kNamespace))
            + QStringLiteral("><channel><title>Editor</title>") + items + QStringLiteral("</channel></rss>"))
        .toUtf8();
}

// Makes an enclosure that carries the version as an attribute. For "300" and the prefix ns0 it
// gives the file Editor-300.zip, a length of 300 (three characters times 100) and
// ns0:version="300".
QString enclosure(const QString &version, const QString &prefix = QStringLiteral("sparkle"))
{
    return QStringLiteral("<enclosure url=\"https://example.org/Editor-%1.zip\" length=\"%2\" %3:version=\"%1\"/>")
        .arg(version)
        .arg(version.size() * 100)
        .arg(prefix);
}

/// The delegate of an application without a resolver: the updater chooses among the allowed channels.
class PlainDelegate final : public AppcastUpdaterDelegate
{
public:
    std::optional<QString> feedURLString() override { return std::nullopt; }
    VersionComparator versionComparator() override { return {}; }
    // No choice of its own, which leaves the decision to chooseItem.
    std::optional<AppcastItem> bestValidUpdate(const QList<AppcastItem> &) override { return std::nullopt; }
    QSet<QString> allowedChannels() override
    {
        // The same list the appcast performer's listener gives.
        return SparkleListener(std::weak_ptr<SparkleUpdatePerformer>(), nullptr).allowedChannels();
    }
};

class AppcastChoiceTest : public test::UpdatesFixture
{
protected:
    /// The discovery reader's choice for the installed 1.0 (build 100): the offered build, or empty.
    QString discovered(const QByteArray &data, bool *installable = nullptr)
    {
        // Recreated for each call, so discovery compares against build 100 whatever an earlier row
        // did.
        const QString app = makeApp(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor"), QStringLiteral("1.0"), QStringLiteral("100"));
        auto reader = SparkleUpdateReader::make(platform::Bundle::atPath(app));
        EXPECT_TRUE(reader.ok());
        // The cast reaches parseAppcast on the concrete reader, so the bytes go in directly and no
        // feed is downloaded.
        auto *sparkle = dynamic_cast<SparkleUpdateReader *>(reader->get());
        const auto parsed = sparkle->parseAppcast(data);
        EXPECT_TRUE(parsed.ok());
        if (!parsed.ok() || !parsed.value())
            return {};
        // Written only when an update was found. Callers should start with the opposite of what
        // they expect, or an untouched value could pass for an answer.
        if (installable)
            *installable = !parsed.value()->informational;
        return parsed.value()->build;
    }
    /// The installer's choice for the same installed version, or empty.
    static QString installed(const QByteArray &data)
    {
        const auto items = AppcastUpdateDriver::parseAppcast(data);
        EXPECT_TRUE(items);
        if (!items)
            return {};
        PlainDelegate delegate;
        // The arguments are swapped on purpose: later(a, b) is 1 when a is the newer one, for
        // example later("200", "100"). Versions that cannot be compared count as equal, hence as
        // nothing newer.
        const auto later = [](const QString &a, const QString &b) { return compareReleaseVersions(b, a).value_or(0); };
        const auto item = AppcastUpdateDriver::chooseItem(*items, delegate, later, QStringLiteral("1.0"));
        // chooseItem can return an item that is no newer than the installed one, so the build is
        // compared with 100 here, which makes an empty result mean the same as in discovered().
        if (!item || item->isEmpty || later(item->versionString, QStringLiteral("100")) != 1)
            return {};
        return item->versionString;
    }
};

TEST_F(AppcastChoiceTest, DiscoveryAndInstallerChooseTheSameItem)
{
    struct Row
    {
        const char *name;
        // Left empty, it repeats the feed of the row before, so such a row has to stay directly
        // behind the one it refers to.
        QByteArray feed;
        const char *system;
        QString expected; // empty: nothing to install
        bool appleSilicon = false;
    };
    // The three places are the version, extra elements and the enclosure. They are filled in one
    // call, so text put into one place is not searched for the next.
    const QString item = QStringLiteral("<item><sparkle:version>%1</sparkle:version>%2%3</item>");
    const auto plain = [&](const QString &version, const QString &extra = {}) {
        return item.arg(version, extra, QStringLiteral("<enclosure url=\"https://example.org/E-%1.zip\" length=\"10\"/>").arg(version));
    };
    // Each row isolates one rule, and the best allowed item should win wherever it stands. On
    // 14.2, item 300 needs 15.0 and drops out, 250 needs only 13.0 and beats 150 and 120; on 15.1
    // the same feed gives 300. In the channel row 500, 450 and 400 are in channels not opted into,
    // while "Stable" passes despite its capital letter, so 170 beats 130. In the hardware list,
    // ARM64 is recognised in spite of its case and the spaces around it.
    const Row rows[] = {
        {"another prefix bound to the namespace",
         feed(QStringLiteral("<item><customNS:version>200</customNS:version><customNS:shortVersionString>2.0</customNS:shortVersionString>"
                             "<enclosure url=\"https://example.org/E.zip\" length=\"10\"/></item>"),
              QStringLiteral("xmlns:customNS=\"%1\"")),
         "14.0", QStringLiteral("200")},
        {"an enclosure attribute under another prefix",
         feed(QStringLiteral("<item>") + enclosure(QStringLiteral("300"), QStringLiteral("ns0")) + QStringLiteral("</item>"), QStringLiteral("xmlns:ns0=\"%1\"")),
         "14.0", QStringLiteral("300")},
        {"the namespace as the default one",
         feed(QStringLiteral("<item><version>250</version><channel>beta</channel><enclosure url=\"https://example.org/a.zip\"/></item>"
                             "<item><version>240</version><enclosure url=\"https://example.org/b.zip\"/></item>"),
              QStringLiteral("xmlns=\"%1\"")),
         "14.0", QStringLiteral("240")},
        {"the newest item needs a later system",
         feed(plain(QStringLiteral("300"), QStringLiteral("<sparkle:minimumSystemVersion>15.0</sparkle:minimumSystemVersion>"))
              + plain(QStringLiteral("250"), QStringLiteral("<minimumSystemVersion>13.0</minimumSystemVersion>")) + plain(QStringLiteral("150"))
              + plain(QStringLiteral("120"))),
         "14.2", QStringLiteral("250")},
        {"the same feed on the later system", {}, "15.1", QStringLiteral("300")},
        {"an item for older systems only",
         feed(plain(QStringLiteral("400"), QStringLiteral("<sparkle:maximumSystemVersion>12.7</sparkle:maximumSystemVersion>")) + plain(QStringLiteral("160"))),
         "14.0", QStringLiteral("160")},
        {"channels are opt-in",
         feed(plain(QStringLiteral("500"), QStringLiteral("<sparkle:channel>beta</sparkle:channel>"))
              + plain(QStringLiteral("450"), QStringLiteral("<sparkle:channel>automatic</sparkle:channel>"))
              + plain(QStringLiteral("400"), QStringLiteral("<sparkle:channel>nightly</sparkle:channel>"))
              + plain(QStringLiteral("170"), QStringLiteral("<sparkle:channel>Stable</sparkle:channel>")) + plain(QStringLiteral("130"))),
         "14.0", QStringLiteral("170")},
        {"only channelled items", feed(plain(QStringLiteral("500"), QStringLiteral("<sparkle:channel>nightly</sparkle:channel>"))), "14.0", {}},
        {"informational items are never installed",
         feed(item.arg(QStringLiteral("600"), QStringLiteral("<sparkle:informationalUpdate/>"),
                       QStringLiteral("<enclosure url=\"https://example.org/x.zip\" length=\"1\"/>"))
              + item.arg(QStringLiteral("550"), QStringLiteral("<sparkle:releaseNotesLink>https://example.org/notes</sparkle:releaseNotesLink>"), QString())
              + plain(QStringLiteral("180"))),
         "14.0", QStringLiteral("180")},
        {"the newest in the middle of the feed", feed(plain(QStringLiteral("110")) + plain(QStringLiteral("210")) + plain(QStringLiteral("150"))), "14.0",
         QStringLiteral("210")},
        // "sparkle:" names count only where the prefix is the framework's (or is not declared).
        {"the sparkle prefix bound to another namespace at the root",
         feed(QStringLiteral("<item><sparkle:version>900</sparkle:version><s:version>200</s:version>"
                             "<enclosure url=\"https://example.org/E.zip\" length=\"10\" sparkle:version=\"950\"/></item>"
                             "<item><enclosure url=\"https://example.org/F.zip\" length=\"10\" sparkle:version=\"990\"/></item>"),
              QStringLiteral("xmlns:sparkle=\"http://example.org/other-namespace\" xmlns:s=\"%1\"")),
         "14.0", QStringLiteral("200")},
        {"the sparkle prefix bound to another namespace inside one item",
         feed(QStringLiteral("<item xmlns:sparkle=\"http://example.org/other-namespace\"><sparkle:version>900</sparkle:version>"
                             "<enclosure url=\"https://example.org/E-900.zip\" length=\"10\" sparkle:version=\"900\"/></item>")
              + plain(QStringLiteral("300"))),
         "14.0", QStringLiteral("300")},
        // A build for Apple silicon alone, by the item's hardware requirement or its file's name,
        // is never chosen on an Intel Mac; an older one that runs is.
        {"a hardware requirement of Apple silicon on an Intel Mac",
         feed(plain(QStringLiteral("300"), QStringLiteral("<sparkle:hardwareRequirements>arm64</sparkle:hardwareRequirements>"))
              + plain(QStringLiteral("200"))),
         "14.0", QStringLiteral("200")},
        {"the same feed on Apple silicon", {}, "14.0", QStringLiteral("300"), true},
        {"the requirement in a list, under another prefix",
         feed(QStringLiteral("<item><s:version>310</s:version><s:hardwareRequirements> x86_64-never, ARM64 </s:hardwareRequirements>"
                             "<enclosure url=\"https://example.org/E.zip\" length=\"10\"/></item>")
              + plain(QStringLiteral("210")),
              QStringLiteral("xmlns:s=\"%1\"")),
         "14.0", QStringLiteral("210")},
        {"an enclosure named for arm64 on an Intel Mac",
         feed(item.arg(QStringLiteral("400"), QString(), QStringLiteral("<enclosure url=\"https://example.org/E-4.0-arm64.dmg\" length=\"10\"/>"))
              + item.arg(QStringLiteral("390"), QString(), QStringLiteral("<enclosure url=\"https://example.org/darwin-aarch64/E.zip\"/>"))
              + plain(QStringLiteral("220"))),
         "14.0", QStringLiteral("220")},
        // An item that states no version takes the one its enclosure's file name carries.
        {"versions from the enclosures' file names",
         feed(QStringLiteral("<item><enclosure url=\"https://example.org/Yarg_101.2.dmg\" length=\"10\"/></item>"
                             "<item><enclosure url=\"https://example.org/dl/Yarg_100.9.zip?from=feed\" length=\"10\"/></item>")),
         "14.0", QStringLiteral("101.2")},
        {"a stated version over the file name's",
         feed(item.arg(QStringLiteral("150"), QString(), QStringLiteral("<enclosure url=\"https://example.org/E_900.1.zip\" length=\"10\"/>"))
              + QStringLiteral("<item><enclosure url=\"https://example.org/E_120.5.tar.gz\" length=\"10\"/></item>")),
         "14.0", QStringLiteral("150")},
        {"an undeclared sparkle prefix still counts",
         QByteArray("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title><item><sparkle:version>400</sparkle:version>"
                    "<enclosure url=\"https://example.org/G.zip\" length=\"10\"/></item></channel></rss>"),
         "14.0", QStringLiteral("400")},
    };
    QByteArray previous;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Takes up the previous feed for a row without one; storing the result below lets several
        // such rows follow each other.
        const QByteArray data = row.feed.isEmpty() ? previous : row.feed;
        previous = data;
        setSystemVersion(QString::fromLatin1(row.system));
        // Process-wide, like the system version, so it is set for each row, including those that
        // expect an Intel Mac.
        MachineInfo::setAppleSiliconForTesting(row.appleSilicon);
        const QString found = discovered(data);
        EXPECT_EQ(found, row.expected);
        // Compared with what discovery found, not with the table: the two sides must agree even
        // where the expectation itself fails.
        EXPECT_EQ(installed(data), found);
    }
    // Hands the decision back to the real machine, so later tests do not inherit the last row's
    // processor.
    MachineInfo::setAppleSiliconForTesting(std::nullopt);
}

TEST_F(AppcastChoiceTest, AnInformationalItemIsOfferedOnlyAsANote)
{
    setSystemVersion(QStringLiteral("14.0"));
    const QByteArray data = feed(QStringLiteral("<item><sparkle:version>600</sparkle:version><sparkle:informationalUpdate/>"
                                                "<sparkle:releaseNotesLink>https://example.org/notes</sparkle:releaseNotesLink></item>"));
    // Starts as true, so the false below can only come from discovery having written it.
    bool installable = true;
    EXPECT_EQ(discovered(data, &installable), QStringLiteral("600"));
    EXPECT_FALSE(installable);
    EXPECT_EQ(installed(data), QString());
}

// ---------------------------------------------------------------- DSA

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
    void operator()(EVP_PKEY_CTX *context) const { EVP_PKEY_CTX_free(context); }
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
    void operator()(BIO *bio) const { BIO_free(bio); }
};

/// A DSA key, signing as the update framework's tool does: DSA with SHA-1 over the SHA-1 of the archive.
class DsaKey
{
public:
    // DSA needs two steps: shared parameters are generated first, then a key from them. The checks
    // are EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    DsaKey()
    {
        std::unique_ptr<EVP_PKEY_CTX, KeyFree> parameters(EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr));
        EVP_PKEY *raw = nullptr;
        EXPECT_EQ(EVP_PKEY_paramgen_init(parameters.get()), 1);
        EXPECT_EQ(EVP_PKEY_CTX_set_dsa_paramgen_bits(parameters.get(), 2048), 1);
        EXPECT_EQ(EVP_PKEY_paramgen(parameters.get(), &raw), 1);
        std::unique_ptr<EVP_PKEY, KeyFree> params(raw);
        std::unique_ptr<EVP_PKEY_CTX, KeyFree> generator(EVP_PKEY_CTX_new(params.get(), nullptr));
        // Must be null again. Otherwise keygen would write into the object that params already
        // owns, instead of allocating a new one, and m_key would own it a second time.
        raw = nullptr;
        EXPECT_EQ(EVP_PKEY_keygen_init(generator.get()), 1);
        EXPECT_EQ(EVP_PKEY_keygen(generator.get(), &raw), 1);
        m_key.reset(raw);
    }
    [[nodiscard]] QByteArray publicPem() const
    {
        std::unique_ptr<BIO, KeyFree> bio(BIO_new(BIO_s_mem()));
        PEM_write_bio_PUBKEY(bio.get(), m_key.get());
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio.get(), &data);
        // Copies the bytes, since data points into the memory of the BIO, which is freed on
        // return.
        return QByteArray(data, size);
    }
    [[nodiscard]] QByteArray signBase64(const QByteArray &archive) const
    {
        // The first of the two hashes: 20 bytes of SHA-1. The signing context below is set up with
        // SHA-1 too and hashes these 20 bytes once more.
        const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha1);
        std::unique_ptr<EVP_MD_CTX, KeyFree> context(EVP_MD_CTX_new());
        EXPECT_EQ(EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, m_key.get()), 1);
        size_t length = 0;
        // Without an output buffer this call only reports the largest possible signature size.
        EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(digest.constData()), size_t(digest.size()));
        QByteArray signature(qsizetype(length), '\0');
        EXPECT_EQ(EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                                 reinterpret_cast<const unsigned char *>(digest.constData()), size_t(digest.size())),
                  1);
        // A DSA signature is DER encoded and its length varies, so the real one may be shorter
        // than the size announced. Without the cut, trailing zero bytes would end up in the base64
        // text.
        signature.resize(qsizetype(length));
        return signature.toBase64();
    }
    /// One key for the whole run: making DSA parameters takes a while.
    static const DsaKey &shared()
    {
        // Made on first use and kept until the program ends; initialising a static local is
        // thread-safe.
        static const DsaKey key;
        return key;
    }

private:
    std::unique_ptr<EVP_PKEY, KeyFree> m_key;
};

TEST(AppcastDsaSignatureTest, OnlyTheKeysSignatureOfTheArchiveVerifies)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Demo.zip"));
    test::writeFile(file, "the archive");
    const DsaKey &key = DsaKey::shared();
    const QByteArray good = key.signBase64("the archive");
    // The matching case comes first. It shows that key, file and signature work together, so each
    // refusal below comes from the one part its row changes.
    EXPECT_TRUE(AppcastUpdateDriver::verifyDsaSignature(file, key.publicPem(), good));

    const test::SigningKey edKey;
    // The Ed25519 key as a PEM public key: a valid key, of the wrong kind.
    const QByteArray edDer = QByteArray::fromHex("302a300506032b6570032100") + QByteArray::fromBase64(edKey.publicKeyBase64());
    const QByteArray edPem = "-----BEGIN PUBLIC KEY-----\n" + edDer.toBase64() + "\n-----END PUBLIC KEY-----\n";
    struct Row
    {
        const char *name;
        QByteArray key;
        QByteArray signature;
    };
    // The first four rows keep the right key and spoil the signature, the last four keep the good
    // signature and spoil the key. Each has to end in a plain false, including input that cannot
    // be decoded at all.
    const Row rows[] = {
        {"garbage", key.publicPem(), "bm90IGEgc2lnbmF0dXJl"},
        {"not base64", key.publicPem(), "***"},
        {"empty", key.publicPem(), ""},
        {"another archive's", key.publicPem(), key.signBase64("another archive")},
        {"another key's", DsaKey().publicPem(), good},
        {"no key", "", good},
        {"a key that is no PEM", "MCowBQYDK2VwAyEA", good},
        {"a key of another kind", edPem, good},
    };
    for (const Row &row : rows)
        EXPECT_FALSE(AppcastUpdateDriver::verifyDsaSignature(file, row.key, row.signature)) << row.name;
}

class AppcastKeysTest : public test::UpdatesFixture
{
protected:
    struct Keys
    {
        QByteArray ed;
        QByteArray dsaPem;
    };
    /// The installed Demo 1.0 with `keys`, reading `feedUrl`.
    void installDemo(const Keys &keys, const QString &feedUrl)
    {
        // The old bundle is removed completely, because a key file left from the previous row
        // would give this one a key it should not have.
        QDir(m_root + QStringLiteral("/Applications/Demo.app")).removeRecursively();
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.demo")},
                         {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                         {QStringLiteral("CFBundleVersion"), QStringLiteral("1.0")},
                         {QStringLiteral("SUFeedURL"), feedUrl}};
        // An absent key means an absent entry, not an empty one, so the updater sees an
        // application that ships no key of that kind.
        if (!keys.ed.isEmpty())
            info.insert(QStringLiteral("SUPublicEDKey"), QString::fromLatin1(keys.ed));
        if (!keys.dsaPem.isEmpty())
            info.insert(QStringLiteral("SUPublicDSAKeyFile"), QStringLiteral("dsa_pub.pem"));
        m_app = makeBundle(QStringLiteral("Demo.app"), info);
        // A marker: as long as the binary still reads "old", nothing has been installed.
        test::writeFile(m_app + QStringLiteral("/Contents/MacOS/Demo"), "old");
        // The property list names only the file; the key itself has to lie in the bundle's
        // Resources folder, and only after makeBundle has created the bundle.
        if (!keys.dsaPem.isEmpty())
            test::writeFile(m_app + QStringLiteral("/Contents/Resources/dsa_pub.pem"), keys.dsaPem);
    }
    // Builds a feed with one item, 2.0. An empty signature leaves its attribute out altogether,
    // which is how the tests tell a missing signature from a wrong one.
    static QByteArray appcast(const QString &archiveUrl, qint64 length, const QByteArray &edSignature, const QByteArray &dsaSignature)
    {
        QString signatures;
        if (!edSignature.isEmpty())
            signatures += QStringLiteral(" sparkle:edSignature=\"%1\"").arg(QString::fromLatin1(edSignature));
        if (!dsaSignature.isEmpty())
            signatures += QStringLiteral(" sparkle:dsaSignature=\"%1\"").arg(QString::fromLatin1(dsaSignature));
        return feed(QStringLiteral("<item><title>Version 2.0</title><sparkle:version>2.0</sparkle:version>"
                                   "<enclosure url=\"%1\" length=\"%2\" type=\"application/octet-stream\"%3/></item>")
                        .arg(archiveUrl)
                        .arg(length)
                        .arg(signatures));
    }
    UpdatePerformerEvent update()
    {
        const std::vector<UpdatePerformerEvent> finals = test::runDemoUpdate(m_app, 100);
        // Without a final event an empty one is returned, as front() on an empty vector would be
        // undefined behaviour.
        return finals.empty() ? UpdatePerformerEvent{} : finals.front();
    }
    [[nodiscard]] QByteArray installedBinary() const { return test::readFile(m_app + QStringLiteral("/Contents/MacOS/Demo")); }

    // Serves over https only if the openssl tool could run; the tests that depend on it check
    // isHttps() and skip otherwise.
    test::AppcastServer m_archives;               // https: the archives
    test::AppcastServer m_plainFeeds{true};       // plain http: a feed anyone on the way may write
    QString m_app;
};

TEST_F(AppcastKeysTest, TheApplicationsKeyDecidesWhatAPlainHttpFeedMayInstall)
{
    if (!m_archives.isHttps())
        GTEST_SKIP() << "needs the https server (the openssl tool could not run)";
    const DsaKey &dsa = DsaKey::shared();
    const test::SigningKey ed;
    const test::SigningKey otherEd;
    const QByteArray zip = m_archives.demoZip("com.example.demo", "2.0");
    m_archives.serve(QStringLiteral("Demo.zip"), zip);
    const QString archive = m_archives.url(QStringLiteral("Demo.zip"));
    struct Row
    {
        const char *name;
        Keys keys;
        QByteArray edSignature;
        QByteArray dsaSignature;
        std::optional<AppcastUpdateDriver::Code> refused; // nothing: installed
    };
    // The archive is the same throughout; only keys and signatures change. Once the application
    // has an EdDSA key, that key alone decides: a valid DSA signature replaces neither a missing
    // EdDSA signature (NoSignature) nor one by another key (BadSignature). The DSA key counts only
    // when it stands alone. With no key at all, the plain http feed is the reason for the refusal.
    const Row rows[] = {
        {"no key", {}, {}, {}, AppcastUpdateDriver::InsecureFeed},
        {"a DSA key and a garbage signature", {{}, dsa.publicPem()}, {}, "MCwCFGFyYmFnZWdhcmJhZ2VnYXJiYWdlZ2FyYgIUZ2FyYmFnZWdhcmJhZ2VnYXJiYWdl",
         AppcastUpdateDriver::BadSignature},
        {"a DSA key and no signature", {{}, dsa.publicPem()}, {}, {}, AppcastUpdateDriver::NoSignature},
        {"both keys and only the DSA signature", {ed.publicKeyBase64(), dsa.publicPem()}, {}, dsa.signBase64(zip), AppcastUpdateDriver::NoSignature},
        {"both keys and another EdDSA key's signature", {ed.publicKeyBase64(), dsa.publicPem()}, otherEd.signBase64(zip), dsa.signBase64(zip),
         AppcastUpdateDriver::BadSignature},
        {"a DSA key and its signature", {{}, dsa.publicPem()}, {}, dsa.signBase64(zip), std::nullopt},
        {"both keys and the EdDSA signature", {ed.publicKeyBase64(), dsa.publicPem()}, ed.signBase64(zip), {}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The feed comes over plain http while the archive it points to comes over https, so a
        // good connection for the archive does not make up for the feed.
        m_plainFeeds.serve(QStringLiteral("appcast.xml"), appcast(archive, zip.size(), row.edSignature, row.dsaSignature));
        installDemo(row.keys, m_plainFeeds.url(QStringLiteral("appcast.xml")));
        const UpdatePerformerEvent final = update();
        if (row.refused) {
            // Two levels: the updater's error wraps the driver's own, and only the inner one
            // carries the domain and code compared below.
            ASSERT_TRUE(final.error && final.error->error());
            EXPECT_EQ(final.error->error()->domain(), AppcastUpdateDriver::Domain);
            EXPECT_EQ(final.error->error()->code(), *row.refused);
            // A refusal must leave the installed application untouched, not merely report an
            // error.
            EXPECT_EQ(installedBinary(), QByteArray("old"));
        } else {
            EXPECT_EQ(final, UpdatePerformerEvent::successfullyUpdated(QStringLiteral("2.0")));
            EXPECT_EQ(installedBinary(), QByteArray("#!/bin/sh\necho 2.0\n"));
        }
    }

    // The same archive without a key is installed when the feed itself came over https.
    m_archives.serve(QStringLiteral("appcast.xml"), appcast(archive, zip.size(), {}, {}));
    installDemo({}, m_archives.url(QStringLiteral("appcast.xml")));
    EXPECT_EQ(update(), UpdatePerformerEvent::successfullyUpdated(QStringLiteral("2.0")));
}

/// A privileged installer that records the archive it is handed and what it should install.
class ArchiveRecordingInstaller final : public UpdateInstaller
{
public:
    void install(const QString &, const QString &update, const std::optional<QString> &, Completion completion, Progress) override
    {
        {
            std::lock_guard guard(lock);
            installed = update;
            if (archive)
                archiveBytes = test::readFile(archive->path);
        }
        // Reports a failure each time, so the update ends as failed and nothing is really
        // installed. The test cares only about what was handed over.
        completion(false, platform::Error(QStringLiteral("Helper"), 7));
    }
    void stop() override {}
    [[nodiscard]] bool isPrivileged() const override { return true; }
    // Has to be called before install(), which reads the archive's path. If it is not called,
    // archive stays empty, which is what the row without a key expects.
    void setSignedArchive(const SignedArchive &signedArchive) override
    {
        std::lock_guard guard(lock);
        archive = signedArchive;
    }

    std::mutex lock;
    std::optional<SignedArchive> archive;
    QByteArray archiveBytes;
    QString installed;
};

TEST_F(AppcastKeysTest, ThePrivilegedInstallerIsHandedTheArchiveAKeyVerifiedWithItsSignatures)
{
    if (!m_archives.isHttps())
        GTEST_SKIP() << "needs the https server (the openssl tool could not run)";
    const DsaKey &dsa = DsaKey::shared();
    const test::SigningKey ed;
    const QByteArray zip = m_archives.demoZip("com.example.demo", "2.0");
    m_archives.serve(QStringLiteral("Demo.zip"), zip);
    const QString archive = m_archives.url(QStringLiteral("Demo.zip"));
    struct Row
    {
        const char *name;
        Keys keys;
        QByteArray edSignature;
        QByteArray dsaSignature;
        // Empty means that no archive may be handed over: without a key nothing was verified by a
        // signature, even though the https feed allows the update.
        std::optional<std::pair<QByteArray, QByteArray>> handed; ///< the signatures handed over
    };
    // DSA signatures differ each time: each is made once.
    const QByteArray edSignature = ed.signBase64(zip);
    const QByteArray dsaSignature = dsa.signBase64(zip);
    const Row rows[] = {
        {"an EdDSA key", {ed.publicKeyBase64(), {}}, edSignature, {}, std::pair{edSignature, QByteArray()}},
        {"a DSA key", {{}, dsa.publicPem()}, {}, dsaSignature, std::pair{QByteArray(), dsaSignature}},
        {"no key, over https", {}, {}, {}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto privileged = std::make_shared<ArchiveRecordingInstaller>();
        // The maker holds a reference of its own, and the test keeps privileged as well, so the
        // record can still be read after the maker is cleared.
        UpdateInstallerFactory::setPrivilegedMaker([privileged] { return privileged; });
        // The in-process installation fails, so the privileged one is asked.
        BundleSwap::setFaultForTesting([](BundleSwap::Step step) { return step == BundleSwap::Step::move ? EIO : 0; });
        m_archives.serve(QStringLiteral("appcast.xml"), appcast(archive, zip.size(), row.edSignature, row.dsaSignature));
        installDemo(row.keys, m_archives.url(QStringLiteral("appcast.xml")));
        const UpdatePerformerEvent final = update();
        // Both hooks are process-wide. They are cleared before the first check, because a failing
        // ASSERT leaves the function and would pass them on to later tests.
        BundleSwap::setFaultForTesting({});
        UpdateInstallerFactory::setPrivilegedMaker({});
        EXPECT_EQ(final.kind, UpdatePerformerEvent::Kind::failed);
        std::lock_guard guard(privileged->lock);
        // The bundle to install is the unpacked application, handed over in addition to the
        // archive, not in its place.
        EXPECT_TRUE(privileged->installed.endsWith(QStringLiteral("/Demo.app"))) << privileged->installed.toStdString();
        if (row.handed) {
            ASSERT_TRUE(privileged->archive);
            // Only the signature belonging to the application's key is filled in; the other one is
            // expected to be empty.
            EXPECT_EQ(privileged->archive->edSignature, row.handed->first);
            EXPECT_EQ(privileged->archive->dsaSignature, row.handed->second);
            EXPECT_EQ(privileged->archiveBytes, zip) << "the archive that was verified, still there";
        } else {
            EXPECT_FALSE(privileged->archive);
        }
    }
}

} // namespace
