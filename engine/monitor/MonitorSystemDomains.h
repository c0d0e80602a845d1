#pragma once

#include "engine/kb/domains/SystemDomains.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace purgo::monitor {

/// The system domains the monitor's trashed-application test asks through `BundleExcludeList`:
/// those of the knowledge base, loaded once (`load`, on a worker at launch). Until it has loaded
/// no identifier is system, which is logged once. Thread-safe.
///
///     auto domains = std::make_shared<MonitorSystemDomains>(loadKnowledgeBase);
///     BundleExcludeList::setSharedSource(domains);
///     platform::DispatchQueue::global().async([domains] { domains->load(); });
class MonitorSystemDomains final : public SystemDomainsSource
{
public:
    using Loader = std::function<std::shared_ptr<const SystemDomainsSource>()>;

    explicit MonitorSystemDomains(Loader loader);

    /// Loads the base; later calls do nothing.
    void load();
    [[nodiscard]] bool isLoaded() const;

    [[nodiscard]] bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const override;
    [[nodiscard]] bool isSystemDomainIdentifier(const DomainIdentifier &identifier, bool parentIsSystem) const override;

private:
    Loader m_loader;
    std::once_flag m_loadOnce;
    mutable std::mutex m_mutex;
    std::shared_ptr<const SystemDomainsSource> m_loaded;
    mutable std::atomic<bool> m_loggedUnloaded{false};
};

} // namespace purgo::monitor
