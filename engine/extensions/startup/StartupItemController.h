#pragma once

#include "engine/extensions/model/ExtGroupTypes.h"
#include "engine/extensions/startup/SuiteLoginItemSwitches.h"
#include "engine/extensions/model/ExtItem.h"
#include "platform/Error.h"
#include "platform/NotificationCenter.h"
#include "engine/removal-engine/StartupPreUninstallDisabler.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo {
class AlertSheetHost;
}

namespace purgo::extensions {

class StartupItemController;

/// Told about every change of a controller: its loading state and its item's switch.
class StartupItemControllerListener
{
public:
    virtual ~StartupItemControllerListener() = default;
    virtual void startupItemControllerStateDidChange(StartupItemController &controller) = 0;
};

/// What the startup-program views show of one item and how they switch it.
class StartupItemController
{
public:
    using Window = std::shared_ptr<AlertSheetHost>;

    virtual ~StartupItemController() = default;
    /// Listeners are held weakly.
    virtual void addListener(const std::weak_ptr<StartupItemControllerListener> &listener) = 0;
    virtual void removeListener(const StartupItemControllerListener *listener) = 0;
    /// Paths of the item's icon images (small and large).
    [[nodiscard]] virtual QString icon() const = 0;
    [[nodiscard]] virtual QString largeIcon() const = 0;
    [[nodiscard]] virtual QString itemDescription() const = 0;
    [[nodiscard]] virtual bool shouldManageInSystemPreferences() const = 0;
    virtual void manageInSystemPreferencesWithDialogueWindow(const Window &window) = 0;
    [[nodiscard]] virtual std::optional<QDateTime> creationDate() const = 0;
    [[nodiscard]] virtual bool isNew() const = 0;
    virtual void setIsNew(bool isNew) = 0;
    [[nodiscard]] virtual QString name() const = 0;
    [[nodiscard]] virtual bool canBeDisabled() const = 0;
    [[nodiscard]] virtual bool isBroken() const = 0;
    [[nodiscard]] virtual bool canBeRemoved() const = 0;
    [[nodiscard]] virtual bool isLoading() const = 0;
    /// False while loading, else the item's state.
    [[nodiscard]] virtual bool enabled() const = 0;
    virtual void setEnabledStateWithWindow(const Window &window, bool enabled) = 0;
    virtual void switchEnabledWithWindow(const Window &window) = 0;
    [[nodiscard]] virtual bool isValueWasChangedInAppByUser() const = 0;
    [[nodiscard]] virtual StartupItemsExtGroupItemKind kind() const = 0;
    [[nodiscard]] virtual std::optional<QString> parentApplicationName() const = 0;
    [[nodiscard]] virtual qint64 size() const = 0;
    [[nodiscard]] virtual std::optional<QString> path() const = 0;
    [[nodiscard]] virtual std::optional<QString> mainAppPath() const = 0;
    [[nodiscard]] virtual std::optional<QString> executablePath() const = 0;
    [[nodiscard]] virtual std::shared_ptr<GenericExtItem> innerObject() const = 0;
};
using StartupItemControllerPtr = std::shared_ptr<StartupItemController>;

/// The controller of one startup item (a login item or a launch agent): answers what the views
/// show, runs switch requests with a loading state (requests while loading are ignored), picks
/// the mechanism (the shared `EnableItemManager`, the session login-item remover, or, before
/// macOS 13, the suite's own switches for its monitor and helper), and writes each change the
/// user made into the history once the item is in the wanted state.
///
///     auto controller = StartupItemControllerImp::make(item);
///     controller->addListener(view);
///     controller->switchEnabledWithWindow(window);
class StartupItemControllerImp : public StartupItemController,
                                       public PreUninstallStartupItemSwitch,
                                       public GenericExtItemListener,
                                       public SuiteLoginItemSwitches::HelperListener,
                                       public std::enable_shared_from_this<StartupItemControllerImp>
{
public:
    /// Registers with the item, and with the monitor's notice or the helper's switch when the
    /// item is one of the suite's own login items.
    [[nodiscard]] static std::shared_ptr<StartupItemControllerImp> make(std::shared_ptr<GenericExtItem> item);
    ~StartupItemControllerImp() override;

    void addListener(const std::weak_ptr<StartupItemControllerListener> &listener) override;
    void removeListener(const StartupItemControllerListener *listener) override;
    [[nodiscard]] QString icon() const override { return m_item->buildIcon(false); }
    [[nodiscard]] QString largeIcon() const override { return m_item->buildIcon(true); }
    [[nodiscard]] QString itemDescription() const override;
    [[nodiscard]] bool shouldManageInSystemPreferences() const override { return m_item->shouldManageInSystemPreferences(); }
    void manageInSystemPreferencesWithDialogueWindow(const Window &window) override;
    [[nodiscard]] std::optional<QDateTime> creationDate() const override;
    [[nodiscard]] bool isNew() const override { return m_item->isNewest(); }
    void setIsNew(bool isNew) override { m_item->setIsNewest(isNew); }
    [[nodiscard]] QString name() const override { return m_item->shortName(); }
    [[nodiscard]] bool canBeDisabled() const override { return m_item->canBeDisabled(); }
    [[nodiscard]] bool isBroken() const override { return m_item->isBroken(); }
    [[nodiscard]] bool canBeRemoved() const override { return m_item->isCanBeSelected(); }
    [[nodiscard]] bool isLoading() const override;
    [[nodiscard]] bool enabled() const override { return !isLoading() && m_item->isEnabled(); }
    void setEnabledStateWithWindow(const Window &window, bool enabled) override;
    void switchEnabledWithWindow(const Window &window) override;
    [[nodiscard]] bool isValueWasChangedInAppByUser() const override { return m_changedByUser.load(); }
    [[nodiscard]] StartupItemsExtGroupItemKind kind() const override { return m_item->getGroupKind(); }
    [[nodiscard]] std::optional<QString> parentApplicationName() const override;
    [[nodiscard]] qint64 size() const override;
    [[nodiscard]] std::optional<QString> path() const override { return m_item->displayPath(); }
    [[nodiscard]] std::optional<QString> mainAppPath() const override { return m_item->mainAppPath(); }
    [[nodiscard]] std::optional<QString> executablePath() const override { return m_item->executablePath(); }
    [[nodiscard]] std::shared_ptr<GenericExtItem> innerObject() const override { return m_item; }

    /// Stores the state; calls the loading closure when it changed; tells the listeners always.
    void setIsLoading(bool loading);
    /// Called whenever the loading state actually changes, on the thread that changed it.
    void setOnLoadingChanged(std::function<void()> callback) override;
    /// Whether a switch that did not take effect says so in an alert on its window (on unless
    /// set otherwise; set before the first switch).
    void setSaysWhenNotSwitched(bool says) { m_saysWhenNotSwitched = says; }
    /// Whether a switch that took effect writes its history entry (on unless set otherwise).
    void setLogsSwitches(bool logs) { m_logsSwitches = logs; }

    void onExtItemChangedEnableState(GenericExtItem &item) override;
    void onMonitorTrashValueChanged();
    void helperStateDidChange() override;
    void helperSwitchDidEnd() override;

    /// The item is the Trash monitor's or the menu-bar helper's login item (identifier
    /// compared without letter case; an item without one is neither).
    [[nodiscard]] static bool isMonitorLoginItem(const GenericExtItem &item);
    [[nodiscard]] static bool isHelperLoginItem(const GenericExtItem &item);

    explicit StartupItemControllerImp(std::shared_ptr<GenericExtItem> item);

private:
    void loadingOn() { changeLoading(true); }
    void loadingOff() { changeLoading(false); }
    void changeLoading(bool loading);
    void notifyListeners();
    void rereadMonitorState();
    void rereadHelperState();
    void switchLoginItem(const Window &window, bool enabled);
    /// The history entry once the switch left the item in the wanted state.
    void logWhenSwitched(bool wanted);
    /// An alert on `window` when the switch left the item in the other state, saying why.
    void tellWhenNotSwitched(const Window &window, bool wanted, const std::optional<platform::Error> &why);

    std::mutex m_listenersLock;
    std::vector<std::weak_ptr<StartupItemControllerListener>> m_listeners;
    const std::shared_ptr<GenericExtItem> m_item;
    std::atomic<bool> m_changedByUser{false};
    mutable std::mutex m_loadingLock;
    std::function<void()> m_onLoadingChanged; // guarded by m_loadingLock
    bool m_isLoadingPrivate = false;          // guarded by m_loadingLock
    bool m_saysWhenNotSwitched = true;
    bool m_logsSwitches = true;
    platform::ObserverToken m_monitorObserver;
    std::weak_ptr<SuiteLoginItemSwitches> m_helperSwitches;
};

/// The startup programs as the switch before a removal sees them: the items of the startup
/// group (read at each call) and a controller of this file for each.
class StartupPreUninstallItems final : public PreUninstallStartupItems
{
public:
    using GroupItems = std::function<std::vector<std::shared_ptr<GenericExtItem>>()>;
    explicit StartupPreUninstallItems(GroupItems items) : m_items(std::move(items)) {}

    [[nodiscard]] QList<PreUninstallStartupItemPtr> allItems() override;
    /// Null for an item that is not a startup item of the model.
    [[nodiscard]] PreUninstallStartupItemSwitchPtr makeController(const PreUninstallStartupItemPtr &item) override;
    void recordSwitch(const PreUninstallStartupItemPtr &item, bool enabled) override;

private:
    const GroupItems m_items;
};

} // namespace purgo::extensions
