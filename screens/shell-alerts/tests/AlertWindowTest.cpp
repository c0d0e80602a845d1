// The custom alert and its controller: which blocks each control runs, the Return rule, the
// short window without a check box, the fixed width, and how the controller keeps and lets go
// of the alerts it shows.
#include "screens/shell-alerts/AlertWindow.h"
#include "screens/shell-alerts/AlertsController.h"

#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/WindowRelations.h"
#include "platform/NotificationCenter.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace purgo {
namespace {

// Data source whose window the tests set by hand; null plays the case of a program that has no
// window to show alerts on.
class OwnerWindow final : public AlertsControllerDataSource
{
public:
    QWidget *window = nullptr;
    QWidget *alertsWindowOwner() override { return window; }
};

// Work on the main queue can post more work, so a few passes are made instead of one. The checks
// on membership after a button press depend on it.
void spin()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Gives each test a controller whose data source answers with m_parent. Members are destroyed in
// reverse order, so the controller goes before the parent window its alerts were shown on.
class AlertWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent.resize(700, 500);
        m_owner = std::make_shared<OwnerWindow>();
        m_owner->window = &m_parent;
        m_controller = AlertsController::make();
        m_controller->setDataSource(m_owner);
    }
    void TearDown() override
    {
        // Ends the sheets a test left open, then spins so that deferred removals happen while the
        // controller still exists.
        for (const auto &alert : m_controller->alerts())
            tq_endSheet(alert->window());
        spin();
    }

    QWidget m_parent;
    std::shared_ptr<OwnerWindow> m_owner;
    std::shared_ptr<AlertsController> m_controller;
};

// Records the names of the blocks in the order they ran. The blocks capture this, so the object
// must stay in place and live as long as a control can still be pressed.
struct Calls
{
    QStringList log;
    void attach(AlertWindow &alert, bool withCheckboxAction, bool withDecision)
    {
        alert.setFirstButtonAction([this] { log << QStringLiteral("first"); });
        alert.setSecondButtonAction([this] { log << QStringLiteral("second"); });
        alert.setEscAction([this] { log << QStringLiteral("esc"); });
        alert.setInfoButtonAction([this] { log << QStringLiteral("info"); });
        // The two check-box blocks are attached separately because the alert treats them
        // differently: only the second kind is told which way the user decided.
        if (withCheckboxAction)
            alert.setCheckboxAction([this] { log << QStringLiteral("checkbox"); });
        if (withDecision)
            alert.setCheckboxActionWithUserDesision([this](bool yes) { log << (yes ? QStringLiteral("decision:yes") : QStringLiteral("decision:no")); });
    }
};

// The rows prove this rule: a ticked box runs the decision block if one is set, with yes for the
// first button and no for the second button and Escape. Without a decision block the plain block
// runs for the first button but not for the second. The box's block runs before the button's own,
// and an unticked box runs neither.
TEST_F(AlertWindowTest, BlocksRunByControlAndCheckBox)
{
    struct Row
    {
        const char *name;
        bool checkboxAction;
        bool decision;
        bool ticked;
        // Points to the method behind a control, so that one loop can press a different control in
        // each row.
        void (AlertWindow::*control)();
        QStringList expected;
    };
    const QList<Row> rows = {
        {"first, both blocks, ticked", true, true, true, &AlertWindow::okButtonPressed, {"decision:yes", "first"}},
        {"first, plain block, ticked", true, false, true, &AlertWindow::okButtonPressed, {"checkbox", "first"}},
        {"first, ticked off", true, true, false, &AlertWindow::okButtonPressed, {"first"}},
        {"second, both blocks, ticked", true, true, true, &AlertWindow::cancelButtonPressed, {"decision:no", "second"}},
        {"second, plain block only, ticked", true, false, true, &AlertWindow::cancelButtonPressed, {"second"}},
        {"second, ticked off", true, true, false, &AlertWindow::cancelButtonPressed, {"second"}},
        {"escape, both blocks, ticked", true, true, true, &AlertWindow::escPressed, {"decision:no", "esc"}},
        {"escape, ticked off", false, true, false, &AlertWindow::escPressed, {"esc"}},
        {"read more keeps the alert and ignores the box", true, true, true, &AlertWindow::infoButtonPressed, {"info"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto alert = m_controller->alert(QStringLiteral("Title"), QStringLiteral("Text"), std::nullopt,
                                               QStringLiteral("Cancel"), 2);
        Calls calls;
        calls.attach(*alert, row.checkboxAction, row.decision);
        ASSERT_TRUE(m_controller->show(alert));
        // The box is set after show, because showing loads the window that holds it.
        alert->checkboxButton()->setChecked(row.ticked);
        (alert.get()->*row.control)();
        EXPECT_EQ(calls.log, row.expected);
        // Read More is the one control here that leaves the alert up, so its row hides the alert
        // itself and the next row starts with nothing shown.
        const bool staysOpen = row.control == &AlertWindow::infoButtonPressed;
        spin();
        EXPECT_EQ(m_controller->contains(alert), staysOpen);
        if (staysOpen)
            m_controller->hide(alert);
        spin();
    }
}

// Compares two ways of making an alert: the controller's own method gives one whose first button
// answers Return, alertWithController gives one that ignores Return but still answers Escape.
TEST_F(AlertWindowTest, ReturnPressesTheFirstButtonOnlyForTheDefaultKind)
{
    const auto made = m_controller->alert(2);
    EXPECT_TRUE(made->closeByPressingEnter()) << "the controller makes every alert the default kind";
    Calls calls;
    calls.attach(*made, false, false);
    ASSERT_TRUE(m_controller->show(made));
    ASSERT_TRUE(made->okButton()->isDefault());
    QTest::keyClick(made->window(), Qt::Key_Return);
    EXPECT_EQ(calls.log, QStringList{QStringLiteral("first")});

    const auto plain = AlertWindow::alertWithController(m_controller, 2);
    EXPECT_FALSE(plain->closeByPressingEnter());
    Calls plainCalls;
    plainCalls.attach(*plain, false, false);
    ASSERT_TRUE(m_controller->show(plain));
    EXPECT_FALSE(plain->okButton()->isDefault());
    QTest::keyClick(plain->window(), Qt::Key_Return);
    // 36 is the macOS virtual key code of Return, so the alert's own key handler is tried as well
    // as the Qt event.
    plain->keyDown(36);
    EXPECT_TRUE(plainCalls.log.isEmpty());
    // The letter is sent before Escape, and the log must then hold esc alone, which shows that
    // neither Return nor the letter ran a block.
    QTest::keyClick(plain->window(), Qt::Key_A);
    QTest::keyClick(plain->window(), Qt::Key_Escape);
    EXPECT_EQ(plainCalls.log, QStringList{QStringLiteral("esc")});
}

TEST_F(AlertWindowTest, LoadedWindowShowsItsTextsAndLayouts)
{
    struct Row { qint32 layout; const char *nib; };
    // Layouts 1 and 2 have names of their own; 0 and the unknown 7 both fall back to the default
    // one.
    const Row rows[] = {{1, "AlertWindowLayout1"}, {2, "AlertWindowLayout2"}, {0, "AlertWindowDefaultLayout"}, {7, "AlertWindowDefaultLayout"}};
    for (const Row &row : rows)
        EXPECT_EQ(AlertWindow::alertNibNameForLayout(row.layout), QString::fromLatin1(row.nib));

    // Neither a second title nor a check-box block: one button, no box, 155 points high.
    const auto bare = m_controller->alert(QStringLiteral("Cannot uninstall the application"),
                                          QStringLiteral("\"Notes\" cannot be modified or deleted because it is required by macOS."),
                                          std::nullopt, std::nullopt, 2);
    // Making an alert does not load its window; show does, so the views are looked at only after
    // it.
    EXPECT_FALSE(bare->isWindowLoaded());
    ASSERT_TRUE(m_controller->show(bare));
    EXPECT_EQ(bare->okButton()->text(), QStringLiteral("OK"));
    EXPECT_FALSE(bare->cancelButton()->isVisibleTo(bare->window()));
    EXPECT_FALSE(bare->checkboxButton()->isVisibleTo(bare->window()));
    EXPECT_FALSE(bare->readMoreButton()->isVisibleTo(bare->window()));
    // With no box the buttons move to the box's horizontal position, which makes the two positions
    // equal.
    EXPECT_TRUE(bare->collapseCheckboxConstraintActive());
    EXPECT_EQ(bare->buttonsPosX(), bare->checkboxPosX());
    EXPECT_EQ(bare->window()->height(), AlertWindow::heightWithoutCheckbox);

    // The fixed width keeps the height and the window keeps its size.
    bare->setWidth(550);
    EXPECT_EQ(bare->window()->size(), QSize(550, AlertWindow::heightWithoutCheckbox));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(bare->window()->minimumSize(), bare->window()->maximumSize());

    const QString dir = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(dir);
    for (const qint32 layout : {1, 2, 0}) {
        SCOPED_TRACE(layout);
        const auto full = m_controller->alert(QStringLiteral("Grant access to control Finder in System Settings"),
                                              QStringLiteral("Cannot show the file in Finder because you did not allow the application to control Finder."),
                                              QStringLiteral("Open System Settings"), QStringLiteral("Cancel"), layout);
        full->setInfoButtonTitle(QStringLiteral("Read More"));
        // An empty block is enough: the box appears because a block is set, whatever the block
        // does.
        full->setCheckboxAction([] {});
        ASSERT_TRUE(m_controller->show(full));
        EXPECT_TRUE(full->cancelButton()->isVisibleTo(full->window()));
        EXPECT_TRUE(full->checkboxButton()->isVisibleTo(full->window()));
        EXPECT_EQ(full->readMoreButton()->text(), QStringLiteral("Read More"));
        EXPECT_FALSE(full->collapseCheckboxConstraintActive());
        EXPECT_GT(full->window()->height(), AlertWindow::heightWithoutCheckbox);
        EXPECT_TRUE(full->window()->grab().save(dir + QStringLiteral("/alert-window-%1.png").arg(AlertWindow::alertNibNameForLayout(layout))));
        full->escPressed();
        spin();
    }
}

// An alert leaves the list a turn of the loop after its button ran, so a handler can still find
// its own alert in the controller. Membership is checked at three moments: inside the handler,
// right after the press, and after spinning.
TEST_F(AlertWindowTest, ControllerKeepsShownAlertsUntilTheMainQueueRuns)
{
    const auto alert = m_controller->alert(2);
    ASSERT_TRUE(m_controller->show(alert));
    ASSERT_TRUE(m_controller->show(alert));
    EXPECT_EQ(m_controller->alerts().size(), 1) << "shown twice, kept once";
    std::weak_ptr<AlertWindow> weak = alert;
    bool memberDuringHandler = false;
    alert->setFirstButtonAction([&] { memberDuringHandler = m_controller->contains(weak.lock()); });
    alert->okButtonPressed();
    EXPECT_TRUE(memberDuringHandler);
    EXPECT_TRUE(m_controller->contains(alert)) << "still a member until the main queue runs";
    spin();
    EXPECT_FALSE(m_controller->contains(alert));
}

// Each half takes away one condition: first the window is null while the source exists, then the
// source is gone while the window is back. A refused show must leave the list empty.
TEST_F(AlertWindowTest, ShowNeedsADataSourceWithAWindow)
{
    const auto alert = m_controller->alert(2);
    m_owner->window = nullptr;
    EXPECT_FALSE(m_controller->show(alert));
    EXPECT_TRUE(m_controller->alerts().isEmpty());
    m_controller->setDataSource(std::weak_ptr<AlertsControllerDataSource>());
    m_owner->window = &m_parent;
    EXPECT_FALSE(m_controller->show(alert));
    EXPECT_TRUE(m_controller->alerts().isEmpty());
}

TEST_F(AlertWindowTest, HidingAnUnshownAlertAsksItsWindowToCloseAndKeepsNothing)
{
    const auto alert = m_controller->alert(2);
    // Counts the close requests for this alert's window. The observer is bound to that window's
    // sheet object, and the token is held until the count has been read.
    int posted = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        tq_shouldBeClosedNotification, sheetNotificationObject(alert->window()), [&](const platform::Notification &) { ++posted; });
    m_controller->hide(alert);
    spin();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(m_controller->alerts().isEmpty());
}

} // namespace
} // namespace purgo
