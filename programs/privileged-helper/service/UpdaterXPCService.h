#pragma once

#include "programs/privileged-helper/service/PeerCheck.h"
#include "engine/updates-helper-protocol/UpdaterXPCProtocol.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace purgo {

/// The helper's one service: answers the version at once and runs install requests one at a
/// time on its own thread, taking turns user by user: each user's requests begin in the order
/// they came, and a user who has requests waiting waits for one request of every other waiting
/// user between two of their own. At most `maxWaitingPerUser` requests of one user wait; more
/// are refused at once as busy (106). A request whose connection has closed (its owner gone)
/// is dropped unanswered before it begins.
///
/// Every install request that begins is answered: a failure after `stop` is the error 107
/// "stopped" rather than a withheld reply, so the client's completion always runs. A stop
/// reaches only the installation that the same user requested.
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

    /// Requests of one user that may wait at a time.
    static constexpr int maxWaitingPerUser = 8;

    [[nodiscard]] static QString version() { return PGUpdateHelperVersion::version; }
    /// Queues the request; `reply` is called once, on the service's thread (a busy refusal: at
    /// once, on the caller's). With an `owner`, the request is dropped unanswered when the owner
    /// has gone before it begins (the connection that sent it closed).
    void install(const UpdaterXPCProtocol::Install &request, const PeerIdentity &peer, Reply reply);
    void install(const UpdaterXPCProtocol::Install &request, const PeerIdentity &peer, Reply reply,
                 const std::shared_ptr<const void> &owner);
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
        bool owned = false;
        std::weak_ptr<const void> owner;
        [[nodiscard]] bool dropped() const { return owned && owner.expired(); }
    };
    void enqueue(Work work);
    /// The next request to begin, taking turns by user; nothing when none waits. Under m_mutex.
    [[nodiscard]] std::optional<Work> nextWork();
    void run();

    Installer m_installer;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<uid_t, std::deque<Work>> m_waiting; ///< each user's requests, in arrival order
    std::deque<uid_t> m_turns;                   ///< users with requests waiting, whose turn comes first
    bool m_ending = false;
    bool m_isStopped = false;
    std::optional<uid_t> m_currentUser; ///< who requested the installation that runs
    pid_t m_process = 0;
    std::thread m_thread;
};

} // namespace purgo
