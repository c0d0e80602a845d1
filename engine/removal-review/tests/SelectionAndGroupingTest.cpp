// The selection manager and its collector, the groupings, the offer of a notification and the
// panel's data sources, over applications of the test's own list manager.
#include "engine/removal-review/GroupedExtensionItem.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/removal-review/RemoveFromNotification.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/ReviewDataSources.h"
#include "engine/removal-review/ReviewServices.h"
#include "engine/removal-review/SelectedFilesGroups.h"
#include "engine/removal-review/TrashCollector.h"
#include "engine/removal-review/TrashManager.h"

#include "engine/apps-list/AppsList.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/files/SimpleFileTree.h"
#include "platform/UserDefaults.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "engine/removal-protocols/tests/PlainFileRowSource.h"
#include "engine/removal-review/tests/ReviewTestSupport.h"
#include "engine/updates-core/ApplicationUpdate.h"

#include <QtCore/QFile>

#include <functional>

namespace purgo::test {
namespace {

/// An extension of the extensions screen: its row is a grouped row over its files' rows.
class FakeExtension final : public GenericExtItem, public RemoveDisplayFileItemDelegate, public std::enable_shared_from_this<FakeExtension>
{
public:
    FakeExtension(QString name, QStringList files) : m_name(std::move(name)), m_files(std::move(files)) {}
    QString name() const override { return m_name; }
    QString buildIcon() const override { return QStringLiteral("/icons/ext.png"); }
    qint64 totalSize() const override { return size; }
    bool totalSizeCalculated() const override { return sized; }
    qint64 deepCount() const override { return 2; }
    void addRepresentationToRemoveDisplayInfo(ReviewDisplayItemSink &sink) override
    {
        QList<ReviewDisplayItemPtr> rows;
        for (const QString &file : std::as_const(m_files))
            rows.append(ReviewDisplayItem::create<RemoveDisplayFileItem>(std::make_shared<test::PlainFileRowSource>(file)));
        sink.addReviewDisplayItem(ReviewDisplayItem::create<RemoveDisplayGroupedExtensionItem>(shared_from_this(), rows));
    }
    // As the delegate of its own row (not used here).
    std::int32_t removeDisplayItemType() const override { return 2; }
    QString removeDisplayIcon() const override { return {}; }
    QString removeDisplayName() const override { return m_name; }
    QString removeDisplayPath() const override { return {}; }
    qint64 removeDisplayFileSize() const override { return 0; }
    bool isRemoveDisplayFileSizeCalculated() const override { return true; }
    bool removeDisplayCheckIsActuallyRemoved() const override { return false; }
    void onRemoveDisplayFileItemRemoved() override {}
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override { return std::nullopt; }

    qint64 size = 500;
    bool sized = true;

private:
    QString m_name;
    QStringList m_files;
};

class FakeExtManager final : public ExtManager
{
public:
    QList<GenericExtItemPtr> buildRemoveList() const override { return chosen; }
    QList<GenericExtItemPtr> chosen;
};

/// Records what a grouping hands the review list.
class RecordingContainer final : public ReviewDisplayItemsContainer
{
public:
    void addFileGroupWithName(const std::optional<QString> &name, const QList<ReviewDisplayItemPtr> &items) override
    {
        if (name && !items.isEmpty())
            groups.append(*name + QStringLiteral(":") + QString::number(items.size()));
    }
    void addFileGroupItems(const QList<ReviewDisplayItemPtr> &items) override { groups.append(QStringLiteral("untitled:%1").arg(items.size())); }
    QStringList groups;
};

class SelectionAndGroupingTest : public ReviewFixture
{
protected:
    void SetUp() override
    {
        ReviewFixture::SetUp();
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.review-selection-test"));
        TrashManager::setShared(nullptr);
        extManager = std::make_shared<FakeExtManager>();
        ExtManager::setShared(extManager);
        prefs = file(QStringLiteral("Prefs/tool.plist"));
        caches = file(QStringLiteral("Caches/tool"));
        remains = file(QStringLiteral("Support/gone"));
        tool = addApp(QStringLiteral("com.example.tool"), {{prefs, kPreferences}, {caches, kCaches}});
        gone = addApp(QStringLiteral("com.example.gone"), {{remains, kSupport}}, true);
    }
    void TearDown() override
    {
        ExtManager::setShared(nullptr);
        ReviewServices::setUpdateItemsSource({});
        ReviewServices::setApplicationsUpdaterFactory({});
        TrashManager::setShared(nullptr);
        platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), QVariant());
        platform::UserDefaults::setStandardSuiteName(QString());
        ReviewFixture::TearDown();
    }

    std::shared_ptr<FakeExtManager> extManager;
    QString prefs, caches, remains;
    AppsContainerPtr tool, gone;
};

TEST_F(SelectionAndGroupingTest, SummariesPerScreen)
{
    const auto manager = TrashManager::sharedInstance();
    dependency(prefs)->setSelection(true);
    dependency(remains)->setSelection(true);
    drainMainQueue();
    // Before any mark nothing is counted.
    EXPECT_EQ(manager->countOfSelectedItems(), 0);
    EXPECT_TRUE(manager->isAllSizeKnown());

    auto extension = std::make_shared<FakeExtension>(QStringLiteral("Helper"), QStringList{});
    extension->sized = false;
    extManager->chosen = {extension};
    auto update = ApplicationUpdate::make({.path = QStringLiteral("/Applications/Tool.app"), .bundleID = QStringLiteral("com.example.tool"),
                                           .updateSize = 700, .canBeUpdated = true});
    auto unselected = ApplicationUpdate::make({.path = QStringLiteral("/Applications/B.app"), .bundleID = QStringLiteral("b"), .updateSize = 5});
    update->setWithSelected(true);
    ReviewServices::setUpdateItemsSource([=] { return QList<std::shared_ptr<UpdaterItem>>{update, unselected}; });
    manager->markAsChanged();

    struct Row
    {
        const char *name;
        std::uint32_t state;
        bool expert;
        std::optional<std::pair<std::int64_t, std::int64_t>> countAndSize;
    };
    manager->setApplicationToUninstall(tool);
    const std::vector<Row> rows = {
        {"applications, expert mode", ScreenStateApplications, true, std::make_pair<std::int64_t, std::int64_t>(1, 10)},
        {"applications, one application", ScreenStateApplications, false, std::make_pair<std::int64_t, std::int64_t>(1, 20)},
        {"remains", ScreenStateRemains, false, std::make_pair<std::int64_t, std::int64_t>(1, 10)},
        {"extensions, size unknown", ScreenStateExtensions, false, std::make_pair<std::int64_t, std::int64_t>(2, 0)},
        {"startup programs", ScreenStateStartupItems, false, std::nullopt},
        {"updates", ScreenStateUpdater, false, std::make_pair<std::int64_t, std::int64_t>(1, 700)},
        {"advertisement", ScreenStateAdvertisement, false, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), row.expert);
        const auto info = manager->selectionInfoForScreenState(row.state);
        ASSERT_EQ(info.has_value(), row.countAndSize.has_value());
        if (info) {
            EXPECT_EQ(info->count, row.countAndSize->first);
            EXPECT_EQ(info->size, row.countAndSize->second);
        }
    }
    EXPECT_TRUE(manager->updates().isUpdates);
    EXPECT_FALSE(manager->isAllSizeKnown()) << "the extension's size is still unknown";
    EXPECT_EQ(manager->countOfSelectedItems(), 5);
    EXPECT_EQ(manager->totalSize(), 720);

    tool.reset();
    m_manager->getList()->removeAllAppsFromModel();
    drainMainQueue();
    platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), false);
    EXPECT_FALSE(manager->selectionInfoForScreenState(ScreenStateApplications)) << "the chosen application is gone";
}

TEST_F(SelectionAndGroupingTest, RequestsOfTheScreens)
{
    const auto manager = TrashManager::sharedInstance();
    EXPECT_FALSE(manager->buildCurrentSelectionReviewRequestForScreenState(ScreenStateStartupItems));
    EXPECT_FALSE(manager->buildCurrentSelectionReviewRequestForScreenState(ScreenStateUpdater));
    const auto remainsRequest = manager->buildCurrentSelectionReviewRequestForScreenState(ScreenStateRemains);
    ASSERT_TRUE(remainsRequest);
    EXPECT_EQ(remainsRequest->mode, ReviewRequestModeLeftovers);
    EXPECT_FALSE(remainsRequest->ignoringSelection);

    // Everything of the tool selected, the remains partly: mode 2 brings the remains only,
    // plus the request's folders.
    dependency(prefs)->setSelection(true);
    dependency(caches)->setSelection(true);
    dependency(remains)->setSelection(true);
    const QString moreRemains = file(QStringLiteral("Support/gone-more"));
    gone->dependenciesContainer()->addAppDependencyItem(item(moreRemains, kSupport, 3));
    drainMainQueue();
    remainsRequest->removePaths.append(path(QStringLiteral("Support")));
    const auto info = RemoverDisplayInfo::make();
    manager->fillRemoverDisplayInfo(*info, remainsRequest.get());
    ASSERT_EQ(info->items().size(), 1);
    const auto row = std::dynamic_pointer_cast<RemoveDisplayAppItem>(info->items().first());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->removeType(), RemoveDisplayAppItemRemoveType::Partial);
    EXPECT_EQ(row->cachedRemoveList().size(), 1);
    EXPECT_TRUE(info->emptyFolderPaths().contains(path(QStringLiteral("Support"))));

    const auto all = RemoverDisplayInfo::make();
    extManager->chosen = {std::make_shared<FakeExtension>(QStringLiteral("Helper"), QStringList{path(QStringLiteral("ext/a"))})};
    manager->fillRemoverDisplayInfo(*all, manager->buildCurrentSelectionReviewRequest(ReviewRequestModeAll).get());
    ASSERT_EQ(all->items().size(), 3) << "the tool whole, the remains partly, the extension";
    EXPECT_EQ(std::dynamic_pointer_cast<RemoveDisplayAppItem>(all->items()[0])->removeType(), RemoveDisplayAppItemRemoveType::Whole);

    // Nothing selected: no row.
    dependency(prefs)->setSelection(false);
    dependency(caches)->setSelection(false);
    drainMainQueue();
    const auto none = RemoverDisplayInfo::make();
    manager->fillRemoverDisplayInfo(*none, manager->buildCurrentSelectionReviewRequest(ReviewRequestModeApplications).get());
    EXPECT_TRUE(none->items().isEmpty());
}

TEST_F(SelectionAndGroupingTest, CustomSelectionsOfAllFilesUninstall)
{
    for (const bool everyFile : {true, false}) {
        SCOPED_TRACE(everyFile ? "every file" : "one file fewer");
        ReviewRequest request;
        request.ignoringSelection = true;
        QList<std::shared_ptr<AppDependencyItem>> chosen{dependency(prefs)};
        if (everyFile)
            chosen.append(dependency(caches));
        request.addCustomSelection(std::make_shared<ReviewRequestCustomSelection>(tool, chosen));
        const auto info = RemoverDisplayInfo::make();
        TrashCollector::addReviewDisplayItemsToInfo(*info, &request);
        ASSERT_EQ(info->items().size(), 1);
        EXPECT_EQ(std::dynamic_pointer_cast<RemoveDisplayAppItem>(info->items().first())->removeType(),
                  everyFile ? RemoveDisplayAppItemRemoveType::Whole : RemoveDisplayAppItemRemoveType::Partial);
    }
    const auto nothing = RemoverDisplayInfo::make();
    TrashCollector::addReviewDisplayItemsToInfo(*nothing, nullptr);
    EXPECT_TRUE(nothing->items().isEmpty());
}

TEST_F(SelectionAndGroupingTest, FilesOfUncertainOwnershipGoOnlyWhereTheUserTickedThem)
{
    // Beside its own files, a file of the installed tool and one of the remains that may be
    // another product's: no request removes them, no figure counts them, until the user ticks
    // them; leaving Expert Mode, which alone shows them, unticks them.
    constexpr std::int32_t kUncertain = AppDependencyGroupName::Uncertain;
    const QString vendor = file(QStringLiteral("Support/Vendor"));
    const QString profile = file(QStringLiteral("Support/gone-profile"));
    tool->dependenciesContainer()->addAppDependencyItem(item(vendor, kUncertain, 1000));
    gone->dependenciesContainer()->addAppDependencyItem(item(profile, kUncertain, 1000));
    drainMainQueue();
    tool->dependenciesContainer()->performCompleteRemoveSelection();
    gone->dependenciesContainer()->performCompleteRemoveSelection();
    drainMainQueue();
    const auto manager = TrashManager::sharedInstance();

    // The files of the review's rows, and whether the first row uninstalls its application.
    struct Review
    {
        QStringList files;
        bool whole = false;
    };
    const auto review = [&](const ReviewRequestPtr &request) {
        const auto info = RemoverDisplayInfo::make();
        manager->fillRemoverDisplayInfo(*info, request.get());
        Review out;
        for (const ReviewDisplayItemPtr &row : info->items()) {
            const auto app = std::dynamic_pointer_cast<RemoveDisplayAppItem>(row);
            if (!app)
                continue;
            out.whole = out.whole || app->removeType() == RemoveDisplayAppItemRemoveType::Whole;
            for (const AppDependencyItemInterfacePtr &dependency : app->cachedRemoveList())
                out.files.append(dependency->getPath());
        }
        out.files.sort();
        return out;
    };
    struct Case
    {
        const char *name;
        std::function<ReviewRequestPtr()> request;
        QStringList unticked;
        QStringList ticked;
        bool whole;
    };
    const std::vector<Case> cases = {
        {"the uninstall outside Expert Mode", [&] { return ReviewRequest::buildFor(tool, false); }, {caches, prefs}, {caches, prefs}, true},
        {"the uninstall that keeps shared files", [&] { return ReviewRequest::buildFor(tool, true); }, {caches, prefs}, {caches, prefs}, true},
        {"the applications ticked in Expert Mode",
         [&] { return manager->buildCurrentSelectionReviewRequest(ReviewRequestModeApplications); },
         {caches, prefs},
         {caches, prefs, vendor},
         true},
        {"the remains ticked", [&] { return manager->buildCurrentSelectionReviewRequest(ReviewRequestModeLeftovers); }, {remains},
         {remains, profile}, false},
    };
    platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), true);
    const auto figures = [&] {
        manager->markAsChanged();
        const auto applications = manager->selectionInfoForScreenState(ScreenStateApplications);
        const auto leftovers = manager->selectionInfoForScreenState(ScreenStateRemains);
        return QStringLiteral("%1 files %2 bytes, remains %3 files %4 bytes")
            .arg(applications->count)
            .arg(applications->size)
            .arg(leftovers->count)
            .arg(leftovers->size);
    };
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "ticked by hand" : "unticked");
        for (const Case &row : cases) {
            SCOPED_TRACE(row.name);
            const Review got = review(row.request());
            EXPECT_EQ(got.files, ticked ? row.ticked : row.unticked);
            EXPECT_EQ(got.whole, row.whole);
        }
        EXPECT_EQ(figures(), ticked ? QStringLiteral("3 files 1020 bytes, remains 2 files 1010 bytes")
                                    : QStringLiteral("2 files 20 bytes, remains 1 files 10 bytes"));
        EXPECT_EQ(tool->dependenciesContainer()->getTotalSize(), 20) << "the entry's own size";
        dependency(vendor)->setSelection(true);
        dependency(profile)->setSelection(true);
        drainMainQueue();
    }

    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(false);
    drainMainQueue();
    EXPECT_FALSE(dependency(vendor)->isSelectedForRemove());
    EXPECT_FALSE(dependency(profile)->isSelectedForRemove());
    EXPECT_TRUE(dependency(prefs)->isSelectedForRemove()) << "the rest stays as the user left it";
    EXPECT_EQ(review(manager->buildCurrentSelectionReviewRequest(ReviewRequestModeLeftovers)).files, QStringList{remains});
    AppsRemoveModeManager::setShared(nullptr);
}

TEST_F(SelectionAndGroupingTest, GroupingByKind)
{
    // A name the markup would read as a tag.
    const AppsContainerPtr tricky = addApp(QStringLiteral("com.example.tricky"), {{file(QStringLiteral("T/a")), kCaches}});
    tricky->displayInfo()->setDisplayName(QStringLiteral("R&D <b>Tool"));
    const auto whole = [](const AppsContainerPtr &app, RemoveDisplayAppItemRemoveType type) {
        return RemoveDisplayAppItemFactory{AppsContainerDisplaySource::make(app), std::nullopt, type}.buildItem();
    };

    struct Row
    {
        const char *name;
        std::function<void(RemoverDisplayInfo &)> fill;
        QStringList groups;
        QString purposeContains;
    };
    auto update = ApplicationUpdate::make({.path = QStringLiteral("/Applications/Tool.app"), .bundleID = QStringLiteral("com.example.tool")});
    const std::vector<Row> rows = {
        {"one application to uninstall",
         [&](RemoverDisplayInfo &info) { info.addReviewDisplayItem(whole(tricky, RemoveDisplayAppItemRemoveType::Whole)); },
         {QStringLiteral("untitled:1")}, QStringLiteral("R&amp;D &lt;b>Tool")},
        {"mixed kinds",
         [&](RemoverDisplayInfo &info) {
             info.addReviewDisplayItem(whole(tool, RemoveDisplayAppItemRemoveType::Whole));
             info.addReviewDisplayItem(whole(tricky, RemoveDisplayAppItemRemoveType::Partial));
             info.addReviewDisplayItem(whole(gone, RemoveDisplayAppItemRemoveType::Partial));
             std::make_shared<FakeExtension>(QStringLiteral("Helper"), QStringList{QStringLiteral("/x/a")})->addRepresentationToRemoveDisplayInfo(info);
             update->addRepresentationItemTo(info);
         },
         {QStringLiteral("Applications Uninstall:1"), QStringLiteral("Applications Cleanup:1"), QStringLiteral("Extensions:1"),
          QStringLiteral("REMAINING FILES:1")},
         QString()},
        {"only updates", [&](RemoverDisplayInfo &info) { update->addRepresentationItemTo(info); }, {QStringLiteral("untitled:1")}, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto info = RemoverDisplayInfo::make();
        row.fill(*info);
        SelectedFilesGroupsByType groups;
        groups.addItemsFrom(info);
        RecordingContainer container;
        groups.addTo(container);
        EXPECT_EQ(container.groups, row.groups);
        const CustomPurposeViewData purpose = groups.buildPurposeViewData();
        if (!row.purposeContains.isEmpty())
            EXPECT_TRUE(purpose.purposeText.contains(row.purposeContains)) << purpose.purposeText.toStdString();
        EXPECT_FALSE(purpose.isSizeCalculated) << "no check ran";
    }

    // A total of 0 leaves the size absent.
    const auto zero = RemoverDisplayInfo::make();
    zero->addReviewDisplayItem(ReviewDisplayItem::create<RemoveDisplayGroupedExtensionItem>(
        std::make_shared<FakeExtension>(QStringLiteral("Empty"), QStringList{}), QList<ReviewDisplayItemPtr>{}));
    SelectedFilesGroupsByType groups;
    groups.addItemsFrom(zero);
    EXPECT_FALSE(groups.selectedSize());
    RecordingContainer before;
    SelectedFilesGroupsByType().addTo(before);
    EXPECT_TRUE(before.groups.isEmpty()) << "five empty groups, all dropped";
}

TEST_F(SelectionAndGroupingTest, TheTitleOfAnUninstallSaysItIsDoneOnlyOnceEverythingWent)
{
    const AppsContainerPtr single = addApp(QStringLiteral("com.example.single"), {{file(QStringLiteral("S/a")), kCaches}});
    single->displayInfo()->setDisplayName(QStringLiteral("Budget"));
    const AppsContainerPtr other = addApp(QStringLiteral("com.example.other"), {{file(QStringLiteral("O/a")), kCaches}});
    const auto row = [](const AppsContainerPtr &app) {
        return RemoveDisplayAppItemFactory{AppsContainerDisplaySource::make(app), std::nullopt, RemoveDisplayAppItemRemoveType::Whole}
            .buildItem();
    };
    struct Case
    {
        const char *what;
        QList<AppsContainerPtr> apps;
        bool started;
        bool allRemoved;
        QString title;
    };
    const Case cases[] = {
        {"before Remove", {single}, false, false, QStringLiteral("<b>Budget</b> Uninstalling")},
        {"some items still there", {single}, true, false, QStringLiteral("<b>Budget</b> Uninstalling")},
        {"all gone", {single}, true, true, QStringLiteral("<b>Budget</b> Uninstalled")},
        {"two, all gone", {single, other}, true, true, QStringLiteral("<b>2 Applications</b> Uninstalled")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto info = RemoverDisplayInfo::make();
        QList<ReviewDisplayItemPtr> rows;
        for (const AppsContainerPtr &app : c.apps) {
            rows.append(row(app));
            info->addReviewDisplayItem(rows.last());
        }
        info->setIsAlreadyUseRemove(c.started);
        for (const ReviewDisplayItemPtr &item : info->items())
            item->setIsMarkedAsRemoved(c.allRemoved);
        SelectedFilesGroupsByType groups;
        groups.addItemsFrom(info);
        EXPECT_EQ(groups.buildPurposeViewData().purposeText, c.title);
    }
}

TEST_F(SelectionAndGroupingTest, GroupingByOutcome)
{
    const auto info = RemoverDisplayInfo::make();
    const auto toolRow = RemoveDisplayAppItemFactory{AppsContainerDisplaySource::make(tool), std::nullopt, RemoveDisplayAppItemRemoveType::Whole}.buildItem();
    const auto goneRow = RemoveDisplayAppItemFactory{AppsContainerDisplaySource::make(gone), std::nullopt, RemoveDisplayAppItemRemoveType::Partial}.buildItem();
    info->addReviewDisplayItem(toolRow);
    info->addReviewDisplayItem(goneRow);
    SelectedFilesGroupsByRemoveStatus groups;
    groups.notRemovedItemsGroupName = QStringLiteral("Removing Items");
    groups.removedItemsGroupName = QStringLiteral("Successfully Removed Items");
    QStringList seen;
    for (int step = 0; step < 3; ++step) {
        if (step == 1)
            toolRow->setIsMarkedAsRemoved(true);
        if (step == 2)
            goneRow->setIsMarkedAsRemoved(true);
        groups.addItemsFrom(info);
        RecordingContainer container;
        groups.addTo(container);
        seen.append(container.groups.join(QLatin1Char(' ')));
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Removing Items:2"),
                                 QStringLiteral("Removing Items:1 Successfully Removed Items:1"),
                                 QStringLiteral("Successfully Removed Items:2")}));
}

TEST_F(SelectionAndGroupingTest, GroupedExtensionRow)
{
    auto extension = std::make_shared<FakeExtension>(QString(), QStringList{});
    extension->sized = false;
    const auto fileRow = ReviewDisplayItem::create<RemoveDisplayFileItem>(FastRemoveItem::makeWithPathForRemove(
        [&] { auto p = PathForRemove::make(prefs, kPreferences, QStringLiteral("x")); p->setSize(3); return p; }()));
    const auto row = ReviewDisplayItem::create<RemoveDisplayGroupedExtensionItem>(extension, QList<ReviewDisplayItemPtr>{fileRow});
    EXPECT_EQ(row->type(), ReviewDisplayItemType::Extension);
    EXPECT_EQ(row->getCachedName(), QString());
    EXPECT_EQ(row->getCachedIcon(), QStringLiteral("/icons/ext.png"));
    EXPECT_EQ(row->getCachedSimpleTree()->countOfItems(), 1);
    EXPECT_EQ(fileRow->parentItem(), row);
    EXPECT_FALSE(row->isCanRemove()) << "the extension's size is not known yet";
    EXPECT_TRUE(row->getCachedDisplaySize().isEmpty());
    extension->sized = true;
    EXPECT_TRUE(row->isCanRemove());
    row->updateCachedSize();
    EXPECT_EQ(row->getCachedSize(), 500u);
    const QString shown = row->getCachedDisplaySize();
    EXPECT_FALSE(shown.isEmpty());
    extension->size = 9000;
    row->updateCachedSize();
    EXPECT_EQ(row->getCachedSize(), 500u) << "taken once";
    EXPECT_EQ(row->getCachedDisplaySize(), shown);

    const auto bare = ReviewDisplayItem::create<RemoveDisplayGroupedExtensionItem>(extension, QList<ReviewDisplayItemPtr>{});
    EXPECT_TRUE(bare->isCanRemove());
    EXPECT_EQ(bare->getCachedSimpleTree()->countOfItems(), 0);
}

TEST_F(SelectionAndGroupingTest, OfferOfANotification)
{
    const auto pathItem = [](const QString &path, std::int32_t type) {
        return FastRemoveItem::makeWithPathForRemove([&] {
            auto p = PathForRemove::make(path, type, QStringLiteral("com.example.tool"));
            p->setSize(4);
            return p;
        }());
    };
    const QString support = file(QStringLiteral("Support/tool.db"));
    const QString unknown = file(QStringLiteral("Other/file"));

    auto offer = std::make_shared<RemoveFromNotificationInfoData>(false);
    auto &collector = *offer->itemsCollector();
    const auto bare = pathItem(caches, kCaches);
    collector.addToRemoveItem(bare);
    collector.addToRemoveItem(pathItem(caches, kCaches)); // the same path again: the first stays
    EXPECT_EQ(collector.itemsForRemove().value(caches), bare);
    const auto related = FastRemoveItem::makeWithDependencyItem(dependency(caches), AppDependencyGroup::GetGroupNameByType(kCaches));
    collector.addToRemoveItem(related); // a dependency item wins over a bare path
    EXPECT_EQ(collector.itemsForRemove().value(caches), related);
    collector.addToRemoveItem(pathItem(caches, kCaches)); // and stays
    EXPECT_EQ(collector.itemsForRemove().value(caches), related);
    collector.addToRemoveItem(pathItem(support, kSupport));
    collector.addToRemoveItem(pathItem(unknown, 99)); // a type without a group name
    collector.addToRemoveItem(FastRemoveItem::makeWithDependencyItem(nullptr, QString()));
    collector.addToRemoveItem(nullptr);
    EXPECT_EQ(collector.itemsForRemove().size(), 3);

    SelectedFilesFromNotifDataManager source(offer);
    EXPECT_EQ(source.source(), SelectedFilesSource::notification);
    EXPECT_EQ(source.action(), SelectedFilesAction::remove);
    EXPECT_EQ(source.dialogTitleAtStart(), QStringLiteral("Review and confirm removal of remaining files"));
    EXPECT_EQ(source.provideMainGroupsPresentation(), offer);
    OperationsDisplayInfoPtr operation;
    source.buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &built) { operation = built; }, {});
    ASSERT_TRUE(std::dynamic_pointer_cast<RemoverDisplayInfo>(operation));

    offer->addItemsFrom(operation);
    RecordingContainer container;
    offer->addTo(container);
    EXPECT_EQ(container.groups,
              (QStringList{AppDependencyGroup::localizedNameWithName(AppDependencyGroup::GetUnknownGroupName()) + QStringLiteral(":1"),
                           AppDependencyGroup::localizedNameWithName(AppDependencyGroup::GetGroupNameByType(kSupport)) + QStringLiteral(":1"),
                           AppDependencyGroup::localizedNameWithName(AppDependencyGroup::GetGroupNameByType(kCaches)) + QStringLiteral(":1")}));
    EXPECT_TRUE(offer->buildPurposeViewData().purposeText.contains(QStringLiteral("detected for removal")));

    bool validated = false;
    source.ifNeedValidateIsAlreadyFullyRemovedInfo(operation, [&] { validated = true; });
    drainMainQueue();
    EXPECT_TRUE(validated);
    EXPECT_FALSE(offer->isFullyRemovedAtStart());
    source.didSuccessfullyRemoved();
    EXPECT_TRUE(offer->isSuccessfullyRemoved());
    EXPECT_TRUE(offer->buildPurposeViewData().purposeText.contains(QStringLiteral("successfully removed")));

    // A second offer in the same window: everything already gone at opening.
    offer->reset();
    EXPECT_FALSE(offer->isSuccessfullyRemoved());
    EXPECT_FALSE(offer->isActionFromHelper());
    ASSERT_TRUE(QFile::remove(unknown));
    offer->itemsCollector()->addToRemoveItem(pathItem(unknown, 99));
    OperationsDisplayInfoPtr gone;
    SelectedFilesFromNotifDataManager(offer).buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &built) { gone = built; }, {});
    validated = false;
    offer->validateIsAlreadyFullyRemovedInfo(gone, [&] { validated = true; });
    drainMainQueue();
    EXPECT_TRUE(validated);
    EXPECT_TRUE(offer->isFullyRemovedAtStart());
    EXPECT_EQ(offer->buildPurposeViewData().purposeText, QStringLiteral("Uninstallation completed"));
}

TEST_F(SelectionAndGroupingTest, DataSourcesChooseBetweenRemovalAndUpdate)
{
    auto update = ApplicationUpdate::make({.path = QStringLiteral("/Applications/Tool.app"), .bundleID = QStringLiteral("com.example.tool")});
    QList<std::shared_ptr<UpdaterItem>> updated;
    const auto job = RemoverDisplayInfo::make(); // stands for the update job
    ReviewServices::setApplicationsUpdaterFactory([&](const QList<std::shared_ptr<UpdaterItem>> &items) {
        updated = items;
        return job;
    });

    // From the helper, with files and an update: an update of the update only.
    auto offer = std::make_shared<RemoveFromNotificationInfoData>(true);
    offer->itemsCollector()->addToRemoveItem(FastRemoveItem::makeWithDependencyItem(dependency(prefs), QStringLiteral("Preferences")));
    offer->itemsCollector()->addToUpdateItem(update);
    SelectedFilesFromNotifDataManager fromHelper(offer);
    EXPECT_EQ(fromHelper.source(), SelectedFilesSource::helper);
    EXPECT_EQ(fromHelper.action(), SelectedFilesAction::update);
    EXPECT_EQ(fromHelper.dialogTitleAtStart(), QStringLiteral("Review and confirm updates"));
    EXPECT_TRUE(std::dynamic_pointer_cast<SelectedFilesGroupsByType>(fromHelper.provideMainGroupsPresentation()));
    OperationsDisplayInfoPtr operation;
    fromHelper.buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &built) { operation = built; }, {});
    EXPECT_EQ(operation, job);
    EXPECT_EQ(updated, QList<std::shared_ptr<UpdaterItem>>{update});

    // From the main window.
    auto request = ReviewRequest::forUpdates({update});
    request->dragAndDrop = true;
    SelectedFilesInAppReviewDataManager forUpdate(request);
    EXPECT_EQ(forUpdate.source(), SelectedFilesSource::mainWindow);
    EXPECT_EQ(forUpdate.action(), SelectedFilesAction::update);
    EXPECT_TRUE(forUpdate.isRemovingByDragAndDrop());
    EXPECT_EQ(forUpdate.dialogTitleAtStart(), QStringLiteral("Review and confirm updates"));
    operation.reset();
    forUpdate.buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &built) { operation = built; }, {});
    EXPECT_EQ(operation, job);

    const auto removal = ReviewRequest::buildFor(tool, true);
    SelectedFilesInAppReviewDataManager forRemoval(removal);
    EXPECT_EQ(forRemoval.action(), SelectedFilesAction::remove);
    EXPECT_EQ(forRemoval.dialogTitleAtStart(), QStringLiteral("Review and confirm removal of selected items"));
    operation.reset();
    forRemoval.buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &built) { operation = built; }, {});
    const auto model = std::dynamic_pointer_cast<RemoverDisplayInfo>(operation);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->items().size(), 1);
    bool called = false;
    forRemoval.ifNeedValidateIsAlreadyFullyRemovedInfo(operation, [&] { called = true; });
    drainMainQueue();
    EXPECT_FALSE(called) << "this data source never answers; the panel does not wait";
}

} // namespace
} // namespace purgo::test
