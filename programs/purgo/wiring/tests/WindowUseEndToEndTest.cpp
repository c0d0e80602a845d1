// The main window on the demo tree of `./run.sh`, used with the mouse and the keyboard as a user
// uses it: after a removal, Return closes the success view and reaches nothing behind it; the
// bottom bar's Uninstall waits for a new selection, and an empty removal is never run or logged.
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "toolkit/cocoa/CustomButton.h"
#include "screens/main-window-animations/AnimateRemoveButton.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/details/AppsServiceFilesController.h"
#include "programs/purgo/wiring/tests/MainWindowOffline.h"
#include "programs/purgo/wiring/tests/RemovalLogs.h"

#include "screens/details-review/SelectedFilesVC.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window-list/ApplicationCellView.h"
#include "screens/details/RemainsOutlineCells.h"
#include "engine/main-window-core/LeftMenuItem.h"
#include "toolkit/common-controls/TextField.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/BottomBarVC.h"
#include "screens/main-window/WindowController.h"
#include "programs/purgo/wiring/AppsListWiring.h"
#include "engine/removal-review/RemoveRequests.h"
#include "programs/purgo/wiring/DetailsWiring.h"
#include "programs/purgo/wiring/EmptyViewWiring.h"
#include "programs/purgo/wiring/HistoryWiring.h"
#include "programs/purgo/wiring/MainWindowControlsWiring.h"
#include "programs/purgo/wiring/MainWindowWiring.h"
#include "programs/purgo/wiring/RemovalWiring.h"
#include "programs/purgo/wiring/ReviewWiring.h"
#include "programs/purgo/wiring/RightPaneWiring.h"
#include "programs/purgo/wiring/ShellUiWiring.h"
#include "programs/purgo/wiring/ShellWiring.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "engine/apps-list/AppsList.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/TrashManager.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>

namespace purgo::test {
namespace {

// Upper limits for waiting, not fixed delays: 300,000 ms for a scan and 180,000 ms for a removal.
constexpr qint64 kScanPatienceMs = 5 * 60 * 1000;
constexpr qint64 kRemovalPatienceMs = 3 * 60 * 1000;

/// The demo tree of `./run.sh`, the program wired as `main` wires it (offline), and its window.
class WindowUseTree final : public ::testing::Environment
{
public:
    // Runs once before the first test, so the tests share one tree and one window, and what one of
    // them removes stays removed for the next. A fatal failure here keeps the tests from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        // An empty root is the sign of failure, with the reason in error. The tree and the wiring
        // have to be in place before the window is created, since the window shows what they
        // provide.
        tree = startOnDemoTree(m_dir.filePath(QStringLiteral("demo-root")), demo::DemoOptions{QStringLiteral("demo"), 24, 2000, 1}, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        wireMainWindowOffline(QStringLiteral(PURGO_MACOS_DIR));

        window = createMainWindow();
        window->window()->resize(1152, 712);
        window->showWindow();
        // Key presses need a focus widget, and QApplication::focusWidget gives one only while a
        // window is active.
        QApplication::setActiveWindow(window->window());
        const auto manager = AppsListManager::sharedManager();
        // Both conditions are needed: the count alone can be above zero in the middle of a scan,
        // and the scanning flag alone can be false before the scan has begun.
        ASSERT_TRUE(spinUntil([&] { return manager->getList()->countOfApps() > 0 && !manager->isScanning(); }, kScanPatienceMs))
            << "the scan did not finish";
        // Sizes are waited for separately, because the end of the scan does not mean that they are
        // known.
        ASSERT_TRUE(spinUntil([&] { return allSizesKnown(manager->getList()); }, kScanPatienceMs)) << "the sizes were not known";
    }
    // The window goes while the application object and the tree still exist, and the events it
    // leaves behind are handled before the program ends.
    void TearDown() override
    {
        window.reset();
        drainEvents();
    }

    demo::DemoTree tree;
    std::unique_ptr<main_window::WindowController> window;

private:
    QTemporaryDir m_dir;
};

// GoogleTest owns and deletes the environment, so this pointer only borrows it. The cast is needed
// because the registration returns the base type.
WindowUseTree *const g_tree = static_cast<WindowUseTree *>(::testing::AddGlobalTestEnvironment(new WindowUseTree));

// Valid only between SetUp and TearDown, since it goes through the shared window.
ApplicationsVC &screen()
{
    return *g_tree->window->getApplicationsVC();
}

// Finds the entry whose URL is exactly this bundle path, or null when none matches. Entries with a
// URL that is not a local file are passed over.
AppsContainerPtr entryOf(const QString &bundle)
{
    for (const AppsContainerPtr &entry : AppsListManager::sharedManager()->getList()->getAppsWithSort(-1)) {
        if (entry->getInteractiveURL().isLocalFile() && entry->getInteractiveURL().toLocalFile() == bundle)
            return entry;
    }
    return nullptr;
}

// Looks for the very same entry among the rows that the list shows now. The result is -1 when the
// entry is known to the manager but has no row, so this and entryOf answer different questions.
int rowOf(const AppsContainerPtr &item)
{
    AppsListDataDisplayController *display = screen().appsListVC()->dataDisplayController();
    AppsListOutlineView *outline = screen().appsListVC()->viewWithAppsList();
    for (int row = 0; row < outline->numberOfRows(); ++row) {
        if (display->appItemAtRowIndex(row) == item)
            return row;
    }
    return -1;
}

/// Clicks the list's row of `item`, as a user does, and waits for the right pane to show it.
void selectInTheList(const AppsContainerPtr &item)
{
    const int row = rowOf(item);
    ASSERT_GE(row, 0) << "the list shows " << item->displayName().toStdString();
    AppsListOutlineView *outline = screen().appsListVC()->viewWithAppsList();
    const QRectF rect = outline->rectOfRow(row);
    // The row is scrolled into view first, since a click outside the visible part would not be
    // what a user does. Its rectangle is asked for again at the click, after the events of the
    // scroll have been handled.
    outline->scrollPoint(rect.topLeft());
    drainEvents();
    QTest::mouseClick(outline, Qt::LeftButton, {}, outline->rectOfRow(row).center().toPoint());
    // The details controller taking over the item proves that the click arrived; the tests go on
    // to use the bottom bar, which follows the selection.
    ASSERT_TRUE(spinUntil([&] { return screen().appsServiceFilesController()->selectedAppItem() == item; }, 5000));
    drainEvents();
}

/// Presses a key where the window's keyboard is, as the window system delivers it.
void pressKey(Qt::Key key)
{
    QWidget *window = g_tree->window->window();
    // Without a focus widget the key goes to the window itself. The target is looked up at each
    // press, because closing a view can move the focus.
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
    drainEvents();
}

/// An installed application of its own that shares no file with another.
std::optional<demo::DemoApp> plainApplication(int skip)
{
    for (const demo::DemoApp &app : g_tree->tree.apps) {
        // The parent folder must be Applications itself, so bundles in subfolders do not count.
        // The test of skip comes last, so only applications that pass all the others lower it:
        // with skip 1 the first match compares 1 with 0 and lowers it, and the second compares 0
        // with 0 and is returned. Applications removed by an earlier test drop out through the
        // exists and entryOf conditions.
        if (app.installed && app.sharedFiles.isEmpty() && app.suite.isEmpty() && !app.hasHelper && QFileInfo::exists(app.appPath)
            && QFileInfo(app.appPath).path() == g_tree->tree.root + QStringLiteral("/Applications") && entryOf(app.appPath)
            && skip-- == 0)
            return app;
    }
    return std::nullopt;
}

/// The rows left with an error, for a failure message.
QString notRemoved(const OperationsDisplayInfoPtr &operation)
{
    QStringList lines;
    // An operation of another type gives an empty text. Otherwise each failed row becomes one
    // line, with its paths joined by spaces, then a colon and the error.
    if (const auto model = std::dynamic_pointer_cast<RemoverDisplayInfo>(operation)) {
        for (const ReviewDisplayItemPtr &item : model->items()) {
            item->enumerateRemovePairs([&](const ReviewDisplayItemPtr &row, const UnifiedRemoveItemPtr &removeItem) {
                if (const auto &error = row->removeError())
                    lines << removeItem->unifiedRemoveItemPaths().values().join(QLatin1Char(' ')) + QStringLiteral(": ") + error->message();
            });
        }
    }
    return lines.join(QLatin1Char('\n'));
}

TEST(WindowUseEndToEndTest, ReturnClosesTheSuccessViewOnlyAndUninstallThenWaitsForASelection)
{
    const std::optional<demo::DemoApp> app = plainApplication(0);
    ASSERT_TRUE(app) << "the manifest has an installed application without shared files";
    const AppsContainerPtr item = entryOf(app->appPath);
    selectInTheList(item);

    // Uninstall, then Remove in the review panel.
    QWidget *uninstall = screen().bottomBar()->getRemoveButtonForOverlay();
    // The button follows the selection with a delay, so clicking at once could hit it while it is
    // still disabled.
    ASSERT_TRUE(spinUntil([&] { return screen().bottomBar()->removeButtonEnabled(); }, 10000));
    QTest::mouseClick(uninstall, Qt::LeftButton, {}, uninstall->rect().center());
    // The controller is null while no panel is open, so the pointer is taken only after this wait.
    ASSERT_TRUE(spinUntil([&] { return screen().selectedFilesVC() != nullptr; }, 5000));
    SelectedFilesVC *panel = screen().selectedFilesVC();
    // Both are waited for, since a click on Remove has an effect only when the panel is ready and
    // the button enabled.
    ASSERT_TRUE(spinUntil([&] { return panel->state() == ReviewPanelState::ready && panel->isMainButtonEnabled(); }, 60000));
    // At the window's minimum size the panel's buttons are whole and inside it.
    ASSERT_EQ(g_tree->window->window()->size(), QSize(1152, 712));
    // A view counts as whole when it is visible, at least as wide as its size hint, and inside its
    // parent. geometry is in the parent's coordinates, which is why it is compared with the
    // parent's own rect. A null view gives false.
    const auto whole = [](QWidget *view) {
        return view && view->isVisible() && view->width() >= view->sizeHint().width() && view->parentWidget()->rect().contains(view->geometry());
    };
    // Positions measured during the slide would be wrong. The result is not checked, so a panel
    // that is late shows up in the checks that follow.
    spinUntil([&] { return panel->y() == 0; }, 3000); // the panel has slid in
    drainEvents();
    EXPECT_TRUE(whole(panel->secondButtonView())) << "Cancel is whole, the counters' place is x " << panel->countersXPosition().value_or(-1);
    EXPECT_TRUE(panel->bottomBarView()->rect().contains(panel->mainButtonView()->geometry()));
    saveArtefact(g_tree->window->window(), QStringLiteral("window-use-review-ready"));
    QWidget *remove = panel->mainButtonView();
    QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
    // Waits for any of the three ends, so a failed or stopped removal is reported at once and does
    // not use up the three minutes.
    ASSERT_TRUE(spinUntil([&] {
        const ReviewPanelState state = panel->state();
        return state == ReviewPanelState::succeeded || state == ReviewPanelState::failed || state == ReviewPanelState::stopped;
    }, kRemovalPatienceMs)) << "the removal did not end: state " << int(panel->state());
    // On a failure the message lists the paths that could not be removed, with their errors.
    ASSERT_EQ(panel->state(), ReviewPanelState::succeeded) << notRemoved(panel->removerDisplayInfo()).toStdString();
    ASSERT_TRUE(spinUntil([&] { return panel->isCheckboxVisible(); }, 5000));
    // The condition is never true, so this is a plain wait of 1.5 seconds during which events are
    // still handled.
    spinUntil([] { return false; }, 1500); // the success view plays
    EXPECT_TRUE(whole(panel->showSuccessfulRemoveStateCheckbox())) << "\"Show this window after successful removal\" is whole";
    saveArtefact(g_tree->window->window(), QStringLiteral("window-use-review-succeeded"));

    // Return on the success view: the view closes, and nothing behind it hears the key.
    QStringList cantDelete;
    // Listens for the notice that would show the key had reached the list. The token is declared
    // after the list that its callback refers to, so it is destroyed first.
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::CantDeleteApplicationNotificationName(), QVariant(), [&cantDelete](const platform::Notification &notification) {
            // A notice without a path still adds an empty string, so an empty list really means
            // that no notice came.
            cantDelete.append(AppNotification::GetPathFromCantDeleteApplicationNotification(notification).value_or(QString()));
        });
    // Taken just before the key press, so that a difference afterwards can only come from what
    // follows the key.
    const std::int64_t selectedBefore = TrashManager::sharedInstance()->applications().count;
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !screen().isRemoveSelectedFilesViewVisible(); }, 10000)) << "Return closed the success view";
    drainEvents();
    EXPECT_TRUE(cantDelete.isEmpty()) << "the key reached the list: " << cantDelete.join(QLatin1Char(' ')).toStdString();
    // The manager is told of a change before the second reading, so that the comparison does not
    // rest on a count kept from before the key.
    TrashManager::sharedInstance()->markAsChanged();
    EXPECT_EQ(TrashManager::sharedInstance()->applications().count, selectedBefore) << "nothing was ticked";
    // The entry has to leave both the visible rows and the manager's list. The test still holds
    // item, so the row lookup compares with the removed entry and not with a new one.
    ASSERT_TRUE(spinUntil([&] { return rowOf(item) < 0 && !entryOf(app->appPath); }, 30000)) << "the row went";
    saveArtefact(g_tree->window->window(), QStringLiteral("window-use-after-removal"));

    // Nothing is selected now: Uninstall is off, and pressing it opens nothing and logs nothing.
    const QSet<QString> logsBefore = removalLogFilesNow();
    const AppsContainerPtr left = TrashManager::sharedInstance()->applicationToUninstall();
    EXPECT_FALSE(left) << "the removed application is not the one to uninstall: " << (left ? left->displayName().toStdString() : "")
                       << (left == item ? " (the removed one)" : "") << ", selected in the list: "
                       << (screen().appsListVC()->getSelectedAppItem() ? screen().appsListVC()->getSelectedAppItem()->displayName().toStdString() : "none")
                       << ", its list " << (left && left->getList() ? "set" : "none");
    EXPECT_TRUE(spinUntil([&] { return !screen().bottomBar()->removeButtonEnabled(); }, 5000)) << "Uninstall is disabled";
    // The click is sent although the button should be off, because the point is that pressing it
    // does nothing.
    QTest::mouseClick(uninstall, Qt::LeftButton, {}, uninstall->rect().center());
    drainEvents();
    // Entered only when the check has already gone wrong. It presses the main button of the
    // unexpected panel, so that the log comparison below also tells whether an empty removal would
    // have run.
    if (SelectedFilesVC *empty = screen().selectedFilesVC()) {
        spinUntil([&] { return empty->state() == ReviewPanelState::ready; }, 5000);
        EXPECT_FALSE(empty->isMainButtonEnabled()) << "an empty removal cannot be started";
        QTest::mouseClick(empty->mainButtonView(), Qt::LeftButton, {}, empty->mainButtonView()->rect().center());
        drainEvents();
        // This failure is not fatal, so the next line still closes the panel and the following
        // tests get the window back without it.
        ADD_FAILURE() << "a review panel opened with nothing selected";
        screen().hideAndRemoveSelectedView(true);
    }
    // Sets of file names are compared, so a log that replaced another would be noticed as well as
    // an added one.
    EXPECT_EQ(removalLogFilesNow(), logsBefore) << "no removal log for an empty removal";

    // A new selection turns Uninstall on again.
    const std::optional<demo::DemoApp> next = plainApplication(0);
    ASSERT_TRUE(next);
    selectInTheList(entryOf(next->appPath));
    EXPECT_TRUE(spinUntil([&] { return screen().bottomBar()->removeButtonEnabled(); }, 10000));
}

TEST(WindowUseEndToEndTest, ShowingSystemApplicationsListsThemAfterARescan)
{
    const QString folder = g_tree->tree.root + QStringLiteral("/System/Applications/");
    // The bundle must be on disk, otherwise its absence from the list would say nothing about the
    // setting.
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("Safari.app")));
    EXPECT_FALSE(entryOf(folder + QStringLiteral("Safari.app"))) << "hidden while the setting is off";

    // The preferences' "Show system applications", then the rescan it asks for.
    UserDefaultsSettings::setUnsafeUninstallMode(true);
    // The destructor also runs when a fatal check returns early. It rescans as well as switching
    // the setting off, because the shared list would otherwise keep the system applications for
    // the tests after this one.
    struct Restore
    {
        ~Restore()
        {
            UserDefaultsSettings::setUnsafeUninstallMode(false);
            (void)rescanUntilFinished(kScanPatienceMs);
        }
    } restore;
    // The setting is changed before the rescan, which is what brings the list in line with it.
    ASSERT_TRUE(rescanUntilFinished(kScanPatienceMs));
    drainEvents();
    QStringList missing;
    // Collects each missing name before checking, and tells an application that the scan did not
    // find from one that was found but has no row.
    for (const QString name : {QStringLiteral("Safari"), QStringLiteral("TextEdit"), QStringLiteral("Calculator")}) {
        const AppsContainerPtr entry = entryOf(folder + name + QStringLiteral(".app"));
        if (!entry || rowOf(entry) < 0)
            missing.append(name + (entry ? QStringLiteral(" (listed, no row)") : QStringLiteral(" (not found)")));
    }
    EXPECT_TRUE(missing.isEmpty()) << "not in the list: " << missing.join(QLatin1Char(' ')).toStdString();
    saveArtefact(g_tree->window->window(), QStringLiteral("window-use-system-applications"));
}

TEST(WindowUseEndToEndTest, InExpertModeReturnOnARowLeavesItsTicksAsTheyAre)
{
    // Takes the second match; the application itself is only selected here, not removed.
    const std::optional<demo::DemoApp> app = plainApplication(1);
    ASSERT_TRUE(app);
    const AppsContainerPtr entry = entryOf(app->appPath);
    ASSERT_TRUE(entry && entry->dependenciesContainer());
    // Expert Mode lives in a shared manager, so it is switched off on every way out of the test.
    struct Restore
    {
        ~Restore() { AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(false); }
    } restore;
    // Expert Mode switched on with its box, as a user does, then the row clicked where it shows.
    auto *expert = screen().appsListVC()->expertModeContainer()->findChild<QCheckBox *>();
    ASSERT_TRUE(expert && expert->isVisible());
    QTest::mouseClick(expert, Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(AppsRemoveModeManager::shared()->isExpertModeTurnOn());
    // Looked up after the switch to Expert Mode, since the rows may be laid out anew by it.
    const int row = rowOf(entry);
    ASSERT_GE(row, 0);
    AppsListOutlineView *outline = screen().appsListVC()->viewWithAppsList();
    outline->scrollPoint(outline->rectOfRow(row).topLeft());
    drainEvents();
    const QPoint middle = outline->rectOfRow(row).center().toPoint();
    // QTest delivers the event to the widget it is given and does not look for a child at that
    // point, so the child under the row's middle is found here. The point is then converted from
    // the outline's coordinates to the child's.
    QWidget *under = outline->childAt(middle) ? outline->childAt(middle) : outline;
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(outline, middle));
    ASSERT_TRUE(spinUntil([&] { return screen().appsServiceFilesController()->selectedAppItem() == entry; }, 5000));
    drainEvents();
    // The keyboard is at the list, so Return reaches the row; it ticks neither the row nor any
    // of its files.
    ASSERT_TRUE(QApplication::focusWidget() && (QApplication::focusWidget() == outline || outline->isAncestorOf(QApplication::focusWidget())))
        << "the keyboard is at " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    // Read after the click and before the keys, so ticks that come with the selection itself are
    // not blamed on Return.
    const int before = entry->dependenciesContainer()->getRemoveState();
    const qint64 ticked = entry->countOfDependenciesInRemove();
    // Two presses, checked one by one: a toggle would change the ticks at the first and restore
    // them at the second, and a single check at the end would miss it.
    for (int press = 0; press < 2; ++press) {
        pressKey(Qt::Key_Return);
        EXPECT_EQ(entry->dependenciesContainer()->getRemoveState(), before) << "press " << press + 1;
        EXPECT_EQ(entry->countOfDependenciesInRemove(), ticked) << "press " << press + 1;
    }
}

TEST(WindowUseEndToEndTest, AtTheDefaultSizeTheCountsOfGroupsShowWhole)
{
    // A group of applications in the list, and the groups of files of a remains entry, in the
    // window at the size it opens with.
    QStringList cut;
    // Records a label that is narrower than its size hint; hidden and empty labels are passed over
    // because they cut nothing. A label 40 wide that needs 52 is noted as "has 40 of 52".
    const auto check = [&cut](const TQTextField *label, const QString &where) {
        if (label && label->isVisible() && !label->stringValue().isEmpty() && label->width() < label->sizeHint().width())
            cut.append(QStringLiteral("%1: \"%2\" has %3 of %4").arg(where, label->stringValue()).arg(label->width()).arg(label->sizeHint().width()));
    };
    AppsContainerPtr group;
    // The loop does not stop at the first match, so the last group in the list is the one used.
    for (const AppsContainerPtr &entry : AppsListManager::sharedManager()->getList()->getAppsWithSort(-1))
        if (entry->isGroupContainer())
            group = entry;
    ASSERT_TRUE(group) << "the demo tree lists no group of applications";
    selectInTheList(group);
    // Cells of other rows are children of the outline too, so they are filtered by the item they
    // show.
    for (const ApplicationCellView *cell : screen().appsListVC()->viewWithAppsList()->findChildren<ApplicationCellView *>())
        if (cell->appItem() == group)
            check(cell->extraInfoLabel(), group->displayName());
    screen().leftMenuControllerDidSelect(LeftMenuItemRemains);
    drainEvents();
    const QList<AppsContainerPtr> remains = AppsListManager::sharedManager()->getLeftovers()->getAppsWithSort(-1);
    ASSERT_FALSE(remains.isEmpty());
    for (const AppsContainerPtr &entry : remains) {
        // Only the groups of files inside a single entry are wanted here, so entries that are
        // groups of applications are skipped.
        if (entry->isGroupContainer())
            continue;
        // The entry is selected through the controller, not by a click. The events are handled
        // before the headers are looked up, so that those of the new selection are in the window.
        screen().appsListVC()->updateContentWithSelectItem(entry);
        drainEvents();
        // Searched for again for each entry, because the headers found for the previous one need
        // not exist any more.
        for (const AppDependenceHeaderCellView *header : g_tree->window->window()->findChildren<AppDependenceHeaderCellView *>())
            check(header->infoLabel(), entry->displayName() + QStringLiteral(" / ") + header->nameLabel()->stringValue());
    }
    saveArtefact(g_tree->window->window(), QStringLiteral("window-use-remains-groups"));
    // The shared window goes back to the applications before the final check, so it is restored
    // whatever that check says.
    screen().leftMenuControllerDidSelect(LeftMenuItemApplications);
    drainEvents();
    // Checked once at the end, so a failure lists each cut label from both screens.
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace purgo::test
