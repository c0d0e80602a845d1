#include "updates/install/UpdateSignatures.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace purgo::UpdateSignatures {

namespace {

struct EvpDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
    void operator()(BIO *bio) const { BIO_free(bio); }
};

} // namespace

std::optional<QByteArray> dsaPublicKey(const platform::Bundle &bundle)
{
    const QString fileName = bundle.objectForInfoDictionaryKey(QStringLiteral("SUPublicDSAKeyFile")).toString().trimmed();
    if (!fileName.isEmpty()) {
        // Named but not found, or not a plain name: the application has a key that cannot be read.
        if (fileName.contains(QLatin1Char('/')))
            return QByteArray();
        const QString path = bundle.pathForResource(fileName, QString());
        if (path.isEmpty())
            return QByteArray();
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return QByteArray();
        constexpr qint64 limit = 64 * 1024;
        const QByteArray pem = file.read(limit + 1);
        return pem.size() > limit ? QByteArray() : pem;
    }
    const QString inline_ = bundle.objectForInfoDictionaryKey(QStringLiteral("SUPublicDSAKey")).toString().trimmed();
    if (!inline_.isEmpty())
        return inline_.toLatin1();
    return std::nullopt;
}

bool verifyDsaSignature(const QString &file, const QByteArray &publicKeyPem, const QByteArray &signatureBase64)
{
    const auto signatureResult = QByteArray::fromBase64Encoding(signatureBase64, QByteArray::AbortOnBase64DecodingErrors);
    if (!signatureResult || signatureResult.decoded.isEmpty() || publicKeyPem.isEmpty())
        return false;
    const std::unique_ptr<BIO, EvpDeleter> bio(BIO_new_mem_buf(publicKeyPem.constData(), static_cast<int>(publicKeyPem.size())));
    if (!bio)
        return false;
    const std::unique_ptr<EVP_PKEY, EvpDeleter> pkey(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    if (!pkey || EVP_PKEY_get_base_id(pkey.get()) != EVP_PKEY_DSA)
        return false;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    // The framework signs the archive's SHA-1 digest, hashing it once more with SHA-1 to sign.
    QCryptographicHash digest(QCryptographicHash::Sha1);
    if (!digest.addData(&input))
        return false;
    const QByteArray message = digest.result();
    const std::unique_ptr<EVP_MD_CTX, EvpDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, pkey.get()) != 1) {
        ERR_clear_error();
        return false;
    }
    const bool verified = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signatureResult.decoded.constData()),
                                           static_cast<size_t>(signatureResult.decoded.size()),
                                           reinterpret_cast<const unsigned char *>(message.constData()), static_cast<size_t>(message.size()))
                          == 1;
    ERR_clear_error();
    return verified;
}

bool verifyEdSignature(const QString &file, const QByteArray &publicKeyBase64, const QByteArray &signatureBase64)
{
    const auto keyResult = QByteArray::fromBase64Encoding(publicKeyBase64, QByteArray::AbortOnBase64DecodingErrors);
    const auto signatureResult = QByteArray::fromBase64Encoding(signatureBase64, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray *key = &keyResult.decoded;
    const QByteArray *signature = &signatureResult.decoded;
    if (!keyResult || !signatureResult || key->size() != 32 || signature->size() != 64)
        return false;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    // Ed25519 signs the whole message at once: the file is mapped, not read into memory.
    const qint64 size = input.size();
    const uchar *bytes = size > 0 ? input.map(0, size) : reinterpret_cast<const uchar *>("");
    if (!bytes)
        return false;
    const std::unique_ptr<EVP_PKEY, EvpDeleter> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(key->constData()), static_cast<size_t>(key->size())));
    const std::unique_ptr<EVP_MD_CTX, EvpDeleter> context(EVP_MD_CTX_new());
    if (!pkey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature->constData()),
                            static_cast<size_t>(signature->size()), bytes, static_cast<size_t>(size))
           == 1;
}

} // namespace purgo::UpdateSignatures
