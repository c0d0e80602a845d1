// The updates screen's parts rendered offscreen to build/artefacts, light and dark: the list in
// sections, flat, by size, searched and searched without a result, its context menu, the
// details pane, and the empty-tab scene in each scan state and selection (with the vertical
// arrow over the host's bottom right once everything is ticked); no text in them is cut at the
// bottom.
#include "screens/updates/screen/UpdaterAppDetailsViewController.h"

#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/updates/screen/UpdaterAppListViewController.h"
#include "screens/updates/screen/UpdaterViewBase.h"

#include "screens/updates/screen/tests/UpdatesScreenTestSupport.h"

#include "screens/main-window-search/SearchBarViewController.h"
#include "toolkit/animations/EmptyViewGenerator.h"
#include "tests/common/ProgramTexts.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "platform/Clock.h"
#include "platform/tests/EventLoopWait.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// The column takes a listener, but the pictures depend on neither callback.
class NullColumnListener final : public UpdaterAppListViewControllerListener
{
public:
    void onUpdaterAppListSelectionChanged(const UpdaterItemPtr &) override {}
    void updaterUpdateApps(const QList<UpdaterItemPtr> &) override {}
};

// The tests use the updates by index: 1 is Field Notes, 3 is Sketchbook with the long description,
// 4 is Self Updater with size 0 and no date. Reordering the list in SetUp() changes what they show
// and expect.
class UpdatesScreenPicturesTest : public UpdatesScreenFixture
{
protected:
    void SetUp() override
    {
        UpdatesScreenFixture::SetUp();
        // The palette belongs to the whole application, so it is kept here and put back in
        // TearDown().
        m_palette = QApplication::palette();
        // Created for every test but installed as the default clock just by the empty scene's
        // test; the list and the details pane run without it.
        m_clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 11, 18), QTime(10, 0), Qt::UTC));
        // The dates are offsets from the real present, so each update has the same age on
        // whichever day the test runs.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // One update of each of five types, two of them with canBeUpdated false. Sketchbook's
        // description has line breaks, bullets, an ampersand and a tag, so that the details
        // picture shows how these are drawn.
        m_updates = {
            update({.name = QStringLiteral("Pages"), .type = UpdaterItemType::appStore, .size = 412'000'000, .date = now.addDays(-2),
                    .canBeUpdated = false}),
            update({.name = QStringLiteral("Field Notes"), .type = UpdaterItemType::iOS, .size = 38'000'000, .date = now.addDays(-20)}),
            update({.name = QStringLiteral("Brewed Coffee"), .type = UpdaterItemType::homebrew, .size = 5'400'000, .date = now.addDays(-1)}),
            update({.name = QStringLiteral("Sketchbook"), .type = UpdaterItemType::sparkle, .size = 96'000'000, .date = now.addSecs(-3600),
                    .description = QStringLiteral("What's new in 2.0:\n\u2022 A faster canvas\n\u2022 New brushes & <b>pens</b>\n\u2022 Fixes for crashes on start")}),
            update({.name = QStringLiteral("Self Updater"), .type = UpdaterItemType::custom, .size = 0, .canBeUpdated = false}),
        };
        // The scripted reader hands out these same objects, so a tick set through m_updates is
        // meant to reach the items the manager found. That is why the ticks follow the scan.
        makeManager(std::vector<UpdaterItemPtr>(m_updates.begin(), m_updates.end()));
        scan();
        m_updates[1]->setWithSelected(true);
        m_updates[3]->setWithSelected(true);
        drain();
    }
    void TearDown() override
    {
        QApplication::setPalette(m_palette);
        // The default clock outlives the test; left in place, later tests would run on a clock
        // that nobody advances.
        platform::Clock::setDefaultClock(nullptr);
        UpdatesScreenFixture::TearDown();
    }
    // Called before a test builds its widgets, so that they start out with the right palette. The
    // drain delivers the palette change to what already exists.
    void useAppearance(bool dark)
    {
        QApplication::setPalette(dark ? PaletteAppearanceApplier::darkPalette() : PaletteAppearanceApplier::lightPalette());
        drain();
    }
    /// Saves the picture of `window` once no text of it is cut at the bottom.
    static void saveWhole(QWidget *window, const QString &name)
    {
        // An expectation and not an assertion: the picture is still written when a text is cut,
        // and shows where.
        EXPECT_EQ(textsCutAtTheBottom(window), QStringList()) << name.toStdString();
        saveArtefact(window, name);
    }
    static QString suffix(bool dark) { return dark ? QStringLiteral("-dark") : QStringLiteral("-light"); }

    QPalette m_palette;
    std::shared_ptr<platform::ManualClock> m_clock;
    std::vector<std::shared_ptr<ApplicationUpdate>> m_updates;
};

TEST_F(UpdatesScreenPicturesTest, TheListInItsOrdersAndSearches)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        useAppearance(dark);
        const auto listener = std::make_shared<NullColumnListener>();
        const auto column = UpdaterAppListViewController::make(listener, [this] { return m_manager; });
        QWidget window;
        window.resize(420, 640);
        column->columnView()->setParent(&window);
        column->columnView()->setGeometry(0, 0, 420, 640);
        window.show();
        drain();
        const auto &sort = column->sortController();
        // Picks an entry as a click would, by its position, which equals the raw value of the
        // order.
        const auto choose = [&](UpdaterSortType type) {
            sort->menuItems().at(int(rawValue(type)))->trigger();
            drain();
        };

        choose(UpdaterSortType::applicationsSource);
        column->outlineView()->selectRow(2);
        drain();
        // Section headers are rows too: 2 headers and 5 updates make 7, which holds only while
        // both sections are expanded.
        EXPECT_EQ(column->outlineView()->numberOfRows(), 7) << "two sections, five updates";
        saveWhole(&window, QStringLiteral("updates-list-sections") + suffix(dark));

        choose(UpdaterSortType::nameAZ);
        // A flat order has no headers, so just the five updates remain.
        EXPECT_EQ(column->outlineView()->numberOfRows(), 5);
        saveWhole(&window, QStringLiteral("updates-list-flat") + suffix(dark));

        choose(UpdaterSortType::sizeLargeToSmall);
        saveWhole(&window, QStringLiteral("updates-list-by-size") + suffix(dark));

        QLineEdit *field = column->searchVC()->searchTextField();
        column->searchVC()->makeSearchFieldActive();
        field->setFocus();
        // Of the five names only Sketchbook contains these letters. The keys are typed into the
        // field, so the search runs through the same path as a user's input.
        QTest::keyClicks(field, QStringLiteral("sk"));
        drain();
        // drain() handles what is pending but lets no real time pass, so the animation needs a
        // wait of its own.
        QTest::qWait(300); // the field's growing
        saveWhole(&window, QStringLiteral("updates-list-search") + suffix(dark));

        // Without this the new text would be added to the old and the query would be "sknothing
        // like it".
        column->searchVC()->clearSearchField();
        QTest::keyClicks(field, QStringLiteral("nothing like it"));
        drain();
        EXPECT_TRUE(column->hasntResultsForNonEmptySearchQuery());
        saveWhole(&window, QStringLiteral("updates-list-search-no-result") + suffix(dark));
        // Emptied again so that the context menu opens over the full list.
        column->searchVC()->clearSearchField();
        drain();

        // The context menu of an update row.
        choose(UpdaterSortType::applicationsSource);
        // Stands in for the right click. In the order with sections row 0 is a header, so row 1 is
        // the first update.
        column->outlineView()->noteClickedRow(1);
        QMenu *menu = column->contextMenu();
        // Called by hand before the entries are counted, since popup() comes later.
        column->menuWillOpen(menu);
        ASSERT_EQ(menu->actions().size(), 4);
        // popup() returns at once, whereas exec() would block the test until the menu closed.
        menu->popup(window.mapToGlobal(QPoint(120, 160)));
        drain();
        // The menu is saved without the check for cut texts that saveWhole() makes.
        saveArtefact(menu, QStringLiteral("updates-list-context-menu") + suffix(dark));
        menu->hide();
        choose(UpdaterSortType::applicationsSource);
    }
}

TEST_F(UpdatesScreenPicturesTest, TheDetailsPane)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        useAppearance(dark);
        const auto pane = UpdaterAppDetailsViewController::make();
        QWidget window;
        window.resize(600, 700);
        pane->view()->setParent(&window);
        pane->view()->setGeometry(0, 0, 600, 700);
        window.show();
        pane->setItem(m_updates[3]);
        drain();
        EXPECT_EQ(pane->appNameLabel()->stringValue(), QStringLiteral("Sketchbook"));
        saveWhole(&window, QStringLiteral("updates-details") + suffix(dark));
        // The same pane takes the second update, so the picture also shows whether anything of
        // Sketchbook is left behind. A size of 0 has to appear as "-".
        pane->setItem(m_updates[4]);
        drain();
        EXPECT_EQ(pane->updateSizeValueLabel()->stringValue(), QStringLiteral("-"));
        saveWhole(&window, QStringLiteral("updates-details-unknowns") + suffix(dark));
    }
}

TEST_F(UpdatesScreenPicturesTest, TheEmptySceneInEachStateAndSelection)
{
    // Installed before the scene is built, so that the scene meets the manual clock from the
    // start. TearDown() takes it out again.
    platform::Clock::setDefaultClock(m_clock);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        useAppearance(dark);
        UpdaterEmptyView::setIntroductionPlayedForTesting(true); // the settled loop
        // The host as the main window gives it: the right pane over a column, the bottom bar
        // under both.
        QWidget window;
        // The parts fill the window exactly: 360 + 640 = 1000 across and 660 + 60 = 720 down. The
        // scene is centred in the pane, with 26 left and right (640 - 588 = 52) and 34 above and
        // below (660 - 592 = 68).
        window.resize(1000, 720);
        auto *pane = new QWidget(&window);
        pane->setGeometry(360, 0, 640, 660);
        auto *bar = new QWidget(&window);
        bar->setGeometry(0, 660, 1000, 60);
        // A plain child widget paints no background of its own, so without this the bar would not
        // cover what lies beneath it.
        bar->setAutoFillBackground(true);
        auto scene = std::make_unique<UpdaterViewBase>(UpdaterEmptyViewController::make([this] { return m_manager; }));
        const auto state = scene->updaterEmptyView();
        scene->setParent(pane);
        scene->setGeometry(26, 34, 588, 592);
        scene->setupScene(animations::EmptyViewGenerator::RepeatedShowingOffset);
        window.show();
        drain();
        // Advances the manual clock by 4 x 400 = 1600 ms in steps, so that work started by one
        // step can continue in the next. The short real waits serve Qt's own timers, which the
        // manual clock does not drive.
        const auto settle = [&] {
            for (int round = 0; round < 4; ++round) {
                drain();
                m_clock->advance(400);
                QTest::qWait(20);
            }
            drain();
        };
        const auto settleOn = [&](UpdatesManager::SelectionState expected) { waitForSelection(*state, expected, *m_clock); };
        // Sets the scan state directly, without a scan, and then tells the controller itself. The
        // manager's items and their ticks stay as they were.
        const auto setState = [&](UpdatesScanState::State value) {
            m_manager->scanState()->setState(value);
            state->updatesManagerStateDidChange();
            settle();
        };

        setState(UpdatesScanState::State::foundResults);
        // SetUp() left two updates ticked, and the second round starts from the same items.
        for (const auto &item : m_updates)
            item->setWithSelected(false);
        settleOn(UpdatesManager::SelectionState::none);
        saveWhole(&window, QStringLiteral("updates-empty-none-selected") + suffix(dark));

        m_updates[1]->setWithSelected(true);
        settleOn(UpdatesManager::SelectionState::some);
        saveWhole(&window, QStringLiteral("updates-empty-some-selected") + suffix(dark));

        // Two of the five updates have canBeUpdated false, and the selection is still expected to
        // reach all.
        m_manager->selectAll();
        settleOn(UpdatesManager::SelectionState::all);
        // The picture alone would not fail without the arrow, so its container is checked here. If
        // the assertion ends the test, the scene is still destroyed before the window, being
        // declared after it.
        ASSERT_NE(state->selectedArrowContainerManager()->container(), nullptr);
        saveWhole(&window, QStringLiteral("updates-empty-all-selected") + suffix(dark));

        // From here to deselectAll() everything stays ticked, so the next three pictures are taken
        // with the full selection.
        setState(UpdatesScanState::State::isScanning);
        saveWhole(&window, QStringLiteral("updates-empty-scanning") + suffix(dark));
        setState(UpdatesScanState::State::noUpdates);
        EXPECT_FALSE(state->emptyStateInfoContainer()->isHidden());
        saveWhole(&window, QStringLiteral("updates-empty-no-updates") + suffix(dark));
        setState(UpdatesScanState::State::noIntenetConnection);
        saveWhole(&window, QStringLiteral("updates-empty-no-connection") + suffix(dark));
        // The dark round uses the same manager, so it is put back to found results with nothing
        // ticked.
        setState(UpdatesScanState::State::foundResults);
        m_manager->deselectAll();
        settleOn(UpdatesManager::SelectionState::none);
        // The scene belongs to the unique_ptr and, as a child widget, to the pane as well.
        // Deleting it first takes it out of the pane, so the window does not delete it a second
        // time.
        scene.reset();
    }
}

} // namespace
} // namespace purgo::test
