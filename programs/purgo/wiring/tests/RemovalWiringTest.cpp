// Removal as the program wires it, on a demo tree scanned by the wired applications list: the
// review's data source builds the model of a request, the readiness check completes once the
// sizes are known, and the real pipeline moves the application's files to the home's Trash and
// writes a removal log that decodes. An offer of paths removes only the acceptable ones.
#include "programs/purgo/wiring/RemovalWiring.h"
#include "programs/purgo/wiring/ScanWiring.h"
#include "programs/purgo/wiring/ShellWiring.h"
#include "programs/purgo/wiring/tests/DemoTreeStart.h"
#include "programs/purgo/wiring/tests/RemovalLogs.h"
#include "engine/shell-core/WatcherMessage.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/history/log/LogDocuments.h"
#include "engine/history/log/QOLog.h"
#include "engine/history/model/HRRemoveLogDecoder.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "platform/AdminRunner.h"
#include "platform/Bundle.h"
#include "platform/LaunchServices.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessRunner.h"
#include "platform/ProcessTable.h"
#include "platform/SystemRoot.h"
#include "platform/desktop/DocumentOpenServer.h"
#include "platform/tests/EventLoopWait.h"
#include "platform/ScriptLauncher.h"
#include "engine/removal-dock/DockChanger.h"
#include "engine/removal-review/RemoveFromNotification.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/ReviewDataSources.h"
#include "engine/removal-review/TrashManager.h"
#include "tests/common/TestSupport.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace purgo::test {
namespace {

constexpr qint64 ScanPatienceMs = 5 * 60 * 1000;

/// One demo tree per process, scanned once by the wired list manager (the standard paths are
/// fixed at first use).
class RemovalTreeEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.filePath(QStringLiteral("root"));
        QString error;
        tree = demo::writeDemoTree(root, demo::DemoOptions{QStringLiteral("ann"), 4, 120, 5}, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        // The scripts and the helper programs they call see the same tree.
        qputenv("HOME", QFile::encodeName(tree.home));
        qputenv("PURGO_ROOT", QFile::encodeName(tree.root));
        useRemovalStandIns(QStringLiteral(PURGO_MACOS_DIR));

        // The program's wiring on the tree (no network: the bundle's rule file), then one scan.
        platform::SystemRoot::set(tree.root, tree.home);
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
        ScanWiringOptions wiring;
        wiring.adjustEnvironment = [](AppsListManager::Environment &environment) {
            environment.checkKnowledgeBaseForUpdates = [] {};
            environment.requestPromotionAutoShow = [] {};
        };
        wireScan(wiring);
        wireRemoval();
        ASSERT_TRUE(rescanUntilFinished(ScanPatienceMs)) << "the scan did not finish";
        const auto manager = AppsListManager::sharedManager();
        ASSERT_TRUE(spinUntil([&] {
            const QList<AppsContainerPtr> entries = manager->getList()->getAppsWithSort(-1);
            return std::all_of(entries.begin(), entries.end(), [](const AppsContainerPtr &entry) {
                return !entry->dependenciesContainer() || entry->dependenciesContainer()->isSizeCalculated();
            });
        }, ScanPatienceMs)) << "the sizes were not known";
    }

    QString root;
    demo::DemoTree tree;

private:
    QTemporaryDir m_dir;
};

RemovalTreeEnvironment *const g_removalTree =
    static_cast<RemovalTreeEnvironment *>(::testing::AddGlobalTestEnvironment(new RemovalTreeEnvironment));

/// Builds, checks and runs the removal of a data source's operation; false when it did not end.
bool removeThrough(SelectedFilesDataManager &source, std::shared_ptr<RemoverDisplayInfo> *model)
{
    OperationsDisplayInfoPtr operation;
    source.buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &built) { operation = built; }, {});
    *model = std::dynamic_pointer_cast<RemoverDisplayInfo>(operation);
    if (!*model)
        return false;
    (*model)->setContext(QStringLiteral("Applications"));
    (*model)->checkPossibilityToRunWithListener(nullptr);
    if (!spinUntil([&] { return (*model)->isPossibleToRun(); }, 60000))
        return false;
    (*model)->run(nullptr, false);
    return spinUntil([&] { return !(*model)->isProcessing(); }, 120000);
}

/// The decoded removal logs of the log folder.
QList<HRDecodedRemoveLog> removalLogs()
{
    QList<HRDecodedRemoveLog> logs;
    for (const QString &path : removalLogFilesNow()) {
        const auto log = HRDecodedRemoveLog::decode(readFile(path));
        EXPECT_TRUE(log.ok()) << path.toStdString();
        if (log)
            logs.append(*log);
    }
    return logs;
}

TEST(RemovalWiringTest, AnApplicationOfTheScanGoesToTheTrashWithItsLog)
{
    const auto manager = AppsListManager::sharedManager();
    AppsContainerPtr app;
    for (const AppsContainerPtr &entry : manager->getList()->getAppsWithSort(-1)) {
        if (!entry->isGroupContainer() && !entry->isLeftover() && entry->getInteractiveURL().isLocalFile()
            && entry->getInteractiveURL().toLocalFile().startsWith(g_removalTree->tree.root + QStringLiteral("/Applications/"))) {
            app = entry;
            break;
        }
    }
    ASSERT_TRUE(app) << "the scan found an installed application";
    const QString bundle = app->getInteractiveURL().toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(bundle));

    // A changed selection marks the selection manager's summaries through the wiring.
    TrashManager::sharedInstance()->clearInfo();
    platform::NotificationCenter::defaultCenter().post(AppNotification::ItemSelectionChangedNotificationName());
    app->dependenciesContainer()->setSelection(true);
    EXPECT_GT(TrashManager::sharedInstance()->applications().count, 0);
    app->dependenciesContainer()->setSelection(false);

    SelectedFilesInAppReviewDataManager source(ReviewRequest::buildFor(app, true));
    std::shared_ptr<RemoverDisplayInfo> model;
    ASSERT_TRUE(removeThrough(source, &model)) << "the removal did not end";
    EXPECT_EQ(model->getCountOfErrorsLastTry(), 0);
    for (const ReviewDisplayItemPtr &item : model->items()) {
        item->enumerateRemovePairs([](const ReviewDisplayItemPtr &row, const UnifiedRemoveItemPtr &removeItem) {
            if (row->removeError())
                ADD_FAILURE() << "not removed: " << removeItem->unifiedRemoveItemPaths().values().join(QLatin1Char(' ')).toStdString()
                              << ": " << row->removeError()->domain().toStdString() << " " << row->removeError()->code() << " "
                              << row->removeError()->message().toStdString();
        });
    }
    EXPECT_TRUE(model->isAllOperationsPermormedSuccessfuly());
    EXPECT_TRUE(model->isLastTimeRemovedToTrash());
    EXPECT_GT(model->getTotalRemovedSize(), 0u);
    EXPECT_FALSE(QFileInfo::exists(bundle));

    // The bundle lies in the home's Trash, and a log that decodes says where it went.
    bool logged = false;
    for (const HRDecodedRemoveLog &log : removalLogs()) {
        for (const HRChange &change : log.changes) {
            for (const HRRemovedFileItem &moved : change.movedToTrash) {
                if (moved.originalPath == bundle) {
                    logged = true;
                    EXPECT_TRUE(moved.pathInTrash.startsWith(g_removalTree->tree.home + QStringLiteral("/.Trash/")));
                    EXPECT_TRUE(QFileInfo::exists(moved.pathInTrash));
                }
            }
        }
    }
    EXPECT_TRUE(logged);
}

TEST(RemovalWiringTest, AnOfferRemovesOnlyTheAcceptablePaths)
{
    const QString home = g_removalTree->tree.home;
    const QString valid = home + QStringLiteral("/Library/Caches/com.example.offered");
    writeFile(valid + QStringLiteral("/data.bin"), QByteArray(64, 'x'));
    const QString protectedFolder = home + QStringLiteral("/Library/Application Support");
    ASSERT_TRUE(QFileInfo::exists(protectedFolder));
    const QString hostile = home + QStringLiteral("/Library/Caches/com.example.offered/../../Preferences");

    auto offer = std::make_shared<RemoveFromNotificationInfoData>(false);
    for (const QString &path : {valid, protectedFolder, hostile}) {
        const QVariantMap entry{{QStringLiteral("type"), QStringLiteral("8")}, {QStringLiteral("path"), path},
                                {QStringLiteral("bundleId"), QStringLiteral("com.example.offered")}};
        if (const PathForRemovePtr offered = PathForRemove::initFromDictionary(entry))
            offer->itemsCollector()->addToRemoveItem(FastRemoveItem::makeWithPathForRemove(offered));
    }
    EXPECT_EQ(offer->itemsCollector()->itemsForRemove().keys(), QStringList{valid});

    SelectedFilesFromNotifDataManager source(offer);
    std::shared_ptr<RemoverDisplayInfo> model;
    ASSERT_TRUE(removeThrough(source, &model)) << "the removal did not end";
    EXPECT_TRUE(model->isAllOperationsPermormedSuccessfuly());
    EXPECT_FALSE(QFileInfo::exists(valid));
    EXPECT_TRUE(QFileInfo::exists(protectedFolder));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/Library/Preferences")));
}

TEST(RemovalWiringTest, AFileKeptInPlaceIsSplitOffAndJoinedAfterTheRetry)
{
    if (::geteuid() == 0) {
        // Root removes a file from a read-only folder: the test runs again as "nobody", which
        // writes and scans a demo tree of its own.
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            GTEST_SKIP() << "runs as root and setpriv is missing: a read-only folder stops no one";
        EXPECT_TRUE(passesAsNobody(QStringLiteral("RemovalWiringTest.AFileKeptInPlaceIsSplitOffAndJoinedAfterTheRetry"), int(ScanPatienceMs)));
        return;
    }
    // An installed application with a file of its own in a folder of the home's Library.
    const QString library = g_removalTree->tree.home + QStringLiteral("/Library/");
    const auto manager = AppsListManager::sharedManager();
    std::shared_ptr<RemoverDisplayInfo> model;
    std::unique_ptr<SelectedFilesInAppReviewDataManager> source;
    QString kept;
    for (const AppsContainerPtr &entry : manager->getList()->getAppsWithSort(-1)) {
        if (entry->isGroupContainer() || entry->isLeftover() || !entry->getInteractiveURL().isLocalFile())
            continue;
        source = std::make_unique<SelectedFilesInAppReviewDataManager>(ReviewRequest::buildFor(entry, true));
        OperationsDisplayInfoPtr operation;
        source->buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &built) { operation = built; }, {});
        model = std::dynamic_pointer_cast<RemoverDisplayInfo>(operation);
        if (!model)
            continue;
        // A file alone in its folder among the application's files: one error when kept.
        QHash<QString, QStringList> byFolder;
        for (const ReviewDisplayItemPtr &item : model->items()) {
            item->enumerateFilePaths([&](const QString &path, bool, qint64, bool, qint64) {
                byFolder[QFileInfo(path).absolutePath()].append(path);
            });
        }
        for (auto it = byFolder.cbegin(); it != byFolder.cend() && kept.isEmpty(); ++it) {
            if (it.value().size() == 1 && it.key().startsWith(library) && it.key().count(QLatin1Char('/')) > library.count(QLatin1Char('/'))
                && QFileInfo(it.value().front()).isFile())
                kept = it.value().front();
        }
        if (!kept.isEmpty())
            break;
    }
    ASSERT_FALSE(kept.isEmpty()) << "no application with a file alone in a folder of the Library";
    const QString folder = QFileInfo(kept).absolutePath();
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    model->setContext(QStringLiteral("Applications"));
    model->checkPossibilityToRunWithListener(nullptr);
    ASSERT_TRUE(spinUntil([&] { return model->isPossibleToRun(); }, 60000));
    const QList<ReviewDisplayItemPtr> before = model->items();
    ASSERT_EQ(before.size(), 1);
    model->run(nullptr, false);
    ASSERT_TRUE(spinUntil([&] { return !model->isProcessing(); }, 120000)) << "the first attempt did not end";

    // The application is split: the kept file stands alone with its error, the rest is removed.
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(model->getCountOfErrorsLastTry(), 1);
    EXPECT_FALSE(model->isAllOperationsPermormedSuccessfuly());
    EXPECT_EQ(model->itemsThatCanBeCombined(), before);
    QStringList failed;
    for (const ReviewDisplayItemPtr &item : model->items()) {
        if (item->isMarkedAsRemoved())
            continue;
        EXPECT_TRUE(item->removeError().has_value());
        item->enumerateFilePaths([&](const QString &path, bool, qint64, bool, qint64) { failed << path; });
    }
    EXPECT_EQ(failed, QStringList{kept});

    // Made removable and retried: joined again, all done.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    model->run(nullptr, false);
    ASSERT_TRUE(spinUntil([&] { return !model->isProcessing(); }, 120000)) << "the retry did not end";
    EXPECT_EQ(model->getCountOfErrorsLastTry(), 0);
    EXPECT_TRUE(model->isAllOperationsPermormedSuccessfuly());
    EXPECT_EQ(model->items(), before);
    EXPECT_TRUE(model->itemsThatCanBeCombined().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(kept));
}

/// The first installed application of the scan.
AppsContainerPtr firstInstalledApplication()
{
    for (const AppsContainerPtr &entry : AppsListManager::sharedManager()->getList()->getAppsWithSort(-1)) {
        if (!entry->isGroupContainer() && !entry->isLeftover() && entry->getInteractiveURL().isLocalFile()
            && entry->getInteractiveURL().toLocalFile().startsWith(g_removalTree->tree.root + QStringLiteral("/Applications/")))
            return entry;
    }
    return nullptr;
}

/// A private runtime folder of its own, where the programs' message folders and sockets live.
class PrivateRuntime final
{
public:
    PrivateRuntime()
    {
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    ~PrivateRuntime()
    {
        if (m_saved.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_saved);
    }
    [[nodiscard]] QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

/// A fixture main bundle holding the stand-in monitor in "Contents/Library/LoginItems".
QString makeMonitorBundle(const QString &folder)
{
    const QString monitor = folder + QStringLiteral("/Purgo.app/Contents/Library/LoginItems/PurgoMonitor.app");
    writeFile(monitor + QStringLiteral("/Contents/Info.plist"),
              QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                             "<key>CFBundleIdentifier</key><string>%1</string>"
                             "<key>CFBundleExecutable</key><string>PurgoMonitor</string></dict></plist>")
                  .arg(WatcherSettings::GetInstance().getMonitorAppBundleID())
                  .toUtf8());
    const QString executable = monitor + QStringLiteral("/Contents/MacOS/PurgoMonitor");
    QDir().mkpath(QFileInfo(executable).path());
    EXPECT_TRUE(QFile::copy(QStringLiteral(PURGO_MONITOR_RECEIVER), executable));
    return executable;
}

TEST(ShellMessagesEndToEndTest, TheRunningMonitorHearsOfEveryTrashedFileAndOfTheEnd)
{
    // Tests that register the companions end their running copies: none may run beside this one.
    const test::ExclusiveTestLock companions(QStringLiteral("companions"));
    PrivateRuntime runtime;
    wireShell();
    // The stand-in is a copy of the monitor this program knows, registered as an installed copy
    // is (so it lives in the system root, away from the scanned folders); the process table shows
    // only what runs from the fixture, and nothing of it outlives the test.
    const QString scratch = g_removalTree->tree.root + QStringLiteral("/private/var/tmp");
    ASSERT_TRUE(QDir().mkpath(scratch));
    QTemporaryDir fixture(scratch + QStringLiteral("/monitor-XXXXXX"));
    ASSERT_TRUE(fixture.isValid());
    const QString out = fixture.filePath(QStringLiteral("commands.txt"));
    const QString executable = makeMonitorBundle(fixture.path());
    const QString registry = platform::LaunchServices::registryPath();
    const std::optional<QByteArray> savedRegistry =
        QFileInfo::exists(registry) ? std::optional<QByteArray>(readFile(registry)) : std::nullopt;
    ASSERT_TRUE(platform::LaunchServices::registerApplication(QDir::cleanPath(QFileInfo(executable).path() + QStringLiteral("/../.."))));
    platform::LaunchServices::invalidate();
    platform::ProcessTable::setExecutableScopeForTesting(fixture.path());
    const auto cleanUp = qScopeGuard([&] {
        EXPECT_TRUE(endProcessesRunningFrom(fixture.path())) << "a monitor outlived the test";
        platform::ProcessTable::setExecutableScopeForTesting({});
        if (savedRegistry)
            writeFile(registry, *savedRegistry);
        else
            QFile::remove(registry);
        platform::LaunchServices::invalidate();
    });
    // The monitor runs beside the test until the test stops it.
    platform::ProcessOptions running;
    running.cancel = std::make_shared<std::atomic_bool>(false);
    running.killGrace = std::chrono::milliseconds(0);
    const auto ended = std::make_shared<std::atomic_bool>(false);
    platform::ProcessRunner::runAsync(executable, {out}, running, nullptr, [ended](const platform::ProcessResult &) { *ended = true; });
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(out + QStringLiteral(".ready")); }, 10000)) << "the monitor did not listen";

    const AppsContainerPtr app = firstInstalledApplication();
    ASSERT_TRUE(app);
    const QString bundle = app->getInteractiveURL().toLocalFile();
    SelectedFilesInAppReviewDataManager source(ReviewRequest::buildFor(app, true));
    std::shared_ptr<RemoverDisplayInfo> model;
    ASSERT_TRUE(removeThrough(source, &model)) << "the removal did not end";
    ASSERT_TRUE(model->isLastTimeRemovedToTrash());

    // Each stage of the run sends its own commands, so a stage's "clear" may be read while a later
    // stage's commands still wait in the folder: the run is heard whole once the folder is empty too.
    const auto folder = platform::PrivateMessageFolder::folderFor(WatcherSettings::GetInstance().getMonitorAppBundleID());
    ASSERT_TRUE(folder);
    ASSERT_TRUE(spinUntil([&] { return QDir(*folder).entryList(QDir::Files).isEmpty() && readFile(out).endsWith("clear\n"); },
                          20000))
        << readFile(out).toStdString();
    const QStringList lines = QString::fromUtf8(readFile(out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList excluded;
    // Each stage of the run that moves files ends with a clear; the run's last command is one.
    for (const QString &line : lines) {
        if (line == QLatin1String("clear"))
            continue;
        ASSERT_TRUE(line.startsWith(QStringLiteral("exclude "))) << lines.join(QLatin1Char('\n')).toStdString();
        const QStringList paths = line.mid(8).split(QLatin1Char('|'));
        EXPECT_EQ(paths.size(), 1) << "one command per trashed file";
        excluded << paths;
    }
    EXPECT_TRUE(excluded.contains(bundle)) << excluded.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("clear"));
    *running.cancel = true;
    ASSERT_TRUE(spinUntil([&] { return ended->load(); }, 10000)) << "the monitor did not end";

    // With no monitor running, nothing is written. (A command sent as the monitor was ending may
    // still lie in the folder: only what the next removal adds counts.)
    const QStringList leftBehind = QDir(*folder).entryList(QDir::Files);
    const AppsContainerPtr next = firstInstalledApplication();
    ASSERT_TRUE(next);
    SelectedFilesInAppReviewDataManager nextSource(ReviewRequest::buildFor(next, true));
    ASSERT_TRUE(removeThrough(nextSource, &model));
    EXPECT_EQ(QDir(*folder).entryList(QDir::Files), leftBehind);
}

TEST(ShellMessagesEndToEndTest, AHelpersMessageIsReadFromItsFolderOnly)
{
    PrivateRuntime runtime;
    const QString offered = g_removalTree->tree.home + QStringLiteral("/Library/Caches/com.offered.app");
    writeFile(offered + QStringLiteral("/cache.db"), "cache");
    platform::ProcessOptions options;
    options.timeout = std::chrono::seconds(10);
    const platform::ProcessResult helper = platform::ProcessRunner::run(
        QStringLiteral(PURGO_MONITOR_RECEIVER), {QStringLiteral("--write-watcher-message"), offered, QStringLiteral("com.offered.app")}, options);
    ASSERT_TRUE(helper.succeeded()) << helper.standardError.toStdString();
    const QString written = QString::fromUtf8(helper.standardOutput).trimmed();
    ASSERT_TRUE(QFileInfo::exists(written));
    const QByteArray bytes = readFile(written);

    const QString downloaded = g_removalTree->tree.home + QStringLiteral("/Downloads/") + QFileInfo(written).fileName();
    writeFile(downloaded, bytes);
    WatcherMessage fromDownloads;
    EXPECT_FALSE(fromDownloads.loadFromPath(downloaded));
    EXPECT_TRUE(QFileInfo::exists(downloaded));

    WatcherMessage message;
    ASSERT_TRUE(message.loadFromPath(written));
    ASSERT_EQ(message.getPathsForRemove().size(), 1);
    EXPECT_EQ(message.getPathsForRemove().first()->path(), offered);
    EXPECT_FALSE(QFileInfo::exists(written));
}

} // namespace
} // namespace purgo::test
