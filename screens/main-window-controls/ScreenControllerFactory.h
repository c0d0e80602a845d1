#pragma once

#include "screens/main-window-controls/CenterColumnController.h"
#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>

class QWidget;

namespace purgo {
class AppsContainer;
using AppsContainerPtr = std::shared_ptr<AppsContainer>;
} // namespace purgo

namespace purgo {

class UpdaterAppUnistallPerformer;
class UpdaterItem;

namespace extensions {
class GenericExtGroup;
class GenericExtItem;
} // namespace extensions

using ExtGroupPtr = std::shared_ptr<extensions::GenericExtGroup>;
using ExtItemPtr = std::shared_ptr<extensions::GenericExtItem>;
using UpdaterItemPtr = std::shared_ptr<UpdaterItem>;

// ---- What the screens ask of the column host. ----

/// The extensions list's and the extensions pane's controller (the column host).
class ExtensionsScreenHost
{
public:
    virtual ~ExtensionsScreenHost() = default;
    /// The list's category changed: the pane shows `group` (null: none).
    virtual void updateAppDepExtensionsVCWithCategory(const ExtGroupPtr &group) = 0;
    /// The list shows the item's group and the pane scrolls to the item and selects it.
    virtual void inAppDepExtensionsVCShowAndSelectItem(const ExtItemPtr &item) = 0;
};

/// Who hears the startup-programs list.
class StartupItemsViewControllerDelegate
{
public:
    virtual ~StartupItemsViewControllerDelegate() = default;
    virtual void startupItemsViewControllerDidSelect(const ExtItemPtr &item) = 0;
    virtual void startupItemsViewControllerWantsToRemove(const ExtItemPtr &item) = 0;
};

/// Who hears the startup-program details.
class StartupItemDetailsViewControllerDelegate
{
public:
    virtual ~StartupItemDetailsViewControllerDelegate() = default;
    /// The details ask to show the application (or remains) the item belongs to.
    virtual void startupItemDetailsViewControllerWantsToSelectApp(const AppsContainerPtr &app) = 0;
};

/// Who hears the updates list.
class UpdaterAppListViewControllerListener
{
public:
    virtual ~UpdaterAppListViewControllerListener() = default;
    /// Null: nothing is focused.
    virtual void onUpdaterAppListSelectionChanged(const UpdaterItemPtr &item) = 0;
    virtual void updaterUpdateApps(const QList<UpdaterItemPtr> &items) = 0;
};

/// Who hears the Open With window.
class OpenWithWindowControllerListener
{
public:
    virtual ~OpenWithWindowControllerListener() = default;
    virtual void onTryToSelectAppWithBundleID(const QString &bundleIdentifier) = 0;
    virtual void onOpenWithWindowClosed() = 0;
};

// ---- The screens, as the column host and the main window drive them. ----

/// The extensions list of the central column.
class ExtensionsListColumn : public CenterColumnController
{
public:
    [[nodiscard]] virtual ExtGroupPtr selectedGroup() const = 0;
    virtual void showExtensionGroup(const ExtGroupPtr &group) = 0;
};

/// A right-pane controller the container controller shows.
class RightPaneScreen
{
public:
    virtual ~RightPaneScreen() = default;
    [[nodiscard]] virtual ViewControllerPtr viewController() = 0;
};

/// The right pane of the extensions screen: the items of one group.
class ExtensionsPane : public RightPaneScreen, public AppMenuGeneralFileMenuDelegate
{
public:
    /// Null: no group is shown.
    [[nodiscard]] virtual ExtGroupPtr currentGroup() const = 0;
    virtual void updateWithGroup(const ExtGroupPtr &group) = 0;
    virtual void scrollToMakeVisibleAndSelectItem(const ExtItemPtr &item) = 0;
    /// Selects every selectable item of the shown group (the Select menu's select command).
    virtual void doSelectAll() {}
};

/// The startup-programs list of the central column.
class StartupListColumn : public CenterColumnController
{
public:
    virtual void setBottomBar(std::weak_ptr<BottomBarRefreshProtocol> bottomBar) = 0;
    /// Selects the row of `item` and scrolls it into view (nothing when no row shows it).
    virtual void showAndSelectItem(const ExtItemPtr &item) { static_cast<void>(item); }
};

/// The right pane of the startup-programs screen.
class StartupDetailsPane : public RightPaneScreen
{
public:
    [[nodiscard]] virtual ExtItemPtr item() const = 0;
    virtual void setItem(const ExtItemPtr &item) = 0;
    virtual void setBottomBar(std::weak_ptr<BottomBarRefreshProtocol> bottomBar) = 0;
};

/// The updates list of the central column.
class UpdaterListColumn : public CenterColumnController
{
public:
    /// Whether the focused row is not ticked (the Edit menu's select command).
    [[nodiscard]] virtual bool hasFocusedUnselectedItem() const = 0;
    /// Ticks the focused row (the Edit menu's select command).
    virtual void selectFocusedItem() {}
};

/// The right pane of the updates screen.
class UpdaterDetailsPane : public RightPaneScreen
{
public:
    [[nodiscard]] virtual UpdaterItemPtr item() const = 0;
    virtual void setItem(const UpdaterItemPtr &item) = 0;
    virtual void setBottomBar(std::weak_ptr<BottomBarRefreshProtocol> bottomBar) = 0;
    virtual void setUninstallPerformer(std::weak_ptr<UpdaterAppUnistallPerformer> performer) = 0;
};

/// The advertisement page that fills the content area on screen 5.
class AdvertisementPage
{
public:
    virtual ~AdvertisementPage() = default;
    [[nodiscard]] virtual QWidget *pageView() = 0;
    /// Null: the bar shows a disabled "Remove".
    [[nodiscard]] virtual std::shared_ptr<BottomBarStateConfigurator> bottomBarStateConfigurator() = 0;
};

/// The Open With window, shown as a sheet of the main window.
class OpenWithWindow : public AppMenuGeneralFileMenuDelegate
{
public:
    virtual void setListener(std::weak_ptr<OpenWithWindowControllerListener> listener) = 0;
    /// The window, owned by the controller.
    [[nodiscard]] virtual QWidget *window() = 0;
    virtual void makeSearchFieldActive() = 0;
};

/// The page that asks for access to the home folder, shown in the right pane.
class AccessUserFolderPane : public RightPaneScreen
{
public:
    /// Opens the folder chooser on the home folder; the completion (when given) gets whether the
    /// user chose the home folder, so that access is granted. The placeholder grants nothing.
    virtual void showOpenPanelWithCompletion(std::function<void(bool granted)> completion)
    {
        if (completion)
            completion(false);
    }
};

// ---- The factory. ----

/// Makes the controllers of the screens the main window shows besides the applications list.
/// Each screen's package registers its maker at start-up; until then the factory hands out a
/// placeholder: an empty column or pane with no bottom-bar answers (so the bar shows a disabled
/// "Remove") and no commands, so that every screen switch works.
///
///     auto &factory = ScreenControllerFactory::shared();
///     factory.makeStartupList = [](auto host, auto bottomBar) { return std::make_shared<MyList>(...); };
///     auto list = factory.startupList(host, bottomBar);   // never null
///
/// Main thread only.
class ScreenControllerFactory final
{
public:
    [[nodiscard]] static ScreenControllerFactory &shared();

    std::function<std::shared_ptr<ExtensionsListColumn>(std::weak_ptr<ExtensionsScreenHost>)> makeExtensionsList;
    std::function<std::shared_ptr<ExtensionsPane>(std::weak_ptr<ExtensionsScreenHost>)> makeExtensionsPane;
    std::function<std::shared_ptr<StartupListColumn>(std::weak_ptr<StartupItemsViewControllerDelegate>,
                                                     std::weak_ptr<BottomBarRefreshProtocol>)>
        makeStartupList;
    std::function<std::shared_ptr<StartupDetailsPane>(std::weak_ptr<StartupItemDetailsViewControllerDelegate>)> makeStartupDetails;
    std::function<std::shared_ptr<UpdaterListColumn>(std::weak_ptr<UpdaterAppListViewControllerListener>)> makeUpdaterList;
    std::function<std::shared_ptr<UpdaterDetailsPane>()> makeUpdaterDetails;
    std::function<std::shared_ptr<AdvertisementPage>()> makeAdvertisementPage;
    std::function<std::shared_ptr<OpenWithWindow>(std::weak_ptr<OpenWithWindowControllerListener>)> makeOpenWithWindow;
    std::function<std::shared_ptr<AccessUserFolderPane>()> makeAccessUserFolderPane;

    // Each answer is the registered maker's controller, or a placeholder when there is no maker
    // or it made nothing.
    [[nodiscard]] std::shared_ptr<ExtensionsListColumn> extensionsList(std::weak_ptr<ExtensionsScreenHost> host) const;
    [[nodiscard]] std::shared_ptr<ExtensionsPane> extensionsPane(std::weak_ptr<ExtensionsScreenHost> host) const;
    [[nodiscard]] std::shared_ptr<StartupListColumn> startupList(std::weak_ptr<StartupItemsViewControllerDelegate> delegate,
                                                                 std::weak_ptr<BottomBarRefreshProtocol> bottomBar) const;
    [[nodiscard]] std::shared_ptr<StartupDetailsPane> startupDetails(std::weak_ptr<StartupItemDetailsViewControllerDelegate> delegate) const;
    [[nodiscard]] std::shared_ptr<UpdaterListColumn> updaterList(std::weak_ptr<UpdaterAppListViewControllerListener> listener) const;
    [[nodiscard]] std::shared_ptr<UpdaterDetailsPane> updaterDetails() const;
    [[nodiscard]] std::shared_ptr<AdvertisementPage> advertisementPage() const;
    [[nodiscard]] std::shared_ptr<OpenWithWindow> openWithWindow(std::weak_ptr<OpenWithWindowControllerListener> listener) const;
    [[nodiscard]] std::shared_ptr<AccessUserFolderPane> accessUserFolderPane() const;

    /// Forgets every maker (tests).
    void reset();
};

/// Clears the newest-item counters of the extension groups when the extensions or startup
/// screen is shown; set by the start-up wiring from the extensions manager [nothing].
struct ExtensionsNewestCounts
{
    [[nodiscard]] static std::function<void()> &resetCountOfNewestItems();
};

} // namespace purgo
