// The helper's controls: the row action button's hover fade, its press without fade, a disabled
// button, a double click and a pending action; clicks through the transparent title and icon;
// the two hover buttons' looks.
#include "screens/helper/blocks/HelperControls.h"
#include "screens/helper/blocks/tests/BlocksTestSupport.h"

#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "platform/Clock.h"

#include <QtGui/QCursor>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::helper::test {
namespace {

// Keeps the states in the order they were reported, so a test can compare the whole sequence and
// notice a repeated or surplus report.
class StateRecorder final : public QObject, public HelperActionButtonDelegate
{
public:
    void actionButtonStateDidChange(ButtonState state) override { states.append(state); }
    QList<ButtonState> states;
};

class HelperControlsTest : public BlocksFixture
{
protected:
    void SetUp() override
    {
        BlocksFixture::SetUp();
        m_window.resize(200, 60);
        // The window is the parent and deletes the button, so the plain pointer is enough.
        m_button = new HelperActionButton(&m_window);
        m_button->setGeometry(40, 20, 110, 20);
        m_button->awakeFromNib();
        m_button->setTitle(QStringLiteral("Uninstall"));
        m_button->setDelegate(&m_recorder);
        m_button->setActionBlock([this] { ++m_actions; });
        m_button->updateAppearance();
        // The window is shown and settled before a test starts because the tests map button points
        // to the screen and one of them clicks through the native window handle.
        m_window.show();
        settle();
    }
    // Moves the real pointer but sends no enter event; the tests call mouseEntered() themselves.
    void pointAtButton() { QCursor::setPos(m_button->mapToGlobal(m_button->rect().center())); }
    static void pointAway() { QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight()); }
    /// Moves the clock by `ms` in steps of `step`, running what falls due.
    void advance(qint64 ms, qint64 step = 10)
    {
        // Time moves in whole steps, so `ms` is rounded up to a multiple of `step`: 80 by 40 makes
        // two steps, while 90 by 40 would make three and reach 120.
        for (qint64 done = 0; done < ms; done += step) {
            m_clock->advance(step);
            settle();
        }
    }

    QWidget m_window;
    HelperActionButton *m_button = nullptr;
    StateRecorder m_recorder;
    int m_actions = 0;
};

using State = HelperActionButton::ButtonState;

TEST_F(HelperControlsTest, TheBoxFadesInAndOutOverAFifthOfASecond)
{
    EXPECT_EQ(m_button->boxAlpha(), 0.0);
    pointAtButton();
    m_button->mouseEntered();
    EXPECT_EQ(m_button->currentState(), State::hover);
    EXPECT_EQ(m_recorder.states, QList<State>{State::hover});
    // 80 of the 200 ms are over here, so the box must be partly drawn; the strict bounds leave the
    // curve of the fade open.
    advance(80, 40);
    EXPECT_GT(m_button->boxAlpha(), 0.0);
    EXPECT_LT(m_button->boxAlpha(), 1.0);
    advance(120, 40);
    EXPECT_DOUBLE_EQ(m_button->boxAlpha(), 1.0);
    const QImage hovered = grab(&m_window, QStringLiteral("action-button-hover"));

    // The pointer leaves before the exit is reported, since a pointer still over the button when
    // the fade-out ends would hover it again.
    pointAway();
    m_button->mouseExited();
    EXPECT_EQ(m_button->currentState(), State::none);
    advance(200, 40);
    EXPECT_DOUBLE_EQ(m_button->boxAlpha(), 0.0);
    // The whole list is compared, so a further report at the end of a fade would fail here.
    EXPECT_EQ(m_recorder.states, (QList<State>{State::hover, State::none}));
    EXPECT_NE(grab(&m_window, QStringLiteral("action-button-idle")), hovered);
}

TEST_F(HelperControlsTest, APressWhileHoveredShowsThePressedLookWithoutFadeAndActsOnce)
{
    pointAtButton();
    m_button->mouseEntered();
    // The fade-in is finished first; an alpha of 1 right after the press then shows that no new
    // fade began.
    advance(200, 40);
    m_button->mouseDown();
    EXPECT_EQ(m_button->currentState(), State::pressed);
    EXPECT_DOUBLE_EQ(m_button->boxAlpha(), 1.0) << "between hover and pressed only the colours change";
    EXPECT_EQ(m_button->backgroundView()->backgroundColor(), std::optional<DynamicColor>(color(FigmaColor::helper_icons_remove_select)));
    grab(&m_window, QStringLiteral("action-button-pressed"));
    // 90 ms and then 20 more bracket the wait: nothing may happen at 90, and the action must have
    // run by 110.
    advance(90);
    EXPECT_EQ(m_actions, 0) << "the action waits 0.1 s";
    advance(20);
    EXPECT_EQ(m_actions, 1);
    EXPECT_EQ(m_button->currentState(), State::hover);
    pointAway();
}

TEST_F(HelperControlsTest, PressesThatCannotAct)
{
    // `press` is carried out on the shared button, and `actions` is how often the action may run
    // as a result.
    struct Row
    {
        const char *what;
        std::function<void()> press;
        int actions;
    };
    const Row rows[] = {
        {"a double click within 0.1 s", [this] {
             // The second press comes at 50 ms, inside the wait of the first, and must not add an
             // action.
             m_button->mouseDown();
             advance(50);
             m_button->mouseDown();
         }, 1},
        {"a second firing while the action is pending", [this] {
             // Calls the action directly, without a press, so the guard has to sit in this method
             // and not just in the mouse handling.
             m_button->performActionIfPossible();
             m_button->performActionIfPossible();
         }, 1},
        {"a disabled button", [this] {
             m_button->setIsEnabled(false);
             m_button->mouseEntered();
             EXPECT_EQ(m_button->currentState(), State::none) << "no hover box";
             m_button->mouseDown();
             m_button->performActionIfPossible();
         }, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        m_actions = 0;
        // The rows share one button, so the count and the enabled flag are reset to keep the rows
        // independent of their order.
        m_button->setIsEnabled(true);
        row.press();
        // 400 ms is far longer than the 0.1 s wait, so a wrongly queued second action would have
        // run and been counted.
        advance(400, 50);
        EXPECT_EQ(m_actions, row.actions);
        EXPECT_FALSE(m_button->isPending());
    }
}

TEST_F(HelperControlsTest, AClickOnTheTitleOrTheIconReachesTheButton)
{
    pointAtButton();
    m_button->mouseEntered();
    advance(200, 40);
    for (QWidget *part : std::initializer_list<QWidget *>{m_button->titleLabel(), m_button->imageView()}) {
        m_actions = 0;
        const QPoint inWindow = part->mapTo(&m_window, part->rect().center());
        // childAt() must name the button and not the label or icon, which proves that those parts
        // let the mouse through.
        EXPECT_EQ(m_window.childAt(inWindow), m_button);
        // The click goes to the native window, not to the button, so that Qt's own search for the
        // widget under the point is tested.
        QTest::mouseClick(m_window.windowHandle(), Qt::LeftButton, {}, inWindow);
        advance(150);
        EXPECT_EQ(m_actions, 1);
    }
    pointAway();
}

TEST_F(HelperControlsTest, AfterTheFadeOutThePointerBackOverTheButtonHoversItAgain)
{
    m_button->mouseEntered();
    advance(200, 40);
    m_button->mouseExited();
    // The pointer returns during the fade-out without a second mouseEntered(), so the later hover
    // must come from the button looking at the pointer itself.
    QCursor::setPos(m_button->mapToGlobal(m_button->rect().center()));
    if (QCursor::pos() != m_button->mapToGlobal(m_button->rect().center()))
        GTEST_SKIP() << "this platform does not move the pointer";
    // The first 200 ms end the fade-out and bring back the hover state; the next 200 fade the box
    // in again.
    advance(200, 40);
    EXPECT_EQ(m_button->currentState(), State::hover);
    advance(200, 40);
    EXPECT_DOUBLE_EQ(m_button->boxAlpha(), 1.0);
    pointAway();
}

TEST_F(HelperControlsTest, TheHoverButtonsCarryTheHelpersLooks)
{
    LaunchMainAppButton launch(&m_window);
    launch.awakeFromNib();
    EXPECT_EQ(launch.buttonStyle()->kern, std::optional<float>(0.22f));
    EXPECT_EQ(launch.buttonStyle()->textColor, color(FigmaColor::button_text_1));
    EXPECT_EQ(launch.buttonStyle()->alternateTextColor, std::optional<DynamicColor>(color(FigmaColor::button_text_1)));
    EXPECT_EQ(launch.buttonStyle()->fontBaselineOffset, 1.0f);
    // Tests just that a picture was found; the text names the one expected.
    EXPECT_FALSE(launch.buttonStyle()->image.isNull()) << "launch_btn";

    HelperSectionActionButton section(&m_window);
    section.awakeFromNib();
    EXPECT_EQ(section.buttonStyle()->textColor, color(FigmaColor::helper_icons_remove));
    EXPECT_EQ(section.buttonStyle()->fontBaselineOffset, 1.0f);
    EXPECT_FALSE(section.buttonStyle()->image.isNull()) << "helper_action_button";
}

} // namespace
} // namespace purgo::helper::test
