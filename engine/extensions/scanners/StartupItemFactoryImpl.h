#pragma once

#include "engine/extensions/model/ExtGroup.h"
#include "engine/history/restore/HRCustomActionPerformers.h"

#include <memory>

namespace purgo::extensions {

/// The history's maker of detached startup items: a startup-programs group of its own (not
/// scanned, no folders) and session login items of it. Installed by the start-up wiring.
[[nodiscard]] std::shared_ptr<StartupItemFactory> makeStartupItemFactory();

/// A group as the history sees it: `findItemWithDisplayPath` answers the group's launch agents
/// and login items (other items are none). Null for a null group.
[[nodiscard]] ExtGroupInterfacePtr makeExtGroupInterface(const GenericExtGroupPtr &group);
/// The group behind an interface made by `makeExtGroupInterface`; null for any other.
[[nodiscard]] GenericExtGroupPtr groupOfExtGroupInterface(const ExtGroupInterfacePtr &face);

} // namespace purgo::extensions
