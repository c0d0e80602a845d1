// The removal-request window with a recording delegate: where closing leads (main window open or
// not, helper or monitor, the setting, the select flag, the question's answer), a second request
// waiting for the first, requests filled from application items, and the title buttons with and
// without the Option key.
#include "screens/shell-windows/RemoveFromNotificationWC.h"

#include "screens/shell-windows/CloseAlertForRemoveFromNotificationWC.h"
#include "screens/shell-windows/tests/WindowsTestSupport.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "toolkit/cocoa/Screens.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/removal-review/RemoveFromNotification.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/UpdaterTypes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QCloseEvent>
#include <QtTest/QSpontaneKeyEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// Closes the request window in many situations and compares the calls that reach a recording host,
// in order, with the expected list. `make` builds a controller whose panel factory only counts and
// returns null, so closing never waits for a panel. A test shows a removal or update request,
// closes it through the controller, a button, a key or a close event, and answers the question
// sheet if one appears. The host and the stored "don't show" setting outlive a single controller,
// so tests that build several or close repeatedly reset them in between.
class RemoveFromNotificationWCTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
        // Chosen before the setting is written, so that the tests write to a suite of their own
        // and not to the user's defaults.
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.Purgo-Tri.request"));
        // Stored settings can survive from one test to the next; each test therefore starts with
        // the question allowed.
        ShellDefaults::setDontShowAlertForRemoveFromNotification(false);
    }
    void TearDown() override
    {
        // An empty function removes the pretended modifier keys, which would otherwise stay in
        // force for later tests.
        Screens::setModifiersForTesting({});
        platform::UserDefaults::setStandardSuiteName({});
        ModelFixture::TearDown();
    }

    /// A controller without a review panel, whose delegate forgets it at `closeFastRemoveCtrl`.
    std::shared_ptr<RemoveFromNotificationWC> make(bool fromHelper)
    {
        RemoveFromNotificationWC::Environment env;
        // Runs once for each request that gets shown, so `panels` counts the requests that reached
        // the screen, not those still waiting.
        env.makePanel = [this](QWidget *) -> SelectedFilesVC * {
            ++panels;
            return nullptr;
        };
        // `fromHelper` is the origin of requests that do not name their own; the show methods can
        // override it for one request. The host is a fixture member and so outlives the
        // controllers, which are local to the tests.
        auto controller = RemoveFromNotificationWC::createWithisOpenedFromHelper(fromHelper, host, env);
        // Only ever sets the flag; a test that makes several controllers has to clear `forgotten`
        // itself.
        host.onForget = [this] { forgotten = true; };
        return controller;
    }
    // A single update is enough to make a request an update request, which leads to `showUpdates`
    // instead of `showAplications` on closing.
    static QList<UpdaterItemPtr> oneUpdate()
    {
        return {ApplicationUpdate::make({.path = QStringLiteral("/Applications/Demo.app"), .bundleID = QStringLiteral("com.example.demo"),
                                         .type = UpdaterItemType::sparkle, .updateVersion = QStringLiteral("2.0")})};
    }
    /// The close question shows as a sheet of the window.
    static bool questionShows(RemoveFromNotificationWC &controller)
    {
        // The sheet may appear only after events have run. False after five seconds means that no
        // question came.
        return QTest::qWaitFor([&] { return controller.closeAlert()->closeAlert()->isVisible(); }, 5000);
    }
    // Sends a real press and release to the middle of the widget, so the button's own event
    // handling is tested as well.
    static void click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

    // Shared by all controllers of a test. `createWindowController` switches its
    // `mainWindowOpened` to true, which changes how the next close behaves.
    RecordingRequestWindowHost host;
    int panels = 0;
    bool forgotten = false;
};

TEST_F(RemoveFromNotificationWCTest, ClosingReturnsToTheMainWindowOrQuitsAsTheRequestSays)
{
    // `none` means that no question is expected; `yesTicked` ticks the box before pressing "Yes".
    enum class Answer { none, yes, no, yesTicked };
    struct Row
    {
        const char *name;
        bool mainWindowOpen;
        bool fromHelper;
        bool updates;
        bool dontShowQuestion;
        // Passed to the closing method: whether the main window should come up at the matching
        // tab.
        bool select;
        Answer answer;
        // The exact host calls in order; an extra, absent or swapped call fails the row.
        QStringList calls;
        bool windowStays; // still visible after closing (the program quits instead)
    };
    const QString active = QStringLiteral("makeMainWindowActive"), create = QStringLiteral("createWindowController"),
                  apps = QStringLiteral("showAplications"), updates = QStringLiteral("showUpdates"),
                  forget = QStringLiteral("closeFastRemoveCtrl"), quit = QStringLiteral("terminate");
    // An open main window is activated, and `select` adds the tab. Otherwise a helper's request
    // opens the main window if `select` is set and quits if not. A monitor's request asks first,
    // and the answer outweighs `select`: "No" quits even when it is true. With the question
    // switched off, `select` decides again. For example, monitor, no question and select give
    // create, then forget, with no tab chosen.
    const std::vector<Row> rows = {
        {"main window open, helper, select, updates", true, true, true, false, true, Answer::none, {active, updates, forget}, false},
        {"main window open, helper, select, removal", true, true, false, false, true, Answer::none, {active, apps, forget}, false},
        {"main window open, monitor, no select", true, false, false, false, false, Answer::none, {active, forget}, false},
        {"main window open, monitor, select", true, false, false, false, true, Answer::none, {active, apps, forget}, false},
        {"helper, select, removal", false, true, false, false, true, Answer::none, {create, apps, forget}, false},
        {"helper, select, updates", false, true, true, false, true, Answer::none, {create, updates, forget}, false},
        {"helper, no select", false, true, false, false, false, Answer::none, {quit}, true},
        {"monitor, question, yes", false, false, false, false, false, Answer::yes, {create, forget}, false},
        {"monitor, question after the main button, yes", false, false, false, false, true, Answer::yes, {create, forget}, false},
        {"monitor, question, no", false, false, false, false, true, Answer::no, {quit}, true},
        {"monitor, question, yes with the box ticked", false, false, false, false, false, Answer::yesTicked, {create, forget}, false},
        {"monitor, no question, select", false, false, false, true, true, Answer::none, {create, forget}, false},
        {"monitor, no question, no select", false, false, false, true, false, Answer::none, {quit}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        host.calls.clear();
        // Has to be set for every row, because a row that creates the main window leaves this
        // true.
        host.mainWindowOpened = row.mainWindowOpen;
        forgotten = false;
        // Written before the controller exists, so the row's value holds from the start and a box
        // ticked in an earlier row has no effect.
        ShellDefaults::setDontShowAlertForRemoveFromNotification(row.dontShowQuestion);
        auto controller = make(row.fromHelper);
        if (row.updates)
            controller->showUpdateWindowWithItems(oneUpdate());
        else
            controller->showRemoveWindowWithAppItems({});
        ASSERT_TRUE(controller->requestWindow()->isVisible());

        controller->closeWindowAndMakeMainAppActiveWithSelectingApproprieteTab(row.select);
        if (row.answer != Answer::none) {
            ASSERT_TRUE(questionShows(*controller));
            // While the question is open nothing has been decided, so the host must not have heard
            // anything yet.
            EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(QLatin1Char(' ')).toStdString();
            CloseAlertForRemoveFromNotificationWC &question = *controller->closeAlert();
            // The tick has to come first, since pressing "Yes" ends the question.
            if (row.answer == Answer::yesTicked)
                click(question.checkboxButton());
            // Both sides are cast to QWidget because the conditional operator needs one common
            // type.
            click(row.answer == Answer::no ? static_cast<QWidget *>(question.alertAlternateButton())
                                           : static_cast<QWidget *>(question.alertDefaultButton()));
            // The decision may arrive after the click returns, so the first recorded call is
            // awaited before the list is compared.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !host.calls.isEmpty(); }, 5000));
            EXPECT_FALSE(question.closeAlert()->isVisible());
        }
        EXPECT_EQ(host.calls, row.calls);
        EXPECT_EQ(forgotten, row.calls.contains(forget));
        // The host only records `terminate`, so in the rows that quit the window is still there to
        // be seen.
        EXPECT_EQ(controller->requestWindow()->isVisible(), row.windowStays);
        // Only the ticked box may change the stored setting; a plain "Yes" or "No" leaves it as
        // the row set it.
        EXPECT_EQ(ShellDefaults::dontShowAlertForRemoveFromNotification(), row.dontShowQuestion || row.answer == Answer::yesTicked);
    }
}

TEST_F(RemoveFromNotificationWCTest, TheQuestionsCheckBoxIsAsTallAsItsTitle)
{
    ShellDefaults::setDontShowAlertForRemoveFromNotification(false);
    host.mainWindowOpened = false;
    auto controller = make(false);
    controller->showRemoveWindowWithAppItems({});
    controller->closeWindowAndMakeMainAppActiveWithSelectingApproprieteTab(false);
    ASSERT_TRUE(questionShows(*controller));
    Button *box = controller->closeAlert()->checkboxButton();
    // Measures the title in the button's own font. The height is rounded up below: a title 16.2
    // high needs a box of at least 17.
    const QSizeF title = Button::attributedStringSize(box->attributedTitle(), box->font());
    EXPECT_GE(box->height(), int(std::ceil(title.height()))) << "the title's descenders stay inside it";
    // Answers the question so that no sheet is left open at the end of the test.
    click(controller->closeAlert()->alertAlternateButton());
}

TEST_F(RemoveFromNotificationWCTest, ASecondRequestWaitsAndKeepsItsOwnOrigin)
{
    auto controller = make(false);
    controller->showRemoveWindowWithAppItems({});
    // Kept to compare identity later: the same pointer means that the shown request was not
    // replaced.
    const auto first = controller->removeData();
    EXPECT_FALSE(first->isActionFromHelper());
    EXPECT_EQ(panels, 1);

    // The helper's update request arrives while the monitor's is shown: nothing on screen changes.
    controller->showUpdateWindowWithItems(oneUpdate(), true);
    controller->showUpdateWindowWithItems({}, true); // nothing to update: no request at all
    // The request on screen is not counted, and the empty update request added nothing, which
    // leaves one.
    EXPECT_EQ(controller->waitingRequestCount(), 1);
    EXPECT_EQ(controller->removeData(), first);
    EXPECT_EQ(panels, 1);

    // The first closes through the question; "Yes" opens the main window, and the waiting request
    // follows in the same window instead of the window closing.
    controller->closeWindow();
    ASSERT_TRUE(questionShows(*controller));
    click(controller->closeAlert()->alertDefaultButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.calls.isEmpty(); }, 5000));
    // `closeFastRemoveCtrl` is absent because the controller is still needed for the waiting
    // request.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("createWindowController")});
    EXPECT_FALSE(forgotten);
    EXPECT_TRUE(controller->requestWindow()->isVisible());
    EXPECT_EQ(controller->waitingRequestCount(), 0);
    ASSERT_NE(controller->removeData(), first);
    // The controller was made for the monitor, yet this request keeps the helper origin it was
    // given on arrival.
    EXPECT_TRUE(controller->removeData()->isActionFromHelper());
    EXPECT_EQ(controller->removeData()->itemsCollector()->itemsToUpdate().size(), 1);
    EXPECT_EQ(panels, 2);

    // Its own origin decides its close: the helper's, with the main window now open.
    host.calls.clear();
    // The "Yes" above made the host report an open main window, so this close activates it instead
    // of creating another, then shows the updates tab.
    controller->closeWindowAndMakeMainAppActiveWithSelectingApproprieteTab(true);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("makeMainWindowActive"), QStringLiteral("showUpdates"),
                                       QStringLiteral("closeFastRemoveCtrl")}));
    EXPECT_FALSE(controller->requestWindow()->isVisible());
}

TEST_F(RemoveFromNotificationWCTest, AWaitingRequestIsShownInsteadOfQuitting)
{
    // Keeps the question out of the way, so that each close below takes effect at once.
    ShellDefaults::setDontShowAlertForRemoveFromNotification(true);
    auto controller = make(true);
    controller->showRemoveWindowWithAppItems({});
    // Waits behind the first request and names the monitor as its origin, although the controller
    // was made for the helper.
    controller->showRemoveWindowWithAppItems({}, false);
    // On its own, a helper's request closed without `select` would quit; the waiting request takes
    // its place, so the host hears nothing.
    controller->closeWindow();
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(controller->requestWindow()->isVisible());
    EXPECT_FALSE(controller->removeData()->isActionFromHelper());
    // Nothing waits any more. A monitor's request without question or `select` now quits.
    controller->closeWindow();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("terminate")});
}

TEST_F(RemoveFromNotificationWCTest, ApplicationItemsBringTheirFilesNotYetRemoved)
{
    auto entry = FakeEntry::make(QStringLiteral("com.example.notes"));
    const QString bundlePath = bundle(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"));
    const QString cache = file(QStringLiteral("Caches/com.example.notes/data"));
    const QString gone = file(QStringLiteral("Preferences/com.example.notes.plist"));
    entry->container->addAppDependencyItem(item(bundlePath, kExecutables, 100));
    entry->container->addAppDependencyItem(item(cache, kCaches, 10));
    entry->container->addAppDependencyItem(item(gone, kPreferences, 10));
    // Deleted only after it was added, so the container still lists the file although it is no
    // longer on disk.
    ASSERT_TRUE(QFile::remove(gone));

    auto controller = make(false);
    controller->showRemoveWindowWithAppItems({entry});
    // The keys come in no order the test relies on, so both lists are sorted before they are
    // compared.
    QStringList offered = controller->removeData()->itemsCollector()->itemsForRemove().keys();
    offered.sort();
    QStringList expected{bundlePath, cache};
    expected.sort();
    EXPECT_EQ(offered, expected);
    EXPECT_TRUE(controller->requestWindow()->isVisible());
}

TEST_F(RemoveFromNotificationWCTest, TheTitleButtonsFollowTheOptionKeyAndFullScreen)
{
    auto controller = make(true);
    controller->showRemoveWindowWithAppItems({});
    const auto image = [](const char *name) { return namedImage(QString::fromLatin1(name)); };
    // Two null images would compare equal, so this makes sure that the image lookup works at all.
    ASSERT_FALSE(image("btn_green_select").isNull());

    struct Row
    {
        const char *name;
        bool alt;
        bool fullScreen;
        const char *hovered;
        bool minimizeEnabled;
    };
    // Full screen outranks Option: both full-screen rows expect the same hover image, while
    // outside it the key switches between two.
    const std::vector<Row> rows = {
        {"plain", false, false, "btn_green_select-1", true},
        {"with Option", true, false, "btn_green_select", true},
        {"in full screen", false, true, "btn_green_select-2", false},
        {"in full screen with Option", true, true, "btn_green_select-2", false},
    };
    RemoveFromNotificationWindow *window = controller->requestWindow();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // `alt` is captured by value because the function stays installed after this pass of the
        // loop, when `row` is gone.
        Screens::setModifiersForTesting([alt = row.alt] { return alt ? Qt::AltModifier : Qt::NoModifier; });
        row.fullScreen ? window->showFullScreen() : window->showNormal();
        // The window state has to settle before the images are chosen, since they depend on it.
        QCoreApplication::processEvents();
        controller->setControllButtonsImages();
        EXPECT_EQ(controller->fullScreenButton()->hoveredImage(), image(row.hovered));
        EXPECT_EQ(controller->fullScreenButton()->mainImage(), image("btn_green"));
        EXPECT_EQ(controller->quitButton()->mainImage(), image("btn_red"));
        EXPECT_EQ(controller->quitButton()->hoveredImage(), image("btn_red_select"));
        EXPECT_EQ(controller->minimizeButton()->isEnabled(), row.minimizeEnabled);
        // Hover tracking goes off together with the button, so a disabled button does not react to
        // the pointer.
        EXPECT_EQ(controller->minimizeButton()->trackingEnabled(), row.minimizeEnabled);
    }

    // With Option held outside full screen the green button zooms; without it, it enters full screen.
    window->showNormal();
    QCoreApplication::processEvents();
    Screens::setModifiersForTesting([] { return Qt::AltModifier; });
    controller->fullScreenButtonHandler();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }, 2000));
    EXPECT_FALSE(window->isFullScreen());
    // Back to normal size, so that the next press is not judged from the zoomed state.
    window->showNormal();
    QCoreApplication::processEvents();
    Screens::setModifiersForTesting([] { return Qt::NoModifier; });
    controller->fullScreenButtonHandler();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isFullScreen(); }, 2000));
    // The images are not refreshed by hand here: entering full screen through the button must
    // itself disable minimizing.
    EXPECT_FALSE(controller->minimizeButton()->isEnabled());

    // The red button closes through the panel (none here: at once), as the helper's request says.
    host.calls.clear();
    click(controller->quitButton());
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("terminate")});

    // Escape typed in the window closes it as the red button does.
    host.calls.clear();
    // The window is still open because the recorded `terminate` ended nothing, so a second close
    // can be tried on it.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("terminate")});
}

TEST_F(RemoveFromNotificationWCTest, TheWindowSystemsCloseGoesThroughTheController)
{
    ShellDefaults::setDontShowAlertForRemoveFromNotification(true);
    auto controller = make(false);
    controller->showRemoveWindowWithAppItems({});
    // A close the window system asks for (its close button) is the controller's close, which
    // here quits; the window stays until then.
    QCloseEvent close;
    // Qt marks events that come from the window system as spontaneous; this flag is what sets the
    // close apart from one made in code.
    QSpontaneKeyEvent::setSpontaneous(&close);
    // `sendEvent` would clear the spontaneous flag again, so the event goes straight to `notify`.
    QCoreApplication::instance()->notify(controller->requestWindow(), &close); // as delivered by the window system
    // The event is refused, which keeps Qt from hiding the window; the controller decides what
    // happens instead.
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(controller->requestWindow()->isVisible());
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("terminate")});
    // The controller's own closing closes it.
    host.calls.clear();
    // `close()` sends an event that is not spontaneous, so it is let through and the host is not
    // asked again.
    controller->requestWindow()->close();
    EXPECT_FALSE(controller->requestWindow()->isVisible());
    EXPECT_TRUE(host.calls.isEmpty());
}

} // namespace
} // namespace purgo::test
