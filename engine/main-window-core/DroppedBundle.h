#pragma once

#include "platform/Bundle.h"

namespace purgo::internal {

/// The bundle of a dropped path: none when it does not exist, is no folder, or is the iCloud
/// Drive folder (`safeCreateBundleWithPath`). Kept apart because the utilities' `Workspace`
/// namespace and the removal services' `Workspace` class cannot meet in one file.
[[nodiscard]] platform::BundlePtr droppedBundleAtPath(const QString &path);

} // namespace purgo::internal
