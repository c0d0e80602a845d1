#pragma once

#include "engine/helper/model/HelperModel.h"

#include <atomic>
#include <memory>

namespace purgo::helper {

/// What the features' category infos share: their weak listeners, always told on the main
/// thread (queued, never called directly), and their scan state, which any thread may read.
/// Make infos with `std::make_shared`.
class HelperCategoryInfoBase : public HelperAppModelCategoryInfo,
                               public std::enable_shared_from_this<HelperCategoryInfoBase>
{
public:
    [[nodiscard]] WeakDelegates<HelperAppModelCategoryInfoListener> &listeners() override { return m_listeners; }
    [[nodiscard]] ScanningState scanningState() const override { return m_scanningState.load(); }

    /// From `none` to the state of a new scan (`silentScaning` or `scanning`), with the
    /// listeners told; false, and nothing changed, while a scan runs.
    [[nodiscard]] bool beginScan(bool silent);
    /// Queues `categoryInfoDidChange` of every live listener on the main thread.
    void notifyListeners();

protected:
    /// Back to `none` (the caller tells the listeners).
    void endScanState() { m_scanningState = ScanningState::none; }

private:
    WeakDelegates<HelperAppModelCategoryInfoListener> m_listeners;
    std::atomic<ScanningState> m_scanningState{ScanningState::none};
};

} // namespace purgo::helper
