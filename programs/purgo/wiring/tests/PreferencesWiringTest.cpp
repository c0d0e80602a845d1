// The preferences wiring: the form's six tab views, and the window opened the way the main menu's
// Preferences command opens it, on its General tab.
#include "programs/purgo/wiring/PreferencesWiring.h"

#include "toolkit/common-controls/windows/PreferencesWindow.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "screens/preferences/PreferencesControls.h"
#include "screens/preferences/PreferencesShellPanes.h"
#include "screens/preferences/TQPreferencesPresenter.h"
#include "screens/shell-menu/MainMenuDelegate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

/// The menu's side of the application: no main window, nothing else open.
class MenuHost final : public MainMenuAppDelegate
{
public:
    MainMenuWindow *mainMenuWindow() override { return nullptr; }
    QWidget *fastRemoveWindow() const override { return nullptr; }
    void closeFastRemoveWindowWithOkBlock(std::function<void()>) override {}
    void minimizeFastRemoveWindow() override {}
    void toggleFastRemoveWindowFullScreen() override {}
    void terminateApplication() override {}
};

} // namespace

TEST(PreferencesWiringTest, TheMenuCommandOpensTheGeneralTab)
{
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/Users/ann");
    QDir().mkpath(home + QStringLiteral("/Library/Preferences"));
    platform::SystemRoot::set(dir.path(), home);
    QStringList announced;
    wirePreferences();
    AppAppearanceManager::shared().setAnnouncer([&announced](const QString &name) { announced.append(name); });
    for (const auto &[tab, className] : PreferencesWCNib::tabViewClasses())
        EXPECT_TRUE(PreferencesWCNib::hasTabView(className)) << className.toStdString();

    // The program's own menu, as the application wires it.
    MenuHost host;
    MainMenuDelegate::Environment environment;
    environment.alertsWereShown = [] { return true; };
    MainMenuDelegate menu(host, environment);
    menu.action(MainMenuEntry::preferences)->trigger();
    TQPreferencesWC *controller = TQPreferencesPresenter::shared().preferencesWC();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(controller->window());
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(controller->mainView->toolBar()->selectedIndex(), std::optional<int>(0));
    const auto &item = controller->mainView->toolBar()->items().first();
    EXPECT_TRUE(qobject_cast<PreferencesGeneralView *>(item.tabView.data()));

    // The appearance goes through the palette and is told to the other programs.
    AppAppearanceManager::shared().setAppearanceType(AppAppearanceType::dark);
    EXPECT_EQ(announced, QStringList{QStringLiteral("AppearanceChangedNotificationName")});
    AppAppearanceManager::shared().setAppearanceType(AppAppearanceType::automatic);

    controller->window()->close();
    EXPECT_EQ(TQPreferencesPresenter::shared().preferencesWC(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppAppearanceManager::shared().setAnnouncer({});
    platform::SystemRoot::reset();
}
