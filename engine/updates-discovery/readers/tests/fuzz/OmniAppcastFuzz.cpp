// Fuzz target: an Omni appcast through the choice of its newest runnable item. Nothing may crash;
// a chosen item always has a build newer than the installed one.
#include "engine/updates-discovery/readers/OmniAppsReader.h"

#include "foundation/base/VersionStrings.h"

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
    const auto item = OmniAppsReader::newestAppcastItem(*document, QStringLiteral("1000"));
    if (item.ok() && *item && compareVersionStrings(QStringLiteral("1000"), (*item)->build) != 1)
        std::abort();
    return 0;
}
