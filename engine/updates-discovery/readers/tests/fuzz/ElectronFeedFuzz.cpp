// Fuzz target: electron-builder feed texts ("latest-mac.yml") as the reader reads them, on both
// processor families. Nothing may crash; a chosen file always has a name and runs on this Mac by
// the one processor rule, no file is chosen only on an Intel Mac, for a feed of arm64 builds
// alone, and a feed that is read is no longer read with a stray line after it.
#include "engine/updates-discovery/readers/ElectronYmlUpdateReader.h"

#include "engine/updates-core/ProcessorRule.h"

#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1024 * 1024)
        return 0;
    purgo::MachineInfo::setAppleSiliconForTesting((data[0] & 1) != 0);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const auto info = purgo::ElectronYmlUpdateReader::parseFeed(text);
    if (info && info->fileName.isEmpty() != info->onlyForOtherProcessor)
        std::abort();
    if (info && info->onlyForOtherProcessor && (data[0] & 1) != 0)
        std::abort();
    if (info && !info->fileName.isEmpty() && !purgo::ProcessorRule::runsHere({info->fileName, info->architecture}))
        std::abort();
    if (info)
        (void)purgo::ElectronYmlUpdateReader::digestFromBase64(info->sha512);
    if (info && purgo::ElectronYmlUpdateReader::parseFeed(text + QStringLiteral("\nEOF < /dev/null\n")))
        std::abort();
    return 0;
}
