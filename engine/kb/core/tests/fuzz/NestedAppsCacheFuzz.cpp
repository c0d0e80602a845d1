// Fuzz target: a stored answer of the nested-application search (a property list in any form)
// read back as the cache reads it. Nothing may crash; an answer that decodes encodes back to one
// that decodes to the same answer.
#include "engine/kb/core/CachedSubdomainAppsSearcher.h"
#include "platform/PropertyList.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

using purgo::CachedSubdomainAppsSearcher;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto value = purgo::platform::PropertyList::read(bytes);
    if (!value)
        return 0;
    const auto decoded = CachedSubdomainAppsSearcher::decodeResult(*value);
    if (decoded && CachedSubdomainAppsSearcher::decodeResult(CachedSubdomainAppsSearcher::encodeResult(*decoded)) != decoded)
        std::abort();
    return 0;
}
