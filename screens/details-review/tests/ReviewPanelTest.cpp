/*
 * Drives one review panel through scripted models, fake services and a hand-moved clock, and
 * checks its texts, buttons, progress bar, list and closing. A test usually builds the panel with
 * `open` or `openReady`, presses a button or posts a key, lets the scripted operation report with
 * `notify`, `completeCheck` or `finish`, and advances the clock before it reads the state again.
 * The fixture swaps process-wide state (clock, home, settings cache, shared services) in `SetUp`
 * and puts it back in `TearDown`. Two parameterised suites walk one path over several forms and
 * sources, and two tests measure the laid-out bottom bar at fixed window widths.
 */
#include "screens/details-review/ReviewPanelServices.h"

#include "toolkit/ui-kit/views/CustomProgressBar.h"
#include "screens/details-review/SelectedFilesVC.h"
#include "screens/details-review/tests/ReviewPanelFakes.h"
#include "toolkit/cocoa/StyledText.h"
#include "platform/Clock.h"
#include "tests/common/TestSupport.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/common-controls/TextField.h"
#include "screens/details-review/tests/ReviewTestModel.h"
#include "screens/selection-info/SelectionCounters.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/texts/UpdaterLocalizable.h"
#include "platform/SystemRoot.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/ApplicationActivation.h"
#include "foundation/preferences/ShellDefaults.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

class ReviewPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs with its settings pointed at
        // an empty path. `TearDown` still runs afterwards and has to cope with a fixture that is
        // half set up.
        ASSERT_TRUE(home.isValid());
        // Installed before a panel exists, so that timers taken from the default clock move with
        // `world.advance` and not with real time.
        platform::Clock::setDefaultClock(world.clock);
        qputenv("HOME", home.path().toUtf8());
        // The settings live in this test's own home: the system root keeps the home it first
        // read, so setting HOME alone left every later test with the first one's (a setting
        // switched off by one test then closed the next test's success view by itself).
        platform::SystemRoot::set(platform::SystemRoot::root(), home.path());
        // Comes after the change of root: values cached from the previous test's home are dropped,
        // and the next read goes to the new one.
        ShellDefaults::resetCachedValuesForTesting();
        // The services are one shared object, so what an earlier test put in is cleared first. The
        // callbacks set below capture `this` and must not outlive the fixture, which is why
        // `TearDown` resets them again.
        ReviewPanelServices::shared().reset();
        auto &services = ReviewPanelServices::shared();
        // One counter for both directions: 1 means one disable is still open, 0 means they
        // balance. A second disable without an enable would show as 2, an enable too many as -1.
        services.setDisableDragAndDrop([this] { ++dragAndDropDisabled; });
        services.setEnableDragAndDrop([this] { --dragAndDropDisabled; });
        services.setOnRemoveDialogClosed([this] { ++dialogsClosed; });
        // Reads the field when it is asked, so a test can change `mainWindowOpen` after the panel
        // has been built.
        services.setIsMainWindowOpened([this] { return mainWindowOpen; });
        services.setTryToShowRecommendationWithListener([this](QObject *bar) { recommendationBars.append(bar); });
        // These three share one list, so a test can check the order of the calls as well as which
        // were made.
        services.setMakeMainWindowActive([this] { calls.append(QStringLiteral("active")); });
        services.setCreateWindowController([this] { calls.append(QStringLiteral("create")); });
        services.setCloseFastRemoveCtrl([this] { calls.append(QStringLiteral("closeFast")); });
    }
    void TearDown() override
    {
        // The panel goes first, while the services and the clock are still in place, because
        // releasing a panel that ran calls the enable callback. A test that deletes the panel
        // itself must set `panel` to a new one or to null before it gets here.
        delete panel;
        // Timers still waiting are dropped before the clock is taken away, so none is left to fire
        // for a deleted panel.
        world.clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        ReviewPanelServices::shared().reset();
        ShellDefaults::resetCachedValuesForTesting();
        platform::SystemRoot::reset();
    }

    /// A panel over the scripted operation, shown, with the presenter set; the readiness check
    /// has not ended yet.
    void open(SelectedFilesSource source = SelectedFilesSource::mainWindow, SelectedFilesAction action = SelectedFilesAction::remove)
    {
        // Wraps whatever `operation` holds now, so a test that wants a new operation must assign
        // it before the call. An earlier panel is not deleted here; a test that opens a second one
        // deletes the first itself.
        manager = std::make_shared<ScriptedDataManager>(operation, source, action);
        // Built without a parent, so no Qt parent deletes it and the fixture owns it.
        panel = new SelectedFilesVC(nullptr, world.environment());
        panel->resize(720, 520);
        panel->configWithData(manager);
        // The presenter gets the address of the fixture's own `host`, so a later change to
        // `host.state` is seen by a panel that is already open.
        presenter->host = &host;
        panel->setPresenterController(presenter);
        panel->show();
    }
    /// `open`, then the check ends with every item ready.
    void openReady(SelectedFilesSource source = SelectedFilesSource::mainWindow, SelectedFilesAction action = SelectedFilesAction::remove)
    {
        open(source, action);
        operation->completeCheck(true);
    }
    // The key goes out as an application notification and not as a Qt key event, so the panel
    // needs no focus to get it. Esc has a notification name of its own, while other keys differ by
    // their code.
    void pressReturn() { AppNotification::CreateKeyPressedNotificationWithCode(36); }
    void pressEsc() { platform::NotificationCenter::defaultCenter().post(QStringLiteral("EscPressed")); }

    // The directory is deleted with this member, after `TearDown` has already moved the system
    // root away from it.
    QTemporaryDir home;
    PanelWorld world;
    // Held by the fixture as well as by the data manager, so a test can still drive the model
    // after its panel is gone.
    std::shared_ptr<ScriptedOperation> operation = std::make_shared<ScriptedOperation>();
    std::shared_ptr<ScriptedDataManager> manager;
    std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
    FakeHostScreen host;
    SelectedFilesVC *panel = nullptr;
    int dragAndDropDisabled = 0;
    int dialogsClosed = 0;
    bool mainWindowOpen = true;
    // Borrowed pointers, kept for comparison and not owned here.
    QList<QObject *> recommendationBars;
    QStringList calls;
};

// The bar's value is 0.1 + 0.9 × progress, held at 0.9 while a run goes on. Progress 0.5 gives
// 0.55; 0.8888 gives 0.89992 and just escapes the cap; 0.95 would give 0.955 and becomes 0.9. The
// rest up to 1.0 is kept for a run that has succeeded.
TEST_F(ReviewPanelTest, ProgressArithmeticIsSinglePrecisionAndCappedWhileRunning)
{
    struct Row
    {
        double progress;
        float expected;
    };
    const Row rows[] = {
        {0.0, 0.1f},
        {0.5, float(0.1 + 0.9 * double(0.5f))},
        {1.0 / 3.0, float(0.1 + 0.9 * double(float(1.0 / 3.0)))},
        {0.8888, float(0.1 + 0.9 * double(0.8888f))},
        {0.95, 0.9f}, // 0.1 + 0.9 × 0.95 passes 0.9
        {0.99, 0.9f},   // the model's "nothing to perform"
        {1.0, 0.9f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.progress);
        // An exact comparison, so the rounding counts: progress is narrowed to float first, the
        // sum is done in double, and the result is narrowed again. Computing it in one precision
        // throughout could differ in the last bit for a value such as 1/3.
        EXPECT_EQ(SelectedFilesVC::progressBarValueForProgress(row.progress), row.expected);
    }
}

/// The remove and update forms of every state of the table.
struct FormRow
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    SelectedFilesAction action;
    QString mainAtStart;
    // Icon states are compared as plain numbers. Over start, running, stopped and failed, the
    // remove form goes 1, 2, 1, 1, while the update form stays at 0.
    int iconAtStart;
    QString running;
    int iconRunning;
    bool animatedRunning;
    QString stoppedHeader;
    QString stoppedMain;
    int iconStopped;
    QString failedHeader;
    int iconFailed;
    QString succeededHeader;
    // The name over the items not done yet while the run goes on; `failedGroup` is the name over
    // them once it has ended with errors.
    QString runningGroup;
    QString failedGroup;
    /// A removal that failed in part tells what it freed; an update frees nothing worth telling
    /// beside "some items were not updated".
    bool failedTellsFreedSize;
    // Makes a failure message show the row's name in place of the raw bytes of the struct.
    friend void PrintTo(const FormRow &row, std::ostream *os) { *os << row.name; }
};

// Brings in the whole fixture, so each row runs with its own home, services and scripted
// operation.
class ReviewPanelFormsTest : public ReviewPanelTest, public ::testing::WithParamInterface<FormRow>
{
};

// One panel is carried through the states in order: loading, checking, ready, running, stopped,
// running again, failed, running again, succeeded, closed. The counts checked along the way add up
// from the start, so a step put in or taken out changes the numbers expected further down.
TEST_P(ReviewPanelFormsTest, StateTable)
{
    const FormRow &row = GetParam();
    manager = nullptr;
    // Loading: the model has not arrived.
    {
        auto held = std::make_shared<ScriptedDataManager>(operation, SelectedFilesSource::mainWindow, row.action);
        // Set before `configWithData`, so that call brings no model and the panel stays in loading
        // until the test hands the model over through `pending`.
        held->holdModel = true;
        panel = new SelectedFilesVC(nullptr, world.environment());
        panel->resize(720, 520);
        panel->configWithData(held);
        panel->setPresenterController(presenter);
        presenter->host = &host;
        panel->show();
        EXPECT_EQ(panel->state(), ReviewPanelState::loading);
        EXPECT_EQ(panel->headerText(), QStringLiteral("Start title"));
        EXPECT_EQ(panel->mainButtonTitle(), row.mainAtStart);
        EXPECT_EQ(panel->mainButtonIconState(), row.iconAtStart);
        EXPECT_FALSE(panel->isMainButtonEnabled());
        EXPECT_EQ(panel->secondButtonTitle(), SelectedFilesLocalizable::closeAtStart());
        EXPECT_TRUE(panel->isSecondButtonVisible());
        EXPECT_FALSE(panel->isProgressBarVisible());
        EXPECT_TRUE(panel->isSpinnerAnimating());
        EXPECT_TRUE(world.list->displayed.isEmpty());
        // Checking: the model arrives, its check runs.
        held->pending(operation);
        // Keeps the data manager beyond this block; its `successes` is read near the end.
        manager = held;
    }
    EXPECT_FALSE(panel->isSpinnerAnimating());
    EXPECT_EQ(panel->state(), ReviewPanelState::checking);
    EXPECT_FALSE(panel->isMainButtonEnabled());
    EXPECT_EQ(world.list->displayed.last(), panel->groupsByType());
    // The list already shows its groups while the check runs, but they are not expanded until the
    // check has ended, when the count goes to 1.
    EXPECT_EQ(world.list->expands, 0);
    // Ready: the check ends.
    operation->completeCheck(true);
    EXPECT_EQ(panel->state(), ReviewPanelState::ready);
    EXPECT_TRUE(panel->isMainButtonEnabled());
    EXPECT_EQ(panel->mainButtonAction(), ReviewMainButtonAction::startRemoving);
    EXPECT_EQ(world.list->expands, 1);
    EXPECT_EQ(panel->displaySelectionInfo()->selectedCount(), 3);
    EXPECT_EQ(panel->displaySelectionInfo()->itemsType(),
              row.action == SelectedFilesAction::remove ? SelectedItemsType::files : SelectedItemsType::updates);

    // Running.
    panel->pressMainButton();
    // The recorded value is the force-permanent flag of the run. The main button starts an
    // ordinary run, so it is false; `startRemovingForcePermanent(true)` records true.
    EXPECT_EQ(operation->runs, QList<bool>{false});
    // The operation has received the context of the host screen, here the one for the state `host`
    // starts in.
    EXPECT_EQ(operation->context(), QStringLiteral("Applications"));
    EXPECT_EQ(panel->state(), ReviewPanelState::running);
    EXPECT_EQ(panel->headerText(), row.running);
    EXPECT_EQ(panel->mainButtonTitle(), SelectedFilesLocalizable::stopDuringRemove());
    EXPECT_EQ(panel->mainButtonIconState(), row.iconRunning);
    EXPECT_EQ(panel->isMainButtonAnimated(), row.animatedRunning);
    EXPECT_EQ(panel->mainButtonAction(), ReviewMainButtonAction::stopRemoving);
    EXPECT_FALSE(panel->isSecondButtonVisible());
    EXPECT_TRUE(panel->isProgressBarVisible());
    // The bar does not start empty: progress 0 gives 0.1 + 0.9 × 0 = 0.1.
    EXPECT_FLOAT_EQ(panel->progressBar()->finalValue(), 0.1f);
    EXPECT_EQ(world.list->displayed.last(), panel->groupsDuringRemove());
    // `static_pointer_cast` checks nothing at run time, so this is valid just as long as the
    // running and the failed groups are both of this class. The two forms share the class and
    // differ in the name it carries.
    EXPECT_EQ(std::static_pointer_cast<SelectedFilesGroupsByRemoveStatus>(panel->groupsDuringRemove())->notRemovedItemsGroupName,
              row.runningGroup);
    EXPECT_EQ(std::static_pointer_cast<SelectedFilesGroupsByRemoveStatus>(panel->groupsAfterRemoveWithErrors())->notRemovedItemsGroupName,
              row.failedGroup);
    // A close during a run has to go through the question first.
    EXPECT_FALSE(panel->isPossibleToClose());
    EXPECT_EQ(dragAndDropDisabled, 1);

    // Stopped: Esc stops without asking, the model reports the end.
    pressEsc();
    EXPECT_TRUE(world.alerts.isEmpty());
    EXPECT_EQ(operation->stops, 1);
    // The panel counts as no longer working from the moment it asks for the stop, before the model
    // has ended. The stopped state is checked after `finish(false, true)`, whose second argument
    // says that a stop ended the run; `finish(false)` alone reports a failure.
    EXPECT_FALSE(panel->isWorking());
    operation->finish(false, true);
    EXPECT_EQ(panel->state(), ReviewPanelState::stopped);
    EXPECT_EQ(panel->headerText(), row.stoppedHeader);
    EXPECT_EQ(panel->mainButtonTitle(), row.stoppedMain);
    EXPECT_EQ(panel->mainButtonIconState(), row.iconStopped);
    EXPECT_EQ(panel->secondButtonTitle(), SelectedFilesLocalizable::closeAfterPartialRemove());
    EXPECT_TRUE(panel->isSecondButtonVisible());
    EXPECT_FALSE(panel->isProgressBarVisible());
    EXPECT_EQ(world.list->displayed.last(), panel->groupsAfterRemoveWithErrors());
    // A stop gives no hint on the list; the failure further down does.
    EXPECT_TRUE(world.list->hints.isEmpty());

    // Failed: resumed, some items fail; something was removed.
    panel->pressMainButton();
    EXPECT_EQ(panel->state(), ReviewPanelState::running);
    // Set before `finish`, so the size is there when the panel enters the failed state and writes
    // its result text.
    operation->removedSize = 2'000'000;
    operation->finish(false);
    EXPECT_EQ(panel->state(), ReviewPanelState::failed);
    EXPECT_EQ(panel->headerText(), row.failedHeader);
    EXPECT_EQ(panel->mainButtonTitle(), SelectedFilesLocalizable::retryAfterPartialRemove());
    EXPECT_EQ(panel->mainButtonIconState(), row.iconFailed);
    EXPECT_EQ(panel->mainButtonAction(), ReviewMainButtonAction::startRemoving);
    EXPECT_EQ(panel->isResultStatusVisible(), row.failedTellsFreedSize);
    if (row.failedTellsFreedSize)
        EXPECT_EQ(panel->resultStatusText(), SelectedFilesLocalizable::cleaningResultTextForBytes(2'000'000));
    // The hint comes without the clock moving. `TheHintWaitsWhenTheModelAsks` covers the delayed
    // case.
    EXPECT_EQ(world.list->hints, QList<int>{2});

    // Succeeded: the retry does the rest; the bar fills, then the success state shows.
    panel->pressMainButton();
    // Starting again takes away the result of the run before, so an old freed size does not stand
    // beside a new run.
    EXPECT_FALSE(panel->isResultStatusVisible());
    operation->finish(true);
    EXPECT_EQ(panel->state(), ReviewPanelState::running);
    // The filling of the bar plays on the fake clock. Without this step the panel would still be
    // in the running state and the checks below would fail.
    world.advance(2000);
    EXPECT_EQ(panel->state(), ReviewPanelState::succeeded);
    EXPECT_EQ(panel->headerText(), row.succeededHeader);
    EXPECT_EQ(panel->mainButtonAction(), ReviewMainButtonAction::hideOnMainButtonPressed);
    EXPECT_FALSE(panel->isSecondButtonVisible());
    EXPECT_FALSE(panel->isProgressBarVisible());
    EXPECT_EQ(world.list->displayed.last(), panel->groupsByType());
    // Three runs were started, but the stopped and the failed one do not count as successes.
    EXPECT_EQ(manager->successes, 1);
    EXPECT_TRUE(recommendationBars.isEmpty()); // the host screen has no bottom bar
    EXPECT_TRUE(panel->isCheckboxVisible());

    // The main button closes through the presenter, flagged as the main button's close.
    panel->pressMainButton();
    // `closes` gets one entry for each close. True means the main button closed the panel; closes
    // by Return, by the panel itself or after the question are recorded as false.
    EXPECT_EQ(presenter->closes, QList<bool>{true});
    // Over a stop, a failure and a success the disables and enables balance, so drag and drop is
    // back on once the panel has closed.
    EXPECT_EQ(dragAndDropDisabled, 0);
    EXPECT_EQ(dialogsClosed, 1);
}

// The rows are built when the suite is registered, before any `SetUp`, so their texts cannot
// depend on the fixture. The values are matched to the fields of `FormRow` by position: a field
// added in the middle of the struct needs a value at the same place in both rows.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReviewPanelFormsTest,
    ::testing::Values(
        FormRow{"remove", SelectedFilesAction::remove, SelectedFilesLocalizable::removeAtStart(), 1,
                SelectedFilesLocalizable::dialogTitleDuringRemove(), 2, true,
                SelectedFilesLocalizable::dialogTitleAfterPartialRemoveStopped(), SelectedFilesLocalizable::removeAfterPartialRemove(),
                1, SelectedFilesLocalizable::dialogTitleAfterPartialRemoveWithErrors(), 1,
                SelectedFilesLocalizable::dialogTitleAfterCompleteRemove(), SelectedFilesLocalizable::removingItems(),
                SelectedFilesLocalizable::notRemovedItems(), true},
        FormRow{"update", SelectedFilesAction::update, UpdaterLocalizable::updateButtonTitle(), 0,
                SelectedFilesLocalizable::dialogTitleDuringUpdate(), 0, false,
                SelectedFilesLocalizable::dialogTitleAfterPartialUpdateStopped(), UpdaterLocalizable::updateButtonTitle(), 0,
                SelectedFilesLocalizable::dialogTitleAfterPartialUpdateWithErrors(), 0,
                SelectedFilesLocalizable::dialogTitleAfterCompleteUpdate(), SelectedFilesLocalizable::updatingItems(),
                SelectedFilesLocalizable::notUpdatedItems(), false}),
    [](const ::testing::TestParamInfo<FormRow> &info) { return std::string(info.param.name); });

/// How many columns of `widget`, drawn alone on a clear ground, hold ink.
int inkColumns(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // `DrawChildren` alone leaves out the window background. With the background drawn, every
    // pixel could be opaque and each column would count as ink.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int columns = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // Any alpha above zero counts, so the soft edges of a letter are ink too. The first
            // such pixel settles the column, and the break keeps it from being counted twice.
            if (qAlpha(image.pixel(x, y)) > 0) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

/// The counters' texts (value, unit, state) that are narrower than their text or stand partly
/// outside a view that holds them, as "<text> <what>".
QStringList cutCounterTexts(QWidget &counters)
{
    QStringList cut;
    for (TQTextField *field : counters.findChildren<TQTextField *>()) {
        // Asks whether the field is shown within the counters and not on screen, so a hidden
        // parent further up does not make the check pass by skipping the field.
        if (!field->isVisibleTo(&counters) || field->stringValue().isEmpty())
            continue;
        const QString text = field->stringValue();
        if (field->width() < field->sizeHint().width())
            cut << QStringLiteral("\"%1\" is %2 wide for %3").arg(text).arg(field->width()).arg(field->sizeHint().width());
        // What of the field its holders show: each clips it to its own rectangle.
        QRect shown = field->rect();
        // Moves each holder's rectangle into the field's coordinates and keeps the overlap. A
        // field 50 wide at x 30 in a holder 60 wide sees that holder from -30 to 30, so 30 of its
        // 50 remain and the text is reported as cut.
        for (QWidget *holder = field->parentWidget(); holder; holder = holder->parentWidget()) {
            shown &= holder->rect().translated(-field->mapTo(holder, QPoint(0, 0)));
            // Tested after the overlap is taken, so the counters view itself still clips the
            // field, while views above it do not.
            if (holder == &counters)
                break;
        }
        if (shown.width() < field->width())
            cut << QStringLiteral("\"%1\" shows %2 of %3").arg(text).arg(shown.width()).arg(field->width());
        // The painted text: as many columns of ink as the same text in a field with room to spare.
        TQTextField roomy;
        // The attributed value carries the font along with the text. A plain string could be drawn
        // in another font, and the two ink counts would not compare.
        roomy.setAttributedStringValue(field->attributedStringValue());
        roomy.resize(field->sizeHint().width() + 40, field->height());
        const int painted = inkColumns(*field), whole = inkColumns(roomy);
        // Catches text that is cut while the field's own geometry looks right: 38 painted columns
        // against 42 in the roomy field are reported.
        if (painted < whole)
            cut << QStringLiteral("\"%1\" paints %2 of its %3 columns").arg(text).arg(painted).arg(whole);
    }
    return cut;
}

/// What of the bottom bar is cut: a shown button or check box narrower than its title needs or
/// out of the bar, the counters narrower than their texts or over the next view.
QStringList cutInTheBottomBar(SelectedFilesVC &panel)
{
    // Pending events run first, so that the geometry read below is that of the finished layout.
    drainEvents();
    QStringList cut;
    QWidget *bar = panel.bottomBarView();
    const QRect inside = bar->rect();
    // `QRect::right()` is the last column inside, so one more is the first column outside: a bar
    // 640 wide starts with 640. With no other view in the bar, the counters may reach its very
    // edge.
    int firstRight = inside.right() + 1;
    // Direct children only, since a nested view has its geometry in its own parent's coordinates
    // and could not be compared with the bar's rectangle.
    for (QWidget *view : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A view squeezed to no width takes no room and shows nothing, so it is treated like a
        // hidden one.
        if (view->isHidden() || view->width() == 0)
            continue;
        const QString name = view->metaObject()->className();
        if (view == panel.counterContainer())
            continue; // checked below
        if (!inside.contains(view->geometry()))
            cut << name + QStringLiteral(" lies outside the bar");
        // Buttons and text fields must be as wide as their size hint. Views of other classes just
        // have to lie inside the bar.
        if ((qobject_cast<Button *>(view) || qobject_cast<TQTextField *>(view)) && view->width() < view->sizeHint().width())
            cut << name + QStringLiteral(" is %1 wide for a title of %2").arg(view->width()).arg(view->sizeHint().width());
        // Ends as the left edge of the leftmost view apart from the counters, so the check below
        // expects the counters to stand to the left of the others.
        firstRight = std::min(firstRight, view->geometry().left());
    }
    QWidget *counters = panel.counterContainer();
    // A missing container, or one with nothing in it, is accepted and gives no message.
    if (QWidget *counter = counters ? counters->findChild<QWidget *>() : nullptr) {
        // A counter that has given way and is hidden is not measured. A test that needs it on
        // screen has to check that itself.
        if (counter->isVisible() && counters->width() < counter->sizeHint().width())
            cut << QStringLiteral("the counters are %1 wide for texts of %2").arg(counters->width()).arg(counter->sizeHint().width());
        // Touching is allowed: with the next view at 520, counters whose last column is 519 pass
        // and those that reach 520 are reported.
        if (counters->geometry().right() >= firstRight)
            cut << QStringLiteral("the counters run into the next view");
        if (counter->isVisible())
            cut << cutCounterTexts(*counters);
    }
    return cut;
}

TEST_F(ReviewPanelTest, EveryStateShowsItsButtonsWholeInTheNarrowestWindows)
{
    struct Window
    {
        const char *name;
        int width;
        // Empty leaves the counters where the panel puts them by itself.
        std::optional<double> countersX;
        SelectedFilesSource source;
    };
    // The main window at its minimum size (the counters under the list's column), and the
    // helper's and the monitor's review window at theirs.
    const Window windows[] = {
        {"main-window", 1152, 521.0, SelectedFilesSource::mainWindow},
        {"review-window", 640, std::nullopt, SelectedFilesSource::helper},
    };
    useBuiltBundleImages(true);
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    // Makes the parent folders too and succeeds when the folder is already there. Saving a picture
    // does not create it, so the `save` check below would fail without this.
    QDir().mkpath(folder);
    for (const Window &window : windows) {
        SCOPED_TRACE(window.name);
        // Each window starts with a new operation, so runs, stops and the removed size of the
        // window before do not carry over.
        operation = std::make_shared<ScriptedOperation>();
        manager = std::make_shared<ScriptedDataManager>(operation, window.source, SelectedFilesAction::remove);
        // Holds the model back so that the loading state lasts long enough to be measured.
        manager->holdModel = true;
        // Deletes the panel of the previous window; in the first pass the pointer is null and
        // nothing happens.
        delete panel;
        panel = new SelectedFilesVC(nullptr, world.environment());
        panel->resize(window.width, 520);
        if (window.countersX)
            panel->setCountersXPosition(*window.countersX);
        panel->configWithData(manager);
        presenter->host = &host;
        panel->setPresenterController(presenter);
        panel->show();
        // Lets animations end, measures the bar, makes sure the layout has not widened the panel,
        // and saves a picture named by window and state, such as
        // `review-panel-main-window-loading.png`. Call it once the panel has reached the state
        // named, because it does not check the state itself.
        const auto check = [&](const char *state) {
            SCOPED_TRACE(state);
            // The buttons' title changes have played.
            world.advance(600);
            EXPECT_EQ(cutInTheBottomBar(*panel), QStringList());
            EXPECT_EQ(panel->width(), window.width) << "the panel asks for no more than the window's width";
            EXPECT_TRUE(panel->grab().save(folder + QStringLiteral("/review-panel-%1-%2.png").arg(window.name, state)));
        };
        check("loading");
        manager->pending(operation);
        check("checking");
        operation->completeCheck(true);
        check("ready");
        panel->pressMainButton();
        check("running");
        pressEsc();
        operation->finish(false, true);
        // Fatal on purpose here and below: the later states are reached from this one, and going
        // on would measure and save pictures under the wrong name.
        ASSERT_EQ(panel->state(), ReviewPanelState::stopped);
        check("stopped");
        panel->pressMainButton();
        operation->removedSize = 2'000'000;
        operation->finish(false);
        ASSERT_EQ(panel->state(), ReviewPanelState::failed);
        check("failed");
        panel->pressMainButton();
        operation->finish(true);
        world.advance(2000);
        ASSERT_EQ(panel->state(), ReviewPanelState::succeeded);
        // The success view's own views have faded in.
        world.advance(3000);
        check("succeeded");
        // The check box belongs to the success state of the main window's panel. The helper's
        // panel has none to measure, as the table of sources shows.
        if (window.source == SelectedFilesSource::mainWindow) {
            Button *box = panel->showSuccessfulRemoveStateCheckbox();
            ASSERT_TRUE(box && box->isVisible());
            EXPECT_GE(box->width(), box->sizeHint().width()) << "\"Show this window after successful removal\" is whole";
        }
    }
    useBuiltBundleImages(false);
}

// Unlike the test above, this one keeps the state path short (ready, then running) and varies the
// figures, since the width of the texts depends on them.
TEST_F(ReviewPanelTest, TheCountersShowEveryFigureWholeAsItGrows)
{
    // The size and the count grow from nothing to large figures as the check learns them; at
    // each figure every text of the counters is as wide as it needs and shown whole.
    struct Window
    {
        const char *name;
        int width;
        std::optional<double> countersX;
        SelectedFilesSource source;
    };
    const Window windows[] = {
        {"main-window", 1152, 521.0, SelectedFilesSource::mainWindow},
        {"review-window", 640, std::nullopt, SelectedFilesSource::helper},
    };
    const struct
    {
        quint64 bytes;
        std::int64_t count;
    } figures[] = {{0, 0},          {0, 1},           {999, 1},          {4'100, 16},        {45'678'000, 16},
                   {123'456'789, 123}, {1'230'000'000, 1'234}, {999'999'999'999, 99'999}, {0, 16}};
    // Each figure gets a new panel and model. The total size is set before the panel sees the
    // model; the count is set by the caller after the panel is shown and before the check ends, so
    // the counters have to take in a new number in a bar that is already laid out.
    const auto openWith = [&](const Window &window, quint64 bytes) {
        operation = std::make_shared<ScriptedOperation>();
        operation->totalSize = bytes;
        manager = std::make_shared<ScriptedDataManager>(operation, window.source, SelectedFilesAction::remove);
        delete panel;
        panel = new SelectedFilesVC(nullptr, world.environment());
        panel->resize(window.width, 520);
        if (window.countersX)
            panel->setCountersXPosition(*window.countersX);
        panel->configWithData(manager);
        presenter->host = &host;
        panel->setPresenterController(presenter);
        panel->show();
    };
    for (const Window &window : windows) {
        SCOPED_TRACE(window.name);
        for (const auto &figure : figures) {
            SCOPED_TRACE(testing::Message() << figure.bytes << " bytes, " << figure.count << " items");
            openWith(window, figure.bytes);
            operation->uniqueCount = figure.count;
            operation->completeCheck(true);
            world.advance(600);
            EXPECT_EQ(cutInTheBottomBar(*panel), QStringList());
            // Where the bar has room for them the counters are shown (not given way).
            QWidget *counter = panel->counterContainer()->findChild<QWidget *>();
            ASSERT_NE(counter, nullptr);
            // In the window 640 wide the counters may be hidden for want of room, and
            // `cutInTheBottomBar` accepts that. This check keeps the wide window from passing in
            // the same way.
            if (panel->bottomBarView()->width() >= 1000)
                EXPECT_TRUE(counter->isVisible());
            // Being set is enough, even to an empty value.
            if (qEnvironmentVariableIsSet("RP_DEBUG"))
                panel->grab().save(QStringLiteral("/tmp/history-rp-%1-%2.png").arg(window.name).arg(figure.count));
            // The run brings another button title and the progress bar, so the room left for the
            // counters is measured a second time.
            panel->pressMainButton();
            world.advance(600);
            EXPECT_EQ(cutInTheBottomBar(*panel), QStringList()) << "running";
        }
    }
}

TEST_F(ReviewPanelTest, TheBarStaysBelowItsCapAndARetryKeepsItsFill)
{
    openReady();
    panel->pressMainButton();
    operation->progress = 0.5;
    // For a removal this is how progress reaches the panel: setting the number alone changes
    // nothing on the bar.
    operation->notify();
    EXPECT_FLOAT_EQ(panel->progressBar()->finalValue(), SelectedFilesVC::progressBarValueForProgress(0.5));
    operation->progress = 0.99;
    operation->notify();
    // 0.1 + 0.9 × 0.99 is 0.991, so the cap gives 0.9.
    EXPECT_FLOAT_EQ(panel->progressBar()->finalValue(), 0.9f);
    world.advance(3000);
    // `finalValue` is where the bar is heading and `currentValue` is what it shows while the fill
    // plays. Three seconds on, the shown value must not have run past the cap either.
    EXPECT_LE(panel->progressBar()->currentValue(), 0.9f);

    operation->finish(false);
    EXPECT_EQ(panel->state(), ReviewPanelState::failed);
    EXPECT_FALSE(panel->isProgressBarVisible());

    // The retry starts at the fill reached; a lower value does not move it back.
    panel->pressMainButton();
    EXPECT_TRUE(panel->isProgressBarVisible());
    EXPECT_FLOAT_EQ(panel->progressBar()->finalValue(), 0.9f);
    operation->progress = 0.2;
    operation->notify();
    // Progress 0.2 would give 0.28, below the 0.9 already reached, so it is ignored.
    EXPECT_FLOAT_EQ(panel->progressBar()->finalValue(), 0.9f);
    operation->finish(true);
    // Success takes the bar past the running cap to full. The target changes at once, though the
    // fill still has to play.
    EXPECT_FLOAT_EQ(panel->progressBar()->finalValue(), 1.0f);
}

// No `notify` is sent in this test, so any change on the bar comes from the panel reading the
// model by itself.
TEST_F(ReviewPanelTest, UpdateProgressIsPolledEveryHalfSecondFromOneSecondOn)
{
    openReady(SelectedFilesSource::mainWindow, SelectedFilesAction::update);
    panel->pressMainButton();
    operation->progress = 0.5;
    world.advance(1000);
    // The model has been at 0.5 for a whole second and the bar is still at its start. The first
    // reading is seen at 1500 ms and gives 0.55, the next at 2000 ms and gives 0.73.
    EXPECT_FLOAT_EQ(panel->progressBar()->finalValue(), 0.1f);
    world.advance(500);
    EXPECT_FLOAT_EQ(panel->progressBar()->finalValue(), SelectedFilesVC::progressBarValueForProgress(0.5));
    operation->progress = 0.7;
    world.advance(500);
    EXPECT_FLOAT_EQ(panel->progressBar()->finalValue(), SelectedFilesVC::progressBarValueForProgress(0.7));
    // Stopping ends the poll.
    panel->stopRemoving();
    operation->progress = 0.8;
    world.advance(1500);
    // A poll still going would have read 0.8 and moved the bar to 0.82; it stays at 0.73.
    EXPECT_FLOAT_EQ(panel->progressBar()->finalValue(), SelectedFilesVC::progressBarValueForProgress(0.7));
}

TEST_F(ReviewPanelTest, ARemovalIsNotPolled)
{
    openReady();
    panel->pressMainButton();
    operation->progress = 0.5;
    world.advance(3000);
    // With polling, progress 0.5 would have brought 0.55 well within these three seconds.
    EXPECT_FLOAT_EQ(panel->progressBar()->finalValue(), 0.1f);
}

struct SuccessRow
{
    const char *name;
    SelectedFilesSource source;
    SelectedFilesAction action;
    bool mainWindowOpen;
    QString title;
    bool checkbox;
    bool quitButton;
    friend void PrintTo(const SuccessRow &row, std::ostream *os) { *os << row.name; }
};

class ReviewPanelSuccessTest : public ReviewPanelTest, public ::testing::WithParamInterface<SuccessRow>
{
};

TEST_P(ReviewPanelSuccessTest, SuccessBySourceAndMainWindow)
{
    const SuccessRow &row = GetParam();
    // Set before the panel is opened, so any answer the panel gets about the main window is
    // already the row's.
    mainWindowOpen = row.mainWindowOpen;
    openReady(row.source, row.action);
    // This title depends on the source alone: the notification and the helper share one text,
    // whether or not the main window is open.
    EXPECT_EQ(panel->secondButtonTitle(), row.source == SelectedFilesSource::mainWindow
                                               ? SelectedFilesLocalizable::closeAtStart()
                                               : SelectedFilesLocalizable::closeAtStartForRemoveFromNotification());
    panel->pressMainButton();
    operation->finish(true);
    world.advance(2000);
    ASSERT_EQ(panel->state(), ReviewPanelState::succeeded);
    EXPECT_EQ(panel->mainButtonTitle(), row.title);
    EXPECT_EQ(panel->isCheckboxVisible(), row.checkbox);
    EXPECT_EQ(panel->isQuitButtonVisible(), row.quitButton);
    // The list and the header give way to the success view.
    EXPECT_FALSE(panel->listContainer()->isVisible());
    EXPECT_FALSE(panel->headerLabel()->isVisible());
    EXPECT_TRUE(presenter->closes.isEmpty()); // the setting is on by default
}

// With no main window open the button offers to show the applications, or the updates after an
// update; otherwise it closes. The check box comes with the main window as source, the quit button
// with the helper when no main window is open.
INSTANTIATE_TEST_SUITE_P(
    Sources, ReviewPanelSuccessTest,
    ::testing::Values(
        SuccessRow{"mainWindow", SelectedFilesSource::mainWindow, SelectedFilesAction::remove, true,
                   SelectedFilesLocalizable::closeAfterCompleteRemove(), true, false},
        SuccessRow{"notification", SelectedFilesSource::notification, SelectedFilesAction::remove, false,
                   SelectedFilesLocalizable::showAllApplicationsButtonTitle(), false, false},
        SuccessRow{"helperWithoutMainWindow", SelectedFilesSource::helper, SelectedFilesAction::remove, false,
                   SelectedFilesLocalizable::showAllApplicationsButtonTitle(), false, true},
        SuccessRow{"helperUpdateWithoutMainWindow", SelectedFilesSource::helper, SelectedFilesAction::update, false,
                   SelectedFilesLocalizable::showAllUpdatesButtonTitle(), false, true},
        SuccessRow{"helperWithMainWindow", SelectedFilesSource::helper, SelectedFilesAction::remove, true,
                   SelectedFilesLocalizable::closeAfterCompleteRemove(), false, false}),
    [](const ::testing::TestParamInfo<SuccessRow> &info) { return std::string(info.param.name); });

TEST_F(ReviewPanelTest, WithTheSettingOffOnlyTheMainWindowsPanelClosesItselfOnSuccess)
{
    ShellDefaults::setShowSuccessfulRemoveWindow(false);
    for (const auto source : {SelectedFilesSource::mainWindow, SelectedFilesSource::notification, SelectedFilesSource::helper}) {
        SCOPED_TRACE(int(source));
        // `openReady` replaces the pointer without deleting, so the panel of the previous pass has
        // to go here.
        delete panel;
        operation = std::make_shared<ScriptedOperation>();
        // A new presenter starts with an empty `closes`, so each source is judged on its own.
        presenter = std::make_shared<FakePresenter>();
        openReady(source);
        panel->pressMainButton();
        operation->finish(true);
        world.advance(2000);
        EXPECT_EQ(panel->state(), ReviewPanelState::succeeded);
        // The entry is false because the panel closed itself and no button was pressed.
        EXPECT_EQ(presenter->closes, source == SelectedFilesSource::mainWindow ? QList<bool>{false} : QList<bool>{});
    }
}

TEST_F(ReviewPanelTest, ClosingWhileRunningAsksAndNoRestartsInTheRemoveMode)
{
    openReady();
    panel->startRemovingForcePermanent(true);
    EXPECT_EQ(operation->runs, QList<bool>{true});
    // Starts as true, so the false that a refused close hands back can be told from no call at
    // all.
    bool closed = true;
    panel->hideAnimationWithCompletion([&](bool result) { closed = result; });
    // The stop is asked for as soon as the close is, before the question has been answered.
    EXPECT_EQ(operation->stops, 1);
    // Fatal, because the next lines index into the list.
    ASSERT_EQ(world.alerts.size(), 1);
    EXPECT_EQ(world.alerts[0].alert->messageText(), SelectedFilesLocalizable::closeAlertMessageText());
    EXPECT_EQ(world.alerts[0].alert->informativeText(), SelectedFilesLocalizable::closeAlertInformativeText());
    operation->finish(false, true); // the stop takes effect under the open question
    // Calling the handler plays the user's answer; `cancel` is the "No" that keeps the panel open.
    world.alerts[0].handler(ModalResponseCode::cancel);
    EXPECT_FALSE(closed);
    // The first run was forced permanent and the restart is not: the flag is not carried over to
    // the new run.
    EXPECT_EQ(operation->runs, (QList<bool>{true, false}));
    EXPECT_EQ(panel->state(), ReviewPanelState::running);
    EXPECT_TRUE(presenter->closes.isEmpty());

    // "Yes" closes.
    panel->hideAnimationWithCompletion([&](bool result) { closed = result; });
    ASSERT_EQ(world.alerts.size(), 2);
    operation->finish(false, true);
    world.alerts[1].handler(ModalResponseCode::ok);
    EXPECT_TRUE(closed);
    EXPECT_EQ(presenter->closes, QList<bool>{false});
    EXPECT_EQ(dragAndDropDisabled, 0);
}

TEST_F(ReviewPanelTest, TheUpdateFormAsksWithItsOwnText)
{
    openReady(SelectedFilesSource::mainWindow, SelectedFilesAction::update);
    panel->pressMainButton();
    // The form without a completion asks the same question.
    panel->hideAnimation();
    ASSERT_EQ(world.alerts.size(), 1);
    EXPECT_EQ(world.alerts[0].alert->informativeText(), SelectedFilesLocalizable::closeDuringUpdatingAlertInformativeText());
}

TEST_F(ReviewPanelTest, APresenterThatAnimatesRefusesTheClose)
{
    openReady();
    presenter->ready = false;
    // Empty until the completion is called, which tells "refused" from "not answered".
    std::optional<bool> closed;
    panel->hideAnimationWithCompletion([&](bool result) { closed = result; });
    EXPECT_EQ(closed, false);
    EXPECT_TRUE(presenter->closes.isEmpty());
    EXPECT_EQ(operation->stops, 0);
}

TEST_F(ReviewPanelTest, ReturnClosesOnlyWhenNothingIsLeftToDo)
{
    openReady();
    pressReturn(); // ready, items not done
    EXPECT_TRUE(presenter->closes.isEmpty());
    panel->pressMainButton();
    // Set during the run to show that having nothing left to do is not enough: the panel also has
    // to be in an end state that Return may close, and stopped is not one.
    operation->allDone = true;
    pressReturn(); // running
    EXPECT_TRUE(presenter->closes.isEmpty());
    panel->stopRemoving();
    operation->finish(false, true);
    pressReturn(); // stopped
    EXPECT_TRUE(presenter->closes.isEmpty());
    AppNotification::CreateKeyPressedNotificationWithCode(53); // another key on success
    panel->pressMainButton();
    operation->finish(true);
    world.advance(2000);
    AppNotification::CreateKeyPressedNotificationWithCode(53);
    EXPECT_TRUE(presenter->closes.isEmpty());
    pressReturn();
    EXPECT_EQ(presenter->closes, QList<bool>{false});
}

TEST_F(ReviewPanelTest, AnItemNotReadyKeepsTheButtonOffAndRefusesAStart)
{
    open();
    // The panel becomes ready even so. Whether a start is possible depends on the items and not on
    // the state alone.
    operation->completeCheck(false);
    EXPECT_FALSE(panel->isMainButtonEnabled());
    // Goes past the greyed button: the start itself refuses too.
    panel->startRemoving();
    EXPECT_TRUE(operation->runs.isEmpty());
    EXPECT_EQ(panel->state(), ReviewPanelState::ready);
}

TEST_F(ReviewPanelTest, TheMoveOfferDeclinedStartsNothing)
{
    world.moveOfferProceeds = false;
    openReady();
    panel->pressMainButton();
    EXPECT_TRUE(operation->runs.isEmpty());
    // A declined offer leaves nothing switched off, so drag and drop works on although the button
    // was pressed.
    EXPECT_EQ(dragAndDropDisabled, 0);
}

TEST_F(ReviewPanelTest, AChangeBeforeAnyRunRebuildsTheStartList)
{
    openReady();
    // Taken as a base, so the check counts the one new display and does not depend on how many
    // came before.
    const int displays = int(world.list->displayed.size());
    operation->notify();
    EXPECT_EQ(world.list->displayed.size(), displays + 1);
    EXPECT_EQ(world.list->displayed.last(), panel->groupsByType());
    EXPECT_EQ(panel->state(), ReviewPanelState::ready);
    // A change outside a run is not taken for a finished removal, so no recommendation is asked
    // for.
    EXPECT_TRUE(recommendationBars.isEmpty());
}

TEST_F(ReviewPanelTest, TheHintWaitsWhenTheModelAsks)
{
    openReady();
    operation->hintWithDelay = true;
    panel->pressMainButton();
    operation->finish(false);
    EXPECT_TRUE(world.list->hints.isEmpty());
    // The wait ends between 1400 and 1600 ms after the failure, and the two steps close in on it
    // from both sides.
    world.advance(1400);
    EXPECT_TRUE(world.list->hints.isEmpty());
    world.advance(200);
    EXPECT_EQ(world.list->hints, QList<int>{2});
}

TEST_F(ReviewPanelTest, EverythingGoneAtTheStartOffersAScan)
{
    operation->allDone = true;
    manager = std::make_shared<ScriptedDataManager>(operation, SelectedFilesSource::notification);
    manager->callValidation = true;
    panel = new SelectedFilesVC(nullptr, world.environment());
    panel->configWithData(manager);
    panel->setPresenterController(presenter);
    // Reached without `completeCheck`: the validation alone finds that everything is done.
    EXPECT_EQ(panel->state(), ReviewPanelState::alreadyRemoved);
    EXPECT_EQ(panel->headerText(), SelectedFilesLocalizable::dialogTitleAtStartForRemoveFromNotificationWhenAllFilesRemoved());
    EXPECT_EQ(panel->mainButtonTitle(), SelectedFilesLocalizable::scan());
    EXPECT_EQ(panel->mainButtonIconState(), 0);

    int rescans = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::StartRescanNotificationName(), {}, [&](const platform::Notification &) { ++rescans; });
    operation->completeCheck(true);
    // A check that ends late must not turn the panel to ready and offer a removal of items already
    // gone.
    EXPECT_EQ(panel->state(), ReviewPanelState::alreadyRemoved);
    panel->pressMainButton();
    // The main window comes to the front before the small panel closes, and the rescan is posted
    // besides.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("active"), QStringLiteral("closeFast")}));
    EXPECT_EQ(rescans, 1);

    mainWindowOpen = false;
    calls.clear();
    panel->pressMainButton();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("create"), QStringLiteral("closeFast")}));
    // With no main window open one is created, and no rescan is posted: the count stays where the
    // first press left it.
    EXPECT_EQ(rescans, 1);
    // Return closes here too.
    pressReturn();
    EXPECT_EQ(presenter->closes, QList<bool>{false});
}

TEST_F(ReviewPanelTest, ContextFollowsTheHostScreen)
{
    openReady();
    const std::pair<ScreenState, std::optional<QString>> rows[] = {
        {ScreenStateApplications, QStringLiteral("Applications")}, {ScreenStateRemains, QStringLiteral("Leftovers")},
        {ScreenStateExtensions, QStringLiteral("Extensions")},     {ScreenStateStartupItems, QStringLiteral("StartupItems")},
        {ScreenStateUpdater, QStringLiteral("Updater")},           {ScreenStateAdvertisement, QStringLiteral("VornixAdvertisement")},
        {ScreenState(6), std::nullopt},
    };
    for (const auto &[state, text] : rows) {
        // The context is worked out from the host at each call, so a changed screen shows at once.
        // A state with no name of its own gives an empty value and not a default text.
        host.state = state;
        EXPECT_EQ(panel->context(), text);
    }
    // Having no host differs from having an unknown screen: here the answer falls back to
    // "Applications".
    presenter->host = nullptr;
    EXPECT_EQ(panel->context(), QStringLiteral("Applications"));
}

TEST_F(ReviewPanelTest, ActivationAndSettingsReachTheModelAndTheCheckBox)
{
    openReady();
    // Items may have been dealt with while the application was in the background, so activation
    // makes the panel ask the model again.
    platform::NotificationCenter::defaultCenter().post(platform::ApplicationActivation::didBecomeActiveNotification);
    EXPECT_EQ(operation->alreadyPerformedChecks, 1);
    ShellDefaults::setShowSuccessfulRemoveWindow(false);
    // The check box follows the setting from the ready state on, before the success view has been
    // shown.
    EXPECT_EQ(panel->showSuccessfulRemoveStateCheckbox()->state(), 0);
    ShellDefaults::setShowSuccessfulRemoveWindow(true);
    EXPECT_EQ(panel->showSuccessfulRemoveStateCheckbox()->state(), 1);
}

TEST_F(ReviewPanelTest, StopIsOfferedOnlyWhileTheRunCanStillStop)
{
    openReady();
    panel->pressMainButton();
    ASSERT_EQ(panel->state(), ReviewPanelState::running);
    EXPECT_TRUE(panel->isMainButtonEnabled());
    EXPECT_EQ(panel->mainButtonTitle(), SelectedFilesLocalizable::stopDuringRemove());
    // The last item is under way: a stop would keep nothing, and the greyed button says so.
    operation->stoppable = false;
    // The panel looks at `stoppable` again when the model reports a change, so the new value needs
    // this call to show.
    operation->notify();
    EXPECT_FALSE(panel->isMainButtonEnabled()) << "Stop is offered while nothing is left to stop";
    EXPECT_EQ(panel->mainButtonTitle(), SelectedFilesLocalizable::cannotStopDuringRemove());
    panel->pressMainButton();
    // The press has no effect while the button is off, so the model gets no stop.
    EXPECT_EQ(operation->stops, 0);
    // Esc then stops nothing either, and the run still shows as going on.
    pressEsc();
    EXPECT_EQ(operation->stops, 0);
    EXPECT_TRUE(panel->isWorking()) << "the panel shows a stop that did not happen";
    EXPECT_EQ(panel->mainButtonTitle(), SelectedFilesLocalizable::cannotStopDuringRemove());
    operation->stoppable = true;
    operation->notify();
    ASSERT_TRUE(panel->isMainButtonEnabled());
    EXPECT_EQ(panel->mainButtonTitle(), SelectedFilesLocalizable::stopDuringRemove());
    panel->pressMainButton();
    EXPECT_EQ(operation->stops, 1);
    // The run ends stopped: the panel says so and shows what stayed.
    operation->finish(false, true);
    EXPECT_EQ(panel->state(), ReviewPanelState::stopped);
}

TEST_F(ReviewPanelTest, AStopThatKeptNothingIsSaidOnTheSuccess)
{
    // The setting that closes the main window's panel on success is off: a close would hide
    // that the stop came too late, so the panel stays with the result.
    ShellDefaults::setShowSuccessfulRemoveWindow(false);
    struct Row
    {
        const char *what;
        SelectedFilesAction action;
        bool stopPressed;
        std::optional<QString> result; // nothing: no result text, and the panel closes itself
    };
    const Row rows[] = {
        {"a removal stopped too late", SelectedFilesAction::remove, true, SelectedFilesLocalizable::stopCameTooLateForRemove()},
        {"an update stopped too late", SelectedFilesAction::update, true, SelectedFilesLocalizable::stopCameTooLateForUpdate()},
        {"a removal never stopped", SelectedFilesAction::remove, false, std::nullopt},
    };
    // Both branches end in the same success. What differs is whether a stop was asked for: then
    // the result text stays on screen, otherwise the panel closes itself with false.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        delete panel;
        operation = std::make_shared<ScriptedOperation>();
        presenter = std::make_shared<FakePresenter>();
        openReady(SelectedFilesSource::mainWindow, row.action);
        panel->pressMainButton();
        ASSERT_EQ(panel->state(), ReviewPanelState::running);
        if (row.stopPressed) {
            // The same button that started the run now stops it.
            panel->pressMainButton();
            EXPECT_EQ(operation->stops, 1);
        }
        // Every item was already under way: the run ends with all of them done.
        operation->finish(true);
        world.advance(2000);
        EXPECT_EQ(panel->state(), ReviewPanelState::succeeded);
        EXPECT_EQ(panel->isResultStatusVisible(), row.result.has_value()) << "a pressed Stop ends in a silent success";
        if (row.result)
            EXPECT_EQ(panel->resultStatusText(), *row.result);
        EXPECT_EQ(presenter->closes, row.result ? QList<bool>{} : QList<bool>{false});
    }
}

TEST_F(ReviewPanelTest, TheSuccessCheckBoxShowsItsState)
{
    openReady();
    panel->pressMainButton();
    operation->finish(true);
    // Pictures taken during the fade would differ by their opacity, and the exact comparisons
    // below would mean nothing.
    world.advance(5000); // the success view and its views have faded in
    ASSERT_EQ(panel->state(), ReviewPanelState::succeeded);
    Button *box = panel->showSuccessfulRemoveStateCheckbox();
    ASSERT_TRUE(box && box->isVisible());
    const auto picture = [box] { return box->grab().toImage(); };
    ShellDefaults::setShowSuccessfulRemoveWindow(false);
    const QImage off = picture();
    ShellDefaults::setShowSuccessfulRemoveWindow(true);
    const QImage on = picture();
    EXPECT_NE(off, on) << "the box looks the same ticked and unticked";
    // A click turns the box and the setting over, and the box shows it.
    box->performClick();
    EXPECT_FALSE(ShellDefaults::showSuccessfulRemoveWindow());
    // Compared pixel for pixel with the picture made through the setting, so both ways of
    // switching must leave the box looking the same.
    EXPECT_EQ(picture(), off);
    box->performClick();
    EXPECT_TRUE(ShellDefaults::showSuccessfulRemoveWindow());
    EXPECT_EQ(picture(), on);
}

TEST_F(ReviewPanelTest, ReleasingAPanelThatRanSwitchesDragAndDropBackOn)
{
    openReady();
    panel->pressMainButton();
    panel->stopRemoving();
    // Started again with no `finish` in between, so the disable of the first run is still open and
    // must not be added to.
    panel->startRemoving(); // a second run does not count twice
    EXPECT_EQ(dragAndDropDisabled, 1);
    delete panel;
    // `TearDown` deletes `panel`, so the pointer must not keep the old address.
    panel = nullptr;
    EXPECT_EQ(dragAndDropDisabled, 0);
    // The fixture still holds the operation. If the panel had left a callback in it, this call
    // would reach a deleted object.
    operation->finish(true); // the model outlives the panel: nothing is called
}

TEST_F(ReviewPanelTest, AMainWindowRemovalAsksForRecommendationsOverTheBottomBar)
{
    QObject bar;
    host.bottomBar = &bar;
    openReady();
    panel->pressMainButton();
    operation->finish(true);
    // Asked for as soon as the run ends, with the clock not moved, so it does not wait for the
    // success state. With no bottom bar on the host nothing is asked, as the table of states
    // checks.
    EXPECT_EQ(recommendationBars, QList<QObject *>{&bar});
}

} // namespace
} // namespace purgo::test
