#pragma once

#include "engine/kb/domains/DomainIdentifier.h"
#include "platform/Dispatch.h"

#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class BundleDepFileItem;
class DepFileItem;

/// What the separation engine reports while it runs, on its working queue: every application it
/// found and put into the bundle tree, every group of files it attributed to an identifier, and
/// its end. The application search run implements it.
class DependenciesTreeSeparatorDelegate
{
public:
    virtual ~DependenciesTreeSeparatorDelegate() = default;

    /// An application bundle, filed under `identifier`; `isVisibleByUser` false for one the list
    /// keeps hidden (a system application).
    virtual void foundAppInfo(const std::shared_ptr<BundleDepFileItem> &bundle, const DomainIdentifierPtr &identifier,
                              bool isVisibleByUser) = 0;
    /// Files of `identifier`; `isSkipLeftover` when they are leftovers the user skipped. The
    /// receiver enters `group` (when given) and leaves it once the main queue has taken the files
    /// over, so the engine can wait for that.
    virtual void foundDependendencies(const std::vector<std::shared_ptr<DepFileItem>> &items,
                                      const DomainIdentifierPtr &identifier, bool isSkipLeftover,
                                      const std::optional<platform::DispatchGroup> &group) = 0;
    /// The separation has ended; nothing more is reported.
    virtual void onDependenciesTreeSeparatorComplete() = 0;
};

} // namespace purgo
