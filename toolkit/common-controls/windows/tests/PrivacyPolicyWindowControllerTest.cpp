// The privacy-policy window in its other form: the configurator's look, the decisions and the
// identifiers.

#include "toolkit/common-controls/windows/PrivacyPolicyWindowController.h"

#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QGraphicsOpacityEffect>

namespace purgo {
namespace {

// Feeds a filled configurator to a TQPrivacyPolicyWindowController, checks that its values reach
// the views, then shows the window and presses its buttons. The recorder below acts as the
// delegate and appends the accepted flag of a decision, so one list comparison covers both values
// and sequence. The order of steps matters: the separator count is read after the window has been
// exposed, and the delegate is set after a first press that must leave no record.
class RecordingDecisions final : public PrivacyPolicyWindowControllerDelegate
{
public:
    void privacyPolicyWindowUserDidDecisionTo(bool accepted, PrivacyPolicyWindowController &) override
    {
        decisions.append(accepted);
    }
    QList<bool> decisions;
};

TEST(PrivacyPolicyWindowControllerTest, TheOtherFormAppliesItsConfiguratorAndDecides)
{
    TQPrivacyPolicyWindowController controller;
    TQPrivacyPolicyWindowController::Configurator c;
    c.defaultAppName = QStringLiteral("Purgo");
    c.titleLabelStyle = std::make_shared<test::RecordingTextStyle>(18);
    c.buttonsTitleTextViewContainerTextStyle = std::make_shared<test::RecordingTextStyle>(13);
    c.centralBakgroundViewColor = QColor(0xFA, 0xFA, 0xFC);
    c.bottomBakgroundViewColor = QColor(0xEE, 0xEE, 0xF2);
    c.separatorColor = DynamicColor(QColor(0xD0, 0xD0, 0xD0));
    c.bgImage = test::solidImage(40, QColor(0xE0, 0xEA, 0xF6));
    c.windowCornerRadius = 12;
    // Created without a parent; setConfigurator puts it into backgroundContainerView, as checked
    // below, and from then on Qt deletes it together with that parent.
    auto *background = new ColoredView;
    background->setBackgroundColor(QColor(Qt::white));
    c.backgroundView = background;
    c.mainBorderColor = DynamicColor(QColor(0xB0, 0xB0, 0xB0));
    c.mainBorderWidth = 1;
    c.acceptButtonImageSet = {test::solidImage(12, QColor(0x2A, 0x6C, 0xE0)), {}, {}};
    c.descriptionTopDistance = 30;
    // Counts calls of the custom separator body. The check waits until the window has been shown,
    // because the body runs as part of painting.
    int separatorDraws = 0;
    c.separatorDrawBody = [&](QPainter &painter, const QRectF &bounds) {
        ++separatorDraws;
        painter.fillRect(bounds, QColor(0xD0, 0xD0, 0xD0));
    };
    c.bottomBarOpacity = 0.8;
    controller.setConfigurator(c);

    EXPECT_EQ(controller.titleLabel->stringValue(), QStringLiteral("Purgo"));
    EXPECT_EQ(controller.descriptionTopConstraint.constant, 30.0);
    EXPECT_EQ(controller.backgroundView(), background);
    EXPECT_EQ(background->parentWidget(), controller.backgroundContainerView.data());
    // The single windowCornerRadius of 12 has to arrive at two views, the border and the bottom
    // bar.
    EXPECT_EQ(controller.borderView->cornerRadius(), 12.0);
    EXPECT_EQ(controller.borderView->borderWidth(), 1.0);
    EXPECT_EQ(controller.bottomBarColoredView->cornerRadius(), 12.0);
    // The cast gives null when the bar has no effect or one of another kind, so the assertion must
    // come before the opacity is read.
    auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(controller.bottomBarColoredView->graphicsEffect());
    ASSERT_NE(opacity, nullptr);
    EXPECT_DOUBLE_EQ(opacity->opacity(), 0.8);
    EXPECT_EQ(controller.window()->objectName(), QStringLiteral("LegalWindow"));
    EXPECT_EQ(controller.acceptButton->objectName(), QStringLiteral("LegalWindow.AcceptButton"));
    EXPECT_TRUE(controller.buttonsTitleTextViewContainer->text().string.startsWith(
        QStringLiteral("By accepting this message, you agree to our\n")));

    controller.showWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    test::spin(20);
    test::grabToArtefacts(controller.window(), QStringLiteral("privacy-policy-window-other-form"));
    EXPECT_GT(separatorDraws, 0);

    const auto decisions = std::make_shared<RecordingDecisions>();
    controller.quitButton->performClick(); // no delegate yet: nothing
    controller.setDelegate(decisions);
    controller.acceptButton->performClick();
    controller.quitButton->performClick();
    // Had the first press of Quit been recorded, the list would begin with false and hold three
    // entries.
    EXPECT_EQ(decisions->decisions, (QList<bool>{true, false}));
    EXPECT_TRUE(controller.window()->isVisible()); // the host closes it
}

} // namespace
} // namespace purgo
