// The preferences window: first and later showings of tabs, the Ctrl-number shortcuts, the
// warnings, the title per system, closing, and the stored tab heights with their reset.

#include "toolkit/common-controls/windows/PreferencesWindow.h"

#include "WindowsTestSupport.h"

#include "toolkit/cocoa/Window.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace purgo {
namespace {

/// A tab given as a view controller; records the messages it gets.
class RecordingTabController final : public ViewController, public PreferencesViewProtocol
{
public:
    // The two messages are kept apart because a tab gets "load" on its first showing and "update"
    // on later ones, and the tests compare the exact sequence.
    void loadDefaultInformation() override { messages.append(QStringLiteral("load")); }
    void updateData() override { messages.append(QStringLiteral("update")); }
    QStringList messages;
};

/// A tab given as a plain view.
class RecordingTabView final : public View, public PreferencesViewProtocol, public HeightRestoreIdentifiable
{
public:
    void loadDefaultInformation() override { messages.append(QStringLiteral("load")); }
    void updateData() override { messages.append(QStringLiteral("update")); }
    // Names the tab in the stored heights: with the prefix "KEY" its entry is
    // "KEY-PreferencesGeneralView".
    QString HeightRestoreIdentifier() const override { return QStringLiteral("PreferencesGeneralView"); }
    QStringList messages;
};

// Makes a version object for any product version by writing a version file into a temporary system
// root and pointing SystemRoot there while the object is built.
std::shared_ptr<const MacOSVersion> systemVersion(const QString &productVersion)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/System/Library/CoreServices");
    QDir().mkpath(folder);
    const auto written = platform::PropertyList::writeFile(folder + QStringLiteral("/SystemVersion.plist"),
                                                           QVariantMap{{QStringLiteral("ProductVersion"), productVersion}},
                                                           platform::PropertyList::Format::Xml);
    // Only a non-fatal check is possible here, because the fatal ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(bool(written));
    // The root is shared by the whole process, so the old values are saved and put back before
    // returning; otherwise later tests would look into a folder that is already deleted.
    const QString oldRoot = platform::SystemRoot::root();
    const QString oldHome = platform::SystemRoot::home();
    platform::SystemRoot::set(root.path(), root.path() + QStringLiteral("/Users/test"));
    // Must be built between the two set() calls. The temporary folder goes when the function
    // returns, so the version has to be read during construction.
    auto version = std::make_shared<const MacOSVersion>();
    platform::SystemRoot::set(oldRoot, oldHome);
    return version;
}

class PreferencesWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Gives three kinds of tab: 3 is a plain view, 6 has no content at all, and 0 to 2, 4 and
        // 5 have a view controller.
        for (int i = 0; i < 7; ++i) {
            SignedIconsToolBarItem item{QImage(), QStringLiteral("Tab %1").arg(i + 1), nullptr, nullptr};
            if (i == 3) {
                auto *view = new RecordingTabView;
                // Held in a QPointer because a window that took the view in may delete it; the
                // pointer then turns null by itself.
                m_viewTab = view;
                item.tabView = view;
            } else if (i != 6) {
                auto controller = std::make_shared<RecordingTabController>();
                // This list skips the tabs without a controller, so after tab 2 its positions no
                // longer match tab numbers: tab 4 is at position 3. tab() goes through m_items and
                // avoids that.
                m_tabs.append(controller);
                item.tabVC = controller;
            }
            m_items.append(item);
        }
        m_toolBar = std::make_shared<SignedIconsToolBarViewController>();
        m_toolBar->setItems(m_items);
        (void)m_toolBar->view();
    }
    void TearDown() override
    {
        // The version override is static and would otherwise carry over into the next test.
        TQPreferencesMainView::setSystemVersion(nullptr);
        // By now the test's own window controller is gone. If the window took the view with it the
        // pointer is null and the delete does nothing; otherwise the view is freed here.
        delete m_viewTab.data();
    }

    /// The controller of tab `i` (tabs 0-2 and 4-5 have one).
    RecordingTabController &tab(int i) { return static_cast<RecordingTabController &>(*m_items[i].tabVC); }

    // Each call gives a new controller with its own background, but all of them use the fixture's
    // one toolbar, whose selection therefore outlives a single controller.
    std::unique_ptr<TQPreferencesWC> makeWindow()
    {
        auto controller = std::make_unique<TQPreferencesWC>();
        TQPreferencesWC::Configurator c;
        auto *background = new ColoredView;
        background->setBackgroundColor(QColor(0xF6, 0xF6, 0xF8));
        c.backgroundView = background;
        // The 720 is the width of the main view, which the shortcut test checks against the shown
        // window.
        c.preferencesMainViewUIConfigurator = {std::make_shared<test::RecordingTextStyle>(14), 720.0};
        c.toolbarHorizontalPadding = 16.0;
        controller->setConfigurator(c);
        controller->setToolbarController(m_toolBar);
        return controller;
    }

    QList<std::shared_ptr<RecordingTabController>> m_tabs;
    QPointer<RecordingTabView> m_viewTab;
    QList<SignedIconsToolBarItem> m_items;
    std::shared_ptr<SignedIconsToolBarViewController> m_toolBar;
};

TEST_F(PreferencesWindowTest, FirstAndLaterShowingsOfTabs)
{
    const auto controller = makeWindow();
    controller->selectTab(1);
    controller->selectTab(0);
    controller->selectTab(1);
    controller->selectTab(1); // already selected: nothing
    // Tab 1 was selected three times but has two messages: load on the first showing, update on
    // the return from tab 0, and nothing for selecting it while it was shown.
    EXPECT_EQ(tab(1).messages, (QStringList{QStringLiteral("load"), QStringLiteral("update")}));
    EXPECT_EQ(tab(0).messages, QStringList{QStringLiteral("load")});
    EXPECT_EQ(controller->currentTabViewController(), m_items[1].tabVC);
    EXPECT_EQ(tab(1).view()->parentWidget(), controller->mainView->tabContainerView.data());
    // Leaving a tab gives its view back without a parent, so the controller can hand it out again
    // later.
    EXPECT_TRUE(tab(0).view()->parentWidget() == nullptr);

    controller->selectTab(3); // a plain view
    EXPECT_EQ(m_viewTab->messages, QStringList{QStringLiteral("load")});
    // Null although a tab is shown: only tabs given as a controller are reported here.
    EXPECT_EQ(controller->currentTabViewController(), nullptr);
    EXPECT_EQ(m_viewTab->parentWidget(), controller->mainView->tabContainerView.data());

    controller->selectTab(6); // no content: an empty view
    // Looks at direct children only, so widgets nested inside a tab are not counted. Exactly one
    // child means that the previous tab's view has left the area.
    const QList<QWidget *> shown =
        controller->mainView->tabContainerView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_NE(shown.first(), m_viewTab.data());
    // Holds the tabs opened so far, not just the current one, and the tab without content counts
    // too.
    EXPECT_EQ(controller->mainView->openedTabs(), (QSet<int>{0, 1, 3, 6}));

    // The user picks an item in the toolbar: the same course.
    m_toolBar->controllers()[0].controller->shouldSelect(m_toolBar->controllers()[0].controller->itemView());
    // Tab 0 was opened earlier, so coming back to it through the toolbar sends update and not a
    // second load.
    EXPECT_EQ(tab(0).messages, (QStringList{QStringLiteral("load"), QStringLiteral("update")}));
}

TEST_F(PreferencesWindowTest, APlainTabViewTakenOutOfTheTabAreaStaysWithTheWindowAndGoesWithIt)
{
    const auto controller = makeWindow();
    controller->selectTab(3);
    controller->selectTab(0);
    // Hidden under the window, not left without a parent; a controller's view goes back to its
    // controller.
    ASSERT_TRUE(m_viewTab);
    // window() gives the top-level widget, so this shows that the hidden view is still somewhere
    // below the preferences window.
    EXPECT_EQ(m_viewTab->window(), controller->window());
    EXPECT_TRUE(m_viewTab->isHidden());
    controller->selectTab(1);
    EXPECT_TRUE(tab(0).view()->parentWidget() == nullptr);
    // Shown again in the tab area, then the window goes, taking the plain view with it.
    controller->selectTab(3);
    EXPECT_EQ(m_viewTab->parentWidget(), controller->mainView->tabContainerView.data());
    // Takes the plain view out of the tab area again, so that the deletion below has to reach it
    // in its hidden place.
    controller->selectTab(2);
    // Deletes the window ahead of its controller, which is destroyed only at the end of the test
    // and must cope with the window being gone.
    delete controller->window();
    EXPECT_TRUE(m_viewTab.isNull());
}

TEST_F(PreferencesWindowTest, TheWarningsAreExactAndChangeNothing)
{
    // Has no toolbar yet, so selecting even a valid-looking index must warn and return.
    TQPreferencesWC bare;
    testing::internal::CaptureStdout();
    bare.selectTab(0);
    const std::string beforeToolbar = testing::internal::GetCapturedStdout();
    EXPECT_EQ(beforeToolbar, "Warning: Attempting to select tab before toolbar is set.\n");

    const auto controller = makeWindow();
    // Selects a tab first, so that the check at the end has a definite selection to find
    // unchanged.
    controller->selectTab(2);
    // An empty toolbar: had it replaced the first one, the warnings below would speak of 0 items
    // and not of 7.
    auto other = std::make_shared<SignedIconsToolBarViewController>();
    testing::internal::CaptureStdout();
    controller->setToolbarController(other);
    // -1 and 7 are the nearest values outside the valid range of 0 to 6.
    controller->selectTab(-1);
    controller->selectTab(7);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "Warning: Toolbar controller is being set multiple times to TQPreferencesWC.\n"
                      "Warning: Attempting to select tab at invalid index -1 for 7 items.\n"
                      "Warning: Attempting to select tab at invalid index 7 for 7 items.\n");
    EXPECT_EQ(controller->appProvidedToolBarController(), m_toolBar);
    EXPECT_EQ(m_toolBar->selectedIndex(), std::optional<int>(2));
}

TEST_F(PreferencesWindowTest, CtrlNumberShortcutsWhileKey)
{
    const auto controller = makeWindow();
    controller->selectTab(0);
    auto *window = qobject_cast<Window *>(controller->window());
    ASSERT_NE(window, nullptr);
    // The key monitor exists only while the window is key, and the window has not been shown yet.
    EXPECT_FALSE(controller->hasKeyDownMonitor());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    // Activation is answered by the window system later on, so the test waits for key status
    // before checking the monitor.
    ASSERT_TRUE(test::spinUntil([&] { return window->isKeyWindow(); }));
    EXPECT_TRUE(controller->hasKeyDownMonitor());
    // The configured width of 720 holds although the form's window is 640 wide.
    EXPECT_GE(window->width(), 720);
    EXPECT_GE(controller->mainView->width(), 720);
    // Seven items of the default minimum width need more than 720; narrower ones fit.
    m_toolBar->setMinItemWidth(80);
    m_toolBar->setItemConfigurator(std::make_shared<test::RecordingConfigurator>());
    test::spin(20);
    test::grabToArtefacts(window, QStringLiteral("preferences-window"));

    struct Row
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> selected; // none: the event goes on and nothing changes
    };
    // The tab index is the digit less one. Shift and Alt beside Ctrl are accepted, and since
    // Shift-3 can arrive as the number sign, both forms lead to index 2. Keypad digits, digits
    // without Ctrl and letters are passed on. Ctrl-0 means index 9, which is beyond seven tabs and
    // so is passed on too.
    const Row rows[] = {
        {"Ctrl-2", Qt::Key_2, Qt::ControlModifier, 1},
        {"Ctrl-7", Qt::Key_7, Qt::ControlModifier, 6},
        {"Ctrl-Shift-3", Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {"Ctrl-# (Shift-3 on the keyboard)", Qt::Key_NumberSign, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {"Ctrl-Alt-5", Qt::Key_5, Qt::ControlModifier | Qt::AltModifier, 4},
        {"Ctrl-1", Qt::Key_1, Qt::ControlModifier, 0},
        {"Ctrl-8 beyond seven tabs", Qt::Key_8, Qt::ControlModifier, std::nullopt},
        {"Ctrl-0 is the tenth tab", Qt::Key_0, Qt::ControlModifier, std::nullopt},
        {"plain 4", Qt::Key_4, Qt::NoModifier, std::nullopt},
        {"keypad 4", Qt::Key_4, Qt::ControlModifier | Qt::KeypadModifier, std::nullopt},
        {"Ctrl-A", Qt::Key_A, Qt::ControlModifier, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows run on one window, so the selection carries over; a refused key must leave
        // whatever the row before it selected.
        const std::optional<int> before = m_toolBar->selectedIndex();
        // The return value says whether the key was used up: true exactly for the rows that name a
        // tab.
        EXPECT_EQ(controller->handleKeyDown(row.key, row.modifiers), row.selected.has_value());
        EXPECT_EQ(m_toolBar->selectedIndex(), row.selected ? row.selected : before);
    }
    // A real key press reaches the monitor.
    QTest::keyClick(window, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(m_toolBar->selectedIndex(), std::optional<int>(3));

    // Takes raw key codes, which do not follow the order of the digits: 22 gives index 5 and 29
    // gives index 9, while 24 between them gives none. A subtraction cannot replace the lookup.
    EXPECT_EQ(TQPreferencesWC::tabIndexForKeyCode(29), std::optional<int>(9));
    EXPECT_EQ(TQPreferencesWC::tabIndexForKeyCode(22), std::optional<int>(5));
    EXPECT_EQ(TQPreferencesWC::tabIndexForKeyCode(24), std::nullopt);
}

TEST_F(PreferencesWindowTest, BecomingKeyUpdatesAControllerTabOnly)
{
    const auto controller = makeWindow();
    controller->selectTab(2);
    // Called directly, so neither a shown window nor real focus is needed; the current tab gets an
    // update as on a later showing.
    controller->windowDidBecomeKey();
    EXPECT_EQ(tab(2).messages, (QStringList{QStringLiteral("load"), QStringLiteral("update")}));
    controller->selectTab(3);
    controller->windowDidBecomeKey();
    // The plain view keeps its single load message: becoming key does not update it, though it
    // implements the same protocol.
    EXPECT_EQ(m_viewTab->messages, QStringList{QStringLiteral("load")});
    controller->windowDidResignKey();
    EXPECT_FALSE(controller->hasKeyDownMonitor());
}

TEST_F(PreferencesWindowTest, ClosingRunsTheActionAndRemovesTheMonitor)
{
    const auto controller = makeWindow();
    int closed = 0;
    controller->setOnWillCloseAction([&] { ++closed; });
    // Installs the key monitor without a real activation, so that closing has something to remove.
    controller->windowDidBecomeKey();
    EXPECT_TRUE(controller->hasKeyDownMonitor());
    controller->window()->show();
    controller->mainView->onCmdWKeyPressed();
    // Exactly one call, so the close action must not run again through a second path, such as the
    // window's own closing.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(controller->hasKeyDownMonitor());
    EXPECT_FALSE(controller->window()->isVisible());
}

TEST_F(PreferencesWindowTest, EscapeClosesTheWindowAsItsCloseButtonDoes)
{
    const auto controller = makeWindow();
    int closed = 0;
    controller->setOnWillCloseAction([&] { ++closed; });
    auto *window = qobject_cast<Window *>(controller->window());
    ASSERT_NE(window, nullptr);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(test::spinUntil([&] { return window->isKeyWindow(); }));
    // Qt delivers real keys to the widget with the focus, so the test sends Escape there and falls
    // back to the window when nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
    test::spin(20);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closed, 1);
}

TEST_F(PreferencesWindowTest, TheTitleFollowsTheSystemVersion)
{
    struct Row
    {
        const char *version;
        const char *title;
    };
    // The values lie on both sides of the change: 12.6 still gives the old title, and 13.0 is the
    // first in the list with the new one.
    for (const Row &row : {Row{"12.6", "Preferences"}, Row{"13.0", "Settings"}, Row{"14.1", "Settings"}}) {
        SCOPED_TRACE(row.version);
        // The version has to be in place before makeWindow(), as the title is read from the
        // freshly built window.
        TQPreferencesMainView::setSystemVersion(systemVersion(QString::fromLatin1(row.version)));
        const auto controller = makeWindow();
        EXPECT_EQ(controller->mainView->windowTitle->stringValue(), QString::fromLatin1(row.title));
    }
}

TEST(HeightRestoreTest, HeightsAreStoredPerTabAndResetRemovesOnlyThePrefixedKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The store is a file in the temporary folder, so the test does not touch the user's own
    // preferences.
    const auto defaults = platform::UserDefaults::atPath(dir.filePath(QStringLiteral("prefs.plist")));
    View parent;
    auto *restoreView = new HeightRestoreView(&parent);
    // Only the height of 233 is expected in the store; the width is not kept.
    restoreView->resize(400, 233);
    RecordingTabView content;
    // Keys are made of the prefix, a hyphen and the content's identifier, so the content set on
    // the next line decides which entry is written.
    auto manager = std::make_shared<HeightRestoreManager>(&parent, restoreView, nullptr, QStringLiteral("KEY"), defaults);
    manager->subview = &content;
    restoreView->setDelegate(manager);

    // The first two keys begin with "KEY" but not with "KEY-", so a reset that compared the bare
    // prefix would delete them as well. The third is the height of another tab and has to go.
    defaults->set(QStringLiteral("KEY_appsSortType_1"), 3);
    defaults->set(QStringLiteral("KEYBOARD"), true);
    defaults->set(QStringLiteral("KEY-TQDiskAccessTabVCView"), 120.0);
    // The height is stored when a live resize ends; the earlier resize() call is not relied on to
    // store anything.
    restoreView->viewDidEndLiveResize();
    EXPECT_EQ(defaults->real(QStringLiteral("KEY-PreferencesGeneralView")), 233.0);

    auto bottom = LayoutConstraint::make(restoreView, LayoutAttribute::height, LayoutRelation::equal, nullptr,
                                         LayoutAttribute::notAnAttribute, 1.0, 10.0);
    manager->bottomOptionalConstraint = bottom;
    // Besides deleting the stored heights, this switches on the optional constraint for a while.
    // It is still active right after the call and is let go later from the event loop, for which
    // the test waits up to 2000 ms.
    manager->reset();
    EXPECT_FALSE(defaults->contains(QStringLiteral("KEY-PreferencesGeneralView")));
    EXPECT_FALSE(defaults->contains(QStringLiteral("KEY-TQDiskAccessTabVCView")));
    EXPECT_TRUE(defaults->contains(QStringLiteral("KEY_appsSortType_1"))); // a sibling prefix survives
    EXPECT_TRUE(defaults->contains(QStringLiteral("KEYBOARD")));
    EXPECT_TRUE(bottom->isActive());
    EXPECT_TRUE(test::spinUntil([&] { return !bottom->isActive(); }, 2000));

    // An empty prefix removes nothing.
    manager->defaultPrefix.clear();
    // With the prefix empty, the keys to remove would start with a bare hyphen, as this one does.
    // It survives only if the reset stops early for an empty prefix.
    defaults->set(QStringLiteral("-PreferencesGeneralView"), 1.0);
    manager->reset();
    EXPECT_TRUE(defaults->contains(QStringLiteral("-PreferencesGeneralView")));
    EXPECT_TRUE(defaults->contains(QStringLiteral("KEYBOARD")));
}

} // namespace
} // namespace purgo

namespace purgo {
namespace {

TEST_F(PreferencesWindowTest, TheWindowTakesTheHeightOfTheTabShown)
{
    const auto controller = makeWindow();
    // Gives a view a fixed least height through a layout holding nothing but spacing. The margins
    // are cleared so that the height is exactly the number passed in.
    const auto standing = [](QWidget *view, int height) {
        auto *layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addSpacing(height);
    };
    // The heights are set before the window is shown and the tabs are selected, so each first
    // showing already finds the full content.
    standing(tab(0).view(), 120);
    standing(tab(1).view(), 420);
    QWidget *window = controller->window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    controller->selectTab(0);
    const int shortHeight = window->height();
    controller->selectTab(1);
    const int tallHeight = window->height();
    // Comparing the two heights cancels out everything around the tab area: 420 - 120 = 300,
    // whatever the toolbar and title take.
    EXPECT_EQ(tallHeight - shortHeight, 300) << "the taller tab's window is as much taller as its content";
    // Back to the short tab, after the tall one: its own height, no stretch of empty panel.
    controller->selectTab(0);
    // Growing alone is not enough: the window has to shrink again after the tall tab and land on
    // the same height as before.
    EXPECT_EQ(window->height(), shortHeight);
    controller->selectTab(1);
    EXPECT_EQ(window->height(), tallHeight);
}

} // namespace
} // namespace purgo
