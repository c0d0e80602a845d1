// The updates list column: its outline over the screen's list, the bottom bar's answers, the
// action for ticked updates and for updates the program cannot install, Return, the search's
// clearing when its last match is gone, the selection kept across rebuilds, the sections'
// expansion, and the context menu's entries and targets.
#include "screens/updates/screen/UpdaterAppListViewController.h"

#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/main-window-controls/SortByButton.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/updates/screen/UpdaterCells.h"
#include "screens/updates/screen/tests/UpdatesScreenTestSupport.h"

#include "screens/main-window-search/SearchBarViewController.h"
#include "platform/tests/EventLoopWait.h"
#include "engine/removal-review/TrashManager.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace purgo::test {
namespace {

// Keeps what the column reports in the order it arrives. A null item is recorded too, since losing
// the selection is also reported, and each update request becomes one entry of `requests` however
// many updates it carries.
class RecordingColumnListener final : public UpdaterAppListViewControllerListener
{
public:
    void onUpdaterAppListSelectionChanged(const UpdaterItemPtr &item) override { selections.push_back(item); }
    void updaterUpdateApps(const QList<UpdaterItemPtr> &items) override { requests.append(items); }
    std::vector<UpdaterItemPtr> selections;
    QList<QList<UpdaterItemPtr>> requests;
};

class UpdaterListControllerTest : public UpdatesScreenFixture
{
protected:
    // The base fixture is set up first. Then two process-wide hooks are replaced by recorders, so
    // that opening a page, launching, revealing and showing info leave a trace here instead of
    // reaching the desktop. The recorders capture this fixture, which is why TearDown has to take
    // them out again.
    void SetUp() override
    {
        UpdatesScreenFixture::SetUp();
        ApplicationUpdate::setManualUpdateWorkspace({.openURL = [this](const QUrl &url) {
                                                         // The URL is recorded and false is returned, so the
                                                         // caller is told that the page was not opened. The
                                                         // bottom bar test still expects exactly one opening.
                                                         m_opened.append(url);
                                                         return false;
                                                     },
                                                     .launchApplication = [this](const QUrl &url) {
                                                         // Launches come from a worker thread.
                                                         std::lock_guard guard(m_launchedLock);
                                                         // The guard above must cover this append, because
                                                         // the test reads the same list from the main thread
                                                         // while a launch may still be under way.
                                                         m_launched.append(url);
                                                     }});
        UpdaterScreenActions::shared() = {.revealUrl = [this](const QUrl &url) { m_revealed.append(url); },
                                          .showInfo = [this](const QString &path) { m_infos.append(path); }};
    }
    void TearDown() override
    {
        // The column goes before the window. Its view is a child of the window, which deletes its
        // children, and the members' own order of destruction would take the window first because
        // it is declared later.
        m_column.reset();
        m_window.reset();
        // The recorders hold a pointer to this fixture, so both hooks are emptied before it is
        // destroyed. Otherwise a later test could call into a dead object.
        ApplicationUpdate::setManualUpdateWorkspace({});
        UpdaterScreenActions::shared() = {};
        UpdatesScreenFixture::TearDown();
    }

    /// A scanned manager over `updates` and the column over its list, in a shown window.
    void open(const std::vector<UpdaterItemPtr> &updates)
    {
        // The manager must exist and have scanned before the column is made, so that the column
        // finds a filled list on its first load.
        makeManager(updates);
        scan();
        // The manager is handed over as a function that reads `m_manager` when it is called, not
        // as a pointer taken now.
        m_column = UpdaterAppListViewController::make(m_listener, [this] { return m_manager; });
        m_window = std::make_unique<QWidget>();
        m_window->resize(420, 720);
        // The view gets its parent before the window is shown. A child added to a window that is
        // already visible would need a show() of its own.
        m_column->columnView()->setParent(m_window.get());
        m_column->columnView()->setGeometry(0, 0, 420, 720);
        m_window->show();
        // List changes reach their listener through the event loop, so the outline is up to date
        // only after this.
        drain();
    }
    // Reads the rows from the outline, not from the model, so the items of a collapsed section are
    // missing here. Sections get a "# " in front to tell them from updates. The index in the
    // result is the outline's row as long as each row is a section or an update.
    [[nodiscard]] QStringList shownRows() const
    {
        QStringList rows;
        const auto *outline = m_column->outlineView();
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            const UpdaterDisplayItemPtr entry = UpdaterAppListViewController::displayItem(outline->itemAtRow(row));
            if (const auto section = std::dynamic_pointer_cast<UpdatesSection>(entry))
                rows << QStringLiteral("# ") + section->title();
            else if (const auto item = std::dynamic_pointer_cast<UpdaterItem>(entry))
                rows << item->name();
        }
        return rows;
    }
    // Gives -1 when the name is not shown, for example when it is filtered out or its section is
    // collapsed. A section is found only with its "# " prefix.
    int rowNamed(const QString &name) const { return int(shownRows().indexOf(name)); }
    // Highlights a row, which is not the same as ticking the update's check box. A missing name
    // ends this helper but not the test that called it, which then goes on with the earlier
    // selection.
    void select(const QString &name)
    {
        const int row = rowNamed(name);
        ASSERT_GE(row, 0) << name.toStdString();
        m_column->outlineView()->selectRow(row);
        drain();
    }
    /// Types `text` into the search field as a user does (an empty text clears it).
    void search(const QString &text)
    {
        QLineEdit *field = m_column->searchVC()->searchTextField();
        // The field is emptied first because typing adds to what is there: after "pag", typing
        // "edi" would otherwise search for "pagedi".
        m_column->searchVC()->clearSearchField();
        if (!text.isEmpty()) {
            field->setFocus();
            QTest::keyClicks(field, text);
        }
        drain();
    }
    // The removal is finished by the manager in its own time, so the helper first waits for it to
    // be idle and then lets the resulting notices reach the column. Checking rows after the first
    // step alone could still see the old list.
    void removeFromManager(const UpdaterItemPtr &item)
    {
        m_manager->removeItems({item});
        m_manager->waitUntilIdle();
        drain();
    }
    void useOrder(UpdaterSortType sort)
    {
        // The sort type's raw value is used as an index into the menu, so the menu must list the
        // orders in the sequence of the enum. Triggering the entry takes the path of a user's
        // choice instead of setting the order on the model.
        m_column->sortController()->menuItems().at(int(rawValue(sort)))->trigger();
        drain();
    }

    std::shared_ptr<RecordingColumnListener> m_listener = std::make_shared<RecordingColumnListener>();
    std::shared_ptr<UpdaterAppListViewController> m_column;
    std::unique_ptr<QWidget> m_window;
    QList<QUrl> m_opened, m_launched, m_revealed;
    // Guards the launches alone. The other recorded lists are touched without a lock, so their
    // hooks must be called on the main thread.
    std::mutex m_launchedLock; // m_launched
    QStringList m_infos;
};

TEST_F(UpdaterListControllerTest, TheOutlineShowsTheSectionsWithTheirHeights)
{
    // An update that cannot be installed is still listed; `canBeUpdated` affects ticking and the
    // action, not whether a row appears.
    const auto pages = update({.name = QStringLiteral("Pages"), .type = UpdaterItemType::appStore, .canBeUpdated = false});
    const auto editor = update({.name = QStringLiteral("Editor")});
    open({pages, editor});
    EXPECT_EQ(shownRows(), (QStringList{"# Updates from the App Store", "Pages", "# Updates from developer sites", "Editor"}));
    const OutlineView &outline = *m_column->outlineView();
    // With one update in each section the rows are 0 section, 1 Pages, 2 section, 3 Editor, so
    // rows 0 and 1 give one entry of each kind.
    const OutlineItem section = outline.itemAtRow(0);
    const OutlineItem item = outline.itemAtRow(1);
    EXPECT_DOUBLE_EQ(m_column->heightOfRowByItem(outline, section), 36.0);
    EXPECT_DOUBLE_EQ(m_column->heightOfRowByItem(outline, item), 64.0);
    EXPECT_TRUE(m_column->isGroupItem(outline, section));
    EXPECT_FALSE(m_column->shouldSelectItem(outline, section));
    EXPECT_TRUE(m_column->shouldSelectItem(outline, item));
    // An index outside the list gives no entry.
    EXPECT_EQ(m_column->child(outline, 9, nullptr), nullptr);
    // The store section holds Pages alone, so index 1 is the first one past its end.
    EXPECT_EQ(m_column->child(outline, 1, section), nullptr);
    EXPECT_EQ(m_column->child(outline, -1, nullptr), nullptr);
    // The cast gives null for any other class, so this checks that the update's row has the update
    // cell, and the next line that the section's row has the section cell.
    EXPECT_NE(qobject_cast<UpdaterAppItemCell *>(m_column->outlineView()->viewAtColumn(0, 1, true)), nullptr);
    EXPECT_NE(qobject_cast<UpdaterSectionCellView *>(m_column->outlineView()->viewAtColumn(0, 0, true)), nullptr);

    // The search bar spans the row under the sort button, which still takes its clicks.
    SortByButton *sort = m_column->sortByButton();
    // childAt() returns the topmost widget at that point, which may be a part inside the button,
    // so a descendant counts as a hit as well. If the search bar lay above the button, it would be
    // returned instead.
    QWidget *hit = m_window->childAt(sort->mapTo(m_window.get(), sort->rect().center()));
    EXPECT_TRUE(hit == sort || sort->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "nothing");
    EXPECT_GE(m_column->searchVC()->buttonXPosition(), sort->width()) << "the magnifier stands after the sort button";
}

TEST_F(UpdaterListControllerTest, TheBottomBarByWhatIsSelected)
{
    const auto store = update({.name = QStringLiteral("Pages"), .type = UpdaterItemType::appStore, .canBeUpdated = false});
    const auto phone = update({.name = QStringLiteral("Notes Pad"), .type = UpdaterItemType::iOS, .canBeUpdated = false});
    const auto self = update({.name = QStringLiteral("SelfUpdater"), .type = UpdaterItemType::custom, .canBeUpdated = false});
    const auto editor = update({.name = QStringLiteral("Editor")});
    // This update counts as updatable and yet carries a refusal. The refusal has to win: the bar
    // offers to launch the application and gives the reason, just as for an update that is not
    // updatable at all.
    const auto insecure = update({.name = QStringLiteral("Plain Feed"), .type = UpdaterItemType::custom, .canBeUpdated = true,
                                  .installRefusal = UpdateInstallRefusal::insecureOffer});
    const auto note = update({.name = QStringLiteral("Announced"), .type = UpdaterItemType::sparkle, .canBeUpdated = true,
                              .installRefusal = UpdateInstallRefusal::informationalOnly});
    const auto arm = update({.name = QStringLiteral("Arm Only"), .type = UpdaterItemType::custom, .canBeUpdated = true,
                             .installRefusal = UpdateInstallRefusal::otherProcessor});
    open({store, phone, self, editor, insecure, note, arm});
    EXPECT_EQ(m_column->bottomBarBottomAnalyticsIdentifier(), 5);
    EXPECT_EQ(m_column->scanProgressItem(), m_manager->scanState());

    // One state of the bar and the answers expected for it. The highlighted row and Editor's tick
    // are set separately because both matter: with Editor or no row highlighted the tick enables
    // "Update", while a row that needs another route decides the title and the warning itself.
    struct Row
    {
        const char *selected; // nullptr: no row
        bool ticked;          // whether Editor is ticked
        const char *title;
        bool enabled;
        const char *warning; // nullptr: none
        bool infoVisible;
    };
    const Row rows[] = {
        {nullptr, false, "Update", false, nullptr, true},
        {nullptr, true, "Update", true, nullptr, true},
        {"Editor", false, "Update", false, nullptr, true},
        {"Pages", false, "Open App Store", true, "App updates via App Store only.\nLaunch the App Store to update.", false},
        {"Notes Pad", false, "Open App Store", true, "App updates via App Store only.\nLaunch the App Store to update.", false},
        {"SelfUpdater", false, "Launch App", true, "The app can only be updated by itself.\nLaunch the application to update it.", false},
        // Shown with the reason it is not installed, whatever the reader passed.
        {"Plain Feed", false, "Launch App", true,
         "This update was offered over an insecure connection and cannot be verified.\nLaunch the application to update it.", false},
        {"Announced", false, "Launch App", true, "The developer announces this version without a download.\nSee the notes, or launch the application to update it.",
         false},
        {"Arm Only", false, "Launch App", true,
         "This version runs only on Apple silicon, not on this Mac's Intel processor.\nThere is no update for this Mac.", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.selected ? row.selected : "nothing");
        // The tick is set anew for each row of the table, so no case depends on the one before it.
        editor->setWithSelected(row.ticked);
        // Row -1 clears the selection, which gives the cases with no row highlighted.
        m_column->outlineView()->selectRow(row.selected ? rowNamed(QString::fromUtf8(row.selected)) : -1);
        drain();
        TrashManager::sharedInstance()->markAsChanged();
        EXPECT_EQ(m_column->actionTitle(), QString::fromUtf8(row.title));
        EXPECT_EQ(m_column->isActionEnabled(), row.enabled);
        // A nullptr in the table expects no warning at all, which is different from an empty
        // warning text.
        EXPECT_EQ(m_column->warningText(), row.warning ? std::optional<QString>(QString::fromUtf8(row.warning)) : std::nullopt);
        EXPECT_EQ(m_column->selectedFilesInfoIsVisible(), row.infoVisible);
        // Any title the bar can show must also be in the list of possible titles, so a new title
        // has to be added there too.
        EXPECT_TRUE(UpdaterAppListViewController::possibleActionTitles().contains(m_column->actionTitle()));
    }

    // The store update's button opens its page instead of starting updates.
    m_column->outlineView()->selectRow(rowNamed(QStringLiteral("Pages")));
    m_column->performBottomBarAction();
    // This stops the test when nothing was opened, because front() on an empty list is undefined.
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.front().toString(), QStringLiteral("macappstores://apps.apple.com/app/id4242"));
    EXPECT_TRUE(m_listener->requests.isEmpty());
    m_column->outlineView()->selectRow(rowNamed(QStringLiteral("SelfUpdater")));
    m_column->performBottomBarAction();
    // Copies the list while holding the lock, so the comparisons below work on a copy that the
    // launching thread cannot change.
    const auto launched = [&] {
        std::lock_guard guard(m_launchedLock);
        return m_launched;
    };
    // The launch happens on another thread, so the test keeps the event loop running until it is
    // recorded, for five seconds at most.
    EXPECT_TRUE(spinUntil([&] { return launched().size() == 1; }, 5000)) << "launched off the main thread";
    // value(0) gives an empty URL when the list is empty, so a launch that never came fails this
    // comparison instead of crashing. The check before it does not end the test.
    EXPECT_EQ(launched().value(0), QUrl::fromLocalFile(self->path()));

    // With an updatable row selected the ticked updates go to the main window.
    editor->setWithSelected(true);
    m_column->outlineView()->selectRow(rowNamed(QStringLiteral("Editor")));
    m_column->performBottomBarAction();
    ASSERT_EQ(m_listener->requests.size(), 1);
    EXPECT_EQ(m_listener->requests.front(), (QList<UpdaterItemPtr>{editor}));
}

TEST_F(UpdaterListControllerTest, NoActionWhileTheSearchForUpdatesRuns)
{
    const auto editor = update({.name = QStringLiteral("Editor")});
    open({editor});
    editor->setWithSelected(true);
    TrashManager::sharedInstance()->markAsChanged();
    EXPECT_TRUE(m_column->isActionEnabled());
    // The state is set by hand on the object that the manager and the column share, and no real
    // scan runs. The action is refused at once, without waiting for the event loop, even though
    // Editor is still ticked.
    m_manager->scanState()->setState(UpdatesScanState::State::isScanning);
    EXPECT_FALSE(m_column->isActionEnabled());
    // Puts the state back to that of a finished search before the fixture is torn down.
    m_manager->scanState()->setState(UpdatesScanState::State::foundResults);
}

TEST_F(UpdaterListControllerTest, ReturnTogglesTheSelectedRowAndIsAlwaysTaken)
{
    const auto editor = update({.name = QStringLiteral("Editor")});
    const auto stuck = update({.name = QStringLiteral("Stuck"), .canBeUpdated = false});
    open({editor, stuck});
    // The events are passed straight to the handler instead of being sent through the window, so
    // these checks do not depend on keyboard focus.
    const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The keypad's key has its own code and carries the keypad modifier, so a handler that looked
    // for Key_Return without modifiers would miss it.
    const QKeyEvent keypadEnter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);

    EXPECT_TRUE(m_column->eventHandleViewTranslateEvent(enter)) << "taken with no row selected";
    EXPECT_FALSE(editor->isSelected());
    select(QStringLiteral("Editor"));
    EXPECT_TRUE(m_column->eventHandleViewTranslateEvent(enter));
    EXPECT_TRUE(editor->isSelected());
    EXPECT_TRUE(m_column->eventHandleViewTranslateEvent(keypadEnter));
    EXPECT_FALSE(editor->isSelected());
    select(QStringLiteral("Stuck"));
    // The return value says that the key was taken, not that something changed: here it is true
    // and the tick stays off.
    EXPECT_TRUE(m_column->eventHandleViewTranslateEvent(enter));
    EXPECT_FALSE(stuck->isSelected()) << "an update the program cannot install stays unticked";

    // The Edit menu's command ticks the focused row.
    select(QStringLiteral("Editor"));
    // Where the test's window cannot become active, the outline has no focus to ask about, so the
    // first answer is required only in an active window. The command itself is checked either way.
    EXPECT_TRUE(m_column->hasFocusedUnselectedItem() || !m_window->isActiveWindow());
    m_column->selectFocusedItem();
    EXPECT_TRUE(editor->isSelected());
    EXPECT_FALSE(m_column->hasFocusedUnselectedItem());
}

TEST_F(UpdaterListControllerTest, TheSearchIsClearedWhenItsLastMatchWasUpdated)
{
    const auto pages = update({.name = QStringLiteral("Pages"), .type = UpdaterItemType::appStore});
    const auto editor = update({.name = QStringLiteral("Editor")});
    open({pages, editor});
    EXPECT_EQ(m_column->getNoAppsFoundInfo()->noAppsFoundSource, NoAppsFoundSource::remains) << "as made";
    // "pag" matches Pages and not Editor, so the removal below takes away the last match while the
    // list itself still has an update.
    search(QStringLiteral("pag"));
    EXPECT_EQ(m_column->getNoAppsFoundInfo()->noAppsFoundSource, NoAppsFoundSource::updates);
    EXPECT_EQ(m_column->getNoAppsFoundInfo()->searchQueryString, QStringLiteral("pag"));
    EXPECT_EQ(shownRows(), (QStringList{"# Updates from the App Store", "Pages"}));

    // Two things must follow from this one removal: the query is emptied, and Editor, which the
    // query had hidden, shows again.
    removeFromManager(pages);
    EXPECT_TRUE(m_column->searchVC()->searchQuery().isEmpty()) << "the search went with its last match";
    EXPECT_EQ(shownRows(), (QStringList{"# Updates from developer sites", "Editor"}));
    EXPECT_FALSE(m_column->hasntResultsForNonEmptySearchQuery());

    // A search that found nothing to begin with stays, and says so to the right pane.
    search(QStringLiteral("nothing like it"));
    EXPECT_TRUE(shownRows().isEmpty());
    EXPECT_TRUE(m_column->hasntResultsForNonEmptySearchQuery());
    EXPECT_EQ(m_column->searchVC()->searchQuery(), QStringLiteral("nothing like it"));

    // After a rescan began, a shrinking list never clears the search.
    search(QStringLiteral("edi"));
    // The removal after this is the same step that cleared "pag" above: the only match goes. The
    // call before it is the sole difference, and it keeps "edi" in the field.
    m_column->prepareForRescan();
    removeFromManager(editor);
    EXPECT_EQ(m_column->searchVC()->searchQuery(), QStringLiteral("edi"));
}

TEST_F(UpdaterListControllerTest, TheSelectionMovesToTheNearestUpdateWhenItsRowGoes)
{
    const auto alpha = update({.name = QStringLiteral("Alpha")});
    const auto beta = update({.name = QStringLiteral("Beta")});
    const auto gamma = update({.name = QStringLiteral("Gamma")});
    open({alpha, beta, gamma});
    // Ordering by name gives a flat list without section rows, so Alpha, Beta and Gamma are rows
    // 0, 1 and 2.
    useOrder(UpdaterSortType::nameAZ);
    ASSERT_EQ(shownRows(), (QStringList{"Alpha", "Beta", "Gamma"}));
    select(QStringLiteral("Beta"));
    ASSERT_EQ(m_listener->selections.back(), beta);

    // Beta was row 1. After the removal Gamma is row 1 and takes the selection. When Gamma goes
    // too, row 1 is past the end and the selection falls back to row 0, Alpha.
    removeFromManager(beta);
    EXPECT_EQ(m_column->selectedItem(), gamma) << "the row now at Beta's place";
    EXPECT_EQ(m_listener->selections.back(), gamma);
    removeFromManager(gamma);
    EXPECT_EQ(m_column->selectedItem(), alpha) << "the nearest row above";
    EXPECT_EQ(m_listener->selections.back(), alpha);
    removeFromManager(alpha);
    EXPECT_EQ(m_column->selectedItem(), nullptr);
    EXPECT_EQ(m_listener->selections.back(), nullptr) << "the details pane hears that nothing is selected";

    // A kept item stays selected across a rebuild of another cause.
    const auto delta = update({.name = QStringLiteral("Delta")});
    const auto epsilon = update({.name = QStringLiteral("Epsilon")});
    // Sets the list directly and leaves the manager out, which is enough for checks that concern
    // the column and its list.
    m_list->setItems({delta, epsilon});
    drain();
    select(QStringLiteral("Epsilon"));
    // Reversing the order moves Epsilon from row 1 to row 0. A selection kept by row number would
    // now be on Delta, so it has to follow the item.
    useOrder(UpdaterSortType::nameZA);
    EXPECT_EQ(shownRows(), (QStringList{"Epsilon", "Delta"}));
    EXPECT_EQ(m_column->selectedItem(), epsilon);
}

TEST_F(UpdaterListControllerTest, SectionsKeepTheirExpansionAcrossReloads)
{
    const auto pages = update({.name = QStringLiteral("Pages"), .type = UpdaterItemType::appStore});
    const auto editor = update({.name = QStringLiteral("Editor")});
    open({pages, editor});
    const auto store = std::dynamic_pointer_cast<UpdatesSection>(m_list->displayItems().front());
    ASSERT_TRUE(store);
    m_column->toggleExpansion(store);
    drain();
    EXPECT_FALSE(store->isExpanded()) << "the section remembers what the outline did";
    EXPECT_EQ(shownRows(), (QStringList{"# Updates from the App Store", "# Updates from developer sites", "Editor"}));

    // The order by name has no sections, so the old section objects are dropped and the second
    // change makes new ones. `store` still points to an old one, which is why the rows are
    // compared from here on.
    useOrder(UpdaterSortType::nameAZ);
    useOrder(UpdaterSortType::applicationsSource);
    EXPECT_EQ(shownRows(), (QStringList{"# Updates from the App Store", "# Updates from developer sites", "Editor"}))
        << "collapsed again after the rebuild";

    // Expanded through its header's triangle, it is open after the next rebuild.
    auto *header = qobject_cast<UpdaterSectionCellView *>(m_column->outlineView()->viewAtColumn(0, 0, true));
    ASSERT_NE(header, nullptr);
    header->onExpandCollapsePressed();
    drain();
    // Setting the same items again still rebuilds the list, which makes this a plain way to force
    // new sections without changing what is shown.
    m_list->setItems(m_list->items());
    drain();
    EXPECT_EQ(shownRows(), (QStringList{"# Updates from the App Store", "Pages", "# Updates from developer sites", "Editor"}));
}

TEST_F(UpdaterListControllerTest, TheContextMenuAndItsTargets)
{
    // The ampersand is deliberate data: in a Qt menu a single one marks the shortcut letter and
    // disappears, so the title must carry it doubled.
    const auto store = update({.name = QStringLiteral("Tom & Jerry"), .type = UpdaterItemType::appStore});
    const auto editor = update({.name = QStringLiteral("Editor")});
    open({store, editor});
    QMenu menu;
    // The menu is reused between openings, so its old entries have to go even when the clicked
    // row, a section, offers none of its own.
    menu.addAction(QStringLiteral("left over from before"));
    m_column->outlineView()->noteClickedRow(0); // a section row
    m_column->menuWillOpen(&menu);
    EXPECT_TRUE(menu.actions().isEmpty());

    m_column->outlineView()->noteClickedRow(rowNamed(QStringLiteral("Tom & Jerry")));
    m_column->menuWillOpen(&menu);
    QStringList titles;
    for (QAction *action : menu.actions()) {
        // A separator has no useful text, so it is written as a dash. It takes up an index as
        // well, which is why the skip entries below are 2 and 3.
        titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_EQ(titles, (QStringList{"Show in Finder", "—", "Add \"Tom && Jerry\" to Skip List", "Skip this update"}));

    menu.actions().at(0)->trigger();
    ASSERT_EQ(m_revealed.size(), 1);
    EXPECT_EQ(m_revealed.front(), QUrl::fromLocalFile(store->path()));
    // Entry 3 is triggered before entry 2, so the answer checked next cannot come from the
    // application having been added to the skip list.
    menu.actions().at(3)->trigger();
    EXPECT_TRUE(m_manager->updaterSkipList()->shouldSkip(QStringLiteral("2.0"), store->path()));
    menu.actions().at(2)->trigger();
    const auto skipped = m_manager->updaterSkipList()->skippedItems();
    EXPECT_TRUE(std::any_of(skipped.begin(), skipped.end(), [&](const auto &entry) { return entry->path() == store->path(); }));

    // The File menu's commands act on the selected row while the outline has the focus.
    select(QStringLiteral("Editor"));
    m_window->activateWindow();
    m_column->outlineView()->setFocus();
    drain();
    // Whether the outline really gets the focus depends on the platform activating the window, so
    // Get Info is checked only where the column says it can act.
    if (m_column->canPerformAppMenuAction(AppMenuGeneralFileMenuDelegate::getInfo, nullptr)) {
        m_column->performAppMenuAction(AppMenuGeneralFileMenuDelegate::getInfo);
        EXPECT_EQ(m_infos, (QStringList{editor->path()}));
    }
    EXPECT_FALSE(m_column->canPerformAppMenuAction(7, nullptr));
    // The command goes by the selected row, Editor, although the context menu was last opened on
    // the other update. The earlier reveal is still in the list, so the newest entry is compared.
    m_column->performAppMenuAction(AppMenuGeneralFileMenuDelegate::revealInFinder);
    EXPECT_EQ(m_revealed.back(), QUrl::fromLocalFile(editor->path()));
}

} // namespace
} // namespace purgo::test
