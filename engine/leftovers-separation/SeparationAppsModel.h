#pragma once

#include "engine/apps/protocols/AppsContainer.h"
#include "engine/kb/domains/DomainIdentifier.h"

#include <memory>

namespace purgo {

class AppsGroupInfo;

/// What the separation engine asks of the applications model when it turns the application
/// groups of a scan into group entries. Used on the main thread only. The start-up wiring gives
/// the engine one over the applications list manager; tests give a fake.
class SeparationAppsModel
{
public:
    virtual ~SeparationAppsModel() = default;

    /// Tells every leftovers entry, then every applications entry, that its configuration ended.
    virtual void finishConfigurationOfAllItems() = 0;
    /// The group entry the applications list makes from the information, or null.
    virtual AppsContainerPtr addGroupWithInfo(const std::shared_ptr<AppsGroupInfo> &info) = 0;
    /// The entry of the identifier in any list, or null.
    [[nodiscard]] virtual AppsContainerPtr appByIdentifier(const DomainIdentifierPtr &identifier) const = 0;
    /// True when the entry sits in the main applications list.
    [[nodiscard]] virtual bool isInApplicationsList(const AppsContainerPtr &item) const = 0;
    /// True when the entry holds an item of an application-information group.
    [[nodiscard]] virtual bool hasAppInfoDependency(const AppsContainerPtr &item) const = 0;
    virtual void forceRemoveFromModelAppItem(const AppsContainerPtr &item) = 0;
    virtual void removeFromModelAppItem(const AppsContainerPtr &item) = 0;
    /// Drops leftovers entries that repeat others.
    virtual void removeDuplicateRemains() = 0;
};
using SeparationAppsModelPtr = std::shared_ptr<SeparationAppsModel>;

} // namespace purgo
