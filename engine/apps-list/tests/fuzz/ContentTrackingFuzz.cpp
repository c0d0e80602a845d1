// Fuzz target: a stored content file of any bytes, read as both trackers read it, and an
// extension item's stored form. Nothing may crash, and every item read has an identity.
#include "engine/apps-list/ContentTracking.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace purgo;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    ContentTrackingData stored;
    stored.loadFromData(QByteArray(bytes));
    RemainsContentTrackingBehaviour remains([] { return AppsListPtr(); });
    ExtensionsContentTrackingBehaviour extensions([] { return ExtManagerProtocolPtr(); });
    remains.preloadInfo(stored);
    extensions.preloadInfo(stored);
    for (const TrackedItemPtr &item : extensions.previousContent())
        if (!item || !std::dynamic_pointer_cast<ExtensionTrackerItem>(item))
            std::abort();
    if (const auto item = ExtensionTrackerItem::createWithData(bytes); item && !item->toData())
        std::abort();
    (void)stored.toData();
    return 0;
}
