/*
 * Runs the column that lists applications or leftovers: it builds the widgets, picks the list to
 * show, and keeps table, selection, search, filter and sort button in step. Changes of sort,
 * filter and list content lead to updateSortingWithCurrentFilters(), which feeds list, filter and
 * query to the content presenter, repairs the selection and redraws through reloadAppsTable(). The
 * current list follows from the host's screen state and the selection lives in
 * CategoryActiveItemManager, so both can change outside this class. Objects come from make(),
 * which runs setUp() once a shared pointer exists, because the listeners registered there need
 * one.
 */
#include "screens/main-window-list/AppsListVC.h"

#include "screens/main-window-list/ApplicationCellView.h"
#include "screens/main-window-list/AppsListContentPresenter.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/main-window-list/AppsListSortMenu.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/main-window-selection/RemainsEmptyViewSelectionManager.h"
#include "screens/main-window-controls/SortByButton.h"
#include "engine/main-window-core/CategoryActiveItemManager.h"
#include "engine/main-window-core/FakeAppsList.h"
#include "screens/main-window-search/SearchBarViewController.h"
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"
#include "engine/texts/AppsListLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/SingleAppItem.h"
#include "engine/apps-model/AppSecurityState.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StyledText.h"
#include "screens/bouncing-arrows/BouncingArrow.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/ColourAttribute.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "engine/removal-review/TrashManager.h"
#include "foundation/utilities/AppNotification.h"

#include <QtWidgets/QApplication>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace purgo {

namespace {

/// The entry a notification carries, whichever entry class it was posted as.
AppsContainerPtr entryOf(const QVariant &value)
{
    // A variant that does not convert, or that converts to a null pointer, falls through to the
    // SingleAppItem form. If that does not fit either, value() gives a null pointer, so callers
    // can get null.
    if (value.canConvert<AppsContainerPtr>())
        if (AppsContainerPtr item = value.value<AppsContainerPtr>())
            return item;
    return value.value<std::shared_ptr<SingleAppItem>>();
}

/// The Expert Mode box in the program's colours, resolved as it is drawn, so that it reads in
/// either appearance and after a switch: a rounded outline in the secondary text colour, filled
/// with the link colour and marked in the ground's colour when ticked. The style's own box kept
/// the palette's outline, all but invisible on the dark ground (1.1:1).
class ReadableCheckBoxStyle final : public QProxyStyle
{
public:
    /// One for the program, deleted with the application.
    static ReadableCheckBoxStyle *shared()
    {
        // A QPointer and not a plain pointer: it turns null when the application object deletes
        // the style, and the next call then creates a new one instead of returning a dangling
        // pointer.
        static QPointer<ReadableCheckBoxStyle> style;
        if (!style) {
            style = new ReadableCheckBoxStyle;
            style->setParent(qApp);
        }
        return style;
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        // The box indicator alone is drawn here. Every other element, the focus frame for
        // instance, stays with the base style.
        if (element != PE_IndicatorCheckBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool ticked = option->state & (State_On | State_NoChange);
        // The 1.5 inset leaves room for the outline, whose pen reaches 0.75 beyond the path. In a
        // 20 by 20 rectangle the path runs from 1.5 to 18.5 and the ink from 0.75 to 19.25.
        const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (!(option->state & State_Enabled))
            painter->setOpacity(0.5);
        const QColor outline = appropriateAppearance_cgColor(color(FigmaColor::text_7));
        const QColor fill = appropriateAppearance_cgColor(color(FigmaColor::link_state));
        if (ticked) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            // A fill has no pen around it, so the box is grown by 0.75 on each side to end where
            // the outline ends. Without this the box would seem to shrink when ticked.
            painter->drawRoundedRect(box.adjusted(-0.75, -0.75, 0.75, 0.75), 3.5, 3.5);
            painter->setPen(QPen(appropriateAppearance_cgColor(color(FigmaColor::bg_7)), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            // A partly checked box counts as ticked for the fill but gets a dash instead of the
            // tick.
            if (option->state & State_NoChange) {
                painter->drawLine(QPointF(box.left() + 3, box.center().y()), QPointF(box.right() - 3, box.center().y()));
            } else {
                // The corners of the tick are fractions of the box, so it scales with the
                // indicator. In a box 17 wide and high they lie at about (3.7, 8.8), (7.1, 12.2)
                // and (13.3, 5.1).
                const QPointF mark[] = {{box.left() + 0.22 * box.width(), box.top() + 0.52 * box.height()},
                                        {box.left() + 0.42 * box.width(), box.top() + 0.72 * box.height()},
                                        {box.left() + 0.78 * box.width(), box.top() + 0.30 * box.height()}};
                painter->drawPolyline(mark, 3);
            }
        } else {
            painter->setPen(QPen(outline, 1.5));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box, 3, 3);
        }
        painter->restore();
    }
};

} // namespace

// One set of callbacks for the whole process. A hook may be unset, so the code here tests each one
// before calling it.
AppsListHooks &AppsListHooks::shared()
{
    static AppsListHooks hooks;
    return hooks;
}

// Posted by selectRowAtIndex(): with the selected cell as its object, or without an object when
// the selection has become empty.
QString AppsListVC::appItemSelectionDidChangedNotificationName()
{
    return QStringLiteral("AppItemSelectionDidChangedNotificationName");
}

// Posted by reloadAppsTable() after the table has its new rows but before the selection is put
// back, so a receiver cannot count on the selected row yet.
QString AppsListVC::appListReloadDataNotificationName()
{
    return QStringLiteral("AppListReloadData");
}

QString AppsListVC::turnOnSelectedFilterAndSelectRowForFileNotificationName()
{
    return QStringLiteral("TurnOnSelectedFilterAndSelectRowForFile");
}

// Stores its arguments and builds no widgets. shared_from_this() does not work inside a
// constructor, so everything that hands out a pointer to this object waits for setUp().
AppsListVC::AppsListVC(Private, std::weak_ptr<AppsListColumnHost> host, std::weak_ptr<AppsListBottomBar> bottomBar,
                       std::shared_ptr<AppsListManager> manager, std::shared_ptr<ApplicationsDirectoryLightScanner> lightScanner)
    : m_host(std::move(host)), m_bottomBar(std::move(bottomBar)), m_manager(std::move(manager)),
      m_lightScanner(std::move(lightScanner)), m_clock(platform::Clock::defaultClock()),
      m_contentPresenter(std::make_unique<AppsListContentPresenter>())
{
}

// Cancels the trailing refresh if one is still waiting. A callback already on its way does no
// harm, since it holds a weak pointer and finds nothing to lock.
AppsListVC::~AppsListVC()
{
    if (m_pendingRefresh)
        m_clock->cancelTimer(*m_pendingRefresh);
}

// A null manager or scanner is replaced by the shared one. setUp() runs after make_shared has
// returned, because it calls shared_from_this().
std::shared_ptr<AppsListVC> AppsListVC::make(std::weak_ptr<AppsListColumnHost> host, std::weak_ptr<AppsListBottomBar> bottomBar,
                                             std::shared_ptr<AppsListManager> manager,
                                             std::shared_ptr<ApplicationsDirectoryLightScanner> lightScanner)
{
    if (!manager)
        manager = AppsListManager::sharedManager();
    if (!lightScanner)
        lightScanner = ApplicationsDirectoryLightScanner::shared();
    auto controller = std::make_shared<AppsListVC>(Private{}, std::move(host), std::move(bottomBar), std::move(manager), std::move(lightScanner));
    controller->setUp();
    return controller;
}

// Builds the widgets and gives them their fixed sizes; layoutTopBar() places them. setUp() asks
// for the view first, since the rest of its work needs the outline view and the sort button.
void AppsListVC::loadView()
{
    m_root = new View();
    m_root->setObjectName(QStringLiteral("AppsListVC"));
    m_root->setMinimumWidth(300);
    auto *background = new AppsListView(m_root);
    background->setObjectName(QStringLiteral("appsListBackground"));
    background->lower();

    m_searchBarContainer = new QWidget(m_root);
    m_searchBarContainer->setObjectName(QStringLiteral("searchBarContainer"));
    m_sortByButton = new SortByButton(m_root);
    m_sortByButton->awakeFromNib();
    m_sizeHighlightViewForOverlay = m_sortByButton;
    m_sortByImageView = new QLabel(m_root);
    m_progressIndicator = new PGProgressIndicator(m_root);
    m_progressIndicator->resize(16, 16);
    m_progressIndicator->setAccessibleName(QStringLiteral("indicatorSizeCalculion"));

    m_expertModeContainer = new QWidget(m_root);
    auto *expertSwitch = new QCheckBox(m_expertModeContainer);
    expertSwitch->setObjectName(QStringLiteral("expertModeSwitch"));
    expertSwitch->setChecked(AppsRemoveModeManager::shared()->isExpertModeTurnOn());
    // Listens to clicked and not toggled: clicked comes from the user, while setChecked() does not
    // emit it. When appsRemoveModeManagerModeChanged() updates the box, the mode is therefore not
    // flipped a second time.
    connect(expertSwitch, &QCheckBox::clicked, this, &AppsListVC::expertModeStateChanged);
    expertSwitch->setStyle(ReadableCheckBoxStyle::shared());
    expertSwitch->setGeometry(0, 4, 20, 20);
    m_expertModeField = new TQTextField(m_expertModeContainer);
    // The title keeps its palette colour, so it reads after a switch of appearance.
    AttributedString expertTitle{AppsListLocalizable::expertModeTitle(), {}};
    addAttribute(expertTitle, TextAttribute::foregroundColor, colourAttribute(color(FigmaColor::text_5)));
    m_expertModeField->setAttributedStringValue(expertTitle);
    m_expertModeField->setGeometry(22, 6, 90, 16);
    m_expertModeContainer->resize(112, 28);

    m_outlineView = new AppsListOutlineView();
    m_outlineView->setAccessibleName(QStringLiteral("tableViewAppsList"));
    m_scrollArea = new QScrollArea(m_root);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the outline view, which is why that view is created
    // without a parent.
    m_scrollArea->setWidget(m_outlineView);
    // The list's background shows through the scroll area and the rows.
    m_scrollArea->setAutoFillBackground(false);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns this property on for the widget it is given.
    m_outlineView->setAutoFillBackground(false);

    m_root->installEventFilter(this);
    setView(m_root);
}

// Watches the root view for a new size and lays the bar out again. The event is not consumed; it
// goes on to the base class.
bool AppsListVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Resize)
        layoutTopBar();
    return ViewController::eventFilter(watched, event);
}

// Places everything by hand, from the left edge and from the right, and gives the search bar what
// remains. Example: at width 800 with a sort button 100 wide, the button ends at 117, the
// indicator starts at 125 and the search bar at 149. With the expert box shown the search bar is
// 513 wide, without it 633.
void AppsListVC::layoutTopBar()
{
    if (!m_root)
        return;
    const int w = m_root->width();
    const int h = m_root->height();
    if (auto *background = m_root->findChild<AppsListView *>(QStringLiteral("appsListBackground"), Qt::FindDirectChildrenOnly))
        background->setGeometry(0, 0, w, h);
    constexpr int barHeight = 52;
    m_sortByButton->adjustSize();
    m_sortByButton->move(18, (barHeight - m_sortByButton->height()) / 2);
    // Tests isHidden() and not isVisible(): before the window is shown no child is visible, yet
    // the expert box already needs its place.
    const bool expertVisible = !m_expertModeContainer->isHidden();
    int right = w - 18;
    if (expertVisible) {
        m_expertModeContainer->move(right - m_expertModeContainer->width(), (barHeight - m_expertModeContainer->height()) / 2);
        right -= m_expertModeContainer->width() + 8;
    }
    m_progressIndicator->move(m_sortByButton->geometry().right() + 8, (barHeight - 16) / 2);
    const int searchLeft = m_sortByButton->geometry().right() + 32;
    // Never narrower than 34, its own height, even when the column leaves less room.
    m_searchBarContainer->setGeometry(searchLeft, (barHeight - 34) / 2, std::max(34, right - searchLeft), 34);
    if (m_searchBar && m_searchBar->view())
        m_searchBar->view()->setGeometry(0, 0, m_searchBarContainer->width(), m_searchBarContainer->height());
    m_scrollArea->setGeometry(0, barHeight, w, std::max(0, h - barHeight));
}

// Runs once, from make(), in an order that matters: the widgets first, then the host's screen
// state, then the listeners, and last the helpers that call back into this object.
void AppsListVC::setUp()
{
    (void)view();
    // Set before anything asks for the current list, because currentAppList() and filterState()
    // read the screen state back from the host.
    if (const auto host = m_host.lock())
        host->setScreenState(ScreenStateApplications);
    if (const auto &hook = AppsListHooks::shared().setLeftoversTabActive)
        hook(false);
    if (const auto bar = m_bottomBar.lock())
        bar->updateRemoveStatus();
    m_lastTableUpdate = m_clock->monotonicNow();

    const std::shared_ptr<AppsListVC> self = shared_from_this();
    m_manager->getList()->setListener(self);
    m_manager->getLeftovers()->setListener(self);
    m_lightScanner->addWithListener(self);
    m_outlineView->setKeyEventHandler(this);
    m_outlineView->setEmptyAreaEventHandler(this);
    observe();
    m_appsFilterState = 0;
    m_leftoverFilterState = 0;

    m_display = std::make_unique<AppsListDataDisplayController>(this, m_outlineView);
    // The controller asks for the sort type and the filter state in its constructor, so the
    // manager, the host state and both filter states have to be in place by now. Its menu is built
    // later, in didShow().
    m_sortMenu = std::make_unique<AppsListSortController>(std::weak_ptr<AppsListSortMenuControllerDelegate>(self), m_sortByButton);
    m_filter = std::make_unique<AppsListFilterController>(std::weak_ptr<AppsListFilterControllerDelegate>(self), nullptr);
    m_contextMenu = std::make_unique<AppsListContextMenuController>(std::weak_ptr<AppsListContextMenuControllerDelegate>(self));
    m_outlineView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_outlineView, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        // The row under the pointer is recorded before the menu opens, so that the outline view
        // already knows the clicked row while the menu is up.
        m_outlineView->noteClickedRow(m_outlineView->rowAtPoint(position));
        m_contextMenu->popUp(m_outlineView->mapToGlobal(position));
    });
    updateSortButtonTitle();
    m_filter->updateFilterButtonTitle();
    if (const auto &hook = AppsListHooks::shared().createExtensionsManager)
        hook();
    AppsRemoveModeManager::shared()->addListener(self);
    m_needToSelectFirstItemIfNothingSelected = true;
    setSearchBarPresenter(std::make_shared<SearchBarViewController>());
    layoutTopBar();
}

// Registers the notification handlers through one helper. Each runs on the main queue and holds a
// weak pointer, so a notification that arrives after the controller has gone is dropped.
void AppsListVC::observe()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<AppsListVC> weak = weak_from_this();
    const auto on = [&](const QString &name, std::function<void(AppsListVC &, const platform::Notification &)> action) {
        m_observers.push_back(center.addObserver(
            name, {},
            [weak, action](const platform::Notification &notification) {
                if (const auto self = weak.lock())
                    action(*self, notification);
            },
            platform::DispatchQueue::main()));
    };
    // The unused filter affects the order only while the list is grouped by unused, so other lists
    // are left as they are.
    on(AppNotification::UnusedFilterChangedNotificationName(), [](AppsListVC &self, const platform::Notification &) {
        if (const auto list = self.currentAppList(); list && list->sortByUnused())
            self.updateSortingWithCurrentFilters(true);
    });
    on(AppNotification::SecurityStateChangedNotificationName(),
       [](AppsListVC &self, const platform::Notification &n) { self.onSecurityStateChanged(n); });
    on(AppNotification::PrepareForRescanNotificationName(), [](AppsListVC &self, const platform::Notification &) { self.prepareForRescan(); });
    on(AppNotification::ScanFinishedNotificationName(), [](AppsListVC &self, const platform::Notification &) { self.scanFinished(); });
    on(turnOnSelectedFilterAndSelectRowForFileNotificationName(),
       [](AppsListVC &self, const platform::Notification &n) { self.turnOnSelectedFilterAndSelectRowForFile(n); });
    // Ticking an item changes the order only while the list is grouped by selection. False keeps
    // the table from scrolling away from the row the user has just ticked.
    on(AppNotification::ItemSelectionChangedNotificationName(), [](AppsListVC &self, const platform::Notification &) {
        if (const auto list = self.currentAppList(); list && list->sortBySelected())
            self.updateSortingWithCurrentFilters(false);
    });
    on(CategoryActiveItemManager::pathForForceActionAvailableNotificationName(),
       [](AppsListVC &self, const platform::Notification &) { self.pathForFastActionFinded(); });
}

void AppsListVC::setSearchBarPresenter(std::shared_ptr<SearchBarPresenter> presenter)
{
    // The old bar's view is hidden only if it still sits in this container; another owner may have
    // taken it over since.
    if (m_searchBar && m_searchBar->view() && m_searchBar->view()->parent() == m_searchBarContainer)
        m_searchBar->view()->hide();
    m_searchBar = std::move(presenter);
    // The description of an empty result; the bar clears the query from the no-results page.
    m_noAppsInfo = std::make_shared<NoAppsFoundInfo>(BouncingArrow::NoExtensionsForSearchQuery, QString(), m_searchBar);
    // A null presenter is allowed. The column then has no search bar, and searchQuery() returns an
    // empty string.
    if (!m_searchBar)
        return;
    m_searchBar->setDelegate(this);
    m_searchBar->setNextKeyView(m_outlineView);
    if (QWidget *barView = m_searchBar->view()) {
        barView->setParent(m_searchBarContainer);
        barView->show();
    }
    layoutTopBar();
}

// Also false when the host has gone. The two screen tests can therefore both be false, and one
// must not be read as the opposite of the other.
bool AppsListVC::isApplicationsOnScreen() const
{
    const auto host = m_host.lock();
    return host && host->screenState() == ScreenStateApplications;
}

bool AppsListVC::isLeftoversOnScreen() const
{
    const auto host = m_host.lock();
    return host && host->screenState() == ScreenStateRemains;
}

// Each list keeps its own filter. Anything but the leftovers screen gives the filter of the
// applications.
std::int32_t AppsListVC::filterState() const
{
    return isLeftoversOnScreen() ? m_leftoverFilterState : m_appsFilterState;
}

// Does not store the value itself. It goes to the filter controller, and
// onFilterControllerChangedFilterState() is where a reported state is written to the list on
// screen.
void AppsListVC::setFilterState(std::int32_t state)
{
    m_filter->setFilterState(state);
}

// Picks the leftovers for any screen other than applications, and for applications either the real
// list or the provisional one. The result can change from call to call, so it is fetched anew and
// not kept.
std::shared_ptr<ApplicationsListProtocol> AppsListVC::currentAppList() const
{
    if (!isApplicationsOnScreen())
        return m_manager->getLeftovers();
    const AppsListPtr real = m_manager->getList();
    // The forced list is returned even if it is null, so callers that use the result directly have
    // to test it.
    if (m_forcedShowFakeList)
        return m_fakeAppsList;
    // Early in a scan the provisional list stands in for the real one: with 9 applications found
    // it is still shown, with 10 the real list takes over. Once the scan ends the count no longer
    // matters.
    if (m_manager->isScanning() && real->countOfApps() <= 9 && m_fakeAppsList)
        return m_fakeAppsList;
    return real;
}

// Reads the selection from the shared manager, which keeps applications and leftovers apart. The
// item need not have a row in the table at the moment; shownSelectedAppItem() answers that
// question.
AppsContainerPtr AppsListVC::getSelectedAppItem() const
{
    return CategoryActiveItemManager::shared().selectedItem(!isApplicationsOnScreen());
}

// Null when the table is not visible or no row is selected, even if the shared manager still holds
// a selection.
AppsContainerPtr AppsListVC::shownSelectedAppItem() const
{
    if (!m_display || !m_outlineView || !m_outlineView->isVisible())
        return nullptr;
    const int row = m_display->selectedRowIndex();
    return row < 0 ? nullptr : m_display->appItemAtRowIndex(row);
}

void AppsListVC::setSelectedAppItem(const AppsContainerPtr &item)
{
    auto &manager = CategoryActiveItemManager::shared();
    // An item goes to the category it belongs to, whichever screen is up. Null carries no
    // category, so it clears the one on screen and leaves the other alone.
    if (item) {
        if (item->isLeftover())
            manager.setRemains(item);
        else
            manager.setApplication(item);
    } else if (isApplicationsOnScreen()) {
        manager.setApplication(nullptr);
    } else {
        manager.setRemains(nullptr);
    }
    if (const auto bar = m_bottomBar.lock())
        bar->updateRemoveStatus();
}

bool AppsListVC::isAppsExists() const
{
    return !m_display->isApplicationsListEmpty() && isApplicationsOnScreen();
}

QString AppsListVC::searchQuery() const
{
    return m_searchBar ? m_searchBar->searchQuery() : QString();
}

void AppsListVC::makeSearchBarActive()
{
    if (m_searchBar)
        m_searchBar->makeSearchFieldActive();
}

QWidget *AppsListVC::searchBarForOverlay() const
{
    return m_searchBar ? m_searchBar->highlightViewForOverlay() : nullptr;
}

// The central refresh: filters and sorts again, repairs the selection, then redraws the table and
// the button's title. With show set, the table also scrolls to the selected row.
void AppsListVC::updateSortingWithCurrentFilters(bool show)
{
    // The old position has to be read before representList() replaces the presenter's rows; it is
    // needed below to find a neighbour of an item that has gone.
    const AppsContainerPtr selectedBefore = getSelectedAppItem();
    const std::int64_t index = m_contentPresenter->indexOfItem(selectedBefore);
    const QString query = searchQuery();
    m_contentPresenter->representList(currentAppList(), filterState(), query);

    // The list has items but the filter or the query hides them all, so nothing may stay selected.
    // An empty list does not come here and keeps its selection for the step below.
    if (m_contentPresenter->filteredAppsListIsEmpty() && !m_contentPresenter->appsListIsEmpty())
        setSelectedAppItem(nullptr);

    const AppsContainerPtr selected = getSelectedAppItem();
    if (selected && !m_contentPresenter->visibleAppsListTreeContains(selected)) {
        if (query.isEmpty()) {
            // During a scan the entry may have been replaced by a new object for the same
            // application. The search goes from the same domain identifier to a row near the old
            // position and then to the first row.
            if (m_manager->isScanning()) {
                AppsContainerPtr next = m_contentPresenter->findItemWithDomainIdentifier(selected->domainIdentifier());
                if (!next)
                    next = m_contentPresenter->findItemPosibleToSelectNearAtIndex(index);
                if (!next)
                    next = m_contentPresenter->firstFilteredAppItem();
                setSelectedAppItem(next);
            } else {
                // Outside a scan the item stays selected although the filter hides it. Setting it
                // again also refreshes the bottom bar.
                setSelectedAppItem(selected);
            }
        } else {
            // While searching, the selection moves to the first match, so that it belongs to the
            // results on screen.
            setSelectedAppItem(m_contentPresenter->firstFilteredAppItem());
        }
    }
    // A request to select the first row with nothing selected is read and dropped: an empty
    // selection stays empty, and the right pane shows its sentence.
    if (!getSelectedAppItem())
        m_needToSelectFirstItemIfNothingSelected = false;

    reloadAppsTable(show);
    updateSortButtonTitle();
    clearSearchAfterChangesIfNeeded();
}

// Redraws from what the presenter holds now, without filtering or sorting again. If the selected
// item has no row, the delegate is told that nothing is selected.
void AppsListVC::reloadAppsTable(bool show)
{
    m_display->showDataOfPresenter(*m_contentPresenter);
    platform::NotificationCenter::defaultCenter().post(appListReloadDataNotificationName());

    const AppsContainerPtr selected = getSelectedAppItem();
    if (selected && m_display->applicationsListContainsItem(selected)) {
        QWidget *window = m_root ? m_root->window() : nullptr;
        // Held weakly: selecting may rebuild the rows, and the control of a row with the
        // keyboard with them.
        const QPointer<QWidget> focus = QApplication::focusWidget();
        const bool searchFocused = m_searchBar && m_searchBar->isInFocus();
        if (show)
            m_display->selectAndShowItem(selected);
        else
            m_display->selectItem(selected);
        // Focus goes back only to a widget that still exists and is in this window. A search field
        // in use is left alone, so that typing is not interrupted.
        if (focus && !searchFocused && window && focus->window() == window)
            focus->setFocus();
    } else if (const auto delegate = m_delegate.lock()) {
        delegate->appsListVCSelectedAppItem(*this, nullptr, filterState(), isLeftoversOnScreen());
    }
}

bool AppsListVC::everyRowOnScreenShowsItsSize() const
{
    if (!m_outlineView || !m_outlineView->isVisible())
        return false;
    int rows = 0;
    for (const ApplicationCellView *cell : m_outlineView->findChildren<ApplicationCellView *>()) {
        // isVisible() stays true for a cell scrolled out of the viewport, so the visible region is
        // tested as well.
        if (!cell->isVisible() || cell->visibleRegion().isEmpty())
            continue;
        ++rows;
        if (!cell->sizeLabel() || cell->sizeLabel()->isHidden())
            return false;
    }
    // With no row on screen the answer is false, not true by default.
    return rows > 0;
}

void AppsListVC::refreshRowsOnScreen()
{
    if (!m_outlineView)
        return;
    for (ApplicationCellView *cell : m_outlineView->findChildren<ApplicationCellView *>())
        if (cell->isVisible() && !cell->visibleRegion().isEmpty())
            cell->refreshShownValues();
}

// Decides how soon a report reaches the table: at once for a new count during a scan, at once for
// the first report after it, at once when the last rebuild is long enough ago, and otherwise
// through one delayed refresh.
void AppsListVC::onAppsListChanged(const AppsListPtr &)
{
    // The rows on screen show what just became known (a size) on the next turn of the event
    // loop, once for a whole burst of reports; the table itself is rebuilt less often below.
    if (!std::exchange(m_rowsRefreshPending, true)) {
        // The flag is cleared before the refresh, so a report made during it queues another one.
        // The weak pointer covers a controller that goes away before its turn.
        platform::onMain([weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->m_rowsRefreshPending = false;
                self->refreshRowsOnScreen();
            }
        });
    }
    const bool scanning = m_manager->isScanning();
    const auto list = currentAppList();
    const std::int64_t count = list ? list->countOfApps() : 0;
    // A new count means new or lost rows, so the table follows without delay. If the count goes
    // from 3 to 4 it is rebuilt; further reports at 4 take the slower path below.
    if (scanning && count != m_prevAppsCount) {
        m_prevAppsCount = count;
        m_reportedWhileScanning = true;
        updateTableViewAndSendNotification(false);
        return;
    }
    // The first report after the search shows its outcome at once (the sizes it measured
    // included), not a second later with the trailing refresh.
    if (!scanning && std::exchange(m_reportedWhileScanning, false)) {
        updateTableViewAndSendNotification(true);
        return;
    }
    if (scanning)
        m_reportedWhileScanning = true;
    if (m_clock->elapsedSince(m_lastTableUpdate) > RefreshCoalescingMs) {
        updateTableViewAndSendNotification(true);
        return;
    }
    // One refresh 1.0 s after the last report of a burst. Reports come by the thousand while
    // sizes are computed: the pending run is kept and, when it comes due early, waits out the
    // rest of the second after the latest report instead of being replaced at every report.
    m_lastChangeReport = m_clock->monotonicNow();
    // Example with the table rebuilt at 0 s: a report at 0.2 s sets the timer for 1.2 s, and one
    // at 0.9 s only moves the time stamp. At 1.2 s just 0.3 s have been quiet, so the timer is set
    // again for 0.7 s and the table is rebuilt at 1.9 s.
    if (!m_pendingRefresh)
        scheduleTrailingRefresh(RefreshCoalescingMs);
}

void AppsListVC::scheduleTrailingRefresh(qint64 delayMs)
{
    const std::weak_ptr<AppsListVC> weak = weak_from_this();
    m_pendingRefresh = m_clock->scheduleTimer(delayMs, [weak] {
        // The timer's callback touches no member: it passes the work to the main queue, where the
        // rest of this state is used.
        platform::onMain([weak] {
            const auto self = weak.lock();
            if (!self)
                return;
            // Cleared before the decision, so that either the call below stores a new timer or the
            // next report is free to start one.
            self->m_pendingRefresh.reset();
            const qint64 quiet = self->m_clock->elapsedSince(self->m_lastChangeReport);
            if (quiet < RefreshCoalescingMs) {
                self->scheduleTrailingRefresh(RefreshCoalescingMs - quiet);
                return;
            }
            self->updateTableViewAndSendNotification(true);
        });
    });
}

void AppsListVC::onRemovedItem(const AppsContainerPtr &item, const AppsListPtr &)
{
    const std::shared_ptr<TrashManager> trash = TrashManager::sharedInstance();
    // Acts only for the application that is marked for uninstalling. The mark is removed with it,
    // since the bottom bar would otherwise go on offering an item that is no longer in the list.
    if (!item || trash->applicationToUninstall() != item)
        return;
    trash->setApplicationToUninstall(nullptr);
    if (const auto bar = m_bottomBar.lock())
        bar->updateRemoveStatus();
}

void AppsListVC::onRemoveListChangedForList(const AppsListPtr &)
{
    reloadAppsTable(false);
}

// Matches the progress indicator to the list. While items are still searching for dependencies it
// returns early, which also holds back the recommendations.
void AppsListVC::checkListGlobalStatus()
{
    const auto list = currentAppList();
    if (list && list->isHasAppsThatSearchDependencies()) {
        const auto &accessible = AppsListHooks::shared().isUserFolderAccessibleCachedValue;
        // An unset hook counts as access granted. Without access the indicator is not started, but
        // an indicator already running is not stopped either.
        if (!accessible || accessible())
            m_progressIndicator->startAnimation();
        return;
    }
    m_progressIndicator->stopAnimation();
    if (m_manager->getList()->countOfApps() >= 1)
        if (const auto bar = m_bottomBar.lock())
            bar->tryToShowRecommendationsAfterSomeDelay();
}

void AppsListVC::postContainerChanged()
{
    AppNotification::CreateContainerDataChangedNotification();
}

void AppsListVC::updateTableViewAndSendNotification(bool notify)
{
    checkListGlobalStatus();
    if (notify)
        postContainerChanged();
    // Stamped before the rebuild, so the pause in onAppsListChanged() is measured from its start.
    m_lastTableUpdate = m_clock->monotonicNow();
    updateSortingWithCurrentFilters(true);
    // The requested path is kept until a row with it has been found. During a scan the row may
    // come later, and each rebuild then tries again.
    if (!m_lastPathSelectedForUninstall.isEmpty() && m_display->selectAndShowItemWithDependencyPath(m_lastPathSelectedForUninstall))
        m_lastPathSelectedForUninstall.clear();
    measureRowsOnScreenFirst();
}

// Lets the sizes the user can see be computed first. It needs the rebuilt rows and so runs last in
// a table update; during a scan it does nothing.
void AppsListVC::measureRowsOnScreenFirst()
{
    if (!m_outlineView || m_manager->isScanning())
        return;
    for (const ApplicationCellView *cell : m_outlineView->findChildren<ApplicationCellView *>()) {
        if (!cell->isVisible() || cell->visibleRegion().isEmpty())
            continue;
        const AppsContainerPtr item = cell->appItem();
        const auto container = item ? item->dependenciesContainer() : nullptr;
        if (container && !container->isSizeCalculated())
            m_manager->sizeCalculation()->calculateWithHighPrioritySizeOfAppItem(item);
    }
}

void AppsListVC::updateContentWithSelectItem(const AppsContainerPtr &item)
{
    setSelectedAppItem(item);
    reloadAppsTable(false);
    updateSortButtonTitle();
}

// Goes through the general refresh, which keeps an existing selection. With nothing selected it
// clears the request flag again, so no row gets selected.
void AppsListVC::selectFirstItem()
{
    m_needToSelectFirstItemIfNothingSelected = true;
    updateSortingWithCurrentFilters(false);
}

void AppsListVC::selectAndShowAtTopApp(const AppsContainerPtr &item)
{
    // A row hidden by the filter or the query cannot be scrolled to, so both are reset first. If
    // the item is already visible they stay as the user set them.
    if (!m_contentPresenter->visibleAppsListTreeContains(item)) {
        if (filterState() != 0)
            setFilterState(0);
        if (m_searchBar)
            m_searchBar->clearSearchField();
    }
    m_display->selectAndShowAtTopItem(item);
}

// Remembers the path and lets the table update look for it. An empty path drops an earlier request
// and amounts to a plain refresh.
void AppsListVC::selectRowForAppWithPath(const QString &path)
{
    m_lastPathSelectedForUninstall = path;
    updateTableViewAndSendNotification(false);
}

void AppsListVC::pathForFastActionFinded()
{
    selectRowForAppWithPath(CategoryActiveItemManager::shared().appPathToSelect().value_or(QString()));
}

void AppsListVC::turnOnSelectedFilterAndSelectRowForFile(const platform::Notification &notification)
{
    // The selected filter would leave an empty table if nothing is selected, so in that case the
    // filter stays and the order alone is brought up to date.
    if (TrashManager::sharedInstance()->countOfSelectedItems() >= 1)
        m_filter->setFilterState(1);
    else
        updateSortingWithCurrentFilters(false);
    m_display->selectAndShowItem(entryOf(notification.userInfo.value(QStringLiteral("item"))));
}

// Writes both filter fields directly, because the filter controller would reach the list on screen
// only. The button's title has to be updated by hand for the same reason. Other filter states are
// kept.
void AppsListVC::tryToSelectAllApplicationsAfterCleaning()
{
    if (m_appsFilterState == 1)
        m_appsFilterState = 0;
    if (m_leftoverFilterState == 1)
        m_leftoverFilterState = 0;
    updateSortingWithCurrentFilters(false);
    m_filter->updateFilterButtonTitle();
}

// The two groupings exclude each other, so turning one on turns the other off.
void AppsListVC::groupByUnusedApps()
{
    if (const auto list = currentAppList()) {
        list->setSortByUnused(true);
        list->setSortBySelected(false);
    }
    refreshAfterSortChange(true);
}

// Removes both groupings and the filter; the display sort type stays as it was.
void AppsListVC::resetFiltersAndSelectSortOption()
{
    if (const auto list = currentAppList()) {
        list->setSortByUnused(false);
        list->setSortBySelected(false);
    }
    setFilterState(0);
}

void AppsListVC::refreshAfterSortChange(bool show)
{
    m_needToSelectFirstItemIfNothingSelected = true;
    updateSortingWithCurrentFilters(show);
}

void AppsListVC::expertModeStateChanged()
{
    // While the flag is set isExpertModeOn() answers false, so anything that asks during the
    // switch sees the mode as off, whichever way it is going.
    m_isModeChanging = true;
    const auto manager = AppsRemoveModeManager::shared();
    manager->setIsExpertModeTurnOn(!manager->isExpertModeTurnOn());
    m_isModeChanging = false;
}

bool AppsListVC::isExpertModeOn() const
{
    return !m_isModeChanging && AppsRemoveModeManager::shared()->isExpertModeTurnOn();
}

// When expert mode ends, a filter or grouping that is still on is reset, since the menu items to
// turn the selected ones off are disabled for applications without it. Otherwise it is enough to
// show or hide the check boxes.
void AppsListVC::appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager)
{
    const auto list = currentAppList();
    const bool sorted = list && (list->sortBySelected() || list->sortByUnused());
    if (!manager.isExpertModeTurnOn() && (filterState() != 0 || sorted))
        resetFiltersAndSelectSortOption();
    else
        m_display->updateCheckboxesVisabilityStateAnimated(true);
    if (auto *expertSwitch = m_expertModeContainer->findChild<QCheckBox *>())
        expertSwitch->setChecked(manager.isExpertModeTurnOn());
    if (!getSelectedAppItem())
        selectFirstItem();
}

void AppsListVC::expandAllGroups()
{
    if (!isApplicationsOnScreen())
        return;
    // The expanded state is kept on the items, and entries without children are skipped. The rows
    // follow with the reload below.
    m_display->iterateAppsListItemsWithBlock([](const AppsListItemPtr &item, bool *) {
        if (item->displayCountOfChildren() > 0)
            item->setIsExpanded(true);
    });
    m_display->reloadData();
}

void AppsListVC::collapseAllGroups()
{
    if (!isApplicationsOnScreen())
        return;
    m_display->iterateAppsListItemsWithBlock([](const AppsListItemPtr &item, bool *) {
        if (item->displayCountOfChildren() > 0)
            item->setIsExpanded(false);
    });
    m_display->reloadData();
}

QString AppsListVC::searchQueryRestoreKey() const
{
    return isLeftoversOnScreen() ? QStringLiteral("SearchState_LeftOvers") : QStringLiteral("SearchState_Applications");
}

// Has to run while the host still names the screen being left: both the search key and the slot
// for the scroll position are chosen from it.
void AppsListVC::willHide()
{
    if (m_searchBar)
        m_searchBar->saveStateWithKey(searchQueryRestoreKey());
    saveScrollPosition();
}

void AppsListVC::saveScrollPosition()
{
    const double y = m_scrollArea->verticalScrollBar()->value();
    if (isApplicationsOnScreen())
        m_contentOffsetAppItemNormal = y;
    else
        m_contentOffsetAppItemLeftover = y;
}

// With an item selected the refresh has already scrolled to it, and the old offset would move it
// out of sight.
void AppsListVC::restoreScrollPositionIfNoSelected()
{
    if (getSelectedAppItem())
        return;
    m_scrollArea->verticalScrollBar()->setValue(int(isApplicationsOnScreen() ? m_contentOffsetAppItemNormal : m_contentOffsetAppItemLeftover));
}

// Expects the host to name the new screen already. The query is restored before the refresh, which
// filters by it, and the scroll position after it, when the rows are in place.
void AppsListVC::didShow()
{
    const bool remains = isLeftoversOnScreen();
    updateSearchBarAreaState();
    m_expertModeContainer->setHidden(remains);
    layoutTopBar();
    if (m_searchBar)
        m_searchBar->restoreStateWithKey(searchQueryRestoreKey());
    if (const auto &hook = AppsListHooks::shared().setLeftoversTabActive)
        hook(remains);
    if (remains)
        platform::NotificationCenter::defaultCenter().post(AppNotification::HideRecommendationWithTypeNotificationName(), {},
                                                           {{QStringLiteral("type"), 2}});
    const bool selected = getSelectedAppItem() != nullptr;
    // Applications without a selection are refreshed through selectFirstItem(), unless that was
    // waived for this one time. The other cases are refreshed below, so the table is not built
    // twice.
    if (isApplicationsOnScreen() && !selected) {
        if (!m_ignoreSelectFirstItem)
            selectFirstItem();
    }
    m_ignoreSelectFirstItem = false;
    if (remains || selected) {
        if (remains)
            m_needToSelectFirstItemIfNothingSelected = true;
        updateSortingWithCurrentFilters(true);
    }
    m_filter->updateFilterButtonTitle();
    restoreScrollPositionIfNoSelected();
    // The menu depends on the kind of list, so each change of screen builds it anew.
    if (isApplicationsOnScreen() || remains)
        m_sortMenu->updateForListType(remains ? SortMenuListType::remains : SortMenuListType::applications);
    updateSortButtonTitle();
}

void AppsListVC::prepareForRescan()
{
    // Zeroed so that the first application of the new scan counts as a change and reaches the
    // table at once.
    m_prevAppsCount = 0;
    m_prevSearchQuery.reset();
    if (const auto host = m_host.lock())
        host->onScanStarted();
    deselectAllItems();
}

// The host hears of the end first, then the table shows the final state and the container
// notification goes out. The offer to move the program comes last.
void AppsListVC::scanFinished()
{
    if (const auto host = m_host.lock())
        host->onScanFinished();
    updateTableViewAndSendNotification(true);
    performSequenceActionsOnScanFinished();
}

void AppsListVC::performSequenceActionsOnScanFinished()
{
    // The offer to move the program, only while the list is in a window of its own.
    if (!m_root || m_root->isWindow())
        return;
    if (const auto &offer = AppsListHooks::shared().offerMoveToApplications)
        offer(m_root->window());
}

void AppsListVC::updateFakeList()
{
    showFakeList(FakeAppsList::make(m_manager->getList(), *m_lightScanner));
}

// Several calls in one turn of the event loop lead to a single update on the next.
void AppsListVC::scheduleFakeListUpdate()
{
    if (m_fakeListUpdatePending)
        return;
    m_fakeListUpdatePending = true;
    platform::onMain([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->m_fakeListUpdatePending = false;
        self->updateFakeList();
    });
}

void AppsListVC::showFakeList(std::shared_ptr<FakeAppsList> fake)
{
    m_fakeAppsList = std::move(fake);
    updateSortingWithCurrentFilters(false);
    if (const auto delegate = m_delegate.lock())
        delegate->appListVCOnLightScanFound(*this, m_fakeAppsList ? m_fakeAppsList->countOfApps() : 0);
}

void AppsListVC::onOutlineViewSelectionIsChanging()
{
    selectRowAtIndex(m_display->selectedRowIndex());
}

// Stores the selection from the table's data first, so it is right even when selectRowAtIndex()
// finds no cell for the row and returns early.
void AppsListVC::onOutlineViewSelectionDidChange()
{
    const int row = m_display->selectedRowIndex();
    const AppsContainerPtr item = m_display->appItemAtRowIndex(row);
    setSelectedAppItem(item);
    if (const auto delegate = m_delegate.lock())
        delegate->appsListVCSelectedAppItem(*this, item, filterState(), isLeftoversOnScreen());
    selectRowAtIndex(row);
    if (const auto bar = m_bottomBar.lock())
        bar->updateRemoveStatus();
}

void AppsListVC::selectRowAtIndex(int row)
{
    auto &center = platform::NotificationCenter::defaultCenter();
    // No row: the selection, the one-click uninstall target and the listeners' view of it are
    // cleared together.
    if (row < 0) {
        setSelectedAppItem(nullptr);
        ApplicationCellView::setOneClickUninstallAppItem(nullptr);
        center.post(appItemSelectionDidChangedNotificationName());
        return;
    }
    auto *cell = qobject_cast<ApplicationCellView *>(m_outlineView->viewAtColumn(0, row, false));
    if (!cell)
        return;
    setSelectedAppItem(cell->appItem());
    cell->onSelectedAppItemDidChanged();
    cell->wasSelected();
    // Cast to QObject so that the variant holds that pointer type; a receiver reads it as QObject
    // and casts back to the cell.
    center.post(appItemSelectionDidChangedNotificationName(), QVariant::fromValue(static_cast<QObject *>(cell)));
}

void AppsListVC::didClickOnEmptyArea()
{
    if (const auto delegate = m_delegate.lock())
        delegate->appsListVCFiltersWasChanged(*this);
}

SORT_TYPE AppsListVC::currentSortTypeForSortMenu() const
{
    const auto list = currentAppList();
    // Without a list the type is -1, which has no title, so the menu checks no sort and the
    // button's label stays empty.
    return list ? list->displaySortType() : -1;
}

void AppsListVC::onSortMenuControllerChangedSortType(SORT_TYPE sort)
{
    if (const auto list = currentAppList())
        list->setDisplaySortType(sort);
    refreshAfterSortChange(true);
}

void AppsListVC::onSortMenuControllerChangedFilterState(std::int32_t state)
{
    setFilterState(state);
    if (isApplicationsOnScreen())
        if (const auto delegate = m_delegate.lock())
            delegate->appsListVCFiltersWasChanged(*this);
}

// Flips this grouping and always ends the other, so at most one is on afterwards.
void AppsListVC::onSortMenuControllerChangedSortByUnusedState()
{
    if (const auto list = currentAppList()) {
        list->setSortByUnused(!list->sortByUnused());
        list->setSortBySelected(false);
    }
    refreshAfterSortChange(true);
}

bool AppsListVC::appsListSortControllerGetSortByUnusedState() const
{
    const auto list = currentAppList();
    return list && list->sortByUnused();
}

void AppsListVC::onSortMenuControllerChangedSortBySelectedState()
{
    if (const auto list = currentAppList()) {
        list->setSortBySelected(!list->sortBySelected());
        list->setSortByUnused(false);
    }
    refreshAfterSortChange(true);
}

bool AppsListVC::appsListSortControllerGetSortBySelectedState() const
{
    const auto list = currentAppList();
    return list && list->sortBySelected();
}

// New items are counted for leftovers alone, so the Newest item and its separator stay hidden in
// the applications menu.
bool AppsListVC::canSortByNewest() const
{
    return isLeftoversOnScreen() && m_manager->getLeftovers()->countOfNewestItems() >= 1;
}

void AppsListVC::onFilterControllerChangedFilterState(std::int32_t state)
{
    // Stored for the list on screen; the other list keeps its own filter for when it is shown
    // again.
    if (isLeftoversOnScreen())
        m_leftoverFilterState = state;
    else
        m_appsFilterState = state;
    refreshAfterSortChange(true);
}

void AppsListVC::onSecurityStateChanged(const platform::Notification &notification)
{
    const auto list = currentAppList();
    const SORT_TYPE sort = list ? list->displaySortType() : -1;
    // A changed security state moves rows only when the list is sorted by verification, so other
    // orders skip the work.
    if (sort != DisplaySort::verifiedFirst && sort != DisplaySort::notVerifiedFirst)
        return;
    const auto item = entryOf(notification.userInfo.value(AppNotification::AppItemKey()));
    const auto info = item ? item->displayInfo() : nullptr;
    // Resorts for states that count as insecure, and scrolls only if the changed item is the
    // selected one, so a background check does not move the table.
    if (info && AppSecurityStateObjC::isInsecureFor(std::int64_t(info->securityState())))
        updateSortingWithCurrentFilters(item == getSelectedAppItem());
}

void AppsListVC::updateSortButtonTitle()
{
    if (m_sortMenu)
        m_sortMenu->updateSortButtonTitle();
    // A new title changes the width of the button, and the indicator and the search bar are placed
    // from its right edge.
    layoutTopBar();
}

void AppsListVC::makeFirstResponder()
{
    // With no rows to move through, the keyboard focus stays where it is.
    if (m_contentPresenter->appsListIsEmpty() || m_contentPresenter->filteredAppsListIsEmpty())
        return;
    m_outlineView->setFocus();
    if (m_outlineView->selectedRow() < 0)
        m_display->selectItem(m_contentPresenter->firstFilteredAppItem());
}

// False when the host has gone or has no selection manager.
bool AppsListVC::nextActionIsDeselectForContainer(const AppsContainerPtr &item) const
{
    const auto host = m_host.lock();
    const auto manager = host ? host->concurrentSelectionAlertManager() : nullptr;
    return manager && manager->nextActionIsDeselectForContainer(item);
}

AppsListOutlineView *AppsListVC::viewWithAppsList() const
{
    return m_outlineView;
}

const AppsListContentPresenter &AppsListVC::contentPresenter() const
{
    return *m_contentPresenter;
}

PGProgressIndicator *AppsListVC::progressIndicator() const
{
    return m_progressIndicator;
}

QWidget *AppsListVC::getAppsTableForOverlay() const
{
    return m_outlineView;
}

AppsListOutlineView *AppsListVC::getOutlineViewForContextMenu()
{
    return m_outlineView;
}

} // namespace purgo
