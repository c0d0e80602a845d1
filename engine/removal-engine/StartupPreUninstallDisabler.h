#pragma once

#include "platform/Clock.h"
#include "engine/removal-tasks/AlertSheetHost.h"

#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class MultiStepRemoverData;

/// A startup item (a login item or a launch agent) as the switch before a removal sees it. The
/// extensions subsystem provides them.
class PreUninstallStartupItem
{
public:
    virtual ~PreUninstallStartupItem() = default;
    [[nodiscard]] virtual std::optional<QString> pathToDelete() const = 0;
    [[nodiscard]] virtual std::optional<QString> executablePath() const = 0;
    [[nodiscard]] virtual std::optional<QString> displayPath() const = 0;
    [[nodiscard]] virtual bool isEnabled() const = 0;
    [[nodiscard]] virtual bool canBeDisabled() const = 0;
    /// The name the startup-program lists show; by default the file name of its path.
    [[nodiscard]] virtual QString shownName() const
    {
        for (const std::optional<QString> &path : {pathToDelete(), executablePath(), displayPath()})
            if (path && !path->isEmpty())
                return QFileInfo(*path).completeBaseName();
        return {};
    }
};
using PreUninstallStartupItemPtr = std::shared_ptr<PreUninstallStartupItem>;

/// The controller that switches one startup item on or off. Used on the main thread.
class PreUninstallStartupItemSwitch
{
public:
    virtual ~PreUninstallStartupItemSwitch() = default;
    /// True while a switch runs.
    [[nodiscard]] virtual bool isLoading() const = 0;
    /// Called whenever `isLoading` changed.
    virtual void setOnLoadingChanged(std::function<void()> callback) = 0;
    /// Starts switching the item; `window` shows any dialog the switch needs (may be null).
    virtual void setEnabledStateWithWindow(const std::shared_ptr<AlertSheetHost> &window, bool enabled) = 0;
};
using PreUninstallStartupItemSwitchPtr = std::shared_ptr<PreUninstallStartupItemSwitch>;

/// The startup items of the user (the startup-items group, hidden ones included) and their
/// controllers. The default has no items.
class PreUninstallStartupItems
{
public:
    virtual ~PreUninstallStartupItems() = default;
    [[nodiscard]] virtual QList<PreUninstallStartupItemPtr> allItems() = 0;
    /// A controller for the item; null when none can be made. Its switches write no history:
    /// the removal writes the entry of a switch it keeps (`recordSwitch`).
    [[nodiscard]] virtual PreUninstallStartupItemSwitchPtr makeController(const PreUninstallStartupItemPtr &item) = 0;
    /// Writes the history entry of the item switched on (`enabled`) or off. The default writes none.
    virtual void recordSwitch(const PreUninstallStartupItemPtr &item, bool enabled)
    {
        static_cast<void>(item);
        static_cast<void>(enabled);
    }
};

/// Before a removal touches any file, switches off the enabled startup items whose files lie in
/// what is removed, waits for each switch (at most `WaitBoundMs` a wait, on the given clock) and
/// then lets the removal go on. Failures and time-outs only delay it. The removal hands back
/// which items it switched off, so that a removal that stops before their files go can switch
/// them on again (`switchOnStartupItems`).
///
///     StartupPreUninstallDisabler::switchOffStartupItems(data, [](auto switchedOff) { next(); });
class StartupPreUninstallDisabler final
{
public:
    StartupPreUninstallDisabler() = delete;

    /// The items one switch left in the state it asked for.
    using Switched = std::function<void(const QList<PreUninstallStartupItemPtr> &items)>;

    /// Matches on the calling (main) thread and returns; `completion` runs exactly once, on the
    /// main queue, after all waits (also when nothing matched), with the matched items that are
    /// off by then.
    static void switchOffStartupItems(const MultiStepRemoverData &data, Switched completion, platform::ClockPtr clock = {});
    /// `switchOffStartupItems` without its answer.
    static void disableStartupItems(const MultiStepRemoverData &data, std::function<void()> completion,
                                    platform::ClockPtr clock = {});
    /// Switches `items` on again, with the same waits; `completion` runs once on the main queue
    /// with those that are still off.
    static void switchOnStartupItems(const QList<PreUninstallStartupItemPtr> &items, const std::shared_ptr<AlertSheetHost> &window,
                                     Switched completion, platform::ClockPtr clock = {});

    /// The enabled items that can be switched off whose path is, or lies inside, one of
    /// `removedPaths` (whole components). Looks up each item's folders in the set rather than
    /// comparing every item with every path.
    [[nodiscard]] static QList<PreUninstallStartupItemPtr> matchingItems(const QSet<QString> &removedPaths,
                                                                          const QList<PreUninstallStartupItemPtr> &items);
    /// `pathToDelete`, else `executablePath`, else `displayPath` (empty texts count as none).
    [[nodiscard]] static std::optional<QString> itemPath(const PreUninstallStartupItem &item);

    static void setStartupItems(std::shared_ptr<PreUninstallStartupItems> items);
    [[nodiscard]] static std::shared_ptr<PreUninstallStartupItems> startupItems();

    static constexpr qint64 WaitBoundMs = 30000;
    static inline const char *const SignaledLine = "Semaphore was signaled";
    static inline const char *const TimedOutLine = "Timed out after 30 seconds";
};

} // namespace purgo
