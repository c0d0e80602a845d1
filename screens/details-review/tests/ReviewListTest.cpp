// The review list on a scripted review: the row of each display-item class, the rows of groups,
// heights and children, open rows kept across the rebuilds of a run, and the hints of rows that
// were not removed.
#include "screens/details/RemainsOutlineCells.h"

#include "screens/details-review/ReviewRowCells.h"
#include "screens/details-review/SelectedFilesDataDisplayController.h"
#include "screens/details-review/tests/ReviewTestModel.h"

#include "screens/details/ReviewPanelCells.h"
#include "screens/details/SelectedFilesContextMenuController.h"
#include "screens/details/SelectedFilesSectionCellView.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/texts/TextTable.h"
#include "toolkit/ui-kit/controls/TitleButtons.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "screens/extensions/UnremovedInfo.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItem.h"
#include "engine/files/FileItemData.h"
#include "engine/files/SimpleFileTree.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/ui-kit/views/TickerScrollView.h"
#include "platform/Clock.h"
#include "engine/removal-review/GroupedExtensionItem.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/SelectedFilesGroups.h"
#include "engine/updates-core/UpdateAppDisplayItem.h"
#include "screens/updates/SelectedFilesApplicationUpdateCell.h"

#include "screens/details/ReviewPanelViews.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

namespace purgo::test {
namespace {

using Kind = SelectedFilesListItem::Kind;
using List = SelectedFilesDataDisplayController;

// Path prefix for scripted rows. The tests that need real files build them under a QTemporaryDir
// instead.
const QString home = QStringLiteral("/Users/tester/Library");

// Domain and code are the same for each error made here, so a test tells errors apart by their
// message alone.
platform::Error failure(const QString &message)
{
    return platform::Error(QStringLiteral("test"), 13, message);
}

/// The kinds of the top-level rows, in order.
QList<Kind> kindsOf(const QList<SelectedFilesListItemPtr> &rows)
{
    QList<Kind> kinds;
    for (const SelectedFilesListItemPtr &row : rows)
        kinds.append(row->kind());
    return kinds;
}

/// A hint the list asked for: a message at a point, or an explanation at a button.
struct Shown
{
    // Empty when the list asked for an explanation at a button instead of a message.
    QString message;
    // Null when the list asked for a plain message; tests use this to tell the two kinds of hint
    // apart.
    OperationErrorInfoPtr info;
    // Not owned: a button inside a cell of the list, compared by address to prove which row the
    // hint belongs to. It stays null for a message.
    QWidget *anchor = nullptr;
};

// Takes the place of the presenter's two callbacks and appends what the list asks for, in call
// order, instead of opening anything. The callbacks capture this object's address, so it has to
// stay where it is and be alive whenever the list may show a hint.
class Recorder
{
public:
    explicit Recorder(List &list)
    {
        // The point is dropped, so tests can check the text of a message but not where it would
        // appear.
        list.hintPresenter().showMessage = [this](const QPoint &, const QString &message) { shown.append({message, nullptr, nullptr}); };
        list.hintPresenter().showHint = [this](QWidget *anchor, const OperationErrorInfoPtr &info) {
            shown.append({QString(), info, anchor});
        };
    }
    QList<Shown> shown;
};

TEST(ReviewListTest, EachDisplayItemClassGivesItsRow)
{
    // Two related paths here become countOfItems 2 in the table below, and the name gives the
    // application's own path, /Applications/Editor.app.
    const auto app = appRow(QStringLiteral("Editor"), {home + QStringLiteral("/Caches/editor"), home + QStringLiteral("/Logs/editor")});
    // The trailing true asks for a clean-up instead of an uninstall. The table shows the
    // difference as removeType 0 against 1.
    const auto cleanUp = appRow(QStringLiteral("Viewer"), {home + QStringLiteral("/Caches/viewer")}, true);
    // The last argument comes back as the row's depType: 1 here, while the login item below
    // reports 2.
    const auto related = relatedRow(QStringLiteral("Dock"), QString(), 1);
    const auto file = fileRow(QStringLiteral("/Library/Extensions/Tool.kext"));
    const auto login = loginRow(QStringLiteral("Helper"));
    const auto grouped = groupedExtensionRow(QStringLiteral("Widget"), {QStringLiteral("/Library/Widgets/a"), QStringLiteral("/Library/Widgets/b")});
    const auto browser = browserRow(QStringLiteral("Blocker"), {home + QStringLiteral("/Browser/ext/1"), home + QStringLiteral("/Browser/ext/2")});
    const auto update = updateRow(QStringLiteral("Player"));

    // One line of the table: an item and the row data expected from it. The text in what is
    // printed with a failure, so a broken class can be found without counting iterations.
    struct Case
    {
        const char *what;
        ReviewDisplayItemPtr item;
        bool isAppWithItems;
        qint64 countOfItems;
        QString path;
        std::int32_t depType;
        qint64 treeItems; // −1: no tree
        std::int32_t removeType;
    };
    const QList<Case> cases = {
        {"application to uninstall", app, true, 2, QStringLiteral("/Applications/Editor.app"), 0, -1, 1},
        {"application to clean up", cleanUp, true, 1, QStringLiteral("/Applications/Viewer.app"), 0, -1, 0},
        {"related file (a Dock icon)", related, false, 0, QString(), 1, -1, 0},
        {"plain file", file, false, 0, QStringLiteral("/Library/Extensions/Tool.kext"), 0, -1, 0},
        {"login item", login, false, 0, QString(), 2, -1, 0},
        {"grouped extension", grouped, false, 0, QString(), 0, 2, 0},
        {"browser extension", browser, false, 0, QString(), 0, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // makeReviewRow picks the row from the item's class, so the table has to name an item of
        // each class that gives an ordinary row.
        const SelectedFilesListItemPtr node = makeReviewRow(c.item);
        // A failed ASSERT leaves the whole test and not just this round. The checks below
        // dereference the node and its row data, so they cannot run without them.
        ASSERT_TRUE(node);
        ASSERT_EQ(node->kind(), Kind::row);
        const SelectedFilesVCRowData &row = *node->rowData();
        EXPECT_EQ(row.isAppWithItems, c.isAppWithItems);
        EXPECT_EQ(row.countOfItems, c.countOfItems);
        EXPECT_EQ(row.path, c.path);
        EXPECT_EQ(row.depType, c.depType);
        // A row without a tree counts as -1 so that it differs from a row whose tree is there but
        // empty, which would give 0.
        EXPECT_EQ(row.simpleFileTree ? row.simpleFileTree->countOfItems() : -1, c.treeItems);
        EXPECT_EQ(row.removeType, c.removeType);
        EXPECT_EQ(row.displayName, c.item->getCachedName().value_or(QString()));
        // This compares pointers: the row refers to the very item it was made from. The later
        // tests depend on it, since they find a row again after a rebuild by its display item.
        EXPECT_EQ(row.removeDisplayItem(), c.item);
        EXPECT_TRUE(node->opensGroupFrame());
    }
    // The plain file and the grouped extension report the same kind; only the class tells them
    // apart (the file has a path, the extension a tree).
    EXPECT_EQ(file->type(), grouped->type());

    // Kept out of the table because the loop there demands Kind::row and row data, while an update
    // has a kind of its own and is read through updateItem().
    const SelectedFilesListItemPtr updateNode = makeReviewRow(update);
    ASSERT_TRUE(updateNode);
    EXPECT_EQ(updateNode->kind(), Kind::updateRow);
    EXPECT_EQ(updateNode->updateItem(), update);
    // No row is reported as a null pointer, both for a class without a row and for a null item, so
    // a caller has to test the result before using it.
    EXPECT_FALSE(makeReviewRow(unknownRow())) << "a class outside the table has no row";
    EXPECT_FALSE(makeReviewRow(nullptr));

    // Marks and errors come from the display item.
    file->setIsMarkedAsRemoved(true);
    // The row is made after the mark is set. This shows that a new row picks up the item's present
    // state, which is what a rebuild in the middle of a run needs.
    EXPECT_TRUE(makeReviewRow(file)->rowData()->isRemoved);
    login->setRemoveError(failure(QStringLiteral("busy")));
    EXPECT_EQ(makeReviewRow(login)->rowData()->error->message(), QStringLiteral("busy"));
}

// The key under which a row's open state is kept has three sources, tried here with one item each:
// the related item's own key, else the path, else the name. The key has to come out the same for
// each row model made of an item, or an open row would close when the list is rebuilt.
TEST(ReviewListTest, RowModelKeysSystemExtensionsAndTheDisplayedMark)
{
    const auto related = relatedRow(QStringLiteral("prefs"), home + QStringLiteral("/Preferences/a.plist"));
    const auto file = fileRow(QStringLiteral("/tmp/x"));
    const auto login = loginRow(QStringLiteral("Helper"));
    EXPECT_EQ(makeReviewRow(related)->rowData()->expandStateCacheKey(), related->cachedPath()) << "the related item's own key";
    EXPECT_EQ(makeReviewRow(file)->rowData()->expandStateCacheKey(), QStringLiteral("/tmp/x")) << "the path";
    EXPECT_EQ(makeReviewRow(login)->rowData()->expandStateCacheKey(), QStringLiteral("Helper")) << "the name without a path";

    // A path counts as a system extension when exactly one folder lies between SystemExtensions
    // and a bundle ending in .systemextension. The four paths have one folder (true), none
    // (false), two (false), and one folder with another suffix (false).
    const QList<std::pair<QString, bool>> paths = {
        {QStringLiteral("/Library/SystemExtensions/ABCD-1234/com.acme.filter.systemextension"), true},
        {QStringLiteral("/Library/SystemExtensions/com.acme.filter.systemextension"), false},
        {QStringLiteral("/Library/SystemExtensions/ABCD/more/com.acme.filter.systemextension"), false},
        {QStringLiteral("/Library/SystemExtensions/ABCD-1234/com.acme.filter.kext"), false},
    };
    for (const auto &[path, expected] : paths) {
        // The row has no display item on purpose: the answer must come from the path alone and
        // must not reach for the item.
        SelectedFilesVCRowData row(nullptr);
        row.path = path;
        EXPECT_EQ(row.isSystemExtension(), expected) << path.toStdString();
    }

    // The shown mark lives in the display item: a new row model of it still knows.
    makeReviewRow(file)->rowData()->setDisplayedError(true);
    // The mark was set through one row model and is read through another. If it lived in the row,
    // each rebuild of the list would forget that the error had already been displayed.
    EXPECT_TRUE(makeReviewRow(file)->rowData()->displayedError());
}

// Checks how groups are flattened into one list of top-level rows. A titled group with items gives
// a title, then a row and a spacer for each item, then an end. Other tests count on this layout
// when they pick rows by index.
TEST(ReviewListTest, GroupsBecomeTitlesRowsSpacersAndEnds)
{
    ListHost host;
    ScriptedGroups groups;
    groups.groups = {
        {QStringLiteral("Applications Uninstall"), {appRow(QStringLiteral("Editor"), {home + QStringLiteral("/Caches/e")}), unknownRow()}},
        {std::nullopt, {fileRow(QStringLiteral("/tmp/skipped"))}}, // no title: skipped
        {QStringLiteral("Extensions"), {}},                          // no items: skipped
        {QStringLiteral("STARTUP PROGRAMS"), {loginRow(QStringLiteral("Helper"))}},
    };
    // The first group gives title, row, spacer, the lone spacer of the unknown item, and end,
    // which is 5 rows. The two groups in the middle give none, and the last gives title, row,
    // spacer and end, which is 4. Together that is 9.
    host.list->displayGroups(groups);
    // Building the list asks for the groups once, so a source that computes its groups is not run
    // twice for one display.
    EXPECT_EQ(groups.asked, 1);
    EXPECT_EQ(kindsOf(host.list->datasOfRows()),
              (QList<Kind>{Kind::groupTitle, Kind::row, Kind::spacer, Kind::spacer, Kind::groupEnd, Kind::groupTitle, Kind::row,
                           Kind::spacer, Kind::groupEnd}))
        << "the unknown class adds its spacer only";
    // The outline agrees with the flat list because nothing is open. The editor's related file
    // would add a row here if the editor were expanded.
    EXPECT_EQ(host.outline->numberOfRows(), 9);

    // One kind only: items and spacers, no titles.
    groups.groups = {{std::nullopt, {fileRow(QStringLiteral("/tmp/a")), updateRow(QStringLiteral("Player"))}, true}};
    // The trailing true in the group lets it through without a title, although a missing title
    // made the list skip a group above. With no title and no end row, item i sits at index 2 * i.
    host.list->displayGroups(groups);
    EXPECT_EQ(kindsOf(host.list->datasOfRows()), (QList<Kind>{Kind::row, Kind::spacer, Kind::updateRow, Kind::spacer}));
}

TEST(ReviewListTest, HeightsCellsAndChildren)
{
    ListHost host(900);
    QList<std::shared_ptr<ScriptedDependency>> sources;
    // Called for the dependency sources it fills in through the last argument. The item that is
    // displayed is built again from them further down, once the first source has a tree.
    const auto app = appRow(QStringLiteral("Editor"), {home + QStringLiteral("/Caches/editor"), home + QStringLiteral("/Logs/editor")},
                            false, &sources);
    // Source 0 belongs to the Caches path, the first in the list, so child 0 of the application
    // gets three entries while child 1 stays without a tree.
    sources[0]->tree = fileTree(home + QStringLiteral("/Caches/editor"), 3);
    // The related row takes its tree when made: make the application's rows again.
    const auto appWithTree = RemoveDisplayAppItemFactory{std::make_shared<ScriptedApp>(QStringLiteral("Editor"),
                                                                                       QList<AppDependencyItemInterfacePtr>(sources.begin(), sources.end())),
                                                         std::nullopt, RemoveDisplayAppItemRemoveType::Whole}
                                 .buildItem();
    appWithTree->cacheInfo();
    const auto grouped = groupedExtensionRow(QStringLiteral("Widget"), {QStringLiteral("/Library/Widgets/a"), QStringLiteral("/Library/Widgets/b")});
    ScriptedGroups groups;
    groups.groups = {
        {QStringLiteral("Applications Uninstall"), {appWithTree}},
        {QStringLiteral("Extensions"), {grouped, fileRow(QStringLiteral("/Library/Extensions/Tool.kext"))}},
        {std::nullopt, {updateRow(QStringLiteral("Player")), unknownRow()}, true},
    };
    // The top-level rows become: 0 title, 1 application, 2 spacer, 3 end, 4 title, 5 grouped
    // extension, 6 spacer, 7 plain file, 8 spacer, 9 end, 10 update, 11 spacer, 12 the unknown
    // item's spacer. The indexes used below refer to this order.
    host.list->displayGroups(groups);
    // The cells are looked up below, and they are made for rows on screen, so the host has to be
    // shown first.
    host.show();

    const QList<SelectedFilesListItemPtr> rows = host.list->datasOfRows();
    const auto heightOf = [&](const OutlineItem &item) { return host.list->heightOfRowByItem(*host.outline, item); };
    // Gives "none" both for an item the outline does not hold and for a row without a cell.
    // Spacers and group ends are expected to be of the second sort: they take up height but draw
    // no cell.
    const auto identifierOf = [&](const OutlineItem &item) {
        const int row = host.outline->rowForItem(item);
        QWidget *cell = row >= 0 ? host.cellAt(row) : nullptr;
        return cell ? cell->objectName() : QStringLiteral("none");
    };
    // The index counts top-level rows. It is turned into an outline row through rowForItem, so the
    // lookup does not depend on which rows are open.
    struct Expected
    {
        int index;
        double height;
        QString identifier;
    };
    // The height depends on more than the kind. A title is 27 high as the outline's first row, but
    // later it takes the larger of 15 and its text line: a line of 17 gives 17, a line of 12 gives
    // 15.
    const QList<Expected> expected = {
        {0, 27, QStringLiteral("GroupCell")},          // the outline's first row
        {1, 84, QStringLiteral("AppWithItemsCell")},   //
        {2, 8, QStringLiteral("none")},                // spacer
        {3, 9, QStringLiteral("none")},                // group end
        // a later title: 15, or the title's line where the fonts draw it taller
        {4, std::max(15.0, double(SelectedFilesSectionCellView::titleLineHeight())), QStringLiteral("GroupCell")},
        {5, 69, QStringLiteral("MainCell")},           // grouped extension
        {7, 69, QStringLiteral("MainCell")},           // plain file
        {10, 84, QStringLiteral("SelectedFilesApplicationUpdateCell")},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(heightOf(rows.at(e.index)), e.height);
        EXPECT_EQ(identifierOf(rows.at(e.index)), e.identifier);
    }
    // A later group's title shows whole in its row: its tops and descenders are not cut.
    if (auto *title = qobject_cast<SelectedFilesSectionCellView *>(host.cellAt(host.outline->rowForItem(rows.at(4))))) {
        // QRect::contains holds when the whole field lies inside the cell, so a title that sticks
        // out by one pixel at the top or bottom fails here.
        EXPECT_TRUE(title->rect().contains(title->titleField()->geometry()))
            << "title at " << title->titleField()->geometry().y() << "+" << title->titleField()->height() << " in a row "
            << title->height() << " high";
    } else {
        // Without this branch a missing or different cell would skip the check silently and the
        // test would still pass.
        ADD_FAILURE() << "no title cell in the later group's row";
    }

    // Children: the application's related files (one node per object per rebuild), a related
    // file's tree entries, the grouped extension's tree.
    const OutlineItem appNode = rows.at(1);
    // The two paths of the application are its two children. The count is asserted because the
    // nodes fetched next are passed on to the outline.
    ASSERT_EQ(host.list->numberOfChildrenOfItem(*host.outline, appNode), 2);
    // Asked for twice to prove that child() does not make a new node on each call. The outline
    // finds rows and their open state by node, and this one is looked up with rowForItem further
    // down.
    const OutlineItem firstRelated = host.list->child(*host.outline, 0, appNode);
    EXPECT_EQ(firstRelated, host.list->child(*host.outline, 0, appNode)) << "the same node while the rows stand";
    EXPECT_TRUE(host.list->isItemExpandable(*host.outline, appNode));
    EXPECT_TRUE(host.list->isItemExpandable(*host.outline, firstRelated)) << "its tree has entries";
    // The Logs source was given no tree, so its row offers nothing to open.
    EXPECT_FALSE(host.list->isItemExpandable(*host.outline, host.list->child(*host.outline, 1, appNode)));
    EXPECT_EQ(host.list->numberOfChildrenOfItem(*host.outline, firstRelated), 3);
    EXPECT_EQ(host.list->numberOfChildrenOfItem(*host.outline, rows.at(5)), 2) << "the grouped extension's files";
    // Valid indexes are 0 and 1 here. An index past the end gives a null item, not a failure.
    EXPECT_FALSE(host.list->child(*host.outline, 2, appNode)) << "out of range";
    // A null parent stands for the root, whose children are the 13 top-level rows, so 99 is out of
    // range there too.
    EXPECT_FALSE(host.list->child(*host.outline, 99, nullptr));

    // The parent is opened first, because a related file has a row in the outline only while its
    // application is open.
    host.outline->setItemExpanded(appNode, true, false);
    host.outline->setItemExpanded(firstRelated, true, false);
    settle();
    const int relatedRowIndex = host.outline->rowForItem(firstRelated);
    // rowForItem gives a negative number for an item without a row, and row 0 is the group title,
    // so a correct answer is above 0.
    ASSERT_GT(relatedRowIndex, 0);
    EXPECT_EQ(heightOf(firstRelated), List::relatedFileRowHeight);
    EXPECT_EQ(identifierOf(firstRelated), QStringLiteral("SelectedFilesItemCellView"));
    // Children follow their parent directly, so the row after the opened related file is the first
    // entry of its tree.
    const OutlineItem entry = host.outline->itemAtRow(relatedRowIndex + 1);
    EXPECT_EQ(heightOf(entry), List::fileTreeEntryRowHeight);
    EXPECT_EQ(identifierOf(entry), QStringLiteral("TreeItemCell"));
    EXPECT_TRUE(dynamic_cast<SelectedFilesItemSubTreeElement *>(host.cellAt(relatedRowIndex + 1)));
    EXPECT_FALSE(host.list->shouldSelectItem(*host.outline, appNode)) << "rows are never selected";
    host.save(QStringLiteral("review-list-children"));
}

// A removal run rebuilds the list again and again, with new row models each time. This test opens
// two levels by hand, rebuilds, and checks that the new rows come up as the user left them, open
// or closed.
TEST(ReviewListTest, OpenRowsStayOpenAcrossTheRebuildsOfARun)
{
    ListHost host(900);
    QList<std::shared_ptr<ScriptedDependency>> sources;
    const auto first = appRow(QStringLiteral("Editor"), {home + QStringLiteral("/Caches/editor"), home + QStringLiteral("/Logs/editor")},
                              false, &sources);
    // Source 1 is the Logs path, so the folder opened below is child 1 of the editor.
    sources[1]->tree = fileTree(home + QStringLiteral("/Logs/editor"), 2);
    const auto editor = RemoveDisplayAppItemFactory{std::make_shared<ScriptedApp>(QStringLiteral("Editor"),
                                                                                  QList<AppDependencyItemInterfacePtr>(sources.begin(), sources.end())),
                                                    std::nullopt, RemoveDisplayAppItemRemoveType::Whole}
                            .buildItem();
    editor->cacheInfo();
    const auto viewer = appRow(QStringLiteral("Viewer"), {home + QStringLiteral("/Caches/viewer")});
    const auto file = fileRow(QStringLiteral("/tmp/file"));
    const auto info = RemoverDisplayInfo::make();
    info->addReviewDisplayItem(editor);
    info->addReviewDisplayItem(viewer);
    info->addReviewDisplayItem(file);
    // The groups object below is given just two titles. The items come from this info, so it has
    // to be in place before the first displayGroups.
    host.info = info;

    SelectedFilesGroupsByRemoveStatus running;
    running.notRemovedItemsGroupName = SelectedFilesLocalizable::removingItems();
    running.removedItemsGroupName = SelectedFilesLocalizable::removedItems();
    host.list->displayGroups(running);
    host.show();

    // Finds a row by its display item, the one thing that stays the same across rebuilds; a node
    // kept from before would be stale. The kind is tested first because titles, spacers and ends
    // stand for no item. Null when the item has no row.
    const auto nodeOf = [&](const ReviewDisplayItemPtr &item) -> SelectedFilesListItemPtr {
        for (const SelectedFilesListItemPtr &row : host.list->datasOfRows())
            if (row->kind() == Kind::row && row->rowData()->removeDisplayItem() == item)
                return row;
        return nullptr;
    };
    // The user opens the editor and, below it, its logs folder, with the expand buttons.
    const SelectedFilesListItemPtr editorNode = nodeOf(editor);
    auto *editorCell = dynamic_cast<SelectedFilesCellView *>(host.cellAt(host.rowOf(editorNode)));
    ASSERT_TRUE(editorCell);
    // Goes through the cell's own handler, the way a click does, so the cell, the outline and the
    // row model are all tested together.
    editorCell->onExpandButtonPressed();
    settle();
    EXPECT_TRUE(host.outline->isItemExpanded(editorNode));
    // The open state is held in two places, the outline and the row model, and both must follow
    // the button.
    EXPECT_TRUE(editorNode->rowData()->isExpanded());
    const OutlineItem logs = host.list->child(*host.outline, 1, editorNode);
    auto *logsCell = dynamic_cast<SelectedFilesItemCellView *>(host.cellAt(host.outline->rowForItem(logs)));
    ASSERT_TRUE(logsCell);
    logsCell->onExpandButtonPressed();
    settle();
    ASSERT_TRUE(host.outline->isItemExpanded(logs));
    // With nothing removed there is one group: title, three items with a spacer each, and end,
    // which is 8 rows. The editor's two related files and the two entries of the logs tree make
    // 12.
    const int rowsOpen = host.outline->numberOfRows();

    // The run goes on: the viewer is removed, the rows are made anew and move between groups.
    viewer->setIsMarkedAsRemoved(true);
    host.list->displayGroups(running);
    settle();
    const SelectedFilesListItemPtr newEditorNode = nodeOf(editor);
    ASSERT_TRUE(newEditorNode);
    // Needed for the checks that follow: if the old node were still in use, its being open would
    // prove nothing about carrying the state over.
    EXPECT_NE(newEditorNode, editorNode) << "row models are new";
    EXPECT_TRUE(newEditorNode->rowData()->isExpanded());
    EXPECT_TRUE(host.outline->isItemExpanded(newEditorNode));
    // The related file's node is new as well, so its open state has to be carried over on its own,
    // besides that of the application above it.
    const OutlineItem newLogs = host.list->child(*host.outline, 1, newEditorNode);
    EXPECT_NE(newLogs, logs);
    EXPECT_TRUE(host.outline->isItemExpanded(newLogs)) << "the open related file stays open";
    // The groups now take 6 rows (title, editor, file, their two spacers, end) and 4 rows (title,
    // viewer, spacer, end). With the same four open child rows that makes 14, which is 12 + 2.
    EXPECT_EQ(host.outline->numberOfRows(), rowsOpen + 2) << "a second group's title and end, the same open rows";
    EXPECT_FALSE(host.outline->isItemExpanded(nodeOf(viewer)));

    // The user closes the editor: the next rebuild keeps it closed.
    host.outline->setItemExpanded(newEditorNode, false, false);
    host.list->displayGroups(running);
    EXPECT_FALSE(host.outline->isItemExpanded(nodeOf(editor)));
}

TEST(ReviewListTest, AFileTickedFromTheUncertainGroupSaysInItsRowWhoElseMayOwnIt)
{
    // Two applications' reviews over their leftovers model's items: each with its own
    // preferences, one also with a folder that may be another product's too, ticked by hand from
    // the uncertain group. That application's row opens by itself, and only the folder's row
    // names the other claimant, before its folder, which stays shown; the other row stays closed.
    QTemporaryDir tree;
    const QString library = tree.path() + QStringLiteral("/Users/tester/Library");
    // Makes one ticked leftovers item from a path relative to the temporary library, a dependency
    // group and an ownership note. An empty note means that nobody else lays claim to the file.
    // The checks inside use EXPECT because ASSERT returns without a value, which a lambda that
    // returns an item cannot do.
    const auto dependency = [&](const QString &relative, std::int32_t group, const QString &note) {
        const QString path = library + QLatin1Char('/') + relative;
        // Opening a file for writing does not create the folders above it, so they are made first.
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile made(path);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        const DepFileItemPtr file = DepFileItem::make(FileItem::createTreeForPath(path, 0, nullptr), group);
        file->ownershipNote = note;
        const AppDependencyItemPtr item = AppDependencyItem::make(file);
        // The size is handed over directly instead of being measured; the file on disk is empty.
        item->getFileItemData()->onSizeCalculated(4096);
        // Stands for the user's tick in the leftovers list.
        item->setSelection(true);
        return item;
    };
    // Wraps the leftovers items in the application's real display source, so the note travels the
    // whole way from the file to the cell. The order of the items becomes the order of the child
    // rows.
    const auto appOf = [](const QString &name, const QList<AppDependencyItemPtr> &items) {
        QList<AppDependencyItemInterfacePtr> sources;
        for (const AppDependencyItemPtr &item : items)
            sources.append(AppDependencyDisplaySource::make(item));
        const auto app = RemoveDisplayAppItemFactory{std::make_shared<ScriptedApp>(name, sources), std::nullopt,
                                                     RemoveDisplayAppItemRemoveType::Whole}
                             .buildItem();
        app->cacheInfo();
        return app;
    };
    const QString reason = QStringLiteral("also used by Example Sketch Beta");
    struct Case
    {
        const char *name;
        AppDependencyItemPtr item;
        QString note;
    };
    // The position in this list is also the index of the child row in the opened application,
    // which lets the loop below pair case i with child i. The first case is the control: an item
    // without a note.
    const std::vector<Case> cases = {
        {"its own preferences", dependency(QStringLiteral("Preferences/com.example.sketch.plist"), 10, QString()), QString()},
        {"a folder of uncertain ownership", dependency(QStringLiteral("Application Support/Example Sketch Helper"),
                                                       AppDependencyGroupName::Uncertain, reason),
         reason},
    };
    QList<AppDependencyItemPtr> sketchItems;
    for (const Case &c : cases)
        sketchItems.append(c.item);
    const auto sketch = appOf(QStringLiteral("Example Sketch"), sketchItems);
    // The second application has no item of uncertain ownership, so it shows that opening by
    // itself is tied to such an item and not done for each application.
    const auto paint = appOf(QStringLiteral("Example Paint"), {dependency(QStringLiteral("Preferences/com.example.paint.plist"), 10, QString())});
    ListHost host(400);
    ScriptedGroups groups;
    groups.groups = {{QStringLiteral("Applications Uninstall"), {sketch, paint}}};
    host.list->displayGroups(groups);
    host.show();
    settle();
    // These nodes hold until the list is built again, so the rows are fetched anew after the
    // second displayGroups below.
    const QList<SelectedFilesListItemPtr> rows = host.list->datasOfRows();
    const auto rowShowing = [&](const std::shared_ptr<RemoveDisplayAppItem> &app) -> SelectedFilesListItemPtr {
        for (const SelectedFilesListItemPtr &row : rows)
            if (row->kind() == SelectedFilesListItem::Kind::row && row->rowData()->removeDisplayItem() == app)
                return row;
        return nullptr;
    };
    const OutlineItem sketchNode = rowShowing(sketch);
    const OutlineItem paintNode = rowShowing(paint);
    ASSERT_TRUE(sketchNode && paintNode);
    EXPECT_TRUE(host.outline->isItemExpanded(sketchNode)) << "the row with the folder of uncertain ownership opens by itself";
    EXPECT_FALSE(host.outline->isItemExpanded(paintNode));
    // Asserted before the loop, which asks for a child and its cell for each case.
    ASSERT_EQ(host.list->numberOfChildrenOfItem(*host.outline, sketchNode), int(cases.size()));
    for (int i = 0; i < int(cases.size()); ++i) {
        const Case &c = cases[std::size_t(i)];
        SCOPED_TRACE(c.name);
        auto *cell = qobject_cast<SelectedFilesItemCellView *>(host.cellAt(host.outline->rowForItem(host.list->child(*host.outline, i, sketchNode))));
        ASSERT_TRUE(cell);
        // isHidden() tells whether the field itself was hidden, whatever state the widgets around
        // it are in.
        EXPECT_EQ(cell->ownershipNoteField()->isHidden(), c.note.isEmpty());
        // Each text starts with an empty one, so for the case without a note this line proves
        // nothing. The emptiness check on the next line covers it.
        EXPECT_TRUE(cell->ownershipNoteField()->stringValue().startsWith(c.note)) << cell->ownershipNoteField()->stringValue().toStdString();
        EXPECT_EQ(cell->ownershipNoteField()->stringValue().isEmpty(), c.note.isEmpty());
        EXPECT_EQ(cell->path(), std::optional<QString>(c.item->getPath())) << "the folder line is the file's still";
        // The reason whole, the folder after it on the same line with room to show.
        const QRect folder = cell->pathControl()->geometry();
        EXPECT_GT(folder.width(), 100);
        if (!c.note.isEmpty()) {
            const QRect note = cell->ownershipNoteField()->geometry();
            // At its size hint or wider, the field has room for its whole text. When space is
            // short it is the folder line that has to give way, though it must keep more than 100
            // pixels.
            EXPECT_GE(note.width(), cell->ownershipNoteField()->sizeHint().width()) << "the reason is not cut";
            // QRect::right() is left + width - 1. A note at 40 that is 100 wide ends at 139, and a
            // folder line starting at 140 follows it directly.
            EXPECT_LE(note.right(), folder.left());
            // The two may differ in height, so their centres are compared and may be at most 2
            // pixels apart.
            EXPECT_LT(std::abs(note.center().y() - folder.center().y()), 3);
        }
    }
    host.save(QStringLiteral("review-list-uncertain-file"));

    // Closed by the user, the row stays closed when the list is built again.
    host.outline->setItemExpanded(sketchNode, false, false);
    host.list->displayGroups(groups);
    settle();
    // Counted because the check sits inside a loop with a condition: if the application had no row
    // at all, the loop would pass without checking anything.
    int seen = 0;
    for (const SelectedFilesListItemPtr &row : host.list->datasOfRows())
        if (row->kind() == SelectedFilesListItem::Kind::row && row->rowData()->removeDisplayItem() == sketch) {
            ++seen;
            EXPECT_FALSE(host.outline->isItemExpanded(row));
        }
    EXPECT_EQ(seen, 1);
}

TEST(ReviewListTest, OnlyRowIsOpenedByItself)
{
    ListHost host;
    ScriptedGroups groups;
    const auto app = appRow(QStringLiteral("Editor"), {home + QStringLiteral("/Caches/e"), home + QStringLiteral("/Logs/e")});
    // An untitled group of one kind puts the application's row first, so datasOfRows().first() is
    // that row and not a title.
    groups.groups = {{std::nullopt, {app}, true}};
    host.list->displayGroups(groups);
    host.list->expandFirstItemIfOnlyOneVisible();
    EXPECT_TRUE(host.outline->isItemExpanded(host.list->datasOfRows().first()));
    // The application, its two related files and its spacer.
    EXPECT_EQ(host.outline->numberOfRows(), 4);

    groups.groups = {{std::nullopt, {app, fileRow(QStringLiteral("/tmp/a"))}, true}};
    host.list->displayGroups(groups);
    // The row was opened a moment ago and open rows survive a rebuild, so it is closed first.
    // Otherwise the check below could not tell a remembered row from one opened by the call.
    host.outline->setItemExpanded(host.list->datasOfRows().first(), false, false);
    host.list->expandFirstItemIfOnlyOneVisible();
    EXPECT_FALSE(host.outline->isItemExpanded(host.list->datasOfRows().first())) << "two rows: nothing opens";
}

TEST(ReviewListTest, RightClickOpensTheFileMenuOfRowsThatStandForAFile)
{
    QTemporaryDir folder;
    const QString kept = folder.filePath(QStringLiteral("kept.plist"));
    // Only this file is written. The other row's path does not exist and its item is marked as
    // removed, as after a finished removal.
    writeFile(kept, "x");
    ListHost host;
    const auto existing = fileRow(kept);
    const auto removed = fileRow(folder.filePath(QStringLiteral("removed.plist")));
    removed->setIsMarkedAsRemoved(true);
    ScriptedGroups groups;
    // Row 0 is the title, 1 the existing file, 2 its spacer, 3 the removed file, and then come its
    // spacer and the end.
    groups.groups = {{QStringLiteral("Extensions"), {existing, removed}}};
    host.list->displayGroups(groups);
    host.show();

    // The menu's entries for a right click at the middle of an outline row; none: no menu.
    // While it is open, the row is outlined 16 points in from the list's left edge.
    QImage outlined;
    // Sends a right click and returns the texts of the menu it opens, or an empty list when none
    // opens. As a side effect it stores a picture of the outline taken while the menu was up;
    // without a menu the earlier picture stays.
    const auto entriesAt = [&host, &outlined](int row) {
        QStringList entries;
        // Queued before the click, because an open menu may run its own event loop and hold up the
        // code after sendEvent until it closes. When no menu opens, the timer gets its turn in
        // settle(), while the list of entries it refers to still exists.
        QTimer::singleShot(0, [&entries, &host, &outlined] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                for (QAction *action : popup->actions())
                    entries.append(action->text());
                // Taken before the menu is closed, since the outline around the row goes away with
                // it.
                outlined = host.outline->grab().toImage();
                popup->close();
            }
        });
        const QPoint point = host.outline->rectOfRow(row).center().toPoint();
        // The event needs the same point twice: in the widget's coordinates, by which the list
        // finds the row, and on the screen, where a menu can be placed.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, host.outline->mapToGlobal(point));
        QCoreApplication::sendEvent(host.outline, &event);
        settle();
        return entries;
    };
    EXPECT_EQ(entriesAt(1).size(), 3) << "Show in Finder, Get Info, Quick Look";
    EXPECT_EQ(host.list->contextMenuController()->clickedRow(), 1);
    // A null picture means that no menu came up, and then there would be no pixels to read below.
    ASSERT_FALSE(outlined.isNull());
    QDir().mkpath(binaryDir() + QStringLiteral("/artefacts"));
    outlined.save(binaryDir() + QStringLiteral("/artefacts/review-list-context-menu-row.png"));
    const QRect frame = contextMenuHighlightRect(host.outline->rectOfRow(1), host.outline->levelForRow(1)).toRect();
    const qreal ratio = outlined.devicePixelRatio();
    // The picture is in device pixels and the frame in points, so the point is scaled: at a ratio
    // of 2, (100, 40) is read at (200, 80). The middle of the top edge is chosen because the line
    // is straight there and away from the corners.
    EXPECT_EQ(outlined.pixelColor(QPoint(frame.center().x(), frame.top()) * ratio).rgb(), color(FigmaColor::stroke_6).resolved().rgb())
        << "the open menu's row is outlined";
    EXPECT_EQ(host.outline->findChild<QWidget *>(QStringLiteral("contextMenuHighlight")), nullptr) << "and no longer once it closed";
    EXPECT_TRUE(entriesAt(3).isEmpty()) << "a removed file has no menu";
    EXPECT_TRUE(entriesAt(0).isEmpty()) << "a group title stands for no file";
}

// Shared by the tests about hints for rows that were not removed. A test that needs to control
// time sets clock and makes it the default; the others leave it null and run on the ordinary
// clock.
class ReviewHintsTest : public ::testing::Test
{
protected:
    // Runs after the test's own objects, its lists among them, have been destroyed. Timers still
    // waiting on the manual clock are dropped so that none fires later, and the default clock is
    // cleared so that the next test does not inherit stopped time.
    void TearDown() override
    {
        if (clock)
            clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
    }
    /// The status button of a top-level row object's cell.
    static QWidget *statusButtonOf(ListHost &host, const SelectedFilesListItemPtr &node)
    {
        // dynamic_cast of a null pointer is null, so a row without a cell and a cell of another
        // class both end as a null button.
        auto *cell = dynamic_cast<SelectedFilesCellView *>(host.cellAt(host.rowOf(node)));
        return cell ? cell->statusButton() : nullptr;
    }
    std::shared_ptr<platform::ManualClock> clock;
};

// The hint depends on what the failed row stands for. Dock icons and login items get a message
// with manual steps, a system extension gets an explanation of its own, and files get the ordinary
// one.
TEST_F(ReviewHintsTest, DockLoginItemSystemExtensionAndFileHints)
{
    ListHost host(900);
    Recorder hints(*host.list);
    const auto dock = relatedRow(QStringLiteral("Editor"), QString(), 1);
    const auto login = relatedRow(QStringLiteral("Editor Helper"), QString(), 2);
    const auto systemExtension =
        fileRow(QStringLiteral("/Library/SystemExtensions/ABCD-1234/com.acme.filter.systemextension"));
    const auto deeper = fileRow(QStringLiteral("/Library/SystemExtensions/ABCD/x/com.acme.filter.systemextension"));
    const auto file = fileRow(home + QStringLiteral("/Caches/editor"));
    const auto fine = fileRow(home + QStringLiteral("/Caches/fine"));
    // The last row, fine, is left without an error, to check at the end that it shows nothing. The
    // list is typed so that rows of different classes can share one loop.
    for (const ReviewDisplayItemPtr &row : QList<ReviewDisplayItemPtr>{dock, login, systemExtension, deeper, file})
        row->setRemoveError(failure(QStringLiteral("Operation not permitted")));
    ScriptedGroups groups;
    groups.groups = {{std::nullopt, {dock, login, systemExtension, deeper, file, fine}, true}};
    host.list->displayGroups(groups);
    host.show();
    // In an untitled group item i is at index 2 * i: Dock 0, login item 2, system extension 4, the
    // deeper path 6, the file 8 and the row without an error 10.
    const QList<SelectedFilesListItemPtr> rows = host.list->datasOfRows();

    host.list->showErrorWindowForStatusButton(statusButtonOf(host, rows.at(0)));
    ASSERT_EQ(hints.shown.size(), 1);
    EXPECT_EQ(hints.shown[0].message,
              QStringLiteral("Operation not permitted\n") + SelectedFilesLocalizable::manualRemoveMessageForDocItem());
    EXPECT_FALSE(hints.shown[0].info) << "a Dock icon gets a message, no hint window";

    host.list->showErrorWindowForStatusButton(statusButtonOf(host, rows.at(2)));
    ASSERT_EQ(hints.shown.size(), 2);
    // The steps name a place in the system's settings whose wording differs between systems, so
    // the expected text is chosen at run time by the same switch and the test does not depend on
    // where it runs.
    EXPECT_EQ(hints.shown[1].message, QStringLiteral("Operation not permitted\n")
                                          + (texts::usesSettingsWording() ? SelectedFilesLocalizable::manualRemoveMessageForLoginItemUPSettings()
                                                                          : SelectedFilesLocalizable::manualRemoveMessageForLoginItem()));

    auto *extensionCell = dynamic_cast<SelectedFilesCellView *>(host.cellAt(host.rowOf(rows.at(4))));
    ASSERT_TRUE(extensionCell);
    EXPECT_EQ(extensionCell->statusImageName(), QStringLiteral("remove_status_info"));
    // Clicked for real, unlike the rows before it, to cover the connection from the button through
    // the cell to the list.
    extensionCell->statusButton()->performClick();
    ASSERT_EQ(hints.shown.size(), 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<UnremovedSystemExtension>(hints.shown[2].info));
    EXPECT_EQ(hints.shown[2].anchor, extensionCell->statusButton());

    // Index 6 ends in .systemextension but has two folders below SystemExtensions, so it must be
    // treated like the ordinary file at index 8.
    for (int index : {6, 8}) {
        SCOPED_TRACE(index);
        host.list->showErrorWindowForStatusButton(statusButtonOf(host, rows.at(index)));
        ASSERT_TRUE(hints.shown.last().info);
        EXPECT_TRUE(std::dynamic_pointer_cast<UnremovedInfoImpl>(hints.shown.last().info)) << "the ordinary file hint";
        // If no hint had been added, last() would still be the one from the row before. Comparing
        // the path shows that this hint belongs to this row.
        EXPECT_EQ(hints.shown.last().info->path(), rows.at(index)->rowData()->path);
    }
    const qsizetype before = hints.shown.size();
    host.list->showErrorWindowForStatusButton(statusButtonOf(host, rows.at(10)));
    EXPECT_EQ(hints.shown.size(), before) << "a row without an error shows nothing";
    host.save(QStringLiteral("review-list-failed-rows"));
}

TEST_F(ReviewHintsTest, FirstFailedRowOffScreenIsScrolledToAndRetriedAfterHalfASecond)
{
    // Installed before the lists are made, so the retry timer counts on this clock and fires when
    // the test moves it forward.
    clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(clock);
    ListHost host(300);
    Recorder hints(*host.list);
    QList<ReviewDisplayItemPtr> items;
    // At 69 for a file row and 8 for its spacer, the heights checked above, twelve rows put 924
    // points in front of the failed one. That leaves it off screen until the list scrolls.
    for (int i = 0; i < 12; ++i) {
        const auto row = fileRow(QStringLiteral("/tmp/removed-%1").arg(i));
        row->setIsMarkedAsRemoved(true);
        items.append(row);
    }
    const auto failed = fileRow(home + QStringLiteral("/Caches/stuck"));
    failed->setRemoveError(failure(QStringLiteral("Permission denied")));
    items.append(failed);
    ScriptedGroups groups;
    groups.groups = {{std::nullopt, items, true}};
    host.list->displayGroups(groups);

    // Not on screen yet: the cell is not made, and the list tries again later.
    host.list->tryToShowErrorHintAboveFirstErrorRow(2);
    EXPECT_TRUE(hints.shown.isEmpty());
    host.show();
    // One millisecond short of the delay nothing may happen yet, and the single millisecond added
    // afterwards has to set off the retry. The two steps together pin the delay exactly.
    clock->advance(List::hintRetryDelayMs - 1);
    settle();
    EXPECT_TRUE(hints.shown.isEmpty());
    clock->advance(1);
    settle();
    ASSERT_EQ(hints.shown.size(), 1);
    EXPECT_EQ(hints.shown[0].info->path(), home + QStringLiteral("/Caches/stuck"));
    // The hint needs a button to point at, so the list has to bring the row into view before it
    // can show anything.
    EXPECT_GT(host.scroll->verticalScrollBar()->value(), 0) << "scrolled to the failed row";

    // One attempt only: no second try.
    ListHost other(300);
    Recorder otherHints(*other.list);
    other.list->displayGroups(groups);
    // The single attempt is spent before the window is shown, so it fails and no timer may be left
    // behind.
    other.list->tryToShowErrorHintAboveFirstErrorRow(1);
    other.show();
    // Five delays are enough for a wrongly planned retry to show itself, even a repeated one.
    clock->advance(5 * List::hintRetryDelayMs);
    settle();
    EXPECT_TRUE(otherHints.shown.isEmpty());
    // The list is on screen by now, so a hint could be shown. It is the count of 0 that has to
    // stop it.
    other.list->tryToShowErrorHintAboveFirstErrorRow(0);
    EXPECT_TRUE(otherHints.shown.isEmpty());
}

TEST_F(ReviewHintsTest, StatusButtonOfALaterRowOpensItsOwnHint)
{
    ListHost host(900);
    Recorder hints(*host.list);
    const auto editor = appRow(QStringLiteral("Editor"), {home + QStringLiteral("/Caches/e"), home + QStringLiteral("/Logs/e")});
    const auto later = fileRow(home + QStringLiteral("/Caches/later"));
    later->setRemoveError(failure(QStringLiteral("Busy")));
    ScriptedGroups groups;
    groups.groups = {{QStringLiteral("Not Removed Items"), {editor, later}}};
    host.list->displayGroups(groups);
    // With the editor open, positions in the list and in the outline part ways. The later file is
    // top-level row 3 but outline row 5, because the editor's two related files come before it.
    // Code that mixed up the two numbers would open the hint at another row.
    host.outline->setItemExpanded(host.list->datasOfRows().at(1), true, false);
    host.show();
    auto *cell = dynamic_cast<SelectedFilesCellView *>(host.cellAt(host.rowOf(host.list->datasOfRows().at(3))));
    ASSERT_TRUE(cell);
    cell->statusButton()->performClick();
    ASSERT_EQ(hints.shown.size(), 1);
    EXPECT_EQ(hints.shown[0].info->path(), home + QStringLiteral("/Caches/later"));

    // The editor above is not removed either but has no error of its own: the first failed row
    // is the file, found at its own outline row below the opened editor.
    host.list->tryToShowErrorHintAboveFirstErrorRow(2);
    // The row is on screen, so the first attempt succeeds at once and no time has to pass. The
    // second hint is also shown although the button has already opened the same one.
    ASSERT_EQ(hints.shown.size(), 2);
    EXPECT_EQ(hints.shown[1].info->path(), home + QStringLiteral("/Caches/later"));
    EXPECT_EQ(hints.shown[1].anchor, cell->statusButton());
}

TEST_F(ReviewHintsTest, FailedUpdateRowOpensTheNotUpdatedExplanation)
{
    ListHost host(400);
    Recorder hints(*host.list);
    const auto failed = updateRow(QStringLiteral("Player"));
    const auto updated = updateRow(QStringLiteral("Notes"));
    failed->setState(UpdateAppDisplayProgress::updateFailed(UpdaterError(UpdaterError::Kind::applicationNoLongerExist)));
    updated->setState(UpdateAppDisplayProgress::updated());
    // Lets the changes of state settle before the list is built from these items.
    settle();
    ScriptedGroups groups;
    groups.groups = {{std::nullopt, {failed, updated}, true}};
    host.list->displayGroups(groups);
    host.show();

    // The update rows are at 0 and 2 with a spacer after each. They have a cell class of their
    // own, so the fixture's helper for status buttons does not serve here.
    auto *failedCell = dynamic_cast<SelectedFilesApplicationUpdateCell *>(host.cellAt(host.rowOf(host.list->datasOfRows().at(0))));
    auto *updatedCell = dynamic_cast<SelectedFilesApplicationUpdateCell *>(host.cellAt(host.rowOf(host.list->datasOfRows().at(2))));
    ASSERT_TRUE(failedCell);
    ASSERT_TRUE(updatedCell);
    // Pressed first, while the record is still empty, so that a hint wrongly shown for the updated
    // row cannot be taken for the failed one's.
    updatedCell->onResultBtnPressed();
    EXPECT_TRUE(hints.shown.isEmpty()) << "an updated row's mark explains nothing";
    failedCell->onResultBtnPressed();
    ASSERT_EQ(hints.shown.size(), 1);
    // A failed update is explained by the same class as a file that was not removed, anchored at
    // the result button instead of a status button.
    EXPECT_TRUE(std::dynamic_pointer_cast<UnremovedInfoImpl>(hints.shown[0].info));
    EXPECT_EQ(hints.shown[0].anchor, failedCell->resultBtn());
    host.save(QStringLiteral("review-list-update-rows-states"));
}

} // namespace
} // namespace purgo::test
