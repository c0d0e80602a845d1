/*
 * Keeps the phase and counters of a scan and reports changes to one weakly held listener. The
 * phase sits behind one mutex and the listener behind another, while the totals are atomics.
 * update and incrementCheckedAppsCount change values under the lock, release it, then queue a
 * notification.
 */
#include "engine/updates-core/UpdatesScanState.h"

#include "engine/texts/UpdaterLocalizable.h"
#include "platform/Dispatch.h"

namespace purgo {

std::shared_ptr<UpdatesScanState> UpdatesScanState::make()
{
    // Shared ownership is required: notifyListener does nothing for an object that no shared_ptr
    // owns.
    return std::make_shared<UpdatesScanState>(Private{});
}

UpdatesScanState::UpdatesScanState(Private) {}

UpdatesScanState::State UpdatesScanState::state() const
{
    std::lock_guard guard(m_lock);
    return m_state;
}

void UpdatesScanState::setState(State state)
{
    std::lock_guard guard(m_lock);
    m_state = state;
}

void UpdatesScanState::update(State state)
{
    {
        std::lock_guard guard(m_lock);
        if (state == State::isScanning)
            m_checkedAppsCount.store(0);
        m_state = state;
    }
    notifyListener();
}

void UpdatesScanState::incrementCheckedAppsCount()
{
    {
        std::lock_guard guard(m_lock);
        m_checkedAppsCount.fetch_add(1);
    }
    notifyListener();
}

bool UpdatesScanState::isScanning() const
{
    std::lock_guard guard(m_lock);
    return m_state == State::isScanning;
}

QString UpdatesScanState::progressDescription() const
{
    if (!isScanning())
        return {};
    const qint64 total = m_totalAppsCount.load();
    if (total < 1)
        return {};
    // With 12 in total and 1 checked, 11 remain.
    const qint64 remaining = total - m_checkedAppsCount.load();
    return UpdaterLocalizable::applicationCheckingProgressWithAppsLeftCount(remaining, total);
}

std::shared_ptr<ScanProgressItemListener> UpdatesScanState::listener() const
{
    std::lock_guard guard(m_listenerLock);
    return m_listener.lock();
}

void UpdatesScanState::setListener(const std::weak_ptr<ScanProgressItemListener> &listener)
{
    std::lock_guard guard(m_listenerLock);
    m_listener = listener;
}

void UpdatesScanState::notifyListener()
{
    std::shared_ptr<UpdatesScanState> self = weak_from_this().lock();
    if (!self)
        return;
    // The captured self keeps this object alive until the task runs. The listener is looked up
    // only then, so one replaced or destroyed meanwhile is not called.
    platform::onMain([self] {
        if (const std::shared_ptr<ScanProgressItemListener> listener = self->listener())
            listener->onScanProgressChanged(self);
    });
}

} // namespace purgo
