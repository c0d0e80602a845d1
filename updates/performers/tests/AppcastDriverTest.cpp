#include "updates/performers/AppcastUpdateDriver.h"
#include "updates/performers/SparkleUpdatePerformer.h"

#include "updates/core/ApplicationUpdate.h"
#include "updates/core/tests/UpdatesTestSupport.h"
#include "updates/install/CustomUpdatePerformer.h"

#include "platform/TempDir.h"
#include "tests/common/ArchiveWriter.h"
#include "tests/common/TestCertificate.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <mutex>
#include <thread>

using namespace purgo;
using purgo::test::ArchiveFormat;
using Kind = UpdaterError::Kind;

namespace {

/// An Ed25519 key pair made for the test.
class SigningKey
{
public:
    SigningKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~SigningKey() { EVP_PKEY_free(m_key); }
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;

    [[nodiscard]] QByteArray publicKeyBase64() const
    {
        unsigned char raw[32];
        size_t length = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key, raw, &length);
        return QByteArray(reinterpret_cast<const char *>(raw), static_cast<qsizetype>(length)).toBase64();
    }
    [[nodiscard]] QByteArray signBase64(const QByteArray &data) const
    {
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        unsigned char signature[64];
        size_t length = sizeof signature;
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<size_t>(data.size()));
        EVP_MD_CTX_free(context);
        return QByteArray(reinterpret_cast<const char *>(signature), static_cast<qsizetype>(length)).toBase64();
    }

private:
    EVP_PKEY *m_key = nullptr;
};

class AppcastDriverTest : public test::UpdatesFixture
{
protected:
    void SetUp() override
    {
        UpdatesFixture::SetUp();
        // HTTPS with a test certificate; where the openssl tool cannot run (a sanitizer runtime
        // cannot fork it), plain http to 127.0.0.1 through the test switch.
        if (const auto cert = test::makeTestCertificate(m_certDir.path())) {
            m_trust = std::make_unique<test::TrustCertificateScope>(cert->certPath);
            m_server = std::make_unique<httplib::SSLServer>(QFile::encodeName(cert->certPath).constData(),
                                                            QFile::encodeName(cert->keyPath).constData());
            m_scheme = QStringLiteral("https");
        } else {
            std::printf("no test certificate: the driver fetches over http from 127.0.0.1\n");
            m_server = std::make_unique<httplib::Server>();
            m_scheme = QStringLiteral("http");
            AppcastUpdateDriver::setAllowLoopbackHttpForTesting(true);
        }
        ASSERT_TRUE(m_server->is_valid());
        m_server->Get(R"(/(.+))", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard guard(m_filesLock);
            const QString name = QString::fromStdString(req.matches[1]);
            m_userAgents.append(QString::fromStdString(req.get_header_value("User-Agent")));
            if (!m_files.contains(name)) {
                res.status = 404;
                return;
            }
            res.set_content(m_files.value(name).toStdString(), "application/octet-stream");
        });
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        while (!m_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override
    {
        AppcastUpdateDriver::setAllowLoopbackHttpForTesting(false);
        m_server->stop();
        m_thread.join();
        m_trust.reset();
        UpdatesFixture::TearDown();
    }

    [[nodiscard]] QString url(const QString &name) const { return QStringLiteral("%1://127.0.0.1:%2/%3").arg(m_scheme).arg(m_port).arg(name); }
    void serve(const QString &name, const QByteArray &bytes)
    {
        std::lock_guard guard(m_filesLock);
        m_files.insert(name, bytes);
    }
    /// A zip of Demo.app with `identifier` at `version`.
    QByteArray demoZip(const QByteArray &identifier, const QByteArray &version)
    {
        const QString path = m_certDir.filePath(QStringLiteral("demo.zip"));
        EXPECT_TRUE(test::writeArchive(path, ArchiveFormat::zip, test::appMembers("", "Demo", identifier, version)));
        return test::readFile(path);
    }
    /// An appcast of one item; `signature` empty: the enclosure has none.
    static QByteArray appcast(const QString &version, const QString &archiveUrl, qint64 length, const QByteArray &signature)
    {
        QString enclosure = QStringLiteral("<enclosure url=\"%1\" length=\"%2\" type=\"application/octet-stream\"").arg(archiveUrl).arg(length);
        if (!signature.isEmpty())
            enclosure += QStringLiteral(" sparkle:edSignature=\"%1\"").arg(QString::fromLatin1(signature));
        enclosure += QStringLiteral("/>");
        return QStringLiteral("<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                              "<channel><title>Demo</title><item><title>Version %1</title><sparkle:version>%1</sparkle:version>"
                              "<sparkle:shortVersionString>%1</sparkle:shortVersionString>%2</item></channel></rss>")
            .arg(version, enclosure)
            .toUtf8();
    }
    /// The installed Demo 1.0, with the key when given, reading the feed "appcast.xml".
    void installDemo(const QByteArray &publicKey)
    {
        QDir(m_root + QStringLiteral("/Applications/Demo.app")).removeRecursively();
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.demo")},
                         {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                         {QStringLiteral("CFBundleVersion"), QStringLiteral("1.0")},
                         {QStringLiteral("SUFeedURL"), url(QStringLiteral("appcast.xml"))}};
        if (!publicKey.isEmpty())
            info.insert(QStringLiteral("SUPublicEDKey"), QString::fromLatin1(publicKey));
        m_app = makeBundle(QStringLiteral("Demo.app"), info);
        test::writeFile(m_app + QStringLiteral("/Contents/MacOS/Demo"), "old");
    }
    /// Runs the appcast performer with the real driver to its one final event.
    UpdatePerformerEvent update()
    {
        auto item = ApplicationUpdate::make({.path = m_app, .bundleID = QStringLiteral("com.example.demo"), .type = UpdaterItemType::sparkle,
                                             .currentVersion = QStringLiteral("1.0"), .currentBuild = QStringLiteral("1.0"),
                                             .updateVersion = QStringLiteral("2.0"), .updateBuild = QStringLiteral("2.0"), .canBeUpdated = true});
        auto performer = SparkleUpdatePerformer::make(item, nullptr, AppcastUpdateDriver::factory());
        std::mutex lock;
        std::vector<UpdatePerformerEvent> finals;
        performer->update([&](const UpdatePerformerEvent &event) {
            if (event.kind == UpdatePerformerEvent::Kind::progress || event.kind == UpdatePerformerEvent::Kind::started)
                return;
            std::lock_guard guard(lock);
            finals.push_back(event);
        });
        EXPECT_TRUE(test::waitUntil(
            [&] {
                std::lock_guard guard(lock);
                return !finals.empty();
            },
            20000));
        test::processEventsFor(200);
        std::lock_guard guard(lock);
        EXPECT_EQ(finals.size(), 1u);
        return finals.empty() ? UpdatePerformerEvent{} : finals.front();
    }
    [[nodiscard]] QByteArray installedBinary() const { return test::readFile(m_app + QStringLiteral("/Contents/MacOS/Demo")); }

    QTemporaryDir m_certDir;
    std::unique_ptr<test::TrustCertificateScope> m_trust;
    std::unique_ptr<httplib::Server> m_server;
    QString m_scheme;
    std::thread m_thread;
    std::mutex m_filesLock;
    QMap<QString, QByteArray> m_files;
    QStringList m_userAgents;
    int m_port = 0;
    QString m_app;
};

TEST_F(AppcastDriverTest, ASignedZipMakesDemoTheNewVersion)
{
    const SigningKey key;
    installDemo(key.publicKeyBase64());
    const QByteArray zip = demoZip("com.example.demo", "2.0");
    serve(QStringLiteral("Demo-2.0.zip"), zip);
    serve(QStringLiteral("appcast.xml"), appcast(QStringLiteral("2.0"), url(QStringLiteral("Demo-2.0.zip")), zip.size(), key.signBase64(zip)));

    EXPECT_EQ(update(), UpdatePerformerEvent::successfullyUpdated(QStringLiteral("2.0")));
    EXPECT_EQ(installedBinary(), QByteArray("#!/bin/sh\necho 2.0\n"));
    std::lock_guard guard(m_filesLock);
    ASSERT_FALSE(m_userAgents.isEmpty());
    EXPECT_EQ(m_userAgents.first(), QStringLiteral("Demo/1.0 Sparkle/2.2.2"));
    const auto temp = platform::TempDir::path();
    ASSERT_TRUE(temp);
    test::processEventsFor(100);
    EXPECT_TRUE(QDir(*temp).entryList({QStringLiteral("download-*"), QStringLiteral("unpack-*")}, QDir::Dirs).isEmpty())
        << "the driver's folders are removed";
}

TEST_F(AppcastDriverTest, UpdatesThatAreRefused)
{
    const SigningKey key;
    const SigningKey otherKey;
    struct Row
    {
        const char *name;
        bool withKey;
        QByteArray identifier;
        QString version;
        enum { good, wrong, none } signature;
        Kind expected;
        AppcastUpdateDriver::Code code;
    };
    const Row rows[] = {
        {"wrong signature", true, "com.example.demo", QStringLiteral("2.0"), Row::wrong, Kind::updateError, AppcastUpdateDriver::BadSignature},
        {"no signature", true, "com.example.demo", QStringLiteral("2.0"), Row::none, Kind::updateError, AppcastUpdateDriver::NoSignature},
        {"no key and another identifier", false, "com.example.intruder", QStringLiteral("2.0"), Row::none, Kind::updateError,
         AppcastUpdateDriver::RefusedBundle},
        {"no newer item", true, "com.example.demo", QStringLiteral("1.0"), Row::good, Kind::updateNotFound, AppcastUpdateDriver::NoNewerItem},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        installDemo(row.withKey ? key.publicKeyBase64() : QByteArray());
        const QByteArray zip = demoZip(row.identifier, row.version.toUtf8());
        const QByteArray signature = row.signature == Row::good ? key.signBase64(zip)
                                     : row.signature == Row::wrong ? otherKey.signBase64(zip)
                                                                   : QByteArray();
        serve(QStringLiteral("Demo.zip"), zip);
        serve(QStringLiteral("appcast.xml"), appcast(row.version, url(QStringLiteral("Demo.zip")), zip.size(), signature));
        const UpdatePerformerEvent final = update();
        ASSERT_TRUE(final.error && final.error->error());
        EXPECT_EQ(final.error->kind(), row.expected);
        EXPECT_EQ(final.error->error()->code(), row.code);
        EXPECT_EQ(installedBinary(), QByteArray("old"));
    }
}

TEST_F(AppcastDriverTest, PlainHttpEnclosureIsRefused)
{
    if (m_scheme != QLatin1String("https"))
        GTEST_SKIP() << "needs the https server (the openssl tool could not run)";
    installDemo({});
    const QByteArray zip = demoZip("com.example.demo", "2.0");
    serve(QStringLiteral("Demo.zip"), zip);
    serve(QStringLiteral("appcast.xml"), appcast(QStringLiteral("2.0"), QStringLiteral("http://127.0.0.1:%1/Demo.zip").arg(m_port), zip.size(), {}));
    const UpdatePerformerEvent final = update();
    ASSERT_TRUE(final.error && final.error->error());
    EXPECT_EQ(final.error->error()->domain(), AppcastUpdateDriver::Domain);
    EXPECT_EQ(final.error->error()->code(), AppcastUpdateDriver::InsecureEnclosure);
    EXPECT_EQ(installedBinary(), QByteArray("old"));
}

TEST(AppcastSignatureTest, MalformedKeysAndSignaturesNeverVerify)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    test::writeFile(file, "payload");
    const SigningKey key;
    const QByteArray good = key.signBase64("payload");
    EXPECT_TRUE(AppcastUpdateDriver::verifyEdSignature(file, key.publicKeyBase64(), good));
    EXPECT_FALSE(AppcastUpdateDriver::verifyEdSignature(file, key.publicKeyBase64(), key.signBase64("other")));
    EXPECT_FALSE(AppcastUpdateDriver::verifyEdSignature(file, "not base64!", good));
    EXPECT_FALSE(AppcastUpdateDriver::verifyEdSignature(file, key.publicKeyBase64().left(20), good));
    EXPECT_FALSE(AppcastUpdateDriver::verifyEdSignature(file, key.publicKeyBase64(), good.left(40)));
    EXPECT_FALSE(AppcastUpdateDriver::verifyEdSignature(dir.filePath(QStringLiteral("missing")), key.publicKeyBase64(), good));
}

} // namespace
