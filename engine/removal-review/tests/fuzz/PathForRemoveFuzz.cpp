// Fuzz target: one entry of the watcher message that the menu-bar helper and the Trash monitor
// send, as a property list (XML or binary). An accepted entry must name a clean absolute path
// that is no protected folder, with a type of 0 to 17, and must survive its own round trip.
#include "platform/PropertyList.h"
#include "engine/removal-review/ProtectedFolders.h"
#include "engine/removal-review/RemoveRequests.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto value = purgo::platform::PropertyList::read(bytes);
    if (!value)
        return 0;
    const purgo::PathForRemovePtr entry = purgo::PathForRemove::initFromDictionary(value.value());
    if (!entry)
        return 0;
    if (entry->type() < 0 || entry->type() > 17 || !purgo::ProtectedFolders::isCleanAbsolutePath(entry->path())
        || purgo::ProtectedFolders::isProtected(entry->path()) || entry->bundleId() != entry->bundleId().toLower())
        std::abort();
    const purgo::PathForRemovePtr again = purgo::PathForRemove::initFromDictionary(entry->toDictionary());
    if (!again || again->path() != entry->path() || again->type() != entry->type() || again->bundleId() != entry->bundleId()
        || again->isSizeCalculated() != (entry->isSizeCalculated() && entry->getSize() >= 1))
        std::abort();
    return 0;
}
