// Fuzz target: the whole decoder of the enciphered data files, all layers in order.
#include "engine/kb/store/DataChangeCommon.h"
#include "engine/kb/store/DataDecompressor.h"

#include <QtCore/QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (auto document = purgo::DataDecompressor::decompressData(bytes))
        purgo::DataChangeCommon::wipe(*document);
    return 0;
}
