#include "toolkit/guard-ui/LimitedTimePerformerControllerObjcCover.h"
#include "toolkit/guard-ui/LimitedTimePerformerMenuController.h"
#include "toolkit/guard-ui/StuckScanAlert.h"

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

class GuardUiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
        cc.reportFacts = [](const QStringList &ids) {
            FreezeReportFacts facts;
            facts.frozenIdentifiers = ids;
            facts.fileSystem = QStringLiteral("Unknown");
            return facts;
        };
        cc.onMain = [](std::function<void()> task) { task(); };
        cc.afterOnMain = [](qint64, std::function<void()> task) { task(); };
        m_controller = LimitedTimePerformerController::make(std::move(cc));
    }
    void TearDown() override
    {
        LimitedTimePerformerControllerObjcCover::setEmailComposer({});
        SystemRoot::reset();
    }

    QTemporaryDir m_dir;
    QString m_home;
    std::shared_ptr<LimitedTimePerformerManager> m_manager;
    std::shared_ptr<LimitedTimePerformerController> m_controller;
};

TEST_F(GuardUiTest, AlertIsAWindowModalBoxAnsweringByButtonOrder)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    const struct
    {
        const char *name;
        int button; // -1: Escape
        int expected;
    } cases[] = {{"first", 0, 1000}, {"second", 1, 1001}, {"escape", -1, 1001}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StuckScanAlert alert;
        alert.setMessageText(QStringLiteral("Title"));
        alert.setInformativeText(QStringLiteral("Details"));
        alert.addButtonWithTitle(QStringLiteral("Continue"));
        alert.addButtonWithTitle(QStringLiteral("Wait more"));
        alert.setShowsSuppressionButton(true);
        alert.setSuppressionButtonChecked(true);
        alert.setSuppressionButtonTitle(QStringLiteral("Send report"));
        QList<int> responses;
        alert.beginSheetModalForWindow(&window, [&](int response) { responses.append(response); });
        QMessageBox *box = alert.messageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(box->text(), QStringLiteral("Title"));
        ASSERT_NE(box->checkBox(), nullptr);
        EXPECT_EQ(box->checkBox()->text(), QStringLiteral("Send report"));
        EXPECT_TRUE(alert.isSuppressionButtonChecked());
        box->checkBox()->setChecked(false);
        EXPECT_FALSE(alert.isSuppressionButtonChecked());

        if (c.button >= 0) {
            QAbstractButton *button = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == (c.button == 0 ? QStringLiteral("Continue") : QStringLiteral("Wait more")))
                    button = b;
            }
            ASSERT_NE(button, nullptr);
            button->click();
        } else {
            QTest::keyClick(box, Qt::Key_Escape);
        }
        EXPECT_EQ(responses, QList<int>{c.expected});
        EXPECT_FALSE(box->isVisible());
    }
}

TEST_F(GuardUiTest, EndingTheSheetClosesItWithoutAnAnswer)
{
    QWidget window;
    window.show();
    StuckScanAlert alert;
    alert.addButtonWithTitle(QStringLiteral("Continue"));
    int answers = 0;
    alert.beginSheetModalForWindow(&window, [&](int) { ++answers; });
    ASSERT_TRUE(alert.messageBox()->isVisible());
    alert.endSheetModal();
    EXPECT_FALSE(alert.messageBox()->isVisible());
    EXPECT_EQ(answers, 0);
    alert.endSheetModal(); // not shown: nothing happens
}

TEST_F(GuardUiTest, ControllerShowsTheRealAlertOnItsWindow)
{
    QMainWindow window;
    window.show();
    m_controller->alertFactory = &StuckScanAlert::make;
    m_controller->getWindowForAlert = [&] { return &window; };
    QStringList emails;
    m_controller->createEmail = [&](const QString &report) { emails.append(report); };
    m_controller->updateFrozenIdentifiers({QStringLiteral("read /x")});
    auto alert = std::dynamic_pointer_cast<StuckScanAlert>(m_controller->frozenIdentifiersAlert());
    ASSERT_TRUE(alert && alert->messageBox());
    EXPECT_TRUE(alert->messageBox()->isVisible());
    EXPECT_EQ(alert->messageBox()->informativeText(),
              QStringLiteral("You should restart Vornix Pro to skip such folders and complete the scan."));
    EXPECT_TRUE(alert->messageBox()->checkBox()->isChecked());
    for (QAbstractButton *b : alert->messageBox()->buttons()) {
        if (b->text() == QStringLiteral("Wait more"))
            b->click();
    }
    EXPECT_EQ(emails.size(), 1);
    m_controller->onScanStarted();
    EXPECT_TRUE(m_manager->isCurrentlyScanSafe());
}

TEST_F(GuardUiTest, SafeModeMenuItemFollowsAndSwitchesSafeMode)
{
    LimitedTimePerformerMenuController menuController([this] { return m_controller; });
    QAction item(QStringLiteral("x"));
    QAction partner(QStringLiteral("y"));
    EXPECT_FALSE(menuController.validateMenuItem(&item)) << "before set-up";
    EXPECT_FALSE(menuController.validateMenuItem(&partner));
    EXPECT_FALSE(menuController.validateMenuItem(nullptr));

    QMenu help;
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
    item.setChecked(false);
    EXPECT_TRUE(menuController.validateMenuItem(&item));
    EXPECT_TRUE(item.isChecked());

    partner.trigger();
    EXPECT_TRUE(m_manager->isSafe());
    EXPECT_FALSE(menuController.validateMenuItem(&partner));

    // A change made elsewhere shows the next time the menu opens.
    m_manager->setIsSafe(false);
    emit help.aboutToShow();
    EXPECT_FALSE(item.isChecked());
    EXPECT_TRUE(item.isEnabled());
    EXPECT_FALSE(partner.isEnabled());
}

TEST_F(GuardUiTest, CoverConfiguresTheWatchdog)
{
    auto cover = LimitedTimePerformerControllerObjcCover::make(m_controller);
    cover->setSafeScan();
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
    LimitedTimePerformerControllerObjcCover::setEmailComposer(
        [&](const QString &type, const QString &body) { sent << type << body; });
    m_controller->createEmail(QStringLiteral("report"));
    EXPECT_EQ(sent, (QStringList{QStringLiteral("Freezes"), QStringLiteral("report")}));
    m_controller->relaunchBlock(); // does nothing
    EXPECT_TRUE(m_controller->alertFactory != nullptr);

    // The cover gone, the watchdog falls back to the main window.
    cover.reset();
    EXPECT_EQ(m_controller->getWindowForAlert(), &mainWindow);
}

} // namespace
