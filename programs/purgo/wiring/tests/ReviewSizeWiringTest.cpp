// The review rows' size requests as wired: a row the review shows is measured ahead of the
// files waiting before it.
#include "programs/purgo/wiring/ReviewSizeWiring.h"

#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "engine/removal-engine/ReviewDisplayItems.h"

#include <QtTest/QTest>

#include <algorithm>

namespace purgo {
namespace {

using test::FakeEntry;
using test::FakeEntryPtr;

// A fixed size-calculation list that hands out its entries in vector order, which is what gives
// the tests a known "waiting before" position. The first test puts slow folders at the front,
// wires the requests, lets two review rows ask for their sizes and compares what is measured
// first. The second checks that the wiring leaves requests alone when some are already installed.
class EntriesList final : public SizeCalculationList
{
public:
    void iterateAllItemsWithAction(const std::function<void(const AppsContainerPtr &, bool *)> &action) const override
    {
        // One flag serves the whole walk. The action may set it through the pointer, and the walk
        // then ends before the next entry; an empty list never calls the action.
        bool stop = false;
        for (const FakeEntryPtr &entry : entries) {
            action(entry, &stop);
            if (stop)
                return;
        }
    }
    std::vector<FakeEntryPtr> entries;
};

class ReviewSizeWiringTest : public test::ModelFixture
{
protected:
    void TearDown() override
    {
        // The installed requests are process-wide, so an empty set is put back; otherwise the next
        // test would start with this one's callbacks.
        RemoveDisplaySizeRequests::install({});
        test::ModelFixture::TearDown();
    }
    FakeEntryPtr entry(const QString &bundleId)
    {
        FakeEntryPtr made = FakeEntry::make(bundleId);
        made->container->sizeFromList = true;
        return made;
    }
    // Draining the main queue lets work posted by the addition run before the caller goes on, so
    // the item is settled in its container when a test uses it.
    AppDependencyItemPtr add(const FakeEntryPtr &owner, const QString &itemPath, std::int32_t group)
    {
        AppDependencyItemPtr made = item(itemPath, group);
        owner->container->addAppDependencyItem(made);
        test::drainMainQueue();
        return made;
    }
    /// Twelve folders of 300 files that wait ahead of the review's items in the list.
    std::vector<AppDependencyItemPtr> addSlowFolders(const FakeEntryPtr &owner)
    {
        std::vector<AppDependencyItemPtr> items;
        for (int i = 0; i < 12; ++i) {
            folder(QStringLiteral("Slow%1").arg(i));
            for (int f = 0; f < 300; ++f)
                file(QStringLiteral("Slow%1/f%2").arg(i).arg(f));
            items.push_back(add(owner, path(QStringLiteral("Slow%1").arg(i)), test::kSupport));
        }
        return items;
    }
    // Counts the items whose size is still wanted: 12 right after the folders are added if none is
    // measured yet, 0 once all are done.
    static qsizetype unsized(const std::vector<AppDependencyItemPtr> &items)
    {
        return std::count_if(items.begin(), items.end(), [](const AppDependencyItemPtr &i) { return i->isNeedCalculateSize(); });
    }
};

TEST_F(ReviewSizeWiringTest, ReviewRowsAreMeasuredAheadOfTheOthers)
{
    auto list = std::make_shared<EntriesList>();
    const FakeEntryPtr slow = entry(QStringLiteral("com.acme.slow"));
    const FakeEntryPtr reviewed = entry(QStringLiteral("com.acme.reviewed"));
    const FakeEntryPtr single = entry(QStringLiteral("com.acme.single"));
    // The order matters: the slow folders come first, so the other two entries can only finish
    // early if their rows' requests move them forward.
    list->entries = {slow, reviewed, single};
    const std::vector<AppDependencyItemPtr> slowItems = addSlowFolders(slow);
    const AppDependencyItemPtr appFile = add(reviewed, file(QStringLiteral("reviewed"), QByteArray(2000, 'r')), test::kCaches);
    const AppDependencyItemPtr singleFile = add(single, file(QStringLiteral("single"), QByteArray(3000, 's')), test::kLogs);

    wireReviewSizeRequests();
    const RemoveDisplaySizeRequests installed = RemoveDisplaySizeRequests::installed();
    ASSERT_TRUE(installed.calculateWithHighPrioritySizeOfAppItem);
    ASSERT_TRUE(installed.calculateWithHighPrioritySizeOfAppDependencyItem);

    // The review of an application row and a related-file row, as the removal model asks.
    const auto appRow =
        RemoveDisplayAppItemFactory{AppsContainerDisplaySource::make(reviewed), std::nullopt, RemoveDisplayAppItemRemoveType::Whole}
            .buildItem();
    // This row stands for a single related file, while the row above stands for a whole
    // application, so the two together exercise both installed requests.
    const auto fileRow = ReviewDisplayItem::create<RemoveDisplayAppDependencyItem>(AppDependencyDisplaySource::make(singleFile));
    const std::shared_ptr<SizeCalculation> sizes = SizeCalculation::GetInstance();
    // The list is handed over first, old priorities are cleared next, and only then do the rows
    // ask, so their requests are the ones in force. Starting comes last, with both already made.
    sizes->calculateSizeOfAppsInList(list);
    sizes->clearPriorityItems();
    appRow->calculateSizeWithSizeCalculation();
    fileRow->calculateSizeWithSizeCalculation();
    sizes->startCalculate();

    // Both review items must be done before the folders are counted, because the count below is a
    // snapshot of how far the rest has got at that moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appFile->isNeedCalculateSize() && !singleFile->isNeedCalculateSize(); }, 10000));
    // At most four at once: in list order the review items would start after at least eight of
    // the twelve folders listed before them were done; put first, they end before half are.
    EXPECT_GE(unsized(slowItems), 6) << "the review's rows were not put first";
    // The folders put back in the queue must still be measured in the end; priority delays them
    // but does not drop them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return unsized(slowItems) == 0; }, 20000));
    sizes->cancelAllCalculations();
}

TEST_F(ReviewSizeWiringTest, RequestsSetBeforeAreKept)
{
    int asked = 0;
    RemoveDisplaySizeRequests requests;
    // Only one of the two requests is set, so the set is partly filled when the wiring runs. The
    // callback counts in a local, which is still alive for the call made below.
    requests.calculateWithHighPrioritySizeOfAppDependencyItem = [&asked](const AppDependencyItemInterfacePtr &) { ++asked; };
    RemoveDisplaySizeRequests::install(requests);

    wireReviewSizeRequests();

    const FakeEntryPtr owner = entry(QStringLiteral("com.acme.kept"));
    const AppDependencyItemPtr dependency = add(owner, file(QStringLiteral("kept")), test::kCaches);
    ReviewDisplayItem::create<RemoveDisplayAppDependencyItem>(AppDependencyDisplaySource::make(dependency))
        ->calculateSizeWithSizeCalculation();
    EXPECT_EQ(asked, 1);
    // The request left empty stays empty: the wiring does not fill gaps in a set that is already
    // in use.
    EXPECT_FALSE(RemoveDisplaySizeRequests::installed().calculateWithHighPrioritySizeOfAppItem);
}

} // namespace
} // namespace purgo
