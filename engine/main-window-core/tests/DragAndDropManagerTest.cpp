/*
 * Drives DragAndDropManager from dropped paths and identifiers to the remove panel, with fakes for
 * the applications list, the panel and its host. Requests gather in a session's batch and become
 * tasks of the list, and the panel normally opens when the add operation completes. The fake list
 * holds that completion until completeOperation() is called, so a test can act while a batch is
 * running. The shared manager, the main bundle path and the exclude list's source are process-wide
 * and have to be put back after use.
 */
#include "engine/main-window-core/DragAndDropManager.h"
#include "engine/main-window-core/DropAppToUninstallModel.h"
#include "engine/kb/domains/SystemDomains.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

using namespace purgo;
using namespace purgo::test;

namespace {

/// The applications list: known applications by path and identifier, a scanning flag, and an
/// add operation that runs only when the test says so.
class FakeAppsList final : public DragAndDropAppsList
{
public:
    // An identifier takes precedence over a path, and an unknown identifier gives null without
    // trying the path.
    AppsContainerPtr findAppByTaskID(const AddAppTaskID &taskID) const override
    {
        if (taskID.domainIdentifier())
            return appByIdentifier(taskID.domainIdentifier());
        return taskID.path() ? findAppItemByAppPath(*taskID.path()) : nullptr;
    }
    AppsContainerPtr findAppItemByAppPath(const QString &path) const override { return byPath.value(path); }
    // Looks up by the identifier's text, since identifiers made separately for the same
    // application are different objects.
    AppsContainerPtr appByIdentifier(const DomainIdentifierPtr &identifier) const override
    {
        return identifier ? byId.value(identifier->uniqueIdentifier()) : nullptr;
    }
    bool isScanning() const override { return scanning; }
    void addTask(const AddAppTaskID &taskID, std::function<void(bool)> completion) override
    {
        pendingTasks.push_back({taskID, std::move(completion)});
    }
    void performAddAppsOperation(std::function<void()> completion) override
    {
        // Takes the whole queue and leaves it empty, so tasks added from now on belong to the next
        // operation.
        running.push_back({std::exchange(pendingTasks, {}), std::move(completion)});
    }

    /// Runs the oldest started operation: its tasks, then its completion.
    void completeOperation()
    {
        ASSERT_FALSE(running.empty());
        // The operation is moved out and erased before its callbacks run, because a callback may
        // start another one and so change `running`.
        auto operation = std::move(running.front());
        running.erase(running.begin());
        for (auto &[taskID, completion] : operation.first)
            completion(findAppByTaskID(taskID) != nullptr);
        // Runs after the tasks, so the batch sees their results. An empty function must be
        // skipped, since calling it would throw.
        if (operation.second)
            operation.second();
    }

    // Registers the application under both keys, so a path and an identifier lead to the same
    // object.
    void add(const QString &path, const AppsContainerPtr &app)
    {
        byPath.insert(path, app);
        byId.insert(app->domainIdentifier()->uniqueIdentifier(), app);
    }

    using Tasks = std::vector<std::pair<AddAppTaskID, std::function<void(bool)>>>;
    QHash<QString, AppsContainerPtr> byPath;
    QHash<QString, AppsContainerPtr> byId;
    bool scanning = false;
    Tasks pendingTasks;
    // Started operations, oldest first, each with its tasks and its completion.
    std::vector<std::pair<Tasks, std::function<void()>>> running;
};

// With its defaults this is a review panel that may be closed; a test sets `dragAndDrop` or
// `closable` to get the other kinds.
class FakeDialog final : public DragAndDropRemoveDialog
{
public:
    bool hasPresenterController() const override { return presenter; }
    bool isRemovingByDragAndDrop() const override { return dragAndDrop; }
    bool isPossibleToClose() const override { return closable; }
    void hideAnimationWithCompletion(std::function<void(bool)> completion) override
    {
        ++hides;
        if (onHide)
            onHide();
        // The hook may destroy this very dialog, as tests do by resetting `host.dialog`, so after
        // it only the parameter is used and no member.
        completion(true);
    }
    bool presenter = true;
    bool dragAndDrop = false;
    bool closable = true;
    int hides = 0;
    std::function<void()> onHide;
};

class FakeHost final : public DragAndDropHost
{
public:
    // Lends the panel without giving up ownership; null means that none is open.
    DragAndDropRemoveDialog *openRemoveDialog() override { return dialog.get(); }
    void showSelectedFilesVCWithDragAndDropInfo(const DragAndDropRemoveDialogInfoPtr &info, bool animated,
                                                std::function<void(bool)> completion) override
    {
        shown.push_back({info, animated});
        // Replaces any earlier panel and marks the new one as opened by a drop, so a second drop
        // in the same test meets a drop panel.
        dialog = std::make_unique<FakeDialog>();
        dialog->dragAndDrop = true;
        completion(true);
    }
    std::unique_ptr<FakeDialog> dialog;
    // Each panel shown, in order, with its info and whether it was animated.
    std::vector<std::pair<DragAndDropRemoveDialogInfoPtr, bool>> shown;
};

/// Calls one bundle identifier the system's, as the knowledge base would.
class OneSystemDomain final : public SystemDomainsSource
{
public:
    bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const override
    {
        return identifier.uniqueIdentifier() == DomainBundleIdentifier::make(QStringLiteral("com.example.kernelhelper"))->uniqueIdentifier();
    }
};

// Puts the manager over the fake list and host and collects the paths of the "can't delete"
// notices. The base fixture supplies the folder in which the bundles are made.
class DragAndDropManagerTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        manager = DragAndDropManager::make(apps);
        // The provider reads `withWindow` when it is called, so a test can take the window away
        // after set-up.
        manager->setHostProvider([this]() -> DragAndDropHost * { return withWindow ? &host : nullptr; });
        // DropAppToUninstallModel is given no manager, so its test relies on this shared one.
        DragAndDropManager::setShared(manager);
        cantDeleteToken = platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::CantDeleteApplicationNotificationName(), {}, [this](const platform::Notification &n) {
                // A notice without a path is recorded as an empty string, so it still counts as a
                // notice.
                cantDelete.append(AppNotification::GetPathFromCantDeleteApplicationNotification(n).value_or(QString()));
            });
        // Places the running program inside the test's own folder, so the rows about dropping the
        // program itself have a real bundle to name.
        platform::Bundle::setMainBundlePath(bundle(QStringLiteral("Applications/Purgo.app"), QStringLiteral("com.example.purgo")));
    }
    void TearDown() override
    {
        // A batch's tasks hold its dialogue info, which holds this list: operations a test left
        // unfinished would keep both alive.
        apps->pendingTasks.clear();
        apps->running.clear();
        DragAndDropManager::setShared(nullptr);
        platform::Bundle::setMainBundlePath(QString());
        cantDeleteToken.reset();
        ModelFixture::TearDown();
    }

    /// A listed application bundle.
    QString listed(const QString &name)
    {
        // The identifier is the lower-case name: "Notes" gives Applications/Notes.app and
        // com.example.notes.
        const QString path = bundle(QStringLiteral("Applications/") + name + QStringLiteral(".app"),
                                    QStringLiteral("com.example.") + name.toLower());
        apps->add(path, FakeEntry::make(QStringLiteral("com.example.") + name.toLower()));
        return path;
    }
    /// An application bundle of the system, under the root's "/System".
    QString systemApp(const QString &name)
    {
        const QString relative = QStringLiteral("System/Applications/") + name + QStringLiteral(".app");
        // Starts from an empty folder in case one is already there. Only folders are made and no
        // identifier is written, so the location is all that marks the bundle as the system's.
        QDir(modelRoot() + QStringLiteral("/") + relative).removeRecursively();
        QDir().mkpath(modelRoot() + QStringLiteral("/") + relative + QStringLiteral("/Contents/MacOS"));
        return modelRoot() + QStringLiteral("/") + relative;
    }
    QStringList shownPaths(std::size_t index) const
    {
        QStringList names;
        // Lists a known application by its identifier and an unknown one by its search path; an
        // entry without an application must have a path, as it is dereferenced.
        for (const DnDRequestInfo &entry : host.shown.at(index).first->apps())
            names.append(entry.app ? entry.app->domainIdentifier()->uniqueIdentifier() : *entry.searchAppPath);
        return names;
    }

    std::shared_ptr<FakeAppsList> apps = std::make_shared<FakeAppsList>();
    std::shared_ptr<DragAndDropManager> manager;
    FakeHost host;
    bool withWindow = true;
    QStringList cantDelete;
    platform::ObserverToken cantDeleteToken;
};

TEST_F(DragAndDropManagerTest, BatchOpensOnePanelAfterItsAddOperation)
{
    const QString notes = listed(QStringLiteral("Notes"));
    const QString maps = listed(QStringLiteral("Maps"));
    // Three paths make two requests, because the repeated one is merged; the panel later lists
    // them in drop order.
    manager->uninstallPaths({notes, maps, notes});
    EXPECT_EQ(manager->sessionState()->selectedRequests().size(), 2);
    EXPECT_TRUE(host.shown.empty());
    apps->completeOperation();
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_TRUE(host.shown[0].second);
    EXPECT_EQ(shownPaths(0), (QStringList{DomainBundleIdentifier::make(QStringLiteral("com.example.notes"))->uniqueIdentifier(),
                                          DomainBundleIdentifier::make(QStringLiteral("com.example.maps"))->uniqueIdentifier()}));
    EXPECT_EQ(host.shown[0].first->apps().size(), 2);
    EXPECT_EQ(manager->requestsInRemoveDialog().size(), 2);
    // Both entries are known applications, so the info can build a review request; with a search
    // path among them it would give none.
    const ReviewRequestPtr info = host.shown[0].first->buildReviewRequestWithOnlyNewApps(false);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->dragAndDrop);
    EXPECT_TRUE(info->ignoringSelection);
    EXPECT_TRUE(cantDelete.isEmpty());
}

// The first drop starts an operation, and the later ones arrive before it completes. A repeated
// request changes nothing, while a new one marks the batch to be run again as a whole.
TEST_F(DragAndDropManagerTest, LateRequestsOfARunningBatchRerunTheWholeBatch)
{
    const QString notes = listed(QStringLiteral("Notes"));
    const QString maps = listed(QStringLiteral("Maps"));
    manager->uninstallPaths({notes});
    manager->uninstallPaths({notes}); // the same again: nothing new
    EXPECT_FALSE(manager->sessionState()->shouldReAdd());
    manager->uninstallPaths({maps});
    EXPECT_TRUE(manager->sessionState()->shouldReAdd());
    EXPECT_TRUE(apps->pendingTasks.empty()) << "late requests are not queued";
    apps->completeOperation();
    // The finished operation opens nothing because the batch is marked for a rerun, and the second
    // operation starts only from the main queue.
    EXPECT_TRUE(host.shown.empty());
    drainMainQueue();
    ASSERT_EQ(apps->running.size(), 1u);
    EXPECT_EQ(apps->running.front().first.size(), 2u) << "both applications run again";
    apps->completeOperation();
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].first->apps().size(), 2);
}

// A path inside a backup stops the whole drop, even beside an ordinary application. System
// applications and the program itself are left out quietly when something else remains, and are
// named in a notice only when nothing does.
TEST_F(DragAndDropManagerTest, RefusedRequestsPostOneCantDeleteNotice)
{
    const QString notes = listed(QStringLiteral("Notes"));
    const QString backup = folder(QStringLiteral("Backups.backupdb/previous/Notes.app"));
    const QString calculator = systemApp(QStringLiteral("Calculator"));
    const QString own = platform::Bundle::mainBundle()->bundlePath();
    const struct
    {
        const char *name;
        QStringList paths;
        QString notice; // the path named, empty for none
        bool opens;
    } rows[] = {
        {"backup with an ordinary app", {backup, notes}, backup, false},
        {"system application", {calculator}, calculator, false},
        {"system application beside a listed one", {calculator, notes}, QString(), true},
        {"the program itself", {own}, own, false},
        {"a file inside the program", {own + QStringLiteral("/Contents/MacOS")}, own + QStringLiteral("/Contents/MacOS"), false},
        {"the folder holding the program", {QFileInfo(own).path()}, QFileInfo(own).path(), false},
        {"the program beside a listed one", {notes, own}, QString(), true},
    };
    // Each row begins without notices, shown panels or an open dialog; a dialog left from the row
    // before would send the drop down another route.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        cantDelete.clear();
        host.shown.clear();
        host.dialog.reset();
        manager->uninstallPaths(row.paths);
        // Completes whatever was started and does nothing for a row that starts no operation.
        while (!apps->running.empty())
            apps->completeOperation();
        drainMainQueue();
        EXPECT_EQ(cantDelete, row.notice.isEmpty() ? QStringList() : QStringList{row.notice});
        EXPECT_EQ(host.shown.size(), row.opens ? 1u : 0u);
        if (row.opens)
            EXPECT_EQ(host.shown[0].first->apps().size(), 1);
    }
}

TEST_F(DragAndDropManagerTest, DuringAScanOnlyApplicationBundlesInsideTheRootBecomeSearchPaths)
{
    apps->scanning = true;
    // Makes one identifier a system one while the batch runs. The source is shared, so it is taken
    // off again right after the operation completes.
    BundleExcludeList::setSharedSource(std::make_shared<OneSystemDomain>());
    // Lies among ordinary applications, so only its identifier can mark it as the system's.
    const QString systemById = bundle(QStringLiteral("Applications/KernelHelper.app"), QStringLiteral("com.example.kernelhelper"));
    const QString unknown = bundle(QStringLiteral("Applications/New.app"), QStringLiteral("com.example.new"));
    const QString plainFolder = folder(QStringLiteral("Documents/Project"));
    const QString calculator = systemApp(QStringLiteral("Chess"));
    // Of the five paths one becomes a search path and two are reported as system paths; the plain
    // folder and the path outside the root appear in neither list.
    manager->uninstallPaths({unknown, plainFolder, calculator, QStringLiteral("/etc"), systemById});
    apps->completeOperation();
    BundleExcludeList::setSharedSource(nullptr);
    ASSERT_EQ(host.shown.size(), 1u);
    const auto &info = *host.shown[0].first;
    EXPECT_EQ(info.appPathsToFastRemove(), QStringList{unknown});
    EXPECT_FALSE(info.buildReviewRequestWithOnlyNewApps(false)) << "a search path leaves the panel to the paths";
    EXPECT_EQ(info.systemPaths(), (QStringList{calculator, systemById})) << "no separated tree yet: the exclude list decides";
}

// Takes one session through the cases in turn: a review panel, a drop panel with a known and then
// an unknown application, and a panel that cannot be closed. Each part builds on the requests left
// by the one before.
TEST_F(DragAndDropManagerTest, OpenPanelsTakeDropsByTheirKind)
{
    const QString notes = listed(QStringLiteral("Notes"));
    const QString maps = listed(QStringLiteral("Maps"));
    const QString unknown = bundle(QStringLiteral("Applications/New.app"), QStringLiteral("com.example.new"));

    // A review panel of the list's selection closes, then the drop runs as without a panel.
    host.dialog = std::make_unique<FakeDialog>();
    // Stands in for the host letting go of a closed panel; without it the manager would still find
    // this one open.
    host.dialog->onHide = [this] { host.dialog.reset(); };
    manager->uninstallPaths({notes});
    EXPECT_FALSE(host.dialog);
    apps->completeOperation();
    ASSERT_EQ(host.shown.size(), 1u);

    // The drop panel is open: a known application replaces it at once, without animation.
    manager->uninstallPaths({maps});
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_FALSE(host.shown[1].second);
    // Two applications, of which one is new: the first comes over from the replaced panel and Maps
    // is added.
    EXPECT_EQ(host.shown[1].first->apps().size(), 2);
    EXPECT_EQ(host.shown[1].first->newApps().size(), 1);
    // A known application needs no add operation, which is why the second panel was there without
    // completeOperation().
    EXPECT_TRUE(apps->running.empty());

    // An unknown one closes the panel and reruns old and new requests through a batch.
    host.dialog->onHide = [this] { host.dialog.reset(); };
    manager->uninstallPaths({unknown});
    EXPECT_FALSE(host.dialog);
    // Three requests: Notes and Maps from the closed panel and the unknown bundle just dropped.
    EXPECT_EQ(manager->sessionState()->selectedRequests().size(), 3);

    // While a removal runs in a panel, drops are dropped.
    host.dialog = std::make_unique<FakeDialog>();
    host.dialog->closable = false;
    // Remembers the batch, to show that the refused drop neither replaced it nor tried to hide the
    // panel.
    const auto before = manager->sessionState();
    manager->uninstallPaths({maps});
    EXPECT_EQ(host.dialog->hides, 0);
    EXPECT_EQ(manager->sessionState(), before);
}

TEST_F(DragAndDropManagerTest, GateAndQuestionDecideWhetherAnythingRuns)
{
    const QString notes = listed(QStringLiteral("Notes"));
    manager->disable();
    // One disable() takes the count to -1, and a single enable() is enough to open the gate again.
    EXPECT_EQ(manager->enabledStackCall(), -1);
    manager->uninstallPaths({notes});
    manager->uninstallDomainIdentifier(QStringLiteral("B:com.example.notes"), std::nullopt);
    // While the gate is closed neither a path nor an identifier is kept for later.
    EXPECT_TRUE(manager->sessionState()->selectedRequests().isEmpty());
    manager->enable();
    EXPECT_TRUE(manager->isEnabled());

    // An identifier that restores to nothing makes no request.
    manager->uninstallDomainIdentifier(QStringLiteral("no prefix"), std::nullopt);
    EXPECT_TRUE(manager->sessionState()->selectedRequests().isEmpty());

    // An empty drop still runs an empty batch that opens nothing.
    manager->uninstallPaths({});
    // The operation is started even with no tasks, so completion follows the same way as for a
    // full batch.
    ASSERT_EQ(apps->running.size(), 1u);
    apps->completeOperation();
    EXPECT_TRUE(host.shown.empty());

    // Without a window the batch finishes quietly.
    withWindow = false;
    // The second argument marks the whole batch as leaving out common files; the mark goes away
    // with the batch once its operation has completed.
    manager->resetPaths({notes}, true);
    EXPECT_TRUE(manager->sessionState()->removeDialogInfo()->withoutCommonFiles());
    apps->completeOperation();
    EXPECT_TRUE(host.shown.empty());
    EXPECT_FALSE(manager->sessionState()->removeDialogInfo()->withoutCommonFiles()) << "a fresh batch";
}

TEST_F(DragAndDropManagerTest, ClosingThePanelForgetsItsRequestsAndResetsAreMarked)
{
    const QString notes = listed(QStringLiteral("Notes"));
    // Asks by identifier instead of by path; the fake list finds the application because listed()
    // registered it under both.
    manager->resetDomainIdentifiers({DomainBundleIdentifier::make(QStringLiteral("com.example.notes"))}, true);
    apps->completeOperation();
    ASSERT_EQ(host.shown.size(), 1u);
    const auto &entry = host.shown[0].first->apps().constFirst();
    EXPECT_EQ(entry.type, AppRemoveRequestType::reset);
    EXPECT_TRUE(host.shown[0].first->withoutCommonFiles());
    EXPECT_EQ(manager->requestsInRemoveDialog().size(), 1);
    // The panel's requests outlive the batch that opened it, so closing has to clear them, or they
    // would be merged into the next drop.
    manager->onRemoveDialogClosed();
    EXPECT_TRUE(manager->requestsInRemoveDialog().isEmpty());
    // Only the registration done by listed() is needed here, not the path it returns.
    Q_UNUSED(notes);
}

// Two entries hold the same dependency, which makes it a common file and brings up the question.
// The question is stored instead of answered, so the test can look at the state before the answer
// and then try both answers.
TEST_F(DragAndDropManagerTest, CommonFilesQuestionDecidesWhetherTheBatchRuns)
{
    const QString notes = listed(QStringLiteral("Notes"));
    // The cast holds because listed() registers nothing but FakeEntry objects.
    const auto entry = std::static_pointer_cast<FakeEntry>(apps->byPath.value(notes));
    const AppDependencyItemPtr shared = item(file(QStringLiteral("group.plist")), kPreferences);
    entry->getDependencies()->addDependencyItem(shared, kPreferences);
    const auto other = FakeEntry::make(QStringLiteral("com.example.other"));
    other->getDependencies()->addDependencyItem(shared, kPreferences);
    drainMainQueue();
    // Guards the set-up: the file has to count as shared before the question can be tested.
    ASSERT_TRUE(shared->isShared());

    std::vector<std::function<void(bool)>> questions;
    manager->setCommonFilesQuestion([&](std::function<void(bool)> completion) { questions.push_back(std::move(completion)); });

    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "cancelled");
        questions.clear();
        host.shown.clear();
        host.dialog.reset();
        // The cancelled round leaves its task in the queue; without this the confirmed round would
        // run it as well.
        apps->pendingTasks.clear();
        // Kept for comparison: either answer has to end with the manager on a new batch, but only
        // a confirmed one opens a panel.
        const auto batch = manager->sessionState();
        manager->uninstallPaths({notes});
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_TRUE(apps->running.empty()) << "nothing runs before the answer";
        questions.front()(confirmed);
        if (!confirmed) {
            EXPECT_NE(manager->sessionState(), batch) << "a cancelled batch finishes at once";
            EXPECT_TRUE(apps->running.empty());
            EXPECT_EQ(apps->pendingTasks.size(), 1u) << "its task stays queued for the next operation";
            EXPECT_TRUE(host.shown.empty());
            continue;
        }
        ASSERT_EQ(apps->running.size(), 1u);
        apps->completeOperation();
        EXPECT_NE(manager->sessionState(), batch);
        EXPECT_EQ(host.shown.size(), 1u);
    }
}

// Collecting and handing over are separate steps: setPaths() gathers, clearCollectedPaths()
// forgets when the drag leaves, and uninstallCollectedPaths() passes on what is left and returns
// false when that is nothing.
TEST_F(DragAndDropManagerTest, DropModelHandsOverOnlyThePathsOfTheCurrentDrag)
{
    const QString notes = listed(QStringLiteral("Notes"));
    DropAppToUninstallModel model;
    ASSERT_TRUE(model.setPaths({notes}));
    model.clearCollectedPaths(); // the drag left the window
    EXPECT_FALSE(model.uninstallCollectedPaths());
    EXPECT_TRUE(manager->sessionState()->selectedRequests().isEmpty());

    ASSERT_TRUE(model.setPaths({notes}));
    EXPECT_TRUE(model.uninstallCollectedPaths());
    // Handing over empties the model, so the same drop is not sent twice.
    EXPECT_TRUE(model.paths().isEmpty());
    EXPECT_EQ(manager->sessionState()->selectedRequests().size(), 1);
}

} // namespace
