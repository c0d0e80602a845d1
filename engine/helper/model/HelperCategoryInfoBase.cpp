/*
 * Guards a category's scan state so that one scan runs at a time, and queues change notices to the
 * main thread.
 */
#include "engine/helper/model/HelperCategoryInfoBase.h"

#include "platform/Dispatch.h"

namespace purgo::helper {

bool HelperCategoryInfoBase::beginScan(bool silent)
{
    ScanningState expected = ScanningState::none;
    // One atomic step: of two threads that start together, only one finds `none` and wins.
    if (!m_scanningState.compare_exchange_strong(expected, silent ? ScanningState::silentScaning : ScanningState::scanning))
        return false;
    notifyListeners();
    return true;
}

void HelperCategoryInfoBase::notifyListeners()
{
    // Weak, so a queued notice does not keep the info alive.
    std::weak_ptr<HelperCategoryInfoBase> weak = weak_from_this();
    platform::onMain([weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->m_listeners.invoke([&](HelperAppModelCategoryInfoListener &listener) { listener.categoryInfoDidChange(*self); });
    });
}

} // namespace purgo::helper
