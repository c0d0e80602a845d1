// The removal-request window end to end, on a demo tree the wired list manager scans: the Trash
// monitor writes a watcher message with the remains of a removed demo application and, among
// them, paths that must never be removed (not clean, protected, the home itself, outside the
// tree); the main program reads it, the request window opens over it, and Remove moves exactly
// the offered valid paths to the home's Trash and nothing else, with a removal log that lists
// exactly those paths and where they went in the Trash. A second message waits; closing
// the first asks the scan question, and "Yes" opens the main window and shows the waiting one.
// Pictures of each state go to build/artefacts.
#include "screens/main-window-animations/RemoveAnimationContainer.h"
#include "screens/main-window-animations/SuccessRemoveResultsAnimationView.h"
#include "screens/details-review/ReviewPanelServices.h"

#include "toolkit/cocoa/ImageView.h"
#include "screens/details-review/SelectedFilesVC.h"
#include "screens/main-window-animations/AnimateRemoveButton.h"
#include "engine/shell-core/WatcherMessage.h"
#include "screens/shell-windows/CloseAlertForRemoveFromNotificationWC.h"
#include "screens/shell-windows/RemoveFromNotificationWC.h"
#include "screens/shell-windows/tests/WindowsTestSupport.h"
#include "programs/purgo/wiring/RemovalWiring.h"
#include "programs/purgo/wiring/ReviewWiring.h"
#include "programs/purgo/wiring/tests/DemoTreeStart.h"
#include "programs/purgo/wiring/tests/RemovalLogs.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/removal-dock/DockChanger.h"
#include "platform/SystemRoot.h"

#include "toolkit/common-controls/TextField.h"
#include "platform/PropertyList.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/removal-review/RemoveFromNotification.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/updates-core/UpdaterTypes.h"
#include "screens/selection-info/SelectionCounters.h"

#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

constexpr qint64 ScanPatienceMs = 5 * 60 * 1000;

/// One demo tree per process, scanned once by the wired list manager.
class RequestTreeEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        tree = startOnDemoTree(m_dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 8, 200, 11}, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        qputenv("PURGO_ROOT", QFile::encodeName(tree.root));
        useRemovalStandIns(QStringLiteral(PURGO_MACOS_DIR));
        wireOfflineScan();
        wireRemoval();
        wireReview();
        // This test program does not run from an Applications folder: the offer to move it
        // there is answered "already there".
        SelectedFilesVC::Environment panels = SelectedFilesVC::defaultEnvironment();
        panels.tryToMoveToApplications = [](QWidget *, std::function<void(bool)> completion) { completion(true); };
        SelectedFilesVC::setDefaultEnvironment(panels);
        ASSERT_TRUE(rescanUntilFinished(ScanPatienceMs)) << "the scan did not finish";
        const auto manager = AppsListManager::sharedManager();
        ASSERT_TRUE(spinUntil([&] { return allSizesKnown(manager->getList()) && allSizesKnown(manager->getLeftovers()); }, ScanPatienceMs))
            << "the sizes were not known";
    }

    demo::DemoTree tree;

private:
    QTemporaryDir m_dir;
};

RequestTreeEnvironment *const g_tree = static_cast<RequestTreeEnvironment *>(::testing::AddGlobalTestEnvironment(new RequestTreeEnvironment));

/// The remains of the `index`-th removed application: its own top-level service files and folders.
QStringList remainsOfRemovedApplication(int index)
{
    int seen = 0;
    for (const demo::DemoApp &app : g_tree->tree.apps) {
        if (app.installed || seen++ != index)
            continue;
        QStringList top;
        for (const QString &path : app.serviceFiles) {
            if (path.endsWith(QStringLiteral("/.DS_Store")) || path.startsWith(g_tree->tree.home + QStringLiteral("/Desktop/")))
                continue;
            const bool inside = std::any_of(app.serviceFiles.cbegin(), app.serviceFiles.cend(), [&](const QString &other) {
                return other != path && path.startsWith(other + QLatin1Char('/'));
            });
            if (!inside && QFileInfo::exists(path))
                top.append(path);
        }
        return top;
    }
    return {};
}

/// Writes the message as the monitor does, then reads it as the main program does.
QList<PathForRemovePtr> sendAsTheMonitor(const QStringList &paths)
{
    // The group kinds the monitor gives: support 3, caches 8, preferences 10, logs 11.
    const auto kind = [](const QString &path) {
        if (path.contains(QStringLiteral("/Application Support/")))
            return 3;
        if (path.contains(QStringLiteral("/Preferences/")))
            return 10;
        if (path.contains(QStringLiteral("/Logs/")))
            return 11;
        return 8;
    };
    QList<PathForRemovePtr> offered;
    for (const QString &path : paths)
        offered.append(PathForRemove::make(path, kind(path), QStringLiteral("com.example.removed")));
    WatcherMessage message;
    message.setPathsForRemove(offered);
    const auto file = message.saveForTransmit(WatcherSettings::GetInstance().getMonitorAppBundleID());
    EXPECT_TRUE(file.ok()) << (file.ok() ? std::string() : file.error().message().toStdString());
    if (!file.ok())
        return {};
    EXPECT_TRUE(readFile(*file).startsWith("---=== Tidewell Watcher Message v2 ===---\n"));
    WatcherMessage received;
    EXPECT_TRUE(received.loadFromPath(*file));
    EXPECT_FALSE(QFileInfo::exists(*file)) << "a message that yields something is deleted";
    EXPECT_FALSE(received.isLoadedDataSentFromHelper());
    return received.getPathsForRemove();
}

/// Every path under `folder`, folders included.
QSet<QString> everyPath(const QString &folder)
{
    QSet<QString> paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.insert(it.next());
    return paths;
}

bool isUnder(const QString &path, const QStringList &folders)
{
    return std::any_of(folders.cbegin(), folders.cend(),
                       [&](const QString &folder) { return path == folder || path.startsWith(folder + QLatin1Char('/')); });
}

/// The paths that the removal logs not in `before` list as moved to the home's Trash, by group;
/// nothing a log lists as deleted outright.
QMap<QString, QStringList> movedByNewLogs(const QSet<QString> &before)
{
    const QMap<QString, QStringList> moved = movedByNewRemovalLogs(before, g_tree->tree.home);
    for (const QString &path : removalLogFilesNow()) {
        if (before.contains(path))
            continue;
        const QJsonObject changes = QJsonDocument::fromJson(readFile(path)).object().value(QStringLiteral("changes")).toObject();
        for (const QString &group : changes.keys())
            EXPECT_FALSE(changes.value(group).toObject().contains(QStringLiteral("removed"))) << "moved, not deleted: " << group.toStdString();
    }
    return moved;
}

void emptyTheDock()
{
    const QString dock = g_tree->tree.home + QStringLiteral("/Library/Preferences/com.apple.dock.plist");
    writeFile(dock, platform::PropertyList::write(QVariantMap{{QStringLiteral("persistent-apps"), QVariantList()}},
                                                  platform::PropertyList::Format::Binary)
                        .valueOr(QByteArray()));
}

TEST(RequestWindowEndToEndTest, AMonitorMessageOpensTheWindowAndRemoveTrashesExactlyTheOfferedPaths)
{
    const QString home = g_tree->tree.home;
    const QStringList valid = remainsOfRemovedApplication(0);
    ASSERT_GE(valid.size(), 2) << "the first removed application left files";
    const QStringList second = remainsOfRemovedApplication(1);
    ASSERT_FALSE(second.isEmpty()) << "the second removed application left files";
    emptyTheDock();
    ShellDefaults::setDontShowAlertForRemoveFromNotification(false);

    // Paths a message must never get removed.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString outsideFile = outside.filePath(QStringLiteral("keep.txt"));
    writeFile(outsideFile, "keep");
    const QString unclean = home + QStringLiteral("/Library/Caches/../Preferences");
    const QString protectedFolder = home + QStringLiteral("/Library/Application Support");
    const QStringList hostile{unclean, protectedFolder, home, outsideFile, g_tree->tree.root + QStringLiteral("/System/Library")};
    for (const QString &path : hostile)
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    const QList<PathForRemovePtr> received = sendAsTheMonitor(valid + hostile);
    QStringList receivedPaths;
    for (const PathForRemovePtr &path : received)
        receivedPaths.append(path->path());
    EXPECT_EQ(receivedPaths, valid) << "the reading refuses every unsafe path";

    // The delegate's part, recorded.
    RecordingRequestWindowHost host;
    auto &services = ReviewPanelServices::shared();
    services.setIsMainWindowOpened([&host] { return host.isMainWindowOpened(); });
    services.setCreateWindowController([&host] { host.createWindowController(); });
    services.setCloseFastRemoveCtrl([&host] { host.closeFastRemoveCtrl(); });
    std::shared_ptr<RemoveFromNotificationWC> controller = RemoveFromNotificationWC::createWithisOpenedFromHelper(false, host);
    host.onForget = [&controller] { controller.reset(); };
    controller->showRemoveWindowWithPaths(received, false);
    RemoveFromNotificationWindow *window = controller->requestWindow();
    ASSERT_TRUE(window->isVisible());
    QStringList offered = controller->removeData()->itemsCollector()->itemsForRemove().keys();
    offered.sort();
    QStringList expected = valid;
    expected.sort();
    EXPECT_EQ(offered, expected);

    SelectedFilesVC *panel = controller->removeDialogVC();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(spinUntil([&] { return panel->state() == ReviewPanelState::ready && panel->isMainButtonEnabled(); }, 60000))
        << "state " << int(panel->state());
    EXPECT_EQ(panel->source(), SelectedFilesSource::notification);
    saveArtefact(window, QStringLiteral("request-window-ready"));
    // The counter counts the offered files as the main window's review counts the same files of
    // the remains list: each folder with everything its listing holds.
    qint64 asTheList = 0;
    for (const QString &path : valid) {
        const AppDependencyItemPtr listed = AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(path);
        ASSERT_TRUE(listed) << "the remains list shows " << path.toStdString();
        asTheList += listed->deepCount();
    }
    EXPECT_GT(asTheList, valid.size()) << "the remains hold folders";
    EXPECT_EQ(panel->displaySelectionInfo()->selectedCount(), asTheList);

    // A second message of the monitor arrives meanwhile: it waits.
    controller->showRemoveWindowWithPaths(sendAsTheMonitor(second), false);
    EXPECT_EQ(controller->waitingRequestCount(), 1);
    EXPECT_EQ(controller->removeDialogVC(), panel);

    const QSet<QString> logsBefore = removalLogFilesNow();
    const QSet<QString> before = everyPath(g_tree->tree.root);
    QTest::mouseClick(panel->mainButtonView(), Qt::LeftButton, {}, panel->mainButtonView()->rect().center());
    ASSERT_TRUE(spinUntil([&] { return panel->state() == ReviewPanelState::succeeded; }, 120000)) << "state " << int(panel->state());
    ASSERT_TRUE(spinUntil([&] { return panel->mainButtonView() != nullptr; }, 5000));
    spinUntil([] { return false; }, 1500); // the success screen plays
    saveArtefact(window, QStringLiteral("request-window-succeeded"));
    ASSERT_NE(panel->animationContainer(), nullptr);
    EXPECT_EQ(panel->animationContainer()->removedCount(), asTheList) << "the success screen counts what went";
    // The main button's long title fits inside it.
    const AnimateRemoveButton *done = panel->mainButtonView();
    EXPECT_EQ(done->titleView()->titleLabel()->stringValue(), QStringLiteral("Show All Applications"));
    EXPECT_GE(done->titleView()->x(), 0);
    EXPECT_GE(done->titleView()->width(), int(done->titleView()->intrinsicWidth()));
    // The button grew after the bar was laid out: it still ends inside the window.
    EXPECT_LE(done->mapTo(window, QPoint(done->width(), 0)).x(), window->width());

    // Exactly the offered paths went to the home's Trash; every other path of the tree stayed.
    const QSet<QString> after = everyPath(g_tree->tree.root);
    QStringList trash;
    for (const QString &path : QDir(home + QStringLiteral("/.Trash")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        trash.append(path);
    for (const QString &path : valid) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_TRUE(trash.contains(QFileInfo(path).fileName())) << path.toStdString();
    }
    QStringList lost;
    for (const QString &path : before) {
        if (!after.contains(path) && !isUnder(path, valid) && !isUnder(path, {home + QStringLiteral("/.Trash")}))
            lost.append(path);
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.join(QLatin1Char('\n')).toStdString();
    for (const QString &path : hostile)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(readFile(outsideFile), QByteArray("keep"));

    // One new removal log lists exactly each moved path, under the request's application, so
    // the history can show the removal and put the files back.
    QStringList sortedValid = valid;
    sortedValid.sort();
    const QMap<QString, QStringList> logged = movedByNewLogs(logsBefore);
    EXPECT_EQ(logged, (QMap<QString, QStringList>{
                          {DomainBundleIdentifier::make(QStringLiteral("com.example.removed"))->uniqueIdentifier(), sortedValid}}));
    EXPECT_EQ(removalLogFilesNow().size(), logsBefore.size() + 1) << "one log for the one removal";

    // The red button closes through the panel; the monitor's request asks the scan question.
    QWidget *red = controller->quitButton();
    QTest::mouseClick(red, Qt::LeftButton, {}, red->rect().center());
    CloseAlertForRemoveFromNotificationWC *question = controller->closeAlert();
    ASSERT_TRUE(spinUntil([&] { return question->closeAlert()->isVisible(); }, 10000));
    saveArtefact(question->closeAlert(), QStringLiteral("request-window-close-question"));
    EXPECT_TRUE(host.calls.isEmpty());
    QTest::mouseClick(question->alertDefaultButton(), Qt::LeftButton, {}, question->alertDefaultButton()->rect().center());
    ASSERT_TRUE(spinUntil([&] { return !host.calls.isEmpty(); }, 10000));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("createWindowController")});

    // The waiting request follows in the same window, with a fresh panel.
    ASSERT_TRUE(controller);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(controller->waitingRequestCount(), 0);
    offered = controller->removeData()->itemsCollector()->itemsForRemove().keys();
    offered.sort();
    expected = second;
    expected.sort();
    EXPECT_EQ(offered, expected);
    SelectedFilesVC *next = controller->removeDialogVC();
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(spinUntil([&] { return next->state() == ReviewPanelState::ready; }, 60000)) << "state " << int(next->state());
    saveArtefact(window, QStringLiteral("request-window-waiting-request"));

    // Closed (as by the menu's quit) with the main window now open: back to it, the controller is
    // forgotten, and the block runs once the panel has closed.
    host.calls.clear();
    bool closed = false;
    controller->closeWithOkBlock([&closed] { closed = true; });
    ASSERT_TRUE(spinUntil([&] { return !controller && closed; }, 10000));
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("makeMainWindowActive"), QStringLiteral("closeFastRemoveCtrl")}));
    for (const QString &path : second)
        EXPECT_TRUE(QFileInfo::exists(path)) << "not removed without Remove: " << path.toStdString();
    services.reset();
}

TEST(RequestWindowEndToEndTest, ABundleInAMessageBringsTheFilesOfItsApplication)
{
    const demo::DemoApp *chosen = nullptr;
    for (const demo::DemoApp &app : g_tree->tree.apps) {
        if (app.installed && app.suite.isEmpty() && !app.appPath.isEmpty() && !app.serviceFiles.isEmpty()) {
            chosen = &app;
            break;
        }
    }
    ASSERT_NE(chosen, nullptr) << "the tree has an installed application with service files";
    // What the applications list shows for it: every file of its entry.
    const DomainIdentifierPtr identifier = DomainIdentifierBuilder::shared()->findIdentifierForBundleAt(chosen->appPath);
    ASSERT_TRUE(identifier);
    const AppsContainerPtr entry = AppsListManager::sharedManager()->getList()->getAppWithIdentifier(identifier);
    ASSERT_TRUE(entry && entry->getDependencies());
    QStringList listed;
    for (const QString &name : entry->getDependencies()->getFastNamesOfGroups()) {
        const AppDependencyGroupPtr group = entry->getDependencies()->getGroupWithName(name);
        for (std::int64_t index = 0; group && index < group->getCountOfItems(); ++index)
            listed.append(group->getItemWithIndex(index)->getPath());
    }
    ASSERT_TRUE(listed.contains(chosen->appPath));
    ASSERT_GT(listed.size(), 1) << "the entry has service files";
    // A file of no application beside the bundle: it comes alone.
    const QString stray = g_tree->tree.home + QStringLiteral("/Library/Caches/stray-download.part");
    writeFile(stray, "part");
    ShellDefaults::setDontShowAlertForRemoveFromNotification(true);

    const QList<PathForRemovePtr> received = sendAsTheMonitor({chosen->appPath, stray});
    ASSERT_EQ(received.size(), 2);
    RecordingRequestWindowHost host;
    std::shared_ptr<RemoveFromNotificationWC> controller = RemoveFromNotificationWC::createWithisOpenedFromHelper(false, host);
    controller->showRemoveWindowWithPaths(received, false);
    ASSERT_TRUE(controller->requestWindow()->isVisible());
    QStringList offered = controller->removeData()->itemsCollector()->itemsForRemove().keys();
    offered.sort();
    QStringList expected = listed;
    expected.append(stray);
    expected.removeDuplicates();
    expected.sort();
    EXPECT_EQ(offered, expected);

    // Closed without Remove, by a program started for the monitor's request alone: it quits, and
    // every file stays.
    controller->closeWindow();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("terminate")});
    EXPECT_TRUE(QFileInfo::exists(chosen->appPath));
    EXPECT_TRUE(QFileInfo::exists(stray));
}

TEST(RequestWindowEndToEndTest, AnApplicationNoListHoldsLeavesTheDockWithItsRemains)
{
    // An application installed after the scan (no list holds it, as when the main program was
    // not running when the monitor saw it go) with a tile in the Dock, moved to the Trash: the
    // monitor's message names the bundle in the Trash; the review offers its Dock tile as the
    // list's entry would, and Remove takes the tile out of the Dock. Another copy's tile stays.
    const QString home = g_tree->tree.home;
    const QString applications = g_tree->tree.root + QStringLiteral("/Applications/");
    const auto makeApp = [](const QString &path) {
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.tilekeeper")},
                                                                  {QStringLiteral("CFBundleExecutable"), QStringLiteral("Tile Keeper")}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        writeFile(path + QStringLiteral("/Contents/MacOS/Tile Keeper"), "binary");
    };
    const QString installed = applications + QStringLiteral("Tile Keeper.app");
    const QString otherCopy = home + QStringLiteral("/Applications/Tile Keeper.app");
    makeApp(installed);
    makeApp(otherCopy);
    const auto tile = [](const QString &path) {
        const QString url = QUrl::fromLocalFile(platform::SystemRoot::toLogical(path) + QLatin1Char('/')).toString(QUrl::FullyEncoded);
        return QVariantMap{{QStringLiteral("tile-type"), QStringLiteral("file-tile")},
                           {QStringLiteral("tile-data"),
                            QVariantMap{{QStringLiteral("bundle-identifier"), QStringLiteral("com.example.tilekeeper")},
                                        {QStringLiteral("file-label"), QStringLiteral("Tile Keeper")},
                                        {QStringLiteral("file-data"), QVariantMap{{QStringLiteral("_CFURLString"), url},
                                                                                  {QStringLiteral("_CFURLStringType"), qint64(15)}}}}}};
    };
    const QString dock = home + QStringLiteral("/Library/Preferences/com.apple.dock.plist");
    writeFile(dock, platform::PropertyList::write(QVariantMap{{QStringLiteral("persistent-apps"), QVariantList{tile(installed), tile(otherCopy)}}},
                                                  platform::PropertyList::Format::Binary)
                        .valueOr(QByteArray()));
    const QString trashed = home + QStringLiteral("/.Trash/Tile Keeper.app");
    QDir().mkpath(home + QStringLiteral("/.Trash"));
    ASSERT_TRUE(QDir().rename(installed, trashed));
    ShellDefaults::setDontShowAlertForRemoveFromNotification(true);

    RecordingRequestWindowHost host;
    std::shared_ptr<RemoveFromNotificationWC> controller = RemoveFromNotificationWC::createWithisOpenedFromHelper(false, host);
    controller->showRemoveWindowWithPaths(sendAsTheMonitor({trashed}), false);
    const QStringList offered = controller->removeData()->itemsCollector()->itemsForRemove().keys();
    EXPECT_TRUE(offered.contains(QStringLiteral("#:DocIcon:") + installed)) << offered.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("#:DocIcon:") + otherCopy)) << "another copy stands behind its tile";

    SelectedFilesVC *panel = controller->removeDialogVC();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(spinUntil([&] { return panel->state() == ReviewPanelState::ready && panel->isMainButtonEnabled(); }, 60000));
    QTest::mouseClick(panel->mainButtonView(), Qt::LeftButton, {}, panel->mainButtonView()->rect().center());
    ASSERT_TRUE(spinUntil([&] { return panel->state() == ReviewPanelState::succeeded; }, 120000)) << "state " << int(panel->state());
    EXPECT_FALSE(DockChanger::isHasInDockApplicationWithPath(installed)) << "the removed application left the Dock";
    EXPECT_TRUE(DockChanger::isHasInDockApplicationWithPath(otherCopy));
    controller->closeWindow();
    QDir(otherCopy).removeRecursively();
}

} // namespace
} // namespace purgo::test
