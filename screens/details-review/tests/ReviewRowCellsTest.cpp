// The review's item cells: what a row shows for each state, the hover buttons, the actions and
// the shared column width.
#include "screens/details-review/ReviewRowCells.h"
#include "screens/details-review/tests/ReviewTestModel.h"

#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/texts/TextTable.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/controls/TitleButtons.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/TickerScrollView.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/SystemRoot.h"
#include "engine/removal-review/GroupedExtensionItem.h"
#include "engine/updates-core/UpdateAppDisplayItem.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QVBoxLayout>

namespace purgo::test {
namespace {

// Prefix for invented paths. These tests use it only to build strings; where a file must really
// exist, the test makes its own in a temporary folder.
const QString userLibrary = QStringLiteral("/Users/tester/Library");

// Takes a display item through makeReviewRow, so a cell is configured from the same row data the
// list would hand it. The tests set an item's state (removed, failed) before calling this.
// Dereferencing the result inside a cellFor call is fine, because the temporary pointer lives
// until that call returns.
SelectedFilesVCRowDataPtr rowOf(const ReviewDisplayItemPtr &item)
{
    return makeReviewRow(item)->rowData();
}

// Records what the cells report, in the order it arrives. It implements both listener interfaces
// because a SelectedFilesCellView takes two listeners, while a SelectedFilesItemCellView takes
// just the expand-state one. The stored cell pointers serve for identity checks and own nothing.
class ExpandListener final : public SelectedFilesCellExpandStateListener, public SelectedFilesCellViewListener
{
public:
    // The flag is the state after the flip: a cell that was expanded reports false.
    void cellViewExpandedStateChanged(QWidget &cell, bool expanded) override { told.append({&cell, expanded}); }
    void cellViewOnStatusButtonPressed(SelectedFilesCellView &cell) override { pressed.append(&cell); }
    QList<std::pair<QWidget *, bool>> told;
    QList<SelectedFilesCellView *> pressed;
};

// The cells depend on state that outlives any one test: the image source, the shared width
// tracker, the reveal handlers and the list of recorded requests. SetUp and TearDown bring these
// back to a known start, so the tests can run in any order.
class ReviewRowCellsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useBuiltBundleImages(true);
        // The tracker is shared by all cells and keeps the widest value it has seen. Without this
        // reset, a wide row in one test would shift the open buttons of the next.
        SelectedFilesCellView::sizeLabelWidthCellTracker()->resetTracker();
    }
    // Some tests install handlers that capture a local list by reference. They have to be dropped
    // here, before another test can trigger them after that list is gone.
    void TearDown() override
    {
        useBuiltBundleImages(false);
        ReviewCellReveal::setHandler(nullptr);
        StartupItemsPaneReveal::setHandler(nullptr);
        // The requests gather in one shared list, and a test below compares that whole list, so
        // leftovers would make it fail.
        StartupItemsPaneReveal::recordedRequests().clear();
    }
    // Chooses the cell's identifier from the row, configures it, and then adds it to the column.
    // With hide set, the cell holds back a failure mark that has not been shown before. The column
    // owns the cell, so callers need not delete it.
    SelectedFilesCellView *cellFor(const SelectedFilesVCRowData &row, bool hide = false)
    {
        auto *cell = new SelectedFilesCellView(row.isAppWithItems ? SelectedFilesCellView::AppWithItemsIdentifier
                                                                  : SelectedFilesCellView::MainIdentifier,
                                               &m_column);
        cell->configureWith(row, hide);
        m_column.layout()->addWidget(cell);
        return cell;
    }
    // Parent of the cells these tests create with new. Qt deletes the ones still alive together
    // with it, and a cell deleted earlier takes itself out of the parent first.
    QWidget m_column;

public:
    // With no margins or spacing, a laid-out cell gets the full width of 560. The width test gives
    // its free-standing cell the same 560, so that the values it compares are alike.
    ReviewRowCellsTest()
    {
        m_column.setLayout(new QVBoxLayout);
        m_column.layout()->setSpacing(0);
        m_column.layout()->setContentsMargins(0, 0, 0, 0);
        m_column.resize(560, 10);
    }
};

// Runs four kinds of application row through the same checks. A clean-up row has no icon and its
// text starts at 27 instead of 91; a removed row keeps the icon but loses its path line; an
// application without related files has neither a description nor an expand button.
TEST_F(ReviewRowCellsTest, ApplicationRowsByRemoveTypeAndItemCount)
{
    struct Case
    {
        const char *what;
        bool cleanUp;
        QStringList files;
        bool removed;
        bool iconShown;
        double leading;
        // Empty means that the description must be hidden as well as blank; the check derives the
        // expected visibility from this text.
        QString description;
    };
    const QStringList two = {userLibrary + QStringLiteral("/Caches/a"), userLibrary + QStringLiteral("/Logs/a")};
    const QList<Case> cases = {
        {"uninstall", false, two, false, true, 91, SelectedFilesLocalizable::appsSubItemsToRemoveWithCount(2)},
        {"clean up", true, two, false, false, 27, SelectedFilesLocalizable::appsSubItemsToRemoveWithCount(2)},
        {"removed", false, two, true, true, 91, SelectedFilesLocalizable::appsSubItemsWereRemovedWithCount(2)},
        {"no related items", false, {}, false, true, 91, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The ampersand and angle brackets are deliberate: Qt text widgets can read them as a
        // shortcut marker or as markup, which would change or swallow part of the name.
        const auto app = appRow(QStringLiteral("Editor & <Co>"), c.files, c.cleanUp);
        // Set before the row is made, so the cell is configured from the removed state from the
        // start.
        if (c.removed)
            app->setIsMarkedAsRemoved(true);
        SelectedFilesCellView *cell = cellFor(*rowOf(app));
        EXPECT_EQ(cell->imageViewIcon()->isHidden(), !c.iconShown);
        EXPECT_EQ(cell->mainContentLeadingConstraint(), c.leading);
        EXPECT_EQ(cell->appItemsDescription()->isHidden(), c.description.isEmpty());
        EXPECT_EQ(cell->appItemsDescription()->stringValue(), c.description);
        EXPECT_EQ(cell->updatedTextField()->stringValue(), QStringLiteral("Editor & <Co>")) << "the name shows unchanged";
        EXPECT_EQ(cell->path().has_value(), !c.removed) << "a removed row shows no path";
        EXPECT_EQ(cell->tickerScrollView()->isHidden(), c.removed);
        EXPECT_EQ(cell->expandButton()->isHidden(), c.files.isEmpty());
        // Every line is as tall as its text: no descender or underscore of the path is cut.
        if (!c.removed)
            EXPECT_GE(cell->tickerScrollView()->height(), cell->tickerScrollView()->lineHeight());
        EXPECT_GE(cell->updatedTextField()->height(), cell->updatedTextField()->sizeHint().height());
    }
}

TEST_F(ReviewRowCellsTest, SizeSpinnerAndResultMarks)
{
    // Size final: the size; not final: the spinner.
    const auto ready = fileRow(QStringLiteral("/tmp/ready"));
    SelectedFilesCellView *readyCell = cellFor(*rowOf(ready));
    EXPECT_FALSE(readyCell->sizeLabel()->isHidden());
    EXPECT_EQ(readyCell->sizeLabel()->stringValue(), ready->getCachedDisplaySize());
    EXPECT_TRUE(readyCell->progressIndicator()->isHidden());
    // A copy of the row data, so clearing the flag affects neither the display item nor the cell
    // already built from it.
    auto pending = *rowOf(ready);
    pending.isSizeCalculated = false;
    SelectedFilesCellView *pendingCell = cellFor(pending);
    EXPECT_TRUE(pendingCell->sizeLabel()->isHidden());
    EXPECT_FALSE(pendingCell->progressIndicator()->isHidden());
    EXPECT_TRUE(pendingCell->progressIndicator()->animate());
    EXPECT_TRUE(readyCell->statusImageName().isEmpty()) << "neither removed nor failed: no mark";
    EXPECT_TRUE(readyCell->statusButton()->isHidden());

    // Removed: the mark without action.
    const auto removed = fileRow(QStringLiteral("/tmp/removed"));
    removed->setIsMarkedAsRemoved(true);
    SelectedFilesCellView *removedCell = cellFor(*rowOf(removed));
    EXPECT_EQ(removedCell->statusImageName(), QStringLiteral("remove_status_ok"));
    EXPECT_FALSE(removedCell->statusButton()->isHidden());
    // The mark is visible but disabled, which is why the simulated click at the end of this test
    // reports nothing.
    EXPECT_FALSE(removedCell->statusButton()->isEnabled());

    // Failed: the mark is held back while the panel hides marks, unless it was shown before.
    struct Case
    {
        bool hide;
        bool shownBefore;
        bool shown;
    };
    // The mark shows unless marks are hidden and it was not shown before. Hide false gives shown;
    // hide true with no earlier showing gives held back; hide true with an earlier showing gives
    // shown, so a mark the user has already seen does not vanish.
    for (const Case &c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "hide " << c.hide << ", shown before " << c.shownBefore);
        const auto failed = fileRow(QStringLiteral("/tmp/failed"));
        failed->setRemoveError(platform::Error(QStringLiteral("test"), 1, QStringLiteral("busy")));
        failed->setDisplayedError(c.shownBefore);
        SelectedFilesCellView *cell = cellFor(*rowOf(failed), c.hide);
        EXPECT_EQ(!cell->statusButton()->isHidden(), c.shown);
        EXPECT_EQ(cell->statusButton()->isEnabled(), c.shown);
        EXPECT_EQ(cell->statusImageName(), c.shown ? QStringLiteral("remove_status_error") : QString());
        // Configuring a cell writes back to the item. In the first case displayedError starts
        // false and ends true, and a later cell for that item would then keep its mark even while
        // marks are hidden.
        EXPECT_EQ(failed->displayedError(), c.shown) << "the shown mark is remembered in the display item";
    }

    // The failure button tells the list.
    ExpandListener listener;
    const auto failed = fileRow(QStringLiteral("/tmp/failed"));
    failed->setRemoveError(platform::Error(QStringLiteral("test"), 1, QStringLiteral("busy")));
    SelectedFilesCellView *cell = cellFor(*rowOf(failed));
    cell->setListener(&listener, &listener);
    // Clicks the button rather than calling the cell's handler, so the connection between the two
    // is tested as well.
    cell->statusButton()->performClick();
    ASSERT_EQ(listener.pressed.size(), 1);
    EXPECT_EQ(listener.pressed[0], cell);
    removedCell->setListener(&listener, &listener);
    removedCell->statusButton()->performClick();
    EXPECT_EQ(listener.pressed.size(), 1) << "the removed mark has no action";
}

TEST_F(ReviewRowCellsTest, OpenButtonOnHoverAndItsActions)
{
    QList<QUrl> revealed;
    // Catches the URLs that would otherwise be revealed, so the test can compare them. The lambda
    // refers to the local list, and TearDown removes it.
    ReviewCellReveal::setHandler([&revealed](const QUrl &url) { revealed.append(url); });
    const auto file = fileRow(QStringLiteral("/tmp/some folder/file"));
    // The last argument picks the kind of related row: 1 is a Dock icon, 2 is a login item, and
    // leaving it out gives a plain file.
    const auto dock = relatedRow(QStringLiteral("Editor"), userLibrary + QStringLiteral("/Dock"), 1);
    const auto login = loginRow(QStringLiteral("Helper"));
    const auto removedFile = fileRow(QStringLiteral("/tmp/gone"));
    removedFile->setIsMarkedAsRemoved(true);
    const auto removedLogin = relatedRow(QStringLiteral("Helper"), userLibrary + QStringLiteral("/LaunchAgents/h.plist"), 2);
    removedLogin->setIsMarkedAsRemoved(true);

    struct Case
    {
        const char *what;
        ReviewDisplayItemPtr item;
        bool showsOnHover;
    };
    // A file row needs a path, and removal takes that away. A login item opens a settings pane
    // instead, so it offers the button without a path and even after removal. A Dock icon offers
    // nothing, although this one carries a path.
    for (const Case &c : {Case{"file", file, true}, Case{"Dock icon, even with a path", dock, false}, Case{"login item without path", login, true},
                          Case{"removed file: no path", removedFile, false}, Case{"removed login item", removedLogin, true}}) {
        SCOPED_TRACE(c.what);
        SelectedFilesCellView *cell = cellFor(*rowOf(c.item));
        EXPECT_TRUE(cell->openButton()->isHidden()) << "hidden until the pointer comes";
        cell->applyOpenButtonVisibility(true);
        EXPECT_EQ(!cell->openButton()->isHidden(), c.showsOnHover);
        cell->applyOpenButtonVisibility(false);
        EXPECT_TRUE(cell->openButton()->isHidden());
        // A running operation outweighs the pointer. This check tells something new just for the
        // three cases that do show the button on hover; in the other two it is hidden anyway.
        cell->setIsRemovingProcessing(true);
        cell->applyOpenButtonVisibility(true);
        EXPECT_TRUE(cell->openButton()->isHidden()) << "never while an operation runs";
    }

    SelectedFilesCellView *fileCell = cellFor(*rowOf(file));
    EXPECT_EQ(fileCell->openButton()->toolTip(), SelectedFilesLocalizable::revealInFinder());
    EXPECT_EQ(fileCell->tickerScrollView()->stringValue(), QStringLiteral("/tmp/some folder")) << "the folder that holds it";
    // Calls the action directly, as its result does not depend on the button being visible. The
    // line shows the folder, but the URL is that of the file itself.
    fileCell->openButtonPressed();
    EXPECT_EQ(revealed, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/some folder/file"))});

    SelectedFilesCellView *loginCell = cellFor(*rowOf(login));
    // The tooltip's wording depends on the system, so the expectation follows the same switch and
    // the test holds under either wording.
    EXPECT_EQ(loginCell->openButton()->toolTip(), texts::usesSettingsWording()
                                                      ? SelectedFilesLocalizable::manageInSystemPreferencesUPSettings()
                                                      : SelectedFilesLocalizable::manageInSystemPreferences());
    EXPECT_TRUE(loginCell->tickerScrollView()->isHidden());
    loginCell->openButtonPressed();
    // Compares the whole list, which proves that exactly one request was made as well as which
    // pane and anchor it named.
    EXPECT_EQ(StartupItemsPaneReveal::recordedRequests(),
              (QList<std::pair<QString, QString>>{{QStringLiteral("com.apple.preferences.users"), QStringLiteral("startupItemsPref")}}));

    // Both counts stay at the 1 left by the two presses above, so the Dock icon triggered neither
    // route.
    cellFor(*rowOf(dock))->openButtonPressed();
    EXPECT_EQ(revealed.size(), 1) << "a Dock icon has nothing to open";
    EXPECT_EQ(StartupItemsPaneReveal::recordedRequests().size(), 1);
}

// Covers both directions: the application cell starts expanded and reports false, the related cell
// starts collapsed and reports true. Each press must change the cell, its button and the
// listener's record together, or the list and the arrow would disagree.
TEST_F(ReviewRowCellsTest, ExpandButtonsTellTheListAndFlip)
{
    ExpandListener listener;
    const auto app = appRow(QStringLiteral("Editor"), {userLibrary + QStringLiteral("/Caches/a")});
    auto row = rowOf(app);
    row->setIsExpanded(true);
    SelectedFilesCellView *cell = cellFor(*row);
    cell->setListener(&listener, &listener);
    EXPECT_TRUE(cell->isExpanded());
    EXPECT_TRUE(cell->expandButton()->isExpanded());
    cell->onExpandButtonPressed();
    ASSERT_EQ(listener.told.size(), 1);
    EXPECT_EQ(listener.told[0], (std::pair<QWidget *, bool>{cell, false}));
    EXPECT_FALSE(cell->isExpanded());
    EXPECT_FALSE(cell->expandButton()->isExpanded());

    const auto related = relatedRow(QStringLiteral("caches"), userLibrary + QStringLiteral("/Caches/a"));
    // Built by hand because cellFor makes the other cell class. The column still owns it through
    // the parent argument.
    auto *relatedCell = new SelectedFilesItemCellView(&m_column);
    relatedCell->setListener(&listener);
    relatedCell->configureWith(*related);
    relatedCell->onExpandButtonPressed();
    ASSERT_EQ(listener.told.size(), 2);
    EXPECT_EQ(listener.told[1], (std::pair<QWidget *, bool>{relatedCell, true}));
    EXPECT_TRUE(relatedCell->isExpanded());
    EXPECT_TRUE(relatedCell->expandBtn()->isExpanded());
}

// Whether the file is on disk decides the button and nothing else: the same row keeps its path
// when the file is missing.
TEST_F(ReviewRowCellsTest, RelatedFileRowRevealsOnlyAnExistingFile)
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("kept.plist"));
    // Has to be written before the cells are configured, as this is what sets the two cases apart.
    writeFile(existing, "x");
    QList<QUrl> revealed;
    ReviewCellReveal::setHandler([&revealed](const QUrl &url) { revealed.append(url); });

    for (const auto &[path, exists] : {std::pair{existing, true}, std::pair{folder.filePath(QStringLiteral("gone.plist")), false}}) {
        SCOPED_TRACE(path.toStdString());
        auto *cell = new SelectedFilesItemCellView(&m_column);
        cell->configureWith(*relatedRow(QStringLiteral("prefs"), path));
        EXPECT_EQ(cell->canDisplayRevealInFinderButton(), exists);
        EXPECT_EQ(cell->path(), std::optional<QString>(path));
        EXPECT_TRUE(cell->showInFinderBtn()->isHidden());
        // Simulates the pointer arriving. For the missing file the button stays hidden even then.
        cell->applyRevealButtonVisibility(true);
        EXPECT_EQ(!cell->showInFinderBtn()->isHidden(), exists);
        EXPECT_TRUE(cell->versionField()->isHidden()) << "no version";
        EXPECT_TRUE(cell->expandBtn()->isHidden()) << "no tree";
    }
}

TEST_F(ReviewRowCellsTest, ARowOfADockTileOrALoginItemHasNoFolderLine)
{
    // A request's review lists an application's Dock tile and login item as rows of their own;
    // their keys are no paths to show.
    const struct
    {
        const char *what;
        ReviewDisplayItemPtr item;
        // The expected folder line; no value means that the line must be hidden, and its text is
        // then not compared.
        std::optional<QString> line;
    } cases[] = {
        {"a file", relatedRow(QStringLiteral("prefs"), QStringLiteral("/tmp/some folder/a.plist")), QStringLiteral("/tmp/some folder")},
        {"a Dock tile", relatedRow(QStringLiteral("Budget"), QStringLiteral("#:DocIcon:/Applications/Budget.app"), 1), std::nullopt},
        {"a login item", relatedRow(QStringLiteral("Budget Helper"), QStringLiteral("#:LoginItem:/Applications/Budget.app"), 2), std::nullopt},
    };
    // The two keys contain slashes, so cutting them like a path would give a believable but false
    // folder, such as "#:DocIcon:/Applications" for the Dock tile. Hiding the line prevents that.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SelectedFilesCellView *cell = cellFor(*rowOf(c.item));
        EXPECT_EQ(cell->tickerScrollView()->isHidden(), !c.line.has_value());
        if (c.line)
            EXPECT_EQ(cell->tickerScrollView()->stringValue(), *c.line);
    }
}

TEST_F(ReviewRowCellsTest, ADockIconRowSaysDockIconAndOffersNoFile)
{
    // The Dock icon of an application is kept under an internal key, never a path to show.
    auto *cell = new SelectedFilesItemCellView(&m_column);
    cell->configureWith(*relatedRow(QStringLiteral("Tool"), QStringLiteral("#:DocIcon:/Applications/Tool.app"), 1));
    // Unlike the main cell, which hides its line for such a row, the related-file cell keeps the
    // line and puts these words in it.
    EXPECT_EQ(cell->pathControl()->stringValue(), QStringLiteral("Dock Icon"));
    EXPECT_FALSE(cell->path());
    EXPECT_FALSE(cell->canDisplayRevealInFinderButton());
}

TEST_F(ReviewRowCellsTest, EveryRowShowsItsFolderAsTheSystemShowsIt)
{
    // In a tree kept in some folder of this machine, a row of a file and a row of a related
    // file both show "~/…" for the home folder and "/Library/…" elsewhere, also in their tips:
    // never where the tree is kept.
    QTemporaryDir tree;
    // A temporary folder may be reached through a symbolic link. Resolving it gives the root and
    // the paths built from it one spelling, so that the prefix can be recognised and cut off.
    const QString root = QDir(tree.path()).canonicalPath();
    // Sets the root and the home folder inside it for the whole process. With these, root +
    // "/Users/demo/Library/Caches" reads "~/Library/Caches", and root + "/Applications" reads
    // "/Applications".
    platform::SystemRoot::set(root, root + QStringLiteral("/Users/demo"));
    struct Case
    {
        QString path;
        QString folder;
        QString tip;
    };
    const Case cases[] = {
        {root + QStringLiteral("/Users/demo/Library/Caches/com.example.tool"), QStringLiteral("~/Library/Caches"),
         QStringLiteral("~/Library/Caches/com.example.tool")},
        {root + QStringLiteral("/Library/Application Support/Tool"), QStringLiteral("/Library/Application Support"),
         QStringLiteral("/Library/Application Support/Tool")},
        {root + QStringLiteral("/Applications/Tool.app"), QStringLiteral("/Applications"), QStringLiteral("/Applications/Tool.app")},
    };
    // Nothing is created in the tree, as the shown text follows from the path alone. The main cell
    // shows the folder and keeps the full path for its tip; the related cell shows the full path
    // in both places.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        SelectedFilesCellView *cell = cellFor(*rowOf(fileRow(c.path)));
        EXPECT_EQ(cell->tickerScrollView()->stringValue(), c.folder);
        EXPECT_EQ(cell->tickerScrollView()->toolTip(), c.tip);
        auto *related = new SelectedFilesItemCellView(&m_column);
        related->configureWith(*relatedRow(QStringLiteral("Tool"), c.path));
        EXPECT_EQ(related->pathControl()->stringValue(), c.tip);
        EXPECT_EQ(related->pathControl()->toolTip(), c.tip);
        EXPECT_EQ(related->path(), std::optional<QString>(c.path)) << "the file itself is still found by its real path";
    }
    // TearDown does not undo this setting. The checks above are EXPECTs, which carry on after a
    // failure, so this line is still reached; an ASSERT in the loop would return early and leave
    // the root set for later tests.
    platform::SystemRoot::reset();
}

TEST_F(ReviewRowCellsTest, WidestRightColumnPlacesEveryOpenButtonUntilReset)
{
    // The trailing values come from the layout, so the column has to be shown, and each reading
    // below waits for settle().
    m_column.show();
    const auto narrow = fileRow(QStringLiteral("/tmp/narrow"));
    SelectedFilesCellView *first = cellFor(*rowOf(narrow));
    auto *related = new SelectedFilesItemCellView(&m_column);
    related->configureWith(*relatedRow(QStringLiteral("prefs"), QStringLiteral("/tmp/prefs")));
    // The related cell must be in the layout too, or it would not be placed along with the others.
    m_column.layout()->addWidget(related);
    settle();
    const double narrowValue = *first->openButtonTrailingToSuperView();

    // A wide size and a failure mark widen the column of every cell, the related file's too.
    auto wide = *rowOf(fileRow(QStringLiteral("/tmp/wide")));
    wide.displaySize = QStringLiteral("1 234 567 890 bytes");
    wide.error = platform::Error(QStringLiteral("test"), 1, QStringLiteral("busy"));
    SelectedFilesCellView *second = cellFor(wide);
    settle();
    // Read again from the first cell, which has not been configured anew: the wider value has to
    // reach cells that were already laid out.
    const double wideValue = *first->openButtonTrailingToSuperView();
    EXPECT_GT(wideValue, narrowValue);
    EXPECT_EQ(*second->openButtonTrailingToSuperView(), wideValue);
    EXPECT_EQ(*related->openButtonTrailingToSuperView(), wideValue);
    EXPECT_EQ(SelectedFilesCellView::sizeLabelWidthCellTracker()->currentValue(), wideValue);

    // A narrow row laid out later does not pull it back.
    SelectedFilesCellView *third = cellFor(*rowOf(fileRow(QStringLiteral("/tmp/narrow2"))));
    settle();
    EXPECT_EQ(*third->openButtonTrailingToSuperView(), wideValue);
    EXPECT_EQ(*first->openButtonTrailingToSuperView(), wideValue);

    // A new panel (this one's cells gone) resets it: its cells start again from their own widths.
    delete first;
    delete second;
    delete third;
    delete related;
    SelectedFilesCellView::sizeLabelWidthCellTracker()->resetTracker();
    // Has no parent and lives on the stack, so it belongs to no column and needs its size set by
    // hand.
    SelectedFilesCellView next(SelectedFilesCellView::MainIdentifier);
    next.configureWith(*rowOf(fileRow(QStringLiteral("/tmp/narrow3"))), false);
    next.resize(560, 69);
    settle();
    // Comparing with the first reading works because both rows come from fileRow and differ just
    // in their path.
    EXPECT_EQ(SelectedFilesCellView::sizeLabelWidthCellTracker()->currentValue(), narrowValue);
    EXPECT_EQ(*next.openButtonTrailingToSuperView(), narrowValue);
}

TEST_F(ReviewRowCellsTest, PictureOfEveryRowKind)
{
    // Every kind of row in the list, the application and one related file opened.
    ListHost host(980);
    QList<std::shared_ptr<ScriptedDependency>> sources;
    // This item serves to fill the sources list. The row that is shown gets built again from those
    // sources once one of them has a tree.
    const auto editor = appRow(QStringLiteral("Editor"), {userLibrary + QStringLiteral("/Caches/com.acme.editor"),
                                                          userLibrary + QStringLiteral("/Application Support/Editor")},
                               false, &sources);
    // The tree has to be in place before the item is built and caches its information. Index 1 is
    // the second path passed above, the Application Support folder.
    sources[1]->tree = fileTree(userLibrary + QStringLiteral("/Application Support/Editor"), 2);
    const auto editorWithTree =
        RemoveDisplayAppItemFactory{std::make_shared<ScriptedApp>(QStringLiteral("Editor"),
                                                                  QList<AppDependencyItemInterfacePtr>(sources.begin(), sources.end())),
                                    std::nullopt, RemoveDisplayAppItemRemoveType::Whole}
            .buildItem();
    editorWithTree->cacheInfo();
    const auto viewer = appRow(QStringLiteral("Viewer"), {userLibrary + QStringLiteral("/Caches/viewer")}, true);
    viewer->setIsMarkedAsRemoved(true);
    const auto failed = fileRow(userLibrary + QStringLiteral("/Preferences/com.acme.locked.plist"));
    failed->setRemoveError(platform::Error(QStringLiteral("test"), 13, QStringLiteral("Permission denied")));
    ScriptedGroups groups;
    groups.groups = {
        {QStringLiteral("Applications Uninstall"), {editorWithTree}},
        {QStringLiteral("Applications Cleanup"), {viewer}},
        {QStringLiteral("Extensions"),
         {groupedExtensionRow(QStringLiteral("Widget"), {QStringLiteral("/Library/Widgets/w.widget")}),
          browserRow(QStringLiteral("Blocker"), {userLibrary + QStringLiteral("/Browser/Extensions/blocker/manifest.json")})}},
        {QStringLiteral("STARTUP PROGRAMS"), {loginRow(QStringLiteral("Editor Helper"))}},
        {QStringLiteral("REMAINING FILES"), {failed, relatedRow(QStringLiteral("Editor"), QString(), 1)}},
    };
    host.list->displayGroups(groups);
    // Row 0 is the title of the first group, so the application is row 1.
    const SelectedFilesListItemPtr editorNode = host.list->datasOfRows().at(1);
    host.outline->setItemExpanded(editorNode, true, false);
    // Child 1 is the related file that was given the tree above, so opening it adds a third level
    // to the picture.
    host.outline->setItemExpanded(host.list->child(*host.outline, 1, editorNode), true, false);
    host.show();
    host.save(QStringLiteral("review-list-row-kinds"));
    // The groups hold five titles and seven items, twelve in all, so a count above 20 needs the
    // rows that expanding brings in.
    EXPECT_GT(host.outline->numberOfRows(), 20);
    // Every path line of every kind of row is as tall as its text: no descender ("y" of
    // "Library") or underscore is cut, and the row leaves it whole.
    int paths = 0;
    // Searches all levels of the outline. Hidden lines, such as those of rows without a path, are
    // skipped because their geometry says nothing about what the user sees.
    for (TKTickerScrollView *ticker : host.outline->findChildren<TKTickerScrollView *>()) {
        if (!ticker->isVisible())
            continue;
        ++paths;
        SCOPED_TRACE(ticker->stringValue().toStdString());
        EXPECT_GE(ticker->height(), ticker->lineHeight());
        // In Qt, bottom() is the last pixel row inside the rectangle, hence the 1. A line at y 40
        // with height 18 ends at 57 and just fits a row 58 high.
        EXPECT_LE(ticker->geometry().bottom(), ticker->parentWidget()->height() - 1);
    }
    // Keeps the loop from passing simply because no path line was visible.
    EXPECT_GE(paths, 4);

    ListHost updates(260);
    ScriptedGroups updateGroups;
    // A group without a title. This second list is just saved as a picture; no checks follow it.
    updateGroups.groups = {{std::nullopt, {updateRow(QStringLiteral("Player")), updateRow(QStringLiteral("Notes"))}, true}};
    updates.list->displayGroups(updateGroups);
    updates.show();
    updates.save(QStringLiteral("review-list-update-rows"));
}

} // namespace
} // namespace purgo::test
