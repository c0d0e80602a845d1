// Fuzz target: a component's PackageInfo text. Nothing may crash, and a location is absolute and
// clean.
#include "privileged-helper/pkgtool/PackageTool.h"

#include <QtCore/QDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<QString> location = purgo::PackageTool::installLocation(text)) {
        if (!location->startsWith(QLatin1Char('/')) || QDir::cleanPath(*location) != *location)
            std::abort();
    }
    (void)purgo::PackageTool::namesScripts(text);
    return 0;
}
