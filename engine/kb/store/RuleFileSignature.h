#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// Ed25519 signatures of downloaded rule files.
///
/// The maker signs each published rule file with its private key (`purgo-kb-pack sign`); the
/// update server's information document carries the signature (Base64) beside the file's
/// version and address. The public key ships read-only in the bundle as the resource
/// "kb-signing-public.pem" (a PEM public key, or the raw 32 key bytes). A downloaded file is
/// stored with its raw 64-byte signature beside it, "<file>.sig", and is trusted only while the
/// two verify against the bundle's key.
///
///     if (const auto bytes = RuleFileSignature::readVerifiedRuleFile(path)) decode(*bytes);
class RuleFileSignature final
{
public:
    RuleFileSignature() = delete;

    static constexpr int SignatureSize = 64;
    static constexpr int RawPublicKeySize = 32;

    /// "kb-signing-public.pem", the bundle resource with the public key.
    [[nodiscard]] static QString publicKeyResourceName();
    /// ".sig", appended to a rule file's path for its signature.
    [[nodiscard]] static QString signatureSuffix();

    /// The public key resource of the main bundle; empty when the bundle has none.
    [[nodiscard]] static QString bundledPublicKeyPath();
    /// The raw 32 bytes of a public key file (PEM or raw), or an error.
    [[nodiscard]] static platform::Result<QByteArray> readPublicKey(const QString &path);

    /// True when `signature` is a valid Ed25519 signature of `data` under the raw `publicKey`.
    [[nodiscard]] static bool verify(const QByteArray &data, const QByteArray &signature,
                                     const QByteArray &publicKey);

    /// Reads the file at `path` and its "<path>.sig" once and returns the bytes read when the
    /// signature verifies against the public key at `publicKeyPath` (the bundle's when empty);
    /// nothing otherwise. Decode the bytes returned, not the file again, so that the file cannot
    /// be swapped between the check and the use.
    [[nodiscard]] static std::optional<QByteArray> readVerifiedRuleFile(const QString &path,
                                                                        const QString &publicKeyPath = {});

    /// Generates a key pair: the private key as PKCS#8 PEM, the public key raw.
    struct KeyPair
    {
        QByteArray privateKeyPem;
        QByteArray publicKey;
    };
    [[nodiscard]] static platform::Result<KeyPair> generateKeyPair();
    /// The raw public key of a PEM private key.
    [[nodiscard]] static platform::Result<QByteArray> publicKeyOfPrivateKey(const QByteArray &privateKeyPem);
    /// The public key as a PEM text ("-----BEGIN PUBLIC KEY-----").
    [[nodiscard]] static QByteArray publicKeyPem(const QByteArray &publicKey);
    /// The 64-byte signature of `data` with a PEM private key.
    [[nodiscard]] static platform::Result<QByteArray> sign(const QByteArray &data,
                                                           const QByteArray &privateKeyPem);
};

} // namespace purgo
