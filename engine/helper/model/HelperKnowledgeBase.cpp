/*
 * Creates one knowledge base on first demand, shares it across threads under a lock, and answers
 * system-domain questions from it. The domain source keeps no base of its own but calls `shared`
 * for each question, so it follows a replacement made through `setShared`.
 */
#include "engine/helper/model/HelperKnowledgeBase.h"

#include "engine/kb/core/KnowledgeBase.h"

#include <mutex>

namespace purgo::helper {

namespace {

std::mutex g_lock;
std::shared_ptr<KnowledgeBase> g_shared; // guarded by g_lock

class HelperSystemDomains final : public SystemDomainsSource
{
public:
    [[nodiscard]] bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const override
    {
        const auto knowledgeBase = HelperKnowledgeBase::shared();
        return knowledgeBase && knowledgeBase->isSystemDomainIdentifier(&identifier, false);
    }
    [[nodiscard]] bool isSystemDomainIdentifier(const DomainIdentifier &identifier, bool parentIsSystem) const override
    {
        const auto knowledgeBase = HelperKnowledgeBase::shared();
        // Without a base the parent's answer stands, whereas the overload above answers no.
        return knowledgeBase ? knowledgeBase->isSystemDomainIdentifier(&identifier, parentIsSystem) : parentIsSystem;
    }
};

} // namespace

std::shared_ptr<KnowledgeBase> HelperKnowledgeBase::shared()
{
    std::lock_guard guard(g_lock);
    // Creation happens under the lock, so two first callers get the same base. A null result is
    // not remembered: the next call tries again.
    if (!g_shared) {
        KnowledgeBaseOptions options;
        options.withUpdater = false;
        options.usePathSearcher = true;
        g_shared = KnowledgeBase::make(options);
    }
    return g_shared;
}

std::shared_ptr<const SystemDomainsSource> HelperKnowledgeBase::systemDomains()
{
    static const auto domains = std::make_shared<const HelperSystemDomains>();
    return domains;
}

void HelperKnowledgeBase::setShared(std::shared_ptr<KnowledgeBase> knowledgeBase)
{
    std::lock_guard guard(g_lock);
    g_shared = std::move(knowledgeBase);
}

} // namespace purgo::helper
