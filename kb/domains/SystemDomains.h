#pragma once

#include "kb/domains/DomainIdentifier.h"

namespace purgo {

/// The knowledge base's answer whether a domain belongs to the operating system (its list of
/// system domains). The knowledge base implements it; tests give a fake.
class SystemDomainsSource
{
public:
    virtual ~SystemDomainsSource() = default;
    [[nodiscard]] virtual bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const = 0;
};

} // namespace purgo
