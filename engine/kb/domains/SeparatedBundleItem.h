#pragma once

#include "engine/kb/domains/DomainIdentifier.h"

#include <memory>

namespace purgo {

class BundleDepFileItem; // the file layer's found application bundle

/// One application bundle that a separation found, with the identifier under which its files
/// are matched. Both are fixed at creation; items have no equality of their own.
class SeparatedBundleItem final
{
public:
    /// `initWithBundle:domain:`.
    SeparatedBundleItem(std::shared_ptr<BundleDepFileItem> bundle, DomainIdentifierPtr domainIdentifier)
        : m_bundle(std::move(bundle))
        , m_domainIdentifier(std::move(domainIdentifier))
    {
    }
    SeparatedBundleItem(const SeparatedBundleItem &) = delete;
    SeparatedBundleItem &operator=(const SeparatedBundleItem &) = delete;

    [[nodiscard]] const std::shared_ptr<BundleDepFileItem> &bundle() const { return m_bundle; }
    [[nodiscard]] const DomainIdentifierPtr &domainIdentifier() const { return m_domainIdentifier; }

private:
    std::shared_ptr<BundleDepFileItem> m_bundle;
    DomainIdentifierPtr m_domainIdentifier;
};

using SeparatedBundleItemPtr = std::shared_ptr<const SeparatedBundleItem>;

} // namespace purgo
