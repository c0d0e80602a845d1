/*
 * Answers whether an identifier belongs to the system from a source that is loaded once and may
 * arrive late. The mutex guards only the shared pointer: queries copy it under the lock and ask
 * the source outside it.
 */
#include "engine/monitor/MonitorSystemDomains.h"

#include <QtCore/QLoggingCategory>

namespace purgo::monitor {

namespace {
Q_LOGGING_CATEGORY(lcSystemDomains, "purgo.monitor.systemdomains")
}

MonitorSystemDomains::MonitorSystemDomains(Loader loader) : m_loader(std::move(loader))
{
}

void MonitorSystemDomains::load()
{
    // The loader runs without the mutex, so queries are not held up meanwhile. A null result still
    // uses up the one load; a loader that throws leaves the flag open for another call.
    std::call_once(m_loadOnce, [this] {
        std::shared_ptr<const SystemDomainsSource> loaded = m_loader ? m_loader() : nullptr;
        std::lock_guard guard(m_mutex);
        m_loaded = std::move(loaded);
    });
}

bool MonitorSystemDomains::isLoaded() const
{
    std::lock_guard guard(m_mutex);
    return m_loaded != nullptr;
}

bool MonitorSystemDomains::isSystemDomainIdentifier(const DomainIdentifier &identifier) const
{
    std::shared_ptr<const SystemDomainsSource> loaded;
    {
        std::lock_guard guard(m_mutex);
        loaded = m_loaded;
    }
    if (!loaded) {
        if (!m_loggedUnloaded.exchange(true))
            qCInfo(lcSystemDomains) << "the knowledge base is not loaded yet: no application counts as the system's";
        return false;
    }
    return loaded->isSystemDomainIdentifier(identifier);
}

bool MonitorSystemDomains::isSystemDomainIdentifier(const DomainIdentifier &identifier, bool parentIsSystem) const
{
    std::shared_ptr<const SystemDomainsSource> loaded;
    {
        std::lock_guard guard(m_mutex);
        loaded = m_loaded;
    }
    // The other overload locks the same non-recursive mutex, so it must be called after the
    // guard's scope has ended. While nothing is loaded, the answer is simply parentIsSystem.
    if (!loaded)
        return isSystemDomainIdentifier(identifier) || parentIsSystem;
    return loaded->isSystemDomainIdentifier(identifier, parentIsSystem);
}

} // namespace purgo::monitor
