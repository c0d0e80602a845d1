/*
 * Checks the rows a removal review shows, from the bare tree up to the rows of applications, plain
 * files and login items. Rows form a tree in which marks and errors set on a child are reflected
 * in its parents, while the enumerate functions walk down and hand out paths, URLs and the items
 * to remove. RemoveDisplayAppItemFactory turns an application's dependency items into such a tree,
 * first with fakes whose public fields a test sets, then with the real leftover model. The last
 * tests follow a file through its removal, the delegate's callback and the shared collector, and
 * read the record a login item reports. That collector is shared by the whole process, so the
 * fixture resets it after each test.
 */
#include "engine/removal-engine/ReviewDisplayItems.h"

#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps-model/BaseAppItem.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/FileItem.h"
#include "engine/files/FileItemData.h"
#include "engine/files/SimpleFileTree.h"
#include "platform/FileSystem.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "engine/removal-engine/tests/EngineTestSupport.h"

namespace purgo::test {
namespace {

/// A dependency item of the leftover search, as far as the review asks.
class FakeDependency final : public AppDependencyItemInterface, public UnifiedRemoveFileItem
{
public:
    FakeDependency(QString path, std::int32_t type = 0) : m_path(std::move(path)), m_type(type) {}
    UnifiedRemoveFileItemPtr unifiedRemoveItem() const override
    {
        // shared_from_this in a const method gives a pointer to const, so the const is cast away
        // before the cast to the file interface. It works only for objects owned by a shared_ptr,
        // which is why the tests create these items with make_shared.
        return std::dynamic_pointer_cast<UnifiedRemoveFileItem>(std::const_pointer_cast<UnifiedRemoveItem>(shared_from_this()));
    }
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error> &) override {}
    QSet<QString> unifiedRemoveItemPaths() const override { return {m_path}; }
    QString getUnifiedRemoveFileItemPath() const override { return m_path; }
    std::int32_t getType() const override { return m_type; }
    // The last path component: "/Users/u/Library/Preferences/tool.plist" gives "tool.plist".
    QString getName() const override { return m_path.section(QLatin1Char('/'), -1); }
    // Type 1 returns a marked path that is no file path, while the icon path and the removal path
    // stay plain.
    QString getPath() const override { return m_type == 1 ? QStringLiteral("#:DocIcon:") + m_path : m_path; }
    QString getIconPath() const override { return m_path; }
    QString getDisplaySize() const override { return QStringLiteral("%1 B").arg(size); }
    quint64 getSize() const override { return size; }
    bool isNeedCalculateSize() const override { return needsSize; }
    bool isHighLevelItem() const override { return highLevel; }
    // A fixed value that shows up as the last number of each reported line in ApplicationRows.
    qint64 deepCount() const override { return 3; }
    // Answered from the disk, so a made-up path that does not exist counts as already removed.
    bool checkIsRemovedByUser() const override { return !platform::FileSystem::exists(m_path); }
    bool isBundleDepItem() const override { return bundle; }
    std::shared_ptr<const SimpleFileTree> folderFileTree() const override { return tree; }

    // The same default for each item, so a total shows how many items were counted.
    quint64 size = 100;
    bool needsSize = false;
    bool highLevel = true;
    bool bundle = false;
    std::shared_ptr<SimpleFileTree> tree;

private:
    QString m_path;
    std::int32_t m_type;
};

class FakeApp final : public AppsContainerInterface
{
public:
    QString displayName() const override { return QStringLiteral("Tool"); }
    QString getIconPath() const override { return QStringLiteral("/Applications/Tool.app"); }
    bool isLeftover() const override { return false; }
    QList<AppDependencyItemInterfacePtr> dependencyItems() const override { return dependencies; }
    bool isSizeCalculated() const override { return sized; }
    bool isRemovedFromItsList() const override { return removed; }
    QString interactivePath() const override { return QStringLiteral("/Applications/Tool.app"); }

    QList<AppDependencyItemInterfacePtr> dependencies;
    bool sized = true;
    bool removed = false;
};

class FakeFileDelegate final : public RemoveDisplayFileItemDelegate
{
public:
    std::int32_t removeDisplayItemType() const override { return 3; }
    QString removeDisplayIcon() const override { return {}; }
    QString removeDisplayName() const override { return QStringLiteral("agent.plist"); }
    QString removeDisplayPath() const override { return path; }
    qint64 removeDisplayFileSize() const override { return 42; }
    bool isRemoveDisplayFileSizeCalculated() const override { return true; }
    bool removeDisplayCheckIsActuallyRemoved() const override { return false; }
    void onRemoveDisplayFileItemRemoved() override
    {
        // The callback has to arrive on the main thread; the plain counter below relies on that
        // too.
        EXPECT_TRUE(platform::isMainThread());
        ++removedCalls;
    }
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override
    {
        return RemovedItemDataCollected::CreateWithName(QStringLiteral("agent"), {}, {}, RemovedItemDataCollected::LaunchAgent,
                                                        QStringLiteral("agent-key"));
    }
    QString path;
    int removedCalls = 0;
};

class RecordingCollector final : public RemoveDataCollector
{
public:
    void addData(const std::optional<RemovedItemDataCollected> &record) override
    {
        // An empty record adds no key, so the list holds only records that carried data.
        if (record)
            keys.append(record->sourceKey());
    }
    QStringList keys;
};

class ReviewDisplayItemsTest : public EngineFixture
{
protected:
    void TearDown() override
    {
        // The collector is shared by the process, so one left in place would go on receiving
        // records from later tests.
        RemoveDataCollector::setShared(nullptr);
        EngineFixture::TearDown();
    }
};

/// A plain row with children.
class PlainRow final : public ReviewDisplayItem
{
public:
    PlainRow() : ReviewDisplayItem(ReviewDisplayItemType::ApplicationFile) {}
};

TEST_F(ReviewDisplayItemsTest, MarksClimbTheTree)
{
    auto root = ReviewDisplayItem::create<PlainRow>();
    auto middle = ReviewDisplayItem::create<PlainRow>();
    auto leafA = ReviewDisplayItem::create<PlainRow>();
    auto leafB = ReviewDisplayItem::create<PlainRow>();
    auto other = ReviewDisplayItem::create<PlainRow>();
    // The tree is root with middle and other, and middle with leafA and leafB.
    root->addSubItem(middle);
    root->addSubItem(other);
    middle->addSubItem(leafA);
    middle->addSubItem(leafB);
    // A null child is ignored; it adds nothing to the count of 3 checked at the end.
    root->addSubItem(nullptr);
    // isParent looks at all ancestors and not just the direct parent: root is two levels above
    // leafA.
    EXPECT_TRUE(leafA->isParent(root.get()));
    EXPECT_FALSE(root->isParent(leafA.get()));
    EXPECT_FALSE(leafA->isActuallyRemoved()) << "no children, no override";

    // With other marked first, only middle still keeps root unmarked, so marking leafB is enough
    // to reach the top.
    other->setIsMarkedAsRemoved(true);
    leafA->setIsMarkedAsRemoved(true);
    EXPECT_FALSE(middle->isMarkedAsRemoved());
    leafB->setIsMarkedAsRemoved(true); // the last unmarked child marks its parent, and that one's
    EXPECT_TRUE(middle->isMarkedAsRemoved());
    EXPECT_TRUE(root->isMarkedAsRemoved());
    // Nothing was deleted here: a row with children takes this answer from them, whereas a
    // childless plain row said false above.
    EXPECT_TRUE(root->isActuallyRemoved());
    leafA->setIsMarkedAsRemoved(false); // one unmarked child unmarks the whole line
    EXPECT_FALSE(middle->isMarkedAsRemoved());
    EXPECT_FALSE(root->isMarkedAsRemoved());

    EXPECT_FALSE(root->hasRemoveError());
    // The error is set two levels down, and root reports it without having one of its own.
    leafB->setRemoveError(platform::Error(QStringLiteral("test"), 1));
    EXPECT_TRUE(root->hasRemoveError());
    // Of the five rows only those without children count: leafA, leafB and other.
    EXPECT_EQ(root->calculateCountOfUnifiedRemoveItems(), 3);
}

TEST_F(ReviewDisplayItemsTest, ATreeIsFreedWithItsRoot)
{
    // Only observes the leaf, so it adds no reference that would keep the leaf alive.
    std::weak_ptr<ReviewDisplayItem> child;
    {
        auto root = ReviewDisplayItem::create<PlainRow>();
        auto leaf = ReviewDisplayItem::create<PlainRow>();
        root->addSubItem(leaf);
        child = leaf;
        EXPECT_EQ(leaf->parentItem(), root);
    }
    // Both local pointers are gone by now. If child and parent owned each other, the leaf would
    // still be alive here.
    EXPECT_TRUE(child.expired());
}

TEST_F(ReviewDisplayItemsTest, AnApplicationsFileRowsLiveWhileAnyIsHeldAndGoWithTheLast)
{
    auto app = std::make_shared<FakeApp>();
    for (const char *name : {"a.plist", "b.plist", "c.plist"})
        app->dependencies << std::make_shared<FakeDependency>(QStringLiteral("/Users/u/Library/Preferences/") + QLatin1String(name));
    // Watches the item behind a.plist, which is shown by the row that is not held below.
    const std::weak_ptr<AppDependencyItemInterface> firstItem = app->dependencies.at(0);
    std::weak_ptr<ReviewDisplayItem> appRow;
    std::weak_ptr<ReviewDisplayItem> otherRow;
    ReviewDisplayItemPtr held;
    {
        // The only strong pointer to the application row, so that row ends with this block.
        const auto row = RemoveDisplayAppItemFactory{app, std::nullopt, RemoveDisplayAppItemRemoveType::Whole}.buildItem();
        appRow = row;
        held = row->subItems()->at(1);
        otherRow = row->subItems()->at(0);
        EXPECT_EQ(held->parentItem(), row);
    }
    // Drops the application's own references, so from here on only the rows can keep the
    // dependency items alive.
    app->dependencies.clear();
    // The application row is gone; the file row held alone still answers as itself.
    EXPECT_TRUE(appRow.expired());
    // The parent reads as null once it is gone, so a row that outlives its parent has to cope with
    // having none.
    EXPECT_EQ(held->parentItem(), nullptr);
    QStringList paths;
    held->enumerateFilePaths([&](const QString &path, bool, qint64, bool, qint64) { paths << path; });
    // Only the held row's own path is listed, not those of its siblings a.plist and c.plist.
    EXPECT_EQ(paths, QStringList{"/Users/u/Library/Preferences/b.plist"});
    held->enumerateRemovePairs([&](const ReviewDisplayItemPtr &display, const UnifiedRemoveItemPtr &) { EXPECT_EQ(display, held); });
    // Marking normally goes on to the parent; here there is none, and the mark still has to stick.
    held->setIsMarkedAsRemoved(true);
    EXPECT_TRUE(held->isMarkedAsRemoved());
    // Once the last row is let go, every row and the items they showed are freed.
    held.reset();
    // Row a.plist was never held on its own, so it has to go together with the held row b.plist,
    // and its item with it.
    EXPECT_TRUE(otherRow.expired());
    EXPECT_TRUE(firstItem.expired());
}

TEST_F(ReviewDisplayItemsTest, ApplicationRows)
{
    auto app = std::make_shared<FakeApp>();
    auto bundle = std::make_shared<FakeDependency>(QStringLiteral("/Applications/Tool.app"));
    bundle->bundle = true;
    bundle->tree = std::make_shared<SimpleFileTree>();
    // One entry in the bundle's tree: it adds one to the dependency count and makes the bundle's
    // row expandable.
    bundle->tree->addItemWithURL(QUrl::fromLocalFile(QStringLiteral("/Applications/Tool.app/Contents")), true, false);
    auto prefs = std::make_shared<FakeDependency>(QStringLiteral("/Users/u/Library/Preferences/tool.plist"));
    auto inner = std::make_shared<FakeDependency>(QStringLiteral("/Applications/Tool.app/Contents/MacOS/tool"));
    // This file lies inside the bundle, so it is not high-level and its size is left out of the
    // total.
    inner->highLevel = false;
    auto dock = std::make_shared<FakeDependency>(QStringLiteral("/Applications/Tool.app"), 1);
    auto login = std::make_shared<FakeDependency>(QStringLiteral("/Applications/Tool.app"), 2);
    // The preferences file stands before the bundle here, yet the row list has to begin with the
    // bundle.
    app->dependencies = {prefs, bundle, inner, dock, login};

    // The rows come out as bundle, prefs, inner, dock, login; the indexes used further down rely
    // on this order.
    const auto whole = RemoveDisplayAppItemFactory{app, std::nullopt, RemoveDisplayAppItemRemoveType::Whole}.buildItem();
    // Bundle files first, then the others, each as a row of its own.
    ASSERT_EQ(whole->cachedRemoveList().size(), 5);
    EXPECT_EQ(whole->cachedRemoveList().first(), bundle);
    EXPECT_EQ(whole->subItems()->size(), 5);
    EXPECT_EQ(whole->getCachedName(), QStringLiteral("Tool"));
    EXPECT_EQ(whole->getCachedIcon(), QStringLiteral("/Applications/Tool.app"));
    EXPECT_EQ(whole->cachedCountOfDependencies(), 6) << "five items and one entry of the bundle's tree";
    // Bundle, prefs, dock and login give 4 x 100 = 400; the inner file's 100 is left out.
    EXPECT_EQ(whole->getCachedSize(), 400u) << "high-level items only";
    EXPECT_FALSE(whole->isEmpty());
    EXPECT_TRUE(whole->isCanRemove());

    // A partial selection: its own files, no icon.
    const auto partial = RemoveDisplayAppItemFactory{app, QList<AppDependencyItemInterfacePtr>{prefs}}.buildItem();
    EXPECT_EQ(partial->cachedRemoveList().size(), 1);
    EXPECT_TRUE(partial->getCachedIcon().isEmpty());

    // Without file items the row is empty; its size text waits for the sizes.
    auto unsized = std::make_shared<FakeApp>();
    unsized->sized = false;
    // No items and no known sizes: the size text stays blank instead of showing a zero, and the
    // row can't be removed.
    const auto empty = RemoveDisplayAppItemFactory{unsized}.buildItem();
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(empty->getCachedDisplaySize().isEmpty());
    EXPECT_FALSE(empty->isCanRemove());

    // What the rows report.
    QStringList urls;
    int icons = 0;
    // Files go to the first block and icons to the second. Each line holds the path, the size, the
    // high-level flag as 0 or 1, and the deep count.
    whole->enumerateItems([&](const QUrl &url, bool, qint64 size, bool high, qint64 deep) {
        urls << QStringLiteral("%1 %2 %3 %4").arg(url.toLocalFile()).arg(size).arg(high).arg(deep);
    },
                          [&](bool isIcon, bool) { icons += isIcon ? 1 : 0; });
    EXPECT_EQ(icons, 1) << "the Dock icon reports only through the icon block";
    // Three lines for five items: the Dock icon went to the icon block, and the login item reports
    // no URL even though its path equals the bundle's.
    EXPECT_EQ(urls, (QStringList{"/Applications/Tool.app 100 1 3", "/Users/u/Library/Preferences/tool.plist 100 1 3",
                                 "/Applications/Tool.app/Contents/MacOS/tool 100 0 3"}));
    const auto loginRow = std::static_pointer_cast<RemoveDisplayAppDependencyItem>(whole->subItems()->at(4));
    EXPECT_EQ(loginRow->item(), login);
    EXPECT_EQ(loginRow->getCachedDisplaySize(), QString(""));
    // The login row shows no size of its own although its item reports 100 bytes, which the
    // application's total does count.
    EXPECT_EQ(loginRow->getCachedSize(), 0u);
    // Bundle, dock and login share one path but are separate objects, so the set still holds five.
    EXPECT_EQ(whole->setOfUnifiedRemoveItems().size(), 5);
    EXPECT_TRUE(std::static_pointer_cast<RemoveDisplayAppDependencyItem>(whole->subItems()->at(0))->hasSubItems())
        << "the bundle's folder has an entry";
}

TEST_F(ReviewDisplayItemsTest, TheLeftoverModelsItemsShowAsRowsAndAreWhatTheRunRemoves)
{
    const QString appPath = root() + QStringLiteral("/Applications/Tool.app");
    writeFile(appPath + QStringLiteral("/Contents/Info.plist"),
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
              "<string>com.example.tool</string></dict></plist>");
    const QString support = home() + QStringLiteral("/Library/Application Support/Tool");
    // The folder has to exist on disk, both for building its file tree and for the later check
    // that the row is not yet removed.
    writeFile(support + QStringLiteral("/state"), "x");
    const auto bundleItem = AppDependencyItem::make(BundleDepFileItem::CreateFromFileItem(
        FileItem::createTreeForPath(appPath, 0, nullptr), BundleGroupType::Application));
    const auto supportItem = AppDependencyItem::make(DepFileItem::make(FileItem::createTreeForPath(support, 1, nullptr), 3));
    const auto dockItem = AppDependencyDocIconItem::make(appPath);
    ASSERT_TRUE(bundleItem && supportItem && dockItem);
    // The size calculation has run for the support folder and listed what it holds.
    auto tree = std::make_shared<SimpleFileTree>();
    tree->addItemWithURL(QUrl::fromLocalFile(support + QStringLiteral("/state")), false, false);
    // The listing and the size are handed to the model directly, so the row can show both without
    // a scan of the folder.
    supportItem->getFileItemData()->setSubItems(tree);
    supportItem->getFileItemData()->onSizeCalculated(4096);

    auto app = std::make_shared<FakeApp>();
    // Given as support, Dock icon, bundle; the rows come out as bundle, support, Dock icon, and
    // the casts by index below depend on that.
    app->dependencies = {AppDependencyDisplaySource::make(supportItem), AppDependencyDisplaySource::make(dockItem),
                         AppDependencyDisplaySource::make(bundleItem)};
    const auto row = RemoveDisplayAppItemFactory{app, std::nullopt, RemoveDisplayAppItemRemoveType::Whole}.buildItem();
    ASSERT_EQ(row->subItems()->size(), 3);
    const auto bundleRow = std::static_pointer_cast<RemoveDisplayAppDependencyItem>(row->subItems()->at(0));
    const auto supportRow = std::static_pointer_cast<RemoveDisplayAppDependencyItem>(row->subItems()->at(1));
    const auto dockRow = std::static_pointer_cast<RemoveDisplayAppDependencyItem>(row->subItems()->at(2));
    EXPECT_EQ(bundleRow->cachedPath(), appPath) << "the bundle comes first";
    EXPECT_EQ(supportRow->getCachedName(), QStringLiteral("Tool"));
    EXPECT_EQ(supportRow->getCachedSize(), 4096u);
    EXPECT_TRUE(supportRow->hasSubItems()) << "its folder's listing";
    EXPECT_FALSE(supportRow->isActuallyRemoved());
    EXPECT_EQ(dockRow->getCachedIcon(), appPath) << "a Dock icon shows its application's picture";

    // Each row pairs with the model's own item: that is what the run removes and answers.
    QList<UnifiedRemoveItemPtr> removed;
    row->enumerateRemovePairs([&](const ReviewDisplayItemPtr &, const UnifiedRemoveItemPtr &item) { removed << item; });
    // Pointers are compared, so the pairs have to hold the model's own items and not the display
    // sources wrapped around them.
    EXPECT_EQ(removed, (QList<UnifiedRemoveItemPtr>{bundleItem, supportItem, dockItem}));
    for (const UnifiedRemoveItemPtr &item : removed) {
        QStringList paths;
        item->enumerateUnifiedRemoveItemPaths([&](const QString &path) { paths << path; });
        const QSet<QString> set = item->unifiedRemoveItemPaths();
        EXPECT_EQ(paths, QStringList(set.cbegin(), set.cend())) << "the same paths without a set";
    }
    QStringList urls;
    row->enumerateFileURLs([&](const QUrl &url, bool, qint64, bool, qint64) { urls << url.toLocalFile(); });
    // The Dock icon is paired for removal but adds no file URL, so three items give two URLs.
    EXPECT_EQ(urls, (QStringList{appPath, support}));

    // An entry of the applications list gives its rows the same way.
    const auto entry = BaseAppItem::make(DomainBundleIdentifier::make(QStringLiteral("com.example.tool")));
    ASSERT_TRUE(entry);
    entry->dependenciesContainer()->addAppDependencyItem(bundleItem);
    entry->dependenciesContainer()->addAppDependencyItem(supportItem);
    // The display source reads its interactive path from the main bundle, which is therefore set
    // before the checks below.
    entry->displayInfo()->setMainBundleDependencyItem(bundleItem);
    const auto source = AppsContainerDisplaySource::make(entry);
    EXPECT_EQ(source->appsContainer(), entry);
    QList<UnifiedRemoveItemPtr> listed;
    for (const AppDependencyItemInterfacePtr &item : source->dependencyItems())
        listed << item->unifiedRemoveItem();
    // Compared as sets, so the test doesn't depend on the order in which the container lists its
    // items.
    EXPECT_EQ(QSet<UnifiedRemoveItemPtr>(listed.begin(), listed.end()),
              (QSet<UnifiedRemoveItemPtr>{bundleItem, supportItem}));
    EXPECT_EQ(source->interactivePath(), appPath) << "the main bundle";
    EXPECT_TRUE(source->isRemovedFromItsList()) << "an entry without a list";
    const auto entryRow = RemoveDisplayAppItemFactory{source, std::nullopt, RemoveDisplayAppItemRemoveType::Whole}.buildItem();
    EXPECT_EQ(entryRow->subItems()->size(), 2);
    EXPECT_EQ(entryRow->getCachedName(), entry->displayName());
    EXPECT_EQ(entryRow->getCachedIcon(), appPath) << "the application's picture";
    // The generator is a single shared instance, so what its cache holds would otherwise stay on
    // after this test.
    AppDependencyItemGenerator::GetInstance()->clearCache();
}

TEST_F(ReviewDisplayItemsTest, APlainFileRowRemovesItselfAndReports)
{
    auto collector = std::make_shared<RecordingCollector>();
    // Has to be in place before the removal, since the row reports to whichever collector is
    // shared at that time.
    RemoveDataCollector::setShared(collector);
    auto delegate = std::make_shared<FakeFileDelegate>();
    delegate->path = home() + QStringLiteral("/Library/LaunchAgents/agent.plist");
    writeFile(delegate->path, "x");
    auto row = ReviewDisplayItem::create<RemoveDisplayFileItem>(delegate);
    EXPECT_EQ(row->type(), 3);
    // The delegate gives an empty icon, so the row falls back to the file's path.
    EXPECT_EQ(row->getCachedIcon(), delegate->path);
    EXPECT_EQ(row->unifiedRemoveItemPaths(), QSet<QString>{delegate->path});
    QStringList enumerated;
    row->enumerateUnifiedRemoveItemPaths([&](const QString &path) { enumerated << path; });
    EXPECT_EQ(enumerated, QStringList{delegate->path});
    QList<UnifiedRemoveItemPtr> pairs;
    row->enumerateRemovePairs([&](const ReviewDisplayItemPtr &display, const UnifiedRemoveItemPtr &item) {
        // The row has several base classes, and a pointer to each base may hold a different
        // address. The cast picks the base that the other pointer refers to.
        EXPECT_EQ(display.get(), static_cast<ReviewDisplayItem *>(row.get()));
        pairs << item;
    });
    ASSERT_EQ(pairs.size(), 1);
    // A plain file row is both the display row and the item to remove, so it is paired with
    // itself.
    EXPECT_EQ(pairs.at(0).get(), static_cast<UnifiedRemoveItem *>(row.get()));

    // Stands in for the removal run: it asks for direct deletion instead of the trash and passes
    // the result back to the item, and that is what makes the row tell its delegate and the
    // collector.
    struct Listener final : UnifiedRemoveItemListener
    {
        bool isNeedRemoveToTrash() const override { return false; }
        void onUnifiedItem(const UnifiedRemoveItemPtr &item, bool completed, const std::optional<platform::Error> &) override
        {
            item->onUnifiedRemoveItemRemoveCompleted(completed, std::nullopt);
        }
    };
    row->removeItemWithListener(std::make_shared<Listener>());
    // Checked without waiting: the file has to be gone by the time removeItemWithListener returns.
    EXPECT_FALSE(platform::FileSystem::exists(delegate->path));
    // The delegate is told on the main thread and possibly later, so this has to wait. The
    // collector is read only afterwards and must hold the record by then.
    ASSERT_TRUE(waitUntil([&] { return delegate->removedCalls == 1; }));
    EXPECT_EQ(collector->keys, QStringList{"agent-key"});

    // A delegate without a path: no paths, no URL.
    auto pathless = std::make_shared<FakeFileDelegate>();
    auto noPath = ReviewDisplayItem::create<RemoveDisplayFileItem>(pathless);
    EXPECT_TRUE(noPath->unifiedRemoveItemPaths().isEmpty());
    // The block fails the test if it is called at all: an empty path has to be skipped, not passed
    // on as an empty string.
    noPath->enumerateUnifiedRemoveItemPaths([](const QString &path) { ADD_FAILURE() << path.toStdString(); });
    // Here a call is allowed, as long as the URL it passes is empty.
    noPath->enumerateFileURLs([](const QUrl &url, bool, qint64, bool, qint64) { EXPECT_TRUE(url.isEmpty()); });
}

class FakeLoginExt final : public LoginItemExtItemInterface
{
public:
    bool isSandboxedLoginItem() const override { return sandboxed; }
    std::shared_ptr<const SessionLoginItemRecord> loginItemRecord() const override { return nullptr; }
    std::optional<QString> nonSandboxedLoginItemName() const override { return QStringLiteral("Sync"); }
    QString nonSandboxedLoginItemIconImage() const override { return QStringLiteral("/icons/sync.png"); }
    // Stays empty until a test sets it; the report takes the bundle's identifier from the
    // Info.plist found at this path.
    std::optional<QString> executablePath() const override { return executable; }
    QString name() const override { return QStringLiteral("Sync"); }
    std::int32_t removeDisplayItemType() const override { return 3; }
    bool isRemoved() const override { return false; }
    void setIsEnabled(bool) override {}
    void notifyListenersThatItemRemoved() override {}
    bool sandboxed = false;
    std::optional<QString> executable;
};

TEST_F(ReviewDisplayItemsTest, LoginItemRowsAndTheirReportRecord)
{
    auto sandboxed = std::make_shared<FakeLoginExt>();
    sandboxed->sandboxed = true;
    // Creation returns null for a sandboxed item and for a null one, so callers have to check the
    // result.
    EXPECT_FALSE(RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(sandboxed));
    EXPECT_FALSE(RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(nullptr));

    const QString app = root() + QStringLiteral("/Applications/Sync.app");
    // The version is written as the integer 3 and not as a string, which decides how the record's
    // version turns out below.
    writeFile(app + QStringLiteral("/Contents/Info.plist"),
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.example.sync</string>"
              "<key>CFBundleShortVersionString</key><integer>3</integer></dict></plist>");
    auto ext = std::make_shared<FakeLoginExt>();
    ext->executable = app;
    auto row = RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(ext);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->type(), 3);
    EXPECT_EQ(row->getCachedSize(), 0u);
    EXPECT_EQ(row->getCachedDisplaySize(), QString(""));
    // The row stands for a login item and not for a file, so it offers no paths to delete, and its
    // size is zero.
    EXPECT_TRUE(row->unifiedRemoveItemPaths().isEmpty());
    const auto record = row->generateRemoveDataForSending();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type(), RemovedItemDataCollected::LoginItem);
    EXPECT_EQ(record->name(), QStringLiteral("Sync"));
    EXPECT_EQ(record->bundleId(), QStringLiteral("com.example.sync"));
    EXPECT_FALSE(record->version().has_value()) << "a version that is not a text is left out";
    // The expected key is generated from the row as a ReviewDisplayItem; the cast selects that
    // base, because another base of the same row may have a different address.
    EXPECT_EQ(record->sourceKey(), RemovedItemDataCollected::GenerateSourceKeyUsingObject(static_cast<ReviewDisplayItem *>(row.get())));
}

} // namespace
} // namespace purgo::test
