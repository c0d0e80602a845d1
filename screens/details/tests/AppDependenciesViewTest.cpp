// The remains view over the real item model: its outline data, the three check-box toggles with
// a scripted question, keys, the context menu, reveal, expansion memory, and pictures.
#include "screens/details/AppDependenciesVC.h"
#include "screens/details/SupportedDocumentTypesItemRowView.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "platform/UserDefaults.h"
#include "engine/files/DepFileItem.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "screens/details/tests/ScriptedRemainsHost.h"

#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/controls/MessagePopover.h"
#include "engine/default-apps/DocumentTypesIconsLoader.h"
#include "engine/apps-list/AppItemInfo.h"
#include "engine/apps-list/AppsList.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/FileItemData.h"
#include "engine/files/SimpleFileTree.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "platform/NotificationCenter.h"
#include "foundation/utilities/AppNotification.h"

#include "tests/common/DarkPictureColors.h"
#include "tests/common/TestSupport.h"
#include "tests/common/TextContrast.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

// Runs several rounds because handling one event may post another, as with an answer that leads to
// a selection and then to a refresh. It does not wait for timers that are not yet due.
void drain()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Stands in for the service that shows hidden files: a test lists the paths that count as hidden
// in `hidden` and reads from `shown` which ones were passed on. The path is matched as an exact
// string.
class FakeHidden final : public HiddenItemRevealer
{
public:
    bool isItemHidden(const QString &path) const override { return hidden.contains(path); }
    void showHiddenFileAt(const QString &path, QWidget *) override { shown << path; }
    QStringList hidden;
    QStringList shown;
};

// Sets up two applications over real files. The first has an own and a shared preferences file, a
// cache folder with three entries and a log; the second has only the shared file, as the same item
// object, which is what makes that file shared. File actions are replaced by recorders, so tests
// read lists instead of watching the desktop.
class AppDependenciesViewTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        m_window = std::make_unique<QWidget>();
        // The callback reads the fixture's window through `this`, and the manager keeps it beyond
        // the test, so TearDown has to take it back.
        ConcurrentSelectionAlertManager::setMainWindowProvider([this] { return m_window.get(); });
        m_hidden = std::make_shared<FakeHidden>();
        AppDependenciesVC::setHiddenItemRevealer(m_hidden);

        m_app = FakeEntry::make(QStringLiteral("com.example.notes"));
        m_other = FakeEntry::make(QStringLiteral("com.example.mail"));
        m_prefs = item(file(QStringLiteral("Library/Preferences/com.example.notes.plist")), kPreferences, 4096);
        m_shared = item(file(QStringLiteral("Library/Preferences/group.example.shared.plist")), kPreferences, 2048);
        file(QStringLiteral("Library/Caches/com.example.notes/Cache.db"));
        file(QStringLiteral("Library/Caches/com.example.notes/fsCachedData/A1"));
        // The link points to a file beside it, which gives the folder an entry that is an alias to
        // a file and not to a folder.
        QFile::link(path(QStringLiteral("Library/Caches/com.example.notes/Cache.db")),
                    path(QStringLiteral("Library/Caches/com.example.notes/Cache link.db")));
        m_cache = AppDependencyItemGenerator::GetInstance()->createWithDepItem(
            depItem(path(QStringLiteral("Library/Caches/com.example.notes")), kCaches, 2));
        // The entries of the folder, as the size calculation lists them.
        auto tree = std::make_shared<SimpleFileTree>();
        // Each tuple holds the name, whether it is a folder and whether it is an alias. The tree
        // is filled by hand so that the folder can be opened without a size calculation having
        // run.
        for (const auto &[name, isDir, isAlias] : {std::tuple{"Cache.db", false, false}, std::tuple{"Cache link.db", false, true},
                                                   std::tuple{"fsCachedData", true, false}})
            tree->addItemWithURL(QUrl::fromLocalFile(path(QStringLiteral("Library/Caches/com.example.notes/") + QString::fromLatin1(name))),
                                 isDir, isAlias);
        if (const FileItemDataPtr data = m_cache->getFileItemData())
            data->setSubItems(tree);
        m_logs = item(file(QStringLiteral("Library/Logs/Notes.log")), 11, 1 << 20);
        for (const auto &i : {m_prefs, m_shared})
            m_app->getDependencies()->addDependencyItem(i, kPreferences);
        m_app->getDependencies()->addDependencyItem(m_cache, kCaches);
        m_app->getDependencies()->addDependencyItem(m_logs, 11);
        // The same pointer goes into the second application's list, not a second item for the same
        // path, so a selection made in one list is seen in the other.
        m_other->getDependencies()->addDependencyItem(m_shared, kPreferences);
        // Work still waiting on the main queue runs before the view exists, so it cannot arrive as
        // a surprise in the middle of a test.
        drainMainQueue();

        m_view = std::make_unique<AppDependenciesVC>();
        m_view->setHost(&m_host);
        // Starts from the view's present actions and replaces four of them, so whatever else the
        // structure holds stays as the view set it.
        RemainsFileActions actions = m_view->fileActions();
        actions.revealUrl = [this](const QUrl &url) { revealed << url.toLocalFile(); };
        actions.showInfo = [this](const QString &p) { infos << p; };
        actions.quickLook = [this](const QStringList &paths) { looked << paths; };
        // Plays a user who agrees to the warning at once: the name is noted and the reveal runs
        // straight away, so an accepted alias ends up in `revealed` as well.
        actions.aliasAlert = [this](QWidget *, const QString &name, std::function<void()> reveal) {
            aliasAlerts << name;
            reveal();
        };
        m_view->setFileActions(actions);
        m_view->resize(560, 640);
    }
    void TearDown() override
    {
        // The view goes first, while its host, the revealer and the window provider are all still
        // in place.
        m_view.reset();
        // Document-type rows load their icons on pool threads; none may outlive the application.
        EXPECT_TRUE(DocumentTypesIconsLoader::shared()->waitUntilIdle(10000));
        AppDependenciesVC::setHiddenItemRevealer(nullptr);
        // These hooks are static and would otherwise outlast the fixture, with the provider still
        // holding its `this` pointer.
        ConcurrentSelectionAlertManager::setMainWindowProvider({});
        ModelFixture::TearDown();
    }

    /// The rows as "kind:name" texts.
    QStringList rows() const
    {
        QStringList out;
        CustomOutlineView *outline = m_view->outlineView();
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            // The rows come from the outline's nodes, not from cells, so rows outside the visible
            // part are listed too. Every index below numberOfRows is expected to have a node,
            // hence no null check.
            const AppDependenciesVC::Node *node = m_view->nodeAtRow(row);
            switch (node->kind) {
            case AppDependenciesVC::Node::group:
                out << QStringLiteral("group:") + node->depGroup->localizedName();
                break;
            case AppDependenciesVC::Node::item:
                out << QStringLiteral("item:") + node->depItem->getName();
                break;
            case AppDependenciesVC::Node::entry:
                out << QStringLiteral("entry:") + node->treeEntry->name();
                break;
            default:
                out << QStringLiteral("other");
            }
        }
        return out;
    }
    // Compares item pointers, not names, and gives -1 when the item has no row. Row numbers shift
    // whenever something opens or closes, so tests call this again after each change and do not
    // keep the result.
    int rowOf(const AppDependencyItemPtr &item) const
    {
        for (int row = 0; row < m_view->outlineView()->numberOfRows(); ++row)
            if (const auto *node = m_view->nodeAtRow(row); node && node->depItem == item)
                return row;
        return -1;
    }
    // Finds an entry only while its folder is open; -1 therefore also serves the tests as proof
    // that a folder is closed.
    int rowOfEntry(const QString &name) const
    {
        for (int row = 0; row < m_view->outlineView()->numberOfRows(); ++row)
            if (const auto *node = m_view->nodeAtRow(row); node && node->treeEntry && node->treeEntry->name() == name)
                return row;
        return -1;
    }
    // Matches the localized name, so the names passed in are the English titles that the list
    // shows.
    int rowOfGroup(const QString &name) const
    {
        for (int row = 0; row < m_view->outlineView()->numberOfRows(); ++row)
            if (const auto *node = m_view->nodeAtRow(row); node && node->depGroup && node->depGroup->localizedName() == name)
                return row;
        return -1;
    }
    // The caller owns the menu that the view returns, so it is deleted here once the titles are
    // copied. A row without a menu gives an empty list, the same for a group row as for a row
    // number past the end.
    QStringList menuTitles(int row)
    {
        QMenu *menu = m_view->contextMenuForRow(row);
        QStringList titles;
        if (!menu)
            return titles;
        for (QAction *action : menu->actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        delete menu;
        return titles;
    }
    // Hands the key straight to the view's handler, so neither focus nor an active window is
    // needed, and expects the handler to report it as consumed. Keys that should pass through are
    // tested without this helper.
    void press(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        EXPECT_TRUE(m_view->eventHandleViewTranslateEvent(event));
    }
    // Grabbing renders the widget into a picture even if it is not on screen. A failed save marks
    // the test as failed but lets it go on.
    void save(const QString &name)
    {
        const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        EXPECT_TRUE(m_view->grab().toImage().save(folder + QStringLiteral("/") + name + QStringLiteral(".png")));
    }

    ScriptedRemainsHost m_host;
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<FakeHidden> m_hidden;
    FakeEntryPtr m_app;
    FakeEntryPtr m_other;
    AppDependencyItemPtr m_prefs, m_shared, m_cache, m_logs;
    std::unique_ptr<AppDependenciesVC> m_view;
    QStringList revealed, infos, aliasAlerts;
    QList<QStringList> looked;
};

TEST_F(AppDependenciesViewTest, GroupsInTypeOrderWithItemsAndTheEntriesOfAnOpenedFolder)
{
    m_view->setSelectedAppItem(m_app, 0, false);
    // The preferences were added before the cache folder, yet Caches comes first: the order
    // follows the group's type, not the order of adding. The folder's three entries are missing
    // because it is still closed.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("group:Caches"), QStringLiteral("item:com.example.notes"),
                                   QStringLiteral("group:Preferences"), QStringLiteral("item:com.example.notes.plist"),
                                   QStringLiteral("item:group.example.shared.plist"), QStringLiteral("group:Logs"),
                                   QStringLiteral("item:Notes.log")}));
    const CustomOutlineView *outline = m_view->outlineView();
    // The outline asks for heights by item, not by row number, so each check first turns a row
    // into its item. Group, item and entry rows have three different heights.
    EXPECT_EQ(m_view->heightOfRowByItem(*outline, outline->itemAtRow(0)), 40);
    EXPECT_EQ(m_view->heightOfRowByItem(*outline, outline->itemAtRow(1)), 52);
    EXPECT_TRUE(m_view->isGroupItem(*outline, outline->itemAtRow(0)));
    EXPECT_FALSE(m_view->isGroupItem(*outline, outline->itemAtRow(1)));

    // The folder item opens through its cell's expand button; its entries are 24 points high.
    auto *cell = qobject_cast<AppDependenceCellView *>(m_view->outlineView()->viewAtColumn(0, rowOf(m_cache), true));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->expandButton()->isHidden());
    // Calls what the cell reports when its expand button is pressed. The opened state has to reach
    // the model item, which the next check reads, and not just the outline.
    m_view->appdependenceCellViewDidChangeExpandButton(*cell);
    EXPECT_TRUE(m_cache->isOutlineViewItemExpanded());
    const int entry = rowOfEntry(QStringLiteral("Cache.db"));
    // Stops here if the entry has no row, since -1 would make the following lookup by row
    // meaningless.
    ASSERT_GT(entry, 0);
    EXPECT_EQ(m_view->heightOfRowByItem(*outline, outline->itemAtRow(entry)), 24);
    EXPECT_GE(rowOfEntry(QStringLiteral("fsCachedData")), 0);
    // A single file has no entries: no expand button.
    auto *logCell = qobject_cast<AppDependenceCellView *>(m_view->outlineView()->viewAtColumn(0, rowOf(m_logs), true));
    ASSERT_TRUE(logCell);
    EXPECT_TRUE(logCell->expandButton()->isHidden());
}

TEST_F(AppDependenciesViewTest, AChangedListIsReadAgainWithItsRowsOpenAsTheModelSays)
{
    // Nothing shown: the notice changes nothing.
    AppNotification::CreateContainerDataChangedNotification();
    // The notice is handled through the main queue, so the queue is drained before the rows are
    // counted.
    drainMainQueue();
    EXPECT_EQ(m_view->outlineView()->numberOfRows(), 0);

    m_view->setSelectedAppItem(m_app, 0, false);
    const QStringList before = rows();
    // A precondition: if the folder were open from the start, finding the entry after the notice
    // would prove nothing.
    ASSERT_EQ(rowOfEntry(QStringLiteral("Cache.db")), -1);
    // The folder was opened elsewhere (another view of the same item): the notice brings it in.
    m_cache->setIsOutlineViewItemExpanded(true);
    EXPECT_EQ(rows(), before) << "nothing changes before the notice";
    AppNotification::CreateContainerDataChangedNotification();
    drainMainQueue();
    // The entry must stand below its folder. This also catches a missing entry, because -1 is
    // never greater than the row of an item that is shown.
    EXPECT_GT(rowOfEntry(QStringLiteral("Cache.db")), rowOf(m_cache));
}

TEST_F(AppDependenciesViewTest, SwitchingApplicationsKeepsWhatWasOpen)
{
    m_view->setSelectedAppItem(m_app, 0, false);
    // Opens the folder through the outline itself and not through the cell's button, so both ways
    // of opening are covered by the tests to end up in the model.
    m_view->outlineView()->setItemExpanded(m_view->outlineView()->itemAtRow(rowOf(m_cache)), true, false);
    const int prefsRow = rowOfGroup(QStringLiteral("Preferences"));
    ASSERT_GE(prefsRow, 0);
    // The group is kept by pointer because its row number is no longer valid once another
    // application is shown.
    const auto prefsGroup = m_view->nodeAtRow(prefsRow)->depGroup;
    m_view->outlineView()->setItemExpanded(m_view->outlineView()->itemAtRow(prefsRow), false, false);
    const QStringList before = rows();
    m_view->setSelectedAppItem(m_other, 0, false);
    // The other application has one group with one item, the shared file, which makes two rows.
    EXPECT_EQ(rows().size(), 2);
    m_view->setSelectedAppItem(m_app, 0, false);
    // One thing was opened and another closed, so equal lists show that both kinds of change
    // survive the switch and not only the default state.
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(prefsGroup->isOutlineViewItemExpanded());
    EXPECT_TRUE(m_cache->isOutlineViewItemExpanded());
}

TEST_F(AppDependenciesViewTest, ItemToggleAsksOnlyBeforeSelectingASharedFile)
{
    m_view->setSelectedAppItem(m_app, 0, false);
    // The cases run in order on the same two items, and each starts from the state the one before
    // left: the own file goes off, on, off, and the shared file off, on, off, then stays off after
    // a cancel. selectedBefore is checked, not set, so reordering the rows breaks the test.
    // Response 0 confirms the question and 1 cancels it.
    const struct
    {
        const char *name;
        AppDependencyItemPtr item;
        bool selectedBefore;
        int response;
        bool asks;
        bool selectedAfter;
    } cases[] = {
        {"own file", m_prefs, false, 0, false, true},
        {"own file off again", m_prefs, true, 0, false, false},
        {"shared, confirmed", m_shared, false, 0, true, true},
        {"shared, deselect never asks", m_shared, true, 0, false, false},
        {"shared, cancelled", m_shared, false, 1, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.item->isSelectedForRemove(), c.selectedBefore);
        m_host.asked.clear();
        m_host.response = c.response;
        m_view->performSelectionOfAppDependencyItem(c.item);
        // The selection may be applied only after the question's answer has come back through the
        // event loop, so both results are read after draining.
        drain();
        EXPECT_EQ(m_host.asked.size(), c.asks ? 1 : 0);
        EXPECT_EQ(c.item->isSelectedForRemove(), c.selectedAfter);
    }
}

TEST_F(AppDependenciesViewTest, GroupToggleCountsMixedWithEverySelectableSelectedAsSelected)
{
    m_view->setSelectedAppItem(m_app, 0, false);
    const AppDependencyGroupPtr prefs = m_view->nodeAtRow(rowOfGroup(QStringLiteral("Preferences")))->depGroup;
    // Unselected shared items: selecting the group asks.
    m_host.response = 0;
    m_view->performHeaderCellViewCheckBoxActionFor(prefs);
    drain();
    // The group holds two files but only one is shared, and a press on the group raises a single
    // question for all of it.
    EXPECT_EQ(m_host.asked.size(), 1);
    // The remove state is 1 when all is selected, 0 when nothing is and -1 for a mixture, as the
    // three steps of this test show.
    EXPECT_EQ(prefs->getRemoveState(), 1);
    // Fully selected: the press deselects without a question.
    m_host.asked.clear();
    m_view->performHeaderCellViewCheckBoxActionFor(prefs);
    drain();
    EXPECT_TRUE(m_host.asked.isEmpty());
    EXPECT_EQ(prefs->getRemoveState(), 0);
    // Mixed: one of two selected; the question is cancelled and the model stays.
    m_prefs->setSelection(true);
    // Only the own file is selected now and the shared one is not, so the next press has to select
    // and therefore ask.
    EXPECT_EQ(prefs->getRemoveState(), -1);
    m_host.response = 1;
    m_view->performHeaderCellViewCheckBoxActionFor(prefs);
    drain();
    // A cancelled question must not touch the part that was already selected, so the group stays
    // mixed and does not drop to 0.
    EXPECT_EQ(prefs->getRemoveState(), -1);
}

TEST_F(AppDependenciesViewTest, ThisProgramsOwnFilesRaiseTheCannotDeleteNotice)
{
    // The program's bundle path is set to the same path as the item made below; this match is what
    // makes the item one of the program's own files.
    platform::Bundle::setMainBundlePath(path(QStringLiteral("Applications/Purgo.app")));
    const FakeEntryPtr self = FakeEntry::make(QStringLiteral("com.example.purgo"));
    self->theAppItself = true;
    const AppDependencyItemPtr own = item(folder(QStringLiteral("Applications/Purgo.app")), 0);
    self->getDependencies()->addDependencyItem(own, 0);
    drainMainQueue();
    // Guards the rest of the test: if the item could be selected, the presses would select it and
    // post no notice.
    ASSERT_FALSE(own->isCanBeSelectedForRemove());
    QVariantMap seen;
    int notices = 0;
    // The handler writes into locals by reference. The counter sees every notice, while `seen`
    // keeps the contents of the last one only, which here comes from the press on the group
    // header.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::CantDeleteApplicationNotificationName(), {}, [&](const platform::Notification &n) {
            ++notices;
            seen = n.userInfo;
        });
    m_view->setSelectedAppItem(self, 0, false);
    m_view->performSelectionOfAppDependencyItem(own);
    m_view->performHeaderCellViewCheckBoxActionFor(m_view->nodeAtRow(0)->depGroup);
    // One notice comes from the item and one from its group's header, so neither way round the
    // check box stays silent.
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(seen.value(QStringLiteral("uninstall")), QVariant(false));
    EXPECT_EQ(seen.value(QStringLiteral("path")).toString(), path(QStringLiteral("Applications/Purgo.app")));
    EXPECT_FALSE(own->isSelectedForRemove());
    // The fixture's own TearDown does not reset the bundle path, so it is done here to keep later
    // tests from taking this folder for the program.
    platform::Bundle::setMainBundlePath(QString());
}

TEST_F(AppDependenciesViewTest, KeysToggleOrPreviewTheSelectedRow)
{
    m_view->setSelectedAppItem(m_app, 0, false);
    m_view->outlineView()->selectRow(rowOf(m_logs));
    press(Qt::Key_Return);
    drain();
    EXPECT_TRUE(m_logs->isSelectedForRemove());
    // A toggle by key must leave the row selected, or the Space that follows would have no row to
    // preview.
    EXPECT_EQ(m_view->outlineView()->selectedRow(), rowOf(m_logs));
    press(Qt::Key_Space);
    ASSERT_EQ(looked.size(), 1);
    EXPECT_EQ(looked.first(), QStringList{m_logs->getPath()});
    // A group row toggles its group with Return.
    m_view->outlineView()->selectRow(0);
    // Return and Enter are separate keys in Qt, the second being the one on the keypad; the test
    // uses one for an item and the other for a group so that both are covered.
    press(Qt::Key_Enter);
    drain();
    // Row 0 is the Caches group, whose only item is the cache folder, so toggling the group shows
    // up on that item.
    EXPECT_TRUE(m_cache->isSelectedForRemove());
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // A key without a meaning here must be reported as not handled, so that it can go on to
    // whoever else wants it.
    EXPECT_FALSE(m_view->eventHandleViewTranslateEvent(other));
}

TEST_F(AppDependenciesViewTest, MenusFollowTheRowKindAndWhetherSelectionIsOn)
{
    m_view->setSelectedAppItem(m_app, 0, false);
    m_view->outlineView()->setItemExpanded(m_view->outlineView()->itemAtRow(rowOf(m_cache)), true, false);
    // These three act on a path alone and so appear for items and for entries inside a folder.
    // Everything after them in the lists below concerns the item as a whole.
    const QStringList common{QStringLiteral("Show in Finder"), QStringLiteral("Get Info"), QStringLiteral("Quick Look")};
    const QStringList selectable = common + QStringList{QStringLiteral("-"), QStringLiteral("Select for Removal"), QStringLiteral("-"),
                                                        QStringLiteral("Add \"Notes.log\" to Skip List")};
    EXPECT_EQ(menuTitles(rowOf(m_logs)), selectable);
    m_logs->setSelection(true);
    EXPECT_TRUE(menuTitles(rowOf(m_logs)).contains(QStringLiteral("Deselect")));
    // An entry cannot be ticked or skipped on its own, so its menu ends after the common part,
    // without a trailing separator.
    EXPECT_EQ(menuTitles(rowOfEntry(QStringLiteral("Cache.db"))), common);
    EXPECT_TRUE(menuTitles(0).isEmpty()) << "group rows have no menu";
    EXPECT_TRUE(menuTitles(999).isEmpty());
    m_view->setIsSelectionEnable(false);
    // With selection off, the select line goes together with one of the separators around it, so
    // two separators never stand next to each other.
    const QStringList unselectable = common + QStringList{QStringLiteral("-"), QStringLiteral("Add \"Notes.log\" to Skip List")};
    EXPECT_EQ(menuTitles(rowOf(m_logs)), unselectable);
}

// A double click on a file row inside an item reveals that file; on the item's own row it does
// nothing.
TEST_F(AppDependenciesViewTest, ADoubleClickOnAFileRowOfAnItemRevealsIt)
{
    m_view->setSelectedAppItem(m_app, 0, false);
    CustomOutlineView *outline = m_view->outlineView();
    outline->setItemExpanded(outline->itemAtRow(rowOf(m_cache)), true, false);
    // The row's rectangle is asked for at the moment of the click, after the folder has been
    // opened. The assertion inside returns only from this lambda, so a missing row gives a failure
    // and no click, and the test continues with the checks below.
    const auto doubleClick = [outline](int row) {
        ASSERT_GE(row, 0);
        QTest::mouseDClick(outline, Qt::LeftButton, {}, outline->rectOfRow(row).center().toPoint());
    };
    doubleClick(rowOf(m_logs));
    EXPECT_TRUE(revealed.isEmpty()) << "an item's own row reveals nothing";
    doubleClick(rowOfEntry(QStringLiteral("Cache.db")));
    // Exactly one path: a double click must not count as two requests to reveal.
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_TRUE(revealed.first().endsWith(QStringLiteral("/Cache.db"))) << revealed.first().toStdString();
}

TEST_F(AppDependenciesViewTest, RevealShowsPlainHiddenAndAliasPathsTheirOwnWay)
{
    m_view->setSelectedAppItem(m_app, 0, false);
    m_view->outlineView()->setItemExpanded(m_view->outlineView()->itemAtRow(rowOf(m_cache)), true, false);
    m_view->revealInFinderForRow(rowOf(m_logs));
    EXPECT_EQ(revealed, QStringList{m_logs->getPath()});

    m_hidden->hidden << m_prefs->getPath();
    m_view->revealInFinderForRow(rowOf(m_prefs));
    EXPECT_EQ(m_hidden->shown, QStringList{m_prefs->getPath()});
    // Still the one path from before: a hidden file goes to the revealer instead of the plain
    // reveal, not to both.
    EXPECT_EQ(revealed.size(), 1);

    // An alias to a file: the link itself, no warning.
    const QString link = path(QStringLiteral("Library/Caches/com.example.notes/Cache link.db"));
    m_view->doRevealInFinderPath(link);
    // The path handed on is that of the link and not of the file it points to; comparing with the
    // full link path tells the two apart.
    EXPECT_EQ(revealed.last(), link);
    EXPECT_TRUE(aliasAlerts.isEmpty());
    // An alias to a folder warns first.
    const QString folderLink = path(QStringLiteral("Library/Caches/folder alias"));
    QFile::link(path(QStringLiteral("Library/Caches/com.example.notes")), folderLink);
    m_view->doRevealInFinderPath(folderLink);
    EXPECT_EQ(aliasAlerts, QStringList{QStringLiteral("folder alias")});
    // The fake alert agrees at once, so after the warning the folder's link itself is revealed,
    // again without being resolved to its target.
    EXPECT_EQ(revealed.last(), folderLink);
    // A broken alias shows nothing.
    const QString broken = path(QStringLiteral("Library/Caches/broken alias"));
    QFile::link(path(QStringLiteral("Library/Caches/gone")), broken);
    // The target was never created, which a symbolic link allows. The count is taken just before
    // the call so that the earlier reveals do not matter.
    const qsizetype count = revealed.size();
    m_view->doRevealInFinderPath(broken);
    EXPECT_EQ(revealed.size(), count);
}

TEST_F(AppDependenciesViewTest, ScrollingReusesCellsAndEachShowsItsOwnRow)
{
    // Together with the log from the fixture this makes 81 log rows of 52 points each, over 4200
    // in all, against a view 300 high. Only a small part can be on show at a time, which forces
    // cells to be reused.
    for (int i = 0; i < 80; ++i)
        m_app->getDependencies()->addDependencyItem(item(file(QStringLiteral("Library/Logs/run-%1.log").arg(i)), kLogs, 100 + i), kLogs);
    drainMainQueue();
    m_view->resize(560, 300);
    m_view->show();
    m_view->setSelectedAppItem(m_app, 0, false);
    drain();
    CustomOutlineView *outline = m_view->outlineView();
    ASSERT_GT(outline->numberOfRows(), 80);
    // Taken after the first display, so it holds the cells needed to fill the view once; what is
    // made later is measured against it.
    const int madeAtFirst = m_view->madeCellCount();
    QScrollBar *bar = m_view->scrollView()->verticalScrollBar();
    // A step of 120 is much less than the view's height, so successive positions overlap and no
    // row is jumped over. Draining after each step lets the outline take back old cells and fill
    // new ones before the next move.
    for (int value = 0; value <= bar->maximum(); value += 120) {
        bar->setValue(value);
        drain();
    }
    // The steps may end short of the maximum when it is not a multiple of 120, so the last
    // position is set outright.
    bar->setValue(bar->maximum());
    drain();
    // Without reuse the count would grow by about one for each of the 80 added rows; the margin of
    // 20 leaves room for a few spare cells but not for that.
    EXPECT_LT(m_view->madeCellCount(), madeAtFirst + 20) << "rows that leave give their cells to the rows that come";
    const TableView::RowRange visible = outline->rowsInRect(outline->visibleRect());
    ASSERT_GT(visible.length, 0);
    for (int row = visible.location; row < visible.location + visible.length; ++row) {
        const AppDependenciesVC::Node *node = m_view->nodeAtRow(row);
        QWidget *cell = outline->viewAtColumn(0, row, false);
        ASSERT_TRUE(cell) << row;
        // A reused cell could still carry the item it showed before, so the cell's own pointer is
        // compared with the node of its present row. Item and group cells are different classes
        // and each is checked in its own way.
        if (node->kind == AppDependenciesVC::Node::item) {
            auto *itemCell = qobject_cast<AppDependenceCellView *>(cell);
            ASSERT_TRUE(itemCell) << row;
            EXPECT_EQ(itemCell->depItem(), node->depItem) << row;
        } else if (node->kind == AppDependenciesVC::Node::group) {
            auto *groupCell = qobject_cast<AppDependenceHeaderCellView *>(cell);
            ASSERT_TRUE(groupCell) << row;
            EXPECT_EQ(groupCell->depGroup(), node->depGroup) << row;
        }
    }
}

TEST_F(AppDependenciesViewTest, DocumentTypesThatArriveLaterAreScrolledToAfterAReloadWithinASecond)
{
    // Time moves only when the test advances it, so the limit of one second can be tried at
    // exactly 999 and 1000 milliseconds, without real waiting.
    const auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(clock);
    const auto types = std::make_shared<SupportedFileTypesGroup>(QList<AppItemSupportedFileTypePtr>{
        std::make_shared<AppItemSupportedFileType>(QStringList{QStringLiteral("note")}, std::nullopt, QStringLiteral("Note"),
                                                   QStringLiteral("Notes"), true)});
    // The view is deliberately low: if the whole list fitted, there would be nothing to scroll and
    // the position could not tell the cases apart.
    m_view->resize(560, 260);
    m_view->show();
    const auto typesRow = [this] {
        for (int row = 0; row < m_view->outlineView()->numberOfRows(); ++row)
            if (m_view->nodeAtRow(row)->kind == AppDependenciesVC::Node::typesGroup)
                return row;
        return -1;
    };
    // Scrolled when the view moved down and shows the types group's row (the last rows cannot
    // reach the very top).
    const auto scrolledToTypes = [&] {
        // Without a types row the answer is false, so the same check also serves the cases where
        // the types have not arrived. Otherwise the whole row has to lie between the scroll
        // position and the lower edge of the viewport, and the view must have left the top.
        const int row = typesRow();
        if (row < 0)
            return false;
        const int top = m_view->scrollView()->verticalScrollBar()->value();
        const QRectF rect = m_view->outlineView()->rectOfRow(row);
        return top > 0 && rect.top() >= top && rect.bottom() <= top + m_view->scrollView()->viewport()->height();
    };
    const struct
    {
        const char *name;
        bool typesAtCall;   // the types are there when the scroll is asked for
        qint64 reloadAfter; // ms until the types arrive with a reload; -1 never
        bool scrolled;
    } cases[] = {
        {"there at once", true, -1, true},
        {"a reload after half a second", false, 500, true},
        {"a reload just before the second", false, 999, true},
        {"a reload after the second", false, 1000, false},
        {"no reload", false, -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_app->supportedTypes = c.typesAtCall ? types : nullptr;
        // Selecting the application again makes the view read supportedTypes afresh, so each case
        // starts with or without the types row as its table line says.
        m_view->setSelectedAppItem(m_app, 0, false);
        drain();
        // The case before may have left the view scrolled down, and the check would then succeed
        // without a new scroll.
        m_view->scrollView()->verticalScrollBar()->setValue(0);
        m_view->scrollToSupportedDocumentTypes();
        EXPECT_EQ(scrolledToTypes(), c.typesAtCall);
        m_view->scrollToSupportedDocumentTypes(); // a second request while one waits changes nothing
        if (c.reloadAfter >= 0 && !c.typesAtCall) {
            // The types are put in place only after this time has passed. In the case of 1000 the
            // waiting request has run out by now, so the reload below finds nothing left to do.
            clock->advance(c.reloadAfter);
            drain();
            EXPECT_FALSE(scrolledToTypes());
            m_app->supportedTypes = types;
            m_view->reloadContent();
            EXPECT_FALSE(scrolledToTypes()) << "the retry waits for the main queue's next turn";
        }
        // Lets the queued retry run. In the case of 999 the reload came just inside the limit, and
        // the scroll still has to happen although the clock now reaches 1000.
        clock->advance(1);
        drain();
        EXPECT_EQ(scrolledToTypes(), c.scrolled);
        // Far beyond the limit, so a request that was never met has expired before the last reload
        // brings the types in.
        clock->advance(2000);
        drain();
        // Whatever happened, a later reload no longer scrolls.
        m_view->scrollView()->verticalScrollBar()->setValue(0);
        m_app->supportedTypes = types;
        m_view->reloadContent();
        clock->advance(1);
        drain();
        EXPECT_FALSE(scrolledToTypes());
    }
    // The default clock serves the whole process, so the real one has to return before other tests
    // measure time.
    platform::Clock::setDefaultClock(nullptr);
}

TEST_F(AppDependenciesViewTest, ASwitchOfAppearanceWhileTheRowsShowRecoloursThemAtOnce)
{
    // Palette and colour catalogue belong to the whole application; the old palette is kept so
    // that it can be put back at the end.
    const QPalette original = QApplication::palette();
    ColorCatalog::setShared(test::darkPictureCatalog()); // a dark value for every palette colour
    QApplication::setPalette(PaletteAppearanceApplier::lightPalette());
    // A new view is made after the light palette is set, so its rows are certain to have been
    // coloured for light before the first switch. It replaces the fixture's view and with it the
    // recording file actions, which this test does not need.
    m_view = std::make_unique<AppDependenciesVC>();
    m_view->setHost(&m_host);
    m_view->resize(560, 600);
    m_view->setSelectedAppItem(m_app, 0, false);
    m_view->show();
    drain();
    // Starting from light, the three rounds cover light to dark, back again, and once more to
    // dark, so a colour that is set only on the first switch is noticed too.
    for (const Appearance appearance : {Appearance::Dark, Appearance::Light, Appearance::Dark}) {
        SCOPED_TRACE(appearance == Appearance::Dark ? "dark" : "light");
        // The switch, with the rows made in the other appearance still on show.
        QApplication::setPalette(appearance == Appearance::Dark ? PaletteAppearanceApplier::darkPalette()
                                                                : PaletteAppearanceApplier::lightPalette());
        drain();
        // The expected colour is resolved for the appearance by name and not for the current one,
        // so it does not depend on the palette switch that is being tested.
        const QColor ground = color(FigmaColor::bg_10).resolved(appearance);
        const QImage picture = m_view->grab().toImage();
        // The ground under an item row, right of its texts and left of its size.
        auto *cell = qobject_cast<AppDependenceCellView *>(m_view->outlineView()->viewAtColumn(0, rowOf(m_prefs), false));
        ASSERT_TRUE(cell);
        // The point is mapped into the view's coordinates because the picture is of the whole
        // view, not of the cell. Three pixels below the cell's top it also stays above the text
        // lines.
        const QPoint spot = cell->mapTo(m_view.get(), QPoint(cell->width() / 2 + 40, 3));
        EXPECT_EQ(picture.pixelColor(spot).name().toStdString(), ground.name().toStdString()) << "the rows keep the other ground";
        // The path line reads on that ground.
        auto *path = cell->findChild<QLabel *>();
        ASSERT_TRUE(path);
        const QColor ink = path->palette().color(QPalette::WindowText);
        // A contrast of 4.5 to 1 is the minimum that WCAG level AA asks for normal text. It would
        // fail if the ink stayed dark while the ground turned dark.
        EXPECT_GE(test::contrastRatio(ink, ground), 4.5) << ink.name().toStdString() << " on " << ground.name().toStdString();
        save(QStringLiteral("remains-view-switched-%1").arg(appearance == Appearance::Dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    QApplication::setPalette(original);
    ColorCatalog::setShared(nullptr);
}

TEST_F(AppDependenciesViewTest, DocumentTypeRowsHaveTheirOwnRowViewAndEveryRowAboveTheSelectionKnowsIt)
{
    QList<AppItemSupportedFileTypePtr> types;
    for (const char *ext : {"note", "txt", "md"})
        types << std::make_shared<AppItemSupportedFileType>(QStringList{QString::fromLatin1(ext)}, std::nullopt,
                                                            QString::fromLatin1(ext).toUpper() + QStringLiteral(" document"),
                                                            QStringLiteral("Notes"), true);
    m_app->supportedTypes = std::make_shared<SupportedFileTypesGroup>(types);
    m_view->setSelectedAppItem(m_app, 0, false);
    m_view->show();
    drain();
    CustomOutlineView *outline = m_view->outlineView();
    QList<int> typeRows;
    for (int row = 0; row < outline->numberOfRows(); ++row)
        if (m_view->nodeAtRow(row)->kind == AppDependenciesVC::Node::fileType)
            typeRows << row;
    ASSERT_EQ(typeRows.size(), 3);
    const int prefs = rowOf(m_prefs);
    const int shared = rowOf(m_shared);
    // The case of the shared item needs the own file directly above it, since only the row next
    // above a selection is meant to know of it.
    ASSERT_EQ(shared, prefs + 1);
    for (const int row : typeRows)
        EXPECT_NE(qobject_cast<SupportedDocumentTypesItemRowView *>(outline->rowViewAtRow(row, true)), nullptr) << "row " << row;
    EXPECT_NE(qobject_cast<AppDependenceRowView *>(outline->rowViewAtRow(prefs, true)), nullptr);

    // Whether the row below is the selected one, as each row view above a selection learns it.
    const auto nextSelected = [&](int row) {
        // The two row classes keep this knowledge under different names, so each is asked in its
        // own way; any other row view, or none, counts as not knowing.
        TableRowView *view = outline->rowViewAtRow(row, false);
        if (auto *type = qobject_cast<SupportedDocumentTypesItemRowView *>(view))
            return type->isNextRowSelected();
        if (auto *item = qobject_cast<AppDependenceRowView *>(view))
            return item->rowBeforeSelectedRow;
        return false;
    };
    // The cases run one after another without a reset between them, so a row that learned of a
    // selection must also forget it when the selection moves on. The last case selects nothing and
    // expects all four rows to have forgotten.
    const struct
    {
        const char *name;
        int selected;
        int above; // the one row that is to know it
    } cases[] = {
        {"the second type", typeRows[1], typeRows[0]},
        {"the last type", typeRows[2], typeRows[1]},
        {"a shared item", shared, prefs},
        {"nothing", -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        outline->selectRow(c.selected);
        drain();
        // All four rows are checked each time, not just the one expected to know, so a flag left
        // over from the previous selection shows up.
        for (const int row : QList<int>{prefs, typeRows[0], typeRows[1], typeRows[2]})
            EXPECT_EQ(nextSelected(row), row == c.above) << "row " << row;
    }
    outline->selectRow(typeRows[1]);
    drain();
    save(QStringLiteral("remains-view-document-types"));
}

TEST_F(AppDependenciesViewTest, FilesOfUncertainOwnershipShowInExpertModeOnlyUntickedWithTheirReason)
{
    // The list of an installed application (the uninstall's review in Expert Mode) and of a
    // deleted one's remains, each with a file that may be another product's.
    constexpr std::int32_t kUncertain = AppDependencyGroupName::Uncertain;
    // Taken before the uncertain file is added, so it is the size that the application must keep
    // showing afterwards.
    const std::int64_t applicationSize = m_app->dependenciesContainer()->getTotalSize();
    const FakeEntryPtr remains = FakeEntry::make(QStringLiteral("com.example.sketch"), true);
    const AppDependencyItemPtr vendor = item(file(QStringLiteral("Library/Application Support/Example/state.db")), kUncertain, 1 << 20);
    // The note is what the path line will show as the reason, so it is set before the list is
    // displayed.
    vendor->getDepFileItem()->ownershipNote = QStringLiteral("shared by Example Notes, Example Paint");
    m_app->getDependencies()->addDependencyItem(vendor, kUncertain);
    const AppDependencyItemPtr profile = item(file(QStringLiteral("Library/Application Support/Example Sketch/History")), kUncertain, 1 << 20);
    profile->getDepFileItem()->ownershipNote = QStringLiteral("also used by Example Sketch Beta");
    const AppDependencyItemPtr sketchPrefs = item(file(QStringLiteral("Library/Preferences/com.example.sketch.plist")), kPreferences, 512);
    remains->getDependencies()->addDependencyItem(sketchPrefs, kPreferences);
    remains->getDependencies()->addDependencyItem(profile, kUncertain);
    drainMainQueue();
    const auto mode = AppsRemoveModeManager::shared();
    // Permission to change the mode is given first on each call, so the switch that follows is not
    // refused. Draining lets the view take in the change before its rows are read.
    const auto setExpert = [&](bool on) {
        mode->setIsPosibleToChangeMode(true);
        mode->setIsExpertModeTurnOn(on);
        drain();
    };
    const QString title = QStringLiteral("group:Uncertain Ownership");
    struct Case
    {
        const char *name;
        FakeEntryPtr entry;
        AppDependencyItemPtr uncertain;
        const char *reason;
        std::int64_t ownSize;
    };
    // In the second case the entry's own size is that of its single preferences file, 512; the
    // uncertain file of 1 << 20 bytes must not be part of either size.
    const std::vector<Case> cases = {
        {"an installed application", m_app, vendor, "shared by Example Notes, Example Paint", applicationSize},
        {"a deleted application's remains", remains, profile, "also used by Example Sketch Beta", 512},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto container = c.entry->dependenciesContainer();
        // Outside Expert Mode the group is not shown, and ticking the entry leaves it.
        setExpert(false);
        m_view->setSelectedAppItem(c.entry, 0, c.entry == remains);
        drain();
        EXPECT_FALSE(rows().contains(title)) << rows().join(QLatin1Char(' ')).toStdString();
        // Ticks the entry as a whole while the group is out of sight, which must leave the file
        // nobody can see untouched.
        container->setSelection(true);
        drain();
        // The state is 1 and not -1 although one file in the container is unticked: uncertain
        // files do not count towards it.
        EXPECT_EQ(container->getRemoveState(), 1) << "every file of the entry's own is ticked";
        EXPECT_FALSE(c.uncertain->isSelectedForRemove());
        EXPECT_EQ(container->getTotalSize(), c.ownSize) << "the entry's size holds only its own files";
        EXPECT_EQ(container->getSizeOfDependenciesInRemoveList(), std::uint64_t(c.ownSize));

        // Expert Mode shows it last of the file groups, its file unticked with the reason.
        setExpert(true);
        const QStringList shown = rows();
        ASSERT_TRUE(shown.contains(title)) << shown.join(QLatin1Char(' ')).toStdString();
        // The item stands directly below its title, which shows that the group is not only listed
        // but also open.
        EXPECT_EQ(shown.at(shown.indexOf(title) + 1), QStringLiteral("item:") + c.uncertain->getName());
        m_view->show();
        drain();
        auto *cell = qobject_cast<AppDependenceCellView *>(m_view->outlineView()->viewAtColumn(0, rowOf(c.uncertain), true));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->checkbox()->savedState(), ControlStateValue::off);
        // The label begins with the reason and a separator, with more text after it, so only the
        // start is compared.
        EXPECT_TRUE(cell->pathLabel()->text().startsWith(QString::fromUtf8(c.reason) + QStringLiteral(" · ")))
            << cell->pathLabel()->text().toStdString();
        auto *header = qobject_cast<AppDependenceHeaderCellView *>(
            m_view->outlineView()->viewAtColumn(0, rowOfGroup(QStringLiteral("Uncertain Ownership")), true));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->checkbox()->savedState(), ControlStateValue::off);
        // The header of the uncertain group is off while select-all is on, since the latter too
        // looks only at the entry's own files.
        EXPECT_EQ(m_view->selectAllCheckbox()->savedState(), ControlStateValue::on) << "every file of the entry's own is ticked";
        save(QStringLiteral("remains-view-uncertain-%1").arg(c.entry == remains ? QStringLiteral("remains") : QStringLiteral("application")));

        // Ticked by hand, it goes with the rest and is counted in what goes.
        m_host.response = 0;
        m_view->performSelectionOfAppDependencyItem(c.uncertain);
        drain();
        EXPECT_TRUE(c.uncertain->isSelectedForRemove());
        // Now the uncertain file counts: for the remains this is 512 + 1048576 = 1049088 bytes.
        EXPECT_EQ(container->getSizeOfDependenciesInRemoveList(), std::uint64_t(c.ownSize + (1 << 20)));
        // Leaving Expert Mode hides it again.
        setExpert(false);
        EXPECT_FALSE(rows().contains(title));
        m_view->hide();
        // Clears the ticks, so that an item kept by the fixture does not carry this case's
        // selection any further.
        container->setSelection(false);
    }
    mode->setIsPosibleToChangeMode(true);
    // The mode is stored in the user defaults, so the key is given an empty value and the choice
    // made here does not stay behind for other tests.
    platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), QVariant());
}

TEST_F(AppDependenciesViewTest, AGroupHeadersQuestionButtonOpensThePopoverWithTheGroupsDescription)
{
    m_view->setSelectedAppItem(m_app, 0, false);
    m_view->show();
    drain();
    const int row = rowOfGroup(QStringLiteral("Preferences"));
    ASSERT_GE(row, 0) << rows().join(QLatin1Char(' ')).toStdString();
    auto *header = qobject_cast<AppDependenceHeaderCellView *>(m_view->outlineView()->viewAtColumn(0, row, true));
    ASSERT_TRUE(header);
    const AppDependencyGroupPtr group = header->depGroup();
    ASSERT_TRUE(group);
    EXPECT_TRUE(header->questionButton()->isHidden()) << "the button waits for the pointer";
    // The pointer's arrival is played by a direct call, so the result does not depend on where the
    // real pointer is.
    header->mouseEntered({});
    ASSERT_FALSE(header->questionButton()->isHidden());

    header->questionButton()->performClick();
    drain();
    // This shared pointer keeps the popover alive on the test's side, so it can still be compared
    // and inspected whatever the header does with its own.
    const std::shared_ptr<MessagePopoverController> popover = header->popoverController();
    ASSERT_TRUE(popover && popover->popover && popover->messageField) << "pressing the button made no popover";
    EXPECT_TRUE(popover->popover->isShown());
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // The description is markup while the field gives back plain text, so the tags are stripped
    // before the two are compared.
    const QString description = group->messageInfo().message.remove(tags);
    // Without this an empty description would match an empty popover and the comparison would pass
    // for nothing.
    ASSERT_FALSE(description.isEmpty());
    EXPECT_EQ(popover->messageField->attributedString().string, description);
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(popover->popover->grab().toImage().save(folder + QStringLiteral("/remains-group-question-popover.png")));
    // Beside its popover the button stays when the pointer leaves; once the popover closes it goes.
    header->mouseExited({});
    EXPECT_FALSE(header->questionButton()->isHidden());
    popover->close();
    drain();
    // The pointer already left while the popover was open, so closing the popover is what finally
    // hides the button.
    EXPECT_TRUE(header->questionButton()->isHidden());

    // A second press shows the same popover again; the cell showing another group drops it.
    header->mouseEntered({});
    header->questionButton()->performClick();
    drain();
    // Same pointer as after the first press: closing hides the popover but the header keeps it for
    // the next time.
    EXPECT_EQ(header->popoverController(), popover);
    EXPECT_TRUE(popover->popover->isShown());
    // Showing another group, here none, must drop the popover, because its text belongs to the
    // group the cell showed before.
    header->display(nullptr, nullptr);
    EXPECT_FALSE(header->popoverController());
}

TEST_F(AppDependenciesViewTest, PicturesOfSeveralApplicationsStatesAndTheSharedQuestion)
{
    // Open and ticked states are set on the model before any view exists; both views made in the
    // loop pick them up from there.
    m_cache->setIsOutlineViewItemExpanded(true);
    m_prefs->setSelection(true);
    m_logs->setSelection(true);
    const QPalette original = QApplication::palette();
    for (const auto &[appearance, suffix] : {std::pair{Appearance::Light, "light"}, std::pair{Appearance::Dark, "dark"}}) {
        // The views follow the application's appearance, which its palette carries.
        QApplication::setPalette(appearance == Appearance::Dark ? PaletteAppearanceApplier::darkPalette()
                                                                : PaletteAppearanceApplier::lightPalette());
        // The view is made anew after the palette is set, so each picture shows rows built
        // entirely in that appearance.
        m_view = std::make_unique<AppDependenciesVC>();
        m_view->setHost(&m_host);
        m_view->resize(560, 600);
        m_view->setSelectedAppItem(m_app, 0, false);
        m_view->show();
        drain();
        m_view->outlineView()->selectRow(rowOf(m_logs));
        // The hover is only decoration for the picture, so a row without a cell is passed over
        // instead of failing the test.
        if (auto *cell = qobject_cast<AppDependenceCellView *>(m_view->outlineView()->viewAtColumn(0, rowOf(m_prefs), false))) {
            cell->mouseEntered({});
            cell->openButton()->setHidden(false); // hover, as the pointer would show it
        }
        drain();
        save(QStringLiteral("remains-view-%1").arg(QString::fromLatin1(suffix)));
        m_view->setSelectedAppItem(m_other, 0, false);
        drain();
        save(QStringLiteral("remains-view-other-app-%1").arg(QString::fromLatin1(suffix)));
    }
    QApplication::setPalette(original);

    // The shared-file question as the user sees it.
    const auto alert = ConcurrentSelectionAlertManager::partialSelectionAlert();
    // Built from the texts that the selection manager supplies for the question, so the picture
    // follows any change made to them there.
    const SystemAlertPtr shown = SystemAlert::alertWithMessageText(alert.title, alert.defaultButton, alert.alternateButton,
                                                                   std::nullopt, alert.message);
    shown->resize(420, 180);
    shown->show();
    drain();
    // The folder is not created here because the calls to save in the loop above have already done
    // so.
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    EXPECT_TRUE(shown->grab().toImage().save(folder + QStringLiteral("/remains-shared-question.png")));
    shown->hide();
}

} // namespace
} // namespace purgo
