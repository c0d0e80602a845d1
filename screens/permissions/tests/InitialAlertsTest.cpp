// The program's start-up alerts: its configurations of the alert and the instruction popup, the
// launch flags, and the sequence end to end on a demo home without access.

#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"
#include "screens/permissions/DiskAccessConfigurators.h"
#include "screens/permissions/PGInitialAlertsManager.h"
#include "screens/permissions/tests/AccessViewsTestSupport.h"

#include "foundation/links/PGLink.h"
#include "engine/texts/DiskAccessAlertLocalizable.h"
#include "engine/texts/DiskAccessInstructionLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/GradientDrawer.h"
#include "foundation/guard/SecurityAndPrivacyAccessManager.h"
#include "engine/files/SharedServices.h"
#include "engine/promotion/analytics/AnalyticsEvents.h"
#include "engine/promotion/analytics/TQAnalyticsCenter.h"
#include "engine/promotion/analytics/TQAnalyticsDataSource.h"
#include "engine/promotion/analytics/TQGoogleAnalyticsSender.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"

#include "foundation/utilities/BundleExtensions.h"

#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

// Writes an event as "category/action/label" and puts "-" where the action or the label is absent,
// so a whole sequence can be compared as one list in one expectation. An event with just a
// category gives "AcceptPrivacyPolicy/-/-".
QStringList describe(const QList<TQAnalyticsEventData> &events)
{
    QStringList out;
    for (const auto &event : events) {
        out << event.category() + u'/' + event.action().value_or(QStringLiteral("-")) + u'/'
                   + event.label().value_or(QStringLiteral("-"));
    }
    return out;
}

// The flags, the event sink and the privacy policy factory are static in PGInitialAlertsManager,
// so they outlive a manager and would leak from one test into the next. SetUp and TearDown
// therefore both put them back. Disk access is played by a Mail folder in a temporary home, and
// time by a clock that the tests advance by hand.
class InitialAlertsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PGInitialAlertsManager::resetFlags();
        // The lambda holds this fixture's address, so the sink has to be replaced before the
        // fixture is destroyed; TearDown does that.
        PGInitialAlertsManager::setEventSink([this](const TQAnalyticsEventData &event) { events.append(event); });
        PGInitialAlertsManager::setPrivacyPolicyFactory([] {
            TQPrivacyPolicyWC::Configurator configurator;
            configurator.defaultAppName = QStringLiteral("Purgo");
            return configurator;
        });
        // The folder exists but holds nothing, which the probe reads as no access. grant() later
        // adds the one entry that turns the answer round.
        mail = home.filePath(QStringLiteral("Library/Mail"));
        QDir().mkpath(mail);
    }
    void TearDown() override
    {
        PGInitialAlertsManager::resetFlags();
        PGInitialAlertsManager::setEventSink({});
        PGInitialAlertsManager::setPrivacyPolicyFactory({});
        // Timers are cancelled before the event queue is drained, and both happen while the clock,
        // the mail path and the event list still exist, since members are destroyed after
        // TearDown.
        clock->cancelAllTimers();
        QCoreApplication::processEvents();
    }

    // Builds what a manager or popup needs to judge access. The version passed in is what the
    // guidance sees as the system, while the probe keeps to 14.2, so "12.7" and "13.0" change what
    // is shown but not how access is read. Environments made by one fixture share its clock, so a
    // single advance() reaches all the managers and popups of a test.
    TQDiskAccessGuidanceEnvironment environment(const QString &version)
    {
        TQDiskAccessGuidanceEnvironment env;
        // The probe gets its own copy of the path and so doesn't depend on the fixture's member.
        const QString folder = mail;
        env.probe = [folder] {
            return SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(folder, QVersionNumber(14, 2));
        };
        env.clock = clock;
        env.systemVersion = test::systemVersion(version);
        return env;
    }
    // Opening for writing creates an empty V10, which is enough for the probe to report access. It
    // takes effect at the next clock tick, so call it before clock->advance(). The ASSERT leaves
    // just this function when it fails; the calling test runs on. Deleting V10 takes the access
    // away again.
    void grant() const
    {
        QFile file(mail + QStringLiteral("/V10"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Declared first, so it is destroyed last: the folder on disk stays until the other members
    // are gone.
    QTemporaryDir home;
    QString mail;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    QList<TQAnalyticsEventData> events;
};

/// The built main application, for its links and images.
class DiskAccessConfiguratorsTest : public ::testing::Test
{
protected:
    // The bundle path is process-wide, so it is set before the configurators are made and cleared
    // again after the test.
    void SetUp() override { platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app")); }
    void TearDown() override { platform::Bundle::setMainBundlePath({}); }
};

} // namespace

TEST_F(DiskAccessConfiguratorsTest, AlertConfiguratorTable)
{
    const auto config = DiskAccessAlertFactory::makeConfigurator();
    EXPECT_EQ(config.message, DiskAccessAlertLocalizable::diskAccessWarningAlertText());
    EXPECT_TRUE(config.message.endsWith(QStringLiteral("<link>Read more</link>")));
    EXPECT_EQ(config.windowCornerRadius, 16);
    EXPECT_EQ(config.mainBorderWidth, 1);
    // The colours are looked up by enumerator number, so moving or inserting entries in FigmaColor
    // changes what this line and the next compare.
    EXPECT_EQ(config.backgroundColor, color(static_cast<FigmaColor>(13)));
    EXPECT_EQ(config.mainBorderColor, color(static_cast<FigmaColor>(235)));
    EXPECT_EQ(config.linkTextAttributes.value(TextAttribute::cursor).toInt(), int(Qt::PointingHandCursor));
    // The message style is dereferenced below, so a missing style has to end the test here.
    ASSERT_TRUE(config.grantAccessButtonStyle && config.normalShowNotificationsButtonStyle
                && config.hoverShowNotificationsButtonStyle && config.titleLabelStyle && config.messageTextStyle);
    EXPECT_NE(config.normalShowNotificationsButtonStyle, config.hoverShowNotificationsButtonStyle);
    // The "link" tag of the message points at the help page.
    const auto message = config.messageTextStyle->attributedString(QStringLiteral("See <link>Read more</link>"));
    const auto help = PGLinkItem::info(PGLink::fullDiskAccessHelp).url;
    ASSERT_TRUE(help.has_value());
    // The tags don't count as text: "See " takes indices 0 to 3 and "Read more" starts at 4, so
    // index 6 is the "a" of "Read", well inside the link.
    EXPECT_EQ(attributeAt(message, 6, TextAttribute::link).toUrl(), *help);
    EXPECT_TRUE(bool(config.openDiskAccessAction));
}

TEST_F(DiskAccessConfiguratorsTest, PopupConfiguratorTableAndTwoCallsAreEqualValues)
{
    const auto first = DiskAccessInstructionPopupFactory::makeConfigurator();
    const auto second = DiskAccessInstructionPopupFactory::makeConfigurator();
    for (const auto *config : {&first, &second}) {
        EXPECT_EQ(config->windowCornerRadius, 16);
        EXPECT_EQ(config->controlsLeading, 18);
        EXPECT_EQ(config->controlsTop, 18);
        EXPECT_EQ(config->instructionTopDistance, 28);
        EXPECT_EQ(config->mainBorderWidth, 1);
        EXPECT_EQ(config->gradientAngle, 140);
        EXPECT_EQ(config->descriptionString, DiskAccessInstructionLocalizable::diskAccessDescription());
        // Without this the next line would also pass when both URLs are absent, as two empty
        // optionals compare equal.
        ASSERT_TRUE(config->helpUrl.has_value());
        EXPECT_EQ(config->helpUrl, PGLinkItem::info(PGLink::fullDiskAccessHelp).url);
        // Compares just whether there is a gradient, not its stops.
        EXPECT_EQ(config->gradientBg.has_value(), GradientDrawer::makePopupBackgroundGradient().has_value());
        EXPECT_TRUE(config->leftContainerBackgroundImage.isNull());
        EXPECT_TRUE(config->rightContainerBackgroundImage.isNull());
        EXPECT_TRUE(bool(config->bundle));
        // The first step and the later steps have to agree in margins and indents, so one set of
        // expectations serves both styles.
        for (const auto *style : {&config->firstStepInstructionTextStyle, &config->otherStepsInstructionTextStyle}) {
            ASSERT_TRUE(style->attrStringStyle);
            const auto n = style->decorativeTextViewStyles.value(QStringLiteral("n"));
            const auto ar = style->decorativeTextViewStyles.value(QStringLiteral("ar"));
            EXPECT_EQ(n.leftMargin, 0);
            EXPECT_EQ(n.rightMargin, 8);
            EXPECT_TRUE(n.hasLineBreakIntegrity);
            // Both tags add 8 in width around their text: "n" as 0 + 8, "ar" as 4.5 + 3.5.
            EXPECT_EQ(ar.leftMargin, 4.5);
            EXPECT_EQ(ar.rightMargin, 3.5);
            // The steps are indented by 26 after the first line; a path line from its start.
            const auto text = style->attrStringStyle->attributedString(QStringLiteral("a <path>b</path>"));
            // With the tags taken out the text is "a b", so index 0 lies in the plain part and
            // index 2 in the path part.
            EXPECT_EQ(paragraphStyleAt(text, 0)->headIndent, 26);
            EXPECT_EQ(paragraphStyleAt(text, 0)->firstLineHeadIndent, 0);
            EXPECT_EQ(paragraphStyleAt(text, 2)->firstLineHeadIndent, 26);
            EXPECT_EQ(paragraphStyleAt(text, 2)->lineSpacing, 5);
        }
    }
    // Equal values, not one shared object.
    EXPECT_NE(first.firstStepInstructionTextStyle.attrStringStyle, second.firstStepInstructionTextStyle.attrStringStyle);
    // Within one configurator the two step styles are separate objects too, so changing one in
    // place leaves the other alone.
    EXPECT_NE(first.firstStepInstructionTextStyle.attrStringStyle, first.otherStepsInstructionTextStyle.attrStringStyle);
    const QString sample = QStringLiteral("Drag <b>Purgo</b> in");
    // Here the produced text is compared instead of the style objects, which shows that two
    // separately made styles format alike.
    EXPECT_EQ(first.dragIconLabelStyle->attributedString(sample), second.dragIconLabelStyle->attributedString(sample));
}

// Covers the ways round the alert that don't depend on access: the flag is off, or there is no
// window to show it in. The Mail folder is empty throughout, so granted access can't be what lets
// the step through.
TEST_F(InitialAlertsTest, WarningStepGoesStraightOnWhenNotDueOrWithoutWindow)
{
    PGInitialAlertsManager alerts(environment(QStringLiteral("14.2")));
    QWidget window;
    int completions = 0;
    alerts.showDiskAccessWarningWindowIn(&window, [&] { ++completions; }); // not due
    PGInitialAlertsManager::setNeedToShowWarningAlert(true);
    alerts.showDiskAccessWarningWindowIn(nullptr, [&] { ++completions; }); // no window
    // Neither events nor the clock ran in between, so both completions have to be called before
    // the step returns.
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(alerts.alertsManager()->diskAccessAlert());
    // An empty completion has to be tolerated, since calling an empty std::function throws.
    alerts.showDiskAccessWarningWindowIn(nullptr, {}); // no completion either
}

// The call that sets the flag answers true and a later one answers false, so a caller can use the
// answer to do its work once. SetUp's resetFlags() gives the test the state of a fresh launch.
TEST_F(InitialAlertsTest, MarkAlertsWereShownAnswersOncePerLaunch)
{
    EXPECT_FALSE(PGInitialAlertsManager::alertsWereShown());
    EXPECT_TRUE(PGInitialAlertsManager::markAlertsWereShown());
    EXPECT_TRUE(PGInitialAlertsManager::alertsWereShown());
    EXPECT_FALSE(PGInitialAlertsManager::markAlertsWereShown());
}

TEST_F(InitialAlertsTest, PrivacyPolicyConfiguratorDefaultsToTheBundleName)
{
    // Takes away the fixture's factory, so that the configurator is made by the manager itself.
    PGInitialAlertsManager::setPrivacyPolicyFactory({});
    const auto configurator = PGInitialAlertsManager::makePrivacyPolicyConfigurator();
    EXPECT_FALSE(configurator.quitButtonStyle);
    const auto bundle = platform::Bundle::mainBundle();
    // A test program may run without a main bundle, or with one that has no name; the expected
    // name is blank in both cases.
    EXPECT_EQ(configurator.defaultAppName, bundle ? BundleExtensions::appName(*bundle).value_or(QString()) : QString());
}

// First launch on 13 without access: the policy (accepted by a click), the popup as its own
// window; access arrives, the popup closes within one timer tick and the warning is due; the
// applications screen's first appearance then goes straight on.
TEST_F(InitialAlertsTest, FirstLaunchEndToEnd)
{
    PGInitialAlertsManager alerts(environment(QStringLiteral("13.0")));
    bool accepted = false;
    alerts.showPrivacyPolicyWindowWithCompletion([&](bool decision) { accepted = decision; });
    // The reference points into an object that the manager reaches through its popup, so it is
    // used just until the click below.
    auto &policy = alerts.alertsManager()->privacyPolicyPopup()->privacyPolicyWC();
    ASSERT_TRUE(policy.window() && policy.window()->isVisible());
    ASSERT_TRUE(policy.acceptButton);
    policy.acceptButton->performClick();
    // Looked at right after performClick(), so the decision has to be reported during the click,
    // not from a later event.
    ASSERT_TRUE(accepted);

    bool instructionDone = false;
    alerts.showDiskAccessInstructionWindowWithCompletion([&] {
        instructionDone = true;
        // The test stands in for the start-up code here: it is the completion, not the manager,
        // that makes the warning due.
        PGInitialAlertsManager::setNeedToShowWarningAlert(true);
    });
    ASSERT_TRUE(alerts.alertsManager()->diskAccessInstructionPopup()) << "the popup is up";
    // Gives pending events the chance to close the popup too early; without access it has to stay.
    QCoreApplication::processEvents();
    EXPECT_FALSE(instructionDone);

    // Access has to be there before the clock moves, because the tick is what asks the probe. The
    // other way round the tick would still find the folder empty.
    grant();
    clock->advance(250);
    ASSERT_TRUE(test::waitFor([&] { return instructionDone; }));
    EXPECT_TRUE(PGInitialAlertsManager::needToShowWarningAlert());

    // The applications screen's first appearance.
    QWidget mainWindow;
    bool warningDone = false;
    // A second manager shares no popup with the first, yet finds the warning due, because that
    // flag is static.
    PGInitialAlertsManager screen(environment(QStringLiteral("13.0")));
    screen.showDiskAccessWarningWindowIn(&mainWindow, [&] {
        warningDone = true;
        PGInitialAlertsManager::setNeedToShowWarningAlert(false);
    });
    // The flag is on and a window is given, so unlike in
    // WarningStepGoesStraightOnWhenNotDueOrWithoutWindow it is the granted access that skips the
    // alert.
    EXPECT_TRUE(warningDone) << "access is there: no alert";
    EXPECT_FALSE(screen.alertsManager()->diskAccessAlert());
    EXPECT_TRUE(PGInitialAlertsManager::markAlertsWereShown());
    EXPECT_FALSE(PGInitialAlertsManager::markAlertsWereShown()) << "the next appearance";

    // The warning step adds no event, as no alert came up. "CloseWithFDA" follows from access
    // arriving while the popup was open.
    EXPECT_EQ(describe(events), (QStringList{"AcceptPrivacyPolicy/-/-", "InstructionPopupFDA/Shown/-",
                                             "InstructionPopupFDA/CloseWithFDA/-"}));
}

// Without a sink of the test's own, the events go to the shared analytics centre as service 0:
// one request each, named by the category, with the action and no label.
TEST_F(InitialAlertsTest, EventsGoToTheSharedCentreAsServiceZero)
{
    QTemporaryDir root;
    platform::SystemRoot::set(root.path(), root.filePath(QStringLiteral("Users/ann")));
    // The consent set on the next line goes to the user defaults, so the suite is switched first.
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.Purgo-Tri"));
    AnalyticsDefaults().setSendAnonymousData(true);
    QList<platform::HttpRequest> requests;
    // The transport keeps a reference to the local list, and is cleared at the end of the test
    // before that list goes out of scope. Requests land in the list instead of being sent.
    TQGooglePayload::setTransport([&](const platform::HttpRequest &request) { requests.append(request); });
    // The factories have to be in place before shared() is first used in the process, which the
    // assertion below relies on.
    SharedServices::setFactories({}, [] {
        TQAnalyticsDataSource::Values values;
        values.googleTrackingID = QStringLiteral("G-ABCDEF1234");
        values.googleAPIKey = QStringLiteral("key-of-the-test");
        values.appName = QStringLiteral("Purgo");
        return std::make_shared<TQAnalyticsCenter>(std::make_shared<TQAnalyticsDataSource>(values, std::nullopt));
    });
    ASSERT_TRUE(SharedServices::shared().analyticsService()) << "the first use of the shared services in this process";
    // Removes the fixture's sink, which would otherwise take the events before they reach the
    // shared centre.
    PGInitialAlertsManager::setEventSink({});

    PGInitialAlertsManager alerts(environment(QStringLiteral("13.0")));
    alerts.showPrivacyPolicyWindowWithCompletion([](bool) {});
    auto &policy = alerts.alertsManager()->privacyPolicyPopup()->privacyPolicyWC();
    ASSERT_TRUE(policy.acceptButton);
    policy.acceptButton->performClick();
    // Access never arrives in this test, so the popup reports that it was shown but no closing.
    alerts.showDiskAccessInstructionWindowWithCompletion([] {});

    QStringList seen;
    for (const auto &request : requests) {
        const QJsonObject event =
            QJsonDocument::fromJson(request.body).object().value(QStringLiteral("events")).toArray().first().toObject();
        const QJsonObject params = event.value(QStringLiteral("params")).toObject();
        // Unlike describe(), this adds no placeholder: a missing parameter would come out blank.
        // The dashes expected below therefore have to be in the request itself.
        seen << event.value(QStringLiteral("name")).toString() + u'/' + params.value(QStringLiteral("event_action")).toString()
                    + u'/' + params.value(QStringLiteral("el")).toString();
    }
    // One entry is made per request, so a request too many or too few fails here as well as a
    // wrong name.
    EXPECT_EQ(seen, (QStringList{"AcceptPrivacyPolicy/-/-", "InstructionPopupFDA/Shown/-"}));

    TQGooglePayload::setTransport({});
    platform::UserDefaults::setStandardSuiteName({});
    platform::SystemRoot::reset();
}

namespace {

// Saves the widget with its children as a PNG for people to look at; nothing compares the picture.
// A failed save fails the test, while a folder that already exists is fine. The same name
// overwrites the earlier picture.
void saveGrab(QWidget *widget, const QString &name)
{
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(widget->grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

} // namespace

// The alert as the warning step shows it and the popup as the alert's open-settings button
// shows it, with the program's configurations, on 12 and on 13.
TEST_F(InitialAlertsTest, AlertAndPopupAsTheSequenceShowsThem)
{
    // This fixture doesn't set the bundle or the icon, so the test does, and undoes both after the
    // loop because they are process-wide.
    platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app"));
    test::setProgramIcon();
    for (const QString &version : {QStringLiteral("12.7"), QStringLiteral("13.0")}) {
        SCOPED_TRACE(version.toStdString());
        QWidget mainWindow;
        mainWindow.resize(900, 600);
        mainWindow.show();
        // Set anew for each version, as the step goes straight on when the flag is off.
        PGInitialAlertsManager::setNeedToShowWarningAlert(true);
        PGInitialAlertsManager alerts(environment(version));
        bool done = false;
        alerts.showDiskAccessWarningWindowIn(&mainWindow, [&] { done = true; });
        // The manager hands out an interface; the cast gives null for any other presenter, and the
        // assertion then stops before the window is reached.
        const auto alert = std::dynamic_pointer_cast<TQDiskAccessAlertPresenterImpl>(alerts.alertsManager()->diskAccessAlert());
        ASSERT_TRUE(alert && alert->alertWC() && alert->alertWC()->window());
        ASSERT_TRUE(test::waitFor([&] { return alert->alertWC()->window()->isVisible(); }));
        EXPECT_FALSE(done);
        auto *wc = alert->alertWC().get();
        ASSERT_TRUE(wc->alertTitle);
        EXPECT_FALSE(wc->alertTitle->stringValue().isEmpty());
        saveGrab(wc->window(), QStringLiteral("start-alert-%1").arg(version));
        // Access arrives: the alert closes within a tick and the step completes.
        grant();
        // As in the first-launch test, V10 is in place before the tick that looks for it.
        clock->advance(250);
        ASSERT_TRUE(test::waitFor([&] { return done; }));
        // Takes the access away again, so that the popup below starts without it.
        QFile::remove(mail + QStringLiteral("/V10"));

        // The popup is opened directly here, not by clicking the alert's button, with a fresh
        // environment on the same folder and clock.
        DiskAccessInstructionPopupPresenterImpl popup(environment(version));
        int completions = 0;
        popup.showAsSheetIn(&mainWindow, [&] { ++completions; });
        const auto &popupWC = popup.fdaPopupPresenter()->popupWC();
        ASSERT_TRUE(popupWC && popupWC->window());
        ASSERT_TRUE(test::waitFor([&] { return popupWC->window()->isVisible(); }));
        EXPECT_EQ(popupWC->descriptionLabel->stringValue(), DiskAccessInstructionLocalizable::diskAccessDescription());
        ASSERT_TRUE(popupWC->draggableLogoView);
        EXPECT_FALSE(popupWC->draggableLogoView->image().isNull()) << "the running program's icon, to drag";
        saveGrab(popupWC->window(), QStringLiteral("start-popup-%1").arg(version));

        grant();
        clock->advance(250);
        // Counts instead of setting a flag: a completion called twice before the wait looks would
        // leave 2 and fail it.
        ASSERT_TRUE(test::waitFor([&] { return completions == 1; }));
        // With V10 left behind, the next version's warning step would find access and show no
        // alert.
        QFile::remove(mail + QStringLiteral("/V10"));
    }
    QGuiApplication::setWindowIcon(QIcon());
    platform::Bundle::setMainBundlePath({});
}
