// The quick-remove pane: its content per expert mode at set-up, the cross-fade on a mode change
// (the old content named until the fade ends), changes during a fade, a repeated mode, an empty
// selection, keyboard focus, its making by name, and pictures of both contents.
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps-model/BaseAppItem.h"
#include "screens/details/QuickRemoveViewController.h"

#include "screens/details/AppDependenciesVC.h"
#include "screens/details/AppFileInfoPresenter.h"
#include "screens/details-info/AppFileInfoViewController.h"
#include "screens/details-info/AppGeneralInfoViewContoller.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "toolkit/cocoa/tests/AnimationTestSupport.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/UserDefaults.h"
#include "engine/removal-review/RemoveRequests.h"
#include "foundation/utilities/AppNotification.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

// Counts the requests for focus without taking it, so a test can tell whether the pane passed a
// request on or kept it.
class Neighbour final : public MoveResponderProtocol
{
public:
    void makeFirstResponder() override { ++asked; }
    int asked = 0;
};

// Gives each test its own shared manager and registered creators. The pane finds these through
// shared() and by name, so they have to be in place before makePane, and a test that wants another
// creator registers it before that call.
class QuickRemoveViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A suite name of its own keeps the flag written below apart from the settings stored
        // under other names.
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.Purgo-QuickRemoveTest"));
        // Written explicitly because an earlier test in the same process may have left the flag
        // on; each test thus begins in simple mode.
        platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), false);
        // A fresh manager carries over no mode and no listener from the test before.
        AppsRemoveModeManager::setShared(std::make_shared<AppsRemoveModeManager>());
        // The key has the same spelling as the class, and a lookup has to use exactly this text to
        // reach the creator.
        ViewControllerFactory::registerClass(QStringLiteral("AppGeneralInfoViewContoller"), [](const QString &nib) -> ViewControllerPtr {
            return std::make_shared<AppGeneralInfoViewContoller>(nib);
        });
        AppFileInfoViewControllerFactory::setShared(std::make_shared<AppFileInfoViewControllerFactoryImpl>());
        registerQuickRemoveViewController();
    }
    void TearDown() override
    {
        // The pane goes first, while the manager and the factories it was built with are still
        // there.
        pane.reset();
        AppFileInfoViewControllerFactory::setShared(nullptr);
        ViewControllerFactory::unregisterClass(QStringLiteral("AppGeneralInfoViewContoller"));
        ViewControllerFactory::unregisterClass(QStringLiteral("QuickRemoveViewController"));
        AppsRemoveModeManager::setShared(nullptr);
    }

    // Builds the pane through the factory, which also tests its registration by name, and then
    // asks for the view once so that its contents are set up before a test looks at them. A failed
    // assertion leaves only this function, so the calling test would go on with a null pane.
    void makePane()
    {
        // The factory returns the base type; the cast gives null if another class was registered
        // under the name.
        pane = std::dynamic_pointer_cast<QuickRemoveViewController>(
            ViewControllerFactory::instantiateFromNib(QStringLiteral("QuickRemoveViewController")));
        ASSERT_TRUE(pane);
        (void)pane->view();
    }
    // Goes through the shared manager, as a real switch does, rather than calling the pane.
    // Changes are permitted before each switch, so a test need not care what that flag held.
    static void setExpertMode(bool on)
    {
        const auto manager = AppsRemoveModeManager::shared();
        manager->setIsPosibleToChangeMode(true);
        manager->setIsExpertModeTurnOn(on);
    }
    QWidget *fileInfoView() const { return pane->appFileInfoPresenter()->view(); }
    QWidget *outline() const { return pane->dependeciesVC(); }
    /// The contents now in the content area.
    QList<QWidget *> inArea() const
    {
        // Membership is judged by the parent widget and not by visibility. A content that has
        // faded out but was left in the container would therefore still be counted, and during a
        // fade the list holds two entries, the file information first.
        QList<QWidget *> out;
        for (QWidget *content : {fileInfoView(), outline()}) {
            if (content && content->parentWidget() == pane->dependenciesContainerView())
                out.append(content);
        }
        return out;
    }

    std::shared_ptr<QuickRemoveViewController> pane;
};

} // namespace

TEST_F(QuickRemoveViewTest, SetUpShowsTheContentOfTheModeWithoutFading)
{
    for (const bool expert : {false, true}) {
        SCOPED_TRACE(expert ? "expert" : "simple");
        // The manager is not told here: the stored flag, read while the pane is set up, decides
        // the first content.
        platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), expert);
        makePane();
        ASSERT_TRUE(fileInfoView());
        QWidget *expected = expert ? outline() : fileInfoView();
        EXPECT_EQ(pane->dependenciesContainerViewContent(), expected);
        EXPECT_EQ(inArea(), QList<QWidget *>{expected});
        // Full opacity with no time having passed means that no fade was started.
        EXPECT_DOUBLE_EQ(QuickRemoveViewController::alphaOf(expected), 1.0);
        EXPECT_EQ(pane->dependeciesVC()->isSelectionEnable(), expert);
        EXPECT_FALSE(pane->dependeciesVC()->isBarsVisible());
        EXPECT_EQ(pane->isExpertModeTurnOnCache(), expert);
        // The header sits in its container.
        EXPECT_EQ(pane->appGeneralInfoPresenter()->view()->parentWidget(), pane->generalInformationContainer());
    }
}

TEST_F(QuickRemoveViewTest, TheHeaderAndTheContentStandClearOfThePanesEdges)
{
    makePane();
    QWidget *root = pane->view();
    root->resize(627, 596);
    root->show();
    // The new size reaches the child widgets only when the layout has run.
    QApplication::processEvents();
    for (QWidget *part : {pane->generalInformationContainer(), pane->dependenciesContainerView()}) {
        const QRect frame = part->geometry();
        EXPECT_GT(frame.left(), 0) << part->metaObject()->className();
        // QRect::right() is the last column inside the rectangle, hence the extra 1. In a pane 627
        // wide, a part from column 20 to column 606 leaves 627 - 606 - 1 = 20 on the right, equal
        // to its left inset.
        EXPECT_EQ(root->width() - frame.right() - 1, frame.left()) << "the same inset on both sides";
        // The last pixel row of the pane is height - 1, here 595, so the part has to end above it.
        EXPECT_LT(frame.bottom(), root->height() - 1) << "not down to the pane's foot";
    }
    root->hide();
}

TEST_F(QuickRemoveViewTest, AModeChangeCrossFadesAndNamesTheOldContentUntilTheEnd)
{
    // Time in the fade advances by the steps given here, which makes the half-way state
    // repeatable. It is created before the pane so that it is in place when the first animation
    // starts.
    SteppedAnimationDriver driver;
    makePane();
    setExpertMode(true);
    // Selection is switched on at once, before any step of the fade.
    EXPECT_TRUE(pane->dependeciesVC()->isSelectionEnable());
    driver.step(200);
    // Half way: both in the area, the outline half faded in, the file information half out.
    EXPECT_EQ(pane->dependenciesContainerViewContent(), fileInfoView());
    EXPECT_EQ(inArea().size(), 2);
    EXPECT_NEAR(QuickRemoveViewController::alphaOf(outline()), 0.5, 0.05);
    EXPECT_NEAR(QuickRemoveViewController::alphaOf(fileInfoView()), 0.5, 0.05);
    // Half opacity at 200 ms fits a fade of 400 ms; this step brings the total to 450 ms, past its
    // end.
    driver.step(250);
    EXPECT_EQ(pane->dependenciesContainerViewContent(), outline());
    // The old content has to leave the container, not just become transparent.
    EXPECT_EQ(inArea(), QList<QWidget *>{outline()});
    EXPECT_DOUBLE_EQ(QuickRemoveViewController::alphaOf(outline()), 1.0);
    // The same mode again changes nothing.
    pane->appsRemoveModeManagerModeChanged(*AppsRemoveModeManager::shared());
    EXPECT_EQ(inArea(), QList<QWidget *>{outline()});
}

TEST_F(QuickRemoveViewTest, ChangesDuringAFadeEndWithTheLastModesContent)
{
    struct Row
    {
        const char *name;
        QList<bool> modes; // switched to one after another, 100 ms apart
        bool expertAtEnd;
    };
    // With 100 ms between switches, each later one arrives while the fade before it is still
    // running.
    const Row rows[] = {
        {"on, then off", {true, false}, false},
        {"on, off, on", {true, false, true}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SteppedAnimationDriver driver;
        // No pane exists at this point, so nothing fades and each row starts from simple mode.
        setExpertMode(false);
        makePane();
        for (const bool mode : row.modes) {
            setExpertMode(mode);
            driver.step(100);
        }
        // Longer than a whole fade, so even one begun by the last switch has ended.
        driver.step(500);
        QWidget *expected = row.expertAtEnd ? outline() : fileInfoView();
        EXPECT_EQ(pane->dependenciesContainerViewContent(), expected);
        EXPECT_EQ(inArea(), QList<QWidget *>{expected});
        EXPECT_DOUBLE_EQ(QuickRemoveViewController::alphaOf(expected), 1.0);
        // The pane itself is not shown, so isVisible() would be false for either content;
        // isVisibleTo asks whether the content would appear along with the pane.
        EXPECT_TRUE(expected->isVisibleTo(pane->view()));
        EXPECT_EQ(pane->dependeciesVC()->isSelectionEnable(), row.expertAtEnd);
        // Dropped here because the driver is destroyed at the end of this round, and the pane
        // should not outlive the driver of its animations.
        pane.reset();
    }
}

TEST_F(QuickRemoveViewTest, SwitchingWhileOffScreenStillSwapsTheContent)
{
    SteppedAnimationDriver driver;
    makePane();
    // The precondition of the test: with the view hidden, the end of the fade must not depend on
    // painting or on show events.
    ASSERT_FALSE(pane->view()->isVisible());
    setExpertMode(true);
    driver.step(450);
    EXPECT_EQ(pane->dependenciesContainerViewContent(), outline());
}

/// An application whose size is counted after it was selected.
class LateSizedEntry final : public BaseAppItem
{
public:
    // Objects are made through make(), which uses create<>; the Private argument is merely passed
    // on to the base class.
    LateSizedEntry(Private p, DomainIdentifierPtr identifier) : BaseAppItem(p, std::move(identifier)) {}
    static std::shared_ptr<LateSizedEntry> make()
    {
        return create<LateSizedEntry>(DomainBundleIdentifier::make(QStringLiteral("com.example.late")));
    }
    // Changed directly by the test and announced to nobody, so the header can learn of a new size
    // only by asking again.
    QString size = QStringLiteral("Zero KB");
    QString getDisplaySize() const override { return size; }
};

TEST_F(QuickRemoveViewTest, TheHeaderFollowsASizeCountedAfterTheSelection)
{
    std::weak_ptr<AppGeneralInfoViewContoller> header;
    // Replaces the creator that SetUp registered under this name, in order to get hold of the
    // header the pane makes. The weak pointer observes it without keeping it alive.
    ViewControllerFactory::registerClass(QStringLiteral("AppGeneralInfoViewContoller"), [&header](const QString &nib) -> ViewControllerPtr {
        auto made = std::make_shared<AppGeneralInfoViewContoller>(nib);
        header = made;
        return made;
    });
    makePane();
    // Fails if the pane did not make its header through the creator above.
    ASSERT_FALSE(header.expired());
    const auto entry = LateSizedEntry::make();
    entry->displayInfo()->setDisplayName(QStringLiteral("Late"));
    pane->setSelectedAppItem(entry, 0, false);
    EXPECT_EQ(header.lock()->sizeLabel->stringValue(), QStringLiteral("Zero KB"));
    // Kept for a comparison by pointer: the same configuration object later means that the header
    // was not configured again.
    const AppGeneralInfoPresenterConfigPtr first = header.lock()->config();

    // A change of some other data leaves the header's configuration alone.
    AppNotification::CreateContainerDataChangedNotification();
    // Gives a handler that runs from the event loop time to act before the check.
    processEvents(20);
    EXPECT_EQ(header.lock()->config(), first);

    // The counted size reaches the header with the list's next data change.
    entry->size = QStringLiteral("172 KB");
    AppNotification::CreateContainerDataChangedNotification();
    processEvents(20);
    EXPECT_EQ(header.lock()->sizeLabel->stringValue(), QStringLiteral("172 KB"));
    EXPECT_EQ(header.lock()->titleLabel->stringValue(), QStringLiteral("Late"));

    // Once nothing is selected, later changes leave the empty header empty.
    pane->setSelectedAppItem(nullptr, 0, false);
    // If the pane still followed the entry it had before, this new text would turn up in the
    // header.
    entry->size = QStringLiteral("200 KB");
    AppNotification::CreateContainerDataChangedNotification();
    processEvents(20);
    EXPECT_EQ(header.lock()->sizeLabel->stringValue(), QString());

    // "Nothing selected" again (each refresh of a list being scanned says so) leaves the empty
    // header as it is; a selection and its end still reach it.
    const AppGeneralInfoPresenterConfigPtr empty = header.lock()->config();
    pane->setSelectedAppItem(nullptr, 0, false);
    EXPECT_EQ(header.lock()->config(), empty);
    pane->setSelectedAppItem(entry, 0, false);
    // The size set while nothing was selected appears now, so it is read at the time of the
    // selection and not remembered from the earlier one.
    EXPECT_EQ(header.lock()->sizeLabel->stringValue(), QStringLiteral("200 KB"));
    pane->setSelectedAppItem(nullptr, 0, false);
    EXPECT_EQ(header.lock()->sizeLabel->stringValue(), QString());
}

TEST_F(QuickRemoveViewTest, AnEmptySelectionEmptiesTheHeaderAndKeepsTheFileInformation)
{
    makePane();
    const auto entry = FakeEntry::make(QStringLiteral("com.example.notes"));
    pane->setSelectedAppItem(entry, 0, false);
    EXPECT_EQ(pane->dependeciesVC()->selectedAppItem(), entry);
    // Goes through the concrete presenter to its view controller, since the configuration being
    // compared is kept there. The assertion below catches a controller of another class.
    auto *file = dynamic_cast<AppFileInfoViewControllerImpl *>(static_cast<AppFileInfoPresenterImpl *>(pane->appFileInfoPresenter())->vc());
    ASSERT_TRUE(file);
    // A copy and not a reference, so that it still holds the old state after the selection is
    // cleared.
    const AppFileGeneralInfoPresenterConfig shown = file->config().generalInfoConfig;
    pane->setSelectedAppItem(nullptr, 0, false);
    EXPECT_EQ(pane->dependeciesVC()->selectedAppItem(), nullptr);
    EXPECT_EQ(file->config().generalInfoConfig, shown);
}

TEST_F(QuickRemoveViewTest, FocusGoesToTheOutlineOnlyInExpertMode)
{
    SteppedAnimationDriver driver;
    makePane();
    const auto right = std::make_shared<Neighbour>();
    pane->setRightNextResponder(right);
    pane->makeFirstResponder();
    // In simple mode the pane passes the request to its neighbour on the right.
    EXPECT_EQ(right->asked, 1);
    // The outline is given the neighbour as well, even while it is not the content shown.
    EXPECT_EQ(pane->dependeciesVC()->rightNextResponder(), right);
    setExpertMode(true);
    driver.step(450);
    pane->makeFirstResponder();
    // The count is still 1: in expert mode the request did not go on to the neighbour.
    EXPECT_EQ(right->asked, 1);
    // Without a neighbour nothing happens in simple mode.
    setExpertMode(false);
    driver.step(450);
    pane->setRightNextResponder(nullptr);
    // There is nothing to compare afterwards; the test passes if the call returns with no
    // neighbour set.
    pane->makeFirstResponder();
}

// Apart from makePane's assertion, the test checks only that the images can be written; how they
// look is left to a person.
TEST_F(QuickRemoveViewTest, Pictures)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    SteppedAnimationDriver driver;
    makePane();
    const auto entry = FakeEntry::make(QStringLiteral("com.example.notes"));
    pane->setSelectedAppItem(entry, 0, false);
    QWidget *view = pane->view();
    view->resize(520, 640);
    view->show();
    const auto grab = [&](const char *name) {
        // Lets pending layout and paint work finish, so that the picture shows the settled state.
        processEvents(20);
        // Rendered onto the window's white: a grab gives contents under an opacity effect a
        // black ground offscreen.
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        view->render(&image);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
    };
    grab("quick-remove-simple");
    setExpertMode(true);
    // The middle of the fade, so this picture holds both contents, each partly transparent.
    driver.step(200);
    grab("quick-remove-mid-fade");
    driver.step(250);
    grab("quick-remove-expert");
}

} // namespace purgo
