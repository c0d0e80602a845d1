#include "engine/apps-model/DependenciesContainer.h"

#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps-model/tests/AppModelTestItems.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace purgo;
using namespace purgo::test;

namespace {

// Writes each notice as a kind and a bundle identifier, in order of arrival, so a test can ask
// both for the last event and whether one came at all.
class RecordingAppsList final : public AppItemListener
{
public:
    std::shared_ptr<AppsList> getParentList() const override { return nullptr; }
    void onAppItemSelectionChanged(const AppsContainerPtr &item) override { events.append(QStringLiteral("selection ") + name(item)); }
    void onAppItemDependenciesChanged(const AppsContainerPtr &item) override { events.append(QStringLiteral("changed ") + name(item)); }
    void onAppItemRemoved(const AppsContainerPtr &item) override { events.append(QStringLiteral("removed ") + name(item)); }
    // A notice without an entry is logged as "none", so it shows up in a failed comparison and
    // does not crash the recorder.
    static QString name(const AppsContainerPtr &item) { return item ? item->getBundleID() : QStringLiteral("none"); }
    QStringList events;
};

// Only counts notices and ignores which entry they are about, so it suits a test with a single
// observed container.
class RecordingDetailsView final : public AppItemUserListener
{
public:
    void onAppItemDependenciesChanged(const AppsContainerPtr &) override { ++notices; }
    int notices = 0;
};

class ContainerTest : public ModelFixture
{
protected:
    // An entry fresh from make() already reports itself as a leftover, as the events test asserts.
    // Clearing the flag makes it an installed application, whose new executables raise pathUpdates
    // and not leftoverUpdates.
    std::shared_ptr<TestSingleApp> app(const QString &bundleId)
    {
        auto made = TestSingleApp::make(bundleId);
        made->displayInfo()->setIsLeftover(false);
        return made;
    }
    // Lists the item; its group registers with it on the main queue.
    static void add(const AppsContainerPtr &owner, const AppDependencyItemPtr &item, std::int32_t type)
    {
        owner->getDependencies()->addDependencyItem(item, type);
        // Without this the queued registration would still be pending when the caller checks
        // isShared() or the recorded notices.
        drainMainQueue();
    }
    // Gives file names without their folders, sorted, so that comparisons do not depend on the
    // order of groups. Expected lists must be sorted the same way: the sort is by character code,
    // which puts "Bundled.app" before "bundled".
    static QStringList selectedNames(const AppsContainerPtr &owner)
    {
        QStringList names;
        owner->getDependencies()->iterateAllDependencyItemsWithBlock([&names](const AppDependencyItemPtr &item) {
            if (item->isSelectedForRemove())
                names.append(QFileInfo(item->getPath()).fileName());
        });
        names.sort();
        return names;
    }
};

// Selection rules differ while a scan runs: ticking everything is refused because the list is not
// complete yet, but a reset goes through. The second half repeats the questions after the scan on
// the same items.
TEST_F(ContainerTest, CompleteSelectionIsRefusedDuringAScanWhileAResetStillApplies)
{
    const auto editor = app(QStringLiteral("com.example.editor"));
    const DependenciesContainerProtocolPtr container = editor->dependenciesContainer();
    add(editor, item(bundle(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor")), kExecutables, 100), kExecutables);
    add(editor, item(file(QStringLiteral("editor.cache")), kCaches, 10), kCaches);

    m_scanning = true;
    EXPECT_FALSE(container->isCanChangeSelection());
    EXPECT_FALSE(container->isSizeCalculated());
    // The items already listed add up to 110, yet the total stays 0 until the scan is over, so a
    // caller must ask isSizeCalculated() before showing it.
    EXPECT_EQ(container->getTotalSize(), 0);
    container->performCompleteRemoveSelection();
    EXPECT_FALSE(container->hasAnySelected());
    // The executable is no target of a reset, so of the two items only the cache gets ticked.
    container->performResetSelectionWithResetPreviousState(true, false);
    EXPECT_EQ(selectedNames(editor), QStringList{QStringLiteral("editor.cache")}) << "a reset applies its targets";
    // The switch is asked without an object, so it is common to all items; a reset that left it
    // changed would alter selection everywhere else.
    EXPECT_TRUE(AppDependencyItem::isForceSelectionEnabled()) << "the switch is left as it was";

    m_scanning = false;
    EXPECT_TRUE(container->isSizeCalculated());
    EXPECT_EQ(container->getTotalSize(), 110);
    // The tick that the reset made during the scan is still there, so the removal holds the
    // cache's 10 out of 100 + 10.
    EXPECT_EQ(container->getSizeOfDependenciesInRemoveList(), 10u);
    container->performCompleteRemoveSelection();
    EXPECT_TRUE(container->areAllSelected());
    EXPECT_EQ(container->getRemoveState(), 1);
    EXPECT_FALSE(container->hasAnyPossibleToSelect());
    container->setSelection(false);
    EXPECT_EQ(container->getRemoveState(), 0);
    EXPECT_TRUE(container->hasAnyPossibleToSelect());
}

// Follows one set of items through three resets and one uninstall selection. The first argument
// set to true also clears ticks on executables; the second set to true leaves shared files out.
TEST_F(ContainerTest, ResetTargetsByGroupSharingAndLevel)
{
    const auto editor = app(QStringLiteral("com.example.editor"));
    const auto viewer = app(QStringLiteral("com.example.viewer"));
    const AppDependencyItemPtr executable = item(bundle(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor")), kExecutables);
    const AppDependencyItemPtr own = item(file(QStringLiteral("own.plist")), kPreferences);
    const AppDependencyItemPtr shared = item(file(QStringLiteral("shared.plist")), kPreferences);
    // A bundled package that holds an executable: a top-level item with a lower-level one.
    const QString package = bundle(QStringLiteral("Support/Bundled.app"), QStringLiteral("com.example.bundled"));
    // This path lies inside the package made above. The inner file is listed first and the package
    // after it, so the link between the two levels has to be found when the upper one arrives.
    const AppDependencyItemPtr inner = item(file(QStringLiteral("Support/Bundled.app/Contents/MacOS/bundled")), kExecutables);
    add(editor, executable, kExecutables);
    add(editor, own, kPreferences);
    add(editor, shared, kPreferences);
    // Listing the same item object with a second entry is what makes it shared; a second item of
    // the same path would not show that as plainly.
    add(viewer, shared, kPreferences);
    add(editor, inner, kExecutables);
    const AppDependencyItemPtr packageItem = item(package, kSupport);
    add(editor, packageItem, kSupport);
    drainMainQueue();
    ASSERT_TRUE(shared->isShared());
    ASSERT_TRUE(packageItem->hasLowerLevelItems());
    const DependenciesContainerProtocolPtr container = editor->dependenciesContainer();
    // Sorts the expected names as selectedNames() does, so the calls below can list them in
    // whatever order reads best.
    const auto names = [](QStringList list) {
        list.sort();
        return list;
    };

    // Editor.app stays unticked because executables are no target, and shared.plist because shared
    // files are kept. "bundled" is an executable too, but gets its tick from the package around
    // it.
    container->performResetSelectionWithResetPreviousState(false, true);
    EXPECT_EQ(selectedNames(editor), names({QStringLiteral("Bundled.app"), QStringLiteral("bundled"), QStringLiteral("own.plist")}))
        << "unshared service files; the executable inside follows its package";

    // The hand-made tick gives the full reset something to clear; without it, an unticked
    // Editor.app would prove nothing.
    executable->setSelection(true);
    container->performResetSelectionWithResetPreviousState(true, true);
    EXPECT_EQ(selectedNames(editor), QStringList{QStringLiteral("own.plist")})
        << "a full reset clears the executables, and with the inner one its package";

    // Both ticks are set by hand, with opposite outcomes: the shared file keeps its tick because
    // this reset includes shared files, while the package loses its own.
    shared->setSelection(true);
    packageItem->setSelection(true);
    container->performResetSelectionWithResetPreviousState(true, false);
    EXPECT_EQ(selectedNames(editor), names({QStringLiteral("own.plist"), QStringLiteral("shared.plist")}))
        << "a package with executables inside is no target";

    // Starts from nothing ticked, so the names below come from this rule alone. Unlike a reset it
    // takes the executables, and leaves out just the shared file.
    container->setSelection(false);
    container->selectWithKeepCommonServiceFiles();
    EXPECT_EQ(selectedNames(editor), names({QStringLiteral("Editor.app"), QStringLiteral("Bundled.app"), QStringLiteral("bundled"),
                                            QStringLiteral("own.plist")}));
    EXPECT_FALSE(shared->isSelectedForRemove());
}

// Grows one container step by step, from empty to executables only to executables with a cache,
// and asks the same yes-or-no questions at each stage.
TEST_F(ContainerTest, QuestionsOfTheListAndTheTrash)
{
    const auto editor = app(QStringLiteral("com.example.editor"));
    const DependenciesContainerProtocolPtr container = editor->dependenciesContainer();
    // With no items, "all selected" and "all binaries in the trash" are false, while "all service
    // files selected" is true because no service file is unticked. Callers cannot treat the three
    // alike.
    EXPECT_FALSE(container->areAllSelected()) << "empty";
    EXPECT_TRUE(container->hasItemsThatCanBeRemoved());
    EXPECT_TRUE(container->isAllServiceFilesSelected());
    EXPECT_FALSE(container->isAllBinariesInTrash()) << "no executables";
    EXPECT_FALSE(container->hasItemsForResetSelection());

    const QString trashed = modelTrash() + QStringLiteral("/QuestionsOfTheListAndTheTrash/Editor.app");
    // Clears what a run that stopped before the end of this test may have left in the trash
    // folder.
    QDir(trashed).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(trashed + QStringLiteral("/Contents/MacOS")));
    const AppDependencyItemPtr inTrash = item(trashed, kExecutables);
    add(editor, inTrash, kExecutables);
    EXPECT_TRUE(container->isAllBinariesInTrash());
    EXPECT_TRUE(container->isAllServiceFilesSelected()) << "only executables";
    // A path-less executable (a Dock icon item has a pseudo-path, the file item none) is passed over.
    const auto loose = AppDependencyItem::make(nullptr);
    add(editor, loose, kExecutables);
    EXPECT_TRUE(container->isAllBinariesInTrash());
    // One executable outside the trash is enough to turn the answer, even with another inside it
    // and a path-less one beside them.
    add(editor, item(bundle(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor")), kExecutables), kExecutables);
    EXPECT_FALSE(container->isAllBinariesInTrash());

    // The first file that is no executable gives a reset something to do and gives the
    // service-file question something unticked, so both answers flip here.
    const AppDependencyItemPtr cache = item(file(QStringLiteral("editor.cache")), kCaches);
    add(editor, cache, kCaches);
    EXPECT_TRUE(container->hasItemsForResetSelection());
    EXPECT_FALSE(container->isAllServiceFilesSelected());
    cache->setSelection(true);
    EXPECT_TRUE(container->isAllServiceFilesSelected());
    EXPECT_TRUE(container->hasAnySelected());
    // The cache is ticked and the executables are not, hence the state for a partial removal.
    EXPECT_EQ(container->getRemoveState(), -1);
    QDir(trashed).removeRecursively();
}

// The second argument of addAllItemsTo() decides whether executables go along: false brings over
// the preferences and the cache, true brings the member's application as well.
TEST_F(ContainerTest, MergingAndSubtractingKeepTheSameItems)
{
    const auto suite = app(QStringLiteral("com.example.suite"));
    const auto member = app(QStringLiteral("com.example.member"));
    const AppDependencyItemPtr memberApp = item(bundle(QStringLiteral("Member.app"), QStringLiteral("com.example.member")), kExecutables);
    const AppDependencyItemPtr memberPrefs = item(file(QStringLiteral("member.plist")), kPreferences);
    const AppDependencyItemPtr memberCache = item(file(QStringLiteral("member.cache")), kCaches);
    const AppDependencyItemPtr suiteApp = item(bundle(QStringLiteral("Suite.app"), QStringLiteral("com.example.suite")), kExecutables);
    const AppDependencyItemPtr suiteLog = item(file(QStringLiteral("suite.log")), kLogs);
    add(member, memberApp, kExecutables);
    add(member, memberPrefs, kPreferences);
    add(member, memberCache, kCaches);
    add(suite, suiteApp, kExecutables);
    add(suite, suiteLog, kLogs);

    member->dependenciesContainer()->addAllItemsTo(suite->dependenciesContainer(), false);
    const std::shared_ptr<AppDependenciesList> list = suite->getDependencies();
    // Compares pointers, so this shows that the suite's own application is the sole executable
    // after the first merge.
    EXPECT_EQ(list->getGroupWithType(kExecutables)->buildCopyOfItemsArray(), std::vector<AppDependencyItemPtr>{suiteApp});
    EXPECT_EQ(list->getGroupWithType(kPreferences)->getItemWithIndex(0), memberPrefs) << "the same object";
    EXPECT_TRUE(list->getGroupWithType(kCaches)->isContainsItem(memberCache));

    // Preferences and cache are merged a second time here. The count of 2 after the subtraction
    // shows that no duplicate of them stays behind.
    member->dependenciesContainer()->addAllItemsTo(suite->dependenciesContainer(), true);
    EXPECT_TRUE(list->getGroupWithType(kExecutables)->isContainsItem(memberApp));

    // The suite held its own two items plus the member's three; taking the three away leaves the
    // application and the log. The member's list is only read.
    suite->dependenciesContainer()->removeAllItemsFrom(member->dependenciesContainer());
    EXPECT_EQ(list->getTotalCountOfDependencies(), 2);
    EXPECT_TRUE(list->isContainsItem(suiteApp));
    EXPECT_TRUE(list->isContainsItem(suiteLog));
    EXPECT_EQ(member->getDependencies()->getTotalCountOfDependencies(), 3) << "the source keeps its items";

    // A found file becomes the one cached item of its path.
    const DepFileItemPtr found = depItem(file(QStringLiteral("found.log")), kLogs);
    // A found file is wrapped in an item and put in the group of its type, so the logs grow from
    // suite.log to two. The null call that follows adds nothing.
    suite->dependenciesContainer()->addFileItem(found);
    suite->dependenciesContainer()->addFileItem(nullptr);
    EXPECT_EQ(list->getGroupWithType(kLogs)->getCountOfItems(), 2);
    // Looks the item up by the found file and expects that very file object back, so the list and
    // the generator's cache agree on one item.
    EXPECT_EQ(AppDependencyItemGenerator::GetInstance()->getCachedItemByDepItem(found)->getDepFileItem(), found);
}

// Traces notices from a change in the list to the entry, the apps list and the details view, first
// for additions, then for a tick, then for removals.
TEST_F(ContainerTest, ListEventsReachTheOwnerTheAppsListAndTheDetailsView)
{
    const auto editor = app(QStringLiteral("com.example.editor"));
    const DependenciesContainerProtocolPtr container = editor->dependenciesContainer();
    const auto appsList = std::make_shared<RecordingAppsList>();
    const auto details = std::make_shared<RecordingDetailsView>();
    container->setListener(appsList);
    container->setUserListener(details);
    EXPECT_EQ(container->getAppItem(), editor);
    // The other entry is a temporary that lives to the end of this statement, long enough for its
    // container to be asked for an identifier.
    EXPECT_NE(container->getUniqueIdentifier(), app(QStringLiteral("com.example.other"))->dependenciesContainer()->getUniqueIdentifier());

    const AppDependencyItemPtr executable = item(bundle(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor")), kExecutables);
    add(editor, executable, kExecutables);
    EXPECT_EQ(editor->pathUpdates, 1) << "an executable changed the application's paths";
    const AppDependencyItemPtr cache = item(file(QStringLiteral("editor.cache")), kCaches);
    add(editor, cache, kCaches);
    EXPECT_EQ(editor->pathUpdates, 1);
    EXPECT_EQ(appsList->events.last(), QStringLiteral("changed com.example.editor"));
    const int detailNotices = details->notices;
    // Two additions give at least two notices. The bound is open because the test does not fix how
    // many notices one addition causes.
    EXPECT_GE(detailNotices, 2);

    cache->setSelection(true);
    EXPECT_TRUE(appsList->events.contains(QStringLiteral("selection com.example.editor")));

    editor->getDependencies()->removeItem(executable, AppDependencyGroup::GetBinariesGroupName());
    editor->getDependencies()->removeItem(cache, AppDependencyGroup::GetGroupNameByType(kCaches));
    // Taking the executable out left the cache behind, so the entry counts as removed only once
    // the cache goes too.
    EXPECT_EQ(appsList->events.last(), QStringLiteral("removed com.example.editor")) << "the last item left";
    // Two removals must bring at least two more notices, so the count has to exceed the earlier
    // one by more than one.
    EXPECT_GT(details->notices, detailNotices + 1);

    // The remains of an application refresh their leftover information instead.
    const auto remains = TestSingleApp::make(QStringLiteral("com.example.gone"));
    ASSERT_TRUE(remains->isLeftover());
    add(remains, item(file(QStringLiteral("gone.plist")), kPreferences), kPreferences);
    EXPECT_EQ(remains->leftoverUpdates, 1);
    EXPECT_EQ(remains->pathUpdates, 0);

    // Listeners are held weakly.
    container->setListener(nullptr);
    EXPECT_FALSE(container->listener());
}

// The sizes 100, 10 and 1000 are picked so that the uncertain file shows at once in a wrong sum:
// 110 is right for the entry, and 1110 appears only when that file is ticked itself.
TEST_F(ContainerTest, FilesOfUncertainOwnershipAreSelectedOnlyOneByOneAndNeverCounted)
{
    // An entry's own files and one that may be another product's: no selection rule of the entry
    // ticks the uncertain one, no sum holds it, and ticking it alone is no complete removal.
    constexpr std::int32_t kUncertain = AppDependencyGroupName::Uncertain;
    const auto editor = app(QStringLiteral("com.example.editor"));
    const DependenciesContainerProtocolPtr container = editor->dependenciesContainer();
    add(editor, item(bundle(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor")), kExecutables, 100), kExecutables);
    add(editor, item(file(QStringLiteral("editor.cache")), kCaches, 10), kCaches);
    const AppDependencyItemPtr uncertain = item(file(QStringLiteral("Example Shared")), kUncertain, 1000);
    add(editor, uncertain, kUncertain);
    // The other product it may be, installed too, shows it apart as well.
    const auto beta = app(QStringLiteral("com.example.editor.beta"));
    add(beta, uncertain, kUncertain);
    const std::shared_ptr<AppDependenciesList> list = editor->getDependencies();
    ASSERT_TRUE(list->getGroupWithType(kUncertain));
    // The file is shared, yet hasSharedItems() below says no, because the uncertain group is left
    // out of that question.
    ASSERT_TRUE(uncertain->isShared());
    EXPECT_FALSE(list->hasSharedItems()) << "an uninstall asks nothing about files it never takes";
    EXPECT_EQ(container->getTotalSize(), 110) << "the uncertain file is in no sum";
    // Three items were listed with this entry, but the uncertain one is not counted.
    EXPECT_EQ(list->getTotalCountOfDependencies(), 2);
    expectSumsMatchGroups(*list);

    struct Rule
    {
        const char *name;
        std::function<void()> apply;
    };
    const std::vector<Rule> rules = {
        {"the complete removal", [&] { container->performCompleteRemoveSelection(); }},
        {"the entry's check box", [&] { container->setSelection(true); }},
        {"the removal that keeps shared files", [&] { container->selectWithKeepCommonServiceFiles(); }},
        {"the reset", [&] { container->performResetSelectionWithResetPreviousState(true, false); }},
        {"the reset that keeps shared files", [&] { container->performResetSelectionWithResetPreviousState(false, true); }},
    };
    // Every rule starts from a cleared selection, so a tick left by the one before cannot hide or
    // fake a result.
    for (const Rule &rule : rules) {
        SCOPED_TRACE(rule.name);
        container->setSelection(false);
        rule.apply();
        EXPECT_FALSE(uncertain->isSelectedForRemove());
        // Guards the check above: a rule that ticked nothing would leave the uncertain file
        // unticked for the wrong reason.
        EXPECT_FALSE(list->getRemoveList().empty());
        // An upper bound serves all five rules, since they tick different parts; the full reset
        // takes only the cache, 10 of the 110.
        EXPECT_LE(container->getSizeOfDependenciesInRemoveList(), 110u);
    }
    container->setSelection(false);
    container->performCompleteRemoveSelection();
    EXPECT_TRUE(container->areAllSelected()) << "everything but the uncertain file is everything";
    EXPECT_FALSE(container->hasAnyPossibleToSelect());

    // The user ticks it: it is removed with the rest, and counted in what is removed.
    uncertain->setSelection(true);
    EXPECT_TRUE(uncertain->isSelectedForRemove());
    // 100 + 10 + 1000: once ticked by itself, the file counts in the size to remove, although the
    // entry's total leaves it out.
    EXPECT_EQ(container->getSizeOfDependenciesInRemoveList(), 1110u);
    EXPECT_EQ(container->getRemoveState(), 1);
    // Ticked alone, or beside part of the rest, it makes no complete removal.
    container->setSelection(false);
    // The entry's check box works one way for this file: clearing reaches it, ticking does not.
    EXPECT_FALSE(uncertain->isSelectedForRemove()) << "clearing the entry clears it too";
    uncertain->setSelection(true);
    // Something is ticked, so the state is not 0, but the entry's own files are not, so it is not
    // 1 either.
    EXPECT_EQ(container->getRemoveState(), -1);
    EXPECT_FALSE(container->areAllSelected());
    // Its group's own check box is the user's choice of those files.
    container->setSelection(false);
    list->getGroupWithType(kUncertain)->setSelection(true);
    EXPECT_TRUE(uncertain->isSelectedForRemove());
}

// Runs the remains twice, with a cache of 10 beside the uncertain folder and with the folder
// alone. The second round covers an entry whose own files amount to nothing.
TEST_F(ContainerTest, TheRemainsOfADeletedProductNeverTickWhatAnInstalledOneMayOwn)
{
    // Remains holding a folder an installed product claims too, beside files of their own or
    // alone: ticking the remains, or removing them whole, leaves that folder unticked; only its
    // own tick takes it.
    constexpr std::int32_t kUncertain = AppDependencyGroupName::Uncertain;
    for (const bool ownFiles : {true, false}) {
        SCOPED_TRACE(ownFiles ? "with files of their own" : "with the shared folder alone");
        const auto remains = TestSingleApp::make(QStringLiteral("com.example.browser"));
        remains->displayInfo()->setIsLeftover(true);
        const DependenciesContainerProtocolPtr container = remains->dependenciesContainer();
        if (ownFiles)
            add(remains, item(file(QStringLiteral("browser.cache")), kCaches, 10), kCaches);
        const AppDependencyItemPtr uncertain = item(file(QStringLiteral("Browser Helper")), kUncertain, 1000);
        add(remains, uncertain, kUncertain);
        for (const auto &apply : std::vector<std::function<void()>>{[&] { container->setSelection(true); },
                                                                    [&] { container->performCompleteRemoveSelection(); }}) {
            container->setSelection(false);
            apply();
            EXPECT_FALSE(uncertain->isSelectedForRemove());
            // With a cache the whole of the remains' own files is ticked, so the state is 1. With
            // the folder alone neither way of ticking takes anything, and the state stays 0.
            EXPECT_EQ(container->getRemoveState(), ownFiles ? 1 : 0);
            EXPECT_EQ(container->getSizeOfDependenciesInRemoveList(), ownFiles ? 10u : 0u);
        }
        // True in both rounds: the unticked uncertain folder does not count as something the entry
        // could still select, so a check box need not wait for it.
        EXPECT_FALSE(container->hasAnyPossibleToSelect());
        uncertain->setSelection(true);
        EXPECT_TRUE(uncertain->isSelectedForRemove());
        EXPECT_EQ(container->getSizeOfDependenciesInRemoveList(), ownFiles ? 1010u : 1000u);
    }
}

} // namespace
