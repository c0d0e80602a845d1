// The helper's start-up inside the test's application object, on a demo tree with a copy of the
// built main application and one application whose update feed is served on 127.0.0.1, with a
// stand-in for the main application that takes the message files.
//
// The wiring, each hook by its effect. Then end to end, as the program runs it, in test mode on a
// manual clock: the delayed scans fill the window; the badge counts the new startup programs
// and the update; the status item opens the window; "Uninstall" hands an application over; a
// switch runs the launchd stand-in.
//
// The tree is made once per process: the standard paths are fixed at their first use.
#include "programs/helper/app/HelperProgram.h"

#include "screens/helper/blocks/HelperControls.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/ui-kit/controls/Switch.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "programs/helper/app/tests/HelperTreeSupport.h"

#include "engine/shell-core/WatcherMessage.h"
#include "engine/shell-core/tests/MainProgramStandIn.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/extensions/startup/EnableItemManagerImp.h"
#include "engine/history/restore/HRCustomActionPerformers.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/files/FileLayerServices.h"
#include "toolkit/cocoa/Appearance.h"
#include "platform/desktop/ApplicationActivation.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/updates-discovery/UpdateReader.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "screens/helper/blocks/HelperDefaultBlockVC.h"
#include "engine/helper/model/HelperKnowledgeBase.h"
#include "engine/helper/startup/HelperStartupItemsScanner.h"
#include "screens/helper/ui/HelperApplicationsBlocks.h"
#include "screens/helper/ui/HelperStartupBlock.h"
#include "screens/helper/ui/HelperUpdaterBlock.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/LaunchServices.h"
#include "platform/LaunchdJobs.h"
#include "platform/PropertyList.h"
#include "platform/ScriptLauncher.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/DocumentOpenServer.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "tests/common/TestServer.h"
#include "tests/common/TestSupport.h"
#include "tools/demo-root/DemoTree.h"
#include "engine/updates-core/AppStoreApiRequestsLimit.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::helper::test {
namespace {

const QByteArray kAppcast = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Feedy</title>
    <item>
      <title>Feedy 2.0</title>
      <sparkle:version>200</sparkle:version>
      <sparkle:shortVersionString>2.0</sparkle:shortVersionString>
      <description>Faster.</description>
      <enclosure url="http://127.0.0.1:1/Feedy-2.0.zip" length="1024" type="application/octet-stream"/>
    </item>
  </channel>
</rss>
)";

/// The demo tree of this process, with the main application, the helper and the served feed.
struct SharedTree
{
    QTemporaryDir dir;
    demo::DemoTree tree;
    QString main, helperBundle, feedy;
    purgo::test::FileServer server;
    QString error;
};

SharedTree &sharedTree()
{
    static SharedTree *shared = [] {
        auto *made = new SharedTree;
        made->tree = demo::writeDemoTree(made->dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 10, 200, 11},
                                         &made->error);
        if (made->tree.root.isEmpty())
            return made;
        made->main = made->tree.root + QStringLiteral("/Applications/Purgo.app");
        if (!copyMainApplication(QStringLiteral(PURGO_CONTENTS_DIR), made->main,
                                 {"/Info.plist", "/Resources", "/MacOS/purgo-launchctl", "/MacOS/purgo-osascript",
                                  "/MacOS/purgo-defaults", "/Library/LoginItems/PurgoHelper.app"})) {
            made->error = QStringLiteral("cannot copy the main application");
            made->tree.root.clear();
            return made;
        }
        made->helperBundle = made->main + QStringLiteral("/Contents/Library/LoginItems/PurgoHelper.app");
        // The one application with an update, its feed on the local server.
        made->server.put(QStringLiteral("/feedy/appcast.xml"), kAppcast, 200, "application/rss+xml");
        made->feedy = made->tree.root + QStringLiteral("/Applications/Feedy.app");
        QDir().mkpath(made->feedy + QStringLiteral("/Contents/MacOS"));
        const bool written =
            platform::PropertyList::writeFile(made->feedy + QStringLiteral("/Contents/Info.plist"),
                                              QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.feedy")},
                                                          {QStringLiteral("CFBundleName"), QStringLiteral("Feedy")},
                                                          {QStringLiteral("CFBundleExecutable"), QStringLiteral("Feedy")},
                                                          {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                                          {QStringLiteral("CFBundleVersion"), QStringLiteral("100")},
                                                          {QStringLiteral("SUFeedURL"), made->server.url(QStringLiteral("/feedy/appcast.xml"))}},
                                              platform::PropertyList::Format::Xml)
                .ok();
        if (!written) {
            made->error = QStringLiteral("cannot write the feed's application");
            made->tree.root.clear();
        }
        return made;
    }();
    return *shared;
}

class HelperWindowEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SharedTree &shared = sharedTree();
        ASSERT_FALSE(shared.tree.root.isEmpty()) << shared.error.toStdString();
        ASSERT_TRUE(m_dir.isValid());
        m_tree = shared.tree;
        m_main = shared.main;
        m_helperBundle = shared.helperBundle;
        m_feedy = shared.feedy;

        m_runtime = m_dir.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(m_runtime));
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_saved = {{"XDG_RUNTIME_DIR", qgetenv("XDG_RUNTIME_DIR")}, {"PURGO_ROOT", qgetenv("PURGO_ROOT")}, {"HOME", qgetenv("HOME")}};
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
        // The launchd stand-in runs with the tree as its system.
        qputenv("PURGO_ROOT", QFile::encodeName(m_tree.root));
        qputenv("HOME", QFile::encodeName(m_tree.home));
        platform::SystemRoot::set(m_tree.root, m_tree.home);
        platform::Bundle::setMainBundlePath(m_helperBundle);
        platform::LaunchServices::invalidate();
        HelperKnowledgeBase::setShared(nullptr);

        // No host but the local server.
        const platform::UserDefaultsPtr standard = platform::UserDefaults::standard();
        const auto hosts = VendorEndpoints::builtInDefaults();
        for (auto it = hosts.cbegin(); it != hosts.cend(); ++it)
            if (it.value().startsWith(QLatin1String("https://")))
                standard->set(it.key(), sharedTree().server.origin());
        standard->set(AppStoreLookupEndpoint::AddressKey, QStringLiteral("https://127.0.0.1:9"));
        // A helper that ran before with none of these programs: every one the scan finds is new.
        standard->set(HelperStartupItemsInfo::trackerPrefix + NewItemsCountInfo::cachedStateSuffix,
                      QByteArrayLiteral("[\"/nothing\"]"));

        HelperSettings::shared().setWorkInTestMode(true);
        m_clock = std::make_shared<platform::ManualClock>(QDateTime::currentDateTimeUtc());
        platform::Clock::setDefaultClock(m_clock);

        const QString failure = m_mainProgram.listen();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    void TearDown() override
    {
        // As the program ends: the model's scans stop before the helper goes.
        if (m_helper)
            m_helper->delegate->applicationWillTerminate();
        m_helper.reset();
        m_mainProgram.stop();
        if (m_clock)
            m_clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        HelperKnowledgeBase::setShared(nullptr);
        platform::Bundle::setMainBundlePath({});
        platform::SystemRoot::reset();
        platform::LaunchServices::invalidate();
        for (const auto &[name, value] : m_saved) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    /// Runs the events, moving the clock on in steps of `stepMs`, until `done` or the patience ends.
    bool waitFor(const std::function<bool()> &done, qint64 stepMs = 200, int patienceMs = 120000)
    {
        QDeadlineTimer deadline(patienceMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(20);
            m_clock->advance(stepMs);
        }
        return true;
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    /// `waitMs`: how long the blocks may animate first.
    static QImage grab(QWidget *window, const QString &name, int waitMs = 260)
    {
        window->adjustSize();
        if (waitMs > 0)
            QTest::qWait(waitMs);
        const QImage image = window->grab().toImage();
        const QString folder = purgo::test::binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QStringLiteral("/helper-e2e-") + name + QStringLiteral(".png")));
        return image;
    }
    QStringList received() const { return m_mainProgram.received(); }
    template<typename Presenter>
    std::shared_ptr<Presenter> block(HelperFeature feature) const
    {
        return std::dynamic_pointer_cast<Presenter>(m_helper->delegate->helperFeaturesManager()->featuresBlocks().at(feature));
    }

    QTemporaryDir m_dir;
    demo::DemoTree m_tree;
    QString m_main, m_helperBundle, m_runtime, m_feedy;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
    std::shared_ptr<platform::ManualClock> m_clock;
    purgo::test::MainProgramStandIn m_mainProgram;
    std::unique_ptr<RunningHelper> m_helper;
};

TEST_F(HelperWindowEndToEndTest, EachHookOfTheWiringTakesEffect)
{
    wireHelper();

    // The file layer asks the application directory test.
    const QString plainFolder = m_tree.root + QStringLiteral("/Applications/Not An App");
    ASSERT_TRUE(QDir().mkpath(plainFolder));
    EXPECT_EQ(FileLayerServices::isApplicationAtPath(m_main), ApplicationDirectoryUtils::isApplicationAtPath(m_main));
    EXPECT_TRUE(FileLayerServices::isApplicationAtPath(m_main));
    EXPECT_FALSE(FileLayerServices::isApplicationAtPath(plainFolder));

    // The main application's rule file, found through the registry, names the system's bundles.
    EXPECT_TRUE(BundleExcludeList::GetInstance().isSystemBundleID(QStringLiteral("com.apple.finder")));
    EXPECT_FALSE(BundleExcludeList::GetInstance().isSystemBundleID(QStringLiteral("com.example.editor")));

    // Every source type has its reader.
    for (int type = 1; type <= 7; ++type)
        EXPECT_NE(UpdateReaderMakers::installed().find(type), nullptr) << type;

    // Switching startup programs goes through the extensions' manager and the login-item remover.
    EXPECT_NE(std::dynamic_pointer_cast<extensions::EnableItemManagerImp>(EnableItemManager::sharedManager()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<UnifiedLoginItemRemoverWorker>(UnifiedLoginItemRemover::GetInstance()), nullptr);
    EXPECT_EQ(QFileInfo(platform::ScriptLauncher::launchctlToolPath()).canonicalFilePath(),
              QFileInfo(m_main + QStringLiteral("/Contents/MacOS/purgo-launchctl")).canonicalFilePath())
        << "the launchd stand-in beside the enclosing main program";

    EXPECT_TRUE(platform::ApplicationActivation::isInstalled());

    // The appearance stored in the shared suite reaches the palette.
    AppAppearanceManager &appearance = AppAppearanceManager::shared();
    appearance.setUserDefaults(UserDefaultsSettings::appGroupDefaults());
    appearance.setAppearanceType(AppAppearanceType::dark);
    EXPECT_EQ(AppAppearance::effective(), Appearance::Dark);
    appearance.setAppearanceType(AppAppearanceType::light);
    EXPECT_EQ(AppAppearance::effective(), Appearance::Light);
    appearance.setAppearanceType(AppAppearanceType::automatic);
    appearance.setUserDefaults(nullptr);
}

TEST_F(HelperWindowEndToEndTest, TheHelperScansShowsHandsOverAndSwitches)
{
    wireHelper();
    StatusWindowItem *item = nullptr;
    HelperDelegateEnvironment env;
    env.watchBundle = false;
    env.makeStatusItem = [&item] {
        auto made = std::make_unique<StatusWindowItem>();
        made->show();
        item = made.get();
        return std::unique_ptr<StatusItem>(std::move(made));
    };
    auto server = listenAsHelper();
    ASSERT_TRUE(server);
    m_helper = startHelper(std::move(server), env);
    ASSERT_TRUE(m_helper);
    ASSERT_NE(item, nullptr);
    AppDelegate &delegate = *m_helper->delegate;
    HelperWC *wc = delegate.helperPresenter()->helperWC();

    // Right after the set-up: no window, the plain icon and tool tip.
    settle();
    EXPECT_FALSE(wc->window()->isVisible());
    EXPECT_EQ(item->toolTip(), QStringLiteral("Purgo Helper"));
    EXPECT_EQ(item->image(), namedImage(QStringLiteral("helper_status_icon")));

    // The delayed scans, 5 s apart in test mode: startup programs first, shown while scanning.
    const auto &scanners = delegate.appModel()->scanners();
    const auto startupInfo = std::dynamic_pointer_cast<HelperStartupItemsInfo>(scanners.at(HelperFeature::startupPrograms)->info());
    const auto updatesInfo = std::dynamic_pointer_cast<HelperUpdaterInfo>(scanners.at(HelperFeature::update)->info());
    const auto appsInfo = std::dynamic_pointer_cast<HelperApplicationsInfo>(scanners.at(HelperFeature::unusedApps)->info());
    ASSERT_TRUE(startupInfo && updatesInfo && appsInfo);
    const auto updates = block<HelperUpdaterBlockPresenter>(HelperFeature::update);
    ASSERT_TRUE(waitFor([&] { return !startupInfo->controllers().empty() && startupInfo->scanningState() == ScanningState::none; }, 100));
    // The updates check waits for the Homebrew data on the clock: the block shows it scans.
    ASSERT_TRUE(waitFor([&] { return updatesInfo->scanningState() == ScanningState::scanning; }, 100));
    settle();
    EXPECT_TRUE(updates->vc()->isScanning());
    EXPECT_TRUE(updates->vc()->progressIndicator()->isVisibleTo(updates->vc()->rootView()));
    EXPECT_FALSE(updates->vc()->featureInfoLabel()->isVisibleTo(updates->vc()->rootView()));
    grab(wc->window(), QStringLiteral("scanning"), 0);
    ASSERT_TRUE(waitFor([&] {
        return !updatesInfo->updateItems().empty() && updatesInfo->scanningState() == ScanningState::none
               && appsInfo->totalInfo().count > 0 && appsInfo->scanningState() == ScanningState::none;
    }));
    settle();

    // The header, the three blocks.
    const auto header = delegate.helperFeaturesManager()->headerPresenter();
    EXPECT_TRUE(header->vc()->infoLabel()->stringValue().startsWith(QStringLiteral("Installed: ")))
        << header->vc()->infoLabel()->stringValue().toStdString();
    const auto startup = block<HelperStartupItemsBlockPresenter>(HelperFeature::startupPrograms);
    EXPECT_TRUE(startup->vc()->featureInfoLabel()->stringValue().endsWith(QStringLiteral("Active")))
        << startup->vc()->featureInfoLabel()->stringValue().toStdString();
    const qint64 newStartup = qint64(startupInfo->controllers().size());
    EXPECT_EQ(startup->vc()->newCount(), newStartup) << "every program is new to this helper";
    ASSERT_EQ(updatesInfo->updateItems().size(), 1u);
    EXPECT_EQ(updatesInfo->updateItems().front()->originalItem()->path(), m_feedy);
    EXPECT_EQ(updatesInfo->updateItems().front()->originalItem()->updateVersion(), QStringLiteral("2.0"));
    const auto unused = block<HelperUnusedAppsBlockPresenter>(HelperFeature::unusedApps);
    ASSERT_FALSE(appsInfo->unusedInfo().items.empty()) << "the demo's last uses spread over a year";
    EXPECT_EQ(unused->listConfigurator()->numberOfItems(), qsizetype(appsInfo->unusedInfo().items.size()));

    // The badge: the new startup programs. The feed's update is offered over plain http (the
    // local server's), so it is listed but cannot be installed and is announced as nothing new.
    ASSERT_TRUE(updatesInfo->updateItems().front()->originalItem()->installRefusal());
    EXPECT_FALSE(updatesInfo->updateItems().front()->isNew());
    // Nor is it counted or offered here: the main program's Updates screen lists it with why.
    EXPECT_FALSE(updates->vc()->actionButtonShown()) << "no Update All for an update this Mac cannot install";
    EXPECT_EQ(updates->vc()->featureInfoLabel()->stringValue(), QStringLiteral("No Apps"));
    EXPECT_EQ(item->toolTip(), QStringLiteral("Purgo Helper\nNew startup apps: %1").arg(newStartup));
    EXPECT_EQ(item->image(), delegate.statusImage(newStartup));

    // The status item opens the window under it.
    QTest::mousePress(item->window()->windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    ASSERT_TRUE(wc->window()->isVisible());
    EXPECT_GT(wc->window()->frameGeometry().top(), item->window()->frameGeometry().bottom());
    grab(wc->window(), QStringLiteral("filled"));
    EXPECT_EQ(item->toolTip(), QStringLiteral("Purgo Helper")) << "nothing is new for the badge while the window shows";

    // "Uninstall" on an unused row: one message file, the application first, no updates.
    unused->setExpanded(true, false);
    settle();
    grab(wc->window(), QStringLiteral("unused-expanded"));
    QTableView *table = unused->vc()->tableView();
    auto *row = qobject_cast<CellViewWithActionButton *>(table->indexWidget(table->model()->index(0, 0)));
    ASSERT_NE(row, nullptr);
    const QString uninstalled = appsInfo->unusedInfo().items.front()->path();
    row->actionButton()->performActionIfPossible();
    ASSERT_TRUE(waitFor([&] { return !received().isEmpty(); }, 20, 30000));
    ASSERT_EQ(received().size(), 1);
    const QString file = received().constFirst();
    EXPECT_TRUE(file.endsWith(QStringLiteral(".trfortd")));
    const QByteArray text = purgo::test::readFile(file);
    const qsizetype lineEnd = text.indexOf('\n');
    ASSERT_GT(lineEnd, 0);
    const QJsonObject message = QJsonDocument::fromJson(text.mid(lineEnd + 1)).object();
    ASSERT_TRUE(message.contains(QStringLiteral("updaterItems")));
    EXPECT_TRUE(message.value(QStringLiteral("updaterItems")).toArray().isEmpty());
    const QJsonArray items = message.value(QStringLiteral("items")).toArray();
    ASSERT_FALSE(items.isEmpty());
    WatcherMessage read;
    ASSERT_TRUE(read.loadFromPath(file));
    ASSERT_FALSE(read.getPathsForRemove().isEmpty());
    EXPECT_EQ(read.getPathsForRemove().constFirst()->path(), uninstalled);
    EXPECT_TRUE(read.getItemsToUpdate().isEmpty());

    // A switch runs the launchd stand-in: a launch agent of the demo goes off.
    const auto &controllers = startupInfo->controllers();
    const auto agent = std::find_if(controllers.begin(), controllers.end(), [](const HelperStartupItemControllerPtr &c) {
        return c->kind() == extensions::StartupItemsExtGroupItemKind::launchAgent && c->enabled();
    });
    ASSERT_NE(agent, controllers.end()) << "the demo has a running launch agent";
    const HelperStartupItemControllerPtr switched = *agent;
    startup->setExpanded(true, false);
    settle();
    // Every change of the info makes the rows anew: the row is looked up at each step.
    const auto switchRow = [&]() -> StartupProgramCellView * {
        QTableView *table = startup->vc()->tableView();
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            auto *cell = qobject_cast<StartupProgramCellView *>(table->indexWidget(table->model()->index(r, 0)));
            if (cell && cell->item() == switched)
                return cell;
        }
        return nullptr;
    };
    ASSERT_NE(switchRow(), nullptr);
    const QVariantList before = platform::LaunchdJobs::jobDictionaries(platform::LaunchdJobs::Domain::user);
    switchRow()->onStateChanged();
    ASSERT_TRUE(waitFor([&] { return !switched->isLoading(); }, 20, 30000));
    settle();
    EXPECT_FALSE(switched->enabled());
    ASSERT_NE(switchRow(), nullptr);
    EXPECT_FALSE(switchRow()->switcher()->isOn());
    const QVariantList after = platform::LaunchdJobs::jobDictionaries(platform::LaunchdJobs::Domain::user);
    EXPECT_LT(after.size(), before.size()) << "the job was unloaded in the stand-in's store";
    grab(wc->window(), QStringLiteral("startup-switched"));
}

} // namespace
} // namespace purgo::helper::test
