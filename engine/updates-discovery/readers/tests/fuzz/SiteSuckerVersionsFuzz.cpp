// Fuzz target: the site downloader's versions property list through the reader's decoding.
// Nothing may crash; an offer always has a version and a disk-image text.
#include "engine/updates-discovery/readers/SiteSuckerProUpdateReader.h"

#include "platform/PropertyList.h"

#include <cstdint>
#include <cstdlib>

using namespace purgo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto value = platform::PropertyList::read(bytes);
    if (!value.ok() || value->typeId() != QMetaType::QVariantList)
        return 0;
    const auto offer = SiteSuckerProUpdateReader::decode(value->toList(), QStringLiteral("5.0"), [](const QString &) { return true; });
    if (offer.ok() && offer.value() && (offer.value()->version.isNull() || offer.value()->diskImage.isNull()))
        std::abort();
    return 0;
}
