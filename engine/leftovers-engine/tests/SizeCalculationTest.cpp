/*
 * Runs SizeCalculation over fake application lists and real files in a test folder, then checks
 * the sizes, the trees, the order of the reports and how many measurements run at once. The
 * fixture writes files, wraps them as dependency items whose size is unknown and hangs them on
 * entries, and a FakeList hands those entries to the calculation. Finished results reach the items
 * through the main queue, so a test has to serve the Qt event loop, mostly with QTest::qWaitFor,
 * before it reads a size. Expected sizes come from the allocated size of the same files, and
 * folder reads are told from differences in one running counter.
 */
#include "engine/leftovers-engine/SizeCalculation.h"

#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/files/FileItem.h"
#include "engine/files/FileItemData.h"
#include "engine/files/MetadataQuery.h"
#include "engine/files/SimpleFileTree.h"
#include "engine/files/internal/DirectoryReader.h"
#include "engine/files/internal/KeptFolders.h"
#include "platform/FileSystem.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace purgo {
namespace {

using test::FakeEntry;
using test::FakeEntryPtr;

/// A list of entries walked in order.
class FakeList final : public SizeCalculationList
{
public:
    // The stop flag is read after each action, so the entry that sets it has been handled and the
    // ones behind it are not visited.
    void iterateAllItemsWithAction(const std::function<void(const AppsContainerPtr &, bool *)> &action) const override
    {
        // Counts started walks, including those that stop early. The counter is mutable because
        // the walk is const.
        ++walks;
        bool stop = false;
        for (const FakeEntryPtr &entry : entries) {
            action(entry, &stop);
            if (stop)
                return;
        }
    }
    // The vector's order is the order the calculation meets the applications in. Tests may change
    // it between calls to imitate a list that changes during a calculation.
    std::vector<FakeEntryPtr> entries;
    mutable int walks = 0;
};

class SizeCalculationTest : public test::ModelFixture
{
protected:
    FakeEntryPtr entry(const QString &bundleId)
    {
        FakeEntryPtr made = FakeEntry::make(bundleId);
        made->container->sizeFromList = true;
        return made;
    }
    // With the default size of -1 the item waits to be measured, while a size of 0 or more counts
    // as known. The main queue is drained after the addition, so tasks posted by it have run
    // before the test goes on.
    AppDependencyItemPtr add(const FakeEntryPtr &owner, const QString &itemPath, std::int32_t group, qint64 size = -1)
    {
        AppDependencyItemPtr made = item(itemPath, group, size);
        owner->container->addAppDependencyItem(made);
        test::drainMainQueue();
        return made;
    }
    // Space taken on disk, not the byte length, which keeps the expected values right whatever
    // block size the file system uses.
    static std::uint64_t allocated(const QString &p) { return std::uint64_t(platform::FileSystem::allocatedSize(p)); }
    // Serves the event loop until no item waits for its size, or gives up after 10 seconds and
    // returns false. An empty vector succeeds at once.
    static bool waitForSizes(const std::vector<AppDependencyItemPtr> &items)
    {
        return QTest::qWaitFor([&] {
            return std::all_of(items.begin(), items.end(), [](const AppDependencyItemPtr &i) { return !i->isNeedCalculateSize(); });
        }, 10000);
    }
};

/// Records, in order, the paths whose sizes were reported.
class ReportRecorder final : public FileItemSizeCalculationListener
{
public:
    ReportRecorder(QStringList *reports, QString path) : m_reports(reports), m_path(std::move(path)) {}
    void onFileItemSizeCalculated() override { m_reports->append(m_path); }

private:
    // Not owned: the list has to outlive every recorder that appends to it. Recorders sharing one
    // list give a single sequence over all items.
    QStringList *m_reports;
    QString m_path;
};

TEST_F(SizeCalculationTest, MeasuresEveryWaitingItemOfEveryList)
{
    const QString support = folder(QStringLiteral("Support"));
    // Two files, one of them in Sub, which gives the 2 files and 1 folder expected of the tree
    // below.
    const std::uint64_t supportSize = allocated(file(QStringLiteral("Support/data.bin"), QByteArray(20000, 'x')))
                                      + allocated(file(QStringLiteral("Support/Sub/more.bin"), QByteArray(5000, 'y')));
    // Left out of supportSize. If it were measured, the total would be too large by the space
    // these 7000 bytes take.
    file(QStringLiteral("Support/.DS_Store"), QByteArray(7000, 'z'));
    const QString prefs = file(QStringLiteral("com.acme.a.plist"), QByteArray(300, 'p'));
    // A package is measured through to the file in Contents like a folder, but the item gets no
    // tree of sub-items.
    const QString package = folder(QStringLiteral("Kit.bundle"));
    const std::uint64_t packageSize = allocated(file(QStringLiteral("Kit.bundle/Contents/x"), QByteArray(9000, 'k')));
    const QString logs = folder(QStringLiteral("Logs"));
    const std::uint64_t logsSize = allocated(file(QStringLiteral("Logs/a.log"), QByteArray(100, 'l')));

    auto list = std::make_shared<FakeList>();
    auto a = entry(QStringLiteral("com.acme.a"));
    auto b = entry(QStringLiteral("com.acme.b"));
    list->entries = {a, b};
    const std::vector<AppDependencyItemPtr> items{add(a, support, test::kSupport), add(a, prefs, test::kPreferences),
                                                  add(a, package, test::kSupport), add(b, logs, test::kLogs)};
    // An item whose size is known is not measured again.
    const AppDependencyItemPtr known = add(b, file(QStringLiteral("known"), QByteArray(4000, 'n')), test::kCaches, 12345);

    auto calculation = SizeCalculation::make();
    calculation->calculateSizeOfAppsInList(list);
    calculation->calculateSizeOfAppsInList(list); // registered once
    EXPECT_TRUE(calculation->isCalculating());
    EXPECT_LE(calculation->countOfRunningTasks(), SizeCalculation::maxItemsInCalculation);
    ASSERT_TRUE(waitForSizes(items));
    // A separate wait, because the last size becoming known need not be the moment the calculation
    // as a whole ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !calculation->isCalculating(); }, 5000));

    EXPECT_EQ(items[0]->getSize(), supportSize) << "the .DS_Store does not count";
    EXPECT_EQ(items[1]->getSize(), allocated(prefs));
    EXPECT_EQ(items[2]->getSize(), packageSize);
    EXPECT_EQ(items[3]->getSize(), logsSize);
    EXPECT_EQ(known->getSize(), 12345u);
    // The folder got its tree; the package none.
    const auto tree = items[0]->getFileItemData()->subItems();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->countOfFiles(), 2);
    EXPECT_EQ(tree->countOfFolders(), 1);
    EXPECT_FALSE(items[2]->getFileItemData()->subItems());
    EXPECT_EQ(calculation->countOfRunningTasks(), 0u);
}

TEST_F(SizeCalculationTest, MeasuresFoldersFromTheSearchWalksListingsAndDropsThemWhenDone)
{
    // The same sizes and trees as from the disk, without opening the folders the walk kept.
    const QString support = folder(QStringLiteral("Walked/Support"));
    // Three files count here, the hidden one included, so the tree is expected to have 3 files and
    // again just the folder Sub.
    const std::uint64_t supportSize = allocated(file(QStringLiteral("Walked/Support/data.bin"), QByteArray(20000, 'x')))
                                      + allocated(file(QStringLiteral("Walked/Support/Sub/more.bin"), QByteArray(5000, 'y')))
                                      + allocated(file(QStringLiteral("Walked/Support/.hidden"), QByteArray(3000, 'h')));
    file(QStringLiteral("Walked/Support/.DS_Store"), QByteArray(7000, 'z'));
    const QString caches = folder(QStringLiteral("Walked/Caches"));
    // The file lies two folders below Caches, so its size is right only if the kept listings are
    // followed down through a and b.
    const std::uint64_t cachesSize = allocated(file(QStringLiteral("Walked/Caches/a/b/c.db"), QByteArray(9000, 'c')));
    folder(QStringLiteral("Walked/Unmeasured/Deep"));

    // The query is run for its walk and not for its matches: walking the scope is what fills
    // KeptFolders, and no .app has to exist there.
    auto query = MetadataQuery::make();
    ASSERT_TRUE(query->setPredicateFormat(QStringLiteral("kMDItemFSName ENDSWITH '.app'")));
    query->setSearchScopes({folder(QStringLiteral("Walked"))});
    // Has to be set before startQuery, since the listings are collected while the query walks.
    query->setKeepsFolderListings(true);
    bool gathered = false;
    query->addFinishedGatheringObserver([&](MetadataQuery &) { gathered = true; });
    ASSERT_TRUE(query->startQuery());
    // The listings are complete only when gathering has finished. Starting the calculation earlier
    // could send it to the disk for folders not yet kept.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gathered; }, 10000));
    ASSERT_FALSE(internal::KeptFolders::shared().isEmpty());

    auto list = std::make_shared<FakeList>();
    auto a = entry(QStringLiteral("com.acme.a"));
    list->entries = {a};
    const std::vector<AppDependencyItemPtr> items{add(a, support, test::kSupport), add(a, caches, test::kCaches)};
    // The counter runs on for the whole process, so only differences mean anything. It is read
    // after the query's walk, which opens folders itself.
    const std::uint64_t opensBefore = internal::Directory::openedFolders();
    auto calculation = SizeCalculation::make();
    calculation->calculateSizeOfAppsInList(list);
    ASSERT_TRUE(waitForSizes(items));
    // No task may still be running when the counter is read again, otherwise a late folder read
    // would be missed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !calculation->isCalculating() && calculation->countOfRunningTasks() == 0; }, 5000));
    EXPECT_EQ(internal::Directory::openedFolders() - opensBefore, 0u) << "a kept folder was read again";
    EXPECT_EQ(items[0]->getSize(), supportSize);
    EXPECT_EQ(items[1]->getSize(), cachesSize);
    const auto tree = items[0]->getFileItemData()->subItems();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->countOfFiles(), 3);
    EXPECT_EQ(tree->countOfFolders(), 1);
    // The folders no size needed ("Unmeasured") are dropped with the rest once the sizes are known.
    EXPECT_TRUE(QTest::qWaitFor([] { return internal::KeptFolders::shared().isEmpty(); }, 5000));
}

TEST_F(SizeCalculationTest, AtMostFourAtOnceAndCachedSizesTakenAsTheyAre)
{
    auto list = std::make_shared<FakeList>();
    auto a = entry(QStringLiteral("com.acme.many"));
    list->entries = {a};
    std::vector<AppDependencyItemPtr> items;
    // Nine files and the two folders below make eleven items, enough to fill the four places and
    // keep others waiting.
    for (int i = 0; i < 9; ++i)
        items.push_back(add(a, file(QStringLiteral("Many/f%1").arg(i), QByteArray(1000 + i, 'x')), test::kCaches));
    const QString cachedFolder = folder(QStringLiteral("Cached"));
    file(QStringLiteral("Cached/real"), QByteArray(50000, 'r'));
    const QString prefixFolder = folder(QStringLiteral("CachedMore"));
    const std::uint64_t prefixSize = allocated(file(QStringLiteral("CachedMore/real"), QByteArray(3000, 'r')));
    const AppDependencyItemPtr cachedItem = add(a, cachedFolder, test::kSupport);
    const AppDependencyItemPtr prefixItem = add(a, prefixFolder, test::kSupport);

    auto calculation = SizeCalculation::make();
    // The first key is the folder itself and has to be used. The second lies inside the other
    // folder, so a lookup by prefix instead of by whole path would wrongly give that folder the
    // size 1.
    calculation->setCachedSizes(SizeCalculation::CachedSizes{{cachedFolder, 777}, {prefixFolder + QStringLiteral("/real"), 1}});
    std::uint64_t size = 0;
    EXPECT_TRUE(calculation->getCachedSize(&size, cachedFolder));
    EXPECT_EQ(size, 777u);
    // A null result pointer is allowed and only asks whether the path has a cached size.
    EXPECT_TRUE(calculation->getCachedSize(nullptr, cachedFolder));
    // Paths are compared exactly as written: the same folder with a slash at the end is not found.
    EXPECT_FALSE(calculation->getCachedSize(&size, cachedFolder + QLatin1Char('/')));

    calculation->calculateSizeOfAppsInList(list);
    // All places are taken as soon as the call returns. The event loop has not run since, so no
    // finished result has been able to free one.
    EXPECT_EQ(calculation->countOfRunningTasks(), SizeCalculation::maxItemsInCalculation);
    std::size_t most = 0;
    // The condition doubles as a probe: it notes the highest count seen each time it is evaluated
    // while the queue is being worked off.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        most = std::max(most, calculation->countOfRunningTasks());
        return calculation->countOfRunningTasks() == 0 && !calculation->isCalculating();
    }, 10000));
    EXPECT_LE(most, SizeCalculation::maxItemsInCalculation);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(items[i]->getSize(), allocated(items[i]->getPath()));
    // The folder really holds a file of 50000 bytes, so 777 can only come from the cache.
    EXPECT_EQ(cachedItem->getSize(), 777u);
    EXPECT_EQ(prefixItem->getSize(), prefixSize) << "a cached path below the folder is not the folder's";
}

TEST_F(SizeCalculationTest, PriorityCancelAndRenew)
{
    auto list = std::make_shared<FakeList>();
    auto slow = entry(QStringLiteral("com.acme.slow"));
    auto urgent = entry(QStringLiteral("com.acme.urgent"));
    list->entries = {slow, urgent};
    std::vector<AppDependencyItemPtr> slowItems;
    // Six folders against four places: four are being measured after the start and two still wait.
    // Their 300 files each make the measurements last long enough to be cancelled.
    for (int i = 0; i < 6; ++i) {
        folder(QStringLiteral("Slow%1").arg(i));
        for (int f = 0; f < 300; ++f)
            file(QStringLiteral("Slow%1/f%2").arg(i).arg(f));
        slowItems.push_back(add(slow, path(QStringLiteral("Slow%1").arg(i)), test::kSupport));
    }
    const AppDependencyItemPtr urgentItem = add(urgent, file(QStringLiteral("urgent"), QByteArray(2000, 'u')), test::kCaches);

    auto calculation = SizeCalculation::make();
    // Without a registered list a priority request changes nothing.
    calculation->calculateWithHighPrioritySizeOfAppItem(urgent);
    // The priority request alone does not register a list, so there is nothing to walk and no task
    // starts.
    calculation->startCalculate();
    EXPECT_EQ(calculation->countOfRunningTasks(), 0u);

    calculation->calculateSizeOfAppsInList(list);
    EXPECT_EQ(calculation->countOfRunningTasks(), 4u);
    // The details pane asks for another application: the running measurements are cancelled
    // and report nothing, the priority item goes first.
    calculation->clearPriorityItems();
    // Checked without serving the event loop in between: the calculation counts as stopped as soon
    // as the cancelling call returns.
    EXPECT_FALSE(calculation->isCalculating());
    // The request comes after clearPriorityItems, which would drop it, and before startCalculate,
    // which picks the next items.
    calculation->calculateWithHighPrioritySizeOfAppItem(urgent);
    calculation->startCalculate();
    ASSERT_TRUE(waitForSizes({urgentItem}));
    EXPECT_EQ(urgentItem->getSize(), allocated(urgentItem->getPath()));
    // The cancelled ones are found again and measured in the end.
    ASSERT_TRUE(waitForSizes(slowItems));
    // All files in the slow folders are made by the same call, so one file's allocated size times
    // 300 is the size of each folder.
    for (const AppDependencyItemPtr &item : slowItems)
        EXPECT_EQ(item->getSize(), 300u * allocated(path(QStringLiteral("Slow0/f0"))));

    // After cancelAllCalculations nothing is measured until a list is registered again.
    const AppDependencyItemPtr later = add(slow, file(QStringLiteral("later"), QByteArray(100, 'l')), test::kLogs);
    // The new item is waiting at this point, so it would be picked up by startCalculate if the
    // list were still registered.
    calculation->cancelAllCalculations();
    calculation->startCalculate();
    // Serves the event loop for a while, so a measurement started in spite of the cancelling would
    // have time to report and make the next check fail.
    QTest::qWait(200);
    EXPECT_TRUE(later->isNeedCalculateSize());
    calculation->calculateSizeOfAppsInList(list);
    ASSERT_TRUE(waitForSizes({later}));
}

// The calculation does not look again into applications it has gone past. These cases cover the
// events after which it has to, or an item would wait for its size forever.
TEST_F(SizeCalculationTest, AnApplicationGonePastIsLookedIntoAgainWhenItCanHaveWaitingItems)
{
    // The first application's item is being measured when the walk goes on to the second, slow
    // one; then something happens that gives the first (or a new first) a waiting item again.
    enum class Change { anItemJoinsIt, itsMeasurementIsCancelled, anEntryComesBeforeIt };
    const struct
    {
        Change change;
        const char *name;
    } cases[] = {
        {Change::anItemJoinsIt, "an item joins the application"},
        {Change::itsMeasurementIsCancelled, "its measurement is cancelled"},
        {Change::anEntryComesBeforeIt, "an entry comes before it"},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each round keeps paths and items of one round from being met
        // again in the next.
        const QString base = QStringLiteral("Round%1/").arg(++round);
        auto list = std::make_shared<FakeList>();
        auto first = entry(QStringLiteral("com.acme.first%1").arg(round));
        auto slow = entry(QStringLiteral("com.acme.slow%1").arg(round));
        auto before = entry(QStringLiteral("com.acme.before%1").arg(round));
        list->entries = {first, slow};
        // One small item here and six folders in the second entry: the four places take this item
        // and three of the folders, so the walk has already moved on to the second entry.
        std::vector<AppDependencyItemPtr> items{add(first, file(base + QStringLiteral("first"), QByteArray(1500, 'f')), test::kCaches)};
        for (int i = 0; i < 6; ++i) {
            folder(base + QStringLiteral("Slow%1").arg(i));
            for (int f = 0; f < 200; ++f)
                file(base + QStringLiteral("Slow%1/f%2").arg(i).arg(f));
            items.push_back(add(slow, path(base + QStringLiteral("Slow%1").arg(i)), test::kSupport));
        }
        // Added to its entry now, because add() drains the main queue and must not run once the
        // calculation has started. The entry itself joins the list only in the third case.
        const AppDependencyItemPtr beforeItem = add(before, file(base + QStringLiteral("before"), QByteArray(700, 'b')), test::kLogs);
        // Made now, added below without serving the main queue.
        const AppDependencyItemPtr joining = item(file(base + QStringLiteral("joining"), QByteArray(900, 'j')), test::kLogs);

        auto calculation = SizeCalculation::make();
        calculation->calculateSizeOfAppsInList(list);
        EXPECT_EQ(calculation->countOfRunningTasks(), 4u);
        switch (c.change) {
        case Change::anItemJoinsIt:
            // Calls the container directly instead of add(), so the first item's result is not
            // delivered before the application receives its second item.
            first->container->addAppDependencyItem(joining);
            items.push_back(joining);
            break;
        case Change::itsMeasurementIsCancelled:
            // Cancels all four running measurements. The first application's item is waiting again
            // although the walk has already passed that application.
            calculation->clearPriorityItems();
            break;
        case Change::anEntryComesBeforeIt:
            // Inserting at the front moves the first entry from position 0 to 1 and the slow one
            // from 1 to 2, so a remembered position no longer points at the same application.
            list->entries.insert(list->entries.begin(), before);
            items.push_back(beforeItem);
            break;
        }
        calculation->startCalculate();
        if (!waitForSizes(items)) {
            // A failure that does not end the test, so the other cases still run. The calculation
            // is cancelled first to keep its tasks out of the next round.
            ADD_FAILURE() << "sizes left unknown";
            calculation->cancelAllCalculations();
            continue;
        }
        // The presence of a tree tells the slow folders, with 200 equal files each, from the
        // single files, which are compared with their own allocated size.
        for (const AppDependencyItemPtr &measured : items)
            EXPECT_EQ(measured->getSize(), measured->getFileItemData()->subItems()
                                               ? 200u * allocated(path(base + QStringLiteral("Slow0/f0")))
                                               : allocated(measured->getPath()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return calculation->countOfRunningTasks() == 0; }, 5000));
    }
}

TEST_F(SizeCalculationTest, EachSearchForWaitingItemsLooksOnlyIntoTheApplicationsNotGonePastBefore)
{
    constexpr int count = 80;
    auto list = std::make_shared<FakeList>();
    std::vector<AppDependencyItemPtr> items;
    for (int i = 0; i < count; ++i) {
        auto made = entry(QStringLiteral("com.acme.app%1").arg(i));
        list->entries.push_back(made);
        items.push_back(add(made, file(QStringLiteral("Apps/a%1").arg(i), QByteArray(100 + i, 'a')), test::kCaches));
    }
    // Building the list may already have asked for the containers. Starting from zero leaves only
    // the requests of the calculation.
    for (const FakeEntryPtr &made : list->entries)
        made->containerAsked = 0;
    auto calculation = SizeCalculation::make();
    calculation->calculateSizeOfAppsInList(list);
    ASSERT_TRUE(waitForSizes(items));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !calculation->isCalculating(); }, 5000));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(items[std::size_t(i)]->getSize(), allocated(items[std::size_t(i)]->getPath()));
    int asked = 0;
    for (const FakeEntryPtr &made : list->entries)
        asked += made->containerAsked;
    // A walk from the top every time asks about count * count / 2 times.
    EXPECT_LE(asked, 4 * count) << "over " << list->walks << " walks";
}

TEST_F(SizeCalculationTest, ItemsMeasuredAheadAreReportedAtOnceWhenTheCalculationComesToThem)
{
    auto list = std::make_shared<FakeList>();
    auto a = entry(QStringLiteral("com.acme.ahead"));
    list->entries = {a};
    std::vector<AppDependencyItemPtr> items;
    std::vector<std::uint64_t> expected;
    for (int i = 0; i < 3; ++i) {
        std::uint64_t size = 0;
        // Five files of 700 to 3500 bytes in one subfolder, which gives the 5 files and 1 folder
        // expected of the tree at the end.
        for (int f = 0; f < 5; ++f)
            size += allocated(file(QStringLiteral("Ahead%1/Sub/f%2").arg(i).arg(f), QByteArray(700 * (f + 1), 'a')));
        items.push_back(add(a, path(QStringLiteral("Ahead%1").arg(i)), test::kSupport));
        expected.push_back(size);
    }
    items.push_back(add(a, file(QStringLiteral("ahead.plist"), QByteArray(5000, 'p')), test::kPreferences));
    expected.push_back(allocated(items.back()->getPath()));

    auto calculation = SizeCalculation::make();
    std::vector<DepFileItemPtr> found;
    for (const AppDependencyItemPtr &made : items)
        found.push_back(made->getDepFileItem());
    calculation->measureAhead(found);
    calculation->measureAhead(found); // handed over again: measured once
    // Three folders and one file make four measurements, although the items were handed over
    // twice.
    EXPECT_EQ(calculation->countOfMeasurementsAhead(), items.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calculation->isMeasuringAhead(); }, 10000));
    // Nothing is reported before the calculation comes to the items.
    test::drainMainQueue();
    for (const AppDependencyItemPtr &measured : items) {
        EXPECT_TRUE(measured->isNeedCalculateSize());
        EXPECT_FALSE(measured->getFileItemData()->subItems());
    }

    // Then every size at once, in this very call: no measurement, no folder read.
    const std::uint64_t opensBefore = internal::Directory::openedFolders();
    // No event loop is served between this call and the checks, so the sizes have to be set before
    // it returns.
    calculation->calculateSizeOfAppsInList(list);
    EXPECT_EQ(internal::Directory::openedFolders(), opensBefore);
    EXPECT_EQ(calculation->countOfRunningTasks(), 0u);
    EXPECT_FALSE(calculation->isCalculating());
    // A result is removed from those measured ahead once an item has taken it.
    EXPECT_EQ(calculation->countOfMeasurementsAhead(), 0u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i]->getPath().toStdString());
        EXPECT_EQ(items[i]->getSize(), expected[i]);
    }
    const auto tree = items[0]->getFileItemData()->subItems();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->countOfFiles(), 5);
    EXPECT_EQ(tree->countOfFolders(), 1);
}

TEST_F(SizeCalculationTest, AMeasurementAheadStillUnderWayIsWaitedForAndAfterACancelTheCalculationMeasuresAgain)
{
    // Many folders, so that the calculation reaches the item while its measurement ahead runs.
    for (int d = 0; d < 60; ++d)
        for (int f = 0; f < 3; ++f)
            file(QStringLiteral("Wide/D%1/f%2").arg(d).arg(f), QByteArray(100, 'w'));
    // The 60 folders D0 to D59 and Wide itself. Each is opened once in a single measurement, so
    // the counter rises by 61, and by 122 if the work is done twice.
    const int folders = 61;
    auto list = std::make_shared<FakeList>();
    auto a = entry(QStringLiteral("com.acme.wide"));
    list->entries = {a};
    const AppDependencyItemPtr wide = add(a, path(QStringLiteral("Wide")), test::kSupport);
    // 60 folders with 3 files each make 180 files of equal length.
    const std::uint64_t size = 180u * allocated(path(QStringLiteral("Wide/D0/f0")));

    auto calculation = SizeCalculation::make();
    const std::uint64_t opensBefore = internal::Directory::openedFolders();
    calculation->measureAhead({wide->getDepFileItem()});
    calculation->calculateSizeOfAppsInList(list);
    ASSERT_TRUE(waitForSizes({wide}));
    EXPECT_EQ(wide->getSize(), size);
    EXPECT_EQ(internal::Directory::openedFolders() - opensBefore, std::uint64_t(folders)) << "measured twice";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !calculation->isCalculating() && calculation->countOfMeasurementsAhead() == 0; }, 5000));

    // What was measured ahead is forgotten with everything else at a new scan.
    AppDependencyItemGenerator::GetInstance()->clearCache();
    auto b = entry(QStringLiteral("com.acme.wide.again"));
    list->entries = {b};
    const AppDependencyItemPtr again = add(b, path(QStringLiteral("Wide")), test::kSupport);
    calculation->measureAhead({again->getDepFileItem()});
    // Here the measurement is complete before the cancelling, so a finished result that nobody has
    // taken yet is shown to be dropped too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calculation->isMeasuringAhead(); }, 10000));
    calculation->cancelAllCalculations();
    EXPECT_EQ(calculation->countOfMeasurementsAhead(), 0u);
    const std::uint64_t opensAfterCancel = internal::Directory::openedFolders();
    calculation->calculateSizeOfAppsInList(list);
    ASSERT_TRUE(waitForSizes({again}));
    EXPECT_EQ(again->getSize(), size);
    // The full 61 folders are read again, which proves the size did not come from the discarded
    // result.
    EXPECT_EQ(internal::Directory::openedFolders() - opensAfterCancel, std::uint64_t(folders));
}

TEST_F(SizeCalculationTest, TheSameListsGiveTheSameReportsInTheSameOrderWhetherMeasuredAheadOrNot)
{
    // Generated lists of files and folders of many sizes, some sizes known or cached; each is
    // calculated without measuring ahead, with every item measured ahead first, and with some
    // items handed over ahead just before the calculation starts (some of those measurements
    // finish before the calculation reaches them, some after). The reports must be the same,
    // in the calculation's own order: entry by entry, each entry's groups in their quick-name
    // order, each group's items from the last to the first.
    enum class Ahead { none, allFirst, someRacing };
    // Fixed seeds repeat the same lists with the same standard library, and the trace names the
    // seed of a failing round.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Both bounds are included, so pick(0, 7) == 0 holds for one value in eight.
        const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        // Plain values instead of items, because each run needs new items with unknown sizes built
        // from the same plan.
        struct Planned
        {
            QString path;
            std::int32_t group;
            qint64 knownSize;
            bool cached;
            // Matters only in the racing run, where it selects the items that are handed over
            // early.
            bool ahead;
        };
        std::vector<std::vector<Planned>> plan(std::size_t(pick(2, 5)));
        const std::int32_t groups[] = {test::kSupport, test::kCaches, test::kPreferences, test::kLogs};
        int made = 0;
        for (std::vector<Planned> &items : plan) {
            for (int i = pick(1, 6); i > 0; --i) {
                const QString base = QStringLiteral("Seed%1/i%2").arg(seed).arg(made++);
                if (pick(0, 2) == 0) {
                    file(base, QByteArray(pick(1, 30000), 'f'));
                } else {
                    // Spreads up to 40 files over the subfolders d0 to d2, so file 5 becomes
                    // d2/f5. With no files the folder is created by the call after the loop and
                    // stays empty.
                    for (int f = pick(0, 40); f > 0; --f)
                        file(base + QStringLiteral("/d%1/f%2").arg(f % 3).arg(f), QByteArray(pick(1, 9000), 'd'));
                    folder(base);
                }
                // Braces evaluate their values from left to right, so the picks are drawn in a
                // fixed order. As arguments of an ordinary function call their order would be open
                // and a seed could give different plans.
                items.push_back(Planned{path(base), groups[pick(0, 3)], pick(0, 7) == 0 ? qint64(pick(0, 99999)) : -1,
                                        pick(0, 7) == 0, pick(0, 1) == 0});
            }
        }
        SizeCalculation::CachedSizes cached;
        for (const std::vector<Planned> &items : plan)
            for (const Planned &planned : items)
                if (planned.cached)
                    cached.insert(planned.path, 4242);

        // Builds the lists from the plan, calculates them once and returns the reports and the
        // resulting sizes. The files on disk are shared by all three runs.
        const auto run = [&](Ahead ahead) {
            AppDependencyItemGenerator::GetInstance()->clearCache();
            auto list = std::make_shared<FakeList>();
            std::vector<AppDependencyItemPtr> items;
            std::vector<DepFileItemPtr> handedOver;
            QStringList reports;
            std::vector<std::shared_ptr<ReportRecorder>> recorders;
            for (std::size_t e = 0; e < plan.size(); ++e) {
                auto owner = entry(QStringLiteral("com.acme.seed%1.e%2").arg(seed).arg(e));
                list->entries.push_back(owner);
                for (const Planned &planned : plan[e]) {
                    const AppDependencyItemPtr added = add(owner, planned.path, planned.group, planned.knownSize);
                    recorders.push_back(std::make_shared<ReportRecorder>(&reports, planned.path));
                    // Attached before any measurement starts, so no report can be missed. The
                    // recorders vector keeps the listeners alive until the run ends.
                    added->getFileItemData()->addListener(recorders.back());
                    items.push_back(added);
                    if (ahead == Ahead::allFirst || (ahead == Ahead::someRacing && planned.ahead))
                        handedOver.push_back(added->getDepFileItem());
                }
            }
            // The order the calculation walks the lists in.
            QStringList walkingOrder;
            // Worked out before the calculation starts, since isNeedCalculateSize() turns false as
            // the sizes arrive. Items with a known size are left out because they report nothing,
            // while those with a cached size still do.
            for (const FakeEntryPtr &owner : list->entries) {
                const auto dependencies = owner->getDependencies();
                for (const QString &name : dependencies->getFastNamesOfGroups()) {
                    const AppDependencyGroupPtr group = dependencies->getGroupWithName(name);
                    // The index is signed so that the loop can end at -1: three items are visited
                    // as 2, 1, 0, and an empty group starts at -1 and is skipped.
                    for (std::int64_t index = group->getCountOfItems() - 1; index >= 0; --index)
                        if (group->getItemWithIndex(index)->isNeedCalculateSize())
                            walkingOrder.append(group->getItemWithIndex(index)->getPath());
                }
            }
            auto calculation = SizeCalculation::make();
            calculation->setCachedSizes(cached);
            if (ahead == Ahead::allFirst) {
                calculation->measureAhead(handedOver);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !calculation->isMeasuringAhead(); }, 10000));
            }
            // No wait here, unlike the branch above: the calculation has to cope with some results
            // being ready and others still under way.
            if (ahead == Ahead::someRacing)
                calculation->measureAhead(handedOver);
            calculation->calculateSizeOfAppsInList(list);
            EXPECT_TRUE(waitForSizes(items));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !calculation->isCalculating() && calculation->countOfRunningTasks() == 0; }, 5000));
            EXPECT_EQ(reports, walkingOrder);
            QStringList sizes;
            for (const AppDependencyItemPtr &measured : items) {
                const auto tree = measured->getFileItemData()->subItems();
                // -1 stands for no tree and differs from 0, the count of an empty folder's tree.
                sizes.append(QStringLiteral("%1 %2 %3").arg(measured->getPath()).arg(measured->getSize()).arg(tree ? tree->countOfItems() : -1));
            }
            return std::make_pair(reports, sizes);
        };
        // The run without measuring ahead is the reference for both the reports and the sizes of
        // the other two.
        const auto serial = run(Ahead::none);
        const auto allFirst = run(Ahead::allFirst);
        const auto racing = run(Ahead::someRacing);
        EXPECT_EQ(allFirst.first, serial.first);
        EXPECT_EQ(racing.first, serial.first);
        EXPECT_EQ(allFirst.second, serial.second);
        EXPECT_EQ(racing.second, serial.second);
    }
}

TEST_F(SizeCalculationTest, ResultsFinishedWhileTheMainThreadIsBusyComeInOneMainQueueTask)
{
    auto list = std::make_shared<FakeList>();
    auto a = entry(QStringLiteral("com.acme.busy"));
    list->entries = {a};
    std::vector<AppDependencyItemPtr> items;
    for (int i = 0; i < 4; ++i) {
        folder(QStringLiteral("Busy%1").arg(i));
        for (int f = 0; f < 20; ++f)
            file(QStringLiteral("Busy%1/f%2").arg(i).arg(f));
        items.push_back(add(a, path(QStringLiteral("Busy%1").arg(i)), test::kSupport));
    }
    // Tasks left over from the setup must be gone, or the watcher would count them as tasks of the
    // calculation.
    test::drainMainQueue();

    // Before each main-queue task: how many of the sizes are known.
    class Watcher final : public QObject
    {
    public:
        explicit Watcher(const std::vector<AppDependencyItemPtr> &watched) : m_watched(watched) {}
        // Installed on the application object, so it sees each event before its receiver does and
        // the count is taken before the task runs. The base class result lets the event pass on.
        bool eventFilter(QObject *receiver, QEvent *event) override
        {
            // The receiver is recognised by the class name in its meta-object, namespace included.
            // With another name nothing would be recorded, and the check that knownBefore is not
            // empty would fail.
            if (receiver->inherits("purgo::platform::internal::TaskReceiver"))
                knownBefore.push_back(int(std::count_if(m_watched.begin(), m_watched.end(),
                                                        [](const AppDependencyItemPtr &i) { return !i->isNeedCalculateSize(); })));
            return QObject::eventFilter(receiver, event);
        }
        std::vector<int> knownBefore;

    private:
        // A reference to the test's vector, which therefore has to outlive the watcher and keep
        // its items.
        const std::vector<AppDependencyItemPtr> &m_watched;
    } watcher(items);

    auto calculation = SizeCalculation::make();
    calculation->calculateSizeOfAppsInList(list);
    ASSERT_EQ(calculation->countOfRunningTasks(), 4u);
    // The main thread is busy while the four finish: each tree is set just before its result
    // is handed over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Sleeps instead of serving the event loop, so the results pile up in the main queue. The
    // trees can be watched meanwhile because the measuring threads set them before the main thread
    // takes the result.
    while (std::chrono::steady_clock::now() < deadline
           && !std::all_of(items.begin(), items.end(), [](const AppDependencyItemPtr &i) { return i->getFileItemData()->subItems() != nullptr; }))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Covers the gap between setting the last tree and handing over its result, which can't be
    // observed from here.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QCoreApplication::instance()->installEventFilter(&watcher);
    ASSERT_TRUE(waitForSizes(items));
    QCoreApplication::instance()->removeEventFilter(&watcher);
    ASSERT_FALSE(watcher.knownBefore.empty());
    // Nothing was applied while the main thread was blocked, so no size is known before the first
    // task.
    EXPECT_EQ(watcher.knownBefore[0], 0);
    // One shared task gives 0 and after it only 4, so a single entry is below 4. One task for each
    // result would give 0, 1, 2, 3 and thus four such entries.
    EXPECT_EQ(std::count_if(watcher.knownBefore.begin(), watcher.knownBefore.end(), [](int known) { return known < 4; }), 1)
        << "the finished results took several main-queue tasks";
    for (const AppDependencyItemPtr &measured : items)
        EXPECT_EQ(measured->getSize(), 20u * allocated(measured->getPath() + QStringLiteral("/f0")));
}

} // namespace
} // namespace purgo
