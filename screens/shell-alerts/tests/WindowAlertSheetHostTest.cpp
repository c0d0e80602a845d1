// The task layer's sheet alerts shown for real: texts as data, the Escape button of the
// request, the do-not-show-again box, and the answer without a window.
#include "screens/shell-alerts/WindowAlertSheetHost.h"

#include "toolkit/cocoa/SystemAlert.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>

namespace purgo {
namespace {

// Lets the main queue run what closing the sheet may have posted to it.
void spinSheetHost()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Follows one request through the host to a visible alert and back to its answer, then sends the
// same request to a host without a window.
TEST(WindowAlertSheetHostTest, TaskAlertsShowAsSystemAlertsOnTheWindow)
{
    QWidget parent;
    parent.resize(600, 400);
    parent.show();
    WindowAlertSheetHost host(&parent);
    SheetAlert request;
    request.messageText = QStringLiteral("Quit \"Notes\"?");
    // Signs that a format string or a shell would act on must arrive unchanged.
    request.informativeText = QStringLiteral("100% of $HOME `id`");
    request.buttons = {QStringLiteral("Continue"), QStringLiteral("Stop")};
    request.suppressionTitle = QStringLiteral("Do not ask again");
    // Index 1 is Stop, so pressing Escape has to answer 1.
    request.escapeButton = 1;
    std::optional<std::pair<int, bool>> answer;
    host.showSheetAlert(request, [&](int button, bool suppressed) { answer = {button, suppressed}; });
    SystemAlert *alert = nullptr;
    // The sheet may appear a little later, so the loop looks up to 200 times with 10 ms between,
    // about two seconds in all.
    for (int i = 0; i < 200 && !alert; ++i) {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<SystemAlert *>(widget); candidate && candidate->isVisible())
                alert = candidate;
        }
        if (!alert)
            QTest::qWait(10);
    }
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(), request.informativeText);
    EXPECT_EQ(alert->suppressionButton()->text(), QStringLiteral("Do not ask again"));
    alert->suppressionButton()->setChecked(true);
    QTest::keyClick(alert, Qt::Key_Escape);
    spinSheetHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 3000));
    EXPECT_EQ(answer->first, 1);
    EXPECT_TRUE(answer->second);

    WindowAlertSheetHost orphan(nullptr);
    std::optional<int> orphanAnswer;
    orphan.showSheetAlert(request, [&](int button, bool) { orphanAnswer = button; });
    // No event loop runs in between: the answer has to come before showSheetAlert returns.
    EXPECT_EQ(orphanAnswer, -1);
}

} // namespace
} // namespace purgo
