#pragma once

#include "history/restore/HRCustomActionPerformers.h"

#include <memory>

namespace purgo::extensions {

/// The history's maker of detached startup items: a startup-programs group of its own (not
/// scanned, no folders) and session login items of it. Installed by the start-up wiring.
[[nodiscard]] std::shared_ptr<StartupItemFactory> makeStartupItemFactory();

} // namespace purgo::extensions
