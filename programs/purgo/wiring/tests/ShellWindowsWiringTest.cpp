// The recommendations and the shell's windows as the program wires them: a removal's request
// proposes at once, the list's remains screen reaches the manager, the bottom bar's own check
// waits two minutes and what it is told opens the offer window above it, and the main window's
// page for an unreadable Home folder is the access page. Pictures go to build/artefacts.
#include "programs/purgo/wiring/RecommendationsWiring.h"
#include "programs/purgo/wiring/ShellWindowsWiring.h"

#include "screens/details-review/ReviewPanelServices.h"
#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "screens/main-window-list/AppsListInterfaces.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/BottomBarVC.h"
#include "screens/main-window/WindowController.h"
#include "engine/shell-core/RecommendationsManager.h"
#include "screens/shell-ui/WatcherOfferWC.h"
#include "screens/shell-windows/AccessUserFolderVC.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ShellDefaults.h"
#include "tests/common/TestSupport.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

/// A listener that records what it was told.
class RecordingBar final : public QObject, public RecommendationListenerProtocol
{
public:
    // Keeps the types in order of arrival and drops the map, so a list of {0} means exactly one
    // proposal, of type 0.
    void showAlertButtonForRecommendationType(int type, const QVariantMap &) override { told.append(type); }
    QList<int> told;
};

// Gives the tests a private root, home folder and defaults suite, plus a manager with fixed
// answers, and wires the program's hooks on top. The manager, hooks and factories are
// process-wide, so teardown clears them again for the next test.
class ShellWindowsWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The root is redirected before the manager is made and the wiring runs, so that paths
        // resolved from then on lie in the temporary folder, with Users/ann as home.
        platform::SystemRoot::set(m_dir.path(), m_dir.filePath(QStringLiteral("Users/ann")));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("Users/ann/Library/Preferences"))));
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.Purgo-Tri.windows"));
        // Fixed answers: the monitor is inactive, and there are neither trashed applications nor
        // leftovers. Under these the tests below expect type 0.
        RecommendationsManager::Environment env;
        env.monitorTrashFolderIsActive = [] { return false; };
        env.appItemsFullyInTrash = [] { return QList<AppsContainerPtr>(); };
        env.leftovers = [] { return QList<AppsContainerPtr>(); };
        // Installed before the wiring, and new for each test, so no manager state such as the
        // leftovers tab flag carries over.
        RecommendationsManager::setShared(std::make_shared<RecommendationsManager>(env));
        wireRecommendations();
        wireShellWindows();
    }
    // Runs before m_dir is destroyed, so the root no longer points into the temporary folder when
    // that is deleted.
    void TearDown() override
    {
        RecommendationsManager::setShared(nullptr);
        ReviewPanelServices::shared().reset();
        AppsListHooks::shared() = {};
        BottomBarRecommendationHooks::shared() = {};
        ScreenControllerFactory::shared().reset();
        platform::UserDefaults::setStandardSuiteName({});
        platform::Bundle::setMainBundlePath({});
        platform::SystemRoot::reset();
    }

    // Lies beside the test binary rather than in m_dir, so the pictures remain after the run.
    // mkpath also succeeds when the folder already exists.
    static QString artefacts()
    {
        const QString folder = binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        return folder;
    }

    QTemporaryDir m_dir;
};

TEST_F(ShellWindowsWiringTest, ARemovalProposesAtOnceAndTheRemainsScreenReachesTheManager)
{
    const auto &manager = RecommendationsManager::sharedManager();
    RecordingBar bar;
    // The bar's own check the first time only records the time.
    BottomBarRecommendationHooks::shared().tryToShowRecommendation(&bar);
    EXPECT_TRUE(bar.told.isEmpty());
    // After a removal the review panel asks again: the wait is over at once.
    ReviewPanelServices::shared().tryToShowRecommendationWithListener(&bar);
    // The same listener was passed to both calls and was still empty after the first, so the
    // single 0 comes from this request.
    EXPECT_EQ(bar.told, QList<int>{0});

    // Both values are sent, since a hook that passed on a constant would satisfy one of the two
    // checks.
    AppsListHooks::shared().setLeftoversTabActive(true);
    EXPECT_TRUE(manager->leftoversTabActive());
    AppsListHooks::shared().setLeftoversTabActive(false);
    EXPECT_FALSE(manager->leftoversTabActive());
}

TEST_F(ShellWindowsWiringTest, TheBottomBarPresentsWhatItIsToldInTheOfferWindow)
{
    auto bar = BottomBarVC::make();
    auto *window = new QWidget;
    window->setGeometry(200, 300, 720, 200);
    bar->view()->setParent(window);
    // The bar fills the lower edge of the window: 136 + 64 = 200, the window's height.
    bar->view()->setGeometry(0, 136, 720, 64);
    window->show();
    QCoreApplication::processEvents();

    // Collects only the names of activateWatcher notifications, so the later comparison with a
    // one-element list also catches a second post.
    QStringList posted;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        WatcherOfferWC::activateWatcher(), {}, [&](const platform::Notification &n) { posted.append(n.name); });
    bar->tryToShowRecommendationsAfterSomeDelay();
    QCoreApplication::processEvents();
    WatcherOfferWC *offer = WatcherOfferWC::sharedController();
    EXPECT_FALSE(offer->isVisible()) << "the first check only records";
    // After a removal: at once, in the top-right corner of the bar's screen.
    ReviewPanelServices::shared().tryToShowRecommendationWithListener(bar.get());
    // No events are processed between the request and this check, so the offer has to be shown
    // within the call itself.
    ASSERT_TRUE(offer->isVisible());
    EXPECT_EQ(bar->recommendationType(), 0);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected corner comes from the same offerOrigin function, with no value for its last
    // argument. This checks that the window was put where the function says, not the function's
    // arithmetic.
    EXPECT_EQ(offer->offerWindow()->geometry().topLeft(),
              WatcherOfferWC::offerOrigin(offer->offerWindow()->size(), screen, std::nullopt));
    // The first 24 characters end inside a word; the rest of the title isn't compared.
    EXPECT_EQ(offer->titleLabel()->stringValue().left(24), QStringLiteral("When you move any applic"));
    EXPECT_FALSE(ShellDefaults::showMonitorTrashFolderAlertButton());
    // The opacity is set only after the fade has ended, because a fade still running could
    // overwrite the 1.0 before the picture is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offer->fade(); }, 3000));
    offer->offerWindow()->setWindowOpacity(1.0);
    EXPECT_TRUE(offer->offerWindow()->grab().save(artefacts() + QStringLiteral("/bottom-bar-offer.png")));

    offer->yesButtonPressed();
    EXPECT_EQ(posted, QStringList{WatcherOfferWC::activateWatcher()});
    // The notification is checked directly after the press, but the window may take a while to
    // disappear, hence the wait of up to three seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offer->offerWindow()->isVisible(); }, 3000));
    delete window;
}

TEST_F(ShellWindowsWiringTest, TheApplicationsScreenShowsTheAccessPageWhileTheHomeFolderIsUnreadable)
{
    // The cast gives null for a pane of any other class, so this proves which page the factory was
    // wired to make.
    EXPECT_NE(std::dynamic_pointer_cast<AccessUserFolderVC>(ScreenControllerFactory::shared().accessUserFolderPane()), nullptr);

    // The hook reads this variable by reference, which lets the test change the answer later. It
    // must therefore outlive the screen.
    bool readable = false;
    ApplicationsVC::Hooks hooks;
    hooks.startScan = [] {};
    hooks.rescanForced = [] {};
    hooks.isUserFolderAccessible = [&readable] { return readable; };
    auto screen = ApplicationsVC::make(hooks);
    auto controller = std::make_unique<main_window::WindowController>(screen);
    // Empty actions stand in for quitting and rescanning, so nothing the window does can end the
    // test process or start a scan.
    controller->terminate = [] {};
    controller->rescan = [] {};
    controller->window()->resize(1152, 712);
    controller->window()->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(screen->isAccessUserFolderViewVisible());
    // Searching by object name below the window shows that the page was really inserted there,
    // which the screen's own flag alone would not prove.
    QWidget *page = controller->window()->findChild<QWidget *>(QStringLiteral("AccessUserFolderVC"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 3000));
    EXPECT_TRUE(controller->window()->grab().save(artefacts() + QStringLiteral("/main-window-access-user-folder.png")));

    readable = true;
    // The answer changes before the post, because the screen asks the hook again in response to
    // the notification. In the other order it would still read false.
    platform::NotificationCenter::defaultCenter().post(AppNotification::DiskAccessChangedNotificationName());
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isAccessUserFolderViewVisible());
    // The controller was built around the screen and is released first. The last round of events
    // then runs while readable is still in scope.
    controller.reset();
    screen.reset();
    QCoreApplication::processEvents();
}

} // namespace
} // namespace purgo::test
