/*
 * Drives an AppsListVC through scan reports, placeholder lists, selection changes, screen switches
 * and notifications, and checks what it shows and what it tells its host and delegate. The fixture
 * counts list reloads and container notices, so a test can tell how often the controller refreshed
 * and by which route. Tests move the clock and drain the main queue by hand, so an expectation
 * placed before a drain sees the state while work still waits. The light-scan test builds its own
 * controller around a scanner that reads bundles from disk.
 */
#include "screens/main-window-list/AppsListVC.h"

#include "screens/main-window-list/AppsListContentPresenter.h"
#include "engine/main-window-core/FakeAppsList.h"
#include "screens/main-window-list/tests/ListControllerFixture.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/AppNotification.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace purgo {
namespace {

using namespace test;

class AppsListVCTest : public ListControllerFixture
{
protected:
    void SetUp() override
    {
        ListControllerFixture::SetUp();
        auto &center = platform::NotificationCenter::defaultCenter();
        // The observers write to this fixture through this, so their tokens are members that
        // TearDown() lets go of while the fixture still exists.
        reloadToken = center.addObserver(AppsListVC::appListReloadDataNotificationName(), {}, [this](const auto &) { ++reloads; });
        containerToken = center.addObserver(AppNotification::ContainerDataChangedNotificationName(), {},
                                            [this](const auto &) { ++containerNotices; });
    }
    void TearDown() override
    {
        // The controller goes first, while the fixture objects it was built with are still there.
        // The tokens follow before the base fixture is taken down.
        controller.reset();
        reloadToken.reset();
        containerToken.reset();
        ListControllerFixture::TearDown();
    }
    void start()
    {
        ListControllerFixture::start();
        // Starting the controller may reload the list, so counting begins after it.
        reloads = containerNotices = 0;
    }
    void advance(qint64 ms)
    {
        // Moving the clock makes a delayed refresh due; draining the queue gives it the chance to
        // run. Callers rely on both before they read the counters.
        clock->advance(ms);
        drainMainQueue();
    }
    QStringList shownNames() const { return namesOf(controller->contentPresenter().appsAfterFilter()); }
    AppsContainerPtr selected() const { return controller->getSelectedAppItem(); }

    platform::ObserverToken reloadToken;
    platform::ObserverToken containerToken;
    int reloads = 0;
    int containerNotices = 0;
};

TEST_F(AppsListVCTest, ChangeReportsDuringAScanAreCoalescedToOnePerSecond)
{
    add({entry(QStringLiteral("One"))});
    start();
    manager->setIsScanningActive(true);
    drainMainQueue();
    reloads = containerNotices = 0;

    // A new application refreshes at once, without the container notice.
    add({entry(QStringLiteral("Two"))});
    drainMainQueue();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(containerNotices, 0);

    // The same count within a second: one refresh a second after the last report, with the notice.
    reloads = 0;
    advance(200);
    // With the clock at 0 after the refresh above, the reports come at 200 and 500 ms. The wait
    // restarts with the second, so nothing has happened at 1499 and the refresh comes at 1500. A
    // wait counted from the first report would have ended at 1200.
    controller->onAppsListChanged(apps());
    advance(300);
    controller->onAppsListChanged(apps());
    EXPECT_EQ(reloads, 0);
    advance(999);
    EXPECT_EQ(reloads, 0);
    advance(1);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(containerNotices, 1);

    // A thousand size reports over two seconds: three refreshes.
    advance(1500);
    reloads = 0;
    // The reports come 2 ms apart for 2000 ms, and the last advance lets a pending wait run out.
    // If each report merely restarted the wait, the burst would end in one refresh; three show
    // that a steady stream still lets the list refresh in between.
    for (int i = 0; i < 1000; ++i) {
        controller->onAppsListChanged(apps());
        advance(2);
    }
    advance(1000);
    EXPECT_EQ(reloads, 3);
}

// During a scan the placeholder list stands in until the real one holds ten entries. With nine
// real entries the three quick bundles are shown; the tenth brings the real list back. The forced
// flag then shows the placeholder again although neither condition holds.
TEST_F(AppsListVCTest, QuickScanListUntilTheTenthApplication)
{
    QStringList paths;
    for (int i = 0; i < 3; ++i)
        paths.append(bundle(QStringLiteral("Applications/Quick%1.app").arg(i), QStringLiteral("com.quick.app%1").arg(i)));
    QList<AppsContainerPtr> nine;
    for (int i = 0; i < 9; ++i)
        nine.append(entry(QStringLiteral("Real %1").arg(i)));
    add(nine);
    start();
    manager->setIsScanningActive(true);
    controller->showFakeList(FakeAppsList::make(apps(), paths));
    EXPECT_EQ(delegate->lightScans, QList<std::int64_t>({3}));
    EXPECT_EQ(controller->currentAppList(), controller->fakeAppsList());
    EXPECT_EQ(controller->contentPresenter().filteredAppsCount(), 3);

    add({entry(QStringLiteral("Real 9"))});
    drainMainQueue();
    EXPECT_EQ(controller->currentAppList(), apps());
    EXPECT_EQ(controller->contentPresenter().filteredAppsCount(), 10);

    manager->setIsScanningActive(false);
    controller->setForcedShowFakeList(true);
    EXPECT_EQ(controller->currentAppList(), controller->fakeAppsList());
}

TEST_F(AppsListVCTest, LightScanReportsWaitingTogetherBuildThePlaceholderListOnce)
{
    // More than the scanner's limit, so that each rescan reports twice.
    constexpr int count = ApplicationsDirectoryLightScanner::appsLimit + 3;
    // The scanner lists the user's Applications folder of the tree the fixtures share: the
    // bundles go with the test.
    const QString folder = platform::SystemRoot::resolve(QStringLiteral("~/Applications"));
    QStringList made;
    // ASSERT_TRUE returns from the function it stands in, so this lambda has to return void, and a
    // path is noted in made once its bundle is complete.
    const auto app = [&](int i) {
        const QString path = folder + QStringLiteral("/Light%1.app").arg(i);
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/MacOS")));
        ASSERT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.light.app%1").arg(i)}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        made.append(path);
    };
    // A shared_ptr made from null with a deleter still runs the deleter when its last owner goes,
    // so this works as a scope guard and removes the noted bundles even when an assertion ends the
    // test early.
    const std::shared_ptr<void> removeApps(nullptr, [&](void *) {
        for (const QString &path : std::as_const(made))
            QDir(path).removeRecursively();
    });
    for (int i = 0; i < count; ++i)
        app(i);
    const auto scanner = ApplicationsDirectoryLightScanner::make();
    controller = AppsListVC::make(host, bar, manager, scanner);
    controller->setDelegate(delegate);
    controller->setSearchBarPresenter(search);
    controller->view()->resize(420, 640);
    controller->view()->show();
    drainMainQueue();
    manager->setIsScanningActive(true);

    const auto rescan = [&] {
        // This thread sleeps without handling queued work, so a completion that does not come at
        // once has to arrive on another thread; hence the atomic flag. The loop gives up after
        // five seconds, and the assertion after it tells a timeout from success.
        std::atomic<bool> done{false};
        scanner->rescanWithCompletion([&] { done = true; });
        // Waited for off the main queue: the scanner's own reports stay waiting there.
        QElapsedTimer waited;
        waited.start();
        while (!(done.load() && scanner->isDataLoaded()) && waited.elapsed() < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(done.load() && scanner->isDataLoaded());
    };
    // Makes the two calls of a rescan that passes the limit: limit reached, then finished. Calling
    // the controller directly fixes how many reports are waiting, four for two rescans, when the
    // queue is drained.
    const auto reports = [&](int rescans) {
        for (int i = 0; i < rescans; ++i) {
            controller->onLightScannerDidReachAppsLimit(*scanner);
            controller->onLightScannerDidFinish(*scanner);
        }
    };

    // Two rescans' four reports waiting on the main queue: one list, of the controller's own
    // scanner, with the last collection.
    rescan();
    rescan();
    // The scanner's own reports run here and their record is cleared, so the counts below come
    // from the direct calls alone.
    drainMainQueue();
    delegate->lightScans.clear();
    reports(2);
    EXPECT_TRUE(delegate->lightScans.isEmpty()) << "built before the waiting reports were all in";
    drainMainQueue();
    EXPECT_EQ(delegate->lightScans, QList<std::int64_t>({count}));
    ASSERT_TRUE(controller->fakeAppsList());
    EXPECT_EQ(controller->fakeAppsList()->countOfApps(), count);
    EXPECT_EQ(controller->currentAppList(), controller->fakeAppsList());
    EXPECT_EQ(controller->contentPresenter().filteredAppsCount(), count);

    // A report after that builds it again: an application added since is shown.
    app(count);
    rescan();
    drainMainQueue();
    delegate->lightScans.clear();
    reports(1);
    drainMainQueue();
    EXPECT_EQ(delegate->lightScans, QList<std::int64_t>({count + 1}));
    EXPECT_EQ(controller->contentPresenter().filteredAppsCount(), count + 1);

    // A report that reaches a controller already gone builds nothing.
    reports(1);
    // The fixture's reference goes while two reports still wait on the main queue, so the queued
    // work has to cope with the controller being gone.
    controller.reset();
    delegate->lightScans.clear();
    drainMainQueue();
    EXPECT_TRUE(delegate->lightScans.isEmpty());
}

TEST_F(AppsListVCTest, SelectionAfterQueriesScansAndFilters)
{
    const auto alpha = entry(QStringLiteral("Alpha"));
    const auto beta = entry(QStringLiteral("Beta"));
    const auto gamma = entry(QStringLiteral("Gamma"));
    add({alpha, beta, gamma});
    start();

    // A query hiding the selection selects the first match.
    controller->updateContentWithSelectItem(alpha);
    // Beta and Gamma match this query too, but Alpha does as well and so keeps the selection. Only
    // Gamma contains "mm".
    search->type(QStringLiteral("a"));
    EXPECT_EQ(selected(), alpha);
    search->type(QStringLiteral("mm"));
    EXPECT_EQ(selected(), gamma);
    search->type(QString());

    // During a scan an entry found again under the same identifier takes the selection over.
    manager->setIsScanningActive(true);
    controller->updateContentWithSelectItem(beta);
    apps()->removeFromModelAppItem(beta);
    // This is another object with the old Beta's identifier, so comparing pointers alone would
    // lose the selection.
    const auto betaAgain = entryWithId(beta->domainIdentifier()->uniqueIdentifier(), QStringLiteral("Beta"));
    add({betaAgain});
    drainMainQueue();
    controller->updateSortingWithCurrentFilters(false);
    EXPECT_EQ(selected(), betaAgain);

    // Gone for good: the entry now at its old place.
    apps()->removeFromModelAppItem(betaAgain);
    drainMainQueue();
    controller->updateSortingWithCurrentFilters(false);
    // The rows were Alpha, Beta, Gamma, which puts Beta at index 1. Once it is gone, index 1 holds
    // Gamma.
    EXPECT_EQ(selected(), gamma);

    // Not scanning: a stale selection stays.
    manager->setIsScanningActive(false);
    apps()->removeFromModelAppItem(gamma);
    drainMainQueue();
    controller->updateSortingWithCurrentFilters(false);
    EXPECT_EQ(selected(), gamma);

    // A filter that leaves nothing clears the selection and reports none.
    controller->updateContentWithSelectItem(alpha);
    delegate->selections.clear();
    controller->setFilterState(2);
    EXPECT_EQ(selected(), nullptr);
    ASSERT_FALSE(delegate->selections.isEmpty());
    EXPECT_EQ(delegate->selections.last(), nullptr);
}

TEST_F(AppsListVCTest, ScreensKeepTheirQueryFilterAndSelection)
{
    const auto tool = entry(QStringLiteral("Tool"));
    const auto toy = entry(QStringLiteral("Toy"));
    add({tool, toy});
    const auto gone = entry(QStringLiteral("Gone"), 10, true);
    add({gone, entry(QStringLiteral("Lost"), 10, true)}, true);
    start();
    // Filter state 1 lets entries with this removeState through, so it shows Gone and leaves Lost
    // out.
    gone->container->removeState = 1;

    search->type(QStringLiteral("too"));
    controller->updateContentWithSelectItem(tool);
    // The host's state changes between willHide() and didShow(): the first still runs under the
    // screen being left, the second under the one being entered. In another order the query,
    // filter and selection would be kept for the wrong screen.
    controller->willHide();
    host->state = ScreenStateRemains;
    controller->didShow();
    EXPECT_EQ(controller->searchQuery(), QString());
    controller->setFilterState(1);
    EXPECT_EQ(shownNames(), QStringList({QStringLiteral("Gone")}));
    controller->updateContentWithSelectItem(gone);
    EXPECT_TRUE(controller->expertModeContainer()->isHidden());

    controller->willHide();
    host->state = ScreenStateApplications;
    controller->didShow();
    EXPECT_EQ(controller->searchQuery(), QStringLiteral("too"));
    EXPECT_EQ(controller->filterState(), 0);
    EXPECT_EQ(selected(), tool);
    EXPECT_EQ(shownNames(), QStringList({QStringLiteral("Tool")}));

    controller->willHide();
    host->state = ScreenStateRemains;
    controller->didShow();
    EXPECT_EQ(controller->filterState(), 1);
    EXPECT_EQ(selected(), gone);

    // After a removal the "selected" filter falls back to all entries.
    controller->tryToSelectAllApplicationsAfterCleaning();
    EXPECT_EQ(controller->filterState(), 0);
    EXPECT_EQ(shownNames().size(), 2);
}

TEST_F(AppsListVCTest, SortFilterAndExpertModeGlue)
{
    const auto ticked = entry(QStringLiteral("Ticked"));
    ticked->container->removeState = 1;
    add({ticked, entry(QStringLiteral("Other"))});
    start();

    controller->onSortMenuControllerChangedSortBySelectedState();
    EXPECT_TRUE(apps()->sortBySelected());
    controller->onSortMenuControllerChangedSortByUnusedState();
    EXPECT_TRUE(apps()->sortByUnused());
    EXPECT_FALSE(apps()->sortBySelected());
    controller->onSortMenuControllerChangedSortType(DisplaySort::nameZA);
    EXPECT_EQ(apps()->displaySortType(), DisplaySort::nameZA);

    delegate->filterChanges = 0;
    controller->onSortMenuControllerChangedFilterState(1);
    EXPECT_EQ(controller->filterState(), 1);
    EXPECT_EQ(delegate->filterChanges, 1);
    EXPECT_EQ(shownNames(), QStringList({QStringLiteral("Ticked")}));

    // Leaving expert mode resets the filter and the separations.
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(true);
    EXPECT_TRUE(controller->isExpertModeOn());
    // The mode is locked for a while after a change. Setting this flag lifts the lock by hand, so
    // the switch back is taken without moving the clock.
    AppsRemoveModeManager::shared()->setIsPosibleToChangeMode(true);
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(false);
    EXPECT_EQ(controller->filterState(), 0);
    EXPECT_FALSE(apps()->sortByUnused());
    EXPECT_EQ(shownNames().size(), 2);

    EXPECT_FALSE(controller->canSortByNewest());
    EXPECT_TRUE(controller->appsLisSortControllerCanFilderByIncompatibleApps());
}

TEST_F(AppsListVCTest, ScanLifeCycleReachesTheHost)
{
    const auto one = entry(QStringLiteral("One"));
    add({one});
    start();
    controller->updateContentWithSelectItem(one);
    AppNotification::CreatePrepareForRescanNotification();
    drainMainQueue();
    EXPECT_EQ(selected(), nullptr);
    platform::NotificationCenter::defaultCenter().post(AppNotification::ScanFinishedNotificationName());
    drainMainQueue();
    EXPECT_EQ(host->calls, QStringList({QStringLiteral("scanStarted"), QStringLiteral("scanFinished")}));
    EXPECT_GE(containerNotices, 1);
}

TEST_F(AppsListVCTest, TheMoveOfferNeedsAWindow)
{
    QList<QWidget *> offers;
    AppsListHooks::shared().offerMoveToApplications = [&offers](QWidget *window) { offers.append(window); };
    start();
    platform::NotificationCenter::defaultCenter().post(AppNotification::ScanFinishedNotificationName());
    drainMainQueue();
    EXPECT_TRUE(offers.isEmpty()); // the column stands alone

    QWidget window;
    controller->view()->setParent(&window);
    platform::NotificationCenter::defaultCenter().post(AppNotification::ScanFinishedNotificationName());
    drainMainQueue();
    EXPECT_EQ(offers, QList<QWidget *>({&window}));
    // A QWidget deletes its children, and window is destroyed at the end of this body, before
    // TearDown() releases the controller. Taking the view out keeps it from being deleted along
    // with the window.
    controller->view()->setParent(nullptr);
}

} // namespace
} // namespace purgo
