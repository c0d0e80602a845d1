// Fuzz target: an answer of the App Store lookup service. Nothing may crash.
#include "engine/details-core/AIPromptInfoLoader.h"

#include <QtCore/QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)purgo::AppStorePromptInfoSource::descriptionFromLookup(bytes);
    return 0;
}
