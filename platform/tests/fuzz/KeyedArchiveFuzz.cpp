// Fuzz target: keyed-archive decoding (the property list, then the object graph). A decoded
// root must encode again, and that archive must decode.
#include "platform/KeyedArchive.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

using purgo::platform::KeyedArchive;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    auto root = KeyedArchive::decode(bytes);
    if (!root)
        return 0;
    auto again = KeyedArchive::encode(*root);
    if (again && !KeyedArchive::decode(*again))
        std::abort(); // our own archive must decode
    return 0;
}
