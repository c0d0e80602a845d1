/*
 * Checks that a rule file on disk carries a valid Ed25519 signature, and makes the keys and
 * signatures for such files. readVerifiedRuleFile() is the reading path: it loads the key, the
 * signature and the rule file, and returns the file's bytes only after verify() accepts them.
 * Private keys travel as PEM text and public keys as 32 raw bytes, with rawOf() as the shared step
 * from an OpenSSL key to the raw form. OpenSSL objects are held in unique_ptr aliases, so early
 * returns free them.
 */
#include "engine/kb/store/RuleFileSignature.h"

#include "platform/Bundle.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRuleSignature, "purgo.kb.store.signature")

namespace purgo {

namespace {

using platform::Error;
using Pkey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

constexpr qint64 MaxKeyFileSize = 16 * 1024;
// Equal to the default maxFileBytes of KnowledgeBaseUpdaterOptions. If that limit is raised alone,
// a larger file could be downloaded but would be refused here.
constexpr qint64 MaxRuleFileSize = 64ll * 1024 * 1024;

Error signatureError(const QString &message)
{
    return Error::platform(Error::InvalidData, message);
}

/// The whole file when it is a regular file (not a link, a pipe or a device, which could make
/// the reader wait for ever) of at most `maxSize` bytes that does not grow while read.
std::optional<QByteArray> readSmallFile(const QString &path, qint64 maxSize)
{
    // O_NONBLOCK keeps the open of a pipe without a writer from waiting, and O_NOFOLLOW makes it
    // fail when the last path component is a link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat facts {};
    // Asks the open descriptor, not the path, so the facts belong to the very file that is read
    // below.
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_size > maxSize) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    // From a successful open on, the QFile owns the descriptor and closes it; only the failure
    // branch closes it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // The buffer is as large as the file (a read's buffer takes the size asked for); a byte more
    // than the file held means it grew while read.
    QByteArray bytes = file.read(qint64(facts.st_size) + 1);
    if (bytes.size() > facts.st_size)
        return std::nullopt;
    return bytes;
}

// Gives a null Pkey for a key of the wrong size, the same result as a failure in OpenSSL, so
// callers need one test.
Pkey rawPublicKey(const QByteArray &key)
{
    if (key.size() != RuleFileSignature::RawPublicKeySize)
        return Pkey(nullptr, &EVP_PKEY_free);
    return Pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char *>(key.constData()),
                                            size_t(key.size())),
                &EVP_PKEY_free);
}

std::optional<QByteArray> rawOf(EVP_PKEY *key)
{
    // Null is accepted so that callers can pass the result of a failed parse straight in. Other
    // key types, such as RSA, parse from PEM as well and are turned away here.
    if (!key || EVP_PKEY_get_id(key) != EVP_PKEY_ED25519)
        return std::nullopt;
    QByteArray raw(RuleFileSignature::RawPublicKeySize, Qt::Uninitialized);
    // Goes in as the buffer's capacity and comes back as the number of bytes written.
    size_t length = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &length) != 1
        || length != size_t(RuleFileSignature::RawPublicKeySize))
        return std::nullopt;
    return raw;
}

Pkey privateKeyFromPem(const QByteArray &pem)
{
    // The BIO reads from the array's own memory without copying it, so `pem` must stay alive and
    // unchanged while the BIO is used.
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    if (!bio)
        return Pkey(nullptr, &EVP_PKEY_free);
    return Pkey(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
}

QByteArray drain(BIO *bio)
{
    char *data = nullptr;
    // The pointer leads into memory the BIO owns; the QByteArray built from it is a copy that
    // outlives the BIO.
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? QByteArray(data, size) : QByteArray();
}

} // namespace

QString RuleFileSignature::publicKeyResourceName()
{
    return QStringLiteral("kb-signing-public.pem");
}

QString RuleFileSignature::signatureSuffix()
{
    return QStringLiteral(".sig");
}

QString RuleFileSignature::bundledPublicKeyPath()
{
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    // An empty path makes readVerifiedRuleFile() give up before it reads anything.
    return bundle ? bundle->pathForResource(publicKeyResourceName(), {}) : QString();
}

platform::Result<QByteArray> RuleFileSignature::readPublicKey(const QString &path)
{
    const std::optional<QByteArray> bytes = readSmallFile(path, MaxKeyFileSize);
    if (!bytes)
        return Error::platform(Error::NotFound, QStringLiteral("no readable public key at %1").arg(path));
    // A PEM file must start with its dashes at the first byte. Anything else is taken as raw and
    // must be exactly 32 bytes, so a raw key followed by a newline, 33 bytes, is refused.
    if (!bytes->startsWith("-----")) {
        if (bytes->size() != RawPublicKeySize)
            return signatureError(QStringLiteral("a raw public key has 32 bytes: %1").arg(path));
        return *bytes;
    }
    Bio bio(BIO_new_mem_buf(bytes->constData(), int(bytes->size())), &BIO_free);
    Pkey key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    if (const std::optional<QByteArray> raw = rawOf(key.get()))
        return *raw;
    return signatureError(QStringLiteral("not an Ed25519 public key: %1").arg(path));
}

bool RuleFileSignature::verify(const QByteArray &data, const QByteArray &signature,
                               const QByteArray &publicKey)
{
    if (signature.size() != SignatureSize)
        return false;
    const Pkey key = rawPublicKey(publicKey);
    MdContext ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing; OpenSSL requires null here and the
    // one-shot call below instead of piecewise updates.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // The result is 1 for a match, 0 for a mismatch and can be negative for other errors.
    // Comparing with 1 keeps an error from counting as a match.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
        == 1;
}

std::optional<QByteArray> RuleFileSignature::readVerifiedRuleFile(const QString &path,
                                                                  const QString &publicKeyPath)
{
    const QString keyPath = publicKeyPath.isEmpty() ? bundledPublicKeyPath() : publicKeyPath;
    if (path.isEmpty() || keyPath.isEmpty())
        return std::nullopt;
    const platform::Result<QByteArray> key = readPublicKey(keyPath);
    if (!key) {
        qCWarning(lcRuleSignature) << "cannot read the signing key:" << key.error().toString();
        return std::nullopt;
    }
    // The limit of 64 refuses a longer signature file, for example one with a trailing newline; a
    // shorter one is read but fails the size check in verify().
    const std::optional<QByteArray> signature = readSmallFile(path + signatureSuffix(), SignatureSize);
    if (!signature)
        return std::nullopt;
    std::optional<QByteArray> bytes = readSmallFile(path, MaxRuleFileSize);
    // An unreadable or oversized rule file ends in this warning too, while a missing signature
    // file returned above without a log entry.
    if (!bytes || !verify(*bytes, *signature, *key)) {
        qCWarning(lcRuleSignature) << "the downloaded rule file does not verify:" << path;
        return std::nullopt;
    }
    return bytes;
}

platform::Result<RuleFileSignature::KeyPair> RuleFileSignature::generateKeyPair()
{
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    // The null cipher writes the PEM without a passphrase, so privateKeyFromPem() can read it back
    // without one.
    if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return signatureError(QStringLiteral("cannot generate an Ed25519 key"));
    // rawOf() works on a private key too, since an Ed25519 key pair object also holds its public
    // half.
    const std::optional<QByteArray> publicKey = rawOf(key.get());
    if (!publicKey)
        return signatureError(QStringLiteral("cannot read the generated public key"));
    KeyPair pair{drain(bio.get()), *publicKey};
    return pair;
}

platform::Result<QByteArray> RuleFileSignature::publicKeyOfPrivateKey(const QByteArray &privateKeyPem)
{
    const Pkey key = privateKeyFromPem(privateKeyPem);
    if (const std::optional<QByteArray> raw = rawOf(key.get()))
        return *raw;
    return signatureError(QStringLiteral("not an Ed25519 private key"));
}

// The reverse of the PEM branch in readPublicKey(): its output, saved to a file, reads back as the
// same 32 bytes. A key of the wrong size gives an empty array.
QByteArray RuleFileSignature::publicKeyPem(const QByteArray &publicKey)
{
    const Pkey key = rawPublicKey(publicKey);
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!key || !bio || PEM_write_bio_PUBKEY(bio.get(), key.get()) != 1)
        return {};
    return drain(bio.get());
}

platform::Result<QByteArray> RuleFileSignature::sign(const QByteArray &data, const QByteArray &privateKeyPem)
{
    const Pkey key = privateKeyFromPem(privateKeyPem);
    // The PEM reader accepts other kinds of private key, so the type is checked before signing.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return signatureError(QStringLiteral("not an Ed25519 private key"));
    MdContext ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(SignatureSize, Qt::Uninitialized);
    size_t length = size_t(signature.size());
    // The order matters: the context must be set up with the key before the one-shot signing call,
    // and `length` must hold the buffer size on entry. Ed25519 is deterministic, so the same data
    // and key give the same 64 bytes each time.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                          reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
            != 1
        || length != size_t(SignatureSize))
        return signatureError(QStringLiteral("cannot sign"));
    return signature;
}

} // namespace purgo
