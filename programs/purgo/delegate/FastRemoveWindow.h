#pragma once

#include "engine/apps/protocols/AppsContainer.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/updates-core/UpdaterTypes.h"

#include <QtCore/QList>

#include <functional>
#include <memory>

class QWidget;

namespace purgo {

class RequestWindowHost;

/// The removal-request window as the application delegate drives it: the window that shows
/// the requests of the menu-bar helper and the Trash monitor. A request that arrives while
/// another is shown is the window's to keep.
class FastRemoveWindow
{
public:
    virtual ~FastRemoveWindow() = default;

    /// Each request keeps its own origin (true: the menu-bar helper, else the Trash monitor).
    virtual void showRemoveWindowWithPaths(const QList<PathForRemovePtr> &paths, bool fromHelper) = 0;
    virtual void showUpdateWindowWithItems(const QList<UpdaterItemPtr> &items, bool fromHelper) = 0;
    virtual void showRemoveWindowWithAppItems(const QList<AppsContainerPtr> &items, bool fromHelper) = 0;
    /// The window, owned by the controller.
    [[nodiscard]] virtual QWidget *window() const = 0;
    /// Closes the window's review panel (as its close button does); `okBlock` runs once the
    /// panel reports that it closed.
    virtual void closeWithOkBlock(std::function<void()> okBlock) = 0;
    virtual void minimizerButtonHandler() = 0;
    virtual void fullScreenButtonHandler() = 0;
};

/// Makes the request window for a first request of the given origin (true: the menu-bar
/// helper), reaching the delegate through `host`.
using FastRemoveWindowFactory = std::function<std::unique_ptr<FastRemoveWindow>(bool fromHelper, RequestWindowHost &host)>;

} // namespace purgo
