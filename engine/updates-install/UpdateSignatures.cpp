/*
 * Reads an application's public update keys from its info dictionary and checks DSA and Ed25519
 * signatures over a file. The overloads that take a path open it read-only and pass the descriptor
 * to the overloads that do the work, so a caller that already holds a file open can have that very
 * file checked. Unreadable input, a malformed key and a wrong signature all give a plain false,
 * without a reason. The checks share no state but OpenSSL's per-thread error queue, which they
 * clear as they go.
 */
#include "engine/updates-install/UpdateSignatures.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo::UpdateSignatures {

namespace {

// One overload for each OpenSSL type, so that the unique_ptrs below free their objects on every
// early return.
struct EvpDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
    void operator()(BIO *bio) const { BIO_free(bio); }
};

/// The file open as `fd` when it is a regular file: its size; else nothing.
std::optional<qint64> regularFileSize(int fd)
{
    struct stat st{};
    // Asks the open descriptor, not a path, so the answer is about the file that will be read. A
    // folder, pipe or device gives nothing.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return qint64(st.st_size);
}

/// Runs `check` on the file at `file`, opened read-only; false when it cannot be opened.
bool onFile(const QString &file, const std::function<bool(int fd)> &check)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The check only borrows the descriptor: it is closed right after, so the check must neither
    // close it nor keep it.
    const bool result = check(fd);
    ::close(fd);
    return result;
}

} // namespace

// A missing entry gives an empty array, which decodes to 0 bytes and fails the 32-byte test in
// verifyEdSignature.
QByteArray edPublicKey(const QVariantMap &info)
{
    return info.value(QStringLiteral("SUPublicEDKey")).toString().trimmed().toLatin1();
}

// Has three answers: nothing when the application names no DSA key, an empty array when it names a
// key file that cannot be used, else the key text. Callers must keep the first two apart. A key
// file goes before an inline key, and a bad file name does not fall back to the inline one.
std::optional<QByteArray> dsaPublicKey(const QVariantMap &info, const ResourceReader &resource)
{
    const QString fileName = info.value(QStringLiteral("SUPublicDSAKeyFile")).toString().trimmed();
    if (!fileName.isEmpty()) {
        // Named but not found, or not a plain name: the application has a key that cannot be read.
        if (fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
            return QByteArray();
        const std::optional<QByteArray> pem = resource ? resource(fileName) : std::nullopt;
        return pem && pem->size() <= MaxDsaKeyFileBytes ? *pem : QByteArray();
    }
    const QString inline_ = info.value(QStringLiteral("SUPublicDSAKey")).toString().trimmed();
    if (!inline_.isEmpty())
        return inline_.toLatin1();
    return std::nullopt;
}

std::optional<QByteArray> dsaPublicKey(const platform::Bundle &bundle)
{
    return dsaPublicKey(bundle.infoDictionary(), [&bundle](const QString &name) -> std::optional<QByteArray> {
        const QString path = bundle.pathForResource(name, QString());
        QFile file(path);
        if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Reads one byte past the limit so that the size test in the other overload can tell a
        // file that is too long; cut at the limit itself, it would pass as complete.
        return file.read(MaxDsaKeyFileBytes + 1);
    });
}

bool verifyDsaSignature(const QString &file, const QByteArray &publicKeyPem, const QByteArray &signatureBase64)
{
    return onFile(file, [&](int fd) { return verifyDsaSignature(fd, publicKeyPem, signatureBase64); });
}

bool verifyDsaSignature(int fd, const QByteArray &publicKeyPem, const QByteArray &signatureBase64)
{
    // Decoding stops at the first illegal character instead of skipping it, so a damaged signature
    // is refused rather than shortened.
    const auto signatureResult = QByteArray::fromBase64Encoding(signatureBase64, QByteArray::AbortOnBase64DecodingErrors);
    if (!signatureResult || signatureResult.decoded.isEmpty() || publicKeyPem.isEmpty() || !regularFileSize(fd))
        return false;
    // The BIO reads straight from the key's bytes without copying them, so publicKeyPem must
    // outlive it.
    const std::unique_ptr<BIO, EvpDeleter> bio(BIO_new_mem_buf(publicKeyPem.constData(), static_cast<int>(publicKeyPem.size())));
    if (!bio)
        return false;
    const std::unique_ptr<EVP_PKEY, EvpDeleter> pkey(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    // The PEM text may hold a key of another kind, so the type is checked before the key is used.
    if (!pkey || EVP_PKEY_get_base_id(pkey.get()) != EVP_PKEY_DSA)
        return false;
    // The framework signs the archive's SHA-1 digest, hashing it once more with SHA-1 to sign.
    QCryptographicHash digest(QCryptographicHash::Sha1);
    std::array<char, 262144> buffer{};
    for (off_t at = 0;;) {
        // pread takes its own offset, so the whole file is hashed wherever the descriptor stands,
        // and that position stays as it was. With full reads, 600000 bytes come as 262144, 262144
        // and 75712, and then 0 ends the loop.
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        digest.addData(QByteArrayView(buffer.data(), qsizetype(n)));
        at += n;
    }
    const QByteArray message = digest.result();
    const std::unique_ptr<EVP_MD_CTX, EvpDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, pkey.get()) != 1) {
        ERR_clear_error();
        return false;
    }
    // The result is 1 for a match, 0 for a mismatch and may be negative on an error, so only 1 may
    // count as verified.
    const bool verified = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signatureResult.decoded.constData()),
                                           static_cast<size_t>(signatureResult.decoded.size()),
                                           reinterpret_cast<const unsigned char *>(message.constData()), static_cast<size_t>(message.size()))
                          == 1;
    ERR_clear_error();
    return verified;
}

bool verifyEdSignature(const QString &file, const QByteArray &publicKeyBase64, const QByteArray &signatureBase64)
{
    return onFile(file, [&](int fd) { return verifyEdSignature(fd, publicKeyBase64, signatureBase64); });
}

bool verifyEdSignature(int fd, const QByteArray &publicKeyBase64, const QByteArray &signatureBase64)
{
    const auto keyResult = QByteArray::fromBase64Encoding(publicKeyBase64, QByteArray::AbortOnBase64DecodingErrors);
    const auto signatureResult = QByteArray::fromBase64Encoding(signatureBase64, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray *key = &keyResult.decoded;
    const QByteArray *signature = &signatureResult.decoded;
    // An Ed25519 public key is 32 bytes and a signature 64; other lengths are refused before the
    // file is touched.
    if (!keyResult || !signatureResult || key->size() != 32 || signature->size() != 64)
        return false;
    const std::optional<qint64> size = regularFileSize(fd);
    if (!size)
        return false;
    // Ed25519 signs the whole message at once: the file is mapped, not read into memory.
    void *mapped = *size > 0 ? ::mmap(nullptr, size_t(*size), PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    // mmap refuses a length of 0, so an empty file is not mapped and leaves a null pointer, which
    // is distinct from MAP_FAILED.
    if (mapped == MAP_FAILED)
        return false;
    // Declared before the key and context, so it is destroyed after them and the mapping lasts
    // through the verification.
    struct Unmap
    {
        void *at;
        size_t length;
        ~Unmap()
        {
            if (at)
                ::munmap(at, length);
        }
    } unmap{mapped, size_t(*size)};
    const auto *bytes = mapped ? static_cast<const unsigned char *>(mapped) : reinterpret_cast<const unsigned char *>("");
    const std::unique_ptr<EVP_PKEY, EvpDeleter> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(key->constData()), static_cast<size_t>(key->size())));
    const std::unique_ptr<EVP_MD_CTX, EvpDeleter> context(EVP_MD_CTX_new());
    // The digest argument is null because Ed25519 does its own hashing; OpenSSL rejects a digest
    // named here.
    if (!pkey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        ERR_clear_error();
        return false;
    }
    const bool verified = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature->constData()),
                                           static_cast<size_t>(signature->size()), bytes, static_cast<size_t>(*size))
                          == 1;
    ERR_clear_error();
    return verified;
}

} // namespace purgo::UpdateSignatures
