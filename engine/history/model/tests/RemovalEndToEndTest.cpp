// One removal from start to end on a demo tree: the pipeline with the real file remover, log
// writer, Dock editor and preferences tool removes an application's bundle and service files and
// the folder they leave empty; the Trash, the Dock, the Dock backup and the logs show it.
#include "engine/history/log/HRAccessSaver.h"
#include "engine/history/log/LogDocuments.h"
#include "engine/history/log/QOLog.h"
#include "engine/history/log/QOLogAsync.h"
#include "engine/history/model/HRRemoveLogDecoder.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItem.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "engine/removal-dock/DockChanger.h"
#include "engine/removal-engine/AppRemoveItem.h"
#include "engine/removal-engine/MultiStepRemover.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/removal-tasks/CustomBashScript.h"
#include "engine/history/log/tests/LogTestSupport.h"
#include "platform/AdminRunner.h"
#include "platform/ScriptLauncher.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"
#include "engine/removal-tasks/IDataDecoder.h"
#include "tests/common/TestSupport.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QUrl>

#include <mutex>

#include <gtest/gtest.h>

using namespace purgo;
using namespace purgo::test;

namespace {

/// The running applications the test declares.
class FakeWorkspace final : public Workspace
{
public:
    // Returns a copy made under the lock, so a caller on another thread can walk the list while
    // the test replaces it.
    QList<RunningApplicationInfo> runningApplications() override
    {
        std::lock_guard guard(m_lock);
        return m_apps;
    }
    bool hasOnScreenWindow(qint32) override { return false; }
    void activateIgnoringOtherApps(qint32) override {}
    // Replaces the whole list; an empty one means that nothing runs any more.
    void setApps(const QList<RunningApplicationInfo> &apps)
    {
        std::lock_guard guard(m_lock);
        m_apps = apps;
    }

private:
    std::mutex m_lock;
    QList<RunningApplicationInfo> m_apps;
};

/// The launch script's stored form is ours to choose in tests: "PLAIN:" and the text.
class PlainDecoder final : public IDataDecoder
{
public:
    // Data without the prefix is refused with no value, so a script that was not stored in the
    // test's form is noticed and not run as text.
    std::optional<QByteArray> decompressData(const QByteArray &data) const override
    {
        if (!data.startsWith("PLAIN:"))
            return std::nullopt;
        // Skips the six characters of "PLAIN:", so "PLAIN:compiled launch script" becomes
        // "compiled launch script".
        return data.mid(6);
    }
};

/// Answers the close-applications alert with "Continue" after quitting the applications, as a
/// user would.
class QuittingWindow final : public AlertSheetHost
{
public:
    explicit QuittingWindow(std::shared_ptr<FakeWorkspace> workspace) : m_workspace(std::move(workspace)) {}
    // The applications are gone from the workspace before done is called, so whoever asks again
    // from inside the callback finds none running. The messages are kept so that a test can count
    // the alerts.
    void showSheetAlert(const SheetAlert &alert, std::function<void(int, bool)> done) override
    {
        shown.append(alert.messageText);
        m_workspace->setApps({});
        done(0, false);
    }
    QStringList shown;

private:
    std::shared_ptr<FakeWorkspace> m_workspace;
};

class RemovalEndToEndTest : public LogFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because home() and root() are used from here on.
        LogFixture::SetUp();
        // The scripts and the helper programs they call see the same tree.
        m_oldHome = qgetenv("HOME");
        // The old values are saved before they are overwritten, so that TearDown can put them back
        // for later tests in the same process.
        m_oldRoot = qgetenv("PURGO_ROOT");
        qputenv("HOME", QFile::encodeName(home()));
        // Child processes inherit the environment, which is how the helper programs come to work
        // on the test's tree and not on the real one.
        qputenv("PURGO_ROOT", QFile::encodeName(root()));
        const QString helpers = QStringLiteral(PURGO_MACOS_DIR);
        platform::ScriptLauncher::setAppleScriptStandInPath(helpers + "/purgo-osascript");
        platform::ScriptLauncher::setDefaultsStandInPath(helpers + "/purgo-defaults");
        platform::AdminRunner::setRunnerPath(helpers + "/purgo-root-runner");
        // The script is stored in the form PlainDecoder understands and lies in the bundle before
        // the bundle's path is announced.
        writeFile(bundlePath() + "/Contents/Resources/astask3.db", "PLAIN:compiled launch script");
        platform::Bundle::setMainBundlePath(bundlePath());
        AppleScriptsManager2::shared()->setDataDecoder(std::make_shared<PlainDecoder>());
        AppleScriptsManager2::shared()->setExecutor({});
        QDir().mkpath(home() + "/Library/Preferences");
        // The removal code takes its log writer and its Dock backup path from these hooks. The
        // real ones are put in, so the tests check files that were really written.
        RemovalServices::setLogWriterFactory([] { return std::make_shared<QOLogAsync>(); });
        RemovalServices::setDockBackupPathBuilder([] { return QOLog::shared()->buildDockBackupPlistFilePath(); });
        RemovalServices::setWorkspace(m_workspace);
        UnifiedFileRemover::setShared(UnifiedFileRemoverWorker::shared());
        // With no running Dock reported, the test is about the Dock's preferences file alone.
        DockChanger::setRunningDocksSource([] { return QList<RunningDock>{}; });
        DependencyModelServices::setSystemSkipListProvider([] { return std::shared_ptr<const SystemSkipList>(); });
        DependencyModelServices::setSizeCalculationStarter([] {});
        // The items ask the real Dock code whether an application has a tile, so the answer comes
        // from the demo tree's Dock file.
        DependencyModelServices::setDockTest([](const QString &app) { return DockChanger::isHasInDockApplicationWithPath(app); });

        demo::DemoOptions options;
        // Fixed values, so both tests ask for the same tree.
        options.userName = "ann";
        options.applications = 4;
        options.files = 80;
        options.seed = 7;
        QString error;
        m_tree = demo::writeDemoTree(root(), options, &error);
        // An empty root is the sign of failure; the reason is in the error text, which goes into
        // the test's message.
        ASSERT_FALSE(m_tree.root.isEmpty()) << error.toStdString();
    }
    void TearDown() override
    {
        // Work still waiting in the main queue runs first, while the hooks and the tree it may
        // rely on are in place.
        drainMainQueue();
        AppDependencyItemGenerator::GetInstance()->clearCache();
        // The hooks are process-wide, so they are cleared one by one; left set, they would carry
        // this fixture's lambdas into other tests.
        DependencyModelServices::setSystemSkipListProvider({});
        DependencyModelServices::setSizeCalculationStarter({});
        DependencyModelServices::setDockTest({});
        DockChanger::setRunningDocksSource({});
        RemovalServices::setLogWriterFactory({});
        RemovalServices::setDockBackupPathBuilder({});
        RemovalServices::setWorkspace(nullptr);
        UnifiedFileRemover::setShared(nullptr);
        qputenv("HOME", m_oldHome);
        // A null array means the variable did not exist, which differs from an empty value. In
        // that case it is removed again and not set to an empty text.
        if (m_oldRoot.isNull())
            qunsetenv("PURGO_ROOT");
        else
            qputenv("PURGO_ROOT", m_oldRoot);
        // The base goes last, the reverse of SetUp, because the steps above still belong to its
        // folders.
        LogFixture::TearDown();
    }

    QString dockFile() const { return home() + "/Library/Preferences/com.apple.dock.plist"; }

    /// An installed application of the tree with a folder of its own in Application Support
    /// that holds something.
    const demo::DemoApp *appWithSupportFolder(QString *folder) const
    {
        const QString support = home() + "/Library/Application Support/";
        for (const demo::DemoApp &app : m_tree.apps) {
            if (!app.installed)
                continue;
            for (const QString &file : app.serviceFiles) {
                // Only a folder directly in Application Support counts: ".../Application
                // Support/Foo" qualifies, ".../Application Support/Foo/cache" has a further slash
                // and does not.
                if (!file.startsWith(support) || file.mid(support.size()).contains('/') || !QFileInfo(file).isDir())
                    continue;
                // Hidden and system entries count as content. The folder must hold something,
                // because the removal has to be what empties it.
                if (QDir(file).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                    continue;
                *folder = file;
                // The pointer leads into m_tree.apps, so it is valid as long as the tree is not
                // written anew. If no application fits, the result is null and folder keeps its
                // old value.
                return &app;
            }
        }
        return nullptr;
    }

    /// The items of a removal of `app` as the review would hand them over: the bundle, what
    /// `folder` holds and the application's other service files as dependency items that
    /// belong to the application, and its Dock icon.
    std::shared_ptr<MultiStepRemoverData> removalOf(const demo::DemoApp &app, const QString &folder, QStringList *files)
    {
        // The owners go into a member and so live until the end of the test, beyond this method
        // and the removal that uses the items.
        auto owner = FakeEntry::make(app.bundleIdentifier);
        m_owners.append(owner);
        QList<UnifiedRemoveItemPtr> items{std::make_shared<AppRemoveItem>(app.appPath)};
        // What the folder holds goes item by item, so that the folder itself is left empty.
        QStringList paths;
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            paths.append(entry.filePath());
        for (const QString &file : app.serviceFiles) {
            // Left out are the folder itself, what was listed already, files that do not exist,
            // and files within the bundle, which leave together with it. The added slash keeps a
            // neighbour such as "X.app.old" from passing as part of "X.app".
            if (file != folder && !paths.contains(file) && QFileInfo::exists(file) && !file.startsWith(app.appPath + "/"))
                paths.append(file);
        }
        // Makes an item for a path and enters it with an owner in one step, so no item is handed
        // out without an application it belongs to.
        const auto dependency = [&](const QString &path, const std::shared_ptr<FakeEntry> &entry) {
            auto item = AppDependencyItemGenerator::GetInstance()->createWithDepItem(
                DepFileItem::make(FileItem::createTreeForPath(path, nullptr), 3));
            entry->getDependencies()->addDependencyItem(item);
            return item;
        };
        for (const QString &file : paths)
            items.append(dependency(file, owner));
        // The folder belongs to an application too (a list holds an item or what is inside it,
        // so the folder is another entry's here).
        auto folderOwner = FakeEntry::make(app.bundleIdentifier + ".support");
        m_owners.append(folderOwner);
        (void)dependency(folder, folderOwner);
        // Lets the main queue finish what creating and adding the items has put there, before the
        // removal starts to use them.
        drainMainQueue();
        *files = paths;
        // The bundle goes to the front of the list the tests check afterwards. The support folder
        // is not in that list, so the tests look at it separately.
        files->prepend(app.appPath);

        auto data = std::make_shared<MultiStepRemoverData>();
        data->unifiedRemoverItems = items;
        data->unifiedDockItems = QList<UnifiedRemoveDocIconItemPtr>{AppDependencyDocIconItem::make(app.appPath)};
        // The folder is passed here and not among the items: it is removed as a folder that became
        // empty, with a log of its own.
        data->emptyFoldersForRemove = QStringList{folder};
        return data;
    }

    bool run(const std::shared_ptr<MultiStepRemover> &remover, const std::shared_ptr<MultiStepRemoverData> &data)
    {
        bool done = false;
        remover->startUsing(data, [&] { done = true; });
        // The wait keeps the main queue running, which the steps and the callback may need;
        // blocking here could stop the removal itself.
        const bool finished = waitUntil([&] { return done; }, 60000);
        // The logs are written asynchronously, so the removal can be done before its log is on
        // disk. Without this wait the tests could read too few logs or half of one.
        EXPECT_TRUE(Log::waitForPendingWork(20000)) << "queued log work did not finish";
        QCoreApplication::processEvents();
        return finished;
    }

    QList<HRDecodedRemoveLog> logs() const
    {
        QList<HRDecodedRemoveLog> decoded;
        // The filter takes plain files ending in .log, which leaves out the DockBackups folder
        // beside them. Sorting by name makes the order repeatable.
        for (const QString &name : QDir(logFolder()).entryList({"*.log"}, QDir::Files, QDir::Name)) {
            auto log = HRDecodedRemoveLog::decode(readFile(logFolder() + "/" + name));
            EXPECT_TRUE(log.ok()) << name.toStdString();
            // An unreadable log is reported as a failure and then skipped, so the remaining ones
            // can still be checked.
            if (log)
                decoded.append(*log);
        }
        return decoded;
    }

    demo::DemoTree m_tree;
    QByteArray m_oldHome;
    QByteArray m_oldRoot;
    // Created with the fixture, because SetUp already hands it to the removal services.
    std::shared_ptr<FakeWorkspace> m_workspace = std::make_shared<FakeWorkspace>();
    QList<std::shared_ptr<FakeEntry>> m_owners;
};

TEST_F(RemovalEndToEndTest, AnApplicationLeavesItsPlacesTheDockAndTheLogsTellWhere)
{
    QString folder;
    const demo::DemoApp *app = appWithSupportFolder(&folder);
    ASSERT_TRUE(app) << "the demo tree has an application with its own support folder";
    // Read before the removal starts, as the Dock file and its backup are both compared with it
    // later.
    const QVariantMap dockBefore = *platform::PropertyList::readDictionaryFile(dockFile());
    // A precondition: were the application not in the Dock, the checks of its tile would prove
    // nothing.
    ASSERT_TRUE(DockChanger::isHasInDockApplicationWithPath(app->appPath));
    // Taken one level above the tree's content, so that a file the removal drops outside its
    // proper places is noticed at the end.
    const QStringList outsideBefore = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    QStringList files;
    auto data = removalOf(*app, folder, &files);
    auto window = std::make_shared<QuittingWindow>(m_workspace);
    data->windowForFinderAlert = window;
    RunningApplicationInfo running;
    running.pid = 777001;
    running.bundlePath = app->appPath;
    running.bundleIdentifier = app->bundleIdentifier;
    running.localizedName = app->name;
    running.executablePath = app->appPath + "/Contents/MacOS/" + app->executable;
    // The application counts as running when the removal begins, which brings up the alert. The
    // window then empties this list and lets the removal go on.
    m_workspace->setApps({running});
    const QString marker = home() + "/before-removal ran";
    // The path contains a space, hence the quotes within the script. printf adds no newline, so
    // the marker holds exactly "ok".
    data->compoundBashScriptBeforeRemove->append(
        std::make_shared<CustomBashScript>("printf ok > \"" + marker + "\"", false));

    auto remover = MultiStepRemover::make();
    // The context ends up in the logs; the one for the empty folder gets it with a suffix, as
    // "main_empty_folder".
    remover->setContext(QString("main"));
    ASSERT_TRUE(run(remover, data));

    // The close alert was answered, and the script before removal ran for real.
    EXPECT_EQ(window->shown.size(), 1);
    EXPECT_EQ(readFile(marker), "ok");
    // There are two things to check: the removal has produced its report, and the report names
    // nothing that stayed.
    ASSERT_TRUE(remover->notRemovedInfo().has_value());
    EXPECT_TRUE(remover->notRemovedInfo()->isEmpty());

    // Every file left its place; the folder it left empty went too.
    for (const QString &file : files)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));

    // Only the application's tile left the Dock.
    QVariantMap expectedDock = dockBefore;
    QVariantList persistent;
    for (const QVariant &tile : dockBefore.value("persistent-apps").toList()) {
        const auto tilePath = DockChanger::getDockAppPath(tile);
        // A tile without a readable path is kept, since it cannot be shown to belong to the
        // application.
        if (!tilePath || !DockChanger::isSamePath(*tilePath, app->appPath))
            persistent.append(tile);
    }
    // Makes sure that the filter dropped at least one tile; otherwise the comparison below would
    // also pass for a Dock nobody touched.
    ASSERT_LT(persistent.size(), dockBefore.value("persistent-apps").toList().size());
    expectedDock.insert("persistent-apps", persistent);
    QVariantList recent;
    for (const QVariant &tile : dockBefore.value("recent-apps").toList()) {
        const auto tilePath = DockChanger::getDockAppPath(tile);
        if (!tilePath || !DockChanger::isSamePath(*tilePath, app->appPath))
            recent.append(tile);
    }
    const QVariantMap dockAfter = *platform::PropertyList::readDictionaryFile(dockFile());
    EXPECT_EQ(dockAfter.value("persistent-apps"), expectedDock.value("persistent-apps"));
    // The other sections and settings must come through the rewriting of the file unchanged.
    EXPECT_EQ(dockAfter.value("persistent-others"), dockBefore.value("persistent-others"));
    EXPECT_EQ(dockAfter.value("tilesize"), dockBefore.value("tilesize"));

    // The Dock backup lies in the logs' folder and holds the Dock as it was.
    const std::optional<QString> backup = remover->dockItemsRemover()->backupFilePath();
    ASSERT_TRUE(backup.has_value());
    EXPECT_TRUE(backup->startsWith(logFolder() + "/DockBackups/"));
    // The backup equals the Dock from before the removal, so it was made before the tile was taken
    // out.
    EXPECT_EQ(*platform::PropertyList::readDictionaryFile(*backup), dockBefore);

    // The logs: the removal's with every file at its Trash path and the Dock state; the empty
    // folder's under the context and "_empty_folder".
    const QList<HRDecodedRemoveLog> decoded = logs();
    ASSERT_EQ(decoded.size(), 2);
    // Collects the moves of both logs in one map, so the checks do not depend on which log comes
    // first.
    QHash<QString, QString> trashByOriginal;
    QStringList dockStates;
    for (const HRDecodedRemoveLog &log : decoded) {
        for (const HRChange &change : log.changes) {
            for (const HRRemovedFileItem &moved : change.movedToTrash)
                trashByOriginal.insert(moved.originalPath, moved.pathInTrash);
        }
        // A log need not have custom changes, as the one for the empty folder may not; an empty
        // list stands in for the missing one.
        for (const HRCustomChange &custom : log.customChanges.value_or(QList<HRCustomChange>{})) {
            if (custom.type == "dockState")
                dockStates.append(custom.path.value_or(QString()));
        }
    }
    for (const QString &file : files) {
        ASSERT_TRUE(trashByOriginal.contains(file)) << file.toStdString();
        EXPECT_TRUE(trashByOriginal.value(file).startsWith(home() + "/.Trash/")) << file.toStdString();
        // The Trash path in the log has to lead to something real, since a later restore relies on
        // it. The name in the Trash may differ from the original one.
        EXPECT_TRUE(QFileInfo::exists(trashByOriginal.value(file))) << file.toStdString();
    }
    ASSERT_TRUE(trashByOriginal.contains(folder));
    EXPECT_TRUE(QFileInfo(trashByOriginal.value(folder)).isDir());
    // Exactly one Dock state is expected over both logs, and it names the same backup file the
    // remover reports.
    EXPECT_EQ(dockStates, QStringList{*backup});
    bool emptyFolderContext = false;
    for (const QString &name : QDir(logFolder()).entryList({"*.log"}, QDir::Files)) {
        // The raw text is needed because the context is searched for as written. The decoded form
        // serves to find out which log has moved the folder.
        const QByteArray text = readFile(logFolder() + "/" + name);
        const auto log = HRDecodedRemoveLog::decode(text);
        if (!log)
            continue;
        for (const HRChange &change : log->changes) {
            for (const HRRemovedFileItem &moved : change.movedToTrash) {
                if (moved.originalPath == folder)
                    emptyFolderContext = text.contains("main_empty_folder");
            }
        }
    }
    EXPECT_TRUE(emptyFolderContext);

    // Nothing beside the tree changed.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), outsideBefore);
}

TEST_F(RemovalEndToEndTest, APermanentRemovalLogsRemovedEntries)
{
    QString folder;
    const demo::DemoApp *app = appWithSupportFolder(&folder);
    ASSERT_TRUE(app);
    QStringList files;
    auto data = removalOf(*app, folder, &files);
    // The only difference from the first test's file handling: files are deleted and not moved to
    // the Trash. No application is declared as running, so no window for the alert is needed.
    data->unifiedRemoverUsePermanentRemoveForFiles = true;
    auto remover = MultiStepRemover::make();
    remover->setContext(QString("main"));
    ASSERT_TRUE(run(remover, data));
    for (const QString &file : files)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));

    QStringList texts;
    for (const QString &name : QDir(logFolder()).entryList({"*.log"}, QDir::Files))
        texts.append(QString::fromUtf8(readFile(logFolder() + "/" + name)));
    ASSERT_FALSE(texts.isEmpty());
    // JSON allows a slash to be written as "\/". Undoing that lets the path below be found
    // whichever way the writer chose.
    const QString all = texts.join('\n').replace(QStringLiteral("\\/"), QStringLiteral("/"));
    EXPECT_TRUE(all.contains("\"removed\""));
    // The quotes are part of the search, so it is the JSON key that is looked for and not the same
    // words inside a path.
    EXPECT_FALSE(all.contains("\"moved to trash\""));
    EXPECT_TRUE(all.contains(app->appPath));
}

} // namespace
