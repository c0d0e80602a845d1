// Fuzz target: a monitor command file, a keyed archive from the main program's folder.
#include "engine/shell-core/WatcherMessage.h"

#include <QtCore/QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto message = purgo::FileMessage::fromArchiveBytes(bytes);
    if (!message)
        return 0;
    QStringList paths;
    (void)purgo::FileMessage::ReadExcludePaths(&paths, *message);
    (void)purgo::FileMessage::ReadCancelExcludeRemovedPathsFromMessage(*message);
    return 0;
}
