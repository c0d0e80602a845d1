/*
 * Checks how a presenter moves the review panel over the columns of a content area and away again.
 * The fixture puts both widgets in one container and gives the presenter a manual clock, so tests
 * step an animation by calling `advance`. They start a show or a close, look at positions partway,
 * then at the end state and the callbacks. The close tests first show the panel without animation
 * and drain the queue, so that the show has ended.
 */
#include "screens/details-review/SelectedFilesVCPresenterFromApp.h"

#include "screens/details-review/tests/ReviewPanelFakes.h"
#include "platform/Clock.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

/// A content area with the columns and, just above its visible part, the panel.
class ReviewPanelPresenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        container.resize(600, 400);
        columns = new QWidget(&container);
        columns->setGeometry(0, 0, 600, 400);
        panel = new QWidget(&container);
        panel->setAutoFillBackground(true);
        // Qt's y grows downwards, so y = 400 in a container 400 high leaves the panel outside the
        // visible part; the slide in ends at y = 0.
        panel->setGeometry(0, 400, 600, 400);
        panel->hide();
        container.show();
        presenter = std::make_shared<SelectedFilesVCPresenterFromApp>(world.clock);
        presenter->setController(&host);
        presenter->setViewToHide(columns);
        presenter->setSelectedFilesVC(panel);
        presenter->setHideAnimationBlock([] {});
    }
    // Drops timers left by an unfinished animation before the widgets are destroyed.
    void TearDown() override { world.clock->cancelAllTimers(); }

    PanelWorld world;
    QWidget container;
    // `container` is the Qt parent of both widgets and deletes them, so the fixture must not.
    QWidget *columns = nullptr;
    QWidget *panel = nullptr;
    FakeHostScreen host;
    std::shared_ptr<SelectedFilesVCPresenterFromApp> presenter;
};

TEST_F(ReviewPanelPresenterTest, ShowingSlidesThePanelInAndHidesTheColumnsAtTheEnd)
{
    std::optional<bool> shown;
    presenter->showAnimated(true, [&](bool result) { shown = result; });
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(presenter->isReadyToWork());

    // A second request while it moves is refused and changes nothing.
    std::optional<bool> second;
    presenter->showAnimated(true, [&](bool result) { second = result; });
    // An empty optional does not equal false, so this also proves that the callback ran, before
    // the clock moved at all.
    EXPECT_EQ(second, false);

    world.advance(200);
    EXPECT_GT(panel->y(), 0);
    EXPECT_LT(panel->y(), 400);
    EXPECT_TRUE(columns->isVisible());
    EXPECT_FALSE(shown.has_value());

    world.advance(250);
    EXPECT_EQ(panel->y(), 0);
    EXPECT_EQ(shown, true);
    EXPECT_FALSE(columns->isVisible());
    EXPECT_TRUE(presenter->isReadyToWork());
}

TEST_F(ReviewPanelPresenterTest, NotAnimatedThePanelIsInPlaceAtOnceAndTheColumnsGoAfterTheEmptyGroup)
{
    std::optional<bool> shown;
    presenter->showAnimated(false, [&](bool result) { shown = result; });
    EXPECT_EQ(panel->y(), 0);
    EXPECT_TRUE(columns->isVisible());
    EXPECT_FALSE(shown.has_value());
    // No clock time is needed here: turns of the event loop run the completion and hide the
    // columns.
    drainEvents();
    EXPECT_EQ(shown, true);
    EXPECT_FALSE(columns->isVisible());
}

TEST_F(ReviewPanelPresenterTest, ClosingSlidesAStillImageAwayAndLetsTheScreenDropThePanel)
{
    presenter->showAnimated(false, {});
    drainEvents();
    int hideBlocks = 0;
    presenter->setHideAnimationBlock([&] { ++hideBlocks; });

    int completions = 0;
    presenter->processCloseActionWithCompletion([&] { ++completions; }, true);
    EXPECT_FALSE(presenter->isReadyToWork());
    EXPECT_TRUE(columns->isVisible());
    ASSERT_NE(presenter->captureView(), nullptr);
    EXPECT_EQ(presenter->captureView()->parentWidget(), panel);
    EXPECT_EQ(presenter->captureView()->geometry(), panel->rect());
    EXPECT_FALSE(presenter->captureView()->pixmap().isNull());

    world.advance(250);
    EXPECT_LT(panel->y(), 0);
    EXPECT_EQ(hideBlocks, 0);
    world.advance(100);
    EXPECT_EQ(hideBlocks, 1); // 0.3 s in, the second group
    EXPECT_TRUE(host.removals.isEmpty());
    world.advance(100);
    EXPECT_EQ(panel->y(), -400);
    EXPECT_FALSE(panel->isVisible());
    // The fake host only records the forced flag, so the panel still exists for the checks around
    // this one.
    EXPECT_EQ(host.removals, QList<bool>{true});
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(presenter->isReadyToWork());
}

TEST_F(ReviewPanelPresenterTest, TheMainButtonFlagChangesNothing)
{
    for (const bool mainButton : {false, true}) {
        presenter->showAnimated(false, {});
        drainEvents();
        int completions = 0;
        presenter->processCloseActionWithCompletion([&] { ++completions; }, mainButton);
        // 500 ms outlasts the close, which is over after 450 ms in the test above; the next round
        // needs a ready presenter.
        world.advance(500);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_TRUE(columns->isVisible());
    }
    EXPECT_EQ(host.removals, (QList<bool>{true, true}));
}

} // namespace
} // namespace purgo::test
