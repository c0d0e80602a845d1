/*
 * Checks how AppsBottomBarState works out the bar's title, enabled state and analytics identifier,
 * and how it turns uninstall requests into calls on the screen. The fixture adds two entries, each
 * with one selectable file, and makes a third the application to uninstall, so a test can vary
 * screen, expert mode, scanning, selection and size state independently. The state reaches its
 * screen through a weak pointer, and a recording double takes the calls. The trash manager and the
 * user defaults are process-wide, so the fixture clears both around the tests.
 */
#include "engine/main-window-core/AppsBottomBarState.h"

#include "engine/main-window-core/tests/ListTestEntries.h"
#include "engine/apps-list/AppsListManager.h"
#include "platform/UserDefaults.h"
#include "engine/removal-review/TrashManager.h"
#include "engine/removal-review/tests/ReviewTestSupport.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

/// The screen side: which screen is shown, and the uninstall requests it received.
class RecordingScreen final : public AppsListScreen
{
public:
    bool applications = false;
    bool leftovers = false;
    QStringList calls;

    bool isApplicationsOnScreen() const override { return applications; }
    bool isLeftoversOnScreen() const override { return leftovers; }
    void performQuickUninstall(const AppsContainerPtr &item) override
    {
        calls.append(QStringLiteral("uninstall ") + item->getBundleID());
    }
    // Keeps only the file name, because the full path depends on the test's folder; a call for
    // Apps/Tool.app reads "delete Tool.app of com.example.tool".
    void deleteBinary(const QString &path, const AppsContainerPtr &item) override
    {
        calls.append(QStringLiteral("delete %1 of %2").arg(QFileInfo(path).fileName(), item->getBundleID()));
    }
};

class AppsBottomBarStateTest : public ReviewFixture
{
protected:
    void SetUp() override
    {
        ReviewFixture::SetUp();
        // Clears the process-wide manager first, so a choice made by another test cannot carry
        // over into the one used below.
        TrashManager::setShared(nullptr);
        prefs = file(QStringLiteral("Prefs/tool.plist"));
        remains = file(QStringLiteral("Support/gone"));
        tool = addApp(QStringLiteral("com.example.tool"), {{prefs, kPreferences}});
        gone = addApp(QStringLiteral("com.example.gone"), {{remains, kSupport}}, true);
        chosen = ListTestEntry::named(QStringLiteral("Chosen"));
        TrashManager::sharedInstance()->setApplicationToUninstall(chosen);
    }
    void TearDown() override
    {
        TrashManager::setShared(nullptr);
        // Writes an empty value over the expert mode key, so the mode a test switched on does not
        // reach the next one.
        platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), QVariant());
        ReviewFixture::TearDown();
    }

    void setExpertMode(bool on) { platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), on); }

    QString prefs, remains;
    AppsContainerPtr tool, gone;
    // Owns the application to uninstall. The trash manager does not keep it alive, so resetting
    // this pointer withdraws the choice.
    std::shared_ptr<ListTestEntry> chosen;
    // Must stay declared before the state, whose initialiser uses it, and must be held here
    // because the state does not own its screen.
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
    AppsBottomBarState state{screen};
};

// Each row sets every input, so the rows do not depend on their order. On the applications screen
// without expert mode the known sizes decide and the file selections do not: the second row has
// both files selected and is still disabled. In expert mode a selected application file decides,
// on the remains screen a selected remains file does, and scanning disables the action in each row
// that has it.
TEST_F(AppsBottomBarStateTest, AnswersPerScreenModeScanAndSelection)
{
    enum Screen { applications, leftovers, other };
    struct Row
    {
        const char *what;
        Screen screen;
        bool expert;
        bool scanning;
        bool appsSelected;
        bool remainsSelected;
        // Describes the chosen application, not the selected files.
        bool sizeKnown;
        const char *title;
        bool enabled;
    };
    const Row rows[] = {
        {"one application, sizes known", applications, false, false, false, false, true, "Uninstall", true},
        {"one application, sizes still calculated", applications, false, false, true, true, false, "Uninstall", false},
        {"one application, scanning", applications, false, true, false, false, true, "Uninstall", false},
        {"expert, a file selected", applications, true, false, true, false, false, "Remove", true},
        {"expert, only remains selected", applications, true, false, false, true, true, "Remove", false},
        {"expert, scanning", applications, true, true, true, false, true, "Remove", false},
        {"remains selected", leftovers, false, false, false, true, false, "Remove", true},
        {"remains, only the application ready", leftovers, false, false, true, false, true, "Remove", false},
        {"remains selected, expert", leftovers, true, false, false, true, false, "Remove", true},
        {"remains selected, scanning", leftovers, false, true, false, true, true, "Remove", false},
        {"other screen, sizes known", other, false, false, false, false, true, "Remove", true},
        {"other screen, expert, a file selected", other, true, false, true, false, false, "Remove", true},
        {"other screen, expert, nothing selected", other, true, false, false, false, true, "Remove", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The names on the right are the enumerators, not the screen's fields of the same name; a
        // row with `other` leaves both flags false.
        screen->applications = row.screen == applications;
        screen->leftovers = row.screen == leftovers;
        setExpertMode(row.expert);
        m_manager->setIsScanningActive(row.scanning);
        dependency(prefs)->setSelection(row.appsSelected);
        dependency(remains)->setSelection(row.remainsSelected);
        // Work queued on the main queue by the changes above has to run before the answers are
        // read.
        drainMainQueue();
        TrashManager::sharedInstance()->markAsChanged();
        chosen->container->sizeCalculated = row.sizeKnown;

        EXPECT_EQ(state.actionTitle(), QString::fromUtf8(row.title));
        EXPECT_EQ(state.isActionEnabled(), row.enabled);
        EXPECT_EQ(state.selectedFilesInfoIsVisible(), !row.scanning);
        // The identifier follows the title: 1 with "Uninstall", 0 with "Remove".
        EXPECT_EQ(state.bottomBarBottomAnalyticsIdentifier(), QString::fromUtf8(row.title) == QStringLiteral("Uninstall") ? 1 : 0);
        EXPECT_EQ(state.scanProgressItem(), nullptr);
        EXPECT_EQ(state.warningText(), std::nullopt);
    }
    m_manager->setIsScanningActive(false);
    EXPECT_EQ(AppsBottomBarState::possibleActionTitles(), (QSet<QString>{QStringLiteral("Remove"), QStringLiteral("Uninstall")}));
}

TEST_F(AppsBottomBarStateTest, OneApplicationWaitsForItsSizesAndNeedsOne)
{
    screen->applications = true;
    setExpertMode(false);
    // The flag flips between the two questions with no notice and no queue run, so the answer has
    // to be worked out at each call, not remembered.
    chosen->container->sizeCalculated = false;
    EXPECT_FALSE(state.isActionEnabled());
    chosen->container->sizeCalculated = true;
    EXPECT_TRUE(state.isActionEnabled());
    // The choice is held weakly: once the application is gone there is nothing to uninstall.
    chosen.reset();
    EXPECT_FALSE(state.isActionEnabled());

    // Without the screen neither screen is shown.
    AppsBottomBarState orphan{std::weak_ptr<AppsListScreen>()};
    EXPECT_EQ(orphan.actionTitle(), QStringLiteral("Remove"));
    EXPECT_EQ(orphan.bottomBarBottomAnalyticsIdentifier(), 0);
}

// A request goes from the path to the entry that owns it, then to the screen if that entry belongs
// to a list. The flag picks the call: true asks for the quick uninstall of the entry, false for
// deleting the binary at the path.
TEST_F(AppsBottomBarStateTest, UninstallRequestsOfTheUpdatesScreen)
{
    const AppDependencyItemPtr bundle = bundleDependency(QStringLiteral("Apps/Tool.app"), QStringLiteral("com.example.tool"),
                                                         QStringLiteral("1.0"));
    tool->dependenciesContainer()->addAppDependencyItem(bundle);
    // Made directly instead of through addApp, so the entry can be found by its path but belongs
    // to no list.
    const auto loose = BaseAppItem::make(DomainBundleIdentifier::make(QStringLiteral("com.example.loose")));
    const AppDependencyItemPtr looseBundle = bundleDependency(QStringLiteral("Apps/Loose.app"), QStringLiteral("com.example.loose"),
                                                              QStringLiteral("1.0"));
    loose->dependenciesContainer()->addAppDependencyItem(looseBundle);
    drainMainQueue();
    // Both preconditions matter: the lookup succeeds, so the silence expected below comes from the
    // absent list and not from an unknown path.
    ASSERT_EQ(m_manager->findAppItemByAppPath(looseBundle->getPath()), loose);
    ASSERT_EQ(loose->getList(), nullptr);

    state.onUpdaterUninstallAppAt(path(QStringLiteral("Apps/Unknown.app")), true);
    state.onUpdaterUninstallAppAt(looseBundle->getPath(), true);
    EXPECT_TRUE(screen->calls.isEmpty()) << "an unknown path and an entry outside the lists do nothing";

    state.onUpdaterUninstallAppAt(bundle->getPath(), true);
    state.onUpdaterUninstallAppAt(bundle->getPath(), false);
    EXPECT_EQ(screen->calls,
              (QStringList{QStringLiteral("uninstall com.example.tool"), QStringLiteral("delete Tool.app of com.example.tool")}));

    // Without the screen the request is dropped.
    AppsBottomBarState orphan{std::weak_ptr<AppsListScreen>()};
    orphan.onUpdaterUninstallAppAt(bundle->getPath(), true);
    EXPECT_EQ(screen->calls.size(), 2);
}

} // namespace
} // namespace purgo
