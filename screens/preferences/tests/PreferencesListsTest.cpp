// The Skip List and Locations tabs: sections from the stores, adds (open panel and drops),
// removals routed to their stores, the minus buttons, the rescan offer and the row geometry.

#include "PreferencesFixture.h"

#include "screens/preferences/PreferencesLocationsView.h"
#include "screens/preferences/PreferencesSkipListView.h"

#include "engine/apps/ScanLocationManager.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/model/UserExtSkipList.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "engine/kb/domains/SkipListItem.h"
#include "engine/kb/domains/SkipListManager.h"
#include "platform/NotificationCenter.h"
#include "engine/updates-discovery/UpdatesSkipList.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtTest/QTest>

namespace purgo {
namespace {

// Runs the real Skip List and Locations views inside the fixture's host window. A test fills the
// stores, loads a view, acts on it through a button, key, drop or queued panel answer, and then
// compares both the rows shown and the store behind them. Row indexes in the tests count section
// titles and the group row as well as entries, so the first entry of the first skip list section
// is row 1. The locations manager is made per test by makeLocations(), while the skip list stores
// are the shared ones.
class PreferencesListsTest : public test::PreferencesFixture
{
protected:
    PreferencesSkipListView *skipPane()
    {
        // The host becomes the pane's parent and deletes it in TearDown, so tests may ask for
        // several panes. Stores are filled before the call, because loading follows at once.
        auto *pane = hosted(new PreferencesSkipListView);
        pane->loadDefaultInformation();
        return pane;
    }
    /// The rows of the skip list as texts: a section as "# title", an entry as its path or name.
    static QStringList rowTexts(const PreferencesSkipListView &pane)
    {
        QStringList texts;
        // Four kinds of row are tested for and the fifth is taken for granted. If the variant
        // gains another kind, std::get throws std::bad_variant_access instead of giving a wrong
        // text.
        for (const SkipListRow &row : pane.rows()) {
            if (const auto *title = std::get_if<QString>(&row))
                texts.append(QStringLiteral("# ") + *title);
            else if (const auto *item = std::get_if<std::shared_ptr<const SkipListItem>>(&row))
                texts.append((*item)->path());
            else if (const auto *remains = std::get_if<std::shared_ptr<const SkipLeftoverItem>>(&row))
                texts.append((*remains)->name());
            else if (const auto *extension = std::get_if<std::shared_ptr<extensions::UserExtSkipItem>>(&row))
                texts.append((*extension)->displayName().value_or(QStringLiteral("?")));
            else
                texts.append(std::get<std::shared_ptr<const UpdaterSkipItem>>(row)->path());
        }
        return texts;
    }
    // Plays a drag in two steps: the enter event, then the drop, which is sent just when the pane
    // accepted the enter. The caller learns through entered which step ended it. Both events carry
    // the same position, so a point outside the pane is outside for both.
    static void drop(QWidget *pane, const QStringList &paths, QPoint at, bool *entered)
    {
        // The data can live on the stack because sendEvent delivers at once and returns after the
        // pane has handled the event.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pane, &enter);
        *entered = enter.isAccepted();
        if (!*entered)
            return;
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pane, &dropEvent);
        // Lets work that the drop left in the event queue run before the caller looks at the
        // stores.
        QCoreApplication::processEvents();
    }

    // Makes a manager that starts with the default folders alone: no earlier version, no running
    // applications and no skipped folders. The defaults file lies beside the root in the temporary
    // folder, so a second manager in the same test would read the same file.
    std::shared_ptr<ScanLocationManager> makeLocations()
    {
        ScanLocationManager::Environment env;
        env.defaults = platform::UserDefaults::atPath(m_dir.path() + QStringLiteral("/locations.plist"));
        env.previousLaunchedVersion = [] { return std::optional<QString>(); };
        env.runningApplicationBundles = [] { return QStringList(); };
        env.skippedFolders = [] { return QStringList(); };
        return ScanLocationManager::make(env);
    }
};

// ---- Skip List

TEST_F(PreferencesListsTest, SkipListSectionsFromEveryStore)
{
    auto *empty = skipPane();
    EXPECT_TRUE(empty->rows().isEmpty());
    EXPECT_FALSE(empty->m_removeButton->isEnabled());

    const QString folder = makeFolder(QStringLiteral("/Users/ann/Projects"));
    const QString file = makeFile(QStringLiteral("/Users/ann/notes.txt"));
    const QString app = makeApp(QStringLiteral("/Applications/Editor.app"));
    // The two flags tell a folder and a file apart. The application below carries neither,
    // although it is a directory on disk, and it is listed under Applications and not Folders.
    SkipListManager::shared()->addSkipListItem(SkipListItem::make(folder, true, false));
    SkipListManager::shared()->addSkipListItem(SkipListItem::make(file, false, true));
    SkipListManager::shared()->addSkipListItem(SkipListItem::make(app, false, false));
    // Replaces the shared manager with one holding a single entry, given as JSON text. The closure
    // does nothing, so whatever the manager passes to it is dropped.
    SkipLeftoversManager::setShared(std::make_shared<SkipLeftoversManager>(
        QVariantList{SkipLeftoverItem(QStringLiteral("Old Game"), QStringLiteral("com.example.game")).jsonString().value_or(QString())},
        [](const QVariantList &) {}));
    const auto extensionsList = std::make_shared<extensions::UserExtSkipList>();
    extensionsList->addSkipItem(std::make_shared<extensions::UserExtSkipItem>(
        QVariantMap{{QStringLiteral("groupId"), QStringLiteral("3ip")}, {QStringLiteral("displayName"), QStringLiteral("Flash")},
                    {QStringLiteral("path"), p(QStringLiteral("/Library/Internet Plug-Ins/Flash.plugin"))},
                    {QStringLiteral("uniqueIdentifier"), QStringLiteral("3ip-flash")}}));
    extensions::ExtModelServices::setUserSkipList(extensionsList);
    // Made directly, because extManager() would install a new empty skip list over the one filled
    // above.
    m_extManager = extensions::ExtManager::make();
    const QString player = makeApp(QStringLiteral("/Applications/Player.app"));
    m_updates->add(player);

    // A second pane, loaded now that the stores are filled. Six sections with one entry each give
    // twelve rows: titles at the even indexes 0 to 10, entries at the odd indexes 1 to 11.
    auto *pane = skipPane();
    EXPECT_EQ(rowTexts(*pane), (QStringList{QStringLiteral("# Folders"), folder, QStringLiteral("# Files"), file,
                                            QStringLiteral("# Applications"), app, QStringLiteral("# Remaining Files"),
                                            QStringLiteral("Old Game"), QStringLiteral("# Internet Plugins"), QStringLiteral("Flash"),
                                            QStringLiteral("# Updates"), player}));
    // Section rows are 32 points high and cannot be selected; entries 31.
    EXPECT_EQ(pane->heightOfRow(*pane->tableViewSkipList, 0), 32.0);
    EXPECT_EQ(pane->heightOfRow(*pane->tableViewSkipList, 1), 31.0);
    EXPECT_FALSE(pane->shouldSelectRow(*pane->tableViewSkipList, 0));
    // The request includes the title at row 0. It is left out of the selection, and the entry at
    // row 1 alone is enough to enable the button.
    pane->selectRowIndexes({0, 1});
    EXPECT_EQ(pane->selectedRowIndexes(), QSet<int>{1});
    EXPECT_TRUE(pane->m_removeButton->isEnabled());
}

TEST_F(PreferencesListsTest, SkipListAddsGoToTheRightStore)
{
    const QString folder = makeFolder(QStringLiteral("/Users/ann/Projects"));
    SkipListManager::shared()->addSkipListItem(SkipListItem::make(folder, true, false));
    // Makes the extension manager in advance, since the services return null until it exists and
    // the disk image below is stored through it.
    static_cast<void>(extManager());
    auto *pane = skipPane();

    // Inside a listed folder: nothing added, the folder's row selected.
    const QString inside = makeFile(QStringLiteral("/Users/ann/Projects/src/main.c"));
    // The answer is queued before the press because the panel takes it during the call.
    m_panelAnswers.push_back({inside});
    pane->onPreessAddButton();
    ASSERT_EQ(m_panels.size(), 1);
    EXPECT_TRUE(m_panels.first().allowsMultipleSelection);
    EXPECT_EQ(m_panels.first().prompt, QStringLiteral("Add"));
    EXPECT_EQ(SkipListManager::shared()->cachedItemsArray().size(), 1);
    // Row 0 is the "Folders" title, so the listed folder is row 1.
    EXPECT_EQ(pane->selectedRowIndexes(), QSet<int>{1});

    // A file twice: once, in Files; an application: in Applications.
    const QString file = makeFile(QStringLiteral("/Users/ann/notes.txt"));
    const QString app = makeApp(QStringLiteral("/Applications/Editor.app"));
    pane->addPathesArrayToSkipList({file, file, app});
    EXPECT_EQ(SkipListManager::shared()->cachedFiles().size(), 1);
    EXPECT_EQ(SkipListManager::shared()->cachedApplications().size(), 1);
    // Cached dependency items are dropped for the plain file but not for the application.
    EXPECT_TRUE(m_calls.contains(QStringLiteral("drop cached ") + file));
    EXPECT_FALSE(m_calls.contains(QStringLiteral("drop cached ") + app));
    // The application must directly follow its title. If both were missing the sides would be 0
    // and -1, so the comparison cannot pass by accident.
    EXPECT_EQ(rowTexts(*pane).indexOf(QStringLiteral("# Applications")) + 1, rowTexts(*pane).indexOf(app));
    // Three paths went in, but the repeated file has one row, so two rows are selected.
    EXPECT_EQ(pane->selectedRowIndexes().size(), 2);
    EXPECT_FALSE(SkipListManager::shared()->isSavePending()); // saved now, not half a second later

    // A disk image: the installation files' group, not Files.
    const QString image = makeFile(QStringLiteral("/Users/ann/Downloads/Tool.dmg"));
    pane->addPathesArrayToSkipList({image});
    // The one file is still notes.txt; the image went to the extensions' list, under the group
    // "inst".
    EXPECT_EQ(SkipListManager::shared()->cachedFiles().size(), 1);
    const auto extensionsList = std::dynamic_pointer_cast<extensions::UserExtSkipList>(extManager()->userSkipList());
    ASSERT_TRUE(extensionsList);
    EXPECT_EQ(extensionsList->groupIdentifiersWithItems(), QStringList{QStringLiteral("inst")});
}

TEST_F(PreferencesListsTest, SkipListDropsTakeOnlyExistingPathsOverThePane)
{
    auto *pane = skipPane();
    const QString a = makeFile(QStringLiteral("/Users/ann/a.txt"));
    const QString b = makeFile(QStringLiteral("/Users/ann/b.txt"));
    bool entered = false;
    drop(pane, {a, p(QStringLiteral("/Users/ann/missing.txt"))}, QPoint(100, 100), &entered);
    EXPECT_FALSE(entered); // a missing path refuses the whole drag
    EXPECT_TRUE(SkipListManager::shared()->cachedFiles().isEmpty());

    // The enter is accepted because both paths exist, although x is -20. The position counts at
    // the drop, which adds nothing.
    drop(pane, {a, b}, QPoint(-20, 100), &entered); // ends outside the pane
    EXPECT_TRUE(entered);
    EXPECT_TRUE(SkipListManager::shared()->cachedFiles().isEmpty());

    // The same two files, now over the pane, are both added, so the earlier refusal came from the
    // position and not from the files.
    drop(pane, {a, b}, QPoint(100, 100), &entered);
    EXPECT_EQ(SkipListManager::shared()->cachedFiles().size(), 2);
}

TEST_F(PreferencesListsTest, SkipListRemovalsGoBackToTheirStores)
{
    const QString file = makeFile(QStringLiteral("/Users/ann/notes.txt"));
    SkipListManager::shared()->addSkipListItem(SkipListItem::make(file, false, true));
    SkipLeftoversManager::setShared(std::make_shared<SkipLeftoversManager>(
        QVariantList{SkipLeftoverItem(QStringLiteral("Old Game"), QStringLiteral("com.example.game")).jsonString().value_or(QString())},
        [](const QVariantList &) {}));
    const QString player = makeApp(QStringLiteral("/Applications/Player.app"));
    m_updates->add(player);
    auto *pane = skipPane();
    // Three sections with one entry each: titles at rows 0, 2 and 4, entries at 1, 3 and 5.
    ASSERT_EQ(pane->rows().size(), 6);

    // Delete with nothing selected removes nothing.
    QTest::keyClick(pane, Qt::Key_Backspace);
    EXPECT_EQ(pane->rows().size(), 6);

    // The selected entries come from three different stores, and one key press has to take each
    // out of its own. The titles vanish too, as their sections are then empty.
    pane->selectRowIndexes({1, 3, 5});
    QTest::keyClick(pane, Qt::Key_Delete);
    EXPECT_TRUE(pane->rows().isEmpty()) << rowTexts(*pane).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(SkipListManager::shared()->contains(file));
    EXPECT_TRUE(SkipLeftoversManager::shared()->skipItems().isEmpty());
    EXPECT_FALSE(m_updates->isSkipped(player));
    EXPECT_FALSE(pane->m_removeButton->isEnabled());
}

// ---- Locations

TEST_F(PreferencesListsTest, LocationsMinusButtonAndRowGeometry)
{
    const auto locations = makeLocations();
    const QString user = makeFolder(QStringLiteral("/Opt/User"));
    const QString automatic = makeFolder(QStringLiteral("/Opt/Auto"));
    ASSERT_TRUE(locations->addUserLocation(user));
    ASSERT_TRUE(locations->addFoundDuringScanLocation(automatic, ScanLocationSource::activeApp, QString()));
    auto *tab = hosted(new PreferencesLocationsView(nullptr, locations, [this] { return m_home; }));
    tab->setParent(m_host.get());
    tab->show();
    tab->loadDefaultInformation();
    EXPECT_FALSE(tab->minusButton->isEnabled());
    // The group is the last top-level item. With three default folders and one user folder, the
    // user folder is row 3 and the group row 4.
    const int groupRow = static_cast<int>(tab->items().size()) - 1;
    // The automatic folder has a row of its own, groupRow + 1, just while the group is expanded.
    // Rows above the group keep their indexes.
    tab->outlineView->expandItem(tab->items().last());
    const struct
    {
        const char *name;
        QSet<int> rows;
        bool enabled;
    } rows[] = {
        {"default folder", {0}, false},
        {"user folder", {groupRow - 1}, true},
        {"group row", {groupRow}, false},
        {"automatic folder", {groupRow + 1}, true},
        {"nothing", {}, false},
    };
    // The expected states alternate between disabled and enabled, so a button that keeps the state
    // of the previous case fails on the next one.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        tab->selectRowIndexes(row.rows);
        EXPECT_EQ(tab->minusButton->isEnabled(), row.enabled);
    }
    // The first row is the special case: it is 32 high with separator value 0, while row 1 is 34
    // high with separator value 1.
    EXPECT_EQ(tab->heightOfRowByItem(*tab->outlineView, tab->outlineView->itemAtRow(0)), 32.0);
    EXPECT_EQ(tab->heightOfRowByItem(*tab->outlineView, tab->outlineView->itemAtRow(1)), 34.0);
    auto *first = qobject_cast<PrefsTableRowView *>(tab->outlineView->rowViewAtRow(0, true));
    auto *second = qobject_cast<PrefsTableRowView *>(tab->outlineView->rowViewAtRow(1, true));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->separator(), 0U);
    EXPECT_EQ(second->separator(), 1U);
    // The two fives cancel out, so the expected position is 10.
    EXPECT_EQ(tab->outlineView->frameOfOutlineCellAtRow(1).x(), 4 + 5 + 6.0 - 5); // level 0: base 4, moved 6

    // Default and user folders selected: only the user folder goes.
    tab->selectRowIndexes({0, groupRow - 1});
    tab->removeLocation();
    EXPECT_FALSE(locations->getLocations().contains(user));
    // There were five locations before the call, and the selected default folder is still among
    // the four that remain.
    EXPECT_EQ(locations->getLocations().size(), 4); // three defaults and the automatic one
    EXPECT_TRUE(m_sheets.isEmpty()); // no rescan after a removal

    // The group row shows no reveal button; a folder row does.
    auto *groupCell = qobject_cast<PreferencesLocationsCellView *>(
        tab->outlineView->viewAtColumn(0, tab->outlineView->rowForItem(tab->items().last()), true));
    ASSERT_TRUE(groupCell);
    // Entering with the mouse is the moment a cell could bring out its reveal button, so the
    // hidden state is checked after it.
    groupCell->mouseEntered({});
    EXPECT_TRUE(groupCell->openButton->isHidden());
    EXPECT_TRUE(groupCell->nameLabel->stringValue().startsWith(QStringLiteral("Extra folders (")));
}

TEST_F(PreferencesListsTest, LocationsAddsOfferARescan)
{
    const auto locations = makeLocations();
    const QString automatic = makeFolder(QStringLiteral("/Opt/Auto"));
    ASSERT_TRUE(locations->addFoundDuringScanLocation(automatic, ScanLocationSource::activeApp, QString()));
    auto *tab = hosted(new PreferencesLocationsView(nullptr, locations, [this] { return m_home; }));
    tab->loadDefaultInformation();
    const QString rescan = AppNotification::ShowApplicationsAndRescanNotificationName();

    // The cases share one manager and depend on their order. After the first the items are three
    // defaults, New and the group; the second takes the only automatic folder out, so the group
    // row disappears and the list ends with Auto.
    const struct
    {
        const char *name;
        QString path;
        bool added;
    } rows[] = {
        {"a new folder", makeFolder(QStringLiteral("/Opt/New")), true},
        {"the automatic folder, moved out of its group", automatic, true},
        {"/Applications again", p(QStringLiteral("/Applications")), false},
        {"inside /Applications", makeFolder(QStringLiteral("/Applications/Sub")), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the sheet of the previous case, so the counts below belong to this one.
        m_sheets.clear();
        m_panelAnswers.push_back({row.path});
        tab->addLocation();
        EXPECT_EQ(m_panels.last().title, QStringLiteral("Choose additional folder for scanning"));
        EXPECT_FALSE(m_panels.last().canChooseFiles);
        if (!row.added) {
            // The sheet comes with a delay, so its absence means something after a wait and not
            // straight after the call.
            QTest::qWait(150);
            EXPECT_TRUE(m_sheets.isEmpty());
            // A refused folder leads the user to the one that already covers it: both refused
            // cases select the row of /Applications.
            const auto selected = tab->selectedRowIndexes();
            // Also guards the dereference of begin() below, which an empty set does not allow.
            ASSERT_EQ(selected.size(), 1);
            const auto folder = std::dynamic_pointer_cast<LocationPath>(
                std::static_pointer_cast<LocationsItem>(tab->outlineView->itemAtRow(*selected.begin())));
            ASSERT_TRUE(folder);
            EXPECT_EQ(folder->path(), p(QStringLiteral("/Applications")));
            continue;
        }
        // The new folder is the last top-level folder, before the group (if any is left).
        const auto &items = tab->items();
        // Decides where the last folder is. In the first case five items end with the group, so it
        // is at 5 - 2 = 3; in the second five items end without one, so it is at 5 - 1 = 4.
        const bool groupLast = std::dynamic_pointer_cast<LocationsGroupItem>(items.last()) != nullptr;
        const auto last = std::dynamic_pointer_cast<LocationPath>(items.at(items.size() - (groupLast ? 2 : 1)));
        ASSERT_TRUE(last);
        EXPECT_EQ(last->path(), row.path);
        EXPECT_TRUE(m_sheets.isEmpty());
        // Returns as soon as a sheet is there and gives up after five seconds. The result is not
        // looked at, as the size check below fails in that case.
        QTest::qWaitFor([this] { return !m_sheets.isEmpty(); }, 5000); // the sheet follows after a short delay
        ASSERT_EQ(m_sheets.size(), 1);
        EXPECT_EQ(m_sheets.first().alert->messageText(), QStringLiteral("Rescan applications to apply the changes"));
        // Top-level positions serve as row numbers here, because no expanded group stands above
        // the new folder.
        EXPECT_EQ(tab->selectedRowIndexes(), QSet<int>{static_cast<int>(items.size()) - (groupLast ? 2 : 1)});
    }

    // "Later" leaves the window open; "Rescan" asks for the scan and closes it.
    m_panelAnswers.push_back({makeFolder(QStringLiteral("/Opt/Third"))});
    tab->addLocation();
    QTest::qWaitFor([this] { return m_sheets.size() == 1; }, 5000);
    answerSheet(0);
    EXPECT_TRUE(m_host->isVisible());
    EXPECT_EQ(m_posted.count(rescan), 0);
    m_panelAnswers.push_back({makeFolder(QStringLiteral("/Opt/Fourth"))});
    tab->addLocation();
    QTest::qWaitFor([this] { return m_sheets.size() == 2; }, 5000);
    answerSheet(1);
    // The count runs from set-up and was still 0 after the first answer, so this one notification
    // comes from the second.
    EXPECT_EQ(m_posted.count(rescan), 1);
    EXPECT_FALSE(m_host->isVisible());

    // A cancelled panel changes nothing.
    const auto before = locations->getLocations();
    // Earlier calls have used up the queued answers, so the panel returns an empty list, which
    // stands for a cancel.
    tab->addLocation();
    EXPECT_EQ(locations->getLocations(), before);
}

} // namespace
} // namespace purgo
