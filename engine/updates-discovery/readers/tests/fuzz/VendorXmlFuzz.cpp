// Fuzz target: vendors' XML answers through the readers' decode steps. The first byte picks the
// decoder (upgrade information on either processor family, screenshot feed, version check), the
// rest is the document. Nothing may crash; an offered download is always one path component.
#include "engine/updates-discovery/readers/VendorXmlReaders.h"

#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>

using namespace purgo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:
    case 1: {
        const auto offer = WondershareUpdateReader::decode(bytes, QStringLiteral("1.0"), data[0] % 4 == 1);
        if (offer.ok() && offer.value() && offer.value()->installer.isEmpty())
            std::abort();
        break;
    }
    case 2: {
        const auto document = BaseLatestUpdateFetcher::parseXml(bytes);
        if (!document)
            break;
        const auto offer = SnipasteUpdaterReader::decode(*document, QStringLiteral("2.0"));
        if (offer.ok() && offer.value()) {
            const auto link = SnipasteUpdaterReader::downloadURL(offer.value()->version);
            if (link && !link->path().startsWith(QStringLiteral("/archives/")))
                std::abort();
        }
        break;
    }
    default: {
        const auto document = BaseLatestUpdateFetcher::parseXml(bytes);
        if (!document)
            break;
        (void)KoingoAppsUpdateReader::decode(*document, QStringLiteral("Display Maestro"), QStringLiteral("1.0"));
        break;
    }
    }
    return 0;
}
