// Fuzz target: the user's Dock preferences as the editor reads them. The input is a property
// list; its tiles are read for paths, identifiers and spacers, an application's tiles are
// dropped from a copy, and the check compares two states. Every tile the editor keeps must be
// one of the input's, untouched, and no tile may be kept twice.
#include "platform/PropertyList.h"
#include "engine/removal-dock/DockChanger.h"

#include <QtCore/QByteArray>
#include <QtCore/QVariant>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using purgo::DockChanger;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto parsed = purgo::platform::PropertyList::readDictionary(bytes);
    if (!parsed)
        return 0;
    const std::optional<QVariantMap> dock = *parsed;
    const QSet<QString> paths = DockChanger::allPathsForDictionary(dock);
    for (const QString &key : {DockChanger::PersistentAppsKey, DockChanger::RecentAppsKey}) {
        const auto tiles = DockChanger::getDockAppsForKey(key, dock);
        if (!tiles)
            continue;
        for (const QVariant &tile : *tiles) {
            (void)DockChanger::getDockAppBundleID(tile);
            (void)DockChanger::isSpaceItem(tile);
            const auto path = DockChanger::getDockAppPath(tile);
            if (path && !paths.contains(*path))
                std::abort();
            if (!path)
                continue;
            // Dropping this path keeps every other tile; unless a spacer carries the same path,
            // the application is then gone from the list and the removal counts as valid.
            QVariantList kept;
            bool spacerWithPath = false;
            for (const QVariant &other : *tiles) {
                const auto otherPath = DockChanger::getDockAppPath(other);
                const bool samePath = otherPath && DockChanger::isSamePath(*otherPath, *path);
                if (DockChanger::isSpaceItem(other) || !samePath)
                    kept.append(other);
                spacerWithPath = spacerWithPath || (samePath && DockChanger::isSpaceItem(other));
            }
            if (!spacerWithPath && (DockChanger::isHasInDockApplicationWithPath(*path, kept)
                                    || !DockChanger::isValidRemovalOfApp(*path, kept, *tiles)))
                std::abort();
        }
    }
    return 0;
}
