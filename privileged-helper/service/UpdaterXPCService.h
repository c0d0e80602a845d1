#pragma once

#include "privileged-helper/service/PeerCheck.h"
#include "updates/helper-protocol/UpdaterXPCProtocol.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace purgo {

/// The helper's one service: answers the version at once and runs install requests one at a
/// time, in arrival order across all connections, on its own thread.
///
/// Every install request is answered: a failure after `stop` is the error 107 "stopped" rather
/// than a withheld reply, so the client's completion always runs. A stop reaches only the
/// installation that the same user requested.
class UpdaterXPCService final
{
public:
    using Outcome = std::optional<UpdaterXPCProtocol::WireError>; ///< nothing on success
    using Reply = std::function<void(bool success, const Outcome &error)>;
    /// Runs one installation for `peer`. `service` lets it register the installer process.
    using Installer = std::function<Outcome(const UpdaterXPCProtocol::Install &request, const PeerIdentity &peer,
                                            UpdaterXPCService &service)>;

    /// Without an installer every request is refused (106).
    explicit UpdaterXPCService(Installer installer = {});
    ~UpdaterXPCService();
    UpdaterXPCService(const UpdaterXPCService &) = delete;
    UpdaterXPCService &operator=(const UpdaterXPCService &) = delete;

    [[nodiscard]] static QString version() { return PGUpdateHelperVersion::version; }
    /// Queues the request; `reply` is called once, on the service's thread.
    void install(const UpdaterXPCProtocol::Install &request, const PeerIdentity &peer, Reply reply);
    /// Marks the current installation stopped and asks its installer process, if any runs, to
    /// end, when `peer` is the user who requested it: one user's stop never ends another's work.
    /// Nothing happens when no installation runs or another user's runs.
    void stop(const PeerIdentity &peer);

    /// The installer process of the current installation (0: none).
    void setProcess(pid_t pid);
    [[nodiscard]] bool isStopped() const;

private:
    struct Work
    {
        UpdaterXPCProtocol::Install request;
        PeerIdentity peer;
        Reply reply;
    };
    void run();

    Installer m_installer;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Work> m_queue;
    bool m_ending = false;
    bool m_isStopped = false;
    std::optional<uid_t> m_currentUser; ///< who requested the installation that runs
    pid_t m_process = 0;
    std::thread m_thread;
};

} // namespace purgo
