// The startup-programs screen: rows and reloads, search clearing, user against programmatic
// selection, the bottom bar, the context menu, the login-item popover, the cells and the details
// pane, grabbed in their states.
#include "engine/extensions/startup/StartupItemController.h"

#include "screens/extensions/screens/StartupItemCells.h"
#include "screens/extensions/screens/StartupItemDetailsViewController.h"
#include "screens/extensions/screens/StartupItemsViewController.h"

#include "screens/pane-header/HeaderWithContactUsAndNews.h"
#include "screens/details-rightpane/DependenciesEmptySelectionStateViewController.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"

#include "screens/details-info/InformationTable.h"
#include "screens/main-window-search/SearchBarViewController.h"
#include "engine/texts/StartupItemsLocalizable.h"
#include "toolkit/ui-kit/controls/Switch.h"
#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "screens/main-window-controls/SegmentController.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/model/UserExtSkipList.h"
#include "screens/extensions/LoginItemPopover.h"
#include "screens/extensions/screens/tests/FakeStartupItemController.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "screens/extensions/screens/tests/ScreenTestSupport.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "foundation/base/LocalizationManager.h"
#include "tests/common/TestSupport.h"
#include <QtCore/QTemporaryDir>
#include "toolkit/common-controls/TextField.h"
#include "tests/common/DarkPictureColors.h"
#include "platform/Clock.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace purgo::test {
namespace {

using extensions::StartupItemsExtGroupItemKind;

/// A startup item of a chosen kind with a file of its own.
class KindItem final : public extensions::GenericExtItem
{
public:
    // The kind is fixed at construction and returned as it is, so a test can place a program under
    // any header without laying out files that a scan would classify that way.
    KindItem(const extensions::GenericExtGroupPtr &group, StartupItemsExtGroupItemKind kind) : GenericExtItem(group), m_kind(kind) {}
    StartupItemsExtGroupItemKind getGroupKind() const override { return m_kind; }

private:
    StartupItemsExtGroupItemKind m_kind;
};

// Drives the real screen over a real group but with fake controllers, whose public fields a test
// sets to put a program into a state. Programs come in through add, makeScreen builds the screen
// over them, and rowOf, rowTexts and typeSearch read or steer it. Changing a field announces
// nothing by itself: a test calls notify, updates the view, or reads a value that is asked for
// afresh.
class StartupScreenTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        m_group = extensions::GenericExtGroup::create(extensions::ExtGroupStartupItems, std::nullopt);
        // The group starts with the default condition, which lists without a search text. Tests
        // that reuse the group for several cases set a new one after clearing it, so no earlier
        // query carries over.
        m_group->setSearchQuery(std::make_shared<extensions::ExtensionDefaultFilterCondition>());
    }
    void TearDown() override
    {
        // The screen is released before the window, because its column view is a child widget of
        // that window.
        m_screen.reset();
        m_window.reset();
        ScreenFixture::TearDown();
    }

    /// A program of the group, not added yet, and its controller.
    std::shared_ptr<FakeStartupItemController> program(const QString &name, StartupItemsExtGroupItemKind kind = StartupItemsExtGroupItemKind::launchAgent)
    {
        // The item knows its group from the start but is not in it yet; that lets a test prepare
        // programs first and add them later, even from another thread.
        auto item = std::make_shared<KindItem>(m_group, kind);
        item->setName(name);
        item->setExecutablePath(existingFile(name));
        item->setCanBeDisabled(true);
        item->setIsEnabled(true);
        auto controller = std::make_shared<FakeStartupItemController>(item);
        controller->kindValue = kind;
        // The key is a raw pointer. It stays valid because the stored controller keeps the item
        // alive.
        m_controllers[item.get()] = controller;
        return controller;
    }
    // The controller is registered before the item enters the group, so a screen that reacts to
    // the addition already finds it.
    std::shared_ptr<FakeStartupItemController> add(const QString &name, StartupItemsExtGroupItemKind kind = StartupItemsExtGroupItemKind::launchAgent)
    {
        auto controller = program(name, kind);
        m_group->addItem(controller->innerObject());
        return controller;
    }

    // Builds the screen in a window of its own and applies the filter once, so rows exist on
    // return. Programs added later appear after another applyFilter or when the group's change is
    // handled.
    void makeScreen()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(420, 640);
        m_screen = StartupItemsViewController::make(
            m_host, m_host, [this] { return m_group; },
            [this](const extensions::GenericExtItemPtr &item) -> extensions::StartupItemControllerPtr {
                // An item without a registered controller yields null. The skipped programs of the
                // empty-state tests are made that way, directly and without program().
                const auto found = m_controllers.find(item.get());
                return found == m_controllers.end() ? nullptr : found->second;
            });
        m_screen->columnView()->setParent(m_window.get());
        m_screen->columnView()->setGeometry(0, 0, 420, 640);
        m_window->show();
        m_screen->applyFilter(true);
        processEvents();
    }

    // The index counts header rows too, so it can be passed to the table as it is. A program that
    // is not listed gives -1.
    int rowOf(const std::shared_ptr<FakeStartupItemController> &controller) const
    {
        const auto &items = m_screen->items();
        for (size_t row = 0; row < items.size(); ++row)
            if (!items[row].isHeader() && items[row].controller->innerObject() == controller->innerObject())
                return int(row);
        return -1;
    }
    // A header is marked with "#", so one list comparison covers grouping, order and names
    // together.
    QStringList rowTexts() const
    {
        QStringList out;
        for (const auto &row : m_screen->items())
            out.append(row.isHeader() ? QStringLiteral("#") + *row.header : row.controller->name());
        return out;
    }
    // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand to
    // make the screen see a user's edit.
    void typeSearch(const QString &text)
    {
        QLineEdit *field = m_screen->searchVC()->searchTextField();
        field->setText(text);
        emit field->textEdited(text);
        processEvents();
    }

    extensions::GenericExtGroupPtr m_group;
    // Clearing the group does not empty this map; it is emptied separately where a test needs a
    // fresh start.
    std::unordered_map<const extensions::GenericExtItem *, std::shared_ptr<FakeStartupItemController>> m_controllers;
    std::shared_ptr<RecordingHost> m_host = std::make_shared<RecordingHost>();
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<StartupItemsViewController> m_screen;
};

// Reloads and new controllers are counted, because a needless rebuild would leave the visible
// texts the same and go unnoticed in a comparison of rows.
TEST_F(StartupScreenTest, RowsFollowTheGroupAndAnUnchangedListReloadsNothing)
{
    add(QStringLiteral("Agent B"));
    add(QStringLiteral("Agent A"));
    add(QStringLiteral("Session"), StartupItemsExtGroupItemKind::userLoginItem);
    // Sorting by kind is what brings the headers in. The agents were added as B, A and come out as
    // A, B beneath theirs.
    m_group->setSortType(extensions::ExtSortKind);
    makeScreen();
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("#Launch Agents"), QStringLiteral("Agent A"), QStringLiteral("Agent B"),
                                       QStringLiteral("#User Login Items"), QStringLiteral("Session")}));
    EXPECT_EQ(m_screen->tableView()->numberOfRows(), 5);
    EXPECT_FALSE(m_screen->shouldSelectRow(*m_screen->tableView(), 0)) << "headers cannot be selected";
    // Rows 0 and 1 are a header and a program, the two heights the table has to tell apart.
    EXPECT_EQ(m_screen->heightOfRow(*m_screen->tableView(), 0), 33.0);
    EXPECT_EQ(m_screen->heightOfRow(*m_screen->tableView(), 1), 64.0);

    // Building the screen has already raised both counters, so the test compares with these values
    // and not with zero.
    const int reloads = m_screen->reloadCount();
    const int made = m_screen->controllersMade();
    for (int i = 0; i < 5; ++i)
        m_screen->applyFilter(true); // as after group changes that change no visible row
    EXPECT_EQ(m_screen->reloadCount(), reloads) << "identical rows: no reload";
    EXPECT_EQ(m_screen->controllersMade(), made) << "and no new controllers";

    add(QStringLiteral("Agent C"));
    m_screen->applyFilter(true);
    EXPECT_EQ(m_screen->reloadCount(), reloads + 1);
    // The controllers of the three known programs are reused, so a fourth program costs one new
    // controller although the list reloads once.
    EXPECT_EQ(m_screen->controllersMade(), made + 1) << "only the new program gets a controller";
}

// The login-items scan adds programs on a pool thread, and every program it adds makes the screen
// filter again on the main thread while the scan goes on reading the group's filter.
TEST_F(StartupScreenTest, AScanAddingProgramsWhileTheScreenFiltersAgainListsEveryMatch)
{
    add(QStringLiteral("Agent 0"));
    makeScreen();
    typeSearch(QStringLiteral("agent"));
    // The programs and their controllers are made here on the main thread, because m_controllers
    // has no lock. The scan thread does nothing but hand finished items to the group.
    std::vector<extensions::GenericExtItemPtr> found;
    // Of the numbers 1 to 60, the 20 multiples of three become daemons that the search must leave
    // out; the other 40 are agents and match.
    for (int i = 1; i <= 60; ++i)
        found.push_back(program((i % 3 ? QStringLiteral("Agent %1") : QStringLiteral("Daemon %1")).arg(i))->innerObject());

    // Atomic, since the scan thread writes it while the main thread polls it.
    std::atomic<bool> done{false};
    std::thread scan([&] {
        for (const auto &item : found)
            m_group->addItem(item);
        done = true;
    });
    while (!done) {
        // Filtering here overlaps with the additions on the other thread, and processing events
        // lets the changes they announce trigger further filtering.
        m_screen->applyFilter(false);
        QCoreApplication::processEvents(); // and again for each program added
    }
    // Joining comes first, so nothing is added any more. Then the announcements still queued are
    // handled, and one last filter settles the list before it is counted.
    scan.join();
    processEvents();
    m_screen->applyFilter(true);

    int listed = 0;
    for (const auto &row : m_screen->items())
        if (!row.isHeader()) {
            ++listed;
            EXPECT_TRUE(row.controller->name().startsWith(QStringLiteral("Agent"))) << row.controller->name().toStdString();
        }
    EXPECT_EQ(listed, 41) << "Agent 0 and the 40 agents the scan found";
    // The group's count is checked as well, so the screen and its model agree about the matches.
    EXPECT_EQ(m_group->filteredItemsCount(), 41);
}

// Two ways to an empty list are told apart. Typing a query that matches nothing keeps the query
// and reports no result; losing the last match while the query stays the same clears it and brings
// the other programs back.
TEST_F(StartupScreenTest, RemovingTheLastMatchOfAnUnchangedSearchClearsTheSearch)
{
    const auto keep = add(QStringLiteral("Keeper"));
    const auto gone = add(QStringLiteral("Zapper"));
    makeScreen();
    typeSearch(QStringLiteral("zap"));
    ASSERT_EQ(rowTexts(), QStringList{QStringLiteral("Zapper")});
    EXPECT_FALSE(m_screen->hasntResultsForNonEmptySearchQuery());

    typeSearch(QStringLiteral("nothing like it"));
    EXPECT_TRUE(rowTexts().isEmpty());
    EXPECT_TRUE(m_screen->hasntResultsForNonEmptySearchQuery()) << "a search with no result";

    // The search is typed again so that it has a match, and the query then stays untouched while
    // the program goes. That is the condition for clearing it.
    typeSearch(QStringLiteral("zap"));
    m_group->removeItem(gone->innerObject());
    m_screen->applyFilter(true);
    processEvents();
    EXPECT_TRUE(m_screen->searchVC()->searchQuery().isEmpty()) << "the search is cleared";
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("Keeper")}));
    static_cast<void>(keep);
}

// Selecting through the table's method and selecting with a click both reach the host, but only
// the click counts as the user's choice. It alone sets the shared active item and takes the New
// mark away.
TEST_F(StartupScreenTest, AUserSelectionSetsTheActiveItemAndClearsNewAProgrammaticOneDoesNot)
{
    const auto first = add(QStringLiteral("Alpha"));
    const auto second = add(QStringLiteral("Beta"));
    second->isNewValue = true;
    makeScreen();

    m_screen->tableView()->selectRow(rowOf(first)); // programmatic
    EXPECT_EQ(CategoryActiveItemManager::shared().startupItem(), nullptr);
    ASSERT_FALSE(m_host->selected.empty());
    EXPECT_EQ(m_host->selected.back(), first->innerObject()) << "the delegate hears it all the same";

    const QRectF rect = m_screen->tableView()->rectOfRow(rowOf(second));
    // The event goes to the table widget itself, so the selection takes the same path as a real
    // click.
    QTest::mouseClick(m_screen->tableView(), Qt::LeftButton, {}, rect.center().toPoint());
    processEvents();
    EXPECT_EQ(CategoryActiveItemManager::shared().startupItem(), second->innerObject());
    EXPECT_FALSE(second->isNewValue) << "a user selection clears the New mark";
    EXPECT_EQ(m_host->selected.back(), second->innerObject());

    // A rebuild keeps the selection by identity.
    add(QStringLiteral("Aardvark"));
    // By name, Aardvark comes before both programs, so a selection kept by row number could land
    // on the wrong one. The selected item is compared for that reason.
    m_screen->applyFilter(true);
    EXPECT_EQ(m_screen->selectedItem()->innerObject(), second->innerObject());
}

// The button has two outcomes. A program that can be switched gets a switch request on its
// controller, and one that cannot is passed to the host for removal without being switched.
TEST_F(StartupScreenTest, TheBottomBarSwitchesOrAsksForRemoval)
{
    const auto agent = add(QStringLiteral("Agent"));
    const auto fixedItem = add(QStringLiteral("Fixed"));
    // The item itself says that it can be disabled; the screen goes by the controller, so this
    // field decides.
    fixedItem->canBeDisabledValue = false;
    makeScreen();
    EXPECT_EQ(m_screen->actionTitle(), QStringLiteral("Disable")) << "nothing selected, all programs";
    EXPECT_FALSE(m_screen->isActionEnabled());

    m_screen->tableView()->selectRow(rowOf(agent));
    EXPECT_EQ(m_screen->actionTitle(), QStringLiteral("Disable"));
    EXPECT_TRUE(m_screen->isActionEnabled());
    EXPECT_EQ(m_screen->bottomBarBottomAnalyticsIdentifier(), 3);
    m_screen->performBottomBarAction();
    // The recorded value is the requested state, so false stands for switching off. The fake
    // applies it at once, which is why the title already reads "Enable" below.
    EXPECT_EQ(agent->switchRequests, QList<bool>{false});
    EXPECT_EQ(m_screen->actionTitle(), QStringLiteral("Enable"));

    // No notification follows this change, so the expectation shows that isActionEnabled asks the
    // controller at the time of the call.
    agent->broken = true;
    EXPECT_FALSE(m_screen->isActionEnabled()) << "a broken item disables the button";

    m_screen->tableView()->selectRow(rowOf(fixedItem));
    EXPECT_EQ(m_screen->actionTitle(), QStringLiteral("Remove"));
    m_screen->performBottomBarAction();
    ASSERT_EQ(m_host->removals.size(), 1u);
    EXPECT_EQ(m_host->removals[0], fixedItem->innerObject());
    EXPECT_TRUE(fixedItem->switchRequests.isEmpty());
    EXPECT_EQ(StartupItemsViewController::possibleActionTitles().size(), 3);
}

TEST_F(StartupScreenTest, TheContextMenuSelectsItsRowAndTheSkipListMovesTheSelection)
{
    add(QStringLiteral("Agent A"));
    const auto middle = add(QStringLiteral("Agent B"));
    const auto last = add(QStringLiteral("Agent C"));
    m_group->setSortType(extensions::ExtSortKind);
    makeScreen();
    // One header and three programs: the agents take rows 1 to 3, and row 0 serves as the header
    // case.
    ASSERT_EQ(m_screen->items().size(), 4u);

    // On a header the menu has to be left empty; entries from an earlier row would act on the
    // wrong program.
    m_screen->menuNeedsUpdate(0);
    EXPECT_TRUE(m_screen->tableMenu()->actions().isEmpty()) << "no menu on a header";

    const int row = rowOf(middle);
    m_screen->menuNeedsUpdate(row);
    EXPECT_EQ(m_screen->tableView()->selectedRow(), row) << "right click selects the row";
    auto &menu = *m_screen->menuController();
    ASSERT_NE(menu.entry(QStringLiteral("enable")), nullptr);
    EXPECT_EQ(menu.entry(QStringLiteral("enable"))->text(), QStringLiteral("Disable"));
    EXPECT_EQ(menu.entry(QStringLiteral("select")), nullptr) << "no selection entry on this screen";
    EXPECT_EQ(menu.entry(QStringLiteral("manage")), nullptr);
    menu.update();
    EXPECT_TRUE(menu.entry(QStringLiteral("enable"))->isEnabled());
    // The menu does not follow the controller by itself, so update is called after the change.
    // Only the switching entry goes off, while revealing the file stays possible during a switch.
    middle->loading = true;
    menu.update();
    EXPECT_FALSE(menu.entry(QStringLiteral("enable"))->isEnabled()) << "busy: the switching entries are off";
    EXPECT_TRUE(menu.entry(QStringLiteral("reveal"))->isEnabled());
    middle->loading = false;

    // Skipping is recorded by the fixture and the row stays listed, as the later rowOf(middle)
    // needs. What is tested is where the selection goes: from row 2 down to row 3, and from row 3,
    // which has nothing below it, back up to row 2.
    menu.entry(QStringLiteral("skip"))->trigger();
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(m_screen->tableView()->selectedRow(), rowOf(last)) << "the next program below";

    m_screen->menuNeedsUpdate(rowOf(last));
    m_screen->menuController()->entry(QStringLiteral("skip"))->trigger();
    EXPECT_EQ(m_screen->tableView()->selectedRow(), row) << "the last one moves up";

    m_screen->menuNeedsUpdate(rowOf(middle));
    m_screen->menuController()->entry(QStringLiteral("enable"))->trigger();
    EXPECT_EQ(middle->switchRequests, QList<bool>{false});
}

// The popover needs four things at once: an application login item, system version 13 or later, a
// switch that took effect, and a change made by the user here. The table starts from cases that
// meet them all and then breaks one at a time.
TEST_F(StartupScreenTest, ThePopoverFollowsAUserSwitchOfAnApplicationLoginItemOnThirteen)
{
    struct Row
    {
        const char *name;
        const char *version;
        StartupItemsExtGroupItemKind kind;
        bool takesEffect;
        bool popover;
        // True unless a row says otherwise, so only the last row has to spell it out.
        bool byUser = true;
    };
    const std::vector<Row> rows{
        {"application login item on 14", "14.2", StartupItemsExtGroupItemKind::applicationLoginItem, true, true},
        {"on 13 as well", "13.0", StartupItemsExtGroupItemKind::applicationLoginItem, true, true},
        {"on 12 never", "12.7", StartupItemsExtGroupItemKind::applicationLoginItem, true, false},
        {"a launch agent never", "14.2", StartupItemsExtGroupItemKind::launchAgent, true, false},
        {"a session login item never", "14.2", StartupItemsExtGroupItemKind::userLoginItem, true, false},
        {"a switch that failed", "14.2", StartupItemsExtGroupItemKind::applicationLoginItem, false, false},
        {"a change the user did not make here", "14.2", StartupItemsExtGroupItemKind::applicationLoginItem, true, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        setSystemVersion(QString::fromUtf8(row.version));
        // Window, screen and program are new for each row, but the group is shared, so its content
        // and condition are reset first.
        m_group->clearContent();
        m_group->setSearchQuery(std::make_shared<extensions::ExtensionDefaultFilterCondition>());
        const auto item = add(QStringLiteral("Helper"), row.kind);
        // With the switch deferred, the fake records the request and leaves its state alone. The
        // test then plays the outcome itself, which makes a failed switch possible.
        item->deferSwitch = true;
        makeScreen();
        m_screen->tableView()->selectRow(rowOf(item));
        m_screen->performBottomBarAction();
        // For the failed switch nothing is changed, yet the notification below is still sent, so
        // the screen has to compare states and not merely react to being told.
        if (row.takesEffect) {
            item->enabledValue = false;
            item->changedByUser = row.byUser;
        }
        item->notify();
        processEvents();
        EXPECT_EQ(m_screen->popover() != nullptr, row.popover);
        if (m_screen->popover()) {
            // The program was on and has just been switched off, so the popover must speak of the
            // new state.
            EXPECT_FALSE(m_screen->popover()->content()->isItemWasEnabled());
            m_screen->popover()->close();
        }
    }
}

TEST_F(StartupScreenTest, EmptyStatesNameTheFilterAndTheSkipList)
{
    makeScreen();
    // With no program in the group the pane explains why it is empty; as soon as one is listed it
    // asks for a selection instead.
    EXPECT_TRUE(m_screen->shouldDescribeReasonOfBeingEmpty());
    EXPECT_EQ(m_screen->buildRightPanelDescriptionLabel().value_or(QString()),
              StartupItemsLocalizable::emptySelectionText(0, 0, false, false, true));
    add(QStringLiteral("Agent"));
    m_screen->applyFilter(true);
    EXPECT_EQ(m_screen->buildRightPanelDescriptionLabel().value_or(QString()), StartupItemsLocalizable::selectStarttupItemFromList());
}

TEST_F(StartupScreenTest, EmptyStateTextsByFilterSkipListAndSystem)
{
    const QString found = QStringLiteral("No startup programs were found.");
    const QString active = QStringLiteral("No active startup programs");
    const QString disabled = QStringLiteral("No disabled startup programs");
    const QString preferences = QStringLiteral(". Check the Skip List in the app preferences to show skipped items.");
    const QString settings = QStringLiteral(". Check the Skip List in the app settings to show skipped items.");
    // The hint begins with its own full stop. "No startup programs were found." would give two in
    // a row, so the last one is cut off; the texts for active and disabled have none and are
    // joined as they are.
    const auto chopped = [](const QString &text) { return text.endsWith(QLatin1Char('.')) ? text.chopped(1) : text; };
    struct Row
    {
        const char *version;
        // As the expected texts show, 0 stands for all programs, 1 for the active and 2 for the
        // disabled ones.
        int segment;
        bool skipped;
        bool listed; // an enabled program is listed as well
        QString text;
    };
    // The hint appears only with a skipped program. It says "preferences" on 12.7 and "settings"
    // on 13.1. In the row with segment 2 and a listed program, that program is enabled, so the
    // filter hides it and the text is the one for no disabled programs.
    const std::vector<Row> rows{
        {"12.7", 0, false, false, found},
        {"12.7", 0, true, false, chopped(found) + preferences},
        {"13.1", 0, true, false, chopped(found) + settings},
        {"13.1", 0, false, false, found},
        {"12.7", 1, false, false, active},
        {"12.7", 1, true, false, active + preferences},
        {"13.1", 1, true, false, active + settings},
        {"13.1", 2, false, true, disabled},
        {"12.7", 2, true, true, disabled + preferences},
        {"13.1", 2, true, false, disabled + settings},
        // Listed programs beside skipped ones still point at the Skip List.
        {"13.1", 0, true, true, chopped(found) + settings},
        {"13.1", 0, false, true, QStringLiteral("Select a program on the left to preview and control automatic startup.")},
    };
    // The skip list is a service shared by the process, so the one found here is put back after
    // the loop.
    const auto previous = extensions::ExtModelServices::userSkipList();
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 segment %2 skipped %3 listed %4")
                         .arg(QString::fromUtf8(row.version))
                         .arg(row.segment)
                         .arg(row.skipped)
                         .arg(row.listed)
                         .toStdString());
        setSystemVersion(QString::fromUtf8(row.version));
        const auto list = std::make_shared<extensions::UserExtSkipList>();
        extensions::ExtModelServices::setUserSkipList(list);
        m_group->clearContent();
        m_group->setSearchQuery(std::make_shared<extensions::ExtensionDefaultFilterCondition>());
        if (row.skipped) {
            // The program goes into the skip list and into the group: the first hides it, the
            // second lets the group know that something is hidden.
            auto skipped = std::make_shared<KindItem>(m_group, StartupItemsExtGroupItemKind::launchAgent);
            skipped->setName(QStringLiteral("Skipped"));
            skipped->setExecutablePath(existingFile(QStringLiteral("Skipped")));
            list->addExtItem(skipped);
            m_group->addItem(skipped);
            // Without this the expected text would test nothing, as the hint depends on the group
            // seeing a skipped program.
            ASSERT_TRUE(m_group->hasUserSkippedItems());
        }
        if (row.listed)
            add(QStringLiteral("Agent"));
        makeScreen();
        // The segment is chosen after the screen exists, so the filter is applied again for the
        // list and the text to follow it.
        m_screen->stateSortController()->selectSegmentWithIndex(row.segment, false);
        m_screen->applyFilter(true);
        EXPECT_EQ(m_screen->buildRightPanelDescriptionLabel().value_or(QString()), row.text);
    }
    extensions::ExtModelServices::setUserSkipList(previous);
}

/// The right pane's empty face as the main window shows it for the startup screen.
class StartupEmptyFace final : public DependenciesEmptySelectionStateDataSource
{
public:
    // Passes the three questions about emptiness on to the screen and answers the others with
    // fixed values, so the page shows the screen's own wording. It shares ownership of the screen
    // and can outlast the fixture's pointer.
    explicit StartupEmptyFace(std::shared_ptr<StartupItemsViewController> screen) : m_screen(std::move(screen)) {}
    std::int64_t stateID() const override { return 1; }
    bool shouldDescribeReasonOfBeingEmpty() const override { return m_screen->shouldDescribeReasonOfBeingEmpty(); }
    bool shouldShowDnDHint() const override { return false; }
    QWidget *rightPanelEmptyView() override { return nullptr; }
    RemainsEmptyViewSelectionManager *remainsEmptyViewSelectionManager() override { return nullptr; }
    std::optional<QString> buildRightPanelDescriptionLabel() const override { return m_screen->buildRightPanelDescriptionLabel(); }
    std::optional<QImage> buildRightPanelIcon() const override { return std::nullopt; }
    std::optional<QString> buildRightPanelTitle() const override { return std::nullopt; }
    bool isLeftoversOnScreen() const override { return false; }
    bool hasntResultsForNonEmptySearchQuery() const override { return m_screen->hasntResultsForNonEmptySearchQuery(); }

private:
    std::shared_ptr<StartupItemsViewController> m_screen;
};

// Walks one group through its states and saves a picture of each, once per appearance. Most checks
// here only make sure that a state was really reached before it is drawn.
TEST_F(StartupScreenTest, EveryStateInLightAndDark)
{
    setSystemVersion(QStringLiteral("14.2"));
    inBothAppearances([this](const QString &suffix) {
        // Every state starts from nothing. The screen goes before the window that holds its view,
        // and the group is emptied so that no program of the previous picture is left.
        const auto reset = [this] {
            m_screen.reset();
            m_window.reset();
            m_controllers.clear();
            m_group->clearContent();
            m_group->setSearchQuery(std::make_shared<extensions::ExtensionDefaultFilterCondition>());
        };

        // Loading: the programs' switches give way to spinners.
        reset();
        add(QStringLiteral("Clipboard Helper"), StartupItemsExtGroupItemKind::userLoginItem)->loading = true;
        add(QStringLiteral("Diff Viewer"))->loading = true;
        makeScreen();
        save(withPopup(m_window.get(), nullptr), QStringLiteral("startup-loading") + suffix);

        // Filled, a search without result, the context menu, and the popover after a switch.
        reset();
        add(QStringLiteral("Notes"));
        const auto helper = add(QStringLiteral("Timer Helper"), StartupItemsExtGroupItemKind::applicationLoginItem);
        // The one disabled program of the picture, so both positions of the switch are seen.
        add(QStringLiteral("com.example.Translator.daemon"), StartupItemsExtGroupItemKind::systemDaemon)->enabledValue = false;
        add(QStringLiteral("Old Alias"), StartupItemsExtGroupItemKind::userLoginItem);
        m_group->setSortType(extensions::ExtSortKind);
        makeScreen();
        // The column keeps its width of 420; only the window around it grows, which leaves 340 for
        // what opens beside it.
        m_window->resize(760, 640); // room for the menu and the popover beside the column
        save(withPopup(m_window.get(), nullptr), QStringLiteral("startup-filled") + suffix);
        typeSearch(QStringLiteral("nothing like it"));
        ASSERT_TRUE(m_screen->hasntResultsForNonEmptySearchQuery());
        save(withPopup(m_window.get(), nullptr), QStringLiteral("startup-search-no-result") + suffix);
        // The search has to be emptied before the row is looked up, because rowOf would find no
        // row under a query without results.
        typeSearch(QString());

        const int row = rowOf(helper);
        m_screen->menuNeedsUpdate(row);
        // popup returns at once, whereas exec would block the test until the menu closes. The wait
        // gives the platform time to show it before the grab.
        m_screen->tableMenu()->popup(m_screen->tableView()->mapToGlobal(m_screen->tableView()->rectOfRow(row).center().toPoint()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_screen->tableMenu()->isVisible(); }, 2000));
        save(withPopup(m_window.get(), m_screen->tableMenu()), QStringLiteral("startup-context-menu") + suffix);
        m_screen->tableMenu()->close();

        // The switch is requested first and its outcome set by hand afterwards, marked as the
        // user's, which is what the popover needs.
        helper->deferSwitch = true;
        m_screen->tableView()->selectRow(row);
        m_screen->performBottomBarAction();
        helper->enabledValue = false;
        helper->changedByUser = true;
        helper->notify();
        processEvents();
        ASSERT_TRUE(m_screen->popover());
        save(withPopup(m_window.get(), m_screen->popover().get()), QStringLiteral("startup-popover") + suffix);
        m_screen->popover()->close();

        // Empty, with the skip-list text in the right pane.
        reset();
        const auto previous = extensions::ExtModelServices::userSkipList();
        const auto list = std::make_shared<extensions::UserExtSkipList>();
        extensions::ExtModelServices::setUserSkipList(list);
        auto skipped = std::make_shared<KindItem>(m_group, StartupItemsExtGroupItemKind::launchAgent);
        skipped->setName(QStringLiteral("Skipped"));
        skipped->setExecutablePath(existingFile(QStringLiteral("Skipped")));
        list->addExtItem(skipped);
        m_group->addItem(skipped);
        // No controller was registered for the skipped program, and none is needed, because it
        // does not become a row.
        makeScreen();
        m_window->resize(900, 640);
        const auto face = std::make_shared<StartupEmptyFace>(m_screen);
        DependenciesEmptySelectionStateViewController page;
        page.view()->setParent(m_window.get());
        // The page begins at 420, where the column ends, and fills the remaining 480 of the 900,
        // so the picture shows both panes side by side.
        page.view()->setGeometry(420, 0, 480, 640);
        page.view()->show();
        page.setController(face);
        page.setShouldDescribeReasonOfBeingEmpty(true);
        // The page is told its source and that it should explain the emptiness before the update
        // that builds its text.
        page.update();
        EXPECT_TRUE(page.textLabel->stringValue().contains(QStringLiteral("Skip List"))) << page.textLabel->stringValue().toStdString();
        save(withPopup(m_window.get(), nullptr), QStringLiteral("startup-empty-skip-list") + suffix);
        extensions::ExtModelServices::setUserSkipList(previous);

        // Details, with and without "Show Application".
        reset();
        const auto agent = add(QStringLiteral("com.example.HelperAgent"));
        // Captured by reference in the lookup below. It is empty for the first picture and filled
        // before the second, so one pane shows both cases.
        AppsContainerPtr related;
        auto pane = StartupItemDetailsViewController::make(
            m_host, [this](const ExtItemPtr &item) -> extensions::StartupItemControllerPtr { return m_controllers.at(item.get()); },
            [&related](const extensions::StartupItemController &) { return related; });
        pane->view()->resize(560, 480);
        pane->setItem(agent->innerObject());
        save(withPopup(pane->view(), nullptr), QStringLiteral("startup-details-without-show-application") + suffix);
        agent->bytes = 4096;
        agent->parentName = QStringLiteral("Helper");
        agent->created = QDateTime(QDate(2024, 5, 3), QTime(9, 30));
        related = FakeEntry::make(QStringLiteral("com.example.helper"), true);
        // The new size, parent, date and application were set without a notification, so the pane
        // has to be told to read them again.
        pane->refresh();
        ASSERT_FALSE(pane->showAppButton()->isHidden());
        save(withPopup(pane->view(), nullptr), QStringLiteral("startup-details-with-show-application") + suffix);
        reset();
    });
}

// Guards against cut-off letters. A field lower than its size hint clips the parts below the
// baseline, which no comparison of texts would notice.
TEST_F(StartupScreenTest, TheNameAndTheDescriptionAreAsTallAsTheirText)
{
    StartupItemCell cell;
    cell.resize(400, 64);
    cell.configure(add(QStringLiteral("Typography agent")));
    for (TQTextField *line : {cell.extensionField(), cell.descriptionField()})
        EXPECT_GE(line->height(), line->sizeHint().height()) << qPrintable(line->stringValue());

    // A kind's header ("Application Login Items": its "pp" went below the field).
    StartupItemsHeaderCell header;
    header.resize(400, 33);
    header.setTitle(QStringLiteral("Application Login Items"));
    // The header cell's title is found by its type, and the assertion after it keeps the loop from
    // passing without having looked at anything.
    const QList<TQTextField *> titles = header.findChildren<TQTextField *>();
    ASSERT_FALSE(titles.isEmpty());
    for (TQTextField *title : titles)
        EXPECT_GE(title->height(), title->sizeHint().height()) << qPrintable(title->stringValue());
}

// Works on a single cell without a screen. The fake's fields are changed step by step and the cell
// is told to update after each change, so every state is reached from the one before it and the
// order of the blocks matters.
TEST_F(StartupScreenTest, CellsShowSwitchOrManageButtonSpinnersAndTheRemoveButtonRules)
{
    auto agent = add(QStringLiteral("Agent"));
    StartupItemCell cell;
    cell.resize(400, 64);
    cell.configure(agent);
    EXPECT_FALSE(cell.switcher()->isHidden());
    EXPECT_TRUE(cell.openPreferencesButton()->isHidden());

    // The program cannot be switched but can be managed elsewhere, so a button takes the switch's
    // place; while busy, the button in turn gives way to the spinner.
    agent->canBeDisabledValue = false;
    agent->manage = true;
    cell.updateContent();
    EXPECT_TRUE(cell.switcher()->isHidden());
    EXPECT_FALSE(cell.openPreferencesButton()->isHidden()) << "manage button instead of a switch";
    agent->loading = true;
    cell.updateContent();
    EXPECT_TRUE(cell.openPreferencesButton()->isHidden());
    EXPECT_TRUE(cell.openPreferencesProgressIndicator()->animate()) << "a spinner while busy";

    agent->loading = false;
    agent->canBeDisabledValue = true;
    // Broken outranks the rest: the program could be switched again, yet neither the switch nor
    // the button may show.
    agent->broken = true;
    cell.updateContent();
    EXPECT_TRUE(cell.switcher()->isHidden()) << "a broken item shows neither";
    EXPECT_TRUE(cell.openPreferencesButton()->isHidden());

    // The remove button: only over the visible row, for a removable idle item.
    agent->broken = false;
    // Stands in for the mouse. From a state where all conditions hold, the next steps take away
    // one at a time: removable, idle, and the pointer over the row. Each restores the one before,
    // so a wrong result points to a single condition.
    cell.setPointerOverRowForTesting(true);
    cell.updateRemoveButton();
    EXPECT_FALSE(cell.removeButton()->isHidden());
    agent->removable = false;
    cell.updateRemoveButton();
    EXPECT_TRUE(cell.removeButton()->isHidden());
    agent->removable = true;
    agent->loading = true;
    cell.updateRemoveButton();
    EXPECT_TRUE(cell.removeButton()->isHidden());
    agent->loading = false;
    cell.setPointerOverRowForTesting(false);
    cell.updateRemoveButton();
    EXPECT_TRUE(cell.removeButton()->isHidden());

    // Hovering clears New once.
    agent->isNewValue = true;
    cell.updateContent();
    EXPECT_FALSE(cell.badgeButton()->isHidden());
    cell.setPointerOverRowForTesting(true);
    // The second call happens with the pointer still over the row and must not clear the mark
    // again, which the count of one below confirms.
    cell.updateRemoveButton();
    cell.updateRemoveButton();
    EXPECT_EQ(agent->clearNewCount, 1);
    EXPECT_TRUE(cell.badgeButton()->isHidden());

    // A switch moved to the state the item has does nothing.
    agent->enabledValue = true;
    // The handler is called by hand after setting the switch. When the switch already agrees with
    // the program there is nothing to ask for; without that check, a mere display update could
    // turn into a request.
    cell.switcher()->setIsOn(true);
    cell.switcherStateChanged();
    EXPECT_TRUE(agent->switchRequests.isEmpty());
    cell.switcher()->setIsOn(false);
    cell.switcherStateChanged();
    EXPECT_EQ(agent->switchRequests, QList<bool>{false});

    // A name that holds markup shows as written.
    const auto odd = add(QStringLiteral("<a href=\"x\">Tom & Jerry</a>"));
    cell.configure(odd);
    EXPECT_EQ(cell.extensionField()->stringValue(), QStringLiteral("<a href=\"x\">Tom & Jerry</a>"));

    StartupItemActivationButton button;
    // The new button is already in the enable state, so the starting count is taken and setting
    // enable once more must not raise it.
    const int restyles = button.restyleCount();
    button.setCustomState(StartupItemActivationButton::CustomState::enable);
    EXPECT_EQ(button.restyleCount(), restyles) << "the same state does not restyle";
    button.setCustomState(StartupItemActivationButton::CustomState::disable);
    EXPECT_EQ(button.restyleCount(), restyles + 1);
}

TEST_F(StartupScreenTest, HeaderClicksSelectNothing)
{
    add(QStringLiteral("Agent"));
    m_group->setSortType(extensions::ExtSortKind);
    makeScreen();
    // Sorting by kind puts the header in row 0. The click hits its centre, and a selected row of
    // -1 means none.
    const QRectF header = m_screen->tableView()->rectOfRow(0);
    QTest::mouseClick(m_screen->tableView(), Qt::LeftButton, {}, header.center().toPoint());
    EXPECT_EQ(m_screen->tableView()->selectedRow(), -1);
}

// The pane finds its header through a factory by class name and falls back to an empty view. A
// small class registered under that name records what the pane passes to it.
TEST_F(StartupScreenTest, TheDetailsHeaderIsTheCommonHeaderMadeByName)
{
    class Header final : public ViewController, public HeaderWithContactUsAndNews
    {
    public:
        using ViewController::ViewController;
        void configureHeader(const QString &title, const QString &description) override
        {
            // The parameters hide the members of the same names, so the members need this->.
            this->title = title;
            this->description = description;
        }
        QString title;
        QString description;
    };
    const QString name = QStringLiteral("DefaultHeaderControllerWithContactUsAndNews");
    std::shared_ptr<Header> made;
    // The maker writes into a local variable of the test, so it must not stay registered after the
    // test ends.
    ViewControllerFactory::registerClass(name, [&made](const QString &nibName) -> ViewControllerPtr {
        made = std::make_shared<Header>(nibName);
        return made;
    });
    auto pane = StartupItemDetailsViewController::make(m_host);
    pane->view()->resize(560, 480);
    // Registered makers are shared by the process. Taking this one out right after use also sets
    // up the second half, where the name has no maker.
    ViewControllerFactory::unregisterClass(name);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title, QStringLiteral("Startup Programs"));
    EXPECT_EQ(made->description, QStringLiteral("Programs and processes that automatically run when you boot your Mac"));
    EXPECT_EQ(made->view()->parentWidget(), pane->view());

    // Without its maker: an empty view stands in.
    auto plain = StartupItemDetailsViewController::make(m_host);
    EXPECT_NE(plain->view(), nullptr);
}

// First a program with no details, where the rows read show a dash and no application is offered,
// then the same program with them filled in.
TEST_F(StartupScreenTest, DetailsShowTheTableDashesAndShowApplication)
{
    const auto agent = add(QStringLiteral("com.example.HelperAgent"));
    agent->description = QStringLiteral("Launch Agent");
    AppsContainerPtr related;
    auto pane = StartupItemDetailsViewController::make(
        m_host, [this](const ExtItemPtr &item) -> extensions::StartupItemControllerPtr { return m_controllers.at(item.get()); },
        [&related](const extensions::StartupItemController &) { return related; });
    pane->view()->resize(560, 600);
    pane->setItem(agent->innerObject());
    const auto &rows = pane->infoTableController()->datas();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].info, QStringLiteral("-"));
    EXPECT_EQ(rows[1].info, QStringLiteral("-")) << "no creation date";
    EXPECT_EQ(rows[2].info, QStringLiteral("-")) << "size 0";
    EXPECT_TRUE(pane->showAppButton()->isHidden()) << "no application found";

    // Setting an item subscribes to its controller. Doing so twice must not add a second listener,
    // or each change would be handled twice.
    pane->setItem(agent->innerObject());
    EXPECT_EQ(agent->liveListenerCount(), 1) << "the same item twice keeps one listener";

    agent->bytes = 4096;
    agent->parentName = QStringLiteral("Helper");
    agent->created = QDateTime::currentDateTime();
    related = FakeEntry::make(QStringLiteral("com.example.helper"), true);
    // The table is read anew after this call and not through the earlier reference, since
    // refreshing may replace its rows.
    pane->refresh();
    EXPECT_TRUE(pane->infoTableController()->datas()[1].info.startsWith(QStringLiteral("Today")));
    EXPECT_NE(pane->infoTableController()->datas()[2].info, QStringLiteral("-"));
    EXPECT_EQ(pane->infoTableController()->datas()[0].info, QStringLiteral("Helper"));
    EXPECT_FALSE(pane->showAppButton()->isHidden());
    // The handler is called directly in place of a click. The pane does not open the application
    // itself but hands it to the host.
    pane->onShowAppPressed();
    ASSERT_EQ(m_host->apps.size(), 1u);
    EXPECT_TRUE(m_host->apps[0]->isLeftover()) << "a leftover is selected among the remains by the host";
}

// The look of the details: the line under the box of icon, name and description, and the
// "Show Application" button with its own images for the normal, hovered and pressed looks.
TEST_F(StartupScreenTest, DetailsHaveTheSeparatorAndTheShowApplicationImages)
{
    // The button's pictures come from a bundle, so the built one is made the main bundle for this
    // test and the path is emptied again at the end.
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
    const auto agent = add(QStringLiteral("com.example.HelperAgent"));
    auto pane = StartupItemDetailsViewController::make(
        m_host, [this](const ExtItemPtr &item) -> extensions::StartupItemControllerPtr { return m_controllers.at(item.get()); },
        [](const extensions::StartupItemController &) { return FakeEntry::make(QStringLiteral("com.example.helper"), false); });
    pane->view()->resize(560, 600);
    pane->setItem(agent->innerObject());

    auto *separator = qobject_cast<ColoredView *>(pane->nativeHeaderSeparator());
    ASSERT_NE(separator, nullptr) << "no line under the header box";
    EXPECT_EQ(separator->height(), 1);
    EXPECT_EQ(separator->parentWidget(), pane->view());
    ASSERT_TRUE(separator->backgroundColor().has_value());
    EXPECT_EQ(separator->backgroundColor()->resolved(), color(static_cast<FigmaColor>(235)).resolved());
    // The box is reached as the parent of the title. geometry() is relative to the parent widget,
    // so such comparisons only mean something between widgets of one parent.
    const QWidget *box = pane->itemTitleLabel()->parentWidget();
    EXPECT_GT(separator->geometry().top(), box->geometry().bottom()) << "the line lies under the box";
    EXPECT_LT(separator->geometry().bottom(), pane->showAppButton()->geometry().top());

    StartupItemsShowInApplicationSection *button = pane->showAppButton();
    EXPECT_EQ(button->title(), QStringLiteral("Show Application"));
    const QImage normal = button->image();
    const QImage pressed = button->alternateImage();
    ASSERT_FALSE(normal.isNull()) << "the normal image is missing";
    ASSERT_FALSE(pressed.isNull()) << "the pressed image is missing";
    EXPECT_NE(normal, pressed);
    // Sets the hovered look without a pointer, so the result does not depend on where the mouse
    // is.
    button->setIsHovered(true);
    ASSERT_FALSE(button->image().isNull());
    EXPECT_NE(button->image(), normal) << "the hovered image is the normal one";
    button->setIsHovered(false);

    // The title sits beside the picture's arrow, not over it: drawn with and without its title,
    // the pixels the title changes start right of every pixel the arrow changes on the plain
    // blue (in the button's leading half, clear of the corners), with a gap between.
    const auto grabbed = [button](const QString &title) {
        button->setTitle(title);
        // Both grabs are brought to one pixel format, so that comparing single pixels compares
        // colours.
        return button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage withTitle = grabbed(QStringLiteral("Show Application"));
    const QImage plain = grabbed(QString());
    button->setTitle(QStringLiteral("Show Application"));
    ASSERT_EQ(withTitle.size(), plain.size());
    grab(pane->view(), QStringLiteral("startup-details-show-application"));
    // A sample of the bare background at half height near the right edge, away from the arrow,
    // taken from the picture without a title.
    const QRgb blue = plain.pixel(plain.width() - 4, plain.height() / 2);
    // The starting values lie outside what the loop can find. The first hit replaces them, and if
    // they are still there afterwards nothing was drawn.
    int arrowRight = -1, titleLeft = plain.width(), titleTop = plain.height(), titleBottom = -1;
    for (int y = 2; y < plain.height() - 2; ++y)
        for (int x = 2; x < plain.width() - 2; ++x) {
            // Counts pixels clearly lighter than the background. A blue of (0, 122, 255) has grey
            // 100, so white at 255 belongs to the arrow, while a faint edge at 150 is only 50
            // lighter and does not.
            if (x < plain.width() / 2 && qGray(plain.pixel(x, y)) - qGray(blue) > 60)
                arrowRight = std::max(arrowRight, x);
            // The two pictures differ by nothing but the title, so each differing pixel belongs to
            // it, whatever its colour.
            if (withTitle.pixel(x, y) != plain.pixel(x, y)) {
                titleLeft = std::min(titleLeft, x);
                titleTop = std::min(titleTop, y);
                titleBottom = std::max(titleBottom, y);
            }
        }
    ASSERT_GE(arrowRight, 0) << "no arrow drawn";
    ASSERT_GE(titleBottom, 0) << "no title drawn";
    // With the arrow ending at column 20 the title may start at 24 at the earliest, which leaves
    // columns 21 to 23 free between them.
    EXPECT_GE(titleLeft, arrowRight + 4) << "the title runs over the arrow";
    EXPECT_LE(titleBottom, plain.height() - 3) << "the title stays inside the button";
    platform::Bundle::setMainBundlePath({});
}

// "Today" and "Yesterday" of the creation date are the words of the user's language, with the
// locale's time; older dates are the locale's short date and time.
TEST_F(StartupScreenTest, TodayAndYesterdayAreInTheUsersLanguage)
{
    // A small bundle with two French strings is written to a folder that goes away with the test,
    // so the result does not depend on the translations shipped.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bundle = dir.filePath(QStringLiteral("Purgo.app"));
    ASSERT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")},
                                                              {QStringLiteral("CFBundleDevelopmentRegion"), QStringLiteral("en")}},
                                                  platform::PropertyList::Format::Xml));
    writeFile(bundle + QStringLiteral("/Contents/Resources/fr.lproj/StartupItemsLocalizable.strings"),
              QByteArray("\"DetailsViewAgentCreated_Today\" = \"Aujourd’hui, %@\";\n"
                         "\"DetailsViewAgentCreated_Yesterday\" = \"Hier, %@\";\n"));
    platform::Bundle::setMainBundlePath(bundle);
    // Reset once the new bundle is in place, so that strings looked up earlier do not hide its
    // tables; the language is chosen after that.
    TQLocalizationManager::shared().resetForTesting();
    TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("fr-FR")});

    // One moment is used for the dates and passed in as the present, so the labels do not depend
    // on the clock moving during the test.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    // The expected time is formatted with the default locale, not the French of the strings: the
    // words follow the chosen language, the time the locale.
    const auto timeOf = [&locale](const QDateTime &date) { return locale.toString(date.toLocalTime().time(), QLocale::ShortFormat); };
    const QDateTime yesterday = now.addDays(-1);
    // Nine days back is neither of the two named days, so the date is written out.
    const QDateTime older = now.addDays(-9);
    EXPECT_EQ(StartupItemDetailsViewController::formatCreationDate(now, now), QStringLiteral("Aujourd’hui, ") + timeOf(now));
    EXPECT_EQ(StartupItemDetailsViewController::formatCreationDate(yesterday, now), QStringLiteral("Hier, ") + timeOf(yesterday));
    EXPECT_EQ(StartupItemDetailsViewController::formatCreationDate(older, now),
              locale.toString(older.toLocalTime().date(), QLocale::ShortFormat) + QStringLiteral(", ") + timeOf(older));

    // Language and bundle path are shared by the process and set back here. The last check then
    // finds the English word with no bundle set, which shows that no French text was kept.
    TQLocalizationManager::shared().resetForTesting();
    TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("en")});
    platform::Bundle::setMainBundlePath({});
    EXPECT_EQ(StartupItemDetailsViewController::formatCreationDate(now, now), QStringLiteral("Today, ") + timeOf(now));
}

} // namespace
} // namespace purgo::test
