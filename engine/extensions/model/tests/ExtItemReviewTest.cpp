/*
 * Follows extension items from measuring and dependency lookup to the rows and records used when
 * they are removed, and checks the browser group, group texts and preference pane handling along
 * the way. Sizes arrive only when a test delivers them, so totals can be checked at each
 * intermediate stage. Services such as the dependency source and the browser scanner factory are
 * replaced through static setters, and the lambdas capture test locals by reference so that a test
 * can change the answer between calls. Two small helpers stand in for the review's row sink and
 * for a scanner.
 */
#include "engine/extensions/model/BrowserPluginsExtGroup.h"
#include "engine/extensions/model/ExtDependencySource.h"
#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/model/tests/ExtModelFixture.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-review/GroupedExtensionItem.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace purgo::extensions {
namespace {

class ExtItemReviewTest : public test::ExtModelFixture
{
};

/// Collects the rows an item hands to a review.
class RecordingSink final : public ReviewDisplayItemSink
{
public:
    void addReviewDisplayItem(const std::shared_ptr<ReviewDisplayItem> &item) override { rows.push_back(item); }
    std::vector<std::shared_ptr<ReviewDisplayItem>> rows;
};

/// A scanner that delivers fixed items and completes.
class FixedScanner final : public ExtScanner
{
public:
    explicit FixedScanner(std::vector<GenericExtItemPtr> items) : m_items(std::move(items)) {}
    // Runs entirely inside the call: the items go to the group first and the completion follows,
    // so a test can check results right after a refresh. An empty completion is skipped, since
    // calling an empty std::function throws.
    void startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion) override
    {
        for (const auto &item : m_items)
            delegate->addItemFromScanner(item, this);
        if (completion)
            completion();
    }

private:
    std::vector<GenericExtItemPtr> m_items;
};

TEST_F(ExtItemReviewTest, SizesComeFromTheCalculatorAndTheTotalFollowsTheDependencies)
{
    auto group = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
    const QString path = m_dir.filePath(QStringLiteral("items/W.wdgt"));
    purgo::test::writeFile(path, "x");
    auto item = std::make_shared<WidgetExtItem>(group);
    item->initWithContentPath(true, path);
    // Creating the item only queues the measurement; no size is known until deliverSize hands one
    // over.
    EXPECT_FALSE(item->fileSizeCalculated());
    ASSERT_TRUE(deliverSize(path, 100)) << "creation queues the measurement of the item's file";
    EXPECT_EQ(item->totalSize(), 100);
    EXPECT_TRUE(item->totalSizeCalculated());

    const auto dep20 = depFile(QStringLiteral("support"));
    const auto dep30 = depFile(QStringLiteral("cache"));
    const auto missing = DepFileItem::make(FileItem::createTreeForPath(m_dir.filePath(QStringLiteral("gone")), nullptr), 0);
    int asked = 0;
    // Captured by reference below, so assigning a new value later changes what the source returns.
    // An empty optional stands for "no answer", which is different from a list.
    std::optional<std::vector<DepFileItemPtr>> answer = std::vector<DepFileItemPtr>{dep20, dep30, missing};
    ExtModelServices::setDependencySource([&](const GenericExtItem &) {
        ++asked;
        return answer;
    });
    // The item must be in the group before the update, because the group asks the source about the
    // items it holds; one item gives one question.
    group->addItem(item);
    group->updateDependenciesWithCompletion({});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(item->countOfDepItems(), 2) << "a file that does not exist is not added";
    // Two dependencies make 0 and 1 the valid indexes; 2 and -1 lie just outside on either side
    // and give null.
    EXPECT_EQ(item->depItemAtIndex(2), nullptr);
    EXPECT_EQ(item->depItemAtIndex(-1), nullptr);
    ASSERT_TRUE(deliverSize(dep20->getPath(), 20));
    // The own 100 plus the delivered 20 make 120. The total is already usable but still marked
    // incomplete, because the 30 of the second file is outstanding.
    EXPECT_EQ(item->totalSize(), 120);
    EXPECT_FALSE(item->totalSizeCalculated());
    ASSERT_TRUE(deliverSize(dep30->getPath(), 30));
    EXPECT_EQ(item->totalSize(), 150);
    EXPECT_EQ(group->totalSize(), 150);

    // The engine not ready: the item keeps what it has.
    answer = std::nullopt;
    group->updateDependenciesWithCompletion({});
    EXPECT_EQ(item->countOfDepItems(), 2);

    // A dependency file deleted: dropped at the next check, the total follows.
    ASSERT_TRUE(QFile::remove(dep30->getPath()));
    item->checkRemovedItems();
    EXPECT_EQ(item->countOfDepItems(), 1);
    // 150 less the dropped 30 gives 120, with no new size delivered, and the group's total follows
    // the item's.
    EXPECT_EQ(item->totalSize(), 120);
    EXPECT_EQ(group->totalSize(), 120);
}

TEST_F(ExtItemReviewTest, OneRowOrAGroupedRowForTheReview)
{
    auto group = GenericExtGroup::create(ExtGroupScreenSavers, std::nullopt);
    const QString path = m_dir.filePath(QStringLiteral("items/S.saver"));
    purgo::test::writeFile(path, "x");
    auto item = std::make_shared<ScreenSaverExtItem>(group);
    item->initWithContentPath(true, path);

    RecordingSink alone;
    item->addRepresentationToRemoveDisplayInfo(alone);
    ASSERT_EQ(alone.rows.size(), 1u);
    const auto own = std::dynamic_pointer_cast<RemoveDisplayFileItem>(alone.rows.front());
    ASSERT_NE(own, nullptr);
    // The row holds no copy of the item: its delegate is the item itself, seen through its
    // delegate base class.
    EXPECT_EQ(own->delegate().get(), static_cast<RemoveDisplayFileItemDelegate *>(item.get()));
    EXPECT_EQ(item->removeDisplayItemType(), 2);
    EXPECT_EQ(item->removeDisplayPath(), path);
    EXPECT_EQ(item->deepCount(), own->calculateCountOfUnifiedRemoveItems());

    const auto dep = depFile(QStringLiteral("prefs.plist"));
    // One dependency is enough to switch the item from a plain file row to a grouped row.
    ASSERT_TRUE(item->addDepItem(dep));
    RecordingSink grouped;
    item->addRepresentationToRemoveDisplayInfo(grouped);
    // The sink still receives a single row; the dependency and the item's own file are its two
    // children.
    ASSERT_EQ(grouped.rows.size(), 1u);
    const auto row = std::dynamic_pointer_cast<RemoveDisplayGroupedExtensionItem>(grouped.rows.front());
    ASSERT_NE(row, nullptr);
    const auto children = row->subItems();
    ASSERT_TRUE(children.has_value());
    ASSERT_EQ(children->size(), 2);
    const auto first = std::dynamic_pointer_cast<RemoveDisplayFileItem>(children->at(0));
    const auto last = std::dynamic_pointer_cast<RemoveDisplayFileItem>(children->at(1));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->delegate()->removeDisplayPath(), dep->getPath()) << "dependency rows first";
    EXPECT_EQ(last->delegate()->removeDisplayPath(), path) << "the item's own row last";
    // The one dependency file adds 1 to the count the item had alone.
    EXPECT_EQ(item->deepCount(), 1 + own->calculateCountOfUnifiedRemoveItems());
    // The history files the item's row and its files' rows under the item's own identity.
    const QString logGroup = item->removeLogGroupIdentifier();
    // The prefix has four characters, so a length above 4 proves that an identity follows it.
    EXPECT_TRUE(logGroup.startsWith(QLatin1String("ext:")) && logGroup.size() > 4) << logGroup.toStdString();
    EXPECT_EQ(first->delegate()->removeLogGroupIdentifier(), logGroup);
    EXPECT_EQ(last->delegate()->removeLogGroupIdentifier(), logGroup);

    // An item without a file of its own gives no row.
    auto bare = std::make_shared<GenericExtItem>(group);
    RecordingSink none;
    bare->addRepresentationToRemoveDisplayInfo(none);
    EXPECT_TRUE(none.rows.empty());
    // The null result is not passed to the sink, so the list above is empty instead of holding one
    // null entry.
    EXPECT_EQ(bare->buildReviewDisplayItem(), nullptr);
}

TEST_F(ExtItemReviewTest, RemovalRecordsByKind)
{
    const QString path = m_dir.filePath(QStringLiteral("items/Thing"));
    purgo::test::writeFile(path, "x");
    // One case of the table: make builds the concrete item class for a group, and an empty
    // recordType means that no removal record is expected.
    struct Row
    {
        const char *name;
        ExtGroupType type;
        std::function<GenericExtItemPtr(const GenericExtGroupPtr &)> make;
        std::optional<std::int32_t> recordType;
    };
    // The item's class decides the record, not the type of its group: a widget item in a widgets
    // group gives type 7, while a plain item in the same kind of group gives none.
    const Row rows[] = {
        {"plug-in", ExtGroupInternetPlugins, [](const auto &g) { return std::make_shared<InternetPluginExtItem>(g); }, 6},
        {"widget", ExtGroupWidgets, [](const auto &g) { return std::make_shared<WidgetExtItem>(g); }, 7},
        {"screen saver", ExtGroupScreenSavers, [](const auto &g) { return std::make_shared<ScreenSaverExtItem>(g); }, 4},
        {"preference pane", ExtGroupPreferencePanes, [](const auto &g) { return std::make_shared<PreferencePanesExtItem>(g); }, 5},
        {"plain item", ExtGroupWidgets, [](const auto &g) { return std::make_shared<GenericExtItem>(g); }, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto group = GenericExtGroup::create(row.type, std::nullopt);
        auto item = row.make(group);
        item->initWithContentPath(true, path);
        item->setBundleID(QStringLiteral("com.example.thing"));
        const auto record = item->generateRemoveDataForSending();
        // Compares presence first and stops on a mismatch, so both optionals hold a value when
        // they are dereferenced below.
        ASSERT_EQ(record.has_value(), row.recordType.has_value());
        if (!record)
            continue;
        EXPECT_EQ(record->type(), *row.recordType);
        // No name is set in the test; "Thing" is the last component of the content path.
        EXPECT_EQ(record->name(), QStringLiteral("Thing"));
        EXPECT_EQ(record->bundleId(), QStringLiteral("com.example.thing"));
        EXPECT_EQ(record->sourceKey(), RemovedItemDataCollected::GenerateSourceKeyUsingObject(item.get()));
    }
    auto installs = GenericExtGroup::create(ExtGroupInstallations, std::nullopt);
    // An installation item gives no record even though its file exists.
    EXPECT_FALSE(InstallationExtItem::make(installs, path)->generateRemoveDataForSending());
    auto panes = GenericExtGroup::create(ExtGroupPreferencePanes, std::nullopt);
    auto pane = std::make_shared<PreferencePanesExtItem>(panes);
    // Holds for a pane that has no content path yet, so the answer does not depend on a loaded
    // file.
    EXPECT_EQ(pane->manageInSystemPreferencesMode(), 2);
    EXPECT_TRUE(pane->shouldManageInSystemPreferences());
}

TEST_F(ExtItemReviewTest, BrowserGroupScannerFactoryTotalsAndAccess)
{
    // Created before a factory is installed, so this group has no scanner to run.
    auto empty = GenericExtGroup::create<BrowserPluginsExtGroup>();
    bool done = false;
    empty->refreshWithCompletion([&] { done = true; });
    EXPECT_TRUE(done) << "without the browsers' scanner the refresh completes at once, empty";
    EXPECT_EQ(empty->countOfItems(), 0);
    EXPECT_TRUE(empty->needsFullDiskAccess());
    EXPECT_FALSE(GenericExtGroup::create(ExtGroupWidgets, std::nullopt)->needsFullDiskAccess());

    std::vector<GenericExtItemPtr> found;
    std::shared_ptr<BrowserPluginsExtGroup> madeFor;
    // Must be installed before the next group is created, because creation already calls it. The
    // scanner receives a copy of the list as it stands at that moment.
    ExtModelServices::setBrowserScannerFactory([&](const std::shared_ptr<BrowserPluginsExtGroup> &group) {
        madeFor = group;
        return std::make_shared<FixedScanner>(found);
    });
    auto group = GenericExtGroup::create<BrowserPluginsExtGroup>();
    EXPECT_EQ(madeFor, group) << "each clearing asks the factory for a scanner of the group";
    // The items need the group as their parent, so the list can only be filled after creation. The
    // scanner made during creation copied an empty list; finding two items below shows that the
    // refresh asked the factory again.
    found = {item(group, QStringLiteral("a"), 10), item(group, QStringLiteral("b"), 0)};
    int dependencyUpdates = 0;
    ExtModelServices::setDependencySource([&](const GenericExtItem &) {
        ++dependencyUpdates;
        return std::nullopt;
    });
    done = false;
    group->refreshWithCompletion([&] { done = true; });
    ASSERT_TRUE(done);
    EXPECT_EQ(group->countOfItems(), 2);
    EXPECT_EQ(dependencyUpdates, 0) << "browser extensions have no dependency update";
    EXPECT_EQ(group->totalSize(), 10);
    // A size of 0 counts as measured, so 10 and 0 give a complete total of 10.
    EXPECT_TRUE(group->totalSizeCalculated());

    const QString path = m_dir.filePath(QStringLiteral("items/c"));
    purgo::test::writeFile(path, "x");
    auto unmeasured = std::make_shared<GenericExtItem>(group);
    unmeasured->initWithContentPath(true, path);
    group->addItem(unmeasured);
    // One unmeasured item makes the total incomplete but leaves its value at 10; delivering 5 then
    // completes it at 15.
    EXPECT_FALSE(group->totalSizeCalculated());
    EXPECT_EQ(group->totalSize(), 10);
    ASSERT_TRUE(deliverSize(path, 5));
    EXPECT_TRUE(group->totalSizeCalculated());
    EXPECT_EQ(group->totalSize(), 15);
    EXPECT_TRUE(group->sortedItemsUsingSort(ExtSortKind)) << "browser extensions sort by kind";
    group->setSortMixesKinds(true);
    EXPECT_TRUE(group->sortMixesKinds());
}

TEST_F(ExtItemReviewTest, GroupTextsAndIcons)
{
    auto widgets = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
    EXPECT_EQ(widgets->localizedName(), QStringLiteral("Widgets"));
    widgets->addItem(item(widgets, QStringLiteral("a")));
    widgets->addItem(item(widgets, QStringLiteral("b"), 10, false));
    // Two items were added, and only the digit is looked for, so the wording around it may change.
    EXPECT_TRUE(widgets->details().contains(QLatin1Char('2'))) << widgets->details().toStdString();
    EXPECT_FALSE(widgets->groupDescription().isEmpty());
    // The description has the application's short name inserted into it.
    EXPECT_TRUE(widgets->groupDescription().contains(ExtGroupConstData::appShortName()));
    EXPECT_EQ(GenericExtGroup::create(ExtGroupInstallations, std::nullopt)->localizedName(), QStringLiteral("Installation Files"));
    EXPECT_TRUE(widgets->icon().isEmpty()) << "no image without the application's resources";
}

} // namespace
} // namespace purgo::extensions

namespace purgo::extensions {
namespace {

TEST_F(ExtItemReviewTest, ManagedHereCompletesAtOnce)
{
    auto group = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
    auto widget = item(group, QStringLiteral("w"));
    EXPECT_FALSE(widget->shouldManageInSystemPreferences());
    int completions = 0;
    widget->manageInSystemPreferencesUsingWindowForDialogue(nullptr, [&] { ++completions; });
    // The completion runs exactly once, before the call returns, and no dialogue window is needed
    // for an item that is not managed in System Preferences.
    EXPECT_EQ(completions, 1);
}

} // namespace
} // namespace purgo::extensions

namespace purgo::extensions {
namespace {

TEST_F(ExtItemReviewTest, TheSeparationEngineNotReadyKeepsTheDependencyItems)
{
    auto group = GenericExtGroup::create(ExtGroupPreferencePanes, std::nullopt);
    auto pane = item(group, QStringLiteral("Pane.prefPane"));
    pane->setBundleID(QStringLiteral("com.example.pane"));
    // A precondition of the test: with a usable engine the checks below would no longer cover the
    // case of a missing answer.
    ASSERT_FALSE(DependenciesTreeSeparator::GetInstance()->isCanBeUsed());
    EXPECT_FALSE(separatedDependencyFiles(*pane)) << "nothing: the item keeps what it has";
    ASSERT_TRUE(pane->addDepItem(depFile(QStringLiteral("pane.plist"))));
    ExtModelServices::setDependencySource({}); // the engine's answer
    // With the source cleared, the update gets no list at all, and the dependency added by hand
    // must survive it.
    pane->updateDepItems();
    EXPECT_EQ(pane->countOfDepItems(), 1);
}

} // namespace
} // namespace purgo::extensions
