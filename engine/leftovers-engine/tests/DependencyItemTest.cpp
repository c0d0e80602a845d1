/*
 * Exercises dependency items together with the lists and groups that hold them: identity per path,
 * selection, sharing between applications, pruning of remains, and removal. The shared generator
 * hands out one item per path, a fake entry then lists that item, and the item learns of its
 * owners when the main queue runs. For that reason tests drain the queue between listing an item
 * and asking about its owners. Removal goes through process-wide removers and a data collector,
 * which the tests replace with recorders and the fixture clears again afterwards.
 */
#include "engine/leftovers-engine/AppDependencyItem.h"

#include "engine/texts/AppModelLocalizable.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/files/BundleDepFileItem.h"
#include "platform/Clock.h"
#include "engine/removal-protocols/UnifiedRemoveWorkers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <thread>

#include <unistd.h>

using namespace purgo;
using namespace purgo::test;

namespace {


// Counts what a list reports about selection; the list passed along is not kept.
class CountingListView final : public AppDependenciesListViewModelListener
{
public:
    void onListSelectionDidChange(const std::shared_ptr<AppDependenciesList> &) override { ++notices; }
    int notices = 0;
};

// Counts what a single item reports to its row. It is apart from the list's listener, so a test
// can tell which of the two was notified.
class CountingRow final : public AppDependencyItemViewModelListener
{
public:
    void onDependecyItemSelectionDidChange(const AppDependencyItemPtr &) override { ++notices; }
    int notices = 0;
};

/// Removes nothing: reports the outcome it is told to, to the listener and then to the item.
class RecordingFileRemover final : public UnifiedFileRemover
{
public:
    void removeItem(const UnifiedRemoveFileItemPtr &item, const UnifiedRemoveItemListenerPtr &listener) override
    {
        // Noted whatever the outcome, so a removal that is told to fail shows up in `removed` as
        // well.
        removed.append(item->getUnifiedRemoveFileItemPath());
        // A caller may pass no listener; the item is told of the outcome either way.
        if (listener)
            listener->onUnifiedItem(item, succeed, std::nullopt);
        // The item hears of the outcome from the remover only here, so the later update of its
        // groups depends on this call.
        item->onUnifiedRemoveItemRemoveCompleted(succeed, std::nullopt);
    }
    // A test sets this to false between two removals to make the following ones report failure.
    bool succeed = true;
    QStringList removed;
};

// Notes the names it is asked to remove and reports success within the call, so a test can check
// the results at once without draining a queue.
class RecordingLoginItemRemover final : public UnifiedLoginItemRemover
{
public:
    void removeItem(const UnifiedRemoveLoginItemPtr &item, Completion completion) override
    {
        // An item without a name is noted as a null string, which keeps one entry per request.
        names.append(item->getUnifiedRemoveLoginItemName().value_or(QString()));
        completion(true);
    }
    // Adding is not simulated: nothing is noted and the answer is failure.
    void addItem(const LoginItemExtItemInterfacePtr &, Completion completion) override { completion(false); }
    QStringList names;
};

// Keeps the records that carry data. An empty optional adds nothing, so the size of `records`
// tells how many removals came with a description.
class RecordingCollector final : public RemoveDataCollector
{
public:
    void addData(const std::optional<RemovedItemDataCollected> &record) override
    {
        if (record)
            records.append(*record);
    }
    QList<RemovedItemDataCollected> records;
};

// Plays the party that asked for a removal. It wants the trash used and notes the outcomes in the
// order they are heard, without the item or the error.
class RecordingRemovalListener final : public UnifiedRemoveItemListener
{
public:
    bool isNeedRemoveToTrash() const override { return true; }
    void onUnifiedItem(const UnifiedRemoveItemPtr &, bool completed, const std::optional<platform::Error> &) override
    {
        outcomes.append(completed);
    }
    QList<bool> outcomes;
};

// Adds a listing helper to the model fixture and undoes the process-wide overrides that the
// removal tests make.
class DependencyItemTest : public ModelFixture
{
protected:
    void TearDown() override
    {
        // These three are shared by the whole process and would outlast the test. Clearing them
        // keeps a recorder of one test from receiving the calls of the next.
        UnifiedFileRemover::setShared(nullptr);
        UnifiedLoginItemRemover::setShared(nullptr);
        RemoveDataCollector::setShared(nullptr);
        ModelFixture::TearDown();
    }
    // Goes through the entry's list and not straight to a group, so the list's own rules for
    // nested paths apply. Draining the main queue is left to the caller, since some tests look at
    // the state before it has run.
    static void list(const FakeEntryPtr &entry, const AppDependencyItemPtr &item, std::int32_t group)
    {
        entry->getDependencies()->addDependencyItem(item, group);
    }
};

} // namespace

// The generator's cache is keyed by path: another dep item of a known path gives back the same
// object, and a null dep item gives no item at all.
TEST_F(DependencyItemTest, GeneratorGivesOneItemPerPath)
{
    const std::shared_ptr<AppDependencyItemGenerator> &generator = AppDependencyItemGenerator::GetInstance();
    const QString a = folder(QStringLiteral("A"));
    const AppDependencyItemPtr first = item(a, kCaches);
    EXPECT_EQ(generator->createWithDepItem(depItem(a, kCaches)), first);
    EXPECT_EQ(generator->getCachedItemByPath(a), first);
    EXPECT_FALSE(generator->createWithDepItem(nullptr));

    const AppDependencyItemPtr inside = item(file(QStringLiteral("A/x")), kCaches);
    const AppDependencyItemPtr deeper = item(file(QStringLiteral("A/y/z")), kCaches);
    // A sibling whose name merely begins with the folder's name. The prefix has to match whole
    // path components, so A, A/x and A/y/z make three and AB is left out.
    item(file(QStringLiteral("AB")), kCaches);
    const std::vector<AppDependencyItemPtr> below = generator->cachedItemsWithPathPrefix(a);
    ASSERT_EQ(below.size(), 3u);
    // The folder itself comes first. The order of the two items below it is left open, hence the
    // comparison as sets.
    EXPECT_EQ(below.front(), first);
    EXPECT_EQ(QSet<AppDependencyItem *>({below[1].get(), below[2].get()}), QSet<AppDependencyItem *>({inside.get(), deeper.get()}));
    // From the root AB counts too, which makes four. The number also relies on the cache having
    // been empty when the test began.
    EXPECT_EQ(generator->cachedItemsWithPathPrefix(QStringLiteral("/")).size(), 4u);
    EXPECT_TRUE(generator->cachedItemsWithPathPrefix(std::nullopt).empty());

    // This builds another item for a path that already has one. Caching it puts it in the place of
    // the first, so later lookups give the newer object.
    const AppDependencyItemPtr replacement = AppDependencyItem::make(depItem(a, kCaches));
    generator->cacheItem(replacement);
    EXPECT_EQ(generator->getCachedItemByPath(a), replacement);
    generator->clearCache();
    EXPECT_FALSE(generator->getCachedItemByPath(a));
}

// Eight threads ask for the same 40 paths at once. For each path they must all receive one object,
// so looking a path up and entering a new item have to act as a single step towards other threads.
TEST_F(DependencyItemTest, RacingCreationsOfOnePathGiveOneItem)
{
    std::vector<DepFileItemPtr> files;
    for (int i = 0; i < 40; ++i)
        files.push_back(depItem(file(QStringLiteral("race/%1").arg(i)), kCaches));
    constexpr int threads = 8;
    // There is one result list per thread, all created before the threads start. A thread appends
    // only to its own list, so the recording needs no lock.
    std::vector<std::vector<AppDependencyItemPtr>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // Each thread wraps the files anew, so only the path ties the items together.
            for (const DepFileItemPtr &file : files)
                made[std::size_t(t)].push_back(
                    AppDependencyItemGenerator::GetInstance()->createWithDepItem(DepFileItem::make(file->getFileItem(), kCaches)));
        });
    }
    // All threads must have ended before the results are compared, or a list could still be
    // growing while it is read.
    for (std::thread &worker : workers)
        worker.join();
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (int t = 1; t < threads; ++t)
            ASSERT_EQ(made[std::size_t(t)][i], made[0][i]) << "path " << i;
    }
    EXPECT_EQ(AppDependencyItemGenerator::GetInstance()->count(), files.size());
}

// An item counts as shared when at least two of its owners are installed and stand for a single
// application each. An application next to a group of applications, or next to remains, gives only
// one such owner, so the item is not shared.
TEST_F(DependencyItemTest, SharedOnlyBetweenSingleInstalledApplications)
{
    // `leftover` marks remains as opposed to an installed application; `single` is false for an
    // entry that groups several applications.
    struct Owner
    {
        bool leftover;
        bool single;
    };
    struct Row
    {
        const char *name;
        std::vector<Owner> owners;
        bool selected;
        bool shared;
        // The answer expected from isSharedAndShouldBeUnselected(true), which also looks at the
        // item's own selection: a shared item that is already selected gives false.
        bool sharedExcludingSelected;
    };
    const Row rows[] = {
        {"two applications", {{false, true}, {false, true}}, false, true, true},
        {"two applications, selected", {{false, true}, {false, true}}, true, true, false},
        {"one application", {{false, true}}, false, false, false},
        {"an application and a group of applications", {{false, true}, {false, false}}, false, false, false},
        {"an application and remains", {{false, true}, {true, true}}, false, false, false},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The number gives each row a fresh path. For a repeated path the generator would hand
        // back the previous row's item, together with its selection.
        const AppDependencyItemPtr shared = item(file(QStringLiteral("shared%1.plist").arg(++n)), kPreferences);
        // Keeps the entries alive while the item is asked about them.
        std::vector<FakeEntryPtr> owners;
        for (const Owner &owner : row.owners) {
            owners.push_back(FakeEntry::make(QStringLiteral("com.example.owner%1").arg(owners.size()), owner.leftover, owner.single));
            list(owners.back(), shared, kPreferences);
        }
        drainMainQueue();
        shared->setSelection(row.selected);
        EXPECT_EQ(shared->isShared(), row.shared);
        EXPECT_EQ(shared->isSharedAndShouldBeUnselected(true), row.sharedExcludingSelected);
    }
}

// A refused selection leaves the item unselected but still notifies the row and the list once
// each, which lets a view that already shows the new state return to the real one.
TEST_F(DependencyItemTest, FilesOfTheRunningProgramCannotBeSelected)
{
    const FakeEntryPtr self = FakeEntry::make(QStringLiteral("com.quillory.purgo"));
    // Set before the item is listed and asked, because the item caches its answer.
    self->theAppItself = true;
    const AppDependencyItemPtr own = item(file(QStringLiteral("own.plist")), kPreferences, 10);
    list(self, own, kPreferences);
    drainMainQueue();
    auto view = std::make_shared<CountingListView>();
    auto row = std::make_shared<CountingRow>();
    self->getDependencies()->addViewModelListener(view);
    own->setViewModelListener(row);

    EXPECT_FALSE(own->isCanBeSelectedForRemove());
    own->setSelection(true);
    EXPECT_FALSE(own->isSelectedForRemove());
    EXPECT_EQ(row->notices, 1) << "the row hears the refused change";
    EXPECT_EQ(view->notices, 1) << "and so does the list";
    // Zero is the state in which nothing in the list is selected.
    EXPECT_EQ(self->getDependencies()->getRemoveState(), 0);

    // Once the program's list no longer holds it, the cached answer is worked out again.
    self->getDependencies()->removeItem(own, AppDependencyGroup::GetGroupNameByType(kPreferences));
    drainMainQueue();
    EXPECT_TRUE(own->isCanBeSelectedForRemove());
    own->setSelection(true);
    EXPECT_TRUE(own->isSelectedForRemove());
}

// Executables inside a listed package are bound to it. Selection travels both ways: from one
// executable up to the package and on to its other executables, and from the package down to all
// of them.
TEST_F(DependencyItemTest, ExecutablesFollowTheirEnclosingPackage)
{
    const FakeEntryPtr entry = FakeEntry::make(QStringLiteral("com.example.tool"));
    const QString package = bundle(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"));
    const AppDependencyItemPtr executable = item(file(QStringLiteral("Tool.app/Contents/MacOS/tool")), kExecutables, 100);
    const AppDependencyItemPtr helper = item(file(QStringLiteral("Tool.app/Contents/MacOS/helper")), kExecutables, 50);
    list(entry, executable, kExecutables);
    list(entry, helper, kExecutables);
    // The package is listed after its executables, so the list has to find the items already below
    // it and bind them to the newcomer.
    const AppDependencyItemPtr whole = item(package, kSupport, 1000);
    list(entry, whole, kSupport);
    drainMainQueue();

    EXPECT_FALSE(executable->isHighLevelItem());
    EXPECT_EQ(executable->highLevelItem(), whole);
    EXPECT_TRUE(whole->hasLowerLevelItems());

    executable->setSelection(true);
    EXPECT_TRUE(whole->isSelectedForRemove()) << "selecting an executable selects its package";
    EXPECT_TRUE(helper->isSelectedForRemove()) << "and the package's other executables";
    // One is the state in which everything is selected, reached here by selecting just one of
    // three items.
    EXPECT_EQ(entry->getDependencies()->getRemoveState(), 1);
    whole->setSelection(false);
    EXPECT_FALSE(executable->isSelectedForRemove());
    EXPECT_FALSE(helper->isSelectedForRemove());

    // Taking an executable out clears its link to the package; once both are out, the package has
    // no lower-level items left.
    whole->removeContainedExecutable(helper);
    EXPECT_FALSE(helper->highLevelItem());
    whole->removeContainedExecutable(executable);
    EXPECT_FALSE(whole->hasLowerLevelItems());
}

// A file held by remains and by an installed application belongs to the installed one, so the list
// of the remains drops it. That happens when the main queue runs and not within the call that
// lists the file for the second owner.
TEST_F(DependencyItemTest, RemainsGiveWayToAnInstalledOwner)
{
    // The second argument marks the entry as remains; without it the entry is an installed
    // application.
    const FakeEntryPtr remains = FakeEntry::make(QStringLiteral("com.example.gone"), true);
    const FakeEntryPtr installed = FakeEntry::make(QStringLiteral("com.example.here"));
    const AppDependencyItemPtr shared = item(file(QStringLiteral("shared.plist")), kPreferences, 5);
    list(remains, shared, kPreferences);
    drainMainQueue();
    EXPECT_TRUE(remains->getDependencies()->isContainsItem(shared)) << "remains alone keep it";

    list(installed, shared, kPreferences);
    EXPECT_TRUE(remains->getDependencies()->isContainsItem(shared)) << "until the main queue runs";
    drainMainQueue();
    EXPECT_FALSE(remains->getDependencies()->isContainsItem(shared));
    EXPECT_TRUE(installed->getDependencies()->isContainsItem(shared));
    // Pruning has to lower the totals of the remains' list as well, not just take the item out of
    // its group.
    expectSumsMatchGroups(*remains->getDependencies());
}

// When several remains hold one file, exactly one of them keeps it. Three rules are tried in turn,
// and a later one decides only where the earlier ones leave the choice open.
TEST_F(DependencyItemTest, OneOfSeveralRemainsKeepsTheirCommonFile)
{
    struct Row
    {
        const char *name;
        // Per remains entry (identifiers c, a, b): 'u' a file of its own, 's' a file the two
        // installed applications share too.
        std::vector<QString> extras;
        QString keeper;
    };
    // In the first row each list has more than one item, but only a has a file nobody else holds,
    // so a keeps the common file. In the second no list has such a file and only b holds two
    // items, so b wins. In the third all lists are alike, and a is the first identifier.
    const Row rows[] = {
        {"the list with a file of its own", {QStringLiteral("s"), QStringLiteral("su"), QStringLiteral("s")}, QStringLiteral("bi:com.example.a")},
        {"else the list of more than one item", {QStringLiteral(""), QStringLiteral(""), QStringLiteral("s")}, QStringLiteral("bi:com.example.b")},
        {"else the first identifier", {QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}, QStringLiteral("bi:com.example.a")},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The number goes into the paths and the installed identifiers, so a row does not meet the
        // items of the row before.
        ++n;
        // Deliberately out of order: in the last row c is registered first and a still wins, so
        // the identifier decides and not the order of arrival.
        const QStringList ids{QStringLiteral("com.example.c"), QStringLiteral("com.example.a"), QStringLiteral("com.example.b")};
        // The installed applications join as remains, so that nothing is pruned while the
        // groups register, and turn into installed applications afterwards.
        const FakeEntryPtr first = FakeEntry::make(QStringLiteral("com.example.first%1").arg(n), true);
        const FakeEntryPtr second = FakeEntry::make(QStringLiteral("com.example.second%1").arg(n), true);
        const AppDependencyItemPtr common = item(file(QStringLiteral("%1/common.plist").arg(n)), kPreferences);
        list(first, common, kPreferences);
        list(second, common, kPreferences);
        std::vector<FakeEntryPtr> remains;
        for (std::size_t i = 0; i < std::size_t(ids.size()); ++i) {
            remains.push_back(FakeEntry::make(ids[qsizetype(i)], true));
            list(remains.back(), common, kPreferences);
            // Listed for this entry alone, which is what makes it a file of its own.
            if (row.extras[i].contains(QLatin1Char('u')))
                list(remains.back(), item(file(QStringLiteral("%1/own%2.plist").arg(n).arg(i)), kCaches), kCaches);
            // Also listed for both installed applications. It makes the entry's list longer
            // without giving it a file of its own, which keeps the first rule apart from the
            // second.
            if (row.extras[i].contains(QLatin1Char('s'))) {
                const AppDependencyItemPtr other = item(file(QStringLiteral("%1/other%2.plist").arg(n).arg(i)), kCaches);
                list(remains.back(), other, kCaches);
                list(first, other, kCaches);
                list(second, other, kCaches);
            }
        }
        drainMainQueue();
        // Changed only after the queue has run. From here on the common file has two installed
        // owners and counts as shared, while the remains still hold it.
        first->leftover = false;
        second->leftover = false;
        ASSERT_TRUE(common->isShared());

        // No drain follows, so the surplus remains have to drop the file within this call.
        common->removeLeftoverDuplicates();
        QStringList keepers;
        for (const FakeEntryPtr &entry : remains) {
            // Collects every holder and not just the first, so a second list that kept the file
            // would make the comparison fail.
            if (entry->getDependencies()->isContainsItem(common))
                keepers.append(entry->domainIdentifier()->uniqueIdentifier());
        }
        EXPECT_EQ(keepers, QStringList{row.keeper});
        EXPECT_TRUE(first->getDependencies()->isContainsItem(common)) << "installed owners are not asked";
    }
}

// An item counts as removed by the user when its path names nothing any more, when it lies in the
// trash, or when it has no path. The path itself is examined, not what a link leads to.
TEST_F(DependencyItemTest, RemovedByTheUser)
{
    const QString present = file(QStringLiteral("present.plist"));
    const QString gone = file(QStringLiteral("gone.plist"));
    const QString dangling = path(QStringLiteral("dangling"));
    // The target does not exist, so a check that followed the link would take the item for gone.
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(dangling).constData()), 0);
    // The process id keeps test processes that run side by side from using the same name in the
    // trash folder.
    const QString trashed = modelTrash() + QStringLiteral("/trashed-%1.plist").arg(::getpid());
    writeFile(trashed, "x");
    const AppDependencyItemPtr presentItem = item(present, kPreferences);
    const AppDependencyItemPtr goneItem = item(gone, kPreferences);
    const AppDependencyItemPtr danglingItem = item(dangling, kPreferences);
    const AppDependencyItemPtr trashedItem = item(trashed, kPreferences);
    // Deleted only after its item was made, so the item starts out with a file and then loses it.
    QFile::remove(gone);

    EXPECT_FALSE(presentItem->checkIsRemovedByUser());
    EXPECT_TRUE(goneItem->checkIsRemovedByUser());
    EXPECT_FALSE(danglingItem->checkIsRemovedByUser()) << "a link counts as something";
    EXPECT_TRUE(trashedItem->checkIsRemovedByUser());
    EXPECT_TRUE(AppDependencyItem::make(nullptr)->checkIsRemovedByUser()) << "no path";

    const FakeEntryPtr entry = FakeEntry::make(QStringLiteral("com.example.user"));
    for (const AppDependencyItemPtr &listed : {presentItem, goneItem, danglingItem, trashedItem})
        list(entry, listed, kPreferences);
    entry->getDependencies()->removeAllItemsRemovedByUser();
    // The deleted and the trashed file leave; the present file and the dangling link stay, which
    // makes two of four.
    EXPECT_EQ(entry->getDependencies()->getTotalCountOfDependencies(), 2);
    QFile::remove(trashed);
}

// Dock icons and login items are listed beside files without being files. Their path is the
// application's path behind a marker, so they cannot be confused with the item of the application
// bundle itself.
TEST_F(DependencyItemTest, DockIconAndLoginItems)
{
    const QString app = bundle(QStringLiteral("Apps/Clock.app"), QStringLiteral("com.example.clock"));
    const auto icon = AppDependencyDocIconItem::make(app);
    EXPECT_EQ(icon->getPath(), QStringLiteral("#:DocIcon:") + app);
    EXPECT_EQ(icon->getType(), 1);
    EXPECT_EQ(icon->deepCount(), 1);
    EXPECT_EQ(icon->getUnifiedRemoveDocIconItemAppPath(), app);
    // The icon is found in the generator's cache although it was made directly and not through the
    // generator.
    EXPECT_EQ(AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(icon->getPath()), icon);
    EXPECT_FALSE(icon->getIcon().isNull());
    bool inDock = true;
    // The variable is captured by reference, so changing it alters the answer to the next check
    // without installing a new test.
    DependencyModelServices::setDockTest([&](const QString &appPath) { return inDock && appPath == app; });
    EXPECT_FALSE(icon->checkIsRemovedByUser());
    inDock = false;
    EXPECT_TRUE(icon->checkIsRemovedByUser());
    RecordingAccumulator accumulator;
    icon->onUnifiedRemoverPrepareForRemove(accumulator);
    // Preparation names the application's real path, without the marker that getPath puts in
    // front.
    EXPECT_EQ(accumulator.paths, QStringList{app});

    const auto login = AppDependencyLoginItem::make(app, nullptr, QStringLiteral("Clock"));
    EXPECT_EQ(login->getPath(), QStringLiteral("#:LoginItem:") + app);
    EXPECT_EQ(login->getType(), 2);
    EXPECT_EQ(login->getName(), QStringLiteral("Clock"));
    bool listed = true;
    DependencyModelServices::setSessionLoginItemsTest([&](const auto &) { return listed; });
    EXPECT_FALSE(login->checkIsRemovedByUser());
    listed = false;
    EXPECT_TRUE(login->checkIsRemovedByUser());

    auto loginRemover = std::make_shared<RecordingLoginItemRemover>();
    // Must be in place before the removal starts. The recorder answers within the call, so the
    // checks below need no drain.
    UnifiedLoginItemRemover::setShared(loginRemover);
    QList<bool> startupChanges;
    DependencyModelServices::setStartupProgramsChangeHandler([&](bool changed) { startupChanges.append(changed); });
    auto listener = std::make_shared<RecordingRemovalListener>();
    login->removeItemWithListener(listener);
    EXPECT_EQ(startupChanges, QList<bool>{true});
    EXPECT_EQ(loginRemover->names, QStringList{QStringLiteral("Clock")});
    EXPECT_EQ(listener->outcomes, QList<bool>{true});

    // Both count as items without files in their groups.
    const FakeEntryPtr entry = FakeEntry::make(QStringLiteral("com.example.clock"));
    // Group 15 is Dock Icon and group 14 is Login Items.
    list(entry, icon, 15);
    list(entry, login, 14);
    EXPECT_EQ(entry->getDependencies()->getCountOfNonFileSystemItem(), 2);
    expectSumsMatchGroups(*entry->getDependencies());
}

// Follows three removals from the item through the shared remover and back to the listener, the
// groups and the collector. The listener hears the outcome within the call, while the groups
// change only when the main queue runs, so the lists are checked both before and after the drain.
TEST_F(DependencyItemTest, RemovalEndToEndThroughTheSharedRemover)
{
    auto remover = std::make_shared<RecordingFileRemover>();
    auto collector = std::make_shared<RecordingCollector>();
    UnifiedFileRemover::setShared(remover);
    RemoveDataCollector::setShared(collector);
    const FakeEntryPtr entry = FakeEntry::make(QStringLiteral("com.example.gone"));
    const QString appPath = bundle(QStringLiteral("Apps/Gone.app"), QStringLiteral("com.example.gone"));
    // Made from a bundle file item, because the bundle supplies the identifier, name and version
    // that the collector receives; the plain files yield no record.
    const AppDependencyItemPtr app = AppDependencyItemGenerator::GetInstance()->createWithDepItem(bundleItem(appPath));
    const AppDependencyItemPtr prefs = item(file(QStringLiteral("Preferences/com.example.gone.plist")), kPreferences);
    const AppDependencyItemPtr stubborn = item(file(QStringLiteral("Caches/locked")), kCaches);
    list(entry, app, kExecutables);
    list(entry, prefs, kPreferences);
    list(entry, stubborn, kCaches);
    drainMainQueue();
    auto listener = std::make_shared<RecordingRemovalListener>();

    app->removeItemWithListener(listener);
    prefs->removeItemWithListener(listener);
    // Affects only the third removal, as the first two have already been reported.
    remover->succeed = false;
    stubborn->removeItemWithListener(listener);
    EXPECT_EQ(remover->removed, (QStringList{appPath, prefs->getPath(), stubborn->getPath()}));
    EXPECT_EQ(listener->outcomes, (QList<bool>{true, true, false}));
    EXPECT_EQ(entry->getDependencies()->getTotalCountOfDependencies(), 3) << "groups learn of removals on the main queue";
    drainMainQueue();

    const std::shared_ptr<AppDependenciesList> dependencies = entry->getDependencies();
    EXPECT_FALSE(dependencies->isContainsItem(app));
    EXPECT_FALSE(dependencies->isContainsItem(prefs));
    EXPECT_TRUE(dependencies->isContainsItem(stubborn)) << "an incomplete removal leaves the item";
    ASSERT_EQ(collector->records.size(), 1) << "only the bundle describes itself";
    EXPECT_EQ(collector->records.first().bundleId(), QStringLiteral("com.example.gone"));
    EXPECT_EQ(collector->records.first().name(), QStringLiteral("Gone"));
    // The version comes from the bundle helper; the test itself sets none.
    EXPECT_EQ(collector->records.first().version(), QStringLiteral("1.2"));
    EXPECT_EQ(collector->records.first().type(), RemovedItemDataCollected::Application);
    expectSumsMatchGroups(*dependencies);
}

// Before a removal, an item tells an accumulator what the removal will touch. A bundle reports
// itself as an application and not as a path. A plain file reports its own path and also the
// applications of its domain, and both report themselves as locked.
TEST_F(DependencyItemTest, PreparationRegistersWhatARemovalTouches)
{
    const QString appPath = bundle(QStringLiteral("Apps/Viewer.app"), QStringLiteral("com.example.viewer"));
    const BundleDepFileItemPtr appFile = bundleItem(appPath);
    const AppDependencyItemPtr app = AppDependencyItemGenerator::GetInstance()->createWithDepItem(appFile);
    RecordingAccumulator forApp;
    app->onUnifiedRemoverPrepareForRemove(forApp);
    EXPECT_EQ(forApp.applications, QStringList{appPath});
    EXPECT_TRUE(forApp.paths.isEmpty());
    EXPECT_EQ(forApp.locked, QStringList{appPath});
    EXPECT_EQ(forApp.volumes, QStringList{appPath});

    // A plain file names its path and the applications of its domain.
    auto rules = std::make_shared<BundleTreeRules>();
    const RootTreeNodePtr root = RootTreeNode::make(nullptr, rules);
    const BundleTreeNodePtr domain =
        BundleTreeNode::GetTreeWithDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.example.viewer")), root, true);
    // Both files go under the same domain node. Through it the preferences file can name the
    // viewer application, although its own path says nothing about where that application lies.
    appFile->addToBundleTreeNode(domain, SeparatorType::ExplicitDomain);
    const DepFileItemPtr prefsFile = depItem(file(QStringLiteral("viewer.plist")), kPreferences);
    prefsFile->addToBundleTreeNode(domain, SeparatorType::ExplicitDomain);
    const AppDependencyItemPtr prefs = AppDependencyItemGenerator::GetInstance()->createWithDepItem(prefsFile);
    RecordingAccumulator forFile;
    prefs->onUnifiedRemoverPrepareForRemove(forFile);
    EXPECT_EQ(forFile.paths, QStringList{prefs->getPath()});
    EXPECT_EQ(forFile.applications, QStringList{appPath});
    EXPECT_EQ(forFile.locked, QStringList{prefs->getPath()});
}

// Three threads query the owners without pause while this thread adds and removes them, so the
// item has to bear being read during a change. What the readers see depends on timing and is not
// checked; only this thread's view after a drain is.
TEST_F(DependencyItemTest, OwnerQueriesWhileGroupsComeAndGo)
{
    // Owners are registered on the main queue while other threads ask who owns the item.
    const AppDependencyItemPtr shared = item(file(QStringLiteral("busy.plist")), kPreferences);
    std::atomic<bool> stop{false};
    std::atomic<int> answers{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                (void)shared->isShared();
                (void)shared->isPartOfTheAppItself();
                (void)shared->delegatesCount();
                ++answers;
            }
        });
    }
    // A round ends with both owners gone, so the next one starts from an item that is not shared.
    for (int round = 0; round < 30; ++round) {
        const FakeEntryPtr a = FakeEntry::make(QStringLiteral("com.example.a%1").arg(round));
        const FakeEntryPtr b = FakeEntry::make(QStringLiteral("com.example.b%1").arg(round));
        list(a, shared, kPreferences);
        list(b, shared, kPreferences);
        drainMainQueue();
        EXPECT_TRUE(shared->isShared());
        a->getDependencies()->removeItem(shared, AppDependencyGroup::GetGroupNameByType(kPreferences));
        b->getDependencies()->removeItem(shared, AppDependencyGroup::GetGroupNameByType(kPreferences));
        drainMainQueue();
        EXPECT_FALSE(shared->isShared());
    }
    // Let every reader ask at least once before they stop.
    while (answers.load() < 3)
        std::this_thread::yield();
    stop = true;
    // The threads use `shared`, `stop` and `answers` by reference and must have ended before those
    // go out of scope.
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(shared->delegatesCount(), 0u);
}

namespace {

// These tests make their items and groups directly, so they need no helper for entries and lists.
class DisplayAdditionsTest : public test::ModelFixture
{
};

// A version can come only from a bundle. A plain file, an ordinary folder and an item without a
// file give no value, and the caller must be ready for that.
TEST_F(DisplayAdditionsTest, VersionOnlyForBundlesThatNameOne)
{
    const AppDependencyItemPtr app = AppDependencyItem::make(bundleItem(bundle(QStringLiteral("Tool.app"), QStringLiteral("com.acme.tool"))));
    EXPECT_EQ(app->getVersionIfHas(), QStringLiteral("1.2"));
    EXPECT_EQ(AppDependencyItem::make(depItem(file(QStringLiteral("plain.txt")), test::kSupport))->getVersionIfHas(), std::nullopt);
    EXPECT_EQ(AppDependencyItem::make(depItem(folder(QStringLiteral("Folder")), test::kSupport))->getVersionIfHas(), std::nullopt);
    EXPECT_EQ(AppDependencyItem::make(nullptr)->getVersionIfHas(), std::nullopt);
    // A bundle without a version answers none, never an empty text.
    const QString bare = droplet(QStringLiteral("Bare.app"));
    const AppDependencyItemPtr unversioned = AppDependencyItem::make(bundleItem(bare, 0));
    // Makes sure the item is really backed by a bundle; otherwise the missing version below would
    // merely be the answer of an ordinary folder.
    ASSERT_TRUE(std::dynamic_pointer_cast<BundleDepFileItem>(unversioned->getDepFileItem()));
    EXPECT_EQ(unversioned->getVersionIfHas(), std::nullopt);
}

// The popover carries the localized description of the group's type and offers no link, so both
// link fields stay unset.
TEST_F(DisplayAdditionsTest, GroupPopoverDescribesItsType)
{
    for (const int type : {0, 1, 8, 14, 17}) {
        SCOPED_TRACE(type);
        // A group is made from a name and works out its type from it, so the type number has to be
        // turned into a name first.
        const MessagePopoverInfoImpl info = AppDependencyGroup::make(AppDependencyGroup::GetGroupNameByType(type))->messageInfo();
        EXPECT_EQ(info.message, AppModelLocalizable::localizedDependenciesGroupDescriptionForType(type));
        EXPECT_FALSE(info.message.isEmpty());
        EXPECT_FALSE(info.url);
        EXPECT_FALSE(info.urlText);
    }
    // A type outside the table still gets a popover, with an empty message.
    for (const QString &name : {QString(), QStringLiteral("No Such Group")}) {
        const AppDependencyGroupPtr group = AppDependencyGroup::make(name);
        // A name that the table does not know has type -1.
        EXPECT_EQ(group->getType(), -1);
        EXPECT_TRUE(group->messageInfo().message.isEmpty());
    }
}

} // namespace
