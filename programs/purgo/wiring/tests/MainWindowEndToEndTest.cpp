// The main window as the program opens it, on the demo tree `./run.sh` writes: the scan fills the
// list; a click on an installed application without shared files shows its name in the right
// pane's header and, in expert mode, its service files as rows; back in normal mode the bottom
// bar's Remove opens the review panel, whose Remove moves the bundle and every service file into
// the home's Trash, with a removal log that lists each moved path; the row goes, and nothing
// else in the tree changes. A locked service file of another application, whose unlocking is
// declined, stays: the panel shows the failure, and the log does not count the file as moved.
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "engine/leftovers-engine/AppDependenciesList.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "programs/purgo/wiring/tests/MainWindowOffline.h"
#include "programs/purgo/wiring/tests/RemovalLogs.h"

#include "screens/details/AppDependenciesVC.h"
#include "screens/details/AppsServiceFilesController.h"
#include "screens/details-review/SelectedFilesVC.h"
#include "screens/main-window-animations/AnimateRemoveButton.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/BottomBarVC.h"
#include "screens/main-window/WindowController.h"
#include "programs/purgo/wiring/AppsListWiring.h"
#include "programs/purgo/wiring/DetailsWiring.h"
#include "programs/purgo/wiring/EmptyViewWiring.h"
#include "programs/purgo/wiring/HistoryWiring.h"
#include "programs/purgo/wiring/MainWindowControlsWiring.h"
#include "programs/purgo/wiring/MainWindowWiring.h"
#include "programs/purgo/wiring/RemovalWiring.h"
#include "programs/purgo/wiring/ReviewWiring.h"
#include "programs/purgo/wiring/RightPaneWiring.h"
#include "programs/purgo/wiring/ShellWiring.h"
#include "programs/purgo/wiring/ShellUiWiring.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "engine/apps-list/AppsList.h"
#include "engine/history/log/LogDocuments.h"
#include "engine/history/log/QOLog.h"
#include "engine/history/model/HRRemoveLogDecoder.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/AdminRunner.h"
#include "platform/ProcessRunner.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/removal-review/TrashManager.h"

#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>


namespace purgo::test {
namespace {

constexpr qint64 kScanPatienceMs = 5 * 60 * 1000;
constexpr qint64 kRemovalPatienceMs = 3 * 60 * 1000;

/// The demo tree of `./run.sh`, the program wired as `main` wires it (offline), and its window.
class MainWindowTree final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        tree = startOnDemoTree(m_dir.filePath(QStringLiteral("demo-root")), demo::DemoOptions{QStringLiteral("demo"), 24, 2000, 1}, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        wireMainWindowOffline(QStringLiteral(PURGO_MACOS_DIR));

        window = createMainWindow();
        window->window()->resize(1152, 712);
        window->showWindow();
        const auto manager = AppsListManager::sharedManager();
        ASSERT_TRUE(spinUntil([&] { return manager->getList()->countOfApps() > 0 && !manager->isScanning(); }, kScanPatienceMs))
            << "the scan did not finish";
        ASSERT_TRUE(spinUntil([&] { return allSizesKnown(manager->getList()); }, kScanPatienceMs)) << "the sizes were not known";
    }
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

MainWindowTree *const g_tree = static_cast<MainWindowTree *>(::testing::AddGlobalTestEnvironment(new MainWindowTree));

ApplicationsVC &screen()
{
    return *g_tree->window->getApplicationsVC();
}

/// Installed applications of their own (no suite folder) that share no file with another, in
/// the manifest's order.
std::vector<demo::DemoApp> applicationsWithoutSharedFiles()
{
    std::vector<demo::DemoApp> apps;
    for (const demo::DemoApp &app : g_tree->tree.apps) {
        if (app.installed && app.sharedFiles.isEmpty() && app.suite.isEmpty() && !app.hasHelper
            && QFileInfo(app.appPath).path() == g_tree->tree.root + QStringLiteral("/Applications"))
            apps.push_back(app);
    }
    return apps;
}

/// The list entry of the bundle, or null.
AppsContainerPtr entryOf(const QString &bundle)
{
    for (const AppsContainerPtr &entry : AppsListManager::sharedManager()->getList()->getAppsWithSort(-1)) {
        if (entry->getInteractiveURL().isLocalFile() && entry->getInteractiveURL().toLocalFile() == bundle)
            return entry;
    }
    return nullptr;
}

/// The row of `item` in the list on show, or -1.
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

/// Clicks the list's row of `item`, as a user does.
bool clickRow(const AppsContainerPtr &item)
{
    const int row = rowOf(item);
    if (row < 0)
        return false;
    AppsListOutlineView *outline = screen().appsListVC()->viewWithAppsList();
    const QRectF rect = outline->rectOfRow(row);
    outline->scrollPoint(rect.topLeft());
    drainEvents();
    QTest::mouseClick(outline, Qt::LeftButton, {}, rect.center().toPoint());
    return true;
}

/// Every text the widgets under `view` show.
QStringList textsUnder(QWidget *view)
{
    QStringList texts;
    for (const QWidget *child : view->findChildren<QWidget *>()) {
        if (!child->isVisible())
            continue;
        if (const auto *field = qobject_cast<const TQTextField *>(child))
            texts.append(field->stringValue());
        else if (const auto *label = qobject_cast<const QLabel *>(child))
            texts.append(label->text());
    }
    return texts;
}

/// The paths the service-files outline shows as rows.
QStringList outlinePaths()
{
    QStringList paths;
    AppDependenciesVC *files = screen().appsServiceFilesController()->appDepencenciesVC();
    if (!files)
        return paths;
    files->expandAll();
    for (int row = 0; row < files->outlineView()->numberOfRows(); ++row) {
        const AppDependenciesVC::Node *node = files->nodeAtRow(row);
        if (node && node->depItem)
            paths.append(node->depItem->getPath());
    }
    return paths;
}

/// What a file or folder looks like, for the snapshot.
struct Entry
{
    bool folder = false;
    qint64 size = 0;
    qint64 modified = 0;
    bool operator==(const Entry &) const = default;
};

/// Every entry of the tree, links not followed, minus the Trash, the removal logs, the Dock's
/// files and the program's own settings and messages.
QHash<QString, Entry> snapshot()
{
    const QString home = g_tree->tree.home;
    const QString library = home + QStringLiteral("/Library/");
    const std::optional<QString> logs = QOLog::shared()->logFolderPath();
    // The suite's private message folder (where no runtime folder is set) holds the command files
    // the removal leaves for the Trash monitor.
    const QStringList ignored = {home + QStringLiteral("/.Trash"), logs.value_or(QStringLiteral("/nonexistent")),
                                 library + QStringLiteral("Preferences/com.apple.dock.plist"),
                                 library + QStringLiteral("Preferences/.com.apple.dock.plist"),
                                 library + QStringLiteral("Caches/TemporaryItems")};
    // The program's own settings and folders carry its identifier's domain.
    const auto isOwn = [&library](const QString &path) {
        return path.startsWith(library) && path.mid(library.size()).contains(QStringLiteral("com.quillory."));
    };
    QHash<QString, Entry> entries;
    QDirIterator it(g_tree->tree.root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isOwn(path) || std::any_of(ignored.cbegin(), ignored.cend(), [&path](const QString &prefix) { return path.startsWith(prefix); }))
            continue;
        const QFileInfo info = it.fileInfo();
        Entry entry;
        entry.folder = info.isDir() && !info.isSymLink();
        if (!entry.folder) {
            entry.size = info.size();
            entry.modified = info.lastModified().toMSecsSinceEpoch();
        }
        entries.insert(path, entry);
    }
    return entries;
}

/// The moved paths of the removal logs that are not in `before`, decoded.
QSet<QString> movedByNewLogs(const QSet<QString> &before, QSet<QString> *logFiles)
{
    QSet<QString> moved;
    for (const QStringList &paths : movedByNewRemovalLogs(before, g_tree->tree.home))
        moved.unite(QSet<QString>(paths.cbegin(), paths.cend()));
    *logFiles = removalLogFilesNow();
    return moved;
}

/// The log files there are now.
QSet<QString> logFilesNow()
{
    return removalLogFilesNow();
}

/// Selects the application's row in the list and waits for the right pane to show it.
void selectInTheList(const AppsContainerPtr &item)
{
    ASSERT_TRUE(clickRow(item)) << "the list shows " << item->displayName().toStdString();
    ASSERT_TRUE(spinUntil([&] { return screen().appsServiceFilesController()->selectedAppItem() == item; }, 5000));
    drainEvents();
}

/// Presses the bottom bar's Remove, then the review panel's; answers the panel once its run ended.
SelectedFilesVC *removeThroughTheWindow()
{
    QWidget *remove = screen().bottomBar()->getRemoveButtonForOverlay();
    EXPECT_TRUE(spinUntil([&] { return screen().bottomBar()->removeButtonEnabled(); }, 10000)) << "the bottom bar's Remove stayed disabled: to uninstall "
        << (TrashManager::sharedInstance()->applicationToUninstall() ? TrashManager::sharedInstance()->applicationToUninstall()->displayName().toStdString() : std::string("none"))
        << ", scanning " << AppsListManager::sharedManager()->isScanning() << ", title " << screen().bottomBar()->removeButtonTitle().toStdString();
    QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
    if (!spinUntil([&] { return screen().selectedFilesVC() != nullptr; }, 5000))
        return nullptr;
    SelectedFilesVC *panel = screen().selectedFilesVC();
    EXPECT_TRUE(spinUntil([&] { return panel->state() == ReviewPanelState::ready && panel->isMainButtonEnabled(); }, 60000))
        << "the review panel was not ready";
    saveArtefact(g_tree->window->window(), QStringLiteral("main-window-end-to-end-review"));
    QWidget *button = panel->mainButtonView();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(spinUntil([&] {
        const ReviewPanelState state = panel->state();
        return state == ReviewPanelState::succeeded || state == ReviewPanelState::failed || state == ReviewPanelState::stopped;
    },
                          kRemovalPatienceMs))
        << "the removal did not end";
    return panel;
}

/// Sets or clears the immutable flag with chattr; false where the file system keeps none or we
/// may not set it.
bool setImmutable(const QString &path, bool on)
{
    return platform::ProcessRunner::run(QStringLiteral("/usr/bin/chattr"), {on ? QStringLiteral("+i") : QStringLiteral("-i"), QStringLiteral("--"), path})
        .succeeded();
}

TEST(MainWindowEndToEndTest, AnApplicationGoesToTheTrashThroughTheWindow)
{
    const std::vector<demo::DemoApp> candidates = applicationsWithoutSharedFiles();
    ASSERT_FALSE(candidates.empty()) << "the manifest has an installed application without shared files";
    const demo::DemoApp &app = candidates.front();
    const AppsContainerPtr item = entryOf(app.appPath);
    ASSERT_TRUE(item) << "the list holds " << app.name.toStdString();
    saveArtefact(g_tree->window->window(), QStringLiteral("main-window-end-to-end-scanned"));

    // Its row, its name in the right pane's header.
    selectInTheList(item);
    EXPECT_TRUE(spinUntil([&] { return textsUnder(screen().appsDependeciesContainer()).contains(item->displayName()); }, 5000))
        << "the header shows " << item->displayName().toStdString();
    saveArtefact(g_tree->window->window(), QStringLiteral("main-window-end-to-end-selected"));

    // Expert mode shows its service files as rows.
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(true);
    drainEvents();
    QStringList missing;
    EXPECT_TRUE(spinUntil([&] {
        const QStringList rows = outlinePaths();
        missing.clear();
        for (const QString &file : app.serviceFiles) {
            // ".DS_Store" files inside its folders go with their folder, not as rows of their own.
            if (!QFileInfo(file).fileName().startsWith(QLatin1Char('.')) && !rows.contains(file))
                missing.append(file);
        }
        return missing.isEmpty();
    }, 10000)) << "rows missing: " << missing.join(QLatin1Char(' ')).toStdString();
    saveArtefact(g_tree->window->window(), QStringLiteral("main-window-end-to-end-expert"));
    // The switch waits a moment after a change, as a user's second click would.
    ASSERT_TRUE(spinUntil([] { return AppsRemoveModeManager::shared()->isPosibleToChangeMode(); }, 5000));
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(false);
    ASSERT_FALSE(AppsRemoveModeManager::shared()->isExpertModeTurnOn());
    drainEvents();
    // Leaving expert mode deselects the applications; the row is clicked again.
    selectInTheList(item);

    // What the removal may touch: the entry's own files, and everything inside them.
    QStringList owned;
    if (const auto list = item->getDependencies())
        list->iterateAllDependencyItemsWithBlock([&owned](const AppDependencyItemPtr &dependency) {
            if (dependency && !dependency->getPath().isEmpty())
                owned.append(dependency->getPath());
        });
    const QHash<QString, Entry> before = snapshot();
    const QSet<QString> logsBefore = logFilesNow();

    SelectedFilesVC *panel = removeThroughTheWindow();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->state(), ReviewPanelState::succeeded);
    ASSERT_TRUE(spinUntil([&] { return panel->mainButtonView() && panel->isCheckboxVisible(); }, 5000));
    // The success view has played.
    QElapsedTimer played;
    played.start();
    spinUntil([&] { return played.elapsed() > 1500; }, 3000);
    saveArtefact(g_tree->window->window(), QStringLiteral("main-window-end-to-end-success"));

    // On disk: the bundle and every service file in the Trash, each listed by a new log.
    QSet<QString> logFiles;
    const QSet<QString> moved = movedByNewLogs(logsBefore, &logFiles);
    EXPECT_GT(logFiles.size(), logsBefore.size()) << "a new removal log";
    for (const QString &path : QStringList{app.appPath} + app.serviceFiles) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        const bool listed = std::any_of(moved.cbegin(), moved.cend(), [&path](const QString &m) {
            return path == m || path.startsWith(m + QLatin1Char('/'));
        });
        EXPECT_TRUE(listed) << "the log lists " << path.toStdString();
    }

    // Return closes the panel; the row is gone.
    AppNotification::CreateKeyPressedNotificationWithCode(36);
    ASSERT_TRUE(spinUntil([&] { return !screen().isRemoveSelectedFilesViewVisible(); }, 10000));
    EXPECT_TRUE(spinUntil([&] { return rowOf(item) < 0 && !entryOf(app.appPath); }, 30000)) << "the row went";
    saveArtefact(g_tree->window->window(), QStringLiteral("main-window-end-to-end-after"));

    // Nothing else in the tree changed.
    const QHash<QString, Entry> after = snapshot();
    const auto isOwned = [&owned](const QString &path) {
        return std::any_of(owned.cbegin(), owned.cend(), [&path](const QString &o) { return path == o || path.startsWith(o + QLatin1Char('/')); });
    };
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto now = after.constFind(it.key());
        if (now == after.cend()) {
            if (!isOwned(it.key()))
                changed.append(QStringLiteral("gone: ") + it.key());
        } else if (!(now.value() == it.value()) && !it.value().folder) {
            changed.append(QStringLiteral("changed: ") + it.key());
        }
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            changed.append(QStringLiteral("new: ") + it.key());
    }
    EXPECT_TRUE(changed.isEmpty()) << changed.join(QLatin1Char('\n')).toStdString();
}

TEST(MainWindowEndToEndTest, ALockedFileStaysWhenItsUnlockingIsDeclined)
{
    const std::vector<demo::DemoApp> candidates = applicationsWithoutSharedFiles();
    const auto other = std::find_if(candidates.cbegin(), candidates.cend(), [](const demo::DemoApp &app) {
        return QFileInfo::exists(app.appPath) && !app.serviceFiles.isEmpty() && entryOf(app.appPath);
    });
    ASSERT_NE(other, candidates.cend()) << "another installed application without shared files";
    // One plain file of it, locked.
    QString locked;
    for (const QString &file : other->serviceFiles) {
        if (QFileInfo(file).isFile() && !QFileInfo(file).fileName().startsWith(QLatin1Char('.'))) {
            locked = file;
            break;
        }
    }
    ASSERT_FALSE(locked.isEmpty());
    if (!setImmutable(locked, true))
        GTEST_SKIP() << "the file system keeps no immutable flag here (or only root may set it)";
    // The administrator rights the unlocking needs are refused.
    platform::AdminRunner::setElevationProgramForTesting(QStringLiteral("/bin/false"));
    struct Restore
    {
        QString path;
        ~Restore()
        {
            platform::AdminRunner::setElevationProgramForTesting(QString());
            (void)setImmutable(path, false);
        }
    } restore{locked};

    const AppsContainerPtr item = entryOf(other->appPath);
    selectInTheList(item);
    const QSet<QString> logsBefore = logFilesNow();
    SelectedFilesVC *panel = removeThroughTheWindow();
    ASSERT_TRUE(panel);
    EXPECT_NE(panel->state(), ReviewPanelState::succeeded) << "no success view";
    saveArtefact(g_tree->window->window(), QStringLiteral("main-window-end-to-end-locked"));
    EXPECT_TRUE(QFileInfo::exists(locked)) << "the locked file stays";
    QSet<QString> logFiles;
    const QSet<QString> moved = movedByNewLogs(logsBefore, &logFiles);
    EXPECT_FALSE(moved.contains(locked)) << "the log does not count it as moved";
}

} // namespace
} // namespace purgo::test
