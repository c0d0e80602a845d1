// Fuzz target: the key-carrying envelope and the encrypted envelope inside it. The first byte
// picks the layer: the stored envelope with its key bytes (password keys, as the decoder reads
// it), the encrypted envelope's structure up to its HMAC, or the decrypting half behind the HMAC
// (the input is sealed with a valid HMAC first, which a fuzzer could never find by itself).
#include "kb/store/DataDecompressor.h"
#include "kb/store/RNCryptor.h"

#include <QtCore/QByteArray>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>

namespace {

const QByteArray encryptionKey(purgo::RNCryptor::KeySize, '\x11');
const QByteArray hmacKey(purgo::RNCryptor::KeySize, '\x22');

QByteArray sealed(const QByteArray &body)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), hmacKey.constData(), int(hmacKey.size()), reinterpret_cast<const unsigned char *>(body.constData()),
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
        (void)purgo::DataDecompressor::decodeData(rest);
        break;
    case 1:
        (void)purgo::RNCryptor::decryptWithKeys(rest, encryptionKey, hmacKey);
        break;
    default:
        (void)purgo::RNCryptor::decryptWithKeys(sealed(rest), encryptionKey, hmacKey);
        break;
    }
    return 0;
}
