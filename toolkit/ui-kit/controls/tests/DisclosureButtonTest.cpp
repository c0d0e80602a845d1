/*
 * Checks how clicks, setState() and setIsExpanded() change the button's expanded flag, stored
 * state and picture, and how a running turn holds back the new picture and swallows clicks. The
 * scene's pictures are solid colours, red for collapsed and green for expanded, so one pixel tells
 * which is shown. Time is moved by wait(), so the tests can stop at a chosen moment of the turn.
 */
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/controls/tests/ControlsTestSupport.h"

#include "platform/Clock.h"
#include "platform/animation/Layer.h"
#include "platform/animation/LayerTransform.h"
#include "platform/animation/MediaTiming.h"

#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>

using namespace purgo;
using namespace purgo::test;

namespace {

struct DisclosureScene
{
    DisclosureScene()
    {
        platform::setMediaClock(clock);
        // Made in the body so that the clock is already set; the member images has by then put the
        // bundle in place.
        button = std::make_unique<CustomDisclosureButton>();
        button->resize(16, 16);
        button->btn()->resize(16, 16);
    }
    ~DisclosureScene() { platform::setMediaClock(nullptr); }
    DisclosureScene(const DisclosureScene &) = delete;
    DisclosureScene &operator=(const DisclosureScene &) = delete;

    // Sends both events straight to the inner button and at once, without the event queue. The
    // point (4, 4) lies within its 16 by 16 area.
    void click()
    {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(button->btn(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(button->btn(), &up);
    }
    void wait(double seconds)
    {
        clock->advance(seconds);
        // Moving the clock alone does not end a turn; this call lets the button act on the new
        // time.
        button->advanceAnimation();
    }
    QColor picture() const { return imageColour(button->btn()->image()); }

    ScopedAppImages images{{"collapsed_btn_icon", Qt::red}, {"expanded_btn_icon", Qt::green}};
    std::shared_ptr<platform::ManualMediaClock> clock = std::make_shared<platform::ManualMediaClock>(5.0);
    std::unique_ptr<CustomDisclosureButton> button;
};

} // namespace

// The first click comes at clock time 5.0, the second at 5.1 during the turn, and at 5.25 the turn
// is over, so the third click counts again.
TEST(CustomDisclosureButton, TwoClicksWithinTheTurnToggleOnce)
{
    DisclosureScene scene;
    QSignalSpy actions(scene.button.get(), &CustomDisclosureButton::action);
    EXPECT_EQ(scene.picture(), QColor(Qt::red));
    scene.click();
    scene.wait(0.1);
    scene.click();
    EXPECT_TRUE(scene.button->isExpanded());
    EXPECT_EQ(actions.count(), 1) << "the second click came during the turn";
    EXPECT_EQ(scene.picture(), QColor(Qt::red)) << "the old picture turns";
    const auto turn = scene.button->btn()->layer()->presentedValue(QStringLiteral("transform"), scene.clock->now())
                          .value<platform::LayerTransform>();
    EXPECT_GT(turn.rotationZ, 0.0) << "expanding turns clockwise on screen";
    scene.wait(0.15);
    EXPECT_FALSE(scene.button->isUserActionPerforming());
    EXPECT_EQ(scene.picture(), QColor(Qt::green)) << "then the new picture stands upright";
    scene.click();
    EXPECT_FALSE(scene.button->isExpanded());
    EXPECT_EQ(actions.count(), 2);
}

TEST(CustomDisclosureButton, SetStateRows)
{
    struct Row
    {
        const char *name;
        int state;
        bool expanded;
    };
    // Only 1 expands, yet each value is stored as given: after 5 the button is collapsed and
    // state() still returns 5.
    const Row rows[] = {{"on expands", 1, true}, {"off collapses", 0, false}, {"mixed collapses", -1, false},
                        {"another value collapses", 5, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new scene starts collapsed, so no row depends on the one before.
        DisclosureScene scene;
        scene.button->setState(row.state);
        EXPECT_EQ(scene.button->isExpanded(), row.expanded);
        EXPECT_EQ(scene.button->state(), row.state);
        EXPECT_FALSE(scene.button->isUserActionPerforming()) << "without animation";
        EXPECT_EQ(scene.picture(), row.expanded ? QColor(Qt::green) : QColor(Qt::red));
    }
    DisclosureScene scene;
    scene.button->setState(1);
    scene.click();
    EXPECT_FALSE(scene.button->isExpanded());
    EXPECT_EQ(scene.button->state(), 1) << "a click leaves the stored state";
}

TEST(CustomDisclosureButton, ExpandingDuringATurnWaitsForItsEnd)
{
    DisclosureScene scene;
    scene.click();
    // The click has already set the flag to expanded, and this takes it back in mid-turn. Red just
    // after is the old picture still turning; red after 0.25 s is the collapsed picture standing.
    scene.button->setIsExpanded(false);
    EXPECT_EQ(scene.picture(), QColor(Qt::red));
    scene.wait(0.25);
    EXPECT_FALSE(scene.button->isExpanded());
    EXPECT_EQ(scene.picture(), QColor(Qt::red));
}

TEST(CustomDisclosureButton, AHighlightedRowShowsTheActivePictures)
{
    DisclosureScene scene;
    // Equal cache keys mean that both calls return the same image data, not two separately made
    // pictures.
    EXPECT_EQ(scene.button->currentImage(true).cacheKey(), scene.button->currentImage(true).cacheKey());
    scene.button->btn()->setBackgroundStyle(BackgroundStyle::emphasized);
    EXPECT_EQ(scene.picture(), QColor(Qt::red)) << "the initial active pictures are the normal ones";
    // In order: collapsed, collapsed active, expanded, expanded active. Four different colours let
    // the checks below tell them apart.
    scene.button->setImages(filledImage(Qt::red), filledImage(Qt::white), filledImage(Qt::green),
                            filledImage(Qt::black));
    EXPECT_EQ(scene.picture(), QColor(Qt::white));
    scene.button->setIsExpanded(true);
    EXPECT_EQ(scene.picture(), QColor(Qt::black));
    scene.button->btn()->setBackgroundStyle(BackgroundStyle::normal);
    EXPECT_EQ(scene.picture(), QColor(Qt::green));
    EXPECT_TRUE(scene.button->accessibilityPerformPress());
    EXPECT_FALSE(scene.button->isExpanded());
}
