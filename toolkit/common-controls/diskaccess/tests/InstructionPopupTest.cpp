// The instruction popup: its look on both system generations, its step texts and tag styles,
// the action sequences of its controller and presenter, and the grant that closes it.

#include "toolkit/cocoa/DecorativeTextView.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/DecorativeTextViewContainer.h"
#include "toolkit/common-controls/diskaccess/InstructionPopup.h"
#include "toolkit/common-controls/diskaccess/TQDiskAccessInstructionPopupLocalizable.h"

#include "toolkit/common-controls/diskaccess/tests/DiskAccessTestSupport.h"

#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "foundation/base/Timer.h"
#include "platform/Clock.h"
#include "tests/common/TestSupport.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtTest/QTest>

namespace purgo {
namespace {

using Source = TQDiskAccessInstructionPopupSource;

/// A stand-in for the decorative text view: records the tag styles the popup registers.
class RecordingDecorativeTextView final : public TQTextView, public TQDecorativeTextViewInterface
{
public:
    // Keeps the tag and drops the style, so a test sees which tags were registered and in what
    // order, not how they look.
    void setTagStyle(const TQDecorativeTextViewTagStyle &, const QString &tag) override { tags.append(tag); }
    void setCustomTextContainerInset(double, double) override {}
    void updateText() override {}
    // One entry for each call, so a tag registered twice would show up twice.
    QStringList tags;
};

// Turns a list of actions into one line, so that a single comparison checks their order, their
// count and their details. An empty list gives an empty string.
QString describePopupActions(const QList<TQDiskAccessInstructionPopupAction> &actions)
{
    QStringList names;
    for (const TQDiskAccessInstructionPopupAction &a : actions)
        names.append(describe(a));
    return names.join(QStringLiteral(", "));
}

// Each popup is built from m_environment, which ties it to the test's own probe, clock and system
// version. The clock is a manual one: time passes for the timer when tick is called, and access is
// granted when a test calls m_home.grant(). A test that needs another version sets it before it
// creates the popup.
class InstructionPopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before a popup exists, so that the step views it creates get the recording text
        // view.
        TQDecorativeTextViewContainer::setDecorativeTextViewFactory([] { return new RecordingDecorativeTextView; });
        m_environment.probe = m_home.probe();
        m_environment.clock = m_clock;
        m_environment.systemVersion = test::systemVersion(QStringLiteral("14.2"));
    }
    void TearDown() override
    {
        // The factory is set through a static call and is not part of the fixture, so it would
        // reach later tests if it stayed.
        TQDecorativeTextViewContainer::setDecorativeTextViewFactory({});
        // Timers are cancelled first and the main queue is run after that, so that what they had
        // already posted is used up here and not in the next test.
        m_clock->cancelAllTimers();
        test::runMain();
    }

    // Presenters made in one test all report to the same m_delegate, so a test that makes a second
    // one clears the recorded actions in between.
    std::shared_ptr<TQDiskAccessInstructionPopupPresenterImpl> makePresenter()
    {
        auto presenter = TQDiskAccessInstructionPopupPresenterImpl::create(test::popupConfigurator(), m_environment);
        presenter->setDelegate(m_delegate);
        return presenter;
    }
    /// Lets `ms` of the timer's clock pass and the notices reach the main thread.
    void tick(const TQDiskAccessInstructionPopupWC &wc, qint64 ms)
    {
        // The order matters: the advance makes the timer due, the empty sync waits until its queue
        // has done the work, and only then is there a notice for the main thread to deliver.
        m_clock->advance(ms);
        wc.diskAccessTimer().timer().timerQueue().sync([] {});
        test::runMain();
    }
    [[nodiscard]] QString seen() const { return describePopupActions(m_delegate->actions); }

    test::ProbeHome m_home;
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    TQDiskAccessGuidanceEnvironment m_environment;
    std::shared_ptr<test::RecordingPopupDelegate> m_delegate = std::make_shared<test::RecordingPopupDelegate>();
};

// Goes through one version with the old look and two with the new one; 12.6 and 13.0 stand on
// either side of the change.
TEST_F(InstructionPopupTest, LookOnBothSystemGenerations)
{
    // The main bundle of the tests has no icon file: the icon is the application's.
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(test::drawnImage(QSize(128, 128), QColor(0x2D, 0x8F, 0xFF), QStringLiteral("Purgo")))));
    const auto configurator = test::popupConfigurator();
    const struct
    {
        const char *version;
        bool isNew;
        const char *button;
        // The same distance is expected above and below the grant button.
        double spacing;
        const char *otherSteps;
        const char *dragLabel;
    } rows[] = {
        {"12.6", false, "Open System Preferences", 18,
         "<b>«n»2.«/n»</b> Click the lock icon to allow changes\n<b>«n»3.«/n»</b> Drag and Drop the app icon into the Full Disk Access list",
         "<b>Drag this icon</b> into the Full Disk Access list in System Preferences"},
        {"13.0", true, "Open System Settings", 24, "<b>«n»2.«/n»</b> Add the app to the Full Disk Access list",
         "<b>Drag this icon</b> into the Full Disk Access list in System Settings"},
        {"14.2", true, "Open System Settings", 24, "<b>«n»2.«/n»</b> Add the app to the Full Disk Access list",
         "<b>Drag this icon</b> into the Full Disk Access list in System Settings"},
    };
    // A fresh popup for each row, because the version reaches it through the environment it is
    // created with.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.version);
        m_environment.systemVersion = test::systemVersion(QString::fromLatin1(row.version));
        auto wc = TQDiskAccessInstructionPopupWC::create(m_environment);
        ASSERT_TRUE(wc->window());
        wc->setConfigurator(configurator);
        EXPECT_EQ(wc->grantAccessButton->title(), QString::fromUtf8(row.button));
        EXPECT_EQ(wc->instructionImageView->image(),
                  row.isNew ? configurator.newSystemsInstructionImage : configurator.oldSystemsInstructionImage);
        EXPECT_EQ(wc->actionButtonTopConstraint(), row.spacing);
        EXPECT_EQ(wc->actionButtonBottomConstraint(), row.spacing);
        EXPECT_EQ(wc->instructionTopDistanceConstraint(), 20.0);
        EXPECT_EQ(TQDiskAccessInstructionPopupWC::otherStepsInstruction(row.isNew), QString::fromUtf8(row.otherSteps));
        // The view holds the text after the style has worked on its tags, so the expected text
        // goes through the same style before the two strings are compared.
        EXPECT_EQ(wc->otherStepsTextView->text().string,
                  configurator.otherStepsInstructionTextStyle.attrStringStyle->attributedString(QString::fromUtf8(row.otherSteps)).string);
        const QString firstStep = TQDiskAccessInstructionPopupWC::firstStepInstruction(row.isNew);
        EXPECT_TRUE(firstStep.startsWith(QStringLiteral("<b>«n»1.«/n»</b> Click the button below or open ")));
        // The old path has one level more, Privacy after Privacy & Security, which makes three
        // arrows against two on the newer systems.
        EXPECT_TRUE(firstStep.contains(row.isNew ? QStringLiteral("System Settings «ar»->«/ar» Privacy & Security «ar»->«/ar» Full Disk Access")
                                                 : QStringLiteral("System Preferences «ar»->«/ar» Privacy & Security «ar»->«/ar» Privacy «ar»->«/ar» Full Disk Access")));
        EXPECT_EQ(wc->dragIconLabel->stringValue(),
                  configurator.dragIconLabelStyle->attributedString(QString::fromUtf8(row.dragLabel)).string);
        EXPECT_EQ(wc->titleLabel->stringValue(), QStringLiteral("Grant Full Disk Access"));
        EXPECT_EQ(wc->continueButton->title(), QStringLiteral("Use with Limited Access"));
        EXPECT_EQ(wc->helpButton->toolTip(), QStringLiteral("Read more about Full Disk Access"));
        EXPECT_FALSE(wc->firstStepTextView->isTextSelectionEnabled());
        EXPECT_FALSE(wc->otherStepsTextView->isTextSelectionEnabled());
        auto *w = qobject_cast<WindowWithCustomControls *>(wc->window());
        ASSERT_TRUE(w);
        EXPECT_EQ(w->controlsLeading(), 14.0);
        EXPECT_EQ(w->controlsTop(), 14.0);
        // The tag styles went to the step views, one call per tag.
        auto *first = dynamic_cast<RecordingDecorativeTextView *>(wc->firstStepTextView->textView());
        // A dynamic_cast, since the recording class declares no Q_OBJECT of its own for
        // qobject_cast to go by.
        auto *other = dynamic_cast<RecordingDecorativeTextView *>(wc->otherStepsTextView->textView());
        ASSERT_TRUE(first && other);
        EXPECT_EQ(first->tags, (QStringList{"ar", "n"}));
        // The other steps name no settings path, so they have no arrow to style.
        EXPECT_EQ(other->tags, QStringList{"n"});
        // The icon shows the configured bundle (the main bundle here) and is watched by the popup.
        EXPECT_EQ(wc->draggableLogoView->bundle()->bundlePath(), platform::Bundle::mainBundle()->bundlePath());
        EXPECT_EQ(wc->draggableLogoView->listener().get(), static_cast<TQDraggableLogoViewListener *>(wc.get()));
        EXPECT_FALSE(wc->draggableLogoView->image().isNull());
        test::saveGrab(wc->window(), QStringLiteral("diskaccess-popup-%1").arg(QString::fromLatin1(row.version)));
    }
    // The icon belongs to the application and not to the popup, so it is cleared again for the
    // tests that follow.
    QGuiApplication::setWindowIcon(QIcon());
}

TEST_F(InstructionPopupTest, StepsDrawnByTheDecorativeTextView)
{
    // Undoes the factory from SetUp for this test; the cast to TQDecorativeTextView further down
    // fails if the recording view is still in use.
    TQDecorativeTextViewContainer::setDecorativeTextViewFactory({}); // the package's own view
    auto configurator = test::popupConfigurator();
    TQDecorativeTextViewTagStyle number;
    number.rightMargin = 8;
    number.hasLineBreakIntegrity = true;
    TQDecorativeTextViewTagStyle arrow;
    arrow.image = test::drawnImage(QSize(10, 10), QColor(0x51, 0x6F, 0x8E));
    arrow.leftMargin = 4.5;
    arrow.rightMargin = 3.5;
    arrow.hasLineBreakIntegrity = true;
    configurator.firstStepInstructionTextStyle.decorativeTextViewStyles = {{QStringLiteral("n"), number},
                                                                           {QStringLiteral("ar"), arrow}};
    configurator.otherStepsInstructionTextStyle.decorativeTextViewStyles = {{QStringLiteral("n"), number}};
    m_environment.systemVersion = test::systemVersion(QStringLiteral("13.0"));
    auto wc = TQDiskAccessInstructionPopupWC::create(m_environment);
    wc->setConfigurator(configurator);
    // The test does not show the window itself, so the step views are laid out by hand before
    // their styled ranges are read.
    wc->firstStepTextView->layoutView();
    wc->otherStepsTextView->layoutView();
    auto *first = qobject_cast<TQDecorativeTextView *>(wc->firstStepTextView->textView());
    ASSERT_TRUE(first);
    QStringList tags;
    for (const auto &range : first->styledRanges())
        tags.append(range.tagName);
    // Sorted, so the check does not depend on the order in which the view lists its ranges.
    tags.sort();
    // On 13.0 the first step reads System Settings, arrow, Privacy & Security, arrow, Full Disk
    // Access: two arrows and one step number make three ranges.
    EXPECT_EQ(tags, (QStringList{"ar", "ar", "n"}));
    // The markers steer the styling and must not be left in the text the user reads.
    EXPECT_FALSE(first->attributedString().string.contains(QStringLiteral("«")));
    test::saveGrab(wc->window(), QStringLiteral("diskaccess-popup-13.0-decorated"));
}

TEST_F(InstructionPopupTest, StepTextsCarryTheirNumberInBoldInsideTheNumberTag)
{
    EXPECT_EQ(TQDiskAccessInstructionPopupWC::stepText(1, QStringLiteral("Open")), QStringLiteral("<b>«n»1.«/n»</b> Open"));
    // An empty text still gets its number and the space after it, and a number of two digits stays
    // inside one tag.
    EXPECT_EQ(TQDiskAccessInstructionPopupWC::stepText(12, QString()), QStringLiteral("<b>«n»12.«/n»</b> "));
}

TEST_F(InstructionPopupTest, OpenSettingsThenLimitedAccess)
{
    // The counters are declared before the presenter, as the actions given to it refer to them and
    // must not outlive them.
    int opened = 0;
    auto configurator = test::popupConfigurator();
    configurator.openDiskAccessAction = [&] { ++opened; };
    auto presenter = TQDiskAccessInstructionPopupPresenterImpl::create(configurator, m_environment);
    presenter->setDelegate(m_delegate);
    int completions = 0;
    presenter->show([&] { ++completions; });
    auto &wc = *presenter->popupWC();
    // Shown from the application, the icon rests until the settings have been opened.
    EXPECT_FALSE(wc.draggableLogoView->isAnimating());
    wc.grantAccessButton->performClick();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(wc.didClickedOpenSettings());
    EXPECT_TRUE(wc.draggableLogoView->isAnimating()); // the icon starts to bounce
    // Reported directly, with no real drag; what counts is that it comes after the settings click.
    wc.logoDragDidBegin();
    wc.continueButton->performClick();
    // The click on the settings button changes the stage, so both later actions carry
    // afterOpenSettings.
    EXPECT_EQ(seen(), QStringLiteral("firstShown, openSettings, dragIcon(afterOpenSettings), "
                                     "close(closeLabelClicked, afterOpenSettings)"));
    // One source for each of the four actions; show takes no source and reports the application.
    EXPECT_EQ(m_delegate->sources, QList<Source>(4, Source::application));
    EXPECT_EQ(completions, 1);
    // Closing also ends the polling for access, so no timer keeps running for a hidden popup.
    EXPECT_FALSE(wc.diskAccessTimer().isRunning());
    EXPECT_FALSE(wc.window()->isVisible());
}

TEST_F(InstructionPopupTest, DragBeforeAnyButtonAndDragGrant)
{
    auto presenter = makePresenter();
    int completions = 0;
    presenter->show([&] { ++completions; });
    auto &wc = *presenter->popupWC();
    // The drag is played through the view's own session callbacks, which reach the popup as the
    // view's listener.
    wc.draggableLogoView->draggingSessionWillBegin(QPoint(0, 0));
    wc.draggableLogoView->draggingSessionEnded(QPoint(0, 0), Qt::IgnoreAction); // not granted yet
    wc.draggableLogoView->draggingSessionWillBegin(QPoint(0, 0));
    // Granted between the start and the end of the second drag, so the end of that drag is the
    // first moment at which the popup can notice it.
    m_home.grant();
    wc.draggableLogoView->draggingSessionEnded(QPoint(0, 0), Qt::LinkAction);
    // The timer's notice of the same grant comes later and is dropped.
    tick(wc, 0);
    // Both drags are reported, but only the second closes the popup. The stage stays before
    // throughout, since the settings button was never clicked.
    EXPECT_EQ(seen(), QStringLiteral("firstShown, dragIcon(before), dragIcon(before), close(accessReceived, before)"));
    EXPECT_EQ(completions, 1);
    // The completion is let go once it has run, so a later notice has nothing left to call.
    EXPECT_FALSE(presenter->hasCompletion());
}

TEST_F(InstructionPopupTest, EscapeClosesLikeTheCloseButton)
{
    auto presenter = makePresenter();
    presenter->show({});
    auto &wc = *presenter->popupWC();
    auto *w = qobject_cast<WindowWithCustomControls *>(wc.window());
    ASSERT_TRUE(w);
    // The key event is meant for the active window, so the popup is brought to the front first.
    ASSERT_TRUE(test::showAndActivate(w));
    QTest::keyClick(w, Qt::Key_Escape);
    // The button takes its shortcut with a short press animation before it acts.
    EXPECT_TRUE(test::waitFor([&] { return m_delegate->actions.size() == 2; }));
    EXPECT_EQ(seen(), QStringLiteral("firstShown, close(closeBtnClicked, before)"));

    auto second = makePresenter();
    // Two actions of the first popup are still in the shared delegate and would otherwise stand in
    // front of those of the second.
    m_delegate->actions.clear();
    // With an empty completion the close must still go through and be reported.
    second->show({});
    second->popupWC()->onClose(); // the window's close button
    EXPECT_EQ(seen(), QStringLiteral("firstShown, close(closeBtnClicked, before)"));
}

TEST_F(InstructionPopupTest, FromTheAlertAsSheetTheIconBouncesAndNothingIsShownTwice)
{
    QWidget parent;
    parent.resize(1100, 800);
    parent.show();
    auto presenter = makePresenter();
    int completions = 0;
    // The source decides how the popup starts: from the alert the icon bounces at once, without a
    // click on the settings button.
    presenter->showAsSheet(&parent, Source::alert, [&] { ++completions; });
    auto &wc = *presenter->popupWC();
    test::runMain();
    EXPECT_TRUE(wc.draggableLogoView->isAnimating());
    EXPECT_TRUE(wc.diskAccessTimer().isRunning());
    EXPECT_TRUE(m_delegate->actions.isEmpty()); // no firstShown from the alert
    test::saveGrab(wc.window(), QStringLiteral("diskaccess-popup-sheet"));

    wc.onClose();
    wc.onContinue();     // a button after the close: dropped
    wc.diskAccessGranted(); // a late notice: dropped
    EXPECT_EQ(seen(), QStringLiteral("close(closeBtnClicked, before)"));
    EXPECT_EQ(m_delegate->sources, QList<Source>{Source::alert});
    // Three ways of closing were tried in a row and the completion still ran once.
    EXPECT_EQ(completions, 1);
}

TEST_F(InstructionPopupTest, HelpOpensItsPageAndReportsReadMore)
{
    // Collects the https addresses that are opened, so the test can count them.
    test::UrlCatcher https(QStringLiteral("https"));
    auto presenter = makePresenter();
    presenter->show({});
    presenter->popupWC()->helpButton->performClick();
    EXPECT_EQ(https.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/help/full-disk-access"))});
    EXPECT_EQ(seen(), QStringLiteral("firstShown, readMore"));

    // Without a page the button still reports.
    auto configurator = test::popupConfigurator();
    configurator.helpUrl.reset();
    configurator.openDiskAccessAction = {};
    auto bare = TQDiskAccessInstructionPopupPresenterImpl::create(configurator, m_environment);
    bare->setDelegate(m_delegate);
    m_delegate->actions.clear();
    // Called without showing the popup first, which is why no firstShown stands before these two
    // actions.
    bare->popupWC()->onHelp();
    bare->popupWC()->onGrantAccess(); // no action to run: still reported
    EXPECT_EQ(seen(), QStringLiteral("readMore, openSettings"));
    // Still the one address from the first popup: the second had none to open.
    EXPECT_EQ(https.urls.size(), 1);
}

TEST_F(InstructionPopupTest, WithoutAWindowCallersNeverWait)
{
    // This overload takes a ready popup controller, here one that was created without a window.
    auto presenter = TQDiskAccessInstructionPopupPresenterImpl::create(
        TQDiskAccessInstructionPopupWC::createWithoutWindow(m_environment), test::popupConfigurator());
    presenter->setDelegate(m_delegate);
    QWidget parent;
    int completions = 0;
    presenter->showAsSheet(&parent, Source::alert, [&] { ++completions; });
    EXPECT_EQ(seen(), QStringLiteral("close(closeBtnClicked, before)"));
    EXPECT_EQ(m_delegate->sources, QList<Source>{Source::alert});
    // Nothing ran the main queue or moved the clock in between, so the completion was called
    // inside showAsSheet itself.
    EXPECT_EQ(completions, 1);
    presenter->popupWC()->onClose(); // nothing is passed on without a window
    EXPECT_EQ(m_delegate->actions.size(), 1);
    EXPECT_FALSE(presenter->popupWC()->diskAccessTimer().isRunning());
}

// End to end: the popup as a sheet of a window; the probe folder fills; one tick later the
// sheet has ended, the delegate saw the popup shown and closed by the grant, and the
// completion ran once.
TEST_F(InstructionPopupTest, GrantClosesTheSheetWithinOneTick)
{
    QWidget parent;
    parent.resize(1100, 800);
    parent.show();
    auto presenter = makePresenter();
    int completions = 0;
    // Without a source the sheet counts as shown from the application, so firstShown is reported
    // here, unlike from the alert.
    presenter->showAsSheet(&parent, [&] { ++completions; });
    auto &wc = *presenter->popupWC();
    test::runMain();
    ASSERT_TRUE(tq_hasAnySheet(&parent));
    // Two ticks without the grant show that the polling alone closes nothing.
    tick(wc, 0);
    tick(wc, 250);
    EXPECT_EQ(seen(), QStringLiteral("firstShown"));

    m_home.grant();
    tick(wc, 250);
    test::runMain();
    EXPECT_EQ(seen(), QStringLiteral("firstShown, close(accessReceived, before)"));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(wc.diskAccessTimer().isRunning());
    // The sheet may take a while to leave its parent, so this waits where the checks above do not.
    EXPECT_TRUE(test::waitFor([&] { return !tq_hasAnySheet(&parent); }));
    EXPECT_FALSE(wc.window()->isVisible());
    // A whole second more adds no third action: the grant is reported once.
    tick(wc, 1000);
    EXPECT_EQ(m_delegate->actions.size(), 2);
}

TEST(InstructionPopupViewsTest, GradientBackgroundImageBackgroundAndLinkButton)
{
    TQDiskAccessInstructionPopupBackgroundView background;
    background.resize(100, 40);
    QImage empty(background.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before alpha 0 can mean that nothing
    // was drawn.
    empty.fill(Qt::transparent);
    {
        QPainter painter(&empty);
        background.drawRect(painter, QRectF(background.rect()));
    }
    EXPECT_EQ(empty.pixelColor(50, 20).alpha(), 0); // no gradient: nothing drawn
    background.setGradient(Gradient::make(DynamicColor(QColor(Qt::red)), DynamicColor(QColor(Qt::blue))));
    background.setGradientAngle(0); // left to right
    QImage drawn(background.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        // The painter has its own block, so that painting has ended before the pixels are read.
        QPainter painter(&drawn);
        background.drawRect(painter, QRectF(background.rect()));
    }
    // Pixel 2 of 100 lies about 2.5 percent along the gradient, so its red is near 249; pixel 97
    // mirrors this for blue.
    EXPECT_GT(drawn.pixelColor(2, 20).red(), 200);
    EXPECT_GT(drawn.pixelColor(97, 20).blue(), 200);

    TQDiskAccessBackgroundView pictured;
    pictured.resize(60, 30);
    // At 6 by 3 the image has the proportions of the 60 by 30 view, a tenth of its size.
    // Unstretched at the origin it would not reach the middle pixel checked below.
    QImage green(6, 3, QImage::Format_ARGB32);
    green.fill(Qt::green);
    pictured.setBackgroundImage(green);
    QImage stretched(pictured.size(), QImage::Format_ARGB32_Premultiplied);
    stretched.fill(Qt::transparent);
    {
        QPainter painter(&stretched);
        pictured.drawRect(painter, QRectF(pictured.rect()));
    }
    EXPECT_EQ(stretched.pixelColor(30, 15), QColor(Qt::green)); // stretched over the bounds

    HoverImageLinkButton link;
    link.resize(28, 28);
    link.invalidateCursorRects();
    // An assertion that stops the test, because last() must not be called on an empty list.
    ASSERT_FALSE(link.cursorRects().isEmpty());
    EXPECT_EQ(link.cursorRects().last().rect, QRectF(0, 0, 28, 28));
    EXPECT_EQ(link.cursorRects().last().cursor, Qt::PointingHandCursor);
    EXPECT_FALSE(link.url());
    DraggableImageView picture;
    // Compared with a set optional, so a view that gives no answer fails the check just as one
    // that answers false.
    EXPECT_EQ(picture.mouseDownCanMoveWindow(), std::optional<bool>(true));
}

} // namespace
} // namespace purgo
