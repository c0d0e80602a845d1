// Fuzz target: a vendor's plain-text version page, cut into its current section and searched for
// the version and the system requirement. Nothing may crash; the section is part of the page.
#include "engine/updates-discovery/readers/SyncTwoFoldersUpdateReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const auto text = purgo::SyncTwoFoldersUpdateReader::pageFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!text)
        return 0;
    const auto page = purgo::SyncTwoFoldersUpdateReader::decode(*text);
    if (page.ok() && (!text->contains(page->section) || page->version.isEmpty()))
        std::abort();
    return 0;
}
