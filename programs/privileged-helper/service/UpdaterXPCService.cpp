/*
 * Queues install requests per user and runs them one at a time on a thread the service owns.
 * Callers' threads put work in through install and enqueue; run takes it out through nextWork,
 * calls the installer without the lock and then replies. The queues, the turn order and the state
 * of the current installation are shared under m_mutex, which lets stop reach an installation
 * while it runs.
 */
#include "programs/privileged-helper/service/UpdaterXPCService.h"

#include <algorithm>
#include <csignal>

namespace purgo {

using namespace UpdaterXPCProtocol;

UpdaterXPCService::UpdaterXPCService(Installer installer)
    : m_installer(std::move(installer)), m_thread([this] { run(); })
{
}

UpdaterXPCService::~UpdaterXPCService()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void UpdaterXPCService::install(const Install &request, const PeerIdentity &peer, Reply reply)
{
    enqueue(Work{request, peer, std::move(reply)});
}

void UpdaterXPCService::install(const Install &request, const PeerIdentity &peer, Reply reply,
                                const std::shared_ptr<const void> &owner)
{
    // The flag is needed because an empty weak_ptr also counts as expired: without it, requests
    // queued with no owner would be dropped. The queue holds the owner weakly, so waiting work
    // doesn't keep it alive.
    enqueue(Work{request, peer, std::move(reply), true, owner});
}

void UpdaterXPCService::enqueue(Work work)
{
    {
        std::lock_guard lock(m_mutex);
        std::deque<Work> &waiting = m_waiting[work.peer.uid];
        // Requests of closed connections make no one wait.
        std::erase_if(waiting, [](const Work &w) { return w.dropped(); });
        if (waiting.size() < size_t(maxWaitingPerUser)) {
            // A user stands in m_turns at most once, however many requests wait; a second entry
            // would give them extra turns.
            if (std::find(m_turns.cbegin(), m_turns.cend(), work.peer.uid) == m_turns.cend())
                m_turns.push_back(work.peer.uid);
            waiting.push_back(std::move(work));
            // A moved-from std::function has an unspecified state, so the explicit null is what
            // tells accepted work from refused work below.
            work.reply = nullptr;
        }
    }
    if (work.reply) {
        work.reply(false, WireError{errorDomain, requestRefused,
                                    QStringLiteral("request refused: the helper is busy with this user's earlier requests")});
        return;
    }
    m_wake.notify_all();
}

// With a1 and a2 waiting for user A and b1 for user B, the turns A, B give a1, then b1, then a2.
std::optional<UpdaterXPCService::Work> UpdaterXPCService::nextWork()
{
    while (!m_turns.empty()) {
        const uid_t uid = m_turns.front();
        m_turns.pop_front();
        const auto found = m_waiting.find(uid);
        if (found == m_waiting.end())
            continue;
        std::deque<Work> &waiting = found->second;
        while (!waiting.empty() && waiting.front().dropped())
            waiting.pop_front();
        if (waiting.empty()) {
            m_waiting.erase(found);
            continue;
        }
        Work work = std::move(waiting.front());
        waiting.pop_front();
        // The user's next request waits for every other waiting user's turn.
        if (waiting.empty())
            m_waiting.erase(found);
        else
            m_turns.push_back(uid);
        return work;
    }
    return std::nullopt;
}

void UpdaterXPCService::stop(const PeerIdentity &peer)
{
    std::lock_guard lock(m_mutex);
    // With no installation running m_currentUser is empty, which is unequal to any uid, so this
    // returns then too.
    if (m_isStopped || m_currentUser != peer.uid)
        return;
    m_isStopped = true;
    if (m_process > 0)
        ::kill(m_process, SIGTERM);
}

void UpdaterXPCService::setProcess(pid_t pid)
{
    std::lock_guard lock(m_mutex);
    m_process = pid;
}

bool UpdaterXPCService::isStopped() const
{
    std::lock_guard lock(m_mutex);
    return m_isStopped;
}

void UpdaterXPCService::run()
{
    for (;;) {
        Work work;
        {
            std::unique_lock lock(m_mutex);
            std::optional<Work> next;
            // The predicate itself takes the request out of the queue, so next must outlive the
            // wait.
            m_wake.wait(lock, [&] { return (next = nextWork()) || m_ending; });
            if (!next)
                return; // ending, nothing left: queued requests are answered before the end
            work = std::move(*next);
            m_isStopped = false;
            m_currentUser = work.peer.uid;
            m_process = 0;
        }
        // The mutex isn't recursive, and the installer may call setProcess and isStopped, so it's
        // not held here.
        Outcome outcome = m_installer
            ? m_installer(work.request, work.peer, *this)
            : Outcome(WireError{errorDomain, requestRefused,
                                QStringLiteral("request refused: installation is not available")});
        bool wasStopped = false;
        {
            std::lock_guard lock(m_mutex);
            // Cleared so that a late stop can't signal a process number the system has since
            // reused.
            m_process = 0;
            m_currentUser.reset();
            wasStopped = m_isStopped;
        }
        // An installation that succeeded despite a stop is still reported as a success.
        if (outcome && wasStopped)
            outcome = WireError{errorDomain, stopped, QStringLiteral("stopped")};
        work.reply(!outcome.has_value(), outcome);
    }
}

} // namespace purgo
