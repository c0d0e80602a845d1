#pragma once

#include "platform/Dispatch.h"

#include <functional>

namespace purgo {

/// Adds `block` to `queue` as one operation with a time limit counted from now (waiting in the
/// queue included). At the deadline a check on `checkQueue` (the main queue) cancels the
/// operation when it has not finished and calls `timeoutHandler`: a waiting operation then
/// never runs, a running one runs on to its end. So a caller may see both the block's own
/// completion and the handler, in either order. Returns at once.
///
///     addOperationWithTimeout(iconQueue, 0.6, [=] { loadIcon(type); }, [=] { useDefaultIcon(type); });
void addOperationWithTimeout(platform::OperationQueue &queue, double timeoutSeconds, std::function<void()> block,
                             std::function<void()> timeoutHandler,
                             platform::DispatchQueue checkQueue = platform::DispatchQueue::main());

} // namespace purgo
