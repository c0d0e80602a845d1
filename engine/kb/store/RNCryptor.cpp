/*
 * Seals and opens byte arrays with AES-256-CBC and an HMAC-SHA256 over header and ciphertext. The
 * encrypting calls build a header and hand it to seal(), which appends the ciphertext and then the
 * MAC to the same buffer. The decrypting calls run wellFormed() first and then open(), which
 * compares the MAC before any decryption. The password form derives its two keys with deriveKey()
 * and then follows the same path as the key form. No state is kept between calls; a failure comes
 * back as an empty array when sealing and as nullopt when opening.
 */
#include "engine/kb/store/RNCryptor.h"

#include "engine/kb/store/DataChangeCommon.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

namespace purgo {

namespace {

// 2 + 16 + 16 = 34 bytes. The IV comes last in both header forms, and open() relies on that to
// find it.
constexpr int PasswordHeaderSize = 2 + 2 * RNCryptor::SaltSize + RNCryptor::IvSize;
constexpr int KeyHeaderSize = 2 + RNCryptor::IvSize;
// Padding adds 1 to 16 bytes, so size + BlockSize bounds the ciphertext: 20 bytes become 32, and
// 16 bytes also become 32.
constexpr int BlockSize = 16;

/// Wipes a key buffer when it goes out of scope.
struct KeyGuard
{
    // Held by reference, so the guarded array must be declared before its guard and outlive it.
    QByteArray &bytes;
    ~KeyGuard() { DataChangeCommon::wipe(bytes); }
};

QByteArray randomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    // The empty array returned on failure keeps uninitialized bytes from being used as a salt or
    // IV; callers test for it.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), n) != 1)
        return {};
    return bytes;
}

QByteArray hmacSha256(const QByteArray &key, const char *data, qsizetype size)
{
    QByteArray mac(RNCryptor::HmacSize, Qt::Uninitialized);
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()),
              reinterpret_cast<const unsigned char *>(data), size_t(size),
              reinterpret_cast<unsigned char *>(mac.data()), &length)
        || length != unsigned(RNCryptor::HmacSize))
        return {};
    return mac;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

/// AES-256-CBC with PKCS#7 padding, appended to `out`. False on failure.
bool aesCbc(bool encrypting, const QByteArray &key, const char *iv, const char *in, qsizetype size,
            QByteArray &out)
{
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                             reinterpret_cast<const unsigned char *>(key.constData()),
                             reinterpret_cast<const unsigned char *>(iv), encrypting ? 1 : 0)
            != 1)
        return false;
    // Output starts behind what `out` already holds: the header when sealing, nothing when
    // opening.
    const qsizetype start = out.size();
    // Sized once, so the plaintext is never copied by a reallocation.
    out.resize(start + size + BlockSize);
    auto *dest = reinterpret_cast<unsigned char *>(out.data() + start);
    int written = 0;
    int tail = 0;
    // Update writes whole blocks; Final adds the padded last block or, when decrypting, strips the
    // padding and fails if it is malformed. Decrypting 32 bytes that hold 20 of plaintext gives
    // written = 16 and tail = 4.
    const bool ok = EVP_CipherUpdate(ctx.get(), dest, &written,
                                     reinterpret_cast<const unsigned char *>(in), int(size))
            == 1
        && EVP_CipherFinal_ex(ctx.get(), dest + written, &tail) == 1;
    if (!ok) {
        // Update may already have written plaintext here, and truncating alone would leave those
        // bytes in the buffer.
        OPENSSL_cleanse(out.data() + start, size_t(size + BlockSize));
        out.truncate(start);
        return false;
    }
    if (start + written + tail < out.size())
        OPENSSL_cleanse(out.data() + start + written + tail, size_t(out.size() - start - written - tail));
    out.truncate(start + written + tail);
    return true;
}

QByteArray seal(QByteArray header, const QByteArray &plaintext, const QByteArray &encryptionKey,
                const QByteArray &hmacKey, const QByteArray &iv)
{
    // OpenSSL gets bare pointers for the key and the IV and would read past the end of a short
    // array.
    if (encryptionKey.size() != RNCryptor::KeySize || hmacKey.size() != RNCryptor::KeySize
        || iv.size() != RNCryptor::IvSize)
        return {};
    QByteArray message = std::move(header);
    if (!aesCbc(true, encryptionKey, iv.constData(), plaintext.constData(), plaintext.size(), message))
        return {};
    // Computed after encryption and over the header too, so a changed salt or IV byte also fails
    // the comparison in open().
    const QByteArray mac = hmacSha256(hmacKey, message.constData(), message.size());
    if (mac.isEmpty())
        return {};
    message.append(mac);
    return message;
}

std::optional<QByteArray> open(const QByteArray &envelope, int headerSize,
                               const QByteArray &encryptionKey, const QByteArray &hmacKey)
{
    // Positive because wellFormed() has accepted the envelope with the same header size; the
    // pointer arithmetic below depends on that.
    const qsizetype cipherSize = envelope.size() - headerSize - RNCryptor::HmacSize;
    const QByteArray mac = hmacSha256(hmacKey, envelope.constData(), headerSize + cipherSize);
    if (mac.isEmpty()
        || CRYPTO_memcmp(mac.constData(), envelope.constData() + headerSize + cipherSize,
                         RNCryptor::HmacSize)
            != 0)
        return std::nullopt;
    QByteArray plaintext;
    // The IV starts at 34 - 16 = 18 in the password form and at 18 - 16 = 2 in the key form.
    if (!aesCbc(false, encryptionKey, envelope.constData() + headerSize - RNCryptor::IvSize,
                envelope.constData() + headerSize, cipherSize, plaintext))
        return std::nullopt;
    // An empty plaintext gives an engaged optional with an empty array, so callers must test the
    // optional, not the bytes.
    return plaintext;
}

/// Checks the fixed part of an envelope: version, options and a whole number of blocks.
bool wellFormed(const QByteArray &envelope, int options, int headerSize)
{
    const qsizetype cipherSize = envelope.size() - headerSize - RNCryptor::HmacSize;
    // The size test must stay first, as it makes at(0) and at(1) valid. The smallest envelope
    // accepted is 34 + 16 + 32 = 82 bytes with a password and 66 with keys.
    return cipherSize >= BlockSize && cipherSize % BlockSize == 0
        && quint8(envelope.at(0)) == RNCryptor::Version && quint8(envelope.at(1)) == options;
}

} // namespace

QByteArray RNCryptor::deriveKey(const QString &password, const QByteArray &salt)
{
    QByteArray secret = password.toUtf8();
    KeyGuard secretGuard{secret};
    QByteArray key(KeySize, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          Rounds, EVP_sha1(), KeySize, reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        return {};
    return key;
}

QByteArray RNCryptor::encrypt(const QByteArray &plaintext, const QString &password)
{
    const QByteArray encryptionSalt = randomBytes(SaltSize);
    const QByteArray hmacSalt = randomBytes(SaltSize);
    const QByteArray iv = randomBytes(IvSize);
    if (encryptionSalt.isEmpty() || hmacSalt.isEmpty() || iv.isEmpty())
        return {};
    return encrypt(plaintext, password, encryptionSalt, hmacSalt, iv);
}

QByteArray RNCryptor::encrypt(const QByteArray &plaintext, const QString &password,
                              const QByteArray &encryptionSalt, const QByteArray &hmacSalt,
                              const QByteArray &iv)
{
    if (password.isEmpty() || encryptionSalt.size() != SaltSize || hmacSalt.size() != SaltSize)
        return {};
    // A failed derivation needs no test here: its empty key has the wrong size for seal(), which
    // then returns an empty array.
    QByteArray encryptionKey = deriveKey(password, encryptionSalt);
    QByteArray hmacKey = deriveKey(password, hmacSalt);
    KeyGuard g1{encryptionKey}, g2{hmacKey};
    QByteArray header;
    // Room for header, padded ciphertext and MAC, so seal() can extend the moved buffer without
    // reallocating it.
    header.reserve(PasswordHeaderSize + plaintext.size() + BlockSize + HmacSize);
    header.append(char(Version)).append(char(1)).append(encryptionSalt).append(hmacSalt).append(iv);
    return seal(std::move(header), plaintext, encryptionKey, hmacKey, iv);
}

QByteArray RNCryptor::encryptWithKeys(const QByteArray &plaintext, const QByteArray &encryptionKey,
                                      const QByteArray &hmacKey, const QByteArray &iv)
{
    QByteArray header;
    header.reserve(KeyHeaderSize + plaintext.size() + BlockSize + HmacSize);
    header.append(char(Version)).append(char(0)).append(iv);
    return seal(std::move(header), plaintext, encryptionKey, hmacKey, iv);
}

std::optional<QByteArray> RNCryptor::decrypt(const QByteArray &envelope, const QString &password)
{
    // Tested before the derivations, so a malformed envelope does not cost two runs of 10,000
    // rounds.
    if (password.isEmpty() || !wellFormed(envelope, 1, PasswordHeaderSize))
        return std::nullopt;
    QByteArray hmacKey = deriveKey(password, envelope.mid(2 + SaltSize, SaltSize));
    KeyGuard g1{hmacKey};
    QByteArray encryptionKey = deriveKey(password, envelope.mid(2, SaltSize));
    KeyGuard g2{encryptionKey};
    // open() does not check key sizes, so a failed derivation has to stop here.
    if (hmacKey.isEmpty() || encryptionKey.isEmpty())
        return std::nullopt;
    return open(envelope, PasswordHeaderSize, encryptionKey, hmacKey);
}

std::optional<QByteArray> RNCryptor::decryptWithKeys(const QByteArray &envelope,
                                                     const QByteArray &encryptionKey,
                                                     const QByteArray &hmacKey)
{
    if (encryptionKey.size() != KeySize || hmacKey.size() != KeySize
        || !wellFormed(envelope, 0, KeyHeaderSize))
        return std::nullopt;
    return open(envelope, KeyHeaderSize, encryptionKey, hmacKey);
}

} // namespace purgo
