// Fuzz target: vendors' property lists through the readers' decode steps. The first byte picks
// the decoder (product repository, versions list, upgrade list, editor feed with its RTFD notes),
// the rest is the property list, XML or binary. Nothing may crash.
#include "engine/updates-discovery/readers/BBEditUpdateReader.h"
#include "engine/updates-discovery/readers/TinkerToolUpdateReader.h"
#include "engine/updates-discovery/readers/VendorPropertyListReaders.h"

#include "platform/PropertyList.h"

#include <cstdint>
#include <cstdlib>

using namespace purgo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0: {
        const auto value = platform::PropertyList::read(bytes);
        if (value.ok() && value->typeId() == QMetaType::QVariantMap) {
            const auto release = TinkerToolUpdateReader::decode(value->toMap(), QStringLiteral("100"));
            if (release.ok() && release.value() && release.value()->build.isEmpty())
                std::abort();
        }
        break;
    }
    case 1: {
        const auto value = platform::PropertyList::read(bytes);
        if (value.ok() && value->typeId() == QMetaType::QVariantMap)
            (void)CCommandAppsUpdateReader::decode(value->toMap(), QStringLiteral("com.c-command.SpamSieve"), QStringLiteral("3.0"));
        break;
    }
    case 2:
        (void)VideoProcConverterUpdateReader::latestVersion(bytes);
        break;
    default: {
        const auto choice = BBEditUpdateReader::chooseEntry(bytes, QStringLiteral("100"));
        if (choice.ok() && choice.value()) {
            if (!choice.value()->downloadURL.isValid())
                std::abort();
            (void)BBEditUpdateReader::rtfdDescription(choice.value()->entry);
        }
        break;
    }
    }
    return 0;
}
