// Fuzz target: the selection configuration document of any content (remote or the resource).
// Nothing may crash, and what decodes encodes to a document that decodes to the same entries.
#include "engine/apps-list/AutoSelectByDmgConfig.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto decoded = purgo::AutoSelectByDmgConfigData::decode(bytes);
    if (!decoded)
        return 0;
    const auto again = purgo::AutoSelectByDmgConfigData::decode(decoded->encode());
    if (!again || again->config != decoded->config)
        std::abort();
    return 0;
}
