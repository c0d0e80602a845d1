/*
 * Forwards a dropped path to the bundle utilities, keeping their header out of callers.
 */
#include "engine/main-window-core/DroppedBundle.h"

#include "foundation/utilities/SystemUtilities.h"

namespace purgo::internal {

platform::BundlePtr droppedBundleAtPath(const QString &path)
{
    return BundleUtils::safeCreateBundleWithPath(path);
}

} // namespace purgo::internal
