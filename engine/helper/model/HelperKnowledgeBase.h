#pragma once

#include <memory>

namespace purgo {
class KnowledgeBase;
class SystemDomainsSource;
} // namespace purgo

namespace purgo::helper {

/// The helper's knowledge base: the main application's rule file, found through the path
/// searcher (the downloaded copy when it exists, else the one inside the main application), with
/// no updater of its own. Created and loaded on first use; the updates check reloads it when the
/// file was replaced. Thread-safe.
class HelperKnowledgeBase final
{
public:
    HelperKnowledgeBase() = delete;

    [[nodiscard]] static std::shared_ptr<KnowledgeBase> shared();
    /// Replaces the shared base (tests); null makes the next `shared` create the default again.
    static void setShared(std::shared_ptr<KnowledgeBase> knowledgeBase);

    /// Whether an identifier is the system's by the shared base: the answer of the identifier's
    /// domain group with the parent flag off, and no for an unknown identifier. Asking loads
    /// the base on first use.
    [[nodiscard]] static std::shared_ptr<const SystemDomainsSource> systemDomains();
};

} // namespace purgo::helper
