#pragma once

#include "foundation/utilities/ScanProgressItem.h"

#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace purgo {

/// The progress record of the update search: its phase, how many applications it checks and how
/// many it has checked. Discovery drives it from any thread; the listener is told of every change
/// asynchronously on the main thread and reads the values current at that time.
///
///     auto state = UpdatesScanState::make();
///     state->update(UpdatesScanState::State::isScanning);
///     state->setTotalAppsCount(12);
///     state->incrementCheckedAppsCount();   // "Checking: 11 apps left out of 12"
class UpdatesScanState final : public ScanProgressItem, public std::enable_shared_from_this<UpdatesScanState>
{
    struct Private
    {
    };

public:
    /// `noUpdateSources`: the scan ended with nothing to ask, since no application names a source
    /// of updates (the screen says so rather than that every version is installed).
    enum class State { none, isScanning, noUpdates, noIntenetConnection, foundResults, noUpdateSources };

    [[nodiscard]] static std::shared_ptr<UpdatesScanState> make();
    explicit UpdatesScanState(Private);

    /// The phase, read and written without telling the listener.
    [[nodiscard]] State state() const;
    void setState(State state);
    /// Sets the phase and tells the listener; entering `isScanning` sets the checked count to 0.
    void update(State state);

    [[nodiscard]] qint64 totalAppsCount() const { return m_totalAppsCount.load(); }
    /// Tells nobody; the next change does.
    void setTotalAppsCount(qint64 count) { m_totalAppsCount.store(count); }
    [[nodiscard]] qint64 checkedAppsCount() const { return m_checkedAppsCount.load(); }
    void incrementCheckedAppsCount();

    // ScanProgressItem
    [[nodiscard]] bool isScanning() const override;
    /// While scanning with applications to check: "Checking: <left> apps left out of <total>".
    [[nodiscard]] QString progressDescription() const override;
    [[nodiscard]] std::shared_ptr<ScanProgressItemListener> listener() const override;
    void setListener(const std::weak_ptr<ScanProgressItemListener> &listener) override;

    /// Queues one call of the listener on the main thread.
    void notifyListener();

private:
    mutable std::mutex m_lock; // the phase and the transitions
    State m_state = State::none;
    std::atomic<qint64> m_totalAppsCount{0};
    std::atomic<qint64> m_checkedAppsCount{0};
    mutable std::mutex m_listenerLock;
    std::weak_ptr<ScanProgressItemListener> m_listener;
};

} // namespace purgo
