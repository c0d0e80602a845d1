// Startup programs switched as the program wires it, on a scanned demo tree: a launch agent
// switched off through its controller is unloaded in the launchd stand-in's store, stays off
// after the state refresh and leaves one history log whose row switches it on again, the store
// then byte for byte as it was; a login
// item inside an application is switched on through a job written for its identifier and off
// through the removal's and the login-item registration's hooks; the suite's companion switches
// and the startup items of the switch before a removal reach the shell and the model; an
// application removed with its session login item gets the item back at its place when the
// history restores it, or the history says it could not.
#include "programs/purgo/wiring/ExtensionsWiring.h"
#include "programs/purgo/wiring/RemovalWiring.h"
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "engine/shell-core/LaunchdJobUnloader.h"
#include "screens/shell-ui/HelperLaunchManager.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/scanners/StartupItems.h"
#include "engine/extensions/startup/StartupItemController.h"
#include "engine/history/log/LogDocuments.h"
#include "engine/history/log/QOLog.h"
#include "engine/history/model/HRCustomLogs.h"
#include "engine/history/model/HRLogsScanner.h"
#include "engine/history/restore/HRRestoreOperations.h"
#include "engine/history/restore/HRCustomActionPerformers.h"
#include "engine/removal-tasks/BashTask.h"
#include "platform/AdminRunner.h"
#include "platform/LaunchServices.h"
#include "platform/LaunchdJobs.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/ScriptLauncher.h"
#include "platform/SessionLoginItemsFile.h"
#include "platform/tests/EventLoopWait.h"
#include "engine/removal-engine/PipelineServices.h"
#include "engine/removal-engine/StartupPreUninstallDisabler.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/ReviewDataSources.h"
#include "engine/removal-review/ReviewRequest.h"
#include "platform/Dispatch.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace purgo::test {
namespace {

using extensions::LaunchAgentExtItem;
using extensions::LoginItemExtItem;
using extensions::StartupItemControllerImp;
using platform::LaunchdJobs;

constexpr qint64 kScanPatienceMs = 5 * 60 * 1000;

/// A demo tree scanned once by the wired applications list (the standard paths are fixed at
/// first use), with the launchd tool beside the test's programs.
class ScannedDemoTree final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        tree = startOnDemoTree(m_dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 16, 300, 3}, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        // The tool runs with the tree as its system.
        qputenv("PURGO_ROOT", QFile::encodeName(tree.root));
        platform::ScriptLauncher::setLaunchctlToolPath(QStringLiteral(PURGO_MACOS_DIR) + QStringLiteral("/purgo-launchctl"));
        wireOfflineScan();
        const auto manager = AppsListManager::sharedManager();
        manager->rescan();
        ASSERT_TRUE(spinUntil([&] { return !manager->isScanning() && !startupItems().empty(); }, kScanPatienceMs));
    }
    void TearDown() override { qunsetenv("PURGO_ROOT"); }

    static std::vector<extensions::GenericExtItemPtr> startupItems()
    {
        const auto group = extensions::ExtManager::sharedManager()->groups()->findGroupWithType(extensions::ExtGroupStartupItems, true);
        return group ? group->allItems() : std::vector<extensions::GenericExtItemPtr>();
    }

    demo::DemoTree tree;

private:
    QTemporaryDir m_dir;
};

ScannedDemoTree *const g_tree = static_cast<ScannedDemoTree *>(::testing::AddGlobalTestEnvironment(new ScannedDemoTree));

QStringList loadedLabels(LaunchdJobs::Domain domain)
{
    QStringList labels;
    for (const QVariant &job : LaunchdJobs::jobDictionaries(domain))
        labels << job.toMap().value(QStringLiteral("Label")).toString();
    return labels;
}

/// Marks the item with the wrong state, then lets the application "become active": the
/// scanner's state refresh must read the real one from the store.
bool refreshedState(const extensions::GenericExtItemPtr &item, bool expected)
{
    item->setIsEnabled(!expected);
    platform::NotificationCenter::defaultCenter().post(extensions::ExtScannerStartupItems::didBecomeActiveNotification);
    return spinUntil([&] { return item->isEnabled() == expected; }, 20000);
}

/// The custom changes of every log the history holds.
QList<HRCustomChange> historyChanges()
{
    EXPECT_TRUE(Log::waitForPendingWork(20000));
    QList<HRCustomChange> changes;
    const auto folder = QOLog::shared()->logFolderPath();
    if (!folder)
        return changes;
    for (const QString &name : QDir(*folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        const QJsonObject log = QJsonDocument::fromJson(readFile(*folder + QLatin1Char('/') + name)).object();
        for (const QJsonValue &value : log.value(QStringLiteral("custom_changes")).toArray()) {
            const QJsonObject entry = value.toObject();
            changes.append(HRCustomChange{entry.value(QStringLiteral("type")).toString(),
                                          entry.value(QStringLiteral("modification_date")).toString(),
                                          entry.value(QStringLiteral("path")).toString(),
                                          entry.value(QStringLiteral("bundle_id")).toString()});
        }
    }
    return changes;
}

TEST(StartupSwitchingEndToEnd, ALaunchAgentSwitchedOffIsUnloadedStaysOffAndItsHistoryRowSwitchesItOn)
{
    ASSERT_FALSE(g_tree->tree.root.isEmpty());
    std::shared_ptr<LaunchAgentExtItem> agent;
    for (const auto &item : ScannedDemoTree::startupItems()) {
        const auto candidate = std::dynamic_pointer_cast<LaunchAgentExtItem>(item);
        if (candidate && candidate->isEnabled() && !candidate->isSystem()
            && candidate->executablePath()->startsWith(g_tree->tree.home + QStringLiteral("/Library/LaunchAgents/")))
            agent = candidate;
    }
    ASSERT_TRUE(agent) << "the demo tree loads a launch agent of the user";
    const QString label = *agent->label();
    ASSERT_TRUE(loadedLabels(LaunchdJobs::Domain::user).contains(label));
    const int logsBefore = historyChanges().size();
    const QByteArray storeBefore = readFile(LaunchdJobs::standInFilePath(LaunchdJobs::Domain::user));
    const bool hadOverrides = QFileInfo::exists(LaunchdJobs::overridesFilePath(LaunchdJobs::Domain::user));

    const auto controller = StartupItemControllerImp::make(agent);
    controller->switchEnabledWithWindow(nullptr);
    EXPECT_TRUE(controller->isLoading());
    ASSERT_TRUE(spinUntil([&] { return !controller->isLoading(); }, 30000));
    EXPECT_FALSE(agent->isEnabled());
    EXPECT_FALSE(loadedLabels(LaunchdJobs::Domain::user).contains(label));
    EXPECT_EQ(LaunchdJobs::overrideDisabled(LaunchdJobs::Domain::user, label), true);
    EXPECT_TRUE(refreshedState(agent, false));

    const QList<HRCustomChange> changes = historyChanges();
    ASSERT_EQ(changes.size(), logsBefore + 1);
    const auto ofAgent = [&](const HRCustomChange &c) { return c.path == agent->executablePath(); };
    const auto written = std::find_if(changes.begin(), changes.end(), ofAgent);
    ASSERT_NE(written, changes.end());
    EXPECT_EQ(written->type, QStringLiteral("startupProgram_disable"));
    EXPECT_EQ(written->bundleID, label);

    // The history's row of that change switches the program the other way.
    const QList<HRCustomLogPtr> records = HRCustomLogBuilder::buildCustomLogs({*written});
    ASSERT_EQ(records.size(), 1);
    const auto log = std::dynamic_pointer_cast<HRStartupProgramLog>(records.first());
    ASSERT_TRUE(log && log->extItem());
    const auto performer = std::make_shared<HRStartupItemActionPerformer>(log);
    ASSERT_TRUE(performer->menu());
    performer->changeState();
    ASSERT_TRUE(spinUntil([&] { return agent->isEnabled(); }, 30000));
    EXPECT_TRUE(loadedLabels(LaunchdJobs::Domain::user).contains(label));
    // Off and on again, the job store is what it was, and nothing is left beside it.
    EXPECT_EQ(readFile(LaunchdJobs::standInFilePath(LaunchdJobs::Domain::user)), storeBefore);
    EXPECT_EQ(QFileInfo::exists(LaunchdJobs::overridesFilePath(LaunchdJobs::Domain::user)), hadOverrides);
    EXPECT_FALSE(QFileInfo::exists(LaunchdJobs::parkedJobsFilePath(LaunchdJobs::Domain::user)));
    // The row logs the change once it looked at the switched item: only then may the state refresh
    // below touch the item.
    ASSERT_TRUE(spinUntil([&] { return historyChanges().size() == logsBefore + 2; }, 20000));
    EXPECT_TRUE(refreshedState(agent, true));
    const QList<HRCustomChange> after = historyChanges();
    EXPECT_EQ(std::count_if(after.begin(), after.end(), ofAgent), 2);
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [&](const HRCustomChange &c) { return ofAgent(c) && c.type == QStringLiteral("startupProgram_enable"); }),
              1);
}

TEST(StartupSwitchingEndToEnd, ALoginItemInsideAnApplicationIsSwitchedThroughAJobForItsIdentifier)
{
    ASSERT_FALSE(g_tree->tree.root.isEmpty());
    std::shared_ptr<LoginItemExtItem> login;
    for (const auto &item : ScannedDemoTree::startupItems()) {
        const auto candidate = std::dynamic_pointer_cast<LoginItemExtItem>(item);
        if (candidate && candidate->isSandboxedLoginItem() && candidate->bundleID())
            login = candidate;
    }
    ASSERT_TRUE(login) << "the demo tree has an application with a login item";
    const QString identifier = *login->bundleID();
    ASSERT_FALSE(login->isEnabled());
    // The workspace knows login items inside applications by their identifier.
    ASSERT_TRUE(platform::LaunchServices::registerApplication(*login->executablePath()).ok());

    const auto controller = StartupItemControllerImp::make(login);
    controller->setEnabledStateWithWindow(nullptr, true);
    ASSERT_TRUE(spinUntil([&] { return !controller->isLoading(); }, 30000));
    EXPECT_TRUE(login->isEnabled());
    const QVariantList jobs = LaunchdJobs::jobDictionaries(LaunchdJobs::Domain::user);
    const auto job = std::find_if(jobs.begin(), jobs.end(), [&](const QVariant &entry) {
        return entry.toMap().value(QStringLiteral("Label")).toString() == identifier;
    });
    ASSERT_NE(job, jobs.end());
    EXPECT_TRUE(job->toMap().value(QStringLiteral("ProgramArguments")).toList().first().toString().startsWith(
        platform::SystemRoot::toLogical(*login->executablePath()) + QStringLiteral("/Contents/MacOS/")));
    EXPECT_FALSE(QFileInfo::exists(g_tree->tree.home + QStringLiteral("/Library/Caches/") + identifier + QStringLiteral(".plist")));
    EXPECT_TRUE(refreshedState(login, true));

    // The removal's switch of an application's login item, and the registration's unloader.
    bool switched = false;
    bool answered = false;
    SandboxedLoginItemsSwitch::disableSandboxedLoginItemWithBundleID(identifier, [&](bool ok) {
        switched = ok;
        answered = true;
    });
    ASSERT_TRUE(spinUntil([&] { return answered; }, 30000));
    EXPECT_TRUE(switched);
    EXPECT_FALSE(loadedLabels(LaunchdJobs::Domain::user).contains(identifier));
    EXPECT_TRUE(refreshedState(login, false));

    std::optional<bool> unknown;
    LaunchdJobUnloader::shared()->disableSandboxedLoginItemWithBundleID(QStringLiteral("com.example.nobody"),
                                                                        [&](bool ok) { unknown = ok; });
    ASSERT_TRUE(spinUntil([&] { return unknown.has_value(); }, 30000));
    EXPECT_FALSE(*unknown) << "nothing is known of that identifier";
    std::optional<bool> known;
    LaunchdJobUnloader::shared()->disableSandboxedLoginItemWithBundleID(identifier, [&](bool ok) { known = ok; });
    ASSERT_TRUE(spinUntil([&] { return known.has_value(); }, 30000));
    EXPECT_TRUE(*known);
}

class HeardHelper final : public extensions::SuiteLoginItemSwitches::HelperListener
{
public:
    void helperStateDidChange() override { ++changed; }
    void helperSwitchDidEnd() override { ++ended; }
    int changed = 0;
    int ended = 0;
};

TEST(StartupSwitchingEndToEnd, TheSuitesSwitchesAndTheSwitchBeforeARemovalReachTheShellAndTheModel)
{
    ASSERT_FALSE(g_tree->tree.root.isEmpty());
    const auto switches = extensions::SuiteLoginItemSwitches::shared();
    ASSERT_TRUE(switches);
    EXPECT_EQ(switches->monitorBundleID(), QStringLiteral("com.quillory.Purgo-Tri-Monitor"));
    EXPECT_EQ(switches->helperBundleID(), HelperLaunchManager::helperBundleIdentifier());
    const bool helperWas = HelperLaunchManager::shared().isHelperEnabled();
    HelperLaunchManager::shared().setIsHelperEnabled(!helperWas);
    EXPECT_EQ(switches->isHelperEnabled(), !helperWas);
    HelperLaunchManager::shared().setIsHelperEnabled(helperWas);

    const auto heard = std::make_shared<HeardHelper>();
    switches->addHelperListener(heard);
    HelperLaunchManager::shared().listeners().forEach([](HelperLaunchManagerDelegate &delegate) {
        delegate.helperLaunchWillStart();
        delegate.helperLaunchDidStart(true);
    });
    EXPECT_EQ(heard->changed, 1);
    EXPECT_EQ(heard->ended, 1);
    switches->removeHelperListener(heard.get());
    HelperLaunchManager::shared().listeners().forEach([](HelperLaunchManagerDelegate &delegate) { delegate.helperLaunchDidStop(true); });
    EXPECT_EQ(heard->ended, 1);

    // The switch before a removal sees the startup group's items, each with a controller.
    const auto items = StartupPreUninstallDisabler::startupItems();
    ASSERT_TRUE(items);
    const auto all = items->allItems();
    EXPECT_EQ(size_t(all.size()), ScannedDemoTree::startupItems().size());
    ASSERT_FALSE(all.isEmpty());
    const auto controller = items->makeController(all.first());
    ASSERT_TRUE(controller);
    EXPECT_FALSE(controller->isLoading());
}

/// The removal's services as the program wires them, with a Dock that keeps no tiles (its check
/// after an edit waits on outside programs).
void wireRemovalOfTheTree()
{
    useRemovalStandIns(QStringLiteral(PURGO_MACOS_DIR));
    wireRemoval();
    writeFile(g_tree->tree.home + QStringLiteral("/Library/Preferences/com.apple.dock.plist"),
              platform::PropertyList::write(QVariantMap{{QStringLiteral("persistent-apps"), QVariantList()}}, platform::PropertyList::Format::Binary)
                  .valueOr(QByteArray()));
}

/// The list's entry of the application at `bundle`, or null.
AppsContainerPtr listedApplication(const QString &bundle)
{
    AppsContainerPtr found;
    AppsListManager::sharedManager()->getList()->iterateAllItemsWithAction([&](const AppsContainerPtr &entry) {
        if (entry && entry->getInteractiveURL().toLocalFile() == bundle)
            found = entry;
    });
    return found;
}

/// Removes the application with its files as the main window's Remove does; true once it ran.
bool removeAsTheMainWindowDoes(const AppsContainerPtr &application)
{
    auto request = std::make_shared<ReviewRequest>();
    request->ignoringSelection = true;
    ReviewRequestCustomSelectionDefinition definition(application);
    definition.withoutCommonFiles = true;
    request->addCustomSelectionsThatRepresentDefinitions({definition});
    SelectedFilesInAppReviewDataManager source(request);
    OperationsDisplayInfoPtr operation;
    source.buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &built) { operation = built; }, {});
    const auto model = std::dynamic_pointer_cast<RemoverDisplayInfo>(operation);
    if (!model)
        return false;
    model->checkPossibilityToRunWithListener(nullptr);
    if (!spinUntil([&] { return model->isPossibleToRun(); }, 60000))
        return false;
    model->run(nullptr, false);
    return spinUntil([&] { return !model->isProcessing(); }, 120000);
}

/// Restores from the history every file of the removal that took `bundle`; the files' entries
/// and how many were not restored, once the restore ended.
std::pair<QList<HRRemovalLogPtr>, std::optional<qint64>> restoreTheRemovalOf(const QString &bundle)
{
    EXPECT_TRUE(Log::waitForPendingWork(20000));
    HRLogsScannerImpl scanner;
    HRLogScanningResultPtr scanned;
    scanner.scan([&](const HRLogScanningResultPtr &result) { platform::onMain([&scanned, result] { scanned = result; }); });
    EXPECT_TRUE(spinUntil([&] { return scanned != nullptr; }, 60000));
    // The latest removal that took it (an earlier one, restored since, names the same places).
    QList<HRRemovalLogPtr> items;
    QDateTime latest;
    for (const auto &session : scanned ? scanned->sessions() : QList<HRRemovalLogSessionPtr>{}) {
        QList<HRRemovalLogPtr> files;
        bool holdsTheBundle = false;
        for (const auto &item : session->logs())
            if (const auto file = std::dynamic_pointer_cast<HRRemovalLog>(item); file && file->status() == HRRemovalLogStatus::canBeRestored()) {
                files.append(file);
                holdsTheBundle = holdsTheBundle || file->destURL().toLocalFile() == bundle;
            }
        if (holdsTheBundle && (items.isEmpty() || session->removalDate() >= latest)) {
            items = files;
            latest = session->removalDate();
        }
    }
    std::optional<qint64> failed;
    if (items.isEmpty())
        return {items, failed};
    const auto restore = std::make_shared<HRRestoreOperationManagerImpl>();
    restore->restore(items, [&](const QList<HRRemovalLogPtr> &, qint64 count) { platform::onMain([&failed, count] { failed = count; }); });
    EXPECT_TRUE(spinUntil([&] { return failed.has_value(); }, 60000));
    return {items, failed};
}

TEST(StartupSwitchingEndToEnd, AnApplicationRemovedWithItsSessionLoginItemGetsItBackInPlaceFromTheHistoryOrIsToldSo)
{
    // An application whose helper the demo's list holds, and another one the user added to the
    // list herself, removed one after the other as the main window removes them; each removal
    // takes its item out of the list. The history then restores the later one with the list as
    // the removal left it, and the other with a list that no longer reads.
    ASSERT_FALSE(g_tree->tree.root.isEmpty());
    wireRemovalOfTheTree();
    const QString list = g_tree->tree.home + QStringLiteral("/Library/Preferences/com.apple.loginitems.plist");
    const auto listed = [&](const QString &application) {
        const auto items = platform::SessionLoginItemsFile(list).read();
        return items && std::any_of(items->cbegin(), items->cend(), [&](const platform::SessionLoginItemEntry &item) {
                   return item.path && (*item.path == application || item.path->startsWith(application + QLatin1Char('/')));
               });
    };
    QStringList chosen; // the helper's application, then the other
    for (const demo::DemoApp &app : g_tree->tree.apps)
        if (app.installed && app.hasHelper && listed(app.appPath) && chosen.isEmpty())
            chosen.append(app.appPath);
    for (const demo::DemoApp &app : g_tree->tree.apps)
        if (app.installed && app.suite.isEmpty() && !app.appPath.isEmpty() && !listed(app.appPath) && chosen.size() == 1)
            chosen.append(app.appPath);
    ASSERT_EQ(chosen.size(), 2) << "the demo tree lists an application's helper and has another application";
    ASSERT_TRUE(platform::SessionLoginItemsFile(list).append(chosen.last(), QFileInfo(chosen.last()).completeBaseName()).ok());
    ASSERT_TRUE(rescanUntilFinished(kScanPatienceMs));
    QList<QByteArray> listBefore; // before each removal
    for (const QString &bundle : chosen) {
        SCOPED_TRACE(bundle.toStdString());
        const AppsContainerPtr application = listedApplication(bundle);
        ASSERT_TRUE(application) << "the list shows the application";
        listBefore.append(readFile(list));
        ASSERT_TRUE(removeAsTheMainWindowDoes(application));
        ASSERT_FALSE(QFileInfo::exists(bundle));
        EXPECT_FALSE(listed(bundle)) << "the removal took its item out of the list";
    }

    const struct
    {
        const char *name;
        bool listReads;
    } rows[] = {{"the list as the removal left it: back at its place, byte for byte", true},
                {"a list that no longer reads: the application is back, restored in part", false}};
    for (int i = 1; i >= 0; --i) { // the later removal first, as a user undoes them
        const auto &row = rows[1 - i];
        SCOPED_TRACE(row.name);
        const QString &bundle = chosen.at(i);
        const QByteArray unreadable("not a property list");
        if (!row.listReads)
            writeFile(list, unreadable);
        const auto [items, failed] = restoreTheRemovalOf(bundle);
        ASSERT_TRUE(failed.has_value()) << "the history holds the application and restores it";
        EXPECT_TRUE(QFileInfo::exists(bundle));
        const auto bundleLog = std::find_if(items.cbegin(), items.cend(), [&](const HRRemovalLogPtr &item) {
            return item->destURL().toLocalFile() == bundle;
        });
        ASSERT_NE(bundleLog, items.cend());
        if (row.listReads) {
            EXPECT_EQ(*failed, 0);
            EXPECT_EQ((*bundleLog)->status(), HRRemovalLogStatus::restored());
            EXPECT_EQ(readFile(list), listBefore.at(i)) << "the list as it was before the removal, byte for byte";
        } else {
            EXPECT_EQ(*failed, 1);
            EXPECT_EQ((*bundleLog)->status(), HRRemovalLogStatus::restorationCompletedWithError(HRRemovalLogStatusError::listNotUpdated))
                << "not called restored: its login item could not go back";
            EXPECT_EQ(readFile(list), unreadable) << "a list that does not read is never written";
            writeFile(list, listBefore.at(0));
        }
    }
}

TEST(StartupSwitchingEndToEnd, AnApplicationRemovedWithItsLaunchAgentGetsItBackLoadedFromTheHistory)
{
    // An application whose launch agent runs, removed as the main window removes it: the switch
    // before the removal unloads the agent, whose job file goes to the Trash with the rest. The
    // history's restore brings the files back and the agent loaded as it was, the job store and
    // its overrides byte for byte.
    ASSERT_FALSE(g_tree->tree.root.isEmpty());
    wireRemovalOfTheTree();
    const QStringList loaded = loadedLabels(LaunchdJobs::Domain::user);
    QString bundle;
    QString label;
    for (const demo::DemoApp &app : g_tree->tree.apps)
        if (app.installed && app.hasLaunchAgent && app.suite.isEmpty() && bundle.isEmpty()
            && loaded.contains(app.bundleIdentifier + QStringLiteral(".agent"))) {
            bundle = app.appPath;
            label = app.bundleIdentifier + QStringLiteral(".agent");
        }
    ASSERT_FALSE(bundle.isEmpty()) << "the demo tree runs the agent of an application";
    const QString job = g_tree->tree.home + QStringLiteral("/Library/LaunchAgents/") + label + QStringLiteral(".plist");
    ASSERT_TRUE(QFileInfo::exists(job));
    const QString store = LaunchdJobs::standInFilePath(LaunchdJobs::Domain::user);
    const QString overrides = LaunchdJobs::overridesFilePath(LaunchdJobs::Domain::user);
    const QByteArray storeBefore = readFile(store);
    const std::optional<QByteArray> overridesBefore = QFileInfo::exists(overrides) ? std::optional<QByteArray>(readFile(overrides)) : std::nullopt;

    const AppsContainerPtr application = listedApplication(bundle);
    ASSERT_TRUE(application);
    ASSERT_TRUE(removeAsTheMainWindowDoes(application));
    ASSERT_FALSE(QFileInfo::exists(job)) << "the agent's job file went with the application";
    EXPECT_FALSE(loadedLabels(LaunchdJobs::Domain::user).contains(label)) << "the agent was switched off first";

    const auto [items, failed] = restoreTheRemovalOf(bundle);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(*failed, 0);
    EXPECT_TRUE(QFileInfo::exists(job));
    EXPECT_TRUE(loadedLabels(LaunchdJobs::Domain::user).contains(label)) << "the restored agent runs again";
    EXPECT_EQ(readFile(store), storeBefore) << "the job store as it was";
    EXPECT_EQ(QFileInfo::exists(overrides) ? std::optional<QByteArray>(readFile(overrides)) : std::nullopt, overridesBefore)
        << "the overrides as they were";
}

TEST(StartupSwitchingEndToEnd, AnApplicationRemovedWithItsSystemDaemonGetsItBackLoadedByAnAdministrator)
{
    // An application whose daemon of the system's folder runs, removed as the main window removes
    // it: the switch before the removal unloads the daemon with administrator rights. The restore
    // loads it again the same way, the system's job store byte for byte as it was; where the
    // administrator's rights are refused, the file is back and the restore says its service is
    // still off.
    ASSERT_FALSE(g_tree->tree.root.isEmpty());
    if (!isRoot())
        GTEST_SKIP() << "the administrator's stage needs root to start the root side here";
    wireRemovalOfTheTree();
    platform::AdminRunner::setRunnerPath(QStringLiteral(PURGO_MACOS_DIR) + QStringLiteral("/purgo-root-runner"));
    const QStringList loaded = loadedLabels(LaunchdJobs::Domain::system);
    QString bundle;
    QString job;
    QString label;
    const QString daemons = g_tree->tree.root + QStringLiteral("/Library/LaunchDaemons/");
    for (const demo::DemoApp &app : g_tree->tree.apps) {
        const QString daemon = daemons + app.bundleIdentifier + QStringLiteral(".daemon.plist");
        if (app.installed && app.suite.isEmpty() && app.serviceFiles.contains(daemon) && QFileInfo::exists(daemon)
            && loaded.contains(app.bundleIdentifier + QStringLiteral(".daemon")) && bundle.isEmpty()) {
            bundle = app.appPath;
            job = daemon;
            label = app.bundleIdentifier + QStringLiteral(".daemon");
        }
    }
    ASSERT_FALSE(bundle.isEmpty()) << "the demo tree runs the system daemon of an application";
    const QString store = LaunchdJobs::standInFilePath(LaunchdJobs::Domain::system);

    const struct
    {
        const char *name;
        bool administratorAgrees;
    } rows[] = {{"the administrator agrees: the daemon runs again", true},
                {"removed again, the administrator refuses: the daemon stays off, and the restore says so", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray storeBefore = readFile(store);
        if (!listedApplication(bundle)) {
            // Restored, it is listed again after the next scan.
            const auto manager = AppsListManager::sharedManager();
            manager->rescan();
            ASSERT_TRUE(spinUntil([&] { return !manager->isScanning() && listedApplication(bundle); }, kScanPatienceMs));
        }
        const AppsContainerPtr application = listedApplication(bundle);
        ASSERT_TRUE(application);
        ASSERT_TRUE(removeAsTheMainWindowDoes(application));
        ASSERT_FALSE(QFileInfo::exists(job)) << "the daemon's job file went with the application";
        EXPECT_FALSE(loadedLabels(LaunchdJobs::Domain::system).contains(label)) << "the daemon was switched off first";

        // The administrator refuses the rights to load the daemon (every other script of the
        // restore runs as it would).
        if (!row.administratorAgrees)
            HRRestoreTasks::setRunnerForTesting([](const BashScriptPtr &script, HRRestoreTasks::Completion done) {
                if (script->requireAdminPrivileges() && script->buildScript().contains(QStringLiteral("\"load\""))) {
                    done(BashTaskExecutionResult{});
                    return;
                }
                BashTaskFactory factory(script);
                factory.completion = std::move(done);
                factory.start();
            });
        const auto [items, failed] = restoreTheRemovalOf(bundle);
        HRRestoreTasks::setRunnerForTesting({});
        ASSERT_TRUE(failed.has_value());
        EXPECT_TRUE(QFileInfo::exists(job));
        const auto jobLog = std::find_if(items.cbegin(), items.cend(), [&](const HRRemovalLogPtr &item) {
            return item->destURL().toLocalFile() == job;
        });
        ASSERT_NE(jobLog, items.cend());
        if (row.administratorAgrees) {
            EXPECT_EQ(*failed, 0);
            EXPECT_EQ((*jobLog)->status(), HRRemovalLogStatus::restored());
            EXPECT_TRUE(loadedLabels(LaunchdJobs::Domain::system).contains(label)) << "the restored daemon runs again";
            EXPECT_EQ(readFile(store), storeBefore) << "the system's job store as it was";
        } else {
            EXPECT_EQ(*failed, 1);
            EXPECT_EQ((*jobLog)->status(), HRRemovalLogStatus::restorationCompletedWithError(HRRemovalLogStatusError::serviceStillOff))
                << "back, with its service still off";
            EXPECT_FALSE(loadedLabels(LaunchdJobs::Domain::system).contains(label));
        }
    }
}

} // namespace
} // namespace purgo::test
