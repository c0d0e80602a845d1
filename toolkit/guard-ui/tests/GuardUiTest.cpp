/*
 * Tests the stuck-scan alert, the safe mode menu item and the cover against a real manager and
 * controller that work inside a temporary directory. Controller tasks run inline, so their effects
 * can be checked straight after a call, while window changes need drain() first. The system root,
 * bundle path, alert styles and e-mail composer are process-wide, so the fixtures set or clear
 * them around each test.
 */
#include "toolkit/guard-ui/LimitedTimePerformerControllerObjcCover.h"
#include "toolkit/guard-ui/LimitedTimePerformerMenuController.h"
#include "toolkit/guard-ui/StuckScanAlert.h"
#include "toolkit/common-controls/alert/CustomAlertWindow.h"
#include "toolkit/ui-kit/alerts/AlertStyle.h"

#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

using namespace purgo;
using platform::SystemRoot;

namespace {

// Builds a fresh manager and controller for each test, with preferences and skipped identifiers
// stored below `m_dir`. The controller shares `m_manager`, so a test can act through one and check
// the result through the other.
class GuardUiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp() makes GoogleTest skip the test body, so no test runs without
        // its directory.
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("Users/ann"));
        QDir().mkpath(m_home);
        SystemRoot::set(m_dir.path(), m_home);
        LimitedTimePerformerManager::Configuration c;
        c.defaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("prefs.plist")));
        c.failedIdentifiersPath = m_dir.filePath(QStringLiteral("SkippedIdentifiers.plist"));
        c.clock = std::make_shared<platform::ManualClock>();
        c.performer = std::make_shared<LimitedTimePerformer>(nullptr);
        c.startChecker = false;
        m_manager = LimitedTimePerformerManager::make(std::move(c));
        LimitedTimePerformerController::Configuration cc;
        cc.manager = m_manager;
        cc.home = m_home;
        cc.mobileDataPerformer = std::make_shared<LimitedTimePerformer>(nullptr);
        // Echoes the identifiers with a fixed file system name, so report facts do not depend on
        // the machine running the test.
        cc.reportFacts = [](const QStringList &ids) {
            FreezeReportFacts facts;
            facts.frozenIdentifiers = ids;
            facts.fileSystem = QStringLiteral("Unknown");
            return facts;
        };
        // Both hooks run the task before returning, and the second ignores its delay, so no test
        // has to wait for the controller.
        cc.onMain = [](std::function<void()> task) { task(); };
        cc.afterOnMain = [](qint64, std::function<void()> task) { task(); };
        m_controller = LimitedTimePerformerController::make(std::move(cc));
    }
    void TearDown() override
    {
        // The composer is static and a test's lambda may refer to that test's locals, so it must
        // not survive into the next test.
        LimitedTimePerformerControllerObjcCover::setEmailComposer({});
        SystemRoot::reset();
    }

    // Members are destroyed in reverse order, so the controller and manager are gone before this
    // directory is deleted.
    QTemporaryDir m_dir;
    QString m_home;
    std::shared_ptr<LimitedTimePerformerManager> m_manager;
    std::shared_ptr<LimitedTimePerformerController> m_controller;
};

void drain()
{
    // Several passes are made because handling one event can post another, for example when a
    // closing sheet leads to further updates.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// The stuck-scan alert as the user sees it: the package's custom window in the application's style.
struct ShownAlert
{
    // Stays null, like `sheet`, when the alert is not the package's own; check it before calling
    // press().
    TQCustomAlertWindowImpl *window = nullptr;
    QWidget *sheet = nullptr;
    QString message;
    QString informative;
    QString checkboxTitle;
    /// Presses the button at `index` (0: the first added).
    void press(int index) const { (index == 0 ? window->firstButton : window->secondButton)->performClick(); }
};

// Reads the texts back from the labels of the custom window, not from the StuckScanAlert, so the
// tests compare what is displayed.
ShownAlert shownAlert(const StuckScanAlert &alert)
{
    ShownAlert shown;
    if (auto *own = dynamic_cast<TQAlert *>(alert.alert().get())) {
        // The static cast is unchecked and relies on the alert's window being a
        // TQCustomAlertWindowImpl.
        shown.window = static_cast<TQCustomAlertWindowImpl *>(&own->customAlertWindow());
        shown.sheet = own->window();
        shown.message = shown.window->messageTextLabel->attributedStringValue().string;
        shown.informative = shown.window->informativeTextLabel->attributedStringValue().string;
        shown.checkboxTitle = shown.window->suppressionButtonTitle().value_or(QString());
    }
    return shown;
}

// Adds the application's bundle path and alert style to the base fixture. A StuckScanAlert creates
// its package alert in its constructor, so the style has to be in place before a test makes one.
class StuckScanAlertTest : public GuardUiTest
{
protected:
    void SetUp() override
    {
        GuardUiTest::SetUp();
        // The application's images, and its alert style as its start-up installs it.
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BINARY_DIR "/Purgo.app"));
        AlertStyle::configureTQAlertStyle();
    }
    void TearDown() override
    {
        // Alerts and styles sit in a shared manager, so they are cleared here, before the base
        // fixture takes down the rest.
        TQAlertsManager::shared().alerts.clear();
        TQAlertsManager::shared().styles.reset();
        platform::Bundle::setMainBundlePath({});
        GuardUiTest::TearDown();
    }
};

// Runs the same alert twice, once for each button, and checks its texts, its checkbox and the
// answer it gives.
TEST_F(StuckScanAlertTest, ThePackagesStyledAlertIsASheetAnsweringByButtonOrderWithItsCheckbox)
{
    QMainWindow window;
    window.resize(600, 400);
    window.show();
    for (const int button : {0, 1}) {
        SCOPED_TRACE(button);
        StuckScanAlert alert;
        alert.setMessageText(QStringLiteral("Title"));
        alert.setInformativeText(QStringLiteral("Details"));
        alert.addButtonWithTitle(QStringLiteral("Continue"));
        alert.addButtonWithTitle(QStringLiteral("Wait more"));
        alert.setShowsSuppressionButton(true);
        // The box is checked before its title is set, so the later check also shows that a new
        // title leaves the state alone.
        alert.setSuppressionButtonChecked(true);
        alert.setSuppressionButtonTitle(QStringLiteral("Send report"));
        EXPECT_TRUE(alert.hasSuppressionButton());
        QList<int> responses;
        alert.beginSheetModalForWindow(&window, [&](int response) { responses.append(response); });
        drain();
        const ShownAlert shown = shownAlert(alert);
        ASSERT_NE(shown.window, nullptr) << "the package's custom window, not the platform alert";
        EXPECT_TRUE(shown.sheet->isVisible());
        EXPECT_EQ(shown.message, QStringLiteral("Title"));
        EXPECT_EQ(shown.informative, QStringLiteral("Details"));
        EXPECT_EQ(shown.checkboxTitle, QStringLiteral("Send report"));
        EXPECT_TRUE(alert.isSuppressionButtonChecked());
        // Changes the box while the sheet is open, which shows that the getter reads the live
        // widget.
        alert.setSuppressionButtonChecked(false);
        EXPECT_FALSE(alert.isSuppressionButtonChecked());

        shown.press(button);
        drain();
        // Button 0 must give 1000 and button 1 must give 1001. Comparing the whole list also
        // proves that the completion ran exactly once.
        EXPECT_EQ(responses, QList<int>{1000 + button});
        EXPECT_FALSE(shown.sheet->isVisible());
    }
}

// Ending the sheet from code must hide it without calling the completion, so the caller can tell
// it from a button press.
TEST_F(StuckScanAlertTest, EndingTheSheetClosesItWithoutAnAnswer)
{
    QMainWindow window;
    window.show();
    StuckScanAlert alert;
    alert.addButtonWithTitle(QStringLiteral("Continue"));
    int answers = 0;
    alert.beginSheetModalForWindow(&window, [&](int) { ++answers; });
    drain();
    // This pointer is used again after the sheet has ended, so the test relies on the sheet being
    // hidden, not deleted.
    QWidget *sheet = shownAlert(alert).sheet;
    ASSERT_TRUE(sheet && sheet->isVisible());
    alert.endSheetModal();
    drain();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(answers, 0);
    alert.endSheetModal(); // not shown: nothing happens
}

// Follows one frozen identifier through the controller: the alert appears, the second button is
// pressed, the report goes out and the next scan is safe.
TEST_F(StuckScanAlertTest, ControllerShowsTheApplicationsStyledAlertOnItsWindow)
{
    QMainWindow window;
    window.resize(700, 500);
    window.show();
    // The hooks are set by hand, as no cover is made here, and must be in place before
    // updateFrozenIdentifiers() brings up the alert.
    m_controller->alertFactory = &StuckScanAlert::make;
    m_controller->getWindowForAlert = [&] { return &window; };
    QStringList emails;
    m_controller->createEmail = [&](const QString &report) { emails.append(report); };
    m_controller->updateFrozenIdentifiers({QStringLiteral("read /x")});
    drain();
    // The cast succeeds only if the controller built its alert with the factory set above.
    auto alert = std::dynamic_pointer_cast<StuckScanAlert>(m_controller->frozenIdentifiersAlert());
    ASSERT_TRUE(alert);
    const ShownAlert shown = shownAlert(*alert);
    ASSERT_NE(shown.window, nullptr) << "the package's custom window, in the application's style";
    EXPECT_TRUE(shown.sheet->isVisible());
    EXPECT_EQ(shown.message, QStringLiteral("Information about some folders cannot be obtained"));
    EXPECT_EQ(shown.informative, QStringLiteral("You should restart Vornix Pro to skip such folders and complete the scan."));
    // The test never touched the box, so this is the state the controller gave it.
    EXPECT_TRUE(alert->isSuppressionButtonChecked());
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(shown.sheet->grab().toImage().save(folder + QStringLiteral("/stuck-scan-alert.png")));
    fprintf(stderr, "DEBUG first %d,%d %dx%d '%s' second %d,%d %dx%d sheet %dx%d\n", shown.window->firstButton->x(), shown.window->firstButton->y(), shown.window->firstButton->width(), shown.window->firstButton->height(), qPrintable(shown.window->firstButton->title()), shown.window->secondButton->x(), shown.window->secondButton->y(), shown.window->secondButton->width(), shown.window->secondButton->height(), shown.sheet->width(), shown.sheet->height());
    shown.press(1); // "Wait more", with the report wanted
    drain();
    // The box was still checked when the button was pressed, so exactly one report is expected.
    EXPECT_EQ(emails.size(), 1);
    // The manager's current-scan state is checked after a scan start, because the persistent mode
    // is taken up at that point.
    m_controller->onScanStarted();
    EXPECT_TRUE(m_manager->isCurrentlyScanSafe());
}

// Covers validation before and after set-up, switching by the item, the inert partner and a mode
// changed behind the menu's back.
TEST_F(GuardUiTest, SafeModeMenuItemFollowsAndSwitchesSafeMode)
{
    // The provider hands out the fixture's controller, so the shared one and its stored settings
    // stay out of the test.
    LimitedTimePerformerMenuController menuController([this] { return m_controller; });
    QAction item(QStringLiteral("x"));
    QAction partner(QStringLiteral("y"));
    EXPECT_FALSE(menuController.validateMenuItem(&item)) << "before set-up";
    EXPECT_FALSE(menuController.validateMenuItem(&partner));
    EXPECT_FALSE(menuController.validateMenuItem(nullptr));

    QMenu help;
    // The items go into the menu before set-up, which looks for the menus already holding them.
    help.addAction(&item);
    help.addAction(&partner);
    menuController.setUpWithMenuItem(&item, &partner);
    EXPECT_EQ(item.text(), QStringLiteral("Safe Mode"));
    EXPECT_EQ(item.property("keyEquivalentModifierMask").toInt(), int(Qt::AltModifier));

    EXPECT_TRUE(menuController.validateMenuItem(&item));
    EXPECT_FALSE(item.isChecked());
    item.trigger();
    EXPECT_TRUE(m_manager->isSafe());
    EXPECT_FALSE(m_manager->isCurrentlyScanSafe()) << "applies from the next scan start";
    // Puts the mark out of step with the mode: setChecked() does not emit triggered(), so safe
    // mode stays on and validation has to restore the mark.
    item.setChecked(false);
    EXPECT_TRUE(menuController.validateMenuItem(&item));
    EXPECT_TRUE(item.isChecked());

    partner.trigger();
    EXPECT_TRUE(m_manager->isSafe());
    EXPECT_FALSE(menuController.validateMenuItem(&partner));

    // A change made elsewhere shows the next time the menu opens.
    m_manager->setIsSafe(false);
    // Emitting the signal by hand runs the handlers that opening the menu would run: the item is
    // validated to true and enabled, the partner to false and disabled.
    emit help.aboutToShow();
    EXPECT_FALSE(item.isChecked());
    EXPECT_TRUE(item.isEnabled());
    EXPECT_FALSE(partner.isEnabled());
}

// Checks each callback the cover installs by calling it on the controller, as the watchdog would.
TEST_F(GuardUiTest, CoverConfiguresTheWatchdog)
{
    auto cover = LimitedTimePerformerControllerObjcCover::make(m_controller);
    cover->setSafeScan();
    // The mode is switched only when it is off; a plain toggle would turn it off again on this
    // second call.
    cover->setSafeScan(); // finds it on: stays on
    EXPECT_TRUE(m_controller->isSafe());
    cover->onScanStarted();
    EXPECT_TRUE(m_manager->isCurrentlyScanSafe());

    QMainWindow mainWindow;
    mainWindow.show();
    EXPECT_EQ(m_controller->getWindowForAlert(), &mainWindow) << "without a callback: the main window";
    QWidget other;
    cover->setWindowWithBlock([&] { return &other; });
    EXPECT_EQ(m_controller->getWindowForAlert(), &other);

    QStringList sent;
    // Installed after the cover was made, yet still used, because createEmail looks up the
    // composer at the time of the call.
    LimitedTimePerformerControllerObjcCover::setEmailComposer(
        [&](const QString &type, const QString &body) { sent << type << body; });
    m_controller->createEmail(QStringLiteral("report"));
    // Type and body go into one list, so this comparison checks their values, their order and that
    // there was a single call.
    EXPECT_EQ(sent, (QStringList{QStringLiteral("Freezes"), QStringLiteral("report")}));
    m_controller->relaunchBlock(); // does nothing
    EXPECT_TRUE(m_controller->alertFactory != nullptr);

    // The cover gone, the watchdog falls back to the main window.
    cover.reset();
    // No other owner keeps the cover alive, so the weak pointer no longer locks and `other` is not
    // returned, although its callback was never cleared.
    EXPECT_EQ(m_controller->getWindowForAlert(), &mainWindow);
}

} // namespace
