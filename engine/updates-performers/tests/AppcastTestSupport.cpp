/*
 * Signs data with a throwaway Ed25519 key and hands out feeds and archives from a server on the
 * loopback address. The server's constructor picks the scheme, registers one GET handler and
 * returns once its thread is running, so a test can use the URLs at once. Tests fill the tables of
 * files and redirects while the server thread reads them, so both sides take the same lock. The
 * destructor ends the listening before it joins the thread.
 */
#include "engine/updates-performers/tests/AppcastTestSupport.h"

#include "engine/updates-performers/AppcastUpdateDriver.h"

#include "tests/common/ArchiveWriter.h"
#include "tests/common/TestCertificate.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>

#include <cstdio>

namespace purgo::test {

SigningKey::SigningKey()
{
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    EVP_PKEY_keygen(context, &m_key);
    EVP_PKEY_CTX_free(context);
}

SigningKey::~SigningKey()
{
    EVP_PKEY_free(m_key);
}

QByteArray SigningKey::publicKeyBase64() const
{
    // A raw Ed25519 public key is 32 bytes, which makes 44 characters of base64; a signature is 64
    // bytes, which makes 88.
    unsigned char raw[32];
    size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(m_key, raw, &length);
    return QByteArray(reinterpret_cast<const char *>(raw), static_cast<qsizetype>(length)).toBase64();
}

QByteArray SigningKey::signBase64(const QByteArray &data) const
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t length = sizeof signature;
    // The digest must be null: Ed25519 does its own hashing and takes the message in one call,
    // with no separate update steps.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
    EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<size_t>(data.size()));
    EVP_MD_CTX_free(context);
    return QByteArray(reinterpret_cast<const char *>(signature), static_cast<qsizetype>(length)).toBase64();
}

AppcastServer::AppcastServer(bool plainHttp)
{
    if (plainHttp) {
        m_server = std::make_unique<httplib::Server>();
        m_scheme = QStringLiteral("http");
    } else if (const auto cert = makeTestCertificate(m_dir.path())) {
        // Held as a member so that the trust lasts as long as the server that presents the
        // certificate.
        m_trust = std::make_unique<TrustCertificateScope>(cert->certPath);
        m_server = std::make_unique<httplib::SSLServer>(QFile::encodeName(cert->certPath).constData(),
                                                        QFile::encodeName(cert->keyPath).constData());
        m_scheme = QStringLiteral("https");
    } else {
        std::printf("no test certificate: appcasts are fetched over http from 127.0.0.1\n");
        m_server = std::make_unique<httplib::Server>();
        m_scheme = QStringLiteral("http");
        // Only this fallback turns the switch on; a server asked for plain http leaves the
        // driver's setting alone.
        AppcastUpdateDriver::setAllowLoopbackHttpForTesting(true);
    }
    EXPECT_TRUE(m_server->is_valid());
    // The name is the whole path after the first slash, so "/a/b.zip" looks up "a/b.zip". The
    // agent is noted before the lookup, so requests that end in 404 count too, and a redirect wins
    // over a file of the same name.
    m_server->Get(R"(/(.+))", [this](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard guard(m_lock);
        m_userAgents.append(QString::fromStdString(req.get_header_value("User-Agent")));
        const QString name = QString::fromStdString(req.matches[1]);
        if (m_redirects.contains(name)) {
            res.status = 302;
            res.set_header("Location", m_redirects.value(name).toStdString());
            return;
        }
        if (!m_files.contains(name)) {
            res.status = 404;
            return;
        }
        res.set_content(m_files.value(name).toStdString(), "application/octet-stream");
    });
    // Binding comes before the thread starts, so the port is known before the first URL is built.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

AppcastServer::~AppcastServer()
{
    AppcastUpdateDriver::setAllowLoopbackHttpForTesting(false);
    // This makes the listening call return; without it the join would wait forever.
    m_server->stop();
    m_thread.join();
}

void AppcastServer::serve(const QString &name, const QByteArray &bytes)
{
    std::lock_guard guard(m_lock);
    m_files.insert(name, bytes);
}

void AppcastServer::redirect(const QString &name, const QString &location)
{
    std::lock_guard guard(m_lock);
    m_redirects.insert(name, location);
}

QString AppcastServer::url(const QString &name) const
{
    return QStringLiteral("%1://127.0.0.1:%2/%3").arg(m_scheme).arg(m_port).arg(name);
}

QStringList AppcastServer::userAgents()
{
    std::lock_guard guard(m_lock);
    return m_userAgents;
}

QByteArray AppcastServer::appcast(const QString &version, const QString &archiveUrl, qint64 length, const QByteArray &signature)
{
    QString enclosure = QStringLiteral("<enclosure url=\"%1\" length=\"%2\" type=\"application/octet-stream\"").arg(archiveUrl).arg(length);
    if (!signature.isEmpty())
        enclosure += QStringLiteral(" sparkle:edSignature=\"%1\"").arg(QString::fromLatin1(signature));
    enclosure += QStringLiteral("/>");
    // Both texts go in with one call, so a "%1" inside the enclosure is not taken for a place to
    // fill. The version lands in three places.
    return QStringLiteral("<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                          "<channel><title>Demo</title><item><title>Version %1</title><sparkle:version>%1</sparkle:version>"
                          "<sparkle:shortVersionString>%1</sparkle:shortVersionString>%2</item></channel></rss>")
        .arg(version, enclosure)
        .toUtf8();
}

QByteArray AppcastServer::demoZip(const QByteArray &identifier, const QByteArray &version)
{
    const QString path = m_dir.filePath(QStringLiteral("demo.zip"));
    EXPECT_TRUE(writeArchive(path, ArchiveFormat::zip, appMembers("", "Demo", identifier, version)));
    return readFile(path);
}

} // namespace purgo::test
