#pragma once

#include "engine/kb/domains/DomainIdentifier.h"

#include <QtCore/QString>

namespace purgo {

/// A domain node of the separation engine's bundle tree, as the knowledge base marks it.
class KnowledgeBaseDomainNode
{
public:
    virtual ~KnowledgeBaseDomainNode() = default;
    virtual void markAsTreeWithStrongAppReference() = 0;
    virtual void markAsCommonDomain() = 0;
    /// The domain is a component its vendor's products share (its kind: "updater", …).
    virtual void markAsSharedComponent(const QString &kind) = 0;
    virtual void addParentDomainIdentifier(const DomainIdentifierPtr &parent, const QString &reportMark) = 0;
};

} // namespace purgo
