/*
 * Supplies the context actions of history rows: a factory picks a performer from the runtime type
 * of a row's view model, and the performer's menu offers at most one item, whose action runs a
 * restore, a reveal or a switch. Startup programs take one of two routes: an item the log can
 * still supply is switched through the shared manager or the login item remover, while a login
 * item without one is rebuilt from its path first. The shared manager and factory sit in two
 * process-wide slots behind one lock and are null until installed, in which case the routes that
 * need them do nothing. Switch results arrive through callbacks that move to the main thread
 * before anything is logged.
 */
#include "engine/history/restore/HRCustomActionPerformers.h"

#include "engine/apps/SessionLoginItems.h"
#include "engine/history/log/HRFileManager.h"
#include "engine/history/model/HRStringsLocalizable.h"
#include "engine/history/restore/HRDockBarActionPerformer.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-protocols/UnifiedRemoveWorkers.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <mutex>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcHistoryActions, "purgo.history.actions")

std::mutex &performerServicesLock()
{
    // A function-local static is built on first use, thread-safely, so callers running during
    // static initialization also find a constructed lock.
    static std::mutex lock;
    return lock;
}

// Hands out a reference to the slot itself, so callers must hold performerServicesLock() for as
// long as they use it.
std::shared_ptr<EnableItemManager> &installedEnableItemManager()
{
    static std::shared_ptr<EnableItemManager> manager;
    return manager;
}

std::shared_ptr<StartupItemFactory> &installedStartupItemFactory()
{
    static std::shared_ptr<StartupItemFactory> factory;
    return factory;
}

/// Writes the startup program's log once the switch completed with the item in its new state.
void logWhenSwitched(const GenericExtItemInterfacePtr &item, bool newState, bool success)
{
    // The lambda holds its own shared pointer, which keeps the item alive until the main thread
    // gets to it.
    platform::onMain([item, newState, success] {
        // The success flag alone is not enough: the item's state is read again here. If an enabled
        // item was to be turned off (newState false) and still reports true, nothing is logged
        // even when success is true.
        if (!success || !item || item->isEnabled() != newState) {
            qCWarning(lcHistoryActions) << "the startup program was not switched; nothing is logged";
            return;
        }
        HRCustomActionLogger::logStartupItemCustomAction(item, newState);
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Services installed by the start-up wiring

std::shared_ptr<EnableItemManager> EnableItemManager::sharedManager()
{
    // The returned copy is made while the guard is still held, and it keeps the manager alive for
    // the caller even if another one is installed meanwhile.
    std::lock_guard guard(performerServicesLock());
    return installedEnableItemManager();
}

void EnableItemManager::setSharedManager(std::shared_ptr<EnableItemManager> manager)
{
    std::lock_guard guard(performerServicesLock());
    // A replaced manager may be destroyed right here, under a non-recursive lock, so its
    // destructor must not call back into these accessors.
    installedEnableItemManager() = std::move(manager);
}

std::shared_ptr<StartupItemFactory> StartupItemFactory::shared()
{
    std::lock_guard guard(performerServicesLock());
    return installedStartupItemFactory();
}

void StartupItemFactory::setShared(std::shared_ptr<StartupItemFactory> factory)
{
    std::lock_guard guard(performerServicesLock());
    installedStartupItemFactory() = std::move(factory);
}

// ---------------------------------------------------------------------------------------------
// HRRemoveLogActionPerformer

std::optional<HRContextMenuItem> HRRemoveLogActionPerformer::menu()
{
    const HRRemovalLogViewModelPtr model = m_log.lock();
    if (!model)
        return std::nullopt;
    // The action holds the performer weakly, so a menu that outlives it does nothing when chosen.
    // weak_from_this() needs a performer owned by a shared_ptr, which the factory ensures with
    // make_shared.
    const std::weak_ptr<HRRemoveLogActionPerformer> weakSelf = weak_from_this();
    switch (model->status().kind()) {
    case HRRemovalLogStatus::Case::canBeRestored:
    // A restoration that ended with an error offers the restore again.
    case HRRemovalLogStatus::Case::restorationCompletedWithError:
        return HRContextMenuItem{HRStringsLocalizable::restoreMenuItemTitle(), QStringLiteral("restore"), [weakSelf] {
                                     if (const auto self = weakSelf.lock())
                                         self->restore();
                                 }};
    case HRRemovalLogStatus::Case::restored:
        return HRContextMenuItem{HRStringsLocalizable::showRestoredFileInFInderMenuItemTitle(), QStringLiteral("showInFinder"),
                                 [weakSelf] {
                                     if (const auto self = weakSelf.lock())
                                         self->showInFinder();
                                 }};
    case HRRemovalLogStatus::Case::restorationNotAvailable:
    case HRRemovalLogStatus::Case::undefined:
    case HRRemovalLogStatus::Case::customStatus:
        return std::nullopt;
    }
    return std::nullopt;
}

void HRRemoveLogActionPerformer::restore()
{
    // Both checks matter: the view model may be gone by the time the item is chosen, and calling
    // an empty std::function would throw.
    if (const HRRemovalLogViewModelPtr model = m_log.lock(); model && m_restoreAction)
        m_restoreAction(model);
}

void HRRemoveLogActionPerformer::showInFinder()
{
    const HRRemovalLogViewModelPtr model = m_log.lock();
    if (!model)
        return;
    // The status is read again at the time of the call, not taken from when the menu was built, so
    // any status other than restored leads to the Trash copy.
    const QUrl url = model->status() == HRRemovalLogStatus::restored() ? model->originalUrl() : model->trashUrl();
    if (HRFileManagerImpl().fileExists(url))
        Workspace::revealInFinderUrl(url);
}

// ---------------------------------------------------------------------------------------------
// HRStartupItemActionPerformer

QString HRStartupItemActionPerformer::displayName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // "Mail.app" has 8 characters and becomes "Mail"; "Tool.APP" becomes "Tool". A file named just
    // ".app" has 4 and is kept whole, so the name does not end up empty.
    return name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) && name.size() > 4 ? name.chopped(4) : name;
}

std::optional<HRContextMenuItem> HRStartupItemActionPerformer::menu()
{
    // An empty optional means the state is unknown, which differs from a known false: false still
    // gives an "Enable" item.
    const std::optional<bool> state = m_log->currentEnableState();
    if (!state)
        return std::nullopt;
    const std::weak_ptr<HRStartupItemActionPerformer> weakSelf = weak_from_this();
    return HRContextMenuItem{*state ? HRStringsLocalizable::disableMenuItemTitle() : HRStringsLocalizable::enableMenuItemTitle(),
                             QStringLiteral("changeState"), [weakSelf] {
                                 if (const auto self = weakSelf.lock())
                                     self->changeState();
                             }};
}

void HRStartupItemActionPerformer::changeState()
{
    // The log's own item takes precedence; the detached route is only a fallback for when there is
    // none.
    if (const GenericExtItemInterfacePtr item = m_log->extItem()) {
        changeModelItem(item);
        return;
    }
    const std::optional<bool> state = m_log->currentEnableState();
    // These checks are the precondition of changeDetachedLoginItem(), which dereferences the URL
    // without testing it.
    if (!m_log->isUserLoginItem() || !state || !m_log->url())
        return;
    changeDetachedLoginItem(*state);
}

void HRStartupItemActionPerformer::changeModelItem(const GenericExtItemInterfacePtr &item)
{
    // Read once, before any switch starts, so the direction chosen below and the state the
    // callbacks expect cannot disagree.
    const bool enabled = item->isEnabled();
    const bool newState = !enabled;
    const auto logged = [item, newState](bool success) { logWhenSwitched(item, newState, success); };
    switch (item->extItemKind()) {
    case GenericExtItemInterface::Kind::loginItem: {
        if (item->isSandboxedLoginItem()) {
            const auto manager = EnableItemManager::sharedManager();
            if (!manager)
                return;
            if (enabled)
                manager->disableSandboxedLoginItem(item, logged);
            else
                manager->enableSandboxedLoginItem(item, logged);
            return;
        }
        // The item is seen through another interface here; the cast gives null when the object
        // does not implement it, and nothing is switched.
        const auto loginItem = std::dynamic_pointer_cast<LoginItemExtItemInterface>(item);
        const auto remover = UnifiedLoginItemRemover::GetInstance();
        if (!loginItem || !remover)
            return;
        // The remover's success flag tells whether the switch happened.
        const auto switched = [item, newState](bool success) {
            // Unlike logWhenSwitched(), this does not compare the item's own state and logs on the
            // flag alone.
            platform::onMain([item, newState, success] {
                if (success)
                    HRCustomActionLogger::logStartupItemCustomAction(item, newState);
            });
        };
        if (enabled) {
            // Switching off goes through a removable wrapper around the login item. If none can be
            // made, no removal starts and nothing is logged.
            if (const auto removable = RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(loginItem))
                remover->removeItem(removable, switched);
        } else {
            remover->addItem(loginItem, switched);
        }
        return;
    }
    case GenericExtItemInterface::Kind::launchAgent: {
        const auto manager = EnableItemManager::sharedManager();
        if (!manager)
            return;
        if (enabled)
            manager->disableLaunchAgentItem(item, logged);
        else
            manager->enableLaunchAgentItem(item, logged);
        return;
    }
    case GenericExtItemInterface::Kind::other:
        return;
    }
}

void HRStartupItemActionPerformer::changeDetachedLoginItem(bool currentlyEnabled)
{
    // toLocalFile() gives an empty string for a URL that is not a local file, which the check
    // below turns into no action.
    const QString path = m_log->url()->toLocalFile();
    const auto factory = StartupItemFactory::shared();
    const auto remover = UnifiedLoginItemRemover::GetInstance();
    if (path.isEmpty() || !factory || !remover)
        return;
    const QString name = displayName(path);
    auto record = std::make_shared<SessionLoginItemRecord>();
    record->url = QUrl::fromLocalFile(path);
    record->displayName = name;
    const ExtGroupInterfacePtr group = factory->makeDetachedGroup();
    // The item is created with the state before the switch, and a missing group skips its
    // creation, so one null check covers both failures.
    const HRDetachedLoginItemPtr item = group ? factory->makeNonSandboxedLoginItem(group, currentlyEnabled, name) : nullptr;
    if (!item)
        return;
    item->setExecutablePath(path);
    // The record's icon was not set above, so the item receives the record's default one.
    item->setIconImage(record->icon);
    item->setLoginItemRecord(record);
    item->setSandboxedLoginItem(false);
    item->setCanBeDisabled(true);

    const bool newState = !currentlyEnabled;
    // The path is captured beside the item because the new state is recorded by path. For a
    // program that is on, currentlyEnabled is true and newState false, so a successful removal
    // records false.
    const auto switched = [item, path, newState](bool success) {
        platform::onMain([item, path, newState, success] {
            if (!success) {
                qCWarning(lcHistoryActions) << "the login item was not switched; nothing is logged";
                return;
            }
            HRStartupProgramLog::recordLoginItemState(path, newState);
            HRCustomActionLogger::logStartupItemCustomAction(item, newState);
        });
    };
    if (currentlyEnabled) {
        const auto removable = RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(item);
        // Leaving here also skips the notification below, since no change was started.
        if (!removable)
            return;
        remover->removeItem(removable, switched);
    } else {
        remover->addItem(item, switched);
    }
    // Right after the change was started, without waiting for it.
    platform::NotificationCenter::defaultCenter().post(loginItemStateChangedNotification());
}

// ---------------------------------------------------------------------------------------------
// HRCustomActionPerformersFactory

HRCustomActionPerformerPtr HRCustomActionPerformersFactory::performer(const HRLogViewModelPtr &item,
                                                                      HRRemoveLogActionPerformer::RestoreAction restoreAction)
{
    // Casting a null pointer gives null, so a null item fails both view model casts and ends with
    // no performer.
    if (const auto custom = std::dynamic_pointer_cast<HRCustomLogViewModel>(item)) {
        // A null log is handled the same way: both casts below fail and the result is null.
        const HRCustomLogPtr log = custom->original();
        if (const auto startup = std::dynamic_pointer_cast<HRStartupProgramLog>(log))
            return std::make_shared<HRStartupItemActionPerformer>(startup);
        if (std::dynamic_pointer_cast<HRDockStateLog>(log))
            return std::make_shared<HRDockBarActionPerformer>(log);
        return nullptr;
    }
    // Only this branch uses the restore action; for custom logs it is dropped unused.
    if (const auto file = std::dynamic_pointer_cast<HRRemovalLogViewModel>(item))
        return std::make_shared<HRRemoveLogActionPerformer>(file, std::move(restoreAction));
    return nullptr;
}

} // namespace purgo
