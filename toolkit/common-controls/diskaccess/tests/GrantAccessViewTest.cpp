// The grant-access view and its window: the configurator's steps, the title choice, the left panel
// (a new help per application), the simplified layout, the system versions without the
// permission, and the window closing on activation with access, on a granting drag and on its
// close button, as a sheet and as its own window.

#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/diskaccess/GrantAccessView.h"

#include "toolkit/common-controls/diskaccess/tests/DiskAccessTestSupport.h"

#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/desktop/ApplicationActivation.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

namespace purgo {
namespace {

// Left leading 30, width 330 and gap 40 add up to the right container's x of 400, which
// FullLayoutWithTheHelp checks. The right top distance of 70 differs from both tops of the
// built-in simplified layout (46 and 37), so a test can tell which layout was applied.
// rightContainerWidth stays unset here, and the simplified test fills it in itself.
TQGrantAccessVC::LayoutConfigurator fullLayout()
{
    TQGrantAccessVC::LayoutConfigurator l;
    l.leftContainerWidth = 330;
    l.leftContainerHeight = 300;
    l.distanceBetweenContainers = 40;
    l.rightContainerTopDistance = 70;
    l.leftContainerTopDistance = 40;
    l.leftContainerLeadingDistance = 30;
    l.titleTrailing = 20;
    l.descriptionTrailing = 20;
    l.descriptionTopDistance = 12;
    l.linkBtnTopDistance = 10;
    l.actionBtnTopDistance = 28;
    l.leftContainerBottomDistance = 40;
    l.rightContainerTrailingDistance = 40;
    l.activeButtonWidth = 260;
    return l;
}

// The baseline that the tests copy and then change by a field or two. It asks for the full layout
// with the help in the left panel. Several tests read its strings and distances back, so a changed
// value here has to be changed in their expectations as well.
TQGrantAccessVC::Configurator grantConfigurator()
{
    TQGrantAccessVC::Configurator c;
    c.titleStyle = test::style(22, QColor(0x0F, 0x25, 0x3A), true);
    c.descriptionStyle = test::style(13, QColor(0x51, 0x6F, 0x8E));
    c.actionBtnStyle = CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(Qt::white))});
    c.actionButtonImgSet = {test::drawnImage(QSize(260, 40), QColor(0x2D, 0x8F, 0xFF)),
                            test::drawnImage(QSize(260, 40), QColor(0x0F, 0x7A, 0xF4)),
                            test::drawnImage(QSize(260, 40), QColor(0x09, 0x6F, 0xE4))};
    c.layoutConfigurator = fullLayout();
    c.grantAccessHelpViewConfig = GrantAccessHelpViewConfig(GrantAccessHelpViewType::displaySteps, QStringLiteral("Purgo"),
                                                            test::drawnImage(QSize(64, 64), QColor(0xE8, 0x4A, 0x3C), QStringLiteral("P")),
                                                            false, 0.79);
    c.titleString = QStringLiteral("Grant Full Disk Access");
    c.descriptionString = QStringLiteral("Purgo needs Full Disk Access to find every service file of the applications "
                                         "you remove.");
    c.linkString = QStringLiteral("How to grant access");
    c.btnTitle = QStringLiteral("Open System Settings");
    c.linkBtnStyle = test::style(13, QColor(0x44, 0x9D, 0xFF));
    c.linkBtnURL = QUrl(QStringLiteral("https://example.org/grant"));
    // With the logo hidden and no leftContainerImageViewContent set, the help is what fills the
    // left panel. LeftPanel overrides these two settings to reach the other contents.
    c.hideLogoView = true;
    c.noAccessNeededString = QStringLiteral("Disk Access permission is required only on the newer macOS versions");
    c.noAccessNeededStyle = test::style(15, QColor(0x40, 0x5D, 0x7A));
    c.noAccessNeededTopDistance = 150;
    return c;
}

// Holds one fake home and one environment per test. The probe handed to views and windows comes
// from m_home, so a later m_home.grant() or revoke() is seen by controllers that were built
// earlier.
class GrantAccessViewTest : public ::testing::Test
{
protected:
    GrantAccessViewTest()
    {
        m_environment.probe = m_home.probe();
        m_environment.systemVersion = test::systemVersion(QStringLiteral("14.2"));
    }

    // Sets the environment before the configurator, so that the version under test is in place
    // when the configurator is applied. The version is written into m_environment and stays there
    // for whatever the same test builds next. The view is sized but not shown, so tests that read
    // positions after a full layout call show() and runMain() themselves.
    std::shared_ptr<TQGrantAccessVC> makeView(const TQGrantAccessVC::Configurator &c, const QString &version = QStringLiteral("14.2"))
    {
        auto vc = std::make_shared<TQGrantAccessVC>();
        m_environment.systemVersion = test::systemVersion(version);
        vc->setEnvironment(m_environment);
        vc->setConfigurator(c);
        vc->view()->resize(TQGrantAccessVC::defaultSize);
        return vc;
    }

    // Members are destroyed in reverse order, so m_environment and its probe go before the home
    // the probe was taken from. Keep the environment declared last.
    test::PackageBundleScope m_bundle;
    test::ProbeHome m_home;
    TQDiskAccessGuidanceEnvironment m_environment;
};

TEST_F(GrantAccessViewTest, TitleChoice)
{
    const struct
    {
        const char *name;
        bool simplified;
        // Optional, so that "no simplified title given" is a case of its own, distinct from a
        // title that is present.
        std::optional<QString> simplifiedTitle;
        const char *shown;
    } rows[] = {
        {"full, simplified title ignored", false, QStringLiteral("Short"), "Grant Full Disk Access"},
        {"simplified with its title", true, QStringLiteral("Short"), "Short"},
        {"simplified without its title", true, std::nullopt, "Grant Full Disk Access"},
    };
    // The short title needs both the simplified flag and a value. Row one has the value without
    // the flag and row three the flag without the value, and both end with the titleString of the
    // baseline.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto c = grantConfigurator();
        c.useSimplifiedLayout = row.simplified;
        c.titleStringSimplified = row.simplifiedTitle;
        auto vc = makeView(c);
        EXPECT_EQ(vc->titleField->stringValue(), QString::fromLatin1(row.shown));
    }
}

TEST_F(GrantAccessViewTest, ConfiguratorSetsTextsButtonAndLink)
{
    auto c = grantConfigurator();
    int actions = 0;
    // Captures the local counter by reference. The view is declared after the counter and so is
    // released before it.
    c.actionBtnAction = [&] { ++actions; };
    auto vc = makeView(c);
    EXPECT_EQ(vc->descriptionField->stringValue(), c.descriptionString);
    EXPECT_EQ(vc->actionBtn->title(), QStringLiteral("Open System Settings"));
    EXPECT_EQ(vc->instructionBtn->title(), QStringLiteral("How to grant access"));
    EXPECT_EQ(vc->instructionBtn->url(), c.linkBtnURL);
    EXPECT_EQ(vc->noAccessNeededField->stringValue(), c.noAccessNeededString);
    // Layout distances are read from the constraint constants, which are set without the view
    // having been shown or laid out.
    EXPECT_DOUBLE_EQ(vc->noAccessNeededTopConstraint.constant, 150);
    EXPECT_DOUBLE_EQ(vc->leftContainerWidth.constant, 330);
    EXPECT_DOUBLE_EQ(vc->activeButtonWidthConstraint.constant, 260);
    vc->actionBtn->performClick();
    EXPECT_EQ(actions, 1);

    // Has to exist before the click below, because it is what records the https address the link
    // button opens.
    test::UrlCatcher catcher(QStringLiteral("https"));
    vc->instructionBtn->performClick();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first(), QUrl(QStringLiteral("https://example.org/grant")));

    // Applies a changed configurator to the view already built, which shows that hiding the button
    // also works on reconfiguration and not just on first setup.
    c.hideActionButton = true;
    vc->setConfigurator(c);
    EXPECT_FALSE(test::isShown(vc->actionBtn));
}

// Puts three contents into the same view in turn: logo plate, help, picture. The order matters,
// since each later step also checks that the content before it was withdrawn.
TEST_F(GrantAccessViewTest, LeftPanel)
{
    // The logo plate: no picture, no help.
    auto c = grantConfigurator();
    c.hideLogoView = false;
    // Created without a parent. Applying the configurator makes it a child of logoViewContainer,
    // which then owns it under Qt's rules, so the test keeps a QPointer and does not delete it.
    QPointer<TQJumpingDraggableLogoView> logo = new TQJumpingDraggableLogoView;
    logo->setImage(test::drawnImage(QSize(96, 96), QColor(0x2D, 0x8F, 0xFF), QStringLiteral("Purgo")));
    QWidget *animated = nullptr;
    // The last three numbers are positional, with height before width: 150 becomes the height
    // constant, 140 the width and 60 the bottom distance, as the checks below read them back.
    c.logoViewConfigurator = TQLogoViewConfigurator{DynamicColor(QColor(0xEA, 0xF3, 0xFD)), 16, logo.data(),
                                                    [&](QWidget *view) { animated = view; }, 150, 140, 60};
    auto vc = makeView(c);
    EXPECT_TRUE(test::isShown(vc->logoBackgroundView));
    EXPECT_FALSE(vc->grantAccessHelpViewController());
    EXPECT_FALSE(test::isShown(vc->leftContainerImageView));
    EXPECT_EQ(vc->logoView(), logo.data());
    EXPECT_EQ(logo->parentWidget(), vc->logoViewContainer.data());
    EXPECT_DOUBLE_EQ(vc->logoContainerWidthConstraint.constant, 140);
    EXPECT_DOUBLE_EQ(vc->logoContainerHeightConstraint.constant, 150);
    EXPECT_DOUBLE_EQ(vc->logoContainerBottomConstraint.constant, 60);
    // The view does no animating of its own here: it calls the closure from the configurator and
    // passes it the logo. The pointer starts as null, so equality with the logo proves that the
    // call was made.
    vc->startLogoAnimation();
    EXPECT_EQ(animated, logo.data());
    test::saveGrab(vc->view(), QStringLiteral("grant-access-view-full-logo"));

    // The help: a new controller each time the configurator is applied.
    auto help = grantConfigurator();
    vc->setConfigurator(help);
    const auto first = vc->grantAccessHelpViewController();
    ASSERT_TRUE(first);
    EXPECT_EQ(vc->leftView(), first->view());
    // The configurator is unchanged, yet the controller is replaced. Code that keeps the help
    // controller across setConfigurator would be holding one that is no longer displayed, so it
    // must be fetched again.
    vc->setConfigurator(help);
    const auto second = vc->grantAccessHelpViewController();
    EXPECT_NE(second, first);
    EXPECT_EQ(vc->leftView(), second->view());
    EXPECT_EQ(second->view()->parentWidget(), vc->imageContainer.data());
    EXPECT_EQ(second->config().type, GrantAccessHelpViewType::displaySteps);
    EXPECT_FALSE(test::isShown(vc->logoBackgroundView));

    // A picture replaces the help.
    help.leftContainerImageViewContent = test::drawnImage(QSize(330, 300), QColor(0xDD, 0xEB, 0xFA), QStringLiteral("picture"));
    // Guards against the old view being deleted while the picture is installed. A plain pointer
    // could dangle by the time of the parent check below.
    QPointer<QWidget> oldHelpView = second->view();
    vc->setConfigurator(help);
    EXPECT_FALSE(vc->grantAccessHelpViewController());
    EXPECT_EQ(vc->leftView(), nullptr);
    // Both ways of withdrawing the help are accepted: the view was destroyed, or it still exists
    // but no longer sits in imageContainer.
    EXPECT_TRUE(!oldHelpView || oldHelpView->parentWidget() != vc->imageContainer.data());
    EXPECT_TRUE(test::isShown(vc->leftContainerImageView));
    EXPECT_EQ(vc->leftContainerImageView->image(), help.leftContainerImageViewContent);
}

TEST_F(GrantAccessViewTest, FullLayoutWithTheHelp)
{
    auto vc = makeView(grantConfigurator());
    // The geometry below is meaningful only after the view has been shown and the pending layout
    // work has run.
    vc->view()->show();
    test::runMain();
    EXPECT_TRUE(test::isShown(vc->descriptionField));
    EXPECT_EQ(vc->leftContainer->geometry(), QRect(30, 40, 330, 300));
    // Leading distance, left width and gap, 30 + 330 + 40 = 400, so the right container starts
    // exactly where the left one and its gap end.
    EXPECT_EQ(vc->rightContainer->x(), 30 + 330 + 40);
    // Link under the description, button under the link, both at the leading edge.
    EXPECT_GT(vc->instructionBtn->y(), vc->descriptionField->geometry().bottom());
    EXPECT_GT(vc->actionBtn->y(), vc->instructionBtn->geometry().bottom());
    EXPECT_EQ(vc->actionBtn->x(), 0);
    test::saveGrab(vc->view(), QStringLiteral("grant-access-view-full-help"));
}

// Hiding the button switches the simplified layout between two arrangements. With the button, the
// description is hidden and the link is centred. Without it, the description appears, the link
// hangs below it from a leading edge, and the right container's top moves from 46 to 37.
TEST_F(GrantAccessViewTest, SimplifiedLayout)
{
    const struct
    {
        const char *name;
        bool hideButton;
        double rightTop;
    } rows[] = {{"button shown", false, 46}, {"button hidden", true, 37}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto c = grantConfigurator();
        c.useSimplifiedLayout = true;
        c.titleStringSimplified = QStringLiteral("Allow Full Disk Access");
        c.hideActionButton = row.hideButton;
        const auto helpBefore = std::make_shared<TQGrantAccessVC>();
        auto vc = makeView(c);
        vc->view()->show();
        test::runMain();
        EXPECT_FALSE(vc->grantAccessHelpViewController()); // the left panel is left as it was
        EXPECT_DOUBLE_EQ(vc->rightContainerTopConstraint.constant, row.rightTop);
        // A width of zero collapses the left panel, which leaves its space to the right container.
        // The help controller is not created either, because this path does not fill the panel.
        EXPECT_DOUBLE_EQ(vc->leftContainerWidth.constant, 0);
        EXPECT_DOUBLE_EQ(vc->leftContainerHeight.constant, 351);
        EXPECT_DOUBLE_EQ(vc->activeButtonWidthConstraint.constant, 304);
        EXPECT_DOUBLE_EQ(vc->descriptionLeadingConstraint.constant, 233);
        EXPECT_EQ(test::isShown(vc->descriptionField), row.hideButton);
        // Centre and leading constraints are alternatives for the same horizontal position, so
        // they are checked in pairs: switching one on has to switch the other off, or they would
        // compete.
        EXPECT_TRUE(vc->titleCenterConstraint.active);
        EXPECT_FALSE(vc->titleLeadingConstraint.active);
        EXPECT_EQ(vc->linkBtnCenterConstraint.active, !row.hideButton);
        EXPECT_EQ(vc->linkBtnLeadingConstraint.active, row.hideButton);
        EXPECT_TRUE(vc->activeButtonCenterConstraint.active);
        EXPECT_FALSE(vc->actionBtnLeadingConstraint.active);
        // The link's top constraint is in force only when the description is visible above it.
        // With the button shown there is no visible description to hang from.
        EXPECT_EQ(vc->linkBtnTopConstraint.active, row.hideButton);
        // Integer halves cause the tolerance of 1 below. For instance, a 304 wide item centred in
        // a 700 wide container starts at 198 and QRect puts its centre at 349, while half the
        // width is 350.
        const int centre = vc->rightContainer->width() / 2;
        EXPECT_NEAR(vc->titleField->geometry().center().x(), centre, 1);
        if (row.hideButton) {
            EXPECT_EQ(vc->instructionBtn->x(), 231);
        } else {
            EXPECT_NEAR(vc->instructionBtn->geometry().center().x(), centre, 1);
            EXPECT_NEAR(vc->actionBtn->geometry().center().x(), centre, 1);
        }
        test::saveGrab(vc->view(), QStringLiteral("grant-access-view-simplified-%1")
                                       .arg(row.hideButton ? QStringLiteral("button-hidden") : QStringLiteral("button-shown")));
    }

    // A layout of the caller's wins over the built-in one, and a later width replaces the first.
    auto c = grantConfigurator();
    c.useSimplifiedLayout = true;
    TQGrantAccessVC::LayoutConfigurator own = fullLayout();
    // The baseline layout has no right width, so this is the field that brings the width
    // constraint into play.
    own.rightContainerWidth = 300;
    c.simplifiedLayoutConfigurator = own;
    auto vc = makeView(c);
    // 70 comes from fullLayout(). The built-in layout would have given 46 with the button shown,
    // so this value proves that the caller's layout was taken.
    EXPECT_DOUBLE_EQ(vc->rightContainerTopConstraint.constant, 70);
    // Asserted before it is dereferenced, because the width constraint need not exist when a
    // layout names no width.
    ASSERT_TRUE(vc->rightContainerWidthConstraint);
    EXPECT_DOUBLE_EQ(vc->rightContainerWidthConstraint->constant, 300);
    own.rightContainerWidth = 280;
    c.simplifiedLayoutConfigurator = own;
    vc->setConfigurator(c);
    // The second width must replace the first. If 300 stayed in force beside 280, the two demands
    // on one container could not both hold.
    EXPECT_DOUBLE_EQ(vc->rightContainerWidthConstraint->constant, 280);
    // Reads the real width straight after setConfigurator, with no event loop turn in between, so
    // the new layout must already have been applied by then.
    EXPECT_EQ(vc->rightContainer->width(), 280);
}

TEST_F(GrantAccessViewTest, SystemsWithoutThePermissionShowOnlyTheNoAccessText)
{
    // 10.13.6 lies just below the boundary and 10.14 is the first version that needs the
    // permission. 12.7 has a higher major but a lower minor number than 10.14, so it would catch a
    // comparison that looked at the parts independently.
    for (const char *version : {"10.13.6", "10.14", "12.7"}) {
        SCOPED_TRACE(version);
        auto vc = makeView(grantConfigurator(), QString::fromLatin1(version));
        const bool needed = QString::fromLatin1(version) != QStringLiteral("10.13.6");
        // The text and the two containers exclude each other: either the message is shown alone,
        // or both containers are shown without it.
        EXPECT_EQ(test::isShown(vc->noAccessNeededField), !needed);
        EXPECT_EQ(test::isShown(vc->imageContainer), needed);
        EXPECT_EQ(test::isShown(vc->rightContainer), needed);
        if (!needed)
            test::saveGrab(vc->view(), QStringLiteral("grant-access-view-10.13"));
    }
}

// ---- the window

class GrantAccessWindowTest : public GrantAccessViewTest
{
protected:
    // Builds a complete window that is not yet presented. The environment is set first, then the
    // window's look, then the inner view controller. No present action is installed, so a test
    // that wants the window on screen has to set one before presentFor.
    std::shared_ptr<TQGrantAccessWC> makeWindow(std::optional<DynamicColor> bgColor = DynamicColor(QColor(0xFE, 0xFE, 0xFE)))
    {
        auto wc = std::make_shared<TQGrantAccessWC>();
        wc->setEnvironment(m_environment);
        // A new view for each window, since applying the configurator moves it into that window's
        // backgroundViewContainer and a widget can have just one parent.
        auto *background = new ColoredView;
        background->setBackgroundColor(DynamicColor(QColor(0xF2, 0xF7, 0xFC)));
        background->setCornerRadius(14);
        wc->setConfigurator(TQAccessWindowController::Configurator{14, background, 14, 14, bgColor, QStringLiteral("Purgo"),
                                                                   test::style(13, QColor(0x40, 0x5D, 0x7A), true)});
        wc->setupGrantAccessVC(grantConfigurator());
        return wc;
    }

    // Posts the activation notification directly, so the tests do not depend on the desktop really
    // switching applications. The loop turn afterwards lets reactions that were queued finish
    // before the caller checks anything.
    static void becomeActive()
    {
        platform::NotificationCenter::defaultCenter().post(platform::ApplicationActivation::didBecomeActiveNotification);
        test::runMain();
    }
};

TEST_F(GrantAccessWindowTest, ConfiguredWindow)
{
    auto wc = makeWindow();
    ASSERT_TRUE(wc->window());
    auto *w = qobject_cast<WindowWithCustomControls *>(wc->window());
    // The cast yields null for any other window class, so the test stops here before it uses the
    // pointer.
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->styleMask() & WindowStyleMask::titled);
    EXPECT_FALSE(w->isMovableByWindowBackground());
    EXPECT_DOUBLE_EQ(w->controlsLeading(), 14);
    EXPECT_EQ(wc->title->stringValue(), QStringLiteral("Purgo"));
    EXPECT_EQ(wc->backgroundView()->parentWidget(), wc->backgroundViewContainer.data());
    EXPECT_EQ(wc->grantAccessVC()->view()->parentWidget(), wc->contentContainer.data());
    EXPECT_DOUBLE_EQ(wc->windowBGColoredView->cornerRadius(), 14);

    // Without a background colour both the coloured view and the corner fixer become fully
    // transparent (alpha 0). If only one of them did, the other would still paint over the
    // window's backdrop.
    auto clear = makeWindow(std::nullopt);
    EXPECT_EQ(clear->windowBGColoredView->backgroundColor()->resolved().alpha(), 0);
    EXPECT_EQ(clear->cornersFixer->backgroundColor()->resolved().alpha(), 0);

    w->show();
    test::runMain();
    test::saveGrab(w, QStringLiteral("grant-access-window"));
}

TEST_F(GrantAccessWindowTest, PresentingWithoutAnActionShowsNothing)
{
    auto wc = makeWindow();
    QWidget parent;
    int completions = 0;
    // Without a present action nothing is shown and the completion is not called either. A caller
    // that waits for the completion to go on must therefore install an action first.
    wc->presentFor(&parent, true, [&] { ++completions; });
    test::runMain();
    EXPECT_FALSE(wc->window()->isVisible());
    EXPECT_EQ(completions, 0);
}

TEST_F(GrantAccessWindowTest, AsASheetItEndsOnActivationWithAccessOnAGrantingDragAndOnItsCloseButton)
{
    QWidget parent;
    parent.resize(1000, 700);
    parent.show();
    // Hands the completion on to the sheet, so it runs when the sheet ends and not when the window
    // is presented.
    const auto present = [](QWidget *host, bool, QWidget *window, std::function<void()> completion) {
        tq_beginSheet(host, window, std::move(completion));
    };
    enum class How { activation, drag, closeButton };
    // Each way of closing gets a fresh window on the same parent and starts without access. The
    // close button round never grants it, which shows that closing by hand does not depend on the
    // permission.
    for (How how : {How::activation, How::drag, How::closeButton}) {
        SCOPED_TRACE(int(how));
        auto wc = makeWindow();
        wc->setPresentAction(present);
        int completions = 0;
        wc->presentFor(&parent, false, [&] { ++completions; });
        // The sheet may appear only after some event loop turns, so the test waits for it before
        // acting on the window.
        ASSERT_TRUE(test::waitFor([&] { return wc->window()->isVisible(); }));
        switch (how) {
        case How::activation:
            becomeActive(); // without access the sheet stays
            EXPECT_TRUE(wc->window()->isVisible());
            m_home.grant();
            becomeActive();
            break;
        case How::drag: {
            TQDraggableLogoView logo;
            // The logo is created outside the window, so it needs the same probe to notice the
            // access granted below. The window controller takes part only as its listener.
            logo.setProbe(m_environment.effectiveProbe());
            logo.setListener(std::static_pointer_cast<TQDraggableLogoViewListener>(wc));
            logo.draggingSessionWillBegin(QPoint(0, 0)); // a beginning changes nothing
            test::runMain();
            EXPECT_TRUE(wc->window()->isVisible());
            // Granted while the drag is still under way, because the end of the drag is the moment
            // at which the new access has to be noticed.
            m_home.grant();
            logo.draggingSessionEnded(QPoint(0, 0), Qt::LinkAction);
            break;
        }
        case How::closeButton: {
            auto *w = qobject_cast<WindowWithCustomControls *>(wc->window());
            QTest::mouseClick(w->button(WindowButton::close), Qt::LeftButton);
            break;
        }
        }
        // Hiding the window and running the completion are awaited separately, as nothing here
        // promises that they happen in the same loop turn.
        EXPECT_TRUE(test::waitFor([&] { return !wc->window()->isVisible(); }));
        EXPECT_TRUE(test::waitFor([&] { return completions == 1; }));
        // Runs leftover events while the counter, which the completion captures by reference, is
        // still alive. Revoking afterwards gives the next round its start without access.
        test::runMain();
        m_home.revoke();
    }
}

// There is no sheet host to end here, so the controller posts a notification that names its window
// and leaves the closing to whoever presented it.
TEST_F(GrantAccessWindowTest, AsItsOwnWindowItAsksToBeClosed)
{
    auto wc = makeWindow();
    QList<QVariant> asked;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        tq_shouldBeClosedNotification, {}, [&](const platform::Notification &n) { asked.append(n.object); });
    wc->setPresentAction([](QWidget *, bool, QWidget *window, std::function<void()>) { window->show(); });
    wc->presentFor(nullptr, false, {});
    EXPECT_TRUE(wc->window()->isVisible());
    becomeActive();
    // Activation alone is not enough: as long as the probe reports no access, no request to close
    // is posted.
    EXPECT_TRUE(asked.isEmpty());
    m_home.grant();
    becomeActive();
    ASSERT_EQ(asked.size(), 1);
    // The notification carries the window wrapped by sheetNotificationObject, so an observer has
    // to compare against the same wrapping to recognise its own window.
    EXPECT_EQ(asked.first(), sheetNotificationObject(wc->window()));
}

} // namespace
} // namespace purgo
