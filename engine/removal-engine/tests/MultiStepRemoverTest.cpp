// The removal pipeline with scripted components: the order of its stages, what passes between
// them, when a stage is skipped, and the ends of a run (finish, cancel, a script that did not run).
#include "engine/removal-engine/MultiStepRemover.h"
#include "engine/removal-engine/tests/EngineTestSupport.h"

#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/FileItem.h"
#include "platform/PropertyList.h"
#include "platform/SessionLoginItemsFile.h"
#include "engine/removal-dock/tests/DockTestSupport.h"
#include "engine/removal-engine/PipelineServices.h"
#include "engine/removal-engine/SharedDocumentEdits.h"
#include "engine/removal-engine/StartupPreUninstallDisabler.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"
#include "engine/removal-tasks/CustomBashScript.h"
#include "engine/removal-tasks/IDataDecoder.h"
#include "engine/removal-tasks/SudoersPermissionFixer.h"
#include "engine/removal-tasks/tests/TasksTestSupport.h"
#include "foundation/utilities/AppErrors.h"

#include "platform/AdminRunner.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>

using namespace purgo;
using namespace purgo::test;

namespace {

/// A file item whose preparation registers an application bundle with the run's collectors.
class BundleFileItem final : public TestFileItem
{
public:
    // A null bundle makes a plain file item: its preparation is counted and its volume collected,
    // but no application is registered, so a run with it gives the close alert nothing to ask
    // about.
    BundleFileItem(QString path, std::shared_ptr<BundleDepFileItem> bundle) : TestFileItem(std::move(path)), m_bundle(std::move(bundle)) {}
    // Replaces the base item's preparation instead of extending it, so what is registered here is
    // all this item tells the run's collectors. The bundle goes to the alert manager as the
    // application to close, the item itself to the volumes collector.
    void onUnifiedRemoverPrepareForRemove(RemoveAccumulator &accumulator) override
    {
        ++prepared;
        if (m_bundle)
            accumulator.preremoveAlertManager().addApplicationToRemove(m_bundle);
        accumulator.volumesCollector().addItem(*this);
    }
    // Grows with each preparation, so a stage that ran twice would show as 2. The first test reads
    // it again after a second start to prove that nothing was prepared anew.
    int prepared = 0;

private:
    std::shared_ptr<BundleDepFileItem> m_bundle;
};

// A Dock icon that touches no Dock itself: it supplies the application path to look for and
// records what it is told. A change in the Dock's property list must therefore come from the
// pipeline's own Dock stage.
class DockIconItem final : public UnifiedRemoveDocIconItem
{
public:
    explicit DockIconItem(QString path) : m_path(std::move(path)) {}
    // Does nothing and never calls the listener, so an outcome can reach this item only through
    // onUnifiedRemoveItemRemoveCompleted.
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &) override
    {
        // Appended rather than assigned, so a second completion would lengthen the list and break
        // the comparison with a one-element list.
        outcomes.append(completed);
    }
    QSet<QString> unifiedRemoveItemPaths() const override { return {}; }
    QString getUnifiedRemoveDocIconItemAppPath() const override { return m_path; }
    QList<bool> outcomes;

private:
    QString m_path;
};

/// A launch-script decoder that decodes nothing, so no script can start.
class RefusingDecoder final : public IDataDecoder
{
public:
    std::optional<QByteArray> decompressData(const QByteArray &) const override { return std::nullopt; }
};

// One object stands behind both interfaces, and SetUp installs it twice. The counters show whether
// the closing steps of a run were reached, which the tests expect exactly once even when the user
// cancelled.
class CountingServices final : public V8Cleaner, public ServerCommunication
{
public:
    void resetIfNeeded() override { ++resets; }
    void sendCollectedRemovedData() override { ++reports; }
    int resets = 0;
    int reports = 0;
};

/// A startup item whose switch the test scripts: it turns as asked, except on again when it
/// refuses to.
struct SwitchedStartupItem final : PreUninstallStartupItem
{
    // refusesOn affects switching on alone: such an item still goes off when asked, then stays off
    // when asked to come back.
    SwitchedStartupItem(QString file, bool refusesOn) : path(std::move(file)), refusesOn(refusesOn) {}
    std::optional<QString> pathToDelete() const override { return path; }
    std::optional<QString> executablePath() const override { return std::nullopt; }
    std::optional<QString> displayPath() const override { return std::nullopt; }
    bool isEnabled() const override { return enabled; }
    bool canBeDisabled() const override { return true; }
    const QString path;
    const bool refusesOn;
    // Starts switched on. Atomic because the run may read isEnabled() on another thread while the
    // queued step of the switch writes it on the main one.
    std::atomic<bool> enabled{true};
    // Holds what was asked, not what came of it: an item that refuses to come back on still shows
    // {false, true} here while enabled stays false.
    QList<bool> requested; // main thread
};

// A switch that answers later, as a real one would. The request is noted, loading begins and is
// announced, and a later turn of the main event loop sets the state, ends loading and announces
// that too. The callback thus runs twice for each request.
class ScriptedStartupSwitch final : public PreUninstallStartupItemSwitch
{
public:
    ScriptedStartupSwitch(std::shared_ptr<SwitchedStartupItem> item, std::function<void(bool)> onRequest)
        : m_item(std::move(item)), m_onRequest(std::move(onRequest))
    {
    }
    bool isLoading() const override { return m_loading; }
    // Must be called before setEnabledStateWithWindow, which calls the stored callback without
    // testing it; an empty std::function would throw.
    void setOnLoadingChanged(std::function<void()> callback) override { m_callback = std::move(callback); }
    void setEnabledStateWithWindow(const std::shared_ptr<AlertSheetHost> &, bool wanted) override
    {
        m_item->requested.append(wanted);
        // The hook runs after the request is noted but before loading begins, so a stop pressed
        // from it lands in the middle of the switch-off, with the item still on.
        if (m_onRequest)
            m_onRequest(wanted);
        m_loading = true;
        m_callback();
        // Queued, so the result comes after this method has returned even when it is called on the
        // main thread. The lambda holds a bare this, so the caller must keep the switch alive
        // until loading has ended.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this, wanted] {
            // The state is left alone only when switching on is refused. For wanted = true and
            // refusesOn = true, enabled stays false, yet loading still ends: a refusal shows in
            // the state, not as a switch that never finishes.
            if (!(wanted && m_item->refusesOn))
                m_item->enabled = wanted;
            // Cleared after the state is written, so whoever sees loading end reads the final
            // value of enabled.
            m_loading = false;
            m_callback();
        }, Qt::QueuedConnection);
    }

private:
    const std::shared_ptr<SwitchedStartupItem> m_item;
    const std::function<void(bool)> m_onRequest;
    std::atomic<bool> m_loading{false};
    std::function<void()> m_callback;
};

// The source of startup items for a run: it lists them, makes a switch for each and keeps the
// history the run writes. Tests fill items and onRequest before the start and read recorded after
// the end.
class ScriptedStartupItems final : public PreUninstallStartupItems
{
public:
    // Copies through iterators because a QList of the derived pointers does not convert to a QList
    // of the base ones.
    QList<PreUninstallStartupItemPtr> allItems() override { return {items.cbegin(), items.cend()}; }
    PreUninstallStartupItemSwitchPtr makeController(const PreUninstallStartupItemPtr &item) override
    {
        // The unchecked cast holds because allItems() hands out nothing but SwitchedStartupItem
        // objects. onRequest is copied into the switch, so it must be set before the switch is
        // made.
        return std::make_shared<ScriptedStartupSwitch>(std::static_pointer_cast<SwitchedStartupItem>(item), onRequest);
    }
    void recordSwitch(const PreUninstallStartupItemPtr &item, bool enabled) override
    {
        // Called by the run, not by the scripted switch, so the list shows which switches the run
        // chose to put in the history, in that order.
        recorded.append({std::static_pointer_cast<SwitchedStartupItem>(item)->path, enabled});
    }
    QList<std::shared_ptr<SwitchedStartupItem>> items;
    std::function<void(bool)> onRequest; // main thread
    QList<std::pair<QString, bool>> recorded;
};

// Replaces the process-wide services the pipeline reaches for with scripted ones before each test
// and takes them out afterwards. Tests build a MultiStepRemoverData, hand it to runPipeline and
// then read the remover, the items and the fakes.
class MultiStepRemoverTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The file worker that the dependency items use, as the start-up wiring installs it.
        UnifiedFileRemover::setShared(UnifiedFileRemoverWorker::shared());
        // The same object goes to both setters, so resets and reports can be read from one place.
        V8Cleaner::setShared(m_services);
        ServerCommunication::setShared(m_services);
        DockChanger::setDefaultTasks(m_dockTasks);
        // No Dock is reported as running, so the Dock stage has none to deal with beyond the
        // property list.
        DockChanger::setRunningDocksSource([] { return QList<RunningDock>{}; });
        // A fixed name lets the Dock test compare the backup path literally. The lambda holds this
        // fixture, one reason TearDown has to replace it.
        RemovalServices::setDockBackupPathBuilder([this] { return std::optional<QString>(path("DockBackups/b.plist")); });
        DependencyModelServices::setSystemSkipListProvider([] { return std::shared_ptr<const SystemSkipList>(); });
        // The starter does nothing, so no size calculation begins through it beside the run being
        // tested.
        DependencyModelServices::setSizeCalculationStarter([] {});
    }
    // The setters reach state that outlives the fixture, and one of the installed lambdas captures
    // it. Everything is cleared before the base tears down, so the next test starts from nothing.
    void TearDown() override
    {
        V8Cleaner::setShared(nullptr);
        ServerCommunication::setShared(nullptr);
        // SetUp does not install these two; single tests do. Clearing them here also covers a test
        // that left early at a failed ASSERT.
        StartupPreUninstallDisabler::setStartupItems(nullptr);
        SandboxedLoginItemsSwitch::setHandler({});
        UnifiedFileRemover::setShared(nullptr);
        DockChanger::setDefaultTasks(nullptr);
        DockChanger::setRunningDocksSource({});
        RemovalServices::setDockBackupPathBuilder({});
        platform::AdminRunner::setElevationProgramForTesting({});
        DependencyModelServices::setSystemSkipListProvider({});
        DependencyModelServices::setSizeCalculationStarter({});
        // The generator is a singleton and several tests build a bundle with the same path and
        // identifier, so cached results from one must not reach the next.
        AppDependencyItemGenerator::GetInstance()->clearCache();
        EngineFixture::TearDown();
    }

    // Writes a small file beneath the test home and returns its full path. The name may contain a
    // folder: "Tool/data.bin" also gives a Tool folder that holds nothing else, which the
    // empty-folder checks rely on.
    QString appFile(const QString &name) const
    {
        const QString file = home() + "/Library/Application Support/" + name;
        writeFile(file, "data");
        return file;
    }

    // Builds a minimal application on disk and wraps it as a bundle item. The identifier follows
    // from the name: "Tool" gives com.example.Tool, the one the close-alert tests give to the
    // running application.
    std::shared_ptr<BundleDepFileItem> bundle(const QString &name)
    {
        const QString path = root() + "/Applications/" + name + ".app";
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand
        // in a function that returns one.
        EXPECT_TRUE(platform::PropertyList::writeFile(path + "/Contents/Info.plist",
                                                      QVariantMap{{"CFBundleIdentifier", "com.example." + name}},
                                                      platform::PropertyList::Format::Xml).ok());
        // Written before the tree is built on the next line, so that the item tree can include the
        // executable.
        writeFile(path + "/Contents/MacOS/" + name, "binary");
        return BundleDepFileItem::CreateFromFileItem(FileItem::createTreeForPath(path, 0, nullptr), BundleGroupType::Application);
    }

    /// Starts the run and waits for its completion; false when it never came.
    bool runPipeline(const std::shared_ptr<MultiStepRemover> &remover, const std::shared_ptr<MultiStepRemoverData> &data)
    {
        int completions = 0;
        remover->startUsing(data, [&] { ++completions; });
        // Waits up to thirty seconds. Reaching the limit does not fail here; the false result does
        // it in the callers, which wrap this call in ASSERT_TRUE.
        const bool done = waitUntil([&] { return completions > 0; }, 30000);
        // One more turn of the event loop gives a duplicate completion that is already queued the
        // chance to arrive before the count is checked.
        QCoreApplication::processEvents();
        // At most one rather than exactly one: a run that never completed has a count of 0 and is
        // reported by the return value.
        EXPECT_LE(completions, 1);
        return done;
    }

    std::shared_ptr<CountingServices> m_services = std::make_shared<CountingServices>();
    std::shared_ptr<FakeDockDefaultsTasks> m_dockTasks = std::make_shared<FakeDockDefaultsTasks>();
    std::shared_ptr<ScriptedWindow> m_window = std::make_shared<ScriptedWindow>();
};

TEST_F(MultiStepRemoverTest, ARunRemovesTheItemsOnceAndIgnoresASecondStart)
{
    const QString file = appFile("Tool/data.bin");
    auto item = std::make_shared<BundleFileItem>(file, nullptr);
    auto data = std::make_shared<MultiStepRemoverData>();
    data->unifiedRemoverItems = QList<UnifiedRemoveItemPtr>{item};
    // The file's own folder is offered as a candidate for removal. It still holds the file when
    // the run starts, so it can go only after the file stage.
    data->emptyFoldersForRemove = QStringList{QFileInfo(file).absolutePath()};
    auto remover = MultiStepRemover::make();
    // The context ends up in the removal log: plain for the file stage and with the suffix
    // _empty_folder for the folder stage.
    remover->setContext(QString("main"));
    ASSERT_TRUE(runPipeline(remover, data));

    EXPECT_EQ(item->prepared, 1);
    EXPECT_EQ(item->answers(), QList<bool>{true});
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath())) << "the folder left empty goes too";
    // An empty list that is set means the run ended without failures, so the presence of the value
    // is checked apart from its contents.
    ASSERT_TRUE(remover->notRemovedInfo().has_value());
    EXPECT_TRUE(remover->notRemovedInfo()->isEmpty());
    // No Dock items: no backup, no Dock backup in the log.
    EXPECT_EQ(m_dockTasks->exports, 0);
    // The entry reads as count, context and Dock backup path, with a dash for a missing one.
    // value(0) gives an empty string for an empty log, so a missing entry fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(m_log->calls().value(0), "begin 1 main -");
    EXPECT_TRUE(m_log->calls().contains("begin 1 main_empty_folder -"));
    EXPECT_EQ(remover->removeFromVolumes(), QSet<QString>{root()});
    EXPECT_EQ(m_services->resets, 1);
    EXPECT_EQ(m_services->reports, 1);

    // A second start does nothing, and its completion never runs.
    bool second = false;
    // Uses the same remover and data, with a completion of its own to tell it from the first.
    remover->startUsing(data, [&] { second = true; });
    QCoreApplication::processEvents();
    // A completion that should not come cannot be waited for. The pause gives other threads time
    // to queue one, and the second turn of the event loop would deliver it.
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_FALSE(second);
    EXPECT_EQ(item->prepared, 1);
}

TEST_F(MultiStepRemoverTest, AStopKeepsWhatWasNotBegunAndIsOfferedOnlyWhileItCan)
{
    // When Stop is pressed: before the run, while the first of three files is removed, or while
    // the last one is (when nothing is left to stop).
    enum class When { beforeTheRun, duringTheFirstFile, duringTheLastFile };
    const struct
    {
        const char *name;
        When when;
        QList<bool> removed; // which of the three files go
        bool stopped;        // the run reports that the stop kept something
    } rows[] = {
        {"before the run", When::beforeTheRun, {false, false, false}, true},
        {"during the first file", When::duringTheFirstFile, {true, false, false}, true},
        {"during the last file", When::duringTheLastFile, {true, true, true}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QList<std::shared_ptr<BundleFileItem>> items;
        QList<UnifiedRemoveItemPtr> list;
        for (int i = 0; i < 3; ++i) {
            items.append(std::make_shared<BundleFileItem>(appFile(QStringLiteral("Tool/data%1.bin").arg(i)), nullptr));
            // Both lists hold the same objects: list has the interface type the run takes, items
            // the concrete type whose hook and answers the test needs.
            list.append(items.last());
        }
        const QString folder = QFileInfo(items.first()->getUnifiedRemoveFileItemPath()).absolutePath();
        auto data = std::make_shared<MultiStepRemoverData>();
        data->unifiedRemoverItems = list;
        data->emptyFoldersForRemove = QStringList{folder};
        auto remover = MultiStepRemover::make();
        // The hook is stored in an item that the run's data holds. A strong pointer in it could
        // close a ring of owners and keep the remover alive; a weak one cannot.
        const std::weak_ptr<MultiStepRemover> weak = remover;
        bool couldStop = false;
        const auto pressStop = [weak, &couldStop] {
            // The panel's press, on the main thread.
            platform::syncOnMain([weak, &couldStop] {
                const auto alive = weak.lock();
                // Asked before stop() and in the same block on the main thread, so the answer is
                // what the panel would have shown at the moment of the press.
                couldStop = alive && alive->canStop();
                if (alive)
                    alive->stop();
            });
        };
        switch (row.when) {
        case When::beforeTheRun:
            // This press comes from the main thread itself, before startUsing, so syncOnMain has
            // to run it in place. The run must remember a stop made before its start.
            pressStop();
            break;
        case When::duringTheFirstFile:
            // The hook fires when the removal of this file has already begun, so the first file
            // still goes and the other two stay: {true, false, false}.
            items.first()->beforeRemoval = pressStop;
            break;
        case When::duringTheLastFile:
            // With the third file begun nothing is waiting, so canStop() is false and the press
            // changes nothing: all three files go and wasStopped() stays false.
            items.last()->beforeRemoval = pressStop;
            break;
        }
        ASSERT_TRUE(runPipeline(remover, data));
        EXPECT_EQ(couldStop, row.stopped) << "Stop is offered exactly while it can keep something";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(!QFileInfo::exists(items.at(i)->getUnifiedRemoveFileItemPath()), row.removed.at(i)) << "file " << i;
        EXPECT_EQ(remover->wasStopped(), row.stopped);
        EXPECT_FALSE(remover->canStop()) << "a finished run has nothing to stop";
        // After a stop during the first file the folder still holds data1.bin and data2.bin and
        // has to stay; after a stop during the last file it is empty and goes.
        EXPECT_EQ(QFileInfo::exists(folder), row.stopped) << "the folder is removed only with all it held";
        // What was never begun is in no error record (nothing failed), and no item answered
        // twice.
        ASSERT_TRUE(remover->notRemovedInfo().has_value());
        EXPECT_TRUE(remover->notRemovedInfo()->isEmpty());
        // A file that was kept has an empty list of answers, not {false}: it was never tried, so
        // it is told neither success nor failure.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(items.at(i)->answers(), row.removed.at(i) ? QList<bool>{true} : QList<bool>{}) << "file " << i;
        // Each row writes the same three paths again, so what a stopped run kept must be gone
        // before the next one.
        QDir(folder).removeRecursively();
    }
}

TEST_F(MultiStepRemoverTest, AStopLeavesTheStartupProgramsOfWhatStaysAsTheyWere)
{
    // Two launch agents whose property lists go with the removal, switched off before any file;
    // the second cannot be switched on again. A stop during their switch-off, or during the
    // first file (the first agent's), or none: what stays is switched on again, what the run
    // keeps switched off is named, and the history holds exactly the switches the run keeps.
    enum class When { never, duringTheSwitchOff, duringTheFirstFile };
    const struct
    {
        const char *name;
        When when;
        QList<bool> removed;             // which of the two agents' files go
        // An agent whose file goes is asked once, for off. One whose file stays is asked for off
        // and then on, so a stop during the first file gives {false} for a and {false, true} for
        // b.
        QList<QList<bool>> requests;     // the switches each agent was asked for
        QStringList leftOff;             // named after the run (stayed, could not be switched on)
        // A switch that was undone leaves no entry. In the second row a goes off and comes back,
        // so it is absent; b goes off and refuses to return, so {1, false} remains.
        QList<std::pair<int, bool>> history; // the history's entries: agent, switched on
    } rows[] = {
        {"no stop", When::never, {true, true}, {{false}, {false}}, {}, {{0, false}, {1, false}}},
        {"a stop during the switch-off", When::duringTheSwitchOff, {false, false}, {{false, true}, {false, true}}, {"b"}, {{1, false}}},
        {"a stop during the first file", When::duringTheFirstFile, {true, false}, {{false}, {false, true}}, {"b"}, {{0, false}, {1, false}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString agents = home() + "/Library/LaunchAgents/";
        QList<std::shared_ptr<TestFileItem>> files;
        auto source = std::make_shared<ScriptedStartupItems>();
        // The order fixes the indices the rows use: a is 0 and b is 1. Only b refuses to be
        // switched on again.
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("b")}) {
            writeFile(agents + name + ".plist", "<plist/>");
            files.append(std::make_shared<TestFileItem>(agents + name + ".plist"));
            // The startup item and the file item share one path, which lets the run tell that this
            // agent belongs to a file being removed.
            source->items.append(std::make_shared<SwitchedStartupItem>(agents + name + ".plist", name == QLatin1String("b")));
        }
        StartupPreUninstallDisabler::setStartupItems(source);
        auto data = std::make_shared<MultiStepRemoverData>();
        data->unifiedRemoverItems = QList<UnifiedRemoveItemPtr>{files.at(0), files.at(1)};
        auto remover = MultiStepRemover::make();
        const std::weak_ptr<MultiStepRemover> weak = remover;
        if (row.when == When::duringTheSwitchOff)
            source->onRequest = [weak](bool wanted) {
                if (const auto alive = weak.lock(); alive && !wanted)
                    alive->stop();
            };
        if (row.when == When::duringTheFirstFile)
            files.first()->beforeRemoval = [weak] {
                // The hook belongs to the file removal, while a stop is a press on the main
                // thread, so it is carried over there and waited for before the file goes.
                platform::syncOnMain([weak] {
                    if (const auto alive = weak.lock())
                        alive->stop();
                });
            };
        ASSERT_TRUE(runPipeline(remover, data));

        QStringList leftOff;
        for (const PreUninstallStartupItemPtr &item : remover->startupItemsLeftSwitchedOff())
            leftOff.append(item->shownName());
        // Agents whose files were removed are not named, although they were switched off too:
        // without a stop the list is empty.
        EXPECT_EQ(leftOff, row.leftOff);
        QList<std::pair<int, bool>> history;
        for (const auto &[path, enabled] : source->recorded)
            history.append({path.endsWith(QLatin1String("b.plist")) ? 1 : 0, enabled});
        EXPECT_EQ(history, row.history) << "the history holds the switches the run keeps";
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(!QFileInfo::exists(files.at(i)->getUnifiedRemoveFileItemPath()), row.removed.at(i)) << "agent " << i;
            EXPECT_EQ(source->items.at(i)->requested, row.requests.at(i)) << "agent " << i;
            // On again needs both a file that stayed and an agent that does not refuse. In the
            // second row that gives true for a and false for b; without a stop both are false.
            const bool stayedOn = !row.removed.at(i) && !source->items.at(i)->refusesOn;
            EXPECT_EQ(source->items.at(i)->enabled.load(), stayedOn) << "agent " << i;
        }
        QDir(agents).removeRecursively();
    }
}

TEST_F(MultiStepRemoverTest, ASessionLoginItemTheSwitchOffTookOutIsKeptForTheRestoreOrBackInPlaceAfterAStop)
{
    // The helper inside an application that goes is a session login item; switching it off
    // takes it out of the list and switching it on puts it back in place, as the program's switch
    // does. Without a stop, what it took out is kept for the restore of the application's files;
    // a stop during the switch switches it on again, and nothing is kept that a later restore
    // would put back a second time.
    const QString list = home() + "/Library/Preferences/com.apple.loginitems.plist";
    // The kept edits are files in this folder, so counting its entries shows whether anything
    // waits for a later restore.
    const QString records = path("DocumentEdits");
    SharedDocumentEdits::setFolder([records] { return std::optional<QString>(records); });
    const struct
    {
        const char *name;
        bool stop;
    } rows[] = {{"no stop", false}, {"a stop during the switch-off", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto tool = bundle("Tool");
        const QString helper = tool->getPath() + "/Contents/Library/LoginItems/Tool Helper.app";
        writeFile(helper + "/Contents/MacOS/Tool Helper", "binary");
        // Each row starts from no list at all, so that it holds exactly the three entries appended
        // below.
        QFile::remove(list);
        // The helper stands between two others on purpose: an undo that merely appended it would
        // leave it last, and the comparison with the earlier bytes would fail.
        for (const QString &item : {home() + "/Applications/Other.app", helper, root() + "/Applications/Last.app"})
            ASSERT_TRUE(platform::SessionLoginItemsFile(list).append(item, QFileInfo(item).completeBaseName()).ok());
        const QByteArray listBefore = readFile(list);
        auto source = std::make_shared<ScriptedStartupItems>();
        source->items.append(std::make_shared<SwitchedStartupItem>(helper, false));
        StartupPreUninstallDisabler::setStartupItems(source);
        auto data = std::make_shared<MultiStepRemoverData>();
        data->unifiedRemoverItems = QList<UnifiedRemoveItemPtr>{std::make_shared<TestFileItem>(tool->getPath())};
        auto remover = MultiStepRemover::make();
        const std::weak_ptr<MultiStepRemover> weak = remover;
        // Carries the removed entry and its position from the switch-off to the switch-on. It is
        // declared outside the hook because the two are separate calls.
        std::optional<platform::SessionLoginItemsFile::RemovedItem> place;
        // The ASSERT macros in this hook leave only the hook; the failure is recorded and the run
        // goes on.
        source->onRequest = [&, weak](bool wanted) {
            if (wanted) {
                ASSERT_TRUE(place && platform::SessionLoginItemsFile(list).putBack(*place).ok());
                return;
            }
            // The result has two layers: the outer one tells that the list could be read and
            // written, the inner one that an entry matched. Both are checked before the entry is
            // used.
            const auto taken = platform::SessionLoginItemsFile(list).takeFirst(
                [&](const platform::SessionLoginItemEntry &entry) { return entry.path == helper; });
            ASSERT_TRUE(taken && *taken);
            place = **taken;
            // Recorded in both rows, before a stop is pressed. The empty folder expected after a
            // stop therefore means that the run dropped the record again, not that none was made.
            SharedDocumentEdits::recordSessionLoginItem(**taken, helper);
            // Pressed once the entry is out of the list and recorded, so the stop has a finished
            // edit to undo.
            if (const auto alive = weak.lock(); alive && row.stop)
                alive->stop();
        };
        ASSERT_TRUE(runPipeline(remover, data));
        const QStringList kept = QDir(records).entryList(QDir::Files);
        if (row.stop) {
            EXPECT_TRUE(QFileInfo::exists(tool->getPath()));
            EXPECT_EQ(readFile(list), listBefore) << "back in place, the list byte for byte";
            EXPECT_TRUE(kept.isEmpty()) << "nothing kept that a later restore would put back a second time";
        } else {
            EXPECT_FALSE(QFileInfo::exists(tool->getPath()));
            EXPECT_NE(readFile(list), listBefore);
            EXPECT_EQ(kept.size(), 1) << "kept for the restore of the application";
            // The record was made for the helper's path, but the restore asks with the
            // application's. It has to find records of things inside the restored application as
            // well.
            EXPECT_EQ(SharedDocumentEdits::putBack({tool->getPath()}).documents, QStringList{list});
            EXPECT_EQ(readFile(list), listBefore) << "the restore puts it back in place";
        }
        QDir(records).removeRecursively();
        QDir(tool->getPath()).removeRecursively();
    }
    // Set by this test alone and not among the settings TearDown clears, so it is reset here.
    SharedDocumentEdits::setFolder({});
}

TEST_F(MultiStepRemoverTest, AStopSwitchesOnAgainTheLoginItemsInsideApplicationsThatStayOrNamesThem)
{
    // The former edition's login-item agent runs from inside an application that goes after a
    // file of its own: it is switched off by its identifier before any file. A stop during that
    // switch, or during the first file (the agent then refusing to come back on), or none.
    enum class When { never, duringTheSwitchOff, duringTheFirstFile };
    const struct
    {
        const char *name;
        When when;
        bool refusesOn;
        QList<bool> requests; // the switches asked, on or off
        bool applicationStays;
        QStringList leftOff;
    } rows[] = {
        {"no stop", When::never, false, {false}, false, {}},
        {"a stop during the switch-off", When::duringTheSwitchOff, false, {false, true}, true, {}},
        {"a stop during the first file, the agent refusing", When::duringTheFirstFile, true, {false, true}, true, {"Purgo Helper"}},
    };
    const QString agent = QStringLiteral("com.quillory.Purgo-Pro-Helper");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto tool = bundle("Tool");
        const QString helper = tool->getPath() + "/Contents/Library/LoginItems/Purgo Helper.app";
        writeFile(helper + "/Contents/MacOS/Purgo Helper", "binary");
        // The run finds the agent by looking for it among the running applications; the last test
        // shows that without one no switch is asked for.
        m_workspace->setApps({runningApp(4244, helper, agent, "Purgo Helper")});
        // Placed ahead of the application, so that a stop during the first file comes while the
        // application has not been begun and can still be kept.
        const auto first = std::make_shared<TestFileItem>(appFile("Tool/data.bin"));
        // Given its bundle, so the application is registered for the close alert. That makes the
        // check for no window shown meaningful, as a process inside it is running.
        auto item = std::make_shared<BundleFileItem>(tool->getPath(), tool);
        auto data = std::make_shared<MultiStepRemoverData>();
        data->windowForFinderAlert = m_window;
        data->unifiedRemoverItems = QList<UnifiedRemoveItemPtr>{first, item};
        auto remover = MultiStepRemover::make();
        const std::weak_ptr<MultiStepRemover> weak = remover;
        QList<bool> requests;
        // Installed anew for each row, since it refers to that row's locals. It stands in for the
        // system's switch and answers through done.
        SandboxedLoginItemsSwitch::setHandler([&](const QString &id, bool enable, std::function<void(bool)> done) {
            EXPECT_EQ(id, agent);
            requests.append(enable);
            if (const auto alive = weak.lock(); alive && !enable && row.when == When::duringTheSwitchOff)
                alive->stop();
            // The answer is handed to onMain with its value already worked out. It is false only
            // for a request to switch on in the row where the agent refuses; switching off
            // succeeds in each row.
            platform::onMain([done, ok = !(enable && row.refusesOn)] { done(ok); });
        });
        if (row.when == When::duringTheFirstFile)
            first->beforeRemoval = [weak] {
                platform::syncOnMain([weak] {
                    if (const auto alive = weak.lock())
                        alive->stop();
                });
            };
        ASSERT_TRUE(runPipeline(remover, data));
        EXPECT_TRUE(m_window->shown.isEmpty()) << "the agent is never shown";
        EXPECT_EQ(requests, row.requests);
        // The application stays in both stopped rows, even when the agent could not be switched on
        // again: a failed switch-on does not alter what the stop keeps.
        EXPECT_EQ(QFileInfo::exists(tool->getPath()), row.applicationStays);
        QStringList leftOff;
        for (const PreUninstallStartupItemPtr &left : remover->startupItemsLeftSwitchedOff())
            leftOff.append(left->shownName());
        EXPECT_EQ(leftOff, row.leftOff) << "what the stop could not undo is named";
        QDir(tool->getPath()).removeRecursively();
    }
}

// Follows one Dock icon through the run: the backup is made before the log entry that names it,
// and the tile is gone from the property list at the end while its neighbour stays.
TEST_F(MultiStepRemoverTest, DockIconsAreBackedUpLoggedAndRemovedAfterTheFiles)
{
    const QString app = root() + "/Applications/Tool.app";
    writeFile(app + "/Contents/MacOS/Tool", "bin");
    ASSERT_TRUE(platform::PropertyList::writeFile(
                    home() + "/Library/Preferences/com.apple.dock.plist",
                    QVariantMap{{"persistent-apps", QVariantList{appTile("/Applications/Tool.app"), appTile("/Applications/Notes.app")}}},
                    platform::PropertyList::Format::Binary)
                    .ok());
    // No bundle, so no application is registered for closing and the run needs no window.
    auto item = std::make_shared<BundleFileItem>(app, nullptr);
    // The icon's path carries the test root while the tiles are given plain /Applications paths.
    // The result holds only if the Dock stage matches the two forms.
    auto icon = std::make_shared<DockIconItem>(app);
    auto data = std::make_shared<MultiStepRemoverData>();
    data->unifiedRemoverItems = QList<UnifiedRemoveItemPtr>{item};
    data->unifiedDockItems = QList<UnifiedRemoveDocIconItemPtr>{icon};
    auto remover = MultiStepRemover::make();
    ASSERT_TRUE(runPipeline(remover, data));
    EXPECT_EQ(m_dockTasks->exports, 1);
    EXPECT_EQ(remover->dockItemsRemover()->backupFilePath(), path("DockBackups/b.plist"));
    // No context was set, hence the dash in its place; the backup path fills the last field. Its
    // presence in the first entry shows that the backup comes before the file stage.
    EXPECT_EQ(m_log->calls().value(0), "begin 1 - " + path("DockBackups/b.plist"));
    EXPECT_EQ(icon->outcomes, QList<bool>{true});
    EXPECT_TRUE(remover->notRemovedInfo()->isEmpty());
    const auto dock = platform::PropertyList::readDictionaryFile(home() + "/Library/Preferences/com.apple.dock.plist");
    ASSERT_TRUE(dock.ok());
    // The whole list is compared, so the test fails both when the removed tile stays and when the
    // other one is lost or altered.
    EXPECT_EQ(dock->value("persistent-apps").toList(), QVariantList{appTile("/Applications/Notes.app")});
}

TEST_F(MultiStepRemoverTest, CancellingTheCloseAlertRemovesNothingButStillFinishes)
{
    const auto tool = bundle("Tool");
    auto item = std::make_shared<BundleFileItem>(tool->getPath(), tool);
    // The path and identifier match the bundle built above, which makes the application count as
    // running and brings up the alert.
    m_workspace->setApps({runningApp(4242, tool->getPath(), "com.example.Tool", "Tool")});
    m_window->answers = {1}; // Cancel
    auto data = std::make_shared<MultiStepRemoverData>();
    data->windowForFinderAlert = m_window;
    data->unifiedRemoverItems = QList<UnifiedRemoveItemPtr>{item};
    auto remover = MultiStepRemover::make();
    ASSERT_TRUE(runPipeline(remover, data));
    EXPECT_EQ(m_window->shown.size(), 1);
    // Cancelling is no failure: the item gets no answer at all, and the list of items not removed
    // is set but empty.
    EXPECT_TRUE(item->answers().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(tool->getPath()));
    ASSERT_TRUE(remover->notRemovedInfo().has_value());
    EXPECT_TRUE(remover->notRemovedInfo()->isEmpty());
    // The file stage is not merely idle after a cancel, its remover is never made. The empty log
    // below agrees with that.
    EXPECT_FALSE(remover->unifiedRemover());
    // The closing steps run after a cancel as well, once each, as they do after a full removal.
    EXPECT_EQ(m_services->resets, 1);
    EXPECT_EQ(m_services->reports, 1);
    EXPECT_TRUE(m_log->calls().isEmpty());
}

TEST_F(MultiStepRemoverTest, CheckAgainThenTerminateAppendsTheKillScriptOnce)
{
    // "Continue", then "Terminate" on the repeat; the rights for the script are refused.
    useElevation("echo 'Request dismissed' >&2; exit 126");
    const auto tool = bundle("Tool");
    auto item = std::make_shared<BundleFileItem>(tool->getPath(), tool);
    m_workspace->setApps({runningApp(4243, tool->getPath(), "com.example.Tool", "Tool")});
    // Button indices, used up one per alert. The application stays in the workspace's list after
    // answer 0, so the check repeats and the second alert takes answer 2.
    m_window->answers = {0, 2};
    auto data = std::make_shared<MultiStepRemoverData>();
    data->windowForFinderAlert = m_window;
    data->unifiedRemoverItems = QList<UnifiedRemoveItemPtr>{item};
    auto remover = MultiStepRemover::make();
    ASSERT_TRUE(runPipeline(remover, data));
    EXPECT_EQ(m_window->shown.size(), 2);
    // The kill script and the one-second sleep, appended once, after the second check, to the
    // very script object of the data.
    ASSERT_EQ(data->compoundBashScriptBeforeRemove->scripts().size(), 2);
    // The order matters: the kill comes first and the pause after it, so that the processes have
    // time to end before anything that follows.
    EXPECT_TRUE(std::dynamic_pointer_cast<VerifiedKillScript>(data->compoundBashScriptBeforeRemove->scripts().at(0)));
    EXPECT_EQ(data->compoundBashScriptBeforeRemove->scripts().at(1)->buildScript(), "sleep 1");
}

TEST_F(MultiStepRemoverTest, AScriptThatDidNotRunLeavesEveryItemReportedWithItsError)
{
    // The launcher cannot start the script: the task is not performed.
    AppleScriptsManager2::shared()->setDataDecoder(std::make_shared<RefusingDecoder>());
    const QString file = appFile("Tool/prefs.plist");
    const QString other = appFile("Tool/cache.db");
    auto item = std::make_shared<BundleFileItem>(file, nullptr);
    auto otherItem = std::make_shared<BundleFileItem>(other, nullptr);
    auto data = std::make_shared<MultiStepRemoverData>();
    data->unifiedRemoverItems = QList<UnifiedRemoveItemPtr>{item, otherItem};
    // A script has to be there, or the stage is skipped and the refusing decoder never consulted.
    // Its command is harmless, so an accidental run would leave the files alone as well.
    data->compoundBashScriptBeforeRemove->append(std::make_shared<CustomBashScript>("true", false));
    auto remover = MultiStepRemover::make();
    ASSERT_TRUE(runPipeline(remover, data));

    // No file was touched, and none is reported as removed.
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(other));
    // As after a cancel, the file stage was never reached. The difference lies in the report: here
    // each item is listed with an error, there none is.
    EXPECT_FALSE(remover->unifiedRemover());
    ASSERT_TRUE(remover->notRemovedInfo().has_value());
    ASSERT_EQ(remover->notRemovedInfo()->size(), 2);
    // The records follow the order of the items in the data, and each points to the very item
    // object that was handed in.
    EXPECT_EQ(remover->notRemovedInfo()->at(0)->item(), item);
    EXPECT_EQ(remover->notRemovedInfo()->at(1)->item(), otherItem);
    for (const auto &info : *remover->notRemovedInfo())
        EXPECT_TRUE(info->error().has_value());
}

// The permission check concerns the file below the test root, and its result decides how the
// errors of a failed run are presented. The same failing item runs once with each mode.
TEST_F(MultiStepRemoverTest, ADamagedSudoersFileWrapsEveryErrorAndKeepsItBeneath)
{
    const QString sudoers = root() + "/etc/sudoers";
    writeFile(sudoers, "root ALL=(ALL) ALL\n");
    // 0440 is the mode sudo expects and must leave the error as it is; 0644 adds a write
    // permission for the owner and reading for others, and must cause the wrapping.
    for (const int mode : {0440, 0644}) {
        // The trace prints the mode in decimal: 288 stands for 0440 and 420 for 0644.
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(sudoers).constData(), mode_t(mode)), 0);
        // An item scripted to fail, because there must be an error to wrap: the sudoers mode is
        // tested here through the errors of items.
        auto failing = std::make_shared<ScriptedItem>("stays", false);
        failing->error = platform::Error("com.example", 13, "denied");
        auto data = std::make_shared<MultiStepRemoverData>();
        data->unifiedRemoverItems = QList<UnifiedRemoveItemPtr>{failing};
        auto remover = MultiStepRemover::make();
        ASSERT_TRUE(runPipeline(remover, data));
        ASSERT_EQ(remover->notRemovedInfo()->size(), 1);
        const auto &error = remover->notRemovedInfo()->first()->error();
        ASSERT_TRUE(error.has_value());
        if (mode == 0440) {
            EXPECT_EQ(error->domain(), "com.example");
            continue;
        }
        EXPECT_EQ(error->code(), ErrorExtra::sudoersFileHasWrongPermissionsErrorCode);
        // The original error stays beneath the new one with its domain and code unchanged, so the
        // actual cause is not lost to the message about permissions.
        ASSERT_TRUE(error->underlying());
        EXPECT_EQ(error->underlying()->domain(), "com.example");
        EXPECT_EQ(error->underlying()->code(), 13);
    }
}

TEST_F(MultiStepRemoverTest, WithoutItemsOrDataTheRunStillEnds)
{
    QStringList asked;
    // Answers at once and with failure. The test needs only the list of identifiers, which must
    // stay empty.
    SandboxedLoginItemsSwitch::setHandler([&](const QString &id, bool, std::function<void(bool)> done) {
        asked.append(id);
        done(false);
    });
    auto data = std::make_shared<MultiStepRemoverData>();
    auto remover = MultiStepRemover::make();
    // Without items nothing runs; no agent was found running, so no login item is switched off.
    ASSERT_TRUE(runPipeline(remover, data));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(remover->notRemovedInfo()->isEmpty());

    // Without data the run still ends.
    auto bare = MultiStepRemover::make();
    // A null data pointer has to be accepted by startUsing and still lead to the completion and to
    // a list that is set and empty.
    ASSERT_TRUE(runPipeline(bare, nullptr));
    EXPECT_TRUE(bare->notRemovedInfo()->isEmpty());
    // Starts as true, so the check below fails if the callback never runs as well as when it
    // grants access.
    bool granted = true;
    bare->appleScriptsManagerNeedAccessToScriptsFolderWithFolder("/x", [&](bool g) { granted = g; });
    EXPECT_FALSE(granted);
}

} // namespace
