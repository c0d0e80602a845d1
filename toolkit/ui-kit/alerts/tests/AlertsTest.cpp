// The coloured system alerts, the two recurring questions with their do-not-show-again boxes,
// the key-capable alert window and the application's alert style.
#include "toolkit/ui-kit/alerts/AlertStyle.h"
#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "toolkit/ui-kit/alerts/CustomAlertWindow.h"
#include "toolkit/ui-kit/alerts/StandardAlertBuilder.h"

#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/VisualEffectView.h"
#include "toolkit/common-controls/alert/Alert.h"
#include "foundation/preferences/AlertPreferences.h"
#include "foundation/promotion-core/tests/DefaultsFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace purgo {
namespace {

// Runs several rounds because handling one batch of events can post more. It does not wait for
// time to pass, so anything driven by a timer needs `qWait` or `qWaitFor` instead.
void spin(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

// `mkpath` also succeeds when the directory already exists, so every caller can go through here
// without checking.
QString artefact(const QString &name)
{
    const QString dir = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

/// Waits until `alert` is shown as a sheet, then presses its button `index` (ticking the box first).
bool answer(const SystemAlertPtr &alert, qsizetype index, bool tick)
{
    // Polls for at most 200 × 10 ms, about 2 seconds. `qWait` keeps the event loop running,
    // without which a sheet that opens through events would not appear.
    for (int i = 0; i < 200 && !alert->isVisible(); ++i)
        QTest::qWait(10);
    // Reports failure by return value, so the caller's `ASSERT_TRUE` stops the test itself and
    // shows its current row name.
    if (!alert->isVisible())
        return false;
    // The box has to be set before the click, because the sheet's handler reads it once the click
    // has ended the sheet.
    alert->suppressionButton()->setChecked(tick);
    alert->buttons().at(index)->click();
    // Gives queued follow-ups a chance to run. The handler may still come later, so callers also
    // wait for the result they expect.
    spin();
    return true;
}

// Every test starts and ends with both alert preferences unset, so a box ticked in one test cannot
// silence the alert in the next. The fixture also owns the window that hosts the sheets.
class AlertsTest : public test::DefaultsFixture
{
protected:
    void SetUp() override
    {
        test::DefaultsFixture::SetUp();
        // Removes the values rather than setting them: the tests below count on the defaults,
        // under which the question is asked and the notice is shown.
        AlertPreferences::showRescanAlert()->removeValue();
        AlertPreferences::dontShowAlertForChangeDefaultApplication()->removeValue();
        m_window.resize(640, 420);
        m_window.show();
    }
    void TearDown() override
    {
        AlertPreferences::showRescanAlert()->removeValue();
        AlertPreferences::dontShowAlertForChangeDefaultApplication()->removeValue();
        m_window.close();
        // Handles events left over from closing the window before the base fixture is taken down.
        spin();
        test::DefaultsFixture::TearDown();
    }

    QWidget m_window;
};

// Checks the response codes by button position: 1 for the default button, 0 for the alternate and
// -1 for the other one. The second part checks at which moment the preparation hook runs.
TEST_F(AlertsTest, ColoredAlertsAnswerTheLegacyCodes)
{
    // `responses` does double duty: its length is the expected number of buttons, and entry i is
    // the expected code of button i.
    struct Row { const char *name; std::optional<QString> alternate; std::optional<QString> other; QList<ModalResponse> responses; };
    const QList<Row> rows = {
        {"one button", std::nullopt, std::nullopt, {1}},
        {"two buttons", QStringLiteral("Cancel"), std::nullopt, {1, 0}},
        {"three buttons", QStringLiteral("Cancel"), QStringLiteral("Later"), {1, 0, -1}},
        {"three-button form without other", QStringLiteral("Cancel"), std::nullopt, {1, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The default title is left out in every row to exercise the fallback to OK. The
        // informative text holds `%` sequences that would be altered if it were ever used as a
        // format string.
        const SystemAlertPtr alert = ColoredAlert::ColoredAlertWithMessageText(QStringLiteral("Title"), std::nullopt, row.alternate,
                                                                               row.other, QStringLiteral("100% %@ %d done"));
        // An assertion rather than an expectation, because the loop below indexes the buttons by
        // the length of `responses`.
        ASSERT_EQ(alert->buttons().size(), row.responses.size());
        EXPECT_EQ(alert->buttons().front()->text(), QStringLiteral("OK")) << "a missing default title gives OK";
        for (qsizetype i = 0; i < row.responses.size(); ++i)
            EXPECT_EQ(alert->responseOfButton(i), row.responses[i]);
        EXPECT_EQ(alert->informativeText(), QStringLiteral("100% %@ %d done")) << "shown exactly as given";
        EXPECT_TRUE(alert->isContentLayerBacked());
        EXPECT_EQ(alert->appearanceName(), std::nullopt) << "never forced dark in this system";
        // The alert is never shown here, so it gets its size by hand before the picture is taken.
        alert->resize(alert->sizeHint());
        EXPECT_TRUE(alert->grab().save(artefact(QStringLiteral("colored-alert-%1-buttons.png").arg(row.responses.size()))));
    }

    // The hook records what it sees while the alert is being built: content already layer-backed,
    // but no appearance set yet. Two entries in this order also prove that it ran exactly once.
    QStringList order;
    const SystemAlertPtr prepared = ColoredAlert::ColoredAlertWithMessageText(
        QStringLiteral("T"), QStringLiteral("Go"), std::nullopt, std::nullopt, QStringLiteral("I"), [&](SystemAlert &alert) {
            order << (alert.isContentLayerBacked() ? QStringLiteral("layer first") : QStringLiteral("no layer"));
            order << (alert.appearanceName() ? QStringLiteral("hooked") : QStringLiteral("before hook"));
        });
    EXPECT_EQ(order, (QStringList{QStringLiteral("layer first"), QStringLiteral("before hook")}));
    // The feature value 2 is passed directly, which gives the forced dark appearance that the rows
    // above must not have.
    ColoredAlert::changeAlertColorsIfNeeeded(*prepared, 2);
    EXPECT_EQ(prepared->appearanceName(), SystemAlert::darkAquaAppearanceName) << "only the dark feature value forces it";
}

// Key presses go to the alert itself, and the codes are collected from `QDialog::finished`. Return
// must choose the first button (1000) and Escape the one titled Cancel (1001).
TEST_F(AlertsTest, ReturnAndEscapePressTheirButtons)
{
    const SystemAlertPtr alert = SystemAlert::make();
    alert->addButtonWithTitle(QStringLiteral("Rescan"));
    alert->addButtonWithTitle(QStringLiteral("Cancel"));
    QList<int> results;
    QObject::connect(alert.get(), &QDialog::finished, [&](int r) { results << r; });
    alert->show();
    QTest::keyClick(alert.get(), Qt::Key_Return);
    // The first key press closed the alert, so it is shown again; the same object must be able to
    // answer twice.
    alert->show();
    QTest::keyClick(alert.get(), Qt::Key_Escape);
    EXPECT_EQ(results, (QList<int>{1000, 1001}));
    // Without a Cancel button Escape still answers: as the only button, or the second (the way
    // out, "Later"); never an alert left standing.
    const SystemAlertPtr noCancel = SystemAlert::make();
    noCancel->addButtonWithTitle(QStringLiteral("OK"));
    QList<int> alone;
    QObject::connect(noCancel.get(), &QDialog::finished, [&](int r) { alone << r; });
    noCancel->show();
    QTest::keyClick(noCancel.get(), Qt::Key_Escape);
    EXPECT_FALSE(noCancel->isVisible()) << "Escape leaves an alert of one button standing";
    // The code is that of the first button: Escape counts as pressing OK when there is nothing
    // else to press.
    EXPECT_EQ(alone, QList<int>{1000});
}

// Crosses both buttons with both box states. The answer must depend on the button alone and the
// stored preference on the box alone: "OK, box on" reports false and still switches the question
// off.
TEST_F(AlertsTest, RescanQuestionMatrix)
{
    struct Row { const char *name; qsizetype button; bool tick; bool reported; bool stillAsked; };
    const Row rows[] = {
        {"Rescan, box off", 0, false, true, true},
        {"Rescan, box on", 0, true, true, false},
        {"OK, box on", 1, true, false, false},
        {"OK, box off", 1, false, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows with the box on store false, which would keep the next row's question from
        // appearing, so each row starts from the default again.
        AlertPreferences::showRescanAlert()->removeValue();
        const auto builder = StandardAlertBuilder::make();
        // Empty until the completion runs, which tells "not answered yet" apart from an answer of
        // false.
        std::optional<bool> reported;
        builder->displayRescanQuestionAlertAfterFilesRestorationWithWindow(&m_window, [&](bool yes) { reported = yes; });
        // A copy of the shared pointer keeps the alert usable after the builder lets go of its
        // own.
        const SystemAlertPtr alert = builder->currentAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->messageText(), QStringLiteral("Recovery completed"));
        EXPECT_EQ(alert->informativeText(), QStringLiteral("Click Rescan to apply changes."));
        EXPECT_EQ(alert->buttons().at(0)->text(), QStringLiteral("Rescan"));
        EXPECT_EQ(alert->responseOfButton(0), 1000);
        EXPECT_EQ(alert->suppressionButton()->text(), QStringLiteral("Do not show this message again"));
        ASSERT_TRUE(answer(alert, row.button, row.tick));
        // The completion may arrive some time after the click, so this waits up to 3 seconds
        // before the values are compared.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reported.has_value(); }, 3000));
        EXPECT_EQ(reported, row.reported);
        EXPECT_EQ(builder->currentAlert(), nullptr);
        // In the rows with the box off nothing is written, so the expected true is the
        // preference's default.
        EXPECT_EQ(AlertPreferences::showRescanAlert()->value(), row.stillAsked);
    }
    // Switched off: false at once, no sheet.
    AlertPreferences::showRescanAlert()->setValue(false);
    const auto builder = StandardAlertBuilder::make();
    std::optional<bool> reported;
    builder->displayRescanQuestionAlertAfterFilesRestorationWithWindow(&m_window, [&](bool yes) { reported = yes; });
    // Compared without any wait, which pins down that the completion runs inside the call.
    EXPECT_EQ(reported, false);
    EXPECT_EQ(builder->currentAlert(), nullptr);
}

// The handler holds the builder weakly. Once the builder is gone the caller must still get its
// answer, while the ticked box has no effect, because the preference is written only when the
// builder can be locked.
TEST_F(AlertsTest, RescanAnswerAfterTheBuilderWentStillCompletes)
{
    auto builder = StandardAlertBuilder::make();
    std::optional<bool> reported;
    builder->displayRescanQuestionAlertAfterFilesRestorationWithWindow(&m_window, [&](bool yes) { reported = yes; });
    // Must be fetched before the reset below; from then on this is the reference the test relies
    // on to press the button.
    const SystemAlertPtr alert = builder->currentAlert();
    builder.reset();
    ASSERT_TRUE(answer(alert, 0, true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reported.has_value(); }, 3000));
    EXPECT_EQ(reported, true);
    EXPECT_TRUE(AlertPreferences::showRescanAlert()->value()) << "no builder, no change of the setting";
}

// Covers the notice without a window, with the box off, with the box on, and once it is switched
// off. The builder does not expose this alert, so the test looks for it among the application's
// top-level widgets.
TEST_F(AlertsTest, DefaultApplicationNoticeMatrix)
{
    const auto visibleAlert = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<SystemAlert *>(widget) && widget->isVisible())
                return true;
        }
        return false;
    };
    const auto builder = StandardAlertBuilder::make();
    builder->showDefaultApplicationChangedNotice(QStringLiteral("Notes"), QStringLiteral("txt"), 1);
    spin();
    EXPECT_FALSE(visibleAlert()) << "no window, nothing shown";
    builder->setWindow(&m_window);

    // The waiting counterpart of `visibleAlert`: it polls for about 2 seconds and returns null on
    // timeout, which the caller asserts on.
    const auto shownAlert = [&]() -> SystemAlert * {
        for (int i = 0; i < 200; ++i) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *alert = qobject_cast<SystemAlert *>(widget);
                if (alert && alert->isVisible())
                    return alert;
            }
            QTest::qWait(10);
        }
        return nullptr;
    };
    struct Row { const char *name; bool tick; bool shownNextTime; };
    // The order of the rows matters. The unticked one comes first because the ticked one switches
    // the notice off, and the call after the loop depends on that stored value.
    for (const Row &row : {Row{"box off: comes back", false, true}, Row{"box on: never again", true, false}}) {
        SCOPED_TRACE(row.name);
        // The percent sign in the application name checks that the name reaches the message
        // unchanged.
        builder->showDefaultApplicationChangedNotice(QStringLiteral("Notes 100%"), QStringLiteral("txt"), 1);
        SystemAlert *alert = shownAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->messageText(), QStringLiteral("Default application for \"txt\" extension has changed"));
        EXPECT_EQ(alert->informativeText(), QStringLiteral("You have chosen \"Notes 100%\" to open \"txt\" files."));
        EXPECT_EQ(alert->buttons().front()->text(), QStringLiteral("OK"));
        EXPECT_EQ(alert->suppressionButton()->text(), QStringLiteral("Do not show this message again"));
        if (!row.tick) {
            EXPECT_TRUE(alert->grab().save(artefact(QStringLiteral("default-application-notice.png"))));
        }
        alert->suppressionButton()->setChecked(row.tick);
        alert->buttons().front()->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !visibleAlert(); }, 3000));
        // The sheet's handler runs once the hosted sheet has gone.
        (void)QTest::qWaitFor([] { return AlertPreferences::dontShowAlertForChangeDefaultApplication()->value(); }, row.tick ? 5000 : 500);
        // A ticked box must have stored true. For the unticked row the wait above is expected to
        // run out after 500 ms, giving a wrong write time to show up.
        EXPECT_EQ(AlertPreferences::dontShowAlertForChangeDefaultApplication()->value(), !row.shownNextTime);
    }
    builder->showDefaultApplicationChangedNotice(QStringLiteral("Notes"), QStringLiteral("txt"), 1);
    spin();
    EXPECT_FALSE(visibleAlert()) << "switched off";
}

// Runs the background change on a window with content and on one that was given none; both must
// end up with an effect view as content view.
TEST_F(AlertsTest, VibrantDarkBackgroundWrapsTheContent)
{
    CustomAlertWindow window(QRect(0, 0, 300, 200));
    EXPECT_TRUE(window.canBecomeKeyWindow());
    EXPECT_TRUE(window.canBecomeMainWindow());
    auto *content = new QLabel(QStringLiteral("content"));
    window.setContentView(content);
    window.resize(300, 200);
    window.applyVibrantDarkBackground();
    spin();
    // The cast gives null if the content view is still the label, so the assertion also guards the
    // uses of `effect` below.
    auto *effect = qobject_cast<VisualEffectView *>(window.contentView());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->blendingMode(), VisualEffectView::BlendingMode::behindWindow);
    EXPECT_EQ(content->parentWidget(), effect) << "the former content lives on inside the effect view";
    EXPECT_EQ(window.appearanceName(), CustomAlertWindow::vibrantDarkAppearanceName);
    // No content view is set here, which covers the case where there is nothing to move into the
    // effect view.
    CustomAlertWindow empty(QRect(0, 0, 100, 100));
    empty.applyVibrantDarkBackground();
    EXPECT_NE(qobject_cast<VisualEffectView *>(empty.contentView()), nullptr);
}

// Works on the shared alerts manager, so the styles are cleared first, to prove that the call
// installs them, and again at the end, so that later tests do not inherit them.
TEST_F(AlertsTest, ApplicationAlertStyleIsInstalledAndRepeatable)
{
    TQAlertsManager::shared().styles.reset();
    AlertStyle::configureTQAlertStyle();
    ASSERT_TRUE(TQAlertsManager::shared().styles.has_value());
    const TQCustomAlertWindowConfig &style = *TQAlertsManager::shared().styles;
    ASSERT_TRUE(style.suppressionButtonConfig.has_value());
    EXPECT_EQ(style.suppressionButtonConfig->titleWithAttr.string, QStringLiteral(" Do not show this message again"));
    // The leading space belongs to the preset title only; the title style itself must add nothing
    // to a string passed through it.
    EXPECT_EQ(style.suppressionButtonConfig->titleStyle->attributedString(QStringLiteral("Mine")).string, QStringLiteral("Mine"))
        << "a title set by the caller gets no leading space";
    ASSERT_TRUE(style.linkButtonConfig.has_value());
    EXPECT_TRUE(style.backgroundViewCreater);
    EXPECT_EQ(style.messageTextStyle->attributedString(QStringLiteral("Remove?")).string, QStringLiteral("Remove?"));
    // Copied before the second call, because `style` refers into the manager's value, which that
    // call replaces. Comparing through the reference would compare the new title with itself.
    const QString firstTitle = style.suppressionButtonConfig->titleWithAttr.string;
    AlertStyle::configureTQAlertStyle();
    EXPECT_EQ(TQAlertsManager::shared().styles->suppressionButtonConfig->titleWithAttr.string, firstTitle);

    const auto alert = TQAlert::make();
    alert->setMessageText(QStringLiteral("Remove the selected items?"));
    alert->setInformativeText(QStringLiteral("They move to the Trash."));
    alert->addButtons({QStringLiteral("Remove"), QStringLiteral("Cancel")});
    alert->setShowsSuppressionButton(true);
    QWidget *window = alert->window();
    // The window is used directly below, so a null one has to stop the test here.
    ASSERT_NE(window, nullptr);
    window->adjustSize();
    EXPECT_TRUE(window->grab().save(artefact(QStringLiteral("tq-alert-application-style.png"))));
    TQAlertsManager::shared().styles.reset();
}

} // namespace
} // namespace purgo
