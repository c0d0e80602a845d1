#pragma once

#include "engine/history/model/HRCustomLogs.h"
#include "engine/history/model/HRStartupItems.h"
#include "engine/history/model/HRViewModels.h"
#include "engine/removal-protocols/ExtensionItems.h"

#include <QtGui/QImage>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

/// The context actions of the history's rows: a removed file is restored or shown once
/// restored, a logged Dock state is put back (HRDockBarActionPerformer.h), a logged
/// startup-program change is reversed (the program switched to the opposite
/// of its current state). Each item's view model holds its performer; the widgets turn the
/// performer's menu description into a menu.
///
///     model->setContextMenuActionsPerformer(
///         HRCustomActionPerformersFactory::performer(model, [](const HRLogViewModelPtr &m) { restoreOne(m); }));
namespace purgo {

/// Switches the startup programs that the extensions layer manages (sandboxed login items and
/// launch agents). The start-up wiring installs the extensions layer's manager.
class EnableItemManager
{
public:
    using Completion = std::function<void(bool success)>;
    virtual ~EnableItemManager() = default;
    virtual void enableSandboxedLoginItem(const GenericExtItemInterfacePtr &item, Completion completion) = 0;
    virtual void disableSandboxedLoginItem(const GenericExtItemInterfacePtr &item, Completion completion) = 0;
    virtual void enableLaunchAgentItem(const GenericExtItemInterfacePtr &item, Completion completion) = 0;
    virtual void disableLaunchAgentItem(const GenericExtItemInterfacePtr &item, Completion completion) = 0;

    /// Null until the start-up wiring installs one.
    [[nodiscard]] static std::shared_ptr<EnableItemManager> sharedManager();
    static void setSharedManager(std::shared_ptr<EnableItemManager> manager);
};

/// A session login item that the startup-programs model does not show, made to switch it.
class HRDetachedLoginItem : public GenericExtItemInterface, public LoginItemExtItemInterface
{
public:
    virtual void setExecutablePath(const QString &path) = 0;
    virtual void setIconImage(const QImage &icon) = 0;
    virtual void setLoginItemRecord(std::shared_ptr<const SessionLoginItemRecord> record) = 0;
    virtual void setSandboxedLoginItem(bool sandboxed) = 0;
    virtual void setCanBeDisabled(bool canBeDisabled) = 0;
};
using HRDetachedLoginItemPtr = std::shared_ptr<HRDetachedLoginItem>;

/// Makes the group and item of a detached login item (the extensions layer's kinds). The
/// start-up wiring installs the extensions layer's factory.
class StartupItemFactory
{
public:
    virtual ~StartupItemFactory() = default;
    /// A new group of the startup programs (type 0) with an empty content path.
    [[nodiscard]] virtual ExtGroupInterfacePtr makeDetachedGroup() = 0;
    /// A session login item of `group` with the state and name; null when it cannot be made.
    [[nodiscard]] virtual HRDetachedLoginItemPtr makeNonSandboxedLoginItem(const ExtGroupInterfacePtr &group, bool enabled,
                                                                           const QString &name) = 0;

    /// Null until the start-up wiring installs one.
    [[nodiscard]] static std::shared_ptr<StartupItemFactory> shared();
    static void setShared(std::shared_ptr<StartupItemFactory> factory);
};

/// A removed file: "Restore" while it can be restored, "Show Restored File in Finder" once
/// restored, no menu otherwise. Holds its view model weakly (the view model holds the
/// performer).
class HRRemoveLogActionPerformer final : public HRCustomActionPerformer,
                                         public std::enable_shared_from_this<HRRemoveLogActionPerformer>
{
public:
    using RestoreAction = std::function<void(const HRLogViewModelPtr &)>;

    HRRemoveLogActionPerformer(const HRRemovalLogViewModelPtr &log, RestoreAction restoreAction)
        : m_log(log), m_restoreAction(std::move(restoreAction))
    {
    }

    [[nodiscard]] std::optional<HRContextMenuItem> menu() override;
    /// Runs the restore action with the item.
    void restore();
    /// Reveals the restored file (or the Trash copy) when something is there.
    void showInFinder();

    [[nodiscard]] HRRemovalLogViewModelPtr log() const { return m_log.lock(); }

private:
    const std::weak_ptr<HRRemovalLogViewModel> m_log;
    const RestoreAction m_restoreAction;
};

/// A logged startup-program change: "Disable" while the program is on, "Enable" while it is
/// off, no menu when its state cannot be told. The change's log is written once the switch
/// has completed with the program in its new state.
class HRStartupItemActionPerformer final : public HRCustomActionPerformer,
                                           public HRStartupItemActionPerformerNotifications,
                                           public std::enable_shared_from_this<HRStartupItemActionPerformer>
{
public:
    explicit HRStartupItemActionPerformer(std::shared_ptr<HRStartupProgramLog> log) : m_log(std::move(log)) {}

    [[nodiscard]] std::optional<HRContextMenuItem> menu() override;
    /// Switches the program to the opposite of its current state.
    void changeState();

    [[nodiscard]] const std::shared_ptr<HRStartupProgramLog> &log() const { return m_log; }

    /// The name a detached login item gets: the file's name without ".app".
    [[nodiscard]] static QString displayName(const QString &path);

private:
    void changeModelItem(const GenericExtItemInterfacePtr &item);
    void changeDetachedLoginItem(bool currentlyEnabled);

    const std::shared_ptr<HRStartupProgramLog> m_log;
};

/// Picks the performer of an item.
class HRCustomActionPerformersFactory final
{
public:
    HRCustomActionPerformersFactory() = delete;
    /// Startup-program records get a startup performer, Dock states a Dock performer, removed
    /// files a removed-file performer with `restoreAction`; anything else (or a record that is
    /// gone) gets none.
    [[nodiscard]] static HRCustomActionPerformerPtr performer(const HRLogViewModelPtr &item,
                                                              HRRemoveLogActionPerformer::RestoreAction restoreAction);
};

} // namespace purgo
