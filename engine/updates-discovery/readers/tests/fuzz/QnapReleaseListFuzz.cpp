// Fuzz target: a QNAP release list through the search of one product's release on one platform,
// for the products whose names differ from their bundle identifiers and one that does not.
// Nothing may crash; a found release always has a version.
#include "engine/updates-discovery/readers/QNAPAppsUpdateReader.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>

using namespace purgo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto document = BaseLatestUpdateFetcher::parseXml(bytes);
    if (!document)
        return 0;
    for (const char *identifier : {"qnap.com.qfinder", "com.qnap.QuDedupExTool", "com.qnap.qsync"}) {
        const auto [product, platform] = QNAPAppsUpdateReader::productAndPlatform(QString::fromLatin1(identifier));
        const auto release = QNAPAppsUpdateReader::findRelease(*document, product, platform);
        if (release.ok() && *release && (*release)->version.isEmpty())
            std::abort();
    }
    return 0;
}
