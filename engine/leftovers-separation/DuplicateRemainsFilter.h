#pragma once

#include "engine/apps-list/AppsList.h"

namespace purgo {

/// Leaves a shared found file or folder with one leftover only: every dependency item of a
/// leftover that reports itself shared chooses its one leftover owner (the item's own ranking)
/// and leaves the same-named group of every other leftover. Keeps no state of its own.
///
///     DuplicateRemainsFilter::removeDuplicates();   // the shared manager's leftovers
///
/// Synchronous on the caller's thread (the main queue, inside the group creation that follows a
/// separation).
class DuplicateRemainsFilter final
{
public:
    DuplicateRemainsFilter() = delete;

    /// On the shared list manager's leftovers list.
    static void removeDuplicates();
    /// On the given list (nothing for null).
    static void removeDuplicates(const AppsListPtr &leftovers);
};

} // namespace purgo
