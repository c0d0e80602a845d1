#include "toolkit/common-controls/diskaccess/DiskAccessTimer.h"

#include "foundation/base/Timer.h"
#include "foundation/guard/SecurityAndPrivacyAccessManager.h"

#include "platform/Clock.h"
#include "platform/Dispatch.h"

namespace purgo {

FullDiskAccessProbe defaultFullDiskAccessProbe()
{
    return [] { return SecurityAndPrivacyAccessManager::isAccessGranted(SecuryAndPrivacyPermissionType::fullDisk); };
}

struct TQDiskAccessTimer::State
{
    FullDiskAccessProbe probe;
    std::unique_ptr<TQTimer> timer;
    std::weak_ptr<TQDiskAccessTimerDelegate> delegate; // main thread
    // The current run: changes with every start and stop and with the notice that ends a run.
    // Written on the main thread, read by the ticks.
    std::atomic<quint64> run{0};
};

TQDiskAccessTimer::TQDiskAccessTimer(FullDiskAccessProbe probe, platform::ClockPtr clock)
    : m_state(std::make_shared<State>())
{
    m_state->probe = probe ? std::move(probe) : defaultFullDiskAccessProbe();
    // The tick holds the state weakly, so the timer never keeps its owner's state alive.
    const std::weak_ptr<State> weakState = m_state;
    m_state->timer = std::make_unique<TQTimer>(interval, [weakState] { tick(weakState); }, std::move(clock));
}

TQDiskAccessTimer::~TQDiskAccessTimer()
{
    m_state->timer->stop();
}

void TQDiskAccessTimer::setDelegate(std::weak_ptr<TQDiskAccessTimerDelegate> delegate)
{
    m_state->delegate = std::move(delegate);
}

TQTimer &TQDiskAccessTimer::timer() const
{
    return *m_state->timer;
}

bool TQDiskAccessTimer::isRunning() const
{
    return m_state->timer->isRunning();
}

void TQDiskAccessTimer::start()
{
    if (m_state->timer->isRunning())
        return;
    ++m_state->run;
    m_state->timer->start();
}

void TQDiskAccessTimer::stop()
{
    if (!m_state->timer->isRunning())
        return;
    ++m_state->run;
    m_state->timer->stop();
}

void TQDiskAccessTimer::tick(const std::weak_ptr<State> &weakState)
{
    FullDiskAccessProbe probe;
    quint64 run = 0;
    {
        const std::shared_ptr<State> state = weakState.lock();
        if (!state)
            return;
        // The run is read before probing: a stop or restart meanwhile makes this notice stale.
        run = state->run.load();
        probe = state->probe;
    }
    if (!probe())
        return;
    platform::onMain([weakState, run] { deliver(weakState, run); });
}

void TQDiskAccessTimer::deliver(const std::weak_ptr<State> &weakState, quint64 run)
{
    const std::shared_ptr<State> state = weakState.lock();
    if (!state || !state->timer->isRunning() || state->run.load() != run)
        return;
    // Ends the run first: later notices of it are dropped, also one queued behind this one.
    ++state->run;
    state->timer->stop();
    if (const std::shared_ptr<TQDiskAccessTimerDelegate> delegate = state->delegate.lock())
        delegate->diskAccessGranted();
}

} // namespace purgo
