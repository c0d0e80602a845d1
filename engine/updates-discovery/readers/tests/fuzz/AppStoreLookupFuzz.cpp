// Fuzz target: an App Store lookup answer through the reader's decoding. Nothing may crash; an
// offer is always newer than the installed version.
#include "engine/updates-discovery/readers/AppStoreUpdateReader.h"

#include "foundation/base/VersionStrings.h"

#include <cstdint>
#include <cstdlib>

using namespace purgo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto offer = AppStoreUpdateReader::decodeAnswer(bytes, QStringLiteral("1.0"), QStringLiteral("14.0.0"));
    if (offer.ok() && offer.value() && compareVersionStrings(QStringLiteral("1.0"), offer.value()->version) != 1)
        std::abort();
    return 0;
}
