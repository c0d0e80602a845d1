// Fuzz target: the Mach-O header reader (thin and universal files, either byte order). The
// input is the head of a file; its whole size is taken as the input's own size and as a larger
// one, so that slices reaching past the head are checked too. Nothing may crash or read out
// of bounds, and no list may exceed the slice limit.
#include "platform/MachO.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

using purgo::platform::MachO;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray head = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const qint64 fileSize : {qint64(size), qint64(size) + (qint64(1) << 32)}) {
        const auto types = MachO::architectures(head, fileSize);
        if (types && types->size() > MachO::MaxSlices)
            std::abort();
    }
    return 0;
}
