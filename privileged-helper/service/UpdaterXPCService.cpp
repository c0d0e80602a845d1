#include "privileged-helper/service/UpdaterXPCService.h"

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
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(Work{request, peer, std::move(reply)});
    }
    m_wake.notify_all();
}

void UpdaterXPCService::stop(const PeerIdentity &peer)
{
    std::lock_guard lock(m_mutex);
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
            m_wake.wait(lock, [this] { return m_ending || !m_queue.empty(); });
            if (m_queue.empty())
                return; // ending, nothing left: queued requests are answered before the end
            work = std::move(m_queue.front());
            m_queue.pop_front();
            m_isStopped = false;
            m_currentUser = work.peer.uid;
            m_process = 0;
        }
        Outcome outcome = m_installer
            ? m_installer(work.request, work.peer, *this)
            : Outcome(WireError{errorDomain, requestRefused,
                                QStringLiteral("request refused: installation is not available")});
        bool wasStopped = false;
        {
            std::lock_guard lock(m_mutex);
            m_process = 0;
            m_currentUser.reset();
            wasStopped = m_isStopped;
        }
        if (outcome && wasStopped)
            outcome = WireError{errorDomain, stopped, QStringLiteral("stopped")};
        work.reply(!outcome.has_value(), outcome);
    }
}

} // namespace purgo
