#pragma once

// A self-signed certificate for 127.0.0.1 (and names a test gives), made with the openssl tool, for HTTPS servers inside
// tests; and a scope that makes this process trust it. The tool runs through the project's process
// runner, which also starts children under ThreadSanitizer (QProcess stops the process there).

#include "platform/HttpClient.h"
#include "platform/ProcessRunner.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <optional>

namespace purgo::test {

struct TestCertificate
{
    QString certPath;
    QString keyPath;
};

/// Writes cert.pem and key.pem into `folder`; nothing when the openssl tool is missing or fails.
/// The certificate is for 127.0.0.1 and for the host names `dnsNames`.
inline std::optional<TestCertificate> makeTestCertificate(const QString &folder, const QStringList &dnsNames = {})
{
    QString names = QStringLiteral("subjectAltName=IP:127.0.0.1");
    for (const QString &name : dnsNames)
        names += QStringLiteral(",DNS:") + name;
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return std::nullopt;
    TestCertificate made{QDir(folder).filePath(QStringLiteral("cert.pem")), QDir(folder).filePath(QStringLiteral("key.pem"))};
    platform::ProcessOptions options;
    options.timeout = std::chrono::seconds(60);
    const QStringList arguments{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                QStringLiteral("-nodes"), QStringLiteral("-keyout"), made.keyPath, QStringLiteral("-out"), made.certPath,
                                QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                QStringLiteral("-addext"), names};
    if (!platform::ProcessRunner::run(openssl, arguments, options).succeeded())
        return std::nullopt;
    return made;
}

/// Trusts the certificate as the only root of this process's HTTP client while the scope lives.
class TrustCertificateScope
{
public:
    explicit TrustCertificateScope(const QString &certPath) { platform::HttpClient::setTrustedCertificatesForTesting(certPath); }
    ~TrustCertificateScope() { platform::HttpClient::setTrustedCertificatesForTesting({}); }
    TrustCertificateScope(const TrustCertificateScope &) = delete;
    TrustCertificateScope &operator=(const TrustCertificateScope &) = delete;
};

} // namespace purgo::test
