// The empty-selection placeholder: both faces, rebuilds only on a new state or face (the
// explanation face on every refresh), the remains illustration handed to the selection manager,
// the two hint arrows recorded apart in the settings, and pictures of both faces.
#include "screens/details-rightpane/DependenciesEmptySelectionStateViewController.h"

#include "screens/main-window-selection/RemainsEmptyViewSelectionManager.h"
#include "toolkit/animations/RemainsView.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "toolkit/common-controls/TextField.h"
#include "screens/bouncing-arrows/BouncingArrow.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "platform/animation/Animation.h"
#include "foundation/preferences/ApplicationSettings.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <QtCore/QCoreApplication>
#include <QtGui/QResizeEvent>

#include <gtest/gtest.h>

#include <unistd.h>

namespace purgo {
namespace {

using namespace test;

// An empty list as the selection manager sees it: nothing is selected and nothing is hidden. The
// two select calls do nothing, so these answers stay fixed however the manager drives the list.
class NoLeftovers final : public RemainsSelectionList
{
public:
    bool areAllRemainsSelectedIncludedInvisible() const override { return false; }
    bool isAllDeselected() const override { return true; }
    bool isAllSelected() const override { return false; }
    bool hasInvisibleNotSelectedRemains() const override { return false; }
    void selectAllApplications() override {}
    void deselectAllApplications() override {}
};

// A data source whose answers come from plain fields. Nothing here notifies the controller, so a
// test changes the fields and then calls updateContent itself. State 0 acts as the applications
// screen and state 1 as the remains screen; other values get neither the hint nor the remains
// scene.
class PlaceholderScreen final : public DependenciesEmptySelectionStateDataSource
{
public:
    std::int64_t stateID() const override { return state; }
    bool shouldDescribeReasonOfBeingEmpty() const override { return describe; }
    bool shouldShowDnDHint() const override { return state == 0; }
    QWidget *rightPanelEmptyView() override
    {
        // Counted on entry, so a test can tell a kept illustration from a rebuilt one even when
        // both would look the same.
        ++illustrationsMade;
        // The remains screen has to return the real scene type: a test casts the shown widget to
        // RemainsView and compares it with the one the manager holds.
        if (state == 1)
            return new animations::RemainsView;
        auto *label = new QLabel(QStringLiteral("illustration of screen %1").arg(state));
        label->setAlignment(Qt::AlignCenter);
        label->resize(320, 200);
        return label;
    }
    // Hands out a bare pointer. The shared pointer below keeps the manager alive for as long as
    // this screen exists.
    RemainsEmptyViewSelectionManager *remainsEmptyViewSelectionManager() override { return manager.get(); }
    std::optional<QString> buildRightPanelDescriptionLabel() const override { return description; }
    std::optional<QImage> buildRightPanelIcon() const override { return std::nullopt; }
    std::optional<QString> buildRightPanelTitle() const override { return title; }
    bool isLeftoversOnScreen() const override { return state == 1; }
    bool hasntResultsForNonEmptySearchQuery() const override { return false; }

    std::int64_t state = 0;
    bool describe = false;
    std::optional<QString> title = QStringLiteral("Remaining Files");
    std::optional<QString> description = QStringLiteral("No <b>leftovers</b> were found.");
    int illustrationsMade = 0;
    std::shared_ptr<RemainsEmptyViewSelectionManager> manager = RemainsEmptyViewSelectionManager::make(std::make_shared<NoLeftovers>());
};

class EmptySelectionPlaceholderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bundle, home and suite are process-wide settings, so they are in place before
        // setController, which already builds content.
        platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app"));
        // The arrows' record goes to a home of the test's own, never to the real user's.
        ASSERT_TRUE(m_home.isValid());
        platform::SystemRoot::set(m_home.path(), m_home.path() + QStringLiteral("/Users/tester"));
        // CTest runs the tests of this fixture side by side, and each records the arrows it showed:
        // a suite of this process's own keeps one test's arrows out of another's.
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.empty-selection-test.")
                                                     + QString::number(::getpid()));
        // With no record, both arrows count as not shown yet, which the arrow test relies on for
        // its first expectation.
        platform::UserDefaults::standard()->remove(QStringLiteral("View:BouncingArrowSettings"));
        vc.view()->resize(700, 800);
        // Setting the controller builds the first illustration at once: a test that has not called
        // updateContent already finds illustrationsMade at 1.
        vc.setController(screen);
    }

    void TearDown() override
    {
        // The path is worked out while the system root still points at the temporary home, because
        // the root is reset at the end of this method.
        const QString suite = platform::UserDefaults::pathForSuite(
            QStringLiteral("com.example.empty-selection-test.") + QString::number(::getpid()));
        platform::UserDefaults::setStandardSuiteName({});
        QFile::remove(suite);
        const QFileInfo file(suite);
        // The lock file sits beside the suite under a hidden name: a suite stored as folder/name
        // has its lock at folder/.name.lock.
        QFile::remove(file.path() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".lock"));
        platform::Bundle::setMainBundlePath({});
        // Guards the isolation itself: the test fails if the settings file was ever placed outside
        // the temporary home.
        EXPECT_TRUE(platform::SystemRoot::isInside(suite, m_home.path())) << suite.toStdString();
        platform::SystemRoot::reset();
    }

    // Members are destroyed in reverse order, so the controller goes first, then the screen it
    // reads from, and the temporary home last.
    QTemporaryDir m_home;
    std::shared_ptr<PlaceholderScreen> screen = std::make_shared<PlaceholderScreen>();
    DependenciesEmptySelectionStateViewController vc;
};

TEST_F(EmptySelectionPlaceholderTest, TheIllustrationIsRebuiltOnlyForANewStateOrFace)
{
    EXPECT_EQ(screen->illustrationsMade, 1);
    EXPECT_FALSE(vc.dndHintView()->isHidden()) << "the applications screen shows the hint";
    EXPECT_TRUE(vc.textLabel->isHidden());
    // A QPointer becomes null when its widget is deleted, so the check after the state change can
    // accept either a deleted illustration or one merely taken out of its parent.
    QPointer<QWidget> first = vc.currentAnimatedView();
    vc.updateContent();
    vc.updateContent();
    EXPECT_EQ(screen->illustrationsMade, 1) << "the same state keeps its running illustration";
    EXPECT_EQ(vc.currentAnimatedView(), first.data());

    // The new state has no effect until updateContent asks for it and finds that it differs from
    // the one on display.
    screen->state = 1;
    vc.updateContent();
    EXPECT_EQ(screen->illustrationsMade, 2);
    EXPECT_TRUE(!first || !first->parentWidget()) << "the previous illustration leaves the placeholder";
    auto *remains = qobject_cast<animations::RemainsView *>(vc.currentAnimatedView());
    ASSERT_TRUE(remains);
    EXPECT_EQ(screen->manager->remainsView(), remains) << "the remains illustration is handed to the selection manager";
    EXPECT_TRUE(vc.dndHintView()->isHidden());
}

TEST_F(EmptySelectionPlaceholderTest, TheIllustrationFollowsThePanesSizeAndStaysWholeInALargeOne)
{
    // A scene is drawn for its own size: in a larger pane it keeps that size, centred, so that
    // its title stays above its picture; in a smaller one it takes the pane's size in that
    // direction and centres its parts in what it is given.
    screen->state = 1; // the remains scene
    vc.updateContent();
    QWidget *illustration = vc.currentAnimatedView();
    ASSERT_NE(illustration, nullptr);
    const QSize drawn(588, 592);
    // Takes the smaller of scene and pane in each direction, then centres the result. For the 700
    // x 800 pane of SetUp the scene keeps 588 x 592 and its corner lands at (56, 104), since QRect
    // works with whole-pixel centres: 349 - 293 and 399 - 295.
    const auto expected = [drawn](const QSize &pane) {
        QRect frame(QPoint(0, 0), drawn.boundedTo(pane));
        frame.moveCenter(QRect(QPoint(0, 0), pane).center());
        return frame;
    };
    EXPECT_EQ(illustration->geometry(), expected(vc.view()->size()));
    // The panes are smaller in both directions, larger in both, and narrower but taller. In the
    // last, the width is cut to 500 while the height stays 592, which leaves 204 above.
    const struct
    {
        QSize pane;
        QRect frame;
    } cases[] = {
        {QSize(500, 560), QRect(0, 0, 500, 560)},
        {QSize(900, 1000), QRect(156, 204, 588, 592)},
        {QSize(500, 1000), QRect(0, 204, 500, 592)},
    };
    for (const auto &c : cases) {
        // Not shown (showing records the hint arrows): the resize is delivered as a shown pane's.
        const QSize previous = vc.view()->size();
        vc.view()->resize(c.pane);
        // The view already has its new size when this event arrives, and sendEvent returns only
        // after it is handled, so the geometry can be read on the next line.
        QResizeEvent resized(c.pane, previous);
        QCoreApplication::sendEvent(vc.view(), &resized);
        EXPECT_EQ(illustration->geometry(), c.frame) << c.pane.width() << "x" << c.pane.height();
    }
}

TEST_F(EmptySelectionPlaceholderTest, TheExplanationFaceRebuildsOnEveryRefresh)
{
    screen->describe = true;
    screen->state = 0; // the hint would show, but not on this face
    vc.updateContent();
    EXPECT_FALSE(vc.currentAnimatedView());
    EXPECT_TRUE(vc.dndHintView()->isHidden());
    EXPECT_FALSE(vc.textLabel->isHidden());
    EXPECT_EQ(vc.rightPanelTitle->attributedStringValue().string, QStringLiteral("Remaining Files"));
    // The description is read as markup: the bold tags of the source text are gone from the plain
    // string.
    EXPECT_EQ(vc.textLabel->attributedStringValue().string, QStringLiteral("No leftovers were found."));
    // Taken after the first change of face, so the difference below counts one plain refresh with
    // the state and face unchanged.
    const int rebuilds = vc.rebuildCount();
    screen->title.reset();
    screen->description.reset();
    vc.updateContent();
    EXPECT_EQ(vc.rebuildCount(), rebuilds + 1);
    EXPECT_EQ(vc.rightPanelTitle->attributedStringValue().string, QStringLiteral("Remaining Files")) << "no title keeps the last one";
    EXPECT_EQ(vc.textLabel->attributedStringValue().string, QString()) << "no description empties it";
}

TEST_F(EmptySelectionPlaceholderTest, TheTwoArrowsAreRecordedApart)
{
    QWidget window;
    vc.view()->setParent(&window);
    EXPECT_TRUE(UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(BouncingArrow::SelectApplication));
    // Showing the parent window also shows the view inside it, and that first appearance is what
    // writes the arrow's record.
    window.show(); // applications screen
    EXPECT_TRUE(vc.shouldShowAnimation());
    // The record is already written while the arrow is still bouncing, so the settings say no more
    // bouncing although shouldShowAnimation is true for this appearance.
    EXPECT_FALSE(UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(BouncingArrow::SelectApplication));
    EXPECT_TRUE(UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(BouncingArrow::SelectRemains));
    vc.view()->hide();
    EXPECT_FALSE(vc.shouldShowAnimation());

    // The view is hidden while the state changes, so the next show counts as a fresh appearance,
    // this time for the remains arrow.
    screen->state = 1;
    vc.updateContent();
    vc.view()->show();
    EXPECT_TRUE(vc.shouldShowAnimation());
    EXPECT_FALSE(UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(BouncingArrow::SelectRemains));
    vc.view()->hide();
    // Both arrows have been recorded by now, so going round the two screens again must not start
    // either of them.
    for (const std::int64_t state : {0, 1}) {
        screen->state = state;
        vc.updateContent();
        vc.view()->show();
        EXPECT_FALSE(vc.shouldShowAnimation()) << "each arrow bounces on its first appearance only";
        vc.view()->hide();
    }
}

TEST_F(EmptySelectionPlaceholderTest, PicturesOfBothFaces)
{
    vc.appImage->setImage(namedImage(QStringLiteral("magnet1")));
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    // Saving does not create missing folders, so the folder has to exist before the first picture
    // is written.
    QDir().mkpath(folder);
    vc.view()->show();
    processEvents(20);
    EXPECT_TRUE(vc.view()->grab().save(folder + QStringLiteral("/right-pane-placeholder-illustration.png")));
    screen->describe = true;
    // A state that is neither the applications nor the remains screen, so the picture shows the
    // explanation face with texts set only by this test.
    screen->state = 3;
    screen->title = QStringLiteral("Startup Programs");
    screen->description = QStringLiteral("Select a startup program on the left to see its details.");
    vc.updateContent();
    processEvents(20);
    EXPECT_TRUE(vc.view()->grab().save(folder + QStringLiteral("/right-pane-placeholder-explanation.png")));
}

} // namespace
} // namespace purgo
