#pragma once

#include "platform/Clock.h"
#include "engine/removal-dock/DockItemsRemover.h"
#include "engine/removal-engine/RemovalRunInput.h"
#include "engine/removal-engine/StartupPreUninstallDisabler.h"
#include "engine/removal-engine/UnifiedEmptyFolderRemover.h"
#include "engine/removal-engine/UnifiedRemover.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"
#include "engine/removal-tasks/ChainMethod.h"
#include "engine/removal-tasks/ScriptObjects.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Carries out one confirmed removal from start to end, in fifteen stages: switch off the startup
/// items of what is removed; let every item register with the run's collectors and back up the
/// Dock; ask to close running applications; prepare the unlocking of locked files and the Trash
/// folders; switch off sandboxed login items; run the script before removal; remove the files;
/// remove the Dock icons; remove the folders left empty; relaunch the Dock; run the script after
/// removal; collect what stayed.
///
///     auto remover = MultiStepRemover::make();
///     remover->setContext(context);
///     remover->startUsing(data, [remover] { show(remover->notRemovedInfo()); });
///
/// Runs once: a second start is ignored. Started on the main thread; every stage runs there.
/// The caller keeps the remover until the completion ran; callbacks of the empty-folder and
/// login-item stages and of the file remover do nothing once it is gone.
class MultiStepRemover final : public AppleScriptsManager2Delegate, public std::enable_shared_from_this<MultiStepRemover>
{
public:
    /// `clock` drives the delays of the startup-item waits and the Dock step (default clock when null).
    [[nodiscard]] static std::shared_ptr<MultiStepRemover> make(platform::ClockPtr clock = {});

    void startUsing(const std::shared_ptr<MultiStepRemoverData> &data, std::function<void()> completion);
    /// Asks the run to remove nothing more. Before the file removal has begun, the run changes
    /// nothing more (no alert, script or switch) and ends without removing any item, Dock icon
    /// or folder left empty; during it, the file remover hands out no further item (the one
    /// under way finishes). A stopped run switches the startup items it switched off on again
    /// when their files stayed, and the login items inside applications that stayed (what was
    /// kept for a restore of them goes); what it could not switch back it
    /// names (`startupItemsLeftSwitchedOff`). Main thread.
    void stop();
    /// Whether a stop now would still keep something from being removed: the run has not
    /// finished and its file remover has items it has not handed out yet.
    [[nodiscard]] bool canStop() const;
    /// Whether a stop kept items of the run from being removed (they are in no error record:
    /// they were never tried).
    [[nodiscard]] bool wasStopped() const;
    /// After a stopped run (or one whose close alert was cancelled): the startup items it switched
    /// off whose files stayed and that could not be switched on again (the history has the
    /// entries of those the startup-programs list shows), the login items inside applications
    /// that stayed among them. Empty before the finish.
    [[nodiscard]] const QList<PreUninstallStartupItemPtr> &startupItemsLeftSwitchedOff() const { return m_leftSwitchedOff; }

    [[nodiscard]] const std::optional<QString> &context() const { return m_context; }
    void setContext(const std::optional<QString> &context) { m_context = context; }
    /// What could not be removed, with the error of each; nothing before the finish.
    [[nodiscard]] const std::optional<QList<UnifiedRemoveErrorInfoPtr>> &notRemovedInfo() const { return m_notRemovedInfo; }
    void setNotRemovedInfo(const std::optional<QList<UnifiedRemoveErrorInfoPtr>> &info) { m_notRemovedInfo = info; }
    /// The volumes on which the items of the run lie.
    [[nodiscard]] QSet<QString> removeFromVolumes();
    [[nodiscard]] const std::shared_ptr<UnifiedRemover> &unifiedRemover() const { return m_unifiedRemover; }
    void setUnifiedRemover(const std::shared_ptr<UnifiedRemover> &remover) { m_unifiedRemover = remover; }
    [[nodiscard]] const std::optional<QList<UnifiedRemoveErrorInfoPtr>> &notUnclockedItems() const { return m_notUnclockedItems; }
    [[nodiscard]] const std::shared_ptr<DockItemsRemover> &dockItemsRemover() const { return m_dockItemsRemover; }
    [[nodiscard]] const std::shared_ptr<UnifiedEmptyFolderRemover> &folderRemover() const { return m_folderRemover; }
    [[nodiscard]] RemovalRunAccumulator &accumulator() { return m_accumulator; }
    [[nodiscard]] bool used() const { return m_used; }

    void appleScriptsManagerNeedAccessToScriptsFolderWithFolder(const QString &folder,
                                                                std::function<void(bool granted)> continueHandler) override;

    /// Shows the access panel for the scripts folder on a window and calls back with its modal
    /// answer (1: OK). Set at start-up; without one, access is not granted.
    using ScriptsFolderAccessRequester = std::function<void(const QString &folder, const std::shared_ptr<AlertSheetHost> &window,
                                                            std::function<void(int answer)> completion)>;
    static void setScriptsFolderAccessRequester(ScriptsFolderAccessRequester requester);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasScriptsFolderAccessRequester();

    /// The error of items whose script before removal did not run, when the task names none.
    [[nodiscard]] static platform::Error scriptNotPerformedError();

    explicit MultiStepRemover(platform::ClockPtr clock);

private:
    void stageStartupItems(const std::function<void()> &next);
    void stagePrepare(const std::function<void()> &next);
    void stageRunningApplications(const std::function<void()> &next);
    void handleCloseAnswer(PreremovalCloseAlertResponse response, const std::function<void()> &next);
    void stageLockedFiles(const std::function<void()> &next);
    void stageTrashFolders(const std::function<void()> &next);
    void stageSandboxedLoginItems(QList<AppNameWithIcon> applications);
    void stageScriptBeforeRemoval();
    void stageLockedItemFilter(bool unlockingConfirmed);
    void stageFileRemoval();
    void stageDockIcons();
    void startSecondChain();
    /// A stop came before the file removal: nothing more changes, and the run ends.
    void endStoppedBeforeFiles();
    /// Switches back on what a stopped run switched off and kept, records the switches the run
    /// keeps in the history, then `finish`.
    void settleStartupItems();
    /// Switches on again, one after the other, the login items stage 7 switched off whose
    /// applications stayed; those that stay off join `m_leftSwitchedOff`. Then `finish`.
    void settleSandboxedLoginItems(QList<PreUninstallStartupItemPtr> items);
    void finish();

    const platform::ClockPtr m_clock;
    std::optional<QString> m_context;
    bool m_used = false;
    bool m_stopRequested = false;
    bool m_finished = false;
    bool m_startupItemsSettled = false;
    /// The close alert was cancelled: nothing is removed.
    bool m_cancelled = false;
    /// The startup items the first stage switched off.
    QList<PreUninstallStartupItemPtr> m_switchedOff;
    /// The login items inside applications stage 7 switched off, by their identifiers.
    QList<PreUninstallStartupItemPtr> m_sandboxedSwitchedOff;
    QList<PreUninstallStartupItemPtr> m_leftSwitchedOff;
    /// The run ended before the file removal began, by a stop, while it had items to remove.
    bool m_stoppedBeforeFiles = false;
    std::shared_ptr<MultiStepRemoverData> m_data;
    std::function<void()> m_completion;
    std::shared_ptr<CompoundBashScript> m_compoundBashScriptBeforeRemove = std::make_shared<CompoundBashScript>();
    std::shared_ptr<CompoundBashScript> m_compoundBashScriptAfterRemove = std::make_shared<CompoundBashScript>();
    RemovalRunAccumulator m_accumulator;
    std::shared_ptr<UnifiedRemover> m_unifiedRemover;
    std::shared_ptr<DockItemsRemover> m_dockItemsRemover;
    std::optional<QList<UnifiedRemoveErrorInfoPtr>> m_notRemovedInfo;
    std::optional<QList<UnifiedRemoveErrorInfoPtr>> m_notUnclockedItems;
    /// The items left in place because the script before removal did not run.
    QList<UnifiedRemoveErrorInfoPtr> m_notRemovedWithoutScript;
    std::shared_ptr<UnifiedEmptyFolderRemover> m_folderRemover;
};

} // namespace purgo
