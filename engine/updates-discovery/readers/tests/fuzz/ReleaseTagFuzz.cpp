// Fuzz target: release tags taken from the address a latest-release page redirects to. Nothing may
// crash; a tag is always one path component, and its version is never longer than the tag.
#include "engine/updates-discovery/readers/GitHubBasedUpdateReader.h"

#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include <QtCore/QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString address = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto tag = purgo::GitHubBasedUpdateReader::tagFromAddress(address);
    if (!tag)
        return 0;
    if (!purgo::VendorEndpoints::isSinglePathComponent(*tag))
        std::abort();
    if (purgo::GitHubBasedUpdateReader::versionFromTag(*tag).size() > tag->size())
        std::abort();
    return 0;
}
