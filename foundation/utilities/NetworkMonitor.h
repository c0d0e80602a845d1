#pragma once

#include "foundation/base/WeakDelegates.h"

#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace purgo {

/// Told when the network becomes reachable or unreachable, on the monitor's queue.
class NetworkMonitorStateListener
{
public:
    virtual ~NetworkMonitorStateListener() = default;
    virtual void networkReachabilityDidChange(bool isReachable) = 0;
};

/// The state of the network path, as the system's path monitor reports it.
enum class NetworkPathStatus { satisfied, unsatisfied, requiresConnection };

struct NetworkPath
{
    NetworkPathStatus status = NetworkPathStatus::requiresConnection;
    bool isExpensive = false; // a metered connection (cellular, tethering)
};

/// Where path updates come from: the system's network information in the program, a fake in
/// tests. `start` hands every update to `handler` (on any thread) until `stop`.
class NetworkPathSource
{
public:
    virtual ~NetworkPathSource() = default;
    virtual void start(std::function<void(const NetworkPath &)> handler) = 0;
    virtual void stop() = 0;
};

/// Whether the network can be reached. The update discovery starts the shared monitor, adds
/// itself as a listener and does not look for updates while the network is unreachable.
///
/// Path updates are handled on the serial queue "NetworkMonitor": the status is stored, the
/// network is reachable when the status is `satisfied`, and "reachable on cellular" follows the
/// path's expensive flag. Whenever `isReachable` changes value (by an update or by `setIsReachable`),
/// every live listener is told the new value; an unchanged value tells nobody.
///
/// The system's network information (Qt's reachability backends) may be missing on a machine; the
/// monitor then receives no updates and keeps its initial state: reachable.
///
/// Thread-safe: the flags are atomic and may be read and written from any thread.
class NetworkMonitor final : public std::enable_shared_from_this<NetworkMonitor>
{
    struct Private
    {
    };

public:
    /// The one monitor of the process, over the system's network information; idle until started.
    [[nodiscard]] static std::shared_ptr<NetworkMonitor> shared();
    /// A monitor over another source (tests).
    [[nodiscard]] static std::shared_ptr<NetworkMonitor> make(std::shared_ptr<NetworkPathSource> source);

    NetworkMonitor(Private, std::shared_ptr<NetworkPathSource> source);
    ~NetworkMonitor();
    NetworkMonitor(const NetworkMonitor &) = delete;
    NetworkMonitor &operator=(const NetworkMonitor &) = delete;

    /// Starts receiving path updates (again after `stopMonitoring`).
    void startMonitoring();
    /// Ends updates; the flags keep their last values.
    void stopMonitoring();

    [[nodiscard]] bool isReachable() const { return m_isReachable.load(); }
    void setIsReachable(bool isReachable);
    [[nodiscard]] bool isReachableOnCellular() const { return m_isReachableOnCellular.load(); }
    [[nodiscard]] NetworkPathStatus status() const { return m_status.load(); }

    /// The listeners, held weakly; they add themselves.
    [[nodiscard]] WeakDelegates<NetworkMonitorStateListener> &listeners() { return m_listeners; }

    /// The path update handler: stores the status and the two flags.
    void handlePathUpdate(const NetworkPath &path);

    /// The system's source: Qt's network information, or nothing when no backend loads.
    [[nodiscard]] static std::shared_ptr<NetworkPathSource> systemPathSource();

private:
    WeakDelegates<NetworkMonitorStateListener> m_listeners;
    const std::shared_ptr<NetworkPathSource> m_source;
    std::atomic<NetworkPathStatus> m_status{NetworkPathStatus::requiresConnection};
    std::atomic_bool m_isReachable{true};
    std::atomic_bool m_isReachableOnCellular{true};
    std::mutex m_monitoringMutex;
    bool m_monitoring = false;
};

} // namespace purgo
