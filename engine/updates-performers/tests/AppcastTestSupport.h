#pragma once
// What the tests of appcast updates share: an Ed25519 key pair that signs archives, and a server
// on 127.0.0.1 for feeds and archives, over HTTPS with a test certificate (plain http through
// the driver's test switch where the openssl tool cannot run).

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <mutex>
#include <thread>

typedef struct evp_pkey_st EVP_PKEY;

namespace httplib {
class Server;
}

namespace purgo::test {

class TrustCertificateScope;

class SigningKey
{
public:
    SigningKey();
    ~SigningKey();
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;

    [[nodiscard]] QByteArray publicKeyBase64() const;
    [[nodiscard]] QByteArray signBase64(const QByteArray &data) const;

private:
    EVP_PKEY *m_key = nullptr;
};

class AppcastServer
{
public:
    /// Over https when the test certificate can be made, unless `plainHttp`.
    explicit AppcastServer(bool plainHttp = false);
    ~AppcastServer();
    AppcastServer(const AppcastServer &) = delete;
    AppcastServer &operator=(const AppcastServer &) = delete;

    /// Answers GET "/<name>" with `bytes`.
    void serve(const QString &name, const QByteArray &bytes);
    /// Answers GET "/<name>" with a redirect (302) to `location`.
    void redirect(const QString &name, const QString &location);
    [[nodiscard]] QString url(const QString &name) const;
    [[nodiscard]] bool isHttps() const { return m_scheme == QLatin1String("https"); }
    [[nodiscard]] int port() const { return m_port; }
    /// The "User-Agent" of every request so far.
    [[nodiscard]] QStringList userAgents();

    /// An appcast of one item at `version` whose enclosure is `archiveUrl`; an empty
    /// `signature` leaves out "sparkle:edSignature".
    [[nodiscard]] static QByteArray appcast(const QString &version, const QString &archiveUrl, qint64 length,
                                            const QByteArray &signature);
    /// A zip of "Demo.app" with `identifier` at `version` (its executable prints the version).
    [[nodiscard]] QByteArray demoZip(const QByteArray &identifier, const QByteArray &version);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TrustCertificateScope> m_trust;
    std::unique_ptr<httplib::Server> m_server;
    QString m_scheme;
    std::thread m_thread;
    std::mutex m_lock;
    QMap<QString, QByteArray> m_files;
    QMap<QString, QString> m_redirects;
    QStringList m_userAgents;
    int m_port = 0;
};

} // namespace purgo::test
