#pragma once

#include "engine/files/DepFileItem.h"

#include <optional>
#include <vector>

namespace purgo::extensions {

class GenericExtItem;

/// The files of the leftover search that belong to an extension item, from the separation
/// engine: nothing while the engine cannot be used (the item keeps what it has), else the files
/// of the item's domain node, or, when the item's file is itself a dependency of exactly one
/// listed application or visible leftover entry, that entry's files (a leftover entry then
/// leaves its list: its files are shown under the extension instead). Main thread.
[[nodiscard]] std::optional<std::vector<DepFileItemPtr>> separatedDependencyFiles(const GenericExtItem &item);

} // namespace purgo::extensions
