#include "screens/main-window-controls/ScreenControllerFactory.h"

#include "engine/apps/protocols/AppsContainer.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace purgo {

namespace {

// Shared by every placeholder view, so a lookup by this object name can match several widgets at
// once.
const auto PlaceholderName = QStringLiteral("PlaceholderScreen");

/// An empty view controller: its view is deleted with it unless placed in another view.
ViewControllerPtr makeEmptyController()
{
    // Naming the view here means the widget exists as soon as the placeholder does, so
    // placeholders need a running QApplication and its thread.
    auto controller = std::make_shared<ViewController>();
    controller->view()->setObjectName(PlaceholderName);
    return controller;
}

/// A column with nothing to search, describe or do, and no bottom-bar answers.
template<class Column>
class PlaceholderColumn : public Column
{
public:
    // A raw pointer into a view that belongs to m_controller: the column has to be kept as long as
    // the view is used.
    QWidget *columnView() override { return m_controller->view(); }
    void makeSearchBarActive() override {}
    // False even while a query is typed, because no search ever takes place here; the matching
    // info below is null for the same reason.
    bool hasntResultsForNonEmptySearchQuery() const override { return false; }
    std::shared_ptr<NoAppsFoundInfo> getNoAppsFoundInfo() override { return nullptr; }
    bool shouldDescribeReasonOfBeingEmpty() const override { return false; }
    std::optional<QString> buildRightPanelDescriptionLabel() const override { return std::nullopt; }
    bool canPerformAppMenuAction(qint64, QAction *) override { return false; }
    void performAppMenuAction(qint64) override {}
    void performBottomBarAction() override {}
    std::shared_ptr<BottomBarStateConfigurator> bottomBarStateConfigurator() override { return nullptr; }

private:
    // Initialised per object, so two placeholder columns never compete for one widget, and ready
    // before the constructor of a derived class runs.
    ViewControllerPtr m_controller = makeEmptyController();
};

// The common column answers come from the template; what is left are the calls this kind of list
// adds. A group passed to showExtensionGroup is dropped, so selectedGroup is still null
// afterwards.
class PlaceholderExtensionsList final : public PlaceholderColumn<ExtensionsListColumn>
{
public:
    ExtGroupPtr selectedGroup() const override { return nullptr; }
    void showExtensionGroup(const ExtGroupPtr &) override {}
};

// showAndSelectItem is inherited from the interface, where it does nothing, so asking this list to
// select an item is harmless.
class PlaceholderStartupList final : public PlaceholderColumn<StartupListColumn>
{
public:
    void setBottomBar(std::weak_ptr<BottomBarRefreshProtocol>) override {}
};

// Reporting no focused, unticked row agrees with the inherited selectFocusedItem, which ticks
// nothing.
class PlaceholderUpdaterList final : public PlaceholderColumn<UpdaterListColumn>
{
public:
    bool hasFocusedUnselectedItem() const override { return false; }
};

/// A pane with an empty view and nothing shown.
template<class Pane>
class PlaceholderPane : public Pane
{
public:
    // Returned as a shared pointer, so a container can hold the controller even after the pane
    // itself is gone.
    ViewControllerPtr viewController() override { return m_controller; }

private:
    ViewControllerPtr m_controller = makeEmptyController();
};

// Group and item are ignored, so currentGroup stays null after updateWithGroup; code that sets a
// group must not count on reading it back.
class PlaceholderExtensionsPane final : public PlaceholderPane<ExtensionsPane>
{
public:
    ExtGroupPtr currentGroup() const override { return nullptr; }
    void updateWithGroup(const ExtGroupPtr &) override {}
    void scrollToMakeVisibleAndSelectItem(const ExtItemPtr &) override {}
    bool canPerformAppMenuAction(qint64, QAction *) override { return false; }
    void performAppMenuAction(qint64) override {}
};

/// Keeps the item it is given, so the right pane's empty state follows the selection.
class PlaceholderStartupDetails final : public PlaceholderPane<StartupDetailsPane>
{
public:
    ExtItemPtr item() const override { return m_item; }
    // The item is held strongly until the next call replaces it; passing null releases it.
    void setItem(const ExtItemPtr &item) override { m_item = item; }
    void setBottomBar(std::weak_ptr<BottomBarRefreshProtocol>) override {}

private:
    ExtItemPtr m_item;
};

// Like the startup details, it remembers its item so that item() returns what setItem was last
// given. The bottom bar and the uninstall performer are dropped, as nothing here would call them.
class PlaceholderUpdaterDetails final : public PlaceholderPane<UpdaterDetailsPane>
{
public:
    UpdaterItemPtr item() const override { return m_item; }
    void setItem(const UpdaterItemPtr &item) override { m_item = item; }
    void setBottomBar(std::weak_ptr<BottomBarRefreshProtocol>) override {}
    void setUninstallPerformer(std::weak_ptr<UpdaterAppUnistallPerformer>) override {}

private:
    UpdaterItemPtr m_item;
};

// The inherited showOpenPanelWithCompletion answers false before it returns, so a caller waiting
// for access gets its refusal at once and is not left hanging.
class PlaceholderAccessUserFolder final : public PlaceholderPane<AccessUserFolderPane>
{
};

// Stands outside the pane template because this page is handed over as a plain widget and not as a
// view controller.
class PlaceholderAdvertisement final : public AdvertisementPage
{
public:
    QWidget *pageView() override { return m_controller->view(); }
    std::shared_ptr<BottomBarStateConfigurator> bottomBarStateConfigurator() override { return nullptr; }

private:
    ViewControllerPtr m_controller = makeEmptyController();
};

/// An empty window with no commands.
/// An empty window whose only control closes it, so that a sheet of it never blocks the window.
class PlaceholderOpenWith final : public OpenWithWindow
{
public:
    PlaceholderOpenWith()
    {
        QWidget *view = m_controller->view();
        view->resize(480, 320);
        auto *layout = new QVBoxLayout(view);
        // The stretch takes all spare height and so pushes the button to the bottom edge.
        layout->addStretch(1);
        auto *close = new QPushButton(QStringLiteral("OK"), view);
        close->setObjectName(QStringLiteral("closeButton"));
        close->setDefault(true);
        layout->addWidget(close, 0, Qt::AlignRight);
        // The view is both the context object and the captured pointer, so the connection ends
        // with the view and the handler cannot run on a destroyed one. It captures no `this`.
        QObject::connect(close, &QPushButton::clicked, view, [view] { tq_endSheet(view); });
    }
    void setListener(std::weak_ptr<OpenWithWindowControllerListener> listener) override { m_listener = std::move(listener); }
    QWidget *window() override { return m_controller->view(); }
    void makeSearchFieldActive() override {}
    bool canPerformAppMenuAction(qint64, QAction *) override { return false; }
    void performAppMenuAction(qint64) override {}

private:
    std::weak_ptr<OpenWithWindowControllerListener> m_listener;
    ViewControllerPtr m_controller = makeEmptyController();
};

// Result is deduced from the maker's fallback function, which makes the compiler check that both
// produce the same interface. The fallback takes no arguments because the maker may already have
// moved them away. It is passed as a function, not as a finished object, so no placeholder widget
// is built when the maker succeeds.
template<class Result, class Maker, class... Args>
std::shared_ptr<Result> madeOr(const Maker &maker, std::shared_ptr<Result> (*fallback)(), Args &&...args)
{
    // Calling an empty std::function throws, so an unregistered maker has to be caught here.
    if (maker) {
        if (auto made = maker(std::forward<Args>(args)...))
            return made;
    }
    return fallback();
}

// Converts the concrete placeholder to its interface, which gives every instantiation the
// signature that madeOr expects.
template<class Result, class Placeholder>
std::shared_ptr<Result> makePlaceholder()
{
    return std::make_shared<Placeholder>();
}

} // namespace

// Built on the first call and kept until the program ends, so makers can be registered during
// start-up regardless of static initialisation order.
ScreenControllerFactory &ScreenControllerFactory::shared()
{
    static ScreenControllerFactory factory;
    return factory;
}

std::shared_ptr<ExtensionsListColumn> ScreenControllerFactory::extensionsList(std::weak_ptr<ExtensionsScreenHost> host) const
{
    return madeOr(makeExtensionsList, &makePlaceholder<ExtensionsListColumn, PlaceholderExtensionsList>, std::move(host));
}

std::shared_ptr<ExtensionsPane> ScreenControllerFactory::extensionsPane(std::weak_ptr<ExtensionsScreenHost> host) const
{
    return madeOr(makeExtensionsPane, &makePlaceholder<ExtensionsPane, PlaceholderExtensionsPane>, std::move(host));
}

// Both weak pointers reach the maker in this order; the placeholder receives neither and so never
// calls back.
std::shared_ptr<StartupListColumn> ScreenControllerFactory::startupList(std::weak_ptr<StartupItemsViewControllerDelegate> delegate,
                                                                        std::weak_ptr<BottomBarRefreshProtocol> bottomBar) const
{
    return madeOr(makeStartupList, &makePlaceholder<StartupListColumn, PlaceholderStartupList>, std::move(delegate),
                  std::move(bottomBar));
}

std::shared_ptr<StartupDetailsPane>
ScreenControllerFactory::startupDetails(std::weak_ptr<StartupItemDetailsViewControllerDelegate> delegate) const
{
    return madeOr(makeStartupDetails, &makePlaceholder<StartupDetailsPane, PlaceholderStartupDetails>, std::move(delegate));
}

std::shared_ptr<UpdaterListColumn> ScreenControllerFactory::updaterList(std::weak_ptr<UpdaterAppListViewControllerListener> listener) const
{
    return madeOr(makeUpdaterList, &makePlaceholder<UpdaterListColumn, PlaceholderUpdaterList>, std::move(listener));
}

std::shared_ptr<UpdaterDetailsPane> ScreenControllerFactory::updaterDetails() const
{
    return madeOr(makeUpdaterDetails, &makePlaceholder<UpdaterDetailsPane, PlaceholderUpdaterDetails>);
}

std::shared_ptr<AdvertisementPage> ScreenControllerFactory::advertisementPage() const
{
    return madeOr(makeAdvertisementPage, &makePlaceholder<AdvertisementPage, PlaceholderAdvertisement>);
}

// Written out instead of using madeOr because here the placeholder needs the listener too. The
// maker therefore gets a copy, and the original is moved only once the maker has yielded nothing.
std::shared_ptr<OpenWithWindow> ScreenControllerFactory::openWithWindow(std::weak_ptr<OpenWithWindowControllerListener> listener) const
{
    if (makeOpenWithWindow) {
        if (auto made = makeOpenWithWindow(listener))
            return made;
    }
    auto window = std::make_shared<PlaceholderOpenWith>();
    window->setListener(std::move(listener));
    return window;
}

std::shared_ptr<AccessUserFolderPane> ScreenControllerFactory::accessUserFolderPane() const
{
    return madeOr(makeAccessUserFolderPane, &makePlaceholder<AccessUserFolderPane, PlaceholderAccessUserFolder>);
}

// Assigning a fresh factory empties all makers at once, including ones added later to the class.
// The object stays at its address, so references from shared() remain valid, and controllers
// already handed out are untouched.
void ScreenControllerFactory::reset()
{
    *this = ScreenControllerFactory();
}

// Returns the stored hook by reference so that it can be assigned through the call. It is empty
// until then, and callers must test it before running it. ScreenControllerFactory::reset does not
// clear it.
std::function<void()> &ExtensionsNewestCounts::resetCountOfNewestItems()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace purgo
