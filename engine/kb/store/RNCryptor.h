#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The published encrypted-data envelope, format version 3.
///
/// Layout: version (3), options (1 when the keys come from a password, else 0), the encryption
/// and HMAC salts (8 bytes each, password form only), the IV (16), the AES-256-CBC ciphertext
/// with PKCS#7 padding, and an HMAC-SHA256 (32) over everything before it. Password keys are
/// PBKDF2-HMAC-SHA1, 10,000 rounds, 32 bytes, from the password's UTF-8 bytes.
///
/// Decryption checks the HMAC (in constant time) before it decrypts anything; any malformed,
/// tampered or wrongly keyed envelope gives nothing. Key material is wiped after use.
///
///     const QByteArray box = RNCryptor::encrypt(plain, password);
///     const std::optional<QByteArray> back = RNCryptor::decrypt(box, password);
class RNCryptor final
{
public:
    RNCryptor() = delete;

    static constexpr int Version = 3;
    static constexpr int SaltSize = 8;
    static constexpr int IvSize = 16;
    static constexpr int KeySize = 32;
    static constexpr int HmacSize = 32;
    static constexpr int Rounds = 10000;

    /// PBKDF2-HMAC-SHA1 with 10,000 rounds; 32 bytes. Empty on failure.
    [[nodiscard]] static QByteArray deriveKey(const QString &password, const QByteArray &salt);

    /// Password form with fresh random salts and IV. Empty on failure (empty password).
    [[nodiscard]] static QByteArray encrypt(const QByteArray &plaintext, const QString &password);
    /// Password form with the given salts and IV (tests and reproducible output).
    [[nodiscard]] static QByteArray encrypt(const QByteArray &plaintext, const QString &password,
                                            const QByteArray &encryptionSalt,
                                            const QByteArray &hmacSalt, const QByteArray &iv);
    /// Key form (options 0) with the given keys and IV.
    [[nodiscard]] static QByteArray encryptWithKeys(const QByteArray &plaintext,
                                                    const QByteArray &encryptionKey,
                                                    const QByteArray &hmacKey, const QByteArray &iv);

    /// The plaintext of a password-form envelope, or nothing.
    [[nodiscard]] static std::optional<QByteArray> decrypt(const QByteArray &envelope,
                                                           const QString &password);
    /// The plaintext of a key-form envelope, or nothing.
    [[nodiscard]] static std::optional<QByteArray> decryptWithKeys(const QByteArray &envelope,
                                                                   const QByteArray &encryptionKey,
                                                                   const QByteArray &hmacKey);
};

} // namespace purgo
