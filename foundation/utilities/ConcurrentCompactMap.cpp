/*
 * Spreads indexed calls over background helpers and the calling thread, which draw their indices
 * from one shared atomic counter.
 */
#include "foundation/utilities/ConcurrentCompactMap.h"

#include "platform/Dispatch.h"

#include <QtCore/QThread>

#include <algorithm>
#include <atomic>

namespace purgo {

void concurrentPerform(qsizetype count, const std::function<void(qsizetype)> &fn)
{
    if (count <= 0)
        return;
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        // The atomic increment hands out each index once, so a slow call does not hold up the
        // remaining indices.
        for (qsizetype i = next++; i < count; i = next++)
            fn(i);
    };
    // The caller is one of the workers: 3 items on 8 threads need min(8, 3) - 1 = 2 helpers.
    const qsizetype helpers = std::min<qsizetype>(std::max(QThread::idealThreadCount(), 1), count) - 1;
    const platform::DispatchGroup group;
    const platform::DispatchQueue queue = platform::DispatchQueue::global(platform::QualityOfService::Background);
    for (qsizetype h = 0; h < helpers; ++h)
        group.async(queue, work);
    work();
    // The helpers use `next`, `count` and `fn` by reference, so returning before they finish would
    // leave them with dead objects.
    group.wait();
}

} // namespace purgo
