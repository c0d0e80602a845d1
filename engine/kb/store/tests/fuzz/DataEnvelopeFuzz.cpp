// Fuzz target: the key-carrying envelope and the encrypted envelope inside it. The first byte
// picks the layer: the key bytes taken out of the stored envelope, the encrypted envelope's
// structure up to its HMAC, or the decrypting half behind the HMAC (the input is sealed with a
// valid HMAC first, which a fuzzer could never find by itself). Keys are given, not derived from
// a password: derivation takes 20,000 HMAC rounds and would leave the fuzzer little time for
// anything else (the decoder's target runs it).
#include "engine/kb/store/RNCryptor.h"
#include "engine/kb/store/internal/DataLayout.h"

#include <QtCore/QByteArray>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>

namespace {

const QByteArray &encryptionKey()
{
    static const QByteArray key(purgo::RNCryptor::KeySize, '\x11');
    return key;
}

const QByteArray &hmacKey()
{
    static const QByteArray key(purgo::RNCryptor::KeySize, '\x22');
    return key;
}

QByteArray sealed(const QByteArray &body)
{
    const QByteArray &key = hmacKey();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char *>(body.constData()),
         size_t(body.size()), mac, &length);
    return body + QByteArray(reinterpret_cast<const char *>(mac), int(length));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        if (auto parts = purgo::internal::splitKeyBytes(rest))
            (void)purgo::RNCryptor::decryptWithKeys(parts->envelope, encryptionKey(), hmacKey());
        break;
    case 1:
        (void)purgo::RNCryptor::decryptWithKeys(rest, encryptionKey(), hmacKey());
        break;
    default:
        (void)purgo::RNCryptor::decryptWithKeys(sealed(rest), encryptionKey(), hmacKey());
        break;
    }
    return 0;
}
