// Fuzz target: the outer layer of the enciphered data files, unshaking. Any bytes unshake, and
// shaking the result must give the same bytes back.
#include "engine/kb/store/DataDecompressor.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto archive = purgo::DataDecompressor::unshakeZipData(bytes);
    if (!archive)
        return 0;
    if (purgo::DataCompressor::shakeZipData(*archive) != bytes)
        std::abort();
    return 0;
}
