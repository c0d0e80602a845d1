/*
 * Builds the preferences window in code, puts the host's toolbar and tab contents into it and
 * keeps its height fitted to the tab shown. A tab choice, from the host or from a Ctrl-digit key,
 * goes through the controller to the toolbar, which reports the change to the main view as its
 * delegate; the main view then notifies the content, swaps it in and resizes. The form fills the
 * outlets and sets the window before it calls `windowDidLoad`, because signal connections and
 * styling need both. The key monitor exists only between the window becoming key and its
 * resigning, closing or destruction. The code at the end saves a view's height to the user
 * defaults after a live resize and deletes such entries by key prefix.
 */
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/windows/PreferencesWindow.h"

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/windows/CommonPreferencesLocalizable.h"
#include "toolkit/common-controls/windows/PackageWindows.h"
#include "platform/KeyCodes.h"
#include "platform/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <mutex>

Q_LOGGING_CATEGORY(lcPreferencesWindow, "purgo.common-controls.preferences")

namespace purgo {

namespace {

const QString &preferencesNibName()
{
    // One shared string for registering and loading the form, so that the two lookups cannot drift
    // apart.
    static const QString name = QStringLiteral("TQPreferencesWC");
    return name;
}

std::mutex systemVersionLock;
// Null means that the running system's version applies.
std::shared_ptr<const MacOSVersion> systemVersionOverride; // guarded by systemVersionLock

// The warnings of the preferences window go to standard output, one line each.
void printPreferencesWarning(const QString &text)
{
    std::cout << text.toStdString() << std::endl;
}

// Watches key presses of the whole application while the preferences window is key, holding
// its controller weakly.
class PreferencesKeyDownMonitor final : public QObject
{
public:
    // The monitor gets no parent, so its lifetime is in the controller's hands:
    // `removeKeyDownMonitor` deletes it.
    explicit PreferencesKeyDownMonitor(TQPreferencesWC *controller) : m_controller(controller) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The weak pointer reads null once the controller is gone, and key presses then take their
        // usual course.
        if (event->type() != QEvent::KeyPress || !m_controller)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        // The filter sits on the application and so runs before the focused widget gets the key.
        // True ends the event here, so a press that selects no tab must return false or typing in
        // the tab's fields would stop working.
        return m_controller->handleKeyDown(key->key(), key->modifiers());
    }

private:
    QPointer<TQPreferencesWC> m_controller;
};

// The form "TQPreferencesWC": a preferences window whose content holds the background container
// and, above it, the main view with the title line, the toolbar area and the tab area.
bool buildPreferencesForm(QObject *owner)
{
    // The form is loaded from the body of the controller's constructor, where the object already
    // has its own type, so this cast succeeds. For another kind of owner nothing is built.
    auto *controller = qobject_cast<TQPreferencesWC *>(owner);
    if (!controller)
        return false;
    auto *window = new TQPreferencesWindow(QRect(0, 0, 640, 480), WindowStyleMask::titled | WindowStyleMask::closable
                                                                       | WindowStyleMask::miniaturizable);
    auto *content = new View;
    content->resize(640, 480);
    window->setContentView(content);
    // Added before the main view, because Qt stacks later siblings on top; the reverse order would
    // cover the title and the toolbar.
    auto *background = new View;
    addToContainer(background, content);
    controller->backgroundViewContainer = background;

    auto *main = new TQPreferencesMainView;
    addToContainer(main, content);
    // These three are children of the main view, which deletes them; the outlets only point at
    // them. The title must exist before `awakeFromNib` below, which fills in its text.
    main->windowTitle = new TQTextField(main);
    main->toolBarContainerView = new View(main);
    main->tabContainerView = new View(main);
    controller->mainView = main;

    // Ctrl-W closes the window through the main view.
    auto *closeKey = new Button(main);
    closeKey->setKeyEquivalent(QKeySequence(Qt::CTRL | Qt::Key_W));
    closeKey->hide();
    QObject::connect(closeKey, &Button::activated, main, &TQPreferencesMainView::onCmdWKeyPressed);
    // Escape closes it too.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, main, &TQPreferencesMainView::onCmdWKeyPressed);
    // The window keeps the callback, which could run after the main view is deleted; the guarded
    // pointer makes it do nothing then.
    const QPointer<TQPreferencesMainView> guard(main);
    window->setTarget(main, [guard] {
        if (guard)
            guard->onPressCloseButton();
    }, WindowButton::close);

    // The window has to be set before `windowDidLoad`, which takes it from `window()` to connect
    // its signals; called earlier, it would connect nothing.
    controller->setWindow(window);
    window->awakeFromNib();
    main->awakeFromNib();
    controller->windowDidLoad();
    return true;
}

} // namespace

QString preferencesWindowTitle(const MacOSVersion &version)
{
    return version.isMacOSHasVersion(QStringLiteral("13.0"), false, true)
               ? CommonPreferencesLocalizable::windowTitleNew()
               : CommonPreferencesLocalizable::windowTitleOld();
}

// ---- TQPreferencesMainView

TQPreferencesMainView::TQPreferencesMainView(QWidget *parent) : NSViewWindowDraggable(parent) {}

// Null goes back to the running system's version. The title is computed only in `awakeFromNib` and
// `setConfigurator`, so a window already built keeps its title until its next configurator.
void TQPreferencesMainView::setSystemVersion(std::shared_ptr<const MacOSVersion> version)
{
    const std::lock_guard locker(systemVersionLock);
    systemVersionOverride = std::move(version);
}

const MacOSVersion &TQPreferencesMainView::systemVersion()
{
    const std::lock_guard locker(systemVersionLock);
    return systemVersionOverride ? *systemVersionOverride : MacOSVersion::GetInstance();
}

void TQPreferencesMainView::awakeFromNib()
{
    NSViewWindowDraggable::awakeFromNib();
    // Gives the window a plain title even if no configurator ever comes; `setConfigurator` later
    // replaces it with the styled one.
    if (windowTitle)
        windowTitle->setStringValue(preferencesWindowTitle(systemVersion()));
}

void TQPreferencesMainView::setConfigurator(std::optional<Configurator> configurator)
{
    // An empty configurator is stored, but the title and widths applied before stay as they are.
    m_configurator = std::move(configurator);
    if (!m_configurator)
        return;
    const QString title = preferencesWindowTitle(systemVersion());
    if (windowTitle) {
        windowTitle->setAttributedStringValue(m_configurator->windowTitleStyle
                                                  ? m_configurator->windowTitleStyle->attributedString(title)
                                                  : AttributedString{title, {}});
    }
    // The width acts as a minimum, not a fixed size. Its fraction is dropped for the widget: 620.5
    // gives a minimum width of 620. Without an expected width the earlier minimum remains.
    if (m_configurator->expectedWidth) {
        widthConstraintOptional.constant = *m_configurator->expectedWidth;
        widthConstraintGreaterThan.constant = *m_configurator->expectedWidth;
        setMinimumWidth(int(*m_configurator->expectedWidth));
        passMinimumSizeUp();
    }
    setNeedsLayout();
}

void TQPreferencesMainView::setToolBar(std::shared_ptr<SignedIconsToolBarViewController> toolBar)
{
    // The check avoids asking for the view of a toolbar that never loaded one, merely to remove
    // it.
    if (m_toolBar && m_toolBar->isViewLoaded())
        removeFromSuperview(m_toolBar->view());
    m_toolBar = std::move(toolBar);
    if (!m_toolBar)
        return;
    // From here on the toolbar's selection changes arrive in `toolBarDidChangeSelection`, the only
    // place that shows tab content.
    m_toolBar->setDelegate(this);
    if (toolBarContainerView) {
        QWidget *view = m_toolBar->view();
        setTranslatesAutoresizingMaskIntoConstraints(view, false);
        addPinnedSubview(toolBarContainerView, view);
        view->show();
    }
    setNeedsLayout(); // the toolbar's width decides the padding
}

// Empties the tab area without deleting tab contents, since a tab may be selected again; only the
// placeholder made for a tab without content is destroyed.
void TQPreferencesMainView::clearTabContainer()
{
    if (!tabContainerView)
        return;
    // `findChildren` returns a separate list, so taking children out of the container does not
    // disturb the loop.
    for (QWidget *child : tabContainerView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        removeFromSuperview(child);
        // A controller's view goes back to its controller; a tab given as a plain view has none
        // to keep it, and stays with this view, hidden, until it is shown again or the window
        // goes (without a parent it would outlive the window).
        if (m_toolBar && std::any_of(m_toolBar->items().cbegin(), m_toolBar->items().cend(),
                                     [child](const SignedIconsToolBarItem &item) { return item.tabView == child; }))
            child->setParent(this);
    }
    // This view alone owns the placeholder. Deletion waits for the event loop, while the pointer
    // is cleared at once so that the next placeholder can take its place.
    if (m_emptyContent) {
        m_emptyContent->deleteLater();
        m_emptyContent = nullptr;
    }
}

void TQPreferencesMainView::toolBarDidChangeSelection(SignedIconsToolBarViewController &toolBar,
                                                      std::optional<int> index)
{
    const QList<SignedIconsToolBarItem> &items = toolBar.items();
    // No selection, or an index outside the items, leaves the tab area empty and does not count as
    // opening a tab.
    if (!index || *index < 0 || *index >= items.size()) {
        clearTabContainer();
        return;
    }
    // Openings are remembered by index. Selecting tabs 0, 1, 0 sends `loadDefaultInformation` to
    // tab 0, then to tab 1, and `updateData` to tab 0 the second time.
    const bool firstShowing = !m_openedTabs.contains(*index);
    m_openedTabs.insert(*index);
    // A copy rather than a reference, because the messages sent below run tab code that might
    // change the toolbar's items.
    const SignedIconsToolBarItem item = items[*index];
    QWidget *content = nullptr;
    PreferencesViewProtocol *receiver = nullptr;
    // A view controller takes precedence over a plain view. Its view is fetched before the
    // messages go out, and the messages go to the controller itself, not to that view.
    if (item.tabVC) {
        content = item.tabVC->view();
        receiver = dynamic_cast<PreferencesViewProtocol *>(item.tabVC.get());
    } else if (item.tabView) {
        content = item.tabView;
        receiver = dynamic_cast<PreferencesViewProtocol *>(item.tabView.data());
    }
    // The content is told before it is placed and measured, so the height computed below already
    // reflects the data it has just loaded. Content that does not adopt the protocol is shown
    // without a message.
    if (receiver) {
        if (firstShowing)
            receiver->loadDefaultInformation();
        else
            receiver->updateData();
    }
    // Comes before the new content is added, as the container holds one tab at a time. Selecting
    // the same tab again takes its content out and puts it back.
    clearTabContainer();
    // An item with neither a controller nor a view still gets an empty view, so the measuring
    // below has something to work on.
    if (!content) {
        content = new View;
        m_emptyContent = content;
    }
    if (tabContainerView) {
        addFillingSubview(tabContainerView, content, EdgeInsets{});
        content->show();
    }
    // Held weakly because the second run comes from the event loop, when the content may already
    // be deleted.
    const auto fit = [this, content = QPointer<QWidget>(content)] {
        if (!content)
            return;
        // A tab of wrapped texts needs the height its width gives them; a tab whose controls are
        // placed by hand, the height down to its lowest control.
        const int tabWidth = tabContainerView && tabContainerView->width() > 0 ? tabContainerView->width() : width();
        // The largest of the measures wins: a size hint of 200, a minimum hint of 150 and a height
        // of 260 at the current width give 260.
        int need = std::max(content->sizeHint().height(), content->minimumSizeHint().height());
        if (content->hasHeightForWidth())
            need = std::max(need, content->heightForWidth(tabWidth));
        // Without a layout the hints say little about hand-placed controls. `QRect::bottom()` is
        // the last row inside the rectangle, hence the 1: a control at y 100 with height 20 ends
        // at 119 and needs 120.
        if (!content->layout())
            need = std::max(need, content->childrenRect().bottom() + 1);
        // 136 is the top of the tab area in `layoutView`; the two must change together. A content
        // height of 260 gives a minimum of 396.
        setMinimumHeight(136 + std::max(0, need));
        passMinimumSizeUp();
    };
    // Sizes the window at once; the timer below repeats it after pending layout. That timer has
    // this view as its context, so Qt drops it if the view is destroyed first.
    fit();
    setNeedsLayout();
    // Once the tab is laid out at its width, its texts know the lines they take.
    QTimer::singleShot(0, this, fit);
}

void TQPreferencesMainView::passMinimumSizeUp()
{
    // The main view fills the window's content view, which the window lays out: a content view at
    // least as large as the main view's minimum keeps the window from cutting the main view off.
    // The window then takes the height of the tab shown: a shorter tab after a taller one leaves
    // no stretch of empty panel beneath it.
    QWidget *content = parentWidget();
    if (!content)
        return;
    // The width only grows, so a wider minimum set elsewhere survives. The height is replaced
    // outright, or a shorter tab could never bring it down.
    content->setMinimumSize(QSize(std::max(content->minimumWidth(), minimumWidth()), minimumHeight()));
    QWidget *window = content->window();
    // A content view that is its own top level has no window around it to resize, and a hidden
    // window is left at its size; both have already received the new minimum.
    if (!window || window == content || !window->isVisible())
        return;
    // The part of the window's height that lies outside the content view. A window of 508 around a
    // content of 480 gives 28, so a minimum of 396 makes the window 424 high.
    const int frame = std::max(0, window->height() - content->height());
    const int wanted = frame + minimumHeight();
    if (window->height() != wanted) {
        // `resize` never goes below the minimum height, so a minimum larger than the wanted height
        // has to come down first.
        window->setMinimumHeight(std::min(window->minimumHeight(), wanted));
        window->resize(window->width(), wanted);
    }
}

// A press alone changes nothing here; the content follows selection changes.
void TQPreferencesMainView::toolBarDidPressItem(SignedIconsToolBarViewController &, std::optional<int>) {}

void TQPreferencesMainView::onPressCloseButton()
{
    if (QWidget *w = windowOf(this))
        w->close();
}

void TQPreferencesMainView::onCmdWKeyPressed()
{
    onPressCloseButton();
}

// Places the three areas by hand from the current size. It reads the padding and the toolbar's
// width afresh each time, so a change to either needs `setNeedsLayout` to show.
void TQPreferencesMainView::layoutView()
{
    NSViewWindowDraggable::layoutView();
    const int w = width();
    if (windowTitle) {
        // The title line is 22 points high; a font taller than its line grows the label around the
        // line's middle (clear of the toolbar below) rather than losing its descenders.
        const QSize title = windowTitle->sizeHint();
        const int height = std::max(22, title.height());
        // With a height of 22 the label covers 14 to 36. With 30 it starts 4 higher and covers 10
        // to 40, around the same middle of 25 and still above the toolbar at 44.
        windowTitle->setGeometry((w - title.width()) / 2, 14 - (height - 22) / 2, title.width(), height);
    }
    int padding = int(toolbarHorizontalPadding.constant);
    if (m_toolBar && m_toolBar->isViewLoaded() && m_toolBar->stackView) {
        // Titles wider than the padded room take what they need of the padding rather than be cut.
        const int needed = m_toolBar->stackView->sizeHint().width() + int(std::ceil(2 * m_toolBar->greaterThanLeadingConstraint.constant));
        // For a width of 600 and a padding of 20, a toolbar needing 400 keeps the 20, one needing
        // 580 gets 10, and one needing 620 gets 0. The inner `max` keeps the upper bound from
        // falling below the lower one, which `std::clamp` does not allow.
        padding = std::clamp((w - needed) / 2, 0, std::max(0, padding));
    }
    // The toolbar area spans 44 to 128, which leaves 8 points above the tab area.
    if (toolBarContainerView)
        toolBarContainerView->setGeometry(padding, 44, std::max(0, w - 2 * padding), 84);
    if (tabContainerView)
        tabContainerView->setGeometry(0, 136, w, std::max(0, height() - 136));
}

// ---- TQPreferencesWC

TQPreferencesWC::TQPreferencesWC()
{
    // The name is registered once per process, and later controllers reuse the same builder, which
    // works on whichever owner it is given.
    if (!NibRegistry::hasNib(preferencesNibName()))
        NibRegistry::registerNib(preferencesNibName(), buildPreferencesForm);
    NibRegistry::loadNib(preferencesNibName(), this);
}

TQPreferencesWC::~TQPreferencesWC()
{
    // Done first, while the controller is still whole: the monitor has no parent to delete it and
    // is still installed on the application.
    removeKeyDownMonitor();
    // The window outlives this part of the controller (the base class closes it), and its last
    // signals must not reach the slots of a controller that is half destroyed.
    if (QWidget *w = window())
        QObject::disconnect(w, nullptr, this, nullptr);
}

void TQPreferencesWC::windowDidLoad()
{
    // Without a `Window` no signals are connected, so neither the key monitor nor the close action
    // would ever run.
    if (auto *w = qobject_cast<Window *>(window())) {
        connect(w, &Window::didBecomeKey, this, &TQPreferencesWC::windowDidBecomeKey);
        connect(w, &Window::didResignKey, this, &TQPreferencesWC::windowDidResignKey);
        connect(w, &Window::willClose, this, &TQPreferencesWC::windowWillClose);
    }
    // Has no effect during construction, when no configurator has been set yet.
    applyConfigurator();
}

void TQPreferencesWC::setConfigurator(std::optional<Configurator> configurator)
{
    // Setting an empty configurator changes only what `configurator()` returns; the look already
    // applied stays.
    m_configurator = std::move(configurator);
    applyConfigurator();
}

void TQPreferencesWC::applyConfigurator()
{
    if (!m_configurator || !window())
        return;
    const Configurator &c = *m_configurator;
    // Comparing first lets the same configurator be applied again without taking the background
    // out and putting it back. A null background removes the former one.
    if (c.backgroundView != m_backgroundView) {
        if (m_backgroundView)
            removeFromSuperview(m_backgroundView);
        m_backgroundView = c.backgroundView;
        if (m_backgroundView && backgroundViewContainer) {
            setTranslatesAutoresizingMaskIntoConstraints(m_backgroundView, false);
            addPinnedSubview(backgroundViewContainer, m_backgroundView);
            // Keeps the background beneath anything else in its container.
            m_backgroundView->lower();
            m_backgroundView->show();
        }
    }
    if (mainView)
        mainView->setConfigurator(c.preferencesMainViewUIConfigurator);
    if (m_appProvidedToolBarController && c.toolbarItemStateConfigurator)
        m_appProvidedToolBarController->setItemConfigurator(c.toolbarItemStateConfigurator);
    // `layoutView` reads this value, so a new one shows only after the layout request. Without a
    // padding in the configurator the previous one stays.
    if (c.toolbarHorizontalPadding && mainView) {
        mainView->toolbarHorizontalPadding.constant = *c.toolbarHorizontalPadding;
        mainView->setNeedsLayout();
    }
}

void TQPreferencesWC::setToolbarController(const std::shared_ptr<SignedIconsToolBarViewController> &toolBar)
{
    // The check looks at the stored toolbar, so passing null does not use up the one chance: a
    // later call with a real toolbar still counts.
    if (m_appProvidedToolBarController) {
        printPreferencesWarning(QStringLiteral("Warning: Toolbar controller is being set multiple times to TQPreferencesWC."));
        return;
    }
    m_appProvidedToolBarController = toolBar;
    if (mainView)
        mainView->setToolBar(toolBar);
}

void TQPreferencesWC::selectTab(int index)
{
    if (!m_appProvidedToolBarController) {
        printPreferencesWarning(QStringLiteral("Warning: Attempting to select tab before toolbar is set."));
        return;
    }
    const qsizetype count = m_appProvidedToolBarController->items().size();
    // With three items, 0 to 2 are accepted; other values print a warning and leave the selection
    // alone.
    if (index < 0 || index >= count) {
        printPreferencesWarning(QStringLiteral("Warning: Attempting to select tab at invalid index %1 for %2 items.")
                                    .arg(index)
                                    .arg(count));
        return;
    }
    // The controller does not touch the content itself: the toolbar passes the change to its
    // delegate, the main view.
    m_appProvidedToolBarController->setSelectedIndex(index);
}

ViewControllerPtr TQPreferencesWC::currentTabViewController() const
{
    if (!m_appProvidedToolBarController)
        return nullptr;
    const std::optional<int> selected = m_appProvidedToolBarController->selectedIndex();
    const QList<SignedIconsToolBarItem> &items = m_appProvidedToolBarController->items();
    if (!selected || *selected < 0 || *selected >= items.size())
        return nullptr;
    return items[*selected].tabVC;
}

std::optional<int> TQPreferencesWC::tabIndexForKeyCode(int macKeyCode)
{
    // The digit keys of the main keyboard by position: 1…9 select tabs 1…9, 0 the tenth.
    static constexpr std::array<std::pair<int, int>, 10> table{{
        {18, 1}, {19, 2}, {20, 3}, {21, 4}, {23, 5}, {22, 6}, {26, 7}, {28, 8}, {25, 9}, {29, 10},
    }};
    // The codes do not rise with the digits: 23 is digit 5 and 22 is digit 6, so the pairs must
    // not be sorted into a plain sequence. Code 23 gives index 4, and code 29, the 0 key, gives
    // index 9.
    for (const auto &[code, tab] : table) {
        if (code == macKeyCode)
            return tab - 1;
    }
    return std::nullopt;
}

bool TQPreferencesWC::handleKeyDown(int qtKey, Qt::KeyboardModifiers modifiers)
{
    auto *w = qobject_cast<Window *>(window());
    // Only Control is tested, so additional modifiers do not rule the press out here.
    if (!w || !w->isKeyWindow() || !modifiers.testFlag(Qt::ControlModifier))
        return false;
    const std::optional<int> code = platform::macKeyCode(qtKey, modifiers);
    const std::optional<int> index = code ? tabIndexForKeyCode(*code) : std::nullopt;
    // The range is checked here so that a digit without a tab passes on as an ordinary key press
    // instead of printing the warning in `selectTab`. With two tabs, Ctrl-3 gives index 2 and
    // returns false.
    if (!index || !m_appProvidedToolBarController || *index >= m_appProvidedToolBarController->items().size())
        return false;
    selectTab(*index);
    return true;
}

void TQPreferencesWC::windowDidBecomeKey()
{
    // A second become-key message without a resign between them must not install a second monitor,
    // or one press would be handled twice.
    if (!m_keyDownMonitor && QCoreApplication::instance()) {
        auto *monitor = new PreferencesKeyDownMonitor(this);
        QCoreApplication::instance()->installEventFilter(monitor);
        m_keyDownMonitor = monitor;
    }
    // The selected tab is refreshed each time the window becomes key, even right after its first
    // loading. A tab given as a plain view is skipped, since it has no controller to return.
    if (const ViewControllerPtr tab = currentTabViewController()) {
        if (auto *receiver = dynamic_cast<PreferencesViewProtocol *>(tab.get()))
            receiver->updateData();
    }
}

// Reached from resigning, closing and destruction, often more than once for one monitor; the null
// check makes the repeats harmless.
void TQPreferencesWC::removeKeyDownMonitor()
{
    if (!m_keyDownMonitor)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_keyDownMonitor);
    delete m_keyDownMonitor.data();
    m_keyDownMonitor = nullptr;
}

void TQPreferencesWC::windowDidResignKey()
{
    removeKeyDownMonitor();
}

void TQPreferencesWC::windowWillClose()
{
    removeKeyDownMonitor();
    if (m_onWillCloseAction) {
        // Runs a copy, so the action may replace or clear the stored one without destroying the
        // function being executed.
        const auto action = m_onWillCloseAction;
        action();
    }
}

// ---- height restore

void HeightRestoreView::viewDidEndLiveResize()
{
    // The lock keeps the delegate alive for the length of the call; if it is already gone, the
    // resize goes unreported.
    if (const auto d = m_delegate.lock())
        d->heightRestoreViewDidEndLiveResize(*this);
}

// Only stores what it is given. The manager does not make itself the view's delegate, so its owner
// must call `setDelegate` and also fill in `subview`, or no height is saved.
HeightRestoreManager::HeightRestoreManager(QWidget *parentView, HeightRestoreView *heightRestoreView,
                                           LayoutConstraintPtr heightConstraint, QString defaultPrefix,
                                           platform::UserDefaultsPtr defaults)
    : parentView(parentView), heightRestoreView(heightRestoreView),
      heightRestoreViewHeightConstraint(std::move(heightConstraint)), defaultPrefix(std::move(defaultPrefix)),
      m_defaults(std::move(defaults))
{
}

// The prefix "Pane" and the identifier "network" give "Pane-network". `reset` relies on the same
// dash, so both must change together.
QString HeightRestoreManager::keyFor(const QString &identifier) const
{
    return defaultPrefix + QLatin1Char('-') + identifier;
}

void HeightRestoreManager::heightRestoreViewDidEndLiveResize(HeightRestoreView &)
{
    // Yields null both for a missing tab content and for one that offers no identifier; either way
    // there is no key to store under.
    auto *identifiable = dynamic_cast<HeightRestoreIdentifiable *>(subview.data());
    if (!identifiable || !heightRestoreView || !m_defaults)
        return;
    // The saved number is the height of the resized view, not that of the tab content, which
    // supplies only the identifier.
    m_defaults->set(keyFor(identifiable->HeightRestoreIdentifier()), double(heightRestoreView->height()));
    m_defaults->synchronize();
}

void HeightRestoreManager::reset()
{
    if (!m_defaults)
        return;
    if (defaultPrefix.isEmpty()) {
        // An empty prefix would match every setting of the application.
        qCWarning(lcPreferencesWindow) << "height reset without a prefix: nothing removed";
        return;
    }
    // The dash belongs to the match: for the prefix "Pane", "Pane-network" is removed and
    // "PaneCount" stays.
    const QString keyPrefix = defaultPrefix + QLatin1Char('-');
    // The loop walks its own copy of the values, so removing entries from the defaults does not
    // invalidate the iterator.
    const QVariantMap stored = m_defaults->persistentValues();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (it.key().startsWith(keyPrefix))
            m_defaults->remove(it.key());
    }
    m_defaults->synchronize();
    // The constraint is active for 100 milliseconds and then released. The timer holds it weakly
    // and does not use the manager, so either may be gone by then.
    if (const LayoutConstraintPtr bottom = bottomOptionalConstraint) {
        bottom->setActive(true);
        QTimer::singleShot(100, [weak = std::weak_ptr<LayoutConstraint>(bottom)] {
            if (const LayoutConstraintPtr c = weak.lock())
                c->setActive(false);
        });
    }
}

} // namespace purgo
