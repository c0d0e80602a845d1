// The Open With window as the main window opens it: the right panel's three states, the action
// button, the order of the listener's messages, a reopened window, the keyboard between the panes,
// the forwarded menu commands, and pictures of every state in light and dark.
#include "screens/details-rightpane/DependenciesEmptySelectionStateViewController.h"

#include "screens/default-apps/window/DefaultApplicationCell.h"
#include "screens/main-window-controls/SortByButton.h"
#include "screens/default-apps/window/DefaultApplicationsVC.h"
#include "screens/default-apps/window/OpenWithCloseButton.h"
#include "screens/default-apps/window/SelectDefaultApplicationVC.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/main-window-search/SearchBarViewController.h"
#include "engine/apps-list/AppsListManager.h"
#include "screens/default-apps/window/OpenWithWindowController.h"
#include "screens/default-apps/window/tests/OpenWithFixture.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/animations/OpenWithView.h"
#include "toolkit/cocoa/LayerAnimations.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Dispatch.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>

namespace purgo::test {
namespace {

/// What the main window hears; it drops its controller on the close, as the main window does.
class RecordingHost final : public OpenWithWindowControllerListener
{
public:
    // The prefix lets one list hold both kinds of message, so a test can compare contents and
    // order at once: ["closed", "select com.example.app01.png"].
    void onTryToSelectAppWithBundleID(const QString &id) override { heard.append(QStringLiteral("select ") + id); }
    void onOpenWithWindowClosed() override
    {
        // Recorded before the reference goes, because the reset can be the last release of the
        // controller that is calling. The controller has to keep itself alive beyond this point if
        // it still has an application to report.
        heard.append(QStringLiteral("closed"));
        window.reset();
    }
    QStringList heard;
    std::shared_ptr<OpenWithWindow> window;
};

// Answers that Finder may not be automated, so a press on a row's show-all-files button ends in
// the list's own alert.
class RefusingFinderCheck final : public FinderAutomationCheck
{
public:
    bool canAutomateFinder() override { return false; }
};

// Opens the real window as a sheet over a plain widget that stands for the main window. The types
// live in the collector of the shared AppsListManager, not in one from collectorWith(), so
// whatever a test changes there outlives its window and has to be put back by SetUp and TearDown.
class OpenWithWindowTest : public OpenWithFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: it prepares the root and the handler store, and typeWithApps()
        // below already writes default handlers.
        OpenWithFixture::SetUp();
        registerOpenWithWindow();
        registerNoAppsFoundForSearchQueryVC();
        ViewControllerFactory::registerClass<DependenciesEmptySelectionStateViewController>();
        FinderAutomationCheck::setShared(std::make_shared<RefusingFinderCheck>());
        // Identifiers are built from the counter and the last part of the type: here
        // com.example.app01.plain-text to com.example.app04.plain-text, with app01 as the default.
        // The tests spell these out, so a change in typeWithApps() has to be followed there. The
        // three types cover several applications, a single one, and a long list of extensions.
        m_text = typeWithApps(QStringLiteral("public.plain-text"), 4, {QStringLiteral("txt"), QStringLiteral("text")}, QStringLiteral("Plain text"));
        m_image = typeWithApps(QStringLiteral("public.png"), 1, {QStringLiteral("png")}, QStringLiteral("PNG image"));
        m_web = typeWithApps(QStringLiteral("public.html"), 2,
                             {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("shtml"), QStringLiteral("xht"), QStringLiteral("xhtml")},
                             QStringLiteral("Web page"));
        // The group belongs to the shared collector, so a sort order chosen in one test would
        // otherwise carry over into the next.
        collector().group().setSortOption(DefaultApplicationsGroupSortOption::applicationsCount);
        fillCollector({m_text, m_image, m_web});
        m_main = std::make_unique<QWidget>();
        m_main->setObjectName(QStringLiteral("mainWindow"));
        m_main->resize(1152, 760);
        m_main->setAutoFillBackground(true);
        // A failure here leaves SetUp before m_host exists, which is why TearDown checks the host
        // for null.
        ASSERT_TRUE(showAndActivate(m_main.get()));
        m_host = std::make_shared<RecordingHost>();
    }
    void TearDown() override
    {
        closeAlerts();
        // Three cases pass through here: no host after a failed SetUp, a host whose window the
        // test has already closed, and a window that is still open. Only the last has a sheet to
        // end.
        if (m_host && m_host->window && m_host->window->window())
            tq_endSheet(m_host->window->window());
        // Gives the sheet's end handler from open() time to run while the host still exists and
        // can drop its window. Only then do the host and the main widget go.
        processEvents(100);
        m_host.reset();
        m_main.reset();
        // Takes back what SetUp registered for the whole process, so later tests don't open this
        // window or get the refusing check by accident.
        ScreenControllerFactory::shared().makeOpenWithWindow = {};
        FinderAutomationCheck::setShared(nullptr);
        fillCollector({});
        OpenWithFixture::TearDown();
    }
    static DefaultApplicationsCollector &collector() { return *AppsListManager::sharedManager()->defaultAppCollector(); }
    // Makes one application entry per item, so the three standard types give 4 + 1 + 2 = 7
    // entries. Unlike collectorWith(), it leaves the handler store alone: the defaults must have
    // been set beforehand. An empty list empties the collector.
    static void fillCollector(const QList<DefaultApplicationsContainerPtr> &types)
    {
        QList<QList<DefaultApplicationItemPtr>> perApp;
        for (const auto &t : types)
            for (const auto &each : t->apps())
                perApp.append({each});
        // The collector receives the items and not the containers, so tests fetch its containers
        // through listed() and don't compare with m_text, m_image or m_web.
        collector().configureWithApps(perApp);
    }
    // Finds the collector's own container for a type, or null when it has none. The pointer is
    // only good for comparison until the collector is filled again.
    static DefaultApplicationsContainerPtr listed(const QString &uti)
    {
        for (const auto &t : collector().group().items())
            if (t->utiType() == uti)
                return t;
        return nullptr;
    }
    /// Opens the window as the main window does, and waits until it shows.
    OpenWithWindowController &open()
    {
        // The host holds the owning reference. The reference that open() returns is therefore
        // valid only until the host hears of the close or the sheet ends; tests that look beyond
        // that point keep a weak pointer.
        m_host->window = ScreenControllerFactory::shared().openWithWindow(m_host);
        auto *controller = dynamic_cast<OpenWithWindowController *>(m_host->window.get());
        EXPECT_NE(controller, nullptr);
        // As the main window does, the controller goes when the sheet ends.
        const std::weak_ptr<RecordingHost> host = m_host;
        // The handler captures the host weakly: it doesn't prolong the host's life, and it does
        // nothing when the sheet ends after the host has gone.
        tq_beginSheet(m_main.get(), controller->window(), [host] {
            if (const auto alive = host.lock())
                alive->window.reset();
        });
        EXPECT_TRUE(waitFor([&] { return controller->window()->isVisible(); }));
        settle();
        return *controller;
    }
    static void settle()
    {
        // Several short rounds instead of one long one, so that work which queues more work for a
        // later turn gets through as well.
        for (int i = 0; i < 6; ++i)
            processEvents(20);
    }
    void select(OpenWithWindowController &w, const QString &uti)
    {
        // Row numbers refer to the filtered and sorted list, so the row is looked up afresh on
        // each call. A type that the search has filtered out gives -1, which is no row.
        const auto &items = w.defaultApplicationsVC()->group().filteredItems();
        w.defaultApplicationsVC()->tableView()->selectRow(int(items.indexOf(listed(uti))));
        settle();
    }
    /// The main window with every window over it, to `name` in light (and in dark when asked).
    void picture(const QString &name)
    {
        settle();
        // Grabbing a widget renders only that widget and its children. Sheets, alerts and menus
        // are windows of their own and have to be painted on top by hand.
        QPixmap shot = m_main->grab();
        QPainter painter(&shot);
        const QPoint origin = m_main->mapToGlobal(QPoint());
        QList<QWidget *> over;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // Windows no more than one pixel wide are left out, as they would add nothing to see.
            if (top != m_main.get() && top->isVisible() && top->width() > 1)
                over.append(top);
        }
        // The sheet first, then the alerts and menus above it.
        std::stable_sort(over.begin(), over.end(), [](QWidget *a, QWidget *b) {
            // True only when the first is the sheet and the second is not, so the sheet moves to
            // the front. All other pairs count as equal, and the stable sort keeps them in the
            // order Qt listed them.
            return a->objectName() == QStringLiteral("OpenWithWindowController") && b->objectName() != QStringLiteral("OpenWithWindowController");
        });
        // Global positions are turned into positions within the picture: with the main window at
        // (100, 80), a sheet at (300, 120) is drawn at (200, 40). Whatever reaches beyond the main
        // window is cut off.
        for (QWidget *top : over)
            painter.drawPixmap(top->mapToGlobal(QPoint()) - origin, top->grab());
        // Ends the painting explicitly, because the painter would otherwise still be active on the
        // pixmap while it is saved.
        painter.end();
        EXPECT_TRUE(shot.save(artefact(name)));
    }

    // Kept as the source of items, so that a test can fill the collector again with the same
    // applications.
    DefaultApplicationsContainerPtr m_text, m_image, m_web;
    std::unique_ptr<QWidget> m_main;
    std::shared_ptr<RecordingHost> m_host;
};

TEST_F(OpenWithWindowTest, TheRightPanelShowsTheIllustrationTheChooserOrTheNoResultsPage)
{
    OpenWithWindowController &w = open();
    AppDependenciesContainerController *panel = w.rightPanelController();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->shouldShowScanningState());
    // The page arrives some turns after the window shows, so the test waits for it to exist and to
    // be the visible one.
    ASSERT_TRUE(waitFor([&] { return panel->emptySelectionStateVC() && panel->visibleViewController() == panel->emptySelectionStateVC(); }));
    QWidget *empty = panel->emptySelectionStateVC()->view();
    EXPECT_NE(empty->findChild<animations::OpenWithView *>(), nullptr) << "the Open With illustration";
    EXPECT_FALSE(w.shouldDescribeReasonOfBeingEmpty()) << "the illustration's face";
    EXPECT_EQ(w.buildRightPanelDescriptionLabel(),
              QStringLiteral("Select an extension on the left to preview and set its default application."));
    EXPECT_FALSE(w.actionBtn()->isEnabled());

    select(w, QStringLiteral("public.plain-text"));
    EXPECT_EQ(panel->visibleViewController(), std::static_pointer_cast<ViewController>(w.selectedDefaultTypeVC()));
    EXPECT_EQ(w.selectedDefaultTypeVC()->typeItem(), listed(QStringLiteral("public.plain-text")));
    EXPECT_EQ(w.actionBtn()->attributedTitle().string, QStringLiteral("Set as Default"));
    EXPECT_FALSE(w.actionBtn()->isEnabled()) << "the default is selected";
    // Any row other than the default's will do; with four applications, row 2 is the third.
    w.selectedDefaultTypeVC()->tableView()->selectRow(2);
    EXPECT_TRUE(w.actionBtn()->isEnabled());

    // No type matches this text. The no-results page has to replace the chooser although a type
    // was selected just before, and the action button has to go back to disabled.
    QTest::keyClicks(w.defaultApplicationsVC()->searchVC()->searchTextField(), QStringLiteral("nothing-like-it"));
    settle();
    ASSERT_TRUE(panel->noAppsFoundForSearchQueryVC());
    EXPECT_EQ(panel->visibleViewController(), panel->noAppsFoundForSearchQueryVC());
    EXPECT_FALSE(w.actionBtn()->isEnabled());
}

TEST_F(OpenWithWindowTest, TheListenerHearsTheCloseFirstAndTheApplicationInALaterTurn)
{
    OpenWithWindowController &w = open();
    select(w, QStringLiteral("public.png"));
    // Taken before the call, since the host gives up its own reference on the first message and
    // the test could no longer ask about the controller's lifetime.
    const std::weak_ptr<OpenWithWindow> weak = m_host->window;
    w.selectDefaultApplicationsControllerTryToSelectAppWithBundleID(*w.selectedDefaultTypeVC(), QStringLiteral("com.example.app01.png"));
    EXPECT_TRUE(m_host->heard.isEmpty()) << "nothing in the same turn";
    ASSERT_TRUE(waitFor([&] { return m_host->heard.size() == 2; }));
    EXPECT_EQ(m_host->heard, (QStringList{QStringLiteral("closed"), QStringLiteral("select com.example.app01.png")}));
    EXPECT_FALSE(m_host->window) << "the host dropped it on the first message";
    EXPECT_TRUE(waitFor([&] { return weak.expired(); })) << "and it goes once the second is out";

    // The close button alone: the listener hears of the close only.
    m_host->heard.clear();
    OpenWithWindowController &again = open();
    again.bottomBarCloseBtn()->performClick();
    ASSERT_TRUE(waitFor([&] { return !m_host->heard.isEmpty(); }));
    // Waits on after the first message, so that an application message sent by mistake in a later
    // turn would be in the list when it is compared.
    settle();
    EXPECT_EQ(m_host->heard, QStringList{QStringLiteral("closed")});

    // Escape closes it as its Close button does, wherever the keyboard is in it.
    m_host->heard.clear();
    OpenWithWindowController &third = open();
    QWidget *window = third.window()->window();
    window->activateWindow();
    settle();
    // Keys go to the widget that has the focus within the window; when there is none, the window
    // itself receives Escape.
    QWidget *focus = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(focus, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !m_host->heard.isEmpty(); })) << "Escape left the window open";
    settle();
    EXPECT_EQ(m_host->heard, QStringList{QStringLiteral("closed")});
}

TEST_F(OpenWithWindowTest, AReopenedWindowShowsTheSameTypeAndSortOrder)
{
    OpenWithWindowController &first = open();
    QAction byExtension;
    // The menu handler reads the sort option from the action's data; 1 selects sorting by
    // extension, as the check on the second window confirms.
    byExtension.setData(1);
    first.defaultApplicationsVC()->onMenuItemPressed(&byExtension);
    select(first, QStringLiteral("public.html"));
    first.onCloseButton();
    // The close takes effect in a later turn. Opening again before the host has dropped the first
    // window would mix the two, and from here on `first` must not be used.
    ASSERT_TRUE(waitFor([&] { return !m_host->window; }));
    settle();

    OpenWithWindowController &second = open();
    EXPECT_EQ(second.defaultApplicationsVC()->sortOption(), DefaultApplicationsGroupSortOption::ext);
    EXPECT_EQ(second.defaultApplicationsVC()->sortByButton()->titleLabel()->stringValue(), QStringLiteral("Extension"));
    EXPECT_EQ(second.defaultApplicationsVC()->selectedType(), listed(QStringLiteral("public.html")));
    EXPECT_EQ(second.selectedDefaultTypeVC()->typeItem(), listed(QStringLiteral("public.html")));
    EXPECT_EQ(second.rightPanelController()->visibleViewController(), std::static_pointer_cast<ViewController>(second.selectedDefaultTypeVC()));
}

TEST_F(OpenWithWindowTest, AClosedWindowFreesItsIllustrationEveryTime)
{
    // Each window's illustration builds a scene of its own; once the window has gone, nothing of
    // it may stay: not the view, not a layer, not an applier. In the last round a type is selected
    // first, so the right panel gives the illustration's page up before the window goes (a
    // reopened window shows that type again, so this comes once).
    for (int round = 0; round < 20; ++round) {
        // Names the round in each failure message, which tells a leak on every close from one that
        // only the last round's path causes.
        SCOPED_TRACE(round);
        OpenWithWindowController &w = open();
        AppDependenciesContainerController *panel = w.rightPanelController();
        ASSERT_TRUE(waitFor([&] { return panel->emptySelectionStateVC() && panel->visibleViewController() == panel->emptySelectionStateVC(); }));
        auto *illustration = panel->emptySelectionStateVC()->view()->findChild<animations::OpenWithView *>();
        ASSERT_NE(illustration, nullptr);
        // The scene is built after the view appears. Collecting earlier would find empty applier
        // groups, and the checks below would pass without having looked at anything.
        ASSERT_TRUE(waitFor([&] { return illustration->appliers().count() > 0; })) << "the scene is built";
        const QPointer<animations::OpenWithView> view(illustration);
        // Everything is remembered through weak pointers, since a single strong one held here
        // would keep alive the very objects whose release is tested. The list starts with the
        // view's root layer; each applier adds its own.
        std::vector<std::weak_ptr<platform::Layer>> layers{illustration->layer()};
        std::vector<std::weak_ptr<InstantAnimationApplier>> appliers;
        for (const auto *group : {&illustration->appliers().titlesInstantAnimationAppliers,
                                  &illustration->appliers().middleAppliersWithRepetition,
                                  &illustration->appliers().bottomAppliersWithRepetition}) {
            for (const auto &applier : *group) {
                appliers.push_back(applier);
                layers.push_back(applier->layer());
            }
        }
        const std::weak_ptr<OpenWithWindow> window = m_host->window;

        // Comes after the pointers have been collected, because the selection already destroys the
        // view and `illustration` dangles from then on.
        if (round == 19) {
            select(w, QStringLiteral("public.plain-text"));
            ASSERT_EQ(panel->visibleViewController(), std::static_pointer_cast<ViewController>(w.selectedDefaultTypeVC()));
            EXPECT_FALSE(view) << "the page given up takes the illustration with it";
        }
        w.onCloseButton();
        // `w` and `panel` are gone once this holds, so only the weak pointers are used below.
        ASSERT_TRUE(waitFor([&] { return window.expired() && !view; })) << "the window and its illustration go";
        settle();
        for (size_t i = 0; i < layers.size(); ++i)
            EXPECT_TRUE(layers[i].expired()) << "layer " << i << " of the closed window's scene";
        for (size_t i = 0; i < appliers.size(); ++i)
            EXPECT_TRUE(appliers[i].expired()) << "applier " << i << " of the closed window's scene";
        // One leak would likely return in each of the 20 rounds, with a line for every layer and
        // applier; the first failing round says enough.
        if (HasFailure())
            break;
    }
}

TEST_F(OpenWithWindowTest, TabAndTheArrowsMoveTheFocusBetweenThePanes)
{
    OpenWithWindowController &w = open();
    select(w, QStringLiteral("public.plain-text"));
    QWidget *list = w.defaultApplicationsVC()->tableView();
    QWidget *chooser = w.selectedDefaultTypeVC()->tableView();
    w.window()->activateWindow();
    list->setFocus();
    ASSERT_TRUE(waitFor([&] { return list->hasFocus(); }));
    struct Step
    {
        const char *name;
        Qt::Key key;
        QWidget *expected;
    };
    // The steps form a chain: each starts where the one before left the focus. Right goes list to
    // chooser and also chooser to list, as Tab does, while Left moves nothing, so its two steps
    // expect the pane they began in. Reordering or removing a step changes the starting pane of
    // the next.
    for (const Step &s : {Step{"Right in the list", Qt::Key_Right, chooser}, Step{"Left in the chooser", Qt::Key_Left, chooser},
                          Step{"Tab in the chooser", Qt::Key_Tab, list}, Step{"Left in the list", Qt::Key_Left, list},
                          Step{"Tab in the list", Qt::Key_Tab, chooser}, Step{"Right in the chooser", Qt::Key_Right, list}}) {
        SCOPED_TRACE(s.name);
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_TRUE(waitFor([&] { return s.expected->hasFocus(); }));
    }
    // Reveal in Finder goes to the chooser only while its list has the focus.
    EXPECT_FALSE(w.canPerformAppMenuAction(0, nullptr));
    // The last step ended in the list, where action 0 was just refused. The same action is
    // accepted once the chooser has the focus, while action 5 is refused even then.
    chooser->setFocus();
    ASSERT_TRUE(waitFor([&] { return chooser->hasFocus(); }));
    EXPECT_TRUE(w.canPerformAppMenuAction(0, nullptr));
    EXPECT_FALSE(w.canPerformAppMenuAction(5, nullptr));
}

TEST_F(OpenWithWindowTest, PicturesOfEveryStateInLightAndDark)
{
    // The dark pass repeats the light one in the same process, so the state that the first pass
    // changed is put back at the top of the loop.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppAppearance::setCurrent(dark ? std::optional(Appearance::Dark) : std::nullopt);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        AlertPreferences::dontShowAlertForChangeDefaultApplication()->setValue(false);
        // Without this the second window would open with the type selected last, and the picture
        // without a selection would show the chooser.
        CategoryActiveItemManager::shared().setDefaultApplications(nullptr);
        // The light pass makes another application the default. The store is set back to app01
        // first and the collector filled afterwards, so that both passes start from the same
        // default.
        setHandler(QStringLiteral("public.plain-text"), QStringLiteral("com.example.app01.plain-text"));
        fillCollector({m_text, m_image, m_web});
        OpenWithWindowController &w = open();
        picture(QStringLiteral("open-with-no-selection") + suffix);

        select(w, QStringLiteral("public.png"));
        EXPECT_TRUE(w.selectedDefaultTypeVC()->singleAppLabel()->isVisible());
        picture(QStringLiteral("open-with-one-application") + suffix);

        select(w, QStringLiteral("public.plain-text"));
        // Selects an application other than the default, so the picture shows the action button
        // enabled.
        w.selectedDefaultTypeVC()->tableView()->selectRow(2);
        picture(QStringLiteral("open-with-many-applications") + suffix);

        // The row's context menu in the list.
        DefaultApplicationsVC &list = *w.defaultApplicationsVC();
        const int webRow = int(list.group().filteredItems().indexOf(listed(QStringLiteral("public.html"))));
        // No real right click takes place, so the clicked row is set and the menu prepared by
        // hand, in that order, before it pops up over the middle of the row.
        list.setClickedRow(webRow);
        list.menuWillOpen();
        list.contextMenu()->popup(list.tableView()->mapToGlobal(list.tableView()->rectOfRow(webRow).center().toPoint()));
        ASSERT_TRUE(waitFor([&] { return list.contextMenu()->isVisible(); }));
        picture(QStringLiteral("open-with-row-menu") + suffix);
        // picture() includes every visible top-level window, so a menu, notice or alert left open
        // would show up in all later pictures.
        list.contextMenu()->close();

        // The notice after a change.
        select(w, QStringLiteral("public.plain-text"));
        w.selectedDefaultTypeVC()->tableView()->selectRow(2);
        w.onActionBtnPressed();
        SystemAlert *notice = shownAlert();
        ASSERT_NE(notice, nullptr);
        picture(QStringLiteral("open-with-notice") + suffix);
        closeAlerts();

        // A change the system refuses.
        const QString store = platform::LaunchServices::handlerStorePath();
        // Read after the successful change above, so the copy holds the new default. The file is
        // then replaced by content that is no valid store, which makes the next change fail.
        const QByteArray kept = readFile(store);
        QFile::remove(store);
        writeFile(store, QByteArray("damaged"));
        // Row 2 has just become the default; another row is needed for the button to attempt a
        // change at all.
        w.selectedDefaultTypeVC()->tableView()->selectRow(3);
        w.onActionBtnPressed();
        ASSERT_NE(shownAlert(), nullptr);
        picture(QStringLiteral("open-with-refused-change") + suffix);
        closeAlerts();
        QFile::remove(store);
        // Restores the store before going on, as the next pass writes a handler into it again.
        writeFile(store, kept);

        // The Finder-access alert of the show-all-files button, with the check refusing.
        const int pngRow = int(list.group().filteredItems().indexOf(listed(QStringLiteral("public.png"))));
        auto *cell = qobject_cast<DefaultApplicationCell *>(list.tableView()->viewAtColumn(0, pngRow, true));
        ASSERT_NE(cell, nullptr);
        cell->didPressOnShowInFinderButton();
        // This alert belongs to the list's own alert controller and is not a SystemAlert.
        // shownAlert() and closeAlerts() don't find it, so it is awaited and hidden through that
        // controller.
        ASSERT_TRUE(waitFor([&] { return !list.alertController().controller()->alerts().isEmpty(); }));
        picture(QStringLiteral("open-with-finder-access") + suffix);
        for (const auto &alert : list.alertController().controller()->alerts())
            list.alertController().controller()->hide(alert);
        settle();

        // A search, then one without results.
        w.makeSearchFieldActive();
        settle();
        // "ht" occurs in all five extensions of the web page type, such as htm and xht, and in
        // none of txt, text or png.
        QTest::keyClicks(list.searchVC()->searchTextField(), QStringLiteral("ht"));
        settle();
        picture(QStringLiteral("open-with-search") + suffix);
        // The keys are added to the text already in the field, so the search becomes "htzq", which
        // fits no type.
        QTest::keyClicks(list.searchVC()->searchTextField(), QStringLiteral("zq"));
        settle();
        picture(QStringLiteral("open-with-no-results") + suffix);

        w.onCloseButton();
        // The host must have dropped this window before the next pass opens another one and stores
        // it in the same place.
        ASSERT_TRUE(waitFor([&] { return !m_host->window; }));
        settle();
    }
}

} // namespace
} // namespace purgo::test
