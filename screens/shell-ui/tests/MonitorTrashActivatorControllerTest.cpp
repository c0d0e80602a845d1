/*
 * Checks how the shared controller switches the trash monitor on and off, and when it answers.
 * Completion results and change notifications go into one list, so their order can be compared
 * directly. After a switch on, the controller may answer at once or keep looking for the monitor
 * on a timer; the tests move that timer with a manual clock, while qWaitFor() covers the work that
 * needs real time. A controller that is no longer busy may therefore still owe its answer. The
 * last test calls the activator directly, without the controller.
 */
#include "screens/shell-ui/MonitorTrashActivatorController.h"

#include "engine/shell-core/MonitorTrashFolderSwitch.h"
#include "screens/shell-ui/MonitorTrashActivator.h"
#include "screens/shell-ui/tests/ShellUiFixture.h"

#include "platform/Clock.h"
#include "platform/LoginItemService.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ShellDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo {
namespace {

class MonitorTrashActivatorControllerTest : public test::ShellUiFixture
{
protected:
    void SetUp() override
    {
        test::ShellUiFixture::SetUp();
        // The callback captures the fixture, and the observation lasts as long as the token does,
        // so the token is kept as a member and given up in TearDown().
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            MonitorTrashActivatorController::valueChangedNotificationName(), {}, [this](const platform::Notification &) {
                EXPECT_TRUE(platform::isMainThread());
                m_events.append(QStringLiteral("changed"));
            });
    }
    void TearDown() override
    {
        // The observer goes before the wait, so a late notification no longer reaches the fixture.
        // The wait itself matters because the controller is shared: work still under way would run
        // on into the next test.
        m_token.reset();
        EXPECT_TRUE(QTest::qWaitFor([] { return !controller().isBusy(); }, 10000));
        test::ShellUiFixture::TearDown();
    }

    static MonitorTrashActivatorController &controller() { return MonitorTrashActivatorController::shared(); }

    // Writes the result down as its number. In the tests below 0 stands for activated, 1 for
    // deactivated and 2 for unchanged.
    MonitorTrashActivatorController::Completion recorder()
    {
        return [this](ActivationModificationResult result) {
            EXPECT_TRUE(platform::isMainThread());
            m_events.append(QStringLiteral("result %1").arg(static_cast<int>(result)));
        };
    }

    /// The monitor's executable cannot be started, so the monitor never shows up as running.
    void makeTheMonitorUnstartable()
    {
        const QString executable = companionPath() + QStringLiteral("/Contents/MacOS/PurgoMonitor");
        ASSERT_TRUE(QFile::remove(executable));
        // The file is put back with plain text in it, so the companion bundle still has an
        // executable by name, but one that cannot run.
        test::writeFile(executable, "not a program");
    }

    /// Advances the manual clock in steps of `stepMs`, letting the repetition queue and the GUI
    /// thread run after each step, until `done` or `totalMs` passed.
    void advance(qint64 totalMs, qint64 stepMs, const std::function<bool()> &done)
    {
        // `done` is asked before each step, so the clock stops moving once the answer is there.
        // The steps have to be small because a re-check schedules its successor only when it runs
        // itself. advance(1000, 500, ...) moves the clock at most twice.
        for (qint64 passed = 0; passed < totalMs && !done(); passed += stepMs) {
            m_clock->advance(stepMs);
            controller().repetitionQueue().sync([] {});
            QCoreApplication::processEvents();
        }
    }

    platform::ObserverToken m_token;
    QStringList m_events;
};

TEST_F(MonitorTrashActivatorControllerTest, SwitchingOnWhenTheMonitorRunsAtOnceNeedsNoRecheck)
{
    controller().setActivated(true, nullptr, true, recorder());
    EXPECT_TRUE(controller().isBusy());
    // Made while the first switch is still under way. It is answered first, with 2, and leaves the
    // first one to finish with 0 and the notification.
    controller().setActivated(true, nullptr, true, recorder());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_events.size() >= 3; }, 10000));
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("result 2"), QStringLiteral("result 0"), QStringLiteral("changed")}))
        << "the second switch while busy changes nothing";
    EXPECT_EQ(m_clock->pendingTimerCount(), 0) << "no re-check was scheduled";
    EXPECT_TRUE(controller().isActivated());
    EXPECT_FALSE(controller().isBusy());
}

TEST_F(MonitorTrashActivatorControllerTest, AMonitorThatNeverRunsEndsUnchangedAfterFiveSeconds)
{
    makeTheMonitorUnstartable();
    controller().setActivated(true, nullptr, true, recorder());
    // Busy ends here without any answer: the switching is done, but the completion is held back
    // until the re-checks come to an end.
    ASSERT_TRUE(QTest::qWaitFor([] { return !controller().isBusy(); }, 10000));
    EXPECT_TRUE(m_events.isEmpty());
    EXPECT_EQ(m_clock->pendingTimerCount(), 1);

    // A re-check every 0.5 s: each one that finds no monitor schedules the next.
    for (int step = 1; step <= 9; ++step) {
        advance(500, 500, [] { return false; });
        EXPECT_EQ(m_clock->pendingTimerCount(), 1) << step;
    }
    EXPECT_TRUE(m_events.isEmpty()) << "still waiting before five seconds";
    advance(500, 500, [] { return false; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_events.isEmpty(); }, 2000));
    // The list holds the result alone: an unchanged outcome posts no notification.
    EXPECT_EQ(m_events, QStringList{QStringLiteral("result 2")});
    EXPECT_EQ(m_clock->pendingTimerCount(), 0);
    EXPECT_TRUE(controller().isActivated()) << "the choice stays stored as on";
}

TEST_F(MonitorTrashActivatorControllerTest, AMonitorThatAppearsDuringTheRechecksEndsActivated)
{
    makeTheMonitorUnstartable();
    controller().setActivated(true, nullptr, false, recorder());
    ASSERT_TRUE(QTest::qWaitFor([] { return !controller().isBusy(); }, 10000));
    advance(1000, 500, [&] { return !m_events.isEmpty(); });
    EXPECT_TRUE(m_events.isEmpty());
    // The clock stands at 1 s, after two re-checks that found nothing. The copy started now comes
    // from a different bundle, and the third re-check, at 1.5 s, still accepts it as the running
    // monitor.
    ASSERT_NE(startCompanion(makeCompanionBundle(rootPath(QStringLiteral("/Users/ann/Other/Purgo.app")))), 0);
    ASSERT_TRUE(waitForCopies(monitorId(), 1));
    advance(500, 500, [&] { return !m_events.isEmpty(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_events.size() == 2; }, 2000));
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("result 0"), QStringLiteral("changed")}));
}

TEST_F(MonitorTrashActivatorControllerTest, OutsideAnApplicationsFolderOnIsRefusedAfterTheOptionalOffer)
{
    runFromDiskImage();
    platform::UserDefaults::standard()->set(ShellDefaults::monitorTrashFolderKey, true);
    EXPECT_FALSE(controller().isActivated()) << "stored as on, but not in an Applications folder";

    for (const qsizetype answer : {qsizetype(0), qsizetype(1)}) {
        m_answer = answer;
        // The move is made to fail, which matters for answer 0, the choice to move. Answer 1
        // declines, so no move is tried. Both ways end in "result 2".
        m_moveResult = [](const QString &) { return std::nullopt; };
        controller().setActivated(true, nullptr, true, recorder());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_events.isEmpty(); }, 10000));
        EXPECT_EQ(m_events, QStringList{QStringLiteral("result 2")});
        m_events.clear();
    }
    // The offer, the word that the chosen move failed, the offer again (declined).
    ASSERT_EQ(m_alerts.size(), 3);
    EXPECT_FALSE(m_alerts[0].hasSuppression) << "the offer is forced";
    EXPECT_EQ(m_alerts[1].message, QStringLiteral("Purgo could not be moved to the Applications folder"));

    // The third argument is false, so the refusal comes without an offer and the alert count stays
    // at 3.
    controller().setActivated(true, nullptr, false, recorder());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_events.isEmpty(); }, 10000));
    EXPECT_EQ(m_events, QStringList{QStringLiteral("result 2")});
    EXPECT_EQ(m_alerts.size(), 3);
    EXPECT_TRUE(platform::LoginItemService::callLog().isEmpty());
}

TEST_F(MonitorTrashActivatorControllerTest, SwitchingOffReportsDeactivatedThenPostsEvenWhenRefused)
{
    writeSystemVersion(QStringLiteral("14.0"));
    // The monitor was never switched on in this test, so there is no registration to take back.
    // The result is still 1, and it comes before the notification.
    controller().setActivated(false, nullptr, true, recorder());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_events.size() == 2; }, 10000));
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("result 1"), QStringLiteral("changed")}))
        << "nothing was registered, so the unregistration was refused";
    EXPECT_FALSE(controller().isActivated());
}

TEST_F(MonitorTrashActivatorControllerTest, TheActivatorReportsSucceededWhateverTheLoginItemReported)
{
    // No companion in the bundle: the registration fails, the activator still succeeds.
    ASSERT_TRUE(QDir(companionPath()).removeRecursively());
    // Empty means not called yet, which a plain int could not tell apart from a result of 0.
    std::optional<int> raw;
    MonitorTrashActivator().activateForWindow(nullptr, std::function<void(int)>([&](int result) { raw = result; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return raw.has_value(); }, 10000));
    EXPECT_EQ(*raw, static_cast<int>(MonitorTrashActivator::Result::succeeded));
}

} // namespace
} // namespace purgo
