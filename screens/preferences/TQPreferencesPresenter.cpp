/*
 * Shows the preferences window, building it on demand and dropping it when it closes. A registry
 * maps class names to functions that create tab views; build() asks it for each tab, gives the
 * usable views to the toolbar generator and remembers the resulting tab order, by which
 * showPreferences() turns a requested tab into a toolbar index. The registry has to be filled
 * before the first build, or the toolbar holds Disk Access alone. PreferencesWC supplies the
 * window itself and also has a shared instance with its own show and visibility calls.
 */
#include "platform/UserDefaults.h"
#include "screens/preferences/PreferencesControls.h"
#include "screens/preferences/TQPreferencesPresenter.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/common-controls/windows/PreferencesWindow.h"
#include "screens/permissions/PopupWindowBackgroundVC.h"
#include "screens/preferences/PreferencesAdvancedView.h"
#include "screens/preferences/PreferencesHelperTabView.h"
#include "screens/preferences/PreferencesLocationsView.h"
#include "screens/preferences/PreferencesServices.h"
#include "screens/preferences/PreferencesShellPanes.h"
#include "screens/preferences/PreferencesSkipListView.h"

#include <QtCore/QHash>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

namespace purgo {

namespace {

// The map is created on first use, so makers can be registered at any point of the program's
// start.
QHash<QString, PreferencesWCNib::TabViewMaker> &tabViewMakers()
{
    static QHash<QString, PreferencesWCNib::TabViewMaker> makers;
    return makers;
}

/// Puts `window` over the centre of the main screen's visible frame.
void centreOnMainScreen(QWidget *window)
{
    const auto visible = PreferencesServices::current().mainScreenVisibleFrame();
    if (!window || !visible)
        return;
    // Half the window's width is taken from the middle of the screen: a visible frame at x 0 with
    // width 1440 and a window 640 wide give 720 - 320 = 400. The visible frame's own origin is
    // added, so a screen that does not start at 0 works too.
    const QRect frame = window->frameGeometry();
    window->move(static_cast<int>(visible->x() + visible->width() * 0.5 - frame.width() * 0.5),
                 static_cast<int>(visible->y() + visible->height() * 0.5 - frame.height() * 0.5));
}

} // namespace

// ---- the form

namespace PreferencesWCNib {

// The order here is the order in which the views are created; the toolbar takes its order from the
// generator's table. Disk Access is absent because the generator obtains it as a view controller.
// Each name must match the one given to registerTabView(), or the tab is left out.
const QList<std::pair<PreferencesMainViewTab, QString>> &tabViewClasses()
{
    static const QList<std::pair<PreferencesMainViewTab, QString>> classes{
        {PreferencesMainViewTab::general, QStringLiteral("PreferencesGeneralView")},
        {PreferencesMainViewTab::locations, QStringLiteral("PreferencesLocationsView")},
        {PreferencesMainViewTab::skipList, QStringLiteral("PreferencesSkipListView")},
        {PreferencesMainViewTab::remove, QStringLiteral("PreferencesRemoveView")},
        {PreferencesMainViewTab::advanced, QStringLiteral("PreferencesAdvancedView")},
        {PreferencesMainViewTab::helper, QStringLiteral("PreferencesHelperTabView")},
    };
    return classes;
}

void registerTabView(const QString &className, TabViewMaker maker)
{
    // A second maker under the same name replaces the first.
    tabViewMakers().insert(className, std::move(maker));
}

void unregisterAll()
{
    tabViewMakers().clear();
}

bool hasTabView(const QString &className)
{
    return tabViewMakers().contains(className);
}

QWidget *makeTabView(const QString &className)
{
    // An unknown name yields an empty maker and so a null view, which build() skips. A view
    // returned here has no parent set by this function, so the caller must take care of it.
    const auto maker = tabViewMakers().value(className);
    return maker ? maker() : nullptr;
}

void registerProgramTabViews()
{
    registerTabView(QStringLiteral("PreferencesGeneralView"), [] { return new PreferencesGeneralView; });
    registerTabView(QStringLiteral("PreferencesLocationsView"), [] { return new PreferencesLocationsView; });
    registerTabView(QStringLiteral("PreferencesSkipListView"), [] { return new PreferencesSkipListView; });
    registerTabView(QStringLiteral("PreferencesRemoveView"), [] { return new PreferencesRemoveView; });
    registerTabView(QStringLiteral("PreferencesAdvancedView"), [] { return new PreferencesAdvancedView; });
    registerTabView(QStringLiteral("PreferencesHelperTabView"), [] { return new PreferencesHelperTabView; });
}

} // namespace PreferencesWCNib

// ---- window-controller helpers

void showWindowInTheCenterOfTheMainWindow(WindowController &controller, QObject *sender)
{
    // Shown first, because Qt knows the size of the window's frame only once the window is on
    // screen, and the centring uses that size.
    controller.showWindow(sender);
    placeInTheCenterOfTheMainWindow(controller);
}

void placeInTheCenterOfTheMainWindow(WindowController &controller)
{
    QWidget *main = PreferencesServices::current().mainWindow();
    QWidget *own = controller.window();
    if (!main || !own)
        return;
    const QRect m = main->frameGeometry();
    const QRect o = own->frameGeometry();
    // Half the difference in size is added to the main window's origin: x 100, width 1000 and an
    // own width of 600 give 100 + 200 = 300. A window larger than the main one gets a negative
    // offset and sticks out equally on both sides.
    own->move(static_cast<int>(m.x() + (m.width() - o.width()) * 0.5), static_cast<int>(m.y() + (m.height() - o.height()) * 0.5));
}

// ---- presenter

TQPreferencesPresenter::TQPreferencesPresenter() = default;
TQPreferencesPresenter::~TQPreferencesPresenter() = default;

TQPreferencesPresenter &TQPreferencesPresenter::shared()
{
    static TQPreferencesPresenter *presenter = new TQPreferencesPresenter; // lives for the process
    return *presenter;
}

void TQPreferencesPresenter::reset()
{
    // The close action of the window calls this, so the controller may still be running and is
    // deleted later from the event loop. release() empties the member at once, and the next
    // showPreferences() builds a new window.
    if (m_preferencesWC)
        m_preferencesWC.release()->deleteLater();
    m_background.reset();
    m_toolbarTabs.clear();
}

void TQPreferencesPresenter::build()
{
    ++m_buildCount;
    m_preferencesWC = std::make_unique<TQPreferencesWC>();
    if (QWidget *window = m_preferencesWC->window()) {
        const QRect frame = window->frameGeometry();
        const QRect content = window->geometry();
        // The frame width the window would have if its content were contentWidth wide. With a
        // frame 20 wider than the content, the comparison is with contentWidth + 20; resize()
        // still gets the bare contentWidth, as Qt's size excludes the frame.
        const double wanted = frame.width() - content.width() + contentWidth;
        if (std::abs(frame.width() - wanted) > 0.5)
            window->resize(static_cast<int>(contentWidth), window->height());
    }

    m_background = PopupWindowBackgroundVC::create(QStringLiteral("PopupWindowBackgroundVC"), QString(), 107);
    static_cast<void>(m_background->view());
    if (auto *mainView = m_background->mainView())
        mainView->setIsHeaderSeparatorVisible(true);

    TQPreferencesWC::Configurator configurator;
    configurator.backgroundView = m_background->view();
    configurator.preferencesMainViewUIConfigurator.windowTitleStyle = MarkupStyleBridge::attributedString(
        FigmaColor::preferences_text_category, TextAlignment::left, LineBreakMode::byTruncatingTail, std::nullopt, std::nullopt,
        FigmaTextStyle::body_104);
    configurator.preferencesMainViewUIConfigurator.expectedWidth = std::nullopt;
    configurator.toolbarItemStateConfigurator = nullptr;
    configurator.toolbarHorizontalPadding = 76;
    m_preferencesWC->setConfigurator(configurator);

    PreferencesTabViews views;
    for (const auto &[tab, className] : PreferencesWCNib::tabViewClasses()) {
        QWidget *view = PreferencesWCNib::makeTabView(className);
        if (!view)
            continue;
        // A view that does not adopt the protocol cannot serve as a tab. It has no owner yet, so
        // it is deleted here.
        if (!dynamic_cast<PreferencesViewProtocol *>(view)) {
            delete view;
            continue;
        }
        // The window owns the views; the one shown sits in its tab area.
        view->setParent(m_preferencesWC->window());
        // Qt shows child widgets together with their parent unless they were hidden explicitly;
        // without this call the tab views would all appear with the window.
        view->hide();
        views[tab] = view;
    }
    // The remembered order and the toolbar come from the same generator, so an index into
    // m_toolbarTabs is also the index of the item.
    const PreferencesToolBarGenerator generator(views, m_diskAccessTab);
    m_toolbarTabs = generator.tabsInToolbarOrder();
    m_preferencesWC->setToolbarController(generator.generateToolBar());

    // The action holds a QPointer, which turns null with the presenter, so a window that closes
    // later does not reach a destroyed object.
    const QPointer<TQPreferencesPresenter> self(this);
    m_preferencesWC->setOnWillCloseAction([self] {
        if (self)
            self->reset();
    });
}

int TQPreferencesPresenter::toolbarPosition(qint64 openTab) const
{
    const auto tab = preferencesMainViewTabFromRawValue(openTab);
    // The index depends on which views were loaded: with all of them Skip List is at 2, without
    // Locations it is at 1. An unknown raw value and a tab that is not in the toolbar both give -1
    // and end at the first tab.
    const qsizetype position = tab ? m_toolbarTabs.indexOf(*tab) : -1;
    if (position >= 0)
        return static_cast<int>(position);
    std::printf("Error: Could not find index for openTab: %lld. Selecting first tab.\n", static_cast<long long>(openTab));
    // Flushed so the message appears at once even when stdout is buffered.
    std::fflush(stdout);
    return 0;
}

void TQPreferencesPresenter::showPreferences(qint64 openTab)
{
    // Noted before build() fills the member, because only a newly built window is centred after
    // showing.
    const bool wasEmpty = !m_preferencesWC;
    if (wasEmpty)
        build();
    // The tab is selected before the window is shown, so it opens on the right one.
    m_preferencesWC->selectTab(toolbarPosition(openTab));

    QWidget *window = m_preferencesWC->window();
    if (window && window->isVisible()) {
        window->raise();
        window->activateWindow();
        // A visible window keeps the place the user gave it, unless it is off the main screen.
        if (!PreferencesServices::current().isOnMainScreen(window))
            centreOnMainScreen(window);
        return;
    }
    m_preferencesWC->showWindow(this);
    if (wasEmpty)
        centreOnMainScreen(window);
}

// ---- the nib-backed controller

PreferencesWC::PreferencesWC()
{
    auto *window = new PreferencesWindow(QRect(0, 0, static_cast<int>(TQPreferencesPresenter::contentWidth), 520));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    mainView = new QWidget(content);
    layout->addWidget(mainView);
    window->setContentView(content);
    setWindow(window);
    // Has to follow setWindow(), since windowDidLoad() reads window() and returns without doing
    // anything when there is none.
    windowDidLoad();
}

PreferencesWC &PreferencesWC::shared()
{
    static PreferencesWC *controller = new PreferencesWC; // lives for the process
    return *controller;
}

namespace {
// Kept apart from shared(), so that isCreated() can answer without building the controller and its
// window.
bool &sharedCreated()
{
    static bool created = false;
    return created;
}
} // namespace

bool PreferencesWC::isCreated()
{
    return sharedCreated();
}

void PreferencesWC::ShowPreferences()
{
    sharedCreated() = true;
    PreferencesWC &controller = shared();
    QWidget *window = controller.window();
    if (window && window->isVisible()) {
        window->raise();
        window->activateWindow();
        return;
    }
    showWindowInTheCenterOfTheMainWindow(controller, nullptr);
}

bool PreferencesWC::isVisible()
{
    // Asking for visibility builds the controller if needed, so it counts as created from here on.
    // A caller that must not cause this asks isCreated() first.
    sharedCreated() = true;
    QWidget *window = shared().window();
    return window && window->isVisible();
}

void PreferencesWC::windowDidLoad()
{
    auto *window = qobject_cast<Window *>(this->window());
    if (!window)
        return;
    disableTitledFor10_14(window);
    setSafeAccessibilityIdentifier(window, QStringLiteral("uaid:PreferencesWindow"));
    window->setMovableByWindowBackground(true);
    // Adds to the existing mask, so the window keeps its other style flags. Together with the
    // transparent title bar this lets the content reach up to the window's top edge.
    window->setStyleMask(window->styleMask() | WindowStyleMask::fullSizeContentView);
    window->setTitlebarAppearsTransparent(true);
    // Non-opaque and clear belong together: the window paints no backdrop, and its visible shape
    // is left to the content.
    window->setOpaque(false);
    window->setBackgroundColor(QColor(Qt::transparent));
    window->setHasShadow(true);
}

QRect PreferencesWC::willPositionSheet(const QRect &proposed) const
{
    QRect rect = proposed;
    // Only the vertical position changes: for a window 520 high the rectangle's top becomes 520,
    // while x, width and height stay as proposed. Without a window the proposal is returned
    // unchanged.
    if (const QWidget *w = window())
        rect.moveTop(w->frameGeometry().height());
    return rect;
}

bool PreferencesWC::keyDownSwallowed(Qt::KeyboardModifiers modifiers)
{
    // On macOS Qt reports the Command key as ControlModifier by default, so this matches Command
    // combinations, also with further modifiers held.
    return modifiers.testFlag(Qt::ControlModifier);
}

} // namespace purgo
