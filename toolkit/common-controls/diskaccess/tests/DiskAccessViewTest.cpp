// The disk-access view and its window: the configurator's steps as a table over granted, hidden
// link, left content and system version; the plate and the illustration; the window closing on
// the activation notice with access, on a granting drag and on its close button.

#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/diskaccess/DiskAccessView.h"

#include "toolkit/common-controls/diskaccess/tests/DiskAccessTestSupport.h"

#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/desktop/ApplicationActivation.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

namespace purgo {
namespace {

// Drives the disk-access view and its window with a probe and a system version chosen by the test,
// so no outcome depends on the machine it runs on. diskConfigurator() gives a full configurator
// that a test alters before handing it over; makeView() and makeWindow() set the environment
// before the view is configured. Checks then read the widgets and constraints directly, and
// several cases save a grab. The window cases post the activation notification, change the probe's
// answer between posts, and watch for a request to close or for the sheet to end.
TQDiskAccessVC::Configurator diskConfigurator()
{
    TQDiskAccessVC::Configurator c;
    c.appName = QStringLiteral("Purgo");
    c.titleStyle = test::style(20, QColor(0x0F, 0x25, 0x3A), true);
    // k1 and k2 are the tags around words in the expected descriptions, such as «k1»Open«/k1»; the
    // marks stay part of the string that the view reports.
    c.descriptionStyle = {test::style(13, QColor(0x40, 0x5D, 0x7A)),
                          {{QStringLiteral("ar"), TQDecorativeTextViewTagStyle{}},
                           {QStringLiteral("k1"), TQDecorativeTextViewTagStyle{}},
                           {QStringLiteral("k2"), TQDecorativeTextViewTagStyle{}}}};
    c.descriptionTextInset = QSizeF(0, 2);
    c.actionBtnStyle = CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(Qt::white))});
    c.actionButtonImgSet = {test::drawnImage(QSize(260, 40), QColor(0x2D, 0x8F, 0xFF)),
                            test::drawnImage(QSize(260, 40), QColor(0x0F, 0x7A, 0xF4)),
                            test::drawnImage(QSize(260, 40), QColor(0x09, 0x6F, 0xE4))};
    c.grantAccessHelpViewConfig = GrantAccessHelpViewConfig(GrantAccessHelpViewType::displaySteps, QStringLiteral("Purgo"),
                                                            test::drawnImage(QSize(64, 64), QColor(0xE8, 0x4A, 0x3C), QStringLiteral("P")),
                                                            true, 0.79);
    c.titleString = QStringLiteral("Allow Full Disk Access");
    c.linkTextAttributes = {{TextAttribute::foregroundColor, QColor(0x44, 0x9D, 0xFF)}};
    c.linkBtnStyle = test::style(13, QColor(0x44, 0x9D, 0xFF));
    c.linkBtnURL = QUrl(QStringLiteral("https://example.org/instruction"));
    // Hiding the plate lets the help be made; PlateAndHelp sets this to false and finds no help
    // controller.
    c.hideLogoView = true;
    c.noAccessNeededStyle = test::style(15, QColor(0x40, 0x5D, 0x7A));
    return c;
}

// The probe is taken from m_home once, so a later m_home.grant() changes the answer for views and
// windows that already exist. m_home is declared before m_environment, which makes it outlive the
// probe stored there.
class DiskAccessViewTest : public ::testing::Test
{
protected:
    DiskAccessViewTest() { m_environment.probe = m_home.probe(); }

    // The order matters: the version goes into the environment first, the environment into the
    // view next, and the configurator last. The steps depend on the version, and callers check
    // their result as soon as this returns.
    std::shared_ptr<TQDiskAccessVC> makeView(const TQDiskAccessVC::Configurator &c, const QString &version)
    {
        auto vc = std::make_shared<TQDiskAccessVC>();
        m_environment.systemVersion = test::systemVersion(version);
        vc->setEnvironment(m_environment);
        vc->setConfigurator(c);
        return vc;
    }

    test::PackageBundleScope m_bundle;
    test::ProbeHome m_home;
    TQDiskAccessGuidanceEnvironment m_environment;
};

TEST_F(DiskAccessViewTest, ConfiguratorStepsAsATable)
{
    const QImage picture = test::drawnImage(QSize(300, 240), QColor(0xDD, 0xEB, 0xFA), QStringLiteral("picture"));
    const struct
    {
        const char *name;
        bool granted, hideLink, picture;
        const char *version;
        const char *title;
        const char *descriptionStart;
        // Access decides most of these numbers: the granted rows have 264, 38 and 17, the missing
        // ones 26 and 29 for the last two. Only the description's top also depends on the picture,
        // 277 with it and 273 without, while access is missing.
        double descriptionTop, screenshotTop, xCenter;
        // The two top constraints of the action button exclude each other: the primary one holds
        // while the link button can be shown and access is missing. A granted row uses the
        // secondary one even with the link shown. The help is absent only where a picture was
        // supplied.
        bool primaryTop, secondaryTop, linkShown, help;
        const char *button;
    } rows[] = {
        {"13, missing", false, false, false, "13.0", "Allow Full Disk Access", "1. «k1»Open«/k1» «k2»System Settings", 273, 26, 29, true, false, true, true, "Open System Settings"},
        {"13, granted", true, false, false, "13.0", "Full Disk Access enabled for Purgo", "The Purgo uses access", 264, 38, 17, false, false, true, true, "Open System Settings"},
        {"13, missing, no link", false, true, false, "13.0", "Allow Full Disk Access", "1. «k1»Open«/k1» «k2»System Settings", 273, 26, 29, false, true, false, true, "Open System Settings"},
        {"11, missing, picture", false, false, true, "11.7", "Allow Full Disk Access", "1. «k1»Open«/k1» «k2»System Preferences", 277, 26, 29, true, false, true, false, "Open System Preferences"},
        {"11, granted, picture, no link", true, true, true, "11.7", "Full Disk Access enabled for Purgo", "The Purgo uses access", 264, 38, 17, false, true, false, false, "Open System Preferences"},
        {"11, missing, no link", false, true, false, "11.7", "Allow Full Disk Access", "1. «k1»Open«/k1» «k2»System Preferences", 273, 26, 29, false, true, false, true, "Open System Preferences"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto c = diskConfigurator();
        // The granted rows rest on this flag alone. The probe still answers no here, so the title
        // and layout come from the configurator and not from a fresh question to the probe.
        c.isDiskAccessGranted = row.granted;
        c.hideLinkButton = row.hideLink;
        if (row.picture)
            c.leftContainerImageViewContent = picture;
        auto vc = makeView(c, QString::fromLatin1(row.version));
        EXPECT_EQ(vc->titleField->stringValue(), QString::fromLatin1(row.title));
        // Only the start is compared, so the rest of the text may change freely. The «» marks lie
        // outside ASCII, which is why this column is read as UTF-8 while the others can be read as
        // Latin-1.
        EXPECT_TRUE(vc->descriptionTextViewContainer->text().string.startsWith(QString::fromUtf8(row.descriptionStart)))
            << vc->descriptionTextViewContainer->text().string.toStdString();
        EXPECT_EQ(vc->descriptionTextViewContainer->linkTextAttributes().value(TextAttribute::foregroundColor), QColor(0x44, 0x9D, 0xFF));
        EXPECT_DOUBLE_EQ(vc->descriptionTopConstraint.constant, row.descriptionTop);
        EXPECT_DOUBLE_EQ(vc->screenshotContainerTopConstraint.constant, row.screenshotTop);
        EXPECT_DOUBLE_EQ(vc->screenshotContainerXCenterConstraint.constant, row.xCenter);
        EXPECT_DOUBLE_EQ(vc->imageVieTopConstraint.constant, 2);
        EXPECT_EQ(vc->actionButtonTopConstraint.active, row.primaryTop);
        EXPECT_EQ(vc->actionButtonTopSecondaryConstraint.active, row.secondaryTop);
        EXPECT_TRUE(vc->actionButtonBottomConstraint.active);
        EXPECT_TRUE(vc->descriptionTopConstraint.active);
        EXPECT_EQ(test::isShown(vc->instructionBtn), row.linkShown);
        // The title is set even in the rows that hide the button, so this holds whatever linkShown
        // says.
        EXPECT_EQ(vc->instructionBtn->title(), QStringLiteral("Read detailed instruction"));
        EXPECT_EQ(vc->actionBtn->title(), QString::fromLatin1(row.button));
        EXPECT_EQ(bool(vc->grantAccessHelpViewController()), row.help);
        EXPECT_EQ(test::isShown(vc->leftContainerImageView), true); // from 10.14 on, whatever the content
        EXPECT_EQ(vc->leftContainerImageView->image().isNull(), !row.picture);
        EXPECT_FALSE(test::isShown(vc->noAccessNeededField));
        EXPECT_TRUE(test::isShown(vc->logoBackgroundView)); // from 10.14 on, whatever hideLogoView says
        vc->view()->show();
        test::runMain();
        // The comma with its space has to be replaced before single spaces are: "13, missing, no
        // link" becomes "13-missing-no-link". The other way round the commas would stay in the
        // file name.
        test::saveGrab(vc->view(), QStringLiteral("disk-access-view-%1").arg(QString::fromLatin1(row.name)
                                                                                  .replace(QStringLiteral(", "), QStringLiteral("-"))
                                                                                  .replace(u' ', u'-')));
    }
}

TEST_F(DiskAccessViewTest, BeforeTheSystemWithThePermissionOnlyTheNoteShows)
{
    // The table above uses this same configurator on later systems; here the version alone, below
    // 10.14, turns everything but the note off.
    auto vc = makeView(diskConfigurator(), QStringLiteral("10.13.6"));
    EXPECT_TRUE(test::isShown(vc->noAccessNeededField));
    EXPECT_EQ(vc->noAccessNeededField->stringValue(), QStringLiteral("Disk Access permission is required only on the newer macOS versions"));
    // The casts give the list one element type, since the members are pointers of different widget
    // classes.
    for (QWidget *hidden : {static_cast<QWidget *>(vc->customScreenshotContainerView), static_cast<QWidget *>(vc->leftContainerImageView),
                            static_cast<QWidget *>(vc->titleField), static_cast<QWidget *>(vc->descriptionTextViewContainer),
                            static_cast<QWidget *>(vc->logoBackgroundView), static_cast<QWidget *>(vc->instructionBtn),
                            static_cast<QWidget *>(vc->actionBtn)})
        EXPECT_FALSE(test::isShown(hidden));
    // Hiding the widgets is not enough: the constraints that tie the description and the action
    // button into the layout have to be released as well.
    EXPECT_FALSE(vc->actionButtonBottomConstraint.active);
    EXPECT_FALSE(vc->descriptionTopConstraint.active);
    vc->view()->show();
    test::runMain();
    test::saveGrab(vc->view(), QStringLiteral("disk-access-view-10.13"));
}

TEST_F(DiskAccessViewTest, PlateAndHelp)
{
    auto c = diskConfigurator();
    c.hideLogoView = false;
    // Created without a parent; applying the configurator puts it into logoViewContainer, which
    // owns it from then on as its Qt parent. The QPointer would turn null if the widget were
    // deleted.
    QPointer<TQJumpingDraggableLogoView> logo = new TQJumpingDraggableLogoView;
    logo->setImage(test::drawnImage(QSize(96, 96), QColor(0x2D, 0x8F, 0xFF), QStringLiteral("Purgo")));
    QWidget *animated = nullptr;
    // The sixth value, 160, comes back as the width constant of the logo container. The callback
    // only records its argument, so runLogoAnimation() can be checked by which widget it passes,
    // without any real animation.
    c.logoViewConfigurator = TQLogoViewConfigurator{DynamicColor(QColor(0xEA, 0xF3, 0xFD)), 18, logo.data(),
                                                    [&](QWidget *view) { animated = view; }, 140, 160, 30};
    auto vc = makeView(c, QStringLiteral("11.7"));
    // The plate, the left image view without an image, and no help.
    EXPECT_TRUE(test::isShown(vc->logoBackgroundView));
    EXPECT_TRUE(test::isShown(vc->leftContainerImageView));
    EXPECT_TRUE(vc->leftContainerImageView->image().isNull());
    EXPECT_FALSE(vc->grantAccessHelpViewController());
    EXPECT_EQ(logo->parentWidget(), vc->logoViewContainer.data());
    EXPECT_DOUBLE_EQ(vc->logoContainerWidthConstraint.constant, 160);
    vc->runLogoAnimation();
    EXPECT_EQ(animated, logo.data());
    vc->view()->show();
    test::runMain();
    test::saveGrab(vc->view(), QStringLiteral("disk-access-view-plate"));

    // Each application of a configurator that hides the plate makes a new help.
    c.hideLogoView = true;
    vc->setConfigurator(c);
    const auto first = vc->grantAccessHelpViewController();
    // Even an unchanged configurator replaces the help, so a controller fetched before
    // setConfigurator() must not be taken for the current one afterwards.
    vc->setConfigurator(c);
    ASSERT_TRUE(first && vc->grantAccessHelpViewController());
    EXPECT_NE(vc->grantAccessHelpViewController(), first);
    EXPECT_EQ(vc->leftView(), vc->grantAccessHelpViewController()->view());
    EXPECT_EQ(vc->leftView()->parentWidget(), vc->customScreenshotContainerView.data());

    int actions = 0;
    // c is a local object, so the new action reaches the button only through another
    // setConfigurator().
    c.actionBtnAction = [&] { ++actions; };
    vc->setConfigurator(c);
    vc->actionBtn->performClick();
    EXPECT_EQ(actions, 1);
    // The catcher is made for the scheme of linkBtnURL; with another scheme there the click would
    // not end up in its list.
    test::UrlCatcher catcher(QStringLiteral("https"));
    vc->instructionBtn->performClick();
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/instruction"))});
}

// ---- the window

class DiskAccessWindowTest : public DiskAccessViewTest
{
protected:
    // diskAccessVC() is usable on return because showDiskAccessView() has already run. The
    // environment is set before that, so the window works with the probe of m_home.
    std::shared_ptr<TQDiskAccessWC> makeWindow()
    {
        m_environment.systemVersion = test::systemVersion(QStringLiteral("14.2"));
        auto wc = std::make_shared<TQDiskAccessWC>();
        wc->setEnvironment(m_environment);
        wc->setConfigurator(TQAccessWindowController::Configurator{16, nullptr, 14, 14, DynamicColor(QColor(0xFE, 0xFE, 0xFE)),
                                                                   QStringLiteral("Full Disk Access"),
                                                                   test::style(13, QColor(0x40, 0x5D, 0x7A), true)});
        wc->showDiskAccessView(diskConfigurator());
        return wc;
    }
    // Posting the notification directly stands in for a real change of focus. The main queue is
    // turned before returning, so callers can check at once for effects that were queued.
    static void becomeActive()
    {
        platform::NotificationCenter::defaultCenter().post(platform::ApplicationActivation::didBecomeActiveNotification);
        test::runMain();
    }
};

TEST_F(DiskAccessWindowTest, ShowingTwiceKeepsBothViews)
{
    auto wc = makeWindow();
    // A QPointer tells a deleted view from one that was merely replaced: it would be null if the
    // second showing had destroyed the first view.
    QPointer<QWidget> firstView = wc->diskAccessVC()->view();
    wc->showDiskAccessView(diskConfigurator());
    EXPECT_TRUE(firstView);
    EXPECT_EQ(firstView->parentWidget(), wc->contentContainer.data());
    EXPECT_EQ(wc->diskAccessVC()->view()->parentWidget(), wc->contentContainer.data());
    EXPECT_NE(wc->diskAccessVC()->view(), firstView.data());
    wc->window()->show();
    test::runMain();
    // Both views share the container, so the first is taken out to leave only the second in the
    // grab.
    removeFromSuperview(firstView);
    test::saveGrab(wc->window(), QStringLiteral("disk-access-window"));
}

TEST_F(DiskAccessWindowTest, AsItsOwnWindowItAsksToBeClosedOnActivationDragAndCloseButton)
{
    // Counts requests to close, over the whole test: one from activation, one from the drag and
    // one from the close button. A request is a notification and says nothing about the window
    // being hidden.
    int asked = 0;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        tq_shouldBeClosedNotification, {}, [&](const platform::Notification &) { ++asked; });
    auto wc = makeWindow();
    int completions = 0;
    wc->presentFor(nullptr, true, [&] { ++completions; }); // no present action: nothing
    EXPECT_FALSE(wc->window()->isVisible());
    wc->setPresentAction([](QWidget *, bool, QWidget *window, std::function<void()>) { window->show(); });
    wc->presentFor(nullptr, true, [&] { ++completions; });
    EXPECT_TRUE(wc->window()->isVisible());
    // Zero covers both calls: the first had no present action to pass the completion to, and the
    // second action drops the one it receives.
    EXPECT_EQ(completions, 0);

    becomeActive();
    EXPECT_EQ(asked, 0); // no access: the window stays
    // The same notification now has the opposite result, only because the probe's answer changed.
    m_home.grant();
    becomeActive();
    EXPECT_EQ(asked, 1);

    TQDraggableLogoView logo;
    logo.setProbe(m_environment.effectiveProbe());
    // The icon keeps its listener weakly, so wc has to stay alive for the hooks below to reach it.
    logo.setListener(std::static_pointer_cast<TQDraggableLogoViewListener>(wc));
    logo.draggingSessionWillBegin(QPoint(0, 0));
    // Access is already there when the drag begins, yet nothing is asked for until the session
    // ends.
    EXPECT_EQ(asked, 1);
    logo.draggingSessionEnded(QPoint(0, 0), Qt::LinkAction);
    EXPECT_EQ(asked, 2);

    // The close button is the window's own widget, reachable only through this type; the assertion
    // stops the test before a null pointer is used.
    auto *w = qobject_cast<WindowWithCustomControls *>(wc->window());
    ASSERT_TRUE(w);
    QTest::mouseClick(w->button(WindowButton::close), Qt::LeftButton);
    EXPECT_TRUE(test::waitFor([&] { return asked == 3; }));
}

TEST_F(DiskAccessWindowTest, AsASheetItEndsOnActivationWithAccess)
{
    QWidget parent;
    parent.resize(900, 700);
    parent.show();
    auto wc = makeWindow();
    // The completion is handed on to the sheet here, so its count shows that the sheet has ended
    // and not just that the window was hidden.
    wc->setPresentAction([](QWidget *host, bool, QWidget *window, std::function<void()> completion) {
        tq_beginSheet(host, window, std::move(completion));
    });
    int completions = 0;
    wc->presentFor(&parent, false, [&] { ++completions; });
    ASSERT_TRUE(test::waitFor([&] { return wc->window()->isVisible(); }));
    becomeActive();
    EXPECT_TRUE(wc->window()->isVisible());
    m_home.grant();
    becomeActive();
    // Both conditions are polled together, so it does not matter whether the window hides first or
    // the completion runs first.
    EXPECT_TRUE(test::waitFor([&] { return !wc->window()->isVisible() && completions == 1; }));
}

} // namespace
} // namespace purgo
