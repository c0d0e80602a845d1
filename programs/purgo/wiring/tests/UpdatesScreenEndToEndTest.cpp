// The updates screen as the program wires it, in the main window on a demo tree: the left menu's
// "Updates" shows the list column and the empty-tab scene; a scan by scripted readers fills the
// list in source sections; two appcast applications with feeds on a local server are ticked,
// the bottom bar's "Update" opens the review panel with their two rows, its button runs the real
// update job, both are installed and the list drops them. A scan in which every reader fails
// shows the no-connection state. Pictures of each step go to build/artefacts.
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "screens/main-window-animations/AnimateRemoveButton.h"
#include "engine/updates-discovery/UpdatesSection.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/updates/screen/UpdaterCells.h"
#include "programs/purgo/wiring/tests/OfflineUpdates.h"

#include "screens/details-review/SelectedFilesVC.h"
#include "screens/details-review/SelectedFilesVCPresenterFromApp.h"
#include "screens/main-window-navigation/LeftMenuController.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/BottomBarVC.h"
#include "screens/main-window/WindowController.h"
#include "programs/purgo/wiring/EmptyViewWiring.h"
#include "programs/purgo/wiring/MainWindowControlsWiring.h"
#include "programs/purgo/wiring/RemovalWiring.h"
#include "programs/purgo/wiring/ReviewWiring.h"
#include "programs/purgo/wiring/RightPaneWiring.h"
#include "programs/purgo/wiring/UpdateJobWiring.h"
#include "programs/purgo/wiring/UpdatesScreenWiring.h"
#include "programs/purgo/wiring/UpdatesWiring.h"
#include "platform/Bundle.h"
#include "engine/removal-review/ReviewDataSources.h"
#include "engine/removal-review/TrashManager.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/UpdateAppDisplayItem.h"
#include "engine/updates-discovery/AppUpdateReaderBuilder.h"
#include "engine/updates-discovery/UpdateReader.h"
#include "engine/updates-discovery/UpdatesManager.h"
#include "engine/updates-job/ApplicationsUpdater.h"
#include "engine/updates-performers/tests/AppcastTestSupport.h"
#include "screens/updates/screen/UpdaterAppDetailsViewController.h"
#include "screens/updates/screen/UpdaterAppListViewController.h"
#include "screens/updates/screen/UpdaterEmptyViewController.h"
#include "screens/updates/screen/UpdaterViewBase.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/main-window-search/SearchBarViewController.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <atomic>

namespace purgo::test {
namespace {

// Five minutes, or 300,000 ms, as the limit for scans and installs. The waits end as soon as their
// condition holds, so a passing run does not take that long.
constexpr qint64 kPatienceMs = 5 * 60 * 1000;
/// The scene's title and illustration have come in by then (for the pictures only).
constexpr int kSceneSettlesMs = 2600;

/// Finds the prepared update of each application; nothing for the others. With `failAll` every
/// read fails to download, as without a network.
class ScriptedReaders final : public AppUpdateReaderBuilder
{
public:
    // The answers are fixed by identifier and leave the feeds unread. The local server comes into
    // play when the job installs.
    Response readUpdate(const platform::BundlePtr &bundle) override
    {
        // Checked before the identifier, so one flag makes the read of every application fail,
        // including those with a prepared update.
        if (failAll.load())
            return UpdaterReaderError::failedLoadData(std::nullopt);
        const QString id = bundle->bundleIdentifier();
        // Version 2.0 matches the archives and appcasts that SetUp serves for these two
        // identifiers, so the job finds what the list promised.
        if (id == QLatin1String("com.example.sketchpad") || id == QLatin1String("com.example.notebook")) {
            auto found = ApplicationUpdate::make({.path = bundle->bundlePath(), .bundleID = id, .type = UpdaterItemType::sparkle,
                                                  .currentVersion = QStringLiteral("1.0"), .currentBuild = QStringLiteral("1.0"),
                                                  .updateVersion = QStringLiteral("2.0"), .updateBuild = QStringLiteral("2.0"),
                                                  .updateSize = 12'000'000,
                                                  .description = QStringLiteral("Faster drawing and fixes."),
                                                  .canBeUpdated = true});
            return Found{found};
        }
        // An electron-builder feed of arm64 builds alone, read on an Intel Mac.
        if (id == QLatin1String("com.example.armnotes")) {
            // The update is marked as updatable and yet carries a refusal. It is therefore listed,
            // while the bottom bar explains why there is nothing to install.
            return Found{ApplicationUpdate::make({.path = bundle->bundlePath(), .bundleID = id, .type = UpdaterItemType::custom,
                                                  .currentVersion = QStringLiteral("1.0"), .updateVersion = QStringLiteral("1.1"),
                                                  .canBeUpdated = true, .installRefusal = UpdateInstallRefusal::otherProcessor})};
        }
        if (id == QLatin1String("com.example.storeapp")) {
            // Not updatable from here, so the test expects the bottom bar to offer the way to the
            // store for this row instead of an update.
            return Found{ApplicationUpdate::make({.path = bundle->bundlePath(), .bundleID = id, .type = UpdaterItemType::appStore,
                                                  .currentVersion = QStringLiteral("3.1"), .updateVersion = QStringLiteral("3.2"),
                                                  .trackId = 77, .canBeUpdated = false})};
        }
        return NoUpdates{};
    }
    // Atomic because the test sets it from its own thread while the scan may read applications on
    // others.
    std::atomic<bool> failAll{false};
};

// Writes a minimal application and returns its path. The check inside is an EXPECT, since the
// fatal ASSERT macros cannot be used in a function that returns a value.
QString writeBundle(const QString &path, const QVariantMap &info)
{
    QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
    EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info, platform::PropertyList::Format::Xml));
    // The old executable is called "run", whereas the served archive brings one called "Demo". The
    // file "Contents/MacOS/Demo" thus does not exist until an update has been installed.
    writeFile(path + QStringLiteral("/Contents/MacOS/run"), "old");
    return path;
}

// Holds the whole program's wiring on one demo tree, with a real window. The tree root, the shared
// updates manager and the default panel environment are process-wide, so tests of this fixture
// cannot run side by side in one process.
class UpdatesScreenEndToEndTest : public ::testing::Test
{
protected:
    // Each stage uses the one before it: the tree and its root variable, then the applications and
    // their feeds, then the wiring, and last the window that is built from the wired parts.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        m_tree = startOnDemoTree(m_dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 6, 120, 7}, &error);
        // An empty root would turn the paths below into absolute paths on the host, so the setup
        // stops here.
        ASSERT_FALSE(m_tree.root.isEmpty()) << error.toStdString();
        qputenv("PURGO_ROOT", QFile::encodeName(m_tree.root));
        useRemovalStandIns(QStringLiteral(PURGO_MACOS_DIR));

        // Two appcast applications with their feeds on the local server, and a store one.
        for (const auto &[name, id] : {std::pair{QStringLiteral("Sketchpad"), QByteArray("com.example.sketchpad")},
                                       std::pair{QStringLiteral("Notebook"), QByteArray("com.example.notebook")}}) {
            // Sketchpad, for example, gets the feed "sketchpad.xml" and the archive
            // "Sketchpad-2.0.zip". The feed's address goes into the bundle, the archive's address
            // into the feed, and both are served under these same names.
            const QString feed = name.toLower() + QStringLiteral(".xml");
            const QString archive = name + QStringLiteral("-2.0.zip");
            const QString path = writeBundle(m_tree.root + QStringLiteral("/Applications/") + name + QStringLiteral(".app"),
                                             {{QStringLiteral("CFBundleIdentifier"), QString::fromLatin1(id)},
                                              {QStringLiteral("CFBundleName"), name},
                                              {QStringLiteral("CFBundleExecutable"), QStringLiteral("run")},
                                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                              {QStringLiteral("CFBundleVersion"), QStringLiteral("1.0")},
                                              {QStringLiteral("SUFeedURL"), m_server.url(feed)},
                                              {QStringLiteral("SUPublicEDKey"), QString::fromLatin1(m_key.publicKeyBase64())}});
            // Kept for the end of the test, where these paths are compared with the job's rows and
            // looked into for the new executable.
            m_appcastApps.append(path);
            const QByteArray zip = m_server.demoZip(id, "2.0");
            m_server.serve(archive, zip);
            // Length and signature are taken from the bytes served just above, and the bundle
            // carries the public half of the same key.
            m_server.serve(feed, AppcastServer::appcast(QStringLiteral("2.0"), m_server.url(archive), zip.size(), m_key.signBase64(zip)));
        }
        // Has neither a feed nor a public key, as its update is to be fetched from the store.
        m_store = writeBundle(m_tree.root + QStringLiteral("/Applications/Store Thing.app"),
                              {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.storeapp")},
                               {QStringLiteral("CFBundleName"), QStringLiteral("Store Thing")},
                               {QStringLiteral("CFBundleExecutable"), QStringLiteral("run")},
                               {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.1")}});

        wireOfflineScan();
        wireEmptyViews();
        wireRemoval();
        wireRightPane();
        wireMainWindowControls();
        registerNoAppsFoundForSearchQueryVC(); // as the applications list's wiring does
        wireReview();
        UpdatesWiringOptions updates;
        // The environment is handed the same readers object that the fixture keeps. That is how
        // setting failAll later in a test reaches a manager that is already built.
        updates.adjustEnvironment = [this](UpdatesManager::Environment &environment) { useOfflineUpdates(environment, m_readers); };
        wireUpdates(updates);
        wireUpdateJob();
        wireUpdatesScreen();
        // This test program does not run from an Applications folder of the tree.
        SelectedFilesVC::Environment panels = SelectedFilesVC::defaultEnvironment();
        // Answers yes at once in place of asking to move the application. The default has to be
        // changed before a review panel is made from it.
        panels.tryToMoveToApplications = [](QWidget *, std::function<void(bool)> completion) { completion(true); };
        SelectedFilesVC::setDefaultEnvironment(panels);

        ApplicationsVC::Hooks hooks;
        // The screen's own scan is replaced by nothing, so the tests decide when a scan runs.
        hooks.startScan = [] {};
        m_screen = ApplicationsVC::make(hooks);
        m_window = std::make_unique<main_window::WindowController>(m_screen);
        // A fixed size keeps the saved pictures comparable from run to run.
        m_window->window()->resize(1152, 760);
        m_window->showWindow();
        drainEvents();
    }
    void TearDown() override
    {
        // Waits for running work before the window goes, so no late result reaches a screen being
        // taken down. The null checks here matter because SetUp may have stopped half-way.
        if (const auto manager = UpdatesManager::shared())
            manager->waitUntilIdle();
        // An open review panel is closed first, and its pending events are handled while the
        // window and screen still exist.
        if (m_screen)
            m_screen->hideAndRemoveSelectedView(true);
        drainEvents();
        m_window.reset();
        m_screen.reset();
        UpdatesManager::setShared(nullptr);
        qunsetenv("PURGO_ROOT");
    }

    // Gives null while another screen's column is in the centre, which the tests use to wait for
    // the updates screen to open.
    std::shared_ptr<UpdaterAppListViewController> column() const
    {
        return std::dynamic_pointer_cast<UpdaterAppListViewController>(m_screen->currentCenterColumn());
    }
    // The list as text, in display order. Section titles get "# " in front, as in "# Updates from
    // the App Store", which keeps them apart from application names. Tests also use a name's index
    // as its row number; this works because section rows take a place in the result too.
    QStringList rows() const
    {
        QStringList names;
        const auto list = column();
        if (!list)
            return names;
        const OutlineView &outline = *list->outlineView();
        for (int row = 0; row < outline.numberOfRows(); ++row) {
            const UpdaterDisplayItemPtr entry = UpdaterAppListViewController::displayItem(outline.itemAtRow(row));
            // An entry that is neither a section nor an update would be left out, and the indexes
            // after it would no longer match the row numbers.
            if (const auto section = std::dynamic_pointer_cast<UpdatesSection>(entry))
                names << QStringLiteral("# ") + section->title();
            else if (const auto item = std::dynamic_pointer_cast<UpdaterItem>(entry))
                names << item->name();
        }
        return names;
    }
    // Starts a scan and returns once it has ended and its events are handled. Any outcome is
    // accepted, a failed one included, so callers check the state or the items themselves. A
    // failed ASSERT in here leaves this helper but not the test that called it.
    void scanUpdates()
    {
        const auto manager = UpdatesManager::shared();
        ASSERT_TRUE(manager);
        manager->update();
        ASSERT_TRUE(spinUntil([&] {
            const auto state = manager->scanState()->state();
            return state != UpdatesScanState::State::none && state != UpdatesScanState::State::isScanning;
        }, kPatienceMs));
        manager->waitUntilIdle();
        drainEvents();
    }
    /// The scene on screen now. The right pane makes a new scene whenever it rebuilds, and the old
    /// one goes with its state, so callers ask again after events ran rather than keep the answer.
    std::shared_ptr<UpdaterEmptyViewController> emptyState() const
    {
        // The scene is looked up in the window's widget tree on each call, and null means the
        // right pane shows something else.
        auto *scene = m_window->window()->findChild<UpdaterViewBase *>();
        return scene ? scene->updaterEmptyView() : nullptr;
    }

    // Members are destroyed in reverse order, so the temporary folder goes last, after the window,
    // the screen and the server.
    QTemporaryDir m_dir;
    demo::DemoTree m_tree;
    SigningKey m_key;
    AppcastServer m_server;
    std::shared_ptr<ScriptedReaders> m_readers = std::make_shared<ScriptedReaders>();
    QStringList m_appcastApps;
    QString m_store;
    std::shared_ptr<ApplicationsVC> m_screen;
    std::unique_ptr<main_window::WindowController> m_window;
};

// An update with nothing that runs on this Mac is listed, and selecting it says why it is not
// installed.
TEST_F(UpdatesScreenEndToEndTest, AnUpdateBuiltForTheOtherProcessorSaysWhyItIsNotInstalled)
{
    // Added after SetUp but before the scan, so this test alone sees a fourth update.
    writeBundle(m_tree.root + QStringLiteral("/Applications/Arm Notes.app"),
                {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.armnotes")},
                 {QStringLiteral("CFBundleName"), QStringLiteral("Arm Notes")},
                 {QStringLiteral("CFBundleExecutable"), QStringLiteral("run")},
                 {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")}});
    m_screen->showScreen(ScreenStateUpdater, true);
    ASSERT_TRUE(spinUntil([&] { return column() != nullptr; }, 10000)) << "the updates screen did not open";
    scanUpdates();
    const auto list = column();
    // The index is -1 if the update is not listed. The check below catches that before the value
    // is used as a row, and prints the list as it is.
    const int row = int(rows().indexOf(QStringLiteral("Arm Notes")));
    ASSERT_GE(row, 0) << rows().join(QStringLiteral(", ")).toStdString();
    list->outlineView()->selectRow(row);
    drainEvents();
    // The warning follows the selection with some delay, so it is waited for before its text is
    // compared.
    ASSERT_TRUE(spinUntil([&] { return m_screen->bottomBar()->isWarningVisible(); }, 5000));
    EXPECT_EQ(m_screen->bottomBar()->warningText(),
              QStringLiteral("This version runs only on Apple silicon, not on this Mac's Intel processor.\nThere is no update for this Mac."));
    // With nothing to install, the button offers to start the application instead.
    EXPECT_EQ(m_screen->bottomBar()->removeButtonTitle(), QStringLiteral("Launch App"));
    QTest::qWait(300);
    saveArtefact(m_window->window(), QStringLiteral("updates-screen-other-processor"));
}

TEST_F(UpdatesScreenEndToEndTest, ScanTickUpdateThroughTheReviewPanelAndNoConnection)
{
    // The left menu's "Updates" shows the list column and, with nothing selected, the scene.
    m_screen->showScreen(ScreenStateUpdater, true);
    ASSERT_TRUE(spinUntil([&] { return column() != nullptr; }, 10000)) << "the updates screen did not open";
    drainEvents();
    ASSERT_NE(emptyState(), nullptr) << "the right pane shows the updates scene";

    // A scan fills the list in source sections.
    scanUpdates();
    ASSERT_EQ(UpdatesManager::shared()->items().size(), 3u);
    // The two appcast updates come in the order the scan found them (it reads side by side).
    QStringList shown = rows();
    // Three updates and the titles of their two sections make five rows.
    ASSERT_EQ(shown.size(), 5);
    // Rows 3 and 4 are sorted before they are compared, because their order depends on which read
    // finished first. The first three rows have a fixed order and are compared as they stand.
    QStringList appcasts = shown.mid(3);
    appcasts.sort();
    EXPECT_EQ(shown.mid(0, 3), (QStringList{"# Updates from the App Store", "Store Thing", "# Updates from developer sites"}));
    EXPECT_EQ(appcasts, (QStringList{"Notebook", "Sketchpad"}));
    EXPECT_EQ(m_screen->bottomBar()->removeButtonTitle(), QStringLiteral("Update"));
    EXPECT_FALSE(m_screen->bottomBar()->removeButtonEnabled()) << "nothing is ticked";
    QTest::qWait(kSceneSettlesMs);
    saveArtefact(m_window->window(), QStringLiteral("updates-screen-scanned"));

    // A search without a result: the right pane says so for updates.
    const auto list = column();
    QLineEdit *field = list->searchVC()->searchTextField();
    list->searchVC()->makeSearchFieldActive();
    field->setFocus();
    // Typed as key presses, so the search runs through the field's own signals as it would for a
    // user.
    QTest::keyClicks(field, QStringLiteral("nothing like it"));
    drainEvents();
    ASSERT_TRUE(spinUntil([&] { return m_screen->dependenciesContainerController()->emptySelectionStateVisible(); }, 5000));
    EXPECT_TRUE(list->hasntResultsForNonEmptySearchQuery());
    EXPECT_EQ(list->getNoAppsFoundInfo()->noAppsFoundSource, NoAppsFoundSource::updates);
    QTest::qWait(300);
    saveArtefact(m_window->window(), QStringLiteral("updates-screen-search-no-result"));
    list->searchVC()->clearSearchField();
    drainEvents();
    // Clearing the field has to bring back all five rows; the steps below look rows up by name.
    ASSERT_EQ(rows().size(), 5);

    // The store update's row: the details pane, and the bottom bar's way to the store.
    list->outlineView()->selectRow(int(rows().indexOf(QStringLiteral("Store Thing"))));
    drainEvents();
    EXPECT_EQ(m_screen->bottomBar()->removeButtonTitle(), QStringLiteral("Open App Store"));
    EXPECT_TRUE(m_screen->bottomBar()->removeButtonEnabled());
    EXPECT_FALSE(m_screen->dependenciesContainerController()->shouldShowEmptySelectionState());
    saveArtefact(m_window->window(), QStringLiteral("updates-screen-details"));

    // Two updates ticked through their rows' check boxes.
    list->outlineView()->selectRow(int(rows().indexOf(QStringLiteral("Sketchpad"))));
    drainEvents();
    for (const QString &name : {QStringLiteral("Sketchpad"), QStringLiteral("Notebook")}) {
        // The row is looked up again for each name, since the order of the two is not fixed. The
        // cast gives null if the row is a section title.
        auto *cell = qobject_cast<UpdaterAppItemCell *>(list->outlineView()->viewAtColumn(0, int(rows().indexOf(name)), true));
        ASSERT_NE(cell, nullptr) << name.toStdString();
        cell->checkBoxBtn()->performClick();
    }
    // The model is waited for first and the bottom bar after it. A failure then tells whether the
    // click did not tick the update or the bar did not follow.
    ASSERT_TRUE(spinUntil([&] { return UpdatesManager::shared()->selectedApps().size() == 2; }, 5000));
    ASSERT_TRUE(spinUntil([&] { return m_screen->bottomBar()->removeButtonEnabled(); }, 5000))
        << "the bottom bar follows the selection notice";
    EXPECT_EQ(m_screen->bottomBar()->removeButtonTitle(), QStringLiteral("Update"));
    saveArtefact(m_window->window(), QStringLiteral("updates-screen-ticked"));

    // The bottom bar's "Update" opens the review panel with the two rows.
    m_screen->bottomBarOnActionButtonPressed();
    ASSERT_TRUE(m_screen->isRemoveSelectedFilesViewVisible());
    SelectedFilesVC *panel = m_screen->selectedFilesVC();
    ASSERT_NE(panel, nullptr);
    // The panel has to be ready and its button enabled before the job is taken from it.
    ASSERT_TRUE(spinUntil([&] { return panel->state() == ReviewPanelState::ready && panel->isMainButtonEnabled(); }, 60000));
    const auto job = std::dynamic_pointer_cast<ApplicationsUpdater>(panel->removerDisplayInfo());
    ASSERT_NE(job, nullptr) << "the review made the update job";
    // The store update was selected earlier but not ticked, so it must not be in the job.
    ASSERT_EQ(job->items().size(), 2u);
    QStringList reviewed;
    for (const auto &row : job->items())
        reviewed << row->updateItem()->path();
    // Both lists are sorted, because the order of the rows in the job is not part of what is
    // checked.
    reviewed.sort();
    QStringList expected = m_appcastApps;
    expected.sort();
    EXPECT_EQ(reviewed, expected);
    EXPECT_EQ(panel->mainButtonTitle(), QStringLiteral("Update"));
    // The picture waits until the panel has stopped moving.
    ASSERT_TRUE(spinUntil([&] { return !m_screen->removeDialogVCPresenter()->isAnimating(); }, 5000));
    saveArtefact(m_window->window(), QStringLiteral("updates-screen-review"));

    // Its button runs the job: both are installed, and the list drops them.
    QWidget *button = panel->mainButtonView();
    ASSERT_NE(button, nullptr);
    // A real mouse click in the middle of the button, so the panel's own handling starts the job
    // and the test does not call it directly.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // A failed row also ends the wait. The loop below then names the application that failed,
    // instead of the test running into its time limit.
    ASSERT_TRUE(spinUntil([&] {
        if (job->isProcessing())
            return false;
        for (const auto &row : job->items())
            if (row->state().kind != UpdateAppDisplayProgress::Kind::updated && row->state().kind != UpdateAppDisplayProgress::Kind::updateFailed)
                return false;
        return true;
    }, kPatienceMs));
    for (const auto &row : job->items())
        EXPECT_EQ(row->state().kind, UpdateAppDisplayProgress::Kind::updated) << row->updateItem()->path().toStdString();
    // The rows' states are backed up by the disk: each bundle must now hold the executable from
    // its archive.
    for (const QString &path : m_appcastApps)
        EXPECT_EQ(readFile(path + QStringLiteral("/Contents/MacOS/Demo")), QByteArray("#!/bin/sh\necho 2.0\n")) << path.toStdString();
    saveArtefact(m_window->window(), QStringLiteral("updates-screen-updated"));
    ASSERT_TRUE(m_screen->hideAndRemoveSelectedView(true));
    UpdatesManager::shared()->waitUntilIdle();
    // Removing the last update of a section removes its title too, so five rows become two.
    ASSERT_TRUE(spinUntil([&] { return rows() == QStringList{"# Updates from the App Store", "Store Thing"}; }, 10000))
        << rows().join(QStringLiteral(", ")).toStdString();

    // A scan in which every reader fails shows the no-connection state.
    list->outlineView()->selectRow(-1);
    // The readers are shared with the manager, so the next scan fails for all applications without
    // any new wiring.
    m_readers->failAll = true;
    scanUpdates();
    EXPECT_EQ(UpdatesManager::shared()->scanState()->state(), UpdatesScanState::State::noIntenetConnection);
    // The scene is asked for again on each turn, as the right pane may replace it while events
    // run.
    ASSERT_TRUE(spinUntil([&] {
        const auto shown = emptyState();
        return shown && !shown->emptyStateInfoContainer()->isHidden();
    }, 5000));
    // Fetched once more after the wait, for the same reason, and checked for null before its
    // labels are read.
    const auto state = emptyState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->emptyStateTitleLabel()->stringValue(), QStringLiteral("No Internet connection."));
    // The scene's check box has no place in the no-connection state and must be hidden.
    EXPECT_TRUE(state->checkBox()->isHidden());
    QTest::qWait(kSceneSettlesMs);
    saveArtefact(m_window->window(), QStringLiteral("updates-screen-no-connection"));
}

} // namespace
} // namespace purgo::test
