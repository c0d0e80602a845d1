#include "app/main-window/core/DroppedBundle.h"

#include "utilities/SystemUtilities.h"

namespace purgo::internal {

platform::BundlePtr droppedBundleAtPath(const QString &path)
{
    return BundleUtils::safeCreateBundleWithPath(path);
}

} // namespace purgo::internal
