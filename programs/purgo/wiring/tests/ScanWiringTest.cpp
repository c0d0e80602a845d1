// The scan's start-up wiring on a small tree of its own: the shared applications list manager
// scans with the shared separation engine and the shared knowledge base (the rule file of a
// main bundle the tests write), the skip list reaches the engine, and the support report reads
// the sources the wiring set.
#include "programs/purgo/wiring/ScanWiring.h"

#include "engine/details-core/KBAppsInfoManager.h"
#include "engine/main-window-core/AutoSelectByDmgInterfaceInteractor.h"
#include "programs/purgo/wiring/tests/RecordedSelectionWindow.h"
#include "engine/apps-list/AutoSelectByDmgManager.h"
#include "engine/apps-list/ContentTracking.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/history/log/QOLog.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/kb/domains/SkipListItem.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/kb/store/DataDecompressor.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/leftovers-engine/SubdomainsSearcher.h"
#include "engine/files/FileLayerServices.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/leftovers-separation/SupportReport.h"
#include "engine/leftovers-separation/SupportReportSources.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/preferences/ShellDefaults.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace purgo::test {
namespace {

// Caches and preferences are walked; one identifier is a system domain.
constexpr char kWiringRules[] = R"(<?xml version="1.0"?>
<base>
  <rules>
    <rule path="~/Library/Caches" deep="1"><f deep="1" group="caches" goDeeper="no"/></rule>
    <rule path="~/Library/Preferences" deep="1"><f deep="1" type="file" nameSuffix=".plist" group="preferences"/></rule>
  </rules>
  <domains>
    <d v="com.acme.kernelpanel" system="y">
      <g v="system"><f>~/Library/Preferences/com.acme.kernelpanel.plist</f></g>
    </d>
  </domains>
</base>)";

void writeWiringBundle(const QString &path, const QString &bundleId)
{
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/MacOS")));
    const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), bundleId},
                           {QStringLiteral("CFBundleName"), QFileInfo(path).completeBaseName()},
                           {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")}};
    ASSERT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                  platform::PropertyList::Format::Xml)
                    .ok());
}

/// One tree per process (the standard paths are fixed at first use): the program's bundle with
/// the rule file beside the root, two applications in /Applications (one of them the system's
/// by the rules), the files of one of them and the remains of a removed tool in the home
/// Library, and an application outside the searched folders for the user to pick.
class WiringTreeEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.filePath(QStringLiteral("root"));
        home = root + QStringLiteral("/Users/tester");
        const QString bundle = m_dir.filePath(QStringLiteral("bundle/Purgo.app"));
        writeWiringBundle(bundle, QStringLiteral("com.quillory.Purgo-Tri"));
        const std::optional<QByteArray> rules = DataCompressor::compressData(kWiringRules);
        ASSERT_TRUE(rules.has_value());
        writeFile(bundle + QStringLiteral("/Contents/Resources/auth.cer"), *rules);
        const std::optional<QByteArray> appsInfo =
            DataCompressor::compressData(R"([{"bundleId":"com.acme.editor","description":"An editor."}])");
        ASSERT_TRUE(appsInfo.has_value());
        writeFile(bundle + QStringLiteral("/Contents/Resources/apps_info.cer"), *appsInfo);

        for (const char *folder : {"/Applications", "/Library/Application Support", "/Library/Caches", "/Library/Preferences"})
            ASSERT_TRUE(QDir().mkpath(root + QLatin1String(folder)));
        for (const char *folder : {"/Desktop", "/Downloads", "/.Trash", "/Library/Application Support"})
            ASSERT_TRUE(QDir().mkpath(home + QLatin1String(folder)));
        editor = root + QStringLiteral("/Applications/Editor.app");
        writeWiringBundle(editor, QStringLiteral("com.acme.editor"));
        kernelPanel = root + QStringLiteral("/Applications/Kernel Panel.app");
        writeWiringBundle(kernelPanel, QStringLiteral("com.acme.kernelpanel"));
        picked = home + QStringLiteral("/Downloads/Picked.app");
        writeWiringBundle(picked, QStringLiteral("com.other.picked"));

        editorCache = home + QStringLiteral("/Library/Caches/com.acme.editor");
        writeFile(editorCache + QStringLiteral("/cache.db"), "x");
        editorPreferences = home + QStringLiteral("/Library/Preferences/com.acme.editor.plist");
        writeFile(editorPreferences, "x");
        writeFile(home + QStringLiteral("/Library/Preferences/com.acme.kernelpanel.plist"), "x");
        remainsCache = home + QStringLiteral("/Library/Caches/com.gone.tool");
        writeFile(remainsCache + QStringLiteral("/cache.db"), "x");
        remainsPreferences = home + QStringLiteral("/Library/Preferences/com.gone.tool.plist");
        writeFile(remainsPreferences, "x");

        platform::SystemRoot::set(root, home);
        platform::Bundle::setMainBundlePath(bundle);
    }

    QString root;
    QString home;
    QString editor;
    QString kernelPanel;
    QString picked;
    QString editorCache;
    QString editorPreferences;
    QString remainsCache;
    QString remainsPreferences;

private:
    QTemporaryDir m_dir;
};

WiringTreeEnvironment *const g_tree =
    static_cast<WiringTreeEnvironment *>(::testing::AddGlobalTestEnvironment(new WiringTreeEnvironment));

/// Runs the event loop until `done`, for at most `timeoutMs`.
bool waitUntil(const std::function<bool()> &done, qint64 timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QStringList pathsOf(const AppsContainerPtr &entry)
{
    QStringList paths;
    if (!entry || !entry->getDependencies())
        return paths;
    entry->getDependencies()->iterateAllDependencyItemsWithBlock([&paths](const AppDependencyItemPtr &item) {
        if (item)
            paths.append(item->getPath());
    });
    return paths;
}

/// Every top-level entry of a list.
QList<AppsContainerPtr> entriesOf(const AppsListPtr &list)
{
    return list->getAppsWithSort(-1);
}

class ScanWiringTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        AppsListManager::setShared(nullptr);
        AppsListManager::setSharedEnvironment({});
        DependenciesTreeSeparator::setShared(nullptr);
        BundleExcludeList::setSharedSource(nullptr);
        FileLayerServices::setSystemBundleTest({});
        SkipListManager::shared()->setDropUserSelectedApp({});
        SupportReportSources::setShared({});
        KBAppsInfoManager::setShared(nullptr);
        ContentTrackerManager::setShared(nullptr);
        AutoSelectByDmgManager::setShared(nullptr);
        AutoSelectByDmgInterfaceInteractor::setSharedMainWindowSide(nullptr);
        QCoreApplication::processEvents();
    }

    /// The program's wiring, without the knowledge base's network update.
    static void wire()
    {
        ScanWiringOptions options;
        options.adjustEnvironment = [](AppsListManager::Environment &environment) {
            environment.checkKnowledgeBaseForUpdates = [] {};
        };
        wireScan(options);
    }

    /// A full scan of the shared manager, waited for.
    static std::shared_ptr<AppsListManager> scanShared()
    {
        const auto manager = AppsListManager::sharedManager();
        bool finished = false;
        const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::ScanFinishedNotificationName(), QVariant(), [&finished](const platform::Notification &) { finished = true; });
        manager->rescan();
        EXPECT_TRUE(waitUntil([&] { return finished && !manager->isScanning(); }, 120000)) << "the scan did not finish";
        return manager;
    }
};

TEST_F(ScanWiringTest, TheSharedManagerScansWithTheSharedEngineAndKnowledgeBase)
{
    wire();
    const auto manager = scanShared();
    ASSERT_EQ(manager, AppsListManager::sharedManager());

    const AppsContainerPtr editor = manager->getList()->getAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.editor")));
    ASSERT_NE(editor, nullptr);
    const QStringList editorPaths = pathsOf(editor);
    EXPECT_TRUE(editorPaths.contains(g_tree->editor)) << editorPaths.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(editorPaths.contains(g_tree->editorCache));
    EXPECT_TRUE(editorPaths.contains(g_tree->editorPreferences));

    // The system's application is not offered.
    for (const AppsContainerPtr &entry : entriesOf(manager->getList())) {
        EXPECT_FALSE(pathsOf(entry).contains(g_tree->kernelPanel)) << entry->displayName().toStdString();
    }

    // The removed tool's remains are one leftover, and no application holds them.
    int holders = 0;
    for (const AppsContainerPtr &entry : entriesOf(manager->getLeftovers())) {
        const QStringList paths = pathsOf(entry);
        if (paths.contains(g_tree->remainsCache)) {
            ++holders;
            EXPECT_TRUE(paths.contains(g_tree->remainsPreferences)) << paths.join(QLatin1Char('\n')).toStdString();
        }
    }
    EXPECT_EQ(holders, 1);
    for (const AppsContainerPtr &entry : entriesOf(manager->getList()))
        EXPECT_FALSE(pathsOf(entry).contains(g_tree->remainsCache)) << entry->displayName().toStdString();

    // The scan ran on the shared engine, which is usable and knows what it separated.
    const auto engine = DependenciesTreeSeparator::currentInstance();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->isCanBeUsed());
    EXPECT_NE(engine->getTreeForDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.editor"))), nullptr);
}

TEST_F(ScanWiringTest, ARescanPreloadsTheAppsInfoTableOnce)
{
    KBAppsInfoManager::setShared(nullptr);
    wire();
    const auto manager = scanShared();
    const auto appsInfo = KBAppsInfoManager::shared();
    ASSERT_TRUE(waitUntil([&] { return appsInfo->isLoaded(); }, 10000));
    EXPECT_EQ(appsInfo->descriptionForBundleId(QStringLiteral("com.acme.editor")), QStringLiteral("An editor."));
    scanShared();
    QCoreApplication::processEvents();
    EXPECT_EQ(appsInfo->loadCount(), 1);
    // No on-device model here: no summaries are offered.
    EXPECT_FALSE(manager->environment().isAISummarySupported());
}

TEST_F(ScanWiringTest, ABatchOfFoundApplicationsWithNestedBundlesIsReadSideBySide)
{
    // Enough applications for the engine to read a batch of bundles on several threads at once
    // (under the scan's watchdog, against the knowledge base's skip list), some with bundles
    // inside them. Also run under ThreadSanitizer.
    QStringList identifiers;
    for (int i = 0; i < 10; ++i) {
        const QString identifier = QStringLiteral("com.batch.app%1").arg(i);
        const QString app = g_tree->root + QStringLiteral("/Applications/Batch %1.app").arg(i);
        writeWiringBundle(app, identifier);
        identifiers.append(identifier);
        if (i % 3 == 0) {
            writeWiringBundle(app + QStringLiteral("/Contents/Library/LoginItems/Agent %1.app").arg(i), identifier + QStringLiteral(".agent"));
            writeWiringBundle(app + QStringLiteral("/Contents/Helpers/Helper %1.app").arg(i), identifier + QStringLiteral(".helper"));
        }
    }
    wire();
    const auto manager = scanShared();
    for (const QString &identifier : std::as_const(identifiers)) {
        SCOPED_TRACE(identifier.toStdString());
        const AppsContainerPtr entry = manager->getList()->getAppWithIdentifier(DomainBundleIdentifier::make(identifier));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(pathsOf(entry).contains(g_tree->root + QStringLiteral("/Applications/Batch %1.app").arg(identifier.mid(13))));
    }
    const auto engine = DependenciesTreeSeparator::currentInstance();
    ASSERT_NE(engine, nullptr);
    EXPECT_GE(engine->allSeparatedBundles().size(), std::size_t(identifiers.size()));
    // The bundles inside reached the engine's tree too.
    for (const char *inner : {"com.batch.app0.agent", "com.batch.app3.helper", "com.batch.app9.agent"})
        EXPECT_NE(engine->getTreeForDomainIdentifier(DomainBundleIdentifier::make(QString::fromLatin1(inner))), nullptr) << inner;
    for (int i = 0; i < 10; ++i) {
        const QString app = g_tree->root + QStringLiteral("/Applications/Batch %1.app").arg(i);
        QDir(app).removeRecursively();
    }
}

/// The applications the shared nested-application index holds.
QSet<QString> indexedHosts()
{
    QSet<QString> hosts;
    SubdomainsSearcher::shared()->iterateAllSubdomains([&hosts](const QString &app, const QSet<QString> &) { hosts.insert(app); });
    return hosts;
}

TEST_F(ScanWiringTest, ARescanForgetsTheNestedApplicationsOfARemovedApplication)
{
    const QString host = g_tree->root + QStringLiteral("/Applications/Nest Host.app");
    writeWiringBundle(host, QStringLiteral("com.nest.host"));
    writeWiringBundle(host + QStringLiteral("/Contents/Library/LoginItems/Nest Agent.app"), QStringLiteral("com.nest.host.agent"));
    wire();
    static_cast<void>(scanShared());
    ASSERT_TRUE(indexedHosts().contains(QStringLiteral("com.nest.host"))) << "the scan read no nested applications";

    ASSERT_TRUE(QDir(host).removeRecursively());
    static_cast<void>(scanShared());
    EXPECT_FALSE(indexedHosts().contains(QStringLiteral("com.nest.host"))) << "the index still holds a removed application";
    EXPECT_TRUE(indexedHosts().contains(QStringLiteral("com.acme.editor"))) << "the rescan read the applications still there anew";
}

TEST_F(ScanWiringTest, TheKnowledgeBaseDecidesWhichBundlesAreTheSystems)
{
    struct Row
    {
        const char *identifier;
        QString path;
        bool system;
    };
    const Row rows[] = {
        {"com.acme.kernelpanel", g_tree->kernelPanel, true},
        {"com.ACME.KernelPanel", g_tree->kernelPanel, true},
        {"com.acme.editor", g_tree->editor, false},
        {"com.acme", g_tree->root + QStringLiteral("/Applications/Acme.app"), false},
    };
    // Until the wiring, no bundle is the system's by its identifier.
    for (const Row &row : rows) {
        EXPECT_FALSE(BundleExcludeList::GetInstance().isSystemBundleID(QString::fromLatin1(row.identifier))) << row.identifier;
        EXPECT_FALSE(FileLayerServices::isSystemBundle(QString::fromLatin1(row.identifier), row.path)) << row.identifier;
    }
    wire();
    for (const Row &row : rows) {
        const QString identifier = QString::fromLatin1(row.identifier);
        EXPECT_EQ(BundleExcludeList::GetInstance().isSystemBundleID(identifier), row.system) << row.identifier;
        EXPECT_EQ(BundleExcludeList::GetInstance().isActuallySystemDomainIdentifier(DomainBundleIdentifier::make(identifier.toLower())),
                  row.system)
            << row.identifier;
        // The file layer's items ask the same list.
        EXPECT_EQ(FileLayerServices::isSystemBundle(identifier, row.path), row.system) << row.identifier;
    }
}

TEST_F(ScanWiringTest, AnApplicationAddedToTheSkipListIsNoLongerPickedByTheUser)
{
    wire();
    const auto manager = scanShared();
    bool refound = false;
    bool succeeded = false;
    manager->refindDependenciesIncludingApps({g_tree->picked}, [&](bool ok) {
        refound = true;
        succeeded = ok;
    });
    ASSERT_TRUE(waitUntil([&] { return refound && !manager->isScanning(); }, 120000));
    EXPECT_TRUE(succeeded);
    const auto engine = DependenciesTreeSeparator::currentInstance();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->isUserSelectedPath(g_tree->picked));
    EXPECT_NE(manager->getList()->getAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.other.picked"))), nullptr);

    SkipListManager::shared()->addSkipListItems({SkipListItem::make(g_tree->picked, true, false)});
    EXPECT_FALSE(engine->isUserSelectedPath(g_tree->picked));
    SkipListManager::shared()->remove(g_tree->picked);
}

/// Answers the next save panel: `accept` picks `name` in the panel's folder, else cancels.
/// Returns the name the panel proposed through `proposed`.
void answerNextSavePanel(bool accept, const QString &name, QString *proposed)
{
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, accept, name, proposed] {
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!panel)
            return;
        timer->stop();
        timer->deleteLater();
        const QStringList selected = panel->selectedFiles();
        *proposed = selected.isEmpty() ? QString() : selected.constFirst();
        // QFileDialog keeps its override of accept() protected; QDialog's is public.
        QDialog *const dialog = panel;
        if (accept) {
            panel->selectFile(name);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    timer->start();
}

TEST_F(ScanWiringTest, TheSupportReportReadsTheSourcesTheWiringSet)
{
    struct Row
    {
        bool monitorTrash, unsafeMode, anonymousData, removePermanently, confirmation, remindUnused;
    };
    // Each setting differs from its neighbours and between the rows, so a value read from the
    // wrong setting shows.
    const Row rows[] = {{true, false, true, false, true, false}, {false, true, false, true, false, true}};
    const platform::UserDefaultsPtr standard = platform::UserDefaults::standard();
    wire();
    const QString logs = QOLog::shared()->logFolderPath().value_or(QString());
    ASSERT_TRUE(logs.startsWith(g_tree->home + QLatin1Char('/'))) << logs.toStdString();
    writeFile(logs + QStringLiteral("/2026-01-02 removal.log"), "removed");

    int index = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(index);
        standard->set(QStringLiteral("KEY_monitorTrashFolder"), row.monitorTrash);
        UserDefaultsSettings::setUnsafeUninstallMode(row.unsafeMode);
        AnalyticsDefaults().setSendAnonymousData(row.anonymousData);
        // Cached settings: written through their accessors, as the preference panes do.
        ShellDefaults::setRemoveFilesPermanently(row.removePermanently);
        ShellDefaults::setShowSuccessfulRemoveWindow(row.confirmation);
        PreferencesModel::shared()->showAdviceToClean()->setValue(row.remindUnused);

        const QString folder = g_tree->root + QStringLiteral("/reports/%1").arg(index++);
        SupportReport().saveUnarchivedReportToPath(folder);
        const QString preferences = QString::fromUtf8(readFile(folder + QStringLiteral("/Preferences.txt")));
        const auto mark = [](bool on) { return on ? QStringLiteral(" [✓]\n") : QStringLiteral(" [x]\n"); };
        for (const auto &[title, on] : {std::pair{"Check removed applications for a complete cleanup", row.monitorTrash},
                                        std::pair{"Display System Applications", row.unsafeMode},
                                        std::pair{"Send anonymous usage data", row.anonymousData},
                                        std::pair{"Remove files permanently", row.removePermanently},
                                        std::pair{"Show the confirmation window after successful removal or update process", row.confirmation},
                                        std::pair{"Remind me to clean up unused apps", row.remindUnused}}) {
            EXPECT_TRUE(preferences.contains(QString::fromUtf8(title) + mark(on))) << title << "\n" << preferences.toStdString();
        }
        // The removal log's folder is copied; no updates manager gives logs yet.
        EXPECT_EQ(readFile(folder + QStringLiteral("/Removed/2026-01-02 removal.log")), QByteArray("removed"));
        const QDir updated(folder + QStringLiteral("/Updated"));
        EXPECT_TRUE(updated.exists() && updated.isEmpty());
    }

    // The save panel proposes the report's name in the home folder and answers the chosen path,
    // or none when cancelled.
    const SupportReportSources sources = SupportReportSources::shared();
    QString proposed;
    answerNextSavePanel(true, QStringLiteral("Chosen Report"), &proposed);
    EXPECT_EQ(sources.chooseReportPath(QStringLiteral("Proposed Report")), std::optional<QString>(g_tree->home + QStringLiteral("/Chosen Report")));
    EXPECT_EQ(proposed, g_tree->home + QStringLiteral("/Proposed Report"));
    answerNextSavePanel(false, QString(), &proposed);
    EXPECT_EQ(sources.chooseReportPath(QStringLiteral("Proposed Report")), std::nullopt);
}

} // namespace
} // namespace purgo::test

namespace purgo::test {
namespace {

TEST_F(ScanWiringTest, AScanResetsAndUpdatesTheTrackersAndAsksTheSelectionOnce)
{
    wire();
    const auto window = std::make_shared<RecordedSelectionWindow>();
    AutoSelectByDmgInterfaceInteractor::setSharedMainWindowSide(window);
    // A suite program asked for the editor before the scan.
    AutoSelectByDmgManager::shared()->selectItemWithPath(g_tree->editor);
    ASSERT_TRUE(waitUntil([] { return AutoSelectByDmgManager::shared()->config()->isLoaded(); }, 20000));

    const auto tracker = ContentTrackerManager::sharedInstance()->remainsContentTracker();
    const auto remains = std::dynamic_pointer_cast<ItemsContentTrackingBehaviour>(tracker->trackingBehaviour());
    ASSERT_NE(remains, nullptr);
    EXPECT_FALSE(remains->currentContent().has_value());
    const auto manager = scanShared();
    ASSERT_TRUE(waitUntil([&] { return window->log.size() >= 2; }, 20000));
    QCoreApplication::processEvents();

    // The trackers collected the leftovers list of this scan; on a first start all of it is new.
    ASSERT_TRUE(remains->currentContent().has_value());
    EXPECT_EQ(remains->currentContent()->size(), manager->getLeftovers()->countOfApps());
    EXPECT_TRUE(remains->isAllItemsNewest());
    EXPECT_TRUE(tracker->contentData()->isLoaded());
    // The selection ran once, on the applications screen.
    EXPECT_EQ(window->log, (QStringList{QStringLiteral("show 0"), QStringLiteral("select bi:com.acme.editor")}));
    EXPECT_FALSE(AutoSelectByDmgManager::shared()->currentDmgFileName().has_value());

    // The next scan resets the new items and asks again, with nothing pending.
    scanShared();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->log.size(), 2);
}

} // namespace
} // namespace purgo::test
