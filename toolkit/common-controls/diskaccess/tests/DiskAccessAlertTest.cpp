// The full-disk-access alert: its texts by system generation, its reports, the link of its
// message, the grant that closes it, and its presenter's single close.

#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/diskaccess/DiskAccessAlert.h"
#include "toolkit/common-controls/diskaccess/TQDiskAccessAlertLocalizable.h"

#include "toolkit/common-controls/diskaccess/tests/DiskAccessTestSupport.h"

#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "foundation/base/Timer.h"

#include "platform/Clock.h"
#include "tests/common/TextTablesFixture.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

namespace purgo {
namespace {

using AlertAction = TQDiskAccessAlertAction;

// Joins the descriptions in the order received, so one string comparison checks which reports
// came, their order and that nothing extra arrived. No reports give an empty string.
QString describeAlertActions(const QList<AlertAction> &actions)
{
    QStringList names;
    for (const AlertAction &a : actions)
        names.append(describe(a));
    return names.join(QStringLiteral(", "));
}

// Every test runs on a manual clock and a probe taken from a test home, so grants and timer
// periods happen only when the test makes them happen. The recording delegate belongs to the
// fixture, so reports from several presenters in one test add up in the same list.
class DiskAccessAlertTest : public ::testing::Test
{
protected:
    // The environment is filled before any controller is made, because create() receives it. A
    // test that needs another system version changes it before that call. The parent is shown here
    // because the alert is attached to it as a sheet.
    void SetUp() override
    {
        m_environment.probe = m_home.probe();
        m_environment.clock = m_clock;
        m_environment.systemVersion = test::systemVersion(QStringLiteral("14.2"));
        m_parent.resize(900, 700);
        m_parent.show();
    }
    // Timers are cancelled before the main thread's work is run, so that no new tick can queue
    // work while the leftovers are being finished and the fixture's members are about to go.
    void TearDown() override
    {
        m_clock->cancelAllTimers();
        test::runMain();
    }

    std::shared_ptr<TQDiskAccessAlertPresenterImpl> makePresenter(const TQDiskAccessAlertWC::Configurator &configurator)
    {
        auto presenter = TQDiskAccessAlertPresenterImpl::create(configurator, m_environment);
        presenter->setDelegate(m_delegate);
        return presenter;
    }
    // Moves time on and carries the result through to the delegate. The order matters: the clock
    // makes the timer due, the empty sync waits behind the work on the timer's queue, and runMain
    // then handles what that work handed to the main thread. Checking reports without the last two
    // steps could look too early.
    void tick(const TQDiskAccessAlertWC &wc, qint64 ms)
    {
        m_clock->advance(ms);
        wc.diskAccessTimer().timer().timerQueue().sync([] {});
        test::runMain();
    }
    [[nodiscard]] QString seen() const { return describeAlertActions(m_delegate->actions); }

    test::ProbeHome m_home;
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    TQDiskAccessGuidanceEnvironment m_environment;
    std::shared_ptr<test::RecordingAlertDelegate> m_delegate = std::make_shared<test::RecordingAlertDelegate>();
    QWidget m_parent;
};

// 12.6 and 13.0 lie on either side of the change from "Preferences" to "Settings" in the button's
// title, and 15.1 shows that later systems keep the newer wording.
TEST_F(DiskAccessAlertTest, TextsAndLengthsBySystemGeneration)
{
    const struct
    {
        const char *version;
        const char *button;
    } rows[] = {
        {"12.6", "Open Preferences to Grant Access"},
        {"13.0", "Open Settings to Grant Access"},
        {"15.1", "Open Settings to Grant Access"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.version);
        m_environment.systemVersion = test::systemVersion(QString::fromLatin1(row.version));
        auto wc = TQDiskAccessAlertWC::create(m_environment);
        ASSERT_TRUE(wc->window());
        // Read before a configurator is set, so 461 comes from the form itself. The message view
        // must have the same width once its text is in place.
        EXPECT_EQ(wc->textContainerWidthConstraint(), 461.0);
        const auto configurator = test::alertConfigurator();
        wc->setConfigurator(configurator);
        EXPECT_EQ(wc->grantAccessButton->title(), QString::fromLatin1(row.button));
        EXPECT_EQ(wc->showNotificationsButton->title(), QStringLiteral("Proceed with notifications"));
        EXPECT_EQ(wc->alertTitle->stringValue(), QStringLiteral("Full Disk Access not provided"));
        // The expected text is made with the configurator's own generator, so the check covers the
        // attributes as well as the words.
        EXPECT_EQ(wc->messageTextView->text(), configurator.messageTextStyle->attributedString(configurator.message));
        EXPECT_EQ(wc->messageTextView->width(), 461);
        EXPECT_EQ(wc->messageTextView->linkTextAttributes(), configurator.linkTextAttributes);
        EXPECT_FALSE(wc->messageTextView->isTextSelectionEnabled());
        EXPECT_EQ(wc->alertImageView->image(), configurator.alertImage);
        EXPECT_EQ(wc->backgroundView->cornerRadius(), 16.0);
        EXPECT_EQ(wc->backgroundView->borderWidth(), 1.0);
        EXPECT_FALSE(wc->closeBtn->buttonStyle()->image.isNull()); // the red window button of the UI kit
        // The version is part of the name, so the rows do not overwrite each other's pictures.
        test::saveGrab(wc->window(), QStringLiteral("diskaccess-alert-%1").arg(QString::fromLatin1(row.version)));
    }
}

// A picture narrower than the open-settings title stretches with the button: its rounded ends
// sit at the button's ends and its fill runs under the whole title.
TEST_F(DiskAccessAlertTest, ALongTitleStretchesTheButtonsPictureToItsEnds)
{
    const QColor fill(0x2D, 0x8F, 0xFF);
    m_environment.systemVersion = test::systemVersion(QStringLiteral("12.6"));
    auto wc = TQDiskAccessAlertWC::create(m_environment);
    auto configurator = test::alertConfigurator();
    const QImage narrow = test::drawnImage(QSize(120, 36), fill);
    // The same picture fills all three places of the set, so the result does not depend on which
    // one the button draws.
    configurator.grantAccessButtonImageSet = {narrow, narrow, narrow};
    wc->setConfigurator(configurator);
    wc->window()->show();
    test::runMain();
    HoverCustomButton *button = wc->grantAccessButton;
    // The picture is 120 wide. If the button were no wider than that, nothing would have to
    // stretch and the colour checks below would prove nothing.
    ASSERT_GT(button->width(), 200) << "the title decides the width";
    const QImage shot = button->grab().toImage();
    // A grab 36 pixels high gives row 7, which is below the top edge.
    const int band = shot.height() / 5; // above the title's letters
    // The grab is measured in device pixels and the button's width in logical ones. At a ratio of
    // 2 the sample at x = 60 is read from pixel 120.
    const double ratio = shot.devicePixelRatio();
    // For a button 240 wide the samples are 4, 60, 120, 180 and 236: close to both ends, further
    // in, and the middle.
    for (const double x : {4.0, 60.0, button->width() / 2.0, button->width() - 60.0, button->width() - 4.0}) {
        SCOPED_TRACE(x);
        const QColor seen = shot.pixelColor(int(x * ratio), band);
        // The tolerance leaves room for blending when the picture is scaled. A pixel with red 60
        // and blue 240 differs from the fill by 15 + 15 = 30 and passes, while white differs by
        // 210 in red alone and fails.
        EXPECT_LE(std::abs(seen.blue() - fill.blue()) + std::abs(seen.red() - fill.red()), 40)
            << "the fill reaches under every part of the title";
    }
    // The corners stay the picture's rounded ones: what lies behind shows there.
    for (const int x : {0, shot.width() - 1})
        EXPECT_NE(shot.pixelColor(x, 0).rgb(), fill.rgb()) << x;
}

TEST_F(DiskAccessAlertTest, TheTableOffersAllSevenTexts)
{
    test::expectRows(TQDiskAccessAlertLocalizable::rows(),
                     {
                         {"fullDiskAccessNotProvidedAlertTitle", "TQDiskAccessAlertLocalizable_FullDiskAccessNotProvidedAlertTitle",
                          "Full Disk Access not provided"},
                         {"grantAccessButtonTitle", "TQDiskAccessAlertLocalizable_GrantAccessButtonTitle", "Grant Access"},
                         {"grantFDAToFindAllServicesFilesAlertTitle",
                          "TQDiskAccessAlertLocalizable_GrantFDAToFindAllServicesFilesAlertTitle",
                          "Grant disk access to find all services and temporary files"},
                         {"continueWithLimitedAccessButtonTitle",
                          "TQDiskAccessAlertLocalizable_ContinueWithLimitedAccessButtonTitle", "Use with Limited Access"},
                         {"proceedWithNotificationsButtonTitle",
                          "TQDiskAccessAlertLocalizable_ProceedWithNotificationsButtonTitle", "Proceed with notifications"},
                         {"openSettingsToGrantAccessButtonTitle",
                          "TQDiskAccessAlertLocalizable_OpenSettingsToGrantAccessButtonTitle", "Open Settings to Grant Access"},
                         {"openPreferencesToGrantAccessButtonTitle",
                          "TQDiskAccessAlertLocalizable_OpenPreferencesToGrantAccessButtonTitle",
                          "Open Preferences to Grant Access"},
                     });
    // The expected rows hold a name, a key and the English text but no translator's comment, so
    // that is checked separately on the first row.
    EXPECT_EQ(TQDiskAccessAlertLocalizable::rows()[0].comment.toString(),
              QStringLiteral("Disk access alert (at the start of the app) - alert title string"));
}

// Both ways of dismissing the alert must be indistinguishable in the reports, so the same
// expectations run once for each button.
TEST_F(DiskAccessAlertTest, ProceedAndTheCloseButtonGiveTheSameReport)
{
    for (const char *button : {"proceed", "close"}) {
        SCOPED_TRACE(button);
        // The delegate outlives the loop's presenters, so without this the second round would also
        // see the first round's reports.
        m_delegate->actions.clear();
        auto presenter = makePresenter(test::alertConfigurator());
        presenter->show(&m_parent);
        test::runMain();
        auto &wc = *presenter->alertWC();
        EXPECT_TRUE(wc.diskAccessTimer().isRunning());
        (QByteArray(button) == "proceed" ? wc.showNotificationsButton : wc.closeBtn)->performClick();
        EXPECT_EQ(seen(), QStringLiteral("shown, close(closeBtnClicked)"));
        EXPECT_EQ(m_delegate->actions.last().eventName(), QStringLiteral("CloseWithLabelBtn"));
        EXPECT_FALSE(wc.diskAccessTimer().isRunning());
        // The sheet may take a while to leave the parent. Waiting for it also lets the next round
        // start on a parent that has no sheet.
        EXPECT_TRUE(test::waitFor([&] { return !tq_hasAnySheet(&m_parent); }));
    }
}

// Opening the settings ends the alert by itself: the report is openSettings with no close after
// it, although the timer stops and the sheet goes away.
TEST_F(DiskAccessAlertTest, OpenSettingsRunsTheActionFirstThenEndsTheAlertOnce)
{
    QStringList order;
    auto configurator = test::alertConfigurator();
    // Only records that it was called, so a single entry in the list shows that the click ran the
    // action exactly once.
    configurator.openDiskAccessAction = [&] { order.append(QStringLiteral("action")); };
    auto presenter = makePresenter(configurator);
    presenter->show(&m_parent);
    test::runMain();
    auto &wc = *presenter->alertWC();
    wc.grantAccessButton->performClick();
    EXPECT_EQ(order, QStringList{QStringLiteral("action")});
    EXPECT_EQ(seen(), QStringLiteral("shown, openSettings"));
    EXPECT_FALSE(wc.diskAccessTimer().isRunning()); // the presenter stopped it
    EXPECT_TRUE(test::waitFor([&] { return !tq_hasAnySheet(&m_parent); }));
    // Later reports of the same showing find the alert gone.
    wc.diskAccessGranted();
    wc.onClose();
    EXPECT_EQ(seen(), QStringLiteral("shown, openSettings"));
}

TEST_F(DiskAccessAlertTest, ALinkClickReportsReadMoreLeavesTheAlertOpenAndOpensTheLink)
{
    test::UrlCatcher https(QStringLiteral("https"));
    auto presenter = makePresenter(test::alertConfigurator());
    presenter->show(&m_parent);
    auto &wc = *presenter->alertWC();
    // The search below depends on the text being laid out and the click on the window being up, so
    // the test waits for visibility first.
    ASSERT_TRUE(test::waitFor([&] { return wc.window()->isVisible(); }));
    TQTextView *text = wc.messageTextView->textView();
    ASSERT_TRUE(text);
    // Looks for the link by probing the text every 2 pixels instead of assuming a position, which
    // would shift with fonts and wrapping. Both loops stop at the first hit.
    std::optional<QPoint> onLink;
    for (int y = 0; y < text->height() && !onLink; y += 2) {
        for (int x = 0; x < text->width() && !onLink; x += 2) {
            if (text->isPointOverLink(QPointF(x, y)))
                onLink = QPoint(x, y);
        }
    }
    ASSERT_TRUE(onLink) << "the message shows its link";
    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, *onLink);
    test::runMain();
    EXPECT_EQ(seen(), QStringLiteral("shown, readMore"));
    EXPECT_EQ(https.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/full-disk-access"))});
    // Reading more is not a decision, so the alert keeps watching and a later grant can still
    // close it.
    EXPECT_TRUE(wc.diskAccessTimer().isRunning());
    EXPECT_TRUE(tq_hasAnySheet(&m_parent));

    // A link of another container, or one that is no address, reports nothing.
    TQTextViewContainer other;
    // The first call has a valid address but the wrong sender, the second the right sender but a
    // number for a link. Each breaks one condition only, and the count stays at the two reports
    // already made.
    wc.onLinkClicked(other, QUrl(QStringLiteral("https://example.org")));
    wc.onLinkClicked(*wc.messageTextView, QVariant(42));
    EXPECT_EQ(m_delegate->actions.size(), 2);
}

TEST_F(DiskAccessAlertTest, AGrantClosesTheAlertWithinOneTimerPeriod)
{
    auto presenter = makePresenter(test::alertConfigurator());
    presenter->show(&m_parent);
    test::runMain();
    auto &wc = *presenter->alertWC();
    // Lets whatever is due at the start run while access is still missing, so the close expected
    // below can only come from a check made after the grant.
    tick(wc, 0);
    m_home.grant();
    // Together the two ticks pin the period at 250 ms: at 249 the grant has not been noticed, and
    // one more millisecond brings the report.
    tick(wc, 249);
    EXPECT_EQ(seen(), QStringLiteral("shown"));
    tick(wc, 1);
    EXPECT_EQ(seen(), QStringLiteral("shown, close(accessReceived)"));
    EXPECT_EQ(m_delegate->actions.last().eventName(), QStringLiteral("CloseWithFDA"));
    EXPECT_TRUE(test::waitFor([&] { return !tq_hasAnySheet(&m_parent); }));
    // A button pressed after the grant is dropped.
    wc.onClose();
    EXPECT_EQ(m_delegate->actions.size(), 2);
}

// With no window to show, the presenter behaves as if the user had dismissed the alert, so a
// caller waiting for its end is not left hanging. No shown report comes before the close.
TEST_F(DiskAccessAlertTest, WithoutAWindowTheSequenceGoesOn)
{
    auto presenter = TQDiskAccessAlertPresenterImpl::create(TQDiskAccessAlertWC::createWithoutWindow(m_environment),
                                                            test::alertConfigurator());
    // The delegate must be set before show, because the close is reported during that call. The
    // expectation follows without running the main thread.
    presenter->setDelegate(m_delegate);
    presenter->show(&m_parent);
    EXPECT_EQ(seen(), QStringLiteral("close(closeBtnClicked)"));
    EXPECT_FALSE(presenter->alertWC()->diskAccessTimer().isRunning());
    presenter->alertWC()->onGrantAccess(); // nothing is passed on without a window
    EXPECT_EQ(m_delegate->actions.size(), 1);
}

} // namespace
} // namespace purgo
