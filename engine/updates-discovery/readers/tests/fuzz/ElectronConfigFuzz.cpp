// Fuzz target: electron-builder publish configurations ("app-update.yml") as the reader parses
// them. Nothing may crash, and no key or value spans two lines.
#include "engine/updates-discovery/readers/ElectronYmlUpdateReader.h"

#include <QtCore/QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto configuration = purgo::ElectronYmlUpdateReader::parseUpdateConfig(text);
    for (auto it = configuration.cbegin(); it != configuration.cend(); ++it) {
        if (it.key().contains(QLatin1Char('\n')) || it.value().contains(QLatin1Char('\n')))
            std::abort();
    }
    return 0;
}
