#pragma once

#include "platform/Bundle.h"

namespace purgo::test {

/// The bundle of the package-bundle sample table: the bundle at the path last set, or null.
[[nodiscard]] platform::BundlePtr packageBundle();
void setPackageBundlePath(const QString &path);

} // namespace purgo::test
