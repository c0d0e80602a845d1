#include "engine/extensions/startup/StartupItemController.h"

#include "engine/texts/StartupItemsLocalizable.h"
#include "engine/extensions/manager/ExtensionsListStructure.h"
#include "engine/extensions/scanners/StartupItems.h"
#include "engine/extensions/startup/EnableItemManagerImp.h"
#include "engine/history/model/HRCustomLogs.h"
#include "engine/history/restore/HRCustomActionPerformers.h"
#include "foundation/base/DisplayNameCacher.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/Dispatch.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-tasks/AlertSheetHost.h"
#include "engine/removal-protocols/UnifiedRemoveWorkers.h"

#include <QtCore/QFileInfo>

#include <mutex>

namespace purgo::extensions {

namespace {

std::mutex g_switchesLock;
std::shared_ptr<SuiteLoginItemSwitches> g_switches;

bool isMacOS13OrLater()
{
    return MacOSVersion().isMacOSHasVersion(QStringLiteral("13"), false, true);
}

bool sameIdentifier(const GenericExtItem &item, const QString &identifier)
{
    const std::optional<QString> own = item.bundleID();
    return own && !own->isEmpty() && !identifier.isEmpty() && own->compare(identifier, Qt::CaseInsensitive) == 0;
}

} // namespace

std::shared_ptr<SuiteLoginItemSwitches> SuiteLoginItemSwitches::shared()
{
    std::lock_guard guard(g_switchesLock);
    return g_switches;
}

void SuiteLoginItemSwitches::setShared(std::shared_ptr<SuiteLoginItemSwitches> switches)
{
    std::lock_guard guard(g_switchesLock);
    g_switches = std::move(switches);
}

// --- Creation ---

StartupItemControllerImp::StartupItemControllerImp(std::shared_ptr<GenericExtItem> item) : m_item(std::move(item)) {}

std::shared_ptr<StartupItemControllerImp> StartupItemControllerImp::make(std::shared_ptr<GenericExtItem> item)
{
    if (!item)
        return nullptr;
    auto controller = std::make_shared<StartupItemControllerImp>(std::move(item));
    const std::weak_ptr<StartupItemControllerImp> weak = controller;
    if (isMonitorLoginItem(*controller->m_item)) {
        controller->m_monitorObserver = platform::NotificationCenter::defaultCenter().addObserver(
            SuiteLoginItemSwitches::monitorValueChangedNotification, {}, [weak](const platform::Notification &) {
                if (const auto self = weak.lock())
                    self->onMonitorTrashValueChanged();
            });
    } else if (isHelperLoginItem(*controller->m_item)) {
        if (const auto switches = SuiteLoginItemSwitches::shared()) {
            switches->addHelperListener(std::static_pointer_cast<SuiteLoginItemSwitches::HelperListener>(controller));
            controller->m_helperSwitches = switches;
        }
    }
    controller->m_item->addListener(std::static_pointer_cast<GenericExtItemListener>(controller));
    return controller;
}

StartupItemControllerImp::~StartupItemControllerImp()
{
    // The item holds its listeners weakly: this one is gone from it with its last reference.
    if (const auto switches = m_helperSwitches.lock())
        switches->removeHelperListener(this);
    m_monitorObserver.reset();
}

bool StartupItemControllerImp::isMonitorLoginItem(const GenericExtItem &item)
{
    const auto switches = SuiteLoginItemSwitches::shared();
    return switches && sameIdentifier(item, switches->monitorBundleID());
}

bool StartupItemControllerImp::isHelperLoginItem(const GenericExtItem &item)
{
    const auto switches = SuiteLoginItemSwitches::shared();
    return switches && sameIdentifier(item, switches->helperBundleID());
}

// --- Listeners ---

void StartupItemControllerImp::addListener(const std::weak_ptr<StartupItemControllerListener> &listener)
{
    std::lock_guard guard(m_listenersLock);
    m_listeners.push_back(listener);
}

void StartupItemControllerImp::removeListener(const StartupItemControllerListener *listener)
{
    std::lock_guard guard(m_listenersLock);
    std::erase_if(m_listeners, [listener](const auto &entry) {
        const auto live = entry.lock();
        return !live || live.get() == listener;
    });
}

void StartupItemControllerImp::notifyListeners()
{
    std::vector<std::shared_ptr<StartupItemControllerListener>> live;
    {
        std::lock_guard guard(m_listenersLock);
        for (const auto &entry : m_listeners)
            if (auto listener = entry.lock())
                live.push_back(std::move(listener));
    }
    for (const auto &listener : live)
        listener->startupItemControllerStateDidChange(*this);
}

void StartupItemControllerImp::onExtItemChangedEnableState(GenericExtItem &)
{
    notifyListeners();
}

// --- Values ---

QString StartupItemControllerImp::itemDescription() const
{
    return StartupItemsExtGroup::kindDescription(kind());
}

std::optional<QDateTime> StartupItemControllerImp::creationDate() const
{
    const std::optional<QString> path = ExtensionItemPathFinder::pathForExtensionItem(*m_item, true);
    if (!path)
        return std::nullopt;
    const QFileInfo info(*path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    QDateTime born = info.birthTime();
    if (!born.isValid())
        born = info.metadataChangeTime();
    if (!born.isValid())
        return std::nullopt;
    return born.toUTC();
}

std::optional<QString> StartupItemControllerImp::parentApplicationName() const
{
    const std::optional<QString> application = m_item->mainAppPath();
    if (!application)
        return std::nullopt;
    return tq_displayNameAtPath(*application);
}

qint64 StartupItemControllerImp::size() const
{
    const qint64 total = m_item->totalSize();
    return m_item->totalSizeCalculated() && total >= 1 ? total : 0;
}

// --- Loading ---

bool StartupItemControllerImp::isLoading() const
{
    std::lock_guard guard(m_loadingLock);
    return m_isLoadingPrivate;
}

void StartupItemControllerImp::setOnLoadingChanged(std::function<void()> callback)
{
    std::lock_guard guard(m_loadingLock);
    m_onLoadingChanged = std::move(callback);
}

void StartupItemControllerImp::changeLoading(bool loading)
{
    setIsLoading(loading);
}

void StartupItemControllerImp::setIsLoading(bool loading)
{
    std::function<void()> changed;
    {
        std::lock_guard guard(m_loadingLock);
        if (m_isLoadingPrivate != loading)
            changed = m_onLoadingChanged;
        m_isLoadingPrivate = loading;
    }
    if (changed)
        changed();
    notifyListeners();
}

// --- Commands ---

void StartupItemControllerImp::switchEnabledWithWindow(const Window &window)
{
    if (!isLoading() && canBeDisabled())
        setEnabledStateWithWindow(window, !enabled());
}

void StartupItemControllerImp::manageInSystemPreferencesWithDialogueWindow(const Window &window)
{
    if (isLoading() || !shouldManageInSystemPreferences())
        return;
    loadingOn();
    const auto self = shared_from_this();
    m_item->manageInSystemPreferencesUsingWindowForDialogue(window, [self] { self->loadingOff(); });
}

void StartupItemControllerImp::setEnabledStateWithWindow(const Window &window, bool wanted)
{
    if (isLoading() || !canBeDisabled())
        return;
    m_changedByUser = true;
    const auto startup = std::dynamic_pointer_cast<GenericExtItemInterface>(m_item);
    if (!startup)
        return;
    switch (startup->extItemKind()) {
    case GenericExtItemInterface::Kind::loginItem:
        switchLoginItem(window, wanted);
        return;
    case GenericExtItemInterface::Kind::launchAgent: {
        loadingOn();
        const auto manager = EnableItemManager::sharedManager();
        if (!manager) {
            loadingOff();
            return;
        }
        const auto self = shared_from_this();
        const auto done = [self, wanted, window](bool) {
            self->loadingOff();
            self->logWhenSwitched(wanted);
            self->tellWhenNotSwitched(window, wanted, std::nullopt);
        };
        if (wanted)
            manager->enableLaunchAgentItem(startup, done);
        else
            manager->disableLaunchAgentItem(startup, done);
        return;
    }
    case GenericExtItemInterface::Kind::other:
        return;
    }
}

void StartupItemControllerImp::switchLoginItem(const Window &window, bool wanted)
{
    loadingOn();
    const auto self = shared_from_this();
    const auto switches = SuiteLoginItemSwitches::shared();
    const bool before13 = !isMacOS13OrLater();

    if (switches && before13 && isMonitorLoginItem(*m_item)) {
        if (!window) {
            loadingOff();
            return;
        }
        switches->setMonitorActivated(wanted, window, true, [self](SuiteLoginItemSwitches::MonitorResult result) {
            platform::onMain([self, result] {
                if (result == SuiteLoginItemSwitches::MonitorResult::notChanged)
                    self->rereadMonitorState();
                self->loadingOff();
            });
        });
        return;
    }
    if (switches && before13 && isHelperLoginItem(*m_item)) {
        // Loading stays on until the helper's switch tells that it ended.
        switches->changeHelperState(wanted, true);
        return;
    }

    const auto loginItem = std::dynamic_pointer_cast<LoginItemExtItemInterface>(m_item);
    const auto startup = std::dynamic_pointer_cast<GenericExtItemInterface>(m_item);
    const auto done = [self, wanted, window](bool) {
        self->loadingOff();
        self->logWhenSwitched(wanted);
        self->tellWhenNotSwitched(window, wanted, std::nullopt);
    };
    if (loginItem && loginItem->isSandboxedLoginItem()) {
        if (const auto switcher = EnableItemManagerImp::sharedManager()) {
            // This manager says why a switch failed.
            switcher->switchSandboxedLoginItem(startup, wanted, [self, wanted, window](bool, const std::optional<platform::Error> &why) {
                self->loadingOff();
                self->logWhenSwitched(wanted);
                self->tellWhenNotSwitched(window, wanted, why);
            });
            return;
        }
        const auto manager = EnableItemManager::sharedManager();
        if (!manager) {
            loadingOff();
            return;
        }
        if (wanted)
            manager->enableSandboxedLoginItem(startup, done);
        else
            manager->disableSandboxedLoginItem(startup, done);
        return;
    }
    const auto remover = UnifiedLoginItemRemover::GetInstance();
    if (!loginItem || !remover) {
        loadingOff();
        return;
    }
    if (wanted) {
        remover->addItem(loginItem, done);
        return;
    }
    const auto removable = RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(loginItem);
    if (!removable) {
        loadingOff();
        return;
    }
    remover->removeItem(removable, done);
}

void StartupItemControllerImp::logWhenSwitched(bool wanted)
{
    // A switch that did not take effect leaves no entry: the history would show a change that
    // never happened, and reversing it would switch the item the wrong way.
    const auto startup = std::dynamic_pointer_cast<GenericExtItemInterface>(m_item);
    if (m_logsSwitches && startup && m_item->isEnabled() == wanted)
        HRCustomActionLogger::logStartupItemCustomAction(startup, wanted);
}

void StartupItemControllerImp::tellWhenNotSwitched(const Window &window, bool wanted, const std::optional<platform::Error> &why)
{
    // A switch that left the item as it was says so, with the reason when there is one: the
    // switch going back by itself would leave the user guessing.
    if (!m_saysWhenNotSwitched || m_item->isEnabled() == wanted || !window)
        return;
    SheetAlert alert;
    const QString name = m_item->shortName();
    alert.messageText = wanted ? StartupItemsLocalizable::switchOnFailedTitle(name) : StartupItemsLocalizable::switchOffFailedTitle(name);
    alert.informativeText = why && !why->message().isEmpty() ? why->message() : StartupItemsLocalizable::switchFailedWithoutReason();
    alert.buttons = {StartupItemsLocalizable::switchFailedButtonTitle()};
    alert.escapeButton = 0;
    platform::onMain([window, alert] { window->showSheetAlert(alert, {}); });
}

// --- The suite's own login items ---

void StartupItemControllerImp::rereadMonitorState()
{
    const auto switches = SuiteLoginItemSwitches::shared();
    if (switches && std::dynamic_pointer_cast<LoginItemExtItem>(m_item) && isMonitorLoginItem(*m_item))
        m_item->setIsEnabled(switches->isMonitorActivated());
}

void StartupItemControllerImp::rereadHelperState()
{
    const auto switches = SuiteLoginItemSwitches::shared();
    if (switches && std::dynamic_pointer_cast<LoginItemExtItem>(m_item) && isHelperLoginItem(*m_item))
        m_item->setIsEnabled(switches->isHelperEnabled());
}

void StartupItemControllerImp::onMonitorTrashValueChanged()
{
    const auto self = shared_from_this();
    platform::onMain([self] {
        self->rereadMonitorState();
        self->notifyListeners();
    });
}

void StartupItemControllerImp::helperStateDidChange()
{
    const auto self = shared_from_this();
    platform::onMain([self] {
        self->rereadHelperState();
        self->notifyListeners();
    });
}

void StartupItemControllerImp::helperSwitchDidEnd()
{
    setIsLoading(false);
    helperStateDidChange();
}

// --- The switch before a removal ---

QList<PreUninstallStartupItemPtr> StartupPreUninstallItems::allItems()
{
    QList<PreUninstallStartupItemPtr> out;
    if (!m_items)
        return out;
    for (const auto &item : m_items())
        if (auto startup = std::dynamic_pointer_cast<PreUninstallStartupItem>(item))
            out.append(std::move(startup));
    return out;
}

PreUninstallStartupItemSwitchPtr StartupPreUninstallItems::makeController(const PreUninstallStartupItemPtr &item)
{
    const auto controller = StartupItemControllerImp::make(std::dynamic_pointer_cast<GenericExtItem>(item));
    // The removal reports on its own; an item it could not switch off goes with its application,
    // so an alert in the middle of the removal would only stand in the way of its result. It
    // writes the history of the switches it keeps: one it undoes leaves none.
    if (controller) {
        controller->setSaysWhenNotSwitched(false);
        controller->setLogsSwitches(false);
    }
    return controller;
}

void StartupPreUninstallItems::recordSwitch(const PreUninstallStartupItemPtr &item, bool enabled)
{
    if (const auto startup = std::dynamic_pointer_cast<GenericExtItemInterface>(item))
        HRCustomActionLogger::logStartupItemCustomAction(startup, enabled);
}

} // namespace purgo::extensions
