#pragma once

#include "engine/kb/domains/DomainIdentifier.h"

namespace purgo {

/// The knowledge base's answer whether a domain belongs to the operating system (its list of
/// system domains). The knowledge base implements it; tests give a fake.
class SystemDomainsSource
{
public:
    virtual ~SystemDomainsSource() = default;
    /// Whether the domain itself is listed as system.
    [[nodiscard]] virtual bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const = 0;
    /// The answer for a domain whose parent domain ("com.apple" of "com.apple.dock") has
    /// `parentIsSystem`: a domain the list marks as system or not keeps that mark, any other
    /// takes its parent's. By default: listed as system, or the parent is.
    [[nodiscard]] virtual bool isSystemDomainIdentifier(const DomainIdentifier &identifier, bool parentIsSystem) const
    {
        return parentIsSystem || isSystemDomainIdentifier(identifier);
    }
};

} // namespace purgo
