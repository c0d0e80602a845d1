// The alert test window: what its form puts into the alert, the layout type, a sheet on itself,
// and the sheet ending when the alert is answered.

#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/alert/AlertTestWindow.h"

#include "AlertTestSupport.h"

#include "toolkit/cocoa/Sheets.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtTest/QTest>

namespace purgo {
namespace {

// The style has to be set before a test calls showAlert, and is reset afterwards because the
// manager is shared by the whole process.
class AlertTestWindowTest : public testing::Test
{
protected:
    void SetUp() override { TQAlertsManager::shared().styles = test::plainAlertStyle(); }
    void TearDown() override { TQAlertsManager::shared().styles.reset(); }
};

TEST_F(AlertTestWindowTest, TheFormBecomesTheAlertsContent)
{
    struct Row
    {
        const char *name;
        bool first, second, third, link, checkbox, additionalSpace;
        QStringList buttons;
        TQCustomAlertWindowLayoutType layout;
    };
    // The first row leaves out the middle button, so the remaining titles must close up in order.
    // The second carries quotes, an ampersand and a tag, which must come through unaltered. The
    // last has no button chosen and expects the OK fallback.
    const Row rows[] = {
        {"first and third, grouped", true, false, true, false, false, false, {"Remove", "Later"},
         TQCustomAlertWindowLayoutType::buttonsGrouped},
        {"all three with link and checkbox, additional space", true, true, true, true, true, true,
         {"Remove", "Cancel \"x\" & <b>", "Later"}, TQCustomAlertWindowLayoutType::additionalSpace},
        {"none", false, false, false, false, false, false, {"OK"}, TQCustomAlertWindowLayoutType::buttonsGrouped},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AlertTestWindowController controller;
        controller.showWindow(nullptr);
        controller.titleTextField->setText(QStringLiteral("Remove leftovers?"));
        // Contains format placeholders on purpose: the label must show %@ and %1 literally, so the
        // text may not pass through a formatting step.
        controller.messageTextField->setText(QStringLiteral("12 files, 3.4 MB %@ %1"));
        controller.firstButtonTitleTextField->setText(QStringLiteral("Remove"));
        controller.secondButtonTitleTextField->setText(QStringLiteral("Cancel \"x\" & <b>"));
        controller.thirdButtonTitleTextField->setText(QStringLiteral("Later"));
        controller.linkTitleTextField->setText(QStringLiteral("Learn more"));
        controller.showFirstBtnCheckbox->setOn(row.first);
        controller.showSecondBtnCheckbox->setOn(row.second);
        controller.showThirdBtnCheckbox->setOn(row.third);
        controller.showLinkBtnCheckbox->setOn(row.link);
        controller.showCheckboxBtnCheckbox->setOn(row.checkbox);
        controller.shouldUseAdditionalSpaceCheckbox->setOn(row.additionalSpace);
        // Everything above only fills in the form; this call reads it and opens the alert as a
        // sheet on the test window.
        controller.showAlert();

        // Holding the core here keeps the alert window valid through the click at the end of the
        // loop body, whatever the controller does with its own pointer.
        const std::shared_ptr<AlertWindowCore> core = controller.alerWindowCore();
        ASSERT_TRUE(core);
        const auto &window = static_cast<TQCustomAlertWindowImpl &>(core->customAlertWindow());
        QStringList titles;
        for (const TQAlertButton &button : window.buttons())
            titles.append(button.title);
        EXPECT_EQ(titles, row.buttons);
        EXPECT_EQ(window.messageTextLabel->stringValue(), QStringLiteral("Remove leftovers?"));
        EXPECT_EQ(window.informativeTextLabel->stringValue(), QStringLiteral("12 files, 3.4 MB %@ %1"));
        EXPECT_EQ(window.currentLayout(), row.layout);
        // The link field is filled in every row, so an unticked box must suppress both title and
        // action; the text alone is not enough to show a link.
        EXPECT_EQ(core->linkButtonTitle(), row.link ? std::optional<QString>(QStringLiteral("Learn more")) : std::nullopt);
        EXPECT_EQ(bool(core->linkButtonAction()), row.link);
        EXPECT_EQ(core->showsSuppressionButton(), row.checkbox);
        EXPECT_EQ(tq_topSheet(controller.window()), core->window());
        // Saves pictures for viewing only; nothing is compared with them. One row suffices, the
        // one with every option switched on.
        if (row.additionalSpace) {
            const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
            QDir().mkpath(folder);
            controller.window()->grab().save(folder + QStringLiteral("/alert-test-window.png"));
            core->window()->grab().save(folder + QStringLiteral("/alert-test-window-alert.png"));
        }

        // Answering ends the sheet on the test window.
        window.firstButton->performClick();
        QCoreApplication::processEvents();
        // The sheet may leave the window after the click returns, so this polls for up to 2000 ms
        // instead of checking once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tq_topSheet(controller.window()) == nullptr; }, 2000));
    }
}

TEST_F(AlertTestWindowTest, UnconnectedCheckboxesCountAsOffAndANewAlertReplacesTheLast)
{
    AlertTestWindowController controller;
    controller.showWindow(nullptr);
    controller.showFirstBtnCheckbox->setOn(true);
    // The box was ticked before being deleted, yet it must count as off: only the second button
    // remains, with its default title "Cancel". Deleting the additional-space box likewise leads
    // to buttonsGrouped.
    delete controller.showFirstBtnCheckbox.data();
    delete controller.shouldUseAdditionalSpaceCheckbox.data();
    controller.showSecondBtnCheckbox->setOn(true);
    controller.showAlert();
    // This pointer keeps the first core alive, so the second cannot reuse its address and the
    // final comparison really tells two objects apart.
    const std::shared_ptr<AlertWindowCore> first = controller.alerWindowCore();
    const auto &window = static_cast<TQCustomAlertWindowImpl &>(first->customAlertWindow());
    ASSERT_EQ(window.buttons().size(), 1);
    EXPECT_EQ(window.buttons().first().title, QStringLiteral("Cancel"));
    EXPECT_EQ(window.currentLayout(), TQCustomAlertWindowLayoutType::buttonsGrouped);
    // Called while the first alert is still unanswered; a new core must take its place.
    controller.showAlert();
    EXPECT_NE(controller.alerWindowCore(), first);
}

} // namespace
} // namespace purgo
