/*
 * Checks the rebuild rules of the base scene view through a small subclass that records its
 * set-ups. A set-up is remembered with its time offset, and a change of top-level window runs it
 * again, while a move inside one window leaves the picture alone. The tests compare recorded
 * offsets, speeds and layer identity before and after such moves. They also cover which child
 * widgets survive a rebuild and when appearance operations run.
 */
#include "toolkit/animations/BaseEmptyTabAnimationView.h"

#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/animations/tests/SceneTestSupport.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

using namespace purgo;
using namespace purgo::animations;

namespace {

// A scene that records its set-ups and builds one layer each time.
class ProbeScene final : public BaseEmptyTabAnimationViewImp
{
public:
    ProbeScene()
        : BaseEmptyTabAnimationViewImp(QSize(200, 100))
    {
        setupTextContainer();
    }

    void setupScene(double timeOffset) override
    {
        BaseEmptyTabAnimationViewImp::setupScene(timeOffset);
        offsets.push_back(timeOffset);
        speeds.push_back(speedK());
        setLayer();
        layer()->addSublayer(platform::Layer::create(QStringLiteral("probe")));
        // Appended last, after the calls above have dropped the operations of the previous set-up,
        // so one is left however often this runs.
        appendAppearanceUpdateOperation([this] { ++appearanceRuns; });
    }

    std::vector<double> offsets;
    std::vector<double> speeds;
    int appearanceRuns = 0;
};

class BaseViewTest : public purgo::test::SceneClockTest
{
};

} // namespace

TEST_F(BaseViewTest, AFreshViewHasTheBaseValues)
{
    ProbeScene scene;
    EXPECT_DOUBLE_EQ(scene.speedK(), 1.0);
    EXPECT_TRUE(scene.onAppearanceUpdateOperations().empty());
    EXPECT_FALSE(scene.setupRepetition());
    EXPECT_EQ(scene.parentWindow(), nullptr);
    const ProposeToSelectAttributes hint = scene.proposeToSelectAttributes();
    EXPECT_EQ(hint.defaultHeight, 16);
    EXPECT_EQ(hint.heightAdditional, 4);
    EXPECT_EQ(hint.startAnimationYPosition, 556);
    EXPECT_EQ(hint.endAnimationYPosition, 550);
    ASSERT_NE(scene.textContainer(), nullptr);
    EXPECT_EQ(scene.textContainer()->parentWidget(), &scene);
    EXPECT_EQ(scene.sizeHint(), QSize(200, 100));
}

TEST_F(BaseViewTest, WindowChangesRebuildWithTheLastTimeOffset)
{
    QWidget first;
    QWidget second;
    auto *innerOfFirst = new QWidget(&first);
    auto *scene = new ProbeScene;
    scene->setupScene(6);
    scene->setSpeedK(0.5); // read at the next build only
    ASSERT_EQ(scene->offsets.size(), 1u);
    EXPECT_EQ(scene->speeds.back(), 1.0);

    // The steps build on each other: each starts where the last one left the scene. In the third
    // the scene's own parent stays the same, but its ancestor moves and takes it along. Four of
    // the six rebuild, which makes five set-ups with the first one.
    const struct
    {
        const char *name;
        std::function<void()> move;
        bool rebuilds;
    } steps[] = {
        {"into a window", [&] { scene->setParent(&first); }, true},
        {"elsewhere in the same window", [&] { scene->setParent(innerOfFirst); }, false},
        {"its ancestor into another window", [&] { innerOfFirst->setParent(&second); }, true},
        {"out of every window", [&] { scene->setParent(nullptr); }, true},
        {"out again", [&] { scene->setParent(nullptr); }, false},
        {"into a window again", [&] { scene->setParent(&second); }, true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const size_t before = scene->offsets.size();
        // Holding the old layer keeps its address in use, so a new layer cannot compare equal to
        // it by chance.
        const platform::LayerPtr layerBefore = scene->layer();
        step.move();
        if (step.rebuilds) {
            ASSERT_EQ(scene->offsets.size(), before + 1);
            EXPECT_EQ(scene->offsets.back(), 6.0);
            EXPECT_EQ(scene->speeds.back(), 0.5);
            EXPECT_NE(scene->layer(), layerBefore);
        } else {
            EXPECT_EQ(scene->offsets.size(), before);
            EXPECT_EQ(scene->layer(), layerBefore);
            EXPECT_EQ(layerBefore->sublayers().size(), 1);
        }
        // QWidget::window() returns the widget itself when it has no parent, so that case is
        // expected as null separately.
        EXPECT_EQ(scene->parentWindow(), scene->parentWidget() ? scene->window() : nullptr);
    }
    scene->setParent(nullptr);
    delete scene;
}

TEST_F(BaseViewTest, ARebuildKeepsTheTextContainerAndDropsTheOtherSubviews)
{
    QWidget window;
    auto *scene = new ProbeScene;
    CommonTextContainerView *container = scene->textContainer();
    QPointer<QWidget> loose = new QWidget(scene);
    QPointer<QWidget> kept = new QWidget(scene);
    BaseEmptyTabAnimationViewImp::setRetainedElsewhere(kept);

    // No set-up yet: the window change clears the picture and builds nothing.
    auto stray = platform::Layer::create(QStringLiteral("stray"));
    scene->layer()->addSublayer(stray);
    scene->setParent(&window);
    // No event loop runs here, so a widget released through deleteLater is destroyed only when
    // this call delivers the event.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(scene->offsets.empty());
    EXPECT_EQ(stray->superlayer(), nullptr);
    EXPECT_EQ(scene->textContainer(), container);
    EXPECT_EQ(container->parentWidget(), scene);
    EXPECT_TRUE(loose.isNull());
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept->parentWidget(), nullptr);
    EXPECT_EQ(scene->subviews(), QList<QWidget *>{container});
    // The retained widget was detached without being deleted and has no owner left, so the test
    // deletes it. The scene is a child of window, which destroys it.
    delete kept.data();
}

TEST_F(BaseViewTest, LayoutRunsTheAppearanceOperationsOfTheLastSetUp)
{
    ProbeScene scene;
    scene.setupScene(0);
    scene.setupScene(0); // the first set-up's operation is gone
    ASSERT_EQ(scene.onAppearanceUpdateOperations().size(), 1u);
    scene.layoutPass();
    EXPECT_EQ(scene.appearanceRuns, 1);

    // A changed palette is a layout under the new appearance.
    std::optional<Appearance> seen;
    scene.appendAppearanceUpdateOperation([&] { seen = AppAppearance::current(); });
    QPalette dark = scene.palette();
    dark.setColor(QPalette::Window, Qt::black);
    // setPalette delivers its change event at once, so the operation has run by the next line. The
    // appearance is current during that layout and unset again afterwards.
    scene.setPalette(dark);
    EXPECT_EQ(seen, Appearance::Dark);
    EXPECT_EQ(AppAppearance::current(), std::nullopt);
}

TEST_F(BaseViewTest, TheRememberedSetUpHoldsTheViewWeakly)
{
    auto *scene = new ProbeScene;
    scene->setupScene(6);
    // Kept in a local so that it can still be called once the view is gone. It replays offset 6,
    // hence the second 6 in the list.
    const BaseEmptyTabAnimationViewImp::Operation repetition = scene->setupRepetition();
    ASSERT_TRUE(repetition);
    repetition();
    EXPECT_EQ(scene->offsets, (std::vector<double>{6, 6}));
    delete scene;
    repetition(); // finds no view
}
