/*
 * Puts the complete view into a window and checks how its selection state, hint, arrow, checkbox
 * row and delegate follow one another. A change of state rebuilds the hint and the arrow, which
 * sits either in the scene's own layer or in a container over the superview. Three kinds of time
 * are involved: playTo drives the layers on the media clock, runMainQueueFor drives the wait
 * before the row enters, and QTest waits let the row's movement run on Qt's timer. The container
 * appears only once the view has been shown in a parent, so several tests call setupScene again
 * afterwards.
 */
#include "toolkit/animations/RemainsView.h"

#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/animations/tests/SceneTestSupport.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QApplication>
#include <QtCore/QVariantAnimation>

using namespace purgo;
using namespace purgo::animations;
using purgo::test::shown;

namespace {

// The window a scene is shown in: a panel wider than the scene, the scene on its left.
struct Window
{
    Window()
    {
        top.resize(900, 700);
        panel = new QWidget(&top);
        // No layout manages the panel, so it keeps this size until a test resizes it. The
        // container geometry checked further down is computed from these 900 by 700 points.
        panel->setGeometry(0, 0, 900, 700);
        // A plain child widget does not paint its Window colour by itself; with this set, the
        // colour chosen below is the background in grabbed frames.
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFB));
        panel->setPalette(palette);
    }
    QWidget top;
    // A child of top, which deletes it together with everything placed inside it.
    QWidget *panel = nullptr;
};

class RemainsViewTest : public purgo::test::SceneClockTest
{
};

class Selection final : public RemainsViewDelegate
{
public:
    bool remainsViewHasMoreElementsToSelect(RemainsView *) override { return more; }
    bool remainsViewHasInvisibleNotSelectedElements(RemainsView *) override { return invisible; }
    bool more = true;
    bool invisible = false;
};

// A scene shown in a window the way the leftovers screen shows it: set up, then placed.
struct ShownScene
{
    explicit ShownScene(double timeOffset = 0)
    {
        // The first build happens while the view has no parent, so there is no superview yet in
        // which the arrow's container could be placed.
        view->setupScene(timeOffset);
        view->setParent(window.panel);
        view->move(40, 40);
        window.top.show();
    }
    Window window;
    // Created without a parent and handed to the panel in the constructor. From then on the window
    // deletes it, unless a test deletes it first, in which case Qt takes it off the panel's list
    // of children.
    RemainsView *view = new RemainsView;
};

} // namespace

TEST_F(RemainsViewTest, FramesOfBothOverlayStates)
{
    for (int state : {ControlState::Off, ControlState::On}) {
        SCOPED_TRACE(state);
        Window window;
        auto *view = new RemainsView;
        view->setSpeedK(5.0 / 7.0);
        view->setupScene(0);
        view->setWithState(state);
        view->setParent(window.panel);
        view->move(40, 40);
        window.top.show();
        // The vertical arrow's container exists from the first showing on; a second rebuild
        // puts an arrow into it.
        view->setupScene(0);
        // Both start times are taken after the second build, so the frame times count from the
        // animations that are on screen, not from the earlier build.
        const double mediaStart = media->now();
        const qint64 queueStart = dispatch->monotonicNow();
        for (double t : {0.5, 2.5, 8.0}) {
            playTo(view->layer(), mediaStart + t);
            // The container's layer is not part of the scene's layer tree, so playing the scene
            // alone would leave the vertical arrow where it was.
            if (auto *container = view->selectedArrowContainerManager()->container())
                playTo(container->layer(), mediaStart + t);
            // Runs only what is still missing up to the frame time, in milliseconds. For t = 2.5
            // the target is queueStart + 2500; with 500 already run for the first frame, 2000
            // remain.
            runMainQueueFor(queueStart + qint64(t * 1000) - dispatch->monotonicNow());
            // The row starts to enter less than two seconds after the build, so the frame at 0.5
            // has no entrance to wait for.
            if (t > 2)
                QTest::qWait(600); // the row's entrance runs on Qt's animation timer
            const QImage frame = window.top.grab().toImage();
            // Gives names such as remains-none-0.5s.png and remains-selected-8s.png, one for each
            // state and time, so the six frames do not overwrite each other.
            const QString name = QStringLiteral("%1/remains-%2-%3s.png")
                                     .arg(test::artefactsDir(), state == ControlState::Off ? QStringLiteral("none")
                                                                                             : QStringLiteral("selected"))
                                     .arg(t);
            EXPECT_TRUE(frame.save(name)) << name.toStdString();
        }
    }
}


TEST_F(RemainsViewTest, TheSelectionStateChoosesHintAndArrow)
{
    ShownScene shown;
    RemainsView *view = shown.view;
    // Entering the window in state selected: that rebuild found no container yet.
    EXPECT_EQ(view->state(), RemainsView::SelectionState::selected);
    ASSERT_TRUE(view->arrow());
    EXPECT_EQ(view->arrow()->superlayer(), nullptr);
    ASSERT_NE(view->selectedArrowContainerManager()->container(), nullptr);
    CheckboxWithAccentBackground *checkbox = view->checkboxViewController()->checkbox();
    ASSERT_NE(checkbox, nullptr);

    // The steps share one view, so each starts from what the step before it left behind, and their
    // order matters. Mixed and On both map to the state selected: going from one to the other
    // changes the checkbox but rebuilds nothing.
    const struct
    {
        const char *name;
        int value;
        RemainsView::SelectionState state;
        bool rebuilds;
        const char *hint;
    } steps[] = {
        {"off", ControlState::Off, RemainsView::SelectionState::none, true, "Select remains to review and remove them"},
        {"off again", ControlState::Off, RemainsView::SelectionState::none, false,
         "Select remains to review and remove them"},
        {"mixed", ControlState::Mixed, RemainsView::SelectionState::selected, true, "Click Remove button"},
        {"on", ControlState::On, RemainsView::SelectionState::selected, false, "Click Remove button"},
        {"off once more", ControlState::Off, RemainsView::SelectionState::none, true,
         "Select remains to review and remove them"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        checkbox->setNewState(2); // shows whether the value still reaches the checkbox
        // Holding the old arrow keeps its address in use, so a new arrow cannot get the same one
        // and the pointer comparison below reliably shows whether a rebuild took place.
        const platform::LayerPtr before = view->arrow();
        view->setWithState(step.value);
        EXPECT_EQ(checkbox->savedState(), step.value);
        EXPECT_EQ(view->state(), step.state);
        EXPECT_EQ(view->arrow() != before, step.rebuilds);
        EXPECT_EQ(view->bottomLabelText(), QLatin1String(step.hint));
        EXPECT_EQ(view->bottomLabelLayer()->value(QStringLiteral("string")).toString(), QLatin1String(step.hint));
        if (step.state == RemainsView::SelectionState::none) {
            // The horizontal arrow stands just left of the hint, in the scene's own layer.
            EXPECT_EQ(view->arrow()->superlayer(), view->layer().get());
            // The arrow moves with the width of the text. For a hint 200 wide it stands at x =
            // 150, while the label, 204 wide and centred at 296, begins at 194. The distance of 44
            // is the same for any text.
            EXPECT_DOUBLE_EQ(view->arrow()->position().x(), 250 - view->bottomLabelTextWidth() / 2);
            // In the state none the arrow's applier is found in arrowManagerVertical, in the state
            // selected in arrowManagerHorizontal. Go by these checks, not by the names, when
            // looking for the applier of the current arrow.
            EXPECT_EQ(view->arrowManagerVertical()->animationAppliers().front()->layer(), view->arrow());
            // The vertical arrow's container is empty then, and not shown over the scene.
            EXPECT_TRUE(view->selectedArrowContainerManager()->container()->layer()->sublayers().isEmpty());
            EXPECT_TRUE(view->selectedArrowContainerManager()->container()->isHidden());
        } else {
            // The vertical arrow points at the Remove button from the container.
            EXPECT_EQ(view->arrow()->superlayer(), view->selectedArrowContainerManager()->container()->layer().get());
            EXPECT_EQ(view->arrow()->position(), QPointF(523, 522));
            EXPECT_EQ(view->arrowManagerHorizontal()->animationAppliers().front()->layer(), view->arrow());
            EXPECT_TRUE(view->selectedArrowContainerManager()->container()->isVisible());
        }
        // The arrow of the previous state has to leave its superlayer, or it would stay on screen
        // beside the new one. Steps without a rebuild keep their arrow, so they are left out.
        if (step.rebuilds && before) {
            EXPECT_EQ(before->superlayer(), nullptr);
        }
        // A state change rebuilds the hint: four points wider than its text, centred at (296, 570).
        const platform::LayerPtr label = view->bottomLabelLayer();
        EXPECT_DOUBLE_EQ(label->bounds().width(), view->bottomLabelTextWidth() + 4);
        EXPECT_EQ(label->position(), QPointF(296, 570));
    }
    // Mixed is shown with the box off and its own image.
    view->setWithState(ControlState::Mixed);
    EXPECT_FALSE(checkbox->isChecked());
    EXPECT_EQ(checkbox->image(), checkbox->images().value(ControlState::Mixed));
    // However often the state changes, one appearance operation serves both arrows.
    const size_t operations = view->onAppearanceUpdateOperations().size();
    view->setWithState(ControlState::Off);
    view->setWithState(ControlState::On);
    EXPECT_EQ(view->onAppearanceUpdateOperations().size(), operations);
}

// This view moves its hint from 556 down to 570, unlike the base scene, where the hint rises from
// 556 to 550.
TEST_F(RemainsViewTest, TheHintLineOfTheShownBuildEndsAt570)
{
    ShownScene shown;
    const platform::LayerPtr label = shown.view->bottomLabelLayer();
    playTo(shown.view->layer(), Start + 3);
    EXPECT_DOUBLE_EQ(label->presentedValue(QStringLiteral("position.y"), Start + 3).toDouble(), 570);
    EXPECT_NEAR(label->presentedValue(QStringLiteral("position.y"), Start + 1.8137).toDouble(), 556, 0.01);
    // The horizontal arrow, after its entrance, spans the hint line.
    shown.view->setWithState(ControlState::Off);
    // The state change above made a new arrow after the scene had been played to Start + 3, so
    // this leaves it three seconds to finish its entrance.
    playTo(shown.view->layer(), Start + 6);
    // The arrow ends 13 points above the hint's centre line at 570.
    EXPECT_DOUBLE_EQ(shown.view->arrow()->presentedValue(QStringLiteral("position.y"), Start + 6).toDouble(), 557);
}

// A click turns an off or mixed box on only while the delegate reports more to select; otherwise
// the box ends off. A box that is on goes off even when there is more to select. Having no
// delegate counts as having nothing more.
TEST_F(RemainsViewTest, AClickAsksWhetherThereIsMoreToSelect)
{
    const struct
    {
        const char *name;
        int shownState;
        std::optional<bool> more; // none: no delegate
        int value;
        RemainsView::SelectionState state;
    } rows[] = {
        {"off box, more to select", ControlState::Off, true, ControlState::On, RemainsView::SelectionState::selected},
        {"mixed box, more to select", ControlState::Mixed, true, ControlState::On, RemainsView::SelectionState::selected},
        {"on box", ControlState::On, true, ControlState::Off, RemainsView::SelectionState::none},
        {"off box, all selected already", ControlState::Off, false, ControlState::Off,
         RemainsView::SelectionState::none},
        {"mixed box, all selected already", ControlState::Mixed, false, ControlState::Off,
         RemainsView::SelectionState::none},
        {"no delegate", ControlState::Off, std::nullopt, ControlState::Off, RemainsView::SelectionState::none},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ShownScene shown;
        RemainsView *view = shown.view;
        // Created outside the if so that it lives until the end of the row. The view keeps only a
        // weak reference, and a delegate that ended with the if block would be gone before the
        // click.
        auto selection = std::make_shared<Selection>();
        if (row.more) {
            selection->more = *row.more;
            view->setDelegate(selection);
        }
        std::vector<int> told;
        // In place before setWithState is called, yet told ends up with a single entry: only the
        // click reports a value, a state set from code does not.
        view->setOnValueChanged([&](int value) { told.push_back(value); });
        view->setWithState(row.shownState);
        CheckboxWithAccentBackground *checkbox = view->checkboxViewController()->checkbox();
        QTest::mouseClick(checkbox, Qt::LeftButton);
        EXPECT_EQ(told, std::vector<int>{row.value});
        EXPECT_EQ(checkbox->savedState(), row.value);
        // The mixed value counts as unchecked, so of the values in this table only On leaves the
        // button checked.
        EXPECT_EQ(checkbox->isChecked(), row.value == ControlState::On);
        EXPECT_EQ(view->state(), row.state);
    }
}

TEST_F(RemainsViewTest, TheDelegateIsAskedThroughTheCheckboxAndHeldWeakly)
{
    ShownScene shown;
    RemainsView *view = shown.view;
    // With no delegate both questions are answered with false.
    EXPECT_FALSE(view->hasMoreElementsToSelect());
    EXPECT_FALSE(view->hasInvisibleNotSelectedElements());
    auto selection = std::make_shared<Selection>();
    selection->invisible = true;
    view->setDelegate(selection);
    EXPECT_TRUE(view->hasMoreElementsToSelect());
    // Asked on the row's controller and not on the view, which shows that the controller passes
    // the question on to the view's delegate.
    EXPECT_TRUE(view->checkboxViewController()->hasInvisibleNotSelectedElements());
    // An off box whose list hides unselected elements offers the mixed image for a click.
    view->setWithState(ControlState::Off);
    CheckboxWithAccentBackground *checkbox = view->checkboxViewController()->checkbox();
    EXPECT_EQ(checkbox->alternateImage(), checkbox->images().value(ControlState::Mixed));
    // This drops the only owner. The view's weak reference then yields null, and the next question
    // gets the same false as before a delegate was set.
    selection.reset();
    EXPECT_EQ(view->delegate(), nullptr);
    EXPECT_FALSE(view->hasMoreElementsToSelect());
}

// Covers the two ways the row can start. On a first showing it waits invisible 40 points above the
// bottom edge and moves up 11 points to 51; with an offset of 6 it already stands there, fully
// opaque.
TEST_F(RemainsViewTest, TheRowEntersWithTheHint)
{
    const struct
    {
        const char *name;
        double timeOffset;
        double waitingDistance;
        double waitingOpacity;
    } rows[] = {
        {"first showing", 0, 40, 0},
        {"later showing", 6, 51, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ShownScene shown(row.timeOffset);
        RemainsView *view = shown.view;
        QWidget *rowView = view->checkboxViewController()->view();
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(rowView->graphicsEffect());
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(rowView->parentWidget(), view);
        EXPECT_EQ(view->rowBottomDistance(), row.waitingDistance);
        EXPECT_EQ(fade->opacity(), row.waitingOpacity);
        // QRect::bottom() is one less than the actual lower edge, hence the + 1. In a scene 592
        // high, the edge is at 552 while the row waits at distance 40 and at 541 once it has
        // arrived.
        EXPECT_EQ(rowView->geometry().bottom() + 1, int(592 - row.waitingDistance));
        EXPECT_NEAR(rowView->geometry().center().x(), 588 / 2 + 1, 1);

        runMainQueueFor(1700); // the wait is not scaled
        EXPECT_EQ(view->rowBottomDistance(), row.waitingDistance);
        // After 1700 ms nothing has moved yet; these 200 ms bring the total to 1900, by which time
        // the entrance has been triggered. A change to the delay has to stay between the two
        // values or be made here as well.
        runMainQueueFor(200);
        // The movement itself runs in real time on Qt's animation timer, so the test polls for up
        // to three seconds. For the later showing the condition holds at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->rowBottomDistance() == 51 && fade->opacity() == 1; }, 3000));
        EXPECT_EQ(rowView->geometry().bottom() + 1, 592 - 51);
    }
}

TEST_F(RemainsViewTest, ARowEntranceAfterTheViewIsGoneDoesNothing)
{
    // Counted before the view exists, so that the comparison at the end includes the window, the
    // view and whatever the two created.
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    int pendingWhileShown = 0;
    {
        ShownScene shown;
        // Read while the view is still alive, because the end of this block destroys the window
        // and the view with it.
        pendingWhileShown = dispatch->pendingTimerCount();
    }
    // Without a pending entrance the rest of the test would pass without having checked anything,
    // so it stops here.
    ASSERT_GE(pendingWhileShown, 1) << "the row's entrance was not scheduled";
    // Longer than the wait before the row's entrance, so the callback comes due after its view has
    // been deleted.
    runMainQueueFor(2000);
    QTest::qWait(10);
    // The entrance fired on a view that is gone: no row view or animation was made for it, and
    // nothing is left waiting.
    EXPECT_EQ(dispatch->pendingTimerCount(), 0);
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QVariantAnimation *>().isEmpty());
}

TEST_F(RemainsViewTest, AStateSetBeforeTheRowExistsIsShownOnceItDoes)
{
    RemainsView view;
    // The row's view is made by setupScene, not by the constructor. Until then there is no
    // checkbox to receive a value, so the view has to remember it.
    EXPECT_FALSE(view.checkboxViewController()->isViewLoaded());
    view.setWithState(ControlState::Mixed);
    // The later of the two values counts: the checkbox, the hint and the arrow checked below all
    // belong to Off.
    view.setWithState(ControlState::Off);
    EXPECT_EQ(view.state(), RemainsView::SelectionState::none);
    view.setupScene(0);
    CheckboxWithAccentBackground *checkbox = view.checkboxViewController()->checkbox();
    ASSERT_NE(checkbox, nullptr);
    EXPECT_EQ(checkbox->savedState(), ControlState::Off);
    EXPECT_EQ(view.bottomLabelLayer()->value(QStringLiteral("string")).toString(),
              QStringLiteral("Select remains to review and remove them"));
    // The arrow for this state needs no superview, as it goes into the scene's own layer. That is
    // why it has a superlayer here although the view was given no parent.
    EXPECT_EQ(view.arrow()->superlayer(), view.layer().get());
}

TEST_F(RemainsViewTest, TheRowTakesTheFactorysImagesAndTheScenesColour)
{
    RemainsView view;
    QImage on(16, 16, QImage::Format_ARGB32_Premultiplied);
    on.fill(Qt::green);
    QImage accent(16, 16, QImage::Format_ARGB32_Premultiplied);
    accent.fill(Qt::yellow);
    // Set before setupScene, which creates the row and its checkbox with these images.
    view.setCheckboxImages({{ControlState::On, on}}, accent);
    PaletteAnimationConfig config = PaletteAnimationConfig::defaults();
    // foregroundColor4 colours the row's label, separately from foregroundColor3, which colours
    // the hint.
    config.foregroundColor4 = QColor(Qt::darkRed);
    view.setConfig(config);
    view.setupScene(0);
    RemainsSelectAllViewController *row = view.checkboxViewController();
    EXPECT_EQ(row->checkbox()->images().value(ControlState::On), on);
    EXPECT_EQ(row->checkbox()->emphasizedImages().value(ControlState::Off), accent);
    EXPECT_EQ(row->label()->text(), QStringLiteral("Select all remaining files"));
    EXPECT_EQ(row->label()->palette().color(QPalette::WindowText), QColor(Qt::darkRed));
    // No state was set, so this is the initial value; it agrees with the state selected that a new
    // view starts in.
    EXPECT_EQ(row->checkbox()->savedState(), ControlState::On);

    // A colour with a dark variant follows the scene into the dark appearance.
    config.foregroundColor4 = DynamicColor(QColor(Qt::darkRed), QColor(Qt::yellow));
    view.setConfig(config);
    // The second build keeps the row's controller, so the pointer taken above is still good, and
    // it takes over the new colour.
    view.setupScene(0);
    QPalette dark = view.palette();
    dark.setColor(QPalette::Window, Qt::black);
    // A palette change on the view is enough: the label takes the dark variant with no further
    // call to setupScene.
    view.setPalette(dark);
    EXPECT_EQ(row->label()->palette().color(QPalette::WindowText), QColor(Qt::yellow));
}

TEST_F(RemainsViewTest, TheVerticalArrowsContainerSitsOverTheSuperviewsCornerAndLetsClicksThrough)
{
    ShownScene shown;
    QWidget *panel = shown.window.panel;
    auto *under = new QPushButton(QStringLiteral("Remove"), panel);
    // Lies inside the area of the container, which reaches from (312, 73) to (900, 661). The point
    // tested below, (840, 620), is the middle of this button.
    under->setGeometry(800, 600, 80, 40);
    under->show();
    shown.view->setupScene(0); // the container exists now: the arrow goes into it
    FlippedView *container = shown.view->selectedArrowContainerManager()->currentContainer();
    ASSERT_NE(container, nullptr);
    // Puts the container above the button. If it lay underneath, the button would be found simply
    // because it was on top.
    container->raise();
    EXPECT_EQ(container->parentWidget(), panel);
    // The container is a square of 588 at the right edge of the panel, 39 points above its bottom:
    // x = 900 - 588 = 312 and y = 700 - 39 - 588 = 73.
    EXPECT_EQ(container->geometry(), QRect(900 - 588, 700 - 39 - 588, 588, 588));
    EXPECT_EQ(shown.view->arrow()->superlayer(), container->layer().get());

    // A click there is delivered to the button beneath the container.
    ASSERT_EQ(panel->childAt(QPoint(840, 620)), under);
    QSignalSpy clicks(under, &QPushButton::clicked);
    // QTest sends the click straight to the button, whatever covers it. The childAt check above is
    // what shows that the container lets the mouse through, since childAt passes over widgets that
    // are transparent for mouse events.
    QTest::mouseClick(under, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);

    // The superview grows: the container follows its corner.
    panel->resize(1000, 800);
    // With the larger panel the corner moves to x = 412 and y = 173; the size stays the same.
    EXPECT_EQ(container->geometry(), QRect(1000 - 588, 800 - 39 - 588, 588, 588));

    // Moving the scene to another superview keeps the container where it is.
    auto *other = new QWidget(shown.window.panel);
    // The new parent is itself a child of the panel, so the checks below tell a container that
    // stayed with the panel from one that moved along with the scene.
    shown.view->setParent(other);
    EXPECT_EQ(shown.view->selectedArrowContainerManager()->container(), container);
    EXPECT_EQ(container->parentWidget(), panel);

    // The container goes with the scene: no arrow is left over the superview.
    QPointer<FlippedView> left = container;
    // The container is a child of the panel, not of the scene, so Qt does not delete it together
    // with the view. The scene has to remove it, and the QPointer turns null once that has
    // happened.
    delete shown.view;
    EXPECT_TRUE(left.isNull());
}
