// The applications list as a user meets it on a demo tree the wired list manager scans: the
// quick list of the Applications folders shows while fewer than ten applications are known and
// the real list takes over at the tenth, a query filters and the no-results page's button clears
// it, an expert-mode tick of an application with shared files asks the scripted question and the
// counters follow, and "Add to Skip List" drops the row, selects its neighbour and keeps its
// bundle paths in the skip list.
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "screens/main-window-list/AppsListContentPresenter.h"
#include "engine/main-window-core/FakeAppsList.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window-list/tests/ListControllerFakes.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/main-window-search/SearchBarViewController.h"
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"
#include "engine/apps/ApplicationsDirectoryLightScanner.h"
#include "toolkit/cocoa/StyledText.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/kb/domains/SkipListItem.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "toolkit/cocoa/Button.h"
#include "platform/NotificationCenter.h"
#include "platform/tests/EventLoopWait.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

constexpr qint64 kScanPatienceMs = 5 * 60 * 1000;

/// What the column showed at one turn of the event loop during the scan.
struct Sample
{
    bool scanning = false;
    qint64 realCount = 0;
    bool quickList = false;
    qint64 rows = 0;
};

/// An installed application of `list` with a group holding a file another entry shares.
AppsContainerPtr applicationWithSharedFiles(const QList<AppsContainerPtr> &list)
{
    for (const AppsContainerPtr &entry : list) {
        if (entry->isLeftover() || !entry->dependenciesContainer() || !entry->dependenciesContainer()->dependenciesList())
            continue;
        bool shared = false;
        entry->dependenciesContainer()->dependenciesList()->iterateAllDependencyGroupsWithBlock(
            [&shared](const AppDependencyGroupPtr &group) { shared = shared || group->hasSharedItems(); });
        if (shared)
            return entry;
    }
    return nullptr;
}

class ListEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        tree = startOnDemoTree(m_dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 16, 400, 1}, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        wireOfflineScan();
        ConcurrentSelectionAlertManager::setMainWindowProvider([this] { return &window; });
    }
    void TearDown() override
    {
        ConcurrentSelectionAlertManager::setMainWindowProvider({});
        AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(false);
        controller.reset();
        drainEvents();
    }

    demo::DemoTree tree;
    QWidget window;
    std::shared_ptr<AppsListVC> controller;

private:
    QTemporaryDir m_dir;
};

TEST_F(ListEndToEndTest, AScanQueryTickAndSkipListThroughTheColumn)
{
    // The column in a plain window, beside the no-results page the right pane would show.
    const auto host = std::make_shared<RecordingHost>();
    QStringList asked;
    host->alerts = std::make_shared<ConcurrentSelectionAlertManager>(
        [&asked](const ConcurrentSelectionAlertManager::Alert &alert, QWidget *, std::function<void(int)> done) {
            asked.append(alert.title);
            done(1);
        });
    const auto bar = std::make_shared<RecordingBottomBar>();
    const auto delegate = std::make_shared<RecordingDelegate>();
    const auto manager = AppsListManager::sharedManager();
    controller = AppsListVC::make(host, bar, manager, nullptr);
    controller->setDelegate(delegate);
    NoAppsFoundForSearchQueryVC noResults;
    noResults.setDataSource(std::weak_ptr<NoAppsFoundForSearchQueryVCDataSource>(controller));
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(controller->view());
    layout->addWidget(noResults.view(), 1);
    noResults.view()->hide();
    window.resize(900, 640);
    window.show();
    drainEvents();

    // The quick look at the Applications folders comes first, as at the program's start.
    const auto light = ApplicationsDirectoryLightScanner::shared();
    light->rescanWithCompletion({});
    ASSERT_TRUE(spinUntil([&] { return light->isDataLoaded(); }, 20000));
    ASSERT_TRUE(spinUntil([&] { return !delegate->lightScans.isEmpty(); }, 20000)) << "the column heard of no quick list";
    EXPECT_GT(delegate->lightScans.last(), 0);

    // The scan: sampled at every reload of the table and every turn of the loop.
    QList<Sample> samples;
    const auto sample = [&] {
        const bool quick = controller->fakeAppsList() && controller->currentAppList() == controller->fakeAppsList();
        samples.append({manager->isScanning(), manager->getList()->countOfApps(), quick, controller->contentPresenter().filteredAppsCount()});
    };
    bool finished = false;
    auto &center = platform::NotificationCenter::defaultCenter();
    const platform::ObserverToken token = center.addObserver(AppNotification::ScanFinishedNotificationName(), QVariant(),
                                                             [&finished](const platform::Notification &) { finished = true; });
    const platform::ObserverToken reloads =
        center.addObserver(AppsListVC::appListReloadDataNotificationName(), QVariant(), [&sample](const platform::Notification &) { sample(); });
    manager->rescan();
    ASSERT_TRUE(spinUntil(
        [&] {
            sample();
            return finished && !manager->isScanning();
        },
        kScanPatienceMs));
    drainEvents();
    EXPECT_TRUE(host->calls.contains(QStringLiteral("scanStarted")));
    EXPECT_TRUE(host->calls.contains(QStringLiteral("scanFinished")));
    // Applications appear during the scan: the quick list's while fewer than ten are known, the
    // real ones from the tenth on. (How many turns of the loop see fewer than ten depends on how
    // the engine's reports batch up.)
    const bool quickListShown = std::any_of(samples.cbegin(), samples.cend(), [](const Sample &s) { return s.scanning && s.quickList && s.rows > 0; });
    EXPECT_TRUE(quickListShown) << "no quick list during the scan";
    int late = 0;
    for (const Sample &sample : std::as_const(samples)) {
        late += sample.scanning && sample.realCount >= 10;
        if (sample.scanning && sample.realCount >= 10)
            EXPECT_FALSE(sample.quickList) << "the quick list still shown at " << sample.realCount;
        if (sample.scanning && sample.realCount <= 9)
            EXPECT_TRUE(sample.quickList) << "the real list shown at " << sample.realCount;
    }
    EXPECT_GT(late, 0) << "no turn of the loop with ten applications known before the scan ended";
    const QList<AppsContainerPtr> all = controller->contentPresenter().appsAfterFilter();
    ASSERT_GE(manager->getList()->countOfApps(), 10);
    EXPECT_EQ(controller->currentAppList(), manager->getList());
    EXPECT_GE(all.size(), 10);
    saveArtefact(&window, QStringLiteral("list-end-to-end-scanned"));

    // A game is one row: its launcher takes the game's identifier, so the game's own application,
    // which the search finds as well, joins the launcher's entry.
    ASSERT_FALSE(tree.games.empty());
    for (const demo::DemoGame &game : tree.games) {
        SCOPED_TRACE(game.name.toStdString());
        const auto rows = std::count_if(all.cbegin(), all.cend(), [&game](const AppsContainerPtr &entry) {
            return entry->displayName() == game.name;
        });
        EXPECT_EQ(rows, 1);
        const QString identifier = game.realAppIdentifier.isEmpty() ? QStringLiteral("steam_app_") + game.appId : game.realAppIdentifier;
        const AppsContainerPtr entry = manager->getList()->getAppWithIdentifier(DomainBundleIdentifier::make(identifier));
        ASSERT_TRUE(entry) << "no entry of " << identifier.toStdString();
        EXPECT_EQ(entry->displayName(), game.name);
    }

    // A query filters; one that finds nothing shows the page whose button clears it.
    auto *search = dynamic_cast<SearchBarViewController *>(controller->searchBarPresenter().get());
    ASSERT_TRUE(search);
    const QString name = all.first()->displayName();
    search->expand(false); // as the magnifier opens it, without the animation
    QTest::keyClicks(search->searchTextField(), name.left(4));
    drainEvents();
    EXPECT_EQ(controller->searchQuery(), name.left(4));
    EXPECT_LT(controller->contentPresenter().filteredAppsCount(), all.size());
    EXPECT_TRUE(controller->contentPresenter().appsAfterFilter().contains(all.first()));
    search->searchTextField()->clear();
    QTest::keyClicks(search->searchTextField(), QStringLiteral("qqzzxx"));
    drainEvents();
    EXPECT_TRUE(controller->hasntResultsForNonEmptySearchQuery());
    noResults.updateContent();
    noResults.view()->show();
    saveArtefact(&window, QStringLiteral("list-end-to-end-no-results"));
    ASSERT_TRUE(noResults.showAllApplicationsBtn());
    QTest::mouseClick(noResults.showAllApplicationsBtn(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(controller->searchQuery(), QString());
    EXPECT_EQ(controller->contentPresenter().filteredAppsCount(), all.size());

    // Expert mode: ticking an application whose files another shares asks, and the counters follow.
    const AppsContainerPtr sharing = applicationWithSharedFiles(all);
    ASSERT_TRUE(sharing) << "the scan gave no application with shared files";
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(true);
    drainEvents();
    controller->updateContentWithSelectItem(sharing);
    const int updatesBefore = bar->updates;
    EXPECT_FALSE(controller->isSomeItemsSelectedForRemove());
    controller->processCheckboxSelectionForAppsContainer(sharing);
    ASSERT_TRUE(spinUntil([&] { return !asked.isEmpty(); }, 10000)) << "no question asked";
    ASSERT_TRUE(spinUntil([&] { return sharing->dependenciesContainer()->hasAnySelected(); }, 10000));
    drainEvents();
    EXPECT_GT(bar->updates, updatesBefore);
    EXPECT_TRUE(controller->isSomeItemsSelectedForRemove());
    EXPECT_TRUE(spinUntil([&] { return sharing->dependenciesContainer()->getSizeOfDependenciesInRemoveList() > 0; }, 20000));
    saveArtefact(&window, QStringLiteral("list-end-to-end-ticked"));

    // "Add to Skip List" on an application of its own: the row goes, its neighbour is selected and
    // the skip list keeps the bundle's path.
    AppsContainerPtr skipped;
    for (const AppsContainerPtr &item : all)
        if (item != sharing && !item->isLeftover() && !item->isGroupContainer() && item->getMainBundleDependencyItem())
            skipped = item;
    ASSERT_TRUE(skipped);
    const AppsContainerPtr neighbour = controller->contentPresenter().findItemNearestToItem(skipped);
    ASSERT_TRUE(neighbour);
    const QString bundlePath = skipped->getMainBundleDependencyItem()->getPathOfItem();
    controller->updateContentWithSelectItem(skipped);
    controller->moveItemForContextMenuToSkipList();
    drainEvents();
    EXPECT_EQ(controller->getSelectedAppItem(), neighbour);
    EXPECT_FALSE(controller->contentPresenter().appsAfterFilter().contains(skipped));
    QStringList skipPaths;
    for (const SkipListItemPtr &item : SkipListManager::shared()->cachedItemsArray())
        skipPaths.append(item->path());
    EXPECT_TRUE(skipPaths.contains(bundlePath)) << skipPaths.join(u' ').toStdString() << " lacks " << bundlePath.toStdString();
    saveArtefact(&window, QStringLiteral("list-end-to-end-skipped"));
}

} // namespace
} // namespace purgo::test
