// The selection questions: when they are asked, how the buttons answer, and the answers given
// while no main window exists.
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Questions are posted to the main queue, so a test must process events before it reads their
// answers. Three passes leave room for work posted by an earlier pass.
void drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

/// Records what the callbacks got: "select", "deselect", "keep", "failure", "full", "cancel".
struct Outcome
{
    // The callbacks capture this, so an Outcome must outlive the questions that use it; the tests
    // drain before it goes out of scope.
    QStringList got;
    auto select() { return [this](bool s) { got << (s ? QStringLiteral("select") : QStringLiteral("deselect")); }; }
    auto failure() { return [this] { got << QStringLiteral("failure"); }; }
};

class SelectionAlertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConcurrentSelectionAlertManager::setMainWindowProvider([this] { return &m_window; });
    }
    // The provider is static and its lambda captures this fixture, so leaving it set would let a
    // later test call into a destroyed object.
    void TearDown() override { ConcurrentSelectionAlertManager::setMainWindowProvider({}); }

    // The runner answers inside its own call, so any delay a test sees comes from ask. asked gets
    // one title per question shown, which makes its size the count of questions.
    ConcurrentSelectionAlertManager scripted(int response)
    {
        return ConcurrentSelectionAlertManager([this, response](const ConcurrentSelectionAlertManager::Alert &alert, QWidget *window,
                                                                std::function<void(int)> done) {
            asked << alert.title;
            lastAlert = alert;
            EXPECT_EQ(window, &m_window);
            done(response);
        });
    }

    QWidget m_window;
    QStringList asked;
    ConcurrentSelectionAlertManager::Alert lastAlert;
};

TEST_F(SelectionAlertTest, PartialSelectionAsksOnlyBeforeSelectingWhenAllowed)
{
    // The response matters only in rows that ask. {true, 0, 0} presses the alternate button and
    // gives "select", {true, 0, 1} presses the default one and gives "failure", and {true, 1, 1}
    // deselects unasked.
    const struct
    {
        bool mayAsk;
        qint64 state;
        int response;
        bool asks;
        const char *result;
    } cases[] = {
        {false, 0, 1, false, "select"},  {false, -1, 1, false, "select"}, {false, 1, 1, false, "deselect"},
        {true, 1, 1, false, "deselect"}, {true, 0, 0, true, "select"},    {true, -1, 0, true, "select"},
        {true, 0, 1, true, "failure"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mayAsk << " " << c.state << " " << c.response);
        asked.clear();
        Outcome outcome;
        auto manager = scripted(c.response);
        manager.processPartialSelectionWithAlert(c.mayAsk, c.state, outcome.select(), outcome.failure());
        if (c.asks)
            EXPECT_TRUE(outcome.got.isEmpty()) << "a question answers only after the call returned";
        drain();
        // Comparing with a list of one entry also proves that exactly one callback ran, and ran
        // once.
        EXPECT_EQ(outcome.got, QStringList{QString::fromUtf8(c.result)});
        EXPECT_EQ(asked.size(), c.asks ? 1 : 0);
    }
    // These titles tie the responses to the buttons: swapping them in partialSelectionAlert()
    // would leave the rows above passing but fail here.
    EXPECT_EQ(lastAlert.defaultButton, QStringLiteral("Cancel"));
    EXPECT_EQ(lastAlert.alternateButton, QStringLiteral("Select"));
}

TEST_F(SelectionAlertTest, WithoutAMainWindowEveryQuestionAnswersAsCancelledLater)
{
    ConcurrentSelectionAlertManager::setMainWindowProvider({});
    // A scripted 0 would mean "select" for the partial question, so the "failure" expected below
    // can come only from the cancel response and not from the runner.
    auto manager = scripted(0);
    Outcome outcome;
    manager.processPartialSelectionWithAlert(true, 0, outcome.select(), outcome.failure());
    // Starts as true so that the false expected at the end must have come from the callback.
    bool confirmed = true;
    int dndCalls = 0;
    manager.requestDnDFullSelectionAlertWithCompletion([&](bool c) {
        confirmed = c;
        ++dndCalls;
    });
    EXPECT_TRUE(outcome.got.isEmpty());
    EXPECT_EQ(dndCalls, 0);
    drain();
    EXPECT_EQ(outcome.got, QStringList{QStringLiteral("failure")});
    EXPECT_EQ(dndCalls, 1);
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(SelectionAlertTest, DragAndDropConfirmsWithTheDefaultButton)
{
    for (const auto &[response, want] : {std::pair{1, true}, std::pair{0, false}}) {
        auto manager = scripted(response);
        // Stays empty if the callback is not called, and an empty optional equals neither true nor
        // false, so a lost answer fails the test.
        std::optional<bool> confirmed;
        manager.requestDnDFullSelectionAlertWithCompletion([&](bool c) { confirmed = c; });
        drain();
        EXPECT_EQ(confirmed, want);
    }
    EXPECT_EQ(lastAlert.title, QStringLiteral("Confirm the removal of common service files"));
    EXPECT_EQ(lastAlert.defaultButton, QStringLiteral("Confirm"));
    EXPECT_FALSE(lastAlert.otherButton);
}

TEST_F(SelectionAlertTest, NoContainerMeansNoQuestionAndNoDeselect)
{
    // If a question were asked, response 1 would lead to "keep" instead of the results expected
    // below.
    auto manager = scripted(1);
    EXPECT_FALSE(manager.nextActionIsDeselectForContainer(nullptr));
    Outcome outcome;
    manager.processCheckboxSelectionForAppsContainer(nullptr, outcome.select(), [&] { outcome.got << QStringLiteral("keep"); },
                                                     outcome.failure());
    // Checked without drain(), which shows that the callback ran before the call returned. A null
    // container has nothing to select, hence "deselect".
    EXPECT_EQ(outcome.got, QStringList{QStringLiteral("deselect")});
    int full = 0;
    manager.askTypeOfUninstallForAppsContainer(nullptr, [&] { ++full; }, [] {}, [] {});
    EXPECT_EQ(full, 1);
    EXPECT_TRUE(asked.isEmpty());
    // Built directly, since the null container used above leads to no question and so shows no
    // titles.
    const auto alert = ConcurrentSelectionAlertManager::fullSelectionAlert(true);
    EXPECT_EQ(alert.otherButton, QStringLiteral("Select All Service Files"));
    EXPECT_EQ(alert.defaultButton, QStringLiteral("Keep Common Service Files"));
}

} // namespace
} // namespace purgo
