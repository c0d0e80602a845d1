// Fuzz target: an application's Info.plist of any content, read for its document types. Nothing
// may crash, and every item made has a type identifier and no empty extension.
#include "engine/default-apps/DefaultApplicationsCollector.h"
#include "platform/PropertyList.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto info = purgo::platform::PropertyList::readDictionary(bytes);
    if (!info.ok())
        return 0;
    const auto items = purgo::DefaultApplicationsCollector::createExtensionsItemsWithBundle(
        nullptr, *info, QStringLiteral("com.example.fuzz"), QStringLiteral("Fuzz"));
    for (const auto &item : items) {
        if (item->utiType().isEmpty() || item->extensions().contains(QString()))
            std::abort();
    }
    return 0;
}
