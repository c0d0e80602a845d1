// The alert object (sheet, modal run, end, handlers, missing window), its factory, the window
// core and the older alert window.

#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/alert/Alert.h"
#include "toolkit/common-controls/alert/AlertWindowCore.h"

#include "AlertTestSupport.h"

#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/Window.h"
#include "toolkit/cocoa/WindowRelations.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMessageBox>

namespace purgo {
namespace {

using Response = TQAlertButtonType::Response;

// Fixture around the process-wide alerts manager. Its alert list and style outlive a test, so both
// are set to a known state before each test and emptied after it; the tests check the list for an
// exact size, which an entry left by an earlier test would upset.
class AlertTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TQAlertsManager::shared().alerts.clear();
        TQAlertsManager::shared().styles = test::plainAlertStyle();
        m_parent = std::make_unique<Window>(QRect(100, 100, 700, 500));
        m_parent->show();
        // Lets the parent's pending show events run before a test attaches a sheet to it.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        TQAlertsManager::shared().alerts.clear();
        TQAlertsManager::shared().styles.reset();
        // Works through its destructor: the object first installs a source reporting no modifiers
        // and, on leaving this function, replaces it with an empty one, so no held key reaches the
        // next test.
        test::HeldModifiers release(0);
    }

    // The cast is unchecked, so this is only valid for alerts whose window really is a
    // TQCustomAlertWindowImpl. The reference is borrowed from the alert, and the tests keep the
    // alert in scope while they use it.
    static TQCustomAlertWindowImpl &windowOf(const TQAlert &alert)
    {
        return static_cast<TQCustomAlertWindowImpl &>(alert.customAlertWindow());
    }

    std::unique_ptr<Window> m_parent;
};

// Answer codes count up from 1000 by button position: first 1000, second 1001, third 1002. The OK
// button exists only in the window; the alert's own button list stays empty even after the sheet
// was shown and answered.
TEST_F(AlertTest, WithoutButtonsShowsOkAndAnswersFirst)
{
    auto alert = TQAlert::make();
    // Creating the alert is enough to put it in the shared list; answering it takes it out again,
    // as checked below.
    EXPECT_EQ(TQAlertsManager::shared().alerts.size(), 1);
    alert->setMessageText(QStringLiteral("Done"));
    QList<ModalResponse> answers;
    alert->beginSheetModalForWindow(m_parent.get(), [&](ModalResponse r) { answers.append(r); });
    TQCustomAlertWindowImpl &window = windowOf(*alert);
    EXPECT_EQ(window.firstButton->title(), QStringLiteral("OK"));
    EXPECT_EQ(tq_topSheet(m_parent.get()), window.window());
    // The click delivers the answer synchronously, so the result can be compared on the next line
    // without running the event loop.
    window.firstButton->performClick();
    EXPECT_EQ(answers, QList<ModalResponse>{1000});
    EXPECT_TRUE(alert->buttons().isEmpty());
    EXPECT_TRUE(TQAlertsManager::shared().alerts.isEmpty());
    EXPECT_EQ(window.messageTextLabel->attributedStringValue().string, QStringLiteral("Done"));
}

TEST_F(AlertTest, AlternateAnswersAndTheirHandlers)
{
    struct Row
    {
        const char *name;
        bool threeArguments;
        QList<ModalResponse> completion;
        QList<ModalResponse> alternate;
    };
    // Without an alternate handler the alternate answer reaches the completion handler, so the
    // caller is never left waiting (it may ask isResponseAlternated).
    const QList<Row> rows{{"two arguments", false, {1001}, {}}, {"three arguments", true, {}, {1001}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto alert = TQAlert::make();
        alert->addButtonWithTitle(QStringLiteral("Remove"));
        alert->addButtonWithTitle(QStringLiteral("Skip"), QStringLiteral("Skip All"), TQModifierFlag::option);
        QList<ModalResponse> completion;
        QList<ModalResponse> alternate;
        bool askedAlternated = false;
        // The alert is captured by reference, so the handler does not become another owner of it.
        // The question is asked inside the handler because that is when a caller would need it,
        // with the key still held.
        const auto onCompletion = [&](ModalResponse r) {
            completion.append(r);
            askedAlternated = alert->isResponseAlternated(r);
        };
        // The same click is made in both rows. With two handlers 1001 goes only to the alternate
        // one; with one handler the same 1001 arrives at completion, and isResponseAlternated
        // tells it apart from a plain second-button answer.
        if (row.threeArguments)
            alert->beginSheetModalForWindow(m_parent.get(), onCompletion, [&](ModalResponse r) { alternate.append(r); });
        else
            alert->beginSheetModalForWindow(m_parent.get(), onCompletion);
        // Must be in place before the click, since Option is what turns "Skip" into "Skip All". It
        // lasts to the end of the loop body, so each row releases the key before the next alert is
        // made.
        test::HeldModifiers held(TQModifierFlag::option);
        windowOf(*alert).secondButton->performClick();
        EXPECT_EQ(completion, row.completion);
        EXPECT_EQ(alternate, row.alternate);
        if (!row.threeArguments) {
            EXPECT_TRUE(askedAlternated);
        }
        EXPECT_TRUE(TQAlertsManager::shared().alerts.isEmpty());
        // The parent is checked for a remaining sheet only after pending events have run. The next
        // row opens its own sheet on the same parent, so this one has to be gone.
        QCoreApplication::processEvents();
        EXPECT_EQ(tq_topSheet(m_parent.get()), nullptr);
    }
}

// Titles fill the window's buttons in order, so "C" lands on the third and answers 1002 (1000 +
// index 2). The fourth title is accepted without disturbing the other three.
TEST_F(AlertTest, FourButtonsShowThree)
{
    auto alert = TQAlert::make();
    alert->addButtons({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    QList<ModalResponse> answers;
    alert->beginSheetModalForWindow(m_parent.get(), [&](ModalResponse r) { answers.append(r); });
    TQCustomAlertWindowImpl &window = windowOf(*alert);
    EXPECT_EQ(window.thirdButton->title(), QStringLiteral("C"));
    window.thirdButton->performClick();
    EXPECT_EQ(answers, QList<ModalResponse>{1002});
}

TEST_F(AlertTest, RunModalReturnsTheCodeAndEndSheetCallsNoHandler)
{
    auto alert = TQAlert::make();
    alert->addButtons({QStringLiteral("Remove"), QStringLiteral("Cancel")});
    TQCustomAlertWindowImpl &window = windowOf(*alert);
    // runModal blocks until there is an answer, so the click has to be queued first; the zero
    // timer fires once the modal run processes events. Without it the test would hang. Passing the
    // window as context drops the timer if the window is destroyed earlier.
    QTimer::singleShot(0, &window, [&window] { window.secondButton->performClick(); });
    EXPECT_EQ(alert->runModal(), 1001);
    EXPECT_TRUE(TQAlertsManager::shared().alerts.isEmpty());
    EXPECT_FALSE(window.window()->isVisible());

    auto sheet = TQAlert::make();
    int calls = 0;
    // Both handlers raise the same counter, so a total of zero proves that neither ran. Ending the
    // sheet from code still removes the alert from the shared list.
    sheet->beginSheetModalForWindow(m_parent.get(), [&](ModalResponse) { ++calls; }, [&](ModalResponse) { ++calls; });
    sheet->endSheetModal();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(TQAlertsManager::shared().alerts.isEmpty());
}

TEST_F(AlertTest, MissingWindowAnswersZero)
{
    // Passing false gives the alert an implementation without a window to show. The caller still
    // gets an answer at once: 0, which lies outside the button codes starting at 1000, and it goes
    // to completion even though an alternate handler exists.
    auto alert = TQAlert::make(std::make_shared<TQCustomAlertWindowImpl>(false));
    QList<ModalResponse> completion;
    int alternate = 0;
    alert->beginSheetModalForWindow(m_parent.get(), [&](ModalResponse r) { completion.append(r); },
                                    [&](ModalResponse) { ++alternate; });
    EXPECT_EQ(completion, QList<ModalResponse>{0});
    EXPECT_EQ(alternate, 0);
    EXPECT_TRUE(TQAlertsManager::shared().alerts.isEmpty());
    // The modal path has to return 0 instead of blocking, as there is no button that could end the
    // run.
    auto modal = TQAlert::make(std::make_shared<TQCustomAlertWindowImpl>(false));
    EXPECT_EQ(modal->runModal(), 0);
    EXPECT_TRUE(TQAlertsManager::shared().alerts.isEmpty());

    AlertWindowCore core(std::make_shared<TQCustomAlertWindowImpl>(false));
    QList<ModalResponse> coreAnswers;
    // For the core, registering the handler is already enough to receive the 0; no content is
    // applied and nothing is clicked.
    core.userDidCompleteActionWithCompletionHandler([&](ModalResponse r) { coreAnswers.append(r); });
    EXPECT_EQ(coreAnswers, QList<ModalResponse>{0});
}

TEST_F(AlertTest, StylesAndTheFactory)
{
    // The order matters here: the style is absent while the alert is made and restored straight
    // afterwards, so the empty label below can only come from configuration taken at creation.
    TQAlertsManager::shared().styles.reset();
    auto unstyled = TQAlert::make();
    TQAlertsManager::shared().styles = test::plainAlertStyle();
    unstyled->setMessageText(QStringLiteral("Hello"));
    unstyled->setAttributedMessageText(AttributedString{QStringLiteral("Attributed"), {}});
    unstyled->beginSheetModalForWindow(m_parent.get(), {});
    // Created before the style: it keeps the empty configuration.
    EXPECT_TRUE(windowOf(*unstyled).messageTextLabel->attributedStringValue().string.isEmpty());
    // The text is missing only from the label; the alert itself still holds what it was given.
    EXPECT_EQ(unstyled->attributedMessageText()->string, QStringLiteral("Attributed"));
    unstyled->endSheetModal();

    // The factory chooses by whether a style is set at the moment of the call: with one it makes a
    // TQAlert, without one a TQAlertDefault.
    const TQAlertProtocolPtr styled = TQAlertFactory::makeAlert();
    EXPECT_NE(dynamic_cast<TQAlert *>(styled.get()), nullptr);
    // Emptied so that the check on the list below speaks for the platform alert alone, which does
    // not register itself.
    TQAlertsManager::shared().alerts.clear();
    TQAlertsManager::shared().styles.reset();
    const TQAlertProtocolPtr platform = TQAlertFactory::makeAlert();
    auto *fallback = dynamic_cast<TQAlertDefault *>(platform.get());
    // An assertion rather than an expectation, because the lines below dereference the pointer.
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(TQAlertsManager::shared().alerts.isEmpty());
    fallback->addButtons({QStringLiteral("Yes"), QStringLiteral("No")});
    fallback->setMessageText(QStringLiteral("Question"));
    EXPECT_EQ(fallback->messageText(), QStringLiteral("Question"));
    EXPECT_EQ(fallback->alert().buttons().size(), 2);
    fallback->setShowsSuppressionButton(true);
    EXPECT_NE(qobject_cast<QCheckBox *>(fallback->suppressionButton()), nullptr);
    EXPECT_FALSE(fallback->isResponseAlternated(1000));
}

TEST_F(AlertTest, WindowCoreContent)
{
    AlertWindowCore core;
    QList<ModalResponse> answers;
    // Registered before any content exists. The handler survives both applyContent calls and
    // receives the answer to the second one.
    core.userDidCompleteActionWithCompletionHandler([&](ModalResponse r) { answers.append(r); });
    // An empty title list again yields the OK button. The 2 goes with the additionalSpace layout
    // checked below; the next call passes 1 and the layout does not follow.
    core.applyContent(QStringLiteral("Message"), QStringLiteral("Info"), std::nullopt, {}, nullptr, 2, std::nullopt);
    TQCustomAlertWindowImpl &window = core.customAlertWindow();
    EXPECT_EQ(window.firstButton->title(), QStringLiteral("OK"));
    EXPECT_EQ(window.currentLayout(), TQCustomAlertWindowLayoutType::additionalSpace);
    const AttributedString ready{QStringLiteral("Ready"), {}};
    // When attributed informative text is supplied it wins over the plain string, so "ignored"
    // never reaches the label. The icon width of 64 has to arrive in the window's constraint.
    core.applyContent(QStringLiteral("Message"), QStringLiteral("ignored"), ready, {QStringLiteral("Go")},
                      std::make_shared<TQCustomAlertIconLayoutConfig>(TQCustomAlertIconTypeLayoutConfig{}, 20, 20, 10,
                                                                      64, 64),
                      1, QStringLiteral("Remember"));
    EXPECT_EQ(window.currentLayout(), TQCustomAlertWindowLayoutType::additionalSpace); // the first choice stays
    EXPECT_EQ(window.informativeTextLabel->attributedStringValue(), ready);
    EXPECT_EQ(window.constraints().iconWidthConstraint.constant, 64);
    EXPECT_EQ(window.suppressionButtonTitle(), QStringLiteral("Remember"));
    window.firstButton->performClick();
    EXPECT_EQ(answers, QList<ModalResponse>{1000});
    core.setShowsSuppressionButton(true);
    EXPECT_EQ(core.m_checkboxButton(), window.suppressionButton());
    EXPECT_FALSE(window.suppressionButton()->isHidden());
}

// Writes into the test's own list, so its entries and those of the button actions share one
// sequence and their order can be compared. It keeps only a reference: the list must outlive it.
class RecordingController final : public TQAlertsControllerDelegate
{
public:
    explicit RecordingController(QStringList &log) : m_log(log) {}
    void alertWindowDidFinish(TQAlertWindow &) override { m_log.append(QStringLiteral("controller")); }

private:
    QStringList &m_log;
};

TEST_F(AlertTest, OlderAlertWindowSizesAndActions)
{
    QStringList log;
    auto controller = std::make_shared<RecordingController>(log);
    // The layout follows from the configuration: OK alone gives withOneActionButton at 622 x 172,
    // while OK, Cancel and a checkbox give standard at 468 x 186.
    AlertWindowConfig okOnly;
    okOnly.styleConfig.buttonsConfig.insert(AlertWindowButtonType::m_okButton,
                                            AlertWindowButtonConfig{QStringLiteral("OK"), nullptr, std::nullopt});
    auto window = AlertWindowFactory::makeAlertWindow(okOnly, controller);
    EXPECT_EQ(window->layoutSize(), AlertWindowLayoutSize::withOneActionButton);
    EXPECT_EQ(window->window()->size(), QSize(622, 172));

    window->firstButtonAction = [&] { log.append(QStringLiteral("first")); };
    // The controller is told before the button's own action runs, so "controller" precedes
    // "first".
    window->okButtonPressed();
    EXPECT_EQ(log, (QStringList{"controller", "first"}));

    QImage box(QSize(14, 14), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is filled before use. The same picture serves as
    // both checkbox images.
    box.fill(Qt::gray);
    AlertWindowConfig withCheckbox = okOnly;
    withCheckbox.styleConfig.buttonsConfig.insert(AlertWindowButtonType::m_cancelButton,
                                                  AlertWindowButtonConfig{QStringLiteral("Cancel"), nullptr, std::nullopt});
    withCheckbox.styleConfig.checkboxConfig = AlertWindowCheckboxConfig{AttributedString{"Remember", {}}, box, box};
    // Reconfigures the existing window instead of making another. The action set earlier stays in
    // force, which is why "first" appears again below.
    window->setConfig(withCheckbox);
    EXPECT_EQ(window->layoutSize(), AlertWindowLayoutSize::standard);
    window->setCheckboxActionWithUserDesision([&](bool decision) {
        log.append(decision ? QStringLiteral("checkbox yes") : QStringLiteral("checkbox no"));
    });
    EXPECT_EQ(window->window()->size(), QSize(468, 186));
    EXPECT_TRUE(window->constraints().checkboxEnabled);
    log.clear();
    window->m_checkboxButton->setOn(true);
    window->okButtonPressed();
    EXPECT_EQ(log, (QStringList{"checkbox yes", "controller", "first"}));
    log.clear();
    // Although the checkbox is still on, this button reports no decision and runs no first action;
    // only the controller hears of it.
    window->thirdButtonPressed();
    EXPECT_EQ(log, QStringList{"controller"});

    AlertWindowConfig readMore;
    // Made without a controller, so the link has to work with no delegate present.
    auto linkWindow = AlertWindowFactory::makeAlertWindow(readMore, {});
    int infos = 0;
    linkWindow->setReadMoreButton(QStringLiteral("Read more"), [&] { ++infos; });
    EXPECT_EQ(linkWindow->window()->size(), QSize(753, 170));
    linkWindow->readMoreButton->performClick();
    EXPECT_EQ(infos, 1);
    // A missing title takes the window from 753 x 170 to 552 x 172, even though an action is still
    // passed.
    linkWindow->setReadMoreButton(std::nullopt, [&] { ++infos; });
    EXPECT_EQ(linkWindow->window()->size(), QSize(552, 172));
}

} // namespace
} // namespace purgo
