// The automatic selection as the program wires it, on a demo tree: an installer image in
// Downloads names an application, and after a scan of the wired shared list manager the main
// window is asked to show it, once; nothing is marked for removal. An image that names an
// application no longer installed selects its leftover.
#include "engine/main-window-core/AutoSelectByDmgInterfaceInteractor.h"
#include "programs/purgo/wiring/ScanWiring.h"
#include "programs/purgo/wiring/tests/RecordedSelectionWindow.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/AutoSelectByDmgManager.h"
#include "engine/apps-list/ContentTracking.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "platform/tests/EventLoopWait.h"
#include "engine/removal-review/TrashManager.h"
#include "tests/common/TestSupport.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace purgo::test {
namespace {

constexpr qint64 kScanPatienceMs = 5 * 60 * 1000;

class AutoSelectionEndToEndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        QString error;
        s_tree = new demo::DemoTree(
            demo::writeDemoTree(s_dir->filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 12, 300, 1}, &error));
        ASSERT_FALSE(s_tree->root.isEmpty()) << error.toStdString();
        qputenv("HOME", QFile::encodeName(s_tree->home));
        platform::SystemRoot::set(s_tree->root, s_tree->home);
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
    }

    void TearDown() override
    {
        AutoSelectByDmgInterfaceInteractor::setSharedMainWindowSide(nullptr);
        QCoreApplication::processEvents();
    }

    /// A start of the program: the wiring (no network; the selection configuration is the
    /// test's), the main window's side, the look into Downloads after the update step, and the
    /// first scan. What the main window was asked.
    static QStringList startAndScan(const QString &config)
    {
        AppsListManager::setShared(nullptr);
        ContentTrackerManager::setShared(nullptr);
        ScanWiringOptions wiring;
        wiring.adjustEnvironment = [](AppsListManager::Environment &environment) {
            environment.checkKnowledgeBaseForUpdates = [] {};
            environment.requestPromotionAutoShow = [] {};
            environment.preloadKBAppsInfo = [] {};
        };
        const QString configPath = s_dir->filePath(QStringLiteral("displayinfo.config"));
        writeFile(configPath, config.toUtf8());
        wiring.adjustAutoSelection = [configPath](AutoSelectByDmgManager::Settings &settings) {
            settings.configSources.remoteUrl = [] { return std::optional<QUrl>(); };
            settings.configSources.resourcePath = [configPath] { return configPath; };
        };
        wireScan(wiring);
        const auto window = std::make_shared<RecordedSelectionWindow>();
        AutoSelectByDmgInterfaceInteractor::setSharedMainWindowSide(window);

        AutoSelectByDmgManager::shared()->scanDownloads();
        const auto manager = AppsListManager::sharedManager();
        bool finished = false;
        const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::ScanFinishedNotificationName(), QVariant(), [&finished](const platform::Notification &) { finished = true; });
        manager->rescan();
        EXPECT_TRUE(spinUntil([&] { return finished && !manager->isScanning(); }, kScanPatienceMs)) << "the scan did not finish";
        // The selection may wait for its configuration: give it its turn.
        const auto selection = AutoSelectByDmgManager::shared();
        EXPECT_TRUE(spinUntil([&] { return !selection->currentDmgFileName() && !selection->performer(); }, 20000));
        spinUntil([] { return false; }, 200);
        return window->log;
    }

    static void download(const QString &appName)
    {
        writeFile(s_tree->home + QStringLiteral("/Downloads/purgo-rudivavevor_") + appName + QStringLiteral("_.dmg"), "image");
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a later image is a newer one
    }

    /// No entry of any list has a file in the remove list, and the review has nothing.
    static void expectNothingMarkedForRemoval()
    {
        const auto manager = AppsListManager::sharedManager();
        for (const AppsListPtr &list : manager->getAllLists()) {
            list->iterateAllItemsWithAction([](const AppsContainerPtr &item) {
                if (const auto files = item->dependenciesContainer())
                    EXPECT_FALSE(files->hasAnySelected()) << item->displayName().toStdString();
            });
        }
        EXPECT_EQ(TrashManager::sharedInstance()->countOfSelectedItems(), 0);
    }

    static QTemporaryDir *s_dir;
    static demo::DemoTree *s_tree;
};

QTemporaryDir *AutoSelectionEndToEndTest::s_dir = nullptr;
demo::DemoTree *AutoSelectionEndToEndTest::s_tree = nullptr;

TEST_F(AutoSelectionEndToEndTest, AnInstallerImageSelectsItsApplicationOnceAndALeftoverWhenItIsGone)
{
    const auto installed = std::find_if(s_tree->apps.cbegin(), s_tree->apps.cend(), [](const demo::DemoApp &app) {
        return app.installed && app.suite.isEmpty() && app.knowledgeBaseGroup.isEmpty();
    });
    ASSERT_NE(installed, s_tree->apps.cend());
    download(installed->name);

    // The first start selects the named application on the applications screen.
    const QString noEntries = QStringLiteral(R"({"config":{}})");
    EXPECT_EQ(startAndScan(noEntries),
              (QStringList{QStringLiteral("show 0"), QStringLiteral("select bi:") + installed->bundleIdentifier.toLower()}));
    expectNothingMarkedForRemoval();

    // The next start finds the same image remembered and selects nothing.
    EXPECT_EQ(startAndScan(noEntries), QStringList());

    // An image of an application that is gone: its files are listed as a leftover of its maker's
    // identifier, which the configuration names for the leftovers screen.
    const auto manager = AppsListManager::sharedManager();
    QStringList listed;
    manager->getLeftovers()->iterateAllItemsWithAction([&listed](const AppsContainerPtr &item) {
        listed.append(item->domainIdentifier()->uniqueIdentifier());
    });
    const demo::DemoApp *gone = nullptr;
    QString leftover;
    for (const demo::DemoApp &app : s_tree->apps) {
        for (const QString &identifier : std::as_const(listed)) {
            const QString bundleId = identifier.mid(3);
            if (!app.installed && (app.bundleIdentifier.toLower() == bundleId || app.bundleIdentifier.toLower().startsWith(bundleId + u'.'))) {
                gone = &app;
                leftover = bundleId;
            }
        }
    }
    ASSERT_NE(gone, nullptr) << "no leftover of a removed application: " << listed.join(u' ').toStdString();
    download(gone->name);
    const QString config = QStringLiteral(R"({"config":{"%1":{"r":{"b":["%2"]}}}})").arg(gone->name.toLower(), leftover);
    EXPECT_EQ(startAndScan(config), (QStringList{QStringLiteral("show 1"), QStringLiteral("select bi:") + leftover}));
    expectNothingMarkedForRemoval();
}

} // namespace
} // namespace purgo::test
