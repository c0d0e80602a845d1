/*
 * Keeps a shrinking list of rows and reschedules itself until no row is left waiting. Each pass
 * removes the rows that are ready, reports to the listener and, if a row remains, queues the next
 * pass. Model and listener are held weakly, so the listener may be handed a null model.
 */
#include "engine/removal-review/RemovePossibilityChecker.h"

#include "platform/Dispatch.h"

namespace purgo {

std::shared_ptr<RemoveDisplayInfoRemovePossibilityChecker>
RemoveDisplayInfoRemovePossibilityChecker::make(const OperationsDisplayInfoPtr &info, QList<ReviewDisplayItemPtr> items,
                                                const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener> &listener)
{
    // The first pass is scheduled here and not in the constructor, because weak_from_this() is
    // empty until a shared pointer owns the object.
    auto checker = std::make_shared<RemoveDisplayInfoRemovePossibilityChecker>(Private{}, info, std::move(items), listener);
    checker->schedulePass(0);
    return checker;
}

RemoveDisplayInfoRemovePossibilityChecker::RemoveDisplayInfoRemovePossibilityChecker(
    Private, const OperationsDisplayInfoPtr &info, QList<ReviewDisplayItemPtr> items,
    const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener> &listener)
    : m_info(info), m_listener(listener), m_items(std::move(items))
{
}

void RemoveDisplayInfoRemovePossibilityChecker::schedulePass(qint64 delayMs)
{
    std::weak_ptr<RemoveDisplayInfoRemovePossibilityChecker> weakSelf = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(delayMs, [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->pass();
    });
}

void RemoveDisplayInfoRemovePossibilityChecker::pass()
{
    bool ready = true;
    // Going backwards keeps the indexes still to be visited valid: removing row 2 of 3 leaves rows
    // 0 and 1 in place. An empty list is ready at once.
    for (qsizetype index = m_items.size() - 1; index >= 0; --index) {
        const ReviewDisplayItemPtr item = m_items.at(index);
        if (item && item->isCanRemove()) {
            item->updateCachedSize();
            m_items.removeAt(index);
        } else if (item) {
            ready = false;
        } else {
            m_items.removeAt(index);
        }
    }
    // Set before the listener is called, so that it can already read the new state.
    m_isPossibleToRun = ready;
    const auto listener = m_listener.lock();
    if (ready) {
        if (listener)
            listener->onRemoverDisplayInfoRemovePossibilityCheckCompleted(m_info.lock());
        return;
    }
    if (listener)
        listener->onRemoverDisplayInfoRemovePossibilityInProgress(m_info.lock());
    schedulePass(PassIntervalMs);
}

} // namespace purgo
