#include "platform/Clock.h"
#include "engine/removal-engine/MultiStepRemover.h"

#include "platform/Dispatch.h"
#include "engine/removal-engine/FirefoxPluginsCleaner.h"
#include "engine/removal-engine/PipelineServices.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-engine/SharedDocumentEdits.h"
#include "engine/removal-engine/StartupPreUninstallDisabler.h"
#include "engine/removal-engine/TrashFolders.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/removal-tasks/CustomBashScript.h"
#include "engine/removal-tasks/SudoersPermissionFixer.h"
#include "foundation/utilities/AppErrors.h"

#include <QtCore/QFileInfo>

#include <mutex>

namespace purgo {

namespace {

struct ScriptsFolderAccessHook
{
    std::mutex lock;
    MultiStepRemover::ScriptsFolderAccessRequester requester;
};

ScriptsFolderAccessHook &scriptsFolderAccessHook()
{
    static ScriptsFolderAccessHook hook;
    return hook;
}

/// Runs `fn` now when on the main thread, else queues it there: every stage of a run runs on the
/// main thread, whichever thread the component before it called back on.
void onMainThread(std::function<void()> fn)
{
    if (platform::isMainThread())
        fn();
    else
        platform::onMain(std::move(fn));
}

/// A login item inside an application, switched off by the application's identifier.
class SandboxedLoginItem final : public PreUninstallStartupItem
{
public:
    explicit SandboxedLoginItem(AppNameWithIcon application) : m_application(std::move(application)) {}
    std::optional<QString> pathToDelete() const override { return m_application.path; }
    std::optional<QString> executablePath() const override { return std::nullopt; }
    std::optional<QString> displayPath() const override { return std::nullopt; }
    bool isEnabled() const override { return false; }
    bool canBeDisabled() const override { return true; }
    QString shownName() const override
    {
        return m_application.name.isEmpty() ? m_application.bundleId.value_or(QString()) : m_application.name;
    }
    [[nodiscard]] QString identifier() const { return m_application.bundleId.value_or(QString()); }

private:
    const AppNameWithIcon m_application;
};

/// Whether the file (or link) at the item's path is still there.
bool stayed(const PreUninstallStartupItem &item)
{
    const std::optional<QString> path = StartupPreUninstallDisabler::itemPath(item);
    const QFileInfo file(path.value_or(QString()));
    return path && (file.exists() || file.isSymLink());
}

} // namespace

std::shared_ptr<MultiStepRemover> MultiStepRemover::make(platform::ClockPtr clock)
{
    return std::make_shared<MultiStepRemover>(std::move(clock));
}

MultiStepRemover::MultiStepRemover(platform::ClockPtr clock)
    : m_clock(clock ? std::move(clock) : platform::Clock::defaultClock()),
      m_dockItemsRemover(std::make_shared<DockItemsRemover>(RemovalServices::buildDockBackupPlistFilePath, m_clock))
{
}

void MultiStepRemover::setScriptsFolderAccessRequester(ScriptsFolderAccessRequester requester)
{
    ScriptsFolderAccessHook &hook = scriptsFolderAccessHook();
    std::lock_guard guard(hook.lock);
    hook.requester = std::move(requester);
}

bool MultiStepRemover::hasScriptsFolderAccessRequester()
{
    ScriptsFolderAccessHook &hook = scriptsFolderAccessHook();
    std::lock_guard guard(hook.lock);
    return bool(hook.requester);
}

platform::Error MultiStepRemover::scriptNotPerformedError()
{
    return platform::Error::platform(platform::Error::ProcessFailed,
                                     QStringLiteral("the script before the removal did not run"));
}

QSet<QString> MultiStepRemover::removeFromVolumes()
{
    return m_accumulator.volumesCollector().urls();
}

void MultiStepRemover::stop()
{
    if (!canStop())
        return;
    m_stopRequested = true;
    if (m_unifiedRemover)
        m_unifiedRemover->stop();
}

bool MultiStepRemover::canStop() const
{
    return !m_stopRequested && !m_finished && (!m_unifiedRemover || m_unifiedRemover->hasItemsLeftToHandOut());
}

bool MultiStepRemover::wasStopped() const
{
    return m_stoppedBeforeFiles || (m_unifiedRemover && m_unifiedRemover->wasStoppedEarly());
}

void MultiStepRemover::startUsing(const std::shared_ptr<MultiStepRemoverData> &data, std::function<void()> completion)
{
    if (m_used)
        return;
    m_used = true;
    m_data = data;
    m_completion = std::move(completion);
    if (m_data) {
        // The very objects of the data: what the run appends is seen there too.
        m_compoundBashScriptBeforeRemove = m_data->compoundBashScriptBeforeRemove;
        m_compoundBashScriptAfterRemove = m_data->compoundBashScriptAfterRemove;
    }
    auto self = shared_from_this();
    // Each continuation holds its chain; the chains hold the run until their last step.
    // After a stop, no further stage of this chain changes anything: the run ends instead.
    const auto unlessStopped = [self](std::function<void(const std::function<void()> &)> stage) {
        return [self, stage = std::move(stage)](auto next) {
            if (self->m_stopRequested)
                self->endStoppedBeforeFiles();
            else
                stage(next);
        };
    };
    const auto firstChain = ChainMethod::make();
    firstChain->add(unlessStopped([self](const std::function<void()> &next) { self->stageStartupItems(next); }))
        .add(unlessStopped([self](const std::function<void()> &next) { self->stagePrepare(next); }))
        .add(unlessStopped([self](const std::function<void()> &next) { self->stageRunningApplications(next); }))
        .add(unlessStopped([self](const std::function<void()> &next) { self->stageLockedFiles(next); }))
        .add(unlessStopped([self](const std::function<void()> &next) { self->stageTrashFolders(next); }))
        .add(unlessStopped([self](const std::function<void()> &next) {
            // Stages 7 to 11 follow each other through callbacks; the first chain ends here.
            self->stageSandboxedLoginItems(self->m_accumulator.preremoveAlertManager().launchAgentApplicationsToTerminate());
            next();
        }));
    firstChain->start();
}

void MultiStepRemover::stageStartupItems(const std::function<void()> &next)
{
    if (!m_data) {
        next();
        return;
    }
    std::weak_ptr<MultiStepRemover> weak = weak_from_this();
    StartupPreUninstallDisabler::switchOffStartupItems(
        *m_data,
        [weak, next](const QList<PreUninstallStartupItemPtr> &switchedOff) {
            if (const auto self = weak.lock())
                self->m_switchedOff = switchedOff;
            next();
        },
        m_clock);
}

void MultiStepRemover::stagePrepare(const std::function<void()> &next)
{
    QList<UnifiedRemoveDocIconItemPtr> dockItems;
    if (m_data) {
        for (const UnifiedRemoveItemPtr &item : m_data->unifiedRemoverItems.value_or(QList<UnifiedRemoveItemPtr>{})) {
            if (item)
                item->onUnifiedRemoverPrepareForRemove(m_accumulator);
        }
        dockItems = m_data->unifiedDockItems.value_or(QList<UnifiedRemoveDocIconItemPtr>{});
        for (const UnifiedRemoveDocIconItemPtr &item : dockItems) {
            if (item)
                item->onUnifiedRemoverPrepareForRemove(m_accumulator);
        }
    }
    m_dockItemsRemover = std::make_shared<DockItemsRemover>(RemovalServices::buildDockBackupPlistFilePath, m_clock);
    m_dockItemsRemover->addDockItems(dockItems);
    m_dockItemsRemover->createBackup([next] { onMainThread(next); });
}

void MultiStepRemover::stageRunningApplications(const std::function<void()> &next)
{
    if (!m_data) {
        next();
        return;
    }
    auto self = shared_from_this();
    m_accumulator.preremoveAlertManager().showAlertIfNeeded(
        m_data->windowForFinderAlert.lock(), false,
        [self, next](PreremovalCloseAlertResponse response) { self->handleCloseAnswer(response, next); });
}

void MultiStepRemover::handleCloseAnswer(PreremovalCloseAlertResponse response, const std::function<void()> &next)
{
    switch (response) {
    case PreremovalCloseAlertResponse::terminate:
        if (auto kill = m_accumulator.preremoveAlertManager().makeKillScript()) {
            m_compoundBashScriptBeforeRemove->append(kill);
            m_compoundBashScriptBeforeRemove->append(CustomBashScript::waitSeconds(QStringLiteral("1")));
        }
        next();
        return;
    case PreremovalCloseAlertResponse::checkAgain:
        if (m_data) {
            auto self = shared_from_this();
            m_accumulator.preremoveAlertManager().showAlertIfNeeded(
                m_data->windowForFinderAlert.lock(), true,
                [self, next](PreremovalCloseAlertResponse again) { self->handleCloseAnswer(again, next); });
            return;
        }
        next();
        return;
    case PreremovalCloseAlertResponse::cancel:
        // Nothing is removed: straight to the end; the first chain is left unfinished.
        m_cancelled = true;
        settleStartupItems();
        return;
    case PreremovalCloseAlertResponse::nothingToClose:
        next();
        return;
    }
    next(); // a value outside the enumeration
}

void MultiStepRemover::stageLockedFiles(const std::function<void()> &next)
{
    if (m_data && m_data->unifiedRemoverUsePermanentRemoveForFiles) {
        next();
        return;
    }
    m_accumulator.lockedFilesManager().appendUnlockScript(*m_compoundBashScriptBeforeRemove, next);
}

void MultiStepRemover::stageTrashFolders(const std::function<void()> &next)
{
    const QSet<QString> volumes = removeFromVolumes();
    (void)TrashPathResolver().repairTrashFoldersForUrls(QList<QString>(volumes.cbegin(), volumes.cend()));
    next();
}

void MultiStepRemover::stageSandboxedLoginItems(QList<AppNameWithIcon> applications)
{
    if (m_stopRequested) {
        endStoppedBeforeFiles();
        return;
    }
    if (applications.isEmpty()) {
        stageScriptBeforeRemoval();
        return;
    }
    const AppNameWithIcon application = applications.takeFirst();
    if (!application.bundleId) {
        stageSandboxedLoginItems(applications);
        return;
    }
    std::weak_ptr<MultiStepRemover> weak = weak_from_this();
    SandboxedLoginItemsSwitch::disableSandboxedLoginItemWithBundleID(
        *application.bundleId, [weak, application, applications](bool switchedOff) {
            onMainThread([weak, application, applications, switchedOff] {
                if (auto self = weak.lock()) {
                    // Kept, so that a stop can switch it on again.
                    if (switchedOff)
                        self->m_sandboxedSwitchedOff.append(std::make_shared<SandboxedLoginItem>(application));
                    self->stageSandboxedLoginItems(applications);
                }
            });
        });
}

void MultiStepRemover::stageScriptBeforeRemoval()
{
    if (m_stopRequested) {
        endStoppedBeforeFiles();
        return;
    }
    if (m_compoundBashScriptBeforeRemove->isEmpty()) {
        m_notUnclockedItems = QList<UnifiedRemoveErrorInfoPtr>{};
        stageFileRemoval();
        return;
    }
    auto self = shared_from_this();
    BashTaskFactory factory(m_compoundBashScriptBeforeRemove);
    factory.delegate = self;
    factory.forceAppleScriptStart = false;
    factory.completion = [self](const BashTaskExecutionResult &result) {
        onMainThread([self, result] {
            if (result.taskPerformed) {
                self->stageLockedItemFilter(true);
            } else if (!self->m_accumulator.lockedFilesManager().lockedItems().isEmpty()) {
                self->stageLockedItemFilter(false);
            } else {
                // No file is removed. The items are reported with the task's error, so that the
                // review does not show them as removed.
                const platform::Error error =
                    result.firstError() ? *result.firstError() : MultiStepRemover::scriptNotPerformedError();
                if (self->m_data) {
                    for (const UnifiedRemoveItemPtr &item :
                         self->m_data->unifiedRemoverItems.value_or(QList<UnifiedRemoveItemPtr>{})) {
                        if (item)
                            self->m_notRemovedWithoutScript.append(std::make_shared<const UnifiedRemoveErrorInfo>(item, error));
                    }
                }
                self->stageDockIcons();
            }
        });
    };
    (void)factory.start();
}

void MultiStepRemover::stageLockedItemFilter(bool unlockingConfirmed)
{
    QList<UnifiedRemoveErrorInfoPtr> notUnlocked;
    const QStringList locked = m_accumulator.lockedFilesManager().lockedItems();
    if (!unlockingConfirmed && !locked.isEmpty() && m_data && m_data->unifiedRemoverItems
        && !m_data->unifiedRemoverItems->isEmpty()) {
        QList<UnifiedRemoveItemPtr> kept;
        for (const UnifiedRemoveItemPtr &item : *m_data->unifiedRemoverItems) {
            const auto file = std::dynamic_pointer_cast<UnifiedRemoveFileItem>(item);
            const QString path = file ? file->getUnifiedRemoveFileItemPath() : QString();
            if (file && !path.isNull() && locked.contains(path)) {
                notUnlocked.append(std::make_shared<const UnifiedRemoveErrorInfo>(item, ErrorExtra::dontConfirmUnclokFiles()));
                continue;
            }
            kept.append(item);
        }
        m_data->unifiedRemoverItems = kept;
    }
    m_notUnclockedItems = notUnlocked;
    stageFileRemoval();
}

void MultiStepRemover::stageFileRemoval()
{
    if (!m_data) {
        stageDockIcons();
        return;
    }
    if (m_stopRequested) {
        endStoppedBeforeFiles();
        return;
    }
    m_unifiedRemover = UnifiedRemover::initWithPermanentlyFlag(m_data->unifiedRemoverUsePermanentRemoveForFiles);
    m_unifiedRemover->setWindowForFinderAlert(m_data->windowForFinderAlert);
    std::weak_ptr<MultiStepRemover> weak = weak_from_this();
    m_unifiedRemover->removeItems(m_data->unifiedRemoverItems.value_or(QList<UnifiedRemoveItemPtr>{}), m_context,
                                  m_dockItemsRemover->backupFilePath(), m_data->unifiedRemoverProgressListener,
                                  [weak] {
                                      onMainThread([weak] {
                                          if (auto self = weak.lock())
                                              self->stageDockIcons();
                                      });
                                  });
}

void MultiStepRemover::stageDockIcons()
{
    // A stop during the file removal keeps the Dock icons too.
    if (!m_dockItemsRemover->hasDockItems() || wasStopped()) {
        startSecondChain();
        return;
    }
    auto self = shared_from_this();
    m_dockItemsRemover->removeDockIcons([self] { onMainThread([self] { self->startSecondChain(); }); },
                                        m_data ? m_data->unifiedRemoverProgressListener
                                               : std::weak_ptr<UnifiedRemoverProgressListener>());
}

void MultiStepRemover::startSecondChain()
{
    auto self = shared_from_this();
    std::weak_ptr<MultiStepRemover> weak = self;
    const auto secondChain = ChainMethod::make();
    secondChain
        ->add([weak](auto next) {
            const auto alive = weak.lock();
            if (!alive || !alive->m_data || alive->wasStopped()) {
                next();
                return;
            }
            alive->m_folderRemover = std::make_shared<UnifiedEmptyFolderRemover>(alive->m_data->emptyFoldersForRemove);
            alive->m_folderRemover->setContext(alive->m_context);
            alive->m_folderRemover->removePermanently(alive->m_data->unifiedRemoverUsePermanentRemoveForFiles,
                                                      [next] { onMainThread(next); });
        })
        .add([self](auto next) { self->m_dockItemsRemover->relaunchDockIfNeeded(*self->m_compoundBashScriptAfterRemove, next); })
        .add([self](auto next) {
            if (self->m_compoundBashScriptAfterRemove->isEmpty()) {
                next();
                return;
            }
            BashTaskFactory factory(self->m_compoundBashScriptAfterRemove);
            factory.delegate = self;
            factory.forceAppleScriptStart = false;
            factory.completion = [next](const BashTaskExecutionResult &) { onMainThread(next); };
            (void)factory.start();
        })
        .add([self](auto next) {
            self->settleStartupItems();
            next();
        });
    secondChain->start();
}

void MultiStepRemover::endStoppedBeforeFiles()
{
    // Stopped before the first file: nothing of the run is removed.
    if (m_data)
        m_stoppedBeforeFiles = !m_data->unifiedRemoverItems.value_or(QList<UnifiedRemoveItemPtr>{}).isEmpty()
                               || !m_data->unifiedDockItems.value_or(QList<UnifiedRemoveDocIconItemPtr>{}).isEmpty();
    settleStartupItems();
}

void MultiStepRemover::settleStartupItems()
{
    if (m_startupItemsSettled)
        return;
    m_startupItemsSettled = true;
    const std::shared_ptr<PreUninstallStartupItems> source = StartupPreUninstallDisabler::startupItems();
    const bool undone = wasStopped() || m_cancelled;
    // A stopped or cancelled run leaves an item it switched off as it was when the item's files
    // stayed.
    QList<PreUninstallStartupItemPtr> stayedOn;
    QList<PreUninstallStartupItemPtr> kept;
    for (const PreUninstallStartupItemPtr &item : std::as_const(m_switchedOff)) {
        if (item && undone && stayed(*item))
            stayedOn.append(item);
        else if (item)
            kept.append(item);
    }
    QList<PreUninstallStartupItemPtr> sandboxed;
    if (undone)
        for (const PreUninstallStartupItemPtr &item : std::as_const(m_sandboxedSwitchedOff))
            if (!item->pathToDelete() || stayed(*item))
                sandboxed.append(item);
    auto self = shared_from_this();
    const auto record = [self, source, kept, sandboxed](const QList<PreUninstallStartupItemPtr> &stillOff) {
        self->m_leftSwitchedOff = stillOff;
        // The history shows the switches the run keeps, and only those.
        if (source) {
            for (const PreUninstallStartupItemPtr &item : kept + stillOff)
                source->recordSwitch(item, false);
        }
        self->settleSandboxedLoginItems(sandboxed);
    };
    if (stayedOn.isEmpty()) {
        record({});
        return;
    }
    // Switched on again, they put back what switching them off took out of other programs'
    // documents: nothing of it is kept for a restore that would bring it back a second time.
    QStringList paths;
    for (const PreUninstallStartupItemPtr &item : std::as_const(stayedOn))
        paths.append(StartupPreUninstallDisabler::itemPath(*item).value_or(QString()));
    SharedDocumentEdits::forget(paths);
    StartupPreUninstallDisabler::switchOnStartupItems(stayedOn, m_data ? m_data->windowForFinderAlert.lock() : nullptr, record,
                                                      m_clock);
}

void MultiStepRemover::settleSandboxedLoginItems(QList<PreUninstallStartupItemPtr> items)
{
    if (items.isEmpty()) {
        finish();
        return;
    }
    const PreUninstallStartupItemPtr item = items.takeFirst();
    std::weak_ptr<MultiStepRemover> weak = weak_from_this();
    SandboxedLoginItemsSwitch::enableSandboxedLoginItemWithBundleID(
        std::static_pointer_cast<SandboxedLoginItem>(item)->identifier(), [weak, item, items](bool switchedOn) {
            onMainThread([weak, item, items, switchedOn] {
                if (auto self = weak.lock()) {
                    if (!switchedOn)
                        self->m_leftSwitchedOff.append(item);
                    self->settleSandboxedLoginItems(items);
                }
            });
        });
}

void MultiStepRemover::finish()
{
    m_finished = true;
    QList<UnifiedRemoveErrorInfoPtr> notRemoved;
    if (m_unifiedRemover) {
        if (const auto fileInfo = m_unifiedRemover->getNotRemovedInfo())
            notRemoved.append(*fileInfo);
    }
    notRemoved.append(m_notRemovedWithoutScript);
    notRemoved.append(m_dockItemsRemover->notRemovedInfo());
    if (!notRemoved.isEmpty()
        && SudoersPermissionFixer::checkSudoersFilePermissions() == SudoersFilePermissionsState::wrong) {
        // The repair offer names the damaged sudoers file; each entry keeps its own error beneath.
        for (UnifiedRemoveErrorInfoPtr &info : notRemoved) {
            const platform::Error sudoers = ErrorExtra::sudoersFileHasWrongPermissions();
            const platform::Error error = info->error()
                                              ? platform::Error(sudoers.domain(), sudoers.code(), sudoers.message(), *info->error())
                                              : sudoers;
            info = std::make_shared<const UnifiedRemoveErrorInfo>(info->item(), error);
        }
    }
    notRemoved.append(m_notUnclockedItems.value_or(QList<UnifiedRemoveErrorInfoPtr>{}));
    m_notRemovedInfo = notRemoved;

    ServerCommunication::shared()->sendCollectedRemovedData();
    FirefoxPluginsCleaner::shared().reset();
    V8Cleaner::shared()->resetIfNeeded();
    if (m_completion) {
        const std::function<void()> completion = std::move(m_completion);
        m_completion = nullptr;
        completion();
    }
}

void MultiStepRemover::appleScriptsManagerNeedAccessToScriptsFolderWithFolder(const QString &folder,
                                                                              std::function<void(bool granted)> continueHandler)
{
    const std::shared_ptr<AlertSheetHost> window = m_data ? m_data->windowForFinderAlert.lock() : nullptr;
    ScriptsFolderAccessRequester requester;
    {
        ScriptsFolderAccessHook &hook = scriptsFolderAccessHook();
        std::lock_guard guard(hook.lock);
        requester = hook.requester;
    }
    if (!window || !requester) {
        if (continueHandler)
            continueHandler(false);
        return;
    }
    requester(folder, window, [continueHandler](int answer) {
        if (continueHandler)
            continueHandler(answer == 1);
    });
}

} // namespace purgo
