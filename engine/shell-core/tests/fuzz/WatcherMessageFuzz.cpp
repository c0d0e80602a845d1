// Fuzz target: a watcher message file as a companion (or anyone able to write to its folder)
// leaves it. What is read must be whole items only and must write back as a message.
#include "engine/shell-core/WatcherMessage.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    purgo::WatcherMessage message;
    if (!message.loadFromBytes(bytes))
        return 0;
    if (message.getPathsForRemove().isEmpty() && message.getItemsToUpdate().isEmpty())
        std::abort(); // a usable message holds something
    for (const auto &path : message.getPathsForRemove()) {
        if (!path || path->path().isEmpty())
            std::abort();
    }
    if (!message.serialize(true))
        std::abort();
    return 0;
}
