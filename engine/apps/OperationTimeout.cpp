/*
 * Queues the block and schedules one delayed check that holds the operation only weakly, so an
 * operation already released counts as done.
 */
#include "engine/apps/OperationTimeout.h"

#include <algorithm>
#include <cmath>

namespace purgo {

void addOperationWithTimeout(platform::OperationQueue &queue, double timeoutSeconds, std::function<void()> block,
                             std::function<void()> timeoutHandler, platform::DispatchQueue checkQueue)
{
    const platform::OperationPtr operation = queue.addOperation([block = std::move(block)](const platform::Operation &self) {
        if (!self.isCancelled() && block)
            block();
    });
    // A limit of 0.6 becomes 600 ms; a negative, infinite or NaN one becomes 0, so the check is
    // due at once.
    const qint64 delayMs = std::isfinite(timeoutSeconds) ? qint64(std::max(0.0, timeoutSeconds) * 1000.0) : 0;
    std::weak_ptr<platform::Operation> weak = operation;
    checkQueue.asyncAfter(delayMs, [weak, handler = std::move(timeoutHandler)] {
        const auto strong = weak.lock();
        if (!strong || strong->isFinished())
            return;
        strong->cancel();
        if (handler)
            handler();
    });
}

} // namespace purgo
