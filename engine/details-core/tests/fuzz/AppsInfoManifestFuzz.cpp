// Fuzz target: the apps-info manifest (XML with "version" and "url"). Nothing may crash, and an
// accepted manifest always names an absolute address.
#include "engine/details-core/KBCerUpdater.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto manifest = purgo::KBCerUpdater::readManifest(bytes);
    if (manifest.ok() && manifest->cerDownlodURL.isRelative())
        std::abort();
    return 0;
}
